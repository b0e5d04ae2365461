// A project whose files change on disk while it plays: the project file cut
// short, or every table file of a folder emptied, after the first page is
// shown. Nothing faults: the player reads what it loaded, or says what it
// can no longer read.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/action_codes.h"
#include "kinds/visual/caption.h"
#include "platform/gfx/colour.h"
#include "player_project.h"
#include "stepped_shell.h"
#include "stored_colours.h"
#include "support/pack_builder.h"

namespace kv::test {
namespace {

class ChangingFile : public ::testing::Test, public SteppedShell {
 protected:
  ChangingFile() {
    project.Window(1, 10)
        .Page(10, 1, "First")
        .Page(11, 1, "Second")
        .Add(Shape(100, 10, kRed, 10, 10, 60, 40, ActionCode::kGoToPage, 11))
        .Add(Shape(101, 11, kBlue, 20, 20, 60, 40));
  }

  // Plays location; once the first page is shown, change() is done to the
  // files, then the button is clicked, and look() sees what follows.
  void PlayThroughChange(const std::string& location, const std::function<void()>& change,
                         const std::function<void()>& look) {
    trace.str("");
    Play(location, folder.Path(),
         {[&] {
            EXPECT_EQ(Pixel(30, 30), gfx::resolveColour(kRed));
            change();
          },
          [&] { Click("Shc100", 20); }, look});
  }

  ScratchFolder folder;
  PlayerProject project;
};

// The project file is read whole when the project opens: cut short (or
// emptied), it is not read again, and the next page shows.
TEST_F(ChangingFile, AProjectFileCutShortWhilePlayingIsNotReadAgain) {
  for (const std::uintmax_t size : {std::uintmax_t{40}, std::uintmax_t{0}}) {
    SCOPED_TRACE(size);
    const std::string file = project.Write(folder.Path());
    PlayThroughChange(
        file, [&] { std::filesystem::resize_file(file, size); },
        [&] {
          EXPECT_EQ(Lines("page 1 "), (std::vector<std::string>{"page 1 10", "page 1 11"}))
              << trace.str();
          EXPECT_EQ(Pixel(30, 30), gfx::resolveColour(kBlue)) << trace.str();
          EXPECT_TRUE(Lines("error ").empty()) << trace.str();
        });
  }
}

// A folder's table files are read anew when they change: emptied while the
// first page shows, the pages table cannot be read for the next page, which
// is said, and the first page stays (the run goes on to its last step).
TEST_F(ChangingFile, TableFilesEmptiedWhilePlayingAFolderAreSaidAndTheRunGoesOn) {
  project.Write(folder.Path(), true);
  PlayThroughChange(
      folder.Path(),
      [&] {
        int emptied = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
          const std::string ext = entry.path().extension().string();
          if (ext != ".db" && ext != ".mb") continue;
          std::filesystem::resize_file(entry.path(), 0);
          ++emptied;
        }
        EXPECT_GT(emptied, 0);
      },
      [&] {
        EXPECT_EQ(Lines("page 1 "), std::vector<std::string>{"page 1 10"}) << trace.str();
        EXPECT_EQ(Pixel(30, 30), gfx::resolveColour(kRed)) << trace.str();
        EXPECT_TRUE(HasError("data02.db cannot be read: table file is too short")) << trace.str();
      });
}

// A table file swapped for another table's while the folder plays is
// checked against its columns when it is read again, as at the open: the
// captions table replaced by the shapes table is said as another table
// and reads as none, so the next page shows its shape and no caption made
// of a shape's row.
TEST_F(ChangingFile, ATableFileSwappedForAnotherTablesWhilePlayingIsSaid) {
  const TxCaptionHelper captions;
  project.Table(captions, {});
  project.Write(folder.Path(), true);
  PlayThroughChange(
      folder.Path(),
      [&] {
        std::filesystem::copy_file(folder.Path() + "data11.db", folder.Path() + "data10.db",
                                   std::filesystem::copy_options::overwrite_existing);
      },
      [&] {
        EXPECT_EQ(Lines("page 1 "), (std::vector<std::string>{"page 1 10", "page 1 11"}))
            << trace.str();
        EXPECT_EQ(Pixel(30, 30), gfx::resolveColour(kBlue)) << trace.str();
        const std::vector<std::string> errors = Lines("error ");
        ASSERT_EQ(errors.size(), 1u) << trace.str();
        // (The trace quotes the line: the column names are escaped in it.)
        EXPECT_NE(errors[0].find("data10.db cannot be read: it has no column "), std::string::npos)
            << trace.str();
        EXPECT_NE(errors[0].find(" that table data10 does not have: it is another table"),
                  std::string::npos)
            << trace.str();
      });
}

}  // namespace
}  // namespace kv::test
