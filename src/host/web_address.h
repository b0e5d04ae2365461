// Web addresses of projects as the control fetches them: the parts of an
// http or https address, percent-decoding, the escapes an address needs
// before it is handed to the transfer, and the folder of the download
// cache that an address's files land in.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kv {

// An http or https address taken apart.
struct WebAddress {
  std::string scheme;     // "http" or "https", in small letters
  std::string host;       // in small letters, with ":port" when the address gives one
  std::string path;       // from the "/" after the host up to the query, as written
  std::string folder;     // the address up to its path's last "/", without query and fragment
  std::string file_name;  // the path's last part, percent-decoded once
  std::string fetch_url;  // the address without its fragment: what is downloaded
};

// The parts of an address that begins "http://" or "https://" (in any letter
// case) and names a host; nullopt for anything else.
std::optional<WebAddress> ParseWebAddress(std::string_view address);

// Each "%" followed by two hex digits becomes the byte they give; anything
// else is kept. One pass: "%2520" becomes "%20".
std::string DecodePercent(std::string_view text);

// What a text handed to the transfer is, for the escapes it takes.
enum class AddressPart {
  kAddress,   // an address as given, or a folder address: query, fragment and escapes kept
  kFileName,  // a file's name joined to a folder address: every character names the file
};

// The text as the transfer takes it: a blank, a control character and each
// byte outside ASCII become "%" and two hex digits; in a file name so do
// "#", "?" and a "%" not followed by two hex digits. A "%" followed by two
// hex digits is an escape already made and stays. Only what is handed to
// the transfer is escaped: cache names and what is shown keep the text.
std::string EscapeForTransfer(std::string_view text, AddressPart part);

// The folder of the download cache for an address, under cache_root (the
// cache's folder with its trailing separator, os::CacheFolder; empty for
// the relative folder): the origin (scheme, host and port) + "\" + each
// part of the address's folder, percent-decoded, each made one safe file
// name, with "\" after each. Dot parts are resolved as a server resolves
// them, so nothing climbs out of the origin's folder, and two origins or
// two folders never share a cache folder.
std::string CacheFolderOf(const WebAddress& address, const std::string& cache_root);

// The local file of the address's project in the cache: its cache folder
// and its decoded file name made one safe file name (empty when the address
// names no file).
std::string CachePathOf(const WebAddress& address, const std::string& cache_root);

}  // namespace kv
