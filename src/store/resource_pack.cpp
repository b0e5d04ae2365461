/*
 * Parses a pack's index in stages, each of which first checks that its bytes fit the pack's size
 * and then that they are at hand. When they are not, the constructor stops and sets IndexExtent,
 * and PackFile::Open reads up to that extent and parses again until the index is whole. PackFile
 * then serves entries from the open file or from bytes held in memory. PackKeyOf and
 * MediaExtensionOf map a file name to its key and a media type to its extension.
 */
#include "store/resource_pack.h"

#include <algorithm>
#include <utility>

#include "store/utils.h"

namespace kv {
namespace {

// The stored 32-bit integer at offset; the caller has checked the bounds.
std::int32_t IntAt(std::span<const std::uint8_t> bytes, std::int64_t offset) {
  const auto* p = bytes.data() + offset;
  // The four bytes are joined most significant first; DecodeInt32 turns that word into the signed
  // value.
  const std::uint32_t word = (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                             (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
  return TUtils::DecodeInt32(word);
}

std::string Text(std::int64_t value) { return std::to_string(value); }

}  // namespace

ResourcePack::ResourcePack(std::span<const std::uint8_t> bytes)
    : ResourcePack(bytes, static_cast<std::int64_t>(bytes.size())) {}

ResourcePack::ResourcePack(std::span<const std::uint8_t> head, std::int64_t pack_size) {
  const std::int64_t held = static_cast<std::int64_t>(head.size());
  // Taking the larger of the two means bytes that are already held are never judged to lie outside
  // the pack.
  const std::int64_t size = std::max(pack_size, held);
  const auto fits = [size](std::int64_t offset, std::int64_t count) {
    // Written as count <= size - offset so that no sum can overflow; with size 100, offset 96 and
    // count 4 fit, but count 5 does not.
    return offset >= 0 && count >= 0 && offset <= size && count <= size - offset;
  };
  // Whether head holds the bytes up to end; else the index reaches there.
  const auto in_head = [&](std::int64_t end) {
    // The extent is recorded even when the bytes are held, so after a full parse IndexExtent is
    // where the index ends.
    index_extent_ = end;
    return end <= held;
  };
  if (!fits(kVersionOffset, 4)) {
    index_errors_.push_back("pack of " + Text(size) + " bytes has no version");
    return;
  }
  // Returning without an error tells PackFile::Open to read further and parse again.
  if (!in_head(kVersionOffset + 4)) return;
  version_ = IntAt(head, kVersionOffset);
  if (!fits(kMediaCountOffset, 4)) {
    index_errors_.push_back("pack of " + Text(size) + " bytes has no media count");
    return;
  }
  if (!in_head(kMediaCountOffset + 4)) return;

  stored_media_count_ = IntAt(head, kMediaCountOffset);
  const std::int64_t m = stored_media_count_;
  // Each media entry takes 8 bytes from offset 24; a pack of 100 bytes has room for at most (100 -
  // 24) / 8 = 9.
  const std::int64_t media_room = (size - 24) / 8;
  if (m < 0 || m > media_room) {
    index_errors_.push_back("media count " + Text(m) + " does not fit in a pack of " + Text(size) +
                            " bytes");
    // The file table's place depends on m: nothing more can be read.
    return;
  }
  if (m > kMaxEntries) {
    index_errors_.push_back("media count " + Text(m) + " is more than the " + Text(kMaxEntries) +
                            " entries a pack may hold");
    return;
  }
  const std::int64_t count_at = 24 + 8 * m;
  if (!fits(count_at, 4)) {
    // The media entries fit, since m is within media_room, so they are still read; index_complete_
    // stays false.
    if (!in_head(count_at)) return;
    ReadMedia(head, m);
    index_errors_.push_back("pack of " + Text(size) + " bytes has no file count at " +
                            Text(count_at));
    return;
  }
  if (!in_head(count_at + 4)) return;
  stored_file_count_ = IntAt(head, count_at);
  const std::int64_t k = stored_file_count_;
  const std::int64_t table_at = count_at + 4;
  const std::int64_t file_room = (size - table_at) / 12;
  // With size 100 and m = 0, the table starts at 28 and file_room is 6: k = 10 reads 6 entries and
  // gives an error, while k = -1 reads none.
  const std::int64_t readable = std::clamp<std::int64_t>(k, 0, std::min(file_room, kMaxEntries));
  // Media are read only on the parse that holds the whole readable table, so an earlier partial
  // parse leaves them empty.
  if (!in_head(table_at + 12 * readable)) return;
  ReadMedia(head, m);
  index_complete_ = k >= 0 && k <= file_room && k <= kMaxEntries;
  if (k < 0 || k > file_room)
    index_errors_.push_back("file count " + Text(k) + " does not fit in a pack of " + Text(size) +
                            " bytes");
  else if (k > kMaxEntries)
    index_errors_.push_back("file count " + Text(k) + " is more than the " + Text(kMaxEntries) +
                            " entries a pack may hold");

  files_.reserve(static_cast<std::size_t>(readable));
  table_.reserve(static_cast<std::size_t>(readable));
  for (std::int64_t j = 0; j < readable; ++j) {
    const std::int64_t at = table_at + 12 * j;
    const PackFileEntry entry{IntAt(head, at), IntAt(head, at + 4), IntAt(head, at + 8)};
    // A rejected entry stays in table_ with its error but not in files_, so Find skips it and
    // EntriesInside turns false.
    if (!fits(entry.offset, entry.length)) {
      table_.push_back({entry, "entry " + Text(entry.key) + " offset=" + Text(entry.offset) +
                                   " length=" + Text(entry.length) + " lies outside the pack of " +
                                   Text(size) + " bytes"});
      continue;
    }
    table_.push_back({entry, {}});
    files_.push_back(entry);
  }
}

void ResourcePack::ReadMedia(std::span<const std::uint8_t> head, std::int64_t m) {
  media_.reserve(static_cast<std::size_t>(m));
  for (std::int64_t i = 0; i < m; ++i)
    media_.push_back({IntAt(head, 24 + 8 * i), IntAt(head, 28 + 8 * i)});
}

std::vector<std::string> ResourcePack::Errors() const {
  std::vector<std::string> all = index_errors_;
  for (const PackTableEntry& row : table_)
    if (!row.error.empty()) all.push_back(row.error);
  return all;
}

// This is a linear scan, so with duplicate keys the earliest good entry wins.
const PackFileEntry* ResourcePack::Find(std::int32_t key) const {
  for (const PackFileEntry& entry : files_)
    if (entry.key == key) return &entry;
  return nullptr;
}

PackFile::PackFile(std::vector<std::uint8_t> bytes)
    : memory_(std::move(bytes)), index_(std::span<const std::uint8_t>(memory_)) {}

bool PackFile::Open(std::string_view path) {
  os::FileReader file;
  if (!file.Open(path)) return false;
  // The index is read in steps: each tells how far the next reaches.
  std::vector<std::uint8_t> head;
  // The first parse starts from an empty head. With m = 1 and k = 2 in a large file, the extent
  // goes 20, 24, 36 and then 64.
  ResourcePack index(head, file.Size());
  while (index.IndexExtent() > static_cast<std::int64_t>(head.size())) {
    const std::size_t have = head.size();
    head.resize(static_cast<std::size_t>(index.IndexExtent()));
    // A failed read returns before any member is assigned, which leaves the PackFile as it was.
    if (!file.ReadAt(static_cast<std::int64_t>(have), head.size() - have, head.data() + have))
      return false;
    index = ResourcePack(head, file.Size());
  }
  file_ = std::move(file);
  // Once memory_ is cleared, Size and ReadAt use the file.
  memory_.clear();
  index_ = std::move(index);
  return true;
}

std::int64_t PackFile::Size() const {
  return file_.IsOpen() ? file_.Size() : static_cast<std::int64_t>(memory_.size());
}

bool PackFile::ReadAt(std::int64_t offset, std::int64_t length,
                      std::vector<std::uint8_t>& bytes) const {
  const std::int64_t size = Size();
  // Bounds are checked before the resize, so a bad length never allocates.
  if (offset < 0 || length < 0 || offset > size || length > size - offset) return false;
  bytes.resize(static_cast<std::size_t>(length));
  if (!file_.IsOpen()) {
    std::copy_n(memory_.begin() + offset, length, bytes.begin());
    return true;
  }
  if (file_.ReadAt(offset, bytes.size(), bytes.data())) return true;
  // After a failed read, bytes is left empty.
  bytes.clear();
  return false;
}

std::optional<std::int32_t> PackKeyOf(std::string_view path) {
  // The key comes from the file-name part: callers pass resolved paths.
  const std::size_t slash = path.find_last_of("\\/");
  const std::string_view file_name =
      slash == std::string_view::npos ? path : path.substr(slash + 1);
  // The number runs up to the first dot, while the ".kfm" test looks at the last one: "12.a.kfm"
  // gives -12.
  const std::size_t dot = file_name.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  std::string_view digits = file_name.substr(0, dot);
  bool negative = false;
  if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) {
    negative = digits[0] == '-';
    digits.remove_prefix(1);
  }
  // Ten digits at most keep value within int64 while it is accumulated; the 32-bit range is
  // checked afterwards.
  if (digits.empty() || digits.size() > 10) return std::nullopt;
  std::int64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  const std::size_t last_dot = file_name.rfind('.');
  // Negating INT32_MIN has no 32-bit result: such a name finds nothing.
  if (file_name.substr(last_dot) == ".kfm") {
    if (value == INT32_MIN) return std::nullopt;
    value = -value;
  }
  return static_cast<std::int32_t>(value);
}

std::string MediaExtensionOf(std::int32_t type) {
  // A type of 0x103 has low byte 3 and so gives ".wav".
  switch (type & 0xFF) {
    case 3:
      return ".wav";
    case 4:
      return ".avi";
    default:
      return {};
  }
}

}  // namespace kv
