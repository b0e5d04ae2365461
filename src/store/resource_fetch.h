// Fetching a pack or a media file from the project's source folder into
// its local folder. The resources object asks a fetcher; the download
// dialog of the host implements it for web sources, and LocalFolderFetcher
// copies from a folder of this machine.
#pragma once

#include <string>

namespace kv {

struct FetchRequest {
  std::string caption;        // "Downloading " + kind + " ..."
  std::string source_folder;  // the project's source folder (URL or path)
  std::string subfolder;      // "", "wav/" or "avi/"
  std::string file_name;      // "12.kvp", "7.wav"
  std::string local_folder;   // where the file goes (+ subfolder)
  int file_type = 0;          // 0 pack, 3 sound, 4 video
};

class ResourceFetcher {
 public:
  virtual ~ResourceFetcher() = default;
  // Fetches source folder + subfolder + file name into local folder +
  // subfolder + file name, creating the folder; true on success.
  virtual bool Fetch(const FetchRequest& request) = 0;
};

// Copies from a local folder: the given origin folder when one is given
// (it stands for the source folder), else the source folder itself when it
// is a path or a "file:" address. The file lands whole or not at all.
class LocalFolderFetcher : public ResourceFetcher {
 public:
  explicit LocalFolderFetcher(std::string origin = {}) : origin_(std::move(origin)) {}
  bool Fetch(const FetchRequest& request) override;

  // The folder a source folder names on this machine; empty for a web address.
  static std::string LocalFolderOf(const std::string& source_folder);

 private:
  std::string origin_;
};

}  // namespace kv
