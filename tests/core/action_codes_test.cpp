/*
 * Checks the action code table through TxActUtils. Every code from 0 to kLastActionCode must have
 * its own row with a unique name, sampled codes must carry exact names, and codes outside the
 * table must give an empty name and no row. Groups of codes are pinned by answer, handler, target
 * kind and the assignment and object-action tests. CodesWhere drives most checks by collecting the
 * codes a predicate accepts.
 */
#include "core/action_codes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace kv {
namespace {

// Codes come out in ascending order, so results compare directly with sorted vectors. Find is
// dereferenced without a check, which the first test's non-null check backs.
std::vector<int> CodesWhere(bool (*pred)(const ActionCodeInfo&)) {
  std::vector<int> out;
  for (int c = 0; c <= kLastActionCode; ++c) {
    if (pred(*TxActUtils::Find(c))) out.push_back(c);
  }
  return out;
}

TEST(ActionCodes, EveryCodeFrom0To60HasItsOwnRowAndAUniqueName) {
  // Names go into a set so that a repeated name shows up as a failed insert.
  std::set<std::string_view> names;
  for (int c = 0; c <= kLastActionCode; ++c) {
    const ActionCodeInfo* info = TxActUtils::Find(c);
    ASSERT_NE(info, nullptr) << c;
    EXPECT_EQ(info->code, c);
    EXPECT_FALSE(info->name.empty()) << c;
    EXPECT_TRUE(names.insert(info->name).second) << "duplicate name " << info->name;
  }
}

TEST(ActionCodes, NamesAreTheSystemsOwnTexts) {
  const struct {
    int code;
    const char* name;
  } cases[] = {
      {0, "(do nothing)"},
      {3, "Open or select window [Modal]"},
      {25, "Undo drag"},
      {27, "Remove highlight from object"},
      {32, "Set window's default page"},
      {34, "Reset current page"},
      {47, "Play animation to"},
      {52, "Clear TeX highlights"},
      {53, "Set scrollbox to top"},
      {60, "Set string buffer"},
  };
  for (const auto& c : cases) {
    // Starting from a non-empty string shows that ActionName overwrites its output.
    std::string text = "stale";
    TxActUtils::ActionName(c.code, text);
    EXPECT_EQ(text, c.name) << c.code;
  }
}

TEST(ActionCodes, CodesOutsideTheTableNameNoAction) {
  // 0x0105 has a low byte inside the table, so a lookup cut to one byte would fail here.
  for (int code : {-1, 61, 62, 255, 256, 0x0105}) {
    std::string text = "stale";
    TxActUtils::ActionName(code, text);
    EXPECT_EQ(text, "") << code;
    EXPECT_EQ(TxActUtils::Find(code), nullptr) << code;
    EXPECT_FALSE(TxActUtils::IsAssignment(code));
    EXPECT_FALSE(TxActUtils::IsObjectAction(code));
  }
}

TEST(ActionCodes, OnlyUndoDragAndResetPageAnswerFalse) {
  EXPECT_EQ(CodesWhere([](const ActionCodeInfo& i) { return i.answer == ActionAnswer::kFalse; }),
            (std::vector<int>{25, 34}));
}

TEST(ActionCodes, RunnerCodesAreRoutedAndAnswerWhatTheyRun) {
  const auto routed =
      CodesWhere([](const ActionCodeInfo& i) { return i.handler == ActionHandler::kRunner; });
  EXPECT_EQ(routed, (std::vector<int>{20, 21, 59}));
  // The runner codes must be exactly the codes that answer kRun.
  EXPECT_EQ(CodesWhere([](const ActionCodeInfo& i) { return i.answer == ActionAnswer::kRun; }),
            routed);
  EXPECT_EQ(TxActUtils::Find(20)->target_kind, 8);
  EXPECT_EQ(TxActUtils::Find(21)->target_kind, 9);
  EXPECT_EQ(TxActUtils::Find(59)->target_kind, 28);
}

TEST(ActionCodes, KindLoaderCodesGoToTheLoaderOfTheirKind) {
  const struct {
    KindCode kind;
    std::vector<int> codes;
  } cases[] = {
      {4, {16, 17, 18, 19, 33}}, {21, {52, 54}}, {23, {53}}, {26, {35, 36, 43, 44, 45, 46, 47, 48}},
      {27, {40, 41, 42}},
  };
  // Counts the listed codes so the final check shows that no other code is routed to a kind
  // loader.
  std::size_t handed = 0;
  for (const auto& c : cases) {
    for (int code : c.codes) {
      const ActionCodeInfo& info = *TxActUtils::Find(code);
      EXPECT_EQ(info.handler, ActionHandler::kKindLoader) << code;
      EXPECT_EQ(info.handler_kind, c.kind) << code;
      EXPECT_EQ(info.target_kind, c.kind) << code;
      EXPECT_TRUE(kind::HasHelper(info.handler_kind)) << code;
    }
    handed += c.codes.size();
  }
  EXPECT_EQ(CodesWhere([](const ActionCodeInfo& i) {
              return i.handler == ActionHandler::kKindLoader;
            }).size(),
            handed);
}

TEST(ActionCodes, AssignmentAndObjectActionSets) {
  EXPECT_EQ(CodesWhere([](const ActionCodeInfo& i) { return TxActUtils::IsAssignment(i.code); }),
            (std::vector<int>{28, 29, 30, 31, 49, 50, 57, 58}));
  // These three assignments must also target kind 16 and use the assignment rule for their detail.
  for (int code : {28, 31, 57}) {
    const ActionCodeInfo& info = *TxActUtils::Find(code);
    EXPECT_EQ(info.target_kind, 16);
    EXPECT_EQ(info.detail, ActionDetailUse::kAssignmentRule);
  }
  EXPECT_EQ(CodesWhere([](const ActionCodeInfo& i) { return TxActUtils::IsObjectAction(i.code); }),
            (std::vector<int>{11, 12, 13, 14, 15, 26, 27}));
}

TEST(ActionCodes, RowTargetsNameRealKinds) {
  // A row with a kind target must name a kind that has a class; every other row must leave
  // target_kind at 0.
  for (int c = 0; c <= kLastActionCode; ++c) {
    const ActionCodeInfo& info = *TxActUtils::Find(c);
    if (info.target == ActionTargetKind::kKind) {
      EXPECT_TRUE(kind::HasClass(info.target_kind)) << c;
    } else {
      EXPECT_EQ(info.target_kind, 0) << c;
    }
  }
  EXPECT_EQ(TxActUtils::Find(5)->id, ActionIdUse::kPageOrHistory);
  EXPECT_EQ(TxActUtils::Find(4)->id, ActionIdUse::kWindowOrCurrent);
  EXPECT_EQ(TxActUtils::Find(51)->target_kind, 15);
  EXPECT_EQ(TxActUtils::Find(60)->modifier, ActionModifierUse::kOperandType);
  EXPECT_EQ(TxActUtils::Find(48)->modifier, ActionModifierUse::kFrameCount);
}

}  // namespace
}  // namespace kv
