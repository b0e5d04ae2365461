/*
 * Takes http and https addresses apart and maps them to download-cache paths. ParseWebAddress
 * splits an address into scheme, host, path, folder and decoded file name. CacheFolderOf and
 * CachePathOf build cache paths from those parts, with PathParts resolving dot segments after
 * percent-decoding each part. DecodePercent and EscapeForTransfer both use IsEscapeAt, so the same
 * "%" plus two hex digits that one decodes is the escape the other leaves alone.
 */
#include "host/web_address.h"

#include <vector>

#include "platform/os/native_path.h"
#include "store/text.h"

namespace kv {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A "%" at i followed by two hex digits.
bool IsEscapeAt(std::string_view text, std::size_t i) {
  // Both digits must lie inside the text before they are read, so a "%4" at the very end stays
  // literal.
  return text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
         HexValue(text[i + 2]) >= 0;
}

// The parts of a path between "/", with "." dropped and ".." taking the part
// before it away (never above the first).
std::vector<std::string> PathParts(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t at = 0;
  // Using <= lets the part after the last "/" be read; empty parts from leading or doubled "/" are
  // dropped. Decoding comes before the dot test, so "%2E%2E" also climbs. Example: "/a/./b/../c"
  // gives a, c.
  while (at <= path.size()) {
    const std::size_t end = std::min(path.find('/', at), path.size());
    const std::string part = DecodePercent(path.substr(at, end - at));
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = end + 1;
  }
  return parts;
}

}  // namespace

std::string DecodePercent(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsEscapeAt(text, i)) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string EscapeForTransfer(std::string_view text, AddressPart part) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    bool escape = c <= 0x20 || c >= 0x7F;
    if (part == AddressPart::kFileName && !escape)
      escape = c == '#' || c == '?' || (c == '%' && !IsEscapeAt(text, i));
    if (escape) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::optional<WebAddress> ParseWebAddress(std::string_view address) {
  WebAddress web;
  std::size_t rest = 0;
  if (StartsWithNoCase(address, "http://")) {
    web.scheme = "http";
    rest = 7;
  } else if (StartsWithNoCase(address, "https://")) {
    web.scheme = "https";
    rest = 8;
  } else {
    return std::nullopt;
  }
  // The fragment is cut first, so a "?" inside the fragment does not start a query.
  const std::string_view no_fragment = address.substr(0, address.find('#'));
  const std::string_view no_query = no_fragment.substr(0, no_fragment.find('?'));
  const std::size_t path_at = std::min(no_query.find('/', rest), no_query.size());
  web.host = ToLower(no_query.substr(rest, path_at - rest));
  // A host with user information ("user@host") keeps only the host.
  if (const std::size_t at = web.host.rfind('@'); at != std::string::npos)
    web.host.erase(0, at + 1);
  if (web.host.empty()) return std::nullopt;
  web.path = std::string(no_query.substr(path_at));
  const std::size_t last = no_query.rfind('/');
  const std::size_t folder_end = last != std::string_view::npos && last >= path_at ? last + 1 : 0;
  web.folder =
      folder_end > 0 ? std::string(no_query.substr(0, folder_end)) : std::string(no_query) + "/";
  web.file_name = folder_end > 0 ? DecodePercent(no_query.substr(folder_end)) : std::string();
  web.fetch_url = std::string(no_fragment);
  return web;
}

std::string CacheFolderOf(const WebAddress& address, const std::string& cache_root) {
  // Scheme and host are joined with "_" into one escaped name. The path's last part, its file, is
  // cut off before the folder parts are resolved.
  std::string folder = cache_root + os::EscapeFileName(address.scheme + "_" + address.host) + "\\";
  const std::size_t file_at = address.path.rfind('/');
  const std::string_view folder_path =
      std::string_view(address.path).substr(0, file_at == std::string::npos ? 0 : file_at);
  for (const std::string& part : PathParts(folder_path)) folder += os::EscapeFileName(part) + "\\";
  return folder;
}

std::string CachePathOf(const WebAddress& address, const std::string& cache_root) {
  if (address.file_name.empty()) return {};
  return CacheFolderOf(address, cache_root) + os::EscapeFileName(address.file_name);
}

}  // namespace kv
