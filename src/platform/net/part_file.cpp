#include "platform/net/part_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace kv::net {

PartFile::PartFile(const std::string& target) {
  // The target's folder is opened (and, in the download cache, checked)
  // once: the part is made in it and renamed in it, whatever is done to
  // the path meanwhile.
  const std::size_t slash = target.rfind('/');
  name_ = slash == std::string::npos ? target : target.substr(slash + 1);
  folder_ = os::CacheFolder::Open(slash == std::string::npos ? "." : target.substr(0, slash + 1),
                                  false, &problem_);
  if (!folder_.valid()) {
    if (problem_.empty()) problem_ = std::strerror(ENOENT);
    return;
  }
  fd_ = os::CacheFolder::CreateFile(folder_, name_ + ".part-", part_);
  if (fd_ < 0) problem_ = std::strerror(errno);
}

PartFile::~PartFile() {
  {
    // A part that is not kept is removed: what is still queued is not written.
    std::lock_guard<std::mutex> lock(mutex_);
    if (!kept_) failed_ = true;
  }
  StopWriter();
  if (fd_ >= 0) close(fd_);
  if (!kept_ && !part_.empty()) unlinkat(folder_.fd(), part_.c_str(), 0);
}

bool PartFile::Write(const char* data, std::size_t n) {
  while (n > 0) {
    if (filling_.capacity() < kBufferBytes) filling_.reserve(kBufferBytes);
    const std::size_t piece = std::min(n, kBufferBytes - filling_.size());
    filling_.insert(filling_.end(), data, data + piece);
    data += piece;
    n -= piece;
    if (filling_.size() == kBufferBytes && !Submit()) return false;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  return !failed_;
}

bool PartFile::Submit() {
  if (!writer_.joinable() && (no_writer_ || !StartWriter())) return WriteFilling();
  std::unique_lock<std::mutex> lock(mutex_);
  queued_.push_back(std::move(filling_));
  changed_.notify_all();
  // At most kBufferCount buffers exist: wait for one to come back.
  changed_.wait(lock, [this] {
    return failed_ || !spare_.empty() || queued_.size() + (writing_ ? 1 : 0) < kBufferCount;
  });
  if (failed_) return false;
  if (spare_.empty()) {
    filling_ = std::vector<char>();
  } else {
    filling_ = std::move(spare_.back());
    spare_.pop_back();
    filling_.clear();
  }
  return true;
}

bool PartFile::WriteFilling() {
  const bool ok = WriteAll(filling_.data(), filling_.size());
  filling_.clear();
  std::lock_guard<std::mutex> lock(mutex_);
  if (!ok) failed_ = true;
  return !failed_;
}

bool PartFile::StartWriter() {
  try {
    writer_ = std::thread([this] { WriterLoop(); });
  } catch (const std::system_error&) {
    no_writer_ = true;
    return false;
  }
  return true;
}

void PartFile::WriterLoop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || !queued_.empty(); });
    if (queued_.empty()) return;
    std::vector<char> buffer = std::move(queued_.front());
    queued_.pop_front();
    writing_ = true;
    // After a failed write the rest is dropped: the part will not be kept.
    const bool skip = failed_;
    lock.unlock();
    const bool ok = skip || WriteAll(buffer.data(), buffer.size());
    lock.lock();
    writing_ = false;
    if (!ok) failed_ = true;
    spare_.push_back(std::move(buffer));
    changed_.notify_all();
  }
}

bool PartFile::Flush() {
  if (!filling_.empty()) {
    if (writer_.joinable()) {
      if (!Submit()) return false;
    } else if (!WriteFilling()) {
      return false;
    }
  }
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return queued_.empty() && !writing_; });
  return !failed_;
}

bool PartFile::Keep() {
  if (fd_ < 0 || !Flush()) return false;
  StopWriter();
  const int fd = fd_;
  fd_ = -1;
  // The part was made private; it gets the usual permissions.
  bool ok = fchmod(fd, 0644) == 0;
  ok = close(fd) == 0 && ok;
  ok = ok && os::CacheFolder::Replace(folder_, part_, name_);
  kept_ = ok;
  return ok;
}

void PartFile::StopWriter() {
  if (!writer_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  writer_.join();
}

bool PartFile::WriteAll(const char* data, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t w = write(fd_, data + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    done += static_cast<std::size_t>(w);
  }
  return true;
}

}  // namespace kv::net
