// Every tool's command line as a user meets it, each tool run as a process:
// --help and --version on standard output, refusals with the reason and the
// usage on standard error, and no file written for a command line that
// asked for none.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/player_process.h"
#include "platform/gfx/png_writer.h"
#include "store/field_record.h"
#include "support/bmp_maker.h"
#include "support/file_listing.h"
#include "support/frame_file_maker.h"
#include "support/pack_builder.h"
#include "support/project_builder.h"

namespace kv::test {
namespace {

struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

class ToolPrograms : public ::testing::Test {
 protected:
  ToolPrograms() { std::filesystem::create_directories(work); }
  // Runs the tool in the working folder; its output is kept beside it.
  ToolRun Run(const std::string& program, const std::vector<std::string>& args) {
    const std::string out = scratch.Path() + "out.txt";
    const std::string err = scratch.Path() + "err.txt";
    ToolRun run;
    run.status = RunProgram(program, args, out, err, {}, work).status;
    run.out = ReadFileText(out);
    run.err = ReadFileText(err);
    return run;
  }
  std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::string path = work + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  ScratchFolder scratch;
  const std::string work = scratch.Path() + "work/";
};

// A small PNG file: what a user may give kvqdump --pack by mistake.
std::vector<std::uint8_t> PngBytes() {
  return gfx::encodePng(drawBarFrame(1, 2, 16, 16, 0x000000FF));
}

struct Tool {
  const char* name;
  const char* path;
};

const Tool kTools[] = {
    {"kvplay", KVPLAY_PLAYER_PATH},       {"kvembed", KVPLAY_EMBED_PATH},
    {"kvpack", KVPLAY_KVPACK_PATH},       {"kvdemo", KVPLAY_KVDEMO_PATH},
    {"kvqdump", KVPLAY_KVQDUMP_PATH},     {"kvtexfont", KVPLAY_KVTEXFONT_PATH},
    {"kvgraphic", KVPLAY_KVGRAPHIC_PATH}, {"kvframes", KVPLAY_KVFRAMES_PATH},
};

TEST_F(ToolPrograms, EveryToolAnswersHelpAndVersionAndRefusesWhatItDoesNotTake) {
  for (const Tool& tool : kTools) {
    const std::string name = tool.name;
    const std::string usage = "usage: " + name + " ";
    for (const char* help : {"--help", "-h"}) {
      const ToolRun run = Run(tool.path, {help});
      EXPECT_EQ(run.status, 0) << name << " " << help;
      EXPECT_EQ(run.out.rfind(usage, 0), 0u) << name << ": " << run.out;
      EXPECT_EQ(run.err, "") << name;
    }
    const ToolRun version = Run(tool.path, {"--version"});
    EXPECT_EQ(version.status, 0) << name;
    EXPECT_EQ(version.out, name + " " + KVPLAY_VERSION + "\n");
    EXPECT_EQ(version.err, "") << name;

    for (const std::vector<std::string>& refused :
         {std::vector<std::string>{"--bogus", "x"}, std::vector<std::string>{"-v", "x"},
          std::vector<std::string>{}}) {
      const ToolRun run = Run(tool.path, refused);
      const std::string shown = refused.empty() ? "no arguments" : refused[0];
      EXPECT_EQ(run.status, 2) << name << " " << shown << ": " << run.err;
      EXPECT_EQ(run.out, "") << name << " " << shown;
      EXPECT_EQ(run.err.rfind(name + ": ", 0), 0u) << name << " " << shown << ": " << run.err;
      EXPECT_NE(run.err.find("\n" + usage), std::string::npos) << name << ": " << run.err;
      if (!refused.empty()) {
        EXPECT_NE(run.err.find("unknown option '" + refused[0] + "'"), std::string::npos)
            << name << ": " << run.err;
      }
    }
  }
  // Nothing above asked for a file: none was written (no folder "--help").
  EXPECT_EQ(FilesUnder(work), std::vector<std::string>{});
  EXPECT_TRUE(std::filesystem::is_empty(work)) << "a folder was made";
}

TEST_F(ToolPrograms, ARefusedValueIsNamedWithWhatWouldBeTaken) {
  const struct {
    const char* program;
    std::vector<std::string> args;
    const char* why;
  } cases[] = {
      {KVPLAY_KVTEXFONT_PATH,
       {"--pixels", "0", "fonts"},
       "kvtexfont: option '--pixels' needs a whole number from 4 to 60, not '0'\n"},
      {KVPLAY_KVTEXFONT_PATH, {"--first-id=x", "fonts"}, "not 'x'\n"},
      {KVPLAY_KVGRAPHIC_PATH,
       {"--size", "0x9", "p.kvq", "39", "1", "o.png"},
       "kvgraphic: --size needs WIDTHxHEIGHT"},
      {KVPLAY_KVGRAPHIC_PATH,
       {"p.kvq", "42", "1", "o.png"},
       "kvgraphic: KIND must be 37, 38, 39, 40, 41 or 43, not 42\n"},
      {KVPLAY_KVFRAMES_PATH,
       {"--draw", "0", "8", "8", "o.kff"},
       "kvframes: N must be a whole number from 1 to 10000, not 0\n"},
      {KVPLAY_KVFRAMES_PATH, {"--draw", "1", "8", "o.kff"}, "kvframes: --draw takes N W H OUT\n"},
      {KVPLAY_KVPACK_PATH, {"folder"}, "kvpack: too few arguments\n"},
      {KVPLAY_KVDEMO_PATH, {"a", "b"}, "kvdemo: too many arguments: one argument at most, not 2\n"},
      {KVPLAY_EMBED_PATH,
       {"--snapshots", "shots", "p.kvq"},
       "kvembed: option '--snapshots' needs --headless\n"},
  };
  for (const auto& c : cases) {
    const ToolRun run = Run(c.program, c.args);
    EXPECT_EQ(run.status, 2) << c.why;
    EXPECT_NE(run.err.find(c.why), std::string::npos) << run.err;
  }
  EXPECT_TRUE(std::filesystem::is_empty(work));
}

TEST_F(ToolPrograms, KvframesRefusesToWriteOverOneOfItsFramesOrAnotherKindOfFile) {
  const std::vector<std::uint8_t> bmp = makeBmp(drawBarFrame(1, 2, 8, 8, 0x000000FF));
  const std::string frame = Write("a.bmp", bmp);
  const std::string other = Write("b.bmp", bmp);
  const std::string text = Write("notes.txt", {'h', 'i'});
  const struct {
    std::vector<std::string> args;
    const char* why;
  } refused[] = {
      {{frame, frame}, "would be written over"},
      {{"./a.bmp", "a.bmp"}, "would be written over"},
      {{frame, work + "x/../a.bmp"}, "would be written over"},
      // A forgotten OUT: the first frame would be lost.
      {{"a.bmp", "b.bmp"}, "kvframes: a.bmp is not a frame file: it would be written over\n"},
      {{"notes.txt", "a.bmp"}, "kvframes: notes.txt is not a frame file"},
      {{"--draw", "1", "8", "8", "notes.txt"}, "kvframes: notes.txt is not a frame file"},
      {{"--draw", "1", "8", "8", "."}, "kvframes: . is a folder\n"},
  };
  for (const auto& c : refused) {
    const ToolRun run = Run(KVPLAY_KVFRAMES_PATH, c.args);
    EXPECT_EQ(run.status, 2) << c.args[0];
    EXPECT_NE(run.err.find(c.why), std::string::npos) << run.err;
    EXPECT_EQ(ReadFileBytes(frame), bmp);
    EXPECT_EQ(ReadFileBytes(other), bmp);
    EXPECT_EQ(ReadFileText(text), "hi");
  }
  const ToolRun made = Run(KVPLAY_KVFRAMES_PATH, {"frames.kff", "a.bmp", "a.bmp"});
  EXPECT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.out, "frames.kff: 2 frames\n");
  // A frame file and an empty file are written over.
  for (const char* out : {"frames.kff", "empty.kff"}) {
    if (std::string(out) == "empty.kff") Write(out, {});
    const ToolRun again = Run(KVPLAY_KVFRAMES_PATH, {out, "b.bmp"});
    EXPECT_EQ(again.status, 0) << out << ": " << again.err;
    EXPECT_EQ(again.out, std::string(out) + ": 1 frames\n");
  }
}

// kvqdump says what is wrong on standard error, as the other tools do, and
// fails for a file that is damaged or not of the kind asked for; a file
// that is no pack at all is said before anything is printed.
TEST_F(ToolPrograms, KvqdumpFailsForAnEmptyOrAWrongFile) {
  const std::string empty = Write("empty.kvq", {});
  ProjectBuilder b;
  b.AddTable("t", {Column("ID", kFieldAutoInc), Column("Name", kFieldMemo)}, {Row{1, "one"}});
  const std::string project = Write("p.kvq", b.Build());
  const std::string picture = Write("a.png", PngBytes());
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{empty},
       "kvqdump: error: " + empty + ": not a packed project file (0 bytes)\n" +
           "kvqdump: File error: " + empty + " is not a valid .kvq file\n"},
      {{"--pack", empty},
       "kvqdump: " + empty + " is not a resource pack: pack of 0 bytes has no version\n"},
      {{"--pack", project},
       "kvqdump: " + project + " is a packed project file, not a resource pack\n"},
      {{"--pack", picture}, "kvqdump: " + picture + " is not a resource pack: "},
  };
  for (const auto& c : cases) {
    const ToolRun run = Run(KVPLAY_KVQDUMP_PATH, c.args);
    EXPECT_EQ(run.status, 1) << c.args.back();
    EXPECT_EQ(run.out, "") << c.args.back();
    EXPECT_EQ(run.err.substr(0, c.err.size()), c.err);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), c.args.size() == 1 ? 2 : 1)
        << run.err;
  }
  const ToolRun whole = Run(KVPLAY_KVQDUMP_PATH, {project});
  EXPECT_EQ(whole.status, 0) << whole.err;
  EXPECT_EQ(whole.out.rfind("table t records=1", 0), 0u) << whole.out;
}

// A file or folder that cannot be opened is said with the system's reason,
// "<program>: <file>: <reason>", and nothing is written.
TEST_F(ToolPrograms, AFileThatCannotBeOpenedIsSaidWithItsReason) {
  const std::string bmp = Write("a.bmp", makeBmp(drawBarFrame(1, 2, 8, 8, 0x000000FF)));
  Write("plain.txt", {'x'});
  const struct {
    const char* program;
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {KVPLAY_KVGRAPHIC_PATH,
       {"nope.kvq", "39", "1", "o.png"},
       1,
       "kvgraphic: nope.kvq: No such file or directory\n"},
      {KVPLAY_KVFRAMES_PATH,
       {"o.kff", "a.bmp", "nope.bmp"},
       1,
       "kvframes: nope.bmp: No such file or directory\n"},
      {KVPLAY_KVFRAMES_PATH,
       {"no/o.kff", "a.bmp"},
       1,
       "kvframes: no/o.kff: No such file or directory\n"},
      {KVPLAY_KVTEXFONT_PATH,
       {"--fonts", "nofonts", "out"},
       1,
       "kvtexfont: nofonts/lm/lmroman10-regular.otf: No such file or directory\n"},
      {KVPLAY_KVQDUMP_PATH, {"nope.kvq"}, 1, "kvqdump: nope.kvq: No such file or directory\n"},
      {KVPLAY_KVQDUMP_PATH,
       {"--pack", "nope.kvp"},
       1,
       "kvqdump: nope.kvp: No such file or directory\n"},
      {KVPLAY_KVPACK_PATH, {"nope", "o.kvq"}, 2, "kvpack: nope: No such file or directory\n"},
      {KVPLAY_KVPACK_PATH, {"plain.txt", "o.kvq"}, 2, "kvpack: plain.txt is not a folder\n"},
  };
  for (const auto& c : cases) {
    const ToolRun run = Run(c.program, c.args);
    EXPECT_EQ(run.status, c.status) << c.err;
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "") << c.err;
  }
  EXPECT_EQ(FilesUnder(work), (std::vector<std::string>{"a.bmp", "plain.txt"}));
}

TEST_F(ToolPrograms, KvdemoWritesTheDemoAsATableFolderWithTables) {
  const ToolRun run = Run(KVPLAY_KVDEMO_PATH, {"--tables", "demo"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string demo = work + "demo/";
  EXPECT_TRUE(std::filesystem::exists(demo + "demo.kvq"));
  EXPECT_TRUE(std::filesystem::exists(demo + "project.db"));
  EXPECT_TRUE(std::filesystem::exists(demo + "data02.db"));  // the pages
}

}  // namespace
}  // namespace kv::test
