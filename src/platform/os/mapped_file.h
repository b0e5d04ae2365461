// A regular file mapped into memory read-only: its bytes are read in place,
// and only the pages that are read take memory (they come from the page
// cache, so a file read again costs no copy). The mapping is private and
// read-only; a file that another program shortens while it is mapped is not
// provided for (the store's writers replace files by renaming, see
// ReplaceFile in file_system.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace kv::os {

class MappedFile {
 public:
  // Maps the whole regular file at the native path; nullptr when it cannot
  // be opened or mapped, and for an empty file (there is nothing to map).
  static std::unique_ptr<MappedFile> Open(const std::string& native_path);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  MappedFile(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  const std::uint8_t* data_;
  std::size_t size_;
};

}  // namespace kv::os
