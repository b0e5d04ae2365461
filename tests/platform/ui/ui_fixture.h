#pragma once
// An application on the headless backend for one test.
#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/application.h"
#include "platform/ui/headless/headless_backend.h"

namespace kv::ui::testing {

class UiTest : public ::testing::Test {
 protected:
  UiTest() {
    auto backend = std::make_unique<HeadlessBackend>();
    headless = backend.get();
    app = std::make_unique<Application>(std::move(backend));
  }

  std::unique_ptr<Application> app;
  HeadlessBackend* headless = nullptr;
};

}  // namespace kv::ui::testing
