#include "platform/os/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/pack_builder.h"

namespace kv::os {
namespace {

namespace fs = std::filesystem;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

int EntriesIn(const std::string& folder) {
  int n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++n;
  return n;
}

TEST(FileSystem, ReplaceFileWritesThroughStoredPathsAndCreatesTheFolder) {
  test::ScratchFolder dir;
  const std::string stored = dir.Path() + "sub\\deeper\\a.txt";
  ASSERT_TRUE(ReplaceFile(stored, "hello", 5, true));
  EXPECT_EQ(Read(dir.Path() + "sub/deeper/a.txt"), "hello");
  EXPECT_TRUE(FileExists(stored));
  ASSERT_TRUE(ReplaceFile(stored, "hi", 2));
  EXPECT_EQ(Read(dir.Path() + "sub/deeper/a.txt"), "hi");
  EXPECT_EQ(EntriesIn(dir.Path() + "sub/deeper"), 1);  // no temporary file left

  auto bytes = ReadWholeFile(stored);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(bytes->size(), 2u);
  EXPECT_FALSE(ReadWholeFile(stored, 1).has_value());  // over the size limit
  EXPECT_FALSE(ReadWholeFile(dir.Path() + "none").has_value());
}

TEST(FileSystem, FailedReplaceLeavesNothingBehind) {
  test::ScratchFolder dir;
  // Without make_folder a missing folder is a failure, not a creation.
  EXPECT_FALSE(ReplaceFile(dir.Path() + "missing/a.txt", "x", 1));
  EXPECT_FALSE(fs::exists(dir.Path() + "missing"));
  // A folder in the way cannot be replaced; the temporary file goes again.
  fs::create_directories(dir.Path() + "busy/inner");
  EXPECT_FALSE(ReplaceFile(dir.Path() + "busy", "x", 1));
  EXPECT_TRUE(fs::is_directory(dir.Path() + "busy/inner"));
  EXPECT_EQ(EntriesIn(dir.Path()), 1);
}

TEST(FileSystem, CopyFileReplacing) {
  test::ScratchFolder dir;
  ASSERT_TRUE(ReplaceFile(dir.Path() + "from.bin", "abc", 3));
  EXPECT_TRUE(CopyFileReplacing(dir.Path() + "from.bin", dir.Path() + "to\\copy.bin"));
  EXPECT_EQ(Read(dir.Path() + "to/copy.bin"), "abc");
  EXPECT_FALSE(CopyFileReplacing(dir.Path() + "absent.bin", dir.Path() + "to\\other.bin"));
  EXPECT_FALSE(FileExists(dir.Path() + "to/other.bin"));
}

TEST(FileSystem, OpenProblemGivesTheSystemsReason) {
  test::ScratchFolder dir;
  ASSERT_TRUE(ReplaceFile(dir.Path() + "a.txt", "x", 1));
  fs::create_directories(dir.Path() + "sub");
  const struct {
    std::string path;
    const char* problem;
  } cases[] = {
      {dir.Path() + "a.txt", ""},
      {dir.Path() + "sub", ""},             // a folder opens too (an unpacked project)
      {dir.Path() + "sub\\..\\a.txt", ""},  // a stored-form path
      {dir.Path() + "none.kvq", "No such file or directory"},
      {dir.Path() + "a.txt/inside", "Not a directory"},
      {"", "No such file or directory"},
  };
  for (const auto& c : cases) EXPECT_EQ(OpenProblem(c.path), c.problem) << c.path;
}

// A file to read is a regular file; one to write needs a folder to be
// written in. Each refusal is said in the system's words or as what stands
// there instead.
TEST(FileSystem, ReadAndWriteProblemsSayWhy) {
  test::ScratchFolder dir;
  ASSERT_TRUE(ReplaceFile(dir.Path() + "a.txt", "x", 1));
  fs::create_directories(dir.Path() + "sub");
  fs::create_directories(dir.Path() + "locked");
  fs::create_symlink("loop", dir.Path() + "loop");
  ASSERT_EQ(::mkfifo((dir.Path() + "pipe").c_str(), 0600), 0);
  const struct {
    std::string path;
    const char* read;
    const char* write;
  } cases[] = {
      {dir.Path() + "a.txt", "", ""},
      {dir.Path() + "new.txt", "No such file or directory", ""},
      {"new.txt", "No such file or directory", ""},  // the current folder
      {dir.Path() + "sub", "a folder, not a file", ""},
      {dir.Path() + "pipe", "not a regular file (a pipe, socket or device)", ""},
      {dir.Path() + "loop", "Too many levels of symbolic links", ""},
      {dir.Path() + "none/new.txt", "No such file or directory", "No such file or directory"},
      {dir.Path() + "a.txt/new.txt", "Not a directory", "Not a directory"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadProblem(c.path), c.read) << c.path;
    EXPECT_EQ(WriteProblem(c.path), c.write) << c.path;
  }
  // A folder that may not be written in (root may write in any).
  fs::permissions(dir.Path() + "locked", fs::perms::owner_read | fs::perms::owner_exec);
  if (::geteuid() != 0) {
    EXPECT_EQ(WriteProblem(dir.Path() + "locked/new.txt"), "Permission denied");
  }
  fs::permissions(dir.Path() + "locked", fs::perms::owner_all);
}

}  // namespace
}  // namespace kv::os
