// The array family's writes in the table store: a new family's default
// index, the cells and items that arrays and indices bring and take with
// them, the families derived from a prototype following it, and a
// graphic's item rows following its item list. The tables are made in a
// scratch folder from the loaders' own column lists.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kinds/logic/array_family.h"
#include "kinds/logic/assignment.h"
#include "kinds/logic/state.h"
#include "kinds/logic/variable.h"
#include "kinds/visual/caption.h"
#include "kinds/visual/graphic.h"
#include "store/packed_file.h"
#include "store/table_store.h"
#include "store/utils.h"
#include "support/error_lines.h"
#include "support/pack_builder.h"
#include "support/stored_ids.h"

namespace kv {
namespace {

using test::ErrorLines;

constexpr std::int32_t kPage = 11;

class ArraysSave : public testing::Test {
 protected:
  void SetUp() override {
    db_.SetPacked(false);
    ASSERT_TRUE(db_.OpenSession(dir_.Path()));
    const TxArrayFamilyHelper& f = families_->Helper();
    Table(f.TableTag(), f.Fields());
    Table(TxArrayFamily::kArrayTable, f.ArrayFields());
    Table(TxArrayFamily::kIndexTable, f.IndexFields());
    Table(TxArrayFamily::kElementTable, f.ElementFields());
    Table(captions_->Helper().TableTag(), captions_->Helper().Fields());
    Table(assignments_->Helper().TableTag(), assignments_->Helper().Fields());
    Table(variables_->Helper().TableTag(), variables_->Helper().Fields());
    Table(TxVariable::kTextTable, variables_->Helper().TextFields());
  }

  void Table(const std::string& tag, const LxFieldRecord& fields) {
    ASSERT_TRUE(db_.CreateTableFromList(tag, fields)) << tag;
  }
  Variant Field(const std::string& tag, std::int32_t id, const std::string& column) {
    return db_.ReadField(tag, id, column);
  }
  std::int32_t Int(const std::string& tag, std::int32_t id, const std::string& column) {
    return Field(tag, id, column).AsInt();
  }
  std::vector<std::int32_t> IDs(const std::string& tag) { return test::StoredIDs(db_, tag); }
  std::vector<std::int32_t> Owned(const std::string& tag, std::int32_t owner) {
    return test::OwnedIDs(db_, tag, owner);
  }
  static std::unique_ptr<TxArrayFamily> AsFamily(std::unique_ptr<TxEntity> made) {
    return std::unique_ptr<TxArrayFamily>(static_cast<TxArrayFamily*>(made.release()));
  }
  static std::unique_ptr<TxArrayFamily> NewFamily(const std::string& name, std::int32_t parent,
                                                  std::int32_t page = kPage) {
    return AsFamily(TxArrayFamily::CreateNew(nullptr, name, parent, page));
  }
  static std::unique_ptr<TxArrayFamily> Load(std::int32_t id) {
    return AsFamily(TxArrayFamily::CreateByID(nullptr, id));
  }
  static std::int32_t AddArray(TxArrayFamily& family, const std::string& name, KindCode kind,
                               std::int32_t parent = 0, std::uint8_t value_type = 1) {
    RxArray array;
    array.Name = name;
    array.ItemType = kind;
    array.ParentID = parent;
    array.ValueType = value_type;
    family.EditArrays().Add(std::move(array));
    family.SaveArrays();
    family.Save();
    for (const auto& a : family.Arrays())
      if (a->Name == name) return a->ID;
    return 0;
  }
  static std::int32_t IndexOfValue(const TxArrayFamily& family, std::int32_t value) {
    for (const auto& i : family.Indices())
      if (i->Index == value) return i->ID;
    return 0;
  }
  static std::int32_t ElementOf(const TxArrayFamily& family, std::int32_t array,
                                std::int32_t index) {
    for (const auto& e : family.Elements())
      if (e->ArrayID == array && e->IndexID == index) return e->ID;
    return 0;
  }
  // The (top, bottom) member IDs of the stored family row.
  std::pair<std::int32_t, std::int32_t> Members(std::int32_t family) {
    return {Int("data05", family, "NextMemberID"), Int("data05", family, "LastMemberID")};
  }

  test::ScratchFolder dir_;
  TUtils utils_;
  TxDb db_;
  std::unique_ptr<ArrayFamilyKind> families_ = RegisterArrayFamilyKind();
  std::unique_ptr<CaptionKind> captions_ = RegisterCaptionKind();
  std::unique_ptr<AssignmentKind> assignments_ = RegisterAssignmentKind();
  std::unique_ptr<VariableKind> variables_ = RegisterVariableKind();
};

TEST_F(ArraysSave, ANewFamilyHasOneDefaultIndexAndADerivedOneSharesItsPrototypes) {
  std::unique_ptr<TxArrayFamily> family = NewFamily("F", 0);
  const std::int32_t id = family->ID();
  ASSERT_GT(id, 0);
  const std::vector<std::int32_t> indices = Owned("data05b", id);
  ASSERT_EQ(indices.size(), 1u);
  EXPECT_EQ(Field("data05b", indices[0], "Name"), Variant("0"));
  EXPECT_EQ(Field("data05b", indices[0], "Index"), Variant(0));
  EXPECT_EQ(Field("data05", id, "DefaultIndexID"), Variant(indices[0]));
  EXPECT_EQ(Field("data05", id, "AssignmentOwnerID"), Variant(id));
  EXPECT_EQ(Field("data05", id, "PageID"), Variant(kPage));
  EXPECT_EQ(family->DefaultIndexID(), indices[0]);

  // A derived family makes no index of its own: it lists its prototype's.
  std::unique_ptr<TxArrayFamily> derived = NewFamily("G", id, 12);
  EXPECT_TRUE(Owned("data05b", derived->ID()).empty());
  EXPECT_TRUE(Field("data05", derived->ID(), "DefaultIndexID").IsNull());
  EXPECT_EQ(derived->DefaultIndexID(), indices[0]);
  ASSERT_EQ(derived->Indices().Count(), 1);
  EXPECT_EQ(derived->Indices().Get(0).ID, indices[0]);

  // Nothing is written while packed.
  db_.SetPacked(true);
  EXPECT_EQ(NewFamily("P", 0)->ID(), 0);
  family->AddIndex(3);
  family->SaveIndices();
  family->Save();
  db_.SetPacked(false);
  EXPECT_EQ(IDs("data05").size(), 2u);
  EXPECT_EQ(IDs("data05b"), indices);
  EXPECT_TRUE(ErrorLines(utils_).empty()) << ErrorLines(utils_).front();
}

TEST_F(ArraysSave, ArraysAndIndicesBringTheirCellsAndItems) {
  std::unique_ptr<TxArrayFamily> family = NewFamily("F", 0);
  const std::int32_t id = family->ID();
  const std::int32_t first = family->DefaultIndexID();
  const std::int32_t captions = AddArray(*family, "Labels", kKindCaption);
  const std::int32_t none = AddArray(*family, "Empty", 0);
  ASSERT_GT(captions, 0);
  EXPECT_EQ(Field("data05a", captions, "OwnerID"), Variant(id));
  EXPECT_EQ(Field("data05a", captions, "ItemType"), Variant(kKindCaption));
  const std::int32_t caption0 = family->ElementItem(captions, first);
  ASSERT_GT(caption0, 0);
  EXPECT_EQ(family->ElementItem(none, first), 0);  // no kind, no item
  EXPECT_NE(ElementOf(*family, none, first), 0);

  // An array and an index in one save: one cell for each pair, the new
  // array's cell at the new index made once.
  RxArray values;
  values.Name = "Values";
  values.ItemType = kKindVariable;
  values.ValueType = kValueFraction;
  family->EditArrays().Add(std::move(values));
  family->AddIndex(5);
  family->SaveArrays();
  family->SaveIndices();
  family->Save();
  const std::int32_t fifth = IndexOfValue(*family, 5);
  ASSERT_GT(fifth, 0);
  EXPECT_EQ(Field("data05b", fifth, "Name"), Variant("5"));
  const std::int32_t vars = family->Arrays().Get(2).ID;
  EXPECT_EQ(family->Elements().Count(), 6);
  EXPECT_EQ(Owned("data05c", id).size(), 6u);
  EXPECT_EQ(family->Arrays().Get(2).ValueType, kValueFraction);

  // Page objects: named by their array, held by their element, on the
  // family's page; the default index's without prototype, the others from it.
  const std::int32_t caption5 = family->ElementItem(captions, fifth);
  ASSERT_GT(caption5, 0);
  EXPECT_EQ(Field("data10", caption0, "Name"), Variant(std::to_string(captions)));
  EXPECT_EQ(Field("data10", caption0, "ParentID"), Variant(0));
  EXPECT_EQ(Field("data10", caption5, "ParentID"), Variant(caption0));
  EXPECT_EQ(Field("data10", caption5, "PageID"), Variant(kPage));
  EXPECT_EQ(Field("data10", caption5, "ArrayElementID"),
            Variant(ElementOf(*family, captions, fifth)));
  EXPECT_EQ(Field("data05c", ElementOf(*family, captions, fifth), "Name"),
            Variant("Array " + std::to_string(captions)));
  // The captions form the family's member chain, the newest on top; the
  // family in memory holds the chain as stored.
  EXPECT_EQ(Members(id), std::make_pair(caption5, caption0));
  EXPECT_EQ(family->GetMemberLinks().NextMemberID, caption5);
  EXPECT_EQ(Int("data10", caption5, "NextLayerID"), caption0);

  // States: page states of the family's page, of the array's value type.
  const std::int32_t var0 = family->ElementItem(vars, first);
  const std::int32_t var5 = family->ElementItem(vars, fifth);
  ASSERT_GT(var0, 0);
  ASSERT_GT(var5, 0);
  for (const std::int32_t v : {var0, var5}) {
    EXPECT_EQ(Field("data82", v, "Scope"), Variant(kScopePage));
    EXPECT_EQ(Field("data82", v, "OwnerID"), Variant(kPage));
    EXPECT_EQ(Field("data82", v, "Type"), Variant(kValueFraction));
    EXPECT_EQ(Field("data82", v, "Name"), Variant(std::to_string(vars)));
  }
  EXPECT_EQ(Field("data82", var0, "ParentID"), Variant(0));
  EXPECT_EQ(Field("data82", var5, "ParentID"), Variant(var0));
  EXPECT_EQ(Field("data82", var5, "ArrayElementID"), Variant(ElementOf(*family, vars, fifth)));

  // A save with nothing changed makes nothing.
  Load(id)->Save();
  EXPECT_EQ(IDs("data10").size(), 2u);
  EXPECT_EQ(IDs("data82").size(), 2u);
  EXPECT_EQ(IDs("data05c").size(), 6u);
  EXPECT_TRUE(ErrorLines(utils_).empty()) << ErrorLines(utils_).front();
}

TEST_F(ArraysSave, RemovedArraysAndIndicesTakeTheirCellsItemsAndRows) {
  std::unique_ptr<TxArrayFamily> family = NewFamily("F", 0);
  const std::int32_t id = family->ID();
  const std::int32_t first = family->DefaultIndexID();
  const std::int32_t captions = AddArray(*family, "Labels", kKindCaption);
  const std::int32_t vars = AddArray(*family, "Values", kKindVariable, 0, kValueInteger);
  family->AddIndex(5);
  family->SaveIndices();
  family->Save();
  const std::int32_t fifth = IndexOfValue(*family, 5);
  const std::int32_t caption0 = family->ElementItem(captions, first);
  const std::int32_t var0 = family->ElementItem(vars, first);
  ASSERT_EQ(IDs("data10").size(), 2u);

  // The index goes: every array's cell there, with its item.
  family->RemoveIndex(fifth);
  family->SaveIndices();
  family->Save();
  EXPECT_EQ(IDs("data05b"), (std::vector<std::int32_t>{first}));
  EXPECT_EQ(Owned("data05c", id).size(), 2u);
  EXPECT_EQ(IDs("data10"), (std::vector<std::int32_t>{caption0}));
  EXPECT_EQ(IDs("data82"), (std::vector<std::int32_t>{var0}));
  // The chain closes over the deleted caption.
  EXPECT_EQ(Members(id), std::make_pair(caption0, caption0));
  EXPECT_EQ(family->GetMemberLinks().NextMemberID, caption0);

  // The array goes: its cells and their items.
  family->EditArrays().Delete(1);
  family->SaveArrays();
  family->Save();
  EXPECT_EQ(IDs("data05a"), (std::vector<std::int32_t>{captions}));
  EXPECT_EQ(Owned("data05c", id), (std::vector<std::int32_t>{ElementOf(*family, captions, first)}));
  EXPECT_TRUE(IDs("data82").empty());

  // Deleting the family takes every item and sub-table row, then the row.
  family->Delete();
  for (const char* tag : {"data05", "data05a", "data05b", "data05c", "data10"})
    EXPECT_TRUE(IDs(tag).empty()) << tag;
  EXPECT_TRUE(ErrorLines(utils_).empty()) << ErrorLines(utils_).front();
}

TEST_F(ArraysSave, DerivedFamiliesFollowTheirPrototype) {
  std::unique_ptr<TxArrayFamily> root = NewFamily("F", 0);
  const std::int32_t first = root->DefaultIndexID();
  const std::int32_t labels = AddArray(*root, "Labels", kKindCaption);
  std::unique_ptr<TxArrayFamily> derived = NewFamily("G", root->ID(), 12);
  const std::int32_t copies = AddArray(*derived, "Copies", kKindCaption, labels);
  const std::int32_t own = AddArray(*derived, "Own", kKindCaption);
  // The cell of an array derived from the prototype's takes its item from
  // the prototype's cell at the same index.
  const std::int32_t root0 = root->ElementItem(labels, first);
  const std::int32_t copy0 = derived->ElementItem(copies, first);
  EXPECT_EQ(Field("data10", copy0, "ParentID"), Variant(root0));
  EXPECT_EQ(Field("data10", copy0, "PageID"), Variant(12));
  EXPECT_EQ(Field("data10", derived->ElementItem(own, first), "ParentID"), Variant(0));

  // An index added to the prototype reaches the derived family's arrays.
  root->AddIndex(7);
  root->SaveIndices();
  root->Save();
  const std::int32_t seventh = IndexOfValue(*root, 7);
  derived = Load(derived->ID());
  const std::int32_t copy7 = derived->ElementItem(copies, seventh);
  ASSERT_GT(copy7, 0);
  EXPECT_EQ(Field("data10", copy7, "ParentID"), Variant(root->ElementItem(labels, seventh)));
  EXPECT_EQ(Field("data10", derived->ElementItem(own, seventh), "ParentID"),
            Variant(derived->ElementItem(own, first)));
  EXPECT_EQ(Owned("data05c", derived->ID()).size(), 4u);
  EXPECT_TRUE(Owned("data05b", derived->ID()).empty());

  // The prototype's array goes, and the derived array with it; an index
  // removed from the prototype takes the derived family's cells there.
  root->EditArrays().Delete(0);
  root->SaveArrays();
  root->RemoveIndex(seventh);
  root->SaveIndices();
  root->Save();
  derived = Load(derived->ID());
  EXPECT_EQ(IDs("data05a"), (std::vector<std::int32_t>{own}));
  EXPECT_EQ(Owned("data05c", derived->ID()),
            (std::vector<std::int32_t>{ElementOf(*derived, own, first)}));
  EXPECT_EQ(IDs("data10"), (std::vector<std::int32_t>{derived->ElementItem(own, first)}));
  EXPECT_TRUE(ErrorLines(utils_).empty()) << ErrorLines(utils_).front();
}

TEST_F(ArraysSave, FamiliesDerivedInACircleAreSavedOnce) {
  std::unique_ptr<TxArrayFamily> a = NewFamily("A", 0);
  std::unique_ptr<TxArrayFamily> b = NewFamily("B", a->ID());
  std::unique_ptr<TxTable> row = db_.EditRecord("data05", a->ID());
  db_.SetField(*row, "ParentID", Variant(b->ID()));
  db_.PostRecord(row);
  Load(a->ID())->Save();
  EXPECT_TRUE(test::HasErrorLine(utils_, "derived families lead back"));
  EXPECT_EQ(IDs("data05").size(), 2u);
}

// A state row whose OwnerID names an element (-E) becomes a page state of
// the element's family at its first load, and that load saves the row. A
// String or Real variable keeps its own default text row through it: its
// Default still names the row and the row its text, read back from the
// table files once the loads are done.
TEST_F(ArraysSave, AnElementsVariableKeepsItsDefaultTextWhenItsOwnerIsSet) {
  std::unique_ptr<TxArrayFamily> family = NewFamily("F", 0);
  const std::int32_t labels = AddArray(*family, "Labels", kKindCaption);
  const std::int32_t element = ElementOf(*family, labels, family->DefaultIndexID());
  ASSERT_GT(element, 0);
  const auto append = [&](const std::string& tag,
                          const std::vector<std::pair<const char*, Variant>>& values) {
    std::unique_ptr<TxTable> row = db_.AppendRecord(tag);
    if (row == nullptr) return 0;
    for (const auto& [column, value] : values) db_.SetField(*row, column, value);
    return db_.PostRecord(row);
  };
  const struct {
    std::int32_t type;
    const char* text;
    Variant value;
  } cases[] = {
      {kValueString, "hello", Variant("hello")},
      {kValueReal, "2.5", Variant(2.5)},
  };
  struct Made {
    std::int32_t variable, text;
  };
  std::vector<Made> made;
  for (const auto& c : cases) {
    const std::int32_t text = append("data82a", {{"Value", Variant(c.text)}});
    const std::int32_t variable = append("data82", {{"Name", Variant("v")},
                                                    {"Scope", Variant(kScopePage)},
                                                    {"OwnerID", Variant(-element)},
                                                    {"Type", Variant(c.type)},
                                                    {"Default", Variant(text)}});
    ASSERT_GT(variable, 0);
    std::unique_ptr<TxTable> row = db_.EditRecord("data82a", text);
    db_.SetField(*row, "OwnerID", Variant(variable));
    db_.PostRecord(row);
    made.push_back({variable, text});
  }
  for (std::size_t i = 0; i < made.size(); ++i) {
    SCOPED_TRACE(cases[i].text);
    std::unique_ptr<TxEntity> loaded =
        TxEntity::CreateByKind(nullptr, kKindVariable, made[i].variable);
    auto* v = dynamic_cast<TxVariable*>(loaded.get());
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->CurrentValue(), cases[i].value);
    EXPECT_EQ(v->DefaultTextID(), made[i].text);
  }

  ASSERT_TRUE(db_.OpenSession(dir_.Path()));
  std::vector<std::int32_t> texts;
  for (std::size_t i = 0; i < made.size(); ++i) {
    SCOPED_TRACE(cases[i].text);
    const std::int32_t v = made[i].variable;
    EXPECT_EQ(Field("data82", v, "OwnerID"), Variant(kPage));
    EXPECT_EQ(Field("data82", v, "ArrayElementID"), Variant(element));
    EXPECT_EQ(Field("data82", v, "Default"), Variant(made[i].text));
    EXPECT_EQ(Field("data82a", made[i].text, "Value"), Variant(cases[i].text));
    EXPECT_EQ(Field("data82a", made[i].text, "OwnerID"), Variant(v));
    texts.push_back(made[i].text);
    // Loaded again, the variable is a page state as stored and writes nothing.
    std::unique_ptr<TxEntity> again = TxEntity::CreateByKind(nullptr, kKindVariable, v);
    EXPECT_EQ(static_cast<TxVariable&>(*again).CurrentValue(), cases[i].value);
  }
  EXPECT_EQ(IDs("data82a"), texts);  // no other text row was made
  EXPECT_TRUE(ErrorLines(utils_).empty()) << ErrorLines(utils_).front();
}

class GraphicSave : public testing::Test {
 protected:
  void SetUp() override {
    db_.SetPacked(false);
    ASSERT_TRUE(db_.OpenSession(dir_.Path()));
    ASSERT_TRUE(db_.CreateTableFromList(TxGraphic::kTable, TxGraphic::Columns()));
    ASSERT_TRUE(db_.CreateTableFromList(TxGraphic::kItemTable, TxGraphic::ItemColumns()));
  }
  std::int32_t Int(std::int32_t id, const char* column) {
    return db_.ReadField(TxGraphic::kItemTable, id, column).AsInt();
  }
  std::vector<std::int32_t> ItemRows() { return test::StoredIDs(db_, TxGraphic::kItemTable); }

  test::ScratchFolder dir_;
  TUtils utils_;
  TxDb db_;
};

TEST_F(GraphicSave, ItemRowsFollowTheItemList) {
  std::unique_ptr<TxGraphic> graphic = TxGraphic::CreateNamed("g");
  ASSERT_GT(graphic->ID(), 0);
  for (std::int32_t left : {10, 20, 30})
    graphic->EditItems().push_back(RxGraphicItem{0, 2, 100 + left, left, 5, 0});
  graphic->Save();
  ASSERT_EQ(graphic->Items().size(), 3u);
  const std::int32_t a = graphic->Items()[0].ID;
  const std::int32_t b = graphic->Items()[1].ID;
  const std::int32_t c = graphic->Items()[2].ID;
  EXPECT_EQ(ItemRows(), (std::vector<std::int32_t>{a, b, c}));
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  EXPECT_EQ(db_.ReadField(TxGraphic::kItemTable, a, "Name"), Variant("Default graphic item"));
  EXPECT_EQ(Int(a, "OwnerID"), graphic->ID());

  // One changed, one removed, one new between them.
  std::vector<RxGraphicItem>& items = graphic->EditItems();
  items[0].Left = 11;
  items.erase(items.begin() + 1);
  items.insert(items.begin() + 1, RxGraphicItem{0, 3, 77, 1, 2, 0});
  graphic->Save();
  ASSERT_EQ(ItemRows().size(), 3u);
  const std::int32_t d = ItemRows()[2];
  EXPECT_EQ(ItemRows(), (std::vector<std::int32_t>{a, c, d}));
  EXPECT_EQ(Int(a, "Left"), 11);
  EXPECT_EQ(Int(d, "ItemType"), 3);
  EXPECT_EQ(Int(d, "ItemID"), 77);
  // Chained in list order: a, the new one, c.
  EXPECT_EQ(db_.ReadField(TxGraphic::kTable, graphic->ID(), "FirstItemID"), Variant(a));
  EXPECT_EQ(Int(a, "NextID"), d);
  EXPECT_EQ(Int(d, "NextID"), c);
  EXPECT_EQ(Int(c, "NextID"), 0);

  // Nothing is written while packed; a delete takes the rows.
  db_.SetPacked(true);
  graphic->EditItems().clear();
  graphic->Save();
  graphic->Delete();
  db_.SetPacked(false);
  EXPECT_EQ(ItemRows().size(), 3u);
  TxGraphic::CreateWithID(graphic->ID())->Delete();
  EXPECT_TRUE(ItemRows().empty());
  EXPECT_TRUE(db_.ReadField(TxGraphic::kTable, graphic->ID(), "ID").IsNull());
  EXPECT_TRUE(ErrorLines(utils_).empty()) << ErrorLines(utils_).front();
}

}  // namespace
}  // namespace kv
