/*
 * Builds resource pack bytes from values set through chained calls, and writes them to a folder.
 * Build lays out 16 zero bytes, the version, the media count and pairs, the file count, one
 * 12-byte entry per file (key, offset, length), then the file bytes in the order added. The
 * overrides change only the numbers stored; the layout itself always follows the real media and
 * entry lists.
 */
#include "support/pack_builder.h"

#include "platform/os/file_system.h"
#include "platform/os/native_path.h"
#include "store/resource_pack.h"
#include "store/utils.h"
#include "support/builder_failure.h"

namespace kv::test {

// Appends the 32-bit word from TUtils::EncodeInt32, most significant byte first.
void AppendInt32(std::vector<std::uint8_t>& out, std::int32_t value) {
  const std::uint32_t word = TUtils::EncodeInt32(value);
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(word >> shift));
}

PackBuilder& PackBuilder::Version(std::int32_t version) {
  version_ = version;
  return *this;
}

PackBuilder& PackBuilder::AddMedia(std::int32_t id, std::int32_t type) {
  media_.emplace_back(id, type);
  return *this;
}

PackBuilder& PackBuilder::AddFile(const std::string& file_name, std::vector<std::uint8_t> bytes) {
  const auto key = PackKeyOf(file_name);
  // A name without a key is reported and the file is left out, which shifts the indices that later
  // EntryOverride calls use.
  if (!key) {
    ReportBuilderFailure("no pack key in file name " + file_name);
    return *this;
  }
  return AddEntry(*key, std::move(bytes));
}

PackBuilder& PackBuilder::AddEntry(std::int32_t key, std::vector<std::uint8_t> bytes) {
  entries_.push_back(Entry{key, std::move(bytes), std::nullopt, std::nullopt});
  return *this;
}

PackBuilder& PackBuilder::MediaCountOverride(std::int32_t count) {
  media_count_ = count;
  return *this;
}

PackBuilder& PackBuilder::FileCountOverride(std::int32_t count) {
  file_count_ = count;
  return *this;
}

PackBuilder& PackBuilder::EntryOverride(int j, std::optional<std::int32_t> offset,
                                        std::optional<std::int32_t> length) {
  // at() throws std::out_of_range for a j outside the entries added so far, so the entry must be
  // added first.
  Entry& entry = entries_.at(static_cast<std::size_t>(j));
  entry.offset = offset;
  entry.length = length;
  return *this;
}

std::vector<std::uint8_t> PackBuilder::Build() const {
  std::vector<std::uint8_t> out(16, 0);
  AppendInt32(out, version_);
  AppendInt32(out, media_count_.value_or(static_cast<std::int32_t>(media_.size())));
  for (const auto& [id, type] : media_) {
    AppendInt32(out, id);
    AppendInt32(out, type);
  }
  AppendInt32(out, file_count_.value_or(static_cast<std::int32_t>(entries_.size())));
  // File data starts after the whole table, sized from the real entries even under
  // FileCountOverride. With no media the table starts at 28, and one entry puts the data at 40.
  std::int64_t data_at =
      static_cast<std::int64_t>(out.size()) + 12 * static_cast<std::int64_t>(entries_.size());
  for (const Entry& entry : entries_) {
    AppendInt32(out, entry.key);
    AppendInt32(out, entry.offset.value_or(static_cast<std::int32_t>(data_at)));
    AppendInt32(out, entry.length.value_or(static_cast<std::int32_t>(entry.bytes.size())));
    // Offsets advance by each entry's real size, so a length override does not move the entries
    // after it.
    data_at += static_cast<std::int64_t>(entry.bytes.size());
  }
  for (const Entry& entry : entries_) out.insert(out.end(), entry.bytes.begin(), entry.bytes.end());
  return out;
}

std::string PackBuilder::WriteTo(const std::string& folder, const std::string& name) const {
  const auto path = os::JoinConfined(folder, name);
  const std::vector<std::uint8_t> bytes = Build();
  // An empty result from JoinConfined and a failed replace are both reported, and then an empty
  // string is returned.
  if (!path || !os::ReplaceFile(*path, bytes.data(), bytes.size(), true)) {
    ReportBuilderFailure("cannot write pack " + name + " into " + folder);
    return {};
  }
  return os::NativePath(*path);
}

}  // namespace kv::test
