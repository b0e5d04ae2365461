// Fuzzes the resource-pack reader and extraction from a loaded pack: every
// count, offset and length in the input is outside input.
#include "store/resource_pack.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "store/resource.h"
#include "store/stream.h"
#include "store/utils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kv::TUtils utils;
  const std::span<const std::uint8_t> bytes(data, size);
  const kv::ResourcePack pack(bytes);
  (void)pack.Errors();
  // The index read from only the bytes it reaches over (as a pack file's
  // is read) is the index of the whole pack.
  const auto extent = static_cast<std::size_t>(pack.IndexExtent());
  if (extent > size) __builtin_trap();
  const kv::ResourcePack head(bytes.first(extent), static_cast<std::int64_t>(size));
  if (head.IndexExtent() != pack.IndexExtent() || head.IndexComplete() != pack.IndexComplete() ||
      head.Files().size() != pack.Files().size() || head.Errors() != pack.Errors())
    __builtin_trap();

  kv::TxResource resources(kv::ResourceContext{});
  resources.LoadPackBytes(std::vector<std::uint8_t>(data, data + size));
  for (const kv::PackTableEntry& row : pack.Table()) {
    kv::MemoryStream target;
    const std::string name = std::to_string(row.entry.key) + ".bmp";
    if (resources.ExtractFromPack(name, target) && row.error.empty() &&
        target.Size() > static_cast<std::int64_t>(size))
      __builtin_trap();
  }
  // The first bytes also serve as a file name for the key parser.
  const std::string name(reinterpret_cast<const char*>(data), size < 16 ? size : 16);
  (void)kv::PackKeyOf(name);
  kv::MemoryStream target;
  (void)resources.ExtractFromPack(name, target);
  return 0;
}
