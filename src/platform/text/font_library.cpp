/*
 * Builds and caches fonts for the whole run. A spec's size is turned into pixels per em, the
 * matcher picks a face file, and each file and index is opened once into faces_. Each face name,
 * clamped pixel size and style then gets one Font in fonts_. fontFromFile skips matching and keys
 * its fonts by file and size. pixelSizeForHeight may build a probe font to measure a cell, and
 * that probe stays cached like any other.
 */
#include "platform/text/font_library.h"

#include <algorithm>
#include <cstdint>

namespace kv::text {

FontLibrary::FontLibrary() : freeType_(makeFreeTypeContext()) {}

FontLibrary::~FontLibrary() = default;

FontLibrary& FontLibrary::shared() {
  static FontLibrary library;
  return library;
}

Font& FontLibrary::font(const FontSpec& spec) {
  // For a negative size, max with -kMaxPixelSize keeps the negation from overflowing. The points
  // become a positive cell height in pixels, e.g. size -12 gives pixelsForPoints(12) = 1188 / 72 =
  // 16.
  const int pixels =
      spec.size > 0 ? pixelsForPoints(spec.size)
      : spec.size < 0
          ? pixelSizeForHeight(spec.face, pixelsForPoints(-std::max(spec.size, -kMaxPixelSize)),
                               spec.bold, spec.italic)
          : pixelsForPoints(kDefaultPoints);
  return fontAtPixels(spec.face, pixels, spec.bold, spec.italic);
}

FontFace* FontLibrary::face(const FaceChoice& choice) {
  auto key = std::make_pair(choice.file, choice.index);
  auto it = faces_.find(key);
  // A failed open is stored as null too, so a file that cannot be opened is not tried again.
  if (it == faces_.end())
    it = faces_.emplace(std::move(key), openFontFace(freeType_.get(), choice.file, choice.index))
             .first;
  return it->second.get();
}

int FontLibrary::pixelSizeForHeight(const std::string& face, int height, bool bold, bool italic) {
  if (height == 0) return pixelsForPoints(kDefaultPoints);
  if (height < 0) return static_cast<int>(std::clamp<int64_t>(-int64_t{height}, 1, kMaxPixelSize));
  // A cell height: scale the em so that ascent plus descent come to it.
  const int probe = std::clamp(height, 1, kMaxPixelSize);
  const int cell = fontAtPixels(face, probe, bold, italic).metrics().height();
  if (cell <= 0) return probe;
  // Rounded to the nearest pixel, e.g. height 20 with probe 20 measuring a 23-pixel cell gives
  // (400 + 11) / 23 = 17.
  const int64_t em = (int64_t{height} * probe + cell / 2) / cell;
  return static_cast<int>(std::clamp<int64_t>(em, 1, kMaxPixelSize));
}

Font& FontLibrary::fontAtPixels(const std::string& face, int pixelSize, bool bold, bool italic) {
  pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
  // The key holds the clamped size, so every request above kMaxPixelSize shares one font.
  Key key{face, pixelSize, bold, italic};
  auto it = fonts_.find(key);
  if (it == fonts_.end()) {
    FaceChoice choice = matcher_.match(face, bold, italic);
    FontFace* opened = this->face(choice);
    auto font = std::make_unique<Font>(opened, std::move(choice), pixelSize);
    it = fonts_.emplace(std::move(key), std::move(font)).first;
  }
  return *it->second;
}

Font& FontLibrary::fontFromFile(const std::string& file, int pixelSize) {
  pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
  auto key = std::make_pair(file, pixelSize);
  auto it = file_fonts_.find(key);
  if (it == file_fonts_.end()) {
    // A default choice uses face index 0, no family, no symbol encoding and no synthetic styles.
    FaceChoice choice;
    choice.file = file;
    FontFace* opened = face(choice);
    it = file_fonts_.emplace(std::move(key), std::make_unique<Font>(opened, choice, pixelSize))
             .first;
  }
  return *it->second;
}

}  // namespace kv::text
