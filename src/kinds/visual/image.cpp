/*
 * Handles page images: a click-drag object whose row adds keep-size, keep-proportions, main file
 * ID and image type columns. SetupControl attaches the control and sizes it. The size can come
 * from the file's bitmap header and, for picture files, from the decoded picture too. It then
 * loads the main and highlight pictures through the project's resources and sets visibility from
 * whether a picture loaded. A failed load clears the picture and shows an error box. Paint shows
 * the highlight picture or the main one, at its natural size or stretched to the object's rect.
 * The helper supplies the kind's columns, its table-list entry and its compile step.
 */
#include "kinds/visual/image.h"

#include <cstdlib>
#include <exception>
#include <optional>

#include "core/project.h"
#include "kinds/visual/shape.h"
#include "platform/gfx/bitmap.h"
#include "platform/os/file_system.h"
#include "platform/os/native_path.h"
#include "platform/ui/control.h"
#include "store/pixel_blend.h"
#include "store/resource.h"
#include "store/text.h"
#include "store/utils.h"

namespace kv {
namespace {

// A natural size read from a header, when it is one a bitmap can have. A
// negative height is a top-down bitmap of that many rows.
std::optional<RxSize> UsableSize(std::int64_t width, std::int64_t height) {
  // A top-down header's height of -300 counts as 300 rows. Sizes of zero or less, or over the
  // bitmap limit, leave the stored size alone.
  height = std::llabs(height);
  if (width <= 0 || height <= 0 || width > gfx::kMaxBitmapSide || height > gfx::kMaxBitmapSide)
    return std::nullopt;
  return RxSize{static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
}

}  // namespace

TxImage::TxImage(std::int32_t id) : TxClickDragObject(id) {}

TxImage::~TxImage() = default;

std::unique_ptr<TxEntity> TxImage::CreateByID(TxEntityOwner* owner, std::int32_t id) {
  return CreateEntityByID<TxImage>(owner, id);
}

std::unique_ptr<TxEntity> TxImage::CreateNew(TxEntityOwner* owner, const std::string& name,
                                             std::int32_t parent_id, std::int32_t page_id) {
  // The ID stays 0 until CreateRecordOnPage makes the row. SetUpKind runs first so that the kind,
  // the table and the buffers exist before the record is written, and Reload then reads the new
  // row back.
  std::unique_ptr<TxImage> image(new TxImage(0));
  image->SetUpKind();
  image->AttachOwner(owner);
  image->CreateRecordOnPage(name, page_id, image->LoaderFields(), parent_id);
  image->Reload();
  return image;
}

void TxImage::SetUpKind() {
  SetKind(kKind, kTable);
  AllocBuffers();
}

void TxImage::AllocBuffers() {
  size_options_ = RxImageSizeOptions{};
  file_options_ = RxImageFileOptions{};
  TxClickDragObject::AllocBuffers();
}

const RxImageSizeOptions& TxImage::GetSizeOptions() {
  // Both flags are read again from the row on each call, so the returned reference holds the
  // values as of the last call.
  size_options_.KeepSize = GetValue(TxImageHelper::kKeepSizeField).AsBool() ? 1 : 0;
  size_options_.KeepProportions = GetValue(TxImageHelper::kKeepProportionsField).AsBool() ? 1 : 0;
  return size_options_;
}

const RxImageFileOptions& TxImage::GetFileOptions() {
  // Cast to 8 bits, so only the low byte of the stored type is kept.
  file_options_.ImageType =
      static_cast<std::uint8_t>(GetValue(TxImageHelper::kImageTypeField).AsInt());
  file_options_.MainFileID = GetValue(TxImageHelper::kMainFileIDField).AsInt();
  return file_options_;
}

TxResource* TxImage::Resources() const {
  // The image's own resources win; otherwise the project's. Null when there are neither.
  if (resources_ != nullptr) return resources_;
  TxProject* project = Project();
  return project != nullptr ? project->Resources() : nullptr;
}

std::string TxImage::PathOf(std::int32_t resource_id) const {
  TxResource* resources = Resources();
  // No resources, or an ID of 0 or less, gives an empty path, which the callers take as "no file".
  if (resources == nullptr || resource_id <= 0) return {};
  return std::string(TrimBlanks(resources->ResolvePath(resource_id, false)));
}

void TxImage::ApplyNaturalSize() {
  const RxImageFileOptions& file = GetFileOptions();
  // Acts only when KeepSize is on and a main file is set.
  if (GetSizeOptions().KeepSize == 0 || file.MainFileID <= 0) return;
  const std::string path = PathOf(file.MainFileID);
  if (path.empty()) return;
  RxBitmapSize header;
  BitmapSize(Resources(), path, header);
  if (const auto size = UsableSize(header.Width, header.Height)) SetSize(*size);
}

void TxImage::LoadOrReport(gfx::Picture& picture, const std::string& path, bool as_file) const {
  bool loaded = false;
  try {
    const TxResource* resources = Resources();
    if (as_file) {
      const auto bytes = os::ReadWholeFile(path);
      std::string why;
      // A file is read whole and decoded, by the resources when there are some, otherwise by the
      // platform's loader. Without as_file the path is loaded as a bitmap, which needs resources.
      loaded = bytes && (resources != nullptr ? resources->DecodePicture(*bytes, path, picture)
                                              : gfx::loadPicture(*bytes, picture, why));
    } else {
      loaded = resources != nullptr && resources->LoadBitmap(picture, path);
    }
  } catch (const std::exception&) {
    // A thrown exception counts as a failed load, so it ends in the same clear-and-report path.
    loaded = false;
  }
  if (loaded) return;
  picture.clear();
  ShowErrorBox(kPictureErrorCaption, os::NativePath(path));
}

void TxImage::SetupControl() {
  // Nothing is set up when the mouse catcher cannot be attached.
  if (!AttachMouseCatcher(*this, std::string())) return;
  // Both pictures are cleared first, so a picture from an earlier set-up never stays when a load
  // fails or no file is set.
  main_picture_.clear();
  highlight_picture_.clear();
  ApplyNaturalSize();
  ApplyToControl();

  const RxImageFileOptions file = GetFileOptions();
  if (file.MainFileID > 0) {
    const std::string path = PathOf(file.MainFileID);
    if (!path.empty()) {
      // Before this, ApplyNaturalSize has already sized the control from the bitmap header. The
      // block below corrects that size from the decoded picture, and applies it again only when
      // the size changed.
      LoadOrReport(main_picture_, path, file.ImageType != 0);
      // A picture file's size comes from the picture itself when its
      // header is not a bitmap's.
      if (file.ImageType != 0 && GetSizeOptions().KeepSize != 0 && main_picture_.hasGraphic()) {
        const RxSize& stored = GetSize();
        const auto size = UsableSize(main_picture_.width(), main_picture_.height());
        if (size && (size->Width != stored.Width || size->Height != stored.Height)) {
          SetSize(*size);
          ApplyToControl();
        }
      }
      const std::int32_t highlight_id = GetHighlightOptions().HighlightFileID;
      if (highlight_id > 0) {
        const std::string highlight_path = PathOf(highlight_id);
        // The highlight is always loaded as a bitmap, whatever the image type, and only when the
        // main file has a path.
        if (!highlight_path.empty()) LoadOrReport(highlight_picture_, highlight_path, false);
      }
      // Naming the control and attaching the window's input happen only when the main file has a
      // path.
      Control()->setName(kControlPrefix + std::to_string(ID()));
      AttachWindowInput(*Control());
    }
  }

  RxObjectState& state = GetState();
  // An image without a picture is hidden whatever its stored visibility. Otherwise the stored
  // visibility applies unless visibility has already been set.
  if (!main_picture_.hasGraphic()) {
    state.Visible = false;
  } else if (!VisibilitySet()) {
    state.Visible = GetVisible();
  }
  Control()->setVisible(state.Visible);
  state.ContainerVisible = true;
}

void TxImage::CreateControl(TStandardWindow& /*window*/) { SetupControl(); }

void TxImage::Show(bool immediate) {
  if (main_picture_.hasGraphic()) TxClickDragObject::Show(immediate);
}

void TxImage::Paint(gfx::Canvas& canvas) {
  const RxObjectState& state = GetState();
  if (!state.Shown()) return;
  const gfx::Picture& picture = state.Highlighted ? highlight_picture_ : main_picture_;
  // A highlighted image whose highlight picture did not load draws nothing; it does not fall back
  // to the main picture.
  if (!picture.hasGraphic() || picture.empty()) return;
  if (GetSizeOptions().KeepSize != 0)
    picture.draw(canvas, state.Left, state.Top);
  else
    picture.stretchDraw(canvas, GetRect());
}

void TxImage::PaintClipped(gfx::Canvas& canvas, const gfx::Rect& rect) {
  // Skips painting when the object's rect misses rect.
  if (GetRect().intersects(rect)) Paint(canvas);
}

TxImageHelper::TxImageHelper() : TxClickDragObjectHelper(TxImage::kKind, TxImage::kTable) {
  AddFields();
}

void TxImageHelper::AddFields() {
  // The base columns come first, and the four image columns follow in this order. The index
  // constants used in GetSizeOptions and GetFileOptions read them back.
  TxClickDragObjectHelper::AddFields();
  AddField(MakeFieldDef("KeepSize", kFieldBoolean, 0, false, Variant(true), true));
  AddField(MakeFieldDef("KeepProportions", kFieldBoolean, 0, false, Variant(true), true));
  AddField(MakeFieldDef("MainFileID", kFieldInteger, 0, false, Variant(std::int32_t{0}), true));
  AddField(MakeFieldDef("ImageType", kFieldSmallInt, 0, false, Variant(std::int32_t{0}), true));
}

void TxImageHelper::ListTables(NameList& control, LxList& pairs) {
  int at = control.Add("Images");
  // When the name list returns no usable index (say -1), the pair is appended at the end.
  if (at < 0 || at > pairs.Count()) at = pairs.Count();
  pairs.Insert(at, RxRecord{TxImage::kTable, 0});
}

void TxImageHelper::Compile(CompileProgress& progress) { CompileTableData(progress, "images"); }

std::unique_ptr<ImageKind> RegisterImageKind() { return std::make_unique<ImageKind>(); }

}  // namespace kv
