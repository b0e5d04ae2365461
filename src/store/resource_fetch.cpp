/*
 * Copies a requested pack or media file from a folder of this machine: the fetcher's origin when
 * one is set, else the folder that the request's source folder names. Both ends are joined with
 * subfolder + file name through os::JoinConfined, and a join that gives nothing fails the fetch
 * before anything is copied.
 */
#include "store/resource_fetch.h"

#include <cctype>

#include "platform/os/file_system.h"
#include "platform/os/native_path.h"
#include "store/paths.h"

namespace kv {

std::string LocalFolderFetcher::LocalFolderOf(const std::string& source_folder) {
  std::string lower;
  for (char c : source_folder.substr(0, 5))
    lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Only the first five characters are lowered, so "FILE:" and "File:" count as well; a shorter
  // source folder simply fails the match.
  if (lower == "file:") {
    std::string rest = source_folder.substr(5);
    // file:///home/a/ and file://home/a/ both name /home/a/.
    while (rest.size() >= 2 && (rest[0] == '/' || rest[0] == '\\') &&
           (rest[1] == '/' || rest[1] == '\\'))
      rest.erase(0, 1);
    return DecodeSpaces(rest);
  }
  if (IsRemoteFolder(source_folder)) return {};
  return source_folder;
}

bool LocalFolderFetcher::Fetch(const FetchRequest& request) {
  // An origin replaces the source folder entirely; without one, a web source has no local folder
  // and the fetch fails.
  const std::string from_folder = origin_.empty() ? LocalFolderOf(request.source_folder) : origin_;
  if (from_folder.empty()) return false;
  const std::string relative = request.subfolder + request.file_name;
  const auto from = os::JoinConfined(from_folder, relative);
  const auto to = os::JoinConfined(request.local_folder, relative);
  if (!from || !to) return false;
  return os::CopyFileReplacing(*from, *to);
}

}  // namespace kv
