// The seed corpora of the fuzz targets are written by our own writers. A
// seed test hands its seeds here: each must be what the committed file in
// fuzz/corpus/<corpus>/ holds; with KVPLAY_WRITE_FUZZ_SEEDS=1 the files are
// written afresh first.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace kv::test {

using FuzzSeeds = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;

inline void ExpectCommittedSeeds(const std::string& corpus, const FuzzSeeds& seeds) {
  const std::filesystem::path dir =
      std::filesystem::path(KVPLAY_SOURCE_DIR) / "fuzz" / "corpus" / corpus;
  const bool write = std::getenv("KVPLAY_WRITE_FUZZ_SEEDS") != nullptr;
  for (const auto& [name, bytes] : seeds) {
    ASSERT_FALSE(bytes.empty()) << name;
    if (write) {
      std::filesystem::create_directories(dir);
      std::ofstream(dir / name, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()));
    }
    std::ifstream in(dir / name, std::ios::binary);
    ASSERT_TRUE(in) << (dir / name);
    const std::vector<std::uint8_t> stored((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    EXPECT_EQ(stored, bytes) << corpus << "/" << name
                             << ": run with KVPLAY_WRITE_FUZZ_SEEDS=1 to refresh";
  }
}

}  // namespace kv::test
