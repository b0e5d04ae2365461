// The seed corpus of the packed-file fuzz target is written by our own
// writer. This test checks that the committed seeds are what the writer
// makes today; with KVPLAY_WRITE_FUZZ_SEEDS=1 it writes them afresh.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "store/field_record.h"
#include "support/project_builder.h"

namespace kv {
namespace {

using test::Column;
using test::Row;

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> Seeds() {
  test::ProjectBuilder every_type;
  every_type.AddTable("data10",
                      {Column("ID", kFieldAutoInc), Column("Name", kFieldString, 8), Column("PageID", kFieldInteger),
                       Column("Layer", kFieldSmallInt), Column("On", kFieldBoolean), Column("Text", kFieldMemo)},
                      {Row{1, "one", 5, -1, true, "memo"}, Row{2, "two", 5, 3, false, ""}, Row{9, "nine", 6, 0, true, "m"}});
  test::ProjectBuilder two_tables;
  two_tables.AddTable("project", {Column("ID", kFieldAutoInc), Column("Name", kFieldMemo)}, {Row{1, "p"}})
      .AddTable("empty", {Column("ID", kFieldAutoInc)}, {});
  test::ProjectBuilder no_tables;
  return {{"every_type.kvq", every_type.Build()}, {"two_tables.kvq", two_tables.Build()},
          {"no_tables.kvq", no_tables.Build()}};
}

TEST(FuzzSeeds, CommittedSeedsAreWhatTheWriterMakes) {
  const std::filesystem::path dir =
      std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "fuzz" / "corpus" / "packed_file";
  const bool write = std::getenv("KVPLAY_WRITE_FUZZ_SEEDS") != nullptr;
  for (const auto& [name, bytes] : Seeds()) {
    ASSERT_FALSE(bytes.empty()) << name;
    if (write) {
      std::filesystem::create_directories(dir);
      std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                        static_cast<std::streamsize>(bytes.size()));
    }
    std::ifstream in(dir / name, std::ios::binary);
    ASSERT_TRUE(in) << (dir / name);
    const std::vector<std::uint8_t> stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(stored, bytes) << name << ": run with KVPLAY_WRITE_FUZZ_SEEDS=1 to refresh";
  }
}

}  // namespace
}  // namespace kv
