#include "store/stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "store/utils.h"
#include "support/byte_list.h"
#include "support/project_builder.h"

namespace kv {
namespace {

using test::Bytes;

std::string LastError(const TUtils& u) {
  return u.ErrorList().Empty() ? std::string() : u.ErrorList().Get(u.ErrorList().Count() - 1).Name;
}

// A file is read whole and shown in place; writing makes the bytes the
// stream's own and leaves the file as it was; what is no regular file is
// refused.
TEST(Stream, FileReadsInPlaceAndCopiesItsBytesOnTheFirstWrite) {
  const std::string path = test::WriteTestFile("stream_read.bin", Bytes({1, 2, 3, 4, 5}));
  ASSERT_FALSE(path.empty());
  MemoryStream s;
  ASSERT_TRUE(s.LoadFromFile(path));
  EXPECT_TRUE(s.ShowsFile());
  EXPECT_EQ(s.Size(), 5);
  EXPECT_EQ(TUtils::ReadInt32(s, 1), 0x02030405);
  MemoryStream shared = s;  // a copy shows the same bytes
  EXPECT_EQ(TUtils::ReadInt16(shared, 3), 0x0405);
  s.Seek(4);
  s.Write("\x09\x08", 2);
  EXPECT_FALSE(s.ShowsFile());
  EXPECT_EQ(s.Bytes(), Bytes({1, 2, 3, 4, 9, 8}));
  EXPECT_EQ(shared.Bytes(), Bytes({1, 2, 3, 4, 5}));
  MemoryStream again;
  ASSERT_TRUE(again.LoadFromFile(path));
  EXPECT_EQ(again.TakeBytes(), Bytes({1, 2, 3, 4, 5}));  // the file is unchanged

  MemoryStream empty;
  EXPECT_TRUE(empty.LoadFromFile(test::WriteTestFile("stream_empty.bin", {})));
  EXPECT_EQ(empty.Size(), 0);
  EXPECT_FALSE(empty.LoadFromFile(test::TestFolder()));
  EXPECT_EQ(empty.Size(), 0);
  EXPECT_FALSE(empty.LoadFromFile("/nonexistent/stream.bin"));
}

// The bytes are the file as it was read: cutting the file short or
// rewriting it in place afterwards changes nothing, and reading past the
// new end of the file reads what was there. A stream loaded again reuses
// its memory, for a larger file as for a smaller one, but never under a
// copy that still shows the old file.
TEST(Stream, ALoadedFileKeepsItsBytesWhateverHappensToTheFile) {
  std::vector<std::uint8_t> large(3u << 20);  // a buffer of its own mapping
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<std::uint8_t>(i * 7);
  const std::string path = test::WriteTestFile("stream_cut.bin", large);
  ASSERT_FALSE(path.empty());
  MemoryStream s;
  ASSERT_TRUE(s.LoadFromFile(path));
  std::filesystem::resize_file(path, 10);
  EXPECT_EQ(s.Size(), static_cast<std::int64_t>(large.size()));
  EXPECT_EQ(s.Data()[large.size() - 1], large.back());
  EXPECT_EQ(s.Data()[1u << 21], large[1u << 21]);
  {
    std::fstream rewrite(path, std::ios::in | std::ios::out | std::ios::binary);
    rewrite.write("\xFF\xFF", 2);
  }
  EXPECT_EQ(s.Data()[0], large[0]);

  const MemoryStream shared = s;
  ASSERT_TRUE(s.LoadFromFile(path));  // the file, now 10 bytes
  EXPECT_EQ(s.Size(), 10);
  EXPECT_EQ(s.Data()[0], 0xFF);
  EXPECT_EQ(shared.Size(), static_cast<std::int64_t>(large.size()));
  EXPECT_EQ(shared.Data()[0], large[0]);
  EXPECT_EQ(shared.Data()[large.size() - 1], large.back());

  const std::string again = test::WriteTestFile("stream_cut.bin", large);
  s.Clear();
  EXPECT_EQ(s.Size(), 0);
  ASSERT_TRUE(s.LoadFromFile(again));
  EXPECT_TRUE(std::equal(large.begin(), large.end(), s.Data()));
  ASSERT_TRUE(s.LoadFromFile(test::WriteTestFile("stream_cut.bin", Bytes({4, 5, 6}))));
  EXPECT_EQ(s.TakeBytes(), Bytes({4, 5, 6}));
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

// A fill writes what a write of as many equal bytes writes, wherever the
// position is: at the end, inside the bytes, across the end, beyond it (a
// gap of zeros), and in a stream that still shows a file.
TEST(Stream, FillWritesWhatAWriteOfTheSameBytesWrites) {
  const std::string path = test::WriteTestFile("stream_fill.bin", Bytes({1, 2, 3, 4}));
  ASSERT_FALSE(path.empty());
  struct Case {
    std::int64_t at;
    std::size_t count;
    bool shown;
  };
  for (const Case c : {Case{4, 3, false}, Case{1, 2, false}, Case{3, 3, false}, Case{6, 2, false},
                       Case{2, 0, false}, Case{7, 0, false}, Case{2, 5, true}, Case{0, 0, true}}) {
    SCOPED_TRACE(testing::Message() << "at " << c.at << ", " << c.count << " bytes");
    MemoryStream filled, written;
    if (c.shown) {
      ASSERT_TRUE(filled.LoadFromFile(path));
      ASSERT_TRUE(written.LoadFromFile(path));
    } else {
      filled.Write("\x01\x02\x03\x04", 4);
      written.Write("\x01\x02\x03\x04", 4);
    }
    filled.Seek(c.at);
    written.Seek(c.at);
    filled.WriteFill(' ', c.count);
    written.Write(std::string(c.count, ' ').data(), c.count);
    EXPECT_EQ(filled.Position(), written.Position());
    EXPECT_EQ(filled.Bytes(), written.Bytes());
  }
  MemoryStream again;
  ASSERT_TRUE(again.LoadFromFile(path));
  EXPECT_EQ(again.TakeBytes(), Bytes({1, 2, 3, 4}));  // the file is unchanged
}

TEST(Stream, MemoReferenceWritesTheCursorAndQueuesTheText) {
  LxList pending;
  std::int32_t cursor = 1000;
  std::uint8_t reference[4] = {};
  TUtils::PutVarStringRef(reference, "0123456789", cursor, pending);
  EXPECT_EQ(std::vector<std::uint8_t>(reference, reference + 4), Bytes({0, 0, 3, 0xE8}));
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
