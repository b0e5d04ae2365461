/*
 * Writes a form's presented picture to a PNG file, painting or presenting it first when needed,
 * and turns script names into file names; one process-wide compression level, set by
 * setSnapshotCompression, applies to every later save.
 */
#include "platform/ui/headless/snapshot.h"

namespace kv::ui {
namespace {
gfx::PngCompression g_snapshot_compression = gfx::PngCompression::kFast;
}  // namespace

void setSnapshotCompression(gfx::PngCompression compression) {
  g_snapshot_compression = compression;
}

bool saveSnapshot(Form& form, const std::string& path) {
  if (form.invalid())
    form.paintNow();
  else if (form.presented().empty())
    form.present();
  const gfx::Bitmap& picture = form.presented();
  if (picture.empty()) return false;
  std::string error;
  return gfx::writePng(picture, path, error, g_snapshot_compression);
}

std::string snapshotFileName(const std::string& name) {
  std::string out;
  for (char c : name) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '.' || c == '-' || c == '_';
    out += keep ? c : '_';
  }
  if (out.empty()) out = "snapshot";
  if (out[0] == '.') out[0] = '_';
  // Example: "my shot?" becomes "my_shot_" and then "my_shot_.png"; ".png" becomes "_png" (its
  // leading dot was replaced first) and then "_png.png".
  if (out.size() < 4 || out.compare(out.size() - 4, 4, ".png") != 0) out += ".png";
  return out;
}

}  // namespace kv::ui
