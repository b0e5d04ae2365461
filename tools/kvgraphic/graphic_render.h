// What kvgraphic does: opens a packed project (with its pack 0 beside it,
// which holds the TeX fonts), loads the project's colours, system fonts and
// project-wide variables and functions, draws one row of a graphic kind
// onto a white picture at (0, 0) and writes the picture as a PNG file.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "core/kind_registry.h"
#include "platform/gfx/bitmap.h"

namespace kv::tools {

struct GraphicRequest {
  std::string project;  // the packed project file
  KindCode kind = 0;    // 37 system text, 38 rule box, 39 graphic, 40 line, 41 conic, 43 graph
  std::int32_t id = 0;
  int width = 400;
  int height = 300;
  std::string output;  // the PNG file
};

// The request of "kvgraphic [--size WxH] FILE KIND ID OUT.png" from the
// value of --size (empty: the default size) and the four operands; false
// (with the reason in error) when one of them is refused.
bool ParseGraphicRequest(const std::string& size, const std::vector<std::string>& operands,
                         GraphicRequest& request, std::string& error);

// Draws the row onto a white picture of the requested size; answers what
// went wrong, empty on success. Error-list lines and boxes of the run go to
// diagnostics.
std::string DrawGraphicRow(const GraphicRequest& request, gfx::Bitmap& picture,
                           std::ostream& diagnostics);
// Draws and writes the PNG file.
std::string RenderGraphicRow(const GraphicRequest& request, std::ostream& diagnostics);

}  // namespace kv::tools
