// The demo project: what the store reads from it, and a headless walk
// through it with the player and examples/walk.script.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/action_codes.h"
#include "core/kind_registry.h"
#include "demo_media.h"
#include "demo_project.h"
#include "platform/gfx/bitmap.h"
#include "platform/gfx/bmp_decoder.h"
#include "platform/media/media_source.h"
#include "player_process.h"
#include "store/packed_file.h"
#include "store/record_list.h"
#include "store/resource_pack.h"
#include "store/utils.h"
#include "support/loopback_server.h"
#include "support/pack_builder.h"
#include "support/scoped_env.h"

namespace kv {
namespace {

using demo::DemoIds;

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::int32_t> IdsOf(TxDb& db, const char* table) {
  LxList rows;
  db.ListAll(table, rows);
  std::vector<std::int32_t> ids;
  for (const auto& r : rows) ids.push_back(r->ID);
  return ids;
}

// The demo that the build writes (kvdemo into <build>/demo/), read as it
// stands: these tests only read it.
const std::string kBuiltDemo = KVPLAY_BUILT_DEMO;

class DemoProjectFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(db_.LoadPackedFile(kBuiltDemo + demo::kProjectFile), "");
    db_.SetPacked(true);
  }
  std::int32_t Int(const char* table, std::int32_t id, const char* column) {
    return db_.ReadField(table, id, column).AsInt();
  }
  struct Rect {
    std::int32_t left, top, width, height;
  };
  Rect RectOf(const char* table, std::int32_t id) {
    return {Int(table, id, "Left"), Int(table, id, "Top"), Int(table, id, "Width"),
            Int(table, id, "Height")};
  }

  TUtils utils_;
  TxDb db_;
};

TEST_F(DemoProjectFile, ProjectRowNamesTheStartWindowAndTheContentVersion) {
  EXPECT_EQ(Int("project", 1, "StartWindowID"), DemoIds::kMainWindow);
  const std::int32_t version = Int("project", 1, "Version");
  EXPECT_GT(version, 0);
  // Every pack, 0 included, carries the project's version and a whole index.
  std::vector<std::int32_t> packs{0};
  for (std::int32_t page : DemoIds::kPages) packs.push_back(page);
  for (std::int32_t n : packs) {
    SCOPED_TRACE("pack " + std::to_string(n));
    const std::vector<std::uint8_t> bytes = ReadBytes(kBuiltDemo + std::to_string(n) + ".kvp");
    const ResourcePack pack(bytes);
    EXPECT_TRUE(pack.IndexComplete());
    EXPECT_TRUE(pack.Errors().empty());
    EXPECT_EQ(pack.Version(), version);
  }
}

TEST_F(DemoProjectFile, WindowsStartOnTheirOwnPagesAndEveryPageBelongsToAWindow) {
  EXPECT_EQ(IdsOf(db_, "data01"),
            (std::vector<std::int32_t>{DemoIds::kMainWindow, DemoIds::kSecondWindow}));
  for (std::int32_t window : {DemoIds::kMainWindow, DemoIds::kSecondWindow}) {
    const std::int32_t start = Int("data01", window, "StartPageID");
    EXPECT_EQ(Int("data02", start, "WindowID"), window);
  }
  std::vector<std::int32_t> pages(std::begin(DemoIds::kPages), std::end(DemoIds::kPages));
  std::sort(pages.begin(), pages.end());
  EXPECT_EQ(IdsOf(db_, "data02"), pages);
}

// Each page's layer chain, walked from its first layer (the top) down the
// NextLayer links, and each group's member chain, walked from its top
// member down to the group's end mark, hold every object of the page
// exactly once; each LastLayer link points back up and each member names
// its group.
TEST_F(DemoProjectFile, LayerChainOfEveryPageHoldsAllItsObjects) {
  constexpr std::int32_t kGroup = 25;
  constexpr std::int32_t kFamily = 12;
  using Pair = std::pair<std::int32_t, std::int32_t>;
  const std::pair<std::int32_t, const char*> kinds[] = {
      {1, "data10"},           {2, "data11"},  {3, "data12"},
      {kKindSlider, "data22"}, {21, "data70"}, {kGroup, "data30"},
      {kFamily, "data05"},     {26, "data16"}, {27, "data18"}};
  auto table_of = [&](std::int32_t kind) -> const char* {
    for (const auto& [k, t] : kinds)
      if (k == kind) return t;
    return nullptr;
  };
  for (std::int32_t page : DemoIds::kPages) {
    SCOPED_TRACE("page " + std::to_string(page));
    std::set<Pair> on_page;
    for (const auto& [kind, table] : kinds) {
      LxList rows;
      db_.ListWhere1(table, "PageID", page, rows);
      for (const auto& r : rows) on_page.insert({kind, r->ID});
    }
    EXPECT_FALSE(on_page.empty());

    std::set<Pair> walked;
    // Walks one chain from its top (kind, id) to the pair that ends it.
    std::function<void(Pair, Pair, std::int32_t)> walk = [&](Pair at, Pair end,
                                                             std::int32_t group) {
      Pair above = end;
      while (at != end && walked.size() <= on_page.size()) {
        const auto [kind, id] = at;
        const char* table = table_of(kind);
        ASSERT_NE(table, nullptr) << "kind " << kind;
        ASSERT_TRUE(walked.insert(at).second) << "loop at " << kind << "/" << id;
        EXPECT_EQ(Int(table, id, "PageID"), page);
        EXPECT_EQ(Int(table, id, "GroupID"), group);
        EXPECT_EQ(Int(table, id, "LastLayerType"), above.first);
        EXPECT_EQ(Int(table, id, "LastLayerID"), above.second);
        // A group's members carry its ID, a family's do not.
        if (kind == kGroup || kind == kFamily)
          walk({Int(table, id, "NextMemberType"), Int(table, id, "NextMemberID")}, {kind, 0},
               kind == kGroup ? id : group);
        above = at;
        at = {Int(table, id, "NextLayerType"), Int(table, id, "NextLayerID")};
      }
    };
    walk({Int("data02", page, "FirstLayerType"), Int("data02", page, "FirstLayerID")}, {0, 0}, 0);
    EXPECT_EQ(walked, on_page);
  }
}

// Every button goes somewhere that exists: a page, a window, or the end.
// Each is one object for the pointer: an image whose face and lit face are
// pictures of its page's pack, with no caption over it to catch the
// pointer, so that what lights is what a click or Enter presses.
TEST_F(DemoProjectFile, ButtonsAreOneObjectEachAndLeadToPagesAndWindowsThatExist) {
  const struct {
    std::int32_t image;
    ActionCode action;
    std::int32_t target;
  } buttons[] = {
      {DemoIds::kWelcomeNext, ActionCode::kGoToPage, DemoIds::kShapesPage},
      {DemoIds::kShapesBack, ActionCode::kGoToPage, DemoIds::kWelcomePage},
      {DemoIds::kShapesNext, ActionCode::kGoToPage, DemoIds::kStructurePage},
      {DemoIds::kStructureBack, ActionCode::kGoToPage, DemoIds::kShapesPage},
      {DemoIds::kStructureGo, ActionCode::kMultipleAction, DemoIds::kStructureChain},
      {DemoIds::kStructureNext, ActionCode::kGoToPage, DemoIds::kFamiliesPage},
      {DemoIds::kFamiliesHideAll, ActionCode::kRepeatedAction, DemoIds::kHideLoop},
      {DemoIds::kFamiliesShowAll, ActionCode::kRepeatedAction, DemoIds::kShowLoop},
      {DemoIds::kFamiliesNext, ActionCode::kNextPageInSequence, 0},
      {DemoIds::kSequenceBack, ActionCode::kPreviousPageInSequence, 0},
      {DemoIds::kSequenceNext, ActionCode::kGoToPage, DemoIds::kImagesPage},
      {DemoIds::kImagesOpen, ActionCode::kOpenWindow, DemoIds::kSecondWindow},
      {DemoIds::kImagesNext, ActionCode::kGoToPage, DemoIds::kTexPage},
      {DemoIds::kTexBack, ActionCode::kGoToPage, DemoIds::kImagesPage},
      {DemoIds::kTexNext, ActionCode::kGoToPage, DemoIds::kMediaPage},
      {DemoIds::kTexLight, ActionCode::kSetTexHighlight, DemoIds::kTexObject},
      {DemoIds::kTexClear, ActionCode::kClearTexHighlights, DemoIds::kTexObject},
      {DemoIds::kPlaySound, ActionCode::kPlayMultimedia, DemoIds::kSound},
      {DemoIds::kPlayVideo, ActionCode::kPlayMultimedia, DemoIds::kVideo},
      {DemoIds::kMediaBack, ActionCode::kGoToPage, DemoIds::kTexPage},
      {DemoIds::kMediaNext, ActionCode::kGoToPage, DemoIds::kWindowedPage},
      {DemoIds::kResetAnswer, ActionCode::kResetInputBox, DemoIds::kAnswerBox},
      {DemoIds::kWindowedBack, ActionCode::kGoToPage, DemoIds::kMediaPage},
      {DemoIds::kWindowedNext, ActionCode::kGoToPage, DemoIds::kDragPage},
      {DemoIds::kDragBack, ActionCode::kGoToPage, DemoIds::kWindowedPage},
      {DemoIds::kEnableDrag, ActionCode::kEnableDrag, DemoIds::kDragSet},
      {DemoIds::kDragNext, ActionCode::kGoToPage, DemoIds::kFirstStepPage},
      {DemoIds::kFirstStepBack, ActionCode::kGoToPage, DemoIds::kDragPage},
      {DemoIds::kSecondStepBack, ActionCode::kPreviousPageInSequence, 0},
      {DemoIds::kThirdStepBack, ActionCode::kPreviousPageInSequence, 0},
      {DemoIds::kFirstStepNext, ActionCode::kNextPageInSequence, 0},
      {DemoIds::kSecondStepNext, ActionCode::kNextPageInSequence, 0},
      {DemoIds::kThirdStepNext, ActionCode::kGoToPage, DemoIds::kGoodbyePage},
      {DemoIds::kFinish, ActionCode::kCloseProject, 0},
      {DemoIds::kCompute, ActionCode::kSetCaptionText, 1},  // its assignment
      {DemoIds::kSecondClose, ActionCode::kCloseWindow, 0},
  };
  for (const auto& b : buttons) {
    SCOPED_TRACE("button " + std::to_string(b.image));
    EXPECT_EQ(Int("data12", b.image, "ClickAction"), static_cast<std::int32_t>(b.action));
    EXPECT_EQ(Int("data12", b.image, "ClickID"), b.target);
    EXPECT_EQ(Int("data12", b.image, "Style"), 1);
    EXPECT_TRUE(db_.ReadField("data12", b.image, "Highlight").AsBool());
    const std::int32_t own_page = Int("data12", b.image, "PageID");
    const Rect box = RectOf("data12", b.image);
    const std::vector<std::uint8_t> pack_bytes =
        ReadBytes(kBuiltDemo + std::to_string(own_page) + ".kvp");
    const ResourcePack pack(pack_bytes);
    for (const char* column : {"MainFileID", "HighlightFileID"}) {
      const PackFileEntry* entry = pack.Find(Int("data12", b.image, column));
      ASSERT_NE(entry, nullptr) << column;
      gfx::Bitmap face;
      std::string error;
      ASSERT_TRUE(
          gfx::decodeBmp(std::span(pack_bytes).subspan(entry->offset, entry->length), face, error))
          << error;
      EXPECT_EQ(face.width(), box.width);
      EXPECT_EQ(face.height(), box.height);
    }
    LxList captions;
    db_.ListWhere1("data10", "PageID", own_page, captions);
    for (const auto& caption : captions) {
      const Rect other = RectOf("data10", caption->ID);
      EXPECT_FALSE(other.left < box.left + box.width && box.left < other.left + other.width &&
                   other.top < box.top + box.height && box.top < other.top + other.height)
          << "caption " << caption->ID;
    }
    if (b.action == ActionCode::kGoToPage) {
      // Within the window of the button's own page.
      EXPECT_EQ(Int("data02", b.target, "WindowID"), Int("data02", own_page, "WindowID"));
    }
    if (b.action == ActionCode::kOpenWindow) {
      EXPECT_GT(Int("data01", b.target, "StartPageID"), 0);
    }
    if (b.action == ActionCode::kPlayMultimedia) {
      EXPECT_EQ(Int("data20", b.target, "PageID"), own_page);
    }
    if (b.action == ActionCode::kEnableDrag) {
      EXPECT_EQ(Int("data52", b.target, "PageID"), own_page);
    }
  }
}

// Pictures of the images page: entries of that page's pack (a web server
// sends only packs and the media they list), and a natural-size image has
// the picture's own size.
TEST_F(DemoProjectFile, ImagesFindTheirPicturesInThePagesPack) {
  const std::vector<std::uint8_t> bytes =
      ReadBytes(kBuiltDemo + std::to_string(DemoIds::kImagesPage) + ".kvp");
  const ResourcePack pack(bytes);
  for (std::int32_t image :
       {DemoIds::kNaturalImage, DemoIds::kStretchedImage, DemoIds::kTilesImage}) {
    SCOPED_TRACE("image " + std::to_string(image));
    EXPECT_EQ(Int("data12", image, "PageID"), DemoIds::kImagesPage);
    EXPECT_EQ(Int("data12", image, "ImageType"), 0);
    const std::int32_t main = Int("data12", image, "MainFileID");
    ASSERT_GT(main, 0);
    EXPECT_EQ(Int("data09", main, "FileType"), 1);  // bmp
    const PackFileEntry* entry = pack.Find(main);
    ASSERT_NE(entry, nullptr);
    gfx::Bitmap picture;
    std::string error;
    ASSERT_TRUE(
        gfx::decodeBmp(std::span(bytes).subspan(entry->offset, entry->length), picture, error))
        << error;
    if (db_.ReadField("data12", image, "KeepSize").AsBool()) {
      EXPECT_EQ(Int("data12", image, "Width"), picture.width());
      EXPECT_EQ(Int("data12", image, "Height"), picture.height());
    }
    const std::int32_t lit = Int("data12", image, "HighlightFileID");
    if (lit > 0) {
      EXPECT_NE(pack.Find(lit), nullptr);
    }
  }
}

// The clips of the sound and video page: their files lie beside the project
// in wav/ and avi/ and are listed by the page's pack; the media layer reads
// their real lengths; the tune's sync points act on the page's words within
// its length; the video's screen is on the page.
TEST_F(DemoProjectFile, TheClipsFindTheirFilesAndTheirSyncPointsActOnThePagesWords) {
  const ResourcePack pack(ReadBytes(kBuiltDemo + std::to_string(DemoIds::kMediaPage) + ".kvp"));
  ASSERT_EQ(pack.Media().size(), 2u);
  const struct {
    std::int32_t clip, type;
    const char* folder;
    std::int64_t length;
    bool video;
  } clips[] = {{DemoIds::kSound, 3, "wav", demo::kDemoSoundMs, false},
               {DemoIds::kVideo, 4, "avi", demo::kDemoVideoMs, true}};
  for (const auto& c : clips) {
    SCOPED_TRACE("clip " + std::to_string(c.clip));
    EXPECT_EQ(Int("data20", c.clip, "PageID"), DemoIds::kMediaPage);
    const std::int32_t file = Int("data20", c.clip, "FileID");
    EXPECT_EQ(Int("data09", file, "FileType"), c.type);
    EXPECT_TRUE(std::any_of(pack.Media().begin(), pack.Media().end(),
                            [&](const auto& m) { return m.id == file && m.type == c.type; }));
    media::MediaSource source;
    ASSERT_TRUE(
        source.openFile(kBuiltDemo + c.folder + "/" + std::to_string(file) + "." + c.folder))
        << source.error();
    EXPECT_EQ(source.info().lengthMs, c.length);
    EXPECT_EQ(source.info().video, c.video);
    EXPECT_TRUE(source.info().audio);
  }
  EXPECT_EQ(Int("data20", DemoIds::kVideo, "DisplayID"), DemoIds::kScreen);
  EXPECT_EQ(Int("data14", DemoIds::kScreen, "PageID"), DemoIds::kMediaPage);
  LxList syncs;
  db_.ListWhere1("data20a", "OwnerID", Int("data20", DemoIds::kSound, "SyncOwnerID"), syncs);
  EXPECT_EQ(syncs.Count(), 11);
  std::set<std::int32_t> times;
  for (const auto& s : syncs) {
    const std::int32_t time = Int("data20a", s->ID, "Time");
    EXPECT_TRUE(times.insert(time).second) << "two sync points at " << time;
    EXPECT_LT(time, demo::kDemoSoundMs);
    const std::int32_t word = Int("data20a", s->ID, "ActionID");
    EXPECT_EQ(Int("data20a", s->ID, "ActionModifier"), 1);
    EXPECT_EQ(Int("data10", word, "PageID"), DemoIds::kMediaPage);
  }
}

// The drag set of the drag-and-drop page drags the page's draggable pieces
// onto drop sites whose targets are the page's slots, and sends a miss
// back; every step page carries the sequence that its slider shows, in
// the order of its pages.
TEST_F(DemoProjectFile, TheDragSetsPiecesLandOnItsSitesAndTheSlidersShowTheirPagesSequence) {
  const std::int32_t set = DemoIds::kDragSet;
  EXPECT_EQ(Int("data52", set, "PageID"), DemoIds::kDragPage);
  EXPECT_TRUE(db_.ReadField("data52", set, "SnapBack").AsBool());
  LxList sources, targets;
  db_.ListWhere1("data52a", "OwnerID", Int("data52", set, "SourceOwnerID"), sources);
  db_.ListWhere1("data52b", "OwnerID", Int("data52", set, "TargetOwnerD"), targets);
  ASSERT_EQ(sources.Count(), 3);
  ASSERT_EQ(targets.Count(), 3);
  for (const auto& s : sources) {
    const std::int32_t piece = Int("data52a", s->ID, "ObjectID");
    EXPECT_EQ(Int("data52a", s->ID, "ObjectType"), kKindShape);
    EXPECT_EQ(Int("data11", piece, "PageID"), DemoIds::kDragPage);
    EXPECT_EQ(Int("data11", piece, "Style"), 2);  // draggable
  }
  for (const auto& t : targets) {
    const std::int32_t site = Int("data52b", t->ID, "ObjectID");
    EXPECT_EQ(Int("data51", site, "PageID"), DemoIds::kDragPage);
    EXPECT_EQ(Int("data51", site, "TargetType"), kKindShape);
    EXPECT_EQ(Int("data11", Int("data51", site, "TargetID"), "PageID"), DemoIds::kDragPage);
    EXPECT_EQ(Int("data51", site, "HitAction"),
              static_cast<std::int32_t>(ActionCode::kSetCaptionText));
    EXPECT_EQ(Int("data51", site, "HitID"), DemoIds::kSayWellPlaced);
  }

  const std::pair<std::int32_t, std::int32_t> steps[] = {
      {DemoIds::kFirstStepPage, DemoIds::kFirstStepSlider},
      {DemoIds::kSecondStepPage, DemoIds::kSecondStepSlider},
      {DemoIds::kThirdStepPage, DemoIds::kThirdStepSlider}};
  const std::int32_t sequence = DemoIds::kStepSequence;
  std::int32_t item = Int("data04", sequence, "FirstItemID");
  for (const auto& [page, slider] : steps) {
    SCOPED_TRACE("page " + std::to_string(page));
    EXPECT_EQ(Int("data02", page, "PageSeqID"), sequence);
    EXPECT_EQ(Int("data22", slider, "PageID"), page);
    EXPECT_EQ(Int("data22", slider, "TargetType"), 1);
    EXPECT_EQ(Int("data22", slider, "TargetID"), sequence);
    EXPECT_EQ(Int("data04a", item, "PageID"), page);
    item = Int("data04a", item, "NextID");
  }
  EXPECT_EQ(item, 0);
}

// ---- A headless walk with the player ----

// The goodbye page's start action gives the return value from the page's
// own variable: an Integer page variable of that page, default 7.
TEST_F(DemoProjectFile, GoodbyePageSetsTheReturnValueFromItsVariable) {
  const std::int32_t goodbye = DemoIds::kGoodbyePage;
  EXPECT_EQ(Int("data02", goodbye, "StartAction"),
            static_cast<std::int32_t>(ActionCode::kSetReturnValueAs));
  const std::int32_t variable = Int("data02", goodbye, "StartID");
  EXPECT_EQ(Int("data82", variable, "Scope"), 0);
  EXPECT_EQ(Int("data82", variable, "OwnerID"), goodbye);
  EXPECT_EQ(Int("data82", variable, "Type"), 1);
  EXPECT_EQ(Int("data82", variable, "Default"), 7);
}

// One walk of the demo with examples/walk.script: its status, its trace
// lines and its standard error lines.
struct DemoWalkRun {
  int status = -1;
  std::vector<std::string> lines, errors;
  std::string snapshots;
};
DemoWalkRun WalkDemo(const std::string& work, const std::string& project, const std::string& name) {
  DemoWalkRun run;
  run.snapshots = work + name + "-snapshots";
  std::filesystem::create_directories(run.snapshots);
  const std::string trace = work + name + "-trace.txt";
  const std::string errors = work + name + "-errors.txt";
  run.status = test::RunPlayer({"--headless", "--trace", "--script", KVPLAY_WALK_SCRIPT,
                                "--snapshots", run.snapshots, project},
                               trace, errors)
                   .status;
  run.lines = test::FileLines(trace);
  run.errors = test::FileLines(errors);
  return run;
}

TEST(DemoWalk, WalkScriptVisitsEveryPageBothWindowsAndEndsWithTheReturnValue) {
  test::ScratchFolder folder;
  const DemoWalkRun run = WalkDemo(folder.Path(), kBuiltDemo + demo::kProjectFile, "local");
  const std::vector<std::string>& lines = run.lines;
  const std::string snapshots = run.snapshots;
  const int status = run.status;
  // Every line of the script ran: it names controls and windows that exist.
  for (const std::string& l : run.errors) ADD_FAILURE() << l;
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  EXPECT_EQ(status, 0) << all;

  // These lines, in this order (other lines may come between them).
  auto page = [](std::int32_t window, std::int32_t p) {
    return "page " + std::to_string(window) + " " + std::to_string(p);
  };
  const std::vector<std::string> expected{
      "window open 1",
      page(DemoIds::kMainWindow, DemoIds::kWelcomePage),
      page(DemoIds::kMainWindow, DemoIds::kShapesPage),
      page(DemoIds::kMainWindow, DemoIds::kStructurePage),
      "action 20 \"Multiple action\" " + std::to_string(DemoIds::kStructureChain),
      "action 22 \"Move\" 1",
      "action 11 \"Show object\" " + std::to_string(DemoIds::kStructureGroup),
      page(DemoIds::kMainWindow, DemoIds::kFamiliesPage),
      "action 12 \"Hide object\" " + std::to_string(-DemoIds::kFamilyArray),
      "action 59 \"Repeated action\" " + std::to_string(DemoIds::kHideLoop),
      "action 59 \"Repeated action\" " + std::to_string(DemoIds::kShowLoop),
      "action 9 \"Next page in sequence\" 0",
      page(DemoIds::kMainWindow, DemoIds::kSequencePage),
      "action 7 \"Previous page in sequence\" 0",
      page(DemoIds::kMainWindow, DemoIds::kFamiliesPage),
      page(DemoIds::kMainWindow, DemoIds::kSequencePage),
      page(DemoIds::kMainWindow, DemoIds::kImagesPage),
      "window open 2",
      page(DemoIds::kSecondWindow, DemoIds::kSecondPage),
      "window close 2",
      page(DemoIds::kMainWindow, DemoIds::kTexPage),
      "action 54 \"Set TeX highlight\" 520",
      "action 52 \"Clear TeX highlights\" 520",
      page(DemoIds::kMainWindow, DemoIds::kMediaPage),
      "media open 1101 0 2500",
      "action 26 \"Highlight object\" 1104",
      "action 26 \"Highlight object\" 1105",
      "media open 1102 0 2000",
      "media done 1102 2000 2000",
      page(DemoIds::kMainWindow, DemoIds::kMotionPage),
      page(DemoIds::kMainWindow, DemoIds::kWindowedPage),
      // A wrong answer, the reset, a right one; then the list of history
      // pages, its selection moved by keys, goes to the page clicked: the
      // drag-and-drop page.
      "action 21 \"Conditional action\" " + std::to_string(DemoIds::kCheckAnswer),
      "action 31 \"Set caption text\" 1651",
      "action 56 \"Reset input box\" " + std::to_string(DemoIds::kAnswerBox),
      "action 21 \"Conditional action\" " + std::to_string(DemoIds::kCheckAnswer),
      "action 31 \"Set caption text\" 1650",
      "control Txt1607 40,250,280,130 \"A text box shows rich text from the page's pack: "
      "italic, underlined, coloured and another face.\\nTabs:\\x09one\\x09two\\nThis one is "
      "read-only; it scrolls when the text is longer than the box.\\n\"",
      "control Ipb1603 40,124,200,23 \"2b+a\"",
      "control Lbx1609 360,144,240,236 \"Drag and drop\"",
      "action 5 \"Go to page\" " + std::to_string(DemoIds::kDragPage),
      page(DemoIds::kMainWindow, DemoIds::kDragPage),
      // Enable drag, then a piece into a slot: the site's hit action.
      "action 23 \"Enable drag\" " + std::to_string(DemoIds::kDragSet),
      "action 31 \"Set caption text\" " + std::to_string(DemoIds::kSayWellPlaced),
      // The step pages: the slider's squares go to the third and the
      // second page, Next steps on to the third, and Next there to goodbye.
      page(DemoIds::kMainWindow, DemoIds::kFirstStepPage),
      "action 5 \"Go to page\" " + std::to_string(DemoIds::kThirdStepPage),
      page(DemoIds::kMainWindow, DemoIds::kThirdStepPage),
      "action 5 \"Go to page\" " + std::to_string(DemoIds::kSecondStepPage),
      page(DemoIds::kMainWindow, DemoIds::kSecondStepPage),
      "action 9 \"Next page in sequence\" 0",
      page(DemoIds::kMainWindow, DemoIds::kThirdStepPage),
      "action 5 \"Go to page\" " + std::to_string(DemoIds::kGoodbyePage),
      page(DemoIds::kMainWindow, DemoIds::kGoodbyePage),
      "action 31 \"Set caption text\" 1",
      "window close 1",
      "return 7",
  };
  auto at = lines.begin();
  for (const std::string& want : expected) {
    at = std::find(at, lines.end(), want);
    ASSERT_NE(at, lines.end()) << "missing or out of order: " << want << "\n" << all;
  }
  EXPECT_EQ(lines.back(), "return 7") << all;
  // The demo runs without a box or an error line.
  for (const std::string& l : lines) {
    EXPECT_NE(l.rfind("box ", 0), 0u) << l;
    EXPECT_NE(l.rfind("error ", 0), 0u) << l;
  }
  // Every snapshot the script takes was written and traced.
  auto snapshots_in = [](const std::vector<std::string>& text) {
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](const std::string& l) {
      return l.rfind("snapshot ", 0) == 0;
    }));
  };
  const int snapshot_lines = snapshots_in(lines);
  EXPECT_EQ(snapshot_lines, snapshots_in(test::FileLines(KVPLAY_WALK_SCRIPT))) << all;
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(snapshots))
    files += entry.path().extension() == ".png" ? 1 : 0;
  EXPECT_EQ(files, snapshot_lines);
}

// Served over http from the loopback address, the demo plays whole: every
// picture is in a pack, so nothing is looked for that the player does not
// fetch; the walk goes as the local walk does, without a box. (The traces
// differ only in the actions that do nothing: a download dialog that
// closes gives the activation back to the window that had it, whose page's
// Return action, none in the demo, runs once more.)
TEST(DemoWalk, TheDemoFromAWebServerWalksAsItDoesFromItsFolder) {
  test::ScratchFolder folder;
  const std::string& site = kBuiltDemo;
  test::LoopbackServer server;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(site))
    if (entry.is_regular_file())
      server.Serve("/demo/" + std::filesystem::relative(entry.path(), site).generic_string(),
                   ReadBytes(entry.path()));
  const DemoWalkRun local = WalkDemo(folder.Path(), site + demo::kProjectFile, "local");
  ASSERT_EQ(local.status, 0);
  // The download cache in the scratch folder.
  const test::ScopedEnv temp("TEMP", folder.Path() + "temp");
  const DemoWalkRun remote =
      WalkDemo(folder.Path(), server.Url("/demo/") + demo::kProjectFile, "remote");
  std::string errors;
  for (const std::string& l : remote.errors) errors += l + "\n";
  EXPECT_EQ(remote.status, 0) << errors;
  EXPECT_EQ(errors, "");
  const auto acting = [](std::vector<std::string> lines) {
    std::erase(lines, "action 0 \"(do nothing)\" 0");
    return lines;
  };
  EXPECT_EQ(acting(remote.lines), acting(local.lines));
  EXPECT_EQ(server.Hits("/demo/" + std::to_string(DemoIds::kImagesPage) + ".kvp"), 1);
}

}  // namespace
}  // namespace kv
