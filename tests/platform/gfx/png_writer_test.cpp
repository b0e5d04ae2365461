// PNG snapshots: the stream's framing and header describe the bitmap.
#include "platform/gfx/png_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace kv::gfx {
namespace {

// Reads four bytes as a big-endian 32-bit value, the order PNG uses for IHDR's width and height;
// at + 3 must lie inside b.
uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
  return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) |
         b[at + 3];
}

TEST(PngWriter, WritesSignatureHeaderAndEnd) {
  Bitmap b(7, 3, 0x123456);
  const std::vector<uint8_t> png = encodePng(b);
  // The smallest possible stream: the 8-byte signature, 25 bytes of IHDR (length, type, 13 data
  // bytes, CRC) and 12 bytes of IEND (length, type, CRC, no data).
  ASSERT_GT(png.size(), 8u + 25u + 12u);
  const uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_TRUE(std::equal(std::begin(signature), std::end(signature), png.begin()));
  // IHDR's type follows the signature (8 bytes) and its own 4-byte length, so width starts at 16
  // and height at 20.
  EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
  EXPECT_EQ(be32(png, 16), 7u);
  EXPECT_EQ(be32(png, 20), 3u);
  EXPECT_EQ(png[24], 8);  // bits per channel
  EXPECT_EQ(png[25], 2);  // RGB
  // IEND's type sits 8 bytes from the end, before its 4-byte CRC.
  EXPECT_EQ(std::string(png.end() - 8, png.end() - 4), "IEND");
  // Different pixels give different bytes.
  b.setPixel(6, 2, 0xFFFFFF);
  EXPECT_NE(encodePng(b), png);
}

TEST(PngWriter, FileWritingAndItsFailures) {
  const char* tmp = std::getenv("KVPLAY_TEST_TMP");
  // KVPLAY_TEST_TMP picks the folder when set, else the system temporary directory.
  const std::filesystem::path dir = tmp ? tmp : std::filesystem::temp_directory_path();
  std::filesystem::create_directories(dir);
  const Bitmap b(4, 4, 0xFF0000);
  std::string error;
  const std::string path = (dir / "gfx_snapshot.png").string();
  ASSERT_TRUE(writePng(b, path, error)) << error;
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> stored((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
  EXPECT_EQ(stored, encodePng(b));

  // A default-constructed bitmap cannot be written.
  EXPECT_FALSE(writePng(Bitmap(), path, error));
  const std::string nowhere = (dir / "no-such-folder" / "x.png").string();
  EXPECT_FALSE(writePng(b, nowhere, error));
  EXPECT_EQ(error, nowhere + ": No such file or directory");
}

}  // namespace
}  // namespace kv::gfx
