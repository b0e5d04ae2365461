// The in-memory byte stream that the big-endian readers and writers work on
// (the packed project file, packs, the history file). Reading is done by the
// TUtils readers at absolute offsets; writing appends at the position.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class MemoryStream {
 public:
  MemoryStream() = default;
  explicit MemoryStream(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

  std::int64_t Size() const { return static_cast<std::int64_t>(bytes_.size()); }
  std::int64_t Position() const { return position_; }
  // Moves the position; a position beyond the end is allowed for writing
  // (the gap is filled with zeros by the next write).
  void Seek(std::int64_t position) { position_ = position < 0 ? 0 : position; }

  const std::uint8_t* Data() const { return bytes_.data(); }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
  std::vector<std::uint8_t> TakeBytes();

  // Writes count bytes at the position, growing the stream, and moves the
  // position behind them.
  void Write(const void* data, std::size_t count);

  // Replaces the content with the whole file; false (content emptied) when
  // the file cannot be opened or read.
  bool LoadFromFile(const std::string& path);
  // Writes the content to the file; false when that fails.
  bool SaveToFile(const std::string& path) const;

 private:
  std::vector<std::uint8_t> bytes_;
  std::int64_t position_ = 0;
};

}  // namespace kv
