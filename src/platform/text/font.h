#pragma once
// A font: one matched face at one pixel size and style, with its metrics and
// a cache of the glyph bitmaps of the 256 byte codes.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/text/glyph_bitmap.h"

namespace kv::text {

// A font as a canvas holds it: face name, nominal size in points (at 96 dots
// per inch) and style.
struct FontSpec {
  std::string face = "Arial";
  int size = 12;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeout = false;
  friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

// Pixels per em of a size in points at 96 dots per inch, rounded to the
// nearest pixel and kept between 1 and kMaxPixelSize.
inline constexpr int kMaxPixelSize = 1024;
int pixelsForPoints(int points);

// Line metrics in whole pixels.
struct FontMetrics {
  int ascent = 0;   // rows above the baseline
  int descent = 0;  // rows below the baseline
  int height() const { return ascent + descent; }
  int underlineOffset = 0;  // top row of the underline, below the baseline
  int underlineThickness = 1;
  int strikeoutOffset = 0;  // top row of the strikeout line, above the baseline
  int strikeoutThickness = 1;
};

// Where a face was found and how it is used.
struct FaceChoice {
  std::string file;              // empty: no face at all (glyphs stay empty)
  int index = 0;                 // face index inside the file
  std::string family;            // family name of the face found
  bool symbolEncoding = false;   // bytes are read in the symbol encoding
  bool syntheticBold = false;    // the face lacks bold: outlines are thickened
  bool syntheticItalic = false;  // the face lacks italic: outlines are slanted
};

// The FreeType library instance that faces are opened from (opaque here).
class FreeTypeContext;
struct FreeTypeContextDeleter {
  void operator()(FreeTypeContext* context) const;
};
using FreeTypeContextPtr = std::unique_ptr<FreeTypeContext, FreeTypeContextDeleter>;
FreeTypeContextPtr makeFreeTypeContext();

// One opened face file (opaque here), shared by the fonts of every size made
// from it; it must outlive them.
class FontFace;
struct FontFaceDeleter {
  void operator()(FontFace* face) const;
};
using FontFacePtr = std::unique_ptr<FontFace, FontFaceDeleter>;
// Null when the file cannot be opened as a face.
FontFacePtr openFontFace(FreeTypeContext* context, const std::string& file, int index);

class Font {
 public:
  // The face at pixelSize pixels per em. Without a face (null) the font has
  // no glyphs: every glyph is empty and the metrics are 0. The face is
  // borrowed.
  Font(FontFace* face, FaceChoice choice, int pixelSize);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const FaceChoice& choice() const { return choice_; }
  int pixelSize() const { return pixelSize_; }
  const FontMetrics& metrics() const { return metrics_; }
  bool usable() const;

  // The glyph of a byte code (decoded in the font's encoding), rendered on
  // first use and cached for the font's life.
  const GlyphBitmap& glyph(uint8_t code) {
    const auto& cached = glyphs_[code];
    return cached ? *cached : render(code);
  }
  int advance(uint8_t code) { return glyph(code).advance; }

  // A Unicode character looked up in the face's Unicode map, whatever the
  // font's byte encoding (tools that make bitmap fonts pick characters by
  // their Unicode value). Not cached. A character the face lacks gives an
  // empty glyph; hasCharacter tells the two apart.
  bool hasCharacter(char32_t character) const;
  GlyphBitmap renderCharacter(char32_t character);

 private:
  struct Face;
  const GlyphBitmap& render(uint8_t code);
  GlyphBitmap renderIndex(unsigned index);
  unsigned glyphIndex(uint8_t code) const;

  FaceChoice choice_;
  int pixelSize_;
  FontMetrics metrics_;
  std::unique_ptr<Face> face_;
  std::array<std::unique_ptr<GlyphBitmap>, 256> glyphs_;
};

}  // namespace kv::text
