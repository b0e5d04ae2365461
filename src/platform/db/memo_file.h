// Memo files (".mb" beside a ".db" table): the long texts of a table's memo
// columns. Our own bounded reader and writer; every offset, count and length
// read from a file is checked against the file before it is used.
//
// Layout: 4096-byte blocks. Block 0 is the header block (type 0). A text
// lives either in a block run of its own (type 2: type, block count, text
// length, modification number, then the text from byte 9) or in a slot of a
// shared block (type 3: 64 five-byte slots from byte 12, each the text's
// offset in 16-byte units, its length in 16-byte units, the modification
// number and the length modulo 16). The table's record holds a reference
// to the text (MemoRef) and the text's leading part.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kv::db {

inline constexpr std::size_t kMemoBlockSize = 4096;
// The reference at the end of a memo field in a record: 10 bytes.
inline constexpr std::size_t kMemoRefSize = 10;
// Largest text the reader hands out (a bound on what a lying length can ask).
inline constexpr std::uint32_t kMaxMemoLength = 64u * 1024u * 1024u;

// Where a memo text lives. offset: the block's byte offset with the slot
// index in the low byte (0xFF: a block run of its own); 0 when the whole
// text is in the record's leading part.
struct MemoRef {
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
  std::uint16_t modification = 0;
};

// The 10 bytes of a reference in a record (little-endian fields) and back.
MemoRef DecodeMemoRef(std::span<const std::uint8_t, kMemoRefSize> bytes);
void EncodeMemoRef(const MemoRef& ref, std::span<std::uint8_t, kMemoRefSize> bytes);

// A memo file in memory (its own bytes, or bytes that keep holds alive,
// such as the file as it was read), read with bounds checks. The bytes may
// be the file's first part only (as far as a table's references reach):
// what a reference asks is checked against the file's whole size, and a
// text past the part held is refused.
class MemoReader {
 public:
  // Checks the header block; false with a reason for a file that is not a
  // memo file (too short, wrong header type, a size that is no whole block).
  bool open(std::vector<std::uint8_t> bytes, std::string& error);
  bool open(std::span<const std::uint8_t> bytes, std::shared_ptr<const void> keep,
            std::string& error) {
    return open(bytes, std::move(keep), bytes.size(), error);
  }
  // bytes: the first of the file's file_size bytes.
  bool open(std::span<const std::uint8_t> bytes, std::shared_ptr<const void> keep,
            std::uint64_t file_size, std::string& error);
  // The text the reference names, in place (valid while the reader
  // lives); false with a reason when the reference leads outside the file,
  // into a block of another type, to a free slot, or gives a length that
  // the block cannot hold or that differs from the stored one.
  bool locate(const MemoRef& ref, std::string_view& text, std::string& error) const;
  // The same text, copied.
  bool read(const MemoRef& ref, std::string& text, std::string& error) const;

  // The bytes of the memo file that the reference needs held (0 for a
  // reference that no file can hold), so that a reader of the file can read
  // it only that far.
  static std::uint64_t BytesNeeded(const MemoRef& ref);

 private:
  std::shared_ptr<const void> keep_;
  std::span<const std::uint8_t> bytes_;
  std::uint64_t file_size_ = 0;
};

// Builds a memo file: texts up to kMaxSharedMemo bytes share blocks (up to
// 64 to a block), longer ones get a block run of their own.
inline constexpr std::size_t kMaxSharedMemo = 2048;

class MemoWriter {
 public:
  MemoWriter();
  // Appends the text and answers its reference (length up to
  // kMaxMemoLength; longer texts are cut to it).
  MemoRef add(std::string_view text, std::uint16_t modification = 1);
  bool empty() const { return count_ == 0; }
  // The whole file.
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  MemoRef addShared(std::string_view text, std::uint16_t modification);

  std::vector<std::uint8_t> bytes_;
  std::size_t count_ = 0;
  std::size_t shared_ = 0;        // offset of the shared block being filled, 0 when none
  std::size_t shared_slots_ = 0;  // slots used in it
  std::size_t shared_free_ = 0;   // its first free byte
};

}  // namespace kv::db
