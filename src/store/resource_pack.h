// The index of a resource pack (".kvp"): 16 bytes the player does not read,
// the pack version at 16, the media count m at 20 and m media entries
// {resource ID, file type} from 24, the file count k at 24 + 8m and k file
// entries {key, offset, length} from 28 + 8m, then the files' bytes. Every
// integer is 32-bit big-endian in the stored encoding of negative values.
//
// The pack is outside input: every count, offset and length is checked in
// 64-bit arithmetic against the pack's size. A count that does not fit, or
// is more than kMaxEntries, is cut to the entries that fit, and an entry
// whose bytes do not lie inside the pack is left out; each such fault is
// one line in errors(). A pack file is read only as far as its index and
// the entries asked for (PackFile): its size bounds nothing else.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/file_reader.h"

namespace kv {

struct PackMediaEntry {
  std::int32_t id = 0;
  std::int32_t type = 0;  // the low byte decides: 3 sound, 4 video
};

struct PackFileEntry {
  std::int32_t key = 0;
  std::int64_t offset = 0;
  std::int64_t length = 0;
};

// One file entry as the table holds it; error says why it was left out.
struct PackTableEntry {
  PackFileEntry entry;
  std::string error;
};

class ResourcePack {
 public:
  static constexpr std::int64_t kVersionOffset = 16;
  static constexpr std::int64_t kMediaCountOffset = 20;

  // More media or file entries than a page's pack ever holds: the index
  // is read no further (a count near the size of a large file would take
  // memory many times that size).
  static constexpr std::int64_t kMaxEntries = std::int64_t{1} << 20;

  ResourcePack() = default;
  // Reads the index of the pack in bytes (which the pack does not keep).
  explicit ResourcePack(std::span<const std::uint8_t> bytes);
  // Reads the index from head, the first bytes of a pack of pack_size
  // bytes. Where the index reaches past head, IndexExtent says how far:
  // read that many bytes and read the index again.
  ResourcePack(std::span<const std::uint8_t> head, std::int64_t pack_size);

  // The version at 16; 0 when the pack is shorter than 20 bytes.
  std::int32_t Version() const { return version_; }
  // True when the pack holds its whole index: the version, both counts and
  // every media and file entry they announce. A pack without it is never
  // taken for a cached copy.
  bool IndexComplete() const { return index_complete_; }
  // True when every file entry the table holds lies inside the pack.
  bool EntriesInside() const { return files_.size() == table_.size(); }
  // The counts as stored (before any cut), for inspection.
  std::int32_t StoredMediaCount() const { return stored_media_count_; }
  std::int32_t StoredFileCount() const { return stored_file_count_; }

  const std::vector<PackMediaEntry>& Media() const { return media_; }
  // The file entries that lie inside the pack, in file order.
  const std::vector<PackFileEntry>& Files() const { return files_; }
  // Every file entry read from the table, the rejected ones included.
  const std::vector<PackTableEntry>& Table() const { return table_; }
  // Faults of the version and the counts.
  const std::vector<std::string>& IndexErrors() const { return index_errors_; }
  // Every fault: those of the index, then those of the entries.
  std::vector<std::string> Errors() const;

  // The first good entry with the key, or null.
  const PackFileEntry* Find(std::int32_t key) const;
  // How many of the pack's first bytes the index was read from, or (when
  // they were not all at hand) needs next.
  std::int64_t IndexExtent() const { return index_extent_; }

 private:
  void ReadMedia(std::span<const std::uint8_t> head, std::int64_t m);

  std::int64_t index_extent_ = 0;
  std::int32_t version_ = 0;
  bool index_complete_ = false;
  std::int32_t stored_media_count_ = 0;
  std::int32_t stored_file_count_ = 0;
  std::vector<PackMediaEntry> media_;
  std::vector<PackFileEntry> files_;
  std::vector<PackTableEntry> table_;
  std::vector<std::string> index_errors_;
};

// A resource pack to take entries from: a pack file, of which the index is
// read when it is opened and an entry's bytes when they are asked for, or
// pack bytes held in memory. An empty PackFile has no entries.
class PackFile {
 public:
  PackFile() = default;
  explicit PackFile(std::vector<std::uint8_t> bytes);
  PackFile(PackFile&&) noexcept = default;
  PackFile& operator=(PackFile&&) noexcept = default;

  // Opens the regular file at the path and reads its index; false (and
  // the PackFile as it was) when the file cannot be opened or read.
  bool Open(std::string_view path);

  const ResourcePack& Index() const { return index_; }
  std::int64_t Size() const;
  // Exactly length bytes from offset into bytes; false when they do not lie
  // inside the pack or the file no longer holds them.
  bool ReadAt(std::int64_t offset, std::int64_t length, std::vector<std::uint8_t>& bytes) const;
  // The bytes read from the file so far (index and entries); 0 in memory.
  std::uint64_t BytesRead() const { return file_.BytesRead(); }

 private:
  os::FileReader file_;
  std::vector<std::uint8_t> memory_;
  ResourcePack index_;
};

// The key that a file has in a pack: the decimal number before the first "."
// of the path's file-name part (an optional sign, then digits, within 32
// bits), negated when the name ends in ".kfm" (font metrics). nullopt when
// there is no "." or the part before it is not such a number.
std::optional<std::int32_t> PackKeyOf(std::string_view path);

// The extension of the media entries' file types: ".wav" for 3, ".avi" for
// 4 (the low byte decides), empty otherwise.
std::string MediaExtensionOf(std::int32_t type);

}  // namespace kv
