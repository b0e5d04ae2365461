// kvtexfont: makes the typesetter's bitmap TeX fonts from Latin Modern.
//
//   kvtexfont [--pixels N] [--first-id ID] [--pack-version V] [--fonts DIR] OUTDIR
//
// For each of the twelve styles, resource ID = first ID + style, it writes
// OUTDIR/<ID>.kfb (the glyph strip) and OUTDIR/<ID>.kfm (the metrics), and
// OUTDIR/0.kvp, a pack 0 of version V holding them all. It prints the rows a
// project needs: a "data09" row of file type 9 and a "data70a" row per style.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "font_maker.h"
#include "platform/os/file_system.h"
#include "store/program_command_line.h"
#include "support/pack_builder.h"
#include "tex/tex_font.h"

namespace {

bool WriteFontFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  std::int32_t pixels = 17, first_id = 900, version = 1;
  std::string fonts = kv::texfont::kDefaultFontFolder;
  kv::ProgramCommandLine command(
      "kvtexfont",
      "usage: kvtexfont [--pixels N] [--first-id ID] [--pack-version V] [--fonts DIR]\n"
      "                 OUTDIR",
      "Makes the twelve bitmap TeX fonts from Latin Modern: for each style, resource\n"
      "ID = first ID + style, OUTDIR/<ID>.kfb (the glyph strip) and OUTDIR/<ID>.kfm\n"
      "(the metrics), and OUTDIR/0.kvp, a pack 0 holding them all. It prints the\n"
      "resource row and the TeX-font row of each style that a project needs.\n",
      "Exit status: 0 made, 1 a font could not be made or written, 2 bad arguments.\n");
  command.Number("--pixels", "N", 4, 60, pixels, "the regular style's size in pixels, 4 to 60 (17)")
      .Number("--first-id", "ID", 1, 2000000000, first_id,
              "the resource ID of style 0, 1 to 2000000000 (900)")
      .Number("--pack-version", "V", -32768, 32767, version,
              "the version of the pack 0.kvp, -32768 to 32767 (1)")
      .Text("--fonts", "DIR", fonts,
            "the folder of the Latin Modern fonts\n(" +
                std::string(kv::texfont::kDefaultFontFolder) + ")")
      .Operands(1, 1);
  if (const std::optional<int> status = command.Parse(argc, argv, std::cout, std::cerr))
    return *status;
  const std::string& out_dir = command.Arguments()[0];
  const std::vector<kv::texfont::StyleSource> styles =
      kv::texfont::LatinModernStyles(fonts, pixels);
  // A face that cannot be opened is said with the system's reason before
  // anything is made (the folder OUTDIR included).
  for (const kv::texfont::StyleSource& style : styles) {
    for (const std::string& face : {style.file, style.fallback_file}) {
      if (face.empty()) continue;
      if (const std::string problem = kv::os::OpenProblem(face); !problem.empty()) {
        command.Say(face + ": " + problem, std::cerr);
        return 1;
      }
    }
  }

  std::error_code ec;
  std::filesystem::create_directories(out_dir, ec);
  if (ec) {
    command.Say("cannot create " + out_dir + ": " + ec.message(), std::cerr);
    return 1;
  }

  kv::test::PackBuilder pack;
  pack.Version(version);
  for (const kv::texfont::StyleSource& style : styles) {
    kv::texfont::MadeFont font;
    std::string error;
    if (!kv::texfont::MakeFont(style, font, error)) {
      command.Say(kv::TxFontHelper::StyleName(style.font_type) + ": " + error, std::cerr);
      return 1;
    }
    const int id = first_id + style.font_type;
    const std::string base = std::to_string(id);
    if (!WriteFontFile(std::filesystem::path(out_dir) / (base + ".kfb"), font.strip) ||
        !WriteFontFile(std::filesystem::path(out_dir) / (base + ".kfm"), font.metrics)) {
      command.Say("cannot write " + base + " into " + out_dir, std::cerr);
      return 1;
    }
    pack.AddFile(base + ".kfb", font.strip);
    pack.AddFile(base + ".kfm", font.metrics);
    std::cout << "style " << style.font_type << " (" << kv::TxFontHelper::StyleName(style.font_type)
              << "): " << std::filesystem::path(style.file).filename().string() << " at "
              << style.pixels << " px; cell " << font.cell_width << ", " << font.strip_height
              << " rows, baseline " << font.baseline_row << "; " << font.missing_codes.size()
              << " codes without a glyph";
    for (const int code : font.missing_codes) std::cout << ' ' << code;
    std::cout << '\n';
    std::cout << "  data09 row: ID " << id << ", FileType 9, Path kfb\\" << id
              << ".kfb; data70a row: FontType " << style.font_type << ", FileID " << id << '\n';
  }
  if (pack.WriteTo(out_dir, "0.kvp").empty()) {
    command.Say("cannot write 0.kvp into " + out_dir, std::cerr);
    return 1;
  }
  return 0;
}
