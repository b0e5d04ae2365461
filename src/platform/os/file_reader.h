// A regular file kept open for reads at any offset, so that a large file is
// read only where it is needed. The file read is the one that was opened:
// one renamed over its path afterwards is not seen, and one cut short in
// place makes the reads past its new end fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kv::os {

class FileReader {
 public:
  FileReader() = default;
  ~FileReader();
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;
  FileReader(FileReader&& other) noexcept;
  FileReader& operator=(FileReader&& other) noexcept;

  // Opens the regular file at the stored-form path (a folder, a pipe or a
  // device is not opened; a pipe does not block). False when it cannot.
  bool Open(std::string_view path);
  bool IsOpen() const { return fd_ >= 0; }
  // The size the file had when it was opened.
  std::int64_t Size() const { return size_; }
  // Reads exactly length bytes from offset into into; false when the range
  // is negative or the file holds fewer bytes there.
  bool ReadAt(std::int64_t offset, std::size_t length, std::uint8_t* into) const;
  // The bytes read so far, by every ReadAt.
  std::uint64_t BytesRead() const { return bytes_read_; }

 private:
  void Close();
  int fd_ = -1;
  std::int64_t size_ = 0;
  mutable std::uint64_t bytes_read_ = 0;
};

}  // namespace kv::os
