// What moving an object asks of the kinds it involves. The dispatcher runs
// "Move" (code 22) itself; the move kind, the position kind and the drop
// site kind live above core/ and answer through these seams:
//   - a move: its two ends (the object carried with its anchor, and the
//     destination), its duration, its finish action and its step timer;
//   - a position: the point it names on the window;
//   - a drop site: told that an object carried away from it left it free.
#pragma once

#include <cstdint>

#include "core/action_ref.h"
#include "platform/gfx/geometry.h"

namespace kv {

namespace ui {
class Timer;
}

class ObjectHost;
struct RxObjectState;

// One end of a move: the kind and ID of an object and the anchor on it.
// Peg types: 0 the left (top) edge, 1 the centre, 2 the right (bottom)
// edge, 3 the custom offset from the left (top) edge.
struct RxMoveEnd {
  std::uint8_t Type = 0;
  std::int32_t ID = 0;
  std::uint8_t XPegType = 0;
  std::int32_t XPegCustom = 0;
  std::uint8_t YPegType = 0;
  std::int32_t YPegCustom = 0;
};

// A move (kind 13) as the dispatcher runs it.
class TxMoveData {
 public:
  virtual ~TxMoveData() = default;
  virtual RxMoveEnd MoveSource() = 0;
  virtual RxMoveEnd MoveTarget() = 0;
  // Milliseconds; 0 moves at once.
  virtual std::int32_t MoveDuration() = 0;
  virtual RxActionRef MoveFinish() = 0;
  // The step timer the move's control set-up made; none for a move that is
  // not on the shown page.
  virtual ui::Timer* MoveTimer() = 0;
};

// A position (kind 11): the point it names on the window. False (and the
// point (0, 0)) when it is relative to an object that cannot be had.
class TxPointSource {
 public:
  virtual ~TxPointSource() = default;
  virtual bool PositionPoint(gfx::Point& point) = 0;
  // An object sitting on the position was placed by hand at (left, top):
  // the position keeps that place (table store; the caller saves nothing).
  virtual void Place(std::int32_t top, std::int32_t left) = 0;
};

// A drop site (kind 18) as a move sees it: an object carried away from it
// leaves it free.
class TxOccupiedSite {
 public:
  virtual ~TxOccupiedSite() = default;
  virtual void SetOccupied(bool occupied) = 0;
};

// The object whose state this is leaves the drop site it sits on: the site
// (borrowed from host) is told it is free, and DropSiteID becomes 0.
void LeaveDropSite(ObjectHost* host, RxObjectState& state);

}  // namespace kv
