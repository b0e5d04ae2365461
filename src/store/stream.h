// The in-memory byte stream that the big-endian readers and writers work on
// (the packed project file, packs, the history file). Reading is done by the
// TUtils readers at absolute offsets; writing appends at the position. A
// stream may hold its bytes or show a file mapped read-only (MapFile): the
// readers read either in place, and the first write, TakeBytes or Bytes
// copies a mapped file's bytes into the stream's own.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kv {

class MemoryStream {
 public:
  MemoryStream() = default;
  explicit MemoryStream(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  // A copy of a mapped stream shows the same mapping; a moved-from stream
  // is empty.
  MemoryStream(const MemoryStream&) = default;
  MemoryStream& operator=(const MemoryStream&) = default;
  MemoryStream(MemoryStream&& other) noexcept;
  MemoryStream& operator=(MemoryStream&& other) noexcept;
  ~MemoryStream() = default;

  std::int64_t Size() const {
    return static_cast<std::int64_t>(mapped_ != nullptr ? mapped_size_ : bytes_.size());
  }
  std::int64_t Position() const { return position_; }
  // Moves the position; a position beyond the end is allowed for writing
  // (the gap is filled with zeros by the next write).
  void Seek(std::int64_t position) { position_ = position < 0 ? 0 : position; }

  const std::uint8_t* Data() const { return mapped_ != nullptr ? mapped_ : bytes_.data(); }
  const std::vector<std::uint8_t>& Bytes() const;
  std::vector<std::uint8_t> TakeBytes();

  // Writes count bytes at the position, growing the stream, and moves the
  // position behind them.
  void Write(const void* data, std::size_t count) {
    // Appending a few bytes to the stream's own, the usual case, in place.
    if (mapped_ == nullptr && static_cast<std::size_t>(position_) == bytes_.size() &&
        count <= kSmallWrite) {
      // (Grown and then copied: GCC 12 warns falsely on an insert here once
      // it inlines a write into a new stream.)
      const std::size_t at = bytes_.size();
      bytes_.resize(at + count);
      if (count > 0) std::memcpy(bytes_.data() + at, data, count);
      position_ += static_cast<std::int64_t>(count);
      return;
    }
    WriteAt(data, count);
  }
  // Room for the stream to grow to bytes without moving its content.
  void Reserve(std::size_t bytes) {
    Own();
    bytes_.reserve(bytes);
  }

  // Replaces the content with the whole file; false (content emptied) when
  // the file cannot be opened or read.
  bool LoadFromFile(const std::string& path);
  // Replaces the content with the whole file mapped read-only, so that
  // only the pages that are read take memory; where it cannot be mapped
  // (an empty file, a file system without mappings) it is read as
  // LoadFromFile reads it. False (content emptied) when neither works.
  bool MapFile(const std::string& path);
  bool Mapped() const { return mapped_ != nullptr; }
  // Writes the content to a new file beside path that then replaces it, so
  // that a reader that has the old file mapped keeps it whole; false when
  // that fails.
  bool SaveToFile(const std::string& path) const;

 private:
  static constexpr std::size_t kSmallWrite = 8;
  void WriteAt(const void* data, std::size_t count);
  // Makes a mapped file's bytes the stream's own and lets the mapping go.
  void Own() const {
    if (mapped_ != nullptr) OwnMapped();
  }
  void OwnMapped() const;

  // A mapped stream reads mapped_ (kept alive by mapping_) until it is
  // made its own; the bytes are copied on demand, even for a const stream.
  mutable std::vector<std::uint8_t> bytes_;
  mutable std::shared_ptr<const void> mapping_;
  mutable const std::uint8_t* mapped_ = nullptr;
  mutable std::size_t mapped_size_ = 0;
  std::int64_t position_ = 0;
};

}  // namespace kv
