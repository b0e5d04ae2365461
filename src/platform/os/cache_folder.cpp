/*
 * Opens, makes and checks the download cache's folders, and makes, renames and removes files in
 * them. OpenFolder opens a folder outside Base() as named. A folder below Base() is reached from
 * an open descriptor of Base(), one name at a time, through Enter: it makes each level when asked,
 * refuses links and checks the owner and mode with NotTheUsersOwn. FolderFailure carries the path
 * and reason of the level that failed, and Open turns it into the problem text. CreateFile,
 * Replace and RemoveFile act relative to an open Handle, and the CacheFolder constructor falls
 * back to a folder made by mkdtemp, which its destructor removes with RemoveTree.
 */
#include "platform/os/cache_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "platform/os/file_system.h"
#include "platform/os/native_path.h"
#include "platform/os/settings_store.h"
#include "platform/os/temp_folder.h"

namespace kv::os {
namespace {

// O_DIRECTORY makes an open of anything but a folder fail, and O_CLOEXEC keeps the descriptor out
// of programs this process starts.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// Why a folder did not open: which folder, and why, for the user.
struct FolderFailure {
  std::string path;  // native
  std::string why;   // empty when the folder is only missing
};

// The native form of a stored path, without trailing separators ("/" stays).
std::string NativeFolder(std::string_view stored) {
  std::string native = NativePath(stored);
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  return native;
}

std::string Joined(const std::string& folder, std::string_view name) {
  // Without this, the root would give "//name".
  return folder == "/" ? "/" + std::string(name) : folder + "/" + std::string(name);
}

// Makes the folder and those of its parents that are missing, for this
// user alone; what cannot be made is said by the open that follows.
void MakeForUser(const std::string& native) {
  // Each prefix ending before a "/" or at the end is made in turn, so "/home/u/.cache" makes
  // "/home", "/home/u" and then "/home/u/.cache"; starting at 1 skips the empty prefix before the
  // leading "/".
  for (std::size_t at = 1; at <= native.size(); ++at)
    if (at == native.size() || native[at] == '/') mkdir(native.substr(0, at).c_str(), 0700);
}

// Why the open folder is no folder of the cache; empty when it is one.
std::string NotTheUsersOwn(int fd) {
  struct stat info {};
  // fstat looks at the folder that was opened, not at whatever the path names by now.
  if (fstat(fd, &info) != 0) return std::strerror(errno);
  if (!S_ISDIR(info.st_mode)) return "it is not a folder";
  if (info.st_uid != geteuid())
    return "it belongs to another user (uid " + std::to_string(info.st_uid) + ")";
  // Write bits for the group or others would let another user add or replace entries; mkdir with
  // 0700 never sets them, since the umask only removes bits.
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    char mode[8];
    // Only the permission bits are shown, at most four octal digits ("0777", "1777"), which fit in
    // the buffer with the terminating NUL.
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
    return std::string("other users may write in it (mode ") + mode + ")";
  }
  return {};
}

// Enters the folder name of the open folder parent (at path): made first
// when make is set, never through a link, and checked.
CacheFolder::Handle Enter(const CacheFolder::Handle& parent, const std::string& name, bool make,
                          const std::string& path, FolderFailure& failure) {
  failure.path = path;
  // EEXIST is no failure here: what stands at the name is judged by the open and the check below.
  if (make && mkdirat(parent.fd(), name.c_str(), 0700) != 0 && errno != EEXIST) {
    failure.why = std::strerror(errno);
    return {};
  }
  // O_NOFOLLOW makes the open fail on a link, and openat resolves name from the parent already
  // checked, so a change to the path above it cannot redirect the walk.
  CacheFolder::Handle folder(openat(parent.fd(), name.c_str(), kFolderFlags | O_NOFOLLOW));
  if (!folder.valid()) {
    // errno is saved before fstatat can overwrite it.
    const int error = errno;
    struct stat info {};
    // The errno from opening a link says little to a user, so the link is looked at itself and
    // named as such.
    if (fstatat(parent.fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(info.st_mode))
      failure.why = "it is a symbolic link";
    else if (error == ENOTDIR)
      failure.why = "it is not a folder";
    else if (error != ENOENT || make)
      failure.why = std::strerror(error);
    return {};
  }
  failure.why = NotTheUsersOwn(folder.fd());
  if (!failure.why.empty()) return {};
  return folder;
}

CacheFolder::Handle OpenFolder(std::string_view stored, bool make, FolderFailure& failure) {
  const std::string native = NativeFolder(stored.empty() ? std::string_view(".") : stored);
  const std::string base = NativeFolder(CacheFolder::Base());
  // below is the prefix of every folder under the base; for base "/" it stays "/" so that "/x"
  // counts as below it.
  const std::string below = base == "/" ? base : base + "/";
  failure = FolderFailure{native, {}};
  // Comparing against below rather than base keeps "/home/u/.cache2/x" outside a base of
  // "/home/u/.cache".
  if (native != base && !native.starts_with(below)) {
    // No folder of the cache: used as it is named.
    if (make) MakeFolders(native);
    CacheFolder::Handle folder(open(native.c_str(), kFolderFlags));
    // As in Enter, a folder that is merely missing without make gives no reason.
    if (!folder.valid() && (errno != ENOENT || make)) failure.why = std::strerror(errno);
    return folder;
  }
  if (make) MakeForUser(base);
  CacheFolder::Handle at(open(base.c_str(), kFolderFlags));
  if (!at.valid()) {
    failure = FolderFailure{base, errno != ENOENT || make ? std::strerror(errno) : ""};
    return {};
  }
  std::string path = base;
  // With base "/tmp" and native "/tmp/kvplay/a", rest is "kvplay/a"; when native equals base, min
  // makes rest empty and the base itself is returned.
  const std::string_view rest =
      std::string_view(native).substr(std::min(native.size(), below.size()));
  std::size_t from = 0;
  while (from < rest.size()) {
    // The last name has no "/" after it; min turns npos into the end.
    const std::size_t end = std::min(rest.find('/', from), rest.size());
    const std::string name(rest.substr(from, end - from));
    from = end + 1;
    // Names left by "//" or "." would enter the same folder again, so they are skipped.
    if (name.empty() || name == ".") continue;
    path = Joined(path, name);
    // ".." would step out of the folders already checked; path already includes it, so the message
    // names it.
    if (name == "..") {
      failure = FolderFailure{path, "it leads out of the folder above it"};
      return {};
    }
    CacheFolder::Handle next = Enter(at, name, make, path, failure);
    if (!next.valid()) return {};
    // Move assignment closes the parent's descriptor, so only the deepest open folder is held.
    at = std::move(next);
  }
  return at;
}

// Removes the folder name of the open folder parent with all it holds,
// following no link.
void RemoveTree(int parent, const std::string& name) {
  // A link at name is not opened, so nothing outside the tree is entered.
  const int fd = openat(parent, name.c_str(), kFolderFlags | O_NOFOLLOW);
  if (fd >= 0) {
    if (DIR* dir = fdopendir(fd)) {
      // The names are gathered first and removed afterwards, so the folder does not change while
      // readdir is walking it.
      std::vector<std::string> names;
      while (const dirent* entry = readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
          names.emplace_back(entry->d_name);
      for (const std::string& child : names) {
        struct stat info {};
        // A link found inside is unlinked itself and never followed.
        if (fstatat(dirfd(dir), child.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(info.st_mode))
          RemoveTree(dirfd(dir), child);
        else
          unlinkat(dirfd(dir), child.c_str(), 0);
      }
      // closedir also closes fd, which fdopendir took over; close is needed only when fdopendir
      // failed.
      closedir(dir);
    } else {
      close(fd);
    }
  }
  // Runs after the contents are gone; if anything remains, the removal fails and the folder stays.
  unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}

}  // namespace

std::string CacheFolder::Base() {
  if (!TempFolderIsSet()) {
    const std::string user = UserCacheFolder();
    // The separator is added so that Base() ends in one whichever branch supplies it.
    if (!user.empty()) return user + "/";
  }
  return TempFolder();
}

std::string CacheFolder::Root() { return Base() + "kvplay\\"; }

CacheFolder::Handle& CacheFolder::Handle::operator=(Handle&& other) noexcept {
  // Without this guard, a self-move would close its own descriptor and then keep the closed
  // number.
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    // The descriptor changes owner; other is left at -1, so its destructor closes nothing.
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

CacheFolder::Handle::~Handle() {
  if (fd_ >= 0) close(fd_);
}

CacheFolder::Handle CacheFolder::Open(std::string_view folder, bool make, std::string* problem) {
  FolderFailure failure;
  Handle handle = OpenFolder(folder, make, failure);
  if (problem != nullptr)
    *problem = handle.valid() || failure.why.empty() ? "" : failure.path + ": " + failure.why;
  return handle;
}

int CacheFolder::CreateFile(const Handle& folder, std::string_view prefix, std::string& name) {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = prefix;
    // sizeof counts the terminating NUL, so 62 letters remain to choose from.
    for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    // O_EXCL with O_CREAT fails with EEXIST when anything, including a link, already has the name,
    // so an existing file is never opened.
    const int fd = openat(folder.fd(), name.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    // Only a name already taken is retried, up to 100 times; any other error ends the attempts at
    // once.
    if (errno != EEXIST) break;
  }
  name.clear();
  return -1;
}

bool CacheFolder::Replace(const Handle& folder, const std::string& from, const std::string& to) {
  struct stat info {};
  // A missing target passes, and renameat then creates it; a folder or link standing at to is
  // refused.
  if (fstatat(folder.fd(), to.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(info.st_mode))
    return false;
  // Both names are resolved from the same open folder, and the rename replaces the target in one
  // step.
  return renameat(folder.fd(), from.c_str(), folder.fd(), to.c_str()) == 0;
}

bool CacheFolder::RemoveFile(std::string_view path) {
  const std::string native = NativePath(path);
  const std::size_t slash = native.rfind('/');
  const std::string name = slash == std::string::npos ? native : native.substr(slash + 1);
  // A path ending in "/" names a folder, not a file, so nothing is removed.
  if (name.empty()) return false;
  // slash + 1 keeps the separator, so "/x" opens folder "/" instead of an empty path.
  const Handle folder = Open(slash == std::string::npos ? "." : native.substr(0, slash + 1), false);
  struct stat info {};
  return folder.valid() && fstatat(folder.fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISREG(info.st_mode) && unlinkat(folder.fd(), name.c_str(), 0) == 0;
}

CacheFolder::CacheFolder(std::string_view relative, const std::vector<std::string>& subfolders) {
  FolderFailure failure;
  // The folder under top, and each of the subfolders that stands in it.
  const auto usable = [&](const std::string& top) {
    const std::string folder = top + std::string(relative);
    if (!OpenFolder(folder, true, failure).valid()) return false;
    for (const std::string& subfolder : subfolders)
      if (!OpenFolder(folder + subfolder, false, failure).valid() && !failure.why.empty())
        return false;
    path_ = folder;
    top_ = top;
    return true;
  };
  if (usable(Root())) return;

  // failure holds the folder and reason from the last OpenFolder that failed under Root().
  problem_ = failure.path + ": not used for downloads: " + failure.why + "; ";
  const std::string base = NativeFolder(Base());
  MakeForUser(base);
  // mkdtemp replaces the XXXXXX with characters of its own and makes the folder for this user
  // alone.
  std::string made = Joined(base, "kvplay-XXXXXX");
  if (mkdtemp(made.data()) == nullptr) {
    problem_ += "no folder of this run's own can be made in " + base + ": " + std::strerror(errno);
    return;
  }
  // Set before the check, so the destructor removes the folder even when it turns out unusable.
  private_folder_ = made;
  if (!usable(made + "/")) {
    problem_ += "nor in " + failure.path + ": " + failure.why;
    return;
  }
  problem_ += "this run keeps its downloads in " + made + " and removes them when it ends";
}

CacheFolder::~CacheFolder() {
  if (private_folder_.empty()) return;
  const std::size_t slash = private_folder_.rfind('/');
  // A made folder of "/kvplay-ab12cd" has its slash at 0, and its parent is "/".
  const std::string parent = slash == 0 ? "/" : private_folder_.substr(0, slash);
  const Handle base(open(parent.c_str(), kFolderFlags));
  // The tree is removed relative to its parent's descriptor, so a link put in place of the
  // folder's name is not followed.
  if (base.valid()) RemoveTree(base.fd(), private_folder_.substr(slash + 1));
}

}  // namespace kv::os
