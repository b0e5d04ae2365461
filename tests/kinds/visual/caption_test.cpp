/*
 * Exercises the caption kind end to end: its column layout, the options it reads from a stored
 * row, control setup, font and colour resolution, painting (alignment, wrapping, clipping,
 * visibility), the TeX path through a pluggable typesetter, and repainting on a live page. The
 * Captions fixture registers the colour, system font and caption kinds as members, so they stay
 * registered for each whole test. Open must run before Build, because Build loads the object from
 * the database that Open fills; Open also copies colour and font rows into the project, where
 * FontID and ColourID are looked up. Shown adds a control so SetupControl loads the display text,
 * and Painted draws onto a white bitmap whose non-white pixels tests treat as ink.
 */
#include "kinds/visual/caption.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "click_drag_test_base.h"
#include "core/live_page.h"
#include "core/page.h"
#include "core/project.h"
#include "kinds/visual/colour.h"
#include "kinds/visual/system_font.h"
#include "platform/gfx/canvas.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/headless/headless_backend.h"
#include "store/packed_file.h"
#include "support/loader_fixture.h"

namespace kv {
namespace {

using test::NamedRow;

// Background of every test bitmap; InkBounds treats any pixel that differs from this value as ink.
constexpr std::uint32_t kCaptionWhite = 0x00FFFFFF;

// A caption row at (20, 10), 200 by 60, visible, with the given columns.
NamedRow CaptionRow(std::int32_t id, NamedRow columns = {}) {
  // The defaults put the caption's rectangle at x 20..220 and y 10..70, the bounds that the
  // painting tests check ink against.
  NamedRow row{{"ID", id},       {"Name", "cap" + std::to_string(id)},
               {"Left", 20},     {"Top", 10},
               {"Width", 200},   {"Height", 60},
               {"Text", "Hello"}};
  // Given columns replace defaults of the same name or add new ones; for example, {"Text", words}
  // replaces "Hello".
  for (auto& [k, v] : columns) row[k] = v;
  return row;
}

class Captions : public ::testing::Test {
 protected:
  // Colours and fonts default to none, so any FontID or ColourID in a caption row then refers to
  // nothing in the project.
  void Open(const std::vector<NamedRow>& captions, const std::vector<NamedRow>& colours = {},
            const std::vector<NamedRow>& fonts = {}) {
    test::ProjectBuilder b;
    test::AddKindRows(b, caption_kind->Helper(), captions);
    test::AddKindRows(b, colour_kind->Helper(), colours);
    test::AddKindRows(b, font_kind->Helper(), fonts);
    // A fatal failure here returns only from Open, so a test that calls Open should not rely on
    // its state after a failed build.
    ASSERT_TRUE(test::OpenBuilt(db, b));
    LxList list;
    // Loads the colour and font rows into the project; the font rules test expects ColourID 5 and
    // FontID 7 to resolve to exactly these rows.
    db.ListAll(TxColour::kTable, list);
    project.AddColours(list);
    db.ListAll(TxSystemFont::kTable, list);
    project.AddSystemFonts(list);
  }
  std::unique_ptr<TxCaption> Build(std::int32_t id) {
    // The object gets host as its repaint host, which records the rectangles it invalidates.
    return test::BuildObject<TxCaption>(TxCaption::kKind, id, &host);
  }
  // A caption with a control, its state set up and its display text loaded.
  std::unique_ptr<TxCaption> Shown(std::int32_t id) {
    auto c = Build(id);
    test::GiveControl(*c, surface);
    c->SetupControl();
    return c;
  }
  // Paints caption onto a white 240 by 100 bitmap.
  gfx::Bitmap Painted(TxCaption& caption) {
    // At 240 by 100 the bitmap leaves a white margin around the caption's rectangle, so ink drawn
    // outside that rectangle would show up.
    gfx::Bitmap bitmap(240, 100, kCaptionWhite);
    gfx::Canvas canvas(bitmap);
    caption.Paint(canvas);
    return bitmap;
  }

  TUtils utils;
  TxDb db;
  test::RepaintHost host;
  test::ControlSurface surface;
  std::unique_ptr<ColourKind> colour_kind = RegisterColourKind();
  std::unique_ptr<SystemFontKind> font_kind = RegisterSystemFontKind();
  std::unique_ptr<CaptionKind> caption_kind = RegisterCaptionKind();
  TxProject project{nullptr, false, false};
};

TEST_F(Captions, RegistersKind1WithItsColumnsAfterTheClickDragOnes) {
  ASSERT_TRUE(caption_kind->ok());
  // Kind code 1 must map to this caption helper in the global helper lookup.
  EXPECT_EQ(TxHelper::HelperOfKind(1), &caption_kind->Helper());
  const LxFieldRecord& f = caption_kind->Helper().Fields();
  // The total of 37 includes the click-drag columns inherited from the base helper;
  // HighlightFileID is checked by index so that the caption columns are known to follow it.
  ASSERT_EQ(f.Count(), 37);
  EXPECT_EQ(f.Get(TxClickDragObjectHelper::kHighlightFileIDField).Name, "HighlightFileID");
  const struct {
    int index;
    const char* name;
    std::uint8_t type;
    Variant def;
  } expected[] = {
      {TxCaptionHelper::kTextField, "Text", kFieldMemo, Variant("(new caption)")},
      {TxCaptionHelper::kFontNameField, "FontName", kFieldString, Variant("Arial")},
      {TxCaptionHelper::kFontSizeField, "FontSize", kFieldSmallInt, Variant(std::int32_t{12})},
      {TxCaptionHelper::kFontBoldField, "FontBold", kFieldBoolean, Variant(false)},
      {TxCaptionHelper::kFontItalicField, "FontItalic", kFieldBoolean, Variant(false)},
      {TxCaptionHelper::kFontColourField, "FontColour", kFieldInteger, Variant(std::int32_t{0})},
      {TxCaptionHelper::kAlignmentField, "Alignment", kFieldSmallInt, Variant(std::int32_t{0})},
      {TxCaptionHelper::kAssignmentOwnerIDField, "AssignmentOwnerID", kFieldInteger,
       Variant(std::int32_t{0})},
      {TxCaptionHelper::kFontIDField, "FontID", kFieldInteger, Variant(std::int32_t{-1})},
      {TxCaptionHelper::kColourIDField, "ColourID", kFieldInteger, Variant(std::int32_t{0})},
  };
  // Defaults are compared as strings, so a small-int default and an int Variant holding the same
  // number still match.
  for (const auto& e : expected) {
    const RxFieldRecord& d = f.Get(e.index);
    EXPECT_EQ(d.Name, e.name);
    EXPECT_EQ(d.FieldType, e.type) << e.name;
    EXPECT_EQ(d.Default.AsString(), e.def.AsString()) << e.name;
    EXPECT_TRUE(d.Inheritable) << e.name;
  }
  // FontName is a 50-wide column, which is why the stored name at the next test keeps its padding.
  EXPECT_EQ(f.Get(TxCaptionHelper::kFontNameField).Size, 50);
  NameList names;
  LxList pairs;
  caption_kind->Helper().ListTables(names, pairs);
  // Captions use a single table, listed under the name "Captions" with the tag "data10".
  ASSERT_EQ(names.Count(), 1);
  EXPECT_EQ(names.Get(0), "Captions");
  EXPECT_EQ(pairs.Get(0).Name, "data10");
}

TEST_F(Captions, LoadsOptionsAndShowsTheTextOnlyOnceSetUp) {
  Open({CaptionRow(12, {{"FontName", "Courier New"},
                        {"FontSize", 20},
                        {"FontBold", true},
                        {"FontColour", 0x123456},
                        {"Alignment", 258},
                        {"FontID", 4},
                        {"ColourID", 9}})});
  // Built without Shown, so the caption has no control yet.
  auto c = Build(12);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->TableTag(), "data10");
  EXPECT_EQ(c->GetText(), "Hello");
  EXPECT_EQ(c->DisplayText(), "");  // no control yet
  const RxCaptionOptions& o = c->GetOptions();
  EXPECT_EQ(o.FontName.rfind("Courier New", 0), 0u);  // as stored, padding and all
  EXPECT_EQ(o.FontSize, 20);
  EXPECT_EQ(o.FontBold, 1);
  EXPECT_EQ(o.FontItalic, 0);
  EXPECT_EQ(o.FontColour, 0x123456);
  EXPECT_EQ(o.Alignment, 2);  // one byte
  EXPECT_EQ(o.FontID, 4);
  EXPECT_EQ(o.ColourID, 9);
  c->SetupControl();  // without a control or a form: nothing
  EXPECT_EQ(c->Control(), nullptr);
  EXPECT_EQ(c->DisplayText(), "");
}

TEST_F(Captions, ANewCaptionOfAPackedProjectHasTheColumnDefaults) {
  Open({});
  // CreateNew returns the base entity type; the cast checks that the concrete object is a caption.
  std::unique_ptr<TxEntity> made = TxCaption::CreateNew(nullptr, "new", 0, 1);
  auto* c = dynamic_cast<TxCaption*>(made.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Kind(), 1);
  EXPECT_EQ(c->GetText(), "(new caption)");
  EXPECT_EQ(c->GetOptions().FontID, -1);
  EXPECT_EQ(c->GetValue(TxCaptionHelper::kAssignmentOwnerIDField).AsInt(),
            0);  // nothing is written
}

TEST_F(Captions, SetsUpAMouseCatcherNamedAfterItsIDOnTheCurrentForm) {
  // The headless backend lets forms and controls exist without a display; declaring app before
  // form means form is destroyed first.
  ui::Application app(std::make_unique<ui::HeadlessBackend>());
  ui::Form form;
  // SetupControl creates its control on the host's form, so the form has to be set before
  // SetupControl runs.
  host.form = &form;
  Open({CaptionRow(12)});
  auto c = Build(12);
  c->SetupControl();
  ui::Control* control = c->Control();
  ASSERT_NE(control, nullptr);
  EXPECT_TRUE(control->isMouseCatcher());
  // The control's name is "Cap" followed by the row ID.
  EXPECT_EQ(control->name(), "Cap12");
  EXPECT_EQ(control->parent(), &form);
  // Left, Top, Width and Height from the row become the control's x, y, width and height.
  EXPECT_EQ(control->bounds(), (ui::Rect{20, 10, 200, 60}));
  EXPECT_TRUE(c->GetState().Shown());
  EXPECT_TRUE(c->GetState().Enabled);
  EXPECT_EQ(c->DisplayText(), "Hello");
  c->SetDisplayText("Changed");
  EXPECT_EQ(c->DisplayText(), "Changed");
  EXPECT_EQ(c->GetText(), "Hello");  // the row keeps its text
}

TEST_F(Captions, FontRulesPickFaceSizeStyleAndColour) {
  const std::int32_t blue = 0xFF0000;
  // Caption 1 keeps the default FontID and expects its own trimmed face, size, italic and
  // FontColour, with ColourID 5 ignored. Caption 2 uses FontID -2, caption 3 uses FontID 0,
  // caption 4 uses font row 7, caption 5 uses IDs that are not in the project, and caption 6
  // stores a system colour directly in FontColour.
  Open({CaptionRow(1, {{"FontName", "  Times New Roman  "},
                       {"FontSize", 18},
                       {"FontItalic", true},
                       {"FontColour", 0x00FF00},
                       {"ColourID", 5}}),
        CaptionRow(2, {{"FontID", -2}, {"ColourID", 5}, {"FontBold", true}}),
        CaptionRow(3, {{"FontID", 0}, {"ColourID", 0}}),
        CaptionRow(4, {{"FontID", 7}, {"ColourID", 5}}),
        CaptionRow(5, {{"FontID", 99}, {"ColourID", 99}}),
        CaptionRow(6, {{"FontColour", static_cast<std::int32_t>(0x80000005u)}})},
       {NamedRow{{"ID", 5}, {"Name", "red"}, {"Colour", 0x0000FF}}},
       {NamedRow{{"ID", 7},
                 {"Name", "f"},
                 {"FontName", "Courier New"},
                 {"FontSize", 14},
                 {"FontBold", true},
                 {"FontUnderline", true}}});
  const struct {
    std::int32_t id;
    text::FontSpec spec;
    gfx::Colour colour;
  } cases[] = {
      {1, {"Times New Roman", 18, false, true}, 0x00FF00},
      {2, {"Arial", 12, false, false}, 0x020000FF},  // style cleared, colour by ID
      {3, {"Arial", 12, false, false}, 0},
      {4, {"Courier New", 14, true, false}, 0x020000FF},  // size not doubled, no underline
      {5, {"Arial", 12, false, false}, 0},                // font and colour not held
      {6, {"Arial", 12, false, false}, 0x80000005u},      // a direct system colour
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    auto caption = Build(c.id);
    RxCaptionFont font;
    caption->ApplyFont(font);
    EXPECT_EQ(font.Spec, c.spec);
    EXPECT_EQ(font.Colour, c.colour);
    // The second pass turns the highlight on. The colour must then become HighlightColour while
    // the font spec stays the same as before.
    caption->SetValue(TxClickDragObjectHelper::kHighlightColourField, Variant(blue));
    // State is set directly because HighlightOn changes nothing without a control, and Build gives
    // none.
    caption->GetState().Highlighted = true;
    caption->ApplyFont(font);
    EXPECT_EQ(font.Colour, static_cast<gfx::Colour>(blue));  // whatever FontID says
    EXPECT_EQ(font.Spec, c.spec);
  }
}

// Alignment by the ink's place in the caption's rectangle (20..220).
TEST_F(Captions, AlignsTheTextInsideItsRectangle) {
  // Alignment 7 is outside 0..2 and is expected to draw the same as 0.
  Open({CaptionRow(1, {{"Alignment", 0}}), CaptionRow(2, {{"Alignment", 1}}),
        CaptionRow(3, {{"Alignment", 2}}), CaptionRow(4, {{"Alignment", 7}})});
  // Sized 5 so that it can be indexed by IDs 1..4; element 0 is unused.
  gfx::Rect ink[5];
  for (std::int32_t id = 1; id <= 4; ++id) {
    auto c = Shown(id);
    ink[id] = test::InkBounds(Painted(*c), kCaptionWhite);
    SCOPED_TRACE(id);
    ASSERT_FALSE(ink[id].empty());
    EXPECT_GE(ink[id].left, 20);
    EXPECT_LE(ink[id].right, 220);
    EXPECT_GE(ink[id].top, 10);
    EXPECT_LE(ink[id].bottom, 30);  // one line from the top
  }
  // Left-aligned ink starts within 6 pixels of the rectangle's left edge at 20, and right-aligned
  // ink ends within 6 pixels of its right edge at 220.
  EXPECT_LT(ink[1].left, 26);
  EXPECT_GT(ink[3].right, 214);
  // Centred text leaves equal margins up to 3 pixels; for example, ink spanning 90..150 leaves 70
  // on each side.
  const int centre_left = ink[2].left - 20;
  const int centre_right = 220 - ink[2].right;
  EXPECT_LE(std::abs(centre_left - centre_right), 3);
  EXPECT_EQ(ink[4], ink[1]);  // an unknown alignment draws left
}

TEST_F(Captions, DrawsInItsColourOrTheHighlightColour) {
  // A large bold font makes some glyph pixels fully covered, so the darkest pixel has exactly the
  // text colour rather than a blend with white.
  Open({CaptionRow(1, {{"FontColour", 0x0000FF},
                       {"HighlightColour", 0xFF0000},
                       {"FontSize", 28},
                       {"FontBold", true}})});
  auto c = Shown(1);
  // The most covered pixel of the ink shows the text colour.
  auto strongest = [](const gfx::Bitmap& b) {
    std::uint32_t best = kCaptionWhite;
    // Starts at white's channel sum, 765, so any darker pixel replaces it; the strict less-than
    // keeps the first pixel found among equals.
    int best_sum = 3 * 255;
    for (int y = 0; y < b.height(); ++y)
      for (int x = 0; x < b.width(); ++x) {
        const std::uint32_t p = b.pixel(x, y);
        // Adds the three 8-bit channels at bits 16..23, 8..15 and 0..7; the lowest sum is the
        // darkest pixel.
        const int sum = int(p >> 16 & 0xFF) + int(p >> 8 & 0xFF) + int(p & 0xFF);
        if (sum < best_sum) best_sum = sum, best = p;
      }
    return best;
  };
  EXPECT_EQ(strongest(Painted(*c)), 0x00FF0000u);  // red: 0x0000FF is stored as BGR
  c->HighlightOn(true);
  // The highlight colour 0xFF0000 shows up as 0x000000FF in the bitmap, the same byte swap as the
  // text colour.
  EXPECT_EQ(strongest(Painted(*c)), 0x000000FFu);
}

TEST_F(Captions, PaintsNothingWhenHiddenOrOutsideTheClip) {
  Open({CaptionRow(1)});
  auto c = Shown(1);
  // Both Visible and ContainerVisible must be true for Paint to draw; each is switched off on its
  // own here.
  c->GetState().Visible = false;
  EXPECT_TRUE(test::InkBounds(Painted(*c), kCaptionWhite).empty());
  c->GetState().Visible = true;
  c->GetState().ContainerVisible = false;
  EXPECT_TRUE(test::InkBounds(Painted(*c), kCaptionWhite).empty());
  c->GetState().ContainerVisible = true;

  gfx::Bitmap bitmap(240, 100, kCaptionWhite);
  gfx::Canvas canvas(bitmap);
  // gfx::Rect here is left, top, right, bottom, so this clip covers rows 80..100, below the
  // caption's bottom at 70.
  c->PaintClipped(canvas, gfx::Rect{0, 80, 240, 100});  // below the caption
  EXPECT_TRUE(test::InkBounds(bitmap, kCaptionWhite).empty());
  // This clip covers x 0..30 and y 0..15, which overlaps the caption's top-left corner at (20,
  // 10).
  c->PaintClipped(canvas, gfx::Rect{0, 0, 30, 15});  // meets its corner
  EXPECT_FALSE(test::InkBounds(bitmap, kCaptionWhite).empty());
  EXPECT_EQ(canvas.brush().style, gfx::BrushStyle::Solid);  // restored
}

TEST_F(Captions, WrapsLongTextAtWordsAndCutsItAtTheBottom) {
  std::string words;
  // Sixty "word " pieces make 300 characters, far wider than 200 pixels, so the text must wrap
  // onto several lines.
  for (int i = 0; i < 60; ++i) words += "word ";
  Open({CaptionRow(1, {{"Text", words}})});
  auto c = Shown(1);
  const gfx::Rect ink = test::InkBounds(Painted(*c), kCaptionWhite);
  EXPECT_GE(ink.left, 20);
  EXPECT_LE(ink.right, 220);
  EXPECT_GE(ink.top, 10);
  EXPECT_LE(ink.bottom, 70);
  EXPECT_GT(ink.bottom, 50);  // several lines, down to the bottom
}

// A typesetter that fills what it is given, or fails.
class FakeTypesetter : public TxCaptionTypesetter {
 public:
  // Records what it receives, including the bitmap's top-left pixel, then either throws or paints
  // a black 10 by 10 square in the bitmap's corner.
  void Typeset(const std::string& text, std::int32_t font, std::int32_t colour,
               gfx::Bitmap& bitmap) override {
    seen_text = text;
    seen_font = font;
    seen_colour = colour;
    background = bitmap.pixel(0, 0);
    if (fail) throw std::runtime_error("bad TeX");
    gfx::Canvas(bitmap).fillRect(gfx::Rect{0, 0, 10, 10}, 0x00000000);
  }
  bool fail = false;
  std::string seen_text;
  // The 99 values act as sentinels: if they are still there, Typeset was never called.
  std::int32_t seen_font = 99;
  std::int32_t seen_colour = 99;
  std::uint32_t background = 0;
};

TEST_F(Captions, TexCaptionsGoThroughTheTypesetterOnTheirBackground) {
  // The test expects Alignment 3 to send the text to the typesetter instead of drawing it as plain
  // text.
  Open({CaptionRow(1, {{"Alignment", 3}, {"FontID", -1}, {"ColourID", -4}, {"Text", "$x^2$"}})});
  auto c = Shown(1);
  FakeTypesetter tex;
  // No typesetter has been installed yet, so the TeX caption draws nothing.
  EXPECT_TRUE(test::InkBounds(Painted(*c), kCaptionWhite).empty());  // no typesetter: nothing

  // The typesetter is set through a free function, so it stays installed after the test ends until
  // it is cleared.
  SetCaptionTypesetter(&tex);
  gfx::Bitmap bitmap(240, 100, kCaptionWhite);
  gfx::Canvas canvas(bitmap);
  const std::uint32_t back = 0x00336699;  // a pixel; fillRect takes a colour
  // Fills the caption's area so the test can check that the bitmap handed to the typesetter
  // already holds the colour underneath the caption.
  canvas.fillRect(gfx::Rect{20, 10, 220, 70}, gfx::colourOfPixel(back));
  c->Paint(canvas);
  EXPECT_EQ(tex.seen_text, "$x^2$");
  EXPECT_EQ(tex.seen_font, 0);
  EXPECT_EQ(tex.seen_colour, 0);
  EXPECT_EQ(tex.background, back);
  EXPECT_EQ(test::InkBounds(bitmap, back), (gfx::Rect{0, 0, 240, 100}));  // white around
  // The typesetter's square lands at the caption's origin (20, 10), so (25, 15) is black, while
  // (35, 25) lies outside the square and keeps the background.
  EXPECT_EQ(bitmap.pixel(25, 15), 0u);
  EXPECT_EQ(bitmap.pixel(35, 25), back);
  EXPECT_EQ(bitmap.pixel(19, 9), kCaptionWhite);

  // When the typesetter throws, nothing may be drawn and an error line containing "TeX error" must
  // be logged.
  tex.fail = true;
  gfx::Bitmap untouched(240, 100, kCaptionWhite);
  gfx::Canvas canvas2(untouched);
  c->Paint(canvas2);
  EXPECT_TRUE(test::InkBounds(untouched, kCaptionWhite).empty());
  EXPECT_TRUE(test::ErrorListHas(utils, "TeX error"));
  // Only EXPECT checks come before this line, so the reset always runs and later tests start
  // without a typesetter.
  SetCaptionTypesetter(nullptr);
}

TEST_F(Captions, TexCaptionOfAHugeStoredSizeDrawsNothing) {
  // A stored size of 2,000,000,000 by 2,000,000,000 must not reach the typesetter; nothing is
  // drawn.
  Open({CaptionRow(1, {{"Alignment", 3}, {"Width", 2000000000}, {"Height", 2000000000}})});
  auto c = Shown(1);
  FakeTypesetter tex;
  SetCaptionTypesetter(&tex);
  EXPECT_TRUE(test::InkBounds(Painted(*c), kCaptionWhite).empty());
  EXPECT_EQ(tex.seen_font, 99);  // never called
  SetCaptionTypesetter(nullptr);
}

// The window form as the live page container sees it.
class BackBufferView : public TxActiveView {
 public:
  // The live page paints into this bitmap, so the test reads the rendered result straight from its
  // pixels.
  gfx::Bitmap& BackBuffer() override { return back; }
  int ClientWidth() override { return back.width(); }
  int ClientHeight() override { return back.height(); }
  ui::Form* Form() override { return form; }
  gfx::Bitmap back{240, 100, 0};
  ui::Form* form = nullptr;
};

TEST_F(Captions, OnALivePageItPaintsAndRepaintsItsHighlight) {
  TxPageHelper pages;
  // Registers the page kind for the length of this test so that the caption's PageID 1 refers to
  // an existing page.
  KindRegistration page_kind{pages, TxPage::Class()};
  ui::Application app(std::make_unique<ui::HeadlessBackend>());
  ui::Form form;
  BackBufferView view;
  view.form = &form;
  {
    test::ProjectBuilder b;
    test::AddKindRows(b, pages, {NamedRow{{"ID", 1}}});
    test::AddKindRows(b, caption_kind->Helper(),
                      {CaptionRow(3, {{"PageID", 1},
                                      {"FontSize", 28},
                                      {"FontColour", 0x0000FF},
                                      {"HighlightColour", 0xFF0000},
                                      {"Highlight", true}})});
    ASSERT_TRUE(test::OpenBuilt(db, b));
  }
  TxActive live(view);
  // Loading the page creates the caption and its control on the view's form, found below under the
  // name "Cap3".
  ASSERT_TRUE(live.LoadPage(1));
  auto* caption = dynamic_cast<TxCaption*>(live.FindItem(1, 3));
  ASSERT_NE(caption, nullptr);
  ASSERT_NE(caption->Control(), nullptr);
  EXPECT_EQ(form.findControl("Cap3"), caption->Control());
  live.InvalidateAll();
  // (2, 2) lies outside the caption's rectangle, so that pixel gives the page background, and ink
  // is anything that differs from it.
  const std::uint32_t page = view.back.pixel(2, 2);
  const gfx::Rect ink = test::InkBounds(view.back, page);
  ASSERT_FALSE(ink.empty());
  // The intersection equals ink only when ink lies wholly inside the caption's rectangle.
  EXPECT_TRUE(ink.intersect(gfx::Rect{20, 10, 220, 70}) == ink);
  auto has = [&](std::uint32_t pixel) {
    for (int y = ink.top; y < ink.bottom; ++y)
      for (int x = ink.left; x < ink.right; ++x)
        if (view.back.pixel(x, y) == pixel) return true;
    return false;
  };
  EXPECT_TRUE(has(0x00FF0000));
  // No explicit paint call follows, so the new colour can only reach the back buffer through the
  // container's repaint.
  caption->HighlightOn(true);  // repaints through the container into the back buffer
  EXPECT_TRUE(has(0x000000FF));
  EXPECT_FALSE(has(0x00FF0000));
}

}  // namespace
}  // namespace kv
