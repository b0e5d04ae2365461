#include "pack_dump.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "dump_messages.h"
#include "platform/os/file_system.h"
#include "store/packed_file.h"
#include "store/resource_pack.h"

namespace kv::tools {

namespace {

// Why the bytes are no resource pack at all, or empty when they can be
// dumped as one (damaged or not): nothing of its index could be read, or
// every file entry of a whole index lies outside it (as the entries of any
// other kind of file read as an index do).
std::string NotAPackReason(const ResourcePack& pack) {
  if (!pack.IndexComplete() && pack.Files().empty())
    return pack.IndexErrors().empty() ? std::string("its index cannot be read")
                                      : pack.IndexErrors().front();
  if (pack.IndexComplete() && !pack.Table().empty() && pack.Files().empty())
    return "none of its " + std::to_string(pack.Table().size()) + " file entries lies inside it";
  return {};
}

}  // namespace

int DumpPack(const std::string& path, std::ostream& out, std::ostream& err) {
  DumpMessages messages(out, err);
  const auto bytes = os::ReadWholeFile(path);
  if (!bytes) {
    messages.Say("cannot read pack " + path);
    return 1;
  }
  const std::string_view signature(TxDb::kSignature);
  if (bytes->size() >= signature.size() &&
      std::equal(signature.begin(), signature.end(), bytes->begin())) {
    messages.Say(path + " is a packed project file, not a resource pack");
    return 1;
  }
  const ResourcePack pack(*bytes);
  // Said before anything is printed: the lines of another kind of file
  // read as a pack would mean nothing.
  if (const std::string why = NotAPackReason(pack); !why.empty()) {
    messages.Say(path + " is not a resource pack: " + why);
    return 1;
  }
  out << "pack version=" << pack.Version() << " media=" << pack.StoredMediaCount()
      << " files=" << pack.StoredFileCount() << '\n';
  for (const PackMediaEntry& media : pack.Media())
    out << "media " << media.id << " type=" << media.type << '\n';
  // Each fault where it is met: what was printed before it comes first.
  for (const std::string& line : pack.IndexErrors()) messages.Error(line);
  for (const PackTableEntry& row : pack.Table()) {
    if (!row.error.empty()) {
      messages.Error(row.error);
    } else {
      out << "entry " << row.entry.key << " offset=" << row.entry.offset
          << " length=" << row.entry.length << '\n';
    }
  }
  out.flush();
  return messages.Faults() ? 1 : 0;
}

}  // namespace kv::tools
