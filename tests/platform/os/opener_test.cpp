#include "platform/os/opener.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kv::os {
namespace {

TEST(Opener, BuildsAnArgumentVectorThatNoTargetCanBend) {
  using Args = std::vector<std::string>;
  EXPECT_EQ(OpenerArguments("http://example.org/a b;rm -rf ~"),
            (Args{"xdg-open", "http://example.org/a b;rm -rf ~"}));
  EXPECT_EQ(OpenerArguments("HTTPS://x"), (Args{"xdg-open", "HTTPS://x"}));
  EXPECT_EQ(OpenerArguments("\\home\\u\\a file.txt"), (Args{"xdg-open", "/home/u/a file.txt"}));
  // A relative file becomes absolute, so a leading "-" cannot read as an option.
  const Args relative = OpenerArguments("-x.txt");
  ASSERT_EQ(relative.size(), 2u);
  EXPECT_EQ(relative[1], (std::filesystem::current_path() / "-x.txt").string());
  EXPECT_TRUE(OpenerArguments("").empty());
}

}  // namespace
}  // namespace kv::os
