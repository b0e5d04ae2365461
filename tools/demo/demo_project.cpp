#include "demo_project.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <tuple>
#include <utility>

#include "core/action_codes.h"
#include "core/assignment_rule.h"
#include "core/page.h"
#include "core/page_sequence.h"
#include "core/project.h"
#include "core/window.h"
#include "demo_media.h"
#include "demo_pictures.h"
#include "font_maker.h"
#include "kinds/interactive/animation.h"
#include "kinds/interactive/drag_set.h"
#include "kinds/interactive/drop_site.h"
#include "kinds/interactive/input_box.h"
#include "kinds/interactive/multimedia.h"
#include "kinds/interactive/slider.h"
#include "kinds/interactive/video_screen.h"
#include "kinds/logic/array_family.h"
#include "kinds/logic/assignment.h"
#include "kinds/logic/conditional_action.h"
#include "kinds/logic/function.h"
#include "kinds/logic/group.h"
#include "kinds/logic/move.h"
#include "kinds/logic/multiple_action.h"
#include "kinds/logic/position.h"
#include "kinds/logic/repeated_action.h"
#include "kinds/logic/tab.h"
#include "kinds/logic/variable.h"
#include "kinds/visual/caption.h"
#include "kinds/visual/colour.h"
#include "kinds/visual/graphic.h"
#include "kinds/visual/graphic_shapes.h"
#include "kinds/visual/image.h"
#include "kinds/visual/list_box.h"
#include "kinds/visual/panorama.h"
#include "kinds/visual/scroll_box.h"
#include "kinds/visual/shape.h"
#include "kinds/visual/system_font.h"
#include "kinds/visual/system_text.h"
#include "kinds/visual/text_box.h"
#include "platform/gfx/bitmap.h"
#include "platform/os/file_system.h"
#include "store/resource.h"
#include "support/bmp_maker.h"
#include "support/frame_file_maker.h"
#include "support/layer_plan.h"
#include "support/pack_builder.h"
#include "support/project_builder.h"
#include "tex/tex_font.h"
#include "tex/tex_object.h"

namespace kv::demo {
namespace {

using Ids = DemoIds;
using NamedRow = std::map<std::string, Variant>;

// Must match the project's Version so that the packs beside the file count
// as current.
constexpr std::int32_t kContentVersion = 1;

// Resource rows of "data09".
constexpr std::int32_t kSunsetPicture = 1;     // in pack 3
constexpr std::int32_t kSunsetLitPicture = 2;  // in pack 3, the highlight picture
constexpr std::int32_t kTilesPicture = 3;      // in pack 3
constexpr std::int32_t kArrowPicture = 4;      // in pack 5, the TeX link's image
constexpr std::int32_t kArrowLitPicture = 5;   // in pack 5, its highlight picture
constexpr int kSunsetWidth = 64, kSunsetHeight = 48;
constexpr int kTilesSide = 48;
constexpr int kArrowWidth = 28, kArrowHeight = 14;
constexpr std::int32_t kRoundedPicture = 6;     // in pack 2, the rounded rectangle
constexpr std::int32_t kRoundedLitPicture = 7;  // in pack 2, lit
constexpr int kFigureWidth = 160, kFigureHeight = 120;
// Each button's face and lit face: these plus the button's ID, in the pack
// of the button's page.
constexpr std::int32_t kFirstButtonPicture = 10000;
constexpr std::int32_t kFirstLitButtonPicture = 20000;

// The TeX fonts: resource rows 900 + style of file type 9 (strips and
// metrics in pack 0), and the system font that stands in for them.
constexpr std::int32_t kFirstTexFontFile = 900;
constexpr std::int32_t kTexFontFileType = 9;
constexpr int kTexTextPixels = 17;
constexpr std::int32_t kSerifSystemFont = 1;
constexpr std::int32_t kSansSystemFont = 2;

// Colour rows of "data06".
constexpr std::int32_t kInkColour = 1;
constexpr std::int32_t kAccentColour = 2;
constexpr std::int32_t kWarmColour = 3;
constexpr std::int32_t kPaperColour = 4;

// The goodbye page's own variable (a "data82" row): its start action makes
// the variable's value the project's return value.
constexpr std::int32_t kResultVariable = 1;
constexpr std::int32_t kResultValue = 7;

// The goodbye page computes "6 x 7 = 42" into a caption: two factors and a
// label (variables 2 to 4, the label's text row 1), the product (function
// 1), its text (2) after the label (3), and the assignment (1) of that text
// to the caption, run by "Set caption text".
constexpr std::int32_t kFactorA = 2, kFactorB = 3, kLabelVariable = 4, kLabelText = 1;
constexpr std::int32_t kProduct = 1, kProductDigits = 2, kProductLine = 3;
constexpr std::int32_t kShowProduct = 1;

// The moves and groups page: the position at the ring's centre, the move
// of the ball onto it, and the first item of the Go chain; the shapes
// page's first tab item.
constexpr std::int32_t kRingCentre = 1;
constexpr std::int32_t kBallIntoRing = 1;
constexpr std::int32_t kChainFirst = 1;
constexpr std::int32_t kFirstShapesTab = 1;
// The typing page's first tab item, its input box (the list box is next).
constexpr std::int32_t kFirstTypingTab = 1660;

// The grid page's family: the first of its nine indices and elements; the
// first item of the page sequence.
constexpr std::int32_t kFirstIndex = 1;
constexpr std::int32_t kFirstElement = 1;
constexpr std::int32_t kFirstSequenceItem = 1;
// The first item of the step pages' sequence.
constexpr std::int32_t kFirstStepItem = 1300;

// Stored colours are 0x00BBGGRR.
constexpr std::int32_t kWhite = 0x00FFFFFF;
constexpr std::int32_t kNavy = 0x00602010;
constexpr std::int32_t kPaleBlue = 0x00F8EEE0;
constexpr std::int32_t kPaleGreen = 0x00E0F4E0;
constexpr std::int32_t kCream = 0x00E0F8FF;
constexpr std::int32_t kOrange = 0x002080F0;
constexpr std::int32_t kGold = 0x0000D0FF;
constexpr std::int32_t kTeal = 0x00A0A000;
constexpr std::int32_t kRose = 0x008060E0;

std::int32_t Code(ActionCode code) { return static_cast<std::int32_t>(code); }

struct Box {
  std::int32_t left, top, width, height;
};

NamedRow Placed(std::int32_t id, const std::string& name, std::int32_t page, Box box) {
  return {{"ID", id},       {"Name", name},       {"PageID", page},      {"Left", box.left},
          {"Top", box.top}, {"Width", box.width}, {"Height", box.height}};
}

NamedRow& Merge(NamedRow& row, const NamedRow& more) {
  for (const auto& [column, value] : more) row[column] = value;
  return row;
}

NamedRow Joined(NamedRow row, const NamedRow& more) { return Merge(row, more); }

// One table being filled: rows by column name against the loader's own
// column list; a name the list does not hold is an error, not a silent
// default. So is an empty text in a column whose default is not empty, or
// in a row with a parent: a table file keeps an empty text as an empty
// field, which reads as the default or the parent's value, so the demo
// played from its tables would differ from its packed file.
class Table {
 public:
  Table(std::string tag, const LxFieldRecord& columns)
      : tag_(std::move(tag)), columns_(test::CopyColumns(columns)) {}

  void Add(NamedRow row) { rows_.push_back(std::move(row)); }
  std::vector<NamedRow>& Rows() { return rows_; }

  // Adds the table to builder in ascending ID order; answers what is wrong
  // with the first value that cannot be written (empty when none is).
  std::string WriteInto(test::ProjectBuilder& builder) {
    std::stable_sort(rows_.begin(), rows_.end(), [](const NamedRow& a, const NamedRow& b) {
      return a.at("ID").AsInt() < b.at("ID").AsInt();
    });
    std::vector<test::Row> ordered;
    for (const NamedRow& row : rows_) {
      const auto parent = row.find("ParentID");
      const bool has_parent = parent != row.end() && parent->second.AsInt() > 0;
      for (const auto& entry : row) {
        const std::string& name = entry.first;
        const Variant& value = entry.second;
        const auto column = std::find_if(columns_.begin(), columns_.end(),
                                         [&](const auto& c) { return c->Name == name; });
        if (column == columns_.end()) return "unknown column " + tag_ + "." + name;
        const Variant& fallback = (*column)->Default;
        if (value.IsString() && value.AsString().empty() &&
            (has_parent || (fallback.IsString() && !fallback.AsString().empty())))
          return "row " + std::to_string(row.at("ID").AsInt()) + " of " + tag_ + " has an empty " +
                 name + ", which its table file would not keep";
      }
      ordered.push_back(test::RowByName(columns_, row));
    }
    builder.AddTable(tag_, columns_, std::move(ordered));
    return {};
  }

 private:
  std::string tag_;
  LxFieldRecord columns_;
  std::vector<NamedRow> rows_;
};

// The page objects of every page, kept per page in paint order (bottom
// first, a group holding its members bottom first) so that their layer
// links, the groups' member links and the page's first layer can be set.
class PageObjects {
 public:
  PageObjects(const LxFieldRecord& captions, const LxFieldRecord& shapes,
              const LxFieldRecord& images, const LxFieldRecord& groups,
              const LxFieldRecord& families, const TxTexHelper& tex,
              const LxFieldRecord& animations, const LxFieldRecord& panoramas,
              const LxFieldRecord& sliders)
      : captions_(TxCaption::kTable, captions),
        shapes_(TxShape::kTable, shapes),
        images_(TxImage::kTable, images),
        groups_(TxGroup::kTable, groups),
        families_(TxArrayFamily::kTable, families),
        tex_(TxTex::kTable, tex.Fields()),
        tex_images_(TxTex::kImageTable, tex.ImageFields()),
        animations_(TxAnimation::kTable, animations),
        panoramas_(TxPanorama::kTable, panoramas),
        sliders_(TxSlider::kTable, sliders) {}

  void Caption(std::int32_t page, NamedRow row) {
    Add(page, Layer(TxCaption::kKind, std::move(row)));
  }
  void Shape(std::int32_t page, NamedRow row) { Add(page, Layer(TxShape::kKind, std::move(row))); }
  void Image(std::int32_t page, NamedRow row) { Add(page, Layer(TxImage::kKind, std::move(row))); }
  void Tex(std::int32_t page, NamedRow row) { Add(page, Layer(TxTex::kKind, std::move(row))); }
  void Animation(std::int32_t page, NamedRow row) {
    Add(page, Layer(TxAnimation::kKind, std::move(row)));
  }
  void Panorama(std::int32_t page, NamedRow row) {
    Add(page, Layer(TxPanorama::kKind, std::move(row)));
  }
  void Slider(std::int32_t page, NamedRow row) {
    Add(page, Layer(TxSlider::kKind, std::move(row)));
  }
  // An image row of a TeX object ("data70b", no layer).
  void TexImage(NamedRow row) { tex_images_.Add(std::move(row)); }
  // A group of the page and its members, bottom first (made with Layer).
  void Group(std::int32_t page, NamedRow row, std::vector<test::LayerItem> members) {
    Add(page, test::LayerItem{TxGroup::kKind, std::move(row), std::move(members)});
  }
  // An array family of the page and its layered items, bottom first.
  void Family(std::int32_t page, NamedRow row, std::vector<test::LayerItem> members) {
    Add(page, test::LayerItem{TxArrayFamily::kKind, std::move(row), std::move(members)});
  }
  static test::LayerItem Layer(KindCode kind, NamedRow row) {
    return test::LayerItem{kind, std::move(row), {}};
  }

  // A clickable button: one image whose picture is the button's face with
  // its caption, and whose highlight picture is the lit face, so that the
  // whole button lights while it is pointed at and Enter presses it. The
  // faces are drawn when the packs are written (ButtonFaces).
  void Button(std::int32_t page, std::int32_t id, Box box, const std::string& text,
              ActionCode action, std::int32_t action_id, std::int32_t action_modifier = 0,
              std::int32_t action_detail = 0) {
    NamedRow image = Placed(id, text + " button", page, box);
    Image(page, Merge(image, {{"KeepSize", true},
                              {"MainFileID", kFirstButtonPicture + id},
                              {"Style", std::int32_t{1}},
                              {"Highlight", true},
                              {"HighlightFileID", kFirstLitButtonPicture + id},
                              {"ClickAction", Code(action)},
                              {"ClickID", action_id},
                              {"ClickDetail", action_detail},
                              {"ClickModifier", action_modifier}}));
    faces_.push_back({page, id, box, text});
  }
  // The buttons made so far, with their pages.
  struct ButtonFace {
    std::int32_t page, id;
    Box box;
    std::string text;
  };
  const std::vector<ButtonFace>& ButtonFaces() const { return faces_; }

  // Links every page's objects into its layer chain (NextLayer: the one
  // below, LastLayer: the one above, groups' members in their own chains),
  // hands their rows to their tables and answers the top of each page.
  std::map<std::int32_t, test::LayerPair> LinkLayers() {
    std::map<std::int32_t, test::LayerPair> tops;
    for (auto& [page, layers] : layers_) {
      if (!layers.empty()) tops[page] = test::LinkLayers(layers);
      std::map<std::uint8_t, std::vector<NamedRow>> rows;
      test::CollectLayerRows(layers, rows);
      for (auto& [kind, list] : rows)
        for (NamedRow& row : list) TableOf(kind).Add(std::move(row));
    }
    layers_.clear();
    return tops;
  }

  std::string WriteInto(test::ProjectBuilder& builder) {
    for (Table* table : {&captions_, &shapes_, &images_, &groups_, &families_, &tex_, &tex_images_,
                         &animations_, &panoramas_, &sliders_}) {
      if (std::string bad = table->WriteInto(builder); !bad.empty()) return bad;
    }
    return {};
  }

 private:
  Table& TableOf(KindCode kind) {
    switch (kind) {
      case TxCaption::kKind:
        return captions_;
      case TxShape::kKind:
        return shapes_;
      case TxGroup::kKind:
        return groups_;
      case TxArrayFamily::kKind:
        return families_;
      case TxTex::kKind:
        return tex_;
      case TxAnimation::kKind:
        return animations_;
      case TxPanorama::kKind:
        return panoramas_;
      case TxSlider::kKind:
        return sliders_;
      default:
        return images_;
    }
  }
  void Add(std::int32_t page, test::LayerItem item) { layers_[page].push_back(std::move(item)); }

  Table captions_, shapes_, images_, groups_, families_, tex_, tex_images_, animations_, panoramas_,
      sliders_;
  std::map<std::int32_t, std::vector<test::LayerItem>> layers_;
  std::vector<ButtonFace> faces_;
};

NamedRow Text(std::int32_t id, std::int32_t page, Box box, const std::string& text,
              std::int32_t size, bool bold, std::int32_t colour, std::int32_t alignment = 0) {
  NamedRow row = Placed(id, "Text " + std::to_string(id), page, box);
  return Merge(row, {{"Text", text},
                     {"FontName", "Arial"},
                     {"FontSize", size},
                     {"FontBold", bold},
                     {"FontColour", colour},
                     {"Alignment", alignment}});
}

// A caption whose font is the fixed default and whose colour comes from the
// colour table.
NamedRow RegistryText(std::int32_t id, std::int32_t page, Box box, const std::string& text,
                      std::int32_t colour_id) {
  NamedRow row = Placed(id, "Text " + std::to_string(id), page, box);
  return Merge(row, {{"Text", text}, {"FontID", std::int32_t{0}}, {"ColourID", colour_id}});
}

// A strip across the top; a shape without an outline leaves its last column
// and row unpainted, so it is one wider than the 640-pixel client area.
NamedRow Banner(std::int32_t id, std::int32_t page, std::int32_t colour) {
  NamedRow row = Placed(id, "Banner", page, Box{0, 0, 641, 64});
  return Merge(row, {{"Options", std::int32_t{0}},
                     {"BorderVisible", false},
                     {"InteriorVisible", true},
                     {"InteriorColour", colour}});
}

// The animation's twelve frames: a blue bar that grows across 160 by 40.
std::vector<std::uint8_t> BarFrames() {
  constexpr int kCount = 12;
  std::vector<test::FrameSource> frames;
  for (int f = 1; f <= kCount; ++f)
    frames.push_back({"Bar " + std::to_string(f),
                      test::makeBmp(test::drawBarFrame(f, kCount, 160, 40, 0x002050C0))});
  return test::makeFrameFile(frames);
}

// The panorama's landscape, 1280 by 480: sky over green hills, a sun at the
// right and a post every 80 pixels, so that a move shows.
gfx::Bitmap Landscape() {
  constexpr int kW = 1280;
  constexpr int kH = 480;
  gfx::Bitmap b(kW, kH);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const int hill = 300 + static_cast<int>(40.0 * std::sin(x / 90.0));
      std::uint32_t pixel = y < hill ? 0x0080B0D0 + static_cast<std::uint32_t>(y / 16)
                                     : 0x00208030 + static_cast<std::uint32_t>((y - hill) / 4 << 8);
      const int dx = x - 1100;
      const int dy = y - 90;
      if (dx * dx + dy * dy < 50 * 50) pixel = 0x00FFD020;
      if (x % 80 < 4 && y > hill - 40 && y < hill) pixel = 0x00604020;
      b.setPixel(x, y, pixel);
    }
  }
  return b;
}

// The drag-and-drop page: three pieces on the left, a tray with three slots
// on the right (the drop sites' targets, below the pieces), the verdict
// caption that a drop into a slot sets, and the buttons. The pieces are
// draggable (Style 2) and light in gold while they would land in a slot; a
// piece keeps the light that its last move gave it, so one in a slot stays
// lit, as the page says.
void FillDragPage(PageObjects& objects) {
  const std::int32_t page = Ids::kDragPage;
  objects.Shape(page, Banner(1200, page, kOrange));
  objects.Caption(page,
                  Text(1201, page, Box{20, 16, 600, 32}, "Drag and drop", 20, true, kWhite, 1));
  objects.Caption(page, RegistryText(1202, page, Box{40, 68, 560, 56},
                                     "Press Enable drag, then drag the pieces on the left into "
                                     "the slots of the tray. A piece lights up over a free slot "
                                     "and stays lit once it is in one; a piece dropped outside "
                                     "the slots goes back to where it started.",
                                     kInkColour));
  objects.Caption(page, RegistryText(1208, page, Box{180, 200, 220, 40},
                                     "Drag a piece across into a slot.", kAccentColour));
  NamedRow tray = Placed(1203, "Tray", page, Box{420, 116, 100, 228});
  objects.Shape(page, Merge(tray, {{"Options", std::int32_t{2}},
                                   {"BorderVisible", true},
                                   {"BorderColour", kNavy},
                                   {"InteriorVisible", true},
                                   {"InteriorColour", kPaleBlue}}));
  const std::int32_t piece_shapes[] = {0, 2, 4};
  const std::int32_t piece_colours[] = {kOrange, kRose, kTeal};
  for (std::int32_t n = 0; n < 3; ++n) {
    NamedRow slot = Placed(Ids::kFirstSlot + n, "Slot " + std::to_string(n + 1), page,
                           Box{440, 130 + 70 * n, 60, 60});
    objects.Shape(page, Merge(slot, {{"Options", std::int32_t{0}},
                                     {"BorderVisible", true},
                                     {"BorderColour", kNavy},
                                     {"BorderWidth", std::int32_t{2}},
                                     {"InteriorVisible", true},
                                     {"InteriorColour", kWhite}}));
  }
  objects.Caption(page, Text(Ids::kPlacedText, page, Box{40, 356, 560, 24},
                             "No piece is in a slot yet.", 12, true, kNavy, 1));
  objects.Button(page, Ids::kDragBack, Box{20, 400, 120, 40}, "Back", ActionCode::kGoToPage,
                 Ids::kWindowedPage);
  objects.Button(page, Ids::kEnableDrag, Box{240, 400, 160, 40}, "Enable drag",
                 ActionCode::kEnableDrag, Ids::kDragSet);
  objects.Button(page, Ids::kDragNext, Box{500, 400, 120, 40}, "Next", ActionCode::kGoToPage,
                 Ids::kFirstStepPage);
  // The pieces last: on top of everything they are dragged over.
  for (std::int32_t n = 0; n < 3; ++n) {
    NamedRow piece = Placed(Ids::kFirstPiece + n, "Piece " + std::to_string(n + 1), page,
                            Box{80, 130 + 70 * n, 60, 60});
    objects.Shape(page, Merge(piece, {{"Options", piece_shapes[n]},
                                      {"BorderVisible", true},
                                      {"BorderColour", kNavy},
                                      {"BorderWidth", std::int32_t{2}},
                                      {"InteriorVisible", true},
                                      {"InteriorColour", piece_colours[n]},
                                      {"Style", std::int32_t{2}},
                                      {"HighlightColour", kGold}}));
  }
}

// The three step pages of the slider's page sequence: each shows as many
// dots as its step and the slider, whose squares go to the sequence's
// pages. Next steps on (on the last page: to goodbye); Back goes to the
// drag-and-drop page, Previous steps back.
void FillStepPages(PageObjects& objects) {
  const struct {
    std::int32_t page, first_object, slider, back, next;
    const char* title;
    std::int32_t colour;
  } steps[] = {{Ids::kFirstStepPage, 1300, Ids::kFirstStepSlider, Ids::kFirstStepBack,
                Ids::kFirstStepNext, "A slider: step 1 of 3", kTeal},
               {Ids::kSecondStepPage, 1320, Ids::kSecondStepSlider, Ids::kSecondStepBack,
                Ids::kSecondStepNext, "A slider: step 2 of 3", kRose},
               {Ids::kThirdStepPage, 1340, Ids::kThirdStepSlider, Ids::kThirdStepBack,
                Ids::kThirdStepNext, "A slider: step 3 of 3", kOrange}};
  for (std::int32_t n = 0; n < 3; ++n) {
    const auto& step = steps[n];
    const std::int32_t page = step.page;
    const std::int32_t id = step.first_object;
    objects.Shape(page, Banner(id, page, kNavy));
    objects.Caption(page,
                    Text(id + 1, page, Box{20, 16, 600, 32}, step.title, 20, true, kWhite, 1));
    objects.Caption(page, RegistryText(id + 2, page, Box{40, 76, 560, 80},
                                       "The slider's squares stand for the pages of a page "
                                       "sequence, the filled one for the page shown. Click "
                                       "another square to go to its page (a click: the squares "
                                       "are not dragged); Previous and Next step through the "
                                       "sequence.",
                                       kInkColour));
    // The step's dots, centred: n + 1 circles 60 wide, 20 apart.
    const std::int32_t dots = n + 1;
    const std::int32_t left = 320 - (dots * 60 + (dots - 1) * 20) / 2;
    for (std::int32_t d = 0; d < dots; ++d) {
      NamedRow dot =
          Placed(id + 3 + d, "Dot " + std::to_string(d + 1), page, Box{left + 80 * d, 170, 60, 60});
      objects.Shape(page, Merge(dot, {{"Options", std::int32_t{4}},
                                      {"BorderVisible", true},
                                      {"BorderColour", kNavy},
                                      {"BorderWidth", std::int32_t{2}},
                                      {"InteriorVisible", true},
                                      {"InteriorColour", step.colour}}));
    }
    // Three squares of the track's height (38) with 4 between them.
    NamedRow slider = Placed(step.slider, "Steps", page, Box{258, 280, 124, 40});
    objects.Slider(page, Merge(slider, {{"Visible", true},
                                        {"BorderColour", kNavy},
                                        {"BackgroundColour", kWhite},
                                        {"FillColour", kOrange},
                                        {"BorderWidth", std::int32_t{2}},
                                        {"TargetType", std::int32_t{1}},
                                        {"TargetID", Ids::kStepSequence}}));
    const Box back{20, 400, 120, 40}, next{500, 400, 120, 40};
    if (n == 0) {
      objects.Button(page, step.back, back, "Back", ActionCode::kGoToPage, Ids::kDragPage);
    } else {
      objects.Button(page, step.back, back, "Previous", ActionCode::kPreviousPageInSequence, 0);
    }
    if (n < 2) {
      objects.Button(page, step.next, next, "Next", ActionCode::kNextPageInSequence, 0);
    } else {
      objects.Button(page, step.next, next, "Next", ActionCode::kGoToPage, Ids::kGoodbyePage);
    }
  }
}

void FillPages(PageObjects& objects) {
  // Welcome.
  const std::int32_t welcome = Ids::kWelcomePage;
  objects.Shape(welcome, Banner(101, welcome, kNavy));
  objects.Caption(
      welcome, Text(103, welcome, Box{20, 16, 600, 32}, "Welcome to kvplay", 20, true, kWhite, 1));
  objects.Caption(welcome,
                  RegistryText(104, welcome, Box{40, 100, 560, 120},
                               "This demo shows captions, shapes and images. Point at a button to "
                               "highlight it and click it to go on, or press Enter while it is "
                               "lit.",
                               kInkColour));
  objects.Button(welcome, Ids::kWelcomeNext, Box{500, 400, 120, 40}, "Next", ActionCode::kGoToPage,
                 Ids::kShapesPage);

  // Shapes: a rectangle, a rounded rectangle and an ellipse, each lit at once
  // by hover; a lamp that the page's start action disables (so that pointing
  // does not light it) fades in and out by the actions of two buttons.
  const std::int32_t shapes = Ids::kShapesPage;
  objects.Shape(shapes, Banner(200, shapes, kTeal));
  objects.Caption(shapes, Text(209, shapes, Box{20, 16, 600, 32}, "Shapes", 20, true, kWhite, 1));
  // The rounded rectangle is a picture (and a lit picture): a shape's
  // corner ellipses are 5 pixels, too small to show on a figure this size.
  const struct {
    std::int32_t id, options, left;
    std::int32_t interior;
  } figures[] = {{201, 0, 40, kOrange}, {203, 4, 440, kTeal}};
  for (const auto& f : figures) {
    NamedRow row =
        Placed(f.id, "Figure " + std::to_string(f.id), shapes, Box{f.left, 120, 160, 120});
    objects.Shape(shapes, Merge(row, {{"Options", f.options},
                                      {"BorderVisible", true},
                                      {"BorderColour", kNavy},
                                      {"BorderWidth", std::int32_t{3}},
                                      {"InteriorVisible", true},
                                      {"InteriorColour", f.interior},
                                      {"Highlight", true},
                                      {"HighlightColour", kGold},
                                      {"InHighlightDuration", std::int32_t{200}},
                                      {"OutHighlightDuration", std::int32_t{200}}}));
  }
  NamedRow rounded = Placed(Ids::kRoundedFigure, "Figure " + std::to_string(Ids::kRoundedFigure),
                            shapes, Box{240, 120, kFigureWidth, kFigureHeight});
  objects.Image(shapes, Merge(rounded, {{"KeepSize", true},
                                        {"MainFileID", kRoundedPicture},
                                        {"Highlight", true},
                                        {"HighlightFileID", kRoundedLitPicture}}));
  objects.Caption(shapes,
                  RegistryText(204, shapes, Box{40, 260, 560, 60},
                               "Rectangle, rounded rectangle and ellipse: point at one to light it "
                               "at once. The buttons fade the lamp beside them in and out.",
                               kAccentColour));
  objects.Button(shapes, Ids::kShapesFadeIn, Box{170, 330, 120, 40}, "Fade in",
                 ActionCode::kHighlightObject, Ids::kShapesLamp, TxShape::kKind);
  objects.Button(shapes, Ids::kShapesFadeOut, Box{310, 330, 120, 40}, "Fade out",
                 ActionCode::kRemoveHighlight, Ids::kShapesLamp, TxShape::kKind);
  NamedRow lamp = Placed(Ids::kShapesLamp, "Lamp", shapes, Box{450, 325, 50, 50});
  objects.Shape(shapes, Merge(lamp, {{"Options", std::int32_t{4}},
                                     {"BorderVisible", true},
                                     {"BorderColour", kNavy},
                                     {"BorderWidth", std::int32_t{2}},
                                     {"InteriorVisible", true},
                                     {"InteriorColour", kCream},
                                     {"Highlight", true},
                                     {"HighlightColour", kGold},
                                     {"InHighlightDuration", std::int32_t{600}},
                                     {"OutHighlightDuration", std::int32_t{600}}}));
  objects.Button(shapes, Ids::kShapesBack, Box{20, 400, 120, 40}, "Back", ActionCode::kGoToPage,
                 Ids::kWelcomePage);
  objects.Button(shapes, Ids::kShapesNext, Box{500, 400, 120, 40}, "Next", ActionCode::kGoToPage,
                 Ids::kStructurePage);

  // Moves and groups: Go runs a multiple action that moves the ball into
  // the ring (timed) and shows a group of shapes, one of them a group
  // itself, with a wipe from the top.
  const std::int32_t structure = Ids::kStructurePage;
  objects.Shape(structure, Banner(600, structure, kNavy));
  objects.Caption(structure, Text(602, structure, Box{20, 16, 600, 32}, "Moves and groups", 20,
                                  true, kWhite, 1));
  objects.Caption(structure,
                  RegistryText(601, structure, Box{40, 90, 560, 60},
                               "Go runs a multiple action: it moves the ball into the ring and "
                               "shows a group of shapes with a wipe from the top.",
                               kInkColour));
  NamedRow ring = Placed(Ids::kStructureRing, "Ring", structure, Box{500, 170, 60, 60});
  objects.Shape(structure, Merge(ring, {{"Options", std::int32_t{4}},
                                        {"BorderVisible", true},
                                        {"BorderColour", kNavy},
                                        {"BorderWidth", std::int32_t{3}},
                                        {"InteriorVisible", false}}));
  NamedRow ball = Placed(Ids::kStructureBall, "Ball", structure, Box{60, 180, 40, 40});
  objects.Shape(structure, Merge(ball, {{"Options", std::int32_t{4}},
                                        {"BorderVisible", true},
                                        {"BorderColour", kNavy},
                                        {"BorderWidth", std::int32_t{2}},
                                        {"InteriorVisible", true},
                                        {"InteriorColour", kOrange}}));
  const auto tile = [&](std::int32_t id, std::int32_t left, std::int32_t options,
                        std::int32_t colour) {
    NamedRow row = Placed(id, "Tile " + std::to_string(id), structure, Box{left, 318, 36, 36});
    return PageObjects::Layer(TxShape::kKind, Merge(row, {{"Options", options},
                                                          {"BorderVisible", true},
                                                          {"BorderColour", kNavy},
                                                          {"InteriorVisible", true},
                                                          {"InteriorColour", colour}}));
  };
  NamedRow card = Placed(621, "Card", structure, Box{180, 260, 280, 110});
  NamedRow label =
      Text(622, structure, Box{190, 274, 260, 24}, "A group shown with a wipe", 12, true, kNavy, 1);
  NamedRow tiles = Placed(623, "Tiles", structure, Box{0, 0, 0, 0});
  objects.Group(
      structure,
      Joined(Placed(Ids::kStructureGroup, "Cards", structure, Box{0, 0, 0, 0}),
             {{"Visible", false}, {"InType", std::int32_t{3}}, {"InDuration", std::int32_t{600}}}),
      {PageObjects::Layer(TxShape::kKind, Merge(card, {{"Options", std::int32_t{2}},
                                                       {"BorderVisible", true},
                                                       {"BorderColour", kNavy},
                                                       {"BorderWidth", std::int32_t{2}},
                                                       {"InteriorVisible", true},
                                                       {"InteriorColour", kCream}})),
       PageObjects::Layer(TxCaption::kKind, label),
       test::LayerItem{
           TxGroup::kKind,
           Merge(tiles, {{"Visible", true}}),
           {tile(624, 230, 0, kTeal), tile(625, 302, 4, kRose), tile(626, 374, 2, kGold)}}});
  objects.Button(structure, Ids::kStructureBack, Box{20, 400, 120, 40}, "Back",
                 ActionCode::kGoToPage, Ids::kShapesPage);
  objects.Button(structure, Ids::kStructureGo, Box{260, 400, 120, 40}, "Go",
                 ActionCode::kMultipleAction, Ids::kStructureChain);
  objects.Button(structure, Ids::kStructureNext, Box{500, 400, 120, 40}, "Next",
                 ActionCode::kGoToPage, Ids::kFamiliesPage);

  // The grid page: nine tiles, the items of one array of a family laid out
  // three rows to a column from (60, 160), one cell 70 by 56. A tile's click
  // hides the array's tile at the current index, which the click makes its
  // own; Hide all and Show all run repeated actions over the family.
  const std::int32_t grid = Ids::kFamiliesPage;
  objects.Shape(grid, Banner(700, grid, kTeal));
  objects.Caption(grid,
                  Text(710, grid, Box{20, 16, 600, 32}, "A grid of tiles", 20, true, kWhite, 1));
  objects.Caption(grid, RegistryText(711, grid, Box{40, 90, 560, 60},
                                     "Click a tile to hide it; Hide all and Show all visit every "
                                     "tile in turn. Next steps on in the page sequence.",
                                     kInkColour));
  std::vector<test::LayerItem> tiles_of_grid;
  const std::int32_t tile_colours[] = {kTeal, kRose, kGold};
  for (std::int32_t v = 0; v < 9; ++v) {
    NamedRow tile_row =
        Placed(Ids::kFirstTile + v, "Tile " + std::to_string(v), grid, Box{0, 0, 60, 46});
    tiles_of_grid.push_back(PageObjects::Layer(
        TxShape::kKind, Merge(tile_row, {{"Options", std::int32_t{2}},
                                         {"BorderVisible", true},
                                         {"BorderColour", kNavy},
                                         {"InteriorVisible", true},
                                         {"InteriorColour", tile_colours[v % 3]},
                                         {"ArrayElementID", kFirstElement + v},
                                         {"ClickAction", Code(ActionCode::kHideObject)},
                                         {"ClickID", -Ids::kFamilyArray},
                                         {"ClickModifier", std::int32_t{TxShape::kKind}}})));
  }
  objects.Family(grid,
                 Joined(Placed(Ids::kFamily, "Tiles", grid, Box{60, 160, 70, 56}),
                        {{"DefaultIndexID", kFirstIndex}, {"GridLimit", std::int32_t{3}}}),
                 std::move(tiles_of_grid));
  objects.Button(grid, Ids::kFamiliesHideAll, Box{420, 180, 160, 40}, "Hide all",
                 ActionCode::kRepeatedAction, Ids::kHideLoop);
  objects.Button(grid, Ids::kFamiliesShowAll, Box{420, 240, 160, 40}, "Show all",
                 ActionCode::kRepeatedAction, Ids::kShowLoop);
  objects.Button(grid, Ids::kFamiliesNext, Box{500, 400, 120, 40}, "Next",
                 ActionCode::kNextPageInSequence, 0);

  // The sequence's second page: Previous steps back to the grid, Next goes
  // on to the images page.
  const std::int32_t after = Ids::kSequencePage;
  objects.Shape(after, Banner(800, after, kTeal));
  objects.Caption(after, Text(810, after, Box{20, 16, 600, 32}, "The second page of a sequence", 20,
                              true, kWhite, 1));
  objects.Caption(after, RegistryText(811, after, Box{40, 90, 560, 60},
                                      "Previous steps back to the grid, the page before this "
                                      "one in the sequence.",
                                      kInkColour));
  objects.Button(after, Ids::kSequenceBack, Box{20, 400, 120, 40}, "Previous",
                 ActionCode::kPreviousPageInSequence, 0);
  objects.Button(after, Ids::kSequenceNext, Box{500, 400, 120, 40}, "Next", ActionCode::kGoToPage,
                 Ids::kImagesPage);

  // Images: natural size and stretched from the page's pack (the stretched
  // one shows a second picture while pointed at), and a tile pattern. Every
  // picture of the demo lies in a pack, so that the demo plays whole from a
  // web server too, which sends only packs and the media they list.
  const std::int32_t images = Ids::kImagesPage;
  objects.Shape(images, Banner(300, images, kOrange));
  objects.Caption(images, Text(304, images, Box{20, 16, 600, 32}, "Images", 20, true, kWhite, 1));
  NamedRow natural =
      Placed(Ids::kNaturalImage, "Sunset", images, Box{40, 100, kSunsetWidth, kSunsetHeight});
  objects.Image(images, Merge(natural, {{"KeepSize", true}, {"MainFileID", kSunsetPicture}}));
  NamedRow stretched =
      Placed(Ids::kStretchedImage, "Sunset stretched", images, Box{160, 100, 256, 192});
  objects.Image(images, Merge(stretched, {{"KeepSize", false},
                                          {"MainFileID", kSunsetPicture},
                                          {"Style", std::int32_t{1}},
                                          {"Highlight", true},
                                          {"HighlightFileID", kSunsetLitPicture}}));
  NamedRow pattern =
      Placed(Ids::kTilesImage, "Tiles", images, Box{460, 100, kTilesSide, kTilesSide});
  objects.Image(images, Merge(pattern, {{"KeepSize", true}, {"MainFileID", kTilesPicture}}));
  objects.Caption(images, RegistryText(309, images, Box{40, 310, 560, 40},
                                       "Point at the large picture to light it up.", kInkColour));
  objects.Button(images, Ids::kImagesOpen, Box{20, 400, 200, 40}, "Second window",
                 ActionCode::kOpenWindow, Ids::kSecondWindow);
  objects.Button(images, Ids::kImagesNext, Box{500, 400, 120, 40}, "Next", ActionCode::kGoToPage,
                 Ids::kTexPage);

  // TeX text: captions with alignment 3 on a white sheet (the glyphs come
  // with the white of their strips). A style set by a control word holds to
  // the end of its group; quotes, dashes and umlauts are the parser's.
  // Below them a TeX object, set in the bitmap fonts throughout: formulae
  // inline and displayed (scripts, symbols, a radical under an overline,
  // stretched delimiters and an array) and a link (its words and its arrow)
  // that leads on; two buttons fix the link's highlight and put it out. A
  // formula sets its group in italic: each inline one has a group of its
  // own (opened inside the word before it), so that the words after it
  // stay upright, and the display follows an empty formula, so that its
  // letters are italic too. The overline is asked for before the radical,
  // so that the brace after the radical opens it: the bar then starts one
  // column after the radical's end (each glyph of a formula is set a pixel
  // after the one before), where an overline of its own, asked for after
  // the radical, would start two.
  const std::int32_t tex = Ids::kTexPage;
  objects.Shape(tex, Banner(500, tex, kRose));
  objects.Caption(tex, Text(501, tex, Box{20, 16, 600, 32}, "TeX text", 20, true, kWhite, 1));
  NamedRow sheet = Placed(502, "Sheet", tex, Box{24, 72, 592, 316});
  objects.Shape(tex, Merge(sheet, {{"Options", std::int32_t{0}},
                                   {"BorderVisible", true},
                                   {"BorderColour", kNavy},
                                   {"InteriorVisible", true},
                                   {"InteriorColour", kWhite}}));
  const struct {
    std::int32_t id;
    Box box;
    const char* text;
  } texts[] = {
      {503, Box{36, 80, 568, 70},
       "These captions are typeset from bitmap fonts that the TeX font maker made from Latin "
       "Modern: ``quotes'' and `single' ones, en--dashes and em---dashes, sch\\\"one "
       "\\\"Olfarben. Lines break at the caption's width."},
      {504, Box{36, 150, 568, 24}, "\\bf Bold words hold to the end of their group."},
      {510, Box{36, 174, 568, 24}, "\\cal CALLIGRAPHIC CAPITALS \\bssf and bold sans serif"},
      {511, Box{36, 200, 568, 26}, "$$Words after a formula are set in italic."},
  };
  for (const auto& t : texts) {
    NamedRow row = Placed(t.id, "TeX " + std::to_string(t.id), tex, t.box);
    objects.Caption(tex, Merge(row, {{"Text", t.text}, {"Alignment", std::int32_t{3}}}));
  }
  NamedRow picture =
      Placed(Ids::kTexImage, "Sunset", tex, Box{536, 300, kSunsetWidth, kSunsetHeight});
  objects.Image(tex, Merge(picture, {{"KeepSize", true}, {"MainFileID", kSunsetPicture}}));
  NamedRow tex_object = Placed(Ids::kTexObject, "Formulae and a link", tex, Box{36, 228, 490, 20});
  objects.Tex(
      tex, Merge(tex_object, {{"Text",
                               "\\link Go on to sound and video \\image{arrow} or stay for a TeX "
                               "object's formulae:{ $\\sum_{i=1}^n x_i^2 \\leq "
                               "\\left(\\alpha+\\beta\\right)^2$} and{ $\\overline\\sqrt{ab} "
                               "\\leq (a+b)/2$}, and a display:\\newline $$\\[M = \\left( "
                               "\\begin{array}[cc]a & b \\\\ c & d \\end{array} \\right)\\]"},
                              {"ImageOwnerID", Ids::kTexObject},
                              {"BackgroundColour", kWhite}}));
  objects.TexImage({{"ID", Ids::kTexLinkImage},
                    {"OwnerID", Ids::kTexObject},
                    {"Name", "arrow"},
                    {"UseStandardImage", false},
                    {"MainFileID", kArrowPicture},
                    {"HighlightFileID", kArrowLitPicture},
                    {"ClickAction", Code(ActionCode::kGoToPage)},
                    {"ClickID", Ids::kMediaPage}});
  objects.Button(tex, Ids::kTexBack, Box{20, 400, 120, 40}, "Back", ActionCode::kGoToPage,
                 Ids::kImagesPage);
  objects.Button(tex, Ids::kTexLight, Box{170, 400, 140, 40}, "Light the link",
                 ActionCode::kSetTexHighlight, Ids::kTexObject);
  objects.Button(tex, Ids::kTexClear, Box{330, 400, 140, 40}, "Put it out",
                 ActionCode::kClearTexHighlights, Ids::kTexObject);
  objects.Button(tex, Ids::kTexNext, Box{500, 400, 120, 40}, "Next", ActionCode::kGoToPage,
                 Ids::kMediaPage);

  // Sound and video: a button plays the tune, whose sync points light its
  // words as the notes sound; another plays the video on the screen at the
  // right. The arrow keys seek the open clip and pause it.
  const std::int32_t av = Ids::kMediaPage;
  objects.Shape(av, Banner(1100, av, kTeal));
  objects.Caption(av, Text(1116, av, Box{20, 16, 600, 32}, "Sound and video", 20, true, kWhite, 1));
  objects.Caption(av, RegistryText(1117, av, Box{40, 80, 280, 90},
                                   "Play the sound: each word lights up as its note plays. Play "
                                   "the video: it shows on the screen. The arrow keys move the "
                                   "playing clip on or back and pause it.",
                                   kInkColour));
  for (int i = 0; i < 4; ++i) {
    const std::int32_t id = Ids::kFirstWord + i;
    NamedRow word =
        Text(id, av, Box{40 + 70 * i, 190, 64, 36}, kDemoNotes[i].word, 18, true, kNavy, 1);
    objects.Caption(av, Merge(word, {{"Highlight", true}, {"HighlightColour", kOrange}}));
  }
  objects.Button(av, Ids::kPlaySound, Box{40, 260, 140, 40}, "Play sound",
                 ActionCode::kPlayMultimedia, Ids::kSound);
  objects.Button(av, Ids::kPlayVideo, Box{400, 300, 160, 40}, "Play video",
                 ActionCode::kPlayMultimedia, Ids::kVideo);
  objects.Button(av, Ids::kMediaBack, Box{20, 400, 120, 40}, "Back", ActionCode::kGoToPage,
                 Ids::kTexPage);
  objects.Button(av, Ids::kMediaNext, Box{500, 400, 120, 40}, "Next", ActionCode::kGoToPage,
                 Ids::kWindowedPage);
  objects.Button(av, Ids::kMotionOpen, Box{180, 400, 120, 40}, "Motion", ActionCode::kGoToPage,
                 Ids::kMotionPage);

  // Animation and panorama: Play animation runs the drawn frames once; Move
  // panorama glides the view to the landscape's bottom right corner and
  // Position panorama puts it back at its start position.
  const std::int32_t motion = Ids::kMotionPage;
  objects.Shape(motion, Banner(1404, motion, kTeal));
  objects.Caption(motion, Text(1405, motion, Box{20, 16, 600, 32}, "Animation and panorama", 20,
                               true, kWhite, 1));
  objects.Animation(motion, Joined(Placed(Ids::kAnimation, "Bar", motion, Box{40, 90, 160, 40}),
                                   {{"Visible", true},
                                    {"FileID", Ids::kFramesFile},
                                    {"PositionOwnerID", Ids::kAnimation}}));
  objects.Panorama(motion,
                   Joined(Placed(Ids::kPanorama, "Landscape", motion, Box{260, 80, 320, 150}),
                          {{"Visible", true},
                           {"FileID", Ids::kLandscapePicture},
                           {"StartWindowID", Ids::kPanoramaStart},
                           {"StandardSpeed", std::int32_t{400}},
                           {"MoveOwnerID", Ids::kPanorama},
                           {"PositionOwnerID", Ids::kPanorama}}));
  objects.Button(motion, Ids::kPlayAnimation, Box{40, 300, 160, 40}, "Play animation",
                 ActionCode::kPlayAnimation, Ids::kAnimation);
  objects.Button(motion, Ids::kMovePanorama, Box{260, 300, 150, 40}, "Move panorama",
                 ActionCode::kMovePanorama, Ids::kPanorama, 0, Ids::kPanoramaMove);
  objects.Button(motion, Ids::kPositionPanorama, Box{430, 300, 170, 40}, "Position panorama",
                 ActionCode::kPositionPanorama, Ids::kPanorama, 0, Ids::kPanoramaStart);
  objects.Button(motion, Ids::kMotionBack, Box{20, 400, 120, 40}, "Back", ActionCode::kGoToPage,
                 Ids::kMediaPage);
  objects.Button(motion, Ids::kMotionNext, Box{500, 400, 120, 40}, "Next", ActionCode::kGoToPage,
                 Ids::kWindowedPage);

  // Typing, text and lists: the captions and buttons around the page's
  // native controls (FillTyping makes those). Enter in the input box runs
  // the answer check, which sets the verdict caption.
  const std::int32_t typing = Ids::kWindowedPage;
  objects.Shape(typing, Banner(1600, typing, kRose));
  objects.Caption(typing, Text(1601, typing, Box{20, 16, 600, 32}, "Typing, text and lists", 20,
                               true, kWhite, 1));
  objects.Caption(
      typing, RegistryText(1602, typing, Box{40, 80, 280, 40},
                           "Write a+2b over the prompt, its terms in any order, and press Enter:",
                           kInkColour));
  objects.Caption(typing, Text(Ids::kVerdictText, typing, Box{40, 160, 280, 24},
                               "The answer checker waits.", 12, true, kNavy));
  objects.Button(typing, Ids::kResetAnswer, Box{40, 196, 180, 36}, "Reset input box",
                 ActionCode::kResetInputBox, Ids::kAnswerBox);
  objects.Caption(typing, RegistryText(1608, typing, Box{360, 80, 240, 60},
                                       "The window's history pages: choose one with the arrow "
                                       "keys and Enter, or click it.",
                                       kInkColour));
  objects.Button(typing, Ids::kWindowedBack, Box{20, 400, 120, 40}, "Back", ActionCode::kGoToPage,
                 Ids::kMediaPage);
  objects.Button(typing, Ids::kWindowedNext, Box{500, 400, 120, 40}, "Next", ActionCode::kGoToPage,
                 Ids::kDragPage);

  FillDragPage(objects);
  FillStepPages(objects);

  // Goodbye: entering it sets the return value from its variable; its
  // button closes the project.
  const std::int32_t goodbye = Ids::kGoodbyePage;
  objects.Shape(goodbye, Banner(400, goodbye, kNavy));
  objects.Caption(goodbye,
                  Text(401, goodbye, Box{20, 16, 600, 32}, "Goodbye", 20, true, kWhite, 1));
  objects.Caption(goodbye, RegistryText(404, goodbye, Box{40, 100, 560, 60},
                                        "Press Finish to close the project.", kInkColour));
  objects.Caption(goodbye, RegistryText(Ids::kProductText, goodbye, Box{40, 200, 560, 40},
                                        "Press Compute to multiply.", kInkColour));
  objects.Button(goodbye, Ids::kCompute, Box{40, 400, 120, 40}, "Compute",
                 ActionCode::kSetCaptionText, kShowProduct);
  objects.Button(goodbye, Ids::kFinish, Box{260, 400, 120, 40}, "Finish", ActionCode::kCloseProject,
                 0);

  // The second window's page: its button closes that window only.
  const std::int32_t second = Ids::kSecondPage;
  objects.Caption(second, Text(1001, second, Box{20, 20, 280, 60},
                               "A second window of the project.", 12, false, kNavy, 1));
  objects.Button(second, Ids::kSecondClose, Box{100, 160, 120, 40}, "Close",
                 ActionCode::kCloseWindow, 0);
}

// The sound and video page's clips: the tune, whose sync points first
// disable its words (a highlight by action lights disabled objects only),
// then light each word while its note plays and put the one before it out;
// the tune's Finish action puts the last word out. The video plays on the
// screen its DisplayID names.
void FillMedia(Table& clips, Table& sync_points, Table& screens) {
  const std::int32_t av = Ids::kMediaPage;
  const std::int32_t caption = TxCaption::kKind;
  const std::int32_t last_word = Ids::kFirstWord + 3;
  clips.Add({{"ID", Ids::kSound},
             {"Name", "Tune"},
             {"PageID", av},
             {"FileID", Ids::kSoundFile},
             {"SyncOwnerID", Ids::kSound},
             {"FinishType", Code(ActionCode::kRemoveHighlight)},
             {"FinishID", last_word},
             {"FinishModifier", caption}});
  clips.Add({{"ID", Ids::kVideo},
             {"Name", "Sunset video"},
             {"PageID", av},
             {"FileID", Ids::kVideoFile},
             {"DisplayID", Ids::kScreen},
             {"SyncOwnerID", Ids::kVideo}});
  std::int32_t id = 1;
  auto sync = [&](std::int32_t time, ActionCode action, std::int32_t word) {
    sync_points.Add({{"ID", id},
                     {"OwnerID", Ids::kSound},
                     {"Name", "Sync " + std::to_string(id)},
                     {"Time", time},
                     {"ActionType", Code(action)},
                     {"ActionID", word},
                     {"ActionModifier", caption}});
    ++id;
  };
  for (std::int32_t i = 0; i < 4; ++i) sync(i, ActionCode::kDisableObject, Ids::kFirstWord + i);
  for (std::int32_t i = 0; i < 4; ++i) {
    const std::int32_t start = kDemoNotes[i].start_ms;
    // Two sync points at one time would run only the first: the next word
    // lights a millisecond after the last one goes out.
    if (i > 0) sync(start, ActionCode::kRemoveHighlight, Ids::kFirstWord + i - 1);
    sync(start + (i > 0 ? 1 : 0), ActionCode::kHighlightObject, Ids::kFirstWord + i);
  }
  screens.Add({{"ID", Ids::kScreen},
               {"Name", "Screen"},
               {"PageID", av},
               {"Left", std::int32_t{360}},
               {"Top", std::int32_t{90}},
               {"Width", std::int32_t{240}},
               {"Height", std::int32_t{180}},
               {"Visible", true},
               {"BackgroundColour", std::int32_t{0}}});
}

// A page's string variable whose default is a text row of its own ID.
void AddPageText(Table& variables, Table& variable_texts, std::int32_t id, const std::string& name,
                 std::int32_t page, const std::string& text) {
  variables.Add({{"ID", id},
                 {"Name", name},
                 {"Scope", std::int32_t{kScopePage}},
                 {"OwnerID", page},
                 {"Type", std::int32_t{kValueString}},
                 {"Default", id}});
  variable_texts.Add({{"ID", id}, {"OwnerID", id}, {"Value", text}});
}

// A page's assignment of one of its string variables to a caption's text,
// run by "Set caption text".
NamedRow CaptionFromVariable(std::int32_t id, const std::string& name, std::int32_t page,
                             std::int32_t variable, std::int32_t caption) {
  return {{"ID", id},
          {"Name", name},
          {"Scope", std::int32_t{kScopePage}},
          {"OwnerID", page},
          {"Type", std::int32_t{kValueString}},
          {"SourceType", std::int32_t{kOperandVariable}},
          {"SourceID", variable},
          {"TargetType", std::int32_t{kTargetCaption}},
          {"TargetID", caption}};
}

// The tables the typing page's controls and its answer check fill.
struct TypingTables {
  Table &inputs, &text_boxes, &lists, &conditionals, &variables, &variable_texts, &functions,
      &assignments, &resources, &tabs;
};

// The rich text of the typing page's text box, an entry of the page's pack.
constexpr const char* kTypingRtf =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}}"
    "{\\colortbl;\\red16\\green32\\blue96;\\red224\\green96\\blue128;}"
    "\\f0\\fs20\\cf1 A text box shows \\b rich text\\b0  from the page's pack: "
    "\\i italic\\i0 , \\ul underlined\\ul0 , \\cf2 coloured\\cf1  and "
    "\\f1\\fs24 another face\\f0\\fs20 .\\par "
    "Tabs:\\tab one\\tab two\\par "
    "This one is read-only; it scrolls when the text is longer than the box.\\par}";

// The typing page's controls: the input box, whose Enter runs the check (a
// conditional action on the answer checker's sums of the typed text and
// the expected answer, setting the verdict caption from one of two
// variables); the text box; the list box; and the tab stops from the input
// box to the list.
void FillTyping(TypingTables& t) {
  const std::int32_t page = Ids::kWindowedPage;
  constexpr std::int32_t kExpected = 1640, kRight = 1641, kTryAgain = 1642;
  constexpr std::int32_t kShowRight = 1650, kShowTryAgain = 1651;
  // The box starts with a prompt that the reader replaces (a table file
  // cannot keep an empty starting text: it reads as the column default).
  NamedRow box = Placed(Ids::kAnswerBox, "Answer", page, Box{40, 124, 200, 24});
  t.inputs.Add(Merge(box, {{"Text", "Your answer"},
                           {"FontName", "Arial"},
                           {"FontSize", std::int32_t{12}},
                           {"MaxLength", std::int32_t{20}},
                           {"FinishAction", Code(ActionCode::kConditionalAction)},
                           {"FinishID", Ids::kCheckAnswer}}));
  for (const auto& [id, name, text] :
       {std::tuple{kExpected, "Expected answer", "a+2b"}, std::tuple{kRight, "Right", "Right"},
        std::tuple{kTryAgain, "Try again", "Try again"}}) {
    AddPageText(t.variables, t.variable_texts, id, name, page, text);
  }
  t.functions.Add({{"ID", Ids::kAnswerSum},
                   {"Name", "Same sum"},
                   {"Scope", std::int32_t{kScopePage}},
                   {"OwnerID", page},
                   {"Type", std::int32_t{kValueBoolean}},
                   {"FunctionType", std::int32_t{55}},
                   {"Source1Type", std::int32_t{kOperandInputText}},
                   {"Source1ID", Ids::kAnswerBox},
                   {"Source2Type", std::int32_t{kOperandVariable}},
                   {"Source2ID", kExpected}});
  for (const auto& [id, name, source] : {std::tuple{kShowRight, "Say right", kRight},
                                         std::tuple{kShowTryAgain, "Say try again", kTryAgain}}) {
    t.assignments.Add(CaptionFromVariable(id, name, page, source, Ids::kVerdictText));
  }
  t.conditionals.Add({{"ID", Ids::kCheckAnswer},
                      {"Name", "Check the answer"},
                      {"PageID", page},
                      {"ConditionValue", std::int32_t{kOperandFunction}},
                      {"ConditionID", Ids::kAnswerSum},
                      {"TrueAction", Code(ActionCode::kSetCaptionText)},
                      {"TrueID", kShowRight},
                      {"FalseAction", Code(ActionCode::kSetCaptionText)},
                      {"FalseID", kShowTryAgain}});

  t.resources.Add({{"ID", Ids::kRichText},
                   {"Name", "Rich text"},
                   {"FileType", std::int32_t{6}},
                   {"Path", "rtf\\" + std::to_string(Ids::kRichText) + ".rtf"},
                   {"InUse", true}});
  NamedRow text_box = Placed(Ids::kRichTextBox, "Rich text", page, Box{40, 250, 280, 130});
  t.text_boxes.Add(Merge(text_box, {{"FileID", Ids::kRichText}, {"ReadOnly", true}}));

  NamedRow list = Placed(Ids::kPagesList, "History pages", page, Box{360, 144, 240, 236});
  t.lists.Add(Merge(list, {{"FontName", "Arial"}, {"FontSize", std::int32_t{12}}}));

  t.tabs.Add({{"ID", kFirstTypingTab},
              {"Name", "Answer"},
              {"PageID", page},
              {"ItemType", std::int32_t{TxInputBox::kKind}},
              {"ItemID", Ids::kAnswerBox},
              {"NextTab", kFirstTypingTab + 1}});
  t.tabs.Add({{"ID", kFirstTypingTab + 1},
              {"Name", "History pages"},
              {"PageID", page},
              {"ItemType", std::int32_t{TxList::kKind}},
              {"ItemID", Ids::kPagesList},
              {"NextTab", std::int32_t{0}}});
}

// The tables the drag-and-drop page's rules fill.
struct DragTables {
  Table &sites, &sets, &sources, &targets, &variables, &variable_texts, &assignments;
};

// The drag-and-drop page's rules: the drag set (disabled until "Enable
// drag" names it; a miss goes back in 300 ms), its sources (the pieces)
// and targets (one drop site per slot, snapping a piece whose centre is
// over the slot and setting the verdict caption 100 ms after the drop).
void FillDragRules(DragTables& t) {
  const std::int32_t page = Ids::kDragPage;
  constexpr std::int32_t kWellPlaced = 1271;
  t.sets.Add({{"ID", Ids::kDragSet},
              {"Name", "Pieces into slots"},
              {"PageID", page},
              {"SnapBack", true},
              {"Duration", std::int32_t{300}},
              {"SourceOwnerID", Ids::kDragSet},
              {"TargetOwnerD", Ids::kDragSet}});
  for (std::int32_t n = 0; n < 3; ++n) {
    t.sources.Add({{"ID", Ids::kDragSet + 1 + n},
                   {"OwnerID", Ids::kDragSet},
                   {"Name", "Piece " + std::to_string(n + 1)},
                   {"ObjectType", std::int32_t{TxShape::kKind}},
                   {"ObjectID", Ids::kFirstPiece + n}});
    t.targets.Add({{"ID", Ids::kDragSet + 1 + n},
                   {"OwnerID", Ids::kDragSet},
                   {"Name", "Slot " + std::to_string(n + 1)},
                   {"ObjectID", Ids::kFirstDropSite + n}});
    t.sites.Add({{"ID", Ids::kFirstDropSite + n},
                 {"Name", "Slot " + std::to_string(n + 1)},
                 {"PageID", page},
                 {"TargetType", std::int32_t{TxShape::kKind}},
                 {"TargetID", Ids::kFirstSlot + n},
                 {"Tolerance", std::int32_t{10}},
                 {"SnapTo", true},
                 {"AlignLR", std::int32_t{2}},
                 {"AlignTB", std::int32_t{2}},
                 {"HitAction", Code(ActionCode::kSetCaptionText)},
                 {"HitID", Ids::kSayWellPlaced}});
  }
  AddPageText(t.variables, t.variable_texts, kWellPlaced, "Well placed", page, "Well placed");
  t.assignments.Add(CaptionFromVariable(Ids::kSayWellPlaced, "Say well placed", page, kWellPlaced,
                                        Ids::kPlacedText));
}

// The tables of the graphic kinds, which no page shows: kvgraphic draws
// their rows.
struct GraphicTables {
  Table &graphics, &items, &system_texts, &rule_boxes, &lines, &conics, &graphs, &variables,
      &variable_texts, &functions;
};

// One row of each graphic kind, all of them items of one graphic: a framed
// panel, a line, an ellipse and a hyperbola, the graph of the sine over
// one period, a plain system text and a typeset one whose formula another
// system text supplies (a macro, drawn in that text's colour). The graph
// plots a project-wide function of a project-wide real variable. The
// formula has a group of its own, so that the words after it stay upright.
void FillGraphics(GraphicTables& t) {
  constexpr std::int32_t kProjectScope = 2;
  // A typeset system text's font is the typesetter's font selection: -1
  // sets it in the bitmap TeX fonts throughout, as the TeX page is.
  constexpr std::int32_t kBitmapTexFonts = -1;
  constexpr std::int32_t kSine = 51;
  // A real variable keeps its default as a text (0 here).
  t.variables.Add({{"ID", Ids::kGraphX},
                   {"Name", "x"},
                   {"Scope", kProjectScope},
                   {"Type", std::int32_t{kValueReal}},
                   {"Default", Ids::kGraphX}});
  t.variable_texts.Add({{"ID", Ids::kGraphX}, {"OwnerID", Ids::kGraphX}, {"Value", "0"}});
  t.functions.Add({{"ID", Ids::kGraphSine},
                   {"Name", "sin x"},
                   {"Scope", kProjectScope},
                   {"Type", std::int32_t{kValueReal}},
                   {"FunctionType", kSine},
                   {"Source1Type", std::int32_t{kOperandVariable}},
                   {"Source1ID", Ids::kGraphX}});
  t.rule_boxes.Add({{"ID", std::int32_t{1}},
                    {"Name", "Panel"},
                    {"Style", std::int32_t{4}},
                    {"PenWidth", std::int32_t{2}},
                    {"Width", std::int32_t{380}},
                    {"Height", std::int32_t{280}},
                    {"LineColourID", kInkColour},
                    {"FillColourID", kPaperColour}});
  t.rule_boxes.Add({{"ID", std::int32_t{2}},
                    {"Name", "Rule"},
                    {"Style", std::int32_t{1}},
                    {"PenWidth", std::int32_t{1}},
                    {"Width", std::int32_t{340}},
                    {"LineColourID", kInkColour}});
  t.lines.Add({{"ID", std::int32_t{1}},
               {"Name", "Slope"},
               {"Length", std::int32_t{90}},
               {"Angle", std::int32_t{300}},
               {"PenWidth", std::int32_t{2}},
               {"ColourID", kAccentColour}});
  t.conics.Add({{"ID", std::int32_t{1}},
                {"Name", "Ellipse"},
                {"AxisA", std::int32_t{44}},
                {"AxisB", std::int32_t{22}},
                {"Angle", std::int32_t{300}},
                {"PenWidth", std::int32_t{2}},
                {"ColourID", kWarmColour}});
  t.conics.Add({{"ID", std::int32_t{2}},
                {"Name", "Hyperbola"},
                {"AxisA", std::int32_t{12}},
                {"AxisB", std::int32_t{-10}},
                {"PenWidth", std::int32_t{2}},
                {"ColourID", kAccentColour},
                {"HalfX", std::int32_t{50}},
                {"HalfY", std::int32_t{40}}});
  t.graphs.Add({{"ID", std::int32_t{1}},
                {"Name", "Sine"},
                {"FunctionID", Ids::kGraphSine},
                {"VariableID", Ids::kGraphX},
                {"PenWidth", std::int32_t{2}},
                {"ColourID", kInkColour},
                {"XMin", "-3.1416"},
                {"XMax", "3.1416"},
                {"YMin", "-1.25"},
                {"YMax", "1.25"},
                {"HalfX", std::int32_t{160}},
                {"HalfY", std::int32_t{40}}});
  t.system_texts.Add({{"ID", std::int32_t{1}},
                      {"Name", "Title"},
                      {"Text", "Graphics drawn by kvgraphic"},
                      {"SysFontID", kSansSystemFont},
                      {"ColourID", kInkColour}});
  t.system_texts.Add({{"ID", std::int32_t{2}},
                      {"Name", "Pythagoras"},
                      {"TeXname", "pythagoras"},
                      {"Text", "$a^2+b^2=c^2$"},
                      {"SysFontID", kBitmapTexFonts},
                      {"ColourID", kAccentColour}});
  t.system_texts.Add({{"ID", std::int32_t{3}},
                      {"Name", "Right triangles"},
                      {"TeXname", "triangles"},
                      {"Text", "In a right triangle{ \\pythagoras} holds."},
                      {"SysFontID", kBitmapTexFonts},
                      {"ColourID", kInkColour}});
  t.graphics.Add({{"ID", Ids::kGraphic}, {"Name", "The demo's graphics"}, {"FirstItemID", 1}});
  // Item types: 1 system text, 2 rule box, 3 line, 4 conic, 5 graph. The
  // first item is drawn last, on top; the panel, last, lies below them all.
  const struct {
    std::int32_t type, id, left, top;
  } items[] = {{1, 1, 20, 30}, {1, 3, 20, 238}, {2, 2, 20, 44},  {5, 1, 30, 110},
               {3, 1, 40, 56}, {4, 1, 160, 60}, {4, 2, 270, 50}, {2, 1, 10, 10}};
  for (std::size_t i = 0; i < std::size(items); ++i) {
    const auto id = static_cast<std::int32_t>(i + 1);
    t.items.Add({{"ID", id},
                 {"OwnerID", Ids::kGraphic},
                 {"Name", std::string(TxGraphic::kDefaultItemName)},
                 {"ItemType", items[i].type},
                 {"ItemID", items[i].id},
                 {"Left", items[i].left},
                 {"Top", items[i].top},
                 {"NextID", i + 1 < std::size(items) ? id + 1 : 0}});
  }
}

// Pictures, drawn by code: a sunset (and a brighter one for the highlight)
// and a tile pattern. Pixels are 0x00RRGGBB.
gfx::Bitmap Sunset(bool lit) {
  gfx::Bitmap bitmap(kSunsetWidth, kSunsetHeight);
  for (int y = 0; y < kSunsetHeight; ++y) {
    for (int x = 0; x < kSunsetWidth; ++x) {
      const int dx = x - kSunsetWidth / 2, dy = y - kSunsetHeight * 2 / 3;
      std::uint32_t pixel;
      if (y > kSunsetHeight * 2 / 3) {
        pixel = 0x00204080;  // sea
      } else if (dx * dx + dy * dy < 144) {
        pixel = 0x00FFE040;  // sun
      } else {
        const std::uint32_t green = static_cast<std::uint32_t>(64 + y * 3);
        pixel = 0x00F00000 | (green << 8) | 0x30;
      }
      if (lit) pixel = ((pixel >> 1) & 0x007F7F7F) + 0x00808080;  // halfway to white
      bitmap.setPixel(x, y, pixel);
    }
  }
  return bitmap;
}

gfx::Bitmap Tiles() {
  gfx::Bitmap bitmap(kTilesSide, kTilesSide);
  for (int y = 0; y < kTilesSide; ++y)
    for (int x = 0; x < kTilesSide; ++x)
      bitmap.setPixel(x, y, ((x / 8 + y / 8) % 2) != 0 ? 0x00208020 : 0x00F0F0C0);
  return bitmap;
}

// A right arrow on white, the link's image; lit, in orange.
gfx::Bitmap Arrow(bool lit) {
  const std::uint32_t ink = lit ? 0x00F08020 : 0x00102060;
  gfx::Bitmap bitmap(kArrowWidth, kArrowHeight, 0x00FFFFFF);
  const int mid = kArrowHeight / 2;
  for (int y = 0; y < kArrowHeight; ++y) {
    for (int x = 2; x < kArrowWidth - 2; ++x) {
      const int head = kArrowWidth - 2 - mid - 1;
      const bool shaft = x < head && y >= mid - 2 && y <= mid + 1;
      const bool tip = x >= head && std::abs(y - mid) + (x - head) <= mid;
      if (shaft || tip) bitmap.setPixel(x, y, ink);
    }
  }
  return bitmap;
}

std::string WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  if (bytes.empty() || !os::ReplaceFile(path.string(), bytes.data(), bytes.size(), true))
    return "cannot write " + path.string();
  return {};
}

}  // namespace

std::string WriteDemoProject(const std::string& folder, bool unpacked) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return "cannot create " + folder + ": " + ec.message();
  const std::filesystem::path dir(folder);

  // The loaders whose columns the tables take.
  const std::unique_ptr<ColourKind> colours = RegisterColourKind();
  const std::unique_ptr<CaptionKind> captions = RegisterCaptionKind();
  const std::unique_ptr<ShapeKind> shapes = RegisterShapeKind();
  const std::unique_ptr<ImageKind> images = RegisterImageKind();
  const std::unique_ptr<GroupKind> groups = RegisterGroupKind();
  const std::unique_ptr<ArrayFamilyKind> families = RegisterArrayFamilyKind();
  const std::unique_ptr<RepeatedActionKind> repeated = RegisterRepeatedActionKind();
  const std::unique_ptr<PositionKind> positions = RegisterPositionKind();
  const std::unique_ptr<MoveKind> moves = RegisterMoveKind();
  const std::unique_ptr<MultipleActionKind> multiples = RegisterMultipleActionKind();
  const std::unique_ptr<TabKind> tabs = RegisterTabKind();
  const std::unique_ptr<VariableKind> variables = RegisterVariableKind();
  const std::unique_ptr<FunctionKind> functions = RegisterFunctionKind();
  const std::unique_ptr<AssignmentKind> assignments = RegisterAssignmentKind();
  const std::unique_ptr<SystemFontKind> system_fonts = RegisterSystemFontKind();
  const std::unique_ptr<TexFontKind> tex_fonts = RegisterTexFontKind();
  const std::unique_ptr<TexObjectKind> tex_objects = RegisterTexObjectKind();
  const std::unique_ptr<MultimediaKind> multimedia = RegisterMultimediaKind();
  const std::unique_ptr<VideoScreenKind> screens = RegisterVideoScreenKind();
  const std::unique_ptr<AnimationKind> animations = RegisterAnimationKind();
  const std::unique_ptr<PanoramaKind> panoramas = RegisterPanoramaKind();
  const std::unique_ptr<InputBoxKind> input_boxes = RegisterInputBoxKind();
  const std::unique_ptr<TextBoxKind> text_boxes = RegisterTextBoxKind();
  const std::unique_ptr<ListBoxKind> list_boxes = RegisterListBoxKind();
  const std::unique_ptr<ConditionalActionKind> conditionals = RegisterConditionalActionKind();
  const std::unique_ptr<DropSiteKind> drop_sites = RegisterDropSiteKind();
  const std::unique_ptr<DragSetKind> drag_sets = RegisterDragSetKind();
  const std::unique_ptr<SliderKind> sliders = RegisterSliderKind();
  const std::unique_ptr<ScrollBoxKind> scroll_boxes = RegisterScrollBoxKind();
  TxWindowHelper window_loader;
  TxPageHelper page_loader;
  TxResourceHelper resource_loader;
  LxFieldRecord project_columns;
  TxProject::BuildFieldList(project_columns);

  Table project(TxProject::kTable, project_columns);
  project.Add({{"ID", std::int32_t{1}},
               {"Name", "kvplay demo"},
               {"StartWindowID", Ids::kMainWindow},
               {"Version", kContentVersion}});

  Table windows(window_loader.TableTag(), window_loader.Fields());
  // Stored sizes include the frame: 6 pixels across, 27 down.
  windows.Add({{"ID", Ids::kMainWindow},
               {"Name", "Main"},
               {"Caption", "kvplay demo"},
               {"DefaultCaption", false},
               {"Width", std::int32_t{646}},
               {"Height", std::int32_t{507}},
               {"Position", std::int32_t{0}},
               {"StartPageID", Ids::kWelcomePage},
               {"TrackHistory", true}});
  windows.Add({{"ID", Ids::kSecondWindow},
               {"Name", "Second"},
               {"Caption", "Second window"},
               {"DefaultCaption", false},
               {"Width", std::int32_t{326}},
               {"Height", std::int32_t{267}},
               {"Position", std::int32_t{3}},
               {"StartPageID", Ids::kSecondPage}});

  Table colour_table(colours->Helper().TableTag(), colours->Helper().Fields());
  colour_table.Add({{"ID", kInkColour}, {"Name", "Ink"}, {"Colour", kNavy}});
  colour_table.Add({{"ID", kAccentColour}, {"Name", "Accent"}, {"Colour", kRose}});
  colour_table.Add({{"ID", kWarmColour}, {"Name", "Warm"}, {"Colour", kOrange}});
  colour_table.Add({{"ID", kPaperColour}, {"Name", "Paper"}, {"Colour", kWhite}});

  Table variable_table(variables->Helper().TableTag(), variables->Helper().Fields());
  variable_table.Add({{"ID", kResultVariable},
                      {"Name", "Result"},
                      {"Scope", std::int32_t{kScopePage}},
                      {"OwnerID", Ids::kGoodbyePage},
                      {"Type", std::int32_t{kValueInteger}},
                      {"Default", kResultValue}});
  const auto page_state = [](std::int32_t id, const char* name, std::int32_t type) {
    return NamedRow{{"ID", id},
                    {"Name", name},
                    {"Scope", std::int32_t{kScopePage}},
                    {"OwnerID", Ids::kGoodbyePage},
                    {"Type", type}};
  };
  variable_table.Add(Joined(page_state(kFactorA, "A", kValueInteger), {{"Default", 6}}));
  variable_table.Add(Joined(page_state(kFactorB, "B", kValueInteger), {{"Default", 7}}));
  variable_table.Add(
      Joined(page_state(kLabelVariable, "Label", kValueString), {{"Default", kLabelText}}));
  Table variable_texts(TxVariable::kTextTable, variables->Helper().TextFields());
  variable_texts.Add({{"ID", kLabelText}, {"OwnerID", kLabelVariable}, {"Value", "6 x 7 = "}});

  const auto operands = [](std::int32_t type1, std::int32_t id1, std::int32_t type2,
                           std::int32_t id2) {
    return NamedRow{
        {"Source1Type", type1}, {"Source1ID", id1}, {"Source2Type", type2}, {"Source2ID", id2}};
  };
  Table function_table(functions->Helper().TableTag(), functions->Helper().Fields());
  function_table.Add(
      Joined(page_state(kProduct, "A x B", kValueInteger),
             Joined({{"FunctionType", std::int32_t{2}}},
                    operands(kOperandVariable, kFactorA, kOperandVariable, kFactorB))));
  function_table.Add(Joined(
      page_state(kProductDigits, "Product as text", kValueString),
      Joined({{"FunctionType", std::int32_t{17}}}, operands(kOperandFunction, kProduct, 0, 0))));
  function_table.Add(
      Joined(page_state(kProductLine, "Label and product", kValueString),
             Joined({{"FunctionType", std::int32_t{38}}},
                    operands(kOperandVariable, kLabelVariable, kOperandFunction, kProductDigits))));

  Table assignment_table(assignments->Helper().TableTag(), assignments->Helper().Fields());
  assignment_table.Add(Joined(page_state(kShowProduct, "Show the product", kValueString),
                              {{"SourceType", kOperandFunction},
                               {"SourceID", kProductLine},
                               {"TargetType", kTargetCaption},
                               {"TargetID", Ids::kProductText}}));

  Table resources(TxResourceHelper::kTable, resource_loader.Fields());
  resources.Add({{"ID", kSunsetPicture},
                 {"Name", "Sunset"},
                 {"FileType", std::int32_t{1}},
                 {"Path", "bmp\\1.bmp"},
                 {"InUse", true}});
  resources.Add({{"ID", kSunsetLitPicture},
                 {"Name", "Sunset lit"},
                 {"FileType", std::int32_t{1}},
                 {"Path", "bmp\\2.bmp"},
                 {"InUse", true}});
  resources.Add({{"ID", kTilesPicture},
                 {"Name", "Tiles"},
                 {"FileType", std::int32_t{1}},
                 {"Path", "bmp\\3.bmp"},
                 {"InUse", true}});
  resources.Add({{"ID", kArrowPicture},
                 {"Name", "Arrow"},
                 {"FileType", std::int32_t{1}},
                 {"Path", "bmp\\4.bmp"},
                 {"InUse", true}});
  resources.Add({{"ID", kArrowLitPicture},
                 {"Name", "Arrow lit"},
                 {"FileType", std::int32_t{1}},
                 {"Path", "bmp\\5.bmp"},
                 {"InUse", true}});

  // The sound and the video: files beside the project in wav/ and avi/.
  resources.Add({{"ID", Ids::kSoundFile},
                 {"Name", "Tune"},
                 {"FileType", std::int32_t{3}},
                 {"Path", "wav\\1101.wav"},
                 {"InUse", true}});
  resources.Add({{"ID", Ids::kVideoFile},
                 {"Name", "Sunset video"},
                 {"FileType", std::int32_t{4}},
                 {"Path", "avi\\1102.avi"},
                 {"InUse", true}});
  // The animation's frame file and the panorama's landscape, in page 14's pack.
  resources.Add({{"ID", Ids::kFramesFile},
                 {"Name", "Bar frames"},
                 {"FileType", std::int32_t{10}},
                 {"Path", "kvv\\1401.kvv"},
                 {"InUse", true}});
  resources.Add({{"ID", Ids::kLandscapePicture},
                 {"Name", "Landscape"},
                 {"FileType", std::int32_t{1}},
                 {"Path", "bmp\\1402.bmp"},
                 {"InUse", true}});
  Table panorama_positions(TxPanorama::kPositionsTable, panoramas->Helper().PositionFields());
  panorama_positions.Add({{"ID", Ids::kPanoramaStart},
                          {"OwnerID", Ids::kPanorama},
                          {"Name", "Start"},
                          {"Top", std::int32_t{200}},
                          {"Left", std::int32_t{100}}});
  Table panorama_moves(TxPanorama::kMovesTable, panoramas->Helper().MoveFields());
  panorama_moves.Add({{"ID", Ids::kPanoramaMove},
                      {"OwnerID", Ids::kPanorama},
                      {"Name", "To the bottom right"},
                      {"DestinationID", std::int32_t{0}},
                      {"DestinationDefPos", std::int32_t{3}},
                      {"UseDefSpeed", true}});

  // Tables the demo has no rows for are there empty, as in any project
  // folder: the player looks for them.
  Table scroll_box_table(TxScroll::kTable, scroll_boxes->Helper().Fields());
  Table animation_positions(TxAnimation::kPositionsTable, animations->Helper().PositionFields());

  Table clips(multimedia->Helper().TableTag(), multimedia->Helper().Fields());
  Table sync_points(TxMultimedia::kSyncTable, multimedia->Helper().SyncFields());
  Table screen_table(screens->Helper().TableTag(), screens->Helper().Fields());
  FillMedia(clips, sync_points, screen_table);

  // The TeX fonts, made from Latin Modern, stand on a serif system font.
  Table system_font_table(system_fonts->Helper().TableTag(), system_fonts->Helper().Fields());
  system_font_table.Add({{"ID", kSerifSystemFont},
                         {"Name", "Serif"},
                         {"FontName", "Times New Roman"},
                         {"FontSize", std::int32_t{12}}});
  system_font_table.Add({{"ID", kSansSystemFont},
                         {"Name", "Sans"},
                         {"FontName", "Arial"},
                         {"FontSize", std::int32_t{14}},
                         {"FontBold", true}});
  Table tex_font_table(tex_fonts->Helper().TableTag(), tex_fonts->Helper().Fields());
  std::vector<texfont::MadeFont> made_fonts;
  for (const texfont::StyleSource& style :
       texfont::LatinModernStyles(texfont::kDefaultFontFolder, kTexTextPixels)) {
    texfont::MadeFont font;
    std::string error;
    if (!texfont::MakeFont(style, font, error))
      return "TeX font " + TxFontHelper::StyleName(style.font_type) + ": " + error;
    const std::int32_t file = kFirstTexFontFile + style.font_type;
    resources.Add({{"ID", file},
                   {"Name", "TeX font " + TxFontHelper::StyleName(style.font_type)},
                   {"FileType", kTexFontFileType},
                   {"Path", "kfb\\" + std::to_string(file) + ".kfb"},
                   {"InUse", true}});
    tex_font_table.Add({{"ID", style.font_type + 1},
                        {"Name", TxFontHelper::StyleName(style.font_type)},
                        {"FontType", style.font_type},
                        {"FileID", file},
                        {"SysFontID", kSerifSystemFont}});
    made_fonts.push_back(std::move(font));
  }

  PageObjects objects(
      captions->Helper().Fields(), shapes->Helper().Fields(), images->Helper().Fields(),
      groups->Helper().Fields(), families->Helper().Fields(), tex_objects->Helper(),
      animations->Helper().Fields(), panoramas->Helper().Fields(), sliders->Helper().Fields());
  FillPages(objects);
  const auto tops = objects.LinkLayers();
  // The buttons' faces and the rounded rectangle: pictures of their pages'
  // packs.
  const auto picture_row = [&](std::int32_t id, const std::string& name) {
    resources.Add({{"ID", id},
                   {"Name", name},
                   {"FileType", std::int32_t{1}},
                   {"Path", "bmp\\" + std::to_string(id) + ".bmp"},
                   {"InUse", true}});
  };
  picture_row(kRoundedPicture, "Rounded rectangle");
  picture_row(kRoundedLitPicture, "Rounded rectangle lit");
  for (const PageObjects::ButtonFace& face : objects.ButtonFaces()) {
    picture_row(kFirstButtonPicture + face.id, face.text + " button");
    picture_row(kFirstLitButtonPicture + face.id, face.text + " button lit");
  }

  // The moves and groups page's Go: the ball's centre onto the ring's
  // centre (a position relative to the ring) in 800 ms, then the group.
  Table position_table(positions->Helper().TableTag(), positions->Helper().Fields());
  position_table.Add({{"ID", kRingCentre},
                      {"Name", "Ring centre"},
                      {"PageID", Ids::kStructurePage},
                      {"Left", std::int32_t{30}},
                      {"Top", std::int32_t{30}},
                      {"ObjectType", std::int32_t{TxShape::kKind}},
                      {"ObjectID", Ids::kStructureRing}});
  Table move_table(moves->Helper().TableTag(), moves->Helper().Fields());
  move_table.Add({{"ID", kBallIntoRing},
                  {"Name", "Ball into the ring"},
                  {"PageID", Ids::kStructurePage},
                  {"SourceType", std::int32_t{TxShape::kKind}},
                  {"SourceID", Ids::kStructureBall},
                  {"SourceXPegType", std::int32_t{1}},
                  {"SourceYPegType", std::int32_t{1}},
                  {"TargetType", std::int32_t{TxPosition::kKind}},
                  {"TargetID", kRingCentre},
                  {"Duration", std::int32_t{800}}});
  Table multiple_table(multiples->Helper().TableTag(), multiples->Helper().Fields());
  multiple_table.Add({{"ID", Ids::kStructureChain},
                      {"Name", "Go"},
                      {"PageID", Ids::kStructurePage},
                      {"FirstItemID", kChainFirst}});
  Table item_table(TxMultipleAction::kItemTable, multiples->Helper().ItemFields());
  item_table.Add({{"ID", kChainFirst},
                  {"OwnerID", Ids::kStructureChain},
                  {"Name", "Move the ball"},
                  {"NextID", kChainFirst + 1},
                  {"ActionType", Code(ActionCode::kMove)},
                  {"ActionID", kBallIntoRing}});
  item_table.Add({{"ID", kChainFirst + 1},
                  {"OwnerID", Ids::kStructureChain},
                  {"Name", "Show the group"},
                  {"ActionType", Code(ActionCode::kShowObject)},
                  {"ActionID", Ids::kStructureGroup},
                  {"ActionModifier", std::int32_t{TxGroup::kKind}}});

  // The shapes page's tab stops: its three figures, lit in turn by Tab.
  Table tab_table(tabs->Helper().TableTag(), tabs->Helper().Fields());
  const struct {
    std::int32_t kind, id;
  } figures[] = {
      {TxShape::kKind, 201}, {TxImage::kKind, Ids::kRoundedFigure}, {TxShape::kKind, 203}};
  for (std::size_t i = 0; i < std::size(figures); ++i) {
    const std::int32_t id = kFirstShapesTab + static_cast<std::int32_t>(i);
    tab_table.Add({{"ID", id},
                   {"Name", "Figure " + std::to_string(figures[i].id)},
                   {"PageID", Ids::kShapesPage},
                   {"ItemType", figures[i].kind},
                   {"ItemID", figures[i].id},
                   {"NextTab", i + 1 < std::size(figures) ? id + 1 : 0}});
  }

  // The typing page's controls and its answer check.
  Table input_table(input_boxes->Helper().TableTag(), input_boxes->Helper().Fields());
  Table text_box_table(text_boxes->Helper().TableTag(), text_boxes->Helper().Fields());
  Table list_table(list_boxes->Helper().TableTag(), list_boxes->Helper().Fields());
  Table conditional_table(conditionals->Helper().TableTag(), conditionals->Helper().Fields());
  TypingTables typing{input_table,    text_box_table, list_table,     conditional_table,
                      variable_table, variable_texts, function_table, assignment_table,
                      resources,      tab_table};
  FillTyping(typing);

  // The drag-and-drop page's drag set, its drop sites and the verdict.
  Table site_table(drop_sites->Helper().TableTag(), drop_sites->Helper().Fields());
  Table drag_table(drag_sets->Helper().TableTag(), drag_sets->Helper().Fields());
  Table drag_sources(TxDrag::kSourceTable, drag_sets->Helper().SourceFields());
  Table drag_targets(TxDrag::kTargetTable, drag_sets->Helper().TargetFields());
  DragTables drag{site_table,     drag_table,     drag_sources,    drag_targets,
                  variable_table, variable_texts, assignment_table};
  FillDragRules(drag);

  // The grid page's family: one array of tiles on the grid, nine indices
  // of values 0 to 8 and one element per index; Hide all and Show all.
  const TxArrayFamilyHelper& family_loader = families->Helper();
  Table array_table(TxArrayFamily::kArrayTable, family_loader.ArrayFields());
  array_table.Add({{"ID", Ids::kFamilyArray},
                   {"OwnerID", Ids::kFamily},
                   {"Name", "Tiles"},
                   {"ItemType", std::int32_t{TxShape::kKind}},
                   {"UseGrid", std::int32_t{1}}});
  Table index_table(TxArrayFamily::kIndexTable, family_loader.IndexFields());
  Table element_table(TxArrayFamily::kElementTable, family_loader.ElementFields());
  for (std::int32_t v = 0; v < 9; ++v) {
    index_table.Add({{"ID", kFirstIndex + v},
                     {"OwnerID", Ids::kFamily},
                     {"Name", std::to_string(v)},
                     {"Index", v}});
    element_table.Add({{"ID", kFirstElement + v},
                       {"OwnerID", Ids::kFamily},
                       {"Name", "Array " + std::to_string(Ids::kFamilyArray)},
                       {"ArrayID", Ids::kFamilyArray},
                       {"IndexID", kFirstIndex + v},
                       {"ItemID", Ids::kFirstTile + v}});
  }
  Table loop_table(repeated->Helper().TableTag(), repeated->Helper().Fields());
  for (const auto& [id, name, action] :
       {std::tuple{Ids::kHideLoop, "Hide all", ActionCode::kHideObject},
        std::tuple{Ids::kShowLoop, "Show all", ActionCode::kShowObject}}) {
    loop_table.Add({{"ID", id},
                    {"Name", name},
                    {"PageID", Ids::kFamiliesPage},
                    {"ArrayID", Ids::kFamily},
                    {"ActionType", Code(action)},
                    {"ActionID", -Ids::kFamilyArray},
                    {"ActionModifier", std::int32_t{TxShape::kKind}}});
  }

  // The page sequence of the grid page and the page after it.
  Table sequence_table(TxPageSequence::kTable, TxPageSequenceHelper::SequenceFields());
  sequence_table.Add({{"ID", Ids::kSequence},
                      {"Name", "Grid and after"},
                      {"WindowID", Ids::kMainWindow},
                      {"FirstItemID", kFirstSequenceItem}});
  Table sequence_items(TxPageSequence::kItemTable, TxPageSequenceHelper::ItemFields());
  sequence_items.Add({{"ID", kFirstSequenceItem},
                      {"Name", "Grid"},
                      {"OwnerID", Ids::kSequence},
                      {"PageID", Ids::kFamiliesPage},
                      {"NextID", kFirstSequenceItem + 1}});
  sequence_items.Add({{"ID", kFirstSequenceItem + 1},
                      {"Name", "After the grid"},
                      {"OwnerID", Ids::kSequence},
                      {"PageID", Ids::kSequencePage},
                      {"NextID", std::int32_t{0}}});
  // The step pages' sequence, which their sliders show.
  sequence_table.Add({{"ID", Ids::kStepSequence},
                      {"Name", "Slider steps"},
                      {"WindowID", Ids::kMainWindow},
                      {"FirstItemID", kFirstStepItem}});
  const std::int32_t step_pages[] = {Ids::kFirstStepPage, Ids::kSecondStepPage,
                                     Ids::kThirdStepPage};
  for (std::int32_t n = 0; n < 3; ++n) {
    sequence_items.Add({{"ID", kFirstStepItem + n},
                        {"Name", "Step " + std::to_string(n + 1)},
                        {"OwnerID", Ids::kStepSequence},
                        {"PageID", step_pages[n]},
                        {"NextID", n < 2 ? kFirstStepItem + n + 1 : 0}});
  }

  Table pages(page_loader.TableTag(), page_loader.Fields());
  const struct {
    std::int32_t id, window;
    const char* name;
    std::int32_t colour;
  } page_rows[] = {{Ids::kWelcomePage, Ids::kMainWindow, "Welcome", kPaleBlue},
                   {Ids::kShapesPage, Ids::kMainWindow, "Shapes", kPaleGreen},
                   {Ids::kStructurePage, Ids::kMainWindow, "Moves and groups", kCream},
                   {Ids::kFamiliesPage, Ids::kMainWindow, "A grid of tiles", kPaleBlue},
                   {Ids::kSequencePage, Ids::kMainWindow, "After the grid", kPaleBlue},
                   {Ids::kImagesPage, Ids::kMainWindow, "Images", kCream},
                   {Ids::kTexPage, Ids::kMainWindow, "TeX", kPaleGreen},
                   {Ids::kMediaPage, Ids::kMainWindow, "Sound and video", kCream},
                   {Ids::kMotionPage, Ids::kMainWindow, "Animation and panorama", kPaleGreen},
                   {Ids::kWindowedPage, Ids::kMainWindow, "Typing, text and lists", kPaleGreen},
                   {Ids::kDragPage, Ids::kMainWindow, "Drag and drop", kPaleGreen},
                   {Ids::kFirstStepPage, Ids::kMainWindow, "Slider: first step", kPaleBlue},
                   {Ids::kSecondStepPage, Ids::kMainWindow, "Slider: second step", kPaleBlue},
                   {Ids::kThirdStepPage, Ids::kMainWindow, "Slider: third step", kPaleBlue},
                   {Ids::kGoodbyePage, Ids::kMainWindow, "Goodbye", kPaleBlue},
                   {Ids::kSecondPage, Ids::kSecondWindow, "Second", kPaleGreen}};
  const auto page_colour = [&](std::int32_t page) {
    for (const auto& p : page_rows)
      if (p.id == page) return p.colour;
    return kWhite;
  };
  for (const auto& p : page_rows) {
    NamedRow row{{"ID", p.id},         {"Name", p.name},        {"WindowID", p.window},
                 {"Colour", p.colour}, {"DefaultTitle", false}, {"Title", p.name}};
    if (auto top = tops.find(p.id); top != tops.end()) {
      row["FirstLayerType"] = top->second.first;
      row["FirstLayerID"] = top->second.second;
    }
    if (p.id == Ids::kShapesPage) {
      row["StartAction"] = Code(ActionCode::kDisableObject);
      row["StartID"] = Ids::kShapesLamp;
      row["StartModifier"] = std::int32_t{TxShape::kKind};
      row["FirstTab"] = kFirstShapesTab;
    }
    if (p.id == Ids::kFamiliesPage || p.id == Ids::kSequencePage) row["PageSeqID"] = Ids::kSequence;
    if (std::find(std::begin(step_pages), std::end(step_pages), p.id) != std::end(step_pages))
      row["PageSeqID"] = Ids::kStepSequence;
    if (p.id == Ids::kWindowedPage) row["FirstTab"] = kFirstTypingTab;
    if (p.id == Ids::kGoodbyePage) {
      row["StartAction"] = Code(ActionCode::kSetReturnValueAs);
      row["StartID"] = kResultVariable;
    }
    pages.Add(std::move(row));
  }

  // The graphic kinds' rows, for kvgraphic.
  Table graphic_table(TxGraphic::kTable, TxGraphic::Columns());
  Table graphic_items(TxGraphic::kItemTable, TxGraphic::ItemColumns());
  Table system_texts(TxSystemText::kTable, TxSystemText::Columns());
  Table rule_boxes(TxRuleBox::kTable, TxRuleBox::Columns());
  Table line_table(TxLine::kTable, TxLine::Columns());
  Table conic_table(TxConic::kTable, TxConic::Columns());
  Table graph_table(TxGraph::kTable, TxGraph::Columns());
  GraphicTables graphic_tables{graphic_table,  graphic_items, system_texts, rule_boxes,
                               line_table,     conic_table,   graph_table,  variable_table,
                               variable_texts, function_table};
  FillGraphics(graphic_tables);

  test::ProjectBuilder builder;
  builder.ContentVersion(kContentVersion);
  for (Table* table : {&project,
                       &windows,
                       &pages,
                       &colour_table,
                       &resources,
                       &variable_table,
                       &variable_texts,
                       &function_table,
                       &assignment_table,
                       &system_font_table,
                       &tex_font_table,
                       &position_table,
                       &move_table,
                       &multiple_table,
                       &item_table,
                       &tab_table,
                       &array_table,
                       &index_table,
                       &element_table,
                       &loop_table,
                       &sequence_table,
                       &sequence_items,
                       &clips,
                       &sync_points,
                       &screen_table,
                       &input_table,
                       &text_box_table,
                       &list_table,
                       &conditional_table,
                       &panorama_positions,
                       &panorama_moves,
                       &site_table,
                       &drag_table,
                       &drag_sources,
                       &drag_targets,
                       &graphic_table,
                       &graphic_items,
                       &system_texts,
                       &rule_boxes,
                       &line_table,
                       &conic_table,
                       &graph_table,
                       &scroll_box_table,
                       &animation_positions}) {
    if (std::string bad = table->WriteInto(builder); !bad.empty()) return bad;
  }
  if (std::string bad = objects.WriteInto(builder); !bad.empty()) return bad;
  if (std::string failed = WriteFile(dir / kProjectFile, builder.Build()); !failed.empty())
    return failed;
  if (unpacked && builder.WriteFolder(folder).empty())
    return "cannot write the tables into " + folder;

  // Packs: 0 (the TeX fonts' strips and metrics), one per page holding its
  // pictures (its buttons' faces among them). A table folder also keeps every
  // entry as a file at its resource path (the folder of its type, the
  // metrics beside their strip), where the table store finds its resources.
  const test::BmpOptions bmp;
  std::string failed_file;
  const auto add_file = [&](test::PackBuilder& pack, const char* type_folder,
                            const std::string& name, std::vector<std::uint8_t> bytes) {
    if (unpacked && failed_file.empty()) failed_file = WriteFile(dir / type_folder / name, bytes);
    pack.AddFile(name, std::move(bytes));
  };
  const auto add_picture = [&](test::PackBuilder& pack, std::int32_t id,
                               const gfx::Bitmap& picture) {
    add_file(pack, "bmp", std::to_string(id) + ".bmp", test::makeBmp(picture, bmp));
  };
  for (const std::int32_t page :
       {0, Ids::kWelcomePage, Ids::kShapesPage, Ids::kStructurePage, Ids::kFamiliesPage,
        Ids::kSequencePage, Ids::kImagesPage, Ids::kTexPage, Ids::kMediaPage, Ids::kWindowedPage,
        Ids::kGoodbyePage, Ids::kSecondPage, Ids::kMotionPage, Ids::kDragPage, Ids::kFirstStepPage,
        Ids::kSecondStepPage, Ids::kThirdStepPage}) {
    test::PackBuilder pack;
    pack.Version(kContentVersion);
    if (page == 0) {
      for (const texfont::MadeFont& font : made_fonts) {
        const std::string file = std::to_string(kFirstTexFontFile + font.font_type);
        add_file(pack, "kfb", file + ".kfb", font.strip);
        add_file(pack, "kfb", file + ".kfm", font.metrics);
      }
    }
    const auto picture = [&](std::int32_t id, const gfx::Bitmap& bitmap) {
      add_picture(pack, id, bitmap);
    };
    for (const PageObjects::ButtonFace& face : objects.ButtonFaces()) {
      if (face.page != page) continue;
      PanelLook look{page_colour(face.page), kCream, kNavy, 2, 12, face.text};
      picture(kFirstButtonPicture + face.id, RoundedPanel(face.box.width, face.box.height, look));
      look.fill = kGold;
      picture(kFirstLitButtonPicture + face.id,
              RoundedPanel(face.box.width, face.box.height, look));
    }
    if (page == Ids::kShapesPage) {
      PanelLook look{page_colour(page), kRose, kNavy, 3, 48, ""};
      picture(kRoundedPicture, RoundedPanel(kFigureWidth, kFigureHeight, look));
      look.fill = kGold;
      picture(kRoundedLitPicture, RoundedPanel(kFigureWidth, kFigureHeight, look));
    }
    if (page == Ids::kImagesPage || page == Ids::kTexPage) picture(kSunsetPicture, Sunset(false));
    if (page == Ids::kImagesPage) {
      picture(kSunsetLitPicture, Sunset(true));
      picture(kTilesPicture, Tiles());
    }
    if (page == Ids::kTexPage) {
      add_picture(pack, kArrowPicture, Arrow(false));
      add_picture(pack, kArrowLitPicture, Arrow(true));
    }
    // The sound and video page's pack lists its media files.
    if (page == Ids::kMediaPage) pack.AddMedia(Ids::kSoundFile, 3).AddMedia(Ids::kVideoFile, 4);
    if (page == Ids::kMotionPage) {
      add_file(pack, "kvv", std::to_string(Ids::kFramesFile) + ".kvv", BarFrames());
      add_picture(pack, Ids::kLandscapePicture, Landscape());
    }
    // The typing page's pack holds its text box's rich text.
    if (page == Ids::kWindowedPage) {
      const std::string rtf(kTypingRtf);
      add_file(pack, "rtf", std::to_string(Ids::kRichText) + ".rtf",
               std::vector<std::uint8_t>(rtf.begin(), rtf.end()));
    }
    if (!failed_file.empty()) return failed_file;
    if (pack.WriteTo(folder, std::to_string(page) + ".kvp").empty())
      return "cannot write pack " + std::to_string(page);
  }
  for (const char* sub : {"wav", "avi"}) {
    std::filesystem::create_directories(dir / sub, ec);
    if (ec) return "cannot create " + (dir / sub).string() + ": " + ec.message();
  }
  if (std::string failed =
          WriteDemoSound((dir / "wav" / (std::to_string(Ids::kSoundFile) + ".wav")).string());
      !failed.empty())
    return failed;
  return WriteDemoVideo((dir / "avi" / (std::to_string(Ids::kVideoFile) + ".avi")).string());
}

}  // namespace kv::demo
