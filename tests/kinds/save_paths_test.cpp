// The data classes' writes in the table store: rows created, saved and
// deleted through the store, child rows by the sign of their ID, chains of
// layers and tab stops relinked, and a variable's text rows. The tables are
// made in a scratch folder from the loaders' own column lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/page.h"
#include "core/page_object.h"
#include "core/window.h"
#include "kinds/interactive/drag_set.h"
#include "kinds/interactive/drop_site.h"
#include "kinds/interactive/multimedia.h"
#include "kinds/logic/assignment.h"
#include "kinds/logic/state.h"
#include "kinds/logic/tab.h"
#include "kinds/logic/variable.h"
#include "kinds/visual/caption.h"
#include "kinds/visual/panorama.h"
#include "store/packed_file.h"
#include "store/table_store.h"
#include "store/utils.h"
#include "support/error_lines.h"
#include "support/pack_builder.h"
#include "support/stored_ids.h"
#include "visual/click_drag_test_base.h"

namespace kv {
namespace {

using test::ErrorLines;

// Fixture for the write tests: each test gets an unpacked store session in its own scratch folder,
// with the page, caption, assignment and tab tables built from their loaders. The variable, window
// and list tables are left to the tests that need them. Members are built in declaration order, so
// each kind registration below follows the helper it binds.
class SavePaths : public testing::Test {
 protected:
  void SetUp() override {
    // Unpacking comes before the session opens; NothingIsWrittenWhilePacked shows that a packed
    // store makes no rows, so the tables below could not be filled.
    db_.SetPacked(false);
    // An ASSERT in SetUp ends the test before its body runs if the session cannot open in the
    // scratch folder.
    ASSERT_TRUE(db_.OpenSession(dir_.Path()));
    // Pages are made by NewPage and by every caption test that passes a page ID; deleting objects
    // also rewrites the page's first-layer and first-tab columns.
    Table(pages_);
    Table(captions_->Helper());
    // Deleting a caption or a variable removes the data84 rows aimed at it, so the assignment
    // table must exist before any test deletes.
    Table(assignments_->Helper());
    // The tab table is where ObjectsJoinTheTopOfThePageAndLeaveTheirNeighboursLinked keeps its tab
    // stops (data03).
    Table(tabs_->Helper());
  }

  // Builds a table from a loader's own tag and column list, so the schema is the one the kind
  // reads and writes.
  void Table(const TxHelper& loader) { Table(loader.TableTag(), loader.Fields()); }
  // The drag set's table with its source and target lists, and the drop
  // site's table.
  void DragAndDropTables(DragSetKind& drags, DropSiteKind& drops) {
    // The drag set keeps its sources and targets in two extra tables of their own; the tests read
    // and write all three tables, and the drop site's table as well.
    Table(drags.Helper());
    Table(TxDrag::kSourceTable, drags.Helper().SourceFields());
    Table(TxDrag::kTargetTable, drags.Helper().TargetFields());
    Table(drops.Helper());
  }
  void Table(const std::string& tag, const LxFieldRecord& fields) {
    // A failed ASSERT here returns only from this helper, not from the test; the streamed tag
    // names the table that could not be made.
    ASSERT_TRUE(db_.CreateTableFromList(tag, fields)) << tag;
  }
  // Reads one stored column of one row. The tests expect null for a deleted row and for a column
  // left to the prototype.
  Variant Field(const std::string& tag, std::int32_t id, const std::string& column) {
    return db_.ReadField(tag, id, column);
  }
  // The IDs stored in a table, compared against vectors listed in the order the rows were made.
  std::vector<std::int32_t> IDs(const std::string& tag) { return test::StoredIDs(db_, tag); }
  // Appends a row with the given integer columns; answers its ID.
  std::int32_t Append(const std::string& tag,
                      const std::vector<std::pair<std::string, std::int32_t>>& values) {
    // A null record means no row could be appended; the helper then answers 0, which tests can
    // check with EXPECT_NE.
    std::unique_ptr<TxTable> row = db_.AppendRecord(tag);
    if (row == nullptr) return 0;
    // Every value is written as an integer; the caller's pairs give each column name and its
    // value.
    for (const auto& [column, value] : values) db_.SetField(*row, column, Variant(value));
    // Posting stores the row and gives back the ID the store assigned to it.
    return db_.PostRecord(row);
  }
  // A column's index in the caption loader's list; SetValue, GetValue and IsInherited all take
  // these indices.
  int CaptionField(const char* name) const { return captions_->Helper().FieldIndex(name); }
  std::int32_t NewPage(const std::string& name, std::int32_t parent) {
    // The page goes into window 1, with the given parent page; 0 as parent makes a page of its
    // own.
    std::unique_ptr<TxPage> page = TxPage::CreateRecordInWindow(nullptr, name, 1, parent);
    return page != nullptr ? page->ID() : 0;
  }
  RxLayerLinks LinksOf(std::int32_t caption) {
    // Reloads the caption from the store, so the links read are the stored ones, not a copy held
    // in memory. Each RxLayerLinks holds a kind and ID pair for the layer beneath, then a pair for
    // the layer above.
    std::unique_ptr<TxEntity> e = TxCaption::CreateByID(nullptr, caption);
    return static_cast<TxCaption&>(*e).GetLayers();
  }
  RxLayerLinks FirstLayerOf(std::int32_t page) {
    // The page's first-layer link; its NextLayerID names the top object of the page, or 0 when the
    // page has none.
    std::unique_ptr<TxEntity> e = TxPage::CreateByID(nullptr, page);
    return static_cast<TxPage&>(*e).GetFirstLayer();
  }

  // Declared before db_, so it is destroyed after it: the folder outlives the session that holds
  // its files.
  test::ScratchFolder dir_;
  // ErrorLines(utils_) reads the error lines gathered here; many tests end by expecting none.
  TUtils utils_;
  TxDb db_;
  TxPageHelper pages_;
  // Binds the page helper to the page class; it must come after pages_, which it takes by
  // reference.
  KindRegistration page_kind_{pages_, TxPage::Class()};
  TxWindowHelper windows_;
  KindRegistration window_kind_{windows_, TxWindow::Class()};
  // Registering the kinds here gives every test the caption, assignment, variable and tab helpers,
  // though only some of their tables are made in SetUp.
  std::unique_ptr<CaptionKind> captions_ = RegisterCaptionKind();
  std::unique_ptr<AssignmentKind> assignments_ = RegisterAssignmentKind();
  std::unique_ptr<VariableKind> variables_ = RegisterVariableKind();
  std::unique_ptr<TabKind> tabs_ = RegisterTabKind();
};

TEST_F(SavePaths, ACaptionRowIsCreatedSavedAndDeletedWithTheAssignmentsToIt) {
  // The caption is made with no prototype (parent 0) on page 11, and its row is written at once,
  // without a Save.
  std::unique_ptr<TxEntity> made = TxCaption::CreateNew(nullptr, "Title", 0, 11);
  const std::int32_t id = made->ID();
  ASSERT_GT(id, 0);
  EXPECT_EQ(Field("data10", id, "Name"), Variant("Title"));
  EXPECT_EQ(Field("data10", id, "PageID"), Variant(11));
  EXPECT_EQ(Field("data10", id, "ParentID"), Variant(0));
  // Without a prototype the caption's assignments are its own.
  EXPECT_EQ(Field("data10", id, "AssignmentOwnerID"), Variant(id));
  const int width = CaptionField("Width");
  // A new row starts each column at the default in the loader's column list.
  EXPECT_EQ(Field("data10", id, "Width"), captions_->Helper().Fields().Get(width).Default);

  // SetValue only changes the value in memory; the check after Save shows that Save writes it, and
  // that a fresh load reads it back.
  made->SetValue(width, Variant(321));
  made->Save();
  EXPECT_EQ(Field("data10", id, "Width"), Variant(321));
  EXPECT_EQ(TxCaption::CreateByID(nullptr, id)->GetValue(width), Variant(321));

  // Three assignment rows: one aimed at this caption, one at the caption with the next ID, and one
  // at a variable with the same ID. Delete must match both TargetType and TargetID, so only to_it
  // goes.
  const std::int32_t to_it = Append("data84", {{"TargetType", kTargetCaption}, {"TargetID", id}});
  const std::int32_t to_other =
      Append("data84", {{"TargetType", kTargetCaption}, {"TargetID", id + 1}});
  const std::int32_t to_variable =
      Append("data84", {{"TargetType", kTargetVariable}, {"TargetID", id}});
  made->Delete();
  EXPECT_TRUE(Field("data10", id, "ID").IsNull());
  EXPECT_EQ(IDs("data84"), (std::vector<std::int32_t>{to_other, to_variable}));
  // A nonzero to_it shows the removed row was really appended, so the list check after Delete is
  // not passing on a failed append.
  EXPECT_NE(to_it, 0);
  // The streamed message is built only when the expectation fails, so front() is read only from a
  // non-empty list.
  EXPECT_TRUE(ErrorLines(utils_).empty()) << ErrorLines(utils_).front();
}

TEST_F(SavePaths, NothingIsWrittenWhilePacked) {
  // Made before packing, so kept has a stored row whose later save and delete can be checked for
  // having no effect.
  std::unique_ptr<TxEntity> kept = TxCaption::CreateNew(nullptr, "Kept", 0, 11);
  const int width = CaptionField("Width");
  db_.SetPacked(true);
  std::unique_ptr<TxEntity> none = TxCaption::CreateNew(nullptr, "None", 0, 11);
  // While packed, CreateNew still returns an entity, but with ID 0 and no row.
  EXPECT_EQ(none->ID(), 0);
  kept->SetValue(width, Variant(99));
  kept->Save();
  // Neither Save nor Delete reaches the store while packed: after unpacking, kept's row is still
  // there and its Width is not 99.
  kept->Delete();
  TxObjectHelper objects;
  // AddObject answers 0 and CreateRecordInWindow answers null while packed, so no writing path
  // gets through.
  EXPECT_EQ(objects.AddObject(11, 0, 0, false, false, 0, 0, kKindCaption, "None"), 0);
  EXPECT_EQ(TxPage::CreateRecordInWindow(nullptr, "p", 1, 0), nullptr);
  db_.SetPacked(false);
  // kept still holds its ID after the ignored Delete, and that ID is the only one in the caption
  // table.
  EXPECT_EQ(IDs("data10"), (std::vector<std::int32_t>{kept->ID()}));
  EXPECT_NE(Field("data10", kept->ID(), "Width"), Variant(99));
}

TEST_F(SavePaths, ADerivedItemLeavesItsInheritedColumnsEmptyInTheStore) {
  const int width = CaptionField("Width");
  const int height = CaptionField("Height");
  std::unique_ptr<TxEntity> parent = TxCaption::CreateNew(nullptr, "P", 0, 11);
  // The prototype's own Width 250 and Height 40 are the values the child should read through
  // inheritance.
  parent->SetValue(width, Variant(250));
  parent->SetValue(height, Variant(40));
  parent->Save();

  std::unique_ptr<TxEntity> child = TxCaption::CreateNew(nullptr, "C", parent->ID(), 12);
  const std::int32_t id = child->ID();
  EXPECT_EQ(Field("data10", id, "Name"), Variant("C"));
  EXPECT_EQ(Field("data10", id, "ParentID"), Variant(parent->ID()));
  EXPECT_EQ(Field("data10", id, "PageID"), Variant(12));
  // A derived caption's inherited columns are stored as null; GetValue then fills them from the
  // prototype, here 250.
  EXPECT_TRUE(Field("data10", id, "Width").IsNull());
  // A derived caption shares its prototype's assignments.
  EXPECT_TRUE(Field("data10", id, "AssignmentOwnerID").IsNull());
  EXPECT_EQ(child->GetValue(width), Variant(250));
  EXPECT_TRUE(child->IsInherited(width));

  // A column made its own is written; those still inherited stay empty.
  child->SetInherited(width, false);
  child->SetValue(width, Variant(120));
  child->Save();
  // Width, now the child's own, is written as 120, while Height, still inherited, stays null.
  EXPECT_EQ(Field("data10", id, "Width"), Variant(120));
  EXPECT_TRUE(Field("data10", id, "Height").IsNull());
  std::unique_ptr<TxEntity> again = TxCaption::CreateByID(nullptr, id);
  EXPECT_EQ(again->GetValue(width), Variant(120));
  // A reload reads Width from the child's row and Height, 40, from the prototype.
  EXPECT_EQ(again->GetValue(height), Variant(40));

  // Without a parent every value becomes the row's own.
  static_cast<TxItem&>(*again).SetParentID(0);
  // With parent 0 there is nothing left to inherit from, so Save writes the value Height had by
  // inheritance (40) into the child's row.
  again->Save();
  EXPECT_EQ(Field("data10", id, "Height"), Variant(40));
}

TEST_F(SavePaths, AMovedControlsBoundsAreKeptAsTheObjectsOwn) {
  const int left = CaptionField("Left");
  const int width = CaptionField("Width");
  std::unique_ptr<TxEntity> parent = TxCaption::CreateNew(nullptr, "P", 0, 11);
  std::unique_ptr<TxEntity> made = TxCaption::CreateNew(nullptr, "C", parent->ID(), 12);
  auto& caption = static_cast<TxCaption&>(*made);
  test::ControlSurface surface;
  // setBounds takes left, top, width and height, here 30, 40, 50 and 60, as the four column checks
  // below confirm.
  test::GiveControl(caption, surface).setBounds({30, 40, 50, 60});
  // Copying the control's bounds into the caption makes those four columns its own and writes
  // them, even though the caption is derived from parent.
  caption.StoreFromControl();
  EXPECT_FALSE(caption.IsInherited(left));
  EXPECT_FALSE(caption.IsInherited(width));
  EXPECT_EQ(Field("data10", caption.ID(), "Left"), Variant(30));
  EXPECT_EQ(Field("data10", caption.ID(), "Top"), Variant(40));
  EXPECT_EQ(Field("data10", caption.ID(), "Width"), Variant(50));
  EXPECT_EQ(Field("data10", caption.ID(), "Height"), Variant(60));
  // The columns the control does not hold still follow the prototype.
  EXPECT_TRUE(Field("data10", caption.ID(), "Visible").IsNull());
}

TEST_F(SavePaths, ChildRowsAreWrittenByTheSignOfTheirID) {
  LxFieldRecord fields;
  // A three-column table: an auto-increment ID, an owner and a value, each defaulting to 0.
  fields.Add(MakeFieldDef("ID", kFieldAutoInc, 0, true, Variant(std::int32_t{0}), false));
  fields.Add(MakeFieldDef("OwnerID", kFieldInteger, 0, false, Variant(std::int32_t{0}), false));
  fields.Add(MakeFieldDef("Value", kFieldInteger, 0, false, Variant(std::int32_t{0}), false));
  Table("data99a", fields);
  for (std::int32_t id : {5, 9}) {
    // Rows 5 and 9 are stored under fixed IDs, so the list below can name them.
    std::unique_ptr<TxTable> row = db_.AppendWithID("data99a", id);
    ASSERT_NE(row, nullptr);
    db_.SetField(*row, "OwnerID", Variant(1));
    db_.PostRecord(row);
  }
  // Builds one list row with its values in column order: ID, OwnerID, Value.
  auto row = [](std::vector<Variant> values) {
    auto r = std::make_unique<RxListRecord>();
    for (Variant& v : values) TxEntity::AddRowValue(r->Values, std::move(v));
    return r;
  };
  LxListRecord rows;
  // The extra value past the column list is not written.
  rows.Add(row({Variant(5), Variant(1), Variant(55), Variant(777)}));
  // ID 0 asks for a new row; the store gives it an ID, which the test expects to be above 9, the
  // highest stored.
  rows.Add(row({Variant(0), Variant(1), Variant(7)}));
  // A negative ID deletes the stored row with that ID negated (9) and takes the entry out of the
  // list, which is why two rows remain afterwards.
  rows.Add(row({Variant(-9), Variant(1), Variant(9)}));
  LxList new_ids;
  // A positive ID rewrites that row (5 gets Value 55). Each new row's ID is written back into its
  // list row and added to new_ids.
  TxEntity::SaveChildRows(fields, rows, &new_ids, "data99a");

  ASSERT_EQ(rows.Count(), 2);
  const std::int32_t made = TxEntity::GetRowValue(rows.Get(1).Values, 0).AsInt();
  EXPECT_EQ(TxEntity::GetRowValue(rows.Get(0).Values, 0), Variant(5));
  EXPECT_GT(made, 9);
  ASSERT_EQ(new_ids.Count(), 1);
  EXPECT_EQ(new_ids.Get(0).ID, made);
  EXPECT_EQ(IDs("data99a"), (std::vector<std::int32_t>{5, made}));
  EXPECT_EQ(Field("data99a", 5, "Value"), Variant(55));
  EXPECT_EQ(Field("data99a", made, "Value"), Variant(7));
  EXPECT_EQ(Field("data99a", made, "OwnerID"), Variant(1));
  EXPECT_TRUE(ErrorLines(utils_).empty()) << ErrorLines(utils_).front();
}

TEST_F(SavePaths, NewWindowsAndPagesAreNamedOnlyWhereTheTableHasAName) {
  // A window table without its Name column (an older table): the row is
  // made all the same, and no column the table lacks is written.
  LxFieldRecord unnamed;
  // Copies every window column except Name, giving a window table that lacks a Name column.
  for (const auto& f : windows_.Fields())
    if (f->Name != "Name") unnamed.Add(*f);
  Table("data01", unnamed);
  // The default window is made with no error, so no write touches the missing column.
  std::unique_ptr<TxWindow> window = windows_.CreateDefaultWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_GT(window->ID(), 0);
  EXPECT_TRUE(ErrorLines(utils_).empty()) << ErrorLines(utils_).front();

  std::unique_ptr<TxPage> page = pages_.CreateDefaultPage(window->ID());
  ASSERT_NE(page, nullptr);
  // A page table that has a Name column gets the default page's name, and its WindowID is the
  // window's ID.
  EXPECT_EQ(Field("data02", page->ID(), "Name"), Variant("default page"));
  EXPECT_EQ(Field("data02", page->ID(), "WindowID"), Variant(window->ID()));
  EXPECT_EQ(page->GetWindowID(), window->ID());
  // A derived page leaves its inheritable columns to its parent.
  std::unique_ptr<TxPage> derived = TxPage::CreateRecordInWindow(nullptr, "d", 1, page->ID());
  ASSERT_NE(derived, nullptr);
  // Colour is inheritable, so the derived page stores it as null and keeps its parent's ID.
  EXPECT_TRUE(Field("data02", derived->ID(), "Colour").IsNull());
  EXPECT_EQ(derived->GetParentID(), page->ID());
}

TEST_F(SavePaths, AVariableDeletesOnlyTheTextRowItOwns) {
  Table(variables_->Helper());
  Table(TxVariable::kTextTable, variables_->Helper().TextFields());
  // Project scope with owner 0; the variables below share it.
  const RxScopeOwner project{kScopeProject, 0};
  std::unique_ptr<TxEntity> made =
      TxState::CreateOfKind(kKindVariable, nullptr, kValueString, "s", 0, project, 0);
  ASSERT_NE(made, nullptr);
  auto& v = static_cast<TxVariable&>(*made);
  v.SetValue(Variant("hello"));
  // Saving a string value writes a text row owned by the variable and puts that row's ID into the
  // variable's Default column.
  v.Save();
  const std::int32_t text = v.DefaultTextID();
  ASSERT_GT(text, 0);
  EXPECT_EQ(Field("data82a", text, "OwnerID"), Variant(v.ID()));
  EXPECT_EQ(Field("data82a", text, "Value"), Variant("hello"));
  EXPECT_EQ(Field("data82", v.ID(), "Default"), Variant(text));
  EXPECT_EQ(Field("data82", v.ID(), "Type"), Variant(kValueString));

  // Two derived variables: one inherits the default, the other's row names
  // the prototype's text as its own (as an older row may).
  std::unique_ptr<TxEntity> inherits =
      TxState::CreateOfKind(kKindVariable, nullptr, kValueString, "i", v.ID(), project, 0);
  ASSERT_NE(inherits, nullptr);
  EXPECT_TRUE(Field("data82", inherits->ID(), "Default").IsNull());
  // With Default null, the derived variable's current value comes from the prototype's text row.
  EXPECT_EQ(static_cast<TxVariable&>(*inherits).CurrentValue(), Variant("hello"));
  std::unique_ptr<TxEntity> names =
      TxState::CreateOfKind(kKindVariable, nullptr, kValueString, "n", v.ID(), project, 0);
  ASSERT_NE(names, nullptr);
  std::unique_ptr<TxTable> row = db_.EditRecord("data82", names->ID());
  // The derived variable's own row now names the prototype's text row, which it does not own.
  db_.SetField(*row, "Default", Variant(text));
  db_.PostRecord(row);

  const std::int32_t to_v =
      Append("data84", {{"TargetType", kTargetVariable}, {"TargetID", v.ID()}});
  // Each derived variable is deleted through a freshly loaded entity. The text row survives both
  // deletes, because its OwnerID is v, and so does the assignment aimed at v.
  TxEntity::CreateByKind(nullptr, kKindVariable, inherits->ID())->Delete();
  TxEntity::CreateByKind(nullptr, kKindVariable, names->ID())->Delete();
  EXPECT_EQ(IDs("data82"), (std::vector<std::int32_t>{v.ID()}));
  EXPECT_EQ(IDs("data82a"), (std::vector<std::int32_t>{text}));
  EXPECT_EQ(IDs("data84"), (std::vector<std::int32_t>{to_v}));
  // Deleting v, the text row's owner, takes the text row and the assignment to v with it.
  v.Delete();
  EXPECT_TRUE(IDs("data82a").empty());
  EXPECT_TRUE(IDs("data84").empty());
}

TEST_F(SavePaths, AStateIsDeletedWithTheRowsDerivedFromIt) {
  Table(variables_->Helper());
  Table(TxVariable::kTextTable, variables_->Helper().TextFields());
  const RxScopeOwner page{kScopePage, 11};
  // Makes an integer variable on page 11 with the given parent; 0 stands for a failed creation.
  auto make = [&](std::int32_t parent) {
    std::unique_ptr<TxEntity> s =
        TxState::CreateOfKind(kKindVariable, nullptr, kValueInteger, "v", parent, page, 0);
    return s != nullptr ? s->ID() : 0;
  };
  // root has child, child has a child of its own; other is an unrelated root.
  const std::int32_t root = make(0);
  const std::int32_t child = make(root);
  make(child);
  const std::int32_t other = make(0);
  const std::int32_t held =
      TxState::CreateOfKind(kKindVariable, nullptr, kValueInteger, "e", 0, page, 4)->ID();
  EXPECT_EQ(Field("data82", held, "ArrayElementID"), Variant(4));
  // CreateOfKind answers null for the assignment kind, so only some kinds can be made through it.
  EXPECT_EQ(TxState::CreateOfKind(kKindAssignment, nullptr, 0, "a", 0, page, 0), nullptr);

  // The delete follows parents down two levels, root, then child, then its child; other and held
  // stay.
  TxState::DeleteWithChildren(kKindVariable, root);
  EXPECT_EQ(IDs("data82"), (std::vector<std::int32_t>{other, held}));
}

TEST_F(SavePaths, ObjectsJoinTheTopOfThePageAndLeaveTheirNeighboursLinked) {
  const std::int32_t page = NewPage("p", 0);
  const std::int32_t derived1 = NewPage("d1", page);
  const std::int32_t derived2 = NewPage("d2", page);
  TxObjectHelper objects;
  // With the fourth argument true, as for b, the object also gets an instance on each page derived
  // from this one.
  auto add = [&](const char* name, bool derived) {
    return objects.AddObject(page, 0, 0, derived, false, 0, 0, kKindCaption, name);
  };
  // Each object joins the top: a, then b above it, then c on top. So c names b beneath and nothing
  // above, a names b above and nothing beneath, and the page's first link names c.
  const std::int32_t a = add("a", false);
  const std::int32_t b = add("b", true);
  const std::int32_t c = add("c", false);
  const RxLayerLinks top{kKindCaption, b, 0, 0};
  EXPECT_EQ(LinksOf(c), top);
  EXPECT_EQ(LinksOf(b), (RxLayerLinks{kKindCaption, a, kKindCaption, c}));
  EXPECT_EQ(LinksOf(a), (RxLayerLinks{0, 0, kKindCaption, b}));
  EXPECT_EQ(FirstLayerOf(page).NextLayerID, c);

  // b has an instance on each derived page, at the top of that page.
  LxList instances;
  // Lists the captions whose parent is b: one instance per derived page, in page order, each at
  // the top of its page.
  TxItem::FillByParent(kKindCaption, b, instances, nullptr);
  ASSERT_EQ(instances.Count(), 2);
  EXPECT_EQ(TxObject::FindPageID(kKindCaption, instances.Get(0).ID), derived1);
  EXPECT_EQ(TxObject::FindPageID(kKindCaption, instances.Get(1).ID), derived2);
  EXPECT_EQ(FirstLayerOf(derived2).NextLayerID, instances.Get(1).ID);

  // A tab stop naming a is unlinked with it.
  const std::int32_t stop_a =
      Append("data03", {{"PageID", page}, {"ItemType", kKindCaption}, {"ItemID", a}});
  const std::int32_t stop_c = Append(
      "data03", {{"PageID", page}, {"ItemType", kKindCaption}, {"ItemID", c}, {"NextTab", 0}});
  {
    // Links stop_a to stop_c and makes stop_a the page's first tab, so the chain runs page,
    // stop_a, stop_c.
    std::unique_ptr<TxTable> row = db_.EditRecord("data03", stop_a);
    db_.SetField(*row, "NextTab", Variant(stop_c));
    db_.PostRecord(row);
    row = db_.EditRecord("data02", page);
    db_.SetField(*row, "FirstTab", Variant(stop_a));
    db_.PostRecord(row);
  }

  // The middle one goes with its instances; then the top; then the bottom.
  objects.DeleteObject(b, 0, kKindCaption);
  EXPECT_EQ(LinksOf(a), (RxLayerLinks{0, 0, kKindCaption, c}));
  EXPECT_EQ(LinksOf(c), (RxLayerLinks{kKindCaption, a, 0, 0}));
  EXPECT_EQ(FirstLayerOf(derived1).NextLayerID, 0);
  // Deleting the top, c, makes a the page's first layer and drops c's tab stop, so stop_a now ends
  // the chain.
  objects.DeleteObject(c, 0, kKindCaption);
  EXPECT_EQ(LinksOf(a), (RxLayerLinks{0, 0, 0, 0}));
  EXPECT_EQ(FirstLayerOf(page).NextLayerID, a);
  EXPECT_EQ(IDs("data03"), (std::vector<std::int32_t>{stop_a}));
  EXPECT_EQ(Field("data03", stop_a, "NextTab"), Variant(0));
  // With the last object gone, the page has no layer, no caption rows or tab stops remain, and
  // FirstTab is reset to 0.
  objects.DeleteObject(a, 0, kKindCaption);
  EXPECT_EQ(FirstLayerOf(page).NextLayerID, 0);
  EXPECT_TRUE(IDs("data10").empty());
  EXPECT_TRUE(IDs("data03").empty());
  EXPECT_EQ(Field("data02", page, "FirstTab"), Variant(0));
  EXPECT_TRUE(ErrorLines(utils_).empty()) << ErrorLines(utils_).front();
}

TEST_F(SavePaths, DeletingAPageDeletesItsObjectsThenItsRow) {
  const std::int32_t page = NewPage("p", 0);
  const std::int32_t other = NewPage("o", 0);
  TxObjectHelper objects;
  const std::int32_t prototype =
      objects.AddObject(page, 0, 0, false, false, 0, 0, kKindCaption, "x");
  // A caption of the page derived from another of the page is made its own
  // first; both go with the page.
  const std::int32_t copy =
      objects.AddObject(page, prototype, 0, false, false, 0, 0, kKindCaption, "y");
  const std::int32_t kept = objects.AddObject(other, 0, 0, false, false, 0, 0, kKindCaption, "z");
  EXPECT_EQ(Field("data10", copy, "ParentID"), Variant(prototype));
  // Deleting the page takes every caption on it, the derived one included, but leaves the caption
  // on the other page and the other page's row.
  TxEntity::CreateByKind(nullptr, kKindPage, page)->Delete();
  EXPECT_EQ(IDs("data10"), (std::vector<std::int32_t>{kept}));
  EXPECT_EQ(IDs("data02"), (std::vector<std::int32_t>{other}));
  EXPECT_TRUE(ErrorLines(utils_).empty()) << ErrorLines(utils_).front();
}

// The variables' tables come with the assignments' table, which sets them.
TEST(VariableTables, EnsureTableMakesTheVariablesTextsAndAssignmentsTables) {
  // A fixture-free test with its own folder, session and error gatherer, so no table exists before
  // EnsureTable.
  test::ScratchFolder dir;
  TUtils utils;
  TxDb db;
  db.SetPacked(false);
  ASSERT_TRUE(db.OpenSession(dir.Path()));
  // A fresh variable helper's EnsureTable makes all three tables: the variables' own, their texts
  // and the assignment table.
  TxVariableHelper().EnsureTable();
  for (const std::string& tag :
       {std::string(TxVariable::kTable), std::string(TxVariable::kTextTable),
        TxEntity::TableTagOfKind(kKindAssignment)})
    EXPECT_TRUE(db.TableExists(tag)) << tag;
  EXPECT_TRUE(ErrorLines(utils).empty()) << ErrorLines(utils).front();
}

// A drag set without a prototype owns its source and target lists; saving
// writes the rows of both, deleting takes the rows it owns with it. In the
// table store a list column that the set does not inherit reads the set's
// own rows, whatever the column holds.
TEST_F(SavePaths, ADragSetOwnsItsListsAndSavesAndDeletesTheirRows) {
  const std::unique_ptr<DragSetKind> drags = RegisterDragSetKind();
  const std::unique_ptr<DropSiteKind> drops = RegisterDropSiteKind();
  DragAndDropTables(*drags, *drops);
  // piece and site are what the set's source row and target row point at.
  const std::int32_t piece = TxCaption::CreateNew(nullptr, "Piece", 0, 11)->ID();
  const std::int32_t site = TxDrop::CreateNew(nullptr, "Site", 0, 11)->ID();
  std::unique_ptr<TxEntity> made = TxDrag::CreateNew(nullptr, "Set", 0, 11);
  auto& set = static_cast<TxDrag&>(*made);
  const std::int32_t id = set.ID();
  ASSERT_GT(id, 0);
  // With no prototype, both owner columns hold the set's own ID, so the set's list rows are the
  // ones owned by that ID.
  EXPECT_EQ(Field("data52", id, "SourceOwnerID"), Variant(id));
  EXPECT_EQ(Field("data52", id, "TargetOwnerD"), Variant(id));

  const std::int32_t source =
      Append("data52a", {{"OwnerID", id}, {"ObjectType", kKindCaption}, {"ObjectID", piece}});
  // The rows owned by id + 100 must be left by the load, the save and the delete, all of which go
  // by owner ID.
  const std::int32_t other_source =
      Append("data52a", {{"OwnerID", id + 100}, {"ObjectType", kKindCaption}, {"ObjectID", piece}});
  const std::int32_t target = Append("data52b", {{"OwnerID", id}, {"ObjectID", site}});
  const std::int32_t other_target = Append("data52b", {{"OwnerID", id + 100}, {"ObjectID", site}});
  // Reload reads the lists from the store: one source and one target, the rows owned by the set.
  set.Reload();
  ASSERT_EQ(set.GetSources().size(), 1u);
  EXPECT_EQ(set.GetSources()[0].ObjectID, piece);
  ASSERT_EQ(set.GetTargets().size(), 1u);
  EXPECT_EQ(set.GetTargets()[0].ObjectID, site);

  // Save writes the rows of both lists.
  TxEntity::SetRowValue(set.SourceRows().Get(0).Values, 2, Variant("Moved"));
  TxEntity::SetRowValue(set.TargetRows().Get(0).Values, 2, Variant("Aimed"));
  set.Save();
  EXPECT_EQ(Field("data52a", source, "Name"), Variant("Moved"));
  EXPECT_EQ(Field("data52b", target, "Name"), Variant("Aimed"));

  // A derived set inherits the lists; once its column is its own, it reads
  // its own rows (none) though the column names the prototype.
  std::unique_ptr<TxEntity> derived_made = TxDrag::CreateNew(nullptr, "Derived", id, 11);
  auto& derived = static_cast<TxDrag&>(*derived_made);
  // The derived set reads its source owner, and so its list, from the prototype.
  EXPECT_EQ(derived.GetSourceOwnerID(), id);
  EXPECT_EQ(derived.GetSources().size(), 1u);
  derived.SetInherited(TxDragHelper::kSourceOwnerIDField, false);
  derived.SetValue(TxDragHelper::kSourceOwnerIDField, Variant(id));
  // Made its own, the column reads the derived set's own rows; there are none, though the value is
  // the prototype's ID.
  derived.LoadSources();
  EXPECT_TRUE(derived.GetSources().empty());
  // Targets are still inherited, so the prototype's single target is still listed.
  EXPECT_EQ(derived.GetTargets().size(), 1u);

  // The set's row goes, along with only the list rows it owns.
  set.Delete();
  EXPECT_TRUE(Field("data52", id, "ID").IsNull());
  EXPECT_EQ(IDs("data52a"), (std::vector<std::int32_t>{other_source}));
  EXPECT_EQ(IDs("data52b"), (std::vector<std::int32_t>{other_target}));
  EXPECT_TRUE(ErrorLines(utils_).empty()) << ErrorLines(utils_).front();
}

// The group setters of the inherited mark, as an editor uses them on a
// derived item: clearing a group's mark makes every column of the group
// the item's own and leaves every other column inherited; setting it again
// gives the group the prototype's values back. An owner column made the
// item's own holds the item's ID, and the item still has a list (a
// panorama's own list then holds copies of its prototype's); marked
// inherited again, the item's list of that column is emptied.
TEST_F(SavePaths, TheGroupSettersMarkTheirColumnsTogether) {
  const std::unique_ptr<MultimediaKind> clips = RegisterMultimediaKind();
  const std::unique_ptr<DragSetKind> drags = RegisterDragSetKind();
  const std::unique_ptr<DropSiteKind> drops = RegisterDropSiteKind();
  const std::unique_ptr<PanoramaKind> panoramas = RegisterPanoramaKind();
  Table(clips->Helper());
  Table(TxMultimedia::kSyncTable, clips->Helper().SyncFields());
  DragAndDropTables(*drags, *drops);
  Table(panoramas->Helper());
  Table(TxPanorama::kPositionsTable, panoramas->Helper().PositionFields());
  Table(TxPanorama::kMovesTable, panoramas->Helper().MoveFields());
  const std::int32_t piece = TxCaption::CreateNew(nullptr, "Piece", 0, 11)->ID();
  const std::int32_t site = TxDrop::CreateNew(nullptr, "Site", 0, 11)->ID();
  const std::int32_t clip = TxMultimedia::CreateNew(nullptr, "Clip", 0, 11)->ID();
  const std::int32_t set = TxDrag::CreateNew(nullptr, "Set", 0, 11)->ID();
  const std::int32_t view = TxPanorama::CreateNew(nullptr, "View", 0, 11)->ID();
  // Each prototype owns one row in each of its list tables, so a derived item's own list can be
  // checked for exactly one entry.
  Append("data20a", {{"OwnerID", clip}, {"Time", 5}});
  Append("data52a", {{"OwnerID", set}, {"ObjectType", kKindCaption}, {"ObjectID", piece}});
  Append("data52b", {{"OwnerID", set}, {"ObjectID", site}});
  Append("data18a", {{"OwnerID", view}, {"Top", 5}, {"Left", 6}});
  Append("data18b", {{"OwnerID", view}, {"DestinationID", 1}, {"Speed", 7}});
  std::unique_ptr<TxEntity> derived_clip = TxMultimedia::CreateNew(nullptr, "C", clip, 11);
  std::unique_ptr<TxEntity> derived_site = TxDrop::CreateNew(nullptr, "S", site, 11);
  std::unique_ptr<TxEntity> derived_set = TxDrag::CreateNew(nullptr, "D", set, 11);
  std::unique_ptr<TxEntity> derived_view = TxPanorama::CreateNew(nullptr, "V", view, 11);
  auto& c = static_cast<TxMultimedia&>(*derived_clip);
  auto& s = static_cast<TxDrop&>(*derived_site);
  auto& d = static_cast<TxDrag&>(*derived_set);
  auto& v = static_cast<TxPanorama&>(*derived_view);
  using M = TxMultimediaHelper;
  using P = TxDropHelper;
  using G = TxDragHelper;
  using V = TxPanoramaHelper;
  // Both ends are inclusive: range(3, 5) gives 3, 4 and 5.
  const auto range = [](int first, int last) {
    std::vector<int> columns;
    for (int i = first; i <= last; ++i) columns.push_back(i);
    return columns;
  };
  using List = std::function<std::size_t()>;  // the list of an owner column
  // An empty function marks a group with no list; `if (k.list)` skips the list checks for it.
  const List none;
  // Each case names a group setter and the exact columns it must flip. Cases share the four
  // derived items, and each ends by restoring the mark, so the next case starts with every
  // inheritable column inherited.
  const struct {
    const char* what;
    TxEntity& item;
    std::function<void(bool)> set;
    std::vector<int> group;
    List list;
  } cases[] = {
      {"media", c, [&](bool f) { c.SetMediaInherited(f); },
       range(M::kMMtypeField, M::kDisplayIDField), none},
      {"sync points",
       c,
       [&](bool f) { c.SetSyncInherited(f); },
       {M::kSyncOwnerIDField},
       [&] { return static_cast<std::size_t>(c.GetSyncList().Count()); }},
      {"finish", c, [&](bool f) { c.SetFinishInherited(f); },
       range(M::kFinishTypeField, M::kFinishTypeField + 3), none},
      {"unfinish", c, [&](bool f) { c.SetUnFinishInherited(f); },
       range(M::kUnFinishTypeField, M::kUnFinishTypeField + 3), none},
      {"play", c, [&](bool f) { c.SetPlayInherited(f); },
       range(M::kPlayTypeField, M::kPlayTypeField + 3), none},
      {"pause", c, [&](bool f) { c.SetPauseInherited(f); },
       range(M::kPauseTypeField, M::kPauseTypeField + 3), none},
      {"site target", s, [&](bool f) { s.SetTargetInherited(f); },
       range(P::kTargetTypeField, P::kTargetTypeField + 5), none},
      {"site options",
       s,
       [&](bool f) { s.SetOptionsInherited(f); },
       {P::kToleranceField, P::kSnapToField, P::kMultipleField, P::kAlignLRField, P::kAlignTBField},
       none},
      {"site hit", s, [&](bool f) { s.SetHitInherited(f); },
       range(P::kHitActionField, P::kHitActionField + 3), none},
      {"sources",
       d,
       [&](bool f) { d.SetSourcesInherited(f); },
       {G::kSourceOwnerIDField},
       [&] { return d.GetSources().size(); }},
      {"targets",
       d,
       [&](bool f) { d.SetTargetsInherited(f); },
       {G::kTargetOwnerIDField},
       [&] { return d.GetTargets().size(); }},
      {"set snap",
       d,
       [&](bool f) { d.SetSnapToInherited(f); },
       {G::kUseSnapToField, G::kSnapToField},
       none},
      {"set multiple",
       d,
       [&](bool f) { d.SetMultipleInherited(f); },
       {G::kUseMultipleField, G::kMultipleField},
       none},
      {"set hit", d, [&](bool f) { d.SetHitInherited(f); },
       range(G::kUseHitField, G::kHitActionField + 3), none},
      {"set snap back",
       d,
       [&](bool f) { d.SetSnapBackInherited(f); },
       {G::kSnapBackField, G::kDurationField},
       none},
      {"set movement", d, [&](bool f) { d.SetMovementInherited(f); },
       range(G::kLeftRightField, G::kBound2Field), none},
      {"panorama moves",
       v,
       [&](bool f) { v.SetMovesInherited(f); },
       {V::kMoveOwnerIDField},
       [&] { return static_cast<std::size_t>(v.OwnMoves().Count()); }},
      {"panorama positions",
       v,
       [&](bool f) { v.SetPositionsInherited(f); },
       {V::kPositionOwnerIDField},
       [&] { return static_cast<std::size_t>(v.OwnPositions().Count()); }},
  };
  // The first five columns belong to every row itself and are never checked for the mark.
  constexpr int kOwnColumns = 5;  // ID, Name, ParentID, ArrayElementID, PageID
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    const int count = k.item.Values().Count();
    // Every inheritable column after the item's own is inherited.
    const TxHelper* loader = TxHelper::HelperOfKind(k.item.Kind());
    ASSERT_NE(loader, nullptr);
    const auto inheritable = [&](int i) { return loader->Fields().Get(i).Inheritable; };
    // Before the setter runs, a column is inherited exactly when the loader marks it inheritable.
    for (int i = kOwnColumns; i < count; ++i) ASSERT_EQ(k.item.IsInherited(i), inheritable(i)) << i;
    k.set(false);
    for (int i = kOwnColumns; i < count; ++i) {
      const bool in_group = std::find(k.group.begin(), k.group.end(), i) != k.group.end();
      // Clearing one group's mark must touch only that group; every other inheritable column stays
      // inherited.
      EXPECT_EQ(k.item.IsInherited(i), !in_group && inheritable(i)) << i;
    }
    if (k.list) {
      // An owner column made the item's own holds the item's ID, and the item still has the one
      // list entry, with no reload.
      EXPECT_EQ(k.item.GetValue(k.group[0]), Variant(k.item.ID()));
      EXPECT_EQ(k.list(), 1u);
    }
    // Writing 77 into the group lets the next check prove that restoring the mark throws away the
    // item's values.
    for (int i : k.group) k.item.SetValue(i, Variant(std::int32_t{77}));
    k.set(true);
    for (int i = kOwnColumns; i < count; ++i) EXPECT_EQ(k.item.IsInherited(i), inheritable(i)) << i;
    // Marked inherited again, each column of the group reads the prototype's value.
    for (int i : k.group) EXPECT_EQ(k.item.GetValue(i), k.item.GetInheritedValue(i)) << i;
    if (k.list) {
      EXPECT_EQ(k.list(), 0u);
    }
  }
  EXPECT_TRUE(ErrorLines(utils_).empty()) << ErrorLines(utils_).front();
}

// A derived panorama that makes its moves and positions its own keeps
// them: the lists it took from its prototype become copies of its own,
// stored at its next save in their order; the prototype's rows stay. Marked
// inherited again, it uses the prototype's list and its own list is empty.
TEST_F(SavePaths, APanoramaMadeItsOwnKeepsCopiesOfItsPrototypesLists) {
  const std::unique_ptr<PanoramaKind> panoramas = RegisterPanoramaKind();
  Table(panoramas->Helper());
  Table(TxPanorama::kPositionsTable, panoramas->Helper().PositionFields());
  Table(TxPanorama::kMovesTable, panoramas->Helper().MoveFields());
  const std::int32_t view = TxPanorama::CreateNew(nullptr, "View", 0, 11)->ID();
  // The prototype's two positions (top 5, left 6 and top 50, left 60) and its one move at speed 7.
  const std::int32_t high = Append("data18a", {{"OwnerID", view}, {"Top", 5}, {"Left", 6}});
  const std::int32_t low = Append("data18a", {{"OwnerID", view}, {"Top", 50}, {"Left", 60}});
  const std::int32_t glide = Append("data18b", {{"OwnerID", view}, {"Speed", 7}});
  // Reloads a panorama from the store, so each check sees what was saved rather than what is held
  // in memory.
  const auto load = [](std::int32_t id) {
    std::unique_ptr<TxEntity> e = TxPanorama::CreateByID(nullptr, id);
    return std::unique_ptr<TxPanorama>(static_cast<TxPanorama*>(e.release()));
  };
  const auto places = [](const LxPanPosition& list) {
    std::vector<std::pair<std::int32_t, std::int32_t>> out;
    for (const auto& p : list) out.emplace_back(p->Left, p->Top);
    return out;
  };
  // Pairs are (Left, Top), in the order the prototype's rows were stored: high, then low.
  const std::vector<std::pair<std::int32_t, std::int32_t>> stored{{6, 5}, {60, 50}};

  const std::int32_t derived = TxPanorama::CreateNew(nullptr, "D", view, 11)->ID();
  std::unique_ptr<TxPanorama> d = load(derived);
  // A fresh derived panorama inherits its positions and holds no list of its own.
  ASSERT_TRUE(d->PositionsInherited());
  EXPECT_EQ(d->OwnPositions().Count(), 0);
  d->SetPositionsInherited(false);
  // Clearing the mark copies the prototype's positions into the item's own list, in memory and in
  // order.
  EXPECT_EQ(places(d->OwnPositions()), stored);
  d->Save();
  // Save stores the copies as rows owned by the derived panorama, two in all, and points its
  // PositionOwnerID at itself.
  const std::vector<std::int32_t> copies = test::OwnedIDs(db_, "data18a", derived);
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(places(load(derived)->OwnPositions()), stored);
  EXPECT_EQ(Field("data18", derived, "PositionOwnerID"), Variant(derived));
  // Searching with false finds a stored copy by its new ID, and it carries the top from high (5).
  ASSERT_NE(d->FindPosition(copies[0], false), nullptr);
  EXPECT_EQ(d->FindPosition(copies[0], false)->Top, 5);
  // Own already: nothing more is copied.
  d->SetPositionsInherited(false);
  d->Save();
  EXPECT_EQ(test::OwnedIDs(db_, "data18a", derived), copies);
  EXPECT_EQ(test::OwnedIDs(db_, "data18a", view), (std::vector<std::int32_t>{high, low}));

  // Marked inherited again, the own list is emptied; a search with true finds the prototype's row
  // low, and no longer finds the copy.
  d->SetPositionsInherited(true);
  EXPECT_EQ(d->OwnPositions().Count(), 0);
  EXPECT_NE(d->FindPosition(low, true), nullptr);
  EXPECT_EQ(d->FindPosition(copies[0], true), nullptr);
  // Save clears PositionOwnerID to null and removes the stored copies.
  d->Save();
  EXPECT_TRUE(Field("data18", derived, "PositionOwnerID").IsNull());
  // The emptied list stays empty: its stored copies went with the save.
  EXPECT_EQ(d->OwnPositions().Count(), 0);
  EXPECT_TRUE(test::OwnedIDs(db_, "data18a", derived).empty());
  EXPECT_EQ(load(derived)->OwnPositions().Count(), 0);
  // Made its own once more, it holds one copy of each again.
  d->SetPositionsInherited(false);
  // Made its own a second time, it gets exactly one copy of each prototype position again.
  d->Save();
  EXPECT_EQ(places(load(derived)->OwnPositions()), stored);
  EXPECT_EQ(test::OwnedIDs(db_, "data18a", view), (std::vector<std::int32_t>{high, low}));

  // All its values made its own: both lists, copied once.
  const std::int32_t other = TxPanorama::CreateNew(nullptr, "O", view, 11)->ID();
  std::unique_ptr<TxPanorama> o = load(other);
  // OwnAllValues makes every column its own, so both lists are copied at the next save.
  o->OwnAllValues();
  o->Save();
  EXPECT_EQ(places(load(other)->OwnPositions()), stored);
  const std::vector<std::int32_t> moves = test::OwnedIDs(db_, "data18b", other);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(Field("data18b", moves[0], "Speed"), Variant(7));
  EXPECT_EQ(Field("data18", other, "MoveOwnerID"), Variant(other));
  // The prototype still owns only its own move; the copy is a separate row owned by other.
  EXPECT_EQ(test::OwnedIDs(db_, "data18b", view), (std::vector<std::int32_t>{glide}));
  EXPECT_TRUE(ErrorLines(utils_).empty()) << ErrorLines(utils_).front();
}

}  // namespace
}  // namespace kv
