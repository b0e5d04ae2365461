// kvgraphic [--size WxH] FILE KIND ID OUT.png: draws one row of a graphic
// kind (37 system text, 38 rule box, 39 graphic, 40 line, 41 conic, 43
// graph) of a packed project into a PNG file.
#include <iostream>
#include <string>
#include <vector>

#include "graphic_render.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  kv::tools::GraphicRequest request;
  std::string error;
  if (!kv::tools::ParseGraphicArguments(args, request, error)) {
    std::cerr << "kvgraphic: " << error << "\n"
              << "usage: kvgraphic [--size WxH] FILE KIND ID OUT.png\n";
    return 2;
  }
  error = kv::tools::RenderGraphicRow(request, std::cerr);
  if (!error.empty()) {
    std::cerr << "kvgraphic: " << error << "\n";
    return 1;
  }
  return 0;
}
