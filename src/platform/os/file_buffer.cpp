#include "platform/os/file_buffer.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace kv::os {

namespace {

// From this size on the memory is a mapping of its own in huge pages: the
// first touch of small pages costs more than reading the file.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

FileBuffer::~FileBuffer() { Release(); }

void FileBuffer::Release() {
  if (data_ != nullptr) {
    if (mapped_)
      ::munmap(data_, capacity_);
    else
      std::free(data_);
  }
  data_ = nullptr;
  size_ = capacity_ = 0;
  mapped_ = false;
}

bool FileBuffer::Grow(std::size_t bytes, std::size_t keep) {
  if (bytes <= capacity_) return true;
  std::uint8_t* at = nullptr;
  std::size_t capacity = bytes;
  bool mapped = false;
  if (bytes >= kHugePage) {
    capacity = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* m = ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) return false;
    ::madvise(m, capacity, MADV_HUGEPAGE);  // advice only: small pages serve as well
    at = static_cast<std::uint8_t*>(m);
    mapped = true;
  } else {
    at = static_cast<std::uint8_t*>(std::malloc(capacity));
    if (at == nullptr) return false;
  }
  if (keep > 0) std::memcpy(at, data_, keep);
  Release();
  data_ = at;
  capacity_ = capacity;
  mapped_ = mapped;
  return true;
}

namespace {

// Opens the regular file for reading; -1 when it cannot be opened or is no
// regular file. Not blocking: a fifo found at the path must not wait for a
// writer.
int OpenRegular(const std::string& native_path, std::uint64_t& file_size) {
  const int fd = ::open(native_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat info {};
  // Only a regular file: a folder or a device has no size to trust.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return -1;
  }
  file_size = static_cast<std::uint64_t>(info.st_size);
  return fd;
}

// Reads into out until count bytes are there or the file ends; the bytes
// read, -1 when a read fails.
ssize_t ReadUpTo(int fd, std::uint8_t* out, std::size_t count) {
  std::size_t got = 0;
  while (got < count) {
    const ssize_t n = ::read(fd, out + got, count - got);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    got += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

}  // namespace

bool ReadFileStart(const std::string& native_path, std::size_t count, std::uint8_t* out,
                   std::size_t& got, std::uint64_t& file_size) {
  got = 0;
  const Descriptor fd(OpenRegular(native_path, file_size));
  if (fd.get() < 0) return false;
  const ssize_t n = ReadUpTo(fd.get(), out, count);
  if (n < 0) return false;
  got = static_cast<std::size_t>(n);
  return true;
}

bool FileBuffer::ReadStart(const std::string& native_path, std::uint64_t count,
                           std::uint64_t& file_size) {
  size_ = 0;
  file_size = 0;
  const Descriptor fd(OpenRegular(native_path, file_size));
  if (fd.get() < 0) return false;
  // No more than the file has: a count far past it asks for no memory.
  const auto want = static_cast<std::size_t>(std::min(count, file_size));
  if (!Grow(want, 0)) return false;
  const ssize_t got = ReadUpTo(fd.get(), data_, want);
  if (got < 0) return false;
  size_ = static_cast<std::size_t>(got);
  return true;
}

bool FileBuffer::Read(const std::string& native_path, std::uint64_t max_bytes) {
  size_ = 0;
  std::uint64_t stated = 0;
  const Descriptor fd(OpenRegular(native_path, stated));
  if (fd.get() < 0) return false;
  if (stated > max_bytes) return false;
  // One byte more than the stated size: a read that fills it shows that
  // the file grew, and the buffer grows with it.
  if (!Grow(static_cast<std::size_t>(stated) + 1, 0)) return false;
  std::size_t total = 0;
  while (true) {
    if (total == capacity_) {
      if (total > max_bytes || !Grow(capacity_ * 2, total)) return false;
    }
    const ssize_t got = ReadUpTo(fd.get(), data_ + total, capacity_ - total);
    if (got < 0) return false;
    total += static_cast<std::size_t>(got);
    if (total < capacity_) break;  // the file ended before the buffer did
  }
  if (total > max_bytes) return false;
  size_ = total;
  return true;
}

}  // namespace kv::os
