/*
 * Checks how a resource pack's bytes are parsed into a version, a media list and a table of
 * numbered file entries, and how PackFile reads the same index from disk. PackBuilder writes the
 * byte layouts, and its override calls plant bad counts, offsets and lengths. Each case then
 * compares the entries kept, IndexComplete and the error lines. The PackFile cases compare the
 * index read from a file against a ResourcePack built from the same bytes. They also check that
 * reading stops at the index's extent and that entry reads stay inside the file.
 */
#include "store/resource_pack.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/byte_list.h"
#include "support/pack_builder.h"

namespace kv {
namespace {

using test::PackBuilder;

using test::Bytes;

// The media type's low byte picks the extension: 3 gives ".wav", 0x104 gives ".avi" because its
// low byte is 4, and 9 gives an empty string.
TEST(ResourcePack, ReadsVersionMediaAndFileEntriesInFileOrder) {
  const auto bytes = PackBuilder()
                         .Version(7)
                         .AddMedia(5, 3)
                         .AddMedia(6, 0x104)  // the low byte decides: video
                         .AddFile("12.bmp", Bytes({1, 2, 3}))
                         .AddFile("3.kfm", Bytes({9}))
                         .AddFile("4.txt", {})
                         .Build();
  // Built from the whole byte vector, so every count and offset can be checked against its size.
  const ResourcePack pack(bytes);
  EXPECT_EQ(pack.Version(), 7);
  EXPECT_TRUE(pack.IndexComplete());
  EXPECT_TRUE(pack.Errors().empty());
  ASSERT_EQ(pack.Media().size(), 2u);
  EXPECT_EQ(pack.Media()[1].id, 6);
  EXPECT_EQ(MediaExtensionOf(pack.Media()[0].type), ".wav");
  EXPECT_EQ(MediaExtensionOf(pack.Media()[1].type), ".avi");
  EXPECT_EQ(MediaExtensionOf(9), "");
  ASSERT_EQ(pack.Files().size(), 3u);
  // With m = 2 the file count sits at 40 and the first key at 44.
  EXPECT_EQ(PackBuilder::FileCountOffset(2), 40);
  // Each file entry takes 12 bytes, so entry 1 starts at 44 + 12 = 56.
  EXPECT_EQ(PackBuilder::FileEntryOffset(2, 1), 56);
  // Counts and keys are stored with their low byte last: the count 3 lands in byte 43 and the key
  // 12 in byte 47.
  EXPECT_EQ(bytes[43], 3);
  EXPECT_EQ(bytes[47], 12);
  // A ".kfm" name negates its key, so "3.kfm" is stored under -3.
  EXPECT_EQ(pack.Files()[1].key, -3);
  const PackFileEntry* entry = pack.Find(12);
  ASSERT_NE(entry, nullptr);
  // Entry data follows the three 12-byte entries, so "12.bmp"'s three bytes start at 44 + 36 = 80.
  EXPECT_EQ(entry->offset, 44 + 3 * 12);
  EXPECT_EQ(entry->length, 3);
  // An empty file still gets an entry, with length 0.
  EXPECT_EQ(pack.Find(4)->length, 0);
  EXPECT_EQ(pack.Find(99), nullptr);
}

// The key is the signed decimal before the first dot of the last path part, with either slash kind
// as a separator. ".kfm", matched in lower case only, negates it. A value that leaves 32 bits,
// before or after negation, gives no key: -2147483648 negated overflows.
TEST(ResourcePack, KeysOfFileNames) {
  const struct {
    const char* name;
    std::optional<std::int32_t> key;
  } cases[] = {
      {"12.bmp", 12},
      {"12.kfm", -12},
      {"12.KFM", 12},  // exactly ".kfm"
      {"7.tar.kfm", -7},
      {"12", std::nullopt},
      {"x12.bmp", std::nullopt},
      {".bmp", std::nullopt},
      {"-5.bmp", -5},
      {"+5.bmp", 5},
      {"2147483647.bmp", 2147483647},
      {"2147483648.bmp", std::nullopt},
      {"-2147483648.kfm", std::nullopt},
      {"99999999999.bmp", std::nullopt},
      {"1 .bmp", std::nullopt},
      // Resolved paths: only the file-name part counts.
      {"c:\\my.dir\\bmp\\12.bmp", 12},
      {"/home/u/1.0/bmp/3.bmp", 3},
      {"bmp\\x.bmp", std::nullopt},
  };
  // The name is streamed with each failure so a failing case names itself.
  for (const auto& c : cases) EXPECT_EQ(PackKeyOf(c.name), c.key) << c.name;
}

TEST(ResourcePack, ShortPacksHaveVersionZeroAndNoEntries) {
  // Sizes 0, 4 and 19 are all too short to reach the version, so even 0xFF bytes read as version 0
  // with no entries.
  for (std::size_t size : {0u, 4u, 19u}) {
    const ResourcePack pack(std::vector<std::uint8_t>(size, 0xFF));
    EXPECT_EQ(pack.Version(), 0) << size;
    EXPECT_FALSE(pack.IndexComplete()) << size;
    EXPECT_TRUE(pack.Files().empty());
  }
  // Version present, counts missing: version read, still no complete index.
  auto bytes = PackBuilder().Version(3).Build();
  // 22 bytes hold the version but stop before the counts, so the index cannot be complete.
  bytes.resize(22);
  const ResourcePack cut(bytes);
  EXPECT_EQ(cut.Version(), 3);
  EXPECT_FALSE(cut.IndexComplete());
}

// Every count, offset and length is checked against the pack's size; what
// does not fit is left out with an error line.
TEST(ResourcePack, RejectsCountsOffsetsAndLengthsOutsideThePack) {
  // Every entry the builder writes is 4 bytes long, and the loop checks that length on each entry
  // kept.
  const auto good = Bytes({1, 2, 3, 4});
  const struct {
    const char* what;
    PackBuilder builder;
    // The number of entries that survive the checks; complete says whether the counts and entry
    // table themselves fit.
    std::size_t files;
    bool complete;
  } cases[] = {
      {"huge media count", PackBuilder().AddFile("1.bmp", good).MediaCountOverride(0x7FFFFFF0), 0,
       false},
      {"negative media count", PackBuilder().AddFile("1.bmp", good).MediaCountOverride(-1), 0,
       false},
      {"huge file count", PackBuilder().AddFile("1.bmp", good).FileCountOverride(1000000), 1,
       false},
      {"negative file count", PackBuilder().AddFile("1.bmp", good).FileCountOverride(-2), 0, false},
      {"offset past the end",
       PackBuilder()
           .AddFile("1.bmp", good)
           .AddFile("2.bmp", good)
           .EntryOverride(0, 100000, std::nullopt),
       1, true},
      {"length past the end",
       PackBuilder().AddFile("1.bmp", good).EntryOverride(0, std::nullopt, 5), 0, true},
      {"negative offset", PackBuilder().AddFile("1.bmp", good).EntryOverride(0, -1, std::nullopt),
       0, true},
      {"negative length", PackBuilder().AddFile("1.bmp", good).EntryOverride(0, std::nullopt, -4),
       0, true},
      {"offset + length overflows 32 bits",
       PackBuilder().AddFile("1.bmp", good).EntryOverride(0, 0x7FFFFFFF, 0x7FFFFFFF), 0, true},
  };
  // A huge file count keeps the one entry that fits but leaves the index incomplete. A bad offset
  // or length drops only that entry: with two files, one survives and the index stays complete.
  for (const auto& c : cases) {
    const ResourcePack pack(c.builder.Build());
    EXPECT_EQ(pack.Files().size(), c.files) << c.what;
    EXPECT_EQ(pack.IndexComplete(), c.complete) << c.what;
    EXPECT_FALSE(pack.Errors().empty()) << c.what;
    for (const PackFileEntry& e : pack.Files()) EXPECT_EQ(e.length, 4) << c.what;
  }
}

// A pack file's index is read in steps from the head of the file; it reads
// as the same index as the whole pack's bytes do, and no further.
TEST(PackFile, ReadsTheIndexOfTheFileAsTheWholeBytesReadIt) {
  test::ScratchFolder dir;
  const auto good = Bytes({1, 2, 3, 4});
  auto cut = PackBuilder().AddMedia(5, 3).AddFile("1.bmp", good).Build();
  // Cut at 30 bytes, the pack ends inside its media list.
  cut.resize(30);
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"version only", std::vector<std::uint8_t>(22, 0)},
      {"media and files", PackBuilder()
                              .Version(3)
                              .AddMedia(5, 3)
                              .AddMedia(6, 4)
                              .AddFile("12.bmp", good)
                              .AddFile("2.kfm", good)
                              .Build()},
      {"cut in the media list", cut},
      {"file count past the end",
       PackBuilder().AddFile("1.bmp", good).FileCountOverride(9).Build()},
      {"media count past the end",
       PackBuilder().AddFile("1.bmp", good).MediaCountOverride(0x7FFFFFF0).Build()},
      {"entry outside",
       PackBuilder().AddFile("1.bmp", good).EntryOverride(0, 1000, std::nullopt).Build()},
  };
  // Each case rewrites the same path, so each open sees only that case's bytes.
  for (const auto& c : cases) {
    const std::string path = dir.Path() + "p.kvp";
    test::PutFile(path, c.bytes);
    PackFile file;
    ASSERT_TRUE(file.Open(path)) << c.what;
    const ResourcePack whole(c.bytes);
    const ResourcePack& read = file.Index();
    EXPECT_EQ(read.Version(), whole.Version()) << c.what;
    EXPECT_EQ(read.IndexComplete(), whole.IndexComplete()) << c.what;
    EXPECT_EQ(read.Errors(), whole.Errors()) << c.what;
    EXPECT_EQ(read.Media().size(), whole.Media().size()) << c.what;
    EXPECT_EQ(read.Table().size(), whole.Table().size()) << c.what;
    EXPECT_EQ(read.Files().size(), whole.Files().size()) << c.what;
    // BytesRead equals IndexExtent, so building the index reads no entry data.
    EXPECT_EQ(file.BytesRead(), static_cast<std::uint64_t>(whole.IndexExtent())) << c.what;
    EXPECT_EQ(file.Size(), static_cast<std::int64_t>(c.bytes.size())) << c.what;
  }
}

TEST(PackFile, ReadsEntriesOnlyInsideThePackAndOpensOnlyRegularFiles) {
  test::ScratchFolder dir;
  const std::string path =
      PackBuilder().AddFile("1.txt", Bytes({7, 8, 9})).WriteTo(dir.Path(), "1.kvp");
  PackFile file;
  ASSERT_TRUE(file.Open(path));
  std::vector<std::uint8_t> bytes;
  // The offset comes from the index, so this reads back "1.txt"'s three bytes.
  ASSERT_TRUE(file.ReadAt(file.Index().Files()[0].offset, 3, bytes));
  EXPECT_EQ(bytes, Bytes({7, 8, 9}));
  // Each range starts before the pack, has a negative length, starts at or runs past the end, or
  // overflows when offset and length are added (INT64_MAX + 2).
  for (const auto& [offset, length] : {std::pair<std::int64_t, std::int64_t>{-1, 1},
                                       {0, -1},
                                       {file.Size(), 1},
                                       {1, file.Size()},
                                       {INT64_MAX, 2}}) {
    EXPECT_FALSE(file.ReadAt(offset, length, bytes)) << offset << " " << length;
  }
  // A folder and a pipe are not packs; the pipe, having no writer, would
  // block an open that waits for one.
  const std::string fifo = dir.Path() + "2.kvp";
  // The pipe is created with owner read and write only; no process ever opens it for writing.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  PackFile other;
  EXPECT_FALSE(other.Open(fifo));
  EXPECT_FALSE(other.Open(dir.Path()));
  EXPECT_FALSE(other.Open(dir.Path() + "absent.kvp"));
  // The earlier pack's index stays in place, still holding its one entry.
  EXPECT_FALSE(file.Open(fifo));  // a failed open keeps the pack it had
  EXPECT_EQ(file.Index().Files().size(), 1u);
}

// A count near what a large file could hold is read no further than the
// entries a pack may hold; the file is sparse, so only the index is real.
TEST(PackFile, AFileCountPastTheMostAPackHoldsIsCut) {
  test::ScratchFolder dir;
  const std::int64_t over = ResourcePack::kMaxEntries + 1;
  const std::string path =
      PackBuilder().FileCountOverride(static_cast<std::int32_t>(over)).WriteTo(dir.Path(), "1.kvp");
  // With no media the entry table starts at byte 28, so this size gives room for every claimed
  // 12-byte entry. Only the index is written; the rest stays sparse.
  std::filesystem::resize_file(path, static_cast<std::uintmax_t>(28 + 12 * over));
  PackFile file;
  ASSERT_TRUE(file.Open(path));
  EXPECT_FALSE(file.Index().IndexComplete());
  // The table stops at kMaxEntries entries, and BytesRead shows no byte past them is read.
  EXPECT_EQ(file.Index().Table().size(), static_cast<std::size_t>(ResourcePack::kMaxEntries));
  EXPECT_EQ(file.BytesRead(), static_cast<std::uint64_t>(28 + 12 * ResourcePack::kMaxEntries));
  ASSERT_FALSE(file.Index().IndexErrors().empty());
  // The line names both the claimed count and the limit, here 1048577 and 1048576.
  EXPECT_EQ(file.Index().IndexErrors()[0],
            "file count 1048577 is more than the 1048576 entries a pack may hold");
}

}  // namespace
}  // namespace kv
