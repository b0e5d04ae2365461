// Fuzzes the reading of web addresses: whatever the address, its cache
// folder and file stay inside the download cache, with no part that climbs
// ("." or "..") and no control character.
#include "host/web_address.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/os/native_path.h"

namespace {

constexpr std::string_view kRoot = "/tmp/t\\kvplay\\";

void CheckInsideTheCache(const std::string& stored) {
  if (stored.rfind(kRoot, 0) != 0) std::abort();
  const std::string native = kv::os::NativePath(stored.substr(kRoot.size()));
  std::size_t at = 0;
  while (at <= native.size()) {
    const std::size_t end = std::min(native.find('/', at), native.size());
    const std::string_view part = std::string_view(native).substr(at, end - at);
    if (part == "." || part == "..") std::abort();
    at = end + 1;
  }
  for (char c : stored)
    if (static_cast<unsigned char>(c) < 0x20) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string address(reinterpret_cast<const char*>(data), size);
  if (kv::DecodePercent(address).size() > address.size()) std::abort();
  const auto web = kv::ParseWebAddress(address);
  if (!web) return 0;
  if (web->host.empty() || web->folder.empty() || web->folder.back() != '/') std::abort();
  CheckInsideTheCache(kv::CacheFolderOf(*web, std::string(kRoot)));
  const std::string path = kv::CachePathOf(*web, std::string(kRoot));
  if (!path.empty()) CheckInsideTheCache(path);
  return 0;
}
