/*
 * Turns the --size text and four operands into a GraphicRequest, then draws that row and writes it
 * as a PNG file. DrawGraphicRow routes the utilities' boxes and error lines to the diagnostics
 * stream, loads the packed project, and registers the colour, system font, variable, function and
 * TeX font kinds before reading the project row. It then points the resources at the project's
 * folder, loads pack 0, the globals and the TeX fonts, and draws the item onto a fresh white
 * bitmap. RenderGraphicRow writes a file only when the drawing succeeded.
 */
#include "graphic_render.h"

#include <filesystem>
#include <memory>

#include "core/project.h"
#include "kinds/logic/function.h"
#include "kinds/logic/variable.h"
#include "kinds/visual/colour.h"
#include "kinds/visual/graphic.h"
#include "kinds/visual/system_font.h"
#include "platform/gfx/bitmap.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/png_writer.h"
#include "platform/os/file_system.h"
#include "platform/os/native_path.h"
#include "store/packed_file.h"
#include "store/resource.h"
#include "store/text.h"
#include "store/utils.h"
#include "tex/tex_font.h"
#include "tex/typeset.h"

namespace kv::tools {
namespace {

// Boxes and error-list lines, one a line (line breaks inside a text become
// blanks).
class DiagnosticBoxes : public BoxPresenter {
 public:
  // The stream is held by reference, so it must outlive this presenter.
  explicit DiagnosticBoxes(std::ostream& out) : out_(out) {}
  void Show(const std::string& caption, const std::string& text) override {
    out_ << "kvgraphic: " << OneLine(caption) << ": " << OneLine(text) << "\n";
  }

 private:
  std::ostream& out_;
};

// Leaves value untouched when the text is not a 32-bit whole number.
bool ParseNumber(const std::string& text, std::int32_t& value) {
  const std::optional<std::int32_t> parsed = ParseInt32(text);
  if (!parsed) return false;
  value = *parsed;
  return true;
}

// Only these six kinds are drawn; any other code, 42 among them, is refused by
// ParseGraphicRequest.
bool IsDrawnKind(std::int32_t kind) {
  return kind == kKindSystemText || kind == kKindRuleBox || kind == kKindGraphic ||
         kind == kKindLine || kind == kKindConic || kind == kKindGraph;
}

}  // namespace

bool ParseGraphicRequest(const std::string& size, const std::vector<std::string>& operands,
                         GraphicRequest& request, std::string& error) {
  // An empty size keeps the struct's default of 400 by 300.
  if (!size.empty()) {
    // Splits at the first 'x', so "640x480" gives 640 and 480; "640" has no 'x' and is refused.
    const std::size_t x = size.find('x');
    std::int32_t w = 0, h = 0;
    if (x == std::string::npos || !ParseNumber(size.substr(0, x), w) ||
        !ParseNumber(size.substr(x + 1), h) || w <= 0 || h <= 0 ||
        !gfx::Bitmap::sizeAllowed(w, h)) {
      error = "--size needs WIDTHxHEIGHT, each side from 1 to " +
              std::to_string(gfx::kMaxBitmapSide) + " and at most " +
              std::to_string(gfx::kMaxBitmapPixels) + " pixels in all, not " + size;
      return false;
    }
    request.width = w;
    request.height = h;
  }
  // The size is checked before the operand count, so a bad size is reported even when operands are
  // also wrong.
  if (operands.size() != 4) {
    error = "expected FILE KIND ID OUT.png";
    return false;
  }
  const std::vector<std::string>& rest = operands;
  std::int32_t kind = 0;
  if (!ParseNumber(rest[1], kind) || !IsDrawnKind(kind)) {
    error = "KIND must be 37, 38, 39, 40, 41 or 43, not " + rest[1];
    return false;
  }
  if (!ParseNumber(rest[2], request.id) || request.id <= 0) {
    error = "ID must be a whole number from 1 to 2147483647, not " + rest[2];
    return false;
  }
  // These fields are set only after every check passes, though a valid size may already have been
  // stored.
  request.project = rest[0];
  request.kind = static_cast<KindCode>(kind);
  request.output = rest[3];
  return true;
}

std::string DrawGraphicRow(const GraphicRequest& request, gfx::Bitmap& picture,
                           std::ostream& diagnostics) {
  TUtils utils;
  DiagnosticBoxes boxes(diagnostics);
  // The utilities keep a pointer to the local boxes; both live until this function returns.
  utils.SetBoxPresenter(&boxes);
  utils.SetErrorObserver([&](const std::string& line) {
    diagnostics << "kvgraphic: error: " << OneLine(line) << "\n";
  });
  // A file that cannot be read is said with the system's reason.
  if (const std::string problem = os::ReadProblem(request.project); !problem.empty())
    return request.project + ": " + problem;
  TxDb db;
  db.SetPacked(true);
  if (std::string failed = db.LoadPackedFile(os::NativePath(request.project)); !failed.empty())
    return failed;

  // What the items read: colours, system fonts, the project's own variables
  // and functions, and the TeX fonts of pack 0.
  const std::unique_ptr<ColourKind> colours = RegisterColourKind();
  const std::unique_ptr<SystemFontKind> system_fonts = RegisterSystemFontKind();
  const std::unique_ptr<VariableKind> variables = RegisterVariableKind();
  const std::unique_ptr<FunctionKind> functions = RegisterFunctionKind();
  const std::unique_ptr<TexFontKind> tex_fonts = RegisterTexFontKind();
  TxProject project(nullptr, false, false);
  project.ReadProjectRow();
  // A bare file name has no parent, so "demo.kvq" gives the folder "./".
  std::string folder = std::filesystem::path(request.project).parent_path().string();
  if (folder.empty()) folder = ".";
  folder += "/";
  ResourceContext context = project.MakeResourceContext();
  context.project_path = folder;
  context.source_folder = folder;
  context.local_folder = folder;
  context.run_by_shell = true;
  // Without resources, no pack is loaded and no note is printed.
  if (TxResource* resources = project.Resources()) {
    resources->SetContext(context);
    // A missing pack 0 is only a note; the row is still drawn, just without TeX fonts.
    if (!resources->LoadPagePack(0))
      diagnostics << "kvgraphic: note: no pack 0 beside the project, so no TeX fonts\n";
  }
  project.LoadGlobals();
  tex_fonts->Helper().LoadFonts();
  TxTexTypeset typeset;

  std::unique_ptr<TxGraphicItem> item = CreateGraphicItemOfKind(request.kind, request.id);
  // A null item means the kind has no row with this id.
  if (item == nullptr)
    return "no row " + std::to_string(request.id) + " of kind " + std::to_string(request.kind);
  // Replaces whatever picture the caller passed with a white one of the requested size.
  picture = gfx::Bitmap(request.width, request.height, 0x00FFFFFF);
  gfx::Canvas canvas(picture);
  item->Draw(canvas, nullptr, 0, 0);
  return {};
}

std::string RenderGraphicRow(const GraphicRequest& request, std::ostream& diagnostics) {
  gfx::Bitmap picture;
  if (std::string failed = DrawGraphicRow(request, picture, diagnostics); !failed.empty())
    return failed;
  std::string error;
  // writePng's reason is returned as the failure; the picture itself is dropped.
  if (!gfx::writePng(picture, request.output, error)) return error;
  return {};
}

}  // namespace kv::tools
