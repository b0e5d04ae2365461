// Shapes (kind 2, table "data11"): a rectangle, rounded rectangle or ellipse
// filling the object's rectangle, with an optional border and an optional
// filled interior, painted by the window onto its back buffer in layer
// order. A highlighted shape is filled with its highlight colour; the
// change between the interior colour and the highlight colour can fade on
// a 20 ms timer named "Shh" + the shape's ID. A transparent mouse catcher
// covers the rectangle.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/standard_window.h"
#include "kinds/visual/click_drag.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/colour.h"

namespace kv {

namespace ui {
class Timer;
}

struct RxShapeBorder {
  std::uint8_t BorderVisible = 0;
  std::int32_t BorderColour = 0;
  std::int32_t BorderWidth = 0;
};

struct RxShapeInterior {
  std::uint8_t InteriorVisible = 0;
  std::int32_t InteriorColour = 0;
};

struct RxHighlightDurations {
  std::int32_t InHighlightDuration = 0;
  std::int32_t OutHighlightDuration = 0;
};

// Gives a painted object its transparent mouse catcher on the current form
// of its host, named name, placed by ApplyToControl. False (and no control)
// when the object's host has no form. Any old control goes first.
bool AttachMouseCatcher(TxVisibleObject& object, const std::string& name);

// The fade's steps run on the runtime window that shows the shape: the
// window keeps the effect's record and calls FadeStep and EndFade.
class TxShape : public TxClickDragObject, public TxFadeEffect {
 public:
  static constexpr KindCode kKind = kKindShape;
  static constexpr const char* kTable = "data11";
  static constexpr const char* kControlPrefix = "Shc";
  static constexpr const char* kFadeTimerPrefix = "Shh";

  // Values of Options (read as one byte); each pair draws alike.
  enum Outline : int {
    kSquare = 0,
    kRectangle = 1,
    kRoundedSquare = 2,
    kRoundedRectangle = 3,
    kCircle = 4,
    kEllipse = 5,
  };

  explicit TxShape(std::int32_t id);
  ~TxShape() override;

  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id);
  // Table store only: adds a row on the page, then loads it. While packed
  // the object loads the column defaults.
  static std::unique_ptr<TxEntity> CreateNew(TxEntityOwner* owner, const std::string& name,
                                             std::int32_t parent_id, std::int32_t page_id);
  static KindClass Class() { return KindClass{&TxShape::CreateByID, &TxShape::CreateNew}; }

  // The shape's columns, refilled on every call.
  std::int32_t GetOptions() const;
  const RxShapeBorder& GetBorder();
  const RxShapeInterior& GetInterior();
  const RxHighlightDurations& GetHighlightDurations();

  // Creates the mouse catcher "Shc" + ID on the host's current form (none
  // without a form), places it and marks the container visible.
  void SetupControl() override;
  void CreateControl(TStandardWindow& window) override;
  // Frees the fade timer (ending any fade), then the control.
  void DestroyControl() override;
  void AllocBuffers() override;

  // With a control: immediate (or a zero duration) sets or clears
  // Highlighted at once; otherwise a fade starts unless one is running.
  void HighlightOn(bool immediate) override;
  void HighlightOff(bool immediate) override;

  // Starts a fade towards the highlight (direction true) or back, on a
  // 20 ms timer owned by the host's current form, which the runtime window
  // of that form drives (StartShapeTimer). With no runtime window to run
  // it, the fade goes to its last step at once.
  void StartFade(bool direction);
  // Step k of n: the fade colour between the interior and the highlight
  // colour (both resolved to red, green and blue first); repaints.
  void FadeStep(std::int32_t n, std::int32_t k, bool direction) override;
  // After the last step: Highlighted := direction, the timer goes, and
  // the end state is repainted.
  void EndFade(bool direction) override;

  bool Fading() const { return fading_; }
  // The colour of the running fade (0x00BBGGRR, or as stored at its start).
  gfx::Colour FadeColour() const { return fade_colour_; }
  ui::Timer* FadeTimer() const { return fade_timer_.get(); }

  // Painting helpers: the brush and pen from the shape's state and
  // columns; the outline's rectangle for the pen (the object's rectangle,
  // shrunk by half the pen width so the border lies inside it).
  void SetupPenAndBrush(gfx::Canvas& canvas);
  gfx::Rect ShapeRect(const gfx::Pen& pen) const;

  void Paint(gfx::Canvas& canvas) override;
  void PaintClipped(gfx::Canvas& canvas, const gfx::Rect& rect) override;

 protected:
  void SetUpKind() override;

 private:
  // Sets or clears Highlighted at once and repaints.
  void SetHighlightNow(bool on);

  bool fading_ = false;
  gfx::Colour fade_colour_ = 0;
  RxShapeBorder border_;
  RxShapeInterior interior_;
  RxHighlightDurations durations_;
  std::unique_ptr<ui::Timer> fade_timer_;
};

class TxShapeHelper : public TxClickDragObjectHelper {
 public:
  static constexpr int kOptionsField = 27;
  static constexpr int kBorderVisibleField = 28;
  static constexpr int kBorderColourField = 29;
  static constexpr int kBorderWidthField = 30;
  static constexpr int kInteriorVisibleField = 31;
  static constexpr int kInteriorColourField = 32;
  static constexpr int kInHighlightDurationField = 33;
  static constexpr int kOutHighlightDurationField = 34;

  TxShapeHelper();

  void ListTables(NameList& control, LxList& pairs) override;
  void Compile(CompileProgress& progress) override;

 protected:
  void AddFields();
};

// The shape kind's loader and data class, registered while the object lives.
class ShapeKind {
 public:
  ShapeKind() : registration_(helper_, TxShape::Class()) {}
  TxShapeHelper& Helper() { return helper_; }
  bool ok() const { return registration_.ok(); }

 private:
  TxShapeHelper helper_;
  KindRegistration registration_;
};

// Creates and registers the shape kind; the caller keeps it for the run.
std::unique_ptr<ShapeKind> RegisterShapeKind();

}  // namespace kv
