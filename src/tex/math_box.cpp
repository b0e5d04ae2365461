// Formulae: the source of one inline or display formula becomes one glued
// item whose glyphs are placed relative to the item. Characters are read
// one by one through five states (formula characters, a script argument,
// after a backslash, a control word, and the passes after a control word);
// scripts are typeset one style down and attached to the glyph before
// them, control words add symbols or act on the box, and arrays are read
// in one go. While a box is built a glyph's Y is its baseline's offset from
// the box's baseline (negative is up); the finished box adds its Ascent.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/utils.h"
#include "tex/control_words.h"
#include "tex/typeset.h"

namespace kv {
namespace {

// Reading states of a formula. kConsumed and kArray are results of the
// control-word step: the character was used up, or an array follows.
constexpr int kMathChars = 0;
constexpr int kScriptArgument = 1;
constexpr int kMathBackslash = 2;
constexpr int kMathControlWord = 3;
constexpr int kConsumed = 6;
constexpr int kArray = 7;

constexpr int kNullCode = 32;
// A prime is stored as this code; \sqrt adds the radical glyph.
constexpr int kPrime = 162;
constexpr int kRadical = 214;
// Codes of the symbol font the spacing table names.
constexpr int kLeq = 163, kGeq = 179, kNotEqual = 185, kCong = 64;

constexpr std::string_view kArrayName = "array";
constexpr std::string_view kEndArray = "\\end{array}";

// The characters that a formula sets as glyphs of their own.
bool IsFormulaGlyph(int c) {
  if (IsTexLetter(c) || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '!':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case '-':
    case '/':
    case ':':
    case '<':
    case '=':
    case '>':
    case '[':
    case ']':
    case '|':
    case '~':
      return true;
    default:
      return false;
  }
}

bool IsPrefixName(std::string_view name) {
  return name == "not" || name == "left" || name == "right";
}

// Space classes of formula characters.
enum class SpaceClass { kNone, kBinaryThin, kPlusMinus, kPunctuation, kOne, kRelation, kOperator };

SpaceClass ClassOf(int c) {
  switch (c) {
    case '*':
    case 176:
    case 180:
    case 183:
    case 188:
      return SpaceClass::kBinaryThin;
    case '+':
    case '-':
    case 177:
      return SpaceClass::kPlusMinus;
    case ',':
    case ':':
      return SpaceClass::kPunctuation;
    case '/':
    case '{':
    case '|':
    case '}':
      return SpaceClass::kOne;
    case '<':
    case '=':
    case '>':
    case kCong:
    case '~':
    case kLeq:
    case kGeq:
    case kNotEqual:
      return SpaceClass::kRelation;
    case 129:
    case 130:
    case 131:
    case 174:
    case 197:
    case 199:
    case 200:
    case 204:
    case 206:
    case 207:
      return SpaceClass::kOperator;
    default:
      return SpaceClass::kNone;
  }
}

// Base spaces: thin, medium, thick.
constexpr int kThin = 3;
constexpr int kMedium = 5;
constexpr int kThick = 7;

// Script style scales every space: those before by one half (halves to
// even), those after by 0.7, whose value in binary lies just below 7/10,
// so that an exact half rounds down (5 gives 3, 7 gives 5).
int ScaleBefore(int v, int math_style) {
  if (math_style != TxTexTypeset::kScriptStyle) return v;
  int q = v / 2;
  if (v % 2 != 0 && q % 2 != 0) ++q;
  return q;
}

int ScaleAfter(int v, int math_style) {
  if (math_style != TxTexTypeset::kScriptStyle) return v;
  const int tenths = 7 * v;
  return tenths / 10 + (tenths % 10 > 5 ? 1 : 0);
}

// A plus or minus after one of these is unary (the set for the space after
// adds the start of the box and a comma).
bool UnaryBefore(int previous) {
  return previous == kNullCode || previous == '(' || previous == '=' || previous == '[' ||
         previous == kNotEqual;
}
bool UnaryAfter(int previous) { return previous == 0 || previous == ',' || UnaryBefore(previous); }

// The spaces before and after c at text style, from its class.
struct Spaces {
  int before = 0;
  int after = 0;
};
Spaces BaseSpaces(int c, int previous) {
  switch (ClassOf(c)) {
    case SpaceClass::kBinaryThin:
      return {kThin, 4};
    case SpaceClass::kPlusMinus:
      return {UnaryBefore(previous) ? 1
              : previous == ','     ? kThin
                                    : kMedium,
              UnaryAfter(previous) ? 1 : kMedium};
    case SpaceClass::kPunctuation:
      return {0, kMedium};
    case SpaceClass::kOne:
      return {1, 1};
    case SpaceClass::kRelation:
      return {kThick, kThick};
    case SpaceClass::kOperator:
      return {kMedium, kMedium};
    default:
      return {};
  }
}

std::int32_t Fit(std::int64_t v) {
  if (v > TxTexTypeset::kMaxExtent || v < -TxTexTypeset::kMaxExtent)
    throw TexError("formula too large to typeset");
  return static_cast<std::int32_t>(v);
}

}  // namespace

std::int32_t TxTexTypeset::MathFontType(int math_style, bool letter, std::uint8_t group_style) {
  if (math_style <= kScriptScriptStyle) return letter ? 10 : 11;
  if (math_style == kScriptStyle) return letter ? (group_style == kRoman ? 4 : 5) : 6;
  if (letter) {
    // Bold, calligraphic and bold sans serif as in text; roman stays
    // upright, any other style is italic.
    if (group_style >= kBold && group_style <= kBoldSansSerif) return TextFontType(group_style);
    return group_style == kRoman ? 0 : 1;
  }
  if (group_style == kBold || group_style == kBoldSansSerif) return TextFontType(group_style);
  return 3;
}

int TxTexTypeset::SpaceBefore(int c, int previous, int math_style) {
  return previous == 0 ? 0 : ScaleBefore(BaseSpaces(c, previous).before, math_style);
}

int TxTexTypeset::SpaceAfter(int c, int previous, int math_style) {
  return ScaleAfter(BaseSpaces(c, previous).after, math_style);
}

// One formula box being built from its source.
class MathBoxBuilder {
 public:
  MathBoxBuilder(TxTexTypeset& typeset, std::string_view source, int math_style, int depth)
      : t_(typeset), source_(source), style_(math_style), depth_(depth) {
    if (depth > TxTexTypeset::kMaxMathDepth) throw TexError("formula nested too deeply");
    box_.Glued = true;
    box_.StartsLink = t_.TakeLink();
  }

  RxWord Build() {
    int state = kMathChars;
    // The source, then one space that ends what is still open.
    const std::size_t total = source_.size() + 1;
    while (pos_ < total) {
      const std::size_t at = pos_++;
      const int c = at < source_.size() ? static_cast<unsigned char>(source_[at]) : ' ';
      state = Step(state, c, at);
    }
    AttachScripts();
    for (RxChar& glyph : box_.Glyphs) glyph.Y = Fit(std::int64_t{glyph.Y} + box_.Ascent);
    if (!box_.Glyphs.empty()) {
      const std::size_t n = box_.Glyphs.size();
      const int before = n >= 2 ? box_.Glyphs[n - 2].Code : 0;
      box_.Width = Fit(std::int64_t{box_.Width} -
                       TxTexTypeset::SpaceAfter(box_.Glyphs[n - 1].Code, before, style_));
    }
    return std::move(box_);
  }

 private:
  struct Script {
    std::optional<RxWord> box;
    std::string source;
    int depth = 0;
    bool escaped = false;
  };

  int Step(int state, int c, std::size_t at) {
    switch (state) {
      case kScriptArgument:
        return ScriptArgument(c);
      case kMathBackslash:
        return AfterBackslash(c);
      case kMathControlWord: {
        const int result = ControlWordChar(c, at);
        if (result == kMathChars) return MathChar(c);
        if (result == kArray) {
          ReadArray(array_close_);
          return kMathChars;
        }
        return result == kConsumed ? kMathChars : result;
      }
      default:
        return MathChar(c);
    }
  }

  int MathChar(int c) {
    switch (c) {
      case '\\':
        AttachScripts();
        return kMathBackslash;
      case '^':
      case '_':
        script_ = c == '^' ? &superscript_ : &subscript_;
        *script_ = Script{};
        return kScriptArgument;
      case '{':
        t_.PushFontStyle();
        OverlineOpen();
        return kMathChars;
      case '}':
        t_.PopFontStyle();
        OverlineClose();
        return kMathChars;
      default:
        if (IsFormulaGlyph(c)) {
          AttachScripts();
          AddGlyph(c, false);
        }
        return kMathChars;
    }
  }

  // A script without braces is one character; one in braces runs to the
  // matching brace. It is typeset one style down when it is complete.
  int ScriptArgument(int c) {
    Script& s = *script_;
    s.source.push_back(static_cast<char>(c));
    if (!s.escaped) {
      if (c == '{') ++s.depth;
      if (c == '}') --s.depth;
    }
    s.escaped = c == '\\';
    if (s.depth > 0) return kScriptArgument;
    std::string_view text = s.source;
    if (!text.empty() && text.front() == '{') text.remove_prefix(1);
    if (!text.empty() && text.back() == '}') text.remove_suffix(1);
    const std::string inner(text);
    s.box = MathBoxBuilder(t_, inner, std::max(style_ - 1, 0), depth_ + 1).Build();
    return kMathChars;
  }

  int AfterBackslash(int c) {
    if (IsTexLetter(c)) {
      name_.assign(1, static_cast<char>(c));
      return kMathControlWord;
    }
    if (c == '{' || c == '}') AddGlyph(c, false);
    return kMathChars;
  }

  int ControlWordChar(int c, std::size_t at) {
    if (c == '(' || c == ')' || c == '=' || c == '|') {
      if (!IsPrefixName(name_)) return Perform(at);
      name_.push_back(static_cast<char>(c));
      Perform(at + 1);
      return kConsumed;
    }
    if (IsTexLetter(c)) {
      name_.push_back(static_cast<char>(c));
      return kMathControlWord;
    }
    if (c == '\\' && IsPrefixName(name_)) {
      name_.push_back('\\');
      return kMathControlWord;
    }
    return Perform(at);
  }

  // Performs the collected name; its argument's scan starts at
  // scan_start. Answers the state the name leaves.
  int Perform(std::size_t scan_start) {
    const TexControlWord& row = FindControlWord(name_);
    if (row.Action == TexAction::kPrefix) return kMathControlWord;  // goes on collecting
    name_.clear();
    if (row.SymbolCode > 0) {
      AddGlyph(row.SymbolCode, true);
      return kMathChars;
    }
    TexArgument argument;
    if (row.TakesArgument) argument = ScanArgument(source_, scan_start);
    switch (row.Action) {
      case TexAction::kNull:
        AddNull();
        break;
      case TexAction::kSpace:
        box_.Width = Fit(std::int64_t{box_.Width} + (style_ == TxTexTypeset::kScriptStyle ? 4 : 6));
        break;
      case TexAction::kBold:
        t_.SetFontStyle(TxTexTypeset::kBold);
        break;
      case TexAction::kCalligraphic:
        t_.SetFontStyle(TxTexTypeset::kCalligraphic);
        break;
      case TexAction::kBoldSansSerif:
        t_.SetFontStyle(TxTexTypeset::kBoldSansSerif);
        break;
      case TexAction::kRoman:
        t_.SetFontStyle(TxTexTypeset::kRoman);
        break;
      case TexAction::kOverline:
        t_.overline_pending_ = true;
        break;
      case TexAction::kBegin:
        if (argument.Found && argument.Text == kArrayName) {
          array_close_ = argument.Last;
          return kArray;
        }
        break;
      case TexAction::kMbox:
        Mbox(argument.Text);
        break;
      case TexAction::kRadical:
        AddGlyph(kRadical, true);
        break;
      default:
        // Images, links, \end, \newline and the colour words do nothing here.
        break;
    }
    // The argument's last character is read again.
    if (argument.Found) pos_ = std::max(pos_, argument.Last);
    return kMathChars;
  }

  // Places the scripts collected since the last glyph after the box's
  // width; the wider of the two widens the box. Every attach adds one pixel.
  void AttachScripts() {
    const std::int64_t w = box_.Width;
    std::int64_t raise = 0;
    if (!box_.Glyphs.empty()) {
      const RxChar& last = box_.Glyphs.back();
      raise = last.Code > kNullCode && last.Font != nullptr ? (2 * last.Font->MaxHeight) / 4 : 8;
    }
    std::int64_t s = 0;
    if (superscript_.box) {
      RxWord& script = *superscript_.box;
      for (RxChar glyph : script.Glyphs) {
        glyph.X = Fit(glyph.X + w);
        glyph.Y = Fit(std::int64_t{glyph.Y} - script.Ascent - raise);
        box_.Glyphs.push_back(glyph);
      }
      s = script.Width;
      superscript_.box.reset();
    }
    if (subscript_.box) {
      RxWord& script = *subscript_.box;
      for (RxChar glyph : script.Glyphs) {
        glyph.X = Fit(glyph.X + w);
        glyph.Y = Fit(std::int64_t{glyph.Y} - script.Ascent + script.Ascent / 2);
        box_.Glyphs.push_back(glyph);
      }
      s = std::max<std::int64_t>(s, script.Width);
      subscript_.box.reset();
    }
    box_.Width = Fit(w + s + 1);
  }

  void AddGlyph(int c, bool control_word) {
    const int code = c == '\'' ? kPrime : c;
    const std::int32_t type =
        TxTexTypeset::MathFontType(style_, !control_word && IsTexLetter(c), t_.FontStyle());
    const RxFontRecord* font = TxTexTypeset::FontRecord(type, t_.UseSystemFonts());
    if (font == nullptr) {
      t_.MissingFont(type);
      return;
    }
    const int previous = box_.Glyphs.empty() ? 0 : box_.Glyphs.back().Code;
    const std::int64_t x =
        std::int64_t{box_.Width} + TxTexTypeset::SpaceBefore(c, previous, style_);
    RxChar glyph;
    glyph.X = Fit(x);
    glyph.Code = static_cast<std::uint8_t>(code);
    glyph.Font = font;
    glyph.Colour = t_.TopColour();
    box_.Glyphs.push_back(glyph);
    if (code > kNullCode) {
      const RxGlyphMetric* metric = font->Glyph(code);
      const std::int64_t advance = metric != nullptr ? metric->Advance : 0;
      box_.Width = Fit(x + advance + TxTexTypeset::SpaceAfter(c, previous, style_));
      if (metric != nullptr) {
        box_.Ascent = std::max(box_.Ascent, metric->Height);
        box_.Descent = std::max(box_.Descent, metric->Depth);
      }
    }
    if (code >= kMarkLeftParen && code <= kMarkRightBar) {
      box_.Width = Fit(x + 6);
      if (code == kMarkRightParen || code == kMarkRightBar) {
        // As tall as what lies back to the nearest left delimiter.
        std::int32_t tallest = 0;
        for (std::size_t k = box_.Glyphs.size() - 1; k-- > 0;) {
          const RxChar& g = box_.Glyphs[k];
          if (g.Code == kMarkLeftParen || g.Code == kMarkLeftBar) break;
          if (g.Code <= kNullCode || g.Font == nullptr) continue;
          if (const RxGlyphMetric* m = g.Font->Glyph(g.Code))
            tallest = std::max(tallest, m->Height);
        }
        box_.Ascent = std::max(box_.Ascent, tallest + 5);
      }
    }
  }

  // \null: an empty glyph that scripts can attach to; the box keeps its width.
  void AddNull() {
    const RxFontRecord* font =
        TxTexTypeset::FontRecord(TxTexTypeset::MathFontType(style_, false, t_.FontStyle()), false);
    if (font == nullptr) return;
    RxChar glyph;
    glyph.X = box_.Width;
    glyph.Code = kNullCode;
    glyph.Font = font;
    glyph.Colour = t_.TopColour();
    box_.Glyphs.push_back(glyph);
  }

  void AddMarker(std::uint8_t code) {
    RxChar marker;
    marker.Code = code;
    box_.Glyphs.push_back(marker);
  }

  void OverlineOpen() {
    if (!t_.overline_pending_) return;
    AddMarker(kMarkOverlineStart);
    t_.overline_open_ = true;
    t_.overline_pending_ = false;
  }

  void OverlineClose() {
    if (!t_.overline_open_) return;
    AddMarker(kMarkOverlineEnd);
    t_.overline_open_ = false;
  }

  // \mbox: a text word on the box's baseline, two pixels wider; it does not
  // change the box's ascent or descent.
  void Mbox(const std::string& text) {
    if (TxTexTypeset::FontRecord(0, t_.UseSystemFonts()) == nullptr) {
      t_.MissingFont(0);
      return;
    }
    RxWord word;
    if (!t_.MakeWord(text, false, word)) return;
    for (RxChar glyph : word.Glyphs) {
      glyph.X = Fit(std::int64_t{glyph.X} + box_.Width);
      glyph.Y = Fit(std::int64_t{glyph.Y} - word.Ascent);
      box_.Glyphs.push_back(glyph);
    }
    box_.Width = Fit(std::int64_t{box_.Width} + word.Width + 2);
  }

  // An array: its columns, its cells and their layout; reading goes on
  // after the array.
  void ReadArray(std::size_t close) {
    std::size_t at = close + 1;
    std::int64_t columns = 1;
    if (at < source_.size() && source_[at] == '[') {
      const std::size_t end = source_.find(']', at + 1);
      const std::size_t stop = end == std::string_view::npos ? source_.size() : end;
      columns = static_cast<std::int64_t>(stop - (at + 1));
      at = end == std::string_view::npos ? source_.size() : end + 1;
    }
    if (columns < 1 || columns > TxTexTypeset::kMaxArrayColumns) {
      LogError("TeX error");
      columns = std::clamp<std::int64_t>(columns, 1, TxTexTypeset::kMaxArrayColumns);
    }
    const auto c_count = static_cast<std::size_t>(columns);

    std::vector<RxWord> cells;
    const auto add_cell = [&](std::size_t from, std::size_t to) {
      if (cells.size() >= static_cast<std::size_t>(TxTexTypeset::kMaxArrayCells))
        throw TexError("array has too many cells");
      const std::string text(source_.substr(from, to - from));
      cells.push_back(MathBoxBuilder(t_, text, style_, depth_ + 1).Build());
    };
    std::size_t start = at;
    std::size_t q = at;
    bool ended = false;
    while (q < source_.size()) {
      if (source_.compare(q, kEndArray.size(), kEndArray) == 0) {
        add_cell(start, q);
        q += kEndArray.size();
        ended = true;
        break;
      }
      if (source_[q] == '&') {
        add_cell(start, q);
        start = ++q;
        continue;
      }
      if (source_[q] == '\\' && q + 1 < source_.size() && source_[q + 1] == '\\') {
        add_cell(start, q);
        q += 2;
        start = q;
        while (cells.size() % c_count != 0) {
          if (cells.size() >= static_cast<std::size_t>(TxTexTypeset::kMaxArrayCells))
            throw TexError("array has too many cells");
          cells.emplace_back();
        }
        continue;
      }
      ++q;
    }
    // Without its end the text after the last separator is no cell.
    pos_ = ended ? q : source_.size();
    LayOutArray(cells, c_count);
  }

  void LayOutArray(std::vector<RxWord>& cells, std::size_t columns) {
    if (cells.empty()) return;
    const std::size_t rows = (cells.size() + columns - 1) / columns;
    std::vector<std::int64_t> heights(rows, 0);
    std::vector<bool> row_seen(rows, false);
    std::vector<std::int64_t> widths(columns, 0);
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const RxWord& cell = cells[i];
      const std::size_t r = i / columns;
      const std::size_t c = i % columns;
      const RxFontRecord* font = cell.Glyphs.empty() ? nullptr : cell.Glyphs.front().Font;
      // A cell that starts with an overline marker has no font to measure.
      const std::int64_t h = font != nullptr ? std::int64_t{font->StripHeight} - 3
                                             : std::int64_t{cell.Ascent} + cell.Descent;
      heights[r] = row_seen[r] ? std::max(heights[r], h) : h;
      row_seen[r] = true;
      widths[c] = std::max<std::int64_t>(widths[c], cell.Width);
    }
    std::vector<std::int64_t> row_y(rows, 0);
    std::int64_t t = -heights[0];
    for (std::size_t r = 0; r < rows; ++r) {
      t = Fit(t + heights[r] + 6);
      row_y[r] = t;
    }
    std::vector<std::int64_t> column_x(columns, 0);
    for (std::size_t c = 0; c + 1 < columns; ++c)
      column_x[c + 1] = Fit(column_x[c] + widths[c] + 6);
    const std::int64_t total_width = column_x[columns - 1] + widths[columns - 1];
    const std::int64_t half = t / 2;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      RxWord& cell = cells[i];
      const std::size_t r = i / columns;
      const std::size_t c = i % columns;
      const std::int64_t dx = column_x[c] + box_.Width + (widths[c] - cell.Width) / 2;
      const std::int64_t dy = row_y[r] - half - cell.Ascent - 3;
      for (RxChar glyph : cell.Glyphs) {
        glyph.X = Fit(glyph.X + dx);
        glyph.Y = Fit(glyph.Y + dy);
        box_.Glyphs.push_back(glyph);
      }
    }
    box_.Width = Fit(std::int64_t{box_.Width} + total_width);
    box_.Ascent = Fit(std::max<std::int64_t>(box_.Ascent, half + 9));
    box_.Descent = Fit(std::max<std::int64_t>(box_.Descent, half + 1));
  }

  TxTexTypeset& t_;
  std::string_view source_;
  const int style_;
  const int depth_;
  std::size_t pos_ = 0;
  RxWord box_;
  Script superscript_;
  Script subscript_;
  Script* script_ = &superscript_;
  std::string name_;
  std::size_t array_close_ = 0;
};

void TxTexTypeset::AddMathItem(const std::string& source) {
  run_->items->Add(MathBoxBuilder(*this, source, kTextStyle, 0).Build());
}

}  // namespace kv
