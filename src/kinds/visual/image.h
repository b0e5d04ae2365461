// Images (kind 3, table "data12"): a picture resource on a page, painted by
// the window onto its back buffer in layer order, at its natural size from
// the object's top-left corner or stretched to the object's rectangle. The
// picture is a bitmap from the page's pack (or the resource file when not
// run by the player shell), or, with an ImageType other than 0, a picture
// file read from disk in any format the platform reads. While highlighted
// the image shows its highlight picture. An image whose picture cannot be
// had stays hidden.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "kinds/visual/click_drag.h"
#include "platform/gfx/picture.h"

namespace kv {

class TxResource;

struct RxImageSizeOptions {
  std::uint8_t KeepSize = 0;
  std::uint8_t KeepProportions = 0;
};

struct RxImageFileOptions {
  std::int32_t ImageType = 0;
  std::int32_t MainFileID = 0;
};

class TxImage : public TxClickDragObject {
 public:
  static constexpr KindCode kKind = kKindImage;
  static constexpr const char* kTable = "data12";
  static constexpr const char* kControlPrefix = "Img";
  static constexpr const char* kPictureErrorCaption = "Problem opening file";

  explicit TxImage(std::int32_t id);
  ~TxImage() override;

  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id);
  // Table store only: adds a row on the page, then loads it. While packed
  // the object loads the column defaults.
  static std::unique_ptr<TxEntity> CreateNew(TxEntityOwner* owner, const std::string& name,
                                             std::int32_t parent_id, std::int32_t page_id);
  static KindClass Class() { return KindClass{&TxImage::CreateByID, &TxImage::CreateNew}; }

  // The image's columns, refilled on every call.
  const RxImageSizeOptions& GetSizeOptions();
  const RxImageFileOptions& GetFileOptions();

  // Where pictures are resolved and loaded; with none set, the current
  // project's resources.
  void SetResources(TxResource* resources) { resources_ = resources; }

  // With KeepSize, a picture above 0 and a path, the object takes the size
  // in the picture's bitmap header. A size that header cannot give (not a
  // bitmap, unreadable, beyond the largest bitmap) keeps the stored size.
  void ApplyNaturalSize();
  // Creates the mouse catcher on the host's current form (none without a
  // form), takes the natural size, loads the pictures ("Problem opening
  // file" with the path when one fails) and shows the image only when its
  // main picture could be had.
  void SetupControl() override;
  void CreateControl(TStandardWindow& window) override;
  void AllocBuffers() override;
  // Shows only an image whose main picture holds a graphic.
  void Show(bool immediate = false) override;

  void Paint(gfx::Canvas& canvas) override;
  void PaintClipped(gfx::Canvas& canvas, const gfx::Rect& rect) override;

  const gfx::Picture& MainPicture() const { return main_picture_; }
  const gfx::Picture& HighlightPicture() const { return highlight_picture_; }

 protected:
  void SetUpKind() override;

 private:
  TxResource* Resources() const;
  // The resource's path for reading, blanks trimmed; empty when there is
  // none (or no resources).
  std::string PathOf(std::int32_t resource_id) const;
  // Loads picture from path as a bitmap through the resources, or (as_file)
  // any picture the platform reads from the file; on failure the picture
  // has no graphic and the box names the path.
  void LoadOrReport(gfx::Picture& picture, const std::string& path, bool as_file) const;

  RxImageSizeOptions size_options_;
  RxImageFileOptions file_options_;
  TxResource* resources_ = nullptr;
  gfx::Picture main_picture_;
  gfx::Picture highlight_picture_;
};

class TxImageHelper : public TxClickDragObjectHelper {
 public:
  static constexpr int kKeepSizeField = 27;
  static constexpr int kKeepProportionsField = 28;
  static constexpr int kMainFileIDField = 29;
  static constexpr int kImageTypeField = 30;

  TxImageHelper();

  void ListTables(NameList& control, LxList& pairs) override;
  void Compile(CompileProgress& progress) override;

 protected:
  void AddFields();
};

// The image kind's loader and data class, registered while the object lives.
class ImageKind {
 public:
  ImageKind() : registration_(helper_, TxImage::Class()) {}
  TxImageHelper& Helper() { return helper_; }
  bool ok() const { return registration_.ok(); }

 private:
  TxImageHelper helper_;
  KindRegistration registration_;
};

// Creates and registers the image kind; the caller keeps it for the run.
std::unique_ptr<ImageKind> RegisterImageKind();

}  // namespace kv
