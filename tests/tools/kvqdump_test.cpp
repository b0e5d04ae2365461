/*
 * Runs the packed-file dumper on files built in the test and compares both of its streams word for
 * word. The listing of tables, columns and rows goes to the output stream and errors go to the
 * error stream. The return value is the exit status: 0 for the readable file and 1 for each
 * failing one.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "packed_dump.h"
#include "store/field_record.h"
#include "support/project_builder.h"

namespace kv {
namespace {

using test::Column;
using test::Row;

TEST(Kvqdump, PrintsTablesColumnsAndRowsInFileOrderWithEscapedTexts) {
  test::ProjectBuilder b;
  // The offsets follow from the sizes in order: ID takes 4 bytes at 0, Name 6 at 4, Layer 2 at 10,
  // On 1 at 12 and Text 4 at 13, so recordsize is 17. The empty table's ID and 3-byte Name give 7.
  b.AddTable(
      "data10",
      {Column("ID", kFieldAutoInc), Column("Name", kFieldString, 6),
       Column("Layer", kFieldSmallInt), Column("On", kFieldBoolean), Column("Text", kFieldMemo)},
      {Row{1, "a\"b", -2, true, "x\\y\n\rz"}, Row{3, "", 7, false, ""}});
  b.AddTable("empty", {Column("ID", kFieldAutoInc), Column("Name", kFieldString, 3)}, {});
  const std::string path = b.WriteFile("kvqdump_plain.kvq");
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(tools::DumpPackedFile(path, out, err), 0);
  EXPECT_EQ(err.str(), "");
  // Texts are quoted, with quote, backslash, newline and carriage return escaped. A string column
  // is padded with blanks to its size, so the 3-character name fills half of Name's 6 and an empty
  // name prints as 6 blanks.
  EXPECT_EQ(out.str(),
            "table data10 records=2 recordsize=17\n"
            "column ID type=14 size=0 offset=0\n"
            "column Name type=1 size=6 offset=4\n"
            "column Layer type=2 size=0 offset=10\n"
            "column On type=5 size=0 offset=12\n"
            "column Text type=16 size=0 offset=13\n"
            "row 1 ID=1 Name=\"a\\\"b   \" Layer=-2 On=1 Text=\"x\\\\y\\n\\rz\"\n"
            "row 3 ID=3 Name=\"      \" Layer=7 On=0 Text=\"\"\n"
            "table empty records=0 recordsize=7\n"
            "column ID type=14 size=0 offset=0\n"
            "column Name type=1 size=3 offset=4\n");
}

// Boxes and error lines go to standard error; a file that is damaged, or is
// no packed project file at all, ends with status 1.
TEST(Kvqdump, ReportsBoxesAndErrorLinesOnTheirOwnStreamAndFailsForADamagedFile) {
  std::ostringstream out;
  std::ostringstream missing;
  EXPECT_EQ(tools::DumpPackedFile("/nonexistent/none.kvq", out, missing), 1);
  EXPECT_EQ(missing.str(), "kvqdump: File error: Unable to load file /nonexistent/none.kvq\n");

  // An empty file: one line with its size, then the box; no reads beyond
  // its end.
  const std::string empty = test::WriteTestFile("kvqdump_empty.kvq", {});
  std::ostringstream empty_err;
  EXPECT_EQ(tools::DumpPackedFile(empty, out, empty_err), 1);
  EXPECT_EQ(empty_err.str(), "kvqdump: error: " + empty +
                                 ": not a packed project file (0 bytes)\n" +
                                 "kvqdump: File error: " + empty + " is not a valid .kvq file\n");

  test::ProjectBuilder b;
  b.AddTable("t", {Column("ID", kFieldAutoInc)}, {Row{1}});
  std::vector<std::uint8_t> bytes = b.Build();
  // The expected position below reads bytes 31 to 34 as a big-endian offset, so setting byte 31
  // makes it 0x7F000000 plus the three bytes after it.
  bytes[31] = 0x7F;  // the table-list offset leads outside the file
  std::ostringstream broken;
  EXPECT_EQ(tools::DumpPackedFile(test::WriteTestFile("kvqdump_broken.kvq", bytes), out, broken),
            1);
  const std::string size = std::to_string(bytes.size());
  EXPECT_EQ(broken.str(),
            "kvqdump: error: Stream error: length " + size +
                " bytes, 2-character string requested at position " +
                std::to_string(0x7F000000 + (bytes[32] << 16) + (bytes[33] << 8) + bytes[34]) +
                "\n" + "kvqdump: File error: Corrupt .kvq file - can't find table list\n");
  // The output stream is shared by all three failing runs, and none of them printed anything to
  // it.
  EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace kv
