#include "store/stream.h"

#include <gtest/gtest.h>

#include "store/utils.h"
#include "support/byte_list.h"
#include "support/project_builder.h"

namespace kv {
namespace {

using test::Bytes;

std::string LastError(const TUtils& u) {
  return u.ErrorList().Empty() ? std::string() : u.ErrorList().Get(u.ErrorList().Count() - 1).Name;
}

// A mapped file reads in place; writing makes the bytes the stream's own
// and leaves the file as it was; what cannot be mapped is read or refused.
TEST(Stream, MappedFileReadsInPlaceAndCopiesItsBytesOnTheFirstWrite) {
  const std::string path = test::WriteTestFile("stream_mapped.bin", Bytes({1, 2, 3, 4, 5}));
  ASSERT_FALSE(path.empty());
  MemoryStream s;
  ASSERT_TRUE(s.MapFile(path));
  EXPECT_TRUE(s.Mapped());
  EXPECT_EQ(s.Size(), 5);
  EXPECT_EQ(TUtils::ReadInt32(s, 1), 0x02030405);
  MemoryStream shared = s;  // a copy shows the same bytes
  EXPECT_EQ(TUtils::ReadInt16(shared, 3), 0x0405);
  s.Seek(4);
  s.Write("\x09\x08", 2);
  EXPECT_FALSE(s.Mapped());
  EXPECT_EQ(s.Bytes(), Bytes({1, 2, 3, 4, 9, 8}));
  EXPECT_EQ(shared.Bytes(), Bytes({1, 2, 3, 4, 5}));
  MemoryStream again;
  ASSERT_TRUE(again.MapFile(path));
  EXPECT_EQ(again.TakeBytes(), Bytes({1, 2, 3, 4, 5}));  // the file is unchanged

  MemoryStream empty;
  EXPECT_TRUE(empty.MapFile(test::WriteTestFile("stream_empty.bin", {})));
  EXPECT_FALSE(empty.Mapped());
  EXPECT_EQ(empty.Size(), 0);
  EXPECT_FALSE(empty.MapFile(test::TestFolder()));
  EXPECT_FALSE(empty.MapFile("/nonexistent/stream.bin"));
}

TEST(Stream, Int32EncodingsWriteAndReadBack) {
  const struct {
    std::int32_t value;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {0, Bytes({0, 0, 0, 0})},
      {5, Bytes({0, 0, 0, 5})},
      {-1, Bytes({0x80, 0, 0, 0})},
      {-2, Bytes({0x80, 0, 0, 1})},
      {-1000, Bytes({0x80, 0, 3, 0xE7})},
      {2147483647, Bytes({0x7F, 0xFF, 0xFF, 0xFF})},
      {-2147483647 - 1, Bytes({0xFF, 0xFF, 0xFF, 0xFF})},
  };
  for (const auto& c : cases) {
    MemoryStream s;
    TUtils::WriteInt32(s, c.value);
    EXPECT_EQ(s.Bytes(), c.bytes) << c.value;
    EXPECT_EQ(TUtils::ReadInt32(s, 0), c.value);
  }
}

TEST(Stream, Int16EncodingsWriteAndReadBack) {
  const struct {
    std::int32_t value;
    std::vector<std::uint8_t> bytes;
    std::int32_t reads_back;
  } cases[] = {
      {-1, Bytes({0x80, 0}), -1},
      {-2, Bytes({0x80, 1}), -2},
      {32767, Bytes({0x7F, 0xFF}), 32767},
      {-32768, Bytes({0xFF, 0xFF}), -32768},
      {0, Bytes({0, 0}), 0},
      {40000, Bytes({0x9C, 0x40}), -7233},  // above the range: outside the encoding
  };
  for (const auto& c : cases) {
    MemoryStream s;
    TUtils::WriteInt16(s, c.value);
    EXPECT_EQ(s.Bytes(), c.bytes) << c.value;
    EXPECT_EQ(TUtils::ReadInt16(s, 0), c.reads_back) << c.value;
  }
}

TEST(Stream, ReadsAtTheLastFittingOffsetSucceedAndOneFurtherFailWithTheErrorLine) {
  TUtils u;
  MemoryStream s(std::vector<std::uint8_t>(10, 0));
  s.Seek(3);
  EXPECT_EQ(TUtils::ReadInt32(s, 6), 0);
  EXPECT_EQ(s.Position(), 10);
  EXPECT_TRUE(u.ErrorList().Empty());
  EXPECT_EQ(TUtils::ReadInt32(s, 7), 0);
  EXPECT_EQ(LastError(u), "Stream error: length 10 bytes, integer requested at position 7");
  EXPECT_EQ(s.Position(), 10);  // a failed read does not move the position
}

TEST(Stream, EveryReaderGivesItsNeutralValueAndItsLineOutsideTheStream) {
  TUtils u;
  MemoryStream s(Bytes({1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(TUtils::ReadInt32(s, -1), 0);
  EXPECT_EQ(LastError(u), "Stream error: length 6 bytes, integer requested at position -1");
  EXPECT_EQ(TUtils::ReadInt16(s, -1), 0);
  EXPECT_EQ(LastError(u), "Stream error: length 6 bytes, 16-bit integer requested at position -1");
  EXPECT_FALSE(TUtils::ReadBool(s, -1));
  EXPECT_EQ(LastError(u), "Stream error: length 6 bytes, boolean value requested at position -1");
  EXPECT_EQ(TUtils::ReadFixedString(s, -1, 7), "");
  EXPECT_EQ(LastError(u),
            "Stream error: length 6 bytes, 7-character string requested at position -1");
  EXPECT_EQ(TUtils::ReadFixedString(s, 0, 70000), "");
  EXPECT_EQ(LastError(u),
            "Stream error: length 6 bytes, 70000-character string requested at position 0");
  EXPECT_EQ(TUtils::ReadVarString(s, -1), "");
  EXPECT_EQ(
      LastError(u),
      "Stream error: length 6 bytes, variable-length string pointer requested at position -1");
  EXPECT_EQ(u.ErrorList().Count(), 6);
}

TEST(Stream, ReadersWithoutUtilitiesGiveNeutralValuesAndRecordNothing) {
  ASSERT_EQ(Utils(), nullptr);
  MemoryStream s(Bytes({1}));
  EXPECT_EQ(TUtils::ReadInt32(s, 0), 0);
  EXPECT_EQ(TUtils::ReadVarString(s, 0), "");
}

TEST(Stream, FixedStringsStopAtNulKeepBlanksAndAllowWidthZero) {
  TUtils u;
  MemoryStream s;
  s.Write("Marcel\0", 7);
  EXPECT_EQ(TUtils::ReadFixedString(s, 0, 7), "Marcel");
  EXPECT_EQ(TUtils::ReadFixedString(s, 7, 0), "");  // offset == size, width 0
  MemoryStream w;
  TUtils::WriteFixedString(w, "abc", 5);
  TUtils::WriteFixedString(w, "toolong", 3);
  EXPECT_EQ(TUtils::ReadFixedString(w, 0, 5), "abc  ");
  EXPECT_EQ(TUtils::ReadFixedString(w, 5, 3), "too");
  EXPECT_TRUE(u.ErrorList().Empty());
}

TEST(Stream, MemoReferenceWritesTheCursorAndQueuesTheText) {
  MemoryStream s;
  LxList pending;
  std::int32_t cursor = 1000;
  TUtils::WriteVarStringRef(s, "0123456789", cursor, pending);
  EXPECT_EQ(s.Bytes(), Bytes({0, 0, 3, 0xE8}));
  EXPECT_EQ(cursor, 1012);
  ASSERT_EQ(pending.Count(), 1);
  EXPECT_EQ(pending.Get(0).Name, "0123456789");
  EXPECT_EQ(pending.Get(0).ID, 10);
}

TEST(Stream, MemoRecordsReadAndBrokenOnesReportThePositionOfTheReference) {
  TUtils u;
  // Reference at 0 -> record at 4 of length 0; reference at 6 -> record at 10 of length 9 (past the
  // end).
  MemoryStream s(Bytes({0, 0, 0, 4, 0, 0, 0, 0, 0, 10, 0, 9, 'a', 'b'}));
  EXPECT_EQ(TUtils::ReadVarString(s, 0), "");
  EXPECT_TRUE(u.ErrorList().Empty());
  EXPECT_EQ(TUtils::ReadVarString(s, 6), "");
  EXPECT_EQ(LastError(u),
            "Stream error: length 14 bytes, variable-length string data requested at position 6");
  MemoryStream far(Bytes({0, 0, 0, 200, 0, 0}));
  EXPECT_EQ(TUtils::ReadVarString(far, 0), "");
  EXPECT_EQ(LastError(u),
            "Stream error: length 6 bytes, variable-length string length requested at position 0");
  MemoryStream ok(Bytes({0, 0, 0, 4, 0, 3, 'a', 0, 'c'}));
  EXPECT_EQ(TUtils::ReadVarString(ok, 0), "a");  // a NUL ends the text early
}

}  // namespace
}  // namespace kv
