/*
 * Checks the web address functions. ParseWebAddress splits an address into scheme, host, folder, a
 * once-decoded file name and a fetch URL. CachePathOf and CacheFolderOf map a parsed address to a
 * path under a cache root. EscapeForTransfer escapes text before it is handed to the transfer. The
 * last test pins the web_address fuzz target's seeds to the committed corpus.
 */
#include "host/web_address.h"

#include <gtest/gtest.h>

#include "support/fuzz_seeds.h"

namespace kv {
namespace {

TEST(WebAddress, AddressesAreTakenApartWithTheirFileNameDecodedOnce) {
  // In the second case, the host is lowercased but keeps its port. "p%20q%2520.kvq" decodes once
  // to "p q%20.kvq", and the fetch URL keeps "?v=1" but drops "#top". A slash inside the query, as
  // in the third case, does not move the folder.
  const struct {
    const char* address;
    const char* scheme;
    const char* host;
    const char* folder;
    const char* file_name;
    const char* fetch_url;
  } cases[] = {
      {"http://Example.ORG/a/b/p.kvq", "http", "example.org", "http://Example.ORG/a/b/", "p.kvq",
       "http://Example.ORG/a/b/p.kvq"},
      {"HTTPS://h:8443/p%20q%2520.kvq?v=1#top", "https", "h:8443", "HTTPS://h:8443/", "p q%20.kvq",
       "HTTPS://h:8443/p%20q%2520.kvq?v=1"},
      {"http://h/dir/?x=/y/z", "http", "h", "http://h/dir/", "", "http://h/dir/?x=/y/z"},
      {"http://h", "http", "h", "http://h/", "", "http://h"},
      {"http://user@h/p.kvq", "http", "h", "http://user@h/", "p.kvq", "http://user@h/p.kvq"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    const auto web = ParseWebAddress(c.address);
    ASSERT_TRUE(web.has_value());
    EXPECT_EQ(web->scheme, c.scheme);
    EXPECT_EQ(web->host, c.host);
    EXPECT_EQ(web->folder, c.folder);
    EXPECT_EQ(web->file_name, c.file_name);
    EXPECT_EQ(web->fetch_url, c.fetch_url);
  }
  // These are refused: schemes other than http and https, a single slash after the colon, an empty
  // host, and text with no scheme.
  for (const char* other : {"ftp://h/p.kvq", "file:///p.kvq", "http:/h/p.kvq", "http://", "p.kvq"})
    EXPECT_FALSE(ParseWebAddress(other).has_value()) << other;
  // Valid escapes decode in either case (%41 gives A, %2b gives +), while "%zz" and the cut-off
  // "%4" stay as they are.
  EXPECT_EQ(DecodePercent("a%41%2b%zz%4"), "aA+%zz%4");
}

TEST(WebAddress, TheCacheFolderIsPerOriginAndFolderAndNeverClimbsOut) {
  // The root's mixed separators are kept as given; parts below it are joined with backslashes.
  const std::string root = "/tmp\\kvplay\\";
  const auto path = [&](const char* address) {
    return CachePathOf(*ParseWebAddress(address), root);
  };
  // The origin folder joins scheme and host with "_" and escapes the port's colon as %3A. The only
  // difference between the two addresses is the scheme, so they get separate folders.
  EXPECT_EQ(path("http://h:81/a/b/p.kvq"), "/tmp\\kvplay\\http_h%3A81\\a\\b\\p.kvq");
  EXPECT_EQ(path("https://h:81/a/b/p.kvq"), "/tmp\\kvplay\\https_h%3A81\\a\\b\\p.kvq");
  // Dot parts are resolved as a server does; separators and control
  // characters that decoding brings are escaped.
  EXPECT_EQ(path("http://h/a/../../b/./p.kvq"), "/tmp\\kvplay\\http_h\\b\\p.kvq");
  // The decoded "%2e%2E" is a ".." at the top and is dropped. The decoded "/" and "\" inside
  // "x%2Fy%5Cz" stay escaped, so they make no extra folders.
  EXPECT_EQ(path("http://h/%2e%2E/x%2Fy%5Cz/%01.kvq"), "/tmp\\kvplay\\http_h\\x%2Fy%5Cz\\%01.kvq");
  // A final ".." is taken as the file name, and its leading dot is escaped as %2E.
  EXPECT_EQ(path("http://h/d/.."), "/tmp\\kvplay\\http_h\\d\\%2E.");
  // An address ending in a folder has no file, so it has no cache path, though CacheFolderOf still
  // gives its folder.
  EXPECT_EQ(path("http://h/d/"), "");  // no file
  EXPECT_EQ(CacheFolderOf(*ParseWebAddress("http://h/d/"), root), "/tmp\\kvplay\\http_h\\d\\");
}

// What is handed to the transfer: an address keeps its query, fragment and
// escapes; a file name joined to a folder address names the file, "#",
// "?" and a lone "%" in it too. Either way a blank, a control character
// and a byte outside ASCII are escaped, and decoding gives what the text
// itself decodes to (no escape is made twice).
TEST(WebAddress, TheTransferTakesBlanksControlsAndBytesOutsideAsciiEscaped) {
  constexpr AddressPart kAddress = AddressPart::kAddress;
  constexpr AddressPart kName = AddressPart::kFileName;
  const struct {
    const char* text;
    AddressPart part;
    const char* sent;
  } cases[] = {
      {"http://h/my course/my course.kvq", kAddress, "http://h/my%20course/my%20course.kvq"},
      {"http://h/my%20course/p.kvq?v=1 2#at x", kAddress,
       "http://h/my%20course/p.kvq?v=1%202#at%20x"},
      {"http://h/\xC3\xA9t\xC3\xA9/\t\x7F\x01.kvq", kAddress,
       "http://h/%C3%A9t%C3%A9/%09%7F%01.kvq"},
      {"http://h/100%/a%zz%4", kAddress, "http://h/100%/a%zz%4"},
      {"http://h/a+b;c=d/~e", kAddress, "http://h/a+b;c=d/~e"},
      {"", kAddress, ""},
      {"a#b?c d.wav", kName, "a%23b%3Fc%20d.wav"},
      {"100%.wav", kName, "100%25.wav"},
      {"%41%4%", kName, "%41%254%25"},
      {"%%41", kName, "%25%41"},
      {"\xE2\x80\xA6.avi", kName, "%E2%80%A6.avi"},
      {"12.kvp", kName, "12.kvp"},
  };
  // For "%41%4%" as a file name, the valid %41 is kept and each lone "%" becomes %25. Decoding the
  // sent text then gives the same result as decoding the input.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string sent = EscapeForTransfer(c.text, c.part);
    EXPECT_EQ(sent, c.sent);
    EXPECT_EQ(DecodePercent(sent), DecodePercent(c.text));
  }
}

TEST(WebAddress, FuzzSeedsAreTheCommittedCorpus) {
  const auto seed = [](const std::string& text) {
    // Each seed is the address text's bytes, with no terminating zero.
    return std::vector<std::uint8_t>(text.begin(), text.end());
  };
  test::ExpectCommittedSeeds("web_address",
                             {{"plain.txt", seed("http://example.org/course/project.kvq")},
                              {"port-query.txt", seed("HTTPS://h:8443/a/p%20q.kvq?v=1#top")},
                              {"dots.txt", seed("http://h/a/../../%2e%2E/./x%2Fy/%00.kvq")},
                              {"user.txt", seed("http://user:pw@h/d/")},
                              {"blanks.txt", seed("http://h/my course/a#b c%zz\xC3\xA9.kvq")}});
}

}  // namespace
}  // namespace kv
