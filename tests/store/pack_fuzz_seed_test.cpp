// The seed corpus of the resource-pack fuzz target is written by our own
// pack builder. This test checks that the committed seeds are what the
// builder makes today; with KVPLAY_WRITE_FUZZ_SEEDS=1 it writes them afresh.
#include <gtest/gtest.h>

#include "support/fuzz_seeds.h"
#include "support/pack_builder.h"

namespace kv {
namespace {

using test::PackBuilder;

test::FuzzSeeds PackSeeds() {
  return {
      {"media_and_files.kvp", PackBuilder()
                                  .Version(3)
                                  .AddMedia(5, 3)
                                  .AddMedia(6, 4)
                                  .AddFile("12.bmp", {'B', 'M', 0, 0})
                                  .AddFile("2.kfm", {1, 2, 3})
                                  .Build()},
      {"empty.kvp", PackBuilder().Build()},
      {"bad_entry.kvp", PackBuilder()
                            .AddFile("1.txt", {'a'})
                            .AddFile("2.txt", {'b'})
                            .EntryOverride(0, 4000, 9)
                            .Build()},
  };
}

TEST(PackFuzzSeeds, CommittedSeedsAreWhatTheBuilderMakes) {
  test::ExpectCommittedSeeds("resource_pack", PackSeeds());
}

}  // namespace
}  // namespace kv
