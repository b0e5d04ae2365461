#pragma once
// Snapshots of a form: the presented picture (surface and native
// controls) written as a PNG file, at the fast compression level (a run
// writes dozens; the pixels are those of the default level).
#include <string>

#include "platform/gfx/png_writer.h"
#include "platform/ui/form.h"

namespace kv::ui {

// Paints the form first when it is waiting for a paint. False when the
// file cannot be written.
bool saveSnapshot(Form& form, const std::string& path);

// The compression every snapshot of the process is written with from now
// on; fast unless set (the benchmark that compares the levels sets it).
void setSnapshotCompression(gfx::PngCompression compression);

// A snapshot name from a script made safe as a file name: letters, digits,
// '.', '-' and '_' are kept, everything else becomes '_', a leading '.'
// too, and ".png" is added unless present.
std::string snapshotFileName(const std::string& name);

}  // namespace kv::ui
