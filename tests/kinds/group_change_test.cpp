// An object changing its group in the table store: its instances on the
// derived page leave the copy of the old group (to just below it) and join
// the copy of the new one (made there when missing), every touched row
// saved. Page p holds caption a, group g and caption x bottom to top; the
// derived page d holds their instances in the same order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "core/event.h"
#include "core/live_page.h"
#include "core/page.h"
#include "core/page_object.h"
#include "core/project.h"
#include "core/window.h"
#include "kinds/logic/group.h"
#include "kinds/visual/caption.h"
#include "platform/ui/application.h"
#include "platform/ui/headless/headless_backend.h"
#include "store/packed_file.h"
#include "store/table_store.h"
#include "store/utils.h"
#include "support/error_lines.h"
#include "support/pack_builder.h"
#include "support/project_fixture.h"

namespace kv {
namespace {

using test::ErrorLines;

constexpr RxLayerLinks kFromPrototype{kKindGroup, -1, kKindGroup, -1};

// A window form that shows its page with an empty live page container, so
// that the page counts as shown.
class ShownPageForm : public test::FakeWindowForm, public TxDispatchForm, public TxActiveView {
 public:
  using FakeWindowForm::FakeWindowForm;
  bool ShowPage(std::int32_t page_id) override {
    page_id_ = page_id;
    return FakeWindowForm::ShowPage(page_id);
  }
  bool Live() const override { return true; }
  void SetLive(bool) override {}
  std::int32_t PageID() const override { return page_id_; }
  TxActive* Active() const override { return active_.get(); }
  void RequestPage(std::int32_t) override {}
  void RequestRepaint() override {}
  std::int32_t LastDropID() const override { return 0; }
  gfx::Bitmap& BackBuffer() override { return back_; }
  int ClientWidth() override { return back_.width(); }
  int ClientHeight() override { return back_.height(); }
  ui::Form* Form() override { return &PlatformForm(); }

 private:
  std::int32_t page_id_ = 0;
  gfx::Bitmap back_{64, 48, 0};
  std::unique_ptr<TxActive> active_ = std::make_unique<TxActive>(*this);
};

class ShownPageForms : public TxWindowFormFactory {
 public:
  std::unique_ptr<TxWindowForm> CreateForm(TxWindow& window) override {
    return std::make_unique<ShownPageForm>(window, nullptr);
  }
};

class GroupChange : public testing::Test {
 protected:
  void SetUp() override {
    db_.SetPacked(false);
    ASSERT_TRUE(db_.OpenSession(dir_.Path()));
    for (const TxHelper* loader :
         {static_cast<const TxHelper*>(&pages_), static_cast<const TxHelper*>(&captions_->Helper()),
          static_cast<const TxHelper*>(&groups_->Helper())})
      ASSERT_TRUE(db_.CreateTableFromList(loader->TableTag(), loader->Fields()));
    page_ = NewPage("p", 0);
    derived_ = NewPage("d", page_);
    a_ = Add(kKindCaption, "a", true);
    g_ = Add(kKindGroup, "g", true);
    x_ = Add(kKindCaption, "x", true);
    a2_ = Instance(kKindCaption, a_);
    g2_ = Instance(kKindGroup, g_);
    x2_ = Instance(kKindCaption, x_);
    ASSERT_GT(a2_ * g2_ * x2_, 0);
  }

  std::int32_t NewPage(const std::string& name, std::int32_t parent) {
    std::unique_ptr<TxPage> page = TxPage::CreateRecordInWindow(nullptr, name, 1, parent);
    return page != nullptr ? page->ID() : 0;
  }
  // At the top of page p, with an instance on d when asked.
  std::int32_t Add(KindCode code, const char* name, bool derived) {
    return objects_.AddObject(page_, 0, 0, derived, false, 0, 0, code, name);
  }
  std::int32_t Instance(KindCode code, std::int32_t id) {
    return db_.FindIDWhere2(TxEntity::TableTagOfKind(code), "PageID", derived_, "ParentID", id)
        .AsInt();
  }
  std::int32_t Int(KindCode code, std::int32_t id, const char* column) {
    return db_.ReadField(TxEntity::TableTagOfKind(code), id, column).AsInt();
  }
  // The links as stored.
  RxLayerLinks Links(KindCode code, std::int32_t id) {
    auto byte = [&](const char* column) {
      return static_cast<std::uint8_t>(Int(code, id, column));
    };
    return RxLayerLinks{byte("NextLayerType"), Int(code, id, "NextLayerID"), byte("LastLayerType"),
                        Int(code, id, "LastLayerID")};
  }
  void Relink(KindCode code, std::int32_t id, const RxLayerLinks& links) {
    std::unique_ptr<TxTable> row = db_.EditRecord(TxEntity::TableTagOfKind(code), id);
    ASSERT_NE(row, nullptr);
    db_.SetField(*row, "NextLayerType", Variant(std::int32_t{links.NextLayerType}));
    db_.SetField(*row, "NextLayerID", Variant(links.NextLayerID));
    db_.SetField(*row, "LastLayerType", Variant(std::int32_t{links.LastLayerType}));
    db_.SetField(*row, "LastLayerID", Variant(links.LastLayerID));
    db_.PostRecord(row);
  }
  RxLayerLinks FirstLayer(std::int32_t page) {
    std::unique_ptr<TxEntity> e = TxPage::CreateByID(nullptr, page);
    return static_cast<TxPage&>(*e).GetFirstLayer();
  }
  int Count(KindCode code) {
    LxList all;
    db_.ListAll(TxEntity::TableTagOfKind(code), all);
    return all.Count();
  }
  // As an editor does: the caption's group set, then its row saved.
  void SetGroup(std::int32_t caption, std::int32_t group) {
    std::unique_ptr<TxEntity> e = TxCaption::CreateByID(nullptr, caption);
    static_cast<TxLayeredObject&>(*e).SetGroupID(group);
    e->Save();
  }

  test::ScratchFolder dir_;
  TUtils utils_;
  TxDb db_;
  TxPageHelper pages_;
  KindRegistration page_kind_{pages_, TxPage::Class()};
  std::unique_ptr<CaptionKind> captions_ = RegisterCaptionKind();
  std::unique_ptr<GroupKind> groups_ = RegisterGroupKind();
  TxObjectHelper objects_;
  std::int32_t page_ = 0, derived_ = 0;
  std::int32_t a_ = 0, g_ = 0, x_ = 0;     // on p, bottom to top
  std::int32_t a2_ = 0, g2_ = 0, x2_ = 0;  // their instances on d
};

TEST_F(GroupChange, JoiningAGroupTakesTheInstanceIntoTheCopyOrMakesOne) {
  SetGroup(x_, g_);
  EXPECT_EQ(Int(kKindCaption, x_, "GroupID"), g_);
  // x's instance left the top of d and takes its place from x, in g's copy.
  EXPECT_EQ(Links(kKindCaption, x2_), kFromPrototype);
  EXPECT_EQ(Int(kKindCaption, x2_, "GroupID"), g2_);
  EXPECT_EQ(FirstLayer(derived_), (RxLayerLinks{kKindGroup, g2_, 0, 0}));
  EXPECT_EQ(Links(kKindGroup, g2_), (RxLayerLinks{kKindCaption, a2_, 0, 0}));
  EXPECT_EQ(Count(kKindCaption), 4);

  // An object with no instance on d gets one there, in the copy.
  const std::int32_t y = Add(kKindCaption, "y", false);
  SetGroup(y, g_);
  const std::int32_t y2 = Instance(kKindCaption, y);
  ASSERT_GT(y2, 0);
  EXPECT_EQ(db_.ReadField("data10", y2, "Name"), Variant("y"));
  EXPECT_EQ(Links(kKindCaption, y2), kFromPrototype);
  EXPECT_EQ(Int(kKindCaption, y2, "GroupID"), g2_);
  EXPECT_EQ(FirstLayer(derived_), (RxLayerLinks{kKindGroup, g2_, 0, 0}));
  EXPECT_TRUE(ErrorLines(utils_).empty()) << ErrorLines(utils_).front();
}

TEST_F(GroupChange, LeavingAGroupPutsTheInstanceJustBelowTheCopy) {
  SetGroup(x_, g_);
  SetGroup(x_, 0);
  EXPECT_EQ(Links(kKindCaption, x2_), (RxLayerLinks{kKindCaption, a2_, kKindGroup, g2_}));
  EXPECT_EQ(Links(kKindCaption, a2_), (RxLayerLinks{0, 0, kKindCaption, x2_}));
  EXPECT_EQ(Links(kKindGroup, g2_), (RxLayerLinks{kKindCaption, x2_, 0, 0}));
  EXPECT_EQ(Int(kKindCaption, x2_, "GroupID"), 0);
  EXPECT_EQ(Int(kKindCaption, x_, "GroupID"), 0);
  EXPECT_TRUE(ErrorLines(utils_).empty()) << ErrorLines(utils_).front();
}

TEST_F(GroupChange, AnInstanceWithLinksOfItsOwnLeavesItsPlaceBeforeGoingBelowTheCopy) {
  // x and its instance in g and its copy, the instance still at the top of d.
  for (const auto& [id, group] : {std::pair{x_, g_}, std::pair{x2_, g2_}}) {
    std::unique_ptr<TxTable> row = db_.EditRecord("data10", id);
    db_.SetField(*row, "GroupID", Variant(group));
    db_.PostRecord(row);
  }
  SetGroup(x_, 0);
  EXPECT_EQ(FirstLayer(derived_), (RxLayerLinks{kKindGroup, g2_, 0, 0}));
  EXPECT_EQ(Links(kKindGroup, g2_), (RxLayerLinks{kKindCaption, x2_, 0, 0}));
  EXPECT_EQ(Links(kKindCaption, x2_), (RxLayerLinks{kKindCaption, a2_, kKindGroup, g2_}));
  EXPECT_EQ(Links(kKindCaption, a2_), (RxLayerLinks{0, 0, kKindCaption, x2_}));
  EXPECT_TRUE(ErrorLines(utils_).empty()) << ErrorLines(utils_).front();
}

TEST_F(GroupChange, LeavingACopyAtTheBottomOfItsGroupUpdatesThatGroupsHead) {
  SetGroup(x_, g_);
  // g's copy is the one member of an outer group o on d.
  const std::int32_t o = objects_.AddObject(derived_, 0, 0, false, false, 0, 0, kKindGroup, "o");
  Relink(kKindGroup, g2_, {kKindGroup, 0, kKindGroup, 0});
  {
    std::unique_ptr<TxTable> row = db_.EditRecord("data30", g2_);
    db_.SetField(*row, "GroupID", Variant(o));
    db_.PostRecord(row);
    row = db_.EditRecord("data30", o);
    db_.SetField(*row, "NextMemberID", Variant(g2_));
    db_.SetField(*row, "LastMemberID", Variant(g2_));
    db_.PostRecord(row);
  }
  SetGroup(x_, 0);
  EXPECT_EQ(Links(kKindCaption, x2_), (RxLayerLinks{kKindGroup, 0, kKindGroup, g2_}));
  EXPECT_EQ(Links(kKindGroup, g2_), (RxLayerLinks{kKindCaption, x2_, kKindGroup, 0}));
  EXPECT_EQ(Int(kKindGroup, o, "NextMemberID"), g2_);
  EXPECT_EQ(Int(kKindGroup, o, "LastMemberType"), kKindCaption);
  EXPECT_EQ(Int(kKindGroup, o, "LastMemberID"), x2_);
  // The instance takes the copy's own group.
  EXPECT_EQ(Int(kKindCaption, x2_, "GroupID"), o);
  EXPECT_TRUE(ErrorLines(utils_).empty()) << ErrorLines(utils_).front();
}

TEST_F(GroupChange, NothingMovesForTheSameGroupOrWhilePacked) {
  SetGroup(x_, g_);
  const RxLayerLinks group_links = Links(kKindGroup, g2_);
  SetGroup(x_, g_);
  EXPECT_EQ(Links(kKindCaption, x2_), kFromPrototype);
  EXPECT_EQ(Links(kKindGroup, g2_), group_links);
  EXPECT_EQ(Count(kKindCaption), 4);

  std::unique_ptr<TxEntity> x = TxCaption::CreateByID(nullptr, x_);
  const std::int32_t y = Add(kKindCaption, "y", false);
  std::unique_ptr<TxEntity> y_object = TxCaption::CreateByID(nullptr, y);
  db_.SetPacked(true);
  static_cast<TxLayeredObject&>(*x).SetGroupID(0);
  static_cast<TxLayeredObject&>(*y_object).SetGroupID(g_);
  EXPECT_EQ(static_cast<TxLayeredObject&>(*x).GetGroupID(), 0);
  x->Save();
  db_.SetPacked(false);
  EXPECT_EQ(Int(kKindCaption, x_, "GroupID"), g_);
  EXPECT_EQ(Links(kKindCaption, x2_), kFromPrototype);
  EXPECT_EQ(Links(kKindGroup, g2_), group_links);
  EXPECT_EQ(Instance(kKindCaption, y), 0);
}

TEST_F(GroupChange, GroupsDerivedFromEachOtherEndTheWalkWithAnErrorLine) {
  // g's copy on d names g as its prototype, and g names the copy: each is
  // the other's copy.
  std::unique_ptr<TxTable> row = db_.EditRecord("data30", g_);
  db_.SetField(*row, "ParentID", Variant(g2_));
  db_.PostRecord(row);
  const std::int32_t y = Add(kKindCaption, "y", false);
  const int captions = Count(kKindCaption);
  SetGroup(y, g_);
  EXPECT_TRUE(test::HasErrorLine(utils_, "Group derivation loop moving type 1"));
  // y's instance on d, and that instance's on p: then the walk stops.
  EXPECT_EQ(Count(kKindCaption), captions + 2);
}

TEST_F(GroupChange, AnObjectAddedIntoAGroupOnTheShownPageHasOneInstancePerDerivedPage) {
  // Joining the group on p makes the instance in g's copy on d; adding to
  // the derived pages then keeps it rather than making a second one.
  ui::Application app(std::make_unique<ui::HeadlessBackend>());
  TxWindowHelper windows;
  KindRegistration window_kind{windows, TxWindow::Class()};
  ASSERT_TRUE(db_.CreateTableFromList(windows.TableTag(), windows.Fields()));
  std::unique_ptr<TxWindow> window = windows.CreateDefaultWindow();
  ASSERT_NE(window, nullptr);
  ShownPageForms forms;
  TxProject project{nullptr, false, false};
  project.SetWindowFormFactory(&forms);
  project.SetWindowPage(window->ID(), page_);
  project.OpenWindow(window->ID(), false);
  ASSERT_NE(TxEvent().CurrentDispatchForm(), nullptr);
  ASSERT_EQ(TxEvent().CurrentDispatchForm()->PageID(), page_);

  const std::int32_t z = objects_.AddObject(page_, 0, 0, true, false, 0, g_, kKindCaption, "z");
  EXPECT_EQ(Int(kKindCaption, z, "GroupID"), g_);
  EXPECT_EQ(Int(kKindGroup, g_, "NextMemberID"), z);
  LxList instances;
  TxItem::FillByParent(kKindCaption, z, instances, nullptr);
  ASSERT_EQ(instances.Count(), 1);
  const std::int32_t z2 = instances.Get(0).ID;
  EXPECT_EQ(Int(kKindCaption, z2, "PageID"), derived_);
  EXPECT_EQ(Links(kKindCaption, z2), kFromPrototype);
  EXPECT_EQ(Int(kKindCaption, z2, "GroupID"), g2_);
  EXPECT_TRUE(ErrorLines(utils_).empty()) << ErrorLines(utils_).front();
  project.CloseAllWindows();
}

}  // namespace
}  // namespace kv
