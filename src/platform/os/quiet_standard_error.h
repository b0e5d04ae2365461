// Keeps what libraries write straight to standard error (file descriptor 2)
// off it for a while: the audio libraries say a dozen lines of their own
// when there is no sound device. While a QuietStandardError lives, every
// write to descriptor 2, from any thread, goes nowhere; the program's own
// lines are written outside such a scope.
#pragma once

namespace kv::os {

class QuietStandardError {
 public:
  QuietStandardError();
  ~QuietStandardError();
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;  // standard error as it was; -1 when it could not be kept
};

}  // namespace kv::os
