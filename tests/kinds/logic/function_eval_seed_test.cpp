// The seed corpus of the function-evaluation fuzz target is written by the
// record writers of support/value_rows.h; this test checks that the
// committed seeds are what they write today (KVPLAY_WRITE_FUZZ_SEEDS=1
// writes them afresh) and that the rows decode as written.
#include <gtest/gtest.h>

#include <vector>

#include "core/assignment_rule.h"
#include "support/fuzz_seeds.h"
#include "support/value_rows.h"

namespace kv::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Join(std::initializer_list<Bytes> records) {
  Bytes out;
  for (const Bytes& r : records) out.insert(out.end(), r.begin(), r.end());
  return out;
}

constexpr RxSourceRef V(std::int32_t id) { return RxSourceRef{kOperandVariable, id, 0}; }
constexpr RxSourceRef F(std::int32_t id) { return RxSourceRef{kOperandFunction, id, 0}; }

FuzzSeeds FunctionEvalSeeds() {
  // Variables 1 to 5: 7, 0, " 42", "2.5" (real), 3/4.
  const Bytes variables =
      Join({VariableRecord(kValueInteger, 7), VariableRecord(kValueInteger, 0),
            VariableRecord(kValueString, 0, " 42"), VariableRecord(kValueReal, 0, "2.5"),
            VariableRecord(kValueFraction, 3 * 65536 + 4)});
  // A division by zero whose error action (pick 2: "Set integer variable")
  // runs assignment 1, which computes the same function again.
  const Bytes reentry = Join(
      {variables, FunctionRecord(3, V(1), V(2), 2, 1), AssignmentRecord(F(1), kTargetVariable, 1)});
  // A function that is both of its own operands.
  const Bytes recursion = Join({FunctionRecord(0, F(1), F(1)), FunctionRecord(19, F(2), F(1))});
  Bytes every_type = variables;
  for (std::uint8_t type = 0; type <= 60; ++type) {
    const Bytes f = FunctionRecord(type, V(1 + type % 5), V(1 + (type + 2) % 5), type % 16, 3);
    every_type.insert(every_type.end(), f.begin(), f.end());
  }
  const Bytes answers =
      Join({VariableRecord(kValueString, 0, "(a+b"), VariableRecord(kValueString, 0, "(b-a)"),
            FunctionRecord(55, V(1), V(2)), FunctionRecord(56, V(2), V(1)),
            AssignmentRecord(F(2), 3, 9)});
  return {{"reentry.bin", reentry},
          {"recursion.bin", recursion},
          {"every_type.bin", every_type},
          {"answers.bin", answers}};
}

TEST(FunctionEvalSeeds, CommittedSeedsAreWhatTheWritersMake) {
  ExpectCommittedSeeds("function_eval", FunctionEvalSeeds());
}

TEST(FunctionEvalSeeds, RecordsDecodeIntoTheRowsTheyDescribe) {
  const FuzzSeeds seeds = FunctionEvalSeeds();
  const Bytes& reentry = seeds[0].second;
  const ValueRows rows = DecodeValueRows(reentry.data(), reentry.size());
  ASSERT_EQ(rows.variables.size(), 5u);
  ASSERT_EQ(rows.functions.size(), 1u);
  ASSERT_EQ(rows.assignments.size(), 1u);
  ASSERT_EQ(rows.texts.size(), 2u);  // the string and the real default
  EXPECT_EQ(rows.variables[4].at("Default"), Variant(3 * 65536 + 4));
  EXPECT_EQ(rows.texts[0].at("Value"), Variant(" 42"));
  EXPECT_EQ(rows.functions[0].at("ErrorAction"), Variant(29));
  EXPECT_EQ(rows.functions[0].at("ErrorID"), Variant(1));
  EXPECT_EQ(rows.assignments[0].at("SourceType"), Variant(kOperandFunction));
  // A short tail is no record; a long input is cut at the record limit.
  EXPECT_TRUE(DecodeValueRows(reentry.data(), kValueRecordSize - 1).functions.empty());
  const Bytes& every_type = seeds[2].second;
  EXPECT_EQ(DecodeValueRows(every_type.data(), every_type.size()).functions.size(),
            kMaxValueRecords - 5);
}

}  // namespace
}  // namespace kv::test
