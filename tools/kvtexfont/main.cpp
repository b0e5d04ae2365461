// kvtexfont: makes the typesetter's bitmap TeX fonts from Latin Modern.
//
//   kvtexfont [--pixels N] [--first-id ID] [--version V] [--fonts DIR] OUTDIR
//
// For each of the twelve styles, resource ID = first ID + style, it writes
// OUTDIR/<ID>.kfb (the glyph strip) and OUTDIR/<ID>.kfm (the metrics), and
// OUTDIR/0.kvp, a pack 0 of version V holding them all. It prints the rows a
// project needs: a "data09" row of file type 9 and a "data70a" row per style.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "font_maker.h"
#include "support/pack_builder.h"
#include "tex/tex_font.h"

namespace {

int Usage() {
  std::cerr << "usage: kvtexfont [--pixels N] [--first-id ID] [--version V] [--fonts DIR] OUTDIR\n";
  return 2;
}

bool Write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool ParseNumber(const char* text, int low, int high, int& value) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < low || v > high) return false;
  value = static_cast<int>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int pixels = 17, first_id = 900, version = 1;
  std::string fonts = kv::texfont::kDefaultFontFolder;
  std::string out_dir;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--pixels" && has_value) {
      if (!ParseNumber(argv[++i], 4, 60, pixels)) return Usage();
    } else if (arg == "--first-id" && has_value) {
      if (!ParseNumber(argv[++i], 1, 2000000000, first_id)) return Usage();
    } else if (arg == "--version" && has_value) {
      if (!ParseNumber(argv[++i], -32768, 32767, version)) return Usage();
    } else if (arg == "--fonts" && has_value) {
      fonts = argv[++i];
    } else if (!arg.empty() && arg[0] != '-' && out_dir.empty()) {
      out_dir = arg;
    } else {
      return Usage();
    }
  }
  if (out_dir.empty()) return Usage();
  std::error_code ec;
  std::filesystem::create_directories(out_dir, ec);
  if (ec) {
    std::cerr << "kvtexfont: cannot create " << out_dir << ": " << ec.message() << '\n';
    return 1;
  }

  kv::test::PackBuilder pack;
  pack.Version(version);
  for (const kv::texfont::StyleSource& style : kv::texfont::LatinModernStyles(fonts, pixels)) {
    kv::texfont::MadeFont font;
    std::string error;
    if (!kv::texfont::MakeFont(style, font, error)) {
      std::cerr << "kvtexfont: " << kv::TxFontHelper::StyleName(style.font_type) << ": " << error
                << '\n';
      return 1;
    }
    const int id = first_id + style.font_type;
    const std::string base = std::to_string(id);
    if (!Write(std::filesystem::path(out_dir) / (base + ".kfb"), font.strip) ||
        !Write(std::filesystem::path(out_dir) / (base + ".kfm"), font.metrics)) {
      std::cerr << "kvtexfont: cannot write " << base << " into " << out_dir << '\n';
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
    std::cerr << "kvtexfont: cannot write 0.kvp into " << out_dir << '\n';
    return 1;
  }
  return 0;
}
