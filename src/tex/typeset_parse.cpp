// The text parser: a state machine over the characters of the text, and
// the control words of text mode with \image.
#include <algorithm>

#include "store/text.h"
#include "store/utils.h"
#include "tex/control_words.h"
#include "tex/project_kinds.h"
#include "tex/tex_font.h"
#include "tex/typeset.h"

namespace kv {
namespace {

// Holds the newest live TxTexTypeset. Each constructor stores itself here and keeps the one before
// in previous_; the destructor restores that one only while this instance is still the newest.
TxTexTypeset* g_current_typeset = nullptr;

// Parser states.
constexpr int kInWord = 0;
constexpr int kAfterBackslash = 1;
constexpr int kControlWord = 2;
constexpr int kInlineMath = 3;
constexpr int kDisplayMath = 4;
constexpr int kDisplayMathBackslash = 5;
// AfterBlank handles both blank states; a line end seen in kAfterLineEnd becomes a paragraph
// break.
constexpr int kAfterSpace = 6;
constexpr int kAfterLineEnd = 7;

// CharAt also returns this code for every index past the text.
constexpr int kLineEnd = 13;
// Character codes the parser makes.
constexpr char kOpenQuote = static_cast<char>(145);
constexpr char kCloseQuote = static_cast<char>(146);
constexpr char kEnDash = static_cast<char>(150);
constexpr char kEmDash = static_cast<char>(151);
constexpr char kFi = static_cast<char>(129);
constexpr char kFfi = static_cast<char>(139);
constexpr char kFl = static_cast<char>(141);
constexpr char kFfl = static_cast<char>(140);
constexpr char kTi = static_cast<char>(143);
constexpr char kTl = static_cast<char>(144);
constexpr char kFo = static_cast<char>(137);
constexpr char kTo = static_cast<char>(138);
constexpr char kUmlautO = static_cast<char>(246);
constexpr char kUmlautCapitalO = static_cast<char>(214);

// Codes that no state keeps inside a word.
bool IsControl(int c) { return c >= 0 && c < 32 && c != kLineEnd; }

}  // namespace

TxTexTypeset::TxTexTypeset() : previous_(g_current_typeset) { g_current_typeset = this; }

TxTexTypeset::~TxTexTypeset() {
  if (g_current_typeset == this) g_current_typeset = previous_;
}

TxTexTypeset* TxTexTypeset::Current() { return g_current_typeset; }

// ---- Fonts, styles and colours ----

std::int32_t TxTexTypeset::TextFontType(std::uint8_t style) {
  // The high bit of a style is ignored; any style not listed, roman included, maps to font type 0.
  switch (style & 0x7F) {
    case kBold:
      return 2;
    case kCalligraphic:
      return 7;
    case kBoldSansSerif:
      return 8;
    case kItalic:
      return 1;
    default:
      return 0;
  }
}

// Null when no font helper is registered; callers treat null as a missing font.
const RxFontRecord* TxTexTypeset::FontRecord(std::int32_t font_type, bool use_system) {
  const TxFontHelper* fonts = TxFontHelper::Registered();
  return fonts != nullptr ? fonts->FontRecord(font_type, use_system) : nullptr;
}

// Returns 1 when, in some row, the last column of the previous glyph and the first column of the
// next both hold a pixel other than 0x00FFFFFF; MakeWord then shifts the next glyph one pixel
// right. Cells start at (code - kFirstCode) * CellWidth, so with CellWidth 10 and advance 7 the
// cell at index 3 ends at column 36.
int TxTexTypeset::GlyphsTouch(const RxFontRecord& font, int previous, int next) {
  if (font.IsSystemFont || !font.Strip) return 0;
  const RxGlyphMetric* glyph = font.Glyph(previous);
  if (glyph == nullptr || font.Glyph(next) == nullptr) return 0;
  const gfx::Bitmap& strip = *font.Strip;
  const std::int64_t cell = font.CellWidth;
  const std::int64_t last = (previous - RxFontRecord::kFirstCode) * cell + glyph->Advance - 1;
  const std::int64_t first = (next - RxFontRecord::kFirstCode) * cell;
  // Columns outside the strip hold no ink.
  if (last < 0 || first < 0 || last >= strip.width() || first >= strip.width()) return 0;
  const int rows = std::min(font.StripHeight, strip.height());
  for (int y = 0; y < rows; ++y) {
    const std::uint32_t* row = strip.row(y);
    if (row[last] != 0x00FFFFFF && row[first] != 0x00FFFFFF) return 1;
  }
  return 0;
}

// Styles and colours belong to the parse that runs; outside one they do
// nothing and read as roman and no colour.
void TxTexTypeset::PushFontStyle() {
  // Pushes a copy of the current style, so a change made inside braces is dropped at the matching
  // pop.
  if (run_ != nullptr) run_->styles.push_back(FontStyle());
}

void TxTexTypeset::PopFontStyle() {
  // The outermost entry stays, so an unmatched "}" changes nothing.
  if (run_ != nullptr && run_->styles.size() >= 2) run_->styles.pop_back();
}

std::uint8_t TxTexTypeset::FontStyle() const {
  return run_ == nullptr || run_->styles.empty() ? kRoman : run_->styles.back();
}

void TxTexTypeset::SetFontStyle(std::uint8_t style) {
  if (run_ == nullptr) return;
  // Replaces the innermost entry rather than pushing one, and creates it when the stack is empty.
  if (run_->styles.empty()) run_->styles.push_back(style);
  run_->styles.back() = style;
}

void TxTexTypeset::PushColour(std::int32_t colour_id) {
  // A colour the project does not hold counts as black.
  if (run_ != nullptr)
    run_->colours.push_back(ProjectColourRGB(colour_id).value_or(RxBlendColour{}));
}

void TxTexTypeset::PopColour() {
  if (run_ != nullptr && !run_->colours.empty()) run_->colours.pop_back();
}

std::optional<RxBlendColour> TxTexTypeset::TopColour() const {
  if (run_ == nullptr || run_->colours.empty()) return std::nullopt;
  return run_->colours.back();
}

void TxTexTypeset::MissingFont(std::int32_t font_type) {
  // Every repaint typesets again, and a box lets repaints through: a font
  // is said missing once in the run, before its box goes up, so neither a
  // repaint under the box nor the next one shows it again.
  const std::size_t type = static_cast<std::size_t>(font_type & 0x7F);
  if (missing_reported_.test(type)) return;
  missing_reported_.set(type);
  ShowErrorBox(TxFontHelper::kMissingFontCaption,
               "Can't load " + TxFontHelper::StyleName(font_type) + " font");
}

// A negative font_selection selects the bitmap font; 0 and positive values select system fonts.
bool TxTexTypeset::UseSystemFonts() const { return run_ != nullptr && run_->font_selection >= 0; }

// This is one-shot: the flag that the link word sets goes to the next word made and is then
// cleared.
bool TxTexTypeset::TakeLink() {
  const bool link = link_flag_;
  link_flag_ = false;
  return link;
}

// ---- Parse ----

void TxTexTypeset::Parse(std::string_view text, std::int32_t font_selection,
                         const RxTexImage* standard_image, LxTexRenderRecord* render_records,
                         const LxTexImage* images, LxWord& items, std::int32_t colour_id) {
  // Restore puts the previous run_ back on every exit, the early return and exceptions included,
  // so a Parse started during another leaves the outer run in place.
  ParseRun run;
  struct Restore {
    ParseRun*& slot;
    ParseRun* outer;
    ~Restore() { slot = outer; }
  } restore{run_, run_};
  run_ = &run;
  // A positive selection names a system font; 0 asks for font type 0 as a system font, and any
  // negative value asks for the bitmap font.
  const RxFontRecord* start =
      font_selection > 0 ? SystemFontMetrics(font_selection)
                         : FontRecord(0, font_selection == 0);  // -1: the bitmap font itself
  if (start == nullptr) {
    MissingFont(0);
    return;
  }
  run.text = text;
  run.font_selection = font_selection;
  // TextChar makes ligatures only when the starting font is a bitmap font.
  run.bitmap_start = !start->IsSystemFont;
  run.standard_image = standard_image;
  run.render_records = render_records;
  run.images = images;
  run.items = &items;
  // A colour given here sits beneath any that control words push later.
  if (colour_id > 0) PushColour(colour_id);
  run.styles.assign(1, kRoman);

  int state = kInWord;
  // Two line ends are fed after the text. From kInWord, the first flushes the open word and the
  // second adds a closing paragraph break. An argument scan can move pos past total, which just
  // ends the loop.
  const std::size_t total = text.size() + 2;
  while (run.pos < total) {
    const int c = CharAt(run.pos++);
    state = Step(state, c);
  }
}

int TxTexTypeset::CharAt(std::size_t index) const {
  return index < run_->text.size() ? static_cast<unsigned char>(run_->text[index]) : kLineEnd;
}

// Math text collects in run_->math until its closing delimiter and goes to AddMathItem whole.
// Inside display math, a backslash not followed by ] is kept together with its next character.
int TxTexTypeset::Step(int state, int c) {
  switch (state) {
    case kInWord:
      return InWord(c);
    case kAfterBackslash:
      return AfterBackslash(c);
    case kControlWord:
      return InControlWord(c);
    case kInlineMath:
      if (c == '$') {
        SetFontStyle(kItalic);
        AddMathItem(run_->math);
        run_->math.clear();
        return kInWord;
      }
      run_->math.push_back(static_cast<char>(c));
      return kInlineMath;
    case kDisplayMath:
      if (c == '\\') return kDisplayMathBackslash;
      run_->math.push_back(static_cast<char>(c));
      return kDisplayMath;
    case kDisplayMathBackslash:
      if (c == ']') {
        AddMathItem(run_->math);
        run_->math.clear();
        return kInWord;
      }
      run_->math.push_back('\\');
      run_->math.push_back(static_cast<char>(c));
      return kDisplayMath;
    default:
      return AfterBlank(state, c);
  }
}

// Control codes are dropped. Space and line end flush the word unglued, while $ and a backslash
// flush it glued, so layout adds no space between the word and what follows.
int TxTexTypeset::InWord(int c) {
  if (IsControl(c)) return kInWord;
  switch (c) {
    case kLineEnd:
      FlushWord(false);
      return kAfterLineEnd;
    case ' ':
      FlushWord(false);
      return kAfterSpace;
    case '$':
      FlushWord(true);
      return kInlineMath;
    case '\\':
      // An accent stays inside its word.
      if (CharAt(run_->pos) != '"') FlushWord(true);
      return kAfterBackslash;
    case '{':
      PushFontStyle();
      return kInWord;
    case '}':
      PopFontStyle();
      return kInWord;
    default:
      TextChar(c);
      return kInWord;
  }
}

int TxTexTypeset::AfterBackslash(int c) {
  if (c == '"') {
    Umlaut();
    return kInWord;
  }
  // A letter starts a control word name; every other character is handled here in one step.
  if (IsTexLetter(c)) {
    run_->name.assign(1, static_cast<char>(c));
    return kControlWord;
  }
  if (c == '[') {
    run_->math.clear();
    return kDisplayMath;
  }
  // A one-character control word; its argument starts after it.
  TextControlWord(std::string(1, static_cast<char>(c)), false, run_->pos);
  return kInWord;
}

// The first non-letter ends the name. After $ or a backslash, the argument scan starts at that
// character and the state follows it; any other character is put back.
int TxTexTypeset::InControlWord(int c) {
  if (IsTexLetter(c)) {
    run_->name.push_back(static_cast<char>(c));
    return kControlWord;
  }
  const std::string name = std::move(run_->name);
  run_->name.clear();
  if (c == '$') {
    TextControlWord(name, true, run_->pos - 1);
    return kInlineMath;
  }
  if (c == '\\') {
    TextControlWord(name, true, run_->pos - 1);
    return kAfterBackslash;
  }
  // The character that ended the name is read again after a blank.
  --run_->pos;
  TextControlWord(name, true, run_->pos);
  return kAfterSpace;
}

int TxTexTypeset::AfterBlank(int state, int c) {
  // Blanks, meaning codes 0 to 32 except the line end, are skipped in either state. With two line
  // ends between two words, the first line end flushes the first word and the second lands here
  // and adds a paragraph break. After a space, a single line end only moves to kAfterLineEnd.
  if ((c >= 0 && c <= 12) || (c >= 14 && c <= 32)) return state;
  if (c == kLineEnd) {
    if (state == kAfterSpace) return kAfterLineEnd;
    AddBreak(false);
    return kInWord;
  }
  if (c == '$') return kInlineMath;
  if (c == '\\') return kAfterBackslash;
  TextChar(c);
  return kInWord;
}

// Backquote and quote become kOpenQuote and kCloseQuote. Two hyphens become kEnDash, and a third
// turns that into kEmDash. The first character of a word is never merged.
void TxTexTypeset::TextChar(int code) {
  char c = static_cast<char>(code);
  if (c == '`') c = kOpenQuote;
  if (c == '\'') c = kCloseQuote;
  if (run_->word.empty()) {
    run_->word.push_back(c);
    return;
  }
  char& last = run_->word.back();
  if (c == '-') {
    if (last == '-') {
      last = kEnDash;
    } else if (last == kEnDash) {
      last = kEmDash;
    } else {
      run_->word.push_back(c);
    }
    return;
  }
  // Ligatures of the bitmap fonts.
  if (run_->bitmap_start) {
    // Take ffi: the second f is pushed as is, then i pops it and overwrites the first f with kFfi,
    // leaving one code.
    const bool double_f = run_->word.size() >= 2 && run_->word[run_->word.size() - 2] == 'f';
    if (last == 'f' && (c == 'i' || c == 'l')) {
      if (double_f) {
        run_->word.pop_back();
        run_->word.back() = c == 'i' ? kFfi : kFfl;
      } else {
        last = c == 'i' ? kFi : kFl;
      }
      return;
    }
    if (last == 't' && (c == 'i' || c == 'l' || c == 'o')) {
      last = c == 'i' ? kTi : c == 'l' ? kTl : kTo;
      return;
    }
    if (last == 'f' && c == 'o') {
      last = kFo;
      return;
    }
  }
  run_->word.push_back(c);
}

// Only o and O take the umlaut, and that letter is consumed. After any other letter the backslash
// and quote vanish, and the letter is read as usual.
void TxTexTypeset::Umlaut() {
  const int next = CharAt(run_->pos);
  if (next == 'o' || next == 'O') {
    run_->word.push_back(next == 'o' ? kUmlautO : kUmlautCapitalO);
    ++run_->pos;
  }
}

// An empty word still becomes an item of width 0, and it takes the pending link flag.
void TxTexTypeset::FlushWord(bool glued) {
  RxWord item;
  if (MakeWord(run_->word, glued, item)) run_->items->Add(std::move(item));
  run_->word.clear();
}

// Glyphs sit at running offsets: with advances 5 and 6 and touching glyphs, X is 0 and 6 and Width
// is 11. Every glyph's Y is the final Ascent, so all share a baseline. Throws TexError past
// kMaxExtent and returns false only for a missing font.
bool TxTexTypeset::MakeWord(const std::string& text, bool glued, RxWord& item) {
  const std::int32_t type = TextFontType(FontStyle());
  const RxFontRecord* font = FontRecord(type, false);
  if (font == nullptr) {
    MissingFont(type);
    return false;
  }
  item = RxWord{};
  item.Glyphs.reserve(text.size());
  std::int64_t x = 0;
  int previous = -1;
  for (const char ch : text) {
    const int code = static_cast<unsigned char>(ch);
    const RxGlyphMetric* metric = font->Glyph(code);
    if (metric == nullptr) continue;  // a code outside 32..255 has no glyph
    if (previous >= 0) x += GlyphsTouch(*font, previous, code);
    RxChar glyph;
    glyph.X = static_cast<std::int32_t>(x);
    glyph.Code = static_cast<std::uint8_t>(code);
    glyph.Font = font;
    glyph.Colour = TopColour();
    item.Glyphs.push_back(glyph);
    x += metric->Advance;
    if (x > kMaxExtent) throw TexError("word too wide to typeset");
    item.Ascent = std::max(item.Ascent, metric->Height);
    item.Descent = std::max(item.Descent, metric->Depth);
    previous = code;
  }
  for (RxChar& glyph : item.Glyphs) glyph.Y = item.Ascent;
  item.Width = static_cast<std::int32_t>(x);
  item.Glued = glued;
  // Tested on the text, so a final period that has no glyph still counts.
  item.EndsWithPeriod = !text.empty() && text.back() == '.';
  item.StartsLink = TakeLink();
  return true;
}

void TxTexTypeset::AddBreak(bool is_newline) {
  if (run_ == nullptr || run_->items == nullptr) return;
  RxWord item;
  item.IsBreak = true;
  // A newline break gets no kParagraphSkip in LayoutLines; other breaks do.
  item.IsParagraph = !is_newline;
  run_->items->Add(std::move(item));
}

// ---- Control words of text mode ----

void TxTexTypeset::TextControlWord(const std::string& name, bool with_images,
                                   std::size_t scan_start) {
  // An argument is scanned only for non-symbol rows that take one; pos moves forward to the scan's
  // end but never back. Images are placed only for named words, not one-character ones.
  const TexControlWord& row = FindControlWord(name);
  std::string argument;
  if (row.SymbolCode == 0 && row.TakesArgument) {
    TexArgument scanned = ScanArgument(run_->text, scan_start);
    run_->pos = std::max(run_->pos, scanned.After);
    argument = std::move(scanned.Text);
  }
  switch (row.Action) {
    case TexAction::kImage:
      if (with_images) AddImage(argument);
      break;
    case TexAction::kLink:
      link_flag_ = true;
      break;
    case TexAction::kBold:
      SetFontStyle(kBold);
      break;
    case TexAction::kCalligraphic:
      SetFontStyle(kCalligraphic);
      break;
    case TexAction::kBoldSansSerif:
      SetFontStyle(kBoldSansSerif);
      break;
    case TexAction::kColourPush:
      // An argument that does not parse as a number pushes colour id 0.
      PushColour(ParseInt32(argument).value_or(0));
      break;
    case TexAction::kColourPop:
      PopColour();
      break;
    case TexAction::kNewline:
      AddBreak(true);
      break;
    default:
      // Symbols, formula-only words and words not in the table: nothing.
      break;
  }
}

// Matches the argument against each image's trimmed Name and takes the first match; an unknown
// name adds nothing and uses no ordinal. Ordinals come from image_counter_, rising by one per
// placed image, and tie the item to its render record.
void TxTexTypeset::AddImage(const std::string& name) {
  if (run_->images == nullptr) return;
  const RxTexImage* found = nullptr;
  for (const std::unique_ptr<RxTexImage>& image : *run_->images) {
    if (TrimBlanks(image->Name) == name) {
      found = image.get();
      break;
    }
  }
  if (found == nullptr) return;
  ++image_counter_;
  const auto ordinal = static_cast<std::int32_t>(image_counter_);
  const RxTexImage* shown = found->UseStandardImage ? run_->standard_image : found;
  const gfx::Picture* picture = shown != nullptr ? shown->MainPicture.get() : nullptr;
  const std::int32_t width = picture != nullptr ? std::max(picture->width(), 0) : 0;
  const std::int32_t height = picture != nullptr ? std::max(picture->height(), 0) : 0;

  RxWord item;
  item.Width = width;
  // Roughly centred on the baseline: height 20 gives ascent 13 and descent 7, and a missing
  // picture gives ascent 3 and descent -3.
  item.Ascent = height / 2 + 3;
  item.Descent = height - item.Ascent;
  item.ImageOrdinal = ordinal;
  run_->items->Add(std::move(item));

  if (run_->render_records == nullptr) return;
  RxTexRenderRecord record;
  record.Ordinal = ordinal;
  // A standard image shows the shared picture but keeps the placed image's ID, Name and Click;
  // with no standard image, only those three are filled in.
  if (found->UseStandardImage) {
    if (run_->standard_image != nullptr) record.Image = *run_->standard_image;
    record.Image.ID = found->ID;
    record.Image.Name = found->Name;
    record.Image.Click = found->Click;
  } else {
    record.Image = *found;
  }
  run_->render_records->Add(std::move(record));
}

}  // namespace kv
