// TeX captions end to end: the player shell opens a project whose pack 0
// holds box fonts, the project's open loads them into the TeX font slots,
// and captions with alignment 3 draw through the typesetter onto the back
// buffer that the runtime form presents.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/project.h"
#include "core/standard_window.h"
#include "host/player_shell.h"
#include "kinds/visual/caption.h"
#include "kinds/visual/system_font.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/headless/headless_backend.h"
#include "store/resource.h"
#include "support/pack_builder.h"
#include "support/project_fixture.h"
#include "support/tex_font_builder.h"
#include "tex/tex_font.h"

namespace kv::test {
namespace {

constexpr std::int32_t kPage = 11;
constexpr std::int32_t kVersion = 2;
constexpr std::uint32_t kPaper = 0x00F8F0E0;  // stored 0x00E0F0F8
constexpr std::int32_t kStoredPaper = 0x00E0F0F8;
constexpr std::int32_t kRegularStrip = 50;
constexpr std::int32_t kBoldStrip = 52;

class TexCaptions : public ::testing::Test {
 protected:
  ~TexCaptions() override {
    if (app) app->trace().setOutput(nullptr);
  }

  void Caption(std::int32_t id, int left, int top, int width, int height, const std::string& text,
               NamedRow more = {}) {
    more["ID"] = id;
    more["Name"] = "TeX " + std::to_string(id);
    more["PageID"] = kPage;
    more["Left"] = left;
    more["Top"] = top;
    more["Width"] = width;
    more["Height"] = height;
    more["Text"] = text;
    more["Alignment"] = std::int32_t{3};
    captions.push_back(std::move(more));
  }

  // Writes the project (one window of 400 by 300, one page of captions, a
  // system font, the regular and bold TeX fonts standing on it) and plays
  // it, running one step per idle turn.
  void Play(std::vector<std::function<void()>> steps) {
    const std::string path = Write();
    ASSERT_FALSE(path.empty());
    auto backend = std::make_unique<ui::HeadlessBackend>();
    headless = backend.get();
    app = std::make_unique<ui::Application>(std::move(backend));
    app->trace().setOutput(&trace);
    ShellLaunch launch;
    launch.Location = path;
    launch.FolderURL = folder.Path();
    launch.LocalFolder = folder.Path();
    ShellReturnRecord record;
    TSplash shell(*app, launch, record);
    shell.SetWindowFormFactory(&forms);
    steps.insert(steps.begin(), [this] { headless->waitFor(5); });
    std::size_t next = 0;
    headless->setDriver([&](ui::HeadlessBackend&) {
      if (next >= steps.size() || HasFatalFailure()) return false;
      steps[next++]();
      return true;
    });
    shell.ShowModal();
    headless->setDriver(nullptr);
    EXPECT_EQ(next, steps.size());
  }

  // The kinds register only while the tables are written: the player
  // shell registers its own.
  std::string Write() {
    const std::unique_ptr<CaptionKind> caption_kind = RegisterCaptionKind();
    const std::unique_ptr<SystemFontKind> system_kind = RegisterSystemFontKind();
    const std::unique_ptr<TexFontKind> tex_kind = RegisterTexFontKind();
    TxResourceHelper resource_loader;
    ProjectRows rows;
    rows.project["Version"] = kVersion;
    NamedRow page{{"Colour", kStoredPaper}, {"FirstLayerType", std::int32_t{0}}};
    for (std::size_t i = 0; i < captions.size(); ++i) {
      captions[i]["NextLayerType"] = std::int32_t{i > 0 ? 1 : 0};
      captions[i]["NextLayerID"] = i > 0 ? captions[i - 1].at("ID") : Variant(std::int32_t{0});
      captions[i]["LastLayerType"] = std::int32_t{i + 1 < captions.size() ? 1 : 0};
      captions[i]["LastLayerID"] =
          i + 1 < captions.size() ? captions[i + 1].at("ID") : Variant(std::int32_t{0});
    }
    if (!captions.empty()) {
      page["FirstLayerType"] = std::int32_t{1};
      page["FirstLayerID"] = captions.back().at("ID");
    }
    rows.Page(kPage, 1, "TeX", page);
    rows.Window(1, kPage, {{"Width", std::int32_t{406}}, {"Height", std::int32_t{327}}});
    ProjectBuilder builder = rows.Builder();
    builder.ContentVersion(kVersion);
    AddKindRows(builder, caption_kind->Helper(), captions);
    AddKindRows(builder, system_kind->Helper(),
                {{{"ID", std::int32_t{1}}, {"Name", "Sans"}, {"FontName", "Arial"}}});
    AddKindRows(builder, tex_kind->Helper(),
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
    fonts.Version(kVersion);
    if (with_fonts) {
      fonts.AddFile("50.kfb", regular.StripBmp()).AddFile("50.kfm", regular.Metrics());
      fonts.AddFile("52.kfb", bold.StripBmp()).AddFile("52.kfm", bold.Metrics());
    }
    if (fonts.WriteTo(folder.Path(), "0.kvp").empty() ||
        PackBuilder().Version(kVersion).WriteTo(folder.Path(), "11.kvp").empty())
      return {};
    return path;
  }

  std::uint32_t Pixel(int x, int y) {
    TxProject* p = Project();
    auto* w = dynamic_cast<TStandardWindow*>(p->Windows().Get(0).Window->Form());
    return w->PlatformForm().surface().pixel(x, y);
  }
  std::vector<std::string> Lines(const std::string& prefix) const {
    std::vector<std::string> out;
    std::istringstream in(trace.str());
    for (std::string line; std::getline(in, line);)
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
  }

  ScratchFolder folder;
  std::vector<NamedRow> captions;
  bool with_fonts = true;
  ui::HeadlessBackend* headless = nullptr;
  std::unique_ptr<ui::Application> app;
  std::ostringstream trace;
  TStandardWindowFactory forms;
};

TEST_F(TexCaptions, WordsAreDrawnFromTheFontsOfPackZeroOnTheCaptionsBackground) {
  // The bold font's ink is red; its style lasts to the end of the text.
  Caption(1, 20, 30, 200, 60, "ab \\bf cd");
  Play({[&] {
    EXPECT_EQ(Pixel(20, 30), 0x00000000u);  // a
    EXPECT_EQ(Pixel(25, 30), 0x00FFFFFFu);  // the strip's white beside its ink
    EXPECT_EQ(Pixel(26, 39), 0x00000000u);  // b, down to the row above 8 + 2
    EXPECT_EQ(Pixel(26, 40), kPaper);
    EXPECT_EQ(Pixel(32, 30), kPaper);       // the space between the words
    EXPECT_EQ(Pixel(38, 30), 0x00FF0000u);  // c, bold, after a space of 6
    EXPECT_EQ(Pixel(60, 30), kPaper);       // past the last word
    EXPECT_EQ(Pixel(19, 30), kPaper);
  }});
  EXPECT_TRUE(Lines("box ").empty()) << trace.str();
  EXPECT_TRUE(Lines("error ").empty()) << trace.str();
}

TEST_F(TexCaptions, LinesWrapAtTheCaptionsWidthAndTheBottomCutsThem) {
  // 12 letters of 6 in 40 pixels: "aaaa" (24) and "bbbb" do not share a line.
  Caption(1, 20, 30, 40, 15, "aaaa bbbb cccc");
  Play({[&] {
    EXPECT_EQ(Pixel(20, 30), 0x00000000u);
    EXPECT_EQ(Pixel(50, 30), kPaper);       // nothing beside aaaa
    EXPECT_EQ(Pixel(20, 41), 0x00000000u);  // bbbb starts 11 rows lower
    EXPECT_EQ(Pixel(20, 45), kPaper);       // cut at the caption's bottom
  }});
}

TEST_F(TexCaptions, WithoutTheirFontsCaptionsSayMissingFontAndDrawNothing) {
  with_fonts = false;
  Caption(1, 20, 30, 200, 60, "ab");
  Play({[&] { EXPECT_EQ(Pixel(20, 30), kPaper); }});
  // The open says which metrics entries it could not load; every paint
  // says the regular font is missing.
  const std::vector<std::string> boxes = Lines("box ");
  ASSERT_GE(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].rfind("box \"Problem opening file\"", 0), 0u);
  EXPECT_NE(boxes[0].find("50.kfm"), std::string::npos);
  EXPECT_NE(boxes[1].find("52.kfm"), std::string::npos);
  for (std::size_t i = 2; i < boxes.size(); ++i)
    EXPECT_EQ(boxes[i], "box \"Missing font\" \"Can't load regular font\"");
}

TEST_F(TexCaptions, ACaptionLargerThanAnyPictureIsATeXError) {
  Caption(1, 0, 0, 20000, 20, "ab");
  Caption(2, 20, 100, 100, 20, "cd");
  Play({[&] { EXPECT_EQ(Pixel(20, 100), 0x00000000u); }});
  EXPECT_FALSE(Lines("error \"TeX error\"").empty()) << trace.str();
}

}  // namespace
}  // namespace kv::test
