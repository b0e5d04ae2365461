// The embedding interface (kvplay.h, libkvplay) from its host program
// kvembed, run as a process: properties by name and by dispatch number, the
// event sink, the start and the project's return value.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "kinds/logic/variable.h"
#include "player_process.h"
#include "player_project.h"
#include "support/file_listing.h"
#include "support/loopback_server.h"
#include "support/scoped_env.h"

namespace kv::test {
namespace {

struct Embedded {
  int status = -1;
  std::vector<std::string> out;
  std::string err;
  bool Has(const std::string& line) const {
    return std::find(out.begin(), out.end(), line) != out.end();
  }
};

class Embedding : public ::testing::Test {
 protected:
  Embedded Run(const std::vector<std::string>& args) {
    const std::string out = folder.Path() + "out.txt";
    const std::string err = folder.Path() + "err.txt";
    Embedded run;
    run.status = RunProgram(KVPLAY_EMBED_PATH, args, out, err, {}, folder.Path()).status;
    run.out = FileLines(out);
    run.err = ReadFileText(err);
    return run;
  }
  ScratchFolder folder;
};

TEST_F(Embedding, TheHostSetsPropertiesStartsTheControlAndReadsTheReturnValue) {
  // The start page's start action returns the value of a project variable.
  TxVariableHelper variables;
  PlayerProject project;
  project.Window(1, 11)
      .Page(11, 1, "Main",
            {{"StartAction", Code(ActionCode::kSetReturnValueAs)}, {"StartID", std::int32_t{70}}})
      .Table(variables, {{{"ID", std::int32_t{70}},
                          {"Name", "Score"},
                          {"Scope", std::int32_t{2}},
                          {"Type", std::int32_t{1}},
                          {"Default", std::int32_t{42}}}});
  const std::string file = project.Write(folder.Path());
  const Embedded run = Run({"--headless", "--properties", file, "StartingValue=-7",
                            "Caption=Embedded", "StartingPage=Main", "KeyPreview=1"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.Has("property 16 KvqFileName = \"" + file + "\"")) << run.err;
  EXPECT_TRUE(run.Has("property 20 StartingValue = -7"));
  EXPECT_TRUE(run.Has("property -518 Caption = \"Embedded\""));
  EXPECT_TRUE(run.Has("property 5 KeyPreview = -1"));  // the automation Boolean
  EXPECT_TRUE(run.Has("property 1 Visible = -1"));
  EXPECT_TRUE(run.Has("property 18 ReturnValue = 0 (read-only)"));
  EXPECT_TRUE(run.Has("property -512 Font = \"MS Sans Serif,8\""));
  EXPECT_TRUE(run.Has("start 0"));
  EXPECT_TRUE(run.Has("return 42"));
  int properties = 0;
  for (const std::string& l : run.out) properties += l.rfind("property ", 0) == 0;
  EXPECT_EQ(properties, 25);

  // Unasked, the properties are not listed: the answer and the value alone.
  const Embedded plain = Run({"--headless", file, "StartingValue=-7"});
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.out, (std::vector<std::string>{"start 0", "return 42"}));
}

TEST_F(Embedding, TheControlsFormSendsItsEventsToTheSink) {
  // Headless and without a script, the form is made, comes up, is painted
  // and goes again as nothing is left to do; it is destroyed with the control.
  const Embedded run = Run({"--headless", "--show", folder.Path() + "p.kvq"});
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<std::string> events;
  for (const std::string& l : run.out)
    if (l.rfind("event ", 0) == 0 || l.rfind("show ", 0) == 0) events.push_back(l);
  EXPECT_EQ(events, (std::vector<std::string>{"event 3", "event 1", "event 15", "event 6", "show 0",
                                              "event 5"}));
}

TEST_F(Embedding, BadValuesAreRefusedAndAMissingProjectDoesNotRun) {
  for (const auto& [assignment, why] : {
           std::pair<const char*, const char*>{"Cursor=40000",
                                               "cannot be set (-4): the value is out of its range"},
           {"ReturnValue=1", "cannot be set (-3): the property is read-only"},
       }) {
    const Embedded refused = Run({"--headless", "p.kvq", assignment});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "kvembed: " + std::string(assignment) + ": " + why + "\n");
    EXPECT_TRUE(refused.out.empty()) << assignment;
  }
  const Embedded unknown = Run({"--headless", "p.kvq", "NoSuchThing=1"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("no property is named NoSuchThing"), std::string::npos) << unknown.err;
  // A number that is no number is refused, not taken as 0.
  for (const char* bad :
       {"StartingValue=abc", "StartingValue=", "StartingValue=12x", "StartingValue=2147483648"}) {
    const Embedded run = Run({"--headless", "p.kvq", bad});
    EXPECT_EQ(run.status, 2) << bad;
    EXPECT_NE(run.err.find(std::string(bad) + ": StartingValue needs a whole number"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(run.Has("start 0")) << bad;
  }

  // The project said why in its box, and the system's reason comes first,
  // as the player program says it; the host hears that it did not run.
  const std::string absent = folder.Path() + "absent.kvq";
  const Embedded missing = Run({"--headless", absent});
  EXPECT_EQ(missing.status, 1) << missing.err;
  EXPECT_TRUE(missing.Has("start 5"));
  EXPECT_TRUE(missing.Has("return 0"));
  EXPECT_EQ(missing.err.rfind("kvembed: " + absent +
                                  ": No such file or directory\n"
                                  "kvembed: File error: Unable to load file",
                              0),
            0u)
      << missing.err;
}

// Without a display the control cannot be made: the host is told at once,
// as the player program says it, instead of waiting on a window that never
// shows.
TEST_F(Embedding, WithoutADisplayTheHostFailsAtOnce) {
  Embedded run;
  {
    const ScopedEnv no_x("DISPLAY", nullptr);
    const ScopedEnv no_wayland("WAYLAND_DISPLAY", nullptr);
    run = Run({folder.Path() + "absent.kvq"});
  }
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "kvembed: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set)\n"
            "kvembed: the control cannot be created; use --headless to run without a display\n");
  EXPECT_TRUE(run.out.empty());
}

// A download that fails is said with its reason, before its box.
TEST_F(Embedding, AFailedDownloadIsSaidWithItsReason) {
  LoopbackServer server;
  const ScopedEnv temp("TEMP", folder.Path() + "temp");
  const std::string address = server.Url("/course/absent.kvq");
  const Embedded run = Run({"--headless", address});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.Has("start 3"));
  EXPECT_EQ(run.err, "kvembed: " + address + ": the server answered 404\nkvembed: 404: hRes < 0\n");
}

// A host of the library gets no file it did not ask for: snapshots only in
// the folder it names.
TEST_F(Embedding, SnapshotsAreWrittenOnlyIntoTheFolderTheHostNames) {
  PlayerProject project;
  project.Window(1, 11).Page(11, 1, "Main");
  const std::string file = project.Write(folder.Path());
  const auto pictures = [](const std::string& where) {
    std::vector<std::string> found;
    for (const std::string& name : FilesUnder(where))
      if (name.size() > 4 && name.substr(name.size() - 4) == ".png") found.push_back(name);
    return found;
  };
  const Embedded plain = Run({"--headless", file});
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(pictures(folder.Path()), std::vector<std::string>{});

  const Embedded named = Run({"--headless", "--snapshots", folder.Path() + "shots/new", file});
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(pictures(folder.Path()), std::vector<std::string>{"shots/new/window1-page11.png"});
}

}  // namespace
}  // namespace kv::test
