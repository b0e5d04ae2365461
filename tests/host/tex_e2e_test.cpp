// TeX end to end: the player shell opens a project whose pack 0 holds box
// fonts, the project's open loads them into the TeX font slots, and
// captions with alignment 3 and TeX objects draw through the typesetter
// onto the back buffer that the runtime form presents; the TeX objects'
// links answer the mouse and the TeX actions.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/action_codes.h"
#include "core/live_page.h"
#include "core/project.h"
#include "core/standard_window.h"
#include "core/tex_links.h"
#include "core/visible_object.h"
#include "host/player_shell.h"
#include "kinds/logic/assignment.h"
#include "kinds/logic/variable.h"
#include "kinds/visual/caption.h"
#include "kinds/visual/list_box.h"
#include "kinds/visual/scroll_box.h"
#include "kinds/visual/shape.h"
#include "kinds/visual/system_font.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/headless/headless_backend.h"
#include "platform/ui/input.h"
#include "platform/ui/list_box.h"
#include "platform/ui/scroll_box.h"
#include "platform/ui/sdl/sdl_backend.h"
#include "real_window_run.h"
#include "stepped_shell.h"
#include "store/resource.h"
#include "stored_colours.h"
#include "support/bmp_maker.h"
#include "support/loader_fixture.h"
#include "support/pack_builder.h"
#include "support/project_fixture.h"
#include "support/tex_font_builder.h"
#include "tex/tex_font.h"
#include "tex/tex_object.h"

namespace kv::test {
namespace {

constexpr std::int32_t kTexPage = 11;
constexpr std::int32_t kTexVersion = 2;
constexpr std::int32_t kRegularStrip = 50;
constexpr std::int32_t kBoldStrip = 52;

// One page of TeX captions and TeX objects (with shapes as buttons), the
// fonts standing on a system font, played in the player shell.
class TexCaptions : public ::testing::Test {
 protected:
  void Caption(std::int32_t id, int left, int top, int width, int height, const std::string& text,
               NamedRow more = {}) {
    more["Text"] = text;
    more["Alignment"] = std::int32_t{3};
    Layered(kKindCaption, id, left, top, width, height, std::move(more));
  }
  // A TeX object on a white background.
  void Tex(std::int32_t id, int left, int top, int width, const std::string& text,
           NamedRow more = {}) {
    more["Text"] = text;
    if (!more.count("BackgroundColour")) more["BackgroundColour"] = std::int32_t{0x00FFFFFF};
    Layered(kKindTex, id, left, top, width, 5, std::move(more));
  }
  // A borderless shape that runs an action when clicked.
  void Button(std::int32_t id, int left, int top, ActionCode code, std::int32_t target,
              std::int32_t modifier = 0, std::int32_t detail = 0) {
    Layered(kKindShape, id, left, top, 30, 20,
            {{"Options", std::int32_t{0}},
             {"BorderVisible", false},
             {"InteriorVisible", true},
             {"InteriorColour", std::int32_t{0x00808080}},
             {"Style", std::int32_t{1}},
             {"ClickAction", std::int32_t{static_cast<std::uint8_t>(code)}},
             {"ClickID", target},
             {"ClickModifier", modifier},
             {"ClickDetail", detail}});
  }
  // A link image of a TeX object with its own pictures (resource rows in the
  // page's pack), or the standard image.
  void LinkImage(std::int32_t id, std::int32_t owner, const std::string& name,
                 std::int32_t main_file, std::int32_t highlight_file, RxActionRef click = {}) {
    tex_images.push_back({{"ID", id},
                          {"OwnerID", owner},
                          {"Name", name},
                          {"UseStandardImage", main_file <= 0},
                          {"MainFileID", main_file},
                          {"HighlightFileID", highlight_file},
                          {"ClickAction", click.Action},
                          {"ClickID", click.ID},
                          {"ClickModifier", click.Modifier},
                          {"ClickDetail", click.Detail}});
  }
  void Picture(std::int32_t id, const gfx::Bitmap& bitmap) { pictures.push_back({id, bitmap}); }
  // Assignment id sets the text of TeX object target to a page variable's text.
  void TextAssignment(std::int32_t id, std::int32_t target, const std::string& text) {
    const std::int32_t variable = 70 + id;
    variables.push_back({{"ID", variable},
                         {"Name", "Text " + std::to_string(id)},
                         {"Scope", std::int32_t{0}},
                         {"OwnerID", kTexPage},
                         {"Type", std::int32_t{2}},
                         {"Default", variable}});
    variable_texts.push_back({{"ID", variable}, {"OwnerID", variable}, {"Value", text}});
    assignments.push_back({{"ID", id},
                           {"Name", "Assignment " + std::to_string(id)},
                           {"Scope", std::int32_t{0}},
                           {"OwnerID", kTexPage},
                           {"Type", std::int32_t{2}},
                           {"SourceType", std::int32_t{1}},
                           {"SourceID", variable},
                           {"TargetType", std::int32_t{3}},
                           {"TargetID", target}});
  }

  // Writes the project (one window of 400 by 300, one page of captions, a
  // system font, the regular and bold TeX fonts standing on it) and plays
  // it, running one step per idle turn.
  void Play(std::vector<SteppedShell::Step> steps) {
    const std::string path = Write();
    ASSERT_FALSE(path.empty());
    run.Play(path, folder.Path(), std::move(steps));
  }

  // The kinds register only while the tables are written: the player
  // shell registers its own.
  std::string Write() {
    const std::unique_ptr<CaptionKind> caption_kind = RegisterCaptionKind();
    const std::unique_ptr<ShapeKind> shape_kind = RegisterShapeKind();
    const std::unique_ptr<TexObjectKind> tex_kind = RegisterTexObjectKind();
    const std::unique_ptr<VariableKind> variable_kind = RegisterVariableKind();
    const std::unique_ptr<AssignmentKind> assignment_kind = RegisterAssignmentKind();
    const std::unique_ptr<SystemFontKind> system_kind = RegisterSystemFontKind();
    // The real scroll-box kind, unless a test stands one in.
    const std::unique_ptr<ListBoxKind> list_kind = RegisterListBoxKind();
    const std::unique_ptr<ScrollBoxKind> scroll_kind =
        KindRegistry::Instance().HelperOf(kKindScrollBox) == nullptr ? RegisterScrollBoxKind()
                                                                     : nullptr;
    const std::unique_ptr<TexFontKind> font_kind = RegisterTexFontKind();
    TxResourceHelper resource_loader;
    ProjectRows rows;
    rows.project["Version"] = kTexVersion;
    NamedRow page{{"Colour", kPaper}, {"FirstLayerType", std::int32_t{0}}};
    std::map<KindCode, std::vector<NamedRow>> tables;
    for (std::size_t i = 0; i < layers.size(); ++i) {
      NamedRow row = layers[i].second;
      const auto link = [&](std::size_t at, const char* type, const char* id) {
        row[type] = std::int32_t{layers[at].first};
        row[id] = layers[at].second.at("ID");
      };
      row["NextLayerType"] = std::int32_t{0};
      row["LastLayerType"] = std::int32_t{0};
      if (i > 0) link(i - 1, "NextLayerType", "NextLayerID");
      if (i + 1 < layers.size()) link(i + 1, "LastLayerType", "LastLayerID");
      tables[layers[i].first].push_back(std::move(row));
    }
    if (!layers.empty()) {
      page["FirstLayerType"] = std::int32_t{layers.back().first};
      page["FirstLayerID"] = layers.back().second.at("ID");
    }
    page["History"] = true;
    rows.Page(kTexPage, 1, "TeX", page);
    rows.Window(1, kTexPage, {{"Width", std::int32_t{406}}, {"Height", std::int32_t{327}}});
    ProjectBuilder builder = rows.Builder();
    builder.ContentVersion(kTexVersion);
    AddKindRows(builder, caption_kind->Helper(), tables[kKindCaption]);
    AddKindRows(builder, shape_kind->Helper(), tables[kKindShape]);
    AddKindRows(builder, tex_kind->Helper(), tables[kKindTex]);
    AddRows(builder, TxTex::kImageTable, tex_kind->Helper().ImageFields(), tex_images);
    AddKindRows(builder, variable_kind->Helper(), variables);
    AddRows(builder, TxVariable::kTextTable, variable_kind->Helper().TextFields(), variable_texts);
    AddKindRows(builder, assignment_kind->Helper(), assignments);
    AddKindRows(builder, list_kind->Helper(), list_boxes);
    if (TxHelper* boxes = KindRegistry::Instance().HelperOf(kKindScrollBox))
      AddKindRows(builder, *boxes, scroll_boxes);
    AddKindRows(builder, system_kind->Helper(),
                {{{"ID", std::int32_t{1}}, {"Name", "Sans"}, {"FontName", "Arial"}}});
    AddKindRows(builder, font_kind->Helper(),
                {{{"ID", std::int32_t{1}},
                  {"Name", "Regular"},
                  {"FontType", std::int32_t{0}},
                  {"FileID", kRegularStrip},
                  {"SysFontID", std::int32_t{1}}},
                 {{"ID", std::int32_t{2}},
                  {"Name", "Bold"},
                  {"FontType", std::int32_t{2}},
                  {"FileID", kBoldStrip},
                  {"SysFontID", std::int32_t{1}}}});
    std::vector<NamedRow> resources;
    for (std::int32_t id : {kRegularStrip, kBoldStrip})
      resources.push_back({{"ID", id}, {"Name", "Strip"}, {"FileType", std::int32_t{9}}});
    for (const auto& [id, bitmap] : pictures)
      resources.push_back({{"ID", id},
                           {"Name", "Picture"},
                           {"FileType", std::int32_t{1}},
                           {"Path", "bmp\\" + std::to_string(id) + ".bmp"}});
    std::stable_sort(resources.begin(), resources.end(), [](const NamedRow& a, const NamedRow& b) {
      return a.at("ID").AsInt() < b.at("ID").AsInt();
    });
    AddRows(builder, TxResourceHelper::kTable, resource_loader.Fields(), resources);
    const std::vector<std::uint8_t> bytes = builder.Build();
    const std::string path = folder.Path() + "tex.kvq";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (bytes.empty() || f == nullptr) return {};
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0 || !written) return {};
    BoxFont regular, bold;
    bold.ink = 0x00FF0000;
    PackBuilder fonts;
    fonts.Version(kTexVersion);
    if (with_fonts) {
      fonts.AddFile("50.kfb", regular.StripBmp()).AddFile("50.kfm", regular.Metrics());
      fonts.AddFile("52.kfb", bold.StripBmp()).AddFile("52.kfm", bold.Metrics());
    }
    PackBuilder page_pack;
    page_pack.Version(kTexVersion);
    for (const auto& [id, bitmap] : pictures)
      page_pack.AddFile(std::to_string(id) + ".bmp", makeBmp(bitmap));
    if (fonts.WriteTo(folder.Path(), "0.kvp").empty() ||
        page_pack.WriteTo(folder.Path(), "11.kvp").empty())
      return {};
    return path;
  }

  TStandardWindow& Window() {
    TxProject* p = Project();
    return *dynamic_cast<TStandardWindow*>(p->Windows().Get(0).Window->Form());
  }
  ui::Form& Form() { return Window().PlatformForm(); }
  TxTex* TexObject(std::int32_t id) {
    return dynamic_cast<TxTex*>(Window().Active()->FindItem(kKindTex, id));
  }
  // The names of the form's TeX link labels that take input.
  std::vector<std::string> LinkLabels() {
    std::vector<std::string> names;
    for (const ui::Control* c : Form().children())
      if (c->visible() && c->name().rfind("Tic", 0) == 0) names.push_back(c->name());
    return names;
  }

  std::uint32_t Pixel(int x, int y) {
    TxProject* p = Project();
    auto* w = dynamic_cast<TStandardWindow*>(p->Windows().Get(0).Window->Form());
    return w->PlatformForm().surface().pixel(x, y);
  }
  std::vector<std::string> Lines(const std::string& prefix) const { return run.Lines(prefix); }

  void Layered(KindCode kind, std::int32_t id, int left, int top, int width, int height,
               NamedRow more) {
    more["ID"] = id;
    more["Name"] = "Object " + std::to_string(id);
    more["PageID"] = kTexPage;
    more["Left"] = left;
    more["Top"] = top;
    more["Width"] = width;
    more["Height"] = height;
    layers.push_back({kind, std::move(more)});
  }

  ScratchFolder folder;
  // Bottom first; the rows of each table must come in ascending ID order.
  std::vector<std::pair<KindCode, NamedRow>> layers;
  std::vector<NamedRow> tex_images, variables, variable_texts, assignments, scroll_boxes,
      list_boxes;
  std::vector<std::pair<std::int32_t, gfx::Bitmap>> pictures;
  // Four captions without their fonts: a caption's parse shows "Missing
  // font" (each parse its own box, or only the first of the run).
  void MissingFontCaptions() {
    with_fonts = false;
    layers.clear();
    for (std::int32_t id = 1; id <= 4; ++id) Caption(id, 20, 30 * id, 200, 20, "ab");
  }

  bool with_fonts = true;
  SteppedShell run;
};

TEST_F(TexCaptions, WordsAreDrawnFromTheFontsOfPackZeroOnTheCaptionsBackground) {
  // The bold font's ink is red; its style lasts to the end of the text.
  Caption(1, 20, 30, 200, 60, "ab \\bf cd");
  Play({[&] {
    EXPECT_EQ(Pixel(20, 30), 0x00000000u);  // a
    EXPECT_EQ(Pixel(25, 30), 0x00FFFFFFu);  // the strip's white beside its ink
    EXPECT_EQ(Pixel(26, 39), 0x00000000u);  // b, down to the row above 8 + 2
    EXPECT_EQ(Pixel(26, 40), Rgb(kPaper));
    EXPECT_EQ(Pixel(32, 30), Rgb(kPaper));  // the space between the words
    EXPECT_EQ(Pixel(38, 30), 0x00FF0000u);  // c, bold, after a space of 6
    EXPECT_EQ(Pixel(60, 30), Rgb(kPaper));  // past the last word
    EXPECT_EQ(Pixel(19, 30), Rgb(kPaper));
  }});
  EXPECT_TRUE(Lines("box ").empty()) << run.trace.str();
  EXPECT_TRUE(Lines("error ").empty()) << run.trace.str();
}

TEST_F(TexCaptions, LinesWrapAtTheCaptionsWidthAndTheBottomCutsThem) {
  // 12 letters of 6 in 40 pixels: "aaaa" (24) and "bbbb" do not share a line.
  Caption(1, 20, 30, 40, 15, "aaaa bbbb cccc");
  Play({[&] {
    EXPECT_EQ(Pixel(20, 30), 0x00000000u);
    EXPECT_EQ(Pixel(50, 30), Rgb(kPaper));  // nothing beside aaaa
    EXPECT_EQ(Pixel(20, 41), 0x00000000u);  // bbbb starts 11 rows lower
    EXPECT_EQ(Pixel(20, 45), Rgb(kPaper));  // cut at the caption's bottom
  }});
}

TEST_F(TexCaptions, WithoutTheirFontsCaptionsSayMissingFontOnceAndDrawNothing) {
  with_fonts = false;
  Caption(1, 20, 30, 200, 60, "ab");
  // Each repaint typesets the caption again.
  const SteppedShell::Step repaint = [&] {
    Window().Active()->InvalidateAll();
    run.Wait(100);
  };
  Play({repaint, repaint, repaint, [&] { EXPECT_EQ(Pixel(20, 30), Rgb(kPaper)); }});
  // The open says which metrics entries it could not load; the first paint
  // says the regular font is missing, and no later one says it again.
  const std::vector<std::string> boxes = Lines("box ");
  ASSERT_EQ(boxes.size(), 3u) << run.trace.str();
  EXPECT_EQ(boxes[0].rfind("box \"Problem opening file\"", 0), 0u);
  EXPECT_NE(boxes[0].find("50.kfm"), std::string::npos);
  EXPECT_NE(boxes[1].find("52.kfm"), std::string::npos);
  EXPECT_EQ(boxes[2], "box \"Missing font\" \"Can't load regular font\"");
}

// The open's boxes are answered; then "Missing font" comes up while the page
// paints, and the user ends the run while it is up: by a stop request, or
// by closing the window from the desktop. The box goes, no box comes up any
// more, and the project closes without the paint under the box ever
// reaching a freed page (the sanitizers watch). A box that did come after
// the end (the next caption's) would be held up past the project's close
// timer and then answered, which is how the paint under it met its freed
// page.
TEST_F(TexCaptions, EndingTheRunWhileAMissingFontBoxIsUpOverAPaintClosesItSafely) {
  const struct {
    const char* what;
    std::function<void(SteppedShell&)> end;
    bool run_ends_at_once;
  } cases[] = {
      {"stop request", [](SteppedShell& r) { r.shell->Interrupt(); }, true},
      {"window closed", [](SteppedShell& r) { r.headless->requestClose(r.Form()); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MissingFontCaptions();
    run.trace.str("");
    run.hold_boxes = true;
    run.all_steps = false;
    bool ended = false, waited = false;
    int steps_after_end = 0;
    std::size_t trace_at_end = 0;
    const SteppedShell::Step step = [&] {
      if (ended) ++steps_after_end;
      ui::Form* box = run.Box();
      if (box == nullptr) {
        run.Wait(10);
      } else if (ended && !waited) {
        // A box up after the end: the close timer's time passes under it.
        waited = true;
        run.Wait(100);
      } else if (!ended && box->caption() == "Missing font") {
        ended = true;
        c.end(run);
        trace_at_end = run.trace.str().size();
      } else {
        EXPECT_TRUE(run.headless->clickControl(*box, "OK"));
        run.Wait(1);
      }
    };
    Play(std::vector<SteppedShell::Step>(200, step));
    ASSERT_TRUE(ended) << run.trace.str();
    const std::string after = run.trace.str().substr(trace_at_end);
    EXPECT_EQ(after.find("box "), std::string::npos) << after;
    EXPECT_NE(after.find("window close 1\n"), std::string::npos) << after;
    EXPECT_NE(after.find("return 0\n"), std::string::npos) << after;
    if (c.run_ends_at_once) {
      EXPECT_EQ(steps_after_end, 0);
    }
    EXPECT_LT(run.steps_run, 200u);
  }
}

// The same in a real window (run by CTest's host_sdl_visual under a virtual
// X server): the boxes are real dialogs, answered with the Enter key.
TEST_F(TexCaptions, InARealWindowEndingTheRunWhileAMissingFontBoxIsUpClosesItSafely) {
  if (std::getenv("KVPLAY_SDL_SMOKE") == nullptr || std::getenv("DISPLAY") == nullptr)
    GTEST_SKIP() << "needs a display: set KVPLAY_SDL_SMOKE and DISPLAY";
  const struct {
    const char* what;
    std::function<void(RealWindowRun&, ui::SdlBackend&)> end;
  } cases[] = {
      {"stop request", [](RealWindowRun& r, ui::SdlBackend&) { r.Shell()->Interrupt(); }},
      {"window closed",
       [this](RealWindowRun&, ui::SdlBackend& sdl) { sdl.injectCloseRequest(Form()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MissingFontCaptions();
    const std::string path = Write();
    ASSERT_FALSE(path.empty());
    RealWindowRun real;
    std::uint64_t last_box = 0;
    int ticks_with_this_box = 0;
    bool ended = false;
    int ticks_with_box_after_end = 0;
    std::size_t trace_at_end = 0;
    real.SetBoxTick([&](ui::Form& box, ui::SdlBackend& sdl) {
      if (ended) {
        // A box up after the end: the close timer's time passes under it,
        // then it is answered.
        if (++ticks_with_box_after_end > 2) sdl.injectKey(box, ui::key::kEnter);
        return;
      }
      // A box already answered is given its answer again only when it is
      // still up a second later (a window that had not yet taken the key).
      if (box.serial() == last_box && ++ticks_with_this_box % 10 != 0) return;
      if (box.serial() != last_box) ticks_with_this_box = 0;
      last_box = box.serial();
      if (box.caption() == "Missing font") {
        ended = true;
        c.end(real, sdl);
        trace_at_end = real.Trace().size();
        return;
      }
      sdl.injectKey(box, ui::key::kEnter);
    });
    real.Play(path, folder.Path(), kTexPage,
              [](TStandardWindow&, ui::SdlBackend&) { return true; });
    ASSERT_TRUE(ended) << real.Trace();
    const std::string after = real.Trace().substr(trace_at_end);
    EXPECT_EQ(after.find("box "), std::string::npos) << after;
    EXPECT_NE(after.find("window close 1\n"), std::string::npos) << after;
    EXPECT_EQ(ticks_with_box_after_end, 0);
  }
}

TEST_F(TexCaptions, ACaptionLargerThanAnyPictureIsATeXError) {
  Caption(1, 0, 0, 20000, 20, "ab");
  Caption(2, 20, 100, 100, 20, "cd");
  Play({[&] { EXPECT_EQ(Pixel(20, 100), 0x00000000u); }});
  EXPECT_FALSE(Lines("error \"TeX error\"").empty()) << run.trace.str();
}

// TeX objects: a link "go" before its image (10 by 8, green; its highlight
// picture yellow) in an object at (20, 100), 200 wide, on white. The words
// lie on a line of ascent 8; the image after "go " at x 18; the picture is
// one line and a paragraph high (11 + 14 + 10 = 35 rows).
constexpr std::uint32_t kYellow = 0x00FFFF00;
constexpr std::uint32_t kLinkBlue = 0x000000FF;  // stored 0xFF0000, the default link colour
constexpr std::uint32_t kLitRed = 0x00FF0000;    // stored 0x0000FF, the default highlight
constexpr std::int32_t kMainPicture = 60;
constexpr std::int32_t kLitPicture = 61;
// "Clear page history" changes nothing on the page; its trace line shows
// that an action ran.
constexpr RxActionRef kMark{38, 7, 0, 0};

class TexObjects : public TexCaptions {
 protected:
  void LinkedText(const std::string& text, RxActionRef click = kMark, NamedRow more = {}) {
    Picture(kMainPicture, gfx::Bitmap(10, 8, Rgb(kGreen)));
    Picture(kLitPicture, gfx::Bitmap(10, 8, kYellow));
    Tex(21, 20, 100, 200, text, std::move(more));
    LinkImage(1, 21, "pic", kMainPicture, kLitPicture, click);
    Button(31, 300, 20, ActionCode::kSetTexHighlight, 21, 0);
    Button(32, 340, 20, ActionCode::kClearTexHighlights, 21);
  }
};

TEST_F(TexObjects, TheTextIsTypesetIntoAPictureWithItsLinkTintedAndLabelled) {
  LinkedText("\\link go \\image{pic} after");
  Play({[&] {
    EXPECT_EQ(Pixel(20, 100), kLinkBlue);    // g, in the link colour
    EXPECT_EQ(Pixel(25, 100), 0x00FFFFFFu);  // white stays white
    EXPECT_EQ(Pixel(38, 100), Rgb(kGreen));  // the image
    EXPECT_EQ(Pixel(54, 100), 0x00000000u);  // "after" is no link
    EXPECT_EQ(Pixel(20, 134), 0x00FFFFFFu);  // the picture's last row
    EXPECT_EQ(Pixel(20, 135), Rgb(kPaper));
    EXPECT_EQ(Pixel(220, 110), Rgb(kPaper));  // as wide as the object
    EXPECT_EQ(TexObject(21)->GetState().Height, 35);
    // One label over the link's text and its image.
    ASSERT_EQ(LinkLabels(), std::vector<std::string>{"Tic21_1"});
    const ui::Control* label = Form().findControl("Tic21_1");
    EXPECT_EQ(label->bounds(), (ui::Rect{20, 100, 28, 8}));
    EXPECT_EQ(label->tag(), 1);
    EXPECT_NE(Form().findControl("TeX21"), nullptr);
    const auto* loader = dynamic_cast<TxTexHelper*>(TxHelper::HelperOfKind(kKindTex));
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->LinkImageName(21, 0), "pic");
    EXPECT_EQ(loader->LinkImageName(21, 1), "");
  }});
  EXPECT_TRUE(Lines("error ").empty()) << run.trace.str();
}

TEST_F(TexObjects, PointingAtALinkHighlightsItAndLeavingPutsItOut) {
  LinkedText("\\link go \\image{pic} after");
  int plain_cursor = 0;
  Play({[&] {
          plain_cursor = run.headless->shownCursor();
          run.headless->move(Form(), 30, 104);
        },
        [&] {
          EXPECT_EQ(Pixel(20, 100), kLitRed);  // the text in the highlight colour
          EXPECT_EQ(Pixel(38, 100), kYellow);  // the highlight picture
          EXPECT_NE(run.headless->shownCursor(), plain_cursor);
          EXPECT_EQ(TexObject(21)->HoveredLink(), 0);
          // An action's repaint (of the whole page) keeps it.
          run.headless->clickControl(Form(), "Shc32");
          run.headless->move(Form(), 30, 104);
          run.headless->waitFor(10);
        },
        [&] {
          EXPECT_EQ(Pixel(20, 100), kLitRed);
          run.headless->move(Form(), 300, 250);
        },
        [&] {
          EXPECT_EQ(Pixel(20, 100), kLinkBlue);
          EXPECT_EQ(Pixel(38, 100), Rgb(kGreen));
          EXPECT_EQ(TexObject(21)->HoveredLink(), -1);
          run.headless->move(Form(), 30, 104);
        },
        [&] {
          ASSERT_EQ(TexObject(21)->HoveredLink(), 0);
          // The window losing the focus puts the hovered link out at once.
          ui::Application::instance()->activate(nullptr);
          EXPECT_EQ(Pixel(20, 100), kLinkBlue);
          EXPECT_EQ(Pixel(38, 100), Rgb(kGreen));
          EXPECT_EQ(TexObject(21)->HoveredLink(), -1);
        }});
}

TEST_F(TexObjects, SetTexHighlightFixesALinkUntilClearTexHighlights) {
  // Two links: "go" before the first image, "up" before the second.
  LinkedText("\\link go \\image{pic} \\link up \\image{pic}");
  Play({[&] {
          EXPECT_EQ(LinkLabels(), (std::vector<std::string>{"Tic21_1", "Tic21_2"}));
          run.headless->clickControl(Form(), "Shc31");  // link 0
          run.headless->waitFor(10);
        },
        [&] {
          // Fixed: it stays lit through the repaint and mouse moves over it.
          EXPECT_EQ(Pixel(20, 100), kLitRed);
          EXPECT_TRUE(TexObject(21)->IsLinkFixed(1));
          run.headless->move(Form(), 30, 104);
          run.headless->move(Form(), 300, 250);
        },
        [&] {
          // Left by the pointer, the fixed link is still the hovered one,
          // so clearing spares it.
          EXPECT_EQ(Pixel(20, 100), kLitRed);
          EXPECT_EQ(TexObject(21)->HoveredLink(), 0);
          run.headless->clickControl(Form(), "Shc32");
          run.headless->waitFor(10);
        },
        [&] {
          EXPECT_EQ(Pixel(20, 100), kLitRed);
          EXPECT_TRUE(TexObject(21)->IsLinkFixed(1));
          // Point at the second link: it becomes the hovered one; then clear.
          run.headless->move(Form(), 60, 104);
        },
        [&] {
          EXPECT_EQ(TexObject(21)->HoveredLink(), 1);
          EXPECT_EQ(Pixel(54, 100), kLitRed);
          EXPECT_TRUE(Window().Event()->RunAction(
              RxActionRef{static_cast<std::int32_t>(ActionCode::kClearTexHighlights), 21, 0, 0}));
          run.headless->waitFor(10);
        },
        [&] {
          EXPECT_EQ(Pixel(20, 100), kLinkBlue);
          EXPECT_EQ(Pixel(54, 100), kLitRed);
          EXPECT_FALSE(TexObject(21)->IsLinkFixed(1));
          // An index without a link does nothing and still succeeds.
          EXPECT_TRUE(Window().Event()->RunAction(
              RxActionRef{static_cast<std::int32_t>(ActionCode::kSetTexHighlight), 21, 0, 5}));
        }});
  EXPECT_TRUE(Lines("error ").empty()) << run.trace.str();
}

TEST_F(TexObjects, AClickRunsTheLinksActionAndFixOnClickFixesIt) {
  LinkedText("\\link go \\image{pic}", kMark, {{"FixOnClick", true}});
  Play({[&] {
          EXPECT_TRUE(run.headless->clickControl(Form(), "Tic21_1"));
          run.headless->waitFor(10);
        },
        [&] {
          EXPECT_TRUE(TexObject(21)->IsLinkFixed(1));
          EXPECT_EQ(Pixel(20, 100), kLitRed);
          // A fixed link runs nothing, nor does the object's own label.
          EXPECT_TRUE(run.headless->clickControl(Form(), "Tic21_1"));
          EXPECT_TRUE(run.headless->clickControl(Form(), "TeX21"));
          run.headless->waitFor(10);
        }});
  // The start action, the link's action, then nothing twice.
  EXPECT_EQ(Lines("action ").size(), 4u) << run.trace.str();
  EXPECT_EQ(Lines("action 38 ").size(), 1u) << run.trace.str();
}

// Mended: a link whose action sets its own object's text renders the
// object again from inside the label's click; the old labels go only after
// the click has returned, and nothing touches them meanwhile.
TEST_F(TexObjects, ALinkThatSetsItsOwnObjectsTextRendersItAgainSafely) {
  LinkedText("\\link go \\image{pic}",
             RxActionRef{static_cast<std::int32_t>(ActionCode::kSetTexObjectText), 21, 1, 0});
  TextAssignment(1, 21, "\\link again and \\image{pic}");
  Play({[&] { run.headless->move(Form(), 30, 104); },
        [&] {
          EXPECT_TRUE(run.headless->clickControl(Form(), "Tic21_1"));
          run.headless->waitFor(10);
        },
        [&] {
          // The new render numbers its link on.
          EXPECT_EQ(LinkLabels(), std::vector<std::string>{"Tic21_2"});
          EXPECT_EQ(TexObject(21)->CurrentText(), "\\link again and \\image{pic}");
          EXPECT_EQ(Pixel(20, 100), kLinkBlue);
          run.headless->move(Form(), 300, 250);
          run.headless->move(Form(), 30, 104);
        },
        [&] { EXPECT_EQ(Pixel(20, 100), kLitRed); }});
  EXPECT_TRUE(Lines("error ").empty()) << run.trace.str();
}

TEST_F(TexObjects, AHiddenObjectsLinksTakeNoInput) {
  LinkedText("\\link go \\image{pic}", kMark, {{"Visible", false}});
  Play({[&] {
          EXPECT_EQ(Pixel(20, 100), Rgb(kPaper));
          run.headless->move(Form(), 30, 104);
          EXPECT_TRUE(run.headless->clickControl(Form(), "Tic21_1"));
          run.headless->waitFor(10);
        },
        [&] { EXPECT_EQ(TexObject(21)->HoveredLink(), -1); }});
  EXPECT_TRUE(Lines("action 38 ").empty()) << run.trace.str();
}

TEST_F(TexObjects, APictureLargerThanAnyBitmapIsATeXError) {
  Tex(21, 0, 0, 20000, "wide");
  Tex(22, 20, 100, 100, "ab");
  Play({[&] {
    EXPECT_EQ(TexObject(21)->GetState().Height, 0);
    EXPECT_EQ(Pixel(20, 100), 0x00000000u);
  }});
  EXPECT_FALSE(Lines("error \"TeX error\"").empty()) << run.trace.str();
}

TEST_F(TexObjects, AFormulaIsSetInTheObjectsPicture) {
  // Display math in the regular font, glued to the word before it: its
  // letter sits one pixel into the box.
  Tex(21, 20, 100, 200, "a\\[b\\]");
  Play({[&] {
    EXPECT_EQ(Pixel(20, 100), 0x00000000u);  // a
    EXPECT_EQ(Pixel(26, 100), 0x00FFFFFFu);
    EXPECT_EQ(Pixel(27, 100), 0x00000000u);  // b
  }});
}

// A stand-in scroll box (kind 23): a panel that keeps what its hosted TeX
// objects hand it.
class HostBox : public TxWindowedObject, public TxTexHost {
 public:
  explicit HostBox(std::int32_t id) : TxWindowedObject(id) {}
  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id) {
    return CreateEntityByID<HostBox>(owner, id);
  }
  void SetupControl() override {
    ui::Form* form = Host() != nullptr ? Host()->CurrentForm() : nullptr;
    if (form == nullptr) return;
    SetControl(std::make_unique<ui::Panel>(*form));
    ApplyToControl();
    Control()->setName("Sbx" + std::to_string(ID()));
  }
  bool HostVisible() override { return GetValue(TxVisibleObjectHelper::kVisibleField).AsBool(); }
  void RegisterTex(std::int32_t tex_id) override { registered.push_back(tex_id); }
  void ShowTexPicture(std::int32_t left, std::int32_t top, const gfx::Bitmap& picture) override {
    shown_at = {left, top};
    shown = picture;
  }
  ui::Control* TexImageControl() override { return Control(); }
  ui::Container* LabelParent() override { return Control(); }
  void ScrollIntoView(const ui::Control& label) override { scrolled_to = label.name(); }

  std::vector<std::int32_t> registered;
  gfx::Point shown_at;
  gfx::Bitmap shown;
  std::string scrolled_to;

 protected:
  void SetUpKind() override {
    SetKind(kKindScrollBox, TableTagOfKind(kKindScrollBox));
    AllocBuffers();
  }
};

TEST_F(TexObjects, AHostedObjectShowsItsPictureAndLinksInItsScrollBox) {
  StubWindowedHelper box_loader(kKindScrollBox, "data15");
  KindRegistration box_kind(box_loader, KindClass{&HostBox::CreateByID, nullptr});
  ASSERT_TRUE(box_kind.ok());
  LinkedText("\\link go \\image{pic}", kMark, {{"Target", std::int32_t{23}}});
  Tex(22, 5, 6, 100, "later", {{"Target", std::int32_t{24}}});
  scroll_boxes = {
      {{"ID", std::int32_t{23}},
       {"Name", "Box"},
       {"PageID", kTexPage},
       {"Left", 10},
       {"Top", 150},
       {"Width", 100},
       {"Height", 50},
       {"Visible", true}},
      {{"ID", std::int32_t{24}}, {"Name", "Hidden box"}, {"PageID", kTexPage}, {"Visible", false}}};
  Play({[&] {
    auto* box = dynamic_cast<HostBox*>(Window().Active()->FindItem(kKindScrollBox, 23));
    auto* hidden = dynamic_cast<HostBox*>(Window().Active()->FindItem(kKindScrollBox, 24));
    ASSERT_TRUE(box && hidden);
    // The window does not paint it; its box shows its picture.
    EXPECT_EQ(Pixel(20, 100), Rgb(kPaper));
    EXPECT_EQ(box->shown_at, (gfx::Point{20, 100}));
    ASSERT_EQ(box->shown.height(), 35);
    EXPECT_EQ(box->shown.pixel(0, 0), kLinkBlue);
    // Its link labels are the box's children, placed in it.
    const ui::Control* label = box->Control()->findControl("Tic21_1");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->bounds(), (ui::Rect{20, 100, 28, 8}));
    // "Set TeX highlight" draws into the box's picture and scrolls to the link.
    Window().Event()->RunAction(
        RxActionRef{static_cast<std::int32_t>(ActionCode::kSetTexHighlight), 21, 0, 0});
    EXPECT_EQ(box->shown.pixel(0, 0), kLitRed);
    EXPECT_EQ(box->scrolled_to, "Tic21_1");
    // The hidden box holds its object until it is shown.
    EXPECT_EQ(hidden->registered, std::vector<std::int32_t>{22});
    EXPECT_FALSE(TexObject(22)->Rendered());
    // A box that frees its children first has the object forget them.
    Window().Active()->ReleaseScrollTex(*box->Control());
    EXPECT_EQ(box->Control()->findControl("Tic21_1"), nullptr);
    EXPECT_EQ(TexObject(21)->RenderRecords().Get(0).Label, nullptr);
  }});
}

TEST_F(TexObjects, AHiddenScrollBoxRendersItsObjectsWhenFirstShownAndScrollsBackToTop) {
  Tex(21, 0, 0, 200, "ab", {{"Target", std::int32_t{24}}});
  Tex(22, 0, 40, 200, "cd", {{"Target", std::int32_t{24}}});
  // The default background (the window's system colour) and no colour row.
  scroll_boxes = {{{"ID", std::int32_t{24}},
                   {"Name", "Hidden box"},
                   {"PageID", kTexPage},
                   {"Left", 10},
                   {"Top", 150},
                   {"Width", 60},
                   {"Height", 40},
                   {"Visible", false}}};
  const auto run = [&](ActionCode code) {
    Window().Event()->RunAction(
        RxActionRef{static_cast<std::int32_t>(code), 24, 0, std::int32_t{kKindScrollBox}});
  };
  Play({[&] {
    auto* box = dynamic_cast<TxScroll*>(Window().Active()->FindItem(kKindScrollBox, 24));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Box()->background(), 0x00FFFFFFu);
    EXPECT_EQ(box->Registered(), (std::vector<std::int32_t>{21, 22}));
    EXPECT_FALSE(TexObject(21)->Rendered());
    run(ActionCode::kShowObject);
    EXPECT_TRUE(TexObject(21)->Rendered());
    EXPECT_TRUE(TexObject(22)->Rendered());
    EXPECT_TRUE(box->Registered().empty());
    EXPECT_TRUE(box->Box()->visible());
    // The image shows the last object's picture where it is placed.
    EXPECT_EQ(box->Image()->top(), 40);
    EXPECT_EQ(box->Image()->width(), 200);
    box->Box()->scrollTo(100, 100);
    EXPECT_GT(box->Box()->scrollOffset().x, 0);
    run(ActionCode::kSetScrollboxToTop);
    EXPECT_EQ(box->Box()->scrollOffset(), (gfx::Point{0, 0}));
    // "Set scrollbox to top" on a box that is not on the page still succeeds.
    EXPECT_TRUE(Window().Event()->RunAction(
        RxActionRef{static_cast<std::int32_t>(ActionCode::kSetScrollboxToTop), 99, 0, 0}));
  }});
}

TEST_F(TexObjects, AScrollBoxTakesTheMouseButNoClick) {
  scroll_boxes = {{{"ID", std::int32_t{24}},
                   {"Name", "Box"},
                   {"PageID", kTexPage},
                   {"Left", 10},
                   {"Top", 150},
                   {"Width", 60},
                   {"Height", 40},
                   {"Visible", true},
                   {"ClickAction", kMark.Action},
                   {"ClickID", kMark.ID}}};
  Play({[&] {
          auto* box = dynamic_cast<TxScroll*>(Window().Active()->FindItem(kKindScrollBox, 24));
          ASSERT_NE(box, nullptr);
          // The box and its image have the window's mouse handlers, no click.
          for (const ui::Control* control :
               {static_cast<ui::Control*>(box->Box()), static_cast<ui::Control*>(box->Image())}) {
            SCOPED_TRACE(control->name());
            EXPECT_TRUE(control->onMouseDown && control->onMouseMove && control->onMouseUp);
            EXPECT_FALSE(control->onClick);
          }
          EXPECT_TRUE(run.headless->clickControl(Form(), "Sbx24"));
          run.headless->waitFor(10);
        },
        [] {}});
  // Its click action never runs.
  EXPECT_TRUE(Lines("action 38 ").empty()) << run.trace.str();
}

// A seek being caught up runs these actions with the open clip's status
// list: each first records the prior state of its object with the time.
TEST_F(TexObjects, TexAndScrollBoxActionsOfASeekRecordTheirObjectsPriorState) {
  LinkedText("\\link go \\image{pic}");
  scroll_boxes = {
      {{"ID", std::int32_t{24}}, {"Name", "Box"}, {"PageID", kTexPage}, {"Visible", true}}};
  const struct {
    ActionCode code;
    std::int32_t id;
    KindCode kind;
  } cases[] = {{ActionCode::kSetTexHighlight, 21, kKindTex},
               {ActionCode::kClearTexHighlights, 21, kKindTex},
               {ActionCode::kSetScrollboxToTop, 24, kKindScrollBox}};
  Play({[&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(static_cast<int>(c.code));
      LxMultimediaStatus list;
      EXPECT_TRUE(Window().Event()->RunAction(
          RxActionRef{static_cast<std::int32_t>(c.code), c.id, 0, 0}, &list, 1500));
      ASSERT_EQ(list.Count(), 1);
      EXPECT_EQ(list.Get(0).Kind, c.kind);
      EXPECT_EQ(list.Get(0).ID, c.id);
      EXPECT_EQ(list.Get(0).Time, 1500);
      EXPECT_TRUE(list.Get(0).ObjectState.Visible);
    }
  }});
}

TEST_F(TexObjects, TexStyledListEntriesAreTypesetAtLeastOnePixelTallAndAnErrorLeavesOneBlank) {
  // The window's one history page is "TeX": one line of box glyphs 35
  // pixels high, less 30. A list wider than any picture cannot typeset its
  // entry: a blank one of the lowest height instead.
  list_boxes = {{{"ID", std::int32_t{30}},
                 {"Name", "Pages"},
                 {"PageID", kTexPage},
                 {"Left", 200},
                 {"Top", 10},
                 {"Width", 120},
                 {"Height", 60},
                 {"Visible", true},
                 {"TexStyle", true},
                 {"BackgroundColour", std::int32_t{0x00FFFFFF}}},
                {{"ID", std::int32_t{31}},
                 {"Name", "Too wide"},
                 {"PageID", kTexPage},
                 {"Width", 20000},
                 {"Height", 20},
                 {"Visible", true},
                 {"TexStyle", true}}};
  Play({[&] {
    auto* list = dynamic_cast<TxList*>(Window().Active()->FindItem(kKindListBox, 30));
    auto* wide = dynamic_cast<TxList*>(Window().Active()->FindItem(kKindListBox, 31));
    ASSERT_TRUE(list && wide);
    ASSERT_EQ(list->Pages().Count(), 1);
    EXPECT_EQ(list->Pages().Get(0).Name, "TeX");
    ASSERT_NE(list->EntryPicture(0), nullptr);
    EXPECT_EQ(list->EntryPicture(0)->height(), 5);
    EXPECT_EQ(list->EntryPicture(0)->width(), 120);
    // Measured once the window is live.
    EXPECT_EQ(list->List()->itemRect(0).height, 5);
    EXPECT_EQ(Lines("error \"TeX error\"").size(), 1u);
    EXPECT_EQ(wide->EntryPicture(0)->height(), 1);
    EXPECT_EQ(wide->List()->itemRect(0).height, 1);
    EXPECT_EQ(list->GetClick().Action, 5);
    EXPECT_EQ(list->GetClick().ID, kTexPage);
  }});
}

}  // namespace
}  // namespace kv::test
