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
  b.AddTable(
      "data10",
      {Column("ID", kFieldAutoInc), Column("Name", kFieldString, 6),
       Column("Layer", kFieldSmallInt), Column("On", kFieldBoolean), Column("Text", kFieldMemo)},
      {Row{1, "a\"b", -2, true, "x\\y\n\rz"}, Row{3, "", 7, false, ""}});
  b.AddTable("empty", {Column("ID", kFieldAutoInc)}, {});
  const std::string path = b.WriteFile("kvqdump_plain.kvq");
  std::ostringstream out;
  EXPECT_EQ(tools::DumpPackedFile(path, out), 0);
  EXPECT_EQ(out.str(),
            "table data10 records=2 recordsize=17\n"
            "column ID type=14 size=0 offset=0\n"
            "column Name type=1 size=6 offset=4\n"
            "column Layer type=2 size=0 offset=10\n"
            "column On type=5 size=0 offset=12\n"
            "column Text type=16 size=0 offset=13\n"
            "row 1 ID=1 Name=\"a\\\"b   \" Layer=-2 On=1 Text=\"x\\\\y\\n\\rz\"\n"
            "row 3 ID=3 Name=\"      \" Layer=7 On=0 Text=\"\"\n"
            "table empty records=0 recordsize=4\n"
            "column ID type=14 size=0 offset=0\n");
}

TEST(Kvqdump, ReportsBoxesAndErrorLinesInOrderAndTheExitStatus) {
  std::ostringstream missing;
  EXPECT_EQ(tools::DumpPackedFile("/nonexistent/none.kvq", missing), 1);
  EXPECT_EQ(missing.str(),
            "box \"File error\" \"Unable to load file\\n\\r/nonexistent/none.kvq\"\n");

  test::ProjectBuilder b;
  b.AddTable("t", {Column("ID", kFieldAutoInc)}, {Row{1}});
  std::vector<std::uint8_t> bytes = b.Build();
  bytes[31] = 0x7F;  // the table-list offset leads outside the file
  std::ostringstream broken;
  EXPECT_EQ(tools::DumpPackedFile(test::WriteTestFile("kvqdump_broken.kvq", bytes), broken), 0);
  const std::string size = std::to_string(bytes.size());
  EXPECT_EQ(broken.str(),
            "error \"Stream error: length " + size +
                " bytes, 2-character string requested at position " +
                std::to_string(0x7F000000 + (bytes[32] << 16) + (bytes[33] << 8) + bytes[34]) +
                "\"\n" + "box \"File error\" \"Corrupt .kvq file - can't find table list\"\n");
}

}  // namespace
}  // namespace kv
