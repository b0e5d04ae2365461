// What one open may list from a loaded packed file, counted in the bytes
// the listed records store in the file: a record its record size (one that
// cannot hold its ID, a damaged one, as much as a listed record holds),
// with the text of a memo name it reads. A sound file stores every record
// it lists, its tables' records together within its size, so an open that
// lists them whole, even twice over or with tables sharing bytes, stays
// within twice that size. A damaged file lists far more records than its
// bytes can hold (every table's records covering the whole file, say): its
// open takes twice its size times the share of what it lists that twice
// its size holds, so the more it lists, the less of it is built.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace kv {

class BuildBudget {
 public:
  // What a sound file may list, per byte of the file, beside the floor
  // that small files get.
  static constexpr std::int64_t kBytesPerFileByte = 2;
  static constexpr std::int64_t kFloor = std::int64_t{64} << 10;
  // The ID every record holds first; a record smaller than it stores no
  // record of its own and is charged what a listed record holds.
  static constexpr std::int64_t kIdBytes = 4;
  static constexpr std::int64_t kShortRecordBytes = 64;

  // What a listed record of record_size bytes is charged.
  static std::int64_t RecordBytes(std::int64_t record_size) {
    return record_size >= kIdBytes ? record_size : kShortRecordBytes;
  }
  // What one listing may hold: twice the file's size beside the floor.
  static std::int64_t ListingLimit(std::int64_t file_size) {
    return kBytesPerFileByte * file_size + kFloor;
  }
  // What one open may list from a file whose tables list listed_bytes of
  // records (RecordBytes each): the listing limit while they fit in twice
  // the file, else that much less in the measure they pass it.
  static std::int64_t OpenLimit(std::int64_t file_size, std::int64_t listed_bytes) {
    const std::int64_t held = kBytesPerFileByte * file_size;
    if (listed_bytes <= held) return held + kFloor;
    const long double share =
        static_cast<long double>(held) / static_cast<long double>(listed_bytes);
    return static_cast<std::int64_t>(static_cast<long double>(held) * share) + kFloor;
  }

  // Bounds nest: the outermost one counts, and starts afresh.
  void Begin(std::int64_t file_size, std::int64_t listed_bytes) {
    if (depth_++ > 0) return;
    limit_ = OpenLimit(file_size, listed_bytes);
    Clear();
  }
  void End() {
    if (depth_ > 0) --depth_;
  }
  bool On() const { return depth_ > 0; }
  // Forgets what was counted and said (the file it was counted for goes).
  void Clear() {
    spent_ = 0;
    said_.clear();
  }
  // Counts the bytes of records listed while the bound is on; false once
  // the limit is passed.
  bool Charge(std::int64_t bytes) {
    if (!On()) return true;
    spent_ += bytes;
    return spent_ <= limit_;
  }
  bool Spent() const { return On() && spent_ > limit_; }
  // True the first time a cut of the table is said.
  bool FirstCut(std::string_view table) { return said_.emplace(table).second; }

 private:
  int depth_ = 0;
  std::int64_t limit_ = 0;
  std::int64_t spent_ = 0;
  std::set<std::string, std::less<>> said_;
};

}  // namespace kv
