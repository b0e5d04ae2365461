/*
 * Reads a regular file at any offset through one read-only descriptor, using pread, which takes
 * the offset with each call. Because of that, ReadAt moves no file position and can be const. Open
 * checks the path with stat before opening and the descriptor with fstat after. Close resets every
 * field, and a move hands the descriptor over, leaving the source closed.
 */
#include "platform/os/file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "platform/os/native_path.h"

namespace kv::os {

FileReader::~FileReader() { Close(); }

FileReader::FileReader(FileReader&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      size_(std::exchange(other.size_, 0)),
      bytes_read_(std::exchange(other.bytes_read_, 0)) {}

FileReader& FileReader::operator=(FileReader&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    size_ = std::exchange(other.size_, 0);
    bytes_read_ = std::exchange(other.bytes_read_, 0);
  }
  return *this;
}

void FileReader::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = 0;
  bytes_read_ = 0;
}

bool FileReader::Open(std::string_view path) {
  Close();
  const std::string native = NativePath(path);
  // Looked at before it is opened: a device or a pipe is left alone.
  struct stat info {};
  if (::stat(native.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  // O_NONBLOCK keeps a fifo put at the path between the stat and the open from blocking it.
  const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  // What was opened is what counts (the path may have changed meanwhile).
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  size_ = static_cast<std::int64_t>(info.st_size);
  return true;
}

bool FileReader::ReadAt(std::int64_t offset, std::size_t length, std::uint8_t* into) const {
  if (fd_ < 0 || offset < 0) return false;
  std::size_t done = 0;
  while (done < length) {
    const ssize_t got = ::pread(fd_, into + done, length - done,
                                static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
    if (got < 0 && errno == EINTR) continue;
    // A return of 0 means the file ended before length bytes; the bytes read until then stay in
    // into.
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
    // Bytes are counted as they arrive, even when a later read in the same call fails.
    bytes_read_ += static_cast<std::uint64_t>(got);
  }
  return true;
}

}  // namespace kv::os
