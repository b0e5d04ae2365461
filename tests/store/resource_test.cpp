#include "store/resource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/picture.h"
#include "platform/os/file_system.h"
#include "platform/ui/cursor.h"
#include "store/packed_file.h"
#include "store/paths.h"
#include "store/resource_fetch.h"
#include "store/utils.h"
#include "support/bmp_maker.h"
#include "support/box_recorder.h"
#include "support/byte_list.h"
#include "support/pack_builder.h"
#include "support/project_builder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using test::PackBuilder;
using test::Row;

// A one-image 32-bit .cur file of w x h pixels.
std::vector<std::uint8_t> CursorFile(int w, int h) {
  std::vector<std::uint8_t> b;
  auto u16 = [&b](int v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  auto u32 = [&](std::uint32_t v) {
    u16(static_cast<int>(v & 0xFFFF));
    u16(static_cast<int>(v >> 16));
  };
  const std::uint32_t mask_stride = static_cast<std::uint32_t>(((w + 31) / 32) * 4);
  const std::uint32_t image =
      40 + static_cast<std::uint32_t>(w * h * 4) + mask_stride * static_cast<std::uint32_t>(h);
  u16(0);
  u16(2);
  u16(1);  // directory: cursor, one image
  b.push_back(static_cast<std::uint8_t>(w));
  b.push_back(static_cast<std::uint8_t>(h));
  b.push_back(0);
  b.push_back(0);
  u16(1);
  u16(2);
  u32(image);
  u32(22);  // entry, hot spot (1, 2)
  u32(40);
  u32(static_cast<std::uint32_t>(w));
  u32(static_cast<std::uint32_t>(2 * h));
  u16(1);
  u16(32);
  for (int i = 0; i < 6; ++i) u32(0);
  for (int i = 0; i < w * h; ++i) u32(0xFF00FF00u);
  for (std::uint32_t i = 0; i < mask_stride * static_cast<std::uint32_t>(h); ++i) b.push_back(0);
  return b;
}

// Records what is asked of it and hands the request on.
class RecordingFetcher : public ResourceFetcher {
 public:
  explicit RecordingFetcher(ResourceFetcher& inner) : inner_(inner) {}
  bool Fetch(const FetchRequest& request) override {
    requests.push_back(request);
    return inner_.Fetch(request);
  }
  std::vector<FetchRequest> requests;

 private:
  ResourceFetcher& inner_;
};

class ResourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // data09: two bitmaps, a text file, three cursors (the middle one missing).
    TxResourceHelper helper;
    const auto bytes =
        test::ProjectBuilder()
            .AddTable(
                "data09", helper.Fields(),
                {Row{3, "cur a", 8, "cur\\a.cur", true}, Row{5, "cur b", 8, "nothing.cur", true},
                 Row{9, "cur c", 8, "cur\\c.cur", true}, Row{12, "pic", 1, "pics\\12.bmp", true},
                 Row{13, "text", 5, "..\\..\\etc\\passwd", true},
                 Row{14, "abs", 5, "c:\\windows\\x.txt", true},
                 Row{15, "gone", 5, "gone.txt", true}, Row{16, "odd", 0, "", false}})
            .Build();
    ASSERT_FALSE(bytes.empty());
    ASSERT_EQ(db_.LoadPackedBytes(bytes, "p.kvq"), "");
    project_ = dir_.Path() + "proj/";
    saved_ = dir_.Path() + "saved/";
    fs::create_directories(project_);
    fs::create_directories(saved_);
  }

  ResourceContext Context(bool packed = true) const {
    ResourceContext c;
    c.project_path = project_;
    c.project_path_hd = saved_;
    c.source_folder = project_;
    c.local_folder = project_;
    c.version = 4;
    c.packed = packed;
    return c;
  }

  test::ScratchFolder dir_;
  TUtils utils_;
  test::BoxRecorder boxes_{utils_};
  TxDb db_;
  std::string project_;
  std::string saved_;
};

TEST_F(ResourceTest, PackedPathsPreferTheSavedStateFolder) {
  TxResource res(Context());
  EXPECT_EQ(res.ResolvePath(12, false), project_ + "bmp\\12.bmp");
  EXPECT_EQ(res.ResolvePath(12, true), saved_ + "bmp\\12.bmp");
  test::PutFile(saved_ + "bmp/12.bmp", test::BytesOfText("x"));
  EXPECT_EQ(res.ResolvePath(12, false), saved_ + "bmp\\12.bmp");
  EXPECT_EQ(res.ResolvePath(13, false), project_ + "txt\\13.txt");
  EXPECT_EQ(res.ResolvePath(77, false), "");  // no row
  // No extension for the file type: "\<ID>.", as it is.
  EXPECT_EQ(res.ResolvePath(16, true), "\\16.");
  EXPECT_EQ(res.ResolvePath(16, false), "\\16.");
  EXPECT_TRUE(boxes_.boxes.empty());
  EXPECT_EQ(utils_.ErrorList().Count(), 0);
}

TEST_F(ResourceTest, StoredPathsReportAMissingFileOncePerID) {
  TxResource res(Context(false));
  test::PutFile(project_ + "pics/12.bmp", test::BytesOfText("x"));
  EXPECT_EQ(res.ResolvePath(12, false), project_ + "pics\\12.bmp");
  EXPECT_EQ(res.ResolvePath(15, false), "");
  EXPECT_EQ(res.ResolvePath(15, false), "");
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].first, "Missing File");
  EXPECT_EQ(boxes_.boxes[0].second, "Can't find file " + project_ + "gone.txt");
  EXPECT_TRUE(res.IsMissing(15));
  EXPECT_FALSE(res.IsMissing(12));
  EXPECT_EQ(res.ResolvePath(15, true), "");  // once missing, always empty
}

// A path that climbs out or is absolute is refused, then reported as a file
// that cannot be found: once, with the path as the project gives it.
TEST_F(ResourceTest, StoredPathsCannotClimbOutOfTheirFolder) {
  TxResource res(Context(false));
  for (std::int32_t id : {13, 14}) {
    EXPECT_EQ(res.ResolvePath(id, false), "") << id;
    EXPECT_EQ(res.ResolvePath(id, true), "") << id;
    EXPECT_TRUE(res.IsMissing(id)) << id;
  }
  const std::vector<std::pair<std::string, std::string>> missing = {
      {"Missing File", "Can't find file " + project_ + "../../etc/passwd"},
      {"Missing File", "Can't find file /windows/x.txt"}};
  EXPECT_EQ(boxes_.boxes, missing);
  EXPECT_EQ(utils_.ErrorList().Count(), 2);  // one line per ID, not per call
  // Refused for writing: no path and no box.
  TxResource writer(Context(false));
  EXPECT_EQ(writer.ResolvePath(13, true), "");
  EXPECT_EQ(boxes_.boxes.size(), 2u);
  EXPECT_EQ(res.MakeAbsolute("a\\..\\..\\x", true), "");
  EXPECT_EQ(res.MakeAbsolute("a\\..\\x", true), saved_ + "x");
}

TEST_F(ResourceTest, ExtractFromPackFindsEntriesByKey) {
  TxResource res(Context());
  res.LoadPackBytes(PackBuilder()
                        .AddFile("12.bmp", test::BytesOfText("picture"))
                        .AddFile("12.kfm", test::BytesOfText("metrics"))
                        .AddFile("4.txt", {})
                        .Build());
  const struct {
    const char* name;
    const char* bytes;  // nullptr: not found
  } cases[] = {
      {"12.bmp", "picture"}, {"12.kfm", "metrics"}, {"12.txt", "picture"},  // the key alone decides
      {"4.txt", ""},         {"5.bmp", nullptr},    {"a12.bmp", nullptr},  {"12", nullptr},
  };
  for (const auto& c : cases) {
    MemoryStream target;
    target.Write("<", 1);
    const bool found = res.ExtractFromPack(c.name, target);
    EXPECT_EQ(found, c.bytes != nullptr) << c.name;
    if (c.bytes == nullptr) continue;
    const std::string got(reinterpret_cast<const char*>(target.Data()),
                          static_cast<std::size_t>(target.Size()));
    EXPECT_EQ(got, std::string("<") + c.bytes) << c.name;
  }
}

TEST_F(ResourceTest, ABadEntryIsAbsentAndReported) {
  PackBuilder()
      .Version(4)
      .AddFile("1.txt", test::BytesOfText("ok"))
      .AddFile("2.txt", test::BytesOfText("bad"))
      .AddFile("2.bmp", test::BytesOfText("later"))
      .EntryOverride(1, 0x7FFFFFF0, 16)
      .WriteTo(project_, "5.kvp");
  TxResource res(Context());
  ASSERT_TRUE(res.LoadPagePack(5));
  MemoryStream s;
  EXPECT_TRUE(res.ExtractFromPack("1.txt", s));
  // The bad entry is skipped; a later good entry with its key is found instead.
  MemoryStream later;
  ASSERT_TRUE(res.ExtractFromPack("2.txt", later));
  EXPECT_EQ(later.Size(), 5);
  ASSERT_EQ(utils_.ErrorList().Count(), 1);
  EXPECT_NE(utils_.ErrorList()[0].Name.find("Pack 5.kvp: entry 2 offset=2147483632"),
            std::string::npos);
}

TEST_F(ResourceTest, LoadsStreamsAndStringsFromThePackOrTheFile) {
  TxResource shell(Context());
  shell.LoadPackBytes(
      PackBuilder()
          .AddFile("7.txt", test::BytesOfText("one\r\ntwo\nthree\rfour\r\n\r\nlast"))
          .Build());
  std::vector<std::string> lines;
  ASSERT_TRUE(shell.LoadStrings(lines, "7.txt"));
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three", "four", "", "last"}));
  MemoryStream stream;
  EXPECT_TRUE(shell.LoadStream("7.txt", stream));
  EXPECT_EQ(stream.Size(), 27);
  EXPECT_EQ(stream.Position(), 0);
  // Under the player shell no file is tried.
  test::PutFile(project_ + "8.txt", test::BytesOfText("file"));
  EXPECT_FALSE(shell.LoadStream(project_ + "8.txt", stream));

  ResourceContext c = Context();
  c.run_by_shell = false;
  TxResource direct(c);
  ASSERT_TRUE(direct.LoadStrings(lines, "  " + project_ + "8.txt "));
  EXPECT_EQ(lines, (std::vector<std::string>{"file"}));
  EXPECT_FALSE(direct.LoadStream(project_ + "absent.txt", stream));
}

TEST_F(ResourceTest, LoadBitmapDecodesThePackEntry) {
  gfx::Bitmap source(3, 2, 0x00102030);
  source.setPixel(2, 1, 0x00FF0000);
  TxResource res(Context());
  res.LoadPackBytes(PackBuilder()
                        .AddFile("12.bmp", test::makeBmp(source))
                        .AddFile("13.bmp", test::BytesOfText("BMnot"))
                        .Build());
  gfx::Picture picture;
  ASSERT_TRUE(res.LoadBitmap(picture, "12.bmp"));
  ASSERT_NE(picture.bitmap(), nullptr);
  EXPECT_EQ(picture.width(), 3);
  EXPECT_EQ(picture.bitmap()->pixel(2, 1), 0x00FF0000u);
  EXPECT_FALSE(res.LoadBitmap(picture, "13.bmp"));  // a broken entry
  EXPECT_FALSE(picture.hasGraphic());
  EXPECT_FALSE(res.LoadBitmap(picture, "14.bmp"));  // no entry
}

TEST_F(ResourceTest, LocalPagePackLoadsAndAFailedLoadKeepsTheOldPack) {
  TxResource res(Context());
  PackBuilder()
      .Version(4)
      .AddFile("1.txt", test::BytesOfText("page one"))
      .WriteTo(project_, "1.kvp");
  ASSERT_TRUE(res.LoadPagePack(1));
  MemoryStream s;
  EXPECT_TRUE(res.ExtractFromPack("1.txt", s));

  EXPECT_FALSE(res.LoadPagePack(2));  // no such pack
  // A local pack of another version is still used: only remote packs are fetched again.
  PackBuilder().Version(9).AddFile("3.txt", test::BytesOfText("three")).WriteTo(project_, "3.kvp");
  EXPECT_TRUE(res.LoadPagePack(3));
  EXPECT_TRUE(res.ExtractFromPack("3.txt", s));
  EXPECT_FALSE(res.ExtractFromPack("1.txt", s));
}

// A pack file grown to 1,900 MiB (sparse: only its index and its last
// entry are written) is read only as far as its index when it is loaded,
// and then only the entries asked for.
TEST_F(ResourceTest, ALargePackIsReadOnlyAsFarAsItsIndexAndTheEntriesAskedFor) {
  constexpr std::int64_t kSize = std::int64_t{1900} << 20;
  const std::vector<std::uint8_t> tail = test::BytesOfText("the last entry");
  const std::string path =
      PackBuilder()
          .Version(4)
          .AddFile("1.txt", test::BytesOfText("first"))
          .AddFile("2.txt", tail)
          .EntryOverride(1, static_cast<std::int32_t>(kSize - std::int64_t(tail.size())),
                         std::nullopt)
          .WriteTo(project_, "6.kvp");
  fs::resize_file(path, static_cast<std::uintmax_t>(kSize));
  {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(kSize - std::int64_t(tail.size()));
    f.write(reinterpret_cast<const char*>(tail.data()), std::streamsize(tail.size()));
    ASSERT_TRUE(f.good());
  }
  const std::uint64_t index = 28 + 2 * 12;

  TxResource res(Context());
  EXPECT_TRUE(res.CachedPackOk(path));
  ASSERT_TRUE(res.LoadPagePack(6));
  EXPECT_EQ(res.LoadedPackBytesRead(), index);
  ASSERT_EQ(res.LoadedPackIndex().Files().size(), 2u);
  MemoryStream last;
  ASSERT_TRUE(res.ExtractFromPack("2.txt", last));
  EXPECT_EQ(std::vector<std::uint8_t>(last.Data(), last.Data() + last.Size()), tail);
  EXPECT_EQ(res.LoadedPackBytesRead(), index + tail.size());
  std::vector<std::string> lines;
  ASSERT_TRUE(res.LoadStrings(lines, "1.txt"));
  EXPECT_EQ(lines, std::vector<std::string>{"first"});
  EXPECT_EQ(res.LoadedPackBytesRead(), index + tail.size() + 5);
  EXPECT_EQ(utils_.ErrorList().Count(), 0);
}

// The loaded pack stays the file that was opened: one fetched over it is
// read at the next load, and one cut short in place fails the entries it
// no longer holds with a line, not with bytes of another pack.
TEST_F(ResourceTest, TheLoadedPackIsTheFileThatWasOpened) {
  TxResource res(Context());
  const auto first = PackBuilder()
                         .Version(4)
                         .AddFile("1.txt", test::BytesOfText("old one"))
                         .AddFile("2.txt", test::BytesOfText("old two"))
                         .Build();
  test::PutFile(project_ + "1.kvp", first);
  ASSERT_TRUE(res.LoadPagePack(1));
  // Replaced through a rename, as a fetch writes it.
  const auto fetched = PackBuilder().Version(4).AddFile("1.txt", test::BytesOfText("new")).Build();
  ASSERT_TRUE(os::ReplaceFile(project_ + "1.kvp", fetched.data(), fetched.size()));
  std::vector<std::string> lines;
  ASSERT_TRUE(res.LoadStrings(lines, "1.txt"));
  EXPECT_EQ(lines, std::vector<std::string>{"old one"});

  test::PutFile(project_ + "2.kvp", first);
  ASSERT_TRUE(res.LoadPagePack(2));
  fs::resize_file(project_ + "2.kvp", first.size() - 3);  // cuts "old two"
  ASSERT_TRUE(res.LoadStrings(lines, "1.txt"));
  EXPECT_FALSE(res.LoadStrings(lines, "2.txt"));
  ASSERT_EQ(utils_.ErrorList().Count(), 1);
  EXPECT_NE(utils_.ErrorList()[0].Name.find("entry 2 offset="), std::string::npos)
      << utils_.ErrorList()[0].Name;
}

class RemoteResourceTest : public ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    origin_ = dir_.Path() + "origin/";
    fs::create_directories(origin_);
  }
  ResourceContext Remote() const {
    ResourceContext c = Context();
    c.source_folder = "HTTP://example.org/proj/";  // any letter case counts as remote
    return c;
  }
  std::string origin_;
  LocalFolderFetcher copier_{dir_.Path() + "origin/"};
  RecordingFetcher fetcher_{copier_};
};

TEST_F(RemoteResourceTest, StaleOrMissingPacksAreFetchedWithTheirMedia) {
  PackBuilder()
      .Version(4)
      .AddMedia(5, 3)
      .AddMedia(6, 4)
      .AddMedia(8, 1)
      .AddFile("2.txt", test::BytesOfText("new"))
      .WriteTo(origin_, "2.kvp");
  test::PutFile(origin_ + "wav/5.wav", test::BytesOfText("sound"));
  test::PutFile(origin_ + "avi/6.avi", test::BytesOfText("video"));
  PackBuilder()
      .Version(3)
      .AddFile("2.txt", test::BytesOfText("old"))
      .WriteTo(project_, "2.kvp");  // stale copy

  TxResource res(Remote());
  res.SetFetcher(&fetcher_);
  ASSERT_TRUE(res.LoadPagePack(2));
  MemoryStream s;
  ASSERT_TRUE(res.ExtractFromPack("2.txt", s));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.Data()), 3), "new");
  EXPECT_TRUE(os::FileExists(project_ + "wav\\5.wav"));
  EXPECT_TRUE(os::FileExists(project_ + "avi\\6.avi"));
  ASSERT_EQ(fetcher_.requests.size(), 3u);
  EXPECT_EQ(fetcher_.requests[0].caption, "Downloading  ...");
  EXPECT_EQ(fetcher_.requests[0].file_name, "2.kvp");
  EXPECT_EQ(fetcher_.requests[1].caption, "Downloading audio ...");
  EXPECT_EQ(fetcher_.requests[1].subfolder, "wav/");
  EXPECT_EQ(fetcher_.requests[2].caption, "Downloading video ...");
  EXPECT_EQ(fetcher_.requests[2].file_name, "6.avi");

  LxList media;
  res.ReadMediaList(media);
  ASSERT_EQ(media.Count(), 3);
  EXPECT_EQ(media[0].Name, ".wav");
  EXPECT_EQ(media[2].Name, "");

  // Now cached, with its media: nothing is fetched again.
  fetcher_.requests.clear();
  ASSERT_TRUE(res.LoadPagePack(2));
  EXPECT_TRUE(fetcher_.requests.empty());
}

TEST_F(RemoteResourceTest, AFailedFetchKeepsTheShownPagesPack) {
  PackBuilder().Version(4).AddFile("1.txt", test::BytesOfText("one")).WriteTo(project_, "1.kvp");
  PackBuilder()
      .Version(4)
      .AddMedia(7, 3)
      .AddMedia(8, 3)
      .AddFile("2.txt", test::BytesOfText("two"))
      .WriteTo(origin_, "2.kvp");
  TxResource res(Remote());
  res.SetFetcher(&fetcher_);
  ASSERT_TRUE(res.LoadPagePack(1));

  EXPECT_FALSE(res.LoadPagePack(2));        // 7.wav is not at the origin
  ASSERT_EQ(fetcher_.requests.size(), 2u);  // the pack, then the first media file only
  MemoryStream s;
  EXPECT_TRUE(res.ExtractFromPack("1.txt", s));
  EXPECT_FALSE(res.ExtractFromPack("2.txt", s));

  EXPECT_FALSE(res.LoadPagePack(3));  // no pack at the origin
  TxResource unfetched(Remote());     // no fetcher at all
  EXPECT_FALSE(unfetched.LoadPagePack(3));
  EXPECT_TRUE(res.ExtractFromPack("1.txt", s));
}

// A media file noted as damaged is removed at the release only when it is
// a fetched copy: a remote source's file in the local folder's "wav\" or
// "avi\". The project's own files, and others, stay.
TEST_F(RemoteResourceTest, OnlyFetchedMediaNotedAsDamagedAreDropped) {
  const struct {
    const char* what;
    bool remote;
    const char* file;  // under the local folder
    bool dropped;
  } cases[] = {
      {"a fetched sound", true, "wav/7.wav", true},
      {"a fetched video", true, "avi/8.avi", true},
      {"a file beside the packs", true, "7.wav", false},
      {"another subfolder", true, "bmp/7.wav", false},
      {"the project's own sound", false, "wav/7.wav", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::PutFile(project_ + c.file, test::BytesOfText("cut"));
    TxResource res(c.remote ? Remote() : Context());
    // A clip's path has one separator throughout; the local folder need not.
    res.NoteDamagedMedia(UrlToPath(project_ + c.file));
    EXPECT_TRUE(fs::exists(project_ + c.file));  // not before the release
    res.DropDamagedMedia();
    EXPECT_EQ(fs::exists(project_ + c.file), !c.dropped);
    std::error_code ec;
    fs::remove(project_ + c.file, ec);
  }
}

TEST_F(ResourceTest, CachedPackNeedsItsWholeIndexEveryEntryAndTheProjectVersion) {
  ResourceContext c = Context();
  c.version = 0;
  TxResource res(c);
  const auto whole = PackBuilder().Version(0).AddFile("1.txt", test::BytesOfText("abc")).Build();
  test::PutFile(project_ + "whole.kvp", whole);
  test::PutFile(project_ + "short.kvp",
                std::vector<std::uint8_t>(10, 0));  // reads version 0 but holds no tables
  auto cut = whole;
  cut.resize(30);
  test::PutFile(project_ + "cut.kvp", cut);
  // Cut after its index: the index is whole, its entry is not.
  auto entry_cut = whole;
  entry_cut.pop_back();
  test::PutFile(project_ + "entry_cut.kvp", entry_cut);
  test::PutFile(project_ + "entry_outside.kvp", PackBuilder()
                                                    .AddFile("1.txt", test::BytesOfText("abc"))
                                                    .AddFile("2.txt", test::BytesOfText("def"))
                                                    .EntryOverride(0, 1 << 20, std::nullopt)
                                                    .Build());
  EXPECT_TRUE(res.CachedPackOk(project_ + "whole.kvp"));
  EXPECT_FALSE(res.CachedPackOk(project_ + "short.kvp"));
  EXPECT_FALSE(res.CachedPackOk(project_ + "cut.kvp"));
  EXPECT_FALSE(res.CachedPackOk(project_ + "entry_cut.kvp"));
  EXPECT_FALSE(res.CachedPackOk(project_ + "entry_outside.kvp"));
  EXPECT_FALSE(res.CachedPackOk(project_ + "absent.kvp"));
  c.version = 1;
  res.SetContext(c);
  EXPECT_FALSE(res.CachedPackOk(project_ + "whole.kvp"));
}

TEST_F(ResourceTest, CursorFilesGoToNumbersFromFour) {
  test::PutFile(saved_ + "cur/3.cur", CursorFile(8, 8));
  test::PutFile(project_ + "cur/9.cur", CursorFile(16, 4));
  TxResource res(Context());
  ui::CursorTable table;
  table.set(5, ui::openHandCursorImage());  // a stale picture where a missing cursor goes
  res.LoadCursors(table);
  ASSERT_EQ(res.CursorList().Count(), 3);
  EXPECT_EQ(res.CursorList()[2].ID, 9);
  ASSERT_NE(table.find(4), nullptr);
  EXPECT_EQ(table.find(4)->width, 8);
  EXPECT_EQ(table.find(5), nullptr);  // 5.cur is nowhere: the default cursor
  ASSERT_NE(table.find(6), nullptr);  // the third cursor row
  EXPECT_EQ(table.find(6)->width, 16);
  EXPECT_NE(table.find(1), nullptr);  // built-ins stay
}

}  // namespace
}  // namespace kv
