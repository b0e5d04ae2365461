// Builds resource packs (".kvp") for tests, fuzz seeds and benchmarks:
// 16 zero bytes, the version, the media list, the file table and the
// files' bytes in the order added. A file added by name gets the key the
// player looks it up by (kv::PackKeyOf: negated for ".kfm" entries).
// Raw() overrides let a test write counts, offsets and lengths that do not
// fit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kv::test {

class PackBuilder {
 public:
  PackBuilder& Version(std::int32_t version);
  PackBuilder& AddMedia(std::int32_t id, std::int32_t type);
  // The key comes from the file name; a name without a key is refused
  // (ADD_FAILURE) and skipped.
  PackBuilder& AddFile(const std::string& file_name, std::vector<std::uint8_t> bytes);
  PackBuilder& AddEntry(std::int32_t key, std::vector<std::uint8_t> bytes);
  // Stored counts instead of the real ones.
  PackBuilder& MediaCountOverride(std::int32_t count);
  PackBuilder& FileCountOverride(std::int32_t count);
  // A stored offset or length for file entry j instead of the real one.
  PackBuilder& EntryOverride(int j, std::optional<std::int32_t> offset,
                             std::optional<std::int32_t> length);

  std::vector<std::uint8_t> Build() const;
  // Writes the pack into folder (stored or native form) as name.
  std::string WriteTo(const std::string& folder, const std::string& name) const;

  // Offsets of the layout, for tests that patch bytes.
  static std::int64_t FileCountOffset(std::int64_t media_count) { return 24 + 8 * media_count; }
  static std::int64_t FileEntryOffset(std::int64_t media_count, std::int64_t j) {
    return 28 + 8 * media_count + 12 * j;
  }

 private:
  struct Entry {
    std::int32_t key = 0;
    std::vector<std::uint8_t> bytes;
    std::optional<std::int32_t> offset;
    std::optional<std::int32_t> length;
  };
  std::int32_t version_ = 0;
  std::vector<std::pair<std::int32_t, std::int32_t>> media_;
  std::vector<Entry> entries_;
  std::optional<std::int32_t> media_count_;
  std::optional<std::int32_t> file_count_;
};

// A fresh, empty folder under the test folder, removed with the object;
// named after the running test so that parallel runs do not meet.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  // The native path with a trailing "/".
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// A stored 32-bit big-endian integer appended to out.
void AppendInt32(std::vector<std::uint8_t>& out, std::int32_t value);

}  // namespace kv::test
