/*
 * Tests that the loaders declare their columns in a fixed order with fixed types, sizes, defaults
 * and flags, and that the index constants agree with those positions. Expected column lists are
 * built by copying the 14 columns shared by visible kinds and appending the columns of one kind,
 * then compared field by field with a loader's Fields(). Further tests cover AddField indexes, the
 * empty generic helpers, the kind lists that ListKinds fills, and which kinds CreateObject and
 * NewItem will build. The second group records the arguments its new-row function receives in a
 * global, so it must be reset before each use.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/item.h"
#include "core/page_object.h"
#include "core/visible_helper.h"
#include "support/loader_fixture.h"

namespace kv {
namespace {

// One expected column; ExpectColumns compares each member with the matching RxFieldRecord, and
// size is nonzero here only for string columns.
struct ColumnCase {
  std::string name;
  int type;
  int size;
  Variant def;
  bool required;
  bool inheritable;
};

// The 14 columns every visible kind starts with, at indexes 0 to 13, so a kind's own first column
// lands at 14; only ID and Name are required. Built once as a function-local static; callers copy
// it before appending.
const std::vector<ColumnCase>& VisibleBase() {
  static const std::vector<ColumnCase> cases = {
      {"ID", kFieldAutoInc, 0, std::int32_t{0}, true, false},
      {"Name", kFieldString, 50, "Default item", true, false},
      {"ParentID", kFieldInteger, 0, std::int32_t{0}, false, false},
      {"ArrayElementID", kFieldInteger, 0, std::int32_t{0}, false, false},
      {"PageID", kFieldInteger, 0, std::int32_t{0}, false, false},
      {"Width", kFieldInteger, 0, std::int32_t{400}, false, true},
      {"Height", kFieldInteger, 0, std::int32_t{100}, false, true},
      {"Top", kFieldInteger, 0, std::int32_t{100}, false, true},
      {"Left", kFieldInteger, 0, std::int32_t{100}, false, true},
      {"Visible", kFieldBoolean, 0, true, false, true},
      {"ClickAction", kFieldSmallInt, 0, std::int32_t{0}, false, true},
      {"ClickID", kFieldInteger, 0, std::int32_t{0}, false, true},
      {"ClickDetail", kFieldInteger, 0, std::int32_t{0}, false, true},
      {"ClickModifier", kFieldSmallInt, 0, std::int32_t{0}, false, true},
  };
  return cases;
}

void ExpectColumns(const LxFieldRecord& fields, const std::vector<ColumnCase>& expected) {
  // A failed ASSERT returns from this helper only, but it keeps the loop from indexing past
  // expected; the caller's later checks still run.
  ASSERT_EQ(fields.Count(), static_cast<int>(expected.size()));
  for (int i = 0; i < fields.Count(); ++i) {
    const RxFieldRecord& f = fields.Get(i);
    const ColumnCase& c = expected[static_cast<std::size_t>(i)];
    EXPECT_EQ(f.Name, c.name) << i;
    EXPECT_EQ(f.FieldType, c.type) << c.name;
    EXPECT_EQ(f.Size, c.size) << c.name;
    EXPECT_EQ(f.Default, c.def) << c.name;
    EXPECT_EQ(f.Required, c.required) << c.name;
    EXPECT_EQ(f.Inheritable, c.inheritable) << c.name;
    // A declared column has not been read from a table, so Present must be false for each one.
    EXPECT_FALSE(f.Present) << c.name;
  }
}

// 14 base columns plus 11 layered ones give 25, and NextLayerType, the first layered column, must
// sit at index 14.
TEST(LoaderColumns, LayeredChainDeclaresItsColumnsInOrder) {
  std::vector<ColumnCase> expected = VisibleBase();
  const std::vector<ColumnCase> layered = {
      {"NextLayerType", kFieldSmallInt, 0, std::int32_t{0}, false, false},
      {"NextLayerID", kFieldInteger, 0, std::int32_t{0}, false, false},
      {"LastLayerType", kFieldSmallInt, 0, std::int32_t{0}, false, false},
      {"LastLayerID", kFieldInteger, 0, std::int32_t{0}, false, false},
      {"GroupID", kFieldInteger, 0, std::int32_t{0}, false, false},
      {"InType", kFieldSmallInt, 0, std::int32_t{0}, false, true},
      {"InDuration", kFieldInteger, 0, std::int32_t{0}, false, true},
      {"OutType", kFieldSmallInt, 0, std::int32_t{0}, false, true},
      {"OutDuration", kFieldInteger, 0, std::int32_t{0}, false, true},
      {"Caption", kFieldString, 30, "Stub caption", false, true},
      {"Colour", kFieldInteger, 0, std::int32_t{7}, false, true},
  };
  // Layered columns follow the base, so they are appended after it rather than inserted.
  expected.insert(expected.end(), layered.begin(), layered.end());
  test::StubLayeredHelper loader(1, "data10");
  ExpectColumns(loader.Fields(), expected);
  EXPECT_EQ(loader.FieldIndex("NextLayerType"), TxLayeredObjectHelper::kNextLayerTypeField);
}

// The windowed chain adds two columns after the base, so BackgroundColour is at index 14 and
// BackColourID at 15.
TEST(LoaderColumns, WindowedChainPutsBackgroundColourAt14) {
  std::vector<ColumnCase> expected = VisibleBase();
  expected.push_back(
      {"BackgroundColour", kFieldInteger, 0, static_cast<std::int32_t>(0x80000005u), false, true});
  expected.push_back({"BackColourID", kFieldInteger, 0, std::int32_t{-1}, false, true});
  test::StubWindowedHelper loader(5, "data17");
  ExpectColumns(loader.Fields(), expected);
  EXPECT_EQ(loader.FieldIndex("BackgroundColour"), TxWindowedObjectHelper::kBackgroundColourField);
}

TEST(LoaderColumns, BaseIndexesAreTheSameInEveryKind) {
  test::StubLayeredHelper layered(1, "data10");
  test::StubWindowedHelper windowed(5, "data17");
  // Both pointers are cast to const TxHelper* so the braced list has a single element type.
  for (const TxHelper* h :
       {static_cast<const TxHelper*>(&layered), static_cast<const TxHelper*>(&windowed)}) {
    EXPECT_EQ(h->FieldIndex("ID"), TxHelper::kIDField);
    EXPECT_EQ(h->FieldIndex("Name"), TxHelper::kNameField);
    EXPECT_EQ(h->FieldIndex("ParentID"), TxItemHelper::kParentIDField);
    EXPECT_EQ(h->FieldIndex("ArrayElementID"), TxItemHelper::kArrayElementIDField);
    EXPECT_EQ(h->FieldIndex("PageID"), TxObjectHelper::kPageIDField);
    EXPECT_EQ(h->FieldIndex("ClickModifier"), TxVisibleObjectHelper::kClickModifierField);
    // A name the loader did not declare answers -1 rather than an index.
    EXPECT_EQ(h->FieldIndex("NoSuchColumn"), -1);
  }
}

// A loader of a kind outside the page kinds: ID and Name, then its own.
class BareHelper : public TxHelper {
 public:
  // Kind 35 with its own table tag; the constructor declares no columns, so the loader starts
  // empty.
  BareHelper() : TxHelper(35, "data06") {}
  using TxHelper::AddFields;
};

TEST(LoaderColumns, AddFieldAnswersTheIndexFromZero) {
  BareHelper loader;
  // AddField answers the index of the column it appended: 0 for the first on an empty loader, then
  // 1.
  EXPECT_EQ(loader.AddField(TxHelper::IDFieldDef()), 0);
  EXPECT_EQ(loader.AddField(TxHelper::NameFieldDef()), 1);
  EXPECT_EQ(loader.Fields().Count(), 2);
}

// Default-constructed helpers have kind 0, no table tag, no columns, build no object, and leave
// action 40 unhandled.
TEST(LoaderColumns, GenericSingletonsHaveNoKindTagOrColumns) {
  TxHelper h;
  TxItemHelper ih;
  TxObjectHelper oh;
  TxVisibleObjectHelper vh;
  for (TxHelper* g : {&h, static_cast<TxHelper*>(&ih), static_cast<TxHelper*>(&oh),
                      static_cast<TxHelper*>(&vh)}) {
    EXPECT_EQ(g->Kind(), 0);
    EXPECT_EQ(g->TableTag(), "");
    EXPECT_EQ(g->Fields().Count(), 0);
    EXPECT_EQ(g->CreateObject(nullptr, "x", 0, 0), nullptr);
    EXPECT_EQ(g->RunAction(RxActionRef{40, 1, 0, 0}), ActionOutcome::kNotHandled);
  }
}

TEST(LoaderColumns, ListKindsOffersTheLoadersSetInCodeOrder) {
  struct Case {
    TxItemHelper* loader;
    // Predicate that says whether a kind code belongs to the set this loader lists.
    bool (*in_set)(KindCode);
  };
  TxItemHelper items;
  TxObjectHelper objects;
  TxVisibleObjectHelper visibles;
  for (const Case& c : {Case{&items, kind::IsItem}, Case{&objects, kind::IsPage},
                        Case{&visibles, kind::IsVisible}}) {
    NameList unsorted;
    std::vector<KindCode> kinds;
    c.loader->ListKinds(unsorted, kinds);
    std::vector<KindCode> expected;
    // Expected kinds are those from 1 to 28 in the set, in ascending code order; an unsorted
    // NameList must keep that order.
    for (int k = 1; k <= 28; ++k)
      if (c.in_set(static_cast<KindCode>(k))) expected.push_back(static_cast<KindCode>(k));
    EXPECT_EQ(kinds, expected);
    // Asserted first so the name loop never indexes kinds out of range.
    ASSERT_EQ(unsorted.Count(), static_cast<int>(kinds.size()));
    for (int i = 0; i < unsorted.Count(); ++i)
      EXPECT_EQ(unsorted.Get(i), TxEntity::KindName(kinds[static_cast<std::size_t>(i)]));
  }
}

TEST(LoaderColumns, SortedListControlKeepsKindsInStepWithNames) {
  TxObjectHelper objects;
  // A sorted NameList reorders names as they are added, so ListKinds must reorder kinds to match;
  // each position is checked by name.
  NameList sorted(true);
  std::vector<KindCode> kinds;
  objects.ListKinds(sorted, kinds);
  ASSERT_EQ(sorted.Count(), static_cast<int>(kinds.size()));
  for (int i = 0; i < sorted.Count(); ++i)
    EXPECT_EQ(sorted.Get(i), TxEntity::KindName(kinds[static_cast<std::size_t>(i)])) << i;
  EXPECT_EQ(sorted.Get(0), "TeX");  // byte order: capitals first
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// A data class whose constructor for a new row notes what it was given.
struct NewRowCall {
  // Fields filled by NoteNewRow on each call; calls counts how many times it ran since the last
  // reset.
  TxEntityOwner* owner = nullptr;
  std::string name;
  std::int32_t parent = 0, page = 0;
  int calls = 0;
};
// Global because a plain function pointer in KindClass cannot capture test state.
NewRowCall g_new_row;

template <KindCode K>
std::unique_ptr<TxEntity> NoteNewRow(TxEntityOwner* owner, const std::string& name,
                                     std::int32_t parent, std::int32_t page) {
  // Keeps the running count and overwrites the other fields, so after several calls only the last
  // arguments remain.
  g_new_row = NewRowCall{owner, name, parent, page, g_new_row.calls + 1};
  return std::make_unique<test::StubObject<K>>(0);
}

class PlainLoader : public TxItemHelper {
 public:
  // Calls AddFields in the constructor so the loader has its columns before being registered.
  PlainLoader(KindCode code, std::string tag) : TxItemHelper(code, std::move(tag)) { AddFields(); }
};

TEST(LoaderCreateObject, MakesOnlyPageKindsOtherThanTabItemsAndDropsForeignOwners) {
  // Reset because the global keeps values left by any earlier test.
  g_new_row = NewRowCall{};
  test::StubLayeredHelper captions(1, "data10");
  // Binds the loader to a class whose second function is the new-row constructor; ok() reports
  // whether registration succeeded.
  KindRegistration cap(captions, KindClass{&test::StubObject<1>::CreateByID, &NoteNewRow<1>});
  PlainLoader tabs(24, "data03");
  KindRegistration tab(tabs, KindClass{&test::StubObject<24>::CreateByID, &NoteNewRow<24>});
  PlainLoader variables(15, "data82");
  KindRegistration var(variables, KindClass{&test::StubObject<15>::CreateByID, &NoteNewRow<15>});
  ASSERT_TRUE(cap.ok() && tab.ok() && var.ok());

  TxEntityOwner project;
  std::unique_ptr<TxItem> made = captions.NewItem2(&project, "New caption", 4, 12);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(g_new_row.calls, 1);
  // The project is an owner but not a live page container, so the new-row function receives null
  // instead.
  EXPECT_EQ(g_new_row.owner, nullptr);  // only a live page container is passed on
  EXPECT_EQ(g_new_row.name, "New caption");
  EXPECT_EQ(g_new_row.parent, 4);
  EXPECT_EQ(g_new_row.page, 12);

  // Kind 24 is a page kind but tab items are excluded, and kind 15 is not a page kind; neither
  // builds a row, so the count stays at 1.
  EXPECT_EQ(tabs.CreateObject(nullptr, "Tab", 0, 12), nullptr);
  EXPECT_EQ(variables.NewItem(nullptr, "Var", 0, 12), nullptr);
  EXPECT_EQ(g_new_row.calls, 1);
}

}  // namespace
}  // namespace kv
