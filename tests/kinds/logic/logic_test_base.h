// For the logic kinds: a real project whose window 1 shows page 11 through
// the runtime window, with the variable, function, assignment, conditional-
// action, multiple-action and caption kinds registered; rows are written by name with each
// loader's own columns. Page-scoped states of page 11 are registered when
// the page shows.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../visual/painted_kind_test_base.h"
#include "core/event.h"
#include "kinds/logic/assignment.h"
#include "kinds/logic/conditional_action.h"
#include "kinds/logic/function.h"
#include "kinds/logic/multiple_action.h"
#include "kinds/logic/variable.h"
#include "kinds/visual/caption.h"
#include "support/action_refs.h"
#include "support/error_lines.h"
#include "support/structure_rows.h"

namespace kv::test {

// A variable row; texts of String and Real defaults go into Text rows.
inline NamedRow Var(std::int32_t id, std::int32_t type, std::int32_t def = 0,
                    std::int32_t scope = kScopePage, std::int32_t owner = 11) {
  // Default holds the value itself for Boolean and Integer. For String and Real it holds the ID of
  // a Text row, so Var(5, kValueString, 10) needs Text(10, 5, ...).
  return {{"ID", id},       {"Name", "v" + std::to_string(id)},
          {"Scope", scope}, {"OwnerID", owner},
          {"Type", type},   {"Default", def}};
}
// id is the row's own ID, the one a variable's Default names. owner is the ID of the variable that
// the text belongs to.
inline NamedRow Text(std::int32_t id, std::int32_t owner, const std::string& value) {
  return {{"ID", id}, {"OwnerID", owner}, {"Value", value}};
}

// A function row on page 11.
inline NamedRow Fn(std::int32_t id, std::int32_t function_type, RxSourceRef s1 = {},
                   RxSourceRef s2 = {}, RxActionRef error = {}) {
  // Each operand fills its three Type, ID and Modifier columns, and the error action fills four. A
  // default-constructed ref writes its members as they start out.
  return {{"ID", id},
          {"Name", "f" + std::to_string(id)},
          {"Scope", kScopePage},
          {"OwnerID", std::int32_t{11}},
          {"FunctionType", function_type},
          {"Source1Type", s1.Type},
          {"Source1ID", s1.ID},
          {"Source1Modifier", s1.Modifier},
          {"Source2Type", s2.Type},
          {"Source2ID", s2.ID},
          {"Source2Modifier", s2.Modifier},
          {"ErrorAction", error.Action},
          {"ErrorID", error.ID},
          {"ErrorDetail", error.Detail},
          {"ErrorModifier", error.Modifier}};
}

// Unlike Fn, this row has no Scope or OwnerID column. The target is given as a kind-and-ID pair
// rather than as a source ref.
inline NamedRow Assignment(std::int32_t id, RxSourceRef source, std::int32_t target_type,
                           std::int32_t target_id) {
  return {{"ID", id},
          {"Name", "a" + std::to_string(id)},
          {"SourceType", source.Type},
          {"SourceID", source.ID},
          {"SourceModifier", source.Modifier},
          {"TargetType", target_type},
          {"TargetID", target_id}};
}

// An operand that reads variable id with modifier 0; FnOperand below does the same for a function.
inline RxSourceRef VarOperand(std::int32_t id) { return RxSourceRef{kOperandVariable, id, 0}; }
inline RxSourceRef FnOperand(std::int32_t id) { return RxSourceRef{kOperandFunction, id, 0}; }
// One list per table. The lists need not be in ID order, because Open sorts each one before
// writing it.
struct LogicRows {
  std::vector<NamedRow> variables;
  std::vector<NamedRow> texts;
  std::vector<NamedRow> functions;
  std::vector<NamedRow> assignments;
  std::vector<NamedRow> conditionals;
  std::vector<NamedRow> multiples, items;  // multiple actions and their items
  std::vector<NamedRow> captions;
};

// Runs the logic kinds on live page 11. Tests fill LogicRows, call Open, then read or set
// variables and check the error lines that utils collects.
class LogicPageTest : public LiveWindowTest {
 protected:
  // Writes the rows (each table in ascending ID, as the reader expects) and
  // shows page 11.
  void Open(const LogicRows& rows) {
    // The copy is taken by value, so the caller's rows keep their order. Stable sorting keeps rows
    // that share an ID in the order given. A row with no ID column makes at() throw.
    const auto sorted = [](std::vector<NamedRow> list) {
      std::stable_sort(list.begin(), list.end(), [](const NamedRow& a, const NamedRow& b) {
        return a.at("ID").AsInt() < b.at("ID").AsInt();
      });
      return list;
    };
    // Text rows go to the variable kind's text table and items to the multiple action item table.
    // Each uses the field list its loader reads back.
    OpenProject([&](ProjectBuilder& b) {
      AddKindRows(b, variables->Helper(), sorted(rows.variables));
      AddRows(b, TxVariable::kTextTable, variables->Helper().TextFields(), sorted(rows.texts));
      AddKindRows(b, functions->Helper(), sorted(rows.functions));
      AddKindRows(b, assignments->Helper(), sorted(rows.assignments));
      AddKindRows(b, conditionals->Helper(), sorted(rows.conditionals));
      AddKindRows(b, multiples->Helper(), sorted(rows.multiples));
      AddRows(b, TxMultipleAction::kItemTable, multiples->Helper().ItemFields(),
              sorted(rows.items));
      AddKindRows(b, captions->Helper(), sorted(rows.captions));
    });
  }
  // Gives nullptr if the project has not registered the variable or it is not a TxValueHolder.
  // Page-scoped ones are only there once page 11 shows.
  TxValueHolder* Variable(std::int32_t id) {
    return dynamic_cast<TxValueHolder*>(project.FindVariable(id));
  }
  void SetVariable(std::int32_t id, const Variant& value) {
    TxValueHolder* v = Variable(id);
    // A failed ASSERT in a void helper returns from this helper only; the calling test goes on.
    ASSERT_NE(v, nullptr) << "variable " << id;
    v->SetCurrentValue(value);
  }
  Variant Value(std::int32_t id) {
    TxValueHolder* v = Variable(id);
    // A missing variable gives a null Variant, so a comparison fails instead of dereferencing
    // null.
    return v != nullptr ? v->CurrentValue() : Variant();
  }
  std::vector<std::string> Errors() const { return ErrorLines(utils); }
  bool HasError(const std::string& part) const { return HasErrorLine(utils, part); }

  // The kinds are registered while the fixture is built, so their loaders exist before Open writes
  // and reads rows.
  std::unique_ptr<VariableKind> variables = RegisterVariableKind();
  std::unique_ptr<FunctionKind> functions = RegisterFunctionKind();
  std::unique_ptr<AssignmentKind> assignments = RegisterAssignmentKind();
  std::unique_ptr<ConditionalActionKind> conditionals = RegisterConditionalActionKind();
  std::unique_ptr<MultipleActionKind> multiples = RegisterMultipleActionKind();
  std::unique_ptr<CaptionKind> captions = RegisterCaptionKind();
  TxEvent event;
};

}  // namespace kv::test
