// The setup dialog on the headless backend: its folder list, the edit and
// OK, and what OK stores.
#include "host/setup_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/project.h"
#include "platform/os/settings_store.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/headless/headless_backend.h"
#include "platform/ui/list_box.h"
#include "store/ini.h"
#include "store/paths.h"
#include "store/utils.h"
#include "support/box_recorder.h"
#include "support/pack_builder.h"

namespace kv {
namespace {

std::vector<std::string> Entries(const ui::ListBox& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.count(); ++i) out.push_back(list.item(i));
  return out;
}

namespace fs = std::filesystem;

class SetupDialog : public ::testing::Test {
 protected:
  SetupDialog()
      : app([this] {
          auto backend = std::make_unique<ui::HeadlessBackend>();
          headless = backend.get();
          return backend;
        }()),
        ini(os::SettingsStore(folder.Path() + "config")),
        project(nullptr, false, false),
        boxes(utils) {
    ini.ProjectName = "Course";
    base = folder.Path() + "base";
    for (const char* sub : {"b", "a", ".hidden"}) fs::create_directories(base + "/" + sub);
    std::ofstream(base + "/file.txt") << "not a folder";
    project.SetProjectPathHD(UrlToPath(base) + "\\");
  }
  std::string StoredPath() const {
    return os::SettingsStore(folder.Path() + "config")
        .Read("software\\Quennick\\Course", "Setup path")
        .value_or("(none)");
  }

  test::ScratchFolder folder;
  ui::HeadlessBackend* headless = nullptr;
  ui::Application app;
  TUtils utils;
  TxIni ini;
  TxProject project;
  test::BoxRecorder boxes;
  std::string base;
};

TEST_F(SetupDialog, TheListShowsTheFoldersAndChoosingOneFillsTheEdit) {
  TSetupData dialog(ini, project);
  dialog.FormShow();
  // Without a stored path the list starts in the saved-state folder.
  EXPECT_EQ(dialog.BrowsedFolder(), base);
  EXPECT_EQ(Entries(dialog.DirectoryList()), (std::vector<std::string>{"..", "a", "b"}));
  EXPECT_EQ(dialog.NewPathName().text(), "");
  EXPECT_FALSE(dialog.OKbutton().enabled());

  dialog.DirectoryList().setSelectedIndex(2);
  dialog.DirectoryListChange();
  EXPECT_EQ(dialog.BrowsedFolder(), base + "/b");
  EXPECT_EQ(dialog.NewPathName().text(), base + "/b");
  EXPECT_TRUE(dialog.OKbutton().enabled());
  EXPECT_EQ(Entries(dialog.DirectoryList()), (std::vector<std::string>{".."}));

  dialog.DirectoryList().setSelectedIndex(0);  // ".." goes up again
  dialog.DirectoryListChange();
  EXPECT_EQ(dialog.BrowsedFolder(), base);
  dialog.NewPathName().setText("");
  EXPECT_FALSE(dialog.OKbutton().enabled());
  EXPECT_EQ(dialog.Form().caption(), "Setup information");
  EXPECT_EQ(dialog.Form().clientWidth(), TSetupData::kClientWidth);
}

TEST_F(SetupDialog, OkCreatesTheFolderAndStoresItWithATrailingSeparator) {
  const struct {
    std::string typed;
    std::string folder;  // native, as created
  } cases[] = {
      // A relative name is inside the folder the list shows: the saved-state
      // folder at first, then the stored one.
      {"relative/name", base + "/relative/name"},
      {base + "/new/deep/er", base + "/new/deep/er"},
      {"x", base + "/new/deep/er/x"},
      {base + "/a/", base + "/a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    TSetupData dialog(ini, project);
    dialog.FormShow();
    dialog.NewPathName().setText(c.typed);
    dialog.OKbuttonClick();
    EXPECT_TRUE(fs::is_directory(c.folder));
    EXPECT_EQ(StoredPath(), UrlToPath(c.folder) + "\\");
    EXPECT_EQ(project.GetProjectPathHD(), UrlToPath(c.folder) + "\\");
    EXPECT_FALSE(dialog.Form().visible());
  }
  EXPECT_TRUE(boxes.boxes.empty());

  // The stored path is where the next dialog starts.
  TSetupData again(ini, project);
  again.FormShow();
  EXPECT_EQ(again.NewPathName().text(), base + "/a/");
  EXPECT_EQ(again.BrowsedFolder(), base + "/a");
  EXPECT_TRUE(again.OKbutton().enabled());
}

// The box is the dialog's; the host hears, before it, which folder and the
// system's reason.
TEST_F(SetupDialog, AFolderThatCannotBeCreatedShowsTheBoxAndStoresNothing) {
  const std::string long_name = base + "/" + std::string(300, 'x');
  const struct {
    std::string typed;
    std::string said;
  } cases[] = {
      {base + "/file.txt/inside",
       "cannot create the folder " + base + "/file.txt/inside: " + std::strerror(ENOTDIR)},
      {long_name + "/",
       "cannot create the folder " + long_name + ": " + std::strerror(ENAMETOOLONG)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    boxes.boxes.clear();
    std::vector<std::string> said;
    TSetupData dialog(ini, project, [&](const std::string& line) {
      EXPECT_TRUE(boxes.boxes.empty());  // before the box
      said.push_back(line);
    });
    dialog.FormShow();
    dialog.NewPathName().setText(c.typed);
    dialog.OKbuttonClick();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0],
              (std::pair<std::string, std::string>{"Setup", "Unable to create directory"}));
    EXPECT_EQ(said, std::vector<std::string>{c.said});
    EXPECT_EQ(StoredPath(), "(none)");
    EXPECT_EQ(project.GetProjectPathHD(), UrlToPath(base) + "\\");
    EXPECT_FALSE(dialog.Form().visible());
  }
}

// Tab and Shift+Tab bring the focus to the folder list, which shows it as
// the buttons do: a grey frame, around the first folder while none is
// chosen, then around the chosen one; away from the list, no frame.
TEST_F(SetupDialog, TheFolderListShowsTheFocusWhenTabReachesIt) {
  TSetupData dialog(ini, project);
  ui::Form& form = dialog.Form();
  form.show();
  dialog.FormShow();  // the focus in the edit
  ui::ListBox& list = dialog.DirectoryList();
  const auto row = [&](int index, bool bottom) {
    const ui::Rect entry = list.itemRect(index);
    const int y = list.bounds().top + entry.top + (bottom ? entry.height - 1 : 0);
    std::vector<std::uint32_t> seen;
    for (int x = list.bounds().left; x < list.bounds().left + entry.width; ++x)
      seen.push_back(form.presented().pixel(x, y));
    std::sort(seen.begin(), seen.end());
    seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
    return seen;
  };
  const std::vector<std::uint32_t> grey{0x00808080}, white{0x00FFFFFF};
  const auto press = [&](int key, ui::ShiftState shift) {
    headless->pressKey(form, key, shift);
    headless->advance(1);
    form.present();
  };
  form.present();
  EXPECT_EQ(row(0, false), white);
  press(ui::key::kTab, ui::kShift);  // back from the edit: the list
  ASSERT_EQ(form.focusedControl(), &list);
  EXPECT_EQ(row(0, false), grey);
  EXPECT_EQ(row(0, true), grey);
  press(ui::key::kDown, 0);
  press(ui::key::kDown, 0);  // "a" chosen
  EXPECT_EQ(list.selectedIndex(), 1);
  EXPECT_EQ(row(0, false), white);
  EXPECT_EQ(row(1, false), grey);
  EXPECT_EQ(row(1, true), grey);
  press(ui::key::kTab, 0);  // on to the edit
  EXPECT_EQ(form.focusedControl(), &dialog.NewPathName());
  EXPECT_NE(row(1, false), grey);
}

// A name of blanks alone names no folder: OK stays disabled, and OK itself
// makes nothing and keeps the stored folder and the saved-state folder.
TEST_F(SetupDialog, ANameOfBlanksAloneEnablesNothingAndStoresNothing) {
  for (const char* typed : {" ", "   ", "\t \t"}) {
    SCOPED_TRACE(testing::PrintToString(typed));
    TSetupData dialog(ini, project);
    dialog.FormShow();
    dialog.NewPathName().setText(typed);
    EXPECT_FALSE(dialog.OKbutton().enabled());
    dialog.OKbuttonClick();
    EXPECT_EQ(StoredPath(), "(none)");
    EXPECT_EQ(project.GetProjectPathHD(), UrlToPath(base) + "\\");
    EXPECT_FALSE(dialog.Form().visible());
  }
  EXPECT_TRUE(boxes.boxes.empty());
}

// OK is the default button and Cancel the cancel button: Enter on a
// focused Cancel cancels, Escape cancels wherever the focus is, and Enter
// anywhere but on Cancel (and in the list, which opens its folder) is OK.
TEST_F(SetupDialog, EnterIsOkButOnCancelAndEscapeCancelsEverywhere) {
  const struct {
    const char* focus;  // nullptr: no control has the focus
    int key;
    bool stored;
  } cases[] = {
      {"CancelButton", ui::key::kEnter, false},  {"OKbutton", ui::key::kEnter, true},
      {"NewPathName", ui::key::kEnter, true},    {nullptr, ui::key::kEnter, true},
      {"CancelButton", ui::key::kSpace, false},  {"OKbutton", ui::key::kSpace, true},
      {"CancelButton", ui::key::kEscape, false}, {"OKbutton", ui::key::kEscape, false},
      {"NewPathName", ui::key::kEscape, false},  {"DirectoryList", ui::key::kEscape, false},
      {nullptr, ui::key::kEscape, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.focus != nullptr ? c.focus : "(none)") + " " +
                 std::to_string(c.key));
    const std::string chosen = base + "/keyed";
    fs::remove_all(chosen);
    fs::remove(os::SettingsStore(folder.Path() + "config").FileOf("software\\Quennick\\Course"));
    TSetupData dialog(ini, project);
    int turns = 0;
    headless->setDriver([&](ui::HeadlessBackend& h) {
      if (turns++ > 0) return false;
      dialog.NewPathName().setText(chosen);
      ui::Form& form = dialog.Form();
      if (c.focus != nullptr)
        form.findControl(c.focus)->setFocus();
      else
        form.setFocusedControl(nullptr);
      h.pressKey(form, c.key);
      return true;
    });
    dialog.ShowModal();
    EXPECT_FALSE(dialog.Form().visible());
    EXPECT_EQ(fs::is_directory(chosen), c.stored);
    EXPECT_EQ(StoredPath(), c.stored ? UrlToPath(chosen) + "\\" : "(none)");
  }
  EXPECT_TRUE(boxes.boxes.empty());
}

}  // namespace
}  // namespace kv
