// The player end to end with what lies outside it: a project played from a
// web server on the loopback address (its file, packs and media fetched
// into the download cache), and the saved-state folder chosen in the setup
// dialog, stored in the settings store and used by the next run.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "kinds/interactive/multimedia.h"
#include "kinds/visual/text_box.h"
#include "platform/os/native_path.h"
#include "platform/os/settings_store.h"
#include "platform/text/font_library.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/headless/headless_backend.h"
#include "player_project.h"
#include "store/paths.h"
#include "store/stream.h"
#include "store/utils.h"
#include "support/file_listing.h"
#include "support/loopback_server.h"
#include "support/packed_bytes.h"
#include "support/project_builder.h"
#include "support/scoped_env.h"
#include "support/wav_maker.h"

namespace kv::test {
namespace {

namespace fs = std::filesystem;

void WriteText(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Serves every file under folder at prefix + its relative path.
void ServeFolder(LoopbackServer& server, const std::string& folder, const std::string& prefix) {
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      server.Serve(prefix + fs::relative(entry.path(), folder).generic_string(),
                   ReadFileBytes(entry.path().string()));
}

class EndToEnd : public ::testing::Test {
 protected:
  // Plays file headless with the script, traced.
  CommandRun Play(const std::string& file, const std::string& script) {
    const std::string script_file = folder.Path() + "run" + std::to_string(++runs) + ".script";
    WriteText(script_file, script);
    return Kvplay({"--headless", "--trace", "--script", script_file, file});
  }

  // The fonts are set up before the settings move into the scratch folder:
  // the font library reads the configuration folder once, when it starts,
  // and leaks inside its configuration reader when that folder's path is long.
  const bool fonts_ready = (text::FontLibrary::shared(), true);
  // Serves at "/course/" a project whose page 11 plays the second-long
  // clip 7 ("wav/7.wav") as it starts: "media play 40 0 1000".
  void ServeClipProject(LoopbackServer& server, MultimediaKind& multimedia) {
    PlayerProject project;
    project.Window(1, 11)
        .Page(11, 1, "Main", {{"StartAction", Code(ActionCode::kPlayMultimedia)}, {"StartID", 40}})
        .Media(11, 7, 3)
        .Resource({{"ID", 7},
                   {"Name", "Tune"},
                   {"FileType", std::int32_t{3}},
                   {"Path", ""},
                   {"InUse", true}})
        .Table(
            multimedia.Helper(),
            {{{"ID", 40}, {"Name", "Clip"}, {"PageID", 11}, {"FileID", 7}, {"SyncOwnerID", 40}}});
    const std::string site = folder.Path() + "site/";
    fs::create_directories(site + "wav");
    project.Write(site);
    PackBuilder().WriteTo(site, "0.kvp");
    ASSERT_TRUE(writeWavFile(site + "wav/7.wav", toneSound(8000, 1, 1000)));
    ServeFolder(server, site, "/course/");
  }

  ScratchFolder folder;
  ScopedEnv temp{"TEMP", folder.Path() + "temp"};
  ScopedEnv config{"XDG_CONFIG_HOME", folder.Path() + "config"};
  int runs = 0;
};

TEST_F(EndToEnd, AProjectFromAWebServerPlaysWithItsPacksAndMediaFetchedOnce) {
  LoopbackServer server;
  PlayerProject project;
  project.Window(1, 11)
      .Page(11, 1, "First")
      .Page(12, 1, "Second")
      .Add(Shape(1, 11, kRed, 10, 10, 40, 20, ActionCode::kGoToPage, 12))
      .Media(12, 7, 3)
      .Media(12, 8, 4);
  const std::string site = folder.Path() + "site/";
  fs::create_directories(site);
  project.Write(site);
  PackBuilder().WriteTo(site, "0.kvp");
  WriteText(site + "wav/7.wav", "a sound");
  WriteText(site + "avi/8.avi", "a video");
  ServeFolder(server, site, "/course/");

  const std::string address = server.Url("/course/project.kvq");
  const std::string script = "wait 20\nclick Shc1\nwait 20\n";
  const CommandRun first = Play(address, script);
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.With({"page ", "box ", "error "}), (Lines{"page 1 11", "page 1 12"}))
      << first.out;
  const std::string cache =
      folder.Path() + "temp/kvplay/http_127.0.0.1%3A" + std::to_string(server.Port()) + "/course/";
  EXPECT_EQ(FilesUnder(cache),
            (Lines{"0.kvp", "11.kvp", "12.kvp", "avi/8.avi", "project.kvq", "wav/7.wav"}));
  EXPECT_EQ(ReadFileBytes(cache + "wav/7.wav"), ReadFileBytes(site + "wav/7.wav"));

  // The second run finds everything in the cache and fetches nothing.
  const CommandRun second = Play(address, script);
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.With({"page "}), (Lines{"page 1 11", "page 1 12"})) << second.out;
  for (const char* file : {"project.kvq", "0.kvp", "11.kvp", "12.kvp", "wav/7.wav", "avi/8.avi"})
    EXPECT_EQ(server.Hits(std::string("/course/") + file), 1) << file;
}

// A folder with a blank in its name: the project, its pack and its medium
// are fetched with the blank escaped, into one cache folder of the decoded
// name, whether the address writes the blank or "%20"; nothing is escaped
// twice.
TEST_F(EndToEnd, AProjectUnderAFolderWithABlankPlaysWithItsPacksAndMedia) {
  LoopbackServer server;
  PlayerProject project;
  project.Window(1, 11).Page(11, 1, "First").Media(11, 7, 3);
  const std::string site = folder.Path() + "site/";
  fs::create_directories(site);
  project.Write(site);
  PackBuilder().WriteTo(site, "0.kvp");
  WriteText(site + "wav/7.wav", "a sound");
  // The server sees each path decoded once: "%2520" would find nothing.
  ServeFolder(server, site, "/my course/");
  const std::string cache = folder.Path() + "temp/kvplay/http_127.0.0.1%3A" +
                            std::to_string(server.Port()) + "/my course/";
  for (const char* address : {"/my course/project.kvq", "/my%20course/project.kvq"}) {
    SCOPED_TRACE(address);
    const CommandRun run = Play(server.Url(address), "wait 20\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.With({"page ", "box ", "error "}), Lines{"page 1 11"}) << run.out << run.err;
    EXPECT_EQ(FilesUnder(cache), (Lines{"0.kvp", "11.kvp", "project.kvq", "wav/7.wav"}));
  }
  for (const char* file : {"project.kvq", "0.kvp", "11.kvp", "wav/7.wav"})
    EXPECT_EQ(server.Hits(std::string("/my course/") + file), 1) << file;
  EXPECT_EQ(ReadFileBytes(cache + "wav/7.wav"), ReadFileBytes(site + "wav/7.wav"));
}

TEST_F(EndToEnd, TheControlsOwnFormStartsTheRunWithItsButton) {
  PlayerProject project;
  project.Window(1, 11).Page(11, 1, "First");
  const std::string file = project.Write(folder.Path());
  const std::string script = folder.Path() + "control.script";
  WriteText(script, "controls\nclick kvl\nwait 20\n");
  const CommandRun run =
      Kvplay({"--headless", "--trace", "--show-control", "--script", script, file});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.With({"control kvl", "control CloseButton", "window ", "page "}),
            (Lines{"control kvl 32,32,65,33", "control CloseButton 120,32,65,33", "window open 1",
                   "page 1 11", "window close 1"}))
      << run.out;
}

// Headless without a script nobody clicks the form's button: the start
// runs as its click would, and the run's outcome is the command's.
TEST_F(EndToEnd, WithoutAScriptTheControlsFormStartsTheRunAsItsButtonWould) {
  PlayerProject project;
  project.Window(1, 11).Page(11, 1, "First", {{"StartAction", Code(ActionCode::kCloseProject)}});
  const std::string file = project.Write(folder.Path());
  const CommandRun ran = Kvplay({"--headless", "--trace", "--show-control", file});
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.With({"window ", "page ", "return "}),
            (Lines{"window open 1", "page 1 11", "window close 1", "return 0"}))
      << ran.out;

  // A start that fails says why and plays nothing.
  LoopbackServer server;
  const CommandRun failed =
      Kvplay({"--headless", "--trace", "--show-control", server.Url("/course/absent.kvq")});
  EXPECT_EQ(failed.status, kExitNotPlayed);
  EXPECT_EQ(failed.With({"box ", "window "}), (Lines{"box \"404\" \"hRes < 0\""})) << failed.out;
  EXPECT_NE(failed.err.find("the server answered 404"), std::string::npos) << failed.err;
}

TEST_F(EndToEnd, AStopRequestEndsTheControlsFormWhenNoProjectRuns) {
  const std::string script = folder.Path() + "idle.script";
  WriteText(script, "wait 100000\n");
  StopRequest stop;
  ASSERT_TRUE(stop.Request(2));
  const CommandRun run = Kvplay(
      {"--headless", "--trace", "--show-control", "--script", script, folder.Path() + "p.kvq"},
      &stop);
  // Nothing ran; the command ends (the program itself then exits with 128 + 2).
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.With({"window ", "return "}), Lines{}) << run.out;
}

// A download that fails shows its box, the number alone, and what went
// wrong is said on standard error before the box comes.
TEST_F(EndToEnd, AProjectThatCannotBeDownloadedSaysWhyBeforeItsBoxAndPlaysNothing) {
  LoopbackServer server;
  // 20 pieces announced, the connection closed after 3.
  server.ServeDrip("/course/cut.kvq", 20000, 1000, 0, {}, 3000);
  std::string nobody_there;
  {
    const LoopbackServer gone;
    nobody_there = gone.Url("/course/p.kvq");
  }
  const struct {
    std::string address;
    const char* box;
    const char* why;
  } cases[] = {
      {server.Url("/course/absent.kvq"), "404", "the server answered 404"},
      {server.Url("/course/cut.kvq"), "2", "transfer closed with 17000 bytes remaining"},
      {nobody_there, "2", "Couldn't connect to server"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    const CommandRun run = Play(c.address, "wait 20\n");
    EXPECT_EQ(run.status, kExitNotPlayed);
    EXPECT_EQ(run.TraceLines(), (Lines{"box \"" + std::string(c.box) + "\" \"hRes < 0\""}))
        << run.out;
    // "kvplay: <address>: <why>", the reason's own words in it.
    const std::size_t said = run.err.find("kvplay: " + c.address + ": ");
    const std::size_t why = run.err.find(c.why, said);
    const std::size_t box = run.err.find("kvplay: " + std::string(c.box) + ": hRes < 0\n");
    EXPECT_NE(said, std::string::npos) << run.err;
    EXPECT_NE(box, std::string::npos) << run.err;
    EXPECT_LT(why, box) << run.err;
    EXPECT_EQ(run.err.find('\n', said), box - 1) << run.err;
  }
}

// A body that cannot be opened as a project, sent with status 200 (a
// server's page in its place, garbage after a right signature and size, a
// whole table list whose table headers cannot be read, or tables that read
// but hold no project row, start window or start page), is said by the open
// and not kept: the next run asks again, and once the server is mended
// the project plays.
TEST_F(EndToEnd, ADownloadThatIsNoProjectIsNotKeptInTheCache) {
  LoopbackServer server;
  const std::string page = "<html>moved</html>";
  std::vector<std::uint8_t> garbage = ProjectBuilder().Build();
  std::fill(garbage.begin() + 11, garbage.end(), 0xA5);
  PlayerProject project;
  project.Window(1, 11).Page(11, 1, "First");
  const std::string site = folder.Path() + "site/";
  fs::create_directories(site);
  const std::vector<std::uint8_t> good = ReadFileBytes(project.Write(site));
  PackBuilder().WriteTo(site, "0.kvp");
  ServeFolder(server, site, "/course/");
  // The played project with a damage done to its table list or to the
  // header of one of its tables.
  const auto damaged = [&](const std::function<void(MemoryStream&, std::vector<std::uint8_t>&,
                                                    std::int64_t list)>& damage) {
    std::vector<std::uint8_t> bytes = good;
    MemoryStream stream(good);
    damage(stream, bytes, TUtils::ReadInt32(stream, 31));
    return bytes;
  };
  const auto header_of = [](MemoryStream& stream, std::int64_t list, std::string_view table) {
    for (std::int64_t i = 0; i < TUtils::ReadInt16(stream, list + 2); ++i)
      if (TUtils::ReadVarString(stream, list + 8 + 8 * i) == table)
        return static_cast<std::size_t>(TUtils::ReadInt32(stream, list + 4 + 8 * i));
    ADD_FAILURE() << "no table " << table;
    return std::size_t{0};
  };
  const auto tables = [](MemoryStream& stream, std::int64_t list) {
    return TUtils::ReadInt16(stream, list + 2);
  };
  const struct {
    const char* path;
    std::vector<std::uint8_t> body;
    const char* box;  // the open's box, none when it shows none
  } cases[] = {
      {"/course/page.kvq", std::vector<std::uint8_t>(page.begin(), page.end()),
       "is not a valid .kvq file"},
      {"/course/garbage.kvq", garbage, "Corrupt .kvq file - can't find table list"},
      {"/course/headers.kvq", damaged([&](MemoryStream& s, auto& bytes, std::int64_t list) {
         for (std::int64_t i = 0; i < tables(s, list); ++i)
           bytes.at(static_cast<std::size_t>(TUtils::ReadInt32(s, list + 4 + 8 * i))) = 'X';
       }),
       "Corrupt .kvq file - can't find table header"},
      // Each name reads as the empty string in the header's unused bytes.
      {"/course/names.kvq", damaged([&](MemoryStream& s, auto& bytes, std::int64_t list) {
         for (std::int64_t i = 0; i < tables(s, list); ++i)
           bytes = test::PatchedInt32(std::move(bytes), list + 8 + 8 * i, 11);
       }),
       nullptr},
      {"/course/fields.kvq", damaged([&](MemoryStream& s, auto& bytes, std::int64_t list) {
         bytes = test::Patched(std::move(bytes), header_of(s, list, "project") + 12, {0, 0});
       }),
       nullptr},
      {"/course/pages.kvq", damaged([&](MemoryStream& s, auto& bytes, std::int64_t list) {
         bytes = test::PatchedInt32(std::move(bytes), header_of(s, list, "data02") + 6, 0);
       }),
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    server.Serve(c.path, c.body);
    const std::string cache =
        folder.Path() + "temp/kvplay/http_127.0.0.1%3A" + std::to_string(server.Port()) + c.path;
    for (int run = 1; run <= 2; ++run) {
      const CommandRun played =
          Kvplay({"--headless", "--trace", "--kvq-version", "-2147483648", server.Url(c.path)});
      EXPECT_EQ(played.status, kExitNotPlayed) << played.err;
      EXPECT_EQ(played.With({"page "}), Lines{}) << played.out;
      if (c.box != nullptr) {
        ASSERT_FALSE(played.With({"box "}).empty()) << played.out;
        EXPECT_NE(played.With({"box "})[0].find(c.box), std::string::npos) << played.out;
      }
      EXPECT_FALSE(fs::exists(cache));
      EXPECT_EQ(server.Hits(c.path), run);
    }
    server.Serve(c.path, good);
    const CommandRun mended = Play(server.Url(c.path), "wait 20\n");
    EXPECT_EQ(mended.status, 0) << mended.err;
    EXPECT_EQ(mended.With({"page "}), Lines{"page 1 11"}) << mended.out;
    EXPECT_EQ(server.Hits(c.path), 3);
    EXPECT_EQ(ReadFileBytes(cache), good);
  }
}

// A cached pack counts only when every entry it lists lies inside it: a
// pack sent cut after its index (its Content-Length that of what was
// sent) plays without its picture, and the next run fetches it again; a
// cached pack cut short in place is fetched again too. A whole one is not.
TEST_F(EndToEnd, ACachedPackWithAnEntryPastItsEndIsFetchedAgain) {
  LoopbackServer server;
  PlayerProject project;
  project.Window(1, 11)
      .Page(11, 1, "Pictured", {{"Colour", std::int32_t{0}}, {"PictureID", std::int32_t{7}}})
      .Picture(7, 11, gfx::Bitmap(40, 40, 0x00CC0000));
  const std::string site = folder.Path() + "site/";
  fs::create_directories(site);
  project.Write(site);
  PackBuilder().WriteTo(site, "0.kvp");
  ServeFolder(server, site, "/course/");
  const std::vector<std::uint8_t> pack = ReadFileBytes(site + "11.kvp");
  // The index of one entry is 40 bytes: the picture's bytes follow it.
  server.Serve("/course/11.kvp", std::vector<std::uint8_t>(pack.begin(), pack.begin() + 60));
  const std::string cached = folder.Path() + "temp/kvplay/http_127.0.0.1%3A" +
                             std::to_string(server.Port()) + "/course/11.kvp";
  const std::string address = server.Url("/course/project.kvq");

  const CommandRun cut = Play(address, "wait 20\n");
  EXPECT_EQ(cut.status, 0) << cut.err;
  EXPECT_EQ(cut.With({"box "}).size(), 1u) << cut.out;
  EXPECT_NE(cut.out.find("lies outside the pack of 60 bytes"), std::string::npos) << cut.out;
  EXPECT_EQ(server.Hits("/course/11.kvp"), 1);

  server.Serve("/course/11.kvp", pack);
  const CommandRun mended = Play(address, "wait 20\n");
  EXPECT_EQ(mended.With({"box ", "error "}), Lines{}) << mended.out;
  EXPECT_EQ(server.Hits("/course/11.kvp"), 2);

  fs::resize_file(cached, pack.size() / 2);
  const CommandRun halved = Play(address, "wait 20\n");
  EXPECT_EQ(halved.With({"box ", "error "}), Lines{}) << halved.out;
  EXPECT_EQ(server.Hits("/course/11.kvp"), 3);
  EXPECT_EQ(ReadFileBytes(cached), pack);

  const CommandRun whole = Play(address, "wait 20\n");
  EXPECT_EQ(whole.With({"box ", "error "}), Lines{}) << whole.out;
  EXPECT_EQ(server.Hits("/course/11.kvp"), 3);
}

// A fetched clip that is found cut short still plays what it holds, and
// one that does not open is said; either is dropped after the run, so the
// next run fetches it again. A whole one stays.
TEST_F(EndToEnd, ACachedClipThatIsCutOrDoesNotOpenIsFetchedAgainByTheNextRun) {
  LoopbackServer server;
  const std::unique_ptr<MultimediaKind> multimedia = RegisterMultimediaKind();
  ServeClipProject(server, *multimedia);
  const std::vector<std::uint8_t> clip = ReadFileBytes(folder.Path() + "site/wav/7.wav");
  const std::string cached = folder.Path() + "temp/kvplay/http_127.0.0.1%3A" +
                             std::to_string(server.Port()) + "/course/wav/7.wav";
  const std::string address = server.Url("/course/project.kvq");
  const std::string script = "wait 1500\n";

  const CommandRun first = Play(address, script);
  EXPECT_EQ(first.With({"media play"}), Lines{"media play 40 0 1000"}) << first.out;
  EXPECT_EQ(server.Hits("/course/wav/7.wav"), 1);
  const struct {
    const char* what;
    std::uintmax_t size;
  } damages[] = {{"cut in half", clip.size() / 2}, {"of 0 bytes", 0}};
  int hits = 1;
  for (const auto& d : damages) {
    SCOPED_TRACE(d.what);
    fs::resize_file(cached, d.size);
    const CommandRun damaged = Play(address, script);
    EXPECT_EQ(damaged.status, 0) << damaged.err;
    EXPECT_FALSE(damaged.With({"error \"[MMobj] Trying to open multimedia ID=40"}).empty())
        << damaged.out;
    EXPECT_EQ(server.Hits("/course/wav/7.wav"), hits);
    EXPECT_FALSE(fs::exists(cached)) << damaged.err;

    const CommandRun again = Play(address, script);
    EXPECT_EQ(again.With({"media play"}), Lines{"media play 40 0 1000"}) << again.out;
    EXPECT_EQ(again.With({"error "}), Lines{}) << again.out;
    EXPECT_EQ(server.Hits("/course/wav/7.wav"), ++hits);
    EXPECT_EQ(ReadFileBytes(cached), clip);
  }
  Play(address, script);
  EXPECT_EQ(server.Hits("/course/wav/7.wav"), hits);
}

// What stands under a folder, links not followed: each entry's relative
// path with its owner, and a link's target, a folder's mode or a file's
// size and the hash of its bytes.
Lines TreeOf(const std::string& folder) {
  Lines entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    struct stat info {};
    lstat(entry.path().c_str(), &info);
    std::string line = entry.path().lexically_relative(folder).string() + " uid " +
                       std::to_string(info.st_uid) + " ";
    if (S_ISLNK(info.st_mode)) {
      line += "-> " + fs::read_symlink(entry.path()).string();
    } else if (S_ISDIR(info.st_mode)) {
      line += "folder " + std::to_string(info.st_mode & 07777);
    } else {
      const std::string bytes = ReadFileText(entry.path());
      line += std::to_string(bytes.size()) + " bytes " +
              std::to_string(std::hash<std::string>{}(bytes));
    }
    entries.push_back(line);
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

// Another user of the machine who makes the cache's folders first in a
// temporary folder that every user may write in, and plants links in them
// to the user's own folder and files, gets none of the user's files written
// over or removed (a project and its packs written through a folder link,
// a clip found through one that does not open and is deleted at the
// project's release). A cache folder that is not the user's own alone is
// said once, with its path and why; the project plays from a folder of the
// run's own, which is gone when the run ends, and the planted folders are
// left as they were.
TEST_F(EndToEnd, ACacheFolderThatIsNotTheUsersOwnIsNotUsedAndTheUsersFilesStayAsTheyWere) {
  if (geteuid() != 0) GTEST_SKIP() << "planting as another user (nobody) needs root";
  const passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  LoopbackServer server;
  const std::unique_ptr<MultimediaKind> multimedia = RegisterMultimediaKind();
  ServeClipProject(server, *multimedia);
  const std::string address = server.Url("/course/project.kvq");
  const std::string victim = folder.Path() + "mine/";
  for (const char* name : {"project.kvq", "0.kvp", "11.kvp", "7.wav"})
    WriteText(victim + name, std::string("my own ") + name);
  const Lines mine = TreeOf(victim);
  // The other user reaches the shared folders.
  const fs::path scratch = fs::path(folder.Path()).parent_path();
  for (const fs::path& above : {scratch.parent_path(), scratch})
    fs::permissions(above, fs::perms::others_exec, fs::perm_options::add);

  const std::string origin = "kvplay/http_127.0.0.1%3A" + std::to_string(server.Port());
  const std::string not_mine =
      "it belongs to another user (uid " + std::to_string(nobody->pw_uid) + ")";
  const struct {
    const char* what;
    const char* as_user;   // made first by the user (root), in the shared folder
    const char* as_other;  // then planted by nobody; $V is the user's folder, $O the origin's
    std::string failing;   // the folder said, under the shared folder; empty: none
    std::string why;
  } cases[] = {
      {"nothing planted", "", "true", "", ""},
      {"the cache's folder is a link", "", "ln -s \"$V\" kvplay", "kvplay",
       "it is a symbolic link"},
      {"the project's folder is a link", "", "mkdir -p \"$O\" && ln -s \"$V\" \"$O/course\"",
       "kvplay", not_mine},
      {"the clips' folder is a link", "",
       "mkdir -p \"$O/course\" && ln -s \"$V\" \"$O/course/wav\"", "kvplay", not_mine},
      {"the files are links", "",
       "mkdir -p \"$O/course/wav\" && for f in project.kvq 0.kvp 11.kvp; do ln -s \"$V$f\" "
       "\"$O/course/$f\"; done && ln -s \"${V}7.wav\" \"$O/course/wav/7.wav\"",
       "kvplay", not_mine},
      {"the user's own folder that others may write in",
       "mkdir -p \"$O/course\" && chmod 0755 kvplay \"$O\" && chmod 0777 \"$O/course\"",
       "ln -s \"$V\" \"$O/course/wav\"", origin + "/course",
       "other users may write in it (mode 0777)"},
  };
  int run = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string shared = folder.Path() + "shared" + std::to_string(++run) + "/";
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    const std::string plant = "cd '" + shared + "' && export V='" + victim + "' O='" + origin +
                              "' && (" + (*c.as_user ? c.as_user : "true") +
                              ") && setpriv --reuid=nobody --regid=nogroup --clear-groups sh -c '" +
                              c.as_other + "'";
    ASSERT_EQ(std::system(plant.c_str()), 0) << plant;
    const Lines planted = TreeOf(shared);
    ScopedEnv shared_temp("TEMP", shared);

    const CommandRun played = Play(address, "wait 1500\n");
    EXPECT_EQ(played.status, 0) << played.err;
    EXPECT_EQ(played.With({"page ", "media play", "error "}),
              (Lines{"page 1 11", "media play 40 0 1000"}))
        << played.out;
    EXPECT_EQ(server.Hits("/course/project.kvq"), run);
    EXPECT_EQ(TreeOf(victim), mine);
    const std::size_t said = played.err.find("not used for downloads");
    if (c.failing.empty()) {
      EXPECT_EQ(said, std::string::npos) << played.err;
      // The folders the run made are the user's alone.
      for (const std::string& made :
           {std::string("kvplay"), origin, origin + "/course", origin + "/course/wav"})
        EXPECT_EQ(fs::status(shared + made).permissions(), fs::perms::owner_all) << made;
      EXPECT_TRUE(fs::is_regular_file(shared + origin + "/course/wav/7.wav"));
      continue;
    }
    const std::string line = "kvplay: " + shared + c.failing +
                             ": not used for downloads: " + c.why +
                             "; this run keeps its downloads in " + shared + "kvplay-";
    EXPECT_NE(played.err.find(line), std::string::npos) << played.err;
    EXPECT_EQ(played.err.find("not used for downloads", said + 1), std::string::npos) << played.err;
    EXPECT_EQ(TreeOf(shared), planted);
  }
}

// A pack that cannot be fetched keeps its box; standard error also names
// the address and why the download failed.
TEST_F(EndToEnd, APackThatCannotBeDownloadedIsSaidWithItsAddressAndReason) {
  LoopbackServer server;
  PlayerProject project;
  project.Window(1, 11).Page(11, 1, "First");
  const std::string site = folder.Path() + "site/";
  fs::create_directories(site);
  project.Write(site);
  fs::remove(site + "11.kvp");
  ServeFolder(server, site, "/course/");
  const CommandRun run = Play(server.Url("/course/project.kvq"), "wait 200\n");
  EXPECT_NE(run.err.find("kvplay: " + server.Url("/course/11.kvp") + ": the server answered 404\n"),
            std::string::npos)
      << run.err;
}

// The project file's download keeps one line of a terminal up to date:
// the address and the bytes so far, each step written over the one before,
// and the line ends before what comes next (the run, or the box of a
// failure). Standard error that is no terminal gets no such line.
TEST_F(EndToEnd, TheProjectsDownloadKeepsOneLineOfATerminalUpToDate) {
  LoopbackServer server;
  PlayerProject project;
  project.Window(1, 11).Page(11, 1, "First", {{"StartAction", Code(ActionCode::kCloseProject)}});
  const std::string site = folder.Path() + "site/";
  fs::create_directories(site);
  project.Write(site);
  PackBuilder().WriteTo(site, "0.kvp");
  ServeFolder(server, site, "/course/");
  const std::vector<std::uint8_t> bytes = ReadFileBytes(site + "project.kvq");
  // The project in eight pieces, 20 ms apart.
  server.ServeDrip("/course/project.kvq", bytes, bytes.size() / 8 + 1, 20);
  // 20 pieces announced, the connection closed after 3.
  server.ServeDrip("/course/cut.kvq", 20000, 1000, 20, {}, 3000);
  const std::string address = server.Url("/course/project.kvq");
  const std::string size = std::to_string(bytes.size());
  const std::string line = "\rkvplay: " + address + ": ";

  const CommandRun played = Kvplay({"--headless", address}, nullptr, true);
  EXPECT_EQ(played.status, 0) << played.err;
  // Several steps, the last one whole, then the end of the line.
  EXPECT_GE(std::count(played.err.begin(), played.err.end(), '\r'), 2) << played.err;
  EXPECT_NE(played.err.find(line + size + " out of " + size + " bytes\x1b[K\n"), std::string::npos)
      << played.err;
  EXPECT_EQ(played.err.find(line), 0u) << played.err;

  const CommandRun cut = Kvplay({"--headless", server.Url("/course/cut.kvq")}, nullptr, true);
  EXPECT_EQ(cut.status, kExitNotPlayed);
  EXPECT_EQ(cut.err.find("\rkvplay: " + server.Url("/course/cut.kvq") + ": "), 0u) << cut.err;
  // The line ends before the reason, which comes before the box.
  EXPECT_NE(cut.err.find(" out of 20000 bytes\x1b[K\nkvplay: " + server.Url("/course/cut.kvq") +
                         ": transfer closed with 17000 bytes remaining"),
            std::string::npos)
      << cut.err;
  EXPECT_TRUE(cut.err.ends_with("bytes remaining to read\nkvplay: 2: hRes < 0\n")) << cut.err;

  fs::remove_all(folder.Path() + "temp");
  const CommandRun unseen = Kvplay({"--headless", address});
  EXPECT_EQ(unseen.status, 0) << unseen.err;
  EXPECT_EQ(unseen.err.find('\r'), std::string::npos) << unseen.err;
}

// Cancel in the download dialog of a page's pack closes the dialog, and the
// pack still comes: the start window shows its first page, and a later
// page replaces the one shown before.
TEST_F(EndToEnd, CancelInAPacksDownloadDialogStillShowsItsPage) {
  for (const char* pack : {"11.kvp", "12.kvp"}) {
    SCOPED_TRACE(pack);
    LoopbackServer server;
    PlayerProject project;
    project.Window(1, 11)
        .Page(11, 1, "First")
        .Page(12, 1, "Second")
        .Add(Shape(1, 11, kRed, 10, 10, 40, 20, ActionCode::kGoToPage, 12));
    const std::string site = folder.Path() + "site" + pack + "/";
    fs::create_directories(site);
    project.Write(site);
    PackBuilder().WriteTo(site, "0.kvp");
    ServeFolder(server, site, "/course/");
    // The pack a byte at a time; Cancel is pressed once it has begun.
    std::atomic<bool> cancelled{false};
    server.ServeDrip("/course/" + std::string(pack), ReadFileBytes(site + pack), 1, 20, [&] {
      ui::Application* app = ui::Application::instance();
      app->post([app, &cancelled] {
        auto& headless = dynamic_cast<ui::HeadlessBackend&>(app->backend());
        if (ui::Form* dialog = app->modalForm(); dialog != nullptr && dialog->name() == "Download")
          cancelled = headless.clickControl(*dialog, "CancelButton");
      });
    });
    const CommandRun run =
        Play(server.Url("/course/project.kvq"), "wait 20\nclick Shc1\nwait 20\n");
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.With({"page ", "box "}), (Lines{"page 1 11", "page 1 12"})) << run.out;
  }
}

TEST_F(EndToEnd, TheSetupDialogsFolderKeepsTheHistoryAndTheEditedTextsFromTheNextRunOn) {
  TxTextBoxHelper text_boxes;
  PlayerProject project;
  project.Name("Setup course")
      .Window(1, 11)
      .Page(11, 1, "First")
      .Page(12, 1, "Second")
      .Add(Shape(1, 11, kRed, 10, 10, 40, 20, ActionCode::kDisplaySetupForm, 0))
      .Add(Shape(2, 11, kBlue, 60, 10, 40, 20, ActionCode::kGoToPage, 12))
      .Text(60, 11, 5, "Notes\r\n")
      .Table(text_boxes, {{{"ID", std::int32_t{5}},
                           {"Name", "Notes"},
                           {"PageID", std::int32_t{11}},
                           {"Left", std::int32_t{10}},
                           {"Top", std::int32_t{40}},
                           {"Width", std::int32_t{200}},
                           {"Height", std::int32_t{20}},
                           {"Visible", true},
                           {"FileID", std::int32_t{60}},
                           {"ReadOnly", false}}});
  fs::create_directories(folder.Path() + "project");
  const std::string file = project.Write(folder.Path() + "project/");
  const std::string saves = folder.Path() + "saves/of/the course";

  // The first run: the reader types a folder several levels deep and says OK.
  const CommandRun first =
      Play(file, "wait 20\nclick Shc1\nwait 5\nclick NewPathName\ntype " + saves +
                     "\nclick OKbutton\nwait 20\nclick Shc2\nwait 20\n");
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.With({"page ", "box ", "error "}), (Lines{"page 1 11", "page 1 12"}))
      << first.out;
  EXPECT_TRUE(fs::is_directory(saves));
  const os::SettingsStore store(folder.Path() + "config/kvplay");
  EXPECT_EQ(store.Read("software\\Quennick\\Setup course", "Setup path"), UrlToPath(saves) + "\\");
  // The history stays off in the run that chose the folder.
  EXPECT_FALSE(fs::exists(saves + "/history.kvh"));

  // The next run opens with the stored folder: the visited pages are kept
  // there, and so is the text typed into the text box when its page is left.
  const CommandRun second =
      Play(file, "wait 20\nclick Txt5\ntype , and more\nclick Shc2\nwait 20\n");
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.With({"box ", "error "}), Lines{}) << second.out;
  EXPECT_EQ(ReadFileBytes(saves + "/history.kvh"),
            (std::vector<std::uint8_t>{0, 0, 0, 11, 0, 0, 0, 12}));
  const std::vector<std::uint8_t> text = ReadFileBytes(saves + "/txt/60.txt");
  EXPECT_EQ(std::string(text.begin(), text.end()), "Notes, and more\r\n");
  EXPECT_EQ(FilesUnder(saves), (std::vector<std::string>{"history.kvh", "txt/60.txt"}));
}

// Tab and Shift+Tab go round the dialog's list, edit, OK and Cancel, past a
// disabled OK; what is typed goes to the control that has the focus.
TEST_F(EndToEnd, TabMovesTheFocusThroughTheSetupDialog) {
  PlayerProject project;
  project.Name("Tabbed course")
      .Window(1, 11)
      .Page(11, 1, "First")
      .Add(Shape(1, 11, kRed, 10, 10, 40, 20, ActionCode::kDisplaySetupForm, 0));
  fs::create_directories(folder.Path() + "project");
  const std::string file = project.Write(folder.Path() + "project/");
  const CommandRun run = Play(file,
                              "wait 20\nclick Shc1\nwait 5\n"
                              // From the edit to OK, which takes no text, and back.
                              "click NewPathName\ntype abc\nkey Tab\ntype def\n"
                              "key shift+Tab\ntype g\ncontrols\n"
                              // Round: Cancel, the list, the edit; back to OK.
                              "key Tab\nkey Tab\nkey Tab\nkey Tab\ntype h\ncontrols\n"
                              "key shift+Tab\nkey shift+Tab\nkey shift+Tab\nkey Space\nwait 20\n"
                              // Emptied, the edit disables OK: Tab and Shift+Tab pass it.
                              "click Shc1\nwait 5\nclick NewPathName\nkey ctrl+a\nkey Delete\n"
                              "key Tab\nkey shift+Tab\ntype i\ncontrols\nkey Escape\nwait 20\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.find("line "), std::string::npos) << run.err;  // every line ran
  Lines edits;
  for (const std::string& line : run.With({"control NewPathName"}))
    edits.push_back(line.substr(line.find('"')));
  EXPECT_EQ(edits, (Lines{"\"abcg\"", "\"abcgh\"", "\"i\""})) << run.out;
  const std::string chosen = folder.Path() + "project/abcgh";
  EXPECT_TRUE(fs::is_directory(chosen));
  const os::SettingsStore store(folder.Path() + "config/kvplay");
  EXPECT_EQ(store.Read("software\\Quennick\\Tabbed course", "Setup path"),
            UrlToPath(chosen) + "\\");
}

// An unpacked project keeps its settings under the Name of its project
// row, as its packed file does: the folder chosen in one run is stored and
// is the saved-state folder of the next run of its tables.
TEST_F(EndToEnd, TheSetupDialogStoresTheFolderOfAnUnpackedProjectForItsNextRun) {
  PlayerProject project;
  project.Name("Unpacked course")
      .Window(1, 11)
      .Page(11, 1, "First")
      .Page(12, 1, "Second")
      .Add(Shape(1, 11, kRed, 10, 10, 40, 20, ActionCode::kDisplaySetupForm, 0))
      .Add(Shape(2, 11, kBlue, 60, 10, 40, 20, ActionCode::kGoToPage, 12));
  const std::string tables = folder.Path() + "tables/";
  fs::create_directories(tables);
  project.Write(tables, true);
  fs::remove(tables + "project.kvq");
  const std::string saves = folder.Path() + "saves/of/the course";

  const CommandRun first = Play(tables, "wait 20\nclick Shc1\nwait 5\nclick NewPathName\ntype " +
                                            saves + "\nclick OKbutton\nwait 20\n");
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.With({"box ", "error "}), Lines{}) << first.out;
  EXPECT_TRUE(fs::is_directory(saves));
  const os::SettingsStore store(folder.Path() + "config/kvplay");
  EXPECT_EQ(store.Read("software\\Quennick\\Unpacked course", "Setup path"),
            UrlToPath(saves) + "\\");

  // The next run keeps its visited pages in the stored folder.
  const CommandRun second = Play(tables, "wait 20\nclick Shc2\nwait 20\n");
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.With({"page ", "box ", "error "}), (Lines{"page 1 11", "page 1 12"}))
      << second.out;
  EXPECT_EQ(ReadFileBytes(saves + "/history.kvh"),
            (std::vector<std::uint8_t>{0, 0, 0, 11, 0, 0, 0, 12}));
}

// A folder that cannot be made: the box, the dialog closes, nothing is
// stored; standard error names the folder and the system's reason first.
TEST_F(EndToEnd, TheSetupDialogsFolderThatCannotBeMadeIsNamedWithItsReason) {
  PlayerProject project;
  project.Name("Blocked course")
      .Window(1, 11)
      .Page(11, 1, "First")
      .Add(Shape(1, 11, kRed, 10, 10, 40, 20, ActionCode::kDisplaySetupForm, 0));
  const std::string file = project.Write(folder.Path());
  const std::string blocker = folder.Path() + "plain.txt";
  std::ofstream(blocker) << "not a folder";
  const CommandRun run = Play(file, "wait 20\nclick Shc1\nwait 5\nclick NewPathName\ntype " +
                                        blocker + "/saves\nclick OKbutton\nwait 20\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.With({"box "}), (Lines{"box \"Setup\" \"Unable to create directory\""})) << run.out;
  EXPECT_NE(run.err.find("kvplay: cannot create the folder " + blocker + "/saves: " +
                         std::strerror(ENOTDIR) + "\nkvplay: Setup: Unable to create directory\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(run.err.find("line "), std::string::npos) << run.err;  // every line ran
  EXPECT_FALSE(fs::exists(folder.Path() + "config/kvplay/software/Quennick/Blocked course.conf"));
}

TEST_F(EndToEnd, CancelInTheSetupDialogChangesNothing) {
  PlayerProject project;
  project.Name("Cancelled course")
      .Window(1, 11)
      .Page(11, 1, "First")
      .Add(Shape(1, 11, kRed, 10, 10, 40, 20, ActionCode::kDisplaySetupForm, 0));
  const std::string file = project.Write(folder.Path());
  const CommandRun run = Play(file, "wait 20\nclick Shc1\nwait 5\ntype " + folder.Path() +
                                        "never\nclick CancelButton\nwait 20\nclick Shc1\nwait "
                                        "5\nkey Escape\nwait 20\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.find("line "), std::string::npos) << run.err;  // every line ran
  EXPECT_FALSE(fs::exists(folder.Path() + "never"));
  EXPECT_FALSE(fs::exists(folder.Path() + "config/kvplay/software/Quennick/Cancelled course.conf"));
}

}  // namespace
}  // namespace kv::test
