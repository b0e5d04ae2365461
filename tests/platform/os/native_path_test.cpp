/*
 * Checks the path rules for paths stored with "\" separators and drive letters: turning them into
 * paths of this machine, joining a relative one under a folder without letting it climb out,
 * telling rooted paths apart, and escaping one name so it can serve as a file name. Each test is a
 * table of inputs and expected outputs, or of refusals.
 */
#include "platform/os/native_path.h"

#include <gtest/gtest.h>

#include <set>

namespace kv::os {
namespace {

TEST(NativePath, TurnsStoredPathsIntoPathsOfThisMachine) {
  const struct {
    const char* stored;
    const char* native;
  } cases[] = {
      {"bmp\\12.bmp", "bmp/12.bmp"},
      {"c:\\temp\\", "/temp/"},
      {"D:\\a\\b.txt", "/a/b.txt"},
      {"/home/u/p/", "/home/u/p/"},
      {"\\home\\u\\p\\x", "/home/u/p/x"},
      {"", ""},
      {"1:\\x", "1:/x"},  // not a drive letter
  };
  // A leading letter and colon are dropped as a drive ("D:\a\b.txt" gives "/a/b.txt"), and the
  // remaining "\" become "/".
  for (const auto& c : cases) EXPECT_EQ(NativePath(c.stored), c.native) << c.stored;
}

// The joined result keeps "\" as its separator and drops "." and empty segments. A ".." cancels
// the segment before it, and the join is refused once ".." would climb above the folder or the
// path names a drive.
TEST(NativePath, JoinConfinedKeepsPathsUnderTheirFolder) {
  const struct {
    const char* relative;
    const char* joined;  // nullptr: refused
  } cases[] = {
      {"bmp\\12.bmp", "/p/bmp\\12.bmp"},
      {"a/./b//c", "/p/a\\b\\c"},
      {"a\\..\\b", "/p/b"},
      {"\\etc\\passwd", "/p/etc\\passwd"},  // a leading separator stays under the folder
      {"..\\x", nullptr},
      {"a\\..\\..\\x", nullptr},
      {"bmp/../../../etc/passwd", nullptr},
      {"c:\\windows\\x", nullptr},
      {"", "/p/"},
  };
  for (const auto& c : cases) {
    const auto joined = JoinConfined("/p/", c.relative);
    if (c.joined == nullptr)
      EXPECT_FALSE(joined.has_value()) << c.relative;
    else
      EXPECT_EQ(joined.value_or("<refused>"), c.joined) << c.relative;
  }
  // A folder without a trailing separator gets one "\" before the relative part.
  EXPECT_EQ(JoinConfined("/p", "x").value_or(""), "/p\\x");
}

TEST(NativePath, RootedPaths) {
  EXPECT_TRUE(IsRootedPath("/a"));
  EXPECT_TRUE(IsRootedPath("\\a"));
  EXPECT_TRUE(IsRootedPath("c:a"));
  EXPECT_FALSE(IsRootedPath("a/b"));
  EXPECT_FALSE(IsRootedPath(""));
}

// '/', '\', '%', NUL and high bytes become "%XX", as does the first dot of a name that would read
// as "." or "..". Escaping '%' itself keeps the mapping one-to-one: "a/b" gives "a%2Fb", while
// "a%2Fb" gives "a%252Fb".
TEST(NativePath, EscapeFileNameGivesOneSafeDistinctName) {
  EXPECT_EQ(EscapeFileName("My project 2"), "My project 2");
  EXPECT_EQ(EscapeFileName("a/b"), "a%2Fb");
  EXPECT_EQ(EscapeFileName("..\\x"), "%2E.%5Cx");
  EXPECT_EQ(EscapeFileName("."), "%2E");
  EXPECT_EQ(EscapeFileName("x.y"), "x.y");
  EXPECT_EQ(EscapeFileName("100%"), "100%25");
  EXPECT_EQ(EscapeFileName(std::string("a\0b", 3)), "a%00b");
  EXPECT_EQ(EscapeFileName("\xE9t\xE9"), "%E9t%E9");

  // Names that differ stay different once escaped, and none is a separator or dot name.
  const char* names[] = {"a/b", "a%2Fb", "a_b", "a b", "..", ".", "%2E", "a\\b"};
  std::set<std::string> seen;
  for (const char* n : names) {
    const std::string e = EscapeFileName(n);
    EXPECT_TRUE(seen.insert(e).second) << n;
    EXPECT_EQ(e.find('/'), std::string::npos);
    EXPECT_NE(e, ".");
    EXPECT_NE(e, "..");
  }
}

}  // namespace
}  // namespace kv::os
