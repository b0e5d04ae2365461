/*
 * Builds the three built-in hand cursors from 16 x 16 character art scaled up to 32 x 32 ARGB
 * pictures, and keeps a map from cursor number to picture. CursorTable's constructor installs the
 * hand pictures at numbers 1 to 3. set, load and remove change the map and bump a revision counter
 * that a consumer can compare to notice changes. load stores a picture only when parseCursorFile
 * succeeds.
 */
#include "platform/ui/cursor.h"

#include <string_view>

namespace kv::ui {

namespace {
// Cursor art, 16 x 16, drawn at twice the size: '#' outline, 'o' fill,
// anything else transparent. The hot spot is given in art pixels.
CursorImage fromArt(const std::string_view (&rows)[16], int hotX, int hotY) {
  // Each art pixel becomes a 2 x 2 block, so the picture is always 32 x 32 whatever the rows hold.
  CursorImage img;
  img.width = 32;
  img.height = 32;
  // The hot spot doubles with the art: the hands' (8, 8) becomes (16, 16) and the finger's (5, 0)
  // becomes (10, 0).
  img.hotX = hotX * 2;
  img.hotY = hotY * 2;
  // Starting all transparent means short rows and unknown characters need no writes.
  img.argb.assign(32 * 32, 0);
  for (int y = 0; y < 16; ++y) {
    // Characters past column 16 are ignored, and a row shorter than 16 leaves the rest of its
    // pixels transparent.
    for (int x = 0; x < 16 && x < static_cast<int>(rows[y].size()); ++x) {
      const char c = rows[y][static_cast<size_t>(x)];
      const uint32_t px = c == '#' ? 0xFF000000u : c == 'o' ? 0xFFFFFFFFu : 0u;
      // Art pixel (3, 1) fills picture pixels x 6 to 7, y 2 to 3.
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx)
          img.argb[static_cast<size_t>(y * 2 + dy) * 32 + static_cast<size_t>(x * 2 + dx)] = px;
    }
  }
  return img;
}
}  // namespace

CursorImage openHandCursorImage() {
  static constexpr std::string_view art[16] = {
      "      ##        ", "   ## #o###     ", "  #oo##oo#o#    ", "  #oo##oo#oo#   ",
      "   #oo#oo#oo# # ", "   #oo#oo#oo##o#", " ## #ooooooo#oo#", "#oo##ooooooooo# ",
      "#ooo#oooooooo#  ", " #ooooooooooo#  ", "  #oooooooooo#  ", "  #ooooooooo#   ",
      "   #oooooooo#   ", "    #ooooooo#   ", "     #oooooo#   ", "     #oooooo#   ",
  };
  return fromArt(art, 8, 8);
}

CursorImage closedHandCursorImage() {
  static constexpr std::string_view art[16] = {
      "                ", "                ", "                ", "                ",
      "    ## ## ##    ", "   #oo#oo#oo##  ", "   #ooooooooo#o#", "    #ooooooooooo#",
      "   ##oooooooooo#", "  #oooooooooooo#", "  #ooooooooooo# ", "   #oooooooooo# ",
      "    #ooooooooo# ", "     #oooooooo# ", "     #ooooooo#  ", "     #ooooooo#  ",
  };
  return fromArt(art, 8, 8);
}

CursorImage fingerCursorImage() {
  static constexpr std::string_view art[16] = {
      "     ##         ",  "    #oo#        ",  "    #oo#        ",  "    #oo#        ",
      "    #oo###      ",  "    #oo#oo###   ",  "    #oo#oo#oo## ",  " ## #oo#oo#oo#o#",
      "#oo##ooooooooo#o#", "#ooo#ooooooooooo#", " #ooooooooooooo# ", "  #oooooooooooo# ",
      "  #ooooooooooo#  ", "   #oooooooooo#  ", "    #oooooooo#   ", "    #oooooooo#   ",
  };
  return fromArt(art, 5, 0);
}

// After construction the revision is 3, one per installed hand cursor.
CursorTable::CursorTable() { installHandCursors(); }

void CursorTable::set(int number, CursorImage image) {
  // operator[] replaces any picture already at that number, or inserts one.
  images_[number] = std::move(image);
  // The revision counts every call, even one that stores an identical picture.
  revision_++;
}

bool CursorTable::load(int number, std::span<const uint8_t> curFile, std::string* error) {
  std::optional<CursorImage> img = parseCursorFile(curFile, error);
  // On failure the table and its revision are unchanged, and only the parser has written error.
  if (!img) return false;
  set(number, std::move(*img));
  return true;
}

void CursorTable::remove(int number) {
  // erase returns how many were removed, so removing an absent number leaves the revision alone.
  if (images_.erase(number) > 0) revision_++;
}

const CursorImage* CursorTable::find(int number) const {
  auto it = images_.find(number);
  // The pointer points into the map and stays valid until that number is removed or the table is
  // destroyed.
  return it == images_.end() ? nullptr : &it->second;
}

void CursorTable::installHandCursors() {
  set(kCursorOpenHand, openHandCursorImage());
  set(kCursorClosedHand, closedHandCursorImage());
  set(kCursorFinger, fingerCursorImage());
}

}  // namespace kv::ui
