// kvframes: writes an animation frame file.
//
//   kvframes OUT FRAME.bmp...          one frame per BMP file, in order; each
//                                      frame's text is its file's stem
//   kvframes --draw N W H OUT          N drawn frames of W by H: a blue bar
//                                      that grows from the left edge
//
// OUT may not be one of the frames' files, nor a file of another kind, as
// its start tells (an empty file is taken). The frames together may hold no
// more pixels than the player reads of an animation (kMaxFramePixels): more
// is refused before anything is drawn or written. The file is read back through the
// player's own reader before it is written, and written beside OUT and
// renamed into place, so a failed run leaves no output behind (and an older
// OUT as it was).
#include <cerrno>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "kinds/interactive/frame_file.h"
#include "platform/gfx/bitmap.h"
#include "platform/gfx/bmp_decoder.h"
#include "platform/os/file_buffer.h"
#include "platform/os/file_system.h"
#include "store/program_command_line.h"
#include "store/stream.h"
#include "store/text.h"
#include "store/utils.h"
#include "support/bmp_maker.h"
#include "support/frame_file_maker.h"

namespace {

// A whole number from low to high, or the reason it is refused.
bool ParseFramesNumber(const std::string& name, const std::string& text, int low, int high,
                       int& value, std::string& error) {
  const std::optional<std::int32_t> v = kv::ParseInt32(text);
  if (!v || *v < low || *v > high) {
    error = name + " must be a whole number from " + std::to_string(low) + " to " +
            std::to_string(high) + ", not " + text;
    return false;
  }
  value = *v;
  return true;
}

// How much of an existing OUT is read to tell whether it is a frame file:
// the table and the first bitmap's start of any file this tool writes of
// up to a few thousand frames.
constexpr std::size_t kOutStartBytes = 64 * 1024;

// Why the output file may not be written over: it holds something that is
// no frame file, as its start tells. Empty when it is missing, empty or a
// frame file.
std::string OverwriteProblem(const std::string& out) {
  std::error_code ec;
  if (!std::filesystem::exists(out, ec)) return {};
  if (std::filesystem::is_directory(out, ec)) return out + " is a folder";
  std::vector<std::uint8_t> start(kOutStartBytes);
  std::size_t got = 0;
  std::uint64_t size = 0;
  if (kv::os::ReadFileStart(out, start.size(), start.data(), got, size)) {
    start.resize(got);
    kv::MemoryStream head(std::move(start));
    if (size == 0 || kv::StartsAsFrameFile(head, static_cast<std::int64_t>(size))) return {};
  }
  return out + " is not a frame file: it would be written over";
}

// Why frames of so many pixels together are refused, or empty when the
// player reads them all.
std::string PixelProblem(std::int64_t pixels) {
  if (pixels <= kv::kMaxFramePixels) return {};
  return "the frames hold " + std::to_string(pixels) + " pixels, more than the " +
         std::to_string(kv::kMaxFramePixels) + " the player reads of an animation";
}

// Whether the two paths name one file (the second may not exist yet).
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  if (std::filesystem::equivalent(a, b, ec)) return true;
  const auto full_a = std::filesystem::weakly_canonical(a, ec);
  if (ec) return false;
  const auto full_b = std::filesystem::weakly_canonical(b, ec);
  return !ec && full_a == full_b;
}

}  // namespace

// The help below says the player's frame budget in figures.
static_assert(kv::kMaxFramePixels == 33554432);

int main(int argc, char** argv) {
  bool draw = false;
  kv::ProgramCommandLine command(
      "kvframes", "usage: kvframes OUT FRAME.bmp...\n       kvframes --draw N W H OUT",
      "Writes the animation frame file OUT: one frame per BMP file, in order, each\n"
      "frame's text its file's name without the extension; with --draw, N drawn\n"
      "frames of W by H pixels, a blue bar that grows from the left edge. OUT may not\n"
      "be one of the frames' files, nor a file that is not a frame file; the frames\n"
      "together may hold at most 33554432 pixels, as many as the player reads. The\n"
      "file is read back before it is written, and a failed run writes nothing.\n",
      "Exit status: 0 written, 1 a frame could not be read or the file not written,\n"
      "2 bad arguments.\n");
  command.Flag("--draw", draw, "draw the frames instead of reading them").Operands(2, -1);
  if (const std::optional<int> status = command.Parse(argc, argv, std::cout, std::cerr))
    return *status;
  const std::vector<std::string>& args = command.Arguments();
  // The reader reports what it finds through the utilities.
  kv::TUtils utils;

  std::vector<kv::test::FrameSource> frames;
  std::string out;
  if (draw) {
    if (args.size() != 4) return command.Refuse("--draw takes N W H OUT", std::cerr);
    int n = 0;
    int w = 0;
    int h = 0;
    std::string error;
    if (!ParseFramesNumber("N", args[0], 1, 10000, n, error) ||
        !ParseFramesNumber("W", args[1], 1, kv::gfx::kMaxBitmapSide, w, error) ||
        !ParseFramesNumber("H", args[2], 1, kv::gfx::kMaxBitmapSide, h, error))
      return command.Refuse(error, std::cerr);
    // Refused before a frame is drawn: the frames would be held together.
    if (const std::string problem = PixelProblem(std::int64_t{n} * w * h); !problem.empty())
      return command.Refuse(problem, std::cerr);
    for (int f = 1; f <= n; ++f)
      frames.push_back({"F" + std::to_string(f),
                        kv::test::makeBmp(kv::test::drawBarFrame(f, n, w, h, 0x000000FF))});
    out = args[3];
  } else {
    out = args[0];
    for (std::size_t i = 1; i < args.size(); ++i) {
      if (SameFile(out, args[i]))
        return command.Refuse(
            "the output " + out + " is also the frame " + args[i] + ": it would be written over",
            std::cerr);
    }
    std::int64_t pixels = 0;
    for (std::size_t i = 1; i < args.size(); ++i) {
      if (const std::string problem = kv::os::OpenProblem(args[i]); !problem.empty()) {
        command.Say(args[i] + ": " + problem, std::cerr);
        return 1;
      }
      const auto bytes = kv::os::ReadWholeFile(args[i]);
      kv::gfx::Bitmap check;
      std::string why;
      if (!bytes || !kv::gfx::decodeBmp(*bytes, check, why)) {
        command.Say(args[i] + " is not a readable BMP file" + (why.empty() ? "" : ": " + why),
                    std::cerr);
        return 1;
      }
      // Refused at the first frame past what the player reads, before the
      // frames after it are read.
      pixels += std::int64_t{check.width()} * check.height();
      if (const std::string problem = PixelProblem(pixels); !problem.empty())
        return command.Refuse(problem, std::cerr);
      frames.push_back({std::filesystem::path(args[i]).stem().string(), *bytes});
    }
  }

  if (const std::string problem = OverwriteProblem(out); !problem.empty())
    return command.Refuse(problem, std::cerr);

  const int count = static_cast<int>(frames.size());
  // The frames are let go once the file is made of them.
  kv::MemoryStream stream(kv::test::makeFrameFile(frames));
  frames.clear();
  frames.shrink_to_fit();
  // Read back before anything is written: a file that does not read is
  // not left behind.
  {
    kv::LxPicture read;
    if (!kv::ReadFrames(stream, read) || read.Count() != count) {
      command.Say(out + " does not read back", std::cerr);
      return 1;
    }
  }
  errno = 0;
  if (!kv::os::ReplaceNativeFile(out, stream.Data(), static_cast<std::size_t>(stream.Size()),
                                 true)) {
    command.Say(out + ": " + kv::os::WriteFailure(errno), std::cerr);
    return 1;
  }
  std::cout << out << ": " << count << " frames\n";
  return 0;
}
