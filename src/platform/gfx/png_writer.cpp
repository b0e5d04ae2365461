/*
 * Encodes a bitmap as an 8-bit RGB PNG held in memory, and can then store those bytes as a file.
 * encodePng sizes a row buffer and passes it, with the output vector, to encodeInto. encodeInto
 * drives libpng with a write callback that appends to the vector, so no file is touched until the
 * whole image has encoded. writePng then stores the bytes with a single write and reports the
 * system's reason when it fails.
 */
#include "platform/gfx/png_writer.h"

#include <png.h>
#include <zlib.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <system_error>

namespace kv::gfx {
namespace {

// libpng's write callback. The I/O pointer registered in encodeInto is the output vector, and each
// chunk of encoded bytes is appended to its end.
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
// The output lives in memory, so a flush has nothing to do.
void flushNothing(png_structp) {}

// Runs libpng into out; the caller owns every object with a destructor, so
// that a long jump out of libpng skips none.
bool encodeInto(const Bitmap& bitmap, PngCompression compression, std::vector<uint8_t>& out,
                std::vector<uint8_t>& row) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // libpng reports an error by a long jump back to this point. Both structures are freed here, and
  // the partial output is left for encodePng to clear.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, &appendBytes, &flushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(bitmap.width()),
               static_cast<png_uint_32>(bitmap.height()), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (compression == PngCompression::kFast) {
    png_set_compression_level(png, Z_BEST_SPEED);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  }
  png_write_info(png, info);
  for (int y = 0; y < bitmap.height(); ++y) {
    const uint32_t* src = bitmap.row(y);
    for (int x = 0; x < bitmap.width(); ++x) {
      // Pixels are 0x00RRGGBB, so 0x00336699 becomes the bytes 0x33, 0x66 and 0x99, red first as
      // PNG's RGB rows take them. The top byte is dropped.
      row[3 * static_cast<size_t>(x)] = static_cast<uint8_t>(src[x] >> 16);
      row[3 * static_cast<size_t>(x) + 1] = static_cast<uint8_t>(src[x] >> 8);
      row[3 * static_cast<size_t>(x) + 2] = static_cast<uint8_t>(src[x]);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::vector<uint8_t> encodePng(const Bitmap& bitmap, PngCompression compression) {
  std::vector<uint8_t> out;
  if (bitmap.empty()) return out;
  // The row buffer is made here rather than in encodeInto, so a long jump out of libpng leaves no
  // vector behind unfreed.
  std::vector<uint8_t> row(static_cast<size_t>(bitmap.width()) * 3);
  // A failed encode may already have appended some bytes; clearing them keeps "empty means
  // failure" true.
  if (!encodeInto(bitmap, compression, out, row)) out.clear();
  return out;
}

bool writePng(const Bitmap& bitmap, const std::string& path, std::string& error,
              PngCompression compression) {
  const std::vector<uint8_t> bytes = encodePng(bitmap, compression);
  if (bytes.empty()) {
    error = bitmap.empty() ? "empty bitmap" : "cannot encode PNG";
    return false;
  }
  // The bytes still buffered are written by the close, which may fail too.
  errno = 0;
  FILE* f = std::fopen(path.c_str(), "wb");
  bool written = f != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // A short write still closes the file. A failed write or a failed close marks the file as not
  // written.
  if (f != nullptr && std::fclose(f) != 0) written = false;
  if (!written) {
    const int why = errno;
    // errno was zeroed before the open, so a failure that sets no errno gets the plain text rather
    // than a stale reason.
    error = path + ": " + (why != 0 ? std::generic_category().message(why) : "cannot be written");
    return false;
  }
  return true;
}

}  // namespace kv::gfx
