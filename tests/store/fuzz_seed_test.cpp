// The seed corpus of the packed-file fuzz target is written by our own
// writer. This test checks that the committed seeds are what the writer
// makes today; with KVPLAY_WRITE_FUZZ_SEEDS=1 it writes them afresh.
#include <gtest/gtest.h>

#include "store/field_record.h"
#include "support/fuzz_seeds.h"
#include "support/packed_bytes.h"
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
  // The first file damaged in one place each, where the reader reads on.
  const std::vector<std::uint8_t> good = every_type.Build();
  const std::int64_t list = test::TableListAt(good);
  const std::int64_t h = test::TableHeaderAt(good);
  const auto field = [&](int j) { return test::FieldEntryAt(h, j); };
  const auto name_of = [&](int j) { return test::Int32In(good, field(j) + 6); };
  std::vector<std::uint8_t> name_in_header = test::PatchedInt32(good, field(1) + 6, 11);
  name_in_header = test::Patched(name_in_header, 11, {0, 4, 'N', 'a', 'm', 'e'});
  std::vector<std::uint8_t> empty_records = test::PatchedInt32(good, h + 6, 0x7FFFFFFF);
  empty_records = test::Patched(empty_records, h + 10, {0, 0});
  // Every table's records from the end of the file header to the end of
  // the file.
  std::vector<std::uint8_t> cover = two_tables.Build();
  for (int t = 0; t < 2; ++t) {
    const std::int64_t at = test::TableHeaderAt(cover, t);
    const auto i = static_cast<std::size_t>(at);
    const std::int64_t size = (cover[i + 10] << 8) | cover[i + 11];  // the record size
    cover = test::PatchedInt32(cover, at + 2, 35);
    cover =
        test::PatchedInt32(cover, at + 6, (static_cast<std::int64_t>(cover.size()) - 35) / size);
  }
  return {{"every_type.kvq", good},
          {"tables_cover_the_file.kvq", cover},
          {"two_tables.kvq", two_tables.Build()},
          {"no_tables.kvq", no_tables.Build()},
          {"one_field.kvq", test::Patched(good, h + 12, {0, 1})},
          {"nameless_field.kvq", test::Patched(good, name_of(1) + 2, {0})},
          {"two_ids.kvq", test::PatchedInt32(good, field(1) + 6, name_of(0))},
          {"string_of_size_0.kvq", test::Patched(good, field(1) + 2, {0, 0})},
          {"record_below_id.kvq", test::Patched(good, h + 10, {0, 2})},
          {"column_past_record.kvq", test::Patched(good, field(5) + 4, {0x7F, 0})},
          {"field_name_in_file_header.kvq", name_in_header},
          {"records_of_0_bytes.kvq", empty_records},
          {"table_list_past_end.kvq", test::Patched(good, list + 2, {0x7F, 0xFF})},
          {"table_list_negative.kvq", test::Patched(good, list + 2, {0x80, 0x05})}};
}

TEST(FuzzSeeds, CommittedSeedsAreWhatTheWriterMakes) {
  test::ExpectCommittedSeeds("packed_file", StoreSeeds());
}

}  // namespace
}  // namespace kv
