// The runtime window's input on the headless backend: a form double that
// owns a live page container and a WindowInput, stub captions, shapes,
// images and list boxes with mouse catchers named as the kinds name them,
// and a small packed project with the page rows and the tab chains.
#include "core/window_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/kind_registry.h"
#include "core/layered_object.h"
#include "core/live_page.h"
#include "core/page.h"
#include "core/project.h"
#include "core/windowed_object.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/cursor.h"
#include "platform/ui/form.h"
#include "platform/ui/headless/headless_backend.h"
#include "platform/ui/list_box.h"
#include "store/packed_file.h"
#include "store/utils.h"
#include "support/loader_fixture.h"
#include "support/tab_stub.h"

namespace kv::test {
namespace {

// What a stub object answers when pointed at; set by the test.
struct Pointing {
  bool hover = true;  // Highlight column
  std::int32_t style = 1;
  RxActionRef click;
  int highlight_ons = 0;
  int highlight_offs = 0;
};

template <KindCode K>
class PointableStub : public TxLayeredObject {
 public:
  explicit PointableStub(std::int32_t id) : TxLayeredObject(id) {}
  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id) {
    return CreateEntityByID<PointableStub>(owner, id);
  }
  static KindClass Class() { return KindClass{&PointableStub::CreateByID, nullptr}; }

  void Paint(gfx::Canvas&) override {}
  void PaintClipped(gfx::Canvas&, const gfx::Rect&) override {}
  void SetupControl() override {}
  void HighlightOn(bool) override {
    GetState().Highlighted = true;
    ++p.highlight_ons;
  }
  void HighlightOff(bool) override {
    GetState().Highlighted = false;
    ++p.highlight_offs;
  }
  bool IsHoverHighlight() const override { return p.hover && p.style != 2; }
  std::int32_t GetStyle() const override { return p.style; }
  bool IsTabStop() const override { return p.hover; }
  const RxActionRef& GetClick() override { return p.click; }

  Pointing p;

 protected:
  void SetUpKind() override {
    SetKind(K, TableTagOfKind(K));
    AllocBuffers();
  }
};

class ListBoxStub : public TxWindowedObject {
 public:
  explicit ListBoxStub(std::int32_t id) : TxWindowedObject(id) {}
  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id) {
    return CreateEntityByID<ListBoxStub>(owner, id);
  }
  static KindClass Class() { return KindClass{&ListBoxStub::CreateByID, nullptr}; }
  void SetupControl() override {}
  const RxActionRef& GetClick() override { return click; }
  RxActionRef click;

 protected:
  void SetUpKind() override {
    SetKind(22, TableTagOfKind(22));
    AllocBuffers();
  }
};

// An input box: its Finish action on Enter.
class InputBoxStub : public TxWindowedObject, public TxInputFinish {
 public:
  explicit InputBoxStub(std::int32_t id) : TxWindowedObject(id) {}
  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id) {
    return CreateEntityByID<InputBoxStub>(owner, id);
  }
  static KindClass Class() { return KindClass{&InputBoxStub::CreateByID, nullptr}; }
  void SetupControl() override {}
  RxActionRef FinishAction() override { return finish; }
  RxActionRef finish;

 protected:
  void SetUpKind() override {
    SetKind(kKindInputBox, TableTagOfKind(kKindInputBox));
    AllocBuffers();
  }
};

// An array family that notes the elements made current in it.
class FamilyStub : public TxLayeredObject, public TxElementFamily {
 public:
  explicit FamilyStub(std::int32_t id) : TxLayeredObject(id) {}
  void Paint(gfx::Canvas&) override {}
  void PaintClipped(gfx::Canvas&, const gfx::Rect&) override {}
  void SetupControl() override {}
  void ListArrays(LxOwner&) override {}
  void ListElementItems(std::int32_t, std::vector<std::int32_t>&) override {}
  std::int32_t CurrentElementItem(std::int32_t) override { return 0; }
  std::int32_t ParentArrayOf(std::int32_t) override { return 0; }
  bool SelectElement(std::int32_t element_id) override {
    selected.push_back(element_id);
    return true;
  }
  std::vector<std::int32_t> selected;

 protected:
  void SetUpKind() override {
    SetKind(kKindArrayFamily, TableTagOfKind(kKindArrayFamily));
    AllocBuffers();
  }
};

using PointableCaption = PointableStub<1>;
using PointableShape = PointableStub<2>;
using Image = PointableStub<3>;

// The runtime form as the input sees it: live flag, page, container, the
// actions it was asked to run; its platform form routes events like the
// real form does.
class FormDouble : public TxInputHost, public TxActiveView {
 public:
  explicit FormDouble(std::int32_t page_id) : page_id_(page_id) {
    back_.resize(200, 200);
    form_.setClientSize(200, 200);
    if (auto page = TxPage::CreateByID(nullptr, page_id))
      page_.reset(dynamic_cast<TxPage*>(page.release()));
    form_.onClick = [this](ui::Form&) { input.FormClick(); };
    form_.onMouseMove = [this](ui::Form&, ui::ShiftState s, int x, int y) {
      input.FormMouseMove(s, x, y);
    };
    form_.onKeyDown = [this](ui::Form&, int& key, ui::ShiftState s) { input.FormKeyDown(key, s); };
    form_.onKeyUp = [this](ui::Form&, int& key, ui::ShiftState s) { input.FormKeyUp(key, s); };
    form_.show();
  }

  // Adds a live object of kind K at (left, top), 20 by 20, with its control.
  template <class T>
  T& Add(KindCode kind, std::int32_t id, int left, int top, const std::string& tag) {
    std::unique_ptr<TxEntity> object = CreateEntityByID<T>(&active_, id);
    T& ref = dynamic_cast<T&>(*object);
    auto control = std::make_unique<ui::MouseCatcher>(form_);
    control->setName(tag + std::to_string(id));
    control->setBounds({left, top, 20, 20});
    input.AttachControl(*control);
    ref.SetControl(std::move(control));
    RxObjectState& state = ref.GetState();
    state.Visible = state.ContainerVisible = state.Enabled = true;
    state.Left = left;
    state.Top = top;
    state.Width = state.Height = 20;
    active_.AddLiveObject(kind, id, std::move(object));
    return ref;
  }

  bool Live() const override { return live; }
  std::int32_t PageID() const override { return page_id_; }
  TxPage* Page() const override { return page_.get(); }
  TxActive* Active() const override { return const_cast<TxActive*>(&active_); }
  ui::Form* Form() override { return &form_; }
  void RunAction(const RxActionRef& action) override { actions.push_back(action); }

  gfx::Bitmap& BackBuffer() override { return back_; }
  int ClientWidth() override { return 200; }
  int ClientHeight() override { return 200; }

  ui::Form& form() { return form_; }
  std::vector<std::int32_t> ActionIDs() const {
    std::vector<std::int32_t> ids;
    for (const RxActionRef& a : actions) ids.push_back(a.ID);
    return ids;
  }

  bool live = true;
  std::vector<RxActionRef> actions;

 private:
  std::int32_t page_id_;
  gfx::Bitmap back_;
  ui::Form form_;
  std::unique_ptr<TxPage> page_;
  TxActive active_{*this};

 public:
  WindowInput input{*this};
};

class WindowInputTest : public ::testing::Test {
 protected:
  // Page 1: click action "Go to page" 9, tab chain 1 -> 2 -> 3 -> 4 (caption 10, shape 20,
  // image 30, caption 11). Page 2 derives from page 1: chain 10 -> 11 (caption 12, then
  // page 1's chain). Page 3: a tab of type 0 without a parent page. Page 4: a chain that
  // loops (20 -> 21 -> 20). Page 5: a stop naming array 5 (the test's element finder
  // decides which caption that is). Caption 13 on page 2 is the instance of caption 10.
  // Page 6 derives from page 1: chain 41 (caption 14) -> 97, a tab item without a row;
  // caption 15 is its instance of caption 10. Page 7's FirstTab names no row.
  void SetUp() override {
    ProjectBuilder builder;
    AddKindRows(
        builder, pages_loader,
        {
            {{"ID", 1}, {"Name", "one"}, {"ClickAction", 5}, {"ClickID", 9}, {"FirstTab", 1}},
            {{"ID", 2}, {"Name", "two"}, {"ParentID", 1}, {"FirstTab", 10}},
            {{"ID", 3}, {"Name", "three"}, {"FirstTab", 15}},
            {{"ID", 4}, {"Name", "four"}, {"FirstTab", 20}},
            {{"ID", 5}, {"Name", "five"}, {"FirstTab", 30}},
            {{"ID", 6}, {"Name", "six"}, {"ParentID", 1}, {"FirstTab", 41}},
            {{"ID", 7}, {"Name", "seven"}, {"FirstTab", 98}},
        });
    AddKindRows(builder, captions,
                {{{"ID", 10}, {"Name", "c10"}, {"PageID", 1}},
                 {{"ID", 11}, {"Name", "c11"}, {"PageID", 1}},
                 {{"ID", 12}, {"Name", "c12"}, {"PageID", 2}},
                 {{"ID", 13}, {"Name", "c13"}, {"PageID", 2}, {"ParentID", 10}},
                 {{"ID", 14}, {"Name", "c14"}, {"PageID", 6}},
                 {{"ID", 15}, {"Name", "c15"}, {"PageID", 6}, {"ParentID", 10}}});
    AddKindRows(builder, shapes, {{{"ID", 20}, {"Name", "s20"}, {"PageID", 1}}});
    AddKindRows(builder, images, {{{"ID", 30}, {"Name", "i30"}, {"PageID", 1}}});
    AddKindRows(builder, lists, {{{"ID", 40}, {"Name", "l40"}, {"PageID", 1}}});
    // Input boxes: 50 the item of element 7, 51 that of element 8 in the old
    // form (minus the element in PageID), 52 no element.
    AddKindRows(builder, inputs,
                {{{"ID", 50}, {"Name", "b50"}, {"PageID", 1}, {"ArrayElementID", 7}},
                 {{"ID", 51}, {"Name", "b51"}, {"PageID", -8}},
                 {{"ID", 52}, {"Name", "b52"}, {"PageID", 1}}});
    builder.AddTable(
        "data03", TabColumns(),
        {Tab(1, 1, 1, 10, 2), Tab(2, 1, 2, 20, 3), Tab(3, 1, 3, 30, 4), Tab(4, 1, 1, 11, 0),
         Tab(10, 2, 1, 12, 11), Tab(11, 2, 0, 0, 0), Tab(15, 3, 0, 0, 0), Tab(20, 4, 1, 10, 21),
         Tab(21, 4, 1, 11, 20), Tab(30, 5, 1, -5, 0), Tab(41, 6, 1, 14, 97)});
    ASSERT_TRUE(OpenBuilt(db, builder));
  }

  // A window on page 1 with caption 10, shape 20, image 30 and caption 11 in a row.
  std::unique_ptr<FormDouble> PageOne() {
    auto w = std::make_unique<FormDouble>(1);
    cap10 = &w->Add<PointableCaption>(1, 10, 0, 0, "Cap");
    shape20 = &w->Add<PointableShape>(2, 20, 30, 0, "Shc");
    image30 = &w->Add<Image>(3, 30, 60, 0, "Img");
    cap11 = &w->Add<PointableCaption>(1, 11, 90, 0, "Cap");
    cap10->p.click = {5, 100, 0, 0};
    shape20->p.click = {5, 200, 0, 0};
    image30->p.click = {5, 300, 0, 0};
    cap11->p.click = {5, 110, 0, 0};
    return w;
  }

  void Pump() { app.processPendingEvents(); }
  void Move(FormDouble& w, int x, int y) {
    backend->move(w.form(), x, y);
    Pump();
  }
  void Key(FormDouble& w, int key, ui::ShiftState shift = 0) {
    backend->pressKey(w.form(), key, shift);
    Pump();
  }
  bool HasError(const std::string& start) const {
    const LxList& errors = utils.ErrorList();
    return std::any_of(errors.begin(), errors.end(),
                       [&](const auto& r) { return r->Name.rfind(start, 0) == 0; });
  }

  ui::HeadlessBackend* backend = new ui::HeadlessBackend();
  ui::Application app{std::unique_ptr<ui::HeadlessBackend>(backend)};
  TUtils utils;
  TxDb db;
  StubLayeredHelper captions{1, "data10"};
  StubLayeredHelper shapes{2, "data11"};
  StubLayeredHelper images{3, "data12"};
  StubWindowedHelper lists{22, "data60"};
  StubWindowedHelper inputs{kKindInputBox, TxEntity::TableTagOfKind(kKindInputBox)};
  TxPageHelper pages_loader;
  KindRegistration caption_kind{captions, PointableCaption::Class()};
  KindRegistration shape_kind{shapes, PointableShape::Class()};
  KindRegistration image_kind{images, Image::Class()};
  KindRegistration list_kind{lists, ListBoxStub::Class()};
  KindRegistration input_kind{inputs, InputBoxStub::Class()};
  KindRegistration page_kind{pages_loader, TxPage::Class()};
  StubTabHelper tabs;
  KindRegistration tab_kind{tabs, StubTab::Class()};
  PointableCaption* cap10 = nullptr;
  PointableShape* shape20 = nullptr;
  Image* image30 = nullptr;
  PointableCaption* cap11 = nullptr;
};

TEST(ControlNameTest, MapsTagIdAndSubIndex) {
  struct Case {
    const char* name;
    KindCode kind;
    std::int32_t id;
    std::int32_t sub;
  };
  const Case cases[] = {
      {"Cap12", 1, 12, 0},
      {"Sls40_3", 7, 40, 3},
      {"Tic21_2", 21, 21, 2},
      {"Lbx7", 22, 7, 0},
      {"cap12", 0, 12, 0},
      {"Xyz7", 0, 7, 0},
      {"Ca", 0, 0, 0},
      {"", 0, 0, 0},
      {"Cap", 1, 0, 0},
      {"Cap1x", 1, 0, 0},
      {"Cap 5", 1, 0, 0},
      {"Cap+5", 1, 0, 0},
      {"Img99999999999", 3, 0, 0},
      {"Sls4_x", 7, 4, 0},
      {"Shc_5", 2, 0, 5},
      {"Sls4_2_1", 7, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ControlKind(c.name), c.kind);
    EXPECT_EQ(ControlObjectID(c.name), c.id);
    EXPECT_EQ(ControlSubIndex(c.name), c.sub);
  }
}

TEST_F(WindowInputTest, ClicksByNameAndPointRunTheObjectsAction) {
  auto w = PageOne();
  ASSERT_TRUE(backend->clickControl(w->form(), "Cap10"));
  Pump();
  backend->click(w->form(), 35, 5);  // the shape
  Pump();
  backend->click(w->form(), 150, 150);  // the page background
  Pump();
  EXPECT_EQ(w->ActionIDs(), (std::vector<std::int32_t>{100, 200, 9}));
}

TEST_F(WindowInputTest, PassiveImageRunsThePagesClickAction) {
  auto w = PageOne();
  struct Case {
    std::int32_t style;
    std::int32_t expected;
  };
  for (const Case& c : {Case{0, 9}, Case{1, 300}, Case{2, 300}}) {
    SCOPED_TRACE(c.style);
    w->actions.clear();
    image30->p.style = c.style;
    ASSERT_TRUE(backend->clickControl(w->form(), "Img30"));
    Pump();
    EXPECT_EQ(w->ActionIDs(), std::vector<std::int32_t>{c.expected});
  }
}

TEST_F(WindowInputTest, SliderSquareGoesToItsPageUnlessShown) {
  auto w = PageOne();
  ui::MouseCatcher shown(w->form()), other(w->form());
  shown.setName("Sls40_0");
  shown.setTag(1);
  other.setName("Sls40_1");
  other.setTag(7);
  w->input.ObjectClick(shown);
  w->input.ObjectClick(other);
  ASSERT_EQ(w->actions.size(), 2u);
  EXPECT_EQ(w->actions[0].Action, 0);  // nothing, for the square of the shown page
  EXPECT_EQ(w->actions[1].Action, 5);
  EXPECT_EQ(w->actions[1].ID, 7);
}

TEST_F(WindowInputTest, BadControlNamesRunNothing) {
  auto w = PageOne();
  for (const char* name : {"Zzz10", "Cap77", "Capx", "Cap", "C", "Cap-10", "Shc10"}) {
    SCOPED_TRACE(name);
    ui::MouseCatcher c(w->form());
    c.setName(name);
    w->input.ObjectClick(c);
    w->input.ObjectMouseMove(c, 0, 1, 1);
  }
  EXPECT_TRUE(w->actions.empty());
  EXPECT_EQ(w->input.HotKind(), 0);
}

TEST_F(WindowInputTest, HoverMakesTheObjectHotAndHighlightsIt) {
  auto w = PageOne();
  Move(*w, 5, 5);
  EXPECT_EQ(w->input.HotKind(), 1);
  EXPECT_EQ(w->input.HotObject(), cap10);
  EXPECT_TRUE(cap10->GetState().Highlighted);
  EXPECT_EQ(w->input.TabIndex(), -1);  // no tab list built yet

  Move(*w, 6, 6);  // still over it: highlighted once
  EXPECT_EQ(cap10->p.highlight_ons, 1);

  Move(*w, 35, 5);  // on to the shape
  EXPECT_FALSE(cap10->GetState().Highlighted);
  EXPECT_EQ(w->input.HotObject(), shape20);
  EXPECT_TRUE(shape20->GetState().Highlighted);

  Move(*w, 150, 150);  // the page background takes it away
  EXPECT_EQ(w->input.HotKind(), 0);
  EXPECT_EQ(w->input.HotObject(), nullptr);
  EXPECT_FALSE(shape20->GetState().Highlighted);
}

TEST_F(WindowInputTest, HoverNeedsHighlightVisibleAndEnabled) {
  auto w = PageOne();
  struct Case {
    const char* what;
    bool hover;
    std::int32_t style;
    bool visible;
    bool enabled;
    bool hot;
  };
  const Case cases[] = {
      {"plain", true, 1, true, true, true},      {"no highlight", false, 1, true, true, false},
      {"draggable", true, 2, true, true, false}, {"hidden", true, 1, false, true, false},
      {"disabled", true, 1, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cap10->p.hover = c.hover;
    cap10->p.style = c.style;
    cap10->GetState().Visible = c.visible;
    cap10->GetState().Enabled = c.enabled;
    w->input.ObjectMouseMove(*cap10->Control(), 0, 5, 5);
    EXPECT_EQ(w->input.HotObject() == cap10, c.hot);
    EXPECT_EQ(cap10->GetState().Highlighted, c.hot);
    w->input.FormMouseMove(0, 150, 150);
  }
}

TEST_F(WindowInputTest, ForgottenAndClearedHotObjectsAreNotHot) {
  auto w = PageOne();
  Move(*w, 5, 5);
  w->input.ForgetHotObject(*shape20);
  EXPECT_EQ(w->input.HotObject(), cap10);
  w->input.ForgetHotObject(*cap10);
  EXPECT_EQ(w->input.HotKind(), 0);
  Move(*w, 35, 5);
  w->input.PageClearing();
  EXPECT_EQ(w->input.HotObject(), nullptr);
}

TEST_F(WindowInputTest, EnterClicksAHotShapeOrImageButNotACaption) {
  auto w = PageOne();
  Move(*w, 5, 5);
  Key(*w, ui::key::kEnter);
  EXPECT_EQ(w->input.HotKind(), 0);
  EXPECT_FALSE(cap10->GetState().Highlighted);
  EXPECT_TRUE(w->actions.empty());

  Move(*w, 35, 5);
  Key(*w, ui::key::kEnter);
  Move(*w, 65, 5);
  Key(*w, ui::key::kEnter);
  EXPECT_EQ(w->ActionIDs(), (std::vector<std::int32_t>{200, 300}));
  EXPECT_FALSE(image30->GetState().Highlighted);

  Move(*w, 35, 5);
  Key(*w, ui::key::kEscape);
  EXPECT_EQ(w->input.HotKind(), 0);
  EXPECT_FALSE(shape20->GetState().Highlighted);
}

TEST_F(WindowInputTest, CtrlArrowsDragAHotImageByTheKeyboard) {
  auto w = PageOne();
  Move(*w, 35, 5);  // a hot shape: Ctrl+arrows do nothing
  backend->keyDown(w->form(), ui::key::kRight, ui::kCtrl);
  Pump();
  EXPECT_FALSE(w->input.KeyboardDrag());

  Move(*w, 65, 5);
  for (int i = 0; i < 3; ++i) {
    backend->keyDown(w->form(), ui::key::kRight, ui::kCtrl);
    Pump();
    EXPECT_TRUE(w->input.KeyboardDrag());
    EXPECT_EQ(w->input.HotObject(), image30);  // the moves stay over the image
  }
  backend->keyUp(w->form(), ui::key::kRight, ui::kCtrl);  // Ctrl still held
  Pump();
  EXPECT_TRUE(w->input.KeyboardDrag());
  backend->keyUp(w->form(), ui::key::kCtrlKey, 0);
  Pump();
  EXPECT_FALSE(w->input.KeyboardDrag());
  EXPECT_EQ(w->input.HotKind(), 0);
  EXPECT_FALSE(image30->GetState().Highlighted);
}

TEST_F(WindowInputTest, EnterOnAControlMovesToTheNextTabStop) {
  auto w = PageOne();
  w->input.BuildTabList();
  int key = ui::key::kEnter;
  w->input.ObjectKeyDown(*cap10->Control(), key, 0);
  EXPECT_EQ(w->input.HotObject(), cap10);
  key = 'A';
  w->input.ObjectKeyDown(*cap10->Control(), key, 0);
  EXPECT_EQ(w->input.HotObject(), cap10);
}

TEST_F(WindowInputTest, TabWalksTheTabListSkippingStopsThatDoNotQualify) {
  auto w = PageOne();
  w->input.BuildTabList();
  EXPECT_EQ(w->input.TabList(), (std::vector<RxTabStop>{{10, 1}, {20, 2}, {30, 3}, {11, 1}}));
  shape20->GetState().Enabled = false;
  std::vector<TxLayeredObject*> hot;
  for (int i = 0; i < 4; ++i) {
    Key(*w, ui::key::kTab);
    hot.push_back(w->input.HotObject());
  }
  EXPECT_EQ(hot, (std::vector<TxLayeredObject*>{cap10, image30, cap11, cap10}));
  EXPECT_TRUE(cap10->GetState().Highlighted);
  EXPECT_FALSE(cap11->GetState().Highlighted);

  Key(*w, ui::key::kTab, ui::kShift);  // from the first stop back to the last
  EXPECT_EQ(w->input.HotObject(), cap11);

  Move(*w, 65, 5);  // hovering moves the tab index too
  EXPECT_EQ(w->input.TabIndex(), 2);
  Key(*w, ui::key::kTab);
  EXPECT_EQ(w->input.HotObject(), cap11);
}

TEST_F(WindowInputTest, TabWithNoQualifyingStopHighlightsNothing) {
  auto w = PageOne();
  w->input.BuildTabList();
  for (TxLayeredObject* o : std::vector<TxLayeredObject*>{cap10, shape20, image30, cap11})
    o->GetState().Visible = false;
  Key(*w, ui::key::kTab);
  EXPECT_EQ(w->input.HotKind(), 0);
  EXPECT_EQ(w->input.TabIndex(), -1);
}

TEST_F(WindowInputTest, TabListSplicesTheParentPagesChain) {
  struct Case {
    std::int32_t page;
    std::vector<RxTabStop> stops;
    const char* error;
  };
  const Case cases[] = {
      // Page 1's stops land on their instances on page 2; caption 10 has
      // one (13), the others none.
      {2, {{12, 1}, {13, 1}}, nullptr},
      {3, {}, nullptr},  // a type-0 stop on a page without a parent page
      // Page 4 shows none of page 1's objects: the loop is reported all the same.
      {4, {}, "Tab chain of page 4 loops at tab item 20"},
      // A tab item without a row reads as its defaults: the parent page's
      // chain at that point, then the end.
      {6, {{14, 1}, {15, 1}}, nullptr},
      {7, {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    FormDouble w(c.page);
    w.input.BuildTabList();
    EXPECT_EQ(w.input.TabList(), c.stops);
    if (c.error != nullptr) {
      EXPECT_TRUE(HasError(c.error));
    } else {
      EXPECT_FALSE(HasError("Tab chain of page " + std::to_string(c.page)));
    }
  }
}

TEST_F(WindowInputTest, TabToAStopWithoutARowIsSkippedWithAnErrorLine) {
  captions.SetArrayElementFinder([](KindCode, std::int32_t) { return 99; });
  FormDouble w(5);
  w.input.BuildTabList();
  ASSERT_EQ(w.input.TabList(), (std::vector<RxTabStop>{{99, 1}}));
  Key(w, ui::key::kTab);
  EXPECT_EQ(w.input.TabIndex(), -1);
  EXPECT_EQ(w.input.HotKind(), 0);
  EXPECT_TRUE(HasError("Trying to tab to object type=1, ID=99"));
}

TEST_F(WindowInputTest, TabGoesToTheNewestOpenWindow) {
  auto first = PageOne();
  first->input.BuildTabList();
  PointableCaption* first_cap = cap10;
  {
    auto second = PageOne();
    second->input.BuildTabList();
    Key(*first, ui::key::kTab);  // whichever window has the keyboard
    EXPECT_EQ(second->input.HotObject(), cap10);
    EXPECT_EQ(first->input.HotKind(), 0);
  }
  Key(*first, ui::key::kTab);
  EXPECT_EQ(first->input.HotObject(), first_cap);
}

TEST_F(WindowInputTest, ListBoxNavigationKeysDoNotRunTheAction) {
  auto w = PageOne();
  ListBoxStub& list = w->Add<ListBoxStub>(22, 40, 120, 0, "Lbx");
  list.click = {5, 400, 0, 0};
  auto box = std::make_unique<ui::ListBox>(w->form());
  box->setName("Lbx40");
  w->input.AttachListBox(*box);
  list.SetControl(std::move(box));
  int key = ui::key::kDown;
  w->input.ListKeyDown(*list.Control(), key, 0);
  EXPECT_TRUE(w->input.ListKeyFlag());
  w->input.ObjectClick(*list.Control());  // the click the selection change raises
  EXPECT_TRUE(w->actions.empty());
  key = ui::key::kEnter;
  w->input.ListKeyDown(*list.Control(), key, 0);
  EXPECT_EQ(w->ActionIDs(), std::vector<std::int32_t>{400});

  list.GetState().Enabled = false;  // a disabled list box runs nothing
  w->input.ObjectClick(*list.Control());
  EXPECT_EQ(w->actions.size(), 1u);
}

// Over a list box the cursor becomes the click cursor where its entries are.
TEST_F(WindowInputTest, OverAListBoxsEntriesTheCursorIsTheClickCursor) {
  TxProject project{nullptr, false, false};
  auto w = PageOne();
  ListBoxStub& list = w->Add<ListBoxStub>(22, 40, 120, 0, "Lbx");
  auto box = std::make_unique<ui::ListBox>(w->form());
  box->setName("Lbx40");
  box->setBounds({120, 0, 60, 100});
  box->setItemHeight(16);
  box->add("one");
  box->add("two");
  w->input.AttachListBox(*box);
  ui::ListBox& shown = *box;
  list.SetControl(std::move(box));
  w->input.ObjectMouseMove(shown, 0, 5, 40);  // below the two entries
  EXPECT_EQ(shown.cursor(), ui::kCursorDefault);
  w->input.ObjectMouseMove(shown, 0, 5, 20);
  EXPECT_EQ(shown.cursor(), 3);  // the project's click cursor: hand cursor 3
}

// A key other than Enter in an input box that is an array element makes
// the element current in its family; Enter runs the Finish action.
TEST_F(WindowInputTest, AKeyInAnInputBoxOfAnArrayMakesItsElementCurrent) {
  auto w = PageOne();
  FamilyStub& family = w->Add<FamilyStub>(kKindArrayFamily, 70, 0, 150, "Fam");
  InputBoxStub* boxes[] = {&w->Add<InputBoxStub>(kKindInputBox, 50, 0, 100, "Ipb"),
                           &w->Add<InputBoxStub>(kKindInputBox, 51, 30, 100, "Ipb"),
                           &w->Add<InputBoxStub>(kKindInputBox, 52, 60, 100, "Ipb")};
  boxes[0]->finish = {5, 500, 0, 0};
  for (InputBoxStub* box : boxes) {
    int key = 'a';
    w->input.ObjectKeyDown(*box->Control(), key, 0);
  }
  EXPECT_EQ(family.selected, (std::vector<std::int32_t>{7, 8}));
  int enter = ui::key::kEnter;
  w->input.ObjectKeyDown(*boxes[0]->Control(), enter, 0);
  EXPECT_EQ(w->ActionIDs(), std::vector<std::int32_t>{500});
  EXPECT_EQ(family.selected.size(), 2u);
}

// While the window is not live the mouse does nothing; the keys and the
// form's click are handed on all the same (the dispatcher ignores their
// actions then).
TEST_F(WindowInputTest, OnlyTheMouseIsIgnoredWhileNotLive) {
  auto w = PageOne();
  w->input.BuildTabList();
  w->live = false;
  ASSERT_TRUE(backend->clickControl(w->form(), "Shc20"));
  Pump();
  Move(*w, 5, 5);
  EXPECT_TRUE(w->actions.empty());
  EXPECT_EQ(w->input.HotKind(), 0);
  EXPECT_FALSE(cap10->GetState().Highlighted);

  Key(*w, ui::key::kTab);
  EXPECT_EQ(w->input.HotObject(), cap10);
  Key(*w, ui::key::kTab);
  EXPECT_EQ(w->input.HotObject(), shape20);
  Key(*w, ui::key::kEnter);  // clicks the hot shape, whose click does nothing now
  EXPECT_TRUE(w->actions.empty());
  backend->click(w->form(), 150, 150);
  Pump();
  EXPECT_EQ(w->ActionIDs(), std::vector<std::int32_t>{9});  // the page's click action
}

}  // namespace
}  // namespace kv::test
