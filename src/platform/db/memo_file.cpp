/*
 * Reads and builds memo files of 4096-byte blocks. The reader's open checks the size and header
 * and keeps the bytes alive, either owned or held through keep. locate splits a MemoRef into block
 * and low-byte index, then checks every count and length against the whole file size and against
 * the bytes held. BytesNeeded tells a loader how far to read before opening. The writer grows a
 * single vector that starts with a header block. Short texts fill the current shared block until
 * its slots or room run out, and other texts get a run of their own.
 */
#include "platform/db/memo_file.h"

#include <algorithm>

#include "platform/db/little_endian.h"

namespace kv::db {
namespace {

constexpr std::uint8_t kHeaderBlock = 0;
constexpr std::uint8_t kSingleBlock = 2;
constexpr std::uint8_t kSharedBlock = 3;
constexpr std::size_t kSingleDataAt = 9;
constexpr std::size_t kSlotsAt = 12;
constexpr std::size_t kSlotSize = 5;
constexpr std::size_t kSlotCount = 64;
// Shared slot indexes run from 0 to 63, so 0xFF in a reference's low byte can only mean a run.
constexpr std::uint32_t kOwnRunIndex = 0xFF;
constexpr const char* kPastWhatWasRead = "memo text past the part of the memo file that was read";

}  // namespace

MemoRef DecodeMemoRef(std::span<const std::uint8_t, kMemoRefSize> bytes) {
  // Bytes 0 to 3 hold the offset, 4 to 7 the length and 8 to 9 the modification number.
  return MemoRef{Get32(bytes.data()), Get32(bytes.data() + 4),
                 static_cast<std::uint16_t>(Get16(bytes.data() + 8))};
}

void EncodeMemoRef(const MemoRef& ref, std::span<std::uint8_t, kMemoRefSize> bytes) {
  Put32(bytes.data(), ref.offset);
  Put32(bytes.data() + 4, ref.length);
  Put16(bytes.data() + 8, ref.modification);
}

bool MemoReader::open(std::vector<std::uint8_t> bytes, std::string& error) {
  // The moved vector keeps its buffer, so the span taken from the shared copy stays valid for as
  // long as keep_ holds it.
  auto owned = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
  const std::span<const std::uint8_t> view(*owned);
  return open(view, std::move(owned), error);
}

bool MemoReader::open(std::span<const std::uint8_t> bytes, std::shared_ptr<const void> keep,
                      std::uint64_t file_size, std::string& error) {
  // Reset first: after a failed open, file_size_ is 0 and locate refuses every reference.
  keep_.reset();
  bytes_ = {};
  file_size_ = 0;
  // For example, 8192 bytes passes, while 4100 or 2048 fail.
  if (file_size < kMemoBlockSize || file_size % kMemoBlockSize != 0) {
    error = "memo file is not made of whole blocks";
    return false;
  }
  if (bytes.empty() || bytes[0] != kHeaderBlock) {
    error = "memo file has no header block";
    return false;
  }
  keep_ = std::move(keep);
  bytes_ = bytes.first(static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), file_size)));
  file_size_ = file_size;
  return true;
}

std::uint64_t MemoReader::BytesNeeded(const MemoRef& ref) {
  if (ref.length > kMaxMemoLength) return 0;
  const std::uint64_t block = ref.offset & 0xFFFFFF00u;
  // A slot reference needs only its block: offset 0x3003 gives block 0x3000 and needs 0x4000
  // bytes.
  if ((ref.offset & 0xFFu) != kOwnRunIndex) return block + kMemoBlockSize;
  // A run holds its text from its ninth byte on, in whole blocks.
  const std::uint64_t blocks = (kSingleDataAt + ref.length + kMemoBlockSize - 1) / kMemoBlockSize;
  return block + blocks * kMemoBlockSize;
}

bool MemoReader::read(const MemoRef& ref, std::string& text, std::string& error) const {
  std::string_view found;
  const bool ok = locate(ref, found, error);
  // On failure found stays empty, so text is emptied too.
  text.assign(found);
  return ok;
}

bool MemoReader::locate(const MemoRef& ref, std::string_view& text, std::string& error) const {
  text = {};
  if (ref.length > kMaxMemoLength) {
    error = "memo length out of range";
    return false;
  }
  const std::uint64_t block = ref.offset & 0xFFFFFF00u;
  const std::uint32_t index = ref.offset & 0xFFu;
  // Block 0 is the header, and the block must be 4096-aligned; offset 0x1800 gives block 0x1800,
  // which fails.
  if (block == 0 || block % kMemoBlockSize != 0 || block + kMemoBlockSize > file_size_) {
    error = "memo offset outside the memo file";
    return false;
  }
  // Kept apart from the file-size test so that a text beyond the part held gets its own reason.
  if (block + kMemoBlockSize > bytes_.size()) {
    error = kPastWhatWasRead;
    return false;
  }
  const std::uint8_t* at = bytes_.data() + block;
  if (index == kOwnRunIndex) {
    if (at[0] != kSingleBlock) {
      error = "memo offset does not lead to a memo block";
      return false;
    }
    const std::uint64_t blocks = Get16(at + 1);
    const std::uint64_t length = Get32(at + 3);
    if (blocks == 0 || block + blocks * kMemoBlockSize > file_size_) {
      error = "memo block run outside the memo file";
      return false;
    }
    // The text must fit its run; two blocks hold at most 8192 - 9 = 8183 bytes.
    if (length != ref.length || kSingleDataAt + length > blocks * kMemoBlockSize) {
      error = "memo length does not match its block";
      return false;
    }
    if (block + kSingleDataAt + length > bytes_.size()) {
      error = kPastWhatWasRead;
      return false;
    }
    text = std::string_view(reinterpret_cast<const char*>(at + kSingleDataAt), length);
    return true;
  }
  if (at[0] != kSharedBlock || index >= kSlotCount) {
    error = "memo offset does not lead to a memo slot";
    return false;
  }
  const std::uint8_t* slot = at + kSlotsAt + index * kSlotSize;
  // Byte 0 is the start and byte 1 the length, both in 16-byte units, and byte 4 is the length mod
  // 16; bytes 2 to 3 are not read here.
  const std::uint64_t start = std::uint64_t{slot[0]} * 16;
  const std::uint64_t units = slot[1];
  const std::uint64_t remainder = slot[4];
  if (units == 0) {
    error = "memo slot is free";
    return false;
  }
  const std::uint64_t length = ref.length;
  // The length must fall in the last unit: 3 units allow 33 to 48. Length 40 needs remainder 8,
  // and length 48 needs remainder 0.
  if (length > units * 16 || length + 16 <= units * 16 || length % 16 != remainder % 16) {
    error = "memo length does not match its slot";
    return false;
  }
  // A text may not start inside the slot table, which ends at 12 + 64 × 5 = 332.
  if (start < kSlotsAt + kSlotCount * kSlotSize || start + length > kMemoBlockSize) {
    error = "memo slot outside its block";
    return false;
  }
  text = std::string_view(reinterpret_cast<const char*>(at + start), length);
  return true;
}

MemoWriter::MemoWriter() : bytes_(kMemoBlockSize, 0) {
  bytes_[0] = kHeaderBlock;
  Put16(bytes_.data() + 1, 1);
}

MemoRef MemoWriter::addShared(std::string_view text, std::uint16_t modification) {
  // Rounded up to whole 16-byte units: 20 bytes take 2.
  const std::size_t units = (text.size() + 15) / 16;
  // A new shared block is started when none exists, all 64 slots are used, or the text would pass
  // byte 4096.
  if (shared_ == 0 || shared_slots_ == kSlotCount || shared_free_ + units * 16 > kMemoBlockSize) {
    shared_ = bytes_.size();
    bytes_.resize(shared_ + kMemoBlockSize, 0);
    bytes_[shared_] = kSharedBlock;
    Put16(bytes_.data() + shared_ + 1, 1);
    shared_slots_ = 0;
    // The first free byte past the slot table, rounded up to 16: 332 becomes 336, stored as unit
    // 21.
    shared_free_ = (kSlotsAt + kSlotCount * kSlotSize + 15) / 16 * 16;
  }
  std::uint8_t* at = bytes_.data() + shared_;
  std::uint8_t* slot = at + kSlotsAt + shared_slots_ * kSlotSize;
  slot[0] = static_cast<std::uint8_t>(shared_free_ / 16);
  slot[1] = static_cast<std::uint8_t>(units);
  Put16(slot + 2, modification);
  slot[4] = static_cast<std::uint8_t>(text.size() % 16);
  std::copy_n(text.data(), text.size(), at + shared_free_);
  // The block offset is a multiple of 4096, which leaves the low byte free for the slot index.
  const MemoRef ref{static_cast<std::uint32_t>(shared_) | static_cast<std::uint32_t>(shared_slots_),
                    static_cast<std::uint32_t>(text.size()), modification};
  ++shared_slots_;
  shared_free_ += units * 16;
  ++count_;
  return ref;
}

MemoRef MemoWriter::add(std::string_view text, std::uint16_t modification) {
  // Empty texts and texts over 2048 bytes take a run; an empty one gets one block with length 0.
  if (!text.empty() && text.size() <= kMaxSharedMemo) return addShared(text, modification);
  const std::size_t length = std::min<std::size_t>(text.size(), kMaxMemoLength);
  const std::size_t blocks = (kSingleDataAt + length + kMemoBlockSize - 1) / kMemoBlockSize;
  const std::size_t block = bytes_.size();
  // bytes_ grows only in whole blocks, so block stays 4096-aligned and its low byte can take 0xFF.
  bytes_.resize(block + blocks * kMemoBlockSize, 0);
  std::uint8_t* at = bytes_.data() + block;
  at[0] = kSingleBlock;
  Put16(at + 1, static_cast<std::uint32_t>(blocks));
  Put32(at + 3, static_cast<std::uint32_t>(length));
  Put16(at + 7, modification);
  std::copy_n(text.data(), length, at + kSingleDataAt);
  ++count_;
  return MemoRef{static_cast<std::uint32_t>(block) | kOwnRunIndex,
                 static_cast<std::uint32_t>(length), modification};
}

}  // namespace kv::db
