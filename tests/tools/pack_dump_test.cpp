/*
 * Tests the resource-pack dumper through a helper that writes a built pack to a scratch folder and
 * captures both streams. A readable pack prints a header line with its version and counts, then
 * one line per media record and one per file entry, in file order. An entry or a count that the
 * pack cannot hold is reported on the error stream with status 1, after the lines that could still
 * be printed. A file that is no pack at all gives a single error line and no output.
 */
#include "pack_dump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "store/field_record.h"
#include "support/bmp_maker.h"
#include "support/byte_list.h"
#include "support/frame_file_maker.h"
#include "support/pack_builder.h"
#include "support/project_builder.h"

namespace kv {
namespace {

using test::PackBuilder;

// The captured output and error text of one dumper run.
struct PackDumped {
  std::string out;
  std::string err;
};

// Writes the pack as 1.kvp into a fresh scratch folder, runs the dumper and checks its status.
// expected_status is 1 for the cases the dumper rejects.
PackDumped Dump(const PackBuilder& pack, int expected_status = 0) {
  test::ScratchFolder dir;
  const std::string path = pack.WriteTo(dir.Path(), "1.kvp");
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(tools::DumpPack(path, out, err), expected_status);
  return {out.str(), err.str()};
}

TEST(PackDump, PrintsVersionMediaAndEntriesInFileOrder) {
  // Each entry's data follows the index, which takes 68 bytes here, so the second entry's offset
  // is 68 + 2 = 70.
  EXPECT_EQ(Dump(PackBuilder()
                     .Version(-3)
                     .AddMedia(5, 3)
                     .AddMedia(6, 4)
                     .AddFile("12.bmp", {1, 2})
                     .AddFile("2.kfm", {7}))
                .out,
            "pack version=-3 media=2 files=2\n"
            "media 5 type=3\n"
            "media 6 type=4\n"
            "entry 12 offset=68 length=2\n"
            "entry -2 offset=70 length=1\n");
}

// A pack of no entries (a page without pictures or texts) is a pack: its
// index is the whole file.
TEST(PackDump, APackWithoutEntriesIsPrinted) {
  EXPECT_EQ(Dump(PackBuilder().Version(2)).out, "pack version=2 media=0 files=0\n");
  EXPECT_EQ(Dump(PackBuilder().Version(2).AddMedia(4, 3)).out,
            "pack version=2 media=1 files=0\nmedia 4 type=3\n");
}

TEST(PackDump, SaysWhatTheReaderRejectsOnItsOwnStreamAndFails) {
  // Entry index 1, the file 2.txt, is moved to offset 1000 in a pack of 64 index bytes plus 3 data
  // bytes. It alone is left out of the listing and reported, while entries 1 and 3 still print.
  const PackDumped entry = Dump(PackBuilder()
                                    .AddFile("1.txt", {1})
                                    .AddFile("2.txt", {2})
                                    .AddFile("3.txt", {3})
                                    .EntryOverride(1, 1000, std::nullopt),
                                1);
  EXPECT_EQ(entry.out,
            "pack version=0 media=0 files=3\n"
            "entry 1 offset=64 length=1\n"
            "entry 3 offset=66 length=1\n");
  EXPECT_EQ(entry.err,
            "kvqdump: error: entry 2 offset=1000 length=1 lies outside the pack of 67 bytes\n");
  // The header claims 9 files, but only one entry and its single data byte follow a 40-byte index,
  // 41 bytes in all. The real entry still prints, and the count is reported.
  const PackDumped count = Dump(PackBuilder().AddFile("1.txt", {1}).FileCountOverride(9), 1);
  EXPECT_EQ(count.out,
            "pack version=0 media=0 files=9\n"
            "entry 1 offset=40 length=1\n");
  EXPECT_EQ(count.err, "kvqdump: error: file count 9 does not fit in a pack of 41 bytes\n");
}

// A file that is no pack (unreadable, empty, a packed project file, a
// picture, a pack whose every entry lies outside it) fails with one line
// that says so, and nothing is printed.
TEST(PackDump, AFileThatIsNoPackFails) {
  test::ScratchFolder dir;
  test::ProjectBuilder project;
  project.AddTable("t", {test::Column("ID", kFieldAutoInc)}, {test::Row{1}});
  const std::string kvq = dir.Path() + "p.kvq";
  const std::vector<std::uint8_t> project_bytes = project.Build();
  std::ofstream(kvq, std::ios::binary)
      .write(reinterpret_cast<const char*>(project_bytes.data()),
             static_cast<std::streamsize>(project_bytes.size()));
  const std::string empty = dir.Path() + "0.kvp";
  // Opening and flushing without writing leaves a file of 0 bytes.
  std::ofstream(empty, std::ios::binary).flush();
  const std::string bmp = dir.Path() + "a.bmp";
  const std::vector<std::uint8_t> bmp_bytes = test::makeBmp(test::drawBarFrame(1, 2, 8, 8, 0xFF));
  std::ofstream(bmp, std::ios::binary)
      .write(reinterpret_cast<const char*>(bmp_bytes.data()),
             static_cast<std::streamsize>(bmp_bytes.size()));
  const std::string outside = PackBuilder()
                                  .AddFile("1.txt", {1})
                                  .AddFile("2.txt", {2})
                                  .EntryOverride(0, 1000, std::nullopt)
                                  .EntryOverride(1, 1000, std::nullopt)
                                  .WriteTo(dir.Path(), "2.kvp");
  // A pack with no entries, followed by 100 bytes of 0x5A, so that bytes trail its index.
  std::vector<std::uint8_t> table_like = PackBuilder().Version(0x01000000).Build();
  table_like.resize(table_like.size() + 100, 0x5A);
  const std::string trailing = dir.Path() + "3.kvp";
  test::PutFile(trailing, table_like);
  const struct {
    std::string path;
    std::string err;
  } cases[] = {
      {"/nonexistent/1.kvp", "kvqdump: cannot read pack /nonexistent/1.kvp\n"},
      {empty, "kvqdump: " + empty + " is not a resource pack: pack of 0 bytes has no version\n"},
      {kvq, "kvqdump: " + kvq + " is a packed project file, not a resource pack\n"},
      {bmp, "kvqdump: " + bmp + " is not a resource pack: "},
      {outside, "kvqdump: " + outside +
                    " is not a resource pack: none of its 2 file entries lies inside it\n"},
      // The counts of a table file's header read as 0: an index of no
      // entries, followed by the table's blocks.
      {trailing, "kvqdump: " + trailing +
                     " is not a resource pack: it has no file entries, yet 100 bytes follow "
                     "its index\n"},
  };
  for (const auto& c : cases) {
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(tools::DumpPack(c.path, out, err), 1) << c.path;
    const std::string said = err.str();
    // Only a prefix of the error is compared, so the picture case is checked up to its reason,
    // whose wording is not fixed here.
    EXPECT_EQ(said.substr(0, c.err.size()), c.err);
    // Exactly one error line is written for each such file.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(out.str(), "") << c.path;
  }
}

}  // namespace
}  // namespace kv
