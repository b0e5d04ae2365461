/*
 * File-system helpers over stored-form paths, each converting with NativePath and then using
 * std::filesystem or POSIX calls. The filesystem calls take an error_code, so failures show up as
 * false, empty or nullopt, never as exceptions. Writes go through ReplaceNativeFile, which writes
 * a temporary file beside the target and renames it over it, so the target holds either its old
 * bytes or all the new ones. The functions named Problem or Failure give a reason for the user,
 * empty when none is found.
 */
#include "platform/os/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/os/native_path.h"

namespace kv::os {
namespace fs = std::filesystem;

bool FileExists(std::string_view path) {
  std::error_code ec;
  // is_regular_file follows links, so a link to a regular file counts as one.
  return fs::is_regular_file(fs::path(NativePath(path)), ec);
}

std::optional<FileStamp> StampOfFile(std::string_view path) {
  struct stat info {};
  if (::stat(NativePath(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  const auto ns = [](const timespec& t) {
    // Seconds and nanoseconds become one count: 2 s and 5 ns give 2000000005.
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + static_cast<std::int64_t>(t.tv_nsec);
  };
  FileStamp stamp;
  stamp.size = static_cast<std::uint64_t>(info.st_size);
  stamp.modified_ns = ns(info.st_mtim);
  stamp.changed_ns = ns(info.st_ctim);
  stamp.device = static_cast<std::uint64_t>(info.st_dev);
  stamp.inode = static_cast<std::uint64_t>(info.st_ino);
  return stamp;
}

std::string NotARegularFile(std::string_view path) {
  const fs::path native(NativePath(path));
  std::error_code ec;
  const fs::file_status status = fs::status(native, ec);
  if (!ec && fs::is_regular_file(status)) return {};
  if (!ec && fs::exists(status))
    return fs::is_directory(status) ? "a folder, not a file"
                                    : "not a regular file (a pipe, socket or device)";
  // Nothing is found through the path: a symbolic link there leads nowhere.
  std::error_code link_ec;
  // Only a link explains why nothing was found; a plainly missing path gets no reason here.
  if (!fs::is_symlink(fs::symlink_status(native, link_ec))) return {};
  // status fails with ELOOP when links lead round in a cycle.
  return ec.value() == ELOOP ? "a symbolic link in a loop (it leads back to itself)"
                             : "a symbolic link to nothing (what it names is not there)";
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(std::string_view path,
                                                       std::uint64_t max_bytes) {
  const std::string native = NativePath(path);
  std::error_code ec;
  if (!fs::is_regular_file(native, ec)) return std::nullopt;
  const std::uintmax_t size = fs::file_size(native, ec);
  // The size is checked before any memory is asked for.
  if (ec || size > max_bytes) return std::nullopt;
  std::ifstream in(native, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  // For an empty file no read is made; a file that shrank after file_size makes the read fail, and
  // nullopt is returned.
  if (size > 0 &&
      !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
    return std::nullopt;
  return bytes;
}

bool MakeFolders(std::string_view folder) { return MakeFoldersProblem(folder).empty(); }

std::string MakeFoldersProblem(std::string_view folder) {
  const std::string native = NativePath(folder);
  if (native.empty()) return {};
  std::error_code ec;
  // The result of create_directories is not what counts; success means a folder stands there
  // afterwards, so a folder that already exists succeeds.
  fs::create_directories(native, ec);
  std::error_code look;
  if (fs::is_directory(native, look)) return {};
  if (ec) return ec.message();
  return look ? look.message() : "not a folder";
}

bool ReplaceFile(std::string_view path, const void* data, std::size_t size, bool make_folder) {
  const fs::path target(NativePath(path));
  // A path ending in a separator has no file name to write.
  if (target.filename().empty()) return false;
  const fs::path folder = target.parent_path();
  if (make_folder && !folder.empty() && !MakeFolders(folder.string())) return false;
  return ReplaceNativeFile(target.string(), data, size, true);
}

bool ReplaceNativeFile(const std::string& native_path, const void* data, std::size_t size,
                       bool sync) {
  const fs::path target(native_path);
  if (target.filename().empty()) return false;
  const fs::path folder = target.parent_path();
  // The temporary file is made in the target's own folder, so the rename stays within one file
  // system.
  std::string temp = (folder / (target.filename().string() + ".XXXXXX")).string();
  const int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  const auto* bytes = static_cast<const char*>(data);
  std::size_t done = 0;
  bool ok = true;
  while (ok && done < size) {
    const ssize_t n = write(fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    // A write that returns 0 ends the loop as a failure instead of repeating forever.
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  // With sync set, the data reaches the disk before the rename points the name at it.
  ok = ok && (!sync || fsync(fd) == 0);
  // close always runs, and its error counts as a failure too.
  ok = (close(fd) == 0) && ok;
  // mkstemp makes the file private; give it the usual permissions.
  if (ok) ok = chmod(temp.c_str(), 0644) == 0;
  if (ok) ok = rename(temp.c_str(), target.c_str()) == 0;
  // On any failure the temporary file is removed and the target is left as it was.
  if (!ok) unlink(temp.c_str());
  return ok;
}

bool RemoveFile(std::string_view path) {
  std::error_code ec;
  const fs::path native(NativePath(path));
  if (!fs::is_regular_file(native, ec)) return false;
  return fs::remove(native, ec) && !ec;
}

bool FolderExists(std::string_view folder) {
  std::error_code ec;
  return fs::is_directory(fs::path(NativePath(folder)), ec);
}

std::vector<std::string> ListFolders(std::string_view folder) {
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(fs::path(NativePath(folder)), ec);
  // increment(ec) sets ec on an error, which ends the loop with the names found so far.
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code type_ec;
    // Names beginning with "." are skipped; is_directory follows links, so a link to a folder is
    // listed.
    if (!name.empty() && name[0] != '.' && it->is_directory(type_ec)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string ProgramFile() {
  std::error_code ec;
  // /proc/self/exe is a link to the running program; the result is empty when it cannot be read.
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : self.string();
}

bool CopyFileReplacing(std::string_view from, std::string_view to) {
  const auto bytes = ReadWholeFile(from);
  if (!bytes) return false;
  return ReplaceFile(to, bytes->data(), bytes->size(), true);
}

std::string OpenProblem(std::string_view path) {
  const std::string native = NativePath(path);
  const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  // The message is that of the errno set by the failed open.
  if (fd < 0) return std::generic_category().message(errno);
  ::close(fd);
  return {};
}

std::string ReadProblem(std::string_view path) {
  if (std::string problem = OpenProblem(path); !problem.empty()) return problem;
  return NotARegularFile(path);
}

std::string WriteProblem(std::string_view path) {
  const fs::path folder = fs::path(NativePath(path)).parent_path();
  // "/." is looked up through the folder: a file there is "Not a directory".
  const std::string through = (folder.empty() ? std::string(".") : folder.string()) + "/.";
  // Making an entry needs both write and search permission on the folder.
  if (::access(through.c_str(), W_OK | X_OK) != 0) return std::generic_category().message(errno);
  return {};
}

std::string WriteFailure(int error) {
  // Without an errno there is no specific reason, so a general one is given.
  return error != 0 ? std::generic_category().message(error) : "cannot be written";
}

}  // namespace kv::os
