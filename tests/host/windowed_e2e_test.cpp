// The windowed kinds end to end: projects with input boxes, text boxes,
// list boxes and scroll boxes played headless by the `kvplay` command and
// checked by their trace (the actions run, what the controls hold).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/evaluator.h"
#include "core/standard_window.h"
#include "host/player_command.h"
#include "host/player_shell.h"
#include "kinds/interactive/input_box.h"
#include "kinds/logic/conditional_action.h"
#include "kinds/logic/function.h"
#include "kinds/logic/variable.h"
#include "kinds/visual/caption.h"
#include "store/resource.h"
#include "support/pack_builder.h"
#include "support/project_fixture.h"

namespace kv::test {
namespace {

using Lines = std::vector<std::string>;

// A project of window 1 and its pages with the kinds' rows by kind code;
// each page's pack holds the files named for it.
struct WindowedProject {
  ProjectRows rows;
  std::map<KindCode, std::vector<NamedRow>> objects;
  std::vector<NamedRow> variables, texts, functions, conditionals, resources;
  std::map<std::int32_t, std::vector<std::pair<std::string, std::string>>> pack_files;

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
    auto state = std::make_shared<PlayerRunState>();
    TStandardWindowFactory forms;
    std::ostringstream out, err;
    const int status =
        RunPlayerCommand({"--headless", "--trace", "--script", dir + "run.script", file}, false,
                         MakePlayerShells(state, out, err, &forms), out, err);
    EXPECT_EQ(PlayerExitStatus(status, *state), 0) << err.str();
    Lines picked;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);)
      for (const char* p : prefixes)
        if (line.rfind(p, 0) == 0) {
          picked.push_back(line);
          break;
        }
    return picked;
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
      InputBox(7, 1, 80, "", {{"MaxLength", std::int32_t{3}}, {"FontSize", std::int32_t{24}}})};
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
                      "action 56 \"Reset input box\" 6",
                      "control Ipb6 10,40,120,23 \"start\"",
                      "control Ipb7 10,80,120,42 \"abc\"",
                      "action 21 \"Conditional action\" 30",
                      "action 5 \"Go to page\" 2",
                      "page 1 2"};
  EXPECT_EQ(lines, want);
}

}  // namespace
}  // namespace kv::test
