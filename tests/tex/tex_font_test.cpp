// The TeX font table, its metrics entries and strips, and the twelve slots
// the font loader fills when the project opens.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/project.h"
#include "store/packed_file.h"
#include "store/resource.h"
#include "support/loader_fixture.h"
#include "support/pack_builder.h"
#include "tex_fixture.h"

namespace kv {
namespace {

using test::NamedRow;

// The table has five columns in a fixed order. ColumnIndex maps an index to a column, and index 2
// must land on the SysFontID column.
TEST(TexFontTable, HasTheColumnsOfData70aAndItsStyleNames) {
  TxFontHelper loader;
  const LxFieldRecord& f = loader.Fields();
  const std::vector<std::string> names = {"ID", "Name", "FontType", "FileID", "SysFontID"};
  ASSERT_EQ(f.Count(), 5);
  for (int i = 0; i < f.Count(); ++i) EXPECT_EQ(f.Get(i).Name, names[static_cast<size_t>(i)]);
  EXPECT_EQ(f.Get(TxFontHelper::ColumnIndex(0)).FieldType, kFieldSmallInt);
  EXPECT_EQ(TxFontHelper::ColumnIndex(2), TxFontHelper::kSysFontIDField);
  NameList shown;
  LxList pairs;
  loader.ListTables(shown, pairs);
  EXPECT_EQ(shown.Get(0), "TeX fonts");
  EXPECT_EQ(pairs.Get(0).Name, "data70a");

  const char* styles[] = {"regular",
                          "italic",
                          "bold",
                          "symbol",
                          "scriptsize",
                          "scriptsize italic",
                          "scriptsize symbol",
                          "calligraphic",
                          "bold sans serif",
                          "scriptscriptsize",
                          "scriptscriptsize italic",
                          "scriptscriptsize symbol"};
  // Only types 0 to 11 have style names; both 12 and -1 fall outside and get the same placeholder.
  for (int t = 0; t < 12; ++t) EXPECT_EQ(TxFontHelper::StyleName(t), styles[t]);
  EXPECT_EQ(TxFontHelper::StyleName(12), "<unknown font type>");
  EXPECT_EQ(TxFontHelper::StyleName(-1), "<unknown font type>");
}

// A metrics entry holds three bytes per code from 32 through 255 (224 × 3 = 672), followed by four
// cell bytes at 672 to 675. This makes 676 bytes in all, so byte 676 is ignored.
TEST(TexFontMetrics, BytesGiveAdvancesSignedRowsAndTheCellFields) {
  TUtils utils;
  std::vector<std::uint8_t> bytes(700, 0);
  bytes[0] = 255;                   // code 32: advance 255
  bytes[1] = 128;                   // depth +128
  bytes[2] = 129;                   // height -127
  bytes[3 * ('A' - 32) + 1] = 255;  // depth -1
  bytes[3 * ('A' - 32) + 2] = 20;   // height 20
  bytes[3 * (255 - 32) + 1] = 7;    // the last code's depth
  // Bytes 672 to 675 get 12, 13, 14 and 15, which come back as Spare, CellWidth, StripHeight and
  // BaselineRow.
  for (int i = 672; i < 676; ++i)
    bytes[static_cast<size_t>(i)] = static_cast<std::uint8_t>(i - 660);
  bytes[676] = 99;  // beyond the entry: not read
  RxFontRecord record;
  TxFontHelper::ReadMetrics(bytes, "f.kfm", record);
  ASSERT_EQ(record.Glyphs.Count(), 224);
  EXPECT_EQ(record.Glyph(32)->Advance, 255);
  EXPECT_EQ(record.Glyph(32)->Depth, 128);
  EXPECT_EQ(record.Glyph(32)->Height, -127);
  EXPECT_EQ(record.Glyph('A')->Depth, -1);
  EXPECT_EQ(record.Glyph(255)->Depth, 7);
  EXPECT_EQ(record.Glyph(31), nullptr);
  EXPECT_EQ(record.Glyph(256), nullptr);
  // MaxHeight takes the largest height: 'A' at 20 beats code 32's -127 and the zeros. MaxDepth is
  // code 32's 128.
  EXPECT_EQ(record.MaxHeight, 20);
  EXPECT_EQ(record.MaxDepth, 128);
  EXPECT_EQ(record.Spare, 12);
  EXPECT_EQ(record.CellWidth, 13);
  EXPECT_EQ(record.StripHeight, 14);
  EXPECT_EQ(record.BaselineRow, 15);
  EXPECT_TRUE(utils.ErrorList().Empty());

  // A short entry reads its missing bytes as 0 and says so.
  TxFontHelper::ReadMetrics(std::vector<std::uint8_t>(100, 3), " short.kfm ", record);
  // With 100 bytes, codes 32 to 64 take bytes 0 to 98 and code 65's advance is byte 99, so it
  // reads 3. Code 66 would begin at byte 102, past the end, so it reads 0.
  EXPECT_EQ(record.Glyph(32 + 33)->Advance, 3);
  EXPECT_EQ(record.Glyph(32 + 34)->Advance, 0);
  // The cell bytes lie past the 100 given, so they read as 0.
  EXPECT_EQ(record.CellWidth, 0);
  EXPECT_EQ(record.MaxHeight, 3);
  // The name appears without its surrounding blanks, with the byte count given against the full
  // 676.
  EXPECT_TRUE(test::HasErrorLine(utils, "Font metrics short.kfm: 100 of 676 bytes"));
}

// A project whose pack 0 holds the entries of two box fonts (resources 12
// and 13) and the metrics of 15 without its strip.
class TexFontLoading : public ::testing::Test {
 protected:
  // Resource rows 12 to 15 exist. The pack has strip and metrics for 12 (advance 6) and 13
  // (advance 9), only metrics for 15, and nothing for 14. LoadFonts comes last because it reads
  // the pack loaded just before.
  void Load(const std::vector<NamedRow>& fonts) {
    test::BoxFont narrow, wide;
    wide.glyph.advance = 9;
    std::vector<NamedRow> resources;
    for (std::int32_t id : {12, 13, 14, 15})
      resources.push_back(
          {{"ID", id}, {"Name", "Font " + std::to_string(id)}, {"FileType", std::int32_t{9}}});
    test::ProjectBuilder b;
    TxResourceHelper resource_loader;
    test::AddRows(b, TxResourceHelper::kTable, resource_loader.Fields(), resources);
    test::AddKindRows(b, kind->Helper(), fonts);
    ASSERT_TRUE(test::OpenBuilt(db, b));
    db.SetPacked(true);
    project.ReadProjectRow();
    ResourceContext context = project.MakeResourceContext();
    context.run_by_shell = true;
    project.Resources()->SetContext(context);
    project.Resources()->LoadPackBytes(test::PackBuilder()
                                           .AddFile("12.kfb", narrow.StripBmp())
                                           .AddFile("12.kfm", narrow.Metrics())
                                           .AddFile("13.kfb", wide.StripBmp())
                                           .AddFile("13.kfm", wide.Metrics())
                                           .AddFile("15.kfm", narrow.Metrics())
                                           .Build());
    kind->Helper().LoadFonts();
  }
  static NamedRow Font(std::int32_t id, std::int32_t type, std::int32_t file,
                       std::int32_t sys_font = 0) {
    return {{"ID", id},
            {"Name", "TeX " + std::to_string(id)},
            {"FontType", type},
            {"FileID", file},
            {"SysFontID", sys_font}};
  }
  // Returns -1 for an empty slot; for a filled slot it assumes Glyph('a') is not null.
  int AdvanceOfA(std::int32_t type) {
    const RxFontRecord* r = kind->Helper().FontRecord(type, false);
    return r != nullptr ? r->Glyph('a')->Advance : -1;
  }

  TUtils utils;
  test::BoxRecorder boxes{utils};
  TxDb db;
  std::unique_ptr<TexFontKind> kind = RegisterTexFontKind();
  TxProject project{nullptr, false, false};
};

TEST_F(TexFontLoading, RowsFillTheSlotsOfTheirStyles) {
  // Rows 1 and 2 share style 0, row 3 has type 130, row 4 has type 12 beyond the twelve slots, row
  // 5 has FileID 0, and row 6 names resource 99, which has no row.
  Load({Font(1, 0, 12), Font(2, 0, 13), Font(3, 130, 12), Font(4, 12, 13), Font(5, 1, 0),
        Font(6, 8, 99)});
  EXPECT_EQ(AdvanceOfA(0), 9);  // the later row of style 0 took the slot
  EXPECT_EQ(AdvanceOfA(2), 6);  // 130 and 0x7F is 2
  // A lookup by type 130 reaches slot 2 as well.
  EXPECT_EQ(AdvanceOfA(130), 6);
  EXPECT_EQ(AdvanceOfA(12), -1);  // not kept
  EXPECT_EQ(AdvanceOfA(1), -1);   // FileID 0: no record
  EXPECT_EQ(AdvanceOfA(8), -1);   // no resource row: no path, no record
  EXPECT_TRUE(boxes.boxes.empty());

  const RxFontRecord* regular = kind->Helper().FontRecord(0, false);
  ASSERT_NE(regular->Strip, nullptr);
  // The strip has 224 cells, one per code from 32 to 255.
  EXPECT_EQ(regular->Strip->width(), 224 * 8);
  EXPECT_FALSE(regular->IsSystemFont);
  // The stored path uses a backslash, while the boxes below write "kfb/".
  EXPECT_EQ(regular->Path, "kfb\\");
  // Without a system font to stand in, the system road has none.
  EXPECT_EQ(kind->Helper().FontRecord(0, true), nullptr);

  // FreeFonts empties the slots, so the same lookup now finds nothing.
  kind->Helper().FreeFonts();
  EXPECT_EQ(kind->Helper().FontRecord(0, false), nullptr);
}

// Font 14 lacks metrics, so its box names the .kfm file and its slot stays empty. Font 15 lacks
// only its strip, so its record is kept with a null Strip but metrics-based advances; the boxes
// follow the row order.
TEST_F(TexFontLoading, MissingEntriesAreSaidAndLeaveNoRecordOrNoStrip) {
  Load({Font(1, 4, 14), Font(2, 5, 15)});
  ASSERT_EQ(boxes.boxes.size(), 2u);
  EXPECT_EQ(boxes.boxes[0].first, "Problem opening file");
  EXPECT_EQ(boxes.boxes[0].second, "kfb/14.kfm");  // as this system writes paths
  EXPECT_EQ(boxes.boxes[1].first, "Problem opening file");
  EXPECT_EQ(boxes.boxes[1].second, "kfb/15.kfb");
  EXPECT_EQ(kind->Helper().FontRecord(4, false), nullptr);
  const RxFontRecord* stripless = kind->Helper().FontRecord(5, false);
  ASSERT_NE(stripless, nullptr);
  EXPECT_EQ(stripless->Strip, nullptr);
  EXPECT_EQ(stripless->Glyph('a')->Advance, 6);
}

}  // namespace
}  // namespace kv
