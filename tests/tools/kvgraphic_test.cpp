// kvgraphic: its arguments, and the graphic rows of a project drawn into a
// picture: the items of a graphic with the project's colours, a system
// text typeset from the TeX fonts of pack 0, the PNG file it writes, and
// the demo's row of each graphic kind.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "core/project.h"
#include "demo_project.h"
#include "graphic_render.h"
#include "kinds/visual/colour.h"
#include "kinds/visual/graphic.h"
#include "kinds/visual/graphic_shapes.h"
#include "kinds/visual/system_font.h"
#include "kinds/visual/system_text.h"
#include "store/resource.h"
#include "support/loader_fixture.h"
#include "support/pack_builder.h"
#include "support/tex_font_builder.h"
#include "tex/tex_font.h"

namespace kv::tools {
namespace {

using test::NamedRow;

TEST(KvgraphicArguments, TakeAFileAKindAnIdAndAnOutputWithAnOptionalSize) {
  GraphicRequest r;
  std::string error;
  ASSERT_TRUE(ParseGraphicRequest("64x32", {"p.kvq", "39", "5", "o.png"}, r, error)) << error;
  EXPECT_EQ(r.project, "p.kvq");
  EXPECT_EQ(r.kind, 39);
  EXPECT_EQ(r.id, 5);
  EXPECT_EQ(r.width, 64);
  EXPECT_EQ(r.height, 32);
  EXPECT_EQ(r.output, "o.png");
  GraphicRequest default_size;
  ASSERT_TRUE(ParseGraphicRequest("", {"p.kvq", "43", "1", "o.png"}, default_size, error));
  EXPECT_EQ(default_size.width, 400);
  EXPECT_EQ(default_size.height, 300);
  const struct {
    std::string size;
    std::vector<std::string> operands;
    const char* why;
  } refused[] = {
      {"", {"p.kvq", "42", "5", "o.png"}, "KIND must be 37, 38, 39, 40, 41 or 43, not 42"},
      {"", {"p.kvq", "39", "0", "o.png"}, "ID must be a whole number from 1"},
      {"", {"p.kvq", "39", "5"}, "expected FILE KIND ID OUT.png"},
      {"0x9", {"p.kvq", "39", "5", "o.png"}, "--size needs WIDTHxHEIGHT"},
      {"99999x99999", {"p.kvq", "39", "5", "o.png"}, "not 99999x99999"},
  };
  for (const auto& c : refused) {
    GraphicRequest ignored;
    EXPECT_FALSE(ParseGraphicRequest(c.size, c.operands, ignored, error)) << c.why;
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
  }
}

class KvgraphicRows : public ::testing::Test {
 protected:
  // A project with a red colour, a line and a rule box in a graphic, and a
  // typeset system text; pack 0 holds a box font.
  std::string Write() {
    const std::unique_ptr<ColourKind> colours = RegisterColourKind();
    const std::unique_ptr<SystemFontKind> fonts = RegisterSystemFontKind();
    const std::unique_ptr<TexFontKind> tex_fonts = RegisterTexFontKind();
    TxResourceHelper resource_loader;
    test::ProjectBuilder b;
    LxFieldRecord project_columns;
    TxProject::BuildFieldList(project_columns);
    test::AddRows(b, TxProject::kTable, project_columns,
                  {{{"ID", 1}, {"Name", "G"}, {"Version", 1}}});
    test::AddKindRows(b, colours->Helper(), {{{"ID", 1}, {"Name", "Red"}, {"Colour", 0x000000FF}}});
    test::AddKindRows(b, fonts->Helper(), {{{"ID", 1}, {"Name", "Sans"}, {"FontName", "Arial"}}});
    test::AddKindRows(
        b, tex_fonts->Helper(),
        {{{"ID", 1}, {"Name", "Regular"}, {"FontType", 0}, {"FileID", 50}, {"SysFontID", 1}}});
    test::AddRows(b, TxResourceHelper::kTable, resource_loader.Fields(),
                  {{{"ID", 50}, {"Name", "Strip"}, {"FileType", 9}}});
    test::AddRows(
        b, TxLine::kTable, TxLine::Columns(),
        {{{"ID", 1}, {"Name", "Line"}, {"Length", 30}, {"PenWidth", 2}, {"ColourID", 1}}});
    test::AddRows(b, TxRuleBox::kTable, TxRuleBox::Columns(),
                  {{{"ID", 1},
                    {"Name", "Box"},
                    {"Style", 3},
                    {"Width", 10},
                    {"Height", 10},
                    {"FillColourID", 1}}});
    test::AddRows(b, TxSystemText::kTable, TxSystemText::Columns(),
                  {{{"ID", 1}, {"Name", "T"}, {"TeXname", "T"}, {"Text", "ab"}, {"SysFontID", 1}}});
    test::AddRows(b, TxGraphic::kTable, TxGraphic::Columns(), {{{"ID", 1}, {"Name", "G"}}});
    test::AddRows(
        b, TxGraphic::kItemTable, TxGraphic::ItemColumns(),
        {{{"ID", 1}, {"OwnerID", 1}, {"ItemType", 3}, {"ItemID", 1}, {"Left", 5}, {"Top", 20}},
         {{"ID", 2}, {"OwnerID", 1}, {"ItemType", 2}, {"ItemID", 1}, {"Left", 50}, {"Top", 5}}});
    b.ContentVersion(1);
    const std::vector<std::uint8_t> bytes = b.Build();
    const std::string path = folder.Path() + "graphics.kvq";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    test::BoxFont font;
    test::PackBuilder pack;
    pack.Version(1).AddFile("50.kfb", font.StripBmp()).AddFile("50.kfm", font.Metrics());
    EXPECT_FALSE(pack.WriteTo(folder.Path(), "0.kvp").empty());
    return path;
  }

  test::ScratchFolder folder;
};

TEST_F(KvgraphicRows, AGraphicsItemsAreDrawnWithTheProjectsColours) {
  GraphicRequest request;
  request.project = Write();
  request.kind = kKindGraphic;
  request.id = 1;
  request.width = 80;
  request.height = 40;
  gfx::Bitmap picture;
  std::ostringstream diagnostics;
  ASSERT_EQ(DrawGraphicRow(request, picture, diagnostics), "");
  EXPECT_EQ(picture.width(), 80);
  EXPECT_EQ(picture.pixel(20, 20), 0x00FF0000u);  // the line, red
  EXPECT_EQ(picture.pixel(55, 10), 0x00FF0000u);  // the filled box
  EXPECT_EQ(picture.pixel(70, 35), 0x00FFFFFFu);
  EXPECT_EQ(diagnostics.str(), "");

  // A system text typeset from pack 0's font.
  request.kind = kKindSystemText;
  ASSERT_EQ(DrawGraphicRow(request, picture, diagnostics), "");
  EXPECT_EQ(picture.pixel(0, 0), 0x00000000u);
  EXPECT_EQ(diagnostics.str(), "");

  request.kind = kKindConic;
  EXPECT_EQ(DrawGraphicRow(request, picture, diagnostics), "no row 1 of kind 41");
}

TEST_F(KvgraphicRows, ThePictureIsWrittenAsAPngFile) {
  GraphicRequest request;
  request.project = Write();
  request.kind = kKindLine;
  request.id = 1;
  request.output = folder.Path() + "line.png";
  std::ostringstream diagnostics;
  ASSERT_EQ(RenderGraphicRow(request, diagnostics), "");
  std::ifstream in(request.output, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 8u);
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
  // A project or a picture that cannot be had is said with the system's
  // reason, "<file>: <reason>".
  const std::string project = request.project;
  const std::string missing = folder.Path() + "missing.kvq";
  const std::string nowhere = folder.Path() + "no/such/dir/g.png";
  const std::string in_file = project + "/g.png";
  const struct {
    std::string project;
    std::string output;
    std::string error;
  } refused[] = {
      {missing, request.output, missing + ": No such file or directory"},
      {folder.Path(), request.output, folder.Path() + ": a folder, not a file"},
      {project, nowhere, nowhere + ": No such file or directory"},
      {project, in_file, in_file + ": Not a directory"},
  };
  for (const auto& c : refused) {
    request.project = c.project;
    request.output = c.output;
    EXPECT_EQ(RenderGraphicRow(request, diagnostics), c.error);
  }
}

// The demo carries a row of each graphic kind; kvgraphic draws every one of
// them without a box or an error line, and the demo's graphic holds them
// all, in the project's colours.
TEST(KvgraphicDemo, DrawsTheDemosRowOfEachGraphicKind) {
  test::ScratchFolder folder;
  ASSERT_EQ(demo::WriteDemoProject(folder.Path()), "");
  const auto inked = [](const gfx::Bitmap& picture, std::uint32_t pixel) {
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) count += picture.pixel(x, y) == pixel ? 1 : 0;
    return count;
  };
  for (const KindCode kind :
       {kKindSystemText, kKindRuleBox, kKindGraphic, kKindLine, kKindConic, kKindGraph}) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    GraphicRequest request;
    request.project = folder.Path() + demo::kProjectFile;
    request.kind = kind;
    request.id = kind == kKindGraphic ? demo::DemoIds::kGraphic : 1;
    gfx::Bitmap picture;
    std::ostringstream diagnostics;
    ASSERT_EQ(DrawGraphicRow(request, picture, diagnostics), "");
    EXPECT_EQ(diagnostics.str(), "");
    EXPECT_LT(inked(picture, 0x00FFFFFF), picture.width() * picture.height());
    if (kind == kKindGraphic) {
      // The frame and the graph in navy, the line in rose, the ellipse in
      // orange (pixels are 0x00RRGGBB).
      for (const std::uint32_t colour : {0x00102060u, 0x00E06080u, 0x00F08020u})
        EXPECT_GT(inked(picture, colour), 20) << std::hex << colour;
    }
  }
}

}  // namespace
}  // namespace kv::tools
