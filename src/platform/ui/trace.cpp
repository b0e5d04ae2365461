/*
 * Formats each trace event as one line and sends it through a single writer that flushes after
 * every line and sets a failure flag when the stream goes bad. Each event method checks the output
 * before building its text, so a trace without an output does no formatting. Free text passes
 * through quote, while names in window, control, media and snapshot lines are written as they are.
 */
#include "platform/ui/trace.h"

namespace kv::ui {

std::string Trace::quote(std::string_view text) {
  std::string out;
  // Reserves room for the text plus its two quotes; each escape adds more.
  out.reserve(text.size() + 2);
  out += '"';
  for (char c : text) {
    switch (c) {
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\0':
        out += "\\0";
        break;
      default: {
        // Every other control byte as \x and two hex digits: none reaches
        // the trace raw.
        const unsigned char u = static_cast<unsigned char>(c);
        // Bytes of 0x80 and above fall outside this test and pass through unchanged, so UTF-8
        // characters stay intact. For example, byte 0x1b is split into nibbles 1 and 11 and
        // written as \x1b.
        if (u < 0x20 || u == 0x7F) {
          static constexpr char kHexDigits[] = "0123456789abcdef";
          out += "\\x";
          out += kHexDigits[u >> 4];
          out += kHexDigits[u & 15];
        } else {
          out += c;
        }
      }
    }
  }
  out += '"';
  return out;
}

void Trace::write(const std::string& line) {
  if (!out_) return;
  *out_ << line << '\n';
  // Flushing each line makes it reach the stream at once, so a write error shows in the stream
  // state checked next.
  out_->flush();
  // failed_ is never reset, so a single lost line marks the whole trace as failed.
  if (!*out_) failed_ = true;
}

void Trace::windowOpen(int32_t windowId) {
  if (out_) write("window open " + std::to_string(windowId));
}
void Trace::windowClose(int32_t windowId) {
  if (out_) write("window close " + std::to_string(windowId));
}
void Trace::page(int32_t windowId, int32_t pageId) {
  if (out_) write("page " + std::to_string(windowId) + " " + std::to_string(pageId));
}
void Trace::action(int code, std::string_view name, int32_t targetId) {
  if (out_)
    write("action " + std::to_string(code) + " " + quote(name) + " " + std::to_string(targetId));
}
void Trace::box(std::string_view caption, std::string_view text) {
  if (out_) write("box " + quote(caption) + " " + quote(text));
}
void Trace::error(std::string_view line) {
  if (out_) write("error " + quote(line));
}
void Trace::returnValue(int64_t value) {
  if (out_) write("return " + std::to_string(value));
}
void Trace::control(std::string_view name, int left, int top, int width, int height,
                    const std::optional<std::string>& held) {
  if (out_)
    write("control " + std::string(name) + " " + std::to_string(left) + "," + std::to_string(top) +
          "," + std::to_string(width) + "," + std::to_string(height) +
          (held ? " " + quote(*held) : std::string()));
}
void Trace::media(std::string_view event, int32_t objectId, int64_t positionMs, int64_t lengthMs) {
  if (!out_) return;
  std::string line = "media " + std::string(event) + " " + std::to_string(objectId);
  // Both values must be known; if either one is negative, both are left out.
  if (positionMs >= 0 && lengthMs >= 0)
    line += " " + std::to_string(positionMs) + " " + std::to_string(lengthMs);
  write(line);
}
void Trace::snapshot(std::string_view file) {
  if (out_) write("snapshot " + std::string(file));
}

}  // namespace kv::ui
