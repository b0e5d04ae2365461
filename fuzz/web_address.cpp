// Fuzzes the reading of web addresses: whatever the address, its cache
// folder and file stay inside the download cache, with no part that climbs
// ("." or "..") and no control character; what the transfer is handed of
// it, as an address or as a file name, holds no blank, control character or
// byte outside ASCII and decodes to what the text decodes to.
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

void CheckEscaped(const std::string& text, kv::AddressPart part) {
  const std::string sent = kv::EscapeForTransfer(text, part);
  for (char c : sent)
    if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F)
      std::abort();
  if (kv::DecodePercent(sent) != kv::DecodePercent(text)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string address(reinterpret_cast<const char*>(data), size);
  if (kv::DecodePercent(address).size() > address.size()) std::abort();
  CheckEscaped(address, kv::AddressPart::kAddress);
  CheckEscaped(address, kv::AddressPart::kFileName);
  const auto web = kv::ParseWebAddress(address);
  if (!web) return 0;
  if (web->host.empty() || web->folder.empty() || web->folder.back() != '/') std::abort();
  CheckInsideTheCache(kv::CacheFolderOf(*web, std::string(kRoot)));
  const std::string path = kv::CachePathOf(*web, std::string(kRoot));
  if (!path.empty()) CheckInsideTheCache(path);
  return 0;
}
