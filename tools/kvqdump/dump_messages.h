// What kvqdump says on standard error, as every tool says it: one line
// each, beginning with the program's name.
//   kvqdump: <caption>: <text>     a message box of the store
//   kvqdump: error: <line>         a line of the error list
//   kvqdump: <text>                what the tool itself has to say
// Line breaks inside a text become blanks. What the dump printed before a
// message is flushed first, so that the two streams keep their order.
#pragma once

#include <ostream>
#include <string>

#include "store/utils.h"

namespace kv::tools {

class DumpMessages : public BoxPresenter {
 public:
  DumpMessages(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

  void Show(const std::string& caption, const std::string& text) override;
  void Error(const std::string& line);
  void Say(const std::string& text);
  // True once a box or an error line was said: the file has a fault.
  bool Faults() const { return faults_; }

 private:
  void Write(const std::string& text);
  std::ostream& out_;
  std::ostream& err_;
  bool faults_ = false;
};

}  // namespace kv::tools
