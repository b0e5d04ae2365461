/*
 * Maps resource IDs to file paths, either through the resources table or through the fixed layout
 * used for packed projects, and loads resource bytes, text lines, bitmaps and cursors from plain
 * files or from the current pack. TxResourceHelper describes the resources table and creates or
 * upgrades it. TxResource reads the table through Db(), keeps the open page pack in pack_, and
 * remembers the IDs whose files were missing so that each one is reported once. Page packs are
 * opened from the local folder; for a remote source they are downloaded through fetcher_, and then
 * their missing audio and video files are fetched.
 */
#include "store/resource.h"

#include <algorithm>

#include "platform/gfx/picture.h"
#include "platform/os/cache_folder.h"
#include "platform/os/file_system.h"
#include "platform/os/native_path.h"
#include "platform/ui/cursor.h"
#include "store/packed_file.h"
#include "store/paths.h"
#include "store/resource_fetch.h"
#include "store/text.h"
#include "store/utils.h"

namespace kv {
namespace {

// Before a utilities object exists, the message goes to ShowErrorBox instead.
void NoticeBox(const std::string& caption, const std::string& text) {
  if (TUtils* u = Utils())
    u->NoticeBox(caption, text);
  else
    ShowErrorBox(caption, text);
}

}  // namespace

// ---- TxResourceHelper ----

TxResourceHelper::TxResourceHelper() { BuildFieldList(fields_); }

void TxResourceHelper::BuildFieldList(LxFieldRecord& fields) {
  fields.ClearAll();
  // These five records mirror the columns CreateTable adds one by one, and CheckTable hands this
  // list to UpgradeTable for an existing table, so a column changed in one place must also change
  // in the other.
  fields.Add(RxFieldRecord{"ID", kFieldAutoInc, 0, true, true, Variant(), false});
  fields.Add(RxFieldRecord{"Name", kFieldString, 50, true, true, Variant(), false});
  fields.Add(RxFieldRecord{"FileType", kFieldSmallInt, 0, false, true, Variant(), false});
  fields.Add(RxFieldRecord{"Path", kFieldString, 255, false, true, Variant(), false});
  fields.Add(RxFieldRecord{"InUse", kFieldBoolean, 0, false, true, Variant(), false});
}

std::string TxResourceHelper::ExtensionOf(std::int32_t file_type) {
  static constexpr const char* kExtensions[] = {"bmp", "wmf", "wav", "avi", "txt",
                                                "rtf", "htm", "cur", "kfb", "kvv"};
  // File types count from 1, so type 3 gives "wav" and type 4 gives "avi", matching the subfolders
  // used by FetchMedia and Download; any other type gives an empty extension.
  if (file_type < 1 || file_type > 10) return {};
  return kExtensions[file_type - 1];
}

Variant TxResourceHelper::ReadField(std::int32_t id, std::string_view column) {
  TxDb* db = Db();
  // Without a database every read is a null Variant, and callers treat that as a resource that has
  // no path.
  return db == nullptr ? Variant() : db->ReadField(kTable, id, column);
}

void TxResourceHelper::CheckTable() {
  TxDb* db = Db();
  if (db == nullptr) return;
  if (db->TableExists(kTable))
    db->UpgradeTable(kTable, fields_);
  else
    CreateTable();
}

bool TxResourceHelper::CreateTable() {
  TxDb* db = Db();
  if (db == nullptr) return false;
  std::unique_ptr<TxTableDef> table = db->NewTable(kTable);
  if (!table) return false;
  db->AddFieldDef(*table, "ID", kFieldAutoInc, 0, true);
  db->AddFieldDef(*table, "Name", kFieldString, 50, true);
  db->AddFieldDef(*table, "FileType", kFieldSmallInt, 0, false);
  db->AddFieldDef(*table, "Path", kFieldString, 255, false);
  db->AddFieldDef(*table, "InUse", kFieldBoolean, 0, false);
  return db->CreateTable(table);
}

// ---- TxResource: paths ----

TxResource::TxResource(ResourceContext context) : context_(std::move(context)) {}
TxResource::~TxResource() = default;

std::string TxResource::ResolvePath(std::int32_t id, bool for_writing) {
  return context_.packed ? PackedPath(id, for_writing) : ResolvePathFromTable(id, for_writing);
}

std::string TxResource::PackedPath(std::int32_t id, bool for_writing) {
  const Variant type = TxResourceHelper::ReadField(id, "FileType");
  if (type.IsNull()) return {};
  const std::string extension = TxResourceHelper::ExtensionOf(type.AsInt());
  // For ID 12 of type 1 this gives "bmp\12.bmp", relative to the project folder.
  std::string path = extension + "\\" + std::to_string(id) + "." + extension;
  // A type without an extension gives "\<ID>.", which is not relative and
  // stays as it is: the pack's entry is found by it (its name up to the
  // first "." is the ID), and a file of that name is none of the project's.
  if (extension.empty()) return path;
  return MakeAbsolute(path, for_writing);
}

std::string TxResource::MakeAbsolute(std::string_view path, bool for_writing) {
  if (!IsRelativePath(path)) {
    LogError("Resource path is not inside the project folder: " + std::string(path));
    return {};
  }
  // The path must stay inside both the saved folder and the project's own folder; a path for
  // writing, or a file that already exists in the saved folder, is taken from the saved folder,
  // and otherwise the project folder is used.
  const auto saved = os::JoinConfined(context_.project_path_hd, path);
  const auto own = os::JoinConfined(context_.project_path, path);
  if (!saved || !own) {
    LogError("Resource path climbs out of the project folder: " + std::string(path));
    return {};
  }
  return (for_writing || os::FileExists(*saved)) ? *saved : *own;
}

std::string TxResource::ResolvePathFromTable(std::int32_t id, bool for_writing) {
  // An ID already recorded as missing answers empty without showing a second notice box.
  return IsMissing(id) ? std::string() : LookupPath(id, for_writing);
}

std::string TxResource::LookupPath(std::int32_t id, bool for_writing) {
  const Variant stored = TxResourceHelper::ReadField(id, "Path");
  if (stored.IsNull()) return {};
  // Fixed-width string columns come back padded with blanks.
  const std::string given(TrimBlanks(stored.AsString()));
  std::string path = MakeAbsolute(given, for_writing);
  const bool refused = path.empty();  // the error line says why
  // A path that was not refused is returned when writing, or when the file exists.
  if (!refused && (for_writing || os::FileExists(path))) return path;
  // A refused path is a file that cannot be had: the box names it as the
  // project gives it, a relative one under the project folder.
  if (refused) path = IsRelativePath(given) ? context_.project_path + given : given;
  // When writing, the ID is recorded as missing without a box; from then on IsMissing makes every
  // lookup of that ID answer empty at once.
  if (!for_writing) NoticeBox("Missing File", "Can't find file " + os::NativePath(path));
  missing_list_.Add(RxRecord{"", id});
  return {};
}

bool TxResource::IsMissing(std::int32_t id) const {
  return TUtils::IndexOfID(missing_list_, id) >= 0;
}

// ---- TxResource: packs ----

bool TxResource::CachedPackOk(std::string_view path) const {
  PackFile pack;
  // Opens a temporary PackFile only to test whether the cached copy is complete, has its entries
  // inside the file and matches the project's version.
  return pack.Open(path) && PackIsCurrent(pack.Index());
}

bool TxResource::PackIsCurrent(const ResourcePack& index) const {
  return index.IndexComplete() && index.EntriesInside() && index.Version() == context_.version;
}

std::string TxResource::PagePackPath(std::int32_t page_number) const {
  // Page 3 gives "3.kvp" appended to local_folder.
  return context_.local_folder + std::to_string(page_number) + ".kvp";
}

bool TxResource::LoadPagePack(std::int32_t page_number) {
  const std::string name = std::to_string(page_number) + ".kvp";
  const std::string local = PagePackPath(page_number);
  const bool remote = IsRemoteFolder(context_.source_folder);
  // The local copy is opened once: it serves both the cached-pack check and the load.
  PackFile pack;
  bool opened = pack.Open(local);
  const bool cached = opened && PackIsCurrent(pack.Index());
  // A copy that opens but is stale is replaced by a download only for a remote source; for a local
  // source the stale copy is still used as long as it opens.
  if (!cached && remote) {
    if (!Download(name, 0)) return false;
    opened = pack.Open(local);
  }
  if (!opened) return false;
  // Errors found in the index are logged but do not stop the load.
  for (const std::string& line : pack.Index().Errors()) LogError("Pack " + name + ": " + line);
  // Media are fetched before pack_ is replaced, so a failed download keeps the previous pack in
  // place.
  if (remote && !FetchMedia(pack.Index())) return false;

  pack_ = std::move(pack);
  return true;
}

bool TxResource::FetchMedia(const ResourcePack& pack) {
  for (const PackMediaEntry& media : pack.Media()) {
    const int type = media.type & 0xFF;
    if (type != 3 && type != 4) continue;
    const std::string file = std::to_string(media.id) + MediaExtensionOf(type);
    const std::string subfolder = type == 3 ? "wav\\" : "avi\\";
    // A file already present in the local folder is not fetched again, so a second call fetches
    // only what is still absent.
    if (os::FileExists(context_.local_folder + subfolder + file)) continue;
    if (!Download(file, type)) return false;
  }
  return true;
}

void TxResource::NoteDamagedMedia(std::string_view path) {
  if (!IsRemoteFolder(context_.source_folder)) return;
  // Compared with one separator: the local folder may hold both.
  const std::string file = UrlToPath(path);
  for (const char* subfolder : {"wav\\", "avi\\"}) {
    const std::string folder = UrlToPath(context_.local_folder) + subfolder;
    if (file.size() > folder.size() && file.starts_with(folder)) {
      damaged_media_.emplace_back(path);
      return;
    }
  }
}

void TxResource::DropDamagedMedia() {
  // Removes each recorded file from the cache, so the next FetchMedia finds it absent and fetches
  // it again.
  for (const std::string& path : damaged_media_) os::CacheFolder::RemoveFile(path);
  damaged_media_.clear();
}

void TxResource::LoadPackBytes(std::vector<std::uint8_t> bytes) {
  pack_ = PackFile(std::move(bytes));
}

void TxResource::ReadMediaList(LxList& result) const {
  for (const PackMediaEntry& media : pack_.Index().Media())
    result.Add(RxRecord{MediaExtensionOf(media.type), media.id});
}

bool TxResource::Download(std::string_view file_name, int file_type) {
  if (fetcher_ == nullptr) return false;
  FetchRequest request;
  // Types other than 3 and 4 fetch into the local folder itself with an empty kind, as a page pack
  // does with type 0.
  const std::string kind = file_type == 3 ? "audio" : file_type == 4 ? "video" : "";
  request.subfolder = file_type == 3 ? "wav/" : file_type == 4 ? "avi/" : "";
  request.caption = "Downloading " + kind + " ...";
  request.source_folder = context_.source_folder;
  request.file_name = std::string(file_name);
  request.local_folder = context_.local_folder;
  request.file_type = file_type;
  return fetcher_->Fetch(request);
}

bool TxResource::ReadFromPack(std::string_view file_name, std::vector<std::uint8_t>& bytes) const {
  bytes.clear();
  const auto key = PackKeyOf(file_name);
  // If PackKeyOf gives no key for the name, or the index has no entry for that key, nothing is
  // read.
  if (!key) return false;
  const PackFileEntry* entry = pack_.Index().Find(*key);
  if (entry == nullptr) return false;
  // The entry lay inside the pack when it was opened; a file cut short
  // since then no longer holds it.
  if (pack_.ReadAt(entry->offset, entry->length, bytes)) return true;
  LogError("Pack entry " + std::to_string(entry->key) + " offset=" + std::to_string(entry->offset) +
           " length=" + std::to_string(entry->length) + " cannot be read from the pack");
  return false;
}

bool TxResource::ExtractFromPack(std::string_view file_name, MemoryStream& target) const {
  std::vector<std::uint8_t> bytes;
  if (!ReadFromPack(file_name, bytes)) return false;
  target.Write(bytes.data(), bytes.size());
  return true;
}

// ---- TxResource: loading ----

bool TxResource::LoadBytes(std::string_view file_name, std::vector<std::uint8_t>& bytes) const {
  // Under the player shell every load comes from the pack; otherwise the name, with blanks
  // trimmed, is read as a file.
  if (context_.run_by_shell) return ReadFromPack(file_name, bytes);
  auto file = os::ReadWholeFile(TrimBlanks(file_name));
  if (!file) return false;
  bytes = std::move(*file);
  return true;
}

bool TxResource::LoadStream(std::string_view file_name, MemoryStream& stream) const {
  std::vector<std::uint8_t> bytes;
  if (!LoadBytes(file_name, bytes)) return false;
  stream = MemoryStream(std::move(bytes));
  return true;
}

bool TxResource::LoadStrings(std::vector<std::string>& list, std::string_view file_name) const {
  std::vector<std::uint8_t> bytes;
  if (!LoadBytes(file_name, bytes)) return false;
  list.clear();
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::size_t at = 0;
  while (at < text.size()) {
    // Lines end at CR, LF or CR LF: "a\r\nb\nc" gives "a", "b" and "c", a final line break adds no
    // empty line, and an empty file gives an empty list.
    const std::size_t end = std::min(text.find_first_of("\r\n", at), text.size());
    list.emplace_back(text.substr(at, end - at));
    at = end + 1;
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++at;
  }
  return true;
}

bool TxResource::LoadBitmap(gfx::Picture& picture, std::string_view file_name) const {
  picture.clear();
  std::vector<std::uint8_t> bytes;
  if (!LoadBytes(file_name, bytes)) return false;
  return DecodeBitmap(bytes, file_name, picture);
}

bool TxResource::DecodeBitmap(std::span<const std::uint8_t> bytes, std::string_view name,
                              gfx::Picture& picture) const {
  picture.clear();
  gfx::Bitmap bitmap;
  std::string why;
  const gfx::DecodeResult result = gfx::decodeBmp(bytes, bitmap, why, picture_budget_);
  if (result == gfx::DecodeResult::Decoded) picture.assign(std::move(bitmap));
  return Decoded(result, name, why);
}

bool TxResource::DecodePicture(std::span<const std::uint8_t> bytes, std::string_view name,
                               gfx::Picture& picture) const {
  std::string why;
  return Decoded(gfx::loadPicture(bytes, picture, why, picture_budget_), name, why);
}

bool TxResource::Decoded(gfx::DecodeResult result, std::string_view name, const std::string& why) {
  // A picture over picture_budget_ is logged and still reported as loaded, so the caller carries
  // on without it (DecodeBitmap then leaves the picture cleared); any other failure answers false.
  if (result != gfx::DecodeResult::OverBudget) return result == gfx::DecodeResult::Decoded;
  LogError("Picture " + os::NativePath(TrimBlanks(name)) + " left out: " + why);
  return true;
}

void TxResource::LoadCursors(ui::CursorTable& table) {
  cursor_list_.ClearAll();
  if (TxDb* db = Db())
    db->ListWhere1(TxResourceHelper::kTable, "FileType", TxResourceHelper::kCursorFileType,
                   cursor_list_);
  // Project cursors take consecutive numbers from kFirstProjectCursor in list order, and each slot
  // is emptied first, so a cursor that fails to load leaves nothing behind from an earlier call.
  for (int i = 0; i < cursor_list_.Count(); ++i) {
    const int number = ui::kFirstProjectCursor + i;
    table.remove(number);
    const std::string path = ResolvePath(cursor_list_.Get(i).ID, false);
    if (path.empty()) continue;
    const auto bytes = os::ReadWholeFile(path, 1 << 20);
    std::string why;
    // The log gives the loader's reason when the bytes were read, and otherwise the path that
    // could not be read.
    if (!bytes || !table.load(number, *bytes, &why))
      LogError("Cursor " + std::to_string(cursor_list_.Get(i).ID) +
               " not loaded: " + (bytes ? why : path));
  }
}

}  // namespace kv
