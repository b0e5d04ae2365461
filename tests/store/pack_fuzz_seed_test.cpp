// The seed corpus of the resource-pack fuzz target is written by our own
// pack builder. This test checks that the committed seeds are what the
// builder makes today; with KVPLAY_WRITE_FUZZ_SEEDS=1 it writes them afresh.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/pack_builder.h"

namespace kv {
namespace {

using test::PackBuilder;

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> Seeds() {
  return {
      {"media_and_files.kvp",
       PackBuilder().Version(3).AddMedia(5, 3).AddMedia(6, 4).AddFile("12.bmp", {'B', 'M', 0, 0}).AddFile(
           "2.kfm", {1, 2, 3}).Build()},
      {"empty.kvp", PackBuilder().Build()},
      {"bad_entry.kvp", PackBuilder().AddFile("1.txt", {'a'}).AddFile("2.txt", {'b'}).EntryOverride(0, 4000, 9).Build()},
  };
}

TEST(PackFuzzSeeds, CommittedSeedsAreWhatTheBuilderMakes) {
  const std::filesystem::path dir = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() /
                                    "fuzz" / "corpus" / "resource_pack";
  const bool write = std::getenv("KVPLAY_WRITE_FUZZ_SEEDS") != nullptr;
  for (const auto& [name, bytes] : Seeds()) {
    if (write) {
      std::filesystem::create_directories(dir);
      std::ofstream(dir / name, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::ifstream in(dir / name, std::ios::binary);
    ASSERT_TRUE(in) << (dir / name);
    const std::vector<std::uint8_t> stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(stored, bytes) << name << ": run with KVPLAY_WRITE_FUZZ_SEEDS=1 to refresh";
  }
}

}  // namespace
}  // namespace kv
