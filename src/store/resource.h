// Resources: the rows of "data09" (TxResourceHelper) and the resources
// object TxResource, which resolves a resource ID to a file path, keeps the
// pack of the page being shown in memory, extracts entries from it, fetches
// packs and media files through a ResourceFetcher and loads the project's
// cursor files into the cursor table.
//
// Paths are in the stored form (see platform/os/native_path.h). A path
// from a project row is joined under the folder it is resolved in and may
// not climb out of it: such a path, and one that is not relative (a drive
// letter or a leading "\"), gives the empty path and an error-list line.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/bmp_decoder.h"
#include "platform/gfx/pixel_budget.h"
#include "store/field_record.h"
#include "store/record_list.h"
#include "store/resource_pack.h"
#include "store/stream.h"
#include "store/variant.h"

namespace kv {
namespace gfx {
class Picture;
}
namespace ui {
class CursorTable;
}
class ResourceFetcher;

class TxResourceHelper {
 public:
  static constexpr const char* kTable = "data09";
  static constexpr std::int32_t kCursorFileType = 8;

  TxResourceHelper();
  // The columns of "data09" in order: ID, Name, FileType, Path, InUse.
  const LxFieldRecord& Fields() const { return fields_; }
  static void BuildFieldList(LxFieldRecord& fields);
  // "bmp", "wmf", "wav", "avi", "txt", "rtf", "htm", "cur", "kfb", "kvv"
  // for 1 to 10; empty for any other code.
  static std::string ExtensionOf(std::int32_t file_type);
  // The column of row ID (Null when the row or column is missing).
  static Variant ReadField(std::int32_t id, std::string_view column);
  // Table store: upgrades "data09" to the column definitions when its file
  // exists in the session's folder (the project's folder), else creates it.
  void CheckTable();
  // Creates "data09": ID (auto-increment, required), Name (string 50,
  // required), FileType (small integer), Path (string 255), InUse (Boolean).
  bool CreateTable();

 private:
  LxFieldRecord fields_;
};

// What the resources object needs to know of the open project.
struct ResourceContext {
  std::string project_path;     // ProjectPath: the project's own folder
  std::string project_path_hd;  // ProjectPathHD: the saved-state folder
  std::string source_folder;    // where packs are fetched from (URL or path)
  std::string local_folder;     // where packs and media are kept
  std::int32_t version = 0;     // the project's Version
  bool run_by_shell = true;     // entries come from the loaded pack
  bool packed = true;           // the settings object's packed flag
};

class TxResource {
 public:
  explicit TxResource(ResourceContext context);
  ~TxResource();
  TxResource(const TxResource&) = delete;
  TxResource& operator=(const TxResource&) = delete;

  const ResourceContext& Context() const { return context_; }
  void SetContext(ResourceContext context) { context_ = std::move(context); }
  // Not owned; without a fetcher every fetch fails.
  void SetFetcher(ResourceFetcher* fetcher) { fetcher_ = fetcher; }

  // ---- Paths ----
  std::string ResolvePath(std::int32_t id, bool for_writing);
  // FileType of the row -> extension + "\" + ID + "." + extension, made absolute.
  std::string PackedPath(std::int32_t id, bool for_writing);
  // A relative path under ProjectPathHD when for writing or when it exists
  // there, else under ProjectPath. A path that climbs out or is not
  // relative gives "" and an error-list line.
  std::string MakeAbsolute(std::string_view path, bool for_writing);
  std::string ResolvePathFromTable(std::int32_t id, bool for_writing);
  // The row's Path made absolute; a missing file shows "Missing File" once
  // per ID and gives "" from then on.
  std::string LookupPath(std::int32_t id, bool for_writing);
  bool IsMissing(std::int32_t id) const;

  // ---- Packs ----
  // Makes page n's pack available in the local folder and loads it: its
  // index is read, and each entry from the file when it is asked for. The
  // new pack is read beside the loaded one, which it replaces only when the
  // whole load (media files included) succeeds.
  bool LoadPagePack(std::int32_t page_number);
  // Where page n's pack is looked for: the local folder + n + ".kvp".
  std::string PagePackPath(std::int32_t page_number) const;
  // The file exists, holds its whole index and every entry that index
  // lists, and its version is the project's.
  bool CachedPackOk(std::string_view path) const;
  // Loads pack bytes held in memory (tests, tools).
  void LoadPackBytes(std::vector<std::uint8_t> bytes);
  const ResourcePack& LoadedPackIndex() const { return pack_.Index(); }
  // The bytes read from the loaded pack's file so far (index and entries).
  std::uint64_t LoadedPackBytesRead() const { return pack_.BytesRead(); }
  // {".wav"/".avi"/"", resource ID} per media entry of the loaded pack.
  void ReadMediaList(LxList& result) const;
  // A media file that did not open, or opened cut short. For a remote
  // source, one in the local folder's "wav\" or "avi\" is a fetched copy:
  // DropDamagedMedia removes it, so that the next run fetches it again
  // (media are fetched only when no file of their name is there).
  void NoteDamagedMedia(std::string_view path);
  // Removes the noted fetched copies; the project's release calls it.
  void DropDamagedMedia();
  // Fetches through the fetcher with the dialog's caption for the type.
  bool Download(std::string_view file_name, int file_type);
  // Appends the entry that the file name names (its key, see PackKeyOf) to
  // target at its position; false when there is no such entry.
  bool ExtractFromPack(std::string_view file_name, MemoryStream& target) const;
  // The bytes of the entry of the loaded pack, read from its file; false
  // (bytes empty) when there is no such entry or it cannot be read, which
  // is an error-list line.
  bool ReadFromPack(std::string_view file_name, std::vector<std::uint8_t>& bytes) const;

  // ---- Loading ----
  // From the loaded pack when run by the player shell, else from the file
  // named (blanks trimmed). The stream is replaced and positioned at 0.
  bool LoadStream(std::string_view file_name, MemoryStream& stream) const;
  // Lines split at CR LF, LF or CR.
  bool LoadStrings(std::vector<std::string>& list, std::string_view file_name) const;
  // Decodes a BMP entry or file into the picture's bitmap; on failure the
  // picture is left without a graphic. A picture the picture budget cannot
  // take is left out: true, no graphic, and an error-list line naming it.
  bool LoadBitmap(gfx::Picture& picture, std::string_view file_name) const;
  // The same for bytes already read (name says which picture they are);
  // DecodePicture takes a metafile as well as a bitmap.
  bool DecodeBitmap(std::span<const std::uint8_t> bytes, std::string_view name,
                    gfx::Picture& picture) const;
  bool DecodePicture(std::span<const std::uint8_t> bytes, std::string_view name,
                     gfx::Picture& picture) const;
  // What the project's decoded pictures may take together while they live
  // (the pages' pictures, TeX pictures, font strips, animation frames).
  gfx::PixelBudget& PictureBudget() const { return picture_budget_; }
  // Lists the FileType-8 rows and loads cursor i into number 4 + i (no
  // picture, so the default cursor, when its path is empty or bad).
  void LoadCursors(ui::CursorTable& table);
  const LxList& CursorList() const { return cursor_list_; }

 private:
  bool LoadBytes(std::string_view file_name, std::vector<std::uint8_t>& bytes) const;
  // The answer of a decode of picture name: a picture over the budget is
  // said with an error-list line and counts as loaded, without a graphic.
  static bool Decoded(gfx::DecodeResult result, std::string_view name, const std::string& why);
  bool FetchMedia(const ResourcePack& pack);
  bool PackIsCurrent(const ResourcePack& index) const;

  ResourceContext context_;
  ResourceFetcher* fetcher_ = nullptr;
  LxList missing_list_;
  std::vector<std::string> damaged_media_;
  PackFile pack_;
  LxList cursor_list_;
  // Charged by the decodes, which read the resources without changing them.
  mutable gfx::PixelBudget picture_budget_;
};

}  // namespace kv
