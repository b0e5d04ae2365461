// A whole regular file read into memory of its own with one read loop. The
// bytes are what the file held when it was read: a file that another
// program cuts short, replaces in place or loses with its medium afterwards
// changes nothing here, and reading them never faults.
//
// The memory is not zeroed before the read. A buffer keeps its memory for
// the next file it reads where that fits (a file opened again reads into
// memory already in use); a large buffer is asked for in huge pages, so
// that its first touch takes few page faults.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kv::os {

class FileBuffer {
 public:
  FileBuffer() = default;
  ~FileBuffer();
  FileBuffer(const FileBuffer&) = delete;
  FileBuffer& operator=(const FileBuffer&) = delete;

  // Replaces the content with the whole regular file at the native path,
  // read to its end (which may lie before or after the size it had when it
  // was opened). False, and the content empty, when it cannot be opened,
  // is no regular file, fails to read (a medium taken out) or holds more
  // than max_bytes.
  bool Read(const std::string& native_path, std::uint64_t max_bytes);
  // Replaces the content with the first count bytes of the regular file
  // (fewer when it is shorter) and gives the size the file has; false, and
  // the content empty, when it cannot be opened, is no regular file or
  // fails to read.
  bool ReadStart(const std::string& native_path, std::uint64_t count, std::uint64_t& file_size);
  // Empties the content; the memory is kept for the next Read.
  void Clear() { size_ = 0; }

  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  // Room for at least bytes, keeping the first keep bytes; false when the
  // memory cannot be had.
  bool Grow(std::size_t bytes, std::size_t keep);
  void Release();

  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  bool mapped_ = false;  // memory of its own mapping (large), else from the heap
};

// The first bytes of the regular file at the native path (up to count, fewer
// when the file is shorter) and the size the file has: what a reader checks
// before it reads a whole file. False when the file cannot be opened, is no
// regular file or fails to read.
bool ReadFileStart(const std::string& native_path, std::size_t count, std::uint8_t* out,
                   std::size_t& got, std::uint64_t& file_size);

}  // namespace kv::os
