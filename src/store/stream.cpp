// MemoryStream and the big-endian readers and writers of TUtils.
#include "store/stream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/os/file_buffer.h"
#include "platform/os/file_system.h"
#include "store/utils.h"

namespace kv {

// ---- MemoryStream ----

MemoryStream::MemoryStream(MemoryStream&& other) noexcept
    : bytes_(std::move(other.bytes_)),
      file_(std::move(other.file_)),
      shown_(std::exchange(other.shown_, nullptr)),
      shown_size_(std::exchange(other.shown_size_, 0)),
      position_(std::exchange(other.position_, 0)) {
  // A moved-from vector is only valid but unspecified, so it is cleared to leave the source empty.
  // The source's file_ is already empty after the shared_ptr move, and the exchanges zero its view
  // and position.
  other.bytes_.clear();
}

MemoryStream& MemoryStream::operator=(MemoryStream&& other) noexcept {
  // Without this check, a self-move would move bytes_ into itself and then clear it, losing the
  // content.
  if (this == &other) return *this;
  bytes_ = std::move(other.bytes_);
  other.bytes_.clear();
  file_ = std::move(other.file_);
  shown_ = std::exchange(other.shown_, nullptr);
  shown_size_ = std::exchange(other.shown_size_, 0);
  position_ = std::exchange(other.position_, 0);
  return *this;
}

const std::vector<std::uint8_t>& MemoryStream::Bytes() const {
  // A stream that shows a file has an empty bytes_, so the file's bytes are copied in first and
  // the reference is to that copy.
  Own();
  return bytes_;
}

void MemoryStream::OwnShown() const {
  // Only this stream lets go of file_. A copy sharing the FileBuffer keeps its own reference, so
  // its shown_ still points at live memory.
  bytes_.assign(shown_, shown_ + shown_size_);
  shown_ = nullptr;
  shown_size_ = 0;
  file_.reset();
}

void MemoryStream::Clear() {
  bytes_.clear();
  // shrink_to_fit gives back the capacity too, so a cleared stream holds no memory of its own.
  bytes_.shrink_to_fit();
  position_ = 0;
  shown_ = nullptr;
  shown_size_ = 0;
  // A file a copy of the stream still shows stays that copy's alone.
  if (file_ && file_.use_count() == 1)
    file_->Clear();
  else
    file_.reset();
}

std::vector<std::uint8_t> MemoryStream::TakeBytes() {
  // Own runs first, so a shown file's bytes are what is handed out; the clear and the reset then
  // leave the stream empty at position 0.
  Own();
  std::vector<std::uint8_t> out = std::move(bytes_);
  bytes_.clear();
  position_ = 0;
  return out;
}

void MemoryStream::WriteAt(const void* data, std::size_t count) {
  Own();
  const std::size_t at = static_cast<std::size_t>(position_);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  // Only a position equal to the size is a plain append; a position before or past the end takes
  // the resize-and-copy path.
  if (at == bytes_.size()) {
    // Appending, the usual case: no zeros written first.
    bytes_.insert(bytes_.end(), bytes, bytes + count);
  } else {
    // resize zero-fills what it adds, so a gap left by a Seek past the end reads as zeros. With
    // size 10, position 12 and count 4, the stream grows to 16, bytes 10 and 11 are zero and the
    // data lies at 12 to 15.
    if (bytes_.size() < at + count) bytes_.resize(at + count);
    if (count > 0) std::memcpy(bytes_.data() + at, data, count);
  }
  position_ = static_cast<std::int64_t>(at + count);
}

void MemoryStream::WriteFill(std::uint8_t byte, std::size_t count) {
  Own();
  const std::size_t at = static_cast<std::size_t>(position_);
  if (bytes_.size() < at + count) bytes_.resize(at + count);  // a gap before at gets zeros
  // With count 0 the resize above still grows the stream to the position, so WriteFill(x, 0) after
  // a Seek past the end pads with zeros.
  if (count > 0) std::memset(bytes_.data() + at, byte, count);
  position_ = static_cast<std::int64_t>(at + count);
}

bool MemoryStream::LoadFromFile(const std::string& path, std::uint64_t max_bytes) {
  // Clear keeps file_ when no copy shares it, so Read reuses that buffer's memory; a shared or
  // absent buffer is replaced by a fresh one. A failed read leaves the stream empty, as Clear left
  // it.
  Clear();
  if (!file_) file_ = std::make_shared<os::FileBuffer>();
  if (!file_->Read(path, max_bytes)) return false;
  // shown_ points into file_'s memory and stays valid while file_ is held; the first write copies
  // it out through Own.
  shown_ = file_->data();
  shown_size_ = file_->size();
  return true;
}

bool MemoryStream::SaveToFile(const std::string& path) const {
  return os::ReplaceNativeFile(path, Data(), static_cast<std::size_t>(Size()), false);
}

// ---- Readers ----

namespace {

bool InBounds(const MemoryStream& s, std::int64_t offset, std::int64_t width) {
  // Written as offset <= Size - width rather than offset + width <= Size, so a huge offset cannot
  // overflow. With size 10 and width 4, offset 6 passes and 7 fails.
  return offset >= 0 && width >= 0 && offset <= s.Size() - width;
}

std::uint32_t Load32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         p[3];
}

std::uint16_t Load16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

}  // namespace

void TUtils::StreamError(std::int64_t position, std::int64_t size, const std::string& what) {
  LogError("Stream error: length " + std::to_string(size) + " bytes, " + what +
           " requested at position " + std::to_string(position));
}

std::int32_t TUtils::ReadInt32(MemoryStream& stream, std::int64_t offset) {
  if (!InBounds(stream, offset, 4)) {
    StreamError(offset, stream.Size(), "integer");
    return 0;
  }
  // On success the position moves behind the value; on failure it stays where it was and the
  // result is 0.
  stream.Seek(offset + 4);
  return DecodeInt32(Load32(stream.Data() + offset));
}

std::int32_t TUtils::ReadInt16(MemoryStream& stream, std::int64_t offset) {
  if (!InBounds(stream, offset, 2)) {
    StreamError(offset, stream.Size(), "16-bit integer");
    return 0;
  }
  stream.Seek(offset + 2);
  return DecodeInt16(Load16(stream.Data() + offset));
}

bool TUtils::ReadBool(MemoryStream& stream, std::int64_t offset) {
  if (!InBounds(stream, offset, 1)) {
    StreamError(offset, stream.Size(), "boolean value");
    return false;
  }
  stream.Seek(offset + 1);
  return stream.Data()[offset] != 0;
}

std::string_view TUtils::ReadFixedStringView(MemoryStream& stream, std::int64_t offset,
                                             std::int64_t width) {
  // Widths above 65535 are refused, as are widths that run past the end.
  if (width < 0 || width > 65535 || !InBounds(stream, offset, width)) {
    StreamError(offset, stream.Size(), std::to_string(width) + "-character string");
    return std::string_view();
  }
  stream.Seek(offset + width);
  if (width == 0) return std::string_view();
  const char* p = reinterpret_cast<const char*>(stream.Data() + offset);
  // The text ends at the first NUL or at the width: the 5 bytes a b NUL c d read as "ab", and the
  // position ends at offset + 5 either way. The view points into the stream's memory, so a later
  // write or load can move it.
  const void* nul = std::memchr(p, 0, static_cast<std::size_t>(width));
  const std::size_t length = nul != nullptr
                                 ? static_cast<std::size_t>(static_cast<const char*>(nul) - p)
                                 : static_cast<std::size_t>(width);
  return std::string_view(p, length);
}

std::string TUtils::ReadFixedString(MemoryStream& stream, std::int64_t offset, std::int64_t width) {
  return std::string(ReadFixedStringView(stream, offset, width));
}

std::string_view TUtils::ReadVarStringView(MemoryStream& stream, std::int64_t offset) {
  const std::int64_t size = stream.Size();
  if (!InBounds(stream, offset, 4)) {
    StreamError(offset, size, "variable-length string pointer");
    return std::string_view();
  }
  // The 4 bytes at offset hold the absolute position q of a 2-byte length n, followed by n bytes
  // of text. A pointer 100 whose length there is 3 reads bytes 102 to 104, and the position ends
  // at 105, not behind the pointer. Each error names the pointer's offset.
  const std::int64_t q = DecodeInt32(Load32(stream.Data() + offset));
  if (!InBounds(stream, q, 2)) {
    StreamError(offset, size, "variable-length string length");
    return std::string_view();
  }
  const std::int64_t n = DecodeInt16(Load16(stream.Data() + q));
  if (n < 0 || q + 2 + n > size) {
    StreamError(offset, size, "variable-length string data");
    return std::string_view();
  }
  return ReadFixedStringView(stream, q + 2, n);
}

std::string TUtils::ReadVarString(MemoryStream& stream, std::int64_t offset) {
  return std::string(ReadVarStringView(stream, offset));
}

// ---- Writers ----

void TUtils::WriteInt32(MemoryStream& stream, std::int32_t value) {
  std::uint8_t b[4];
  PutInt32(b, value);
  stream.Write(b, 4);
}

void TUtils::WriteInt16(MemoryStream& stream, std::int32_t value) {
  std::uint8_t b[2];
  PutInt16(b, value);
  stream.Write(b, 2);
}

void TUtils::WriteBool(MemoryStream& stream, bool flag) {
  const std::uint8_t b = flag ? 1 : 0;
  stream.Write(&b, 1);
}

void TUtils::WriteFixedString(MemoryStream& stream, std::string_view text, std::int32_t width) {
  if (width <= 0) return;
  const std::size_t size = static_cast<std::size_t>(width);
  // Longer text is cut to the width and shorter text padded: "abc" at width 5 writes abc and two
  // spaces. The padding reads back as part of the text, since ReadFixedString stops only at a NUL.
  const std::size_t kept = std::min(text.size(), size);
  stream.Write(text.data(), kept);
  stream.WriteFill(' ', size - kept);  // blank-padded to the width
}

void TUtils::PutFixedString(std::uint8_t* out, std::string_view text, std::size_t width) {
  const std::size_t kept = std::min(text.size(), width);
  if (kept > 0) std::memcpy(out, text.data(), kept);
  if (width > kept) std::memset(out + kept, ' ', width - kept);
}

void TUtils::PutVarStringRef(std::uint8_t* out, std::string text, std::int32_t& memo_cursor,
                             LxList& pending) {
  // The pointer written is the cursor's current value. The cursor then moves by the text's length
  // plus the 2-byte length prefix, so a cursor at 100 with "abc" writes 100 and becomes 105.
  PutInt32(out, memo_cursor);
  const auto length = static_cast<std::int64_t>(text.size());
  pending.Add(RxRecord{std::move(text), static_cast<std::int32_t>(length)});
  memo_cursor = static_cast<std::int32_t>(memo_cursor + length + 2);
}

}  // namespace kv
