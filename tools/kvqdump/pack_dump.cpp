#include "pack_dump.h"

#include "platform/os/file_system.h"
#include "platform/ui/trace.h"
#include "store/resource_pack.h"

namespace kv::tools {

int DumpPack(const std::string& path, std::ostream& out) {
  ui::Trace trace;
  trace.setOutput(&out);
  const auto bytes = os::ReadWholeFile(path);
  if (!bytes) {
    trace.error("cannot read pack " + path);
    return 1;
  }
  const ResourcePack pack(*bytes);
  out << "pack version=" << pack.Version() << " media=" << pack.StoredMediaCount()
      << " files=" << pack.StoredFileCount() << '\n';
  for (const PackMediaEntry& media : pack.Media())
    out << "media " << media.id << " type=" << media.type << '\n';
  for (const std::string& line : pack.IndexErrors()) trace.error(line);
  for (const PackTableEntry& row : pack.Table()) {
    if (!row.error.empty())
      trace.error(row.error);
    else
      out << "entry " << row.entry.key << " offset=" << row.entry.offset
          << " length=" << row.entry.length << '\n';
  }
  out.flush();
  return 0;
}

}  // namespace kv::tools
