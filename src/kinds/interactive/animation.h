// Animations (kind 26, tables "data16" and "data16a"): a layered picture of
// the page that shows one frame at a time out of a frame file
// (frame_file.h). Actions play it forward or backward at 15 frames per
// second, pause, reset to the first frame, skip to the last, step by a
// number of frames, and jump or play to named positions (frame numbers in
// "data16a"). While it plays it owns a 100 ms timer "Ana" + ID whose ticks
// the runtime window runs; that frame timer is its own, apart from the
// timer of a show or hide transition. The window paints the current frame;
// the control, a mouse catcher named "Ani" + ID, only catches the mouse.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/layered_object.h"
#include "core/standard_window.h"
#include "core/visible_helper.h"
#include "kinds/interactive/frame_file.h"
#include "store/record_list.h"

namespace kv {

// One position: a row of "data16a".
struct RxAnimPosition {
  std::int32_t ID = 0;
  std::string Name;
  std::int32_t Frame = 0;
};
using LxAnimPosition = TxCustomList<RxAnimPosition>;

class TxAnimation : public TxLayeredObject, public TxFrameEffect {
 public:
  static constexpr KindCode kKind = kKindAnimation;
  static constexpr const char* kTable = "data16";
  static constexpr const char* kPositionsTable = "data16a";
  static constexpr const char* kControlPrefix = "Ani";
  static constexpr const char* kTimerPrefix = "Ana";
  static constexpr const char* kFileErrorCaption = "Problem opening file";
  static constexpr int kTimerIntervalMs = 100;

  explicit TxAnimation(std::int32_t id);
  ~TxAnimation() override;

  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id);
  // Table store only: a new row on the page; without a parent the positions
  // are the animation's own (PositionOwnerID := its ID).
  static std::unique_ptr<TxEntity> CreateNew(TxEntityOwner* owner, const std::string& name,
                                             std::int32_t parent_id, std::int32_t page_id);
  static KindClass Class() { return KindClass{&TxAnimation::CreateByID, &TxAnimation::CreateNew}; }

  // The row, then the positions.
  void Reload() override;
  // Table store only: the position rows, the row, then the positions again.
  void Save() override;
  // Table store only: the animation's own position rows, then the row.
  void Delete() override;
  void OwnAllValues() override;
  void LoadPositions();
  std::int32_t GetFileID() const;
  std::int32_t GetPositionOwnerID() const;
  bool PositionsInherited() const;
  const LxAnimPosition& OwnPositions() const { return own_positions_; }
  const LxAnimPosition& SharedPositions() const { return shared_positions_; }
  // The position with that ID in the list that counts, or none.
  const RxAnimPosition* FindPosition(std::int32_t id) const;

  // ---- Control and painting ----
  void CreateControl(TStandardWindow& window) override;
  // Loads the frames when FileID resolves to a path and names the catcher;
  // the state takes the catcher's size, the first frame's, and keeps it.
  void SetupControl() override;
  // The frames and the frame timer go with the control.
  void DestroyControl() override;
  void AllocBuffers() override;
  void PaintClipped(gfx::Canvas& canvas, const gfx::Rect& rect) override;
  void Paint(gfx::Canvas& canvas) override;

  // ---- Frames and playing ----
  // Replaces the frames by those of the file; a file that cannot be loaded
  // or read shows "Problem opening file" with the path, keeping the frames
  // read before the fault. ShownFrame is 1 with frames, else 0.
  void LoadFrames(const std::string& path);
  void FreeFrames();
  void Play(bool nested, bool backward);
  void GoToPosition(std::int32_t position_id, bool at_once);
  void Pause();
  void StartPlay(bool backward);
  void StartPlayTo(std::int32_t frame);
  void Reset();
  void Skip();
  void Step(std::int32_t n);
  // The frame shown, or none when ShownFrame lies outside the file; the
  // catcher takes its size (0 by 0 for none), the state does not.
  const RxPicture* CurrentFrame();
  std::int32_t ShownFrame() const { return shown_frame_; }
  std::int32_t FrameCount() const { return frames_.Count(); }
  const LxPicture& Frames() const { return frames_; }
  bool Playing() const { return playing_; }
  ui::Timer* FrameTimer() const { return frame_timer_.get(); }

  // ---- TxFrameEffect ----
  double FramesPerSecond() const override;
  // The object's rectangle repaints.
  void ShowFrame(std::int32_t frame) override;
  void ReleaseTimer() override;

  // ---- Status records of the open clip ----
  void RecordKindStatus(RxMultimediaStatus& status) const override;
  void RestoreKindStatus(const RxMultimediaStatus& status) override;

 protected:
  void SetUpKind() override;

 private:
  // Starts the frame timer toward target from the shown frame.
  void RunTimer(std::int32_t target, bool backward);
  void Repaint(const gfx::Rect& rect);

  bool playing_ = false;
  LxPicture frames_;
  LxAnimPosition own_positions_;
  LxListRecord position_rows_;
  LxAnimPosition shared_positions_;
  std::int32_t shown_frame_ = 0;
  std::unique_ptr<ui::Timer> frame_timer_;
};

class TxAnimationHelper : public TxLayeredObjectHelper {
 public:
  static constexpr int kFileIDField = 23;
  static constexpr int kPositionOwnerIDField = 24;
  static constexpr int kFramesPerSecond = 15;

  TxAnimationHelper();

  void ListTables(NameList& control, LxList& pairs) override;
  // The kind's own table and its sub-tables.
  void EnsureTable() override;
  void Compile(CompileProgress& progress) override;
  static const char* PositionsTableTag() { return TxAnimation::kPositionsTable; }
  static int FramesPerSecond() { return kFramesPerSecond; }
  const LxFieldRecord& PositionFields() const { return position_fields_; }

  // The instance on the page of animation animation_id when position row
  // position_id belongs to it (or to the ancestor it takes its list from),
  // else 0.
  std::int32_t AnimationOfPosition(std::int32_t animation_id, std::int32_t position_id,
                                   std::int32_t page_id) const;
  // Codes 35, 36 and 43 to 48; always True.
  ActionOutcome RunKindAction(const RxActionRef& action, const RxActionContext& context) override;

 protected:
  void AddFields();

 private:
  LxFieldRecord position_fields_;
};

class AnimationKind {
 public:
  AnimationKind() : registration_(helper_, TxAnimation::Class()) {}
  TxAnimationHelper& Helper() { return helper_; }
  bool ok() const { return registration_.ok(); }

 private:
  TxAnimationHelper helper_;
  KindRegistration registration_;
};

std::unique_ptr<AnimationKind> RegisterAnimationKind();

}  // namespace kv
