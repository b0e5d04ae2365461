#include "pack_dump.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/pack_builder.h"

namespace kv {
namespace {

using test::PackBuilder;

std::string Dump(const PackBuilder& pack, int expected_status = 0) {
  test::ScratchFolder dir;
  const std::string path = pack.WriteTo(dir.Path(), "1.kvp");
  std::ostringstream out;
  EXPECT_EQ(tools::DumpPack(path, out), expected_status);
  return out.str();
}

TEST(PackDump, PrintsVersionMediaAndEntriesInFileOrder) {
  EXPECT_EQ(Dump(PackBuilder()
                     .Version(-3)
                     .AddMedia(5, 3)
                     .AddMedia(6, 4)
                     .AddFile("12.bmp", {1, 2})
                     .AddFile("2.kfm", {7})),
            "pack version=-3 media=2 files=2\n"
            "media 5 type=3\n"
            "media 6 type=4\n"
            "entry 12 offset=68 length=2\n"
            "entry -2 offset=70 length=1\n");
}

TEST(PackDump, PrintsWhatTheReaderRejectsWhereItMeetsIt) {
  EXPECT_EQ(Dump(PackBuilder()
                     .AddFile("1.txt", {1})
                     .AddFile("2.txt", {2})
                     .AddFile("3.txt", {3})
                     .EntryOverride(1, 1000, std::nullopt)),
            "pack version=0 media=0 files=3\n"
            "entry 1 offset=64 length=1\n"
            "error \"entry 2 offset=1000 length=1 lies outside the pack of 67 bytes\"\n"
            "entry 3 offset=66 length=1\n");
  EXPECT_EQ(Dump(PackBuilder().AddFile("1.txt", {1}).FileCountOverride(9)),
            "pack version=0 media=0 files=9\n"
            "error \"file count 9 does not fit in a pack of 41 bytes\"\n"
            "entry 1 offset=40 length=1\n");
}

TEST(PackDump, AnUnreadablePackFails) {
  std::ostringstream out;
  EXPECT_EQ(tools::DumpPack("/nonexistent/1.kvp", out), 1);
  EXPECT_EQ(out.str(), "error \"cannot read pack /nonexistent/1.kvp\"\n");
}

}  // namespace
}  // namespace kv
