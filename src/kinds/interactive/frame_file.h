// Animation frame files: outside input, read whole into memory. Every
// integer is a big-endian 32-bit value and every offset counts from the
// start of the file:
//   0        N, the number of frames
//   4 + 8i   TextEnd(i): just past the text of frame i
//   8 + 8i   BitmapEnd(i): just past the bitmap of frame i
//   4 + 8N   the N texts one after the other, then (from TextEnd(N-1)) the
//            N bitmaps, each a complete BMP file image.
// A frame's text ends at its first NUL. Frames count from 1 in file order.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gfx/picture.h"
#include "store/record_list.h"

namespace kv {

class MemoryStream;
class TxResource;

// One frame: its text (kept, not shown) and its picture.
struct RxPicture {
  std::string Text;
  gfx::Picture Picture;
};
using LxPicture = TxCustomList<RxPicture>;

// The frames of all of a file's bitmaps together may hold at most this many
// pixels, so a small file of run-length frames cannot claim unbounded memory.
inline constexpr std::int64_t kMaxFramePixels = gfx::kMaxBitmapPixels;

// Whether a file of file_size bytes that begins with start (any number of
// its first bytes) reads as a frame file of at least one frame as far as
// start shows: its table lies inside the file, the table's entries that
// start holds end in order inside it, and, once start holds the whole
// table, the first bitmap begins as a BMP file where start reaches it.
bool StartsAsFrameFile(MemoryStream& start, std::int64_t file_size);

// N when the table of N entries lies inside the stream, else -1.
std::int64_t FrameCount(MemoryStream& stream);
// The text of frame i (from 0); false when its bounds do not lie inside the
// stream after the table.
bool ReadFrameText(MemoryStream& stream, std::int64_t i, std::string& text);
// Where frames are decoded within the project's picture budget: the
// resources that hold it and the frame file's name for the error line of a
// frame it cannot take.
struct FrameBudget {
  const TxResource* resources = nullptr;
  std::string file_name;
};

// The bitmap of frame i; false when its bounds are bad or its bytes are not
// a BMP the platform decodes, or when the budget (if any) cannot take it.
bool ReadFrameBitmap(MemoryStream& stream, std::int64_t i, gfx::Picture& picture,
                     const FrameBudget& budget = {});
// Appends the file's frames in order. A bad table or frame, or a frame that
// takes the frames' pixels beyond max_pixels or past the budget, ends the
// list there and answers false; the frames read before it stay.
bool ReadFrames(MemoryStream& stream, LxPicture& frames, std::int64_t max_pixels = kMaxFramePixels,
                const FrameBudget& budget = {});

}  // namespace kv
