/*
 * Checks where settings and scratch data live. A settings store keeps each backslash-separated key
 * as a ".conf" file under its root, and key parts cannot climb out of that root. The user config
 * folder, the temporary folder and the download cache root are each taken from environment
 * variables in a fixed order of preference. ScopedEnv sets or unsets one variable for its scope,
 * so every case starts from known values.
 */
#include "platform/os/settings_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/os/cache_folder.h"
#include "platform/os/temp_folder.h"
#include "support/pack_builder.h"
#include "support/scoped_env.h"

namespace kv::os {
namespace {

namespace fs = std::filesystem;

using test::ScopedEnv;

TEST(SettingsStore, WritesReadsAndKeepsOtherValues) {
  test::ScratchFolder dir;
  // The store is created on a folder that does not exist yet; the first Write makes it, which is
  // why KeyExists is false before that.
  SettingsStore store(dir.Path() + "kvplay");
  const std::string key = "software\\Quennick\\My project";
  EXPECT_FALSE(store.KeyExists(key));
  EXPECT_FALSE(store.Read(key, "Setup path").has_value());

  ASSERT_TRUE(store.Write(key, "Setup path", "c:\\saved\\"));
  // A newline, an '=' and a trailing backslash in a value must survive the round trip, so the file
  // format cannot split on them as written.
  ASSERT_TRUE(store.Write(key, "Other", "line1\nline2=x\\"));
  EXPECT_TRUE(store.KeyExists(key));
  EXPECT_EQ(store.Read(key, "Setup path").value_or("?"), "c:\\saved\\");
  EXPECT_EQ(store.Read(key, "Other").value_or("?"), "line1\nline2=x\\");
  EXPECT_FALSE(store.Read(key, "Absent").has_value());
  // Each key part becomes one folder level, and the last part gets ".conf".
  EXPECT_TRUE(fs::is_regular_file(dir.Path() + "kvplay/software/Quennick/My project.conf"));
}

// Each name would leave the root if taken as path parts. The write still succeeds and reads back,
// but the file lands inside the root, which is checked by comparing weakly canonical paths with a
// trailing "/" so that a sibling such as "root2" cannot match.
TEST(SettingsStore, KeyPartsFromProjectsCannotLeaveTheRoot) {
  test::ScratchFolder dir;
  SettingsStore store(dir.Path() + "root");
  for (const char* name : {"..", "../../evil", "..\\..\\evil", "a/../../b", "."}) {
    const std::string key = std::string("software\\Quennick\\") + name;
    ASSERT_TRUE(store.Write(key, "Setup path", "x")) << name;
    const std::string file = store.FileOf(key);
    const auto canonical = fs::weakly_canonical(file).string();
    EXPECT_EQ(canonical.rfind(fs::weakly_canonical(dir.Path() + "root").string() + "/", 0), 0u)
        << file;
    EXPECT_EQ(store.Read(key, "Setup path").value_or(""), "x");
  }
  // Only the root folder was written.
  int outside = 0;
  for (const auto& e : fs::directory_iterator(dir.Path()))
    if (e.path().filename() != "root") ++outside;
  EXPECT_EQ(outside, 0);
  // A key that is empty or made only of separators maps to no file, so writing under it fails.
  EXPECT_EQ(store.FileOf(""), "");
  EXPECT_EQ(store.FileOf("\\\\/"), "");
  EXPECT_FALSE(store.Write("", "Setup path", "x"));
}

TEST(SettingsStore, UserFolderFollowsXdgThenHome) {
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", "/cfg");
    EXPECT_EQ(UserConfigFolder(), "/cfg");
  }
  {
    // An XDG value that is not absolute is skipped, and HOME with "/.config" is used instead.
    ScopedEnv xdg("XDG_CONFIG_HOME", "relative");  // not absolute: ignored
    ScopedEnv home("HOME", "/home/u");
    EXPECT_EQ(UserConfigFolder(), "/home/u/.config");
  }
}

// TEMP is taken when it is set, non-empty and at most 254 characters long; 255 falls back to
// TMPDIR. A "\" is appended unless the value already ends in a separator. With neither variable
// set, the result is "/tmp\".
TEST(TempFolder, TakesTempWhenUsableAndAddsTheSeparator) {
  const std::string long_value(255, 'x');
  const std::string limit_value = "/" + std::string(253, 'y');
  const struct {
    const char* temp;
    std::string expected;
  } cases[] = {
      {"d:\\tmp\\", "d:\\tmp\\"},
      {"/var/tmp", "/var/tmp\\"},
      {"/var/tmp/", "/var/tmp/"},
      {limit_value.c_str(), limit_value + "\\"},  // 254 characters: taken
      {long_value.c_str(), "/scratch\\"},         // 255: this machine's folder
      {"", "/scratch\\"},
      {nullptr, "/scratch\\"},
  };
  ScopedEnv tmpdir("TMPDIR", "/scratch");
  for (const auto& c : cases) {
    // A null value leaves TEMP unset for this case.
    ScopedEnv temp("TEMP", c.temp);
    EXPECT_EQ(TempFolder(), c.expected) << (c.temp ? c.temp : "(unset)");
  }
  ScopedEnv no_tmpdir("TMPDIR", nullptr);
  ScopedEnv temp("TEMP", nullptr);
  EXPECT_EQ(TempFolder(), "/tmp\\");
}

// The download cache is in the temporary folder only when TEMP or TMPDIR
// names one; else in the user's own cache folder, not in the "/tmp" that
// every user shares.
TEST(CacheFolder, IsInTheNamedTemporaryFolderElseInTheUsersCacheFolder) {
  const struct {
    const char *temp, *tmpdir, *xdg, *home;
    const char* root;
  } cases[] = {
      {"/t", "/d", "/x", "/h", "/t\\kvplay\\"},
      {nullptr, "/d", "/x", "/h", "/d\\kvplay\\"},
      {nullptr, nullptr, "/x", "/h", "/x/kvplay\\"},
      {"", "relative", "relative", "/h", "/h/.cache/kvplay\\"},  // none of them names a folder
      {nullptr, nullptr, nullptr, nullptr, "/tmp\\kvplay\\"},    // no home folder is known
  };
  for (const auto& c : cases) {
    ScopedEnv temp("TEMP", c.temp), tmpdir("TMPDIR", c.tmpdir);
    ScopedEnv xdg("XDG_CACHE_HOME", c.xdg), home("HOME", c.home);
    EXPECT_EQ(CacheFolder::Root(), c.root);
  }
}

}  // namespace
}  // namespace kv::os
