// The context of one compile of an unpacked project into a packed file:
// its progress display (a list of lines and a counter text) and the list
// of the tables written so far, {tag, table header offset}, from which the
// file's table list is built.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>

#include "store/loop_pump.h"
#include "store/record_list.h"

namespace kv {

// Its Pump lets pending work run between rows (a display's repaints).
class CompileProgress : public LoopPump {
 public:
  // Appends a line and answers its index.
  virtual int AddLine(const std::string& text) = 0;
  virtual void SetLine(int index, const std::string& text) = 0;
  virtual void SetCounter(const std::string& text) = 0;

  LxList& Tables() { return tables_; }
  const LxList& Tables() const { return tables_; }

 private:
  LxList tables_;
};

// The counter text while row number of count is written, "3 out of 12",
// made in text (a compile makes one for every row, in the same string).
inline void CounterText(std::int64_t number, std::int64_t count, std::string& text) {
  char digits[24];
  text.clear();
  text.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
  text += " out of ";
  text.append(digits, std::to_chars(digits, digits + sizeof digits, count).ptr);
}

}  // namespace kv
