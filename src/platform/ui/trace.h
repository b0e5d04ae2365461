#pragma once
// The headless trace: one line per event on an output stream (standard
// output for `kvplay --headless`), so that runs can be compared. The
// platform writes the box and snapshot lines; the system code writes the
// window, page, action, error and return lines through the same sink.
// Quoted texts escape line feed (\n), carriage return (\r), double quote,
// backslash, NUL (\0) and every other control byte (\x and two lower-case
// hex digits: \x01, \x1b, \x7f). A trace without an output writes nothing. A line that cannot
// be written (a full disk) marks the trace failed; the run says so at its end.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace kv::ui {

class Trace {
 public:
  void setOutput(std::ostream* out) { out_ = out; }
  bool enabled() const { return out_ != nullptr; }

  void windowOpen(int32_t windowId);
  void windowClose(int32_t windowId);
  void page(int32_t windowId, int32_t pageId);
  void action(int code, std::string_view name, int32_t targetId);
  void box(std::string_view caption, std::string_view text);
  void error(std::string_view line);
  void returnValue(int64_t value);
  void snapshot(std::string_view file);
  // With what the control holds (an edit's text, a list's selected entry)
  // quoted after its rectangle, when it holds text.
  void control(std::string_view name, int left, int top, int width, int height,
               const std::optional<std::string>& held = std::nullopt);
  // The open clip changed state (open, play, pause, stop, done, close);
  // position and length in milliseconds, left out when negative (unknown).
  void media(std::string_view event, int32_t objectId, int64_t positionMs = -1,
             int64_t lengthMs = -1);

  // Whether a line could not be written to the output.
  bool failed() const { return failed_; }

  // A text in double quotes with its special characters escaped.
  static std::string quote(std::string_view text);

 private:
  void write(const std::string& line);
  std::ostream* out_ = nullptr;
  bool failed_ = false;
};

}  // namespace kv::ui
