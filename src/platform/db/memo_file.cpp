#include "platform/db/memo_file.h"

namespace kv::db {

MemoRef DecodeMemoRef(std::span<const std::uint8_t, kMemoRefSize>) { return {}; }
void EncodeMemoRef(const MemoRef&, std::span<std::uint8_t, kMemoRefSize>) {}
bool MemoReader::open(std::vector<std::uint8_t> bytes, std::string&) {
  bytes_ = std::move(bytes);
  return false;
}
bool MemoReader::read(const MemoRef&, std::string&, std::string&) const { return false; }
MemoWriter::MemoWriter() = default;
MemoRef MemoWriter::add(std::string_view, std::uint16_t) { return {}; }

}  // namespace kv::db
