/*
 * Keeps rich text as a byte string with a parallel vector of style indexes into a list of distinct
 * styles. Insert and erase change both by the same count, so each byte keeps its style.
 * readPlainText turns raw bytes into a single-style text.
 */
#include "platform/text/rich_text.h"

#include <algorithm>

namespace kv::text {

uint16_t RichText::styleIndex(const CharStyle& style) {
  for (size_t i = 0; i < styles_.size(); ++i)
    if (styles_[i] == style) return static_cast<uint16_t>(i);
  // Once kMaxStyles are stored, a new style takes the last stored index instead of growing the
  // list.
  if (styles_.size() >= kMaxStyles) return static_cast<uint16_t>(styles_.size() - 1);
  styles_.push_back(style);
  return static_cast<uint16_t>(styles_.size() - 1);
}

size_t RichText::append(std::string_view text, const CharStyle& style) {
  return insert(chars_.size(), text, style);
}

size_t RichText::insert(size_t at, std::string_view text, const CharStyle& style) {
  at = std::min(at, chars_.size());
  // Room is what is left below kMaxLength; text past it is cut and only the bytes inserted are
  // counted.
  const size_t room = kMaxLength - std::min(kMaxLength, chars_.size());
  const size_t n = std::min(room, text.size());
  if (n == 0) return 0;
  const uint16_t index = styleIndex(style);
  chars_.insert(at, text.substr(0, n));
  styleOf_.insert(styleOf_.begin() + static_cast<std::ptrdiff_t>(at), n, index);
  return n;
}

void RichText::erase(size_t at, size_t length) {
  at = std::min(at, chars_.size());
  length = std::min(length, chars_.size() - at);
  chars_.erase(at, length);
  styleOf_.erase(styleOf_.begin() + static_cast<std::ptrdiff_t>(at),
                 styleOf_.begin() + static_cast<std::ptrdiff_t>(at + length));
}

void RichText::clear() {
  chars_.clear();
  styleOf_.clear();
  // Dropping the styles too makes indexes start again from 0.
  styles_.clear();
}

bool looksLikeRtf(std::string_view bytes) { return bytes.starts_with("{\\rtf"); }

RichText readPlainText(std::string_view bytes, const CharStyle& defaults) {
  RichText out;
  std::string text;
  text.reserve(std::min(bytes.size(), RichText::kMaxLength));
  for (size_t i = 0; i < bytes.size() && text.size() < RichText::kMaxLength; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c == '\r' || c == '\n') {
      // CR LF counts as one break, and a lone CR or LF also becomes '\n'. Other control bytes and
      // 127 are dropped, while bytes from 128 up are kept.
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      text += '\n';
    } else if (c == '\t' || (c >= 32 && c != 127)) {
      text += static_cast<char>(c);
    }
  }
  out.append(text, defaults);
  return out;
}

}  // namespace kv::text
