#include "platform/text/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "platform/text/code_page.h"

namespace kv::text {

class FreeTypeContext {
 public:
  FT_Library library = nullptr;
};

void FreeTypeContextDeleter::operator()(FreeTypeContext* context) const {
  if (!context) return;
  if (context->library) FT_Done_FreeType(context->library);
  delete context;
}

FreeTypeContextPtr makeFreeTypeContext() {
  FreeTypeContextPtr context(new FreeTypeContext);
  if (FT_Init_FreeType(&context->library) != 0) context->library = nullptr;
  return context;
}

int pixelsForPoints(int points) {
  // Rounded half away from zero, as the classic desktop scales sizes.
  const int64_t scaled = (static_cast<int64_t>(points) * 96 + (points >= 0 ? 36 : -36)) / 72;
  return static_cast<int>(std::clamp<int64_t>(scaled, 1, kMaxPixelSize));
}

class FontFace {
 public:
  FT_Face face = nullptr;
  FT_CharMap unicode = nullptr;
  FT_CharMap symbol = nullptr;  // a charmap that holds the symbol encoding directly
  bool symbolIsMicrosoft = false;
};

void FontFaceDeleter::operator()(FontFace* face) const {
  if (!face) return;
  if (face->face) FT_Done_Face(face->face);
  delete face;
}

FontFacePtr openFontFace(FreeTypeContext* context, const std::string& file, int index) {
  if (!context || !context->library || file.empty()) return nullptr;
  FontFacePtr opened(new FontFace);
  if (FT_New_Face(context->library, file.c_str(), index, &opened->face) != 0) {
    opened->face = nullptr;
    return nullptr;
  }
  for (int i = 0; i < opened->face->num_charmaps; ++i) {
    FT_CharMap map = opened->face->charmaps[i];
    // A full-repertoire Unicode map (platform 3, encoding 10) is preferred
    // over one limited to the basic plane.
    if (map->encoding == FT_ENCODING_UNICODE &&
        (!opened->unicode || (map->platform_id == 3 && map->encoding_id == 10)))
      opened->unicode = map;
    if (map->encoding == FT_ENCODING_MS_SYMBOL) {
      opened->symbol = map;
      opened->symbolIsMicrosoft = true;
    }
    if (map->encoding == FT_ENCODING_ADOBE_CUSTOM && !opened->symbol) opened->symbol = map;
  }
  return opened;
}

// The font's own size object on the shared face.
struct Font::Face {
  FontFace* shared = nullptr;
  FT_Size size = nullptr;
  ~Face() {
    if (size) FT_Done_Size(size);
  }
  // Makes this font's size the one the face renders at.
  bool activate() const { return FT_Activate_Size(size) == 0; }
};

namespace {

// Font units scaled to whole pixels, rounded.
int scaled(int64_t units, int pixelSize, int unitsPerEm) {
  if (unitsPerEm <= 0) return 0;
  const int64_t num = units * pixelSize;
  return static_cast<int>(num >= 0 ? (num + unitsPerEm / 2) / unitsPerEm
                                   : -((-num + unitsPerEm / 2) / unitsPerEm));
}

FontMetrics readMetrics(FT_Face face, int pixelSize) {
  FontMetrics m;
  const int upem = face->units_per_EM;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (upem > 0 && os2 && os2->version != 0xFFFF && (os2->usWinAscent | os2->usWinDescent) != 0) {
    // The classic line metrics of outline faces come from these two values.
    m.ascent = scaled(os2->usWinAscent, pixelSize, upem);
    m.descent = scaled(os2->usWinDescent, pixelSize, upem);
  } else {
    m.ascent = static_cast<int>((face->size->metrics.ascender + 32) >> 6);
    m.descent = static_cast<int>((-face->size->metrics.descender + 32) >> 6);
  }
  m.ascent = std::max(m.ascent, 0);
  m.descent = std::max(m.descent, 0);
  if (upem > 0 && face->underline_thickness > 0) {
    m.underlineThickness = std::max(1, scaled(face->underline_thickness, pixelSize, upem));
    m.underlineOffset =
        std::max(0, scaled(-face->underline_position, pixelSize, upem) - m.underlineThickness / 2);
  } else {
    m.underlineThickness = std::max(1, pixelSize / 14);
    m.underlineOffset = std::max(1, pixelSize / 10);
  }
  if (upem > 0 && os2 && os2->version != 0xFFFF && os2->yStrikeoutSize > 0) {
    m.strikeoutThickness = std::max(1, scaled(os2->yStrikeoutSize, pixelSize, upem));
    m.strikeoutOffset = scaled(os2->yStrikeoutPosition, pixelSize, upem) + m.strikeoutThickness / 2;
  } else {
    m.strikeoutThickness = m.underlineThickness;
    m.strikeoutOffset = std::max(1, pixelSize * 3 / 10);
  }
  m.underlineOffset = std::min(m.underlineOffset, std::max(0, m.descent - m.underlineThickness));
  return m;
}

// Glyph bitmaps larger than this many pixels are not rendered (a damaged or
// absurd outline); the glyph then has no ink.
constexpr int64_t kMaxGlyphPixels = int64_t{4} * kMaxPixelSize * kMaxPixelSize;

// Copies a rendered coverage bitmap into the glyph as levels 0 to 64,
// cropped to the pixels that keep some ink after the conversion, so the
// black box is tight. Nothing left means a glyph without ink.
void storeLevels(const FT_Bitmap& bitmap, int left, int top, GlyphBitmap& glyph) {
  const int width = static_cast<int>(bitmap.width);
  const int rows = static_cast<int>(bitmap.rows);
  const int grays = std::max(2, static_cast<int>(bitmap.num_grays)) - 1;
  std::vector<uint8_t> levels(static_cast<size_t>(width) * static_cast<size_t>(rows));
  int minX = width, maxX = -1, minY = rows, maxY = -1;
  for (int y = 0; y < rows; ++y) {
    const unsigned char* src =
        bitmap.pitch >= 0 ? bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch
                          : bitmap.buffer + static_cast<ptrdiff_t>(rows - 1 - y) * -bitmap.pitch;
    uint8_t* dst = levels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    for (int x = 0; x < width; ++x) {
      dst[x] = static_cast<uint8_t>((src[x] * kFullCoverage + grays / 2) / grays);
      if (dst[x] != 0) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
    }
  }
  if (maxX < 0) return;
  glyph.blackBoxWidth = maxX - minX + 1;
  glyph.blackBoxHeight = maxY - minY + 1;
  glyph.originX = left + minX;
  glyph.originY = top - minY;
  glyph.pitch = (glyph.blackBoxWidth + 3) & ~3;
  glyph.levels.assign(static_cast<size_t>(glyph.pitch) * static_cast<size_t>(glyph.blackBoxHeight),
                      0);
  for (int y = 0; y < glyph.blackBoxHeight; ++y)
    std::copy_n(levels.data() + static_cast<size_t>(minY + y) * static_cast<size_t>(width) +
                    static_cast<size_t>(minX),
                glyph.blackBoxWidth,
                glyph.levels.data() + static_cast<size_t>(y) * static_cast<size_t>(glyph.pitch));
}

}  // namespace

Font::Font(FontFace* shared, FaceChoice choice, int pixelSize)
    : choice_(std::move(choice)), pixelSize_(std::clamp(pixelSize, 1, kMaxPixelSize)) {
  if (!shared || !shared->face) return;
  auto face = std::make_unique<Face>();
  face->shared = shared;
  if (FT_New_Size(shared->face, &face->size) != 0) {
    face->size = nullptr;
    return;
  }
  if (!face->activate() ||
      FT_Set_Pixel_Sizes(shared->face, 0, static_cast<FT_UInt>(pixelSize_)) != 0)
    return;
  // A face that offers only the symbol encoding is read in it whatever its name.
  if (!shared->unicode && shared->symbol) choice_.symbolEncoding = true;
  metrics_ = readMetrics(shared->face, pixelSize_);
  face_ = std::move(face);
}

Font::~Font() = default;

bool Font::usable() const { return face_ != nullptr; }

unsigned Font::glyphIndex(uint8_t code) const {
  const FontFace& shared = *face_->shared;
  FT_Face face = shared.face;
  if (choice_.symbolEncoding && shared.symbol) {
    FT_Set_Charmap(face, shared.symbol);
    unsigned index = 0;
    if (shared.symbolIsMicrosoft) index = FT_Get_Char_Index(face, 0xF000u + code);
    if (index == 0) index = FT_Get_Char_Index(face, code);
    if (index != 0) return index;
  }
  if (!shared.unicode) return 0;
  FT_Set_Charmap(face, shared.unicode);
  if (!choice_.symbolEncoding) return FT_Get_Char_Index(face, decodeWestern(code));
  // A symbol face may list its glyphs under their Unicode characters or,
  // as some free symbol faces do, under the symbol codes themselves.
  const char32_t ch = decodeSymbol(code);
  const unsigned index = ch == 0 ? 0 : FT_Get_Char_Index(face, ch);
  return index != 0 ? index : FT_Get_Char_Index(face, code);
}

const GlyphBitmap& Font::render(uint8_t code) {
  auto glyph = std::make_unique<GlyphBitmap>(
      face_ && face_->activate() ? renderIndex(glyphIndex(code)) : GlyphBitmap{});
  glyphs_[code] = std::move(glyph);
  return *glyphs_[code];
}

bool Font::hasCharacter(char32_t character) const {
  if (!face_ || !face_->shared->unicode) return false;
  FT_Set_Charmap(face_->shared->face, face_->shared->unicode);
  return FT_Get_Char_Index(face_->shared->face, character) != 0;
}

GlyphBitmap Font::renderCharacter(char32_t character) {
  if (!hasCharacter(character) || !face_->activate()) return GlyphBitmap{};
  return renderIndex(FT_Get_Char_Index(face_->shared->face, character));
}

// Renders glyph index of the shared face at this font's size (activated by
// the caller), with the synthetic styles the choice asks for.
GlyphBitmap Font::renderIndex(unsigned index) {
  GlyphBitmap glyph;
  FT_Face face = face_->shared->face;
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL) != 0 ||
      face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
    return glyph;
  FT_GlyphSlot slot = face->glyph;
  if (choice_.syntheticBold) FT_GlyphSlot_Embolden(slot);
  if (choice_.syntheticItalic) FT_GlyphSlot_Oblique(slot);
  glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
  FT_BBox box;
  FT_Outline_Get_CBox(&slot->outline, &box);
  const int64_t estimate =
      ((int64_t{box.xMax} - box.xMin) >> 6) * ((int64_t{box.yMax} - box.yMin) >> 6);
  if (estimate <= kMaxGlyphPixels && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0) {
    const FT_Bitmap& bitmap = slot->bitmap;
    const int width = static_cast<int>(bitmap.width);
    const int rows = static_cast<int>(bitmap.rows);
    if (width > 0 && rows > 0 && bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.buffer)
      storeLevels(bitmap, slot->bitmap_left, slot->bitmap_top, glyph);
  }
  return glyph;
}

}  // namespace kv::text
