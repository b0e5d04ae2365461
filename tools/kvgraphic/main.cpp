// kvgraphic [--size WxH] FILE KIND ID OUT.png: draws one row of a graphic
// kind (37 system text, 38 rule box, 39 graphic, 40 line, 41 conic, 43
// graph) of a packed project into a PNG file.
#include <iostream>
#include <string>
#include <vector>

#include "graphic_render.h"
#include "store/program_command_line.h"

int main(int argc, char** argv) {
  std::string size;
  kv::ProgramCommandLine command(
      "kvgraphic", "usage: kvgraphic [--size WxH] FILE KIND ID OUT.png",
      "Draws the row ID of a graphic kind of the packed project FILE at the top left\n"
      "of a white picture and writes it as the PNG file OUT.png. KIND is 37 system\n"
      "text, 38 rule box, 39 graphic, 40 line, 41 conic or 43 graph. The project's\n"
      "colours, system fonts, project-wide variables and functions, and the TeX fonts\n"
      "of the pack 0.kvp beside it, are loaded for it. Its boxes and error-list lines\n"
      "go to standard error, one line each.\n",
      "Exit status: 0 written, 1 it could not draw or write, 2 bad arguments.\n");
  command.Text("--size", "WxH", size, "the picture's size in pixels (400x300)").Operands(4, 4);
  if (const std::optional<int> status = command.Parse(argc, argv, std::cout, std::cerr))
    return *status;
  kv::tools::GraphicRequest request;
  std::string error;
  if (!kv::tools::ParseGraphicRequest(size, command.Arguments(), request, error))
    return command.Refuse(error, std::cerr);
  error = kv::tools::RenderGraphicRow(request, std::cerr);
  if (!error.empty()) {
    command.Say(error, std::cerr);
    return 1;
  }
  return 0;
}
