#pragma once
// The numbered cursor table: the standard cursors of the desktop (negative
// numbers, fixed by stored projects), the three built-in hand cursors
// (1 open hand, 2 closed hand, 3 pointing finger) and cursors that the
// project registers from its .cur files (4 and up). Controls and the screen
// name cursors by number; the backend turns a number into what it shows.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kv::ui {

// Standard cursor numbers, as stored in project data.
enum StandardCursor : int {
  kCursorDefault = 0,  // the control's own default: the arrow
  kCursorNone = -1,    // no cursor shown
  kCursorArrow = -2,
  kCursorCross = -3,
  kCursorText = -4,
  kCursorSizeAll = -22,
  kCursorSizeDiagonalUp = -6,  // north-east / south-west
  kCursorSizeVertical = -7,
  kCursorSizeDiagonalDown = -8,  // north-west / south-east
  kCursorSizeHorizontal = -9,
  kCursorUpArrow = -10,
  kCursorHourglass = -11,
  kCursorDragSingle = -12,
  kCursorNoDrop = -13,
  kCursorSplitHorizontal = -14,
  kCursorSplitVertical = -15,
  kCursorDragMany = -16,
  kCursorWaitSmall = -17,
  kCursorForbidden = -18,
  kCursorArrowBusy = -19,
  kCursorHelp = -20,
  kCursorHand = -21,
};

// The built-in hand cursors.
enum HandCursor : int {
  kCursorOpenHand = 1,
  kCursorClosedHand = 2,
  kCursorFinger = 3,
  kFirstProjectCursor = 4,
};

// A cursor picture: width x height pixels 0xAARRGGBB (alpha 0 = transparent,
// 255 = opaque), top row first, and the hot spot inside it.
struct CursorImage {
  int width = 0;
  int height = 0;
  int hotX = 0;
  int hotY = 0;
  std::vector<uint32_t> argb;

  uint32_t pixel(int x, int y) const {
    return (x >= 0 && y >= 0 && x < width && y < height)
               ? argb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]
               : 0;
  }
};

// Reads a .cur file (the icon directory format with cursor hot spots). The
// first image is taken; 1, 4, 8, 24 and 32-bit pictures with their AND mask
// are read, and PNG-compressed images are refused. Every size and offset is
// checked against the data; a bad file gives nullopt and, when error is
// given, a short reason.
std::optional<CursorImage> parseCursorFile(std::span<const uint8_t> data,
                                           std::string* error = nullptr);

// The table of registered cursor pictures. Standard (negative) numbers and 0
// need no picture: the backend shows its own.
class CursorTable {
 public:
  CursorTable();  // registers the three hand cursors

  void set(int number, CursorImage image);
  // Reads a .cur file's bytes into the table at number; false (and nothing
  // registered) when the file is bad.
  bool load(int number, std::span<const uint8_t> curFile, std::string* error = nullptr);
  void remove(int number);
  const CursorImage* find(int number) const;
  bool contains(int number) const { return find(number) != nullptr; }

  // Registers our own pictures of the open hand, closed hand and finger
  // at numbers 1 to 3 (replacing whatever was there).
  void installHandCursors();

  // Changes with every set/remove, so a backend can refresh what it made.
  uint64_t revision() const { return revision_; }

 private:
  std::map<int, CursorImage> images_;
  uint64_t revision_ = 0;
};

// Our own drawings of the hand cursors (32 x 32).
CursorImage openHandCursorImage();
CursorImage closedHandCursorImage();
CursorImage fingerCursorImage();

}  // namespace kv::ui
