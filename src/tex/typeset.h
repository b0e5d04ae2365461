// The TeX typesetter: Parse turns a text in a subset of TeX into items
// (words, formula boxes, images and breaks) with placed glyphs, LayoutLines
// breaks the items into lines for a width and places them, and DrawWords
// draws them onto a canvas with their images and link tints, then frees
// them. Captions with alignment 3, TeX-styled list boxes, TeX objects and
// system texts call the three in that order; they catch what the
// typesetter throws and log "TeX error".
//
// Fonts come from the TeX font loader registered for kind 10 and, for the
// system-font roads, from the project's system fonts; colours from the
// project's colours (tex/project_kinds.h).
//
// State kept from one parse to the next for the whole run (the typesetter's
// module state): the image counter, which numbers images and link labels
// and is never reset; the font types already said missing ("Missing font"
// comes once per font type in a run, however often the texts are typeset
// again); and the link flag and the overline flags, which no parse clears,
// so a \link at the end of one text marks the first word of the next text
// typeset, and an \overline without its group overlines that text's first
// group.
//
// Formulae (math_box.cpp): the source of each inline or display formula
// becomes one glued item, its glyphs placed with scripts one style down,
// spaces by symbol class, delimiters, overlines, \mbox words and arrays.
//
// Reaching it: constructing a TxTexTypeset makes it the current instance
// until it is destroyed (the previous one comes back); the player shell's
// instance serves the run.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/bitmap.h"
#include "platform/gfx/canvas.h"
#include "tex/font_record.h"
#include "tex/tex_items.h"

namespace kv {

class TxFontHelper;

// A typesetting run that cannot go on (a text too large to render); the
// callers log "TeX error".
class TexError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TxTexTypeset {
 public:
  // Font selection of Parse: the bitmap TeX fonts throughout.
  static constexpr std::int32_t kBitmapFonts = -1;
  // The largest width and height of a laid-out text, in pixels.
  static constexpr std::int64_t kMaxExtent = gfx::kMaxBitmapSide;
  // Formulae nested deeper than this (scripts of scripts, arrays in
  // cells) throw TexError.
  static constexpr int kMaxMathDepth = 32;
  // The columns of an array lie in 1..kMaxArrayColumns (others are clamped
  // with a "TeX error" line); an array of more cells throws TexError.
  static constexpr int kMaxArrayColumns = 64;
  static constexpr int kMaxArrayCells = 16384;
  // Formula styles: text size, script size, scriptscript size.
  static constexpr int kTextStyle = 2;
  static constexpr int kScriptStyle = 1;
  static constexpr int kScriptScriptStyle = 0;
  // Layout spacing: after a word, after a word ending in a period, the
  // extra height of a paragraph break.
  static constexpr int kWordSpace = 6;
  static constexpr int kPeriodSpace = 10;
  static constexpr int kParagraphSkip = 14;
  // System-font glyphs sit this much lower than the item's baseline.
  static constexpr int kSystemGlyphDrop = 6;

  // Font styles of the style stack.
  static constexpr std::uint8_t kRoman = 0;
  static constexpr std::uint8_t kBold = 1;
  static constexpr std::uint8_t kCalligraphic = 2;
  static constexpr std::uint8_t kBoldSansSerif = 3;
  static constexpr std::uint8_t kItalic = 4;

  TxTexTypeset();
  ~TxTexTypeset();
  TxTexTypeset(const TxTexTypeset&) = delete;
  TxTexTypeset& operator=(const TxTexTypeset&) = delete;

  static TxTexTypeset* Current();

  // Typesets text into items (appended in reading order). font_selection
  // -1 uses the bitmap TeX fonts throughout; 0 starts from the regular TeX
  // font's system substitute, above 0 from that system font (formulae and
  // \mbox text then use system fonts; text words always use the bitmap
  // font of their style). colour_id above 0 starts the colour stack. The
  // images and render records serve \image; callers without images pass
  // null. A missing start font shows "Missing font" and adds nothing.
  void Parse(std::string_view text, std::int32_t font_selection, const RxTexImage* standard_image,
             LxTexRenderRecord* render_records, const LxTexImage* images, LxWord& items,
             std::int32_t colour_id);
  // Breaks the items into lines no wider than width - 2 and sets every
  // item's Top and Left and every placed image's X and Y; width becomes
  // the widest line. Answers the total height (0 without a line font, the
  // items then untouched). Throws TexError when the text would be wider or
  // taller than kMaxExtent.
  std::int32_t LayoutLines(std::int32_t& width, LxWord& items, LxTexRenderRecord* render_records);
  // Draws the items, then (with render records) the images and the link
  // tints; empties items. Without a link style the tints are the default
  // link and highlight colours.
  void DrawWords(gfx::Canvas& canvas, LxWord& items, const RxLinkStyle* link_style,
                 LxTexRenderRecord* render_records);
  // The font whose MaxHeight and MaxDepth start every line.
  const RxFontRecord* LineMetricsFont(const LxWord& items) const;

  // The number the last placed image was given.
  std::int32_t ImageCounter() const { return static_cast<std::int32_t>(image_counter_); }

  // ---- Pieces shared by text and formulae ----
  // The TeX font type of text words in a style.
  static std::int32_t TextFontType(std::uint8_t style);
  // 1 when the last column of previous's glyph and the first column of
  // next's cell hold ink in a common row of the strip, else 0 (always 0 for
  // a system font or a font without a strip).
  static int GlyphsTouch(const RxFontRecord& font, int previous, int next);
  // The font of a type (TxFontHelper::FontRecord through the registered
  // font loader); null when there is none.
  static const RxFontRecord* FontRecord(std::int32_t font_type, bool use_system);
  void PushFontStyle();
  void PopFontStyle();
  std::uint8_t FontStyle() const;
  void SetFontStyle(std::uint8_t style);
  void PushColour(std::int32_t colour_id);
  void PopColour();
  // The top of the colour stack, none when it is empty.
  std::optional<RxBlendColour> TopColour() const;
  // Shows "Missing font" for a font type, once per type while this
  // typesetter lives (the player's typesetter lives for one project run).
  void MissingFont(std::int32_t font_type);
  void AddBreak(bool is_newline);
  // Takes the link flag for an item that starts now, clearing it.
  bool TakeLink();
  // Makes a word of text in the bitmap font of the group's style (glyphs on
  // the word's baseline, one pixel apart where their ink touches); false,
  // after "Missing font", when that font is absent.
  bool MakeWord(const std::string& text, bool glued, RxWord& item);
  // Whether formulae and \mbox text use system fonts (font selection 0 or above).
  bool UseSystemFonts() const;
  // The TeX font types of formula glyphs by formula style, letter or not,
  // and the group's style.
  static std::int32_t MathFontType(int math_style, bool letter, std::uint8_t group_style);
  // The spaces before and after a formula character c that follows the
  // code previous (0 for none) at a formula style.
  static int SpaceBefore(int c, int previous, int math_style);
  static int SpaceAfter(int c, int previous, int math_style);

 private:
  // Reading the text: the characters, then two line ends.
  int CharAt(std::size_t index) const;
  int Step(int state, int c);
  int InWord(int c);
  int AfterBackslash(int c);
  int InControlWord(int c);
  int AfterBlank(int state, int c);
  void TextChar(int c);
  void Umlaut();
  void FlushWord(bool glued);
  void TextControlWord(const std::string& name, bool with_images, std::size_t scan_start);
  void AddImage(const std::string& name);
  // Formulae: one item for the collected source of inline or display math.
  void AddMathItem(const std::string& source);
  friend class MathBoxBuilder;

  void CloseLine(LxWord& items, int first, int end, std::int64_t top, std::int64_t ascent,
                 LxTexRenderRecord* render_records);
  void DrawItem(gfx::Canvas& canvas, const RxWord& item);
  void DrawGlyph(gfx::Canvas& canvas, const RxWord& item, const RxChar& glyph);
  void DrawOverline(gfx::Canvas& canvas, const RxChar* start, const RxChar* end, int left, int y);
  struct Span {
    std::int64_t Top = 0;
    std::int64_t Bottom = 0;
  };
  void DrawDelimiter(gfx::Canvas& canvas, const RxWord& item, std::size_t index,
                     std::vector<Span>& spans);
  void DrawImages(gfx::Canvas& canvas, const LxTexRenderRecord& render_records);
  void TintLinks(gfx::Canvas& canvas, const LxWord& items, const RxLinkStyle& style,
                 LxTexRenderRecord& render_records);

  // Module state, kept between parses for the whole run: a \link at the end
  // of a text marks the first word of the next, and an \overline without
  // its group overlines the next text's first group.
  std::uint32_t image_counter_ = 0;
  bool link_flag_ = false;
  bool overline_pending_ = false;
  bool overline_open_ = false;
  std::bitset<128> missing_reported_;  // the font types said missing, by FontType and 0x7F

  // What one parse works on. A parse can start while another waits (a
  // repaint under a message box), so each has its own, and run_ points at
  // the innermost.
  struct ParseRun {
    std::string_view text;
    std::size_t pos = 0;
    std::int32_t font_selection = kBitmapFonts;
    bool bitmap_start = true;
    const RxTexImage* standard_image = nullptr;
    LxTexRenderRecord* render_records = nullptr;
    const LxTexImage* images = nullptr;
    LxWord* items = nullptr;
    std::vector<std::uint8_t> styles;
    std::vector<RxBlendColour> colours;
    std::string word;
    std::string math;
    std::string name;
  };
  ParseRun* run_ = nullptr;

  TxTexTypeset* previous_ = nullptr;
};

// The render record with that ordinal, the first in list order; null for none.
RxTexRenderRecord* FindRenderRecord(LxTexRenderRecord& render_records, std::int32_t ordinal);
// A picture of the canvas inside region (left, top, right, bottom) whose
// every channel is the larger of the pixel's and colour's; empty for an
// empty region.
std::shared_ptr<const gfx::Picture> TintCopy(const gfx::Canvas& canvas, const gfx::Rect& region,
                                             gfx::Colour colour);

}  // namespace kv
