// Panoramas (kind 27, tables "data18", "data18a" positions and "data18b"
// moves): a view onto a picture larger than the object. The object's
// rectangle shows the part of the picture that starts at the view offset.
// Named positions and the picture's four corners give offsets to jump to;
// named moves glide the view there at a speed in pixels per second or over a
// duration, 50 steps a second computed from the clock, on a 100 ms timer
// "Ppl" + ID whose ticks the runtime window runs. The timer goes with the
// control. Offsets are 32-bit; the arithmetic between them is 64-bit.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/layered_object.h"
#include "core/standard_window.h"
#include "core/visible_helper.h"
#include "platform/gfx/picture.h"
#include "store/record_list.h"

namespace kv {

struct RxPanPosition {
  std::int32_t ID = 0;
  std::string Name;
  std::int32_t Top = 0;
  std::int32_t Left = 0;
};
using LxPanPosition = TxCustomList<RxPanPosition>;

struct RxPanMove {
  std::int32_t ID = 0;
  std::string Name;
  std::int32_t DestinationID = 0;
  std::int32_t DestinationDefPos = 0;
  std::int32_t Duration = 0;
  std::int32_t Speed = 0;
  bool UseDefSpeed = true;
};
using LxPanMove = TxCustomList<RxPanMove>;

// The view: what a status record of the open clip keeps for a panorama.
struct RxPanoramaView : RxKindStatus {
  std::int32_t Top = 0;
  std::int32_t Left = 0;
  std::int32_t PictureWidth = 0;
  std::int32_t PictureHeight = 0;
};

struct RxPanUseImageSize {
  bool UseImageWidth = false;
  bool UseImageHeight = false;
};

struct RxPanStart {
  std::int32_t StartWindowID = 0;
  std::int32_t StartWindowDefPos = 0;
  std::int32_t StandardSpeed = 10;
};

class TxPanoramaHelper;

class TxPanorama : public TxLayeredObject, public TxPanoramaEffect {
 public:
  static constexpr KindCode kKind = kKindPanorama;
  static constexpr const char* kTable = "data18";
  static constexpr const char* kPositionsTable = "data18a";
  static constexpr const char* kMovesTable = "data18b";
  static constexpr const char* kControlPrefix = "Pan";
  static constexpr const char* kTimerPrefix = "Ppl";
  static constexpr const char* kPictureErrorCaption = "Problem opening file";
  static constexpr int kTimerIntervalMs = 100;

  explicit TxPanorama(std::int32_t id);
  ~TxPanorama() override;

  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id);
  // Table store only: without a parent the moves and positions are the
  // panorama's own (MoveOwnerID and PositionOwnerID := its ID).
  static std::unique_ptr<TxEntity> CreateNew(TxEntityOwner* owner, const std::string& name,
                                             std::int32_t parent_id, std::int32_t page_id);
  static KindClass Class() { return KindClass{&TxPanorama::CreateByID, &TxPanorama::CreateNew}; }

  void Reload() override;
  // Table store only: the position and move rows, the row, then both lists again.
  void Save() override;
  // Table store only: the panorama's own position and move rows, then the row.
  void Delete() override;
  // The layered object's, then every own column made the panorama's own,
  // its moves and positions among them (SetMovesInherited and
  // SetPositionsInherited with false).
  void OwnAllValues() override;
  // Marks the owner column of the moves (positions) inherited or the
  // panorama's own. Own: the column holds the panorama's ID, and a list it
  // took from another panorama is copied into its own list as new rows,
  // which the next save writes. Inherited again: the column takes the
  // inherited owner back, the list is read from that owner and the own
  // list (with any copies not yet written) is emptied.
  void SetMovesInherited(bool flag);
  void SetPositionsInherited(bool flag);
  const LxPanMove& OwnMoves() const { return own_moves_; }
  const LxPanPosition& OwnPositions() const { return own_positions_; }
  void LoadPositions();
  void LoadMoves();
  const RxPanUseImageSize& GetUseImageSize();
  const RxPanStart& GetStart();
  bool PositionsInherited() const;
  bool MovesInherited() const;
  const RxPanPosition* FindPosition(std::int32_t id, bool shared) const;
  const RxPanMove* FindMove(std::int32_t id, bool shared) const;

  // ---- Control and painting ----
  void CreateControl(TStandardWindow& window) override;
  // The picture's size from its bitmap header into the view state; with
  // UseImageWidth (UseImageHeight) the object takes it as its own.
  void ReadImageSize();
  void SetupControl() override;
  // The move's timer and the picture go with the control.
  void DestroyControl() override;
  void AllocBuffers() override;
  void PaintClipped(gfx::Canvas& canvas, const gfx::Rect& rect) override;
  void Paint(gfx::Canvas& canvas) override;
  // The part of the picture the view shows.
  gfx::Rect GetSourceRect();

  // ---- View and moves ----
  // (left, top) of position p (p above 0), else of corner c.
  gfx::Point OffsetOf(std::int32_t position_id, std::int32_t corner);
  // Ends a running move at its target, then sets the view.
  void JumpTo(std::int32_t position_id, std::int32_t corner);
  void StartMove(std::int32_t move_id, bool immediate);
  void Reset();
  const RxPanoramaView& GetViewState() const { return view_; }
  bool Moving() const { return moving_; }
  bool Placed() const { return placed_; }
  std::int32_t MoveSteps() const { return steps_; }
  ui::Timer* MoveTimer() const { return move_timer_.get(); }
  const gfx::Picture& Picture() const { return picture_; }

  // ---- TxPanoramaEffect ----
  double StepsPerSecond() const override;
  void ShowStep(std::int32_t step) override;
  void FinishMove() override;

  // ---- Status records of the open clip ----
  void RecordKindStatus(RxMultimediaStatus& status) const override;
  void RestoreKindStatus(const RxMultimediaStatus& status) override;

 protected:
  void SetUpKind() override;

 private:
  // The steps of a move of distance d (pixels) at its pace; at least 1.
  static std::int32_t StepsOf(const RxPanMove& move, std::int64_t distance,
                              std::int32_t standard_speed);
  void SetView(std::int64_t left, std::int64_t top);
  // One list of an owner column (moves or positions) with its rows.
  template <class Record>
  struct OwnedList {
    int field;
    TxCustomList<Record>& own;
    const TxCustomList<Record>& shared;
    LxListRecord& rows;
    const LxFieldRecord& (TxPanoramaHelper::*fields)() const;
    const char* table;
    void (TxPanorama::*load)();
  };
  template <class Record>
  void SetListInherited(const OwnedList<Record>& list, bool flag);
  // Adds to rows a copy of every row of table that owner holds, as new
  // rows (ID 0) of this panorama.
  void CopyOwnedRows(const LxFieldRecord& fields, LxListRecord& rows, std::int32_t owner,
                     const char* table);
  void Repaint();

  RxPanUseImageSize use_image_size_;
  RxPanStart start_;
  RxPanoramaView view_;
  LxPanMove own_moves_;
  LxPanMove shared_moves_;
  LxPanPosition own_positions_;
  LxPanPosition shared_positions_;
  LxListRecord move_rows_;
  LxListRecord position_rows_;
  std::int32_t start_left_ = 0;
  std::int32_t target_left_ = 0;
  std::int32_t start_top_ = 0;
  std::int32_t target_top_ = 0;
  std::int32_t steps_ = 1;
  std::int32_t step_ = 0;
  bool moving_ = false;
  bool placed_ = false;
  std::unique_ptr<ui::Timer> move_timer_;
  gfx::Picture picture_;
};

class TxPanoramaHelper : public TxLayeredObjectHelper {
 public:
  static constexpr int kFileIDField = 23;
  static constexpr int kUseImageHeightField = 24;
  static constexpr int kUseImageWidthField = 25;
  static constexpr int kStartWindowIDField = 26;
  static constexpr int kStartWindowDefPosField = 27;
  static constexpr int kStandardSpeedField = 28;
  static constexpr int kMoveOwnerIDField = 29;
  static constexpr int kPositionOwnerIDField = 30;
  static constexpr int kStepsPerSecond = 50;

  TxPanoramaHelper();

  void ListTables(NameList& control, LxList& pairs) override;
  // The kind's own table and its sub-tables.
  void EnsureTable() override;
  void Compile(CompileProgress& progress) override;
  static const char* MovesTableTag() { return TxPanorama::kMovesTable; }
  static const char* PositionsTableTag() { return TxPanorama::kPositionsTable; }
  static int StepsPerSecond() { return kStepsPerSecond; }
  // Corner codes of actions (-1 .. -4) to corner numbers; others 0.
  static std::int32_t CornerOfCode(std::int32_t code);
  // " <Top left>", " <Top right>", " <Bottom left>", " <Bottom right>".
  static std::string CornerName(std::int32_t corner);
  const LxFieldRecord& PositionFields() const { return position_fields_; }
  const LxFieldRecord& MoveFields() const { return move_fields_; }

  // The instance on the page of panorama_id when the position (move) row
  // belongs to it or to the ancestor it takes its list from, else 0.
  std::int32_t PanoramaOfPosition(std::int32_t panorama_id, std::int32_t position_id,
                                  std::int32_t page_id) const;
  std::int32_t PanoramaOfMove(std::int32_t panorama_id, std::int32_t move_id,
                              std::int32_t page_id) const;
  // Codes 40 to 42; always True.
  ActionOutcome RunKindAction(const RxActionRef& action, const RxActionContext& context) override;

 protected:
  void AddFields();

 private:
  LxFieldRecord move_fields_;
  LxFieldRecord position_fields_;
};

class PanoramaKind {
 public:
  PanoramaKind() : registration_(helper_, TxPanorama::Class()) {}
  TxPanoramaHelper& Helper() { return helper_; }
  bool ok() const { return registration_.ok(); }

 private:
  TxPanoramaHelper helper_;
  KindRegistration registration_;
};

std::unique_ptr<PanoramaKind> RegisterPanoramaKind();

}  // namespace kv
