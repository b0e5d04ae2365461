// The RTF reader and writer of rich_text.h.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/code_page.h"
#include "platform/text/rich_text.h"

namespace kv::text {
namespace {

// Numbers after control words stop growing at this limit as digits are read, so a long digit run
// cannot overflow: the value stays at most 1'000'000'000, and times ten plus a digit still fits in
// 64 bits.
constexpr int64_t kNumberLimit = 1'000'000'000;
// The point-size ceiling for \fs after halving; the floor is 1.
constexpr int kMaxFontSize = 1638;  // points; \fs counts half points
// Face-name characters past this count are dropped while a font-table entry is read.
constexpr size_t kMaxFaceLength = 64;

// The code-page byte of a Unicode character; '?' when the page has none.
char byteOfCharacter(int64_t cp) {
  // Built once: the Unicode character that decodeWestern gives for each of the 256 code-page
  // bytes.
  static const std::array<char32_t, 256> table = [] {
    std::array<char32_t, 256> t{};
    for (int b = 0; b < 256; ++b)
      t[static_cast<size_t>(b)] = decodeWestern(static_cast<uint8_t>(b));
    return t;
  }();
  // A linear search; when two bytes decode to the same character, the lower byte wins.
  for (size_t b = 0; b < table.size(); ++b)
    if (static_cast<int64_t>(table[b]) == cp) return static_cast<char>(b);
  return '?';
}

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// Answers -1 for anything that is not a hex digit, which makes the \' escape drop out.
int hexValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// What a group is: text, a table being read, or something skipped.
enum class Destination : uint8_t { Text, FontTable, ColourTable, Skip };

// What a brace group saves on entry and gets back on its closing brace. The font- and colour-table
// entries being read are reader members, not group state, so they carry across groups.
struct GroupState {
  CharStyle style;
  Destination destination = Destination::Text;
  int skipAfterUnicode = 1;  // \uc
};

// Reads the input in one pass. Text characters gather in pending_ under pendingStyle_ and go to
// out_ as one run when the style changes, when a group closes, or at the end.
class RtfReader {
 public:
  RtfReader(std::string_view in, const CharStyle& defaults) : in_(in), defaults_(defaults) {
    state_.style = defaults;
  }

  RichText read() {
    // Each step emits at most one character, so checking before every step keeps the text at most
    // RichText::kMaxLength.
    while (pos_ < in_.size() && !full()) {
      const char c = in_[pos_++];
      switch (c) {
        case '{':
          openGroup();
          break;
        case '}':
          closeGroup();
          break;
        case '\\':
          controlSymbolOrWord();
          break;
        // Bare line ends in RTF are not text. Only \par, \line or a backslash before a line end
        // give a line feed.
        case '\r':
        case '\n':
          break;
        default:
          character(c);
          break;
      }
    }
    // The last run is kept even when groups are left unclosed or text follows the final brace.
    flush();
    return std::move(out_);
  }

 private:
  bool full() const { return out_.size() + pending_.size() >= RichText::kMaxLength; }

  // depth_ counts every open brace, while stack_ holds at most kMaxRtfDepth states. For example,
  // 70 nested braces push 64 states, and the closing braces from 70 down to 65 only decrement
  // depth_.
  void openGroup() {
    depth_++;
    // Deeper braces only count: their content keeps the outer state.
    if (depth_ > kMaxRtfDepth) return;
    stack_.push_back(state_);
  }

  void closeGroup() {
    // This keeps stack_ from being popped when empty: stack_ holds a state whenever depth_ is
    // between 1 and kMaxRtfDepth.
    if (depth_ == 0) return;  // an unmatched brace is ignored
    const bool counted = depth_ > kMaxRtfDepth;
    depth_--;
    if (counted) return;
    // A font entry that ends with its group and has no ';', as in "{\f0 Arial}", is still
    // recorded.
    if (state_.destination == Destination::FontTable) endFontEntry();
    flush();
    state_ = stack_.back();
    stack_.pop_back();
  }

  // Routes a character by destination. In the font table it builds the face name. In the colour
  // table only ';' counts, since the components arrive as control words.
  void character(char c) {
    switch (state_.destination) {
      case Destination::Text:
        emit(c);
        break;
      case Destination::FontTable:
        if (c == ';') {
          endFontEntry();
        } else if (faceName_.size() < kMaxFaceLength) {
          faceName_ += c;
        }
        break;
      case Destination::ColourTable:
        if (c == ';') {
          // An entry without any \red, \green or \blue is stored as -1, so a \cf pointing to it
          // gives the default colour. The usual empty first entry ("\colortbl;") becomes -1 in
          // this way.
          if (colours_.size() < kMaxRtfTableEntries) colours_.push_back(colourSet_ ? colour_ : -1);
          colour_ = 0;
          colourSet_ = false;
        }
        break;
      case Destination::Skip:
        break;
    }
  }

  void emit(char c) {
    // A new run starts only when the style differs. While pending_ is empty, flush does nothing.
    if (!(state_.style == pendingStyle_)) flush();
    pendingStyle_ = state_.style;
    pending_ += c;
  }

  void flush() {
    if (pending_.empty()) return;
    out_.append(pending_, pendingStyle_);
    pending_.clear();
  }

  void endFontEntry() {
    // An entry without a \f number is dropped. Duplicate numbers are all kept, and the \f lookup
    // lets the last one win.
    if (fontNumber_ >= 0 && fonts_.size() < kMaxRtfTableEntries) {
      std::string face = faceName_;
      while (!face.empty() && face.front() == ' ') face.erase(face.begin());
      while (!face.empty() && face.back() == ' ') face.pop_back();
      fonts_.push_back({fontNumber_, face.empty() ? defaults_.face : face});
    }
    fontNumber_ = -1;
    faceName_.clear();
  }

  // Called after a backslash. A non-letter makes a control symbol. Otherwise the word is read,
  // then an optional signed number, then one space as its delimiter. For example, "\fs24 Hi" gives
  // word "fs" and number 24, the space is consumed, and "Hi" is text. A '-' counts as a sign only
  // when a digit follows it.
  void controlSymbolOrWord() {
    // A backslash at the very end of the input is dropped.
    if (pos_ >= in_.size()) return;
    const char c = in_[pos_];
    if (!isLetter(c)) {
      pos_++;
      controlSymbol(c);
      return;
    }
    std::string word;
    while (pos_ < in_.size() && isLetter(in_[pos_]) && word.size() < 32) word += in_[pos_++];
    while (pos_ < in_.size() && isLetter(in_[pos_])) pos_++;  // an overlong word ends here
    bool hasNumber = false;
    bool negative = false;
    int64_t number = 0;
    if (pos_ < in_.size() && in_[pos_] == '-' && pos_ + 1 < in_.size() && isDigit(in_[pos_ + 1])) {
      negative = true;
      pos_++;
    }
    while (pos_ < in_.size() && isDigit(in_[pos_])) {
      hasNumber = true;
      number = std::min(number * 10 + (in_[pos_++] - '0'), kNumberLimit);
    }
    // The sign is applied after clamping, so the number stays within ±kNumberLimit.
    if (negative) number = -number;
    if (pos_ < in_.size() && in_[pos_] == ' ') pos_++;  // the delimiter
    controlWord(word, hasNumber, number);
  }

  void controlSymbol(char c) {
    switch (c) {
      case '\\':
      case '{':
      case '}':
        character(c);
        break;
      case '\'': {
        const int hi = pos_ < in_.size() ? hexValue(in_[pos_]) : -1;
        const int lo = pos_ + 1 < in_.size() ? hexValue(in_[pos_ + 1]) : -1;
        // \' needs two hex digits. Otherwise nothing is emitted, and the bytes after it are read
        // again as ordinary input.
        if (hi < 0 || lo < 0) break;
        pos_ += 2;
        // The two digits make one byte, for example \'e9 gives 14 * 16 + 9 = 233.
        character(static_cast<char>(hi * 16 + lo));
        break;
      }
      case '~':
        character(static_cast<char>(0xA0));
        break;
      case '_':
        character('-');
        break;
      case '*':
        // The group becomes a skipped destination until its closing brace restores the outer
        // state.
        state_.destination = Destination::Skip;
        break;
      case '\r':
      case '\n':
        if (state_.destination == Destination::Text) emit('\n');
        break;
      default:
        break;  // \- (optional hyphen), \| and the rest: nothing
    }
  }

  // Destination words switch the current group. Inside the tables only their own words count, and
  // inside a skipped group nothing does. In text, formatting words change state_.style, which
  // travels with the group. The character words at the end are reached only in text destinations.
  void controlWord(const std::string& w, bool hasNumber, int64_t n) {
    // A bare word or a nonzero number turns the property on; "\b0" turns it off.
    const auto on = [&] { return !hasNumber || n != 0; };
    if (w == "fonttbl") {
      state_.destination = Destination::FontTable;
    } else if (w == "colortbl") {
      state_.destination = Destination::ColourTable;
    } else if (w == "stylesheet" || w == "info" || w == "pict" || w == "object" || w == "header" ||
               w == "footer" || w == "headerl" || w == "headerr" || w == "footerl" ||
               w == "footerr" || w == "footnote" || w == "listtable" || w == "listoverridetable" ||
               w == "rsidtbl" || w == "generator" || w == "themedata" ||
               w == "colorschememapping" || w == "latentstyles" || w == "datastore" ||
               w == "filetbl" || w == "revtbl" || w == "xmlnstbl" || w == "fldinst" ||
               w == "bkmkstart" || w == "bkmkend") {
      state_.destination = Destination::Skip;
    } else if (state_.destination == Destination::FontTable) {
      if (w == "f") {
        // A new \f inside the table closes an entry that had no ';'.
        if (fontNumber_ >= 0) endFontEntry();
        // The clamp keeps the number at 0 or above, so fontNumber_ >= 0 always marks an entry as
        // begun.
        fontNumber_ = static_cast<int>(std::clamp<int64_t>(n, 0, kNumberLimit));
      }
    } else if (state_.destination == Destination::ColourTable) {
      // Each component is clamped to 0–255 and placed into 0x00BBGGRR. For example,
      // \red255\green128\blue0 builds 0x0080FF.
      const int v = static_cast<int>(std::clamp<int64_t>(n, 0, 255));
      if (w == "red") colour_ = (colour_ & ~0x0000FF) | v;
      if (w == "green") colour_ = (colour_ & ~0x00FF00) | (v << 8);
      if (w == "blue") colour_ = (colour_ & ~0xFF0000) | (v << 16);
      if (w == "red" || w == "green" || w == "blue") colourSet_ = true;
    } else if (state_.destination == Destination::Skip) {
      // nothing inside a skipped group counts
    } else if (w == "par" || w == "line") {
      emit('\n');
    } else if (w == "tab") {
      emit('\t');
    } else if (w == "plain") {
      // The reset goes to the defaults given to readRtf, not to anything in the file.
      state_.style = defaults_;
    } else if (w == "f") {
      // Unknown numbers leave the face as it is; when numbers repeat, the last matching entry
      // wins.
      for (const auto& [number, face] : fonts_)
        if (number == n) state_.style.face = face;
    } else if (w == "fs") {
      // A \fs with no number is ignored. Halving truncates, so \fs25 gives 12, and \fs1 gives 0,
      // which clamps to 1.
      if (hasNumber)
        state_.style.size = static_cast<int>(std::clamp<int64_t>(n / 2, 1, kMaxFontSize));
    } else if (w == "b") {
      state_.style.bold = on();
    } else if (w == "i") {
      state_.style.italic = on();
    } else if (w == "ul") {
      state_.style.underline = on();
    } else if (w == "ulnone") {
      state_.style.underline = false;
    } else if (w == "cf") {
      // 0 is the automatic colour, which the defaults stand for.
      if (n > 0 && n < static_cast<int64_t>(colours_.size()) &&
          colours_[static_cast<size_t>(n)] >= 0)
        state_.style.colour = static_cast<gfx::Colour>(colours_[static_cast<size_t>(n)]);
      else
        state_.style.colour = defaults_.colour;
    } else if (w == "uc") {
      state_.skipAfterUnicode = static_cast<int>(std::clamp<int64_t>(n, 0, 16));
    } else if (w == "u") {
      // A signed 16-bit number; the characters after it stand in for it.
      const int64_t cp = n < 0 ? n + 65536 : n;
      character(byteOfCharacter(cp));
      skipReplacement();
    } else if (w == "emdash") {
      character(static_cast<char>(0x97));
    } else if (w == "endash") {
      character(static_cast<char>(0x96));
    } else if (w == "bullet") {
      character(static_cast<char>(0x95));
    } else if (w == "lquote") {
      character(static_cast<char>(0x91));
    } else if (w == "rquote") {
      character(static_cast<char>(0x92));
    } else if (w == "ldblquote") {
      character(static_cast<char>(0x93));
    } else if (w == "rdblquote") {
      character(static_cast<char>(0x94));
    }
  }

  // Skips the \uc characters that follow a \u: plain characters or hex
  // escapes, never a brace.
  void skipReplacement() {
    for (int left = state_.skipAfterUnicode; left > 0 && pos_ < in_.size(); --left) {
      const char c = in_[pos_];
      if (c == '{' || c == '}') return;
      if (c == '\\') {
        if (pos_ + 1 < in_.size() && in_[pos_ + 1] == '\'') {
          // The min stops the skip at the end of input when the escape is cut short.
          pos_ += std::min<size_t>(4, in_.size() - pos_);
          continue;
        }
        return;  // a control word ends the replacement
      }
      pos_++;
    }
  }

  std::string_view in_;
  size_t pos_ = 0;
  CharStyle defaults_;
  GroupState state_;
  std::vector<GroupState> stack_;
  // Counts every open brace, including those beyond the saved stack.
  int depth_ = 0;
  RichText out_;
  // The run being gathered; it shares one style, pendingStyle_.
  std::string pending_;
  CharStyle pendingStyle_;
  // Font number and face pairs, in file order.
  std::vector<std::pair<int64_t, std::string>> fonts_;
  // -1 while no font-table entry has begun.
  int fontNumber_ = -1;
  std::string faceName_;
  // One value per colour-table entry; -1 marks an entry without components.
  std::vector<int64_t> colours_;
  int64_t colour_ = 0;
  bool colourSet_ = false;
};

// One character of text or of a face name as the reader takes it back.
void appendEscaped(std::string& out, unsigned char c) {
  if (c == '\\' || c == '{' || c == '}') {
    out += '\\';
    out += static_cast<char>(c);
  } else if (c >= 0x80 || c < 0x20 || c == ';') {
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\'";
    out += kHex[c >> 4];
    out += kHex[c & 0xF];
  } else {
    out += static_cast<char>(c);
  }
}

}  // namespace

RichText readRtf(std::string_view bytes, const CharStyle& defaults) {
  return RtfReader(bytes, defaults).read();
}

// Collects the face and colour lists from the style table in index order, writes the font and
// colour tables, then writes the text. A full style reset is written only where the style index
// changes between characters. indexOf finds or appends an entry, so in the text pass it finds what
// the first pass added.
std::string writeRtf(const RichText& text) {
  std::vector<std::string> faces;
  std::vector<gfx::Colour> colours;
  const auto indexOf = [](auto& list, const auto& value) {
    const auto it = std::find(list.begin(), list.end(), value);
    if (it != list.end()) return static_cast<size_t>(it - list.begin());
    list.push_back(value);
    return list.size() - 1;
  };
  // A system colour has no place in the colour table: it is written as the
  // automatic colour (0), which the reader gives the default colour.
  const auto isSystem = [](gfx::Colour c) { return (c & 0x80000000u) != 0; };
  for (const CharStyle& s : text.styles()) {
    indexOf(faces, s.face);
    if (!isSystem(s.colour)) indexOf(colours, s.colour);
  }
  std::string out = "{\\rtf1\\ansi\\deff0{\\fonttbl";
  for (size_t i = 0; i < faces.size(); ++i) {
    // Font numbers are positions in faces, which the reader's \f lookup maps back to the same
    // face.
    out += "{\\f" + std::to_string(i) + " ";
    for (char c : faces[i]) appendEscaped(out, static_cast<unsigned char>(c));
    out += ";}";
  }
  // The leading ';' writes an empty entry 0, which stands for the automatic colour, so colour k of
  // the list is written as \cf(k+1): the first colour becomes \cf1.
  out += "}{\\colortbl;";
  for (gfx::Colour c : colours)
    out += "\\red" + std::to_string(c & 0xFF) + "\\green" + std::to_string((c >> 8) & 0xFF) +
           "\\blue" + std::to_string((c >> 16) & 0xFF) + ";";
  out += "}\n";
  // With -1, the first character always writes its style.
  int last = -1;
  for (size_t i = 0; i < text.size(); ++i) {
    const int index = text.styleIndexAt(i);
    if (index != last) {
      const CharStyle& s = text.styles()[static_cast<size_t>(index)];
      // \plain first clears bold, italic and underline, so only the properties that are on need
      // writing. The size is doubled into half points: 12 points become \fs24, which the reader
      // halves back.
      out += "\\plain\\f" + std::to_string(indexOf(faces, s.face)) + "\\fs" +
             std::to_string(s.size * 2) + (s.bold ? "\\b" : "") + (s.italic ? "\\i" : "") +
             (s.underline ? "\\ul" : "") + "\\cf" +
             std::to_string(isSystem(s.colour) ? 0 : indexOf(colours, s.colour) + 1) + " ";
      last = index;
    }
    const auto c = static_cast<unsigned char>(text.chars()[i]);
    if (c == '\n') {
      // The reader turns \par back into a line feed and ignores the bare newline after it.
      out += "\\par\n";
    } else if (c == '\t') {
      // The space delimits the word so that a following letter is not read into it; the reader
      // consumes it.
      out += "\\tab ";
    } else {
      appendEscaped(out, c);
    }
  }
  out += "}";
  return out;
}

}  // namespace kv::text
