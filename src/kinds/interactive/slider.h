// Sliders (kind 7, table "data22"): a bar painted on the page that shows a
// fraction from 0 to 1 as a needle growing from one edge, perhaps with a
// handle on the needle's moving edge that the user drags. Bound to a
// multimedia item (target type 0) it follows the open clip's position and
// its handle seeks the clip; bound to a page sequence (target type 1) it
// draws one square per page of the sequence, the current page's in the
// fill colour, each square a control that goes to its page. Its mouse
// catchers: "Sli" + ID over the slider, "Slh" + ID over the handle,
// "Sls" + ID + "_" + n over square n (counted from 0; its tag the page).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/dragging.h"
#include "core/kind_registry.h"
#include "core/layered_object.h"
#include "core/standard_window.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/picture.h"
#include "platform/ui/control.h"
#include "platform/ui/controls.h"

namespace kv {

struct RxSliderColours {
  std::int32_t BackgroundColour = 0xFFFFFF;
  std::int32_t BorderColour = 0;
  std::int32_t FillColour = 255;
};
struct RxSliderLayout {
  std::uint8_t Orientation = 2;  // the needle grows from 0 top, 1 bottom, 2 left, 3 right
  std::int32_t BorderWidth = 1;
  std::int32_t BackgroundWidth = 2;
};
struct RxHandleOptions {
  bool HandleUsed = false;
  std::int32_t HandleColour = 0xFF0000;
  std::int32_t HandleFileID = 0;
  std::int32_t HandleWidth = 8;
  std::int32_t HandleHeight = 20;
  bool HandleKeepSize = false;
};
struct RxSliderTarget {
  std::uint8_t TargetType = 0;  // 0 a multimedia item, 1 a page sequence
  std::int32_t TargetID = 0;
};

class TxSlider : public TxLayeredObject,
                 public TxSliderBinding,
                 public TxSliderControl,
                 public TxSequenceSlider {
 public:
  static constexpr KindCode kKind = kKindSlider;
  static constexpr const char* kTable = "data22";
  static constexpr const char* kPictureErrorCaption = "Problem opening file";

  explicit TxSlider(std::int32_t id);
  ~TxSlider() override;

  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id);
  static std::unique_ptr<TxEntity> CreateNew(TxEntityOwner* owner, const std::string& name,
                                             std::int32_t parent_id, std::int32_t page_id);
  static KindClass Class() { return KindClass{&TxSlider::CreateByID, &TxSlider::CreateNew}; }

  const RxSliderColours& GetColours();
  const RxSliderLayout& GetLayout();
  const RxHandleOptions& GetHandleOptions();
  const RxSliderTarget& GetTarget();

  using TxLayeredObject::GetValue;
  double Value() const { return value_; }
  // Clamped to 0 to 1; a value that is not a number is 0.
  void SetValue(double value);
  std::int32_t CurrentSegment() const { return current_segment_; }

  // Geometry from the current bounds (see the kind's description).
  gfx::Rect GetTrackRect(int pen_width) const;
  gfx::Rect GetNeedleRect(int pen_width) const;
  gfx::Rect GetHandleRect(const gfx::Rect& needle) const;
  gfx::Rect GetPaintRect() const override;

  // The handle drag. Begin answers the handle's point on the track; a
  // track shorter than the handle along its axis is said on the error
  // list, and is dragged all the same (one without travel keeps Value).
  gfx::Point BeginHandleDrag();
  void SetValueFromPoint(int x, int y);
  // Ends the drag and repaints the slider through its container.
  void EndHandleDrag();
  bool Dragging() const { return dragging_; }

  ui::Control* HandleLabel() const { return handle_label_.get(); }
  const std::vector<std::unique_ptr<ui::Control>>& Segments() const { return segments_; }

  void Reload() override;
  void CreateControl(TStandardWindow& window) override;
  void DestroyControl() override;
  void AllocBuffers() override;
  void SetupControl() override;
  void Paint(gfx::Canvas& canvas) override;
  void PaintClipped(gfx::Canvas& canvas, const gfx::Rect& rect) override;

  // ---- TxSliderBinding ----
  std::int32_t TargetMultimediaID() const override;
  void SetValue(float position) override { SetValue(static_cast<double>(position)); }
  // ---- TxSliderControl ----
  bool HasHandle() override { return GetHandleOptions().HandleUsed; }
  std::int32_t DrivenClipID() override { return TargetMultimediaID(); }
  std::unique_ptr<TxHandleDrag> StartHandleDrag(int x, int y) override;
  // ---- TxSequenceSlider ----
  std::int32_t SliderSequenceID() override;
  void SetCurrentSegment(std::int32_t segment) override { current_segment_ = segment; }

 protected:
  void SetUpKind() override;

 private:
  void CreateSegments();
  void FreeSegments();
  void PaintTrack(gfx::Canvas& canvas);
  void PaintSegments(gfx::Canvas& canvas);
  // A mouse catcher on the host's current form, its input routed to the window.
  std::unique_ptr<ui::MouseCatcher> MakeCatcher(const std::string& name);
  bool Horizontal() const;

  RxSliderColours colours_;
  RxSliderLayout layout_;
  RxHandleOptions handle_;
  RxSliderTarget target_;
  std::int32_t track_start_ = 0;
  std::int32_t track_end_ = 0;
  bool dragging_ = false;
  double value_ = 0;
  std::int32_t current_segment_ = 0;
  gfx::Picture handle_picture_;
  std::unique_ptr<ui::Control> handle_label_;
  std::vector<std::unique_ptr<ui::Control>> segments_;
};

class TxSliderHelper : public TxLayeredObjectHelper {
 public:
  static constexpr int kBorderColourField = 23;
  static constexpr int kBackgroundColourField = 24;
  static constexpr int kFillColourField = 25;
  static constexpr int kOrientationField = 26;
  static constexpr int kBorderWidthField = 27;
  static constexpr int kBackgroundWidthField = 28;
  static constexpr int kHandleUsedField = 29;
  static constexpr int kHandleColourField = 30;
  static constexpr int kHandleFileIDField = 31;
  static constexpr int kHandleWidthField = 32;
  static constexpr int kHandleHeightField = 33;
  static constexpr int kHandleKeepSizeField = 34;
  static constexpr int kTargetTypeField = 35;
  static constexpr int kTargetIDField = 36;

  TxSliderHelper();

  void ListTables(NameList& control, LxList& pairs) override;
  void Compile(CompileProgress& progress) override;
};

class SliderKind {
 public:
  SliderKind() : registration_(helper_, TxSlider::Class()) {}
  TxSliderHelper& Helper() { return helper_; }
  bool ok() const { return registration_.ok(); }

 private:
  TxSliderHelper helper_;
  KindRegistration registration_;
};

// Creates and registers the slider kind; the caller keeps it for the run.
std::unique_ptr<SliderKind> RegisterSliderKind();

}  // namespace kv
