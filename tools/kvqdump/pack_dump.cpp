#include "pack_dump.h"

#include <algorithm>
#include <string_view>

#include "platform/os/file_system.h"
#include "platform/ui/trace.h"
#include "store/packed_file.h"
#include "store/resource_pack.h"

namespace kv::tools {

int DumpPack(const std::string& path, std::ostream& out, std::ostream& err) {
  ui::Trace errors;
  errors.setOutput(&err);
  const auto bytes = os::ReadWholeFile(path);
  if (!bytes) {
    errors.error("cannot read pack " + path);
    return 1;
  }
  const std::string_view signature(TxDb::kSignature);
  if (bytes->size() >= signature.size() &&
      std::equal(signature.begin(), signature.end(), bytes->begin())) {
    errors.error(path + " is a packed project file, not a resource pack");
    return 1;
  }
  const ResourcePack pack(*bytes);
  out << "pack version=" << pack.Version() << " media=" << pack.StoredMediaCount()
      << " files=" << pack.StoredFileCount() << '\n';
  for (const PackMediaEntry& media : pack.Media())
    out << "media " << media.id << " type=" << media.type << '\n';
  bool faults = false;
  // Each fault where it is met: what was printed before it comes first.
  const auto fault = [&](const std::string& line) {
    out.flush();
    errors.error(line);
    faults = true;
  };
  for (const std::string& line : pack.IndexErrors()) fault(line);
  for (const PackTableEntry& row : pack.Table()) {
    if (!row.error.empty()) {
      fault(row.error);
    } else {
      out << "entry " << row.entry.key << " offset=" << row.entry.offset
          << " length=" << row.entry.length << '\n';
    }
  }
  out.flush();
  return faults ? 1 : 0;
}

}  // namespace kv::tools
