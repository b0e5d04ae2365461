/*
 * Implements TxIni over a settings store and the saved-state folder. A setup path is kept under
 * the key prefix plus the project name. The visited history and the saved text lists are files,
 * written only while SetHistory has turned history on. LoadHistory and SaveHistory share one
 * format: a sequence of 4-byte IDs written and read through TUtils, so changing one means changing
 * the other.
 */
#include "store/ini.h"

#include <algorithm>
#include <memory>

#include "platform/os/file_system.h"
#include "store/stream.h"
#include "store/utils.h"

namespace kv {
namespace {

// A history larger than this is no history file of ours.
constexpr std::uint64_t kMaxHistoryBytes = 1u << 24;

}  // namespace

TxIni::TxIni() : store_(os::SettingsStore::ForUser()) {}
TxIni::TxIni(os::SettingsStore store) : store_(std::move(store)) {}

void TxIni::SetHistory(bool on, std::string saved_state_folder) {
  history_on_ = on;
  saved_state_folder_ = std::move(saved_state_folder);
}

std::string TxIni::HistoryPath() const { return saved_state_folder_ + kHistoryFile; }

bool TxIni::SetupKeyExists(std::string_view name) const {
  return !name.empty() && store_.KeyExists(KeyOf(name));
}

void TxIni::ReadSetupPath(std::string_view name, const std::string& default_path,
                          std::string& path) const {
  if (!SetupKeyExists(name)) {
    path = default_path;
    return;
  }
  // At this point the key exists, so a missing value reads as empty rather than as default_path.
  path = store_.Read(KeyOf(name), kSetupPathValue).value_or(std::string());
}

void TxIni::WriteSetupPath(std::string_view name, const std::string& path) const {
  if (name.empty() || !store_.Write(KeyOf(name), kSetupPathValue, path))
    ShowErrorBox("Setup incomplete", "Unable to write to Registry");
}

void TxIni::LoadHistory(LxList& visited) const {
  if (!history_on_) return;
  const auto bytes = os::ReadWholeFile(HistoryPath(), kMaxHistoryBytes);
  if (!bytes) return;
  MemoryStream stream(*bytes);
  std::vector<std::unique_ptr<RxRecord>> records;
  // Only whole 4-byte IDs are read, so a trailing 1 to 3 bytes is dropped. Each ID becomes a
  // record with an empty name.
  for (std::int64_t at = 0; at + 4 <= stream.Size(); at += 4)
    records.push_back(std::make_unique<RxRecord>(RxRecord{"", TUtils::ReadInt32(stream, at)}));
  while (!visited.Empty()) records.push_back(visited.Delete(visited.Count() - 1));
  std::stable_sort(records.begin(), records.end(),
                   [](const auto& a, const auto& b) { return a->ID < b->ID; });
  // A record is added only when its ID differs from the last one added. Since the records arrive
  // sorted, this drops every duplicate: file IDs 5, 3, 5 with visited 3 give 3, 5.
  for (auto& record : records)
    if (visited.Empty() || visited.Get(visited.Count() - 1).ID != record->ID)
      visited.Add(std::move(record));
}

void TxIni::SaveHistory(const LxList& visited) const {
  if (!history_on_) return;
  MemoryStream stream;
  for (const auto& record : visited) TUtils::WriteInt32(stream, record->ID);
  os::ReplaceFile(HistoryPath(), stream.Data(), static_cast<std::size_t>(stream.Size()));
}

bool TxIni::SaveStrings(const std::string& path, const std::vector<std::string>& lines) const {
  // With history off nothing is written, yet the call still reports success.
  if (!history_on_) return true;
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return os::ReplaceFile(path, text.data(), text.size(), true);
}

}  // namespace kv
