/*
 * Gives each test its own empty folder under TestFolder(), named after the suite, the test and the
 * process ID, and deletes it with its contents on destruction.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support/pack_builder.h"
#include "support/project_builder.h"

namespace kv::test {

ScratchFolder::ScratchFolder() {
  std::string name = "scratch";
  if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
    name = std::string(info->test_suite_name()) + "." + info->name();
  // Parameterized test names contain '/', which would otherwise create nested folders.
  for (char& c : name)
    if (c == '/') c = '_';
  const std::filesystem::path dir =
      std::filesystem::path(TestFolder()) / (name + "-" + std::to_string(getpid()));
  std::error_code ec;
  // Clears anything left under the same name so that the test starts empty.
  std::filesystem::remove_all(dir, ec);
  std::filesystem::create_directories(dir, ec);
  // The trailing '/' lets callers append file names directly.
  path_ = dir.string() + "/";
}

ScratchFolder::~ScratchFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace kv::test
