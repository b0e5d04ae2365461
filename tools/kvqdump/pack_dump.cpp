#include "pack_dump.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "dump_messages.h"
#include "store/packed_file.h"
#include "store/resource_pack.h"

namespace kv::tools {

namespace {

// Why the file is no resource pack at all, or empty when it can be dumped
// as one (damaged or not): nothing of its index could be read, every file
// entry of a whole index lies outside it (as the entries of any other kind
// of file read as an index do), or an index without entries is followed by
// bytes that no entry holds (another kind of file whose counts read as 0,
// such as a table or memo file).
std::string NotAPackReason(const ResourcePack& pack, std::int64_t size) {
  if (!pack.IndexComplete() && pack.Files().empty())
    return pack.IndexErrors().empty() ? std::string("its index cannot be read")
                                      : pack.IndexErrors().front();
  if (pack.IndexComplete() && !pack.Table().empty() && pack.Files().empty())
    return "none of its " + std::to_string(pack.Table().size()) + " file entries lies inside it";
  if (pack.IndexComplete() && pack.Table().empty() && size > pack.IndexExtent())
    return "it has no file entries, yet " + std::to_string(size - pack.IndexExtent()) +
           " bytes follow its index";
  return {};
}

}  // namespace

int DumpPack(const std::string& path, std::ostream& out, std::ostream& err) {
  DumpMessages messages(out, err);
  // Only the index is read, as the player reads it.
  PackFile file;
  if (!file.Open(path)) {
    messages.Say("cannot read pack " + path);
    return 1;
  }
  const std::string_view signature(TxDb::kSignature);
  std::vector<std::uint8_t> head;
  if (file.ReadAt(0, static_cast<std::int64_t>(signature.size()), head) &&
      std::equal(signature.begin(), signature.end(), head.begin())) {
    messages.Say(path + " is a packed project file, not a resource pack");
    return 1;
  }
  const ResourcePack& pack = file.Index();
  // Said before anything is printed: the lines of another kind of file
  // read as a pack would mean nothing.
  if (const std::string why = NotAPackReason(pack, file.Size()); !why.empty()) {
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
