// kvframes: writes an animation frame file.
//
//   kvframes OUT FRAME.bmp...          one frame per BMP file, in order; each
//                                      frame's text is its file's stem
//   kvframes --draw N W H OUT          N drawn frames of W by H: a blue bar
//                                      that grows from the left edge
//
// The file is read back through the player's own reader before the tool
// answers 0.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "kinds/interactive/frame_file.h"
#include "platform/gfx/bitmap.h"
#include "platform/gfx/bmp_decoder.h"
#include "platform/os/file_system.h"
#include "store/stream.h"
#include "store/text.h"
#include "store/utils.h"
#include "support/bmp_maker.h"
#include "support/frame_file_maker.h"

namespace {

int Usage() {
  std::cerr << "usage: kvframes OUT FRAME.bmp...\n       kvframes --draw N W H OUT\n";
  return 2;
}

// A whole number from low to high.
bool ParseNumber(const char* text, int low, int high, int& value) {
  const std::optional<std::int32_t> v = kv::ParseInt32(text);
  if (!v || *v < low || *v > high) return false;
  value = *v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<kv::test::FrameSource> frames;
  std::string out;
  if (argc == 6 && std::string(argv[1]) == "--draw") {
    int n = 0;
    int w = 0;
    int h = 0;
    if (!ParseNumber(argv[2], 1, 10000, n) ||
        !ParseNumber(argv[3], 1, kv::gfx::kMaxBitmapSide, w) ||
        !ParseNumber(argv[4], 1, kv::gfx::kMaxBitmapSide, h))
      return Usage();
    for (int f = 1; f <= n; ++f)
      frames.push_back({"F" + std::to_string(f),
                        kv::test::makeBmp(kv::test::drawBarFrame(f, n, w, h, 0x000000FF))});
    out = argv[5];
  } else if (argc >= 3 && argv[1][0] != '-') {
    out = argv[1];
    for (int i = 2; i < argc; ++i) {
      const auto bytes = kv::os::ReadWholeFile(argv[i]);
      kv::gfx::Bitmap check;
      std::string why;
      if (!bytes || !kv::gfx::decodeBmp(*bytes, check, why)) {
        std::cerr << "kvframes: " << argv[i] << " is not a readable BMP file\n";
        return 1;
      }
      frames.push_back({std::filesystem::path(argv[i]).stem().string(), *bytes});
    }
  } else {
    return Usage();
  }

  const std::vector<std::uint8_t> bytes = kv::test::makeFrameFile(frames);
  std::ofstream file(out, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  if (!file.flush()) {
    std::cerr << "kvframes: cannot write " << out << "\n";
    return 1;
  }
  kv::TUtils utils;
  kv::MemoryStream stream;
  stream.Write(bytes.data(), bytes.size());
  kv::LxPicture read;
  if (!kv::ReadFrames(stream, read) || read.Count() != static_cast<int>(frames.size())) {
    std::cerr << "kvframes: " << out << " does not read back\n";
    return 1;
  }
  std::cout << out << ": " << read.Count() << " frames\n";
  return 0;
}
