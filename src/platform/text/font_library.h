#pragma once
// The fonts of the process: each face name, size and style is matched once
// and kept, with its glyph cache, for the rest of the run.
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

#include "platform/text/font.h"
#include "platform/text/font_matcher.h"

namespace kv::text {

class FontLibrary {
 public:
  FontLibrary();
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // The one library of the process (everything runs on one thread).
  static FontLibrary& shared();

  // The font for a face name, size and style (underline and strikeout do
  // not change glyphs and are left to the drawing). A positive size is in
  // points, a negative one the cell height (ascent plus descent) in points,
  // 0 the default size. The reference stays valid as long as the library.
  Font& font(const FontSpec& spec);
  // The same at a size in pixels per em.
  Font& fontAtPixels(const std::string& face, int pixelSize, bool bold, bool italic);
  // The first face of a font file at a size in pixels per em, without
  // matching (tools that rasterise a chosen file). Without a usable file
  // the font has no glyphs (Font::usable() is false).
  Font& fontFromFile(const std::string& file, int pixelSize);
  // Pixels per em for a height in pixels: a positive height is the whole
  // cell, a negative one the character height (the em), 0 the default size.
  int pixelSizeForHeight(const std::string& face, int height, bool bold, bool italic);

  static constexpr int kDefaultPoints = 12;

 private:
  FontFace* face(const FaceChoice& choice);

  using Key = std::tuple<std::string, int, bool, bool>;
  // Declared in this order so that fonts go before the faces they borrow,
  // and faces before the library they come from.
  FreeTypeContextPtr freeType_;
  FontMatcher matcher_;
  std::map<std::pair<std::string, int>, FontFacePtr> faces_;  // null: the file could not be opened
  std::map<Key, std::unique_ptr<Font>> fonts_;
  std::map<std::pair<std::string, int>, std::unique_ptr<Font>> file_fonts_;
};

}  // namespace kv::text
