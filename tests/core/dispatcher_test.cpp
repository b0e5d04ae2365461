// The action dispatcher on a small project: windows and pages opened by the
// project object, a stand-in runtime form with a real live page container,
// and stub kinds for the objects, chains, branches and variables the
// dispatcher reaches through its seams.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/event.h"
#include "core/live_page.h"
#include "core/page.h"
#include "core/page_object.h"
#include "core/project.h"
#include "core/window.h"
#include "platform/os/native_path.h"
#include "platform/os/settings_store.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/headless/headless_backend.h"
#include "store/packed_file.h"
#include "store/resource.h"
#include "store/utils.h"
#include "support/box_recorder.h"
#include "support/error_lines.h"
#include "support/loader_fixture.h"
#include "support/pack_builder.h"
#include "support/project_fixture.h"

namespace kv::test {
namespace {

// ---- Stub kinds ----

// Multiple actions (8) and conditional actions (9): page objects whose
// items and branches the test sets by ID.
std::map<std::int32_t, std::pair<std::int32_t, std::vector<TxActionChain::Item>>> chains;
// The condition picks which of the two actions runs; a Branch reads the entry stored under its own
// ID.
struct BranchData {
  RxSourceRef condition;
  RxActionRef on_true;
  RxActionRef on_false;
};
// Keyed by conditional action ID. The stubs read the map through operator[], so asking for an ID
// with no entry inserts an empty BranchData rather than failing.
std::map<std::int32_t, BranchData> branches;
// Repeated actions (28) and the array families (12) they walk: a family
// holds a count of indexes and its current one (kept here, so temporaries
// built for a loan see it too).
struct LoopData {
  std::int32_t array_id = 0;
  // When true, the break condition is tested before the first pass. The test cases show this can
  // lead to zero passes.
  bool check_at_start = false;
  // When this holds, the loop stops. By default it is tested after each pass.
  RxSourceRef break_condition;
  // Run once per pass of the loop.
  RxActionRef action;
};
// Keyed by repeated action ID and read by Loop through operator[].
std::map<std::int32_t, LoopData> loops;
struct FamilyIndexes {
  // How many indexes the family has. 0 means ResetIndex leaves the family on -1.
  int count = 0;
  // -1 means no index is selected. Otherwise this ranges from 0 to count - 1 as long as only
  // ResetIndex and NextIndex move it.
  int current = -1;
};
// Global so that every Family object built for the same ID shares one index, including those made
// again after a page is rebuilt.
std::map<std::int32_t, FamilyIndexes> families;
// Variables (15) by ID; the value's own type is the variable's type.
std::map<std::int32_t, Variant> variables;
// Assignments (16) by ID, and the texts set on TeX objects (21).
struct AssignmentData {
  // Evaluated by the evaluator that matches the target's type.
  RxSourceRef source;
  // Where the value goes: a variable, a TeX text, a caption or a family index, chosen by its type.
  RxAssignTarget target;
};
// Only IDs 5, 7 and 30000 have rows in the project. An entry with no row, such as 99, is never
// reached through a row.
std::map<std::int32_t, AssignmentData> assignments;
// Filled only by Tex::SetAssignedText. The tests read it to see whether a text assignment reached
// a TeX object.
std::map<std::int32_t, std::string> tex_texts;

// The loader for a page-object kind, under the table tag that kind::EntityTableTag gives for the
// code. AddFields runs in the constructor, so the field list is ready before any registration uses
// the loader.
class PageRowHelper : public TxObjectHelper {
 public:
  // explicit so that a bare kind code never turns into a loader by accident.
  explicit PageRowHelper(KindCode kind)
      : TxObjectHelper(kind, std::string(kind::EntityTableTag(kind))) {
    AddFields();
  }
};

// Base for the page-object stubs. The kind code is a template argument, so each stub fixes its
// kind and table tag at compile time.
template <KindCode K>
class PageRow : public TxObject {
 public:
  // Only the ID is kept. Everything else a stub answers comes from the global maps.
  explicit PageRow(std::int32_t id) : TxObject(id) {}

 protected:
  // Sets the kind to K and the table tag to whatever TableTagOfKind returns for K.
  void SetUpKind() override { SetKind(K, TableTagOfKind(K)); }
};

// Multiple action stub. Its first item ID and item list come from chains[ID]. In the tests each
// item is written as its item ID, the ID of the next item (0 ends the chain) and its action.
class Chain : public PageRow<8>, public TxActionChain {
 public:
  using PageRow::PageRow;
  // Handed to KindClass so that the kind registration can build a Chain for each loaded row.
  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id) {
    return CreateEntityByID<Chain>(owner, id);
  }
  // Pairs the factory with a null second member. KindRegistration takes this when the fixture
  // registers the kind.
  static KindClass Class() { return KindClass{&Chain::CreateByID, nullptr}; }
  // 0 or an ID not in the list makes the chain run nothing, as MultipleActionsAnswerTheirLastItem
  // shows.
  std::int32_t FirstItemID() override { return chains[GetID()].first; }
  // Returns a reference into the global map. It stays valid while the entry exists, even if the
  // Chain object is freed.
  const std::vector<Item>& ChainItems() override { return chains[GetID()].second; }
};

// Conditional action stub whose condition and two actions come from branches[ID].
class Branch : public PageRow<9>, public TxActionBranch {
 public:
  using PageRow::PageRow;
  // Factory used by the registration for kind 9 rows.
  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id) {
    return CreateEntityByID<Branch>(owner, id);
  }
  // Same shape as Chain::Class, for kind 9.
  static KindClass Class() { return KindClass{&Branch::CreateByID, nullptr}; }
  RxSourceRef BranchCondition() override { return branches[GetID()].condition; }
  RxActionRef BranchOnTrue() override { return branches[GetID()].on_true; }
  RxActionRef BranchOnFalse() override { return branches[GetID()].on_false; }
};

// Repeated action stub that reads the family, break condition, test order and action from
// loops[ID].
class Loop : public PageRow<28>, public TxActionLoop {
 public:
  using PageRow::PageRow;
  // Factory used by the registration for kind 28 rows.
  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id) {
    return CreateEntityByID<Loop>(owner, id);
  }
  // Same shape as Chain::Class, for kind 28.
  static KindClass Class() { return KindClass{&Loop::CreateByID, nullptr}; }
  std::int32_t ArrayID() override { return loops[GetID()].array_id; }
  bool CheckAtStart() override { return loops[GetID()].check_at_start; }
  RxSourceRef BreakCondition() override { return loops[GetID()].break_condition; }
  RxActionRef LoopAction() override { return loops[GetID()].action; }
};

// Family stub. The index lives in families[ID], not in the object, so it survives the object being
// freed and rebuilt.
class Family : public PageRow<kKindArrayFamily>, public TxIndexedFamily {
 public:
  using PageRow::PageRow;
  // Factory used by the registration for array family rows.
  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id) {
    return CreateEntityByID<Family>(owner, id);
  }
  // Same shape as Chain::Class, for kArrayFamily.
  static KindClass Class() { return KindClass{&Family::CreateByID, nullptr}; }
  // A family with no indexes resets to -1, not 0. A loop over family 61 therefore ends with its
  // index still at -1.
  void ResetIndex() override { families[GetID()].current = families[GetID()].count > 0 ? 0 : -1; }
  // Moves to the next index and reports whether it moved.
  bool NextIndex() override {
    // Taken by reference so the increment below writes into the shared map.
    FamilyIndexes& f = families[GetID()];
    // Refuses to move from -1, which means not reset, or from the last index. With count 3 the
    // index goes 0 to 1 to 2, and the call at 2 answers false.
    if (f.current < 0 || f.current + 1 >= f.count) return false;
    ++f.current;
    return true;
  }
  // Read by the family index operand. Family 60 set to {3, 2} evaluates to 2.
  std::int32_t IndexValue() override { return families[GetID()].current; }
  // Stores the value as given. An assignment of 2 to family 60 leaves current at 2.
  void SetIndexValue(std::int32_t value) override { families[GetID()].current = value; }
};

// TeX objects (21) on a page take their text through the seam.
class Tex : public PageRow<kKindTex>, public TxTextTarget {
 public:
  using PageRow::PageRow;
  // Factory for TeX rows. It is only used while a test holds a KindRegistration for Tex.
  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id) {
    return CreateEntityByID<Tex>(owner, id);
  }
  // Same shape as Chain::Class, for kKindTex.
  static KindClass Class() { return KindClass{&Tex::CreateByID, nullptr}; }
  // Records the text under the TeX object's ID, replacing any earlier text.
  void SetAssignedText(const std::string& text) override { tex_texts[GetID()] = text; }
};

// Loader for variables (kind 15). AddFields runs in the constructor, as in PageRowHelper.
class VariableHelper : public TxHelper {
 public:
  // Uses the table tag that kind::EntityTableTag gives for 15.
  VariableHelper() : TxHelper(15, std::string(kind::EntityTableTag(15))) { AddFields(); }
};

// Variable stub. It derives from TxEntity rather than PageRow, because variables have no page. Its
// value lives in variables[ID].
class Variable : public TxEntity, public TxValueHolder {
 public:
  // Keeps only the ID. The value stays in the global map.
  explicit Variable(std::int32_t id) : TxEntity(id) {}
  // Factory for variable rows.
  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id) {
    return CreateEntityByID<Variable>(owner, id);
  }
  // Same shape as Chain::Class, for kind 15.
  static KindClass Class() { return KindClass{&Variable::CreateByID, nullptr}; }
  // Lets the dispatcher reach the value seam through a TxEntity pointer without a cast.
  TxValueHolder* AsValueHolder() override { return this; }
  // Callable from a const method because the map is global. An ID with no entry gets an empty
  // Variant inserted and returned.
  Variant CurrentValue() const override { return variables[GetID()]; }
  // The checks run in order boolean, string, real. Anything else, including an integer or an empty
  // Variant, counts as integer. Variant(true) gives kValueBoolean and Variant(std::int32_t{4})
  // gives kValueInteger.
  std::int32_t HeldValueType() const override {
    const Variant& v = variables[GetID()];
    return v.IsBool()     ? kValueBoolean
           : v.IsString() ? kValueString
           : v.IsReal()   ? kValueReal
                          : kValueInteger;
  }
  // Converts to the type held before the write, so a variable keeps its type. A boolean variable
  // given a boolean true holds true, and an integer one keeps holding an integer.
  void SetCurrentValue(const Variant& value) override {
    variables[GetID()] = ValueOfType(HeldValueType(), value);
  }

 protected:
  void SetUpKind() override { SetKind(15, TableTagOfKind(15)); }
};

// Loader for assignment rows. Its table tag must match the one in Assignment::SetUpKind.
class AssignmentHelper : public TxHelper {
 public:
  // AddFields runs in the constructor, as for the other loaders.
  AssignmentHelper() : TxHelper(kKindAssignment, "data84") { AddFields(); }
};

// Assignment stub whose source and target come from assignments[ID].
class Assignment : public TxEntity, public TxAssignmentRow {
 public:
  // Keeps only the ID.
  explicit Assignment(std::int32_t id) : TxEntity(id) {}
  // Factory for assignment rows.
  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id) {
    return CreateEntityByID<Assignment>(owner, id);
  }
  // Same shape as Chain::Class, for kKindAssignment.
  static KindClass Class() { return KindClass{&Assignment::CreateByID, nullptr}; }
  // Read when the dispatcher evaluates the assignment.
  RxSourceRef AssignedSource() override { return assignments[GetID()].source; }
  // Its type chooses which seam receives the value.
  RxAssignTarget AssignedTarget() override { return assignments[GetID()].target; }

 protected:
  // Must carry the same tag as AssignmentHelper, so the rows the loader reads become Assignment
  // objects.
  void SetUpKind() override { SetKind(kKindAssignment, "data84"); }
};

// The loader of animations (26): answers what the test says and notes the
// codes it was handed.
class Animation : public PageRow<26> {
 public:
  using PageRow::PageRow;
  // Factory for kind 26 rows. It is used only while a test registers Animation.
  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id) {
    return CreateEntityByID<Animation>(owner, id);
  }
  // Same shape as Chain::Class, for kind 26.
  static KindClass Class() { return KindClass{&Animation::CreateByID, nullptr}; }
};

// Loader for kind 26 that answers actions itself. Tests register it in a scope, so outside that
// scope kind 26 has no loader.
class AnimationLoader : public TxHelper {
 public:
  // The table tag comes from kind::EntityTableTag for 26.
  AnimationLoader() : TxHelper(26, std::string(kind::EntityTableTag(26))) { AddFields(); }
  // Records the action code, then runs the hook, then returns the set answer. Because the code is
  // recorded before the hook, it is counted even when the hook rebuilds the page.
  ActionOutcome RunAction(const RxActionRef& action) override {
    handed.push_back(action.Action);
    if (during) during();
    return answer;
  }
  // Codes in the order they were handed. 35 and 48 give {35, 48}.
  std::vector<int> handed;
  // What happens while the loader runs (a box that runs the loop).
  std::function<void()> during;
  // kFalse by default, so a registered loader makes code 35 answer false.
  ActionOutcome answer = ActionOutcome::kFalse;
};

// What the click-drag operations were asked, in order.
std::vector<std::string> click_drag_calls;
// Records "enable" and the object's ID.
void NoteEnable(TxEntity* t) { click_drag_calls.push_back("enable " + std::to_string(t->ID())); }
// Records "disable" and the object's ID.
void NoteDisable(TxEntity* t) { click_drag_calls.push_back("disable " + std::to_string(t->ID())); }
// Appends " now" when immediate is set, so the test can tell the two forms apart.
void NoteHighlight(TxEntity* t, bool immediate) {
  click_drag_calls.push_back("highlight " + std::to_string(t->ID()) + (immediate ? " now" : ""));
}
// Same as NoteHighlight, for remove.
void NoteRemove(TxEntity* t, bool immediate) {
  click_drag_calls.push_back("remove " + std::to_string(t->ID()) + (immediate ? " now" : ""));
}

// ---- The runtime form's stand-in ----

// Shows a page by building it in a real live page container; the page
// change the dispatcher asks for waits in PendingPage until Tick.
class DispatchForm : public TxWindowForm, public TxDispatchForm, public TxActiveView {
 public:
  // Keeps only the window's ID. Close needs it to ask the project to close the window.
  explicit DispatchForm(TxWindow& window) : window_id_(window.ID()) {}

  // TxWindowForm
  ui::Form& PlatformForm() override { return form_; }
  // Marks the form not live while the page is built and live again afterwards. The old page is
  // freed when page_ is reset, along with the objects the dispatcher may still hold. Always
  // answers true.
  bool ShowPage(std::int32_t page_id) override {
    live_ = false;
    // No owner is passed, so page_ alone owns the page.
    std::unique_ptr<TxEntity> page = TxPage::CreateByID(nullptr, page_id);
    // The static_cast relies on TxPage::CreateByID building a TxPage.
    page_.reset(static_cast<TxPage*>(page.release()));
    // Fills the real live container, so FindItem sees the page's objects.
    active_.LoadPage(page_id);
    page_id_ = page_id;
    // OfTwoPageChanges expects 2 here: the start page, then the one page shown by Tick.
    ++shows;
    live_ = true;
    return true;
  }
  // Null until the first ShowPage.
  TxPage* ShownPage() override { return page_.get(); }
  // Closes the form at most once.
  void Close() override {
    // Makes a second call do nothing, so the window is never closed twice.
    if (closed_) return;
    closed_ = true;
    // Marked not live before the project is told, so actions arriving during the close are
    // ignored.
    live_ = false;
    form_.hide();
    // Asks the project to close this window by ID, when a project is reachable from the form.
    if (TxProject* project = Project()) project->CloseWindow(window_id_);
  }
  // Only records the request. The window stays open, which is what ClosingAWindow checks.
  void RequestClose() override { close_requested = true; }
  // The play timer is not exercised by these tests.
  void SetPlayTimerEnabled(bool) override {}

  // TxDispatchForm
  bool Live() const override { return live_; }
  // Lets a test make the form refuse actions, as AFormThatIsNotLive does.
  void SetLive(bool on) override { live_ = on; }
  // The page last shown, not the one pending.
  std::int32_t PageID() const override { return page_id_; }
  // The const_cast lets a const accessor hand out the container the dispatcher changes.
  TxActive* Active() const override { return const_cast<TxActive*>(&active_); }
  // Only records the page. A later request overwrites an earlier one, so the last request before
  // Tick wins.
  void RequestPage(std::int32_t page_id) override { pending = page_id; }
  // Counts repaint requests. Top-level actions add one each.
  void RequestRepaint() override { ++repaints; }
  // Always 0.
  std::int32_t LastDropID() const override { return 0; }
  // Records each object the dispatcher asks to forget, in order.
  void ForgetHotObject(TxEntity& object) override { forgotten.push_back(object.ID()); }

  // TxActiveView
  gfx::Bitmap& BackBuffer() override { return back_; }
  // Matches back_'s width.
  int ClientWidth() override { return 64; }
  // Matches back_'s height.
  int ClientHeight() override { return 48; }
  // The same form that PlatformForm returns.
  ui::Form* Form() override { return &form_; }

  // The event timer's tick: shows the pending page, then clears it.
  void Tick() {
    // Only positive IDs are shown. 0 shows nothing, and so does a value that is not positive.
    if (pending > 0) ShowPage(pending);
    // Cleared whether or not a page was shown.
    pending = 0;
  }

  // The page waiting for Tick. 0 means none.
  std::int32_t pending = 0;
  // Read directly by the tests.
  int repaints = 0;
  // Incremented by every ShowPage, including the start page.
  int shows = 0;
  // Set by RequestClose and never reset.
  bool close_requested = false;
  // Object IDs in the order the dispatcher asked to forget them.
  std::vector<std::int32_t> forgotten;

 private:
  // Used only by Close.
  std::int32_t window_id_;
  // Declared before active_, so it is built first.
  ui::Form form_;
  // The back buffer handed to the live container: 64 by 48, filled with 0.
  gfx::Bitmap back_{64, 48, 0};
  // Built with this form as its view. It is declared after form_ and back_, so both exist when it
  // is constructed, since members are initialized in declaration order.
  TxActive active_{*this};
  // Owns the shown page. It is replaced on every ShowPage.
  std::unique_ptr<TxPage> page_;
  // 0 until a page is shown.
  std::int32_t page_id_ = 0;
  // False until the first ShowPage finishes.
  bool live_ = false;
  // Guards Close.
  bool closed_ = false;
};

// The project builds every window's form through this factory. That is why FormOf and Current can
// dynamic_cast each form to DispatchForm.
class DispatchFormFactory : public TxWindowFormFactory {
 public:
  // Builds a DispatchForm for the window.
  std::unique_ptr<TxWindowForm> CreateForm(TxWindow& window) override {
    return std::make_unique<DispatchForm>(window);
  }
};

// Builds an action reference. The arguments come in the order code, id, modifier, detail, but the
// aggregate takes detail before modifier. Act(29, 71, 0, 5) therefore has detail 5 and modifier 0.
RxActionRef Act(int code, std::int32_t id = 0, std::int32_t modifier = 0, std::int32_t detail = 0) {
  return RxActionRef{code, id, detail, modifier};
}

// Window 1 starts on page 11 ("Start") and tracks its history; window 2
// shows page 21. Page 12 keeps history, pages 11 and 13 do not. Page 11 holds caption 5 (kind 1),
// multiple actions 30 to 33 and conditional action 40.
class DispatcherTest : public ::testing::Test {
 protected:
  // The maps and static hooks outlive a single test, so each one is cleared or reinstalled here.
  DispatcherTest() {
    // Uses a headless backend, so the tests run without a display.
    app = std::make_unique<ui::Application>(std::make_unique<ui::HeadlessBackend>());
    // Action lines from the dispatcher go to the trace stream, where the tests compare them.
    app->trace().setOutput(&trace);
    // Must happen before OpenProject, so the windows the open creates get DispatchForms.
    project.SetWindowFormFactory(&forms);
    chains.clear();
    branches.clear();
    loops.clear();
    families.clear();
    variables.clear();
    assignments.clear();
    tex_texts.clear();
    click_drag_calls.clear();
    // Installs the recording operations in this order: enable, disable, highlight, remove.
    TxEvent::SetClickDragActions({&NoteEnable, &NoteDisable, &NoteHighlight, &NoteRemove});
    // Records each target and reports success, so nothing is really opened.
    TxEvent::SetOpener([this](std::string_view target) {
      opened.emplace_back(target);
      return true;
    });
    // Settings live in the scratch folder, so Execute reads only what a test writes.
    TxEvent::SetSettings(&settings);
  }
  // The opener captures this. Resetting the static hooks keeps later tests from calling into a
  // destroyed fixture.
  ~DispatcherTest() override {
    TxEvent::SetClickDragActions({});
    TxEvent::SetOpener({});
    TxEvent::SetSettings(nullptr);
  }

  // Opens the fixture's own project.
  bool OpenProject(ProjectRows rows = {}, std::vector<NamedRow> resources = {}) {
    // Forwards to OpenProjectInto with the fixture's project.
    return OpenProjectInto(project, std::move(rows), std::move(resources));
  }
  // Adds the fixed windows, pages and kind rows to the caller's rows. It builds a packed file in
  // the scratch folder and opens it, then binds the variables named "a" and "b" to IDs 70 and 71.
  bool OpenProjectInto(TxProject& target, ProjectRows rows = {},
                       std::vector<NamedRow> resources = {}) {
    // Window 3 has no start page.
    rows.Window(1, 11, {{"TrackHistory", true}})
        .Window(2, 21)
        .Window(3, 0)
        .Page(11, 1, "Start", {{"History", false}})
        .Page(12, 1, "Kept", {{"History", true}})
        .Page(13, 1, "Passing", {{"History", false}})
        .Page(21, 2, "Second");
    // The builder gets the extra kind rows below before it builds the file.
    ProjectBuilder b = rows.Builder();
    // Caption 5 on page 11. Caption() finds it through the current form.
    AddKindRows(b, caption_loader, {NamedRow{{"ID", 5}, {"PageID", 11}}});
    // Multiple actions 30 to 33 on page 11. Their items come from the chains map.
    AddKindRows(b, chain_loader,
                {NamedRow{{"ID", 30}, {"PageID", 11}}, NamedRow{{"ID", 31}, {"PageID", 11}},
                 NamedRow{{"ID", 32}, {"PageID", 11}}, NamedRow{{"ID", 33}, {"PageID", 11}}});
    // Conditional action 40 on page 11.
    AddKindRows(b, branch_loader, {NamedRow{{"ID", 40}, {"PageID", 11}}});
    // Repeated action 50 on page 11.
    AddKindRows(b, loop_loader, {NamedRow{{"ID", 50}, {"PageID", 11}}});
    // Families 60, 61 and 62 on page 11. They are freed when another page is shown.
    AddKindRows(b, family_loader,
                {NamedRow{{"ID", 60}, {"PageID", 11}}, NamedRow{{"ID", 61}, {"PageID", 11}},
                 NamedRow{{"ID", 62}, {"PageID", 11}}});
    // Variables have no page.
    AddKindRows(b, variable_loader, {NamedRow{{"ID", 70}}, NamedRow{{"ID", 71}}});
    // Only these three IDs have rows. The assignment rule test relies on 99 having none.
    AddKindRows(b, assignment_loader,
                {NamedRow{{"ID", 5}}, NamedRow{{"ID", 7}}, NamedRow{{"ID", 30000}}});
    // TeX 80 has a row, but the fixture does not register Tex. Until a test does, the kind has no
    // class to take the text.
    AddKindRows(b, tex_loader, {NamedRow{{"ID", 80}, {"PageID", 11}}});
    // The resource rows use the field list the resource helper builds.
    LxFieldRecord resource_fields;
    TxResourceHelper::BuildFieldList(resource_fields);
    // The caller's resource rows go under the resource table.
    AddRows(b, TxResourceHelper::kTable, resource_fields, resources);
    // The whole project as bytes.
    const std::vector<std::uint8_t> bytes = b.Build();
    // The file sits in the scratch folder, so resource paths resolve under that folder.
    const std::string path = folder.Path() + "project.kvq";
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // Open reads it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // On failure the variables are not added and the caller sees false.
    if (!target.Open(path, true)) return false;
    LxList vars;
    vars.Add(RxRecord{"a", 70});
    vars.Add(RxRecord{"b", 71});
    // Binds the two names to the variable rows 70 and 71.
    target.AddVariables(vars);
    return true;
  }

  // The form of the window with the given ID.
  DispatchForm& FormOf(std::int32_t window_id) {
    // Assumes the window is open. The index is used without being checked.
    const int i = project.IndexOfWindow(window_id);
    return *dynamic_cast<DispatchForm*>(project.Windows().Get(i).Window->Form());
  }
  // The form of whichever window the project has made current.
  DispatchForm& Current() { return *dynamic_cast<DispatchForm*>(project.CurrentWindow()->Form()); }
  // The caption 5 object on the page the current form shows.
  TxVisibleObject& Caption() {
    return *dynamic_cast<TxVisibleObject*>(Current().Active()->FindItem(1, 5));
  }
  // Error lines from utils, as strings.
  std::vector<std::string> Errors() const { return ErrorLines(utils); }
  // Whether any error line contains part.
  bool HasError(const std::string& part) const { return HasErrorLine(utils, part); }

  // Receives the dispatcher's trace. Tests empty it before the actions they check.
  std::ostringstream trace;
  // Built first in the constructor, before any form exists.
  std::unique_ptr<ui::Application> app;
  TUtils utils;
  // Records message boxes shown through utils as title and text pairs.
  BoxRecorder boxes{utils};
  TxDb db;
  WindowAndPageKinds kinds;
  // Kind 1 uses the shared layered stub.
  StubLayeredHelper caption_loader{1, std::string(kind::EntityTableTag(1))};
  // Each registration pairs a loader with its class. All are declared before project, so they
  // outlive it.
  KindRegistration caption_registration{caption_loader, StubLayered<1>::Class()};
  PageRowHelper chain_loader{8};
  KindRegistration chain_registration{chain_loader, Chain::Class()};
  PageRowHelper branch_loader{9};
  KindRegistration branch_registration{branch_loader, Branch::Class()};
  PageRowHelper loop_loader{28};
  KindRegistration loop_registration{loop_loader, Loop::Class()};
  PageRowHelper family_loader{kKindArrayFamily};
  KindRegistration family_registration{family_loader, Family::Class()};
  VariableHelper variable_loader;
  KindRegistration variable_registration{variable_loader, Variable::Class()};
  AssignmentHelper assignment_loader;
  KindRegistration assignment_registration{assignment_loader, Assignment::Class()};
  // Has no registration here. Tests register Tex with this loader in a scope.
  PageRowHelper tex_loader{kKindTex};
  // Declared before settings, whose path depends on it.
  ScratchFolder folder;
  // Read through TxEvent::SetSettings by the Execute action.
  os::SettingsStore settings{folder.Path() + "settings"};
  // Targets passed to the opener hook, in order.
  std::vector<std::string> opened;
  // Declared before project, so it outlives every form the project makes.
  DispatchFormFactory forms;
  // Records the close timer, return value and starting value the dispatcher uses.
  RecordingShell shell;
  TxProject project{&shell, true, false};
  // The dispatcher under test. It reaches the project and forms through the seams installed above.
  TxEvent event;
};

// The chain's own line comes before those of its items. Each item's line is written before the
// item runs.
TEST_F(DispatcherTest, EveryActionRunIsTracedBeforeItRunsNestedOnesIncluded) {
  ASSERT_TRUE(OpenProject());
  // Item 1 goes to page 12, then item 2 clears the page history. Item 2 has next 0, so the chain
  // ends after it.
  chains[30] = {1, {{1, 2, Act(5, 12)}, {2, 0, Act(38)}}};
  trace.str("");
  EXPECT_TRUE(event.RunAction(Act(20, 30)));
  EXPECT_EQ(trace.str(),
            "action 20 \"Multiple action\" 30\n"
            "action 5 \"Go to page\" 12\n"
            "action 38 \"Clear page history\" 0\n");
}

// Codes 61 and 255 are not traced and leave one error line each. Code 25 is traced but answers
// false with no error line.
TEST_F(DispatcherTest, CodesThatNameNoActionAnswerFalseRunNothingAndSaySo) {
  ASSERT_TRUE(OpenProject());
  trace.str("");
  utils.ClearErrors();
  EXPECT_FALSE(event.RunAction(Act(61)));
  EXPECT_FALSE(event.RunAction(Act(255, 7)));
  EXPECT_FALSE(event.RunAction(Act(25)));  // "Undo drag"
  EXPECT_EQ(trace.str(), "action 25 \"Undo drag\" 0\n");
  ASSERT_EQ(utils.ErrorList().Count(), 2);
  EXPECT_EQ(utils.ErrorList().Get(0).Name, "[Event] Action code 61 names no action: ID=0 not run");
  EXPECT_EQ(utils.ErrorList().Get(1).Name, "[Event] Action code 255 names no action: ID=7 not run");
}

// A form that is not live answers true and runs nothing. The project is not closed and nothing is
// traced.
TEST_F(DispatcherTest, AFormThatIsNotLiveTakesNoActionNotEvenCloseProject) {
  ASSERT_TRUE(OpenProject());
  DispatchForm& form = Current();
  form.SetLive(false);
  trace.str("");
  EXPECT_TRUE(event.RunAction(Act(1)));
  EXPECT_TRUE(event.RunAction(Act(25)));
  EXPECT_FALSE(project.Closing());
  EXPECT_EQ(trace.str(), "");
  // The repaint is scheduled all the same.
  EXPECT_EQ(form.repaints, 2);
}

// RunNestedAction adds no repaint. RunAction adds one.
TEST_F(DispatcherTest, TopLevelActionsScheduleARepaintNestedOnesDoNot) {
  ASSERT_TRUE(OpenProject());
  DispatchForm& form = Current();
  event.RunNestedAction(Act(0));
  EXPECT_EQ(form.repaints, 0);
  event.RunAction(Act(0));
  EXPECT_EQ(form.repaints, 1);
}

// Item 1 closes the project and starts the shell's close timer once. Items 2 and 3 then do
// nothing: 12 stays visited and only two lines are traced.
TEST_F(DispatcherTest, CloseProjectInAChainLeavesTheRestOfTheChainDoingNothing) {
  ASSERT_TRUE(OpenProject());
  chains[30] = {1, {{1, 2, Act(1)}, {2, 3, Act(38)}, {3, 0, Act(25)}}};
  project.AddVisited(12);
  trace.str("");
  EXPECT_TRUE(event.RunAction(Act(20, 30)));
  EXPECT_TRUE(project.Closing());
  EXPECT_EQ(shell.close_timer_starts, 1);
  EXPECT_TRUE(project.IsVisited(12));  // "Clear page history" did not run
  EXPECT_EQ(trace.str(), "action 20 \"Multiple action\" 30\naction 1 \"Close project\" 0\n");
}

// Each case resets the history and pending page, then expects RunAction to answer true. 0 resolves
// to window 1's start page 11. 99, and -1 or -2 with an empty history, request no page.
TEST_F(DispatcherTest, GoToPageResolvesItsTargetAndKeepsHistoryOnlyForPagesThatAskForIt) {
  const struct {
    const char* what;
    std::int32_t id;
    std::int32_t pending;
    int history;
  } cases[] = {
      {"a page with history", 12, 12, 1},       {"a page without history", 13, 13, 0},
      {"0: the window's start page", 0, 11, 0}, {"a missing page", 99, 0, 0},
      {"back with an empty history", -1, 0, 0}, {"forward with an empty history", -2, 0, 0},
  };
  ASSERT_TRUE(OpenProject());
  TxWindow& window = *project.CurrentWindow();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Without the reset, history from an earlier case would carry into the back and forward cases.
    window.HistoryReset();
    Current().pending = 0;
    EXPECT_TRUE(event.RunAction(Act(5, c.id)));
    EXPECT_EQ(Current().pending, c.pending);
    EXPECT_EQ(window.History().Count(), c.history);
  }
}

// With history 11 then 12, -1 requests 11 and -2 then requests 12.
TEST_F(DispatcherTest, HistoryBackAndForwardShowThePagesOfTheHistory) {
  ASSERT_TRUE(OpenProject());
  TxWindow& window = *project.CurrentWindow();
  window.HistoryReset();
  window.HistoryAdd(11);
  window.HistoryAdd(12);
  event.RunAction(Act(5, -1));
  EXPECT_EQ(Current().pending, 11);
  event.RunAction(Act(5, -2));
  EXPECT_EQ(Current().pending, 12);
}

// Both items only request a page, and the second request overwrites the first. Tick then shows
// page 13 once.
TEST_F(DispatcherTest, OfTwoPageChangesInOneChainTheSecondWins) {
  ASSERT_TRUE(OpenProject());
  chains[30] = {1, {{1, 2, Act(5, 12)}, {2, 0, Act(5, 13)}}};
  EXPECT_TRUE(event.RunAction(Act(20, 30)));
  Current().Tick();
  EXPECT_EQ(Current().PageID(), 13);
  EXPECT_EQ(Current().shows, 2);  // the start page, then 13 only
}

// Code 34 requests the page already shown (11) and answers false. The chain stops, so item 2 never
// clears the history and 12 stays visited.
TEST_F(DispatcherTest, ResetCurrentPageBuildsTheShownPageAgainAndStopsAChain) {
  ASSERT_TRUE(OpenProject());
  project.AddVisited(12);
  chains[30] = {1, {{1, 2, Act(34)}, {2, 0, Act(38)}}};
  EXPECT_FALSE(event.RunAction(Act(20, 30)));
  EXPECT_EQ(Current().pending, 11);
  EXPECT_TRUE(project.IsVisited(12));
}

// Item 1 opens window 2 without a modal count. Item 2's page request goes to window 2's form, not
// window 1's.
TEST_F(DispatcherTest, OpeningAWindowInAChainMakesItTheWindowTheRestActsOn) {
  ASSERT_TRUE(OpenProject());
  chains[30] = {1, {{1, 2, Act(2, 2)}, {2, 0, Act(5, 13)}}};
  EXPECT_TRUE(event.RunAction(Act(20, 30)));
  ASSERT_EQ(project.CurrentWindow()->ID(), 2);
  EXPECT_EQ(FormOf(2).pending, 13);
  EXPECT_EQ(FormOf(1).pending, 0);
  // The repaint goes to the window current after the action.
  EXPECT_EQ(FormOf(2).repaints, 1);
  EXPECT_EQ(project.ModalCount(), 0);
}

// Code 3 with window 99 adds no window. With window 2 it opens the window, counts it as modal and
// makes it current.
TEST_F(DispatcherTest, OpeningAWindowModallyCountsItAndAMissingWindowIsSkipped) {
  ASSERT_TRUE(OpenProject());
  EXPECT_TRUE(event.RunAction(Act(3, 99)));
  EXPECT_EQ(project.Windows().Count(), 1);
  EXPECT_TRUE(event.RunAction(Act(3, 2)));
  EXPECT_EQ(project.ModalCount(), 1);
  EXPECT_EQ(project.CurrentWindow()->ID(), 2);
}

// Code 4 with ID 0 means the current window, which only gets a close request. An unknown ID does
// nothing. Window 1, the start window, closes the project, and window 2's form stops being live.
TEST_F(DispatcherTest, ClosingAWindowRequestsItsCloseAndTheStartWindowClosesTheProject) {
  ASSERT_TRUE(OpenProject());
  event.RunAction(Act(2, 2));
  EXPECT_TRUE(event.RunAction(Act(4, 0)));  // the current window: 2
  EXPECT_TRUE(FormOf(2).close_requested);
  EXPECT_FALSE(project.Closing());
  EXPECT_TRUE(event.RunAction(Act(4, 99)));  // no such window
  EXPECT_FALSE(project.Closing());
  EXPECT_TRUE(event.RunAction(Act(4, 1)));
  EXPECT_TRUE(project.Closing());
  EXPECT_FALSE(FormOf(2).Live());
}

// A fresh project for each pass keeps the earlier pass's closed window from carrying over. The
// shell and the form factory are shared with the fixture.
TEST_F(DispatcherTest, AfterAWindowClosesActionsActOnAWindowThatIsStillOpen) {
  // Which window is current when the other one closes.
  for (const std::int32_t current : {2, 1}) {
    SCOPED_TRACE(current);
    TxProject p(&shell, true, false);
    p.SetWindowFormFactory(&forms);
    ASSERT_TRUE(OpenProjectInto(p));
    event.RunAction(Act(2, 2));
    event.RunAction(Act(2, current));
    ASSERT_EQ(p.CurrentWindow()->ID(), current);
    // The form's close handler frees window 2; the loop frees its form.
    dynamic_cast<DispatchForm*>(p.Windows().Get(p.IndexOfWindow(2)).Window->Form())->Close();
    p.FreeClosedWindow();
    ASSERT_NE(p.CurrentWindow(), nullptr);
    EXPECT_EQ(p.CurrentWindow()->ID(), 1);
    EXPECT_TRUE(event.RunAction(Act(5, 13)));
    EXPECT_EQ(dynamic_cast<DispatchForm*>(p.CurrentWindow()->Form())->pending, 13);
  }
}

// Code 32 with page 21 sets window 2's page, since page 21 belongs to window 2. Page 99 belongs to
// no window and sets nothing.
TEST_F(DispatcherTest, SetWindowsDefaultPageMapsThePageToItsOwnWindow) {
  ASSERT_TRUE(OpenProject());
  EXPECT_TRUE(event.RunAction(Act(32, 21)));
  EXPECT_EQ(project.GetWindowPage(2), 21);
  EXPECT_TRUE(event.RunAction(Act(32, 99)));
  EXPECT_EQ(project.GetWindowPage(0), 0);
}

// Code 38 empties the project's visited pages. The window's own history keeps its one entry.
TEST_F(DispatcherTest, ClearPageHistoryEmptiesTheVisitedPagesButNotTheWindowHistory) {
  ASSERT_TRUE(OpenProject());
  project.AddVisited(12);
  project.CurrentWindow()->HistoryAdd(12);
  EXPECT_TRUE(event.RunAction(Act(38)));
  EXPECT_FALSE(project.IsVisited(12));
  EXPECT_EQ(project.CurrentWindow()->History().Count(), 1);
}

// return_value is preset to 12345, so a write of 0 is visible. true reads as -1. Surrounding
// spaces are ignored. "4x", a value too large for 32 bits and an empty value read as 0, and so
// does a missing variable.
TEST_F(DispatcherTest, ReturnValueIsTheVariableReadAsAnInteger) {
  const struct {
    Variant value;
    std::int32_t expected;
  } cases[] = {
      {Variant(std::int32_t{42}), 42},
      {Variant(true), -1},
      {Variant(false), 0},
      {Variant(" -17 "), -17},
      {Variant("4x"), 0},
      {Variant("99999999999"), 0},
      {Variant(), 0},
  };
  ASSERT_TRUE(OpenProject());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.AsString());
    variables[70] = c.value;
    shell.return_value = 12345;
    EXPECT_TRUE(event.RunAction(Act(51, 70)));
    EXPECT_EQ(shell.return_value, c.expected);
  }
  shell.return_value = 12345;
  EXPECT_TRUE(event.RunAction(Act(51, 999)));  // no such variable
  EXPECT_EQ(shell.return_value, 0);
}

// The operand type is passed as the modifier. Case 16 reads the buffer left by case 1's second
// entry, "-3", so the order of the cases matters. 0x101 is read as type 1.
TEST_F(DispatcherTest, StringBufferTakesTheOperandAsAString) {
  ASSERT_TRUE(OpenProject());
  shell.starting_value = 9;
  variables[70] = Variant(true);
  variables[71] = Variant(std::int32_t{-3});
  const struct {
    std::int32_t type;
    std::int32_t id;
    const char* expected;
  } cases[] = {
      {1, 70, "True"},     {1, 71, "-3"}, {16, 0, "-3"},  // the buffer itself
      {0x101, 70, "True"},                                // only the low byte names the type
      {14, 0, ""},                                        // the starting value is no string
      {0, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_TRUE(event.RunAction(Act(60, c.id, c.type)));
    EXPECT_EQ(project.StringBuffer(), c.expected);
  }
}

// Detail 30000 makes ID the assignment with its own target. A detail that has a row is the
// assignment, with ID as the target. An ID without a row falls back to the detail. When neither
// has a row, nothing is set. Codes 29 and 31 act alike.
TEST_F(DispatcherTest, TheAssignmentRuleChoosesTheAssignmentAndItsTarget) {
  ASSERT_TRUE(OpenProject());
  shell.starting_value = 9;
  const RxSourceRef starting{kOperandStartingValue, 0, 0};
  assignments[5] = {starting, {kTargetVariable, 70}};
  assignments[7] = {starting, {kTargetVariable, 71}};
  assignments[30000] = {starting, {kTargetVariable, 70}};
  assignments[99] = {starting, {kTargetVariable, 70}};  // no row
  const struct {
    const char* what;
    RxActionRef action;
    std::int32_t v70, v71;
  } cases[] = {
      {"Detail 30000: ID is the assignment, its own target", Act(29, 7, 0, 30000), 0, 9},
      {"Detail 5: the assignment, ID the target", Act(29, 71, 0, 5), 0, 9},
      {"ID without a row: Detail is the assignment, ID the target", Act(29, 71, 0, 30000), 0, 9},
      {"neither names an assignment", Act(29, 99, 0, 0), 0, 0},
      {"an assignment whose row is missing sets nothing", Act(29, 70, 0, 99), 0, 0},
      {"the code does not decide what is set", Act(31, 7, 0, 0), 0, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    variables[70] = Variant(std::int32_t{0});
    variables[71] = Variant(std::int32_t{0});
    EXPECT_TRUE(event.RunAction(c.action));
    EXPECT_EQ(variables[70], Variant(c.v70));
    EXPECT_EQ(variables[71], Variant(c.v71));
  }
  // The variable's own type chooses the evaluator: the Integer evaluator
  // does not read an object's visibility, the Boolean one does.
  Caption().Show(true);
  assignments[5] = {RxSourceRef{kOperandVisible, 5, 1}, {kTargetVariable, 70}};
  variables[70] = Variant(std::int32_t{4});
  // Variable 70 holds an integer, so the integer evaluator runs and gives 0 for the visibility
  // operand.
  event.RunAction(Act(28, 5));
  EXPECT_EQ(variables[70], Variant(std::int32_t{0}));
  variables[70] = Variant(false);
  // Now variable 70 holds a boolean, so the boolean evaluator reads the shown caption as true.
  event.RunAction(Act(28, 5));
  EXPECT_EQ(variables[70], Variant(true));
  EXPECT_TRUE(Errors().empty());
}

// Code 50 copies variable 71's value 2 into family 60's index. Code 57 sets TeX texts only while
// Tex is registered. A caption target, or target type 7, each leave their own error line and do
// not touch variable 70.
TEST_F(DispatcherTest, AssignmentsSetTextsAndIndexesThroughTheKindsThatTakeThem) {
  ASSERT_TRUE(OpenProject());
  variables[70] = Variant("hello");
  variables[71] = Variant(std::int32_t{2});
  const RxSourceRef text{kOperandVariable, 70, 0};
  assignments[5] = {text, {kTargetTex, 80}};
  assignments[7] = {RxSourceRef{kOperandVariable, 71, 0}, {kTargetFamily, 60}};
  families[60] = {3, 0};
  EXPECT_TRUE(event.RunAction(Act(50, 7)));
  EXPECT_EQ(families[60].current, 2);
  // No TeX kind: the text cannot be set, and the line says so.
  EXPECT_TRUE(event.RunAction(Act(57, 5)));
  EXPECT_TRUE(tex_texts.empty());
  EXPECT_TRUE(HasError("Assignment ID=5: the text of TeX ID=80 cannot be set")) << Errors()[0];
  {
    // Registered only inside this block, so the later checks run with no TeX class again.
    KindRegistration tex(tex_loader, Tex::Class());
    utils.ClearErrors();
    EXPECT_TRUE(event.RunAction(Act(57, 5)));
    EXPECT_EQ(tex_texts[80], "hello");
    // Detail 5 names the assignment and 81 the target. No TeX 81 is on the page, so nothing is set
    // and no line is written.
    EXPECT_TRUE(event.RunAction(Act(57, 81, 0, 5)));  // not on the page: nothing
    EXPECT_TRUE(Errors().empty());
  }
  // A caption kind that takes no text, a target type that names nothing.
  assignments[5] = {text, {kTargetCaption, 5}};
  assignments[7] = {text, {7, 70}};
  event.RunAction(Act(31, 5));
  event.RunAction(Act(31, 7));
  EXPECT_TRUE(HasError("Assignment ID=5: the text of caption ID=5 cannot be set"));
  EXPECT_TRUE(HasError("Assignment ID=7 has the unknown target type 7, nothing is set"));
  EXPECT_EQ(variables[70], Variant("hello"));
}

// The starting value read as boolean or string, the string buffer read as integer, and types 17,
// 200 and 255 all give false, "" or 0 without an error line.
TEST_F(DispatcherTest, OperandsAnEvaluatorDoesNotReadGiveTheNeutralValueSilently) {
  ASSERT_TRUE(OpenProject());
  shell.starting_value = 4;
  // Types of another evaluator and types outside the table alike.
  EXPECT_FALSE(event.EvalBoolean(RxSourceRef{kOperandStartingValue, 0, 0}));
  EXPECT_EQ(event.EvalString(RxSourceRef{kOperandStartingValue, 0, 0}), "");
  EXPECT_EQ(event.EvalInteger(RxSourceRef{kOperandStringBuffer, 0, 0}), 0);
  EXPECT_EQ(event.EvalRational(RxSourceRef{kOperandNone, 0, 0}), 0);
  EXPECT_EQ(event.EvalInteger(RxSourceRef{17, 3, 0}), 0);
  EXPECT_DOUBLE_EQ(event.EvalReal(RxSourceRef{200, 3, 0}), 0.0);
  EXPECT_FALSE(event.EvalBoolean(RxSourceRef{255, 3, 0}));
  EXPECT_TRUE(Errors().empty());
  // Family indexes come through the family's seam.
  families[60] = {3, 2};
  EXPECT_EQ(event.EvalInteger(RxSourceRef{kOperandFamilyIndex, 60, 0}), 2);
  EXPECT_EQ(event.EvalInteger(RxSourceRef{kOperandFamilyIndex, 99, 0}), 0);
}

// The modifier gives the object's type. 11 shows and 12 hides caption 5. Type 8 has no visibility
// and is skipped with a line. An absent object, or type 40, is skipped without one.
TEST_F(DispatcherTest, ShowAndHideActOnVisibleObjectsAndSkipOtherKinds) {
  ASSERT_TRUE(OpenProject());
  event.RunNestedAction(Act(11, 5, 1));
  EXPECT_TRUE(Caption().GetState().Visible);
  event.RunNestedAction(Act(12, 5, 1));
  EXPECT_FALSE(Caption().GetState().Visible);
  // A multiple action has no visibility.
  EXPECT_TRUE(event.RunAction(Act(11, 30, 8)));
  EXPECT_TRUE(HasError("Show object skipped for type 8, ID = 30"));
  // An object that is not there, and a kind outside the page's kinds.
  utils.ClearErrors();
  EXPECT_TRUE(event.RunAction(Act(11, 77, 1)));
  EXPECT_TRUE(event.RunAction(Act(11, 5, 40)));
  EXPECT_TRUE(Errors().empty());
}

// Codes 13, 14, 26 and 27 reach enable, disable, highlight and remove in that order, and the form
// is asked to forget object 5. With the operations cleared, highlight is skipped with a line.
TEST_F(DispatcherTest, ObjectActionsOnClickDragObjectsGoThroughTheirOperations) {
  ASSERT_TRUE(OpenProject());
  event.RunAction(Act(13, 5, 1));
  event.RunAction(Act(14, 5, 1));
  event.RunAction(Act(26, 5, 1));
  event.RunNestedAction(Act(27, 5, 1));
  EXPECT_EQ(click_drag_calls,
            (std::vector<std::string>{"enable 5", "disable 5", "highlight 5", "remove 5 now"}));
  EXPECT_EQ(Current().forgotten, std::vector<std::int32_t>{5});
  // With no click-drag kind installed the actions are skipped with a line.
  TxEvent::SetClickDragActions({});
  event.RunAction(Act(26, 5, 1));
  EXPECT_TRUE(HasError("Highlight object skipped for type 1, ID = 5"));
}

// Showing caption 5 with a status list and time 700 records one entry. It holds the ID and time,
// and shows the caption as not yet visible.
TEST_F(DispatcherTest, ObjectActionsRecordTheStateBeforeTheyChangeIt) {
  ASSERT_TRUE(OpenProject());
  LxMultimediaStatus list;
  event.RunNestedAction(Act(11, 5, 1), &list, 700);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Get(0).Time, 700);
  EXPECT_EQ(list.Get(0).ID, 5);
  EXPECT_FALSE(list.Get(0).ObjectState.Visible);
}

// The condition reads variable 70. true, "TRUE" and 2 pick going to page 12. "0" and "maybe" pick
// code 25, which answers false. An unknown conditional action answers true.
TEST_F(DispatcherTest, ConditionalActionsRunTheBranchTheConditionChooses) {
  ASSERT_TRUE(OpenProject());
  branches[40] = {RxSourceRef{1, 70, 0}, Act(5, 12), Act(25)};
  const struct {
    Variant value;
    bool answer;
    std::int32_t pending;
  } cases[] = {
      {Variant(true), true, 12},    {Variant("TRUE"), true, 12},
      {Variant("0"), false, 0},     {Variant(std::int32_t{2}), true, 12},
      {Variant("maybe"), false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.AsString());
    variables[70] = c.value;
    Current().pending = 0;
    EXPECT_EQ(event.RunAction(Act(21, 40)), c.answer);
    EXPECT_EQ(Current().pending, c.pending);
  }
  EXPECT_TRUE(event.RunAction(Act(21, 41)));  // no such conditional action
}

TEST_F(DispatcherTest, MultipleActionsAnswerTheirLastItemAndFalseWhenNothingRan) {
  ASSERT_TRUE(OpenProject());
  // Each chain fails in its own way: 30 has first item 0, 31 starts at an item it does not hold,
  // and 32 runs two items, then stops at item 9.
  chains[30] = {0, {{1, 0, Act(0)}}};                  // FirstItemID 0
  chains[31] = {5, {{1, 0, Act(0)}}};                  // the first item is missing
  chains[32] = {1, {{1, 2, Act(0)}, {2, 9, Act(0)}}};  // ends at a missing item
  EXPECT_FALSE(event.RunAction(Act(20, 30)));
  EXPECT_FALSE(event.RunAction(Act(20, 31)));
  EXPECT_TRUE(event.RunAction(Act(20, 32)));
  // An ID with no multiple action answers true, unlike a chain that runs nothing.
  EXPECT_TRUE(event.RunAction(Act(20, 99)));  // no such multiple action
}

// Family 60 has three indexes, 61 has none and 62 has more indexes than kMaxRepeatPasses. The
// break condition is read before or after a pass, as check_at_start says.
TEST_F(DispatcherTest, RepeatedActionsRunOncePerIndexUntilTheBreakConditionHolds) {
  ASSERT_TRUE(OpenProject());
  families[60] = {3, -1};
  families[61] = {0, -1};  // no index at all
  // More indices than the cap on passes that do not move on: each is visited.
  constexpr int kMany = TxEvent::kMaxRepeatPasses + 10;
  families[62] = {kMany, -1};
  // Each pass adds a visited page; the break condition reads page 12's mark.
  const struct {
    const char* what;
    std::int32_t array_id;
    bool check_at_start;
    bool visited_before;
    RxActionRef action;
    int passes;
    bool answer;
    int index_after;
  } cases[] = {
      {"every index", 60, false, false, Act(0), 3, true, 2},
      {"break tested after the pass", 60, false, true, Act(0), 1, true, 0},
      {"break tested before the first pass", 60, true, true, Act(0), 0, true, 0},
      {"a pass that answers False", 60, false, false, Act(25), 1, false, 0},
      {"a family without indexes", 61, false, false, Act(0), 1, true, -1},
      {"more indices than the cap", 62, false, false, Act(0), kMany, true, kMany - 1},
      {"no family", 99, false, false, Act(0), 0, true, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case uses repeated action 50 and its break condition reads page 12.
    loops[50] = {c.array_id, c.check_at_start, RxSourceRef{10, 12, 0}, c.action};
    // Each case starts with no visited pages, unless it sets page 12 first.
    project.ClearVisited();
    if (c.visited_before) project.AddVisited(12);
    trace.str("");
    EXPECT_EQ(event.RunAction(Act(59, 50)), c.answer);
    int passes = 0;
    const std::string traced = trace.str();
    // Counts "\naction " occurrences. The loop's own line is first, with no newline before it, so
    // only the lines of its passes are counted.
    for (std::size_t at = 0; (at = traced.find("\naction ", at)) != std::string::npos; ++at)
      ++passes;
    EXPECT_EQ(passes, c.passes);
    // Family 99 has no entry. Reading it would only insert one.
    if (c.array_id != 99) {
      EXPECT_EQ(families[c.array_id].current, c.index_after);
    }
  }
}

// 30 runs itself, 31 and 32 call each other. Both stop at the depth limit and answer false. Chain
// 33's items loop back to item 1, which is reported and answers true. A plain action still runs
// afterwards.
TEST_F(DispatcherTest, NestingThatDoesNotEndIsStoppedWithAnErrorLine) {
  ASSERT_TRUE(OpenProject());
  // 30 runs itself; 31 and 32 run each other; 33's items lead back.
  chains[30] = {1, {{1, 0, Act(20, 30)}}};
  chains[31] = {1, {{1, 0, Act(20, 32)}}};
  chains[32] = {1, {{1, 0, Act(20, 31)}}};
  chains[33] = {1, {{1, 2, Act(0)}, {2, 1, Act(0)}}};
  EXPECT_FALSE(event.RunAction(Act(20, 30)));
  EXPECT_TRUE(HasError("nested deeper than 2048 levels"));
  utils.ClearErrors();
  EXPECT_FALSE(event.RunAction(Act(20, 31)));
  EXPECT_TRUE(HasError("nested deeper than 2048 levels"));
  utils.ClearErrors();
  EXPECT_TRUE(event.RunAction(Act(20, 33)));
  EXPECT_TRUE(HasError("Multiple action ID=33: its items lead back to item ID=1"));
  // The depth is given back: a plain action runs again.
  EXPECT_TRUE(event.RunAction(Act(38)));
  // A branch that runs itself ends the same way.
  branches[40] = {RxSourceRef{}, Act(0), Act(21, 40)};
  utils.ClearErrors();
  EXPECT_FALSE(event.RunAction(Act(21, 40)));
  EXPECT_TRUE(HasError("nested deeper than 2048 levels"));
}

// With no loader registered, code 35 answers true. A loader answering kFalse makes it false.
// kNotHandled makes code 48 answer true. The codes in the final loop, given ID 3, answer true.
TEST_F(DispatcherTest, CodesOfOtherKindsGoToTheirLoaderOrAnswerAsForAMissingObject) {
  ASSERT_TRUE(OpenProject());
  // No loader for animations yet: as for a missing animation.
  EXPECT_TRUE(event.RunAction(Act(35, 3)));
  {
    AnimationLoader loader;
    KindRegistration registration(loader, Animation::Class());
    ASSERT_TRUE(registration.ok());
    EXPECT_FALSE(event.RunAction(Act(35, 3)));
    loader.answer = ActionOutcome::kNotHandled;
    EXPECT_TRUE(event.RunAction(Act(48, 3, 10)));
    EXPECT_EQ(loader.handed, (std::vector<int>{35, 48}));
  }
  // Moves, drag sets, sequences, input boxes and assignments whose rows do
  // not exist do nothing.
  for (int code : {6, 9, 22, 23, 24, 28, 31, 56, 16, 40, 52, 53})
    EXPECT_TRUE(event.RunAction(Act(code, 3))) << code;
}

// The loader's hook calls Tick. This shows page 13 while a chain or loop from page 11 is still
// running and frees their objects. The chain still runs its later item, and the loop stops after
// one pass.
TEST_F(DispatcherTest, RunnersOutliveTheirObjectWhenTheLoopChangesThePageMidway) {
  ASSERT_TRUE(OpenProject());
  AnimationLoader loader;
  KindRegistration registration(loader, Animation::Class());
  loader.answer = ActionOutcome::kTrue;
  // The loader's box runs the loop, whose event tick shows page 13: the
  // objects of page 11, the chain and the family among them, are freed.
  loader.during = [this] { Current().Tick(); };
  ASSERT_NE(Current().Active()->FindItem(8, 30), nullptr);
  project.AddVisited(12);
  // Item 1 requests page 13, item 2 runs the loader and item 3 clears the visited pages after the
  // page change.
  chains[30] = {1, {{1, 2, Act(5, 13)}, {2, 3, Act(35, 3)}, {3, 0, Act(38)}}};
  EXPECT_TRUE(event.RunAction(Act(20, 30)));
  EXPECT_EQ(Current().PageID(), 13);
  EXPECT_FALSE(project.IsVisited(12));  // the item after the change ran

  ASSERT_TRUE(event.RunAction(Act(5, 11)));
  Current().Tick();
  families[60] = {3, -1};
  // Each pass runs chain 31, which requests page 13 and runs the loader.
  loops[50] = {60, false, RxSourceRef{}, Act(20, 31)};
  chains[31] = {1, {{1, 2, Act(5, 13)}, {2, 0, Act(35, 3)}}};
  EXPECT_TRUE(event.RunAction(Act(59, 50)));
  EXPECT_EQ(Current().PageID(), 13);
  // One code comes from the first chain and one from the single pass.
  EXPECT_EQ(loader.handed.size(), 2u);  // one pass: the family left with its page
}

// Code 39 with no stored web address writes a line. A stored value that is not accepted opens
// nothing. A web address is passed to the opener.
TEST_F(DispatcherTest, ExecuteOpensOnlyThePlayersOwnWebAddress) {
  ASSERT_TRUE(OpenProject());
  EXPECT_TRUE(event.RunAction(Act(39)));
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(HasError("Execute: no web address is set for the player"));

  ASSERT_TRUE(settings.Write(TxEvent::kSettingsKey, TxEvent::kWebAddressName, "rm -rf ~"));
  EXPECT_TRUE(event.RunAction(Act(39)));
  EXPECT_TRUE(opened.empty());

  ASSERT_TRUE(
      settings.Write(TxEvent::kSettingsKey, TxEvent::kWebAddressName, "https://example.org/help"));
  EXPECT_TRUE(event.RunAction(Act(39)));
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/help"});
}

// Resource 1 is inside the project. Resource 2 climbs out, resource 3 is missing and resource 4 is
// absolute. The file outside.txt is created beside the folder, so resource 2 is refused even
// though its file exists.
TEST_F(DispatcherTest, SystemCommandOpensOnlyResourceFilesInsideTheProject) {
  std::filesystem::create_directories(folder.Path() + "docs");
  std::ofstream(folder.Path() + "docs/read me.txt") << "hello";
  std::ofstream(folder.Path() + "../outside.txt") << "no";
  ASSERT_TRUE(OpenProject(
      {}, {NamedRow{{"ID", 1}, {"Name", "a"}, {"FileType", 5}, {"Path", "docs\\read me.txt"}},
           NamedRow{{"ID", 2}, {"Name", "b"}, {"FileType", 5}, {"Path", "..\\outside.txt"}},
           NamedRow{{"ID", 3}, {"Name", "c"}, {"FileType", 5}, {"Path", "docs\\gone.txt"}},
           NamedRow{{"ID", 4}, {"Name", "d"}, {"FileType", 5}, {"Path", "c:\\nothere\\a.txt"}}}));
  // The resources resolve under the project's folders as they stand after
  // the open (both the folder of the project file).
  ResourceContext context = project.Resources()->Context();
  // The context is given the project paths as they stand after the open, so relative paths resolve
  // under the project file's folder.
  context.project_path = project.GetProjectPath();
  context.project_path_hd = project.GetProjectPathHD();
  project.Resources()->SetContext(context);
  // Refused (climbing out, absolute) or missing: nothing opens, and the
  // resources say once that the file cannot be found.
  for (const std::int32_t id : {2, 3, 4, 2, 4}) EXPECT_TRUE(event.RunAction(Act(55, id)));
  EXPECT_TRUE(event.RunAction(Act(55, 99)));
  EXPECT_TRUE(opened.empty());
  const std::vector<std::pair<std::string, std::string>> missing = {
      {"Missing File",
       "Can't find file " + os::NativePath(context.project_path + "..\\outside.txt")},
      {"Missing File",
       "Can't find file " + os::NativePath(context.project_path + "docs\\gone.txt")},
      {"Missing File", "Can't find file /nothere/a.txt"}};
  EXPECT_EQ(boxes.boxes, missing);
  // Only the resource inside the project reaches the opener.
  EXPECT_TRUE(event.RunAction(Act(55, 1)));
  ASSERT_EQ(opened.size(), 1u);
  // Compared with equivalent, because the opened path may be spelled differently from the one
  // written.
  EXPECT_TRUE(std::filesystem::equivalent(opened[0], folder.Path() + "docs/read me.txt"));
}

// Code 37 with no setup form installed leaves a line. With one installed it calls it once. The
// hook is cleared afterwards so later tests see no setup form.
TEST_F(DispatcherTest, SetupFormShowsTheInstalledDialogOrLeavesALine) {
  ASSERT_TRUE(OpenProject());
  EXPECT_TRUE(event.RunAction(Act(37)));
  EXPECT_TRUE(HasError("Display setup form"));
  int shown = 0;
  TxEvent::SetSetupForm([&shown] { ++shown; });
  EXPECT_TRUE(event.RunAction(Act(37)));
  TxEvent::SetSetupForm(nullptr);
  EXPECT_EQ(shown, 1);
}

}  // namespace
}  // namespace kv::test
