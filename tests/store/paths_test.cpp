/*
 * Checks the path helpers on small input tables: which texts count as relative URLs or relative
 * paths, turning URL slashes into backslashes, decoding "%20", and telling web folders from local
 * ones.
 */
#include "store/paths.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(Paths, RelativeUrlsAndPaths) {
  const struct {
    const char* text;
    bool url_relative;
    bool path_relative;
  } cases[] = {
      {"pages/a.kvq", true, true},
      {"/a.kvq", false, true},
      {"\\a.kvq", false, false},
      {"c:\\a.kvq", false, false},
      {"HTTP://x/a.kvq", false, true},
      {"File:a", false, true},
      {"https://x", true, true},
      {"", true, true},
      {"x", true, true},
      {"filex", true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsRelativeUrl(c.text), c.url_relative) << c.text;
    EXPECT_EQ(IsRelativePath(c.text), c.path_relative) << c.text;
  }
}

TEST(Paths, UrlToPathAndDecodeSpaces) {
  EXPECT_EQ(UrlToPath("a/b"), "a\\b");
  EXPECT_EQ(UrlToPath("a/"), "a\\");
  EXPECT_EQ(UrlToPath("x"), "x");
  EXPECT_EQ(DecodeSpaces("my%20file%20x"), "my file x");
  // A "%" not followed by "20" stays as it is, even when cut short at the end.
  EXPECT_EQ(DecodeSpaces("ends%2"), "ends%2");
  EXPECT_EQ(DecodeSpaces("%2520"), "%2520");  // only "%20" itself, once
  // Other escapes such as "%41" stay encoded; only the space is decoded.
  EXPECT_EQ(DecodeSpaces("a%41%20"), "a%41 ");
}

TEST(Paths, RemoteFolders) {
  EXPECT_TRUE(IsRemoteFolder("http://x/"));
  EXPECT_TRUE(IsRemoteFolder("HTTP://x/"));
  // Web addresses of either scheme are fetched alike.
  EXPECT_TRUE(IsRemoteFolder("https://x/"));
  EXPECT_TRUE(IsRemoteFolder("HTTPS://x/"));
  // "httpx" is not a web scheme, and a bare "http" with nothing after it is not remote either.
  EXPECT_FALSE(IsRemoteFolder("httpx://x/"));
  EXPECT_FALSE(IsRemoteFolder("file:///x/"));
  EXPECT_FALSE(IsRemoteFolder("/home/x/"));
  EXPECT_FALSE(IsRemoteFolder("http"));
}

}  // namespace
}  // namespace kv
