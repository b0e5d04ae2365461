// What one open may build from a loaded packed file: the listings and the
// objects made from their rows, counted in bytes against a limit of a few
// times the file's size while a bound is on. A damaged file can make every
// table's records cover the whole file; without the limit an open would
// build objects for millions of rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace kv {

class BuildBudget {
 public:
  // The limit per byte of the file, beside the floor that small files get
  // (a project's registries of a few thousand objects need no more).
  static constexpr std::int64_t kBytesPerFileByte = 2;
  static constexpr std::int64_t kFloor = std::int64_t{32} << 20;

  // Bounds nest: the outermost one counts, and starts afresh.
  void Begin(std::int64_t file_size) {
    if (depth_++ > 0) return;
    limit_ = kBytesPerFileByte * file_size + kFloor;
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
  // Counts bytes built while the bound is on; false once the limit is passed.
  bool Charge(std::int64_t bytes) {
    if (!On()) return true;
    spent_ += bytes;
    return spent_ <= limit_;
  }
  bool Spent() const { return On() && spent_ > limit_; }

  // The heap a text of length characters takes beyond its string: none
  // while it fits inside, else its characters and the allocator's block.
  static std::int64_t TextBytes(std::size_t length) {
    constexpr std::size_t kInsideString = 15;
    return length <= kInsideString ? 0 : static_cast<std::int64_t>(length) + 1 + kHeapBlock;
  }
  static constexpr std::int64_t kHeapBlock = 16;  // what the heap adds to a block
  // True the first time a cut of the table is said.
  bool FirstCut(std::string_view table) { return said_.emplace(table).second; }

 private:
  int depth_ = 0;
  std::int64_t limit_ = 0;
  std::int64_t spent_ = 0;
  std::set<std::string, std::less<>> said_;
};

}  // namespace kv
