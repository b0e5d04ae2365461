// A box presenter for tests: records every box instead of showing it, and
// installs itself on the given utilities object for its lifetime.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "store/utils.h"

namespace kv::test {

class BoxRecorder : public BoxPresenter {
 public:
  explicit BoxRecorder(TUtils& utils) : utils_(utils) { utils_.SetBoxPresenter(this); }
  ~BoxRecorder() override { utils_.SetBoxPresenter(nullptr); }
  BoxRecorder(const BoxRecorder&) = delete;
  BoxRecorder& operator=(const BoxRecorder&) = delete;

  void Show(const std::string& caption, const std::string& text) override {
    boxes.emplace_back(caption, text);
  }

  std::vector<std::pair<std::string, std::string>> boxes;

 private:
  TUtils& utils_;
};

}  // namespace kv::test
