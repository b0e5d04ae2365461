#include "host/terminal_line.h"

#include <ostream>

namespace kv {
namespace {

constexpr std::string_view kLeftOut = "...";

bool StartsCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

std::size_t Characters(std::string_view text) {
  std::size_t n = 0;
  for (char c : text) n += StartsCharacter(c) ? 1 : 0;
  return n;
}

// The first n characters of text.
std::string_view Head(std::string_view text, std::size_t n) {
  std::size_t at = 0;
  for (std::size_t seen = 0; at < text.size(); ++at) {
    if (StartsCharacter(text[at]) && seen++ == n) break;
  }
  return text.substr(0, at);
}

// The last n characters of text.
std::string_view End(std::string_view text, std::size_t n) {
  if (n == 0) return {};
  std::size_t at = text.size();
  for (std::size_t seen = 0; at > 0;) {
    --at;
    if (StartsCharacter(text[at]) && ++seen == n) break;
  }
  return text.substr(at);
}

}  // namespace

std::string TerminalLine::Fitted(std::string_view text, std::string_view tail, int columns) {
  std::string whole = std::string(text) + std::string(tail);
  if (columns <= 0) return whole;
  // The last column stays free: a line that fills it wraps on some terminals.
  const std::size_t room = static_cast<std::size_t>(columns - 1);
  const std::size_t text_size = Characters(text);
  const std::size_t tail_size = Characters(tail);
  if (text_size + tail_size <= room) return whole;
  // At least a character of the text on either side of what is left out.
  if (tail_size + kLeftOut.size() + 2 <= room) {
    const std::size_t kept = room - tail_size - kLeftOut.size();
    const std::size_t end = kept / 2;
    return std::string(Head(text, kept - end)) + std::string(kLeftOut) +
           std::string(End(text, end)) + std::string(tail);
  }
  return std::string(Head(whole, room));
}

void TerminalLine::Show(std::string_view text, std::string_view tail) {
  // Back to the start of the line, the text, then erase what an older and
  // longer text left behind.
  out_ << '\r' << Fitted(text, tail, columns_ ? columns_() : 0) << "\x1b[K";
  out_.flush();
  shown_ = true;
}

void TerminalLine::Finish() {
  if (!shown_) return;
  out_ << '\n';
  out_.flush();
  shown_ = false;
}

}  // namespace kv
