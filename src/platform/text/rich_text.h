#pragma once
// Rich text: characters in the 8-bit code page, each with a character
// style (face, size, bold, italic, underline, colour). A line feed ends a
// paragraph; a tab stays a tab. The rich edit shows and edits it, the RTF
// reader makes it from rich-text bytes and the RTF writer writes it back.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/colour.h"
#include "platform/text/font.h"

namespace kv::text {

struct CharStyle {
  std::string face = "Arial";
  int size = 10;  // points
  bool bold = false;
  bool italic = false;
  bool underline = false;
  gfx::Colour colour = 0;  // stored colour 0x00BBGGRR (a system colour too)
  FontSpec spec() const { return FontSpec{face, size, bold, italic, underline, false}; }
  friend bool operator==(const CharStyle&, const CharStyle&) = default;
};

class RichText {
 public:
  // The most characters a rich text holds; the reader and every edit stop
  // there.
  static constexpr size_t kMaxLength = size_t{1} << 22;
  // The most distinct styles; further ones take the last style.
  static constexpr size_t kMaxStyles = 4096;

  const std::string& chars() const { return chars_; }
  size_t size() const { return chars_.size(); }
  bool empty() const { return chars_.empty(); }
  uint16_t styleIndexAt(size_t i) const { return styleOf_[i]; }
  const CharStyle& styleAt(size_t i) const { return styles_[styleOf_[i]]; }
  const std::vector<CharStyle>& styles() const { return styles_; }
  // The index of the style (added when new).
  uint16_t styleIndex(const CharStyle& style);

  // Appends text in the style; answers how much fitted under kMaxLength.
  size_t append(std::string_view text, const CharStyle& style);
  // Inserts at `at` in the style; answers how much fitted.
  size_t insert(size_t at, std::string_view text, const CharStyle& style);
  void erase(size_t at, size_t length);
  void clear();

 private:
  std::string chars_;
  std::vector<uint16_t> styleOf_;
  std::vector<CharStyle> styles_;
};

// Rich-text bytes begin with "{\rtf".
bool looksLikeRtf(std::string_view bytes);

// Reads the subset of RTF that projects use: the font and colour tables,
// \f, \fs, \b, \i, \ul, \ulnone, \cf, \plain, \par, \line, \tab, escaped
// characters (\\ \{ \} \' hex), \u Unicode escapes with \uc, \~ \- \_;
// other destinations (\* groups, style sheets, pictures, information) are
// skipped and unknown control words ignored. Outside input: every read is
// bounds-checked, groups nest at most kMaxRtfDepth deep (deeper braces only
// count), tables hold at most kMaxRtfTableEntries entries, numbers are
// clamped, and the text stops at RichText::kMaxLength. Characters take the
// defaults until the text sets them.
inline constexpr int kMaxRtfDepth = 64;
inline constexpr int kMaxRtfTableEntries = 1024;
RichText readRtf(std::string_view bytes, const CharStyle& defaults);
// Plain text: CR LF, CR and LF end paragraphs; other control characters
// except tabs are dropped.
RichText readPlainText(std::string_view bytes, const CharStyle& defaults);
// RTF that readRtf reads back to the same characters and styles.
std::string writeRtf(const RichText& text);

}  // namespace kv::text
