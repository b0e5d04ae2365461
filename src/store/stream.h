// The in-memory byte stream that the big-endian readers and writers work on
// (the packed project file, packs, the history file). Reading is done by the
// TUtils readers at absolute offsets; writing appends at the position. A
// stream may hold its bytes or show a whole file read into memory
// (LoadFromFile): the readers read either in place, and the first write,
// TakeBytes or Bytes copies a file's bytes into the stream's own.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kv {

namespace os {
class FileBuffer;
}

class MemoryStream {
 public:
  MemoryStream() = default;
  explicit MemoryStream(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  // A copy of a stream that shows a file shows the same bytes; a
  // moved-from stream is empty.
  MemoryStream(const MemoryStream&) = default;
  MemoryStream& operator=(const MemoryStream&) = default;
  MemoryStream(MemoryStream&& other) noexcept;
  MemoryStream& operator=(MemoryStream&& other) noexcept;
  ~MemoryStream() = default;

  std::int64_t Size() const {
    return static_cast<std::int64_t>(shown_ != nullptr ? shown_size_ : bytes_.size());
  }
  std::int64_t Position() const { return position_; }
  // Moves the position; a position beyond the end is allowed for writing
  // (the gap is filled with zeros by the next write).
  void Seek(std::int64_t position) { position_ = position < 0 ? 0 : position; }

  const std::uint8_t* Data() const { return shown_ != nullptr ? shown_ : bytes_.data(); }
  const std::vector<std::uint8_t>& Bytes() const;
  std::vector<std::uint8_t> TakeBytes();

  // Writes count bytes at the position, growing the stream, and moves the
  // position behind them.
  void Write(const void* data, std::size_t count) {
    // Appending a few bytes to the stream's own, the usual case, in place.
    if (shown_ == nullptr && static_cast<std::size_t>(position_) == bytes_.size() &&
        count <= kSmallWrite) {
      // Byte by byte: for a number's few bytes that costs less than a
      // resize and a copy, which are calls of their own (GCC 12 also warns
      // falsely on an insert here once it inlines a write into a new
      // stream).
      const auto* bytes = static_cast<const std::uint8_t*>(data);
      for (std::size_t i = 0; i < count; ++i) bytes_.push_back(bytes[i]);
      position_ += static_cast<std::int64_t>(count);
      return;
    }
    WriteAt(data, count);
  }
  // Writes count copies of byte at the position, as Write does.
  void WriteFill(std::uint8_t byte, std::size_t count);
  // Room for the stream to grow to bytes without moving its content.
  void Reserve(std::size_t bytes) {
    Own();
    bytes_.reserve(bytes);
  }

  // Replaces the content with the whole regular file at the native path,
  // read into memory once (os::FileBuffer): what another program does to
  // the file afterwards changes nothing in the stream. The memory of the
  // file shown before is reused where no copy of the stream shares it.
  // False (content emptied) when the file cannot be opened or read, or
  // holds more than max_bytes (then it is not read).
  bool LoadFromFile(const std::string& path,
                    std::uint64_t max_bytes = std::numeric_limits<std::uint64_t>::max());
  // Whether the stream shows a file as it was read (no write made it the
  // stream's own yet).
  bool ShowsFile() const { return shown_ != nullptr; }
  // Empties the stream; the memory of a file it showed is kept for the
  // next LoadFromFile.
  void Clear();
  // Writes the content to a new file beside path that then replaces it;
  // false when that fails.
  bool SaveToFile(const std::string& path) const;

 private:
  static constexpr std::size_t kSmallWrite = 8;
  void WriteAt(const void* data, std::size_t count);
  // Makes a shown file's bytes the stream's own and lets the file go.
  void Own() const {
    if (shown_ != nullptr) OwnShown();
  }
  void OwnShown() const;

  // A stream that shows a file reads shown_ (the bytes of file_) until it
  // is made its own; the bytes are copied on demand, even for a const
  // stream. file_ may outlive the showing, kept for the next load.
  mutable std::vector<std::uint8_t> bytes_;
  mutable std::shared_ptr<os::FileBuffer> file_;
  mutable const std::uint8_t* shown_ = nullptr;
  mutable std::size_t shown_size_ = 0;
  std::int64_t position_ = 0;
};

}  // namespace kv
