// The graphic kinds drawn onto a canvas, checked pixel by pixel: the
// stamped pen's coverage, rule boxes, lines, conics, graphs of functions,
// system texts (plain and typeset, with their macros) and graphics of
// items. Rows are written with each class's own columns.
#include "kinds/visual/graphic.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/event.h"
#include "kinds/logic/function.h"
#include "kinds/logic/variable.h"
#include "kinds/visual/graphic_shapes.h"
#include "kinds/visual/system_text.h"
#include "platform/gfx/bitmap.h"
#include "platform/gfx/canvas.h"
#include "registry_test_base.h"
#include "store/number_text.h"
#include "support/error_lines.h"
#include "support/tex_font_builder.h"
#include "tex/tex_font.h"
#include "tex/typeset.h"

namespace kv::test {
namespace {

constexpr std::uint32_t kPaper = 0x00808080;  // grey, so that white shows
constexpr std::int32_t kRedId = 1;            // colour rows
constexpr std::int32_t kBlueId = 2;
constexpr std::uint32_t kRed = 0x00FF0000;  // as pixels, 0x00RRGGBB
constexpr std::uint32_t kBlue = 0x000000FF;

std::string Repeated(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

class Graphics : public RegistryTest {
 protected:
  void Add(const char* table, const LxFieldRecord& columns, std::vector<NamedRow> rows) {
    AddRows(builder, table, columns, rows);
  }
  void OpenProject() {
    AddKindRows(builder, colour_kind->Helper(),
                {{{"ID", kRedId}, {"Name", "Red"}, {"Colour", std::int32_t{0x000000FF}}},
                 {{"ID", kBlueId}, {"Name", "Blue"}, {"Colour", std::int32_t{0x00FF0000}}}});
    AddKindRows(builder, font_kind->Helper(),
                {{{"ID", std::int32_t{1}}, {"Name", "Sans"}, {"FontName", "Arial"}}});
    AddKindRows(builder, variables->Helper(), variable_rows);
    AddRows(builder, TxVariable::kTextTable, variables->Helper().TextFields(), variable_texts);
    AddKindRows(builder, functions->Helper(), function_rows);
    ASSERT_TRUE(OpenBuilt(db, builder));
    project.LoadGlobals();
  }
  // The pixels that differ from the paper.
  int Inked() const {
    int n = 0;
    for (int y = 0; y < page.height(); ++y)
      for (int x = 0; x < page.width(); ++x) n += page.pixel(x, y) != kPaper ? 1 : 0;
    return n;
  }
  template <class T>
  void Draw(std::int32_t id, int x, int y) {
    std::unique_ptr<T> item = T::CreateWithID(id);
    item->Draw(canvas, nullptr, x, y);
  }

  ProjectBuilder builder;
  std::unique_ptr<VariableKind> variables = RegisterVariableKind();
  std::unique_ptr<FunctionKind> functions = RegisterFunctionKind();
  std::vector<NamedRow> variable_rows, variable_texts, function_rows;
  gfx::Bitmap page{80, 60, kPaper};
  gfx::Canvas canvas{page};
};

TEST(GraphicPen, CoverageOnlyGrowsAndAWidthOnePenFillsItsPixel) {
  LxPixel nothing;
  TxGraphicItem::StampPen(nothing, 0, 5, 5);
  for (const RxPixel& p : nothing.Pixels()) EXPECT_EQ(TxGraphicItem::Coverage(p), 0);

  LxPixel one;
  TxGraphicItem::StampPen(one, 1, 5, 5);
  for (const RxPixel& p : one.Pixels())
    EXPECT_EQ(TxGraphicItem::Coverage(p), p.X == 5 && p.Y == 5 ? 255 : 0) << p.X << "," << p.Y;

  // A wider pen off the pixel grid: stamping again never lightens, and a
  // pen between two pixels covers both alike.
  LxPixel wide;
  TxGraphicItem::StampPen(wide, 3, 10.3, 7.6);
  std::map<std::pair<int, int>, int> before;
  for (const RxPixel& p : wide.Pixels()) before[{p.X, p.Y}] = TxGraphicItem::Coverage(p);
  TxGraphicItem::StampPen(wide, 3, 10.3, 7.6);
  TxGraphicItem::StampPen(wide, 2, 11.0, 7.0);
  for (const RxPixel& p : wide.Pixels())
    EXPECT_GE(TxGraphicItem::Coverage(p), before[std::make_pair(p.X, p.Y)]) << p.X << "," << p.Y;
  LxPixel between;
  TxGraphicItem::StampPen(between, 1, 5.5, 5);
  std::map<std::pair<int, int>, int> halves;
  for (const RxPixel& p : between.Pixels()) halves[{p.X, p.Y}] = TxGraphicItem::Coverage(p);
  EXPECT_GT(halves[std::make_pair(5, 5)], 0);
  EXPECT_EQ(halves[std::make_pair(5, 5)], halves[std::make_pair(6, 5)]);
  // Sixteen full quarters without the whole pixel: 256, clamped.
  RxPixel quarters;
  quarters.Sub = 0xFFFF;
  EXPECT_EQ(TxGraphicItem::Coverage(quarters), 255);
  // Points that are not finite, or beyond any canvas, stamp nothing.
  LxPixel far;
  TxGraphicItem::StampPen(far, 2, std::nan(""), 1);
  TxGraphicItem::StampPen(far, 2, 1e30, 1);
  EXPECT_EQ(far.Count(), 0);
}

TEST_F(Graphics, RuleBoxesDrawRulesAndBoxesWithThePlatformsPen) {
  const auto box = [](std::int32_t id, std::int32_t style, std::int32_t pen) {
    return NamedRow{
        {"ID", id},    {"Name", "Box"}, {"Style", style},         {"PenWidth", pen},
        {"Width", 20}, {"Height", 10},  {"LineColourID", kRedId}, {"FillColourID", kBlueId}};
  };
  NamedRow far = box(8, 1, 1);
  far["Width"] = 2000000000;
  Add(TxRuleBox::kTable, TxRuleBox::Columns(),
      {box(1, 0, 1), box(2, 1, 1), box(3, 2, 1), box(4, 3, 1), box(5, 4, 3), box(6, 5, 1),
       box(7, 2, 900), far});
  OpenProject();
  Draw<TxRuleBox>(1, 5, 5);  // vertical rule
  EXPECT_EQ(page.pixel(5, 5), kRed);
  EXPECT_EQ(page.pixel(5, 14), kRed);
  EXPECT_EQ(page.pixel(6, 5), kPaper);
  page.fill(kPaper);
  Draw<TxRuleBox>(3, 5, 5);  // an outline: the inside keeps the paper
  EXPECT_EQ(page.pixel(5, 5), kRed);
  EXPECT_EQ(page.pixel(10, 10), kPaper);
  page.fill(kPaper);
  Draw<TxRuleBox>(4, 5, 5);  // filled without an outline
  EXPECT_EQ(page.pixel(10, 10), kBlue);
  EXPECT_EQ(page.pixel(5, 5), kBlue);
  page.fill(kPaper);
  Draw<TxRuleBox>(5, 5, 5);  // outlined and filled, inset by half the pen
  EXPECT_EQ(page.pixel(6, 6), kRed);
  EXPECT_EQ(page.pixel(14, 10), kBlue);
  page.fill(kPaper);
  Draw<TxRuleBox>(6, 5, 5);  // an unknown style
  EXPECT_EQ(Inked(), 0);
  // No stamping loop runs, so the other kinds' limits do not hold: a wide
  // pen and a far span are the platform pen's to draw.
  Draw<TxRuleBox>(7, 5, 5);  // an outline whose pen is wider than the box fills it
  EXPECT_EQ(page.pixel(10, 10), kRed);
  page.fill(kPaper);
  Draw<TxRuleBox>(8, 5, 30);  // a rule to the far right
  EXPECT_EQ(page.pixel(5, 30), kRed);
  EXPECT_EQ(page.pixel(79, 30), kRed);
  EXPECT_FALSE(HasErrorLine(utils, "[Graphic] sdata02"));
  // The canvas keeps its own pen.
  EXPECT_EQ(canvas.pen().width, 1);
}

TEST_F(Graphics, LinesRunByTheirAngleModuloHalfATurn) {
  const auto line = [](std::int32_t id, std::int32_t length, std::int32_t angle,
                       std::int32_t pen = 1) {
    return NamedRow{{"ID", id},       {"Name", "Line"},  {"Length", length},
                    {"Angle", angle}, {"PenWidth", pen}, {"ColourID", kRedId}};
  };
  Add(TxLine::kTable, TxLine::Columns(),
      {line(1, 20, 0), line(2, 20, 1800), line(3, 20, 900), line(4, 5000, 0), line(5, 20, 0, 40),
       line(6, INT32_MAX, 0), line(7, 20, 0, 30000), line(8, -20, 0)});
  OpenProject();
  Draw<TxLine>(1, 10, 10);
  // From (x + 20, y) to (x, y), one pixel wide.
  for (int x = 10; x <= 30; ++x) EXPECT_EQ(page.pixel(x, 10), kRed) << x;
  EXPECT_EQ(page.pixel(31, 10), kPaper);
  EXPECT_EQ(page.pixel(20, 11), kPaper);
  const gfx::Bitmap flat = page;
  page.fill(kPaper);
  Draw<TxLine>(2, 10, 10);
  EXPECT_EQ(page, flat);
  page.fill(kPaper);
  Draw<TxLine>(3, 10, 10);  // straight down
  EXPECT_EQ(page.pixel(10, 25), kRed);
  EXPECT_EQ(page.pixel(20, 10), kPaper);
  // Any length and any pen: a line far longer than the canvas is drawn
  // where the canvas shows it, a wide pen as wide as it is.
  page.fill(kPaper);
  Draw<TxLine>(4, 10, 10);
  for (int x = 10; x < page.width(); ++x) EXPECT_EQ(page.pixel(x, 10), kRed) << x;
  EXPECT_EQ(page.pixel(9, 10), kPaper);
  page.fill(kPaper);
  Draw<TxLine>(5, 10, 10);  // a pen 40 wide: 20 either side
  EXPECT_EQ(page.pixel(20, 28), kRed);
  EXPECT_EQ(page.pixel(20, 32), kPaper);
  page.fill(kPaper);
  Draw<TxLine>(7, 10, 10);  // a pen wider than the canvas covers it
  EXPECT_EQ(Inked(), page.width() * page.height());
  page.fill(kPaper);
  Draw<TxLine>(8, 30, 10);  // a negative length has no pen position to draw
  EXPECT_EQ(Inked(), 0);
  EXPECT_TRUE(ErrorLines(utils).empty());
  // Only a drawing whose work is out of all proportion is refused.
  page.fill(kPaper);
  Draw<TxLine>(6, 10, 10);
  EXPECT_EQ(Inked(), 0);
  EXPECT_TRUE(HasErrorLine(utils,
                           "[Graphic] sdata03 ID=6: more than 67108864 pen positions and "
                           "pixels to draw, not drawn"));
}

TEST_F(Graphics, ConicsAreEllipsesOrHyperbolasByTheirAxes) {
  const auto conic = [](std::int32_t id, std::int32_t a, std::int32_t b, std::int32_t half_x,
                        std::int32_t half_y) {
    return NamedRow{{"ID", id},           {"Name", "Conic"}, {"AxisA", a},
                    {"AxisB", b},         {"Angle", 0},      {"PenWidth", 1},
                    {"ColourID", kRedId}, {"HalfX", half_x}, {"HalfY", half_y}};
  };
  Add(TxConic::kTable, TxConic::Columns(),
      {conic(1, 20, 10, 0, 0), conic(2, 0, 10, 0, 0), conic(3, 10, -5, 25, 20),
       conic(4, -1, 1, 10, 0), conic(5, 5000, 10, 0, 0), conic(6, INT32_MAX, 1, 0, 0),
       conic(7, -20, -10, 0, 0), conic(8, INT32_MIN, INT32_MIN, 0, 0)});
  OpenProject();
  // An ellipse centred at (x + 20, y + 20): its ends and its top, not its centre.
  Draw<TxConic>(1, 10, 10);
  EXPECT_EQ(page.pixel(50, 30), kRed);
  EXPECT_EQ(page.pixel(10, 30), kRed);
  EXPECT_EQ(page.pixel(30, 20), kRed);
  EXPECT_EQ(page.pixel(30, 30), kPaper);
  page.fill(kPaper);
  Draw<TxConic>(2, 10, 10);  // an axis of 0
  EXPECT_EQ(Inked(), 0);
  // A hyperbola in a box of half sizes 25 by 20 centred at (x + 25, y + 20):
  // its vertices 10 either side of the centre, nothing at the centre.
  Draw<TxConic>(3, 10, 10);
  EXPECT_EQ(page.pixel(45, 30), kRed);
  EXPECT_EQ(page.pixel(25, 30), kRed);
  EXPECT_EQ(page.pixel(35, 30), kPaper);
  page.fill(kPaper);
  Draw<TxConic>(4, 0, 0);  // a parameter step of 0 would never end
  EXPECT_EQ(Inked(), 0);
  EXPECT_TRUE(HasErrorLine(utils, "[Graphic] sdata04 ID=4"));
  // An ellipse far wider than the canvas, centred at (40, 30): its top and
  // bottom cross it.
  page.fill(kPaper);
  Draw<TxConic>(5, 40 - 5000, 30 - 5000);
  EXPECT_NE(page.pixel(40, 20), kPaper);
  EXPECT_NE(page.pixel(40, 40), kPaper);
  EXPECT_EQ(page.pixel(40, 30), kPaper);
  EXPECT_EQ(page.pixel(40, 17), kPaper);
  page.fill(kPaper);
  Draw<TxConic>(6, 0, 0);  // more pen positions than any drawing may take
  EXPECT_EQ(Inked(), 0);
  EXPECT_TRUE(HasErrorLine(utils, "[Graphic] sdata04 ID=6: more than"));
  // Two negative axes have no pen position: nothing drawn, nothing said.
  for (const std::int32_t id : {7, 8}) {
    page.fill(kPaper);
    Draw<TxConic>(id, 10, 10);
    EXPECT_EQ(Inked(), 0) << id;
    EXPECT_FALSE(HasErrorLine(utils, "[Graphic] sdata04 ID=" + std::to_string(id))) << id;
  }
}

TEST_F(Graphics, AGraphPlotsItsFunctionAndGivesTheVariableItsValueBack) {
  // Variable 1 (a real, 1.5); function 1 is v1 + 0, function 2 is v1 x v1.
  variable_rows = {{{"ID", std::int32_t{1}},
                    {"Name", "x"},
                    {"Scope", kScopeProject},
                    {"Type", kValueReal},
                    {"Default", std::int32_t{1}}}};
  variable_texts = {{{"ID", std::int32_t{1}}, {"OwnerID", std::int32_t{1}}, {"Value", "1.5"}}};
  const auto fn = [](std::int32_t id, std::int32_t type, std::int32_t s2_type) {
    return NamedRow{{"ID", id},
                    {"Name", "f"},
                    {"Scope", kScopeProject},
                    {"Type", kValueReal},
                    {"FunctionType", type},
                    {"Source1Type", kOperandVariable},
                    {"Source1ID", std::int32_t{1}},
                    {"Source2Type", s2_type},
                    {"Source2ID", std::int32_t{1}}};
  };
  function_rows = {fn(1, 46, 0), fn(2, 48, kOperandVariable)};
  const auto graph = [](std::int32_t id, std::int32_t function, const char* x_max,
                        std::int32_t half, std::optional<std::int32_t> half_y = std::nullopt) {
    return NamedRow{{"ID", id},
                    {"Name", "Graph"},
                    {"FunctionID", function},
                    {"VariableID", std::int32_t{1}},
                    {"PenWidth", 1},
                    {"ColourID", kBlueId},
                    {"XMin", "-10"},
                    {"XMax", x_max},
                    {"YMin", "-10"},
                    {"YMax", "10"},
                    {"HalfX", half},
                    {"HalfY", half_y.value_or(half)}};
  };
  Add(TxGraph::kTable, TxGraph::Columns(),
      {graph(1, 1, "10", 20), graph(2, 1, "-10", 20), graph(3, 1, "10", 0), graph(4, 2, "10", 20),
       graph(5, 1, "10.0", 20), graph(6, 1, "10", -20), graph(7, 1, "10", 20, -20)});
  OpenProject();
  // y = x: the diagonal through the box's centre (x + 20, y + 20), two
  // pixels per unit.
  Draw<TxGraph>(1, 10, 10);
  EXPECT_EQ(page.pixel(30, 30), kBlue);
  EXPECT_EQ(page.pixel(40, 20), kBlue);
  EXPECT_EQ(page.pixel(20, 40), kBlue);
  EXPECT_EQ(page.pixel(40, 40), kPaper);
  TxEvent event;
  EXPECT_DOUBLE_EQ(event.RealOperand(kKindVariable, 1), 1.5);
  // y = x squared: its vertex, (1, 1) and (3, 9), and no row of the steep
  // part left without a point.
  page.fill(kPaper);
  Draw<TxGraph>(4, 10, 10);
  EXPECT_EQ(page.pixel(30, 30), kBlue);
  EXPECT_EQ(page.pixel(32, 28), kBlue);
  EXPECT_EQ(page.pixel(36, 12), kBlue);
  for (int row = 11; row <= 29; ++row) {
    bool inked = false;
    for (int col = 30; col < 40; ++col) inked = inked || page.pixel(col, row) != kPaper;
    EXPECT_TRUE(inked) << row;
  }
  // An empty range and a half size of 0 have no scale.
  page.fill(kPaper);
  Draw<TxGraph>(2, 10, 10);
  Draw<TxGraph>(3, 10, 10);
  EXPECT_EQ(Inked(), 0);
  EXPECT_TRUE(HasErrorLine(utils, "[Graphic] sdata05 ID=2"));
  EXPECT_TRUE(HasErrorLine(utils, "[Graphic] sdata05 ID=3"));
  // A negative half width has no point to plot, and nothing went wrong; a
  // negative half height turns the plot upside down about y + HalfY.
  Draw<TxGraph>(6, 10, 10);
  EXPECT_EQ(Inked(), 0);
  EXPECT_FALSE(HasErrorLine(utils, "[Graphic] sdata05 ID=6"));
  Draw<TxGraph>(7, 10, 50);
  EXPECT_EQ(page.pixel(30, 30), kBlue);
  EXPECT_EQ(page.pixel(40, 40), kBlue);
  EXPECT_EQ(page.pixel(40, 20), kPaper);
  EXPECT_FALSE(HasErrorLine(utils, "[Graphic] sdata05 ID=7"));
  // The ranges are numbers the project stores: "10.0" reads whatever the
  // user's decimal separator.
  SetDecimalSeparator(',');
  page.fill(kPaper);
  Draw<TxGraph>(5, 10, 10);
  SetDecimalSeparator('.');
  EXPECT_EQ(page.pixel(30, 30), kBlue);
  EXPECT_EQ(page.pixel(40, 20), kBlue);
}

TEST_F(Graphics, SystemTextsExpandTheirReferencesWithColourWords) {
  const auto text = [](std::int32_t id, const char* name, const char* body, std::int32_t colour) {
    return NamedRow{
        {"ID", id}, {"Name", "T"}, {"TeXname", name}, {"Text", body}, {"ColourID", colour}};
  };
  std::vector<NamedRow> rows = {text(1, "A", "x \\B y \\A \\Bz \\alpha", 0),
                                text(2, "B", "b\\C", 3), text(3, "C", "c \\B", 0),
                                text(4, "alpha", "never", 0)};
  // A chain that doubles at every step.
  for (int k = 0; k < 24; ++k)
    rows.push_back(text(10 + k, ("D" + std::string(1, static_cast<char>('a' + k))).c_str(),
                        ("\\D" + std::string(1, static_cast<char>('b' + k)) + " \\D" +
                         std::string(1, static_cast<char>('b' + k)))
                            .c_str(),
                        0));
  Add(TxSystemText::kTable, TxSystemText::Columns(), rows);
  OpenProject();
  TxSystemText::MacroStack stack;
  stack.names = {"A"};
  const std::string c = "\\\x07{0}c \\B\\\x08";
  EXPECT_EQ(TxSystemText::CreateWithID(1)->ExpandedText(stack),
            "x \\\x07{3}b" + c + "\\\x08 y \\A \\Bz \\alpha");
  EXPECT_EQ(TxSystemText::FindByTeXname("C"), 3);
  EXPECT_EQ(TxSystemText::FindByTeXname("Z"), 0);
  EXPECT_FALSE(HasErrorLine(utils, "TeX error"));

  TxSystemText::MacroStack doubling;
  const std::string big = TxSystemText::ExpandMacros("\\Da", doubling);
  EXPECT_LE(big.size(), 2 * TxSystemText::kMaxExpandedLength);
  EXPECT_TRUE(doubling.overflowed);
  EXPECT_TRUE(HasErrorLine(utils, "TeX error"));
}

TEST_F(Graphics, SystemTextsNestOnlySoDeep) {
  std::vector<NamedRow> rows;
  for (int k = 0; k < 40; ++k)
    rows.push_back({{"ID", std::int32_t{k + 1}},
                    {"Name", "T"},
                    {"TeXname", "Zz" + std::string(1, static_cast<char>('a' + k % 26)) +
                                    std::string(1, static_cast<char>('a' + k / 26))},
                    {"Text", "\\Zz" + std::string(1, static_cast<char>('a' + (k + 1) % 26)) +
                                 std::string(1, static_cast<char>('a' + (k + 1) / 26))}});
  Add(TxSystemText::kTable, TxSystemText::Columns(), rows);
  OpenProject();
  TxSystemText::MacroStack stack;
  const std::string out = TxSystemText::ExpandMacros("\\Zzaa", stack);
  EXPECT_TRUE(stack.overflowed) << out;
  EXPECT_NE(out.find("\\Zz"), std::string::npos);  // the reference past the limit stays
}

TEST_F(Graphics, PlainTextsSpaceByFivePixelsAndTeXTextsAreTypesetOverTheCanvas) {
  Add(TxSystemText::kTable, TxSystemText::Columns(),
      {{{"ID", std::int32_t{1}}, {"Name", "T"}, {"Text", "ll"}, {"SysFontID", 1}},
       {{"ID", std::int32_t{2}}, {"Name", "T"}, {"Text", "l l"}, {"SysFontID", 1}},
       {{"ID", std::int32_t{3}}, {"Name", "T"}, {"TeXname", "T"}, {"Text", "ab"}, {"SysFontID", 1}},
       // 80 references to a text of 240 letters: one line of 19,200 glyphs.
       {{"ID", std::int32_t{4}},
        {"Name", "Wide"},
        {"TeXname", "W"},
        {"Text", Repeated("\\V", 80)},
        {"SysFontID", 1}},
       {{"ID", std::int32_t{5}},
        {"Name", "Letters"},
        {"TeXname", "V"},
        {"Text", std::string(240, 'a')},
        {"SysFontID", 1}}});
  OpenProject();
  const auto rightmost = [&] {
    int last = -1;
    for (int y = 0; y < page.height(); ++y)
      for (int x = 0; x < page.width(); ++x)
        if (page.pixel(x, y) != kPaper) last = std::max(last, x);
    return last;
  };
  Draw<TxSystemText>(1, 5, 30);
  const int joined = rightmost();
  ASSERT_GT(joined, 5);
  page.fill(kPaper);
  Draw<TxSystemText>(2, 5, 30);
  EXPECT_EQ(rightmost(), joined + TxSystemText::kSpaceWidth);

  // Typeset from the bitmap fonts (a box font): the glyphs with their strip's
  // white, the rest of the text's area as it was.
  const std::unique_ptr<TexFontKind> tex_fonts = RegisterTexFontKind();
  auto record = std::make_unique<RxFontRecord>();
  TxFontHelper::ReadMetrics(BoxFont{}.Metrics(), "box.kfm", *record);
  record->Strip = std::make_unique<gfx::Bitmap>(BoxFont{}.Strip());
  record->SysFontID = 1;
  tex_fonts->Helper().PutFont(TxFont::FromRecord(0, std::move(record)));
  TxTexTypeset typeset;
  page.fill(kPaper);
  Draw<TxSystemText>(3, 5, 5);
  EXPECT_EQ(page.pixel(5, 5), 0x00000000u);
  EXPECT_EQ(page.pixel(10, 5), 0x00FFFFFFu);
  EXPECT_EQ(page.pixel(5, 30), kPaper);
  EXPECT_FALSE(HasErrorLine(utils, "TeX error"));

  // A text wider than any picture may be is a TeX error; the canvas stays
  // as it was.
  page.fill(kPaper);
  Draw<TxSystemText>(4, 5, 5);
  EXPECT_TRUE(HasErrorLine(utils, "TeX error"));
  EXPECT_EQ(page.pixel(5, 5), kPaper);
}

TEST_F(Graphics, GraphicsDrawTheirItemsAtOffsetsTheFirstOnTop) {
  Add(TxRuleBox::kTable, TxRuleBox::Columns(),
      {{{"ID", std::int32_t{1}},
        {"Name", "Red box"},
        {"Style", 3},
        {"Width", 20},
        {"Height", 20},
        {"FillColourID", kRedId}},
       {{"ID", std::int32_t{2}},
        {"Name", "Blue box"},
        {"Style", 3},
        {"Width", 20},
        {"Height", 20},
        {"FillColourID", kBlueId}}});
  Add(TxGraphic::kTable, TxGraphic::Columns(),
      {{{"ID", std::int32_t{1}}, {"Name", "G"}}, {{"ID", std::int32_t{2}}, {"Name", "Self"}}});
  const auto item = [](std::int32_t id, std::int32_t owner, std::int32_t type, std::int32_t item_id,
                       std::int32_t left, std::int32_t top) {
    return NamedRow{{"ID", id},          {"OwnerID", owner}, {"ItemType", type},
                    {"ItemID", item_id}, {"Left", left},     {"Top", top}};
  };
  Add(TxGraphic::kItemTable, TxGraphic::ItemColumns(),
      {item(1, 1, 2, 1, 0, 0), item(2, 1, 2, 2, 10, 10), item(3, 1, 2, 99, 0, 0),
       item(4, 1, 7, 1, 0, 0), item(5, 2, 0, 2, 0, 0), item(6, 2, 2, 2, 30, 30)});
  OpenProject();
  std::unique_ptr<TxGraphic> graphic = TxGraphic::CreateWithID(1);
  EXPECT_EQ(graphic->Items().size(), 4u);
  graphic->Draw(canvas, nullptr, 5, 5);
  // The red box (the first item) lies over the blue one; missing rows and
  // unknown types are skipped.
  EXPECT_EQ(page.pixel(20, 20), kRed);
  EXPECT_EQ(page.pixel(30, 30), kBlue);
  EXPECT_EQ(page.pixel(4, 4), kPaper);
  // A graphic that holds itself draws its other items once.
  page.fill(kPaper);
  TxGraphic::CreateWithID(2)->Draw(canvas, nullptr, 0, 0);
  EXPECT_EQ(page.pixel(40, 40), kBlue);
  EXPECT_TRUE(HasErrorLine(utils, "[Graphic] Graphic ID=2"));
}

}  // namespace
}  // namespace kv::test
