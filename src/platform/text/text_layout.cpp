/*
 * Splits text at its line ends into hard lines, and with kWordBreak breaks each one further at
 * blanks. Every line is recorded as a byte range with its width from the font's advances. Widths
 * add up in 64 bits and are clamped to INT_MAX. lineOffset places a line for its alignment.
 * rightToLeftReading reorders each line's characters for right-to-left display, keeping the line
 * ends.
 */
#include "platform/text/text_layout.h"

#include <algorithm>
#include <cstdint>

namespace kv::text {

namespace {

bool isLineEnd(char c) { return c == '\n' || c == '\r'; }

// Widths add up in 64 bits and are kept at most INT_MAX.
int clampWidth(int64_t width) { return static_cast<int>(std::min<int64_t>(width, INT32_MAX)); }

// Breaks one hard line [begin, end) into lines no wider than maxWidth where
// blanks allow it.
void breakAtBlanks(Font& font, std::string_view text, size_t begin, size_t end, int maxWidth,
                   TextLayout& out) {
  // Walks the bytes summing advances. The first blank after a word records breakAt and the width
  // before it. When a non-blank would pass maxWidth and a break is known, the line up to breakAt
  // is emitted and the next line starts after the blank run. With advances of 10 and maxWidth 35,
  // "ab cd" reaches 'c' at 30 + 10 = 40, giving line "ab" of width 20 and a next line starting at
  // 'c'.
  size_t lineStart = begin;
  while (true) {
    int64_t width = 0;
    size_t breakAt = lineStart;  // end of the words that fit, before their blanks
    int64_t widthAtBreak = 0;
    size_t i = lineStart;
    bool broke = false;
    while (i < end) {
      const auto code = static_cast<uint8_t>(text[i]);
      if (text[i] == ' ') {
        // Only the first blank of a run marks a break, and a blank at the line's start marks none.
        if (i > lineStart && text[i - 1] != ' ') {
          breakAt = i;
          widthAtBreak = width;
        }
      } else if (breakAt > lineStart && width + font.advance(code) > maxWidth) {
        // The word starting after the last blank run passes the edge.
        out.lines.push_back({lineStart, breakAt, clampWidth(widthAtBreak)});
        lineStart = breakAt;
        while (lineStart < end && text[lineStart] == ' ') ++lineStart;
        broke = true;
        break;
      }
      width += font.advance(code);
      ++i;
    }
    if (!broke) {
      out.lines.push_back({lineStart, end, clampWidth(width)});
      return;
    }
    if (lineStart >= end) return;  // only blanks were left after the break
  }
}

}  // namespace

std::string_view visibleText(std::string_view text) {
  const size_t nul = text.find('\0');
  return nul == std::string_view::npos ? text : text.substr(0, nul);
}

int textWidth(Font& font, std::string_view text) {
  int64_t width = 0;
  for (char c : text) width += font.advance(static_cast<uint8_t>(c));
  return clampWidth(width);
}

TextLayout layoutText(Font& font, std::string_view text, int maxWidth, unsigned flags) {
  TextLayout layout;
  // Set even for empty text, whose height() is then 0.
  layout.lineHeight = font.metrics().height();
  text = visibleText(text);
  if (text.empty()) return layout;
  size_t begin = 0;
  while (true) {
    size_t end = begin;
    while (end < text.size() && !isLineEnd(text[end])) ++end;
    // maxWidth matters only with word break.
    if (flags & format::kWordBreak)
      breakAtBlanks(font, text, begin, end, maxWidth, layout);
    else
      layout.lines.push_back({begin, end, textWidth(font, text.substr(begin, end - begin))});
    // A text ending in a line end goes round once more and gets a final empty line: "ab\n" gives
    // the lines "ab" and "".
    if (end >= text.size()) break;
    // "\r\n" is one line end.
    begin = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
  }
  for (const TextLine& line : layout.lines) layout.width = std::max(layout.width, line.width);
  return layout;
}

int lineOffset(const TextLine& line, int boxWidth, unsigned flags) {
  switch (flags & format::kAlignMask) {
    case format::kCentre:
      return static_cast<int>((int64_t{boxWidth} - line.width) / 2);
    case format::kRight:
      return static_cast<int>(std::max<int64_t>(int64_t{boxWidth} - line.width, INT32_MIN));
    default:
      return 0;
  }
}

namespace {

// A letter or digit of the Western code page: a character that reads left
// to right.
bool readsLeftToRight(unsigned char c) {
  if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  // Every byte from 0xC0 up, except these two, counts as left-to-right.
  if (c >= 0xC0) return c != 0xD7 && c != 0xF7;
  switch (c) {
    case 0x83:
    case 0x8A:
    case 0x8C:
    case 0x8E:
    case 0x9A:
    case 0x9C:
    case 0x9E:
    case 0x9F:
    case 0xAA:
    case 0xB5:
    case 0xBA:
      return true;
    default:
      return false;
  }
}

// Swaps each bracket with its partner; every other byte is unchanged.
char mirrored(char c) {
  switch (static_cast<unsigned char>(c)) {
    case '(':
      return ')';
    case ')':
      return '(';
    case '[':
      return ']';
    case ']':
      return '[';
    case '{':
      return '}';
    case '}':
      return '{';
    case '<':
      return '>';
    case '>':
      return '<';
    case 0xAB:
      return static_cast<char>(0xBB);
    case 0xBB:
      return static_cast<char>(0xAB);
    case 0x8B:
      return static_cast<char>(0x9B);
    case 0x9B:
      return static_cast<char>(0x8B);
    default:
      return c;
  }
}

// The characters in reverse order, brackets mirrored.
std::string reversedMirrored(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (auto it = text.rbegin(); it != text.rend(); ++it) out += mirrored(*it);
  return out;
}

// Keeps the run from the first to the last left-to-right character in place and swaps the ends
// around it. For example, "(ab)." has first 1 and end 3, and gives reversedMirrored(").") + "ab" +
// reversedMirrored("("), which is ".(ab)".
std::string rightToLeftLine(std::string_view line) {
  size_t first = 0;
  while (first < line.size() && !readsLeftToRight(static_cast<unsigned char>(line[first]))) ++first;
  // An empty line also takes this path and stays empty.
  if (first == line.size()) return reversedMirrored(line);
  size_t end = line.size();
  while (!readsLeftToRight(static_cast<unsigned char>(line[end - 1]))) --end;
  return reversedMirrored(line.substr(end)) + std::string(line.substr(first, end - first)) +
         reversedMirrored(line.substr(0, first));
}

}  // namespace

std::string rightToLeftReading(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t begin = 0;
  // The <= lets a text that ends in a line end produce its empty last line, and lets an empty text
  // produce "".
  while (begin <= text.size()) {
    size_t end = text.find_first_of("\r\n", begin);
    if (end == std::string_view::npos) end = text.size();
    out += rightToLeftLine(text.substr(begin, end - begin));
    if (end == text.size()) break;
    // Near the end of the text, compare looks only at the characters that remain, so a final lone
    // '\r' is a one-byte line end.
    const size_t breakLength = text.compare(end, 2, "\r\n") == 0 ? 2 : 1;
    out += text.substr(end, breakLength);
    begin = end + breakLength;
  }
  return out;
}

}  // namespace kv::text
