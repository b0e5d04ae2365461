#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/cache_folder.h"

namespace kv::net {

// The temporary file a download is written into, beside its target; it is
// removed unless it is kept, and kept only by renaming it over the target.
// Both are done in the target's folder as it was opened (os::CacheFolder):
// a folder of the download cache that fails its check is not written in.
//
// A download hands its body over in small pieces. They are gathered into
// buffers, and full buffers are written by a thread of the file's own while
// the next ones fill, so that receiving and writing overlap: for a fast
// transfer the writes cost as much as the network does. The buffers are
// few and small enough to stay in the processor's cache between the two
// threads; larger ones made a fast download slower. A body that never fills
// a buffer is written when it is flushed, and no thread is started for it.
class PartFile {
 public:
  static constexpr std::size_t kBufferBytes = std::size_t{256} << 10;
  static constexpr std::size_t kBufferCount = 4;

  // The target is a native path; its folder must exist.
  explicit PartFile(const std::string& target);
  ~PartFile();
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;

  bool opened() const { return fd_ >= 0; }
  // Why the part could not be made, for people; empty when it was.
  const std::string& problem() const { return problem_; }

  // Appends the bytes; false once the file has refused a write.
  bool Write(const char* data, std::size_t n);

  // Writes everything appended so far and waits for it; false when any
  // write failed.
  bool Flush();

  // Flushes, closes and renames the file over the target.
  bool Keep();

 private:
  // Hands the buffer being filled to the writer and takes a free one.
  bool Submit();
  // Writes the buffer being filled on this thread.
  bool WriteFilling();
  bool StartWriter();
  void WriterLoop();
  void StopWriter();
  bool WriteAll(const char* data, std::size_t n);

  os::CacheFolder::Handle folder_;
  std::string name_;  // the target's name in folder_
  std::string part_;  // the part's name in folder_
  std::string problem_;
  int fd_ = -1;
  bool kept_ = false;
  std::vector<char> filling_;

  std::thread writer_;
  bool no_writer_ = false;  // the thread could not be started: write here
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::vector<char>> queued_;  // full buffers, in file order
  std::vector<std::vector<char>> spare_;  // written buffers to fill again
  bool writing_ = false;                  // the writer holds a buffer
  bool stopping_ = false;
  bool failed_ = false;
};

}  // namespace kv::net
