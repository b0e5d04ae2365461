/*
 * Reads the frame file laid out in the header from a memory stream, checking each offset before it
 * is used. FrameCount and RangeOf check the table and one frame's byte range. ReadFrameText and
 * ReadFrameBitmap take one frame's bytes, and ReadFrames walks all frames in order under a pixel
 * limit. StartsAsFrameFile answers from a file's first bytes and its size alone.
 */
#include "kinds/interactive/frame_file.h"

#include <span>
#include <utility>

#include "platform/gfx/bitmap.h"
#include "platform/gfx/bmp_decoder.h"
#include "store/resource.h"
#include "store/stream.h"
#include "store/text.h"
#include "store/utils.h"

namespace kv {
namespace {

constexpr std::int64_t kEntryBytes = 8;

// The end at offset, when it lies inside the stream.
bool EndAt(MemoryStream& stream, std::int64_t offset, std::int64_t& end) {
  // The 4-byte word must lie wholly inside the stream. The end it holds may equal the stream's
  // size but not exceed it.
  if (offset < 0 || offset + 4 > stream.Size()) return false;
  end = TUtils::ReadInt32(stream, offset);
  return end >= 0 && end <= stream.Size();
}

// This is the 4-byte count plus one 8-byte entry per frame; for n = 2 the table ends at 20.
std::int64_t TableEnd(std::int64_t n) { return 4 + kEntryBytes * n; }

// The byte range [from, to) of text (kind 0) or bitmap (kind 4) i, checked
// against the table's end and the stream's size.
bool RangeOf(MemoryStream& stream, std::int64_t i, std::int64_t kind, std::int64_t& from,
             std::int64_t& to) {
  const std::int64_t n = FrameCount(stream);
  if (n < 0 || i < 0 || i >= n) return false;
  const std::int64_t table_end = TableEnd(n);
  // kind picks the word within entry i: 0 for the text end, 4 for the bitmap end. A range starts
  // where the previous frame's same range ended. For n = 2, the first bitmap runs from TextEnd(1),
  // read at 12, to BitmapEnd(0), read at 8.
  if (!EndAt(stream, 4 + kEntryBytes * i + kind, to)) return false;
  if (i > 0) {
    if (!EndAt(stream, 4 + kEntryBytes * (i - 1) + kind, from)) return false;
  } else if (kind == 0) {
    from = table_end;
  } else if (!EndAt(stream, 4 + kEntryBytes * (n - 1), from)) {
    return false;
  }
  // A range may be empty, but it never starts inside the table and never runs backwards.
  return from >= table_end && from <= to;
}

}  // namespace

bool StartsAsFrameFile(MemoryStream& start, std::int64_t file_size) {
  const auto word = [&start](std::int64_t offset, std::int64_t& value) {
    if (offset + 4 > start.Size()) return false;
    value = TUtils::ReadInt32(start, offset);
    return true;
  };
  std::int64_t n = 0;
  if (!word(0, n) || n < 1 || TableEnd(n) > file_size) return false;
  // Texts from the table's end, then bitmaps, each end at or after the one before.
  std::int64_t text_end = TableEnd(n);
  std::int64_t bitmap_end = 0;
  std::int64_t first_bitmap_end = 0;
  for (std::int64_t i = 0; i < n; ++i) {
    std::int64_t text = 0;
    std::int64_t bitmap = 0;
    // An entry beyond the bytes that start holds cannot be judged, so the file is taken as a frame
    // file as far as it shows.
    if (!word(4 + kEntryBytes * i, text) || !word(8 + kEntryBytes * i, bitmap)) return true;
    // No text end or bitmap end may fall before the previous frame's. A frame's text may not end
    // after its bitmap, and no bitmap may run past the file.
    if (text < text_end || bitmap < bitmap_end || text > bitmap || bitmap > file_size) return false;
    text_end = text;
    bitmap_end = bitmap;
    if (i == 0) first_bitmap_end = bitmap;
  }
  // The bitmaps begin where the last text ends; a BMP file begins with "BM".
  if (first_bitmap_end < text_end + 2) return false;
  // When start stops short of the two signature bytes, the answer rests on the table alone.
  if (text_end + 2 > start.Size()) return true;
  return start.Data()[text_end] == 'B' && start.Data()[text_end + 1] == 'M';
}

std::int64_t FrameCount(MemoryStream& stream) {
  if (stream.Size() < 4) return -1;
  const std::int64_t n = TUtils::ReadInt32(stream, 0);
  if (n < 0 || TableEnd(n) > stream.Size()) return -1;
  return n;
}

bool ReadFrameText(MemoryStream& stream, std::int64_t i, std::string& text) {
  std::int64_t from = 0;
  std::int64_t to = 0;
  if (!RangeOf(stream, i, 0, from, to)) return false;
  text = from == to ? std::string() : TUtils::ReadFixedString(stream, from, to - from);
  return true;
}

bool ReadFrameBitmap(MemoryStream& stream, std::int64_t i, gfx::Picture& picture,
                     const FrameBudget& budget) {
  // The picture is emptied first, so any failure below leaves it without a graphic.
  picture.clear();
  std::int64_t from = 0;
  std::int64_t to = 0;
  if (!RangeOf(stream, i, 4, from, to)) return false;
  const std::span<const std::uint8_t> bytes(stream.Data() + from,
                                            static_cast<std::size_t>(to - from));
  if (budget.resources != nullptr) {
    // For example, file name "intro " and i 2 give "intro frame 3", since frames count from 1 in
    // the message.
    const std::string name =
        std::string(TrimBlanks(budget.file_name)) + " frame " + std::to_string(i + 1);
    // A frame the budget left out has no graphic.
    return budget.resources->DecodeBitmap(bytes, name, picture) && picture.hasGraphic();
  }
  gfx::Bitmap bitmap;
  std::string why;
  // Without a budget the platform decoder is used directly, and its reason for a failure is
  // dropped.
  if (!gfx::decodeBmp(bytes, bitmap, why)) return false;
  picture.assign(std::move(bitmap));
  return true;
}

bool ReadFrames(MemoryStream& stream, LxPicture& frames, std::int64_t max_pixels,
                const FrameBudget& budget) {
  const std::int64_t n = FrameCount(stream);
  if (n < 0) return false;
  std::int64_t pixels = 0;
  for (std::int64_t i = 0; i < n; ++i) {
    auto frame = std::make_unique<RxPicture>();
    if (!ReadFrameText(stream, i, frame->Text) ||
        !ReadFrameBitmap(stream, i, frame->Picture, budget))
      return false;
    // The pixel count adds up over all frames. With max_pixels 1000, frames of 600 and 500 pixels
    // keep only the first, and no later frame is read.
    pixels += std::int64_t{frame->Picture.width()} * frame->Picture.height();
    if (pixels > max_pixels) return false;
    frames.Add(std::move(frame));
  }
  return true;
}

}  // namespace kv
