// Every tool's command line as a user meets it, each tool run as a process:
// --help and --version on standard output, refusals with the reason and the
// usage on standard error, and no file written for a command line that
// asked for none.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/player_process.h"
#include "platform/gfx/png_writer.h"
#include "store/field_record.h"
#include "store/packed_file.h"
#include "support/bmp_maker.h"
#include "support/file_listing.h"
#include "support/file_size_limit.h"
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

// A folder of two tables, one with a memo column: its table and memo files.
ProjectBuilder TwoTables() {
  ProjectBuilder b;
  b.AddTable("project", {Column("ID", kFieldAutoInc)}, {Row{1}});
  b.AddTable("data10", {Column("ID", kFieldAutoInc), Column("Text", kFieldMemo, 10)},
             {Row{1, std::string(40, 'm')}});
  return b;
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
  // Zeros read as a table of no frames: no file this tool writes.
  Write("zeros.kff", std::vector<std::uint8_t>(100, 0));
  Write("zeros1m.kff", std::vector<std::uint8_t>(1 << 20, 0));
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
      {{"zeros.kff", "a.bmp"}, "kvframes: zeros.kff is not a frame file"},
      {{"--draw", "1", "8", "8", "zeros1m.kff"}, "kvframes: zeros1m.kff is not a frame file"},
  };
  for (const auto& c : refused) {
    const ToolRun run = Run(KVPLAY_KVFRAMES_PATH, c.args);
    EXPECT_EQ(run.status, 2) << c.args[0];
    EXPECT_NE(run.err.find(c.why), std::string::npos) << run.err;
    EXPECT_EQ(ReadFileBytes(frame), bmp);
    EXPECT_EQ(ReadFileBytes(other), bmp);
    EXPECT_EQ(ReadFileText(text), "hi");
  }
  EXPECT_EQ(ReadFileBytes(work + "zeros.kff"), std::vector<std::uint8_t>(100, 0));
  EXPECT_EQ(ReadFileBytes(work + "zeros1m.kff"), std::vector<std::uint8_t>(1 << 20, 0));
  // A frame file whose table reaches past the start read of it is taken too.
  for (int i = 0; i < 2; ++i) {
    const ToolRun many = Run(KVPLAY_KVFRAMES_PATH, {"--draw", "10000", "2", "2", "many.kff"});
    EXPECT_EQ(many.status, 0) << many.err;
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

// The player reads at most kMaxFramePixels of an animation's frames: more
// is refused with exit 2 before it is drawn or held, and nothing is written.
TEST_F(ToolPrograms, KvframesRefusesFramesOfMorePixelsThanThePlayerReads) {
  // Run-length frames of 4096 by 4096: small files of 16 Mi pixels each.
  BmpOptions rle;
  rle.bits = 8;
  rle.runLength = true;
  const std::vector<std::uint8_t> big = makeBmp(gfx::Bitmap(4096, 4096, 0x00FF0000), rle);
  ASSERT_FALSE(big.empty());
  Write("big.bmp", big);
  const struct {
    std::vector<std::string> args;
    std::string why;
  } cases[] = {
      {{"--draw", "300", "4096", "4096", "out.kvv"}, "the frames hold 5033164800 pixels"},
      {{"--draw", "3", "16384", "16384", "out.kvv"}, "the frames hold 805306368 pixels"},
      {{"out.kvv", "big.bmp", "big.bmp", "big.bmp"}, "the frames hold 50331648 pixels"},
  };
  for (const auto& c : cases) {
    const ToolRun run = Run(KVPLAY_KVFRAMES_PATH, c.args);
    EXPECT_EQ(run.status, 2) << c.why << ": " << run.err;
    EXPECT_EQ(run.err.rfind("kvframes: " + c.why +
                                ", more than the 33554432 the player reads of an animation\n",
                            0),
              0u)
        << run.err;
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(FilesUnder(work), std::vector<std::string>{"big.bmp"});
  // Two such frames are as many pixels as the player reads.
  const ToolRun two = Run(KVPLAY_KVFRAMES_PATH, {"out.kvv", "big.bmp", "big.bmp"});
  EXPECT_EQ(two.status, 0) << two.err;
  EXPECT_EQ(two.out, "out.kvv: 2 frames\n");
}

// A write that fails part-way (here a file-size limit, as on a full disk)
// leaves no output behind, and an older frame file as it was.
TEST_F(ToolPrograms, AFailedKvframesLeavesNoOutputBehind) {
  const std::vector<std::uint8_t> old_frames = makeFrameFile(solidFrames({0x00FF0000}, 2, 2));
  Write("old.kff", old_frames);
  {
    const FileSizeLimit full_disk(4096);
    for (const char* out : {"new.kff", "old.kff"}) {
      const ToolRun run = Run(KVPLAY_KVFRAMES_PATH, {"--draw", "2", "64", "64", out});
      EXPECT_EQ(run.status, 1) << out;
      EXPECT_EQ(run.err, std::string("kvframes: ") + out + ": File too large\n");
      EXPECT_EQ(run.out, "");
    }
  }
  EXPECT_EQ(FilesUnder(work), std::vector<std::string>{"old.kff"});
  EXPECT_EQ(ReadFileBytes(work + "old.kff"), old_frames);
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
  ASSERT_FALSE(TwoTables().WriteFolder(work + "tables/").empty());
  const std::string table = work + "tables/data10.db";
  const std::string memo = work + "tables/data10.mb";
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
      {{"--pack", table}, "kvqdump: " + table + " is not a resource pack: it has no file entries"},
      {{"--pack", memo}, "kvqdump: " + memo + " is not a resource pack: it has no file entries"},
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
  ASSERT_FALSE(TwoTables().WriteFolder(work + "tables/").empty());
  ASSERT_EQ(::mkfifo((work + "pipe.kvq").c_str(), 0600), 0);
  std::filesystem::create_symlink("loop.kvq", work + "loop.kvq");
  const std::vector<std::string> before = FilesUnder(work);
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
      // A file to read that is no regular file says what stands there.
      {KVPLAY_KVQDUMP_PATH, {"tables"}, 1, "kvqdump: tables: a folder, not a file\n"},
      {KVPLAY_KVQDUMP_PATH, {"--pack", "tables"}, 1, "kvqdump: tables: a folder, not a file\n"},
      {KVPLAY_KVQDUMP_PATH,
       {"pipe.kvq"},
       1,
       "kvqdump: pipe.kvq: not a regular file (a pipe, socket or device)\n"},
      {KVPLAY_KVQDUMP_PATH,
       {"--pack", "loop.kvq"},
       1,
       "kvqdump: loop.kvq: Too many levels of symbolic links\n"},
      {KVPLAY_KVGRAPHIC_PATH,
       {"tables", "39", "1", "o.png"},
       1,
       "kvgraphic: tables: a folder, not a file\n"},
      // An output that cannot be written is refused before the compile
      // starts: no progress line comes before it.
      {KVPLAY_KVPACK_PATH,
       {"tables", "no/such/dir/o.kvq"},
       2,
       "kvpack: no/such/dir/o.kvq: No such file or directory\n"},
      {KVPLAY_KVPACK_PATH,
       {"tables", "plain.txt/o.kvq"},
       2,
       "kvpack: plain.txt/o.kvq: Not a directory\n"},
  };
  for (const auto& c : cases) {
    const ToolRun run = Run(c.program, c.args);
    EXPECT_EQ(run.status, c.status) << c.err;
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "") << c.err;
  }
  EXPECT_EQ(FilesUnder(work), before);
}

// kvpack never writes over what is not a packed file it may replace: an
// output that is something other than a regular file, that is one of the
// folder's own table or memo files under any name, or that is any other
// file but a packed project file, is refused with exit 2 and one line,
// before anything is read or written.
TEST_F(ToolPrograms, KvpackWritesOverNothingButAPackedProjectFile) {
  const std::string course = work + "course/";
  ASSERT_FALSE(TwoTables().WriteFolder(course).empty());
  ASSERT_TRUE(std::filesystem::exists(course + "data10.mb"));
  PackBuilder pack;
  pack.Version(1).AddFile("1.bmp", makeBmp(drawBarFrame(1, 2, 8, 8, 0x000000FF)));
  ASSERT_FALSE(pack.WriteTo(course, "2.kvp").empty());
  std::filesystem::create_directories(course + "wav");
  std::ofstream(course + "wav/1101.wav") << "RIFF....WAVEfmt ";
  std::ofstream(course + "notes.txt") << "old";
  std::filesystem::create_hard_link(course + "data10.db", work + "linked.kvq");
  std::filesystem::create_symlink("course/project.db", work + "pointer.kvq");
  std::filesystem::create_directories(work + "folder.kvq");
  ASSERT_EQ(::mkfifo((work + "pipe.kvq").c_str(), 0600), 0);
  const std::vector<std::string> before = FilesUnder(work);
  const std::string project_bytes = ReadFileText(course + "project.db");
  const std::string memo_bytes = ReadFileText(course + "data10.mb");

  const struct {
    std::string out;
    std::string why;
  } cases[] = {
      {"course/project.db", " is the folder's table file project.db: it would be written over"},
      {"course/data10.mb", " is the folder's memo file data10.mb: it would be written over"},
      {"./course/../course/data10.db",
       " is the folder's table file data10.db: it would be written over"},
      {"linked.kvq", " is the folder's table file data10.db: it would be written over"},
      {"pointer.kvq", " is the folder's table file project.db: it would be written over"},
      {"folder.kvq", " is a folder, not a file: it is not written over"},
      {"pipe.kvq", " is not a regular file (a pipe, socket or device): it is not written over"},
      {"course/2.kvp", " is not a packed project file: it would be written over"},
      {"course/wav/1101.wav", " is not a packed project file: it would be written over"},
      {"course/notes.txt", " is not a packed project file: it would be written over"},
      // Refused before it is opened: the device stays a device.
      {"/dev/null", " is not a regular file (a pipe, socket or device): it is not written over"},
  };
  bool pipe_refused = false;
  for (const auto& c : cases) {
    // The device is tried only once the pipe was refused: a kvpack that
    // replaced what is no file would replace the machine's own device.
    if (c.out == "/dev/null" && !pipe_refused) continue;
    const ToolRun run = Run(KVPLAY_KVPACK_PATH, {"course", c.out});
    if (c.out == "pipe.kvq") pipe_refused = run.status == 2;
    EXPECT_EQ(run.status, 2) << c.out << ": " << run.err;
    EXPECT_EQ(run.err, "kvpack: " + c.out + c.why + "\n");
    EXPECT_EQ(run.out, "") << c.out;
  }
  EXPECT_EQ(FilesUnder(work), before);
  EXPECT_EQ(ReadFileText(course + "project.db"), project_bytes);
  EXPECT_EQ(ReadFileText(course + "data10.mb"), memo_bytes);
  EXPECT_TRUE(std::filesystem::is_fifo(work + "pipe.kvq"));
  EXPECT_TRUE(std::filesystem::is_symlink(work + "pointer.kvq"));
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));

  // A packed project file is written over, and so is an empty file.
  std::ofstream(course + "empty.kvq").close();
  for (const char* out : {"course/project.kvq", "course/project.kvq", "course/empty.kvq"}) {
    const ToolRun written = Run(KVPLAY_KVPACK_PATH, {"course", out});
    EXPECT_EQ(written.status, 0) << out << ": " << written.err;
    EXPECT_EQ(ReadFileText(work + out).rfind(TxDb::kSignature, 0), 0u) << out;
  }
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
