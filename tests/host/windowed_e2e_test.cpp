// The windowed kinds end to end: projects with input boxes, text boxes,
// list boxes and scroll boxes played headless by the `kvplay` command and
// checked by their trace (the actions run, what the controls hold).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/evaluator.h"
#include "core/standard_window.h"
#include "host/player_command.h"
#include "host/player_shell.h"
#include "host/setup_dialog.h"
#include "kinds/interactive/input_box.h"
#include "kinds/logic/conditional_action.h"
#include "kinds/logic/function.h"
#include "kinds/logic/variable.h"
#include "kinds/visual/caption.h"
#include "kinds/visual/list_box.h"
#include "kinds/visual/text_box.h"
#include "platform/os/file_system.h"
#include "platform/text/font_library.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/headless/headless_backend.h"
#include "platform/ui/rich_edit.h"
#include "platform/ui/sdl/sdl_backend.h"
#include "player_project.h"
#include "real_window_run.h"
#include "stepped_shell.h"
#include "store/ini.h"
#include "store/resource.h"
#include "support/error_lines.h"
#include "support/pack_builder.h"
#include "support/project_fixture.h"
#include "support/scoped_env.h"

namespace kv::test {
namespace {

// A project of window 1 and its pages with the kinds' rows by kind code;
// each page's pack holds the files named for it.
struct WindowedProject {
  ProjectRows rows;
  std::map<KindCode, std::vector<NamedRow>> objects;
  std::vector<NamedRow> variables, texts, functions, conditionals, resources;
  std::map<std::int32_t, std::vector<std::pair<std::string, std::string>>> pack_files;
  std::vector<Row> tabs;

  // A text resource (FileType 5 txt, 6 rtf) in the page's pack.
  void Text(std::int32_t page, std::int32_t id, int type, const std::string& content) {
    resources.push_back({{"ID", id}, {"Name", "Text"}, {"FileType", std::int32_t{type}}});
    pack_files[page].push_back({std::to_string(id) + (type == 6 ? ".rtf" : ".txt"), content});
  }
  // The page's tab chain: (kind, ID) per stop.
  void Tabs(std::int32_t page, std::vector<std::pair<KindCode, std::int32_t>> stops) {
    const std::int32_t first = static_cast<std::int32_t>(tabs.size()) + 1;
    for (std::size_t i = 0; i < stops.size(); ++i) {
      const std::int32_t id = first + static_cast<std::int32_t>(i);
      tabs.push_back(Row{Variant(id), Variant("Tab"), Variant(std::int32_t{stops[i].first}),
                         Variant(stops[i].second),
                         Variant(i + 1 < stops.size() ? id + 1 : std::int32_t{0})});
    }
    for (NamedRow& p : rows.pages)
      if (p.at("ID").AsInt() == page) p["FirstTab"] = first;
  }

  // A caption button on page that runs an action (the page's only layer).
  void Button(std::int32_t id, std::int32_t page, int code, std::int32_t target) {
    objects[kKindCaption].push_back({{"ID", id},
                                     {"Name", "Button"},
                                     {"PageID", page},
                                     {"Left", std::int32_t{300}},
                                     {"Top", std::int32_t{10}},
                                     {"Width", std::int32_t{60}},
                                     {"Height", std::int32_t{20}},
                                     {"Visible", true},
                                     {"Text", "Button"},
                                     {"ClickAction", std::int32_t{code}},
                                     {"ClickID", target}});
    for (NamedRow& p : rows.pages)
      if (p.at("ID").AsInt() == page) {
        p["FirstLayerType"] = std::int32_t{kKindCaption};
        p["FirstLayerID"] = id;
      }
  }

  std::string Write(const std::string& folder) const {
    const std::unique_ptr<CaptionKind> caption_kind = RegisterCaptionKind();
    const std::unique_ptr<InputBoxKind> input_kind = RegisterInputBoxKind();
    const std::unique_ptr<ListBoxKind> list_kind = RegisterListBoxKind();
    const std::unique_ptr<TextBoxKind> text_kind = RegisterTextBoxKind();
    ProjectBuilder b = rows.Builder();
    TxVariableHelper variable_loader;
    AddKindRows(b, variable_loader, variables);
    AddRows(b, TxVariable::kTextTable, variable_loader.TextFields(), texts);
    AddKindRows(b, TxFunctionHelper(), functions);
    AddKindRows(b, TxConditionalActionHelper(), conditionals);
    for (const auto& [kind, table] : objects)
      if (TxHelper* loader = KindRegistry::Instance().HelperOf(kind))
        AddKindRows(b, *loader, table);
    TxResourceHelper resource_loader;
    AddRows(b, TxResourceHelper::kTable, resource_loader.Fields(), resources);
    b.AddTable(TxEntity::TableTagOfKind(kKindTabItem),
               {Column("ID", kFieldInteger), Column("Name", kFieldString, 40),
                Column("ItemType", kFieldSmallInt), Column("ItemID", kFieldInteger),
                Column("NextTab", kFieldInteger)},
               tabs);
    const std::string path = folder + "project.kvq";
    const std::vector<std::uint8_t> bytes = b.Build();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    for (const NamedRow& page : rows.pages) {
      const std::int32_t id = page.at("ID").AsInt();
      PackBuilder pack;
      if (auto it = pack_files.find(id); it != pack_files.end())
        for (const auto& [name, content] : it->second)
          pack.AddFile(name, std::vector<std::uint8_t>(content.begin(), content.end()));
      pack.WriteTo(folder, std::to_string(id) + ".kvp");
    }
    return path;
  }
};

class WindowedPlayed : public ::testing::Test {
 protected:
  // Plays the project headless with the script; the trace lines that start
  // with one of the prefixes.
  Lines Play(const WindowedProject& project, const std::string& script,
             std::initializer_list<const char*> prefixes) {
    dir = folder.Path() + "run" + std::to_string(++runs) + "/";
    std::filesystem::create_directories(dir);
    const std::string file = project.Write(dir);
    std::ofstream(dir + "run.script") << script;
    const CommandRun run = Kvplay({"--headless", "--trace", "--script", dir + "run.script", file});
    EXPECT_EQ(run.status, 0) << run.err;
    return run.With(prefixes);
  }

  ScratchFolder folder;
  std::string dir;
  int runs = 0;
};

NamedRow InputBox(std::int32_t id, std::int32_t page, int top, const std::string& text,
                  NamedRow more = {}) {
  more["ID"] = id;
  more["Name"] = "Input " + std::to_string(id);
  more["PageID"] = page;
  more["Left"] = std::int32_t{10};
  more["Top"] = std::int32_t{top};
  more["Width"] = std::int32_t{120};
  more["Height"] = std::int32_t{10};
  more["Visible"] = true;
  more["Text"] = text;
  return more;
}

TEST_F(WindowedPlayed, EnterInAnInputBoxRunsItsFinishActionWhichChecksTheTypedAnswer) {
  WindowedProject p;
  p.rows.Window(1, 1).Page(1, 1, "Question").Page(2, 1, "Right");
  // Finish: conditional 30 on function 40, the answer checker's sums
  // (type 55) of the typed text and the variable's "x+1"; right goes to
  // page 2.
  p.objects[kKindInputBox] = {
      InputBox(6, 1, 40, "start",
               {{"FinishAction", std::int32_t{21}}, {"FinishID", std::int32_t{30}}}),
      InputBox(7, 1, 80, "", {{"MaxLength", std::int32_t{3}}, {"FontSize", std::int32_t{24}}}),
      // A starting text longer than the limit stays whole; typing adds nothing.
      InputBox(9, 1, 130, "Hello world", {{"MaxLength", std::int32_t{3}}})};
  p.variables = {{{"ID", std::int32_t{50}},
                  {"Name", "answer"},
                  {"Scope", std::int32_t{2}},
                  {"OwnerID", std::int32_t{0}},
                  {"Type", std::int32_t{kValueString}},
                  {"Default", std::int32_t{50}}}};
  p.texts = {{{"ID", std::int32_t{50}}, {"OwnerID", std::int32_t{50}}, {"Value", "x+1"}}};
  p.functions = {{{"ID", std::int32_t{40}},
                  {"Name", "check"},
                  {"Scope", std::int32_t{0}},
                  {"OwnerID", std::int32_t{1}},
                  {"Type", std::int32_t{kValueBoolean}},
                  {"FunctionType", std::int32_t{55}},
                  {"Source1Type", std::int32_t{kOperandInputText}},
                  {"Source1ID", std::int32_t{6}},
                  {"Source2Type", std::int32_t{kOperandVariable}},
                  {"Source2ID", std::int32_t{50}}}};
  p.conditionals = {{{"ID", std::int32_t{30}},
                     {"PageID", std::int32_t{1}},
                     {"ConditionValue", std::int32_t{kOperandFunction}},
                     {"ConditionID", std::int32_t{40}},
                     {"TrueAction", std::int32_t{5}},
                     {"TrueID", std::int32_t{2}}}};
  p.Button(8, 1, 56, 6);  // "Reset input box"
  const Lines lines = Play(p,
                           "click Ipb7\n"
                           "type abcdef\n"
                           "click Ipb9\n"
                           "type xyz\n"
                           "click Ipb6\n"
                           "key end\n"
                           "type 2\n"
                           "key enter\n"
                           "controls\n"
                           "click Cap8\n"
                           "controls\n"
                           "key home\n"
                           "key shift+end\n"
                           "type 1+x\n"
                           "key enter\n"
                           "wait 10\n",
                           {"control Ipb", "page", "action 21", "action 5", "action 56"});
  // The wrong answer runs the conditional but not its true branch; the
  // reset puts the starting text back; the right one in any order of its
  // terms goes on.
  const Lines want = {"page 1 1",
                      "action 21 \"Conditional action\" 30",
                      "control Ipb6 10,40,120,23 \"start2\"",
                      "control Ipb7 10,80,120,42 \"abc\"",
                      "control Ipb9 10,130,120,23 \"Hello world\"",
                      "action 56 \"Reset input box\" 6",
                      "control Ipb6 10,40,120,23 \"start\"",
                      "control Ipb7 10,80,120,42 \"abc\"",
                      "control Ipb9 10,130,120,23 \"Hello world\"",
                      "action 21 \"Conditional action\" 30",
                      "action 5 \"Go to page\" 2",
                      "page 1 2"};
  EXPECT_EQ(lines, want);
}

NamedRow Windowed(std::int32_t id, std::int32_t page, int left, int top, int width, int height,
                  NamedRow more = {}) {
  more["ID"] = id;
  more["Name"] = "Object " + std::to_string(id);
  more["PageID"] = page;
  more["Left"] = left;
  more["Top"] = top;
  more["Width"] = width;
  more["Height"] = height;
  more["Visible"] = true;
  return more;
}

TEST_F(WindowedPlayed, AListBoxListsTheWindowsHistoryPagesAndGoesToThem) {
  WindowedProject p;
  p.rows.Window(1, 1)
      .Page(1, 1, "beta", {{"History", true}})
      .Page(2, 1, "Alpha", {{"History", true}})
      .Page(3, 1, "gamma", {{"History", true}})
      .Page(4, 1, "hidden", {{"History", false}})
      .Page(5, 2, "other window", {{"History", true}});
  p.rows.Window(2, 5);
  // Two lines of entries; a click below them runs the selected one.
  p.objects[kKindListBox] = {Windowed(20, 1, 10, 10, 150, 200)};
  p.Tabs(1, {{kKindListBox, 20}});
  const Lines lines = Play(p,
                           "controls\n"
                           "key tab\n"
                           "key down\n"
                           "key down\n"
                           "controls\n"
                           "key up\n"
                           "key enter\n"
                           "wait 10\n"
                           "click Lbx20\n"
                           "wait 10\n",
                           {"control Lbx", "page", "action 5"});
  // The first entry is selected after building and the build runs nothing;
  // the keys move the selection without running it; Enter and a click do.
  const Lines want = {"page 1 1",
                      "control Lbx20 10,10,150,200 \"Alpha\"",
                      "control Lbx20 10,10,150,200 \"gamma\"",
                      "action 5 \"Go to page\" 1",
                      "page 1 1",
                      "action 5 \"Go to page\" 2",
                      "page 1 2"};
  EXPECT_EQ(lines, want);
}

// Presses on the list's scroll bar, on its arrow and on its track, scroll
// the list and run nothing; a click on an entry still goes to its page.
TEST_F(WindowedPlayed, PressesOnAListsScrollBarScrollItAndGoNowhere) {
  WindowedProject p;
  p.rows.Window(1, 1);
  for (std::int32_t id = 1; id <= 12; ++id)
    p.rows.Page(id, 1, "Page " + std::string(id < 10 ? "0" : "") + std::to_string(id),
                {{"History", true}});
  p.objects[kKindListBox] = {Windowed(20, 1, 10, 10, 150, 100)};
  // The bar's column, its down arrow, its track under the thumb.
  const Lines lines = Play(p,
                           "click 152,102\n"
                           "wait 10\n"
                           "down 152,90\n"
                           "up 152,90\n"
                           "wait 10\n"
                           "click 152,18\n"
                           "wait 10\n"
                           "controls\n"
                           "click 40,20\n"
                           "wait 10\n",
                           {"control Lbx", "page", "action 5"});
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "page 1 1");
  EXPECT_EQ(lines[1], "control Lbx20 10,10,150,100 \"Page 01\"");
  EXPECT_EQ(lines[2].rfind("action 5 \"Go to page\" ", 0), 0u) << lines[2];
  EXPECT_NE(lines[3], "page 1 1");
}

// The player shell in this process, so that a test can reach the settings
// object and the controls.
class TextBoxes : public ::testing::Test {
 protected:
  void Play(const WindowedProject& project, std::vector<SteppedShell::Step> steps) {
    run.Play(project.Write(folder.Path()), folder.Path(), std::move(steps));
  }
  TStandardWindow& Window() {
    return *dynamic_cast<TStandardWindow*>(Project()->Windows().Get(0).Window->Form());
  }
  ui::RichEdit* Edit(std::int32_t id) {
    auto* box = dynamic_cast<TxTextBox*>(Window().Active()->FindItem(kKindTextBox, id));
    return box != nullptr ? box->Edit() : nullptr;
  }
  void Type(const std::string& text) { run.headless->typeText(Window().PlatformForm(), text); }
  void GoTo(std::int32_t page) {
    Window().Event()->RunAction(RxActionRef{5, page, 0, 0});
    run.headless->waitFor(10);
  }
  std::string Saved(std::int32_t id, const char* extension) {
    const auto bytes =
        os::ReadWholeFile(folder.Path() + extension + "\\" + std::to_string(id) + "." + extension);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("(none)");
  }

  // Page 1: text box 5 shows rich text and may be edited, text box 6 shows
  // plain text read-only; page 2 is empty.
  WindowedProject TwoBoxes() {
    WindowedProject p;
    p.rows.Window(1, 1).Page(1, 1, "Texts").Page(2, 1, "Empty");
    p.objects[kKindTextBox] = {
        Windowed(5, 1, 10, 10, 200, 80, {{"FileID", std::int32_t{60}}, {"ReadOnly", false}}),
        Windowed(6, 1, 10, 100, 200, 80, {{"FileID", std::int32_t{61}}})};
    p.Text(1, 60, 6, "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\b Bold\\b0  text\\par second}");
    p.Text(1, 61, 5, "line one\r\nline two\r\n");
    return p;
  }

  ScratchFolder folder;
  SteppedShell run;
};

TEST_F(TextBoxes, RichAndPlainTextLoadAndAnEditIsSavedOnlyWithTheHistoryOn) {
  Play(TwoBoxes(), {[&] {
                      ASSERT_TRUE(Edit(5) && Edit(6));
                      EXPECT_EQ(Edit(5)->plainText(), "Bold text\nsecond");
                      EXPECT_TRUE(Edit(5)->richText().styleAt(0).bold);
                      EXPECT_FALSE(Edit(5)->richText().styleAt(5).bold);
                      EXPECT_EQ(Edit(6)->plainText(), "line one\nline two\n");
                      Project()->Ini().SetHistory(true, folder.Path());
                      Edit(6)->setFocus();
                      Type("no");  // read-only: nothing changes, nothing is saved
                    },
                    [&] {
                      Edit(5)->setFocus();
                      Type("X");
                    },
                    [&] {
                      EXPECT_EQ(Edit(6)->plainText(), "line one\nline two\n");
                      EXPECT_EQ(Edit(5)->plainText(), "XBold text\nsecond");
                      GoTo(2);
                    },
                    [&] {
                      const std::string saved = Saved(60, "rtf");
                      EXPECT_EQ(saved.rfind("{\\rtf1", 0), 0u) << saved;
                      EXPECT_EQ(text::readRtf(saved, text::CharStyle{}).chars(),
                                "XBold text\nsecond");
                      EXPECT_EQ(Saved(61, "txt"), "(none)");
                      // The evaluator's operand: the file is in the saved-state folder.
                      TxEvent event;
                      EXPECT_TRUE(event.EvalBoolean({kOperandTextFile, 5, 0}));
                      EXPECT_FALSE(event.EvalBoolean({kOperandTextFile, 6, 0}));
                      GoTo(1);
                    },
                    [&] {
                      // A saved text is not read back from a packed project.
                      EXPECT_EQ(Edit(5)->plainText(), "Bold text\nsecond");
                      Project()->Ini().SetHistory(false, folder.Path());
                      Edit(5)->setFocus();
                      Type("Y");
                    },
                    [&] { GoTo(2); },
                    [&] {
                      EXPECT_EQ(text::readRtf(Saved(60, "rtf"), text::CharStyle{}).chars(),
                                "XBold text\nsecond");
                    }});
}

// Both boxes, editable and read-only, pass their mouse and keys to the
// window but take no click: their click action never runs.
TEST_F(TextBoxes, ATextBoxTakesTheMouseAndKeysButNoClick) {
  WindowedProject p = TwoBoxes();
  for (NamedRow& box : p.objects[kKindTextBox]) {
    box["ClickAction"] = std::int32_t{38};
    box["ClickID"] = std::int32_t{900};
  }
  Play(p, {[&] {
             for (std::int32_t id : {5, 6}) {
               SCOPED_TRACE(id);
               ui::RichEdit* edit = Edit(id);
               ASSERT_NE(edit, nullptr);
               EXPECT_TRUE(edit->onMouseDown && edit->onMouseMove && edit->onMouseUp);
               EXPECT_TRUE(edit->onKeyDown && edit->onChange);
               EXPECT_FALSE(edit->onClick);
               EXPECT_TRUE(
                   run.headless->clickControl(Window().PlatformForm(), "Txt" + std::to_string(id)));
             }
             run.Wait(10);
           },
           [] {}});
  EXPECT_TRUE(run.Lines("action 38 ").empty()) << run.trace.str();
}

TEST_F(TextBoxes, AFailedSaveLogsAnErrorLineAndAMissingTextShowsTheBox) {
  WindowedProject p = TwoBoxes();
  p.objects[kKindTextBox].push_back(
      Windowed(7, 1, 10, 190, 200, 20, {{"FileID", std::int32_t{62}}}));
  p.resources.push_back(
      {{"ID", std::int32_t{62}}, {"Name", "Gone"}, {"FileType", std::int32_t{5}}});
  // A folder where the saved file would go: the rename fails.
  std::filesystem::create_directories(folder.Path() + "rtf/60.rtf/inside");
  Play(p, {[&] {
             ASSERT_EQ(run.headless->boxes().size(), 1u);
             EXPECT_EQ(run.headless->boxes()[0].caption, "Problem opening file");
             EXPECT_EQ(Edit(7)->plainText(), "");
             Project()->Ini().SetHistory(true, folder.Path());
             Edit(5)->setFocus();
             Type("Z");
           },
           [&] { GoTo(2); },
           [&] {
             EXPECT_TRUE(HasErrorLine(*Utils(), "Problem saving file "));
             EXPECT_TRUE(std::filesystem::is_directory(folder.Path() + "rtf/60.rtf/inside"));
           }});
}

// A real window: a click gives the input box the focus, typed characters
// arrive as SDL's text input and Enter runs the box's Finish action.
TEST(SdlVisual, TypingIntoAnInputBoxOfARealWindowAndEnterFinishesIt) {
  if (std::getenv("KVPLAY_SDL_SMOKE") == nullptr) GTEST_SKIP() << "set KVPLAY_SDL_SMOKE to run";
  ScratchFolder folder;
  WindowedProject project;
  project.rows.Window(1, 1).Page(1, 1, "Question");
  // Finish: "Close project".
  project.objects[kKindInputBox] = {
      InputBox(6, 1, 40, "", {{"FinishAction", std::int32_t{1}}, {"FinishID", std::int32_t{0}}})};
  std::string typed;
  int stage = 0;
  RealWindowRun run;
  run.Play(project.Write(folder.Path()), folder.Path(), 1,
           [&](TStandardWindow& w, ui::SdlBackend& sdl) {
             auto* box = dynamic_cast<TxInputBox*>(w.Active()->FindItem(kKindInputBox, 6));
             if (box == nullptr || box->Edit() == nullptr) return false;
             switch (stage) {
               case 0:
                 sdl.injectClick(w.PlatformForm(), 50, 50);
                 stage = 1;
                 break;
               case 1:
                 // A click that came before the window took input: again.
                 if (!box->Edit()->focused()) {
                   stage = 0;
                   return false;
                 }
                 sdl.injectText(w.PlatformForm(), "x+1");
                 stage = 2;
                 break;
               default:
                 typed = box->InputText();
                 if (typed != "x+1") return false;
                 sdl.injectKey(w.PlatformForm(), ui::key::kEnter);
                 return true;
             }
             return false;
           });
  EXPECT_EQ(typed, "x+1");
  EXPECT_NE(run.Trace().find("action 1 \"Close project\" 0\n"), std::string::npos) << run.Trace();
}

// The setup dialog over a real window: its disabled OK is greyed, its
// folder list's scroll bar shows its arrows, and the real Tab and
// Shift+Tab move the focus from the edit to OK (which shows its focus
// frame) and back, so that typed text goes where the focus is.
TEST(SdlVisual, TabAndShiftTabMoveTheFocusInTheSetupDialogOfARealWindow) {
  if (std::getenv("KVPLAY_SDL_SMOKE") == nullptr) GTEST_SKIP() << "set KVPLAY_SDL_SMOKE to run";
  text::FontLibrary::shared();  // before the settings move into the scratch folder
  ScratchFolder folder;
  ScopedEnv config{"XDG_CONFIG_HOME", folder.Path() + "config"};
  // Folders enough for the list to need its scroll bar.
  for (int i = 0; i < 20; ++i)
    std::filesystem::create_directories(folder.Path() + "folder" + std::to_string(10 + i));
  WindowedProject project;
  project.rows.Window(1, 1).Page(1, 1, "Setup");
  project.Button(8, 1, 37, 0);  // "Display setup form"
  const auto colours = [](const gfx::Bitmap& shown, ui::Rect r) {
    std::set<std::uint32_t> seen;
    for (int y = r.top; y < r.top + r.height; ++y)
      for (int x = r.left; x < r.left + r.width; ++x) seen.insert(shown.pixel(x, y) & 0xFFFFFF);
    return seen;
  };
  constexpr std::uint32_t kBlack = 0, kGrey = 0x808080;
  std::set<std::uint32_t> ok_disabled, cancel_caption, ok_frame;
  std::uint32_t up_arrow_tip = 1;
  std::string typed;
  int stage = 0;
  RealWindowRun run;
  run.Play(project.Write(folder.Path()), folder.Path(), 1,
           [&](TStandardWindow& w, ui::SdlBackend& sdl) {
             // The dialog runs modally over the player shell's own modal run.
             ui::Form* dialog = ui::Application::instance()->modalForm();
             if (dialog != nullptr && dialog->name() != "SetupData") dialog = nullptr;
             auto* edit = dialog != nullptr
                              ? dynamic_cast<ui::EditBox*>(dialog->findControl("NewPathName"))
                              : nullptr;
             switch (stage) {
               case 0:
                 sdl.injectClick(w.PlatformForm(), 330, 20);
                 stage = 1;
                 return false;
               case 1: {
                 if (dialog == nullptr) {  // a click before the window took input: again
                   stage = 0;
                   return false;
                 }
                 // What the dialog has to show presented first: a window
                 // manager's resize (matchbox) that came in this round has
                 // left the window new and blank until the dialog's paint.
                 dialog->paintNow();
                 const gfx::Bitmap shown = sdl.readBack(*dialog);
                 if (shown.width() < TSetupData::kClientWidth) return false;
                 cancel_caption = colours(shown, {130, 264, 45, 17});
                 if (cancel_caption.count(kBlack) == 0) return false;  // not drawn yet
                 ok_disabled = colours(shown, {42, 264, 45, 17});
                 up_arrow_tip = shown.pixel(361, 54) & 0xFFFFFF;
                 sdl.injectClick(*dialog, 200, 226);
                 stage = 2;
                 return false;
               }
               case 2:
                 if (edit == nullptr || !edit->focused()) {
                   stage = 1;
                   return false;
                 }
                 sdl.injectText(*dialog, "abc");
                 sdl.injectKey(*dialog, ui::key::kTab);
                 sdl.injectText(*dialog, "def");
                 sdl.injectKey(*dialog, ui::key::kTab, ui::kShift);
                 sdl.injectText(*dialog, "g");
                 sdl.injectKey(*dialog, ui::key::kTab);
                 stage = 3;
                 return false;
               case 3:
                 // Once the last text has come, the Tab after it has too.
                 if (edit == nullptr || edit->text().find('g') == std::string::npos) return false;
                 typed = edit->text();
                 stage = 4;
                 return false;
               default:
                 // The frame shows once the dialog has been presented again.
                 ok_frame = colours(sdl.readBack(*dialog), {35, 259, 59, 1});
                 if (ok_frame != std::set<std::uint32_t>{kGrey} && ++stage < 100) return false;
                 sdl.injectKey(*dialog, ui::key::kEscape);
                 sdl.injectCloseRequest(w.PlatformForm());
                 return true;
             }
           });
  EXPECT_EQ(ok_disabled.count(kBlack), 0u);
  EXPECT_EQ(ok_disabled.count(kGrey), 1u);
  EXPECT_EQ(cancel_caption.count(kBlack), 1u);
  EXPECT_EQ(up_arrow_tip, kBlack);
  EXPECT_EQ(typed, "abcg");
  EXPECT_EQ(ok_frame, std::set<std::uint32_t>{kGrey});
}

}  // namespace
}  // namespace kv::test
