// The download cache: where the files a project fetches from the web are
// kept, and the one place that makes, checks, writes into and removes from
// its folders.
//
// The cache is kept under its base folder: the temporary folder when TEMP
// or TMPDIR names one, else the user's own cache folder. A temporary folder
// may be shared by every user of the machine, and another user may make the
// cache's folders there first and put links in them, to have this user's
// files written over or removed. So every folder below the base is used
// only when it is a folder (not a link) of this user's own that nobody else
// may write in, and the folders made are made for this user alone (0700).
// Walks go from the base folder by folder through open folders and follow
// no link, so the folder that was checked is the folder written into; only
// regular files are written and removed. A folder outside the base is no
// folder of the cache and is used as it is named.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kv::os {

class CacheFolder {
 public:
  // The base folder, with its trailing separator: TempFolder() when TEMP
  // or TMPDIR names the temporary folder; else the user's cache folder
  // ($XDG_CACHE_HOME when absolute, else the home folder's ".cache"); the
  // temporary folder when no home folder is known.
  static std::string Base();
  // The cache's own folder: Base() + "kvplay" + separator.
  static std::string Root();

  // An open folder, closed with the object; not valid when it did not open.
  class Handle {
   public:
    Handle() = default;
    explicit Handle(int fd) : fd_(fd) {}
    Handle(Handle&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Handle& operator=(Handle&& other) noexcept;
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle();
    bool valid() const { return fd_ >= 0; }
    int fd() const { return fd_; }

   private:
    int fd_ = -1;
  };

  // Opens the folder (stored form). Below Base() each level is entered from
  // the one above, made when missing and make is set, and checked (see
  // above); Base() itself is made when missing and opened as named. Not
  // valid on failure: then problem (when given) names the folder and says
  // why ("/tmp/kvplay: it belongs to another user (uid 65534)"), and stays
  // empty when the folder is only missing and make is not set.
  static Handle Open(std::string_view folder, bool make, std::string* problem = nullptr);

  // Creates a new regular file for this user alone in the open folder, its
  // name prefix + six characters of its own, never through a link. Answers
  // its descriptor and sets name; -1 when it cannot be made.
  static int CreateFile(const Handle& folder, std::string_view prefix, std::string& name);
  // Renames the file from over the file to, both in the open folder; false
  // when anything but a regular file stands at to.
  static bool Replace(const Handle& folder, const std::string& from, const std::string& to);
  // Removes the regular file at path (stored form) when its folder opens as
  // Open opens it (nothing made); a link or anything else there is left.
  static bool RemoveFile(std::string_view path);

  // The folder of one run's downloads: relative (stored form, its parts
  // made safe already) under Root(), made or checked with each of the
  // subfolders that already stands in it. When any fails the check, a
  // folder of this run's own stands in for the root: made in Base() for
  // this user alone, and removed with all it holds when the object goes, so
  // its downloads are fetched again next time.
  CacheFolder(std::string_view relative, const std::vector<std::string>& subfolders);
  ~CacheFolder();
  CacheFolder(const CacheFolder&) = delete;
  CacheFolder& operator=(const CacheFolder&) = delete;

  // The folder to download into (stored form, with its trailing
  // separator): Top() + relative; empty when no folder could be had.
  const std::string& Path() const { return path_; }
  // Root(), or this run's own folder when it stands in for it.
  const std::string& Top() const { return top_; }
  // Why the cache's folder was not used and where this run's downloads go
  // instead, for the user; empty when it was used.
  const std::string& Problem() const { return problem_; }

 private:
  std::string path_;
  std::string top_;
  std::string problem_;
  std::string private_folder_;  // native, without its trailing "/"; empty when none
};

}  // namespace kv::os
