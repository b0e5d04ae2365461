// The seed corpus of the packed-file fuzz target is written by our own
// writer. This test checks that the committed seeds are what the writer
// makes today; with KVPLAY_WRITE_FUZZ_SEEDS=1 it writes them afresh.
#include <gtest/gtest.h>

#include "store/field_record.h"
#include "support/fuzz_seeds.h"
#include "support/project_builder.h"

namespace kv {
namespace {

using test::Column;
using test::Row;

test::FuzzSeeds StoreSeeds() {
  test::ProjectBuilder every_type;
  every_type.AddTable("data10",
                      {Column("ID", kFieldAutoInc), Column("Name", kFieldString, 8),
                       Column("PageID", kFieldInteger), Column("Layer", kFieldSmallInt),
                       Column("On", kFieldBoolean), Column("Text", kFieldMemo)},
                      {Row{1, "one", 5, -1, true, "memo"}, Row{2, "two", 5, 3, false, ""},
                       Row{9, "nine", 6, 0, true, "m"}});
  test::ProjectBuilder two_tables;
  two_tables
      .AddTable("project", {Column("ID", kFieldAutoInc), Column("Name", kFieldMemo)}, {Row{1, "p"}})
      .AddTable("empty", {Column("ID", kFieldAutoInc)}, {});
  test::ProjectBuilder no_tables;
  return {{"every_type.kvq", every_type.Build()},
          {"two_tables.kvq", two_tables.Build()},
          {"no_tables.kvq", no_tables.Build()}};
}

TEST(FuzzSeeds, CommittedSeedsAreWhatTheWriterMakes) {
  test::ExpectCommittedSeeds("packed_file", StoreSeeds());
}

}  // namespace
}  // namespace kv
