/*
 * Tests TxIni against a settings store and a scratch folder. The history file holds visited record
 * IDs as 4-byte big-endian integers. LoadHistory merges them into a list kept ascending and free
 * of duplicates, and SaveHistory writes the list back. Both of these, and SaveStrings, do nothing
 * unless SetHistory turned history on, and a write that fails leaves the previous file whole.
 * Setup paths are kept as keys in the settings store, and a failed write of one shows a message
 * box, which boxes_ records.
 */
#include "store/ini.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/os/file_system.h"
#include "store/utils.h"
#include "support/box_recorder.h"
#include "support/byte_list.h"
#include "support/file_size_limit.h"
#include "support/pack_builder.h"
#include "support/stored_ids.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Reads a whole file as bytes; a missing file fails to open and so gives an empty vector.
std::vector<std::uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

using test::IDsOf;

using test::FileSizeLimit;

class IniTest : public ::testing::Test {
 protected:
  // Every TxIni made here shares the same store file, config, inside the scratch folder, and keeps
  // its history file in that folder.
  TxIni Ini(bool history) {
    TxIni ini(os::SettingsStore(dir_.Path() + "config"));
    ini.SetHistory(history, dir_.Path());
    return ini;
  }
  // boxes_ collects the message boxes raised through utils_ as pairs of strings.
  test::ScratchFolder dir_;
  TUtils utils_;
  test::BoxRecorder boxes_{utils_};
};

TEST_F(IniTest, HistoryIsStoredAsBigEndianIDs) {
  TxIni ini = Ini(true);
  LxList visited;
  for (std::int32_t id : {3, 5, 7}) visited.Add(RxRecord{"", id});
  ini.SaveHistory(visited);
  // IDs 3, 5 and 7 each take four bytes, the most significant byte first.
  EXPECT_EQ(FileBytes(dir_.Path() + "history.kvh"),
            (std::vector<std::uint8_t>{0, 0, 0, 3, 0, 0, 0, 5, 0, 0, 0, 7}));
  LxList loaded;
  ini.LoadHistory(loaded);
  EXPECT_EQ(IDsOf(loaded), (std::vector<std::int32_t>{3, 5, 7}));
}

TEST_F(IniTest, LoadHistoryKeepsTheListAscendingAndWithoutDuplicates) {
  const struct {
    std::vector<std::uint8_t> file;
    std::vector<std::int32_t> before;
    std::vector<std::int32_t> after;
  } cases[] = {
      {{0, 0, 0, 1, 0, 0, 0, 2, 9, 9}, {}, {1, 2}},  // 10 bytes: the last 2 ignored
      {{0, 0, 0, 9, 0, 0, 0, 2, 0, 0, 0, 9, 0, 0, 0, 2}, {}, {2, 9}},
      {{0, 0, 0, 4, 0x80, 0, 0, 0}, {6, 4}, {-1, 4, 6}},  // merged with what the list held
      {{}, {5}, {5}},
      {{1, 2, 3}, {}, {}},
  };
  // One TxIni reads each case's file in turn, and every case starts from a fresh list, so only the
  // file and the list it held before decide the result; in the third case 4 is in both and appears
  // once.
  TxIni ini = Ini(true);
  for (const auto& c : cases) {
    test::PutFile(dir_.Path() + "history.kvh", c.file);
    LxList visited;
    for (std::int32_t id : c.before) visited.Add(RxRecord{"", id});
    ini.LoadHistory(visited);
    EXPECT_EQ(IDsOf(visited), c.after);
  }
  // With the file gone, LoadHistory leaves the list as it was instead of emptying it.
  fs::remove(dir_.Path() + "history.kvh");
  LxList untouched;
  untouched.Add(RxRecord{"", 8});
  ini.LoadHistory(untouched);
  EXPECT_EQ(IDsOf(untouched), (std::vector<std::int32_t>{8}));
}

TEST_F(IniTest, WithoutTheHistoryFlagNothingIsReadOrWritten) {
  test::PutFile(dir_.Path() + "history.kvh", {0, 0, 0, 1});
  TxIni ini = Ini(false);
  LxList visited;
  ini.LoadHistory(visited);
  EXPECT_TRUE(visited.Empty());
  visited.Add(RxRecord{"", 42});
  ini.SaveHistory(visited);
  // This save would create a txt folder if writing were allowed, so the folder's absence shows
  // that SaveStrings wrote nothing.
  ini.SaveStrings(dir_.Path() + "txt\\1.txt", {"a"});
  EXPECT_EQ(FileBytes(dir_.Path() + "history.kvh"), (std::vector<std::uint8_t>{0, 0, 0, 1}));
  EXPECT_FALSE(fs::exists(dir_.Path() + "txt"));
}

TEST_F(IniTest, AFailedWriteLeavesTheOldFilesWhole) {
  TxIni ini = Ini(true);
  LxList small;
  small.Add(RxRecord{"", 1});
  ini.SaveHistory(small);
  ini.SaveStrings(dir_.Path() + "txt\\1.txt", {"old"});
  LxList big;
  for (std::int32_t id = 0; id < 4096; ++id) big.Add(RxRecord{"", id});
  {
    // Within this scope writes are held to 1024 bytes; the 4096 IDs need 16384 bytes and the 200
    // lines over 4000, so both writes fail.
    FileSizeLimit limit(1024);
    ini.SaveHistory(big);
    ini.SaveStrings(dir_.Path() + "txt\\1.txt",
                    std::vector<std::string>(200, "a long line of text"));
  }
  EXPECT_EQ(FileBytes(dir_.Path() + "history.kvh"), (std::vector<std::uint8_t>{0, 0, 0, 1}));
  // The backslash in the saved name became a folder separator, and each saved line ends in CR LF.
  const auto text = FileBytes(dir_.Path() + "txt/1.txt");
  EXPECT_EQ(std::string(text.begin(), text.end()), "old\r\n");
  // Only 1.txt remains in the folder, so the failed write left no second file behind.
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_.Path() + "txt")) ++files;
  EXPECT_EQ(files, 1);
}

TEST_F(IniTest, SetupPathLivesInTheSettingsStore) {
  TxIni ini = Ini(false);
  std::string path;
  EXPECT_FALSE(ini.SetupKeyExists(""));
  EXPECT_FALSE(ini.SetupKeyExists("Demo"));
  ini.ReadSetupPath("Demo", "/default/", path);
  EXPECT_EQ(path, "/default/");

  ini.WriteSetupPath("Demo", "/chosen/");
  EXPECT_TRUE(ini.SetupKeyExists("Demo"));
  ini.ReadSetupPath("Demo", "/default/", path);
  EXPECT_EQ(path, "/chosen/");
  // A successful write raises no message box.
  EXPECT_TRUE(boxes_.boxes.empty());

  // A name that would climb out stays a file inside the store.
  ini.WriteSetupPath("../../x", "/p/");
  EXPECT_TRUE(ini.SetupKeyExists("../../x"));
  EXPECT_FALSE(fs::exists(dir_.Path() + "x.conf"));

  // An empty name cannot be written, and the failure shows exactly one message box holding these
  // two strings.
  ini.WriteSetupPath("", "/p/");
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0], std::make_pair(std::string("Setup incomplete"),
                                            std::string("Unable to write to Registry")));
}

TEST_F(IniTest, AKeyWithoutTheValueGivesEmpty) {
  os::SettingsStore store(dir_.Path() + "config");
  ASSERT_TRUE(store.Write(std::string(TxIni::kKeyPrefix) + "Demo", "Other", "x"));
  TxIni ini = Ini(false);
  // path starts as ? to show that ReadSetupPath overwrites it; the key exists, so the default is
  // not used even though the value is missing.
  std::string path = "?";
  ini.ReadSetupPath("Demo", "/default/", path);
  EXPECT_EQ(path, "");
}

}  // namespace
}  // namespace kv
