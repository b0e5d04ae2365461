/*
 * Tests the image kind, both painted alone and live on a runtime page. The Images fixture serves
 * pictures from two places: from a pack loaded into a TxResource, and as files written under a
 * scratch project folder. Open writes the resource table and the image rows, and Shown builds one
 * image and sets up its control. The tests then paint the image into a white buffer and check its
 * pixels, its rectangles, its visibility and the "Problem opening file" boxes recorded by
 * BoxRecorder. ImagesOnAPage instead opens a packed project whose window shows page 11, and reads
 * pixels from the window's back buffer.
 */
#include "kinds/visual/image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "painted_kind_test_base.h"
#include "platform/gfx/wmf_builder.h"
#include "platform/os/native_path.h"
#include "platform/ui/control.h"
#include "store/resource.h"
#include "support/bmp_maker.h"
#include "support/pack_builder.h"

namespace kv {
namespace {

using test::NamedRow;
namespace fs = std::filesystem;

// Bitmaps are built with pixels in 0x00RRGGBB and read back in the stored order, so the red fill
// 0x00FF0000 reads back as kImageRed 0x000000FF and the blue pixel 0x000000FF reads back as
// kImageBlue 0x00FF0000.
constexpr gfx::Colour kImageRed = 0x000000FF;  // stored colours are 0x00BBGGRR
constexpr gfx::Colour kImageGreen = 0x0000FF00;
constexpr gfx::Colour kImageBlue = 0x00FF0000;
constexpr gfx::Colour kImageWhite = 0x00FFFFFF;

// Resources: 12 a 4 by 3 red picture with a blue bottom-right pixel, 13 a
// green one, 14 a broken entry, 15 a bitmap missing from the pack, 16 the
// red picture stored top-down; on disk 20 a 30 by 15 red metafile, 21 the
// red picture as a file, 22 a file that is not there; 30 and 31 the green
// picture in the pack under rows of file types without an extension (0 and
// 11), 32 an ID without a row.
enum : std::int32_t {
  kRedPicture = 12,
  kGreenPicture = 13,
  kBrokenPicture = 14,
  kImageNotInPack = 15,
  kTopDownPicture = 16,
  kMetafile = 20,
  kBitmapFile = 21,
  kAbsentFile = 22,
  kTypeZeroPicture = 30,
  kTypeElevenPicture = 31,
  kNoRowPicture = 32,
};

// In these tests, file type 1 is used for the bitmaps (both packed and on disk), 2 for the
// metafile and the absent file, and 0 and 11 for the types that have no extension.
NamedRow ResourceRow(std::int32_t id, std::int32_t file_type) {
  return NamedRow{
      {"ID", id}, {"Name", "R" + std::to_string(id)}, {"FileType", file_type}, {"InUse", true}};
}

// An image at (5, 6), stored as 20 by 20, showing the red picture.
NamedRow ImageRow(std::int32_t id, const NamedRow& extra = {}) {
  // With KeepSize left at its default, the 20 by 20 size is replaced by the picture's own size, as
  // KeepSizeTakesTheBitmapsSizeAndDrawsItAtItsCorner shows.
  NamedRow row{{"ID", id},
               {"Name", "I" + std::to_string(id)},
               {"PageID", 1},
               {"Left", 5},
               {"Top", 6},
               {"Width", 20},
               {"Height", 20},
               {"Visible", true},
               {"MainFileID", kRedPicture}};
  // Columns in extra overwrite the defaults above or add new ones, so a test can change only
  // MainFileID, KeepSize, Highlight and the like.
  for (const auto& [column, value] : extra) row[column] = value;
  return row;
}

// WMF records list their parameters in reverse order. So SetWindowExt {15, 30} is 30 wide by 15
// high, and Rectangle {15, 30, 0, 0} is bottom 15, right 30, top 0, left 0, which fills the whole
// picture.
std::vector<std::uint8_t> RedMetafile() {
  using gfx::testing::WmfBuilder;
  namespace wmf = gfx::testing::wmf;
  // WmfBuilder::colour yields several ints, so each record's parameter list is spliced together
  // from pieces.
  auto join = [](std::initializer_list<std::vector<int>> parts) {
    std::vector<int> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  WmfBuilder b;
  // The brush colour 0x0000FF is a COLORREF (0x00BBGGRR), which is red. Pen style 5 is the null
  // pen, so the rectangle has no outline colour and only the red fill shows. The objects(2) count
  // matches the brush and pen, which are selected as objects 0 and 1.
  b.placeable(0, 0, 30, 15, 96)
      .objects(2)
      .record(wmf::kSetWindowOrg, {0, 0})
      .record(wmf::kSetWindowExt, {15, 30})
      .record(wmf::kCreateBrush, join({{0}, WmfBuilder::colour(0x0000FF), {0}}))
      .record(wmf::kCreatePen, join({{5, 0, 0}, WmfBuilder::colour(0)}))
      .record(wmf::kSelectObject, {0})
      .record(wmf::kSelectObject, {1})
      .record(wmf::kRectangle, {15, 30, 0, 0});
  return b.build();
}

class Images : public test::PaintedKindTest {
 protected:
  // The context is packed, so bitmap resources are looked up in the pack bytes under "<ID>.bmp".
  // Resource 15 is deliberately left out of the pack. Resource 14 holds only a "BM" signature
  // followed by junk, so it fails to decode.
  Images() {
    project_ = scratch_.Path() + "proj/";
    fs::create_directories(project_ + "bmp");
    fs::create_directories(project_ + "wmf");
    ResourceContext context;
    context.project_path = project_;
    context.project_path_hd = scratch_.Path() + "saved/";
    context.packed = true;
    context.run_by_shell = true;
    resources_ = std::make_unique<TxResource>(context);

    // The pixel at (3, 2) is the bottom-right pixel of the 4 by 3 picture. Every test checks it as
    // blue to prove that the picture is drawn the right way up and not mirrored.
    gfx::Bitmap red(4, 3, 0x00FF0000);  // pixels are 0x00RRGGBB
    red.setPixel(3, 2, 0x000000FF);
    const gfx::Bitmap green(4, 3, 0x0000FF00);
    test::BmpOptions top_down;
    top_down.topDown = true;
    resources_->LoadPackBytes(test::PackBuilder()
                                  .AddFile("12.bmp", test::makeBmp(red))
                                  .AddFile("13.bmp", test::makeBmp(green))
                                  .AddFile("14.bmp", {'B', 'M', 'n', 'o', 't'})
                                  .AddFile("16.bmp", test::makeBmp(red, top_down))
                                  .AddFile("30.bmp", test::makeBmp(green))
                                  .AddFile("31.bmp", test::makeBmp(green))
                                  .Build());
    // The files on disk go under wmf/ and bmp/, next to the pack. They are reached only through
    // ImageType 1 rows.
    const std::vector<std::uint8_t> metafile = RedMetafile();
    std::ofstream(project_ + "wmf/20.wmf", std::ios::binary)
        .write(reinterpret_cast<const char*>(metafile.data()),
               static_cast<std::streamsize>(metafile.size()));
    EXPECT_TRUE(test::writeBmpFile(project_ + "bmp/21.bmp", red));
  }

  // Resource rows exist for every picture except kNoRowPicture, so resolving 32 yields an empty
  // path.
  void Open(const std::vector<NamedRow>& images) {
    test::ProjectBuilder b;
    test::AddRows(
        b, TxResourceHelper::kTable, TxResourceHelper().Fields(),
        {ResourceRow(kRedPicture, 1), ResourceRow(kGreenPicture, 1), ResourceRow(kBrokenPicture, 1),
         ResourceRow(kImageNotInPack, 1), ResourceRow(kTopDownPicture, 1),
         ResourceRow(kMetafile, 2), ResourceRow(kBitmapFile, 1), ResourceRow(kAbsentFile, 2),
         ResourceRow(kTypeZeroPicture, 0), ResourceRow(kTypeElevenPicture, 11)});
    test::AddKindRows(b, kind->Helper(), images);
    // Because the ASSERT sits in a void helper, a failure ends only Open. The calling test goes on
    // with an unopened db.
    ASSERT_TRUE(test::OpenBuilt(db, b));
  }

  // SetResources must come before SetupControl. Once Shown returns, the picture has already been
  // loaded and any box has already been recorded, which the tests check straight after the call.
  std::unique_ptr<TxImage> Shown(std::int32_t id) {
    std::unique_ptr<TxImage> image = Build<TxImage>(TxImage::kKind, id);
    if (image == nullptr) return nullptr;
    image->SetResources(resources_.get());
    image->SetupControl();
    return image;
  }

  // This is the same resolution the image uses, so the tests can compare it against the path shown
  // in a box.
  std::string PathOf(std::int32_t id) { return resources_->ResolvePath(id, false); }

  // The kind stays registered for the whole test, so Build can create TxImage by its kind code.
  std::unique_ptr<ImageKind> kind = RegisterImageKind();

 private:
  test::ScratchFolder scratch_;
  std::string project_;
  std::unique_ptr<TxResource> resources_;
};

// Field indices come from TxImageHelper constants, and all four defaults must also be inheritable.
// The kind lists exactly one table, "Images", paired with "data12".
TEST_F(Images, LoaderHasTheImageColumnsAfterTheClickDragOnes) {
  ASSERT_TRUE(kind->ok());
  const LxFieldRecord& f = kind->Helper().Fields();
  ASSERT_EQ(f.Count(), 31);
  const struct {
    int index;
    const char* name;
    Variant fallback;
  } expected[] = {
      {TxImageHelper::kKeepSizeField, "KeepSize", Variant(true)},
      {TxImageHelper::kKeepProportionsField, "KeepProportions", Variant(true)},
      {TxImageHelper::kMainFileIDField, "MainFileID", Variant(std::int32_t{0})},
      {TxImageHelper::kImageTypeField, "ImageType", Variant(std::int32_t{0})},
  };
  for (const auto& e : expected) {
    EXPECT_EQ(f.Get(e.index).Name, e.name);
    EXPECT_EQ(f.Get(e.index).Default, e.fallback) << e.name;
    EXPECT_TRUE(f.Get(e.index).Inheritable) << e.name;
  }
  NameList names;
  LxList pairs;
  kind->Helper().ListTables(names, pairs);
  ASSERT_EQ(names.Count(), 1);
  EXPECT_EQ(names.Get(0), "Images");
  EXPECT_EQ(pairs.Get(0).Name, "data12");
}

// Image 2 shows the top-down copy of the same picture. Both copies must give identical pixels, so
// the row order stored in the file is honoured.
TEST_F(Images, KeepSizeTakesTheBitmapsSizeAndDrawsItAtItsCorner) {
  Open({ImageRow(1), ImageRow(2, {{"MainFileID", kTopDownPicture}})});
  for (std::int32_t id : {1, 2}) {
    auto image = Shown(id);
    ASSERT_NE(image->Control(), nullptr);
    EXPECT_EQ(image->Control()->name(), "Img" + std::to_string(id));
    EXPECT_TRUE(image->Control()->visible());
    // The control's ui::Rect is x, y, width, height (5, 6, 4, 3). GetRect's gfx::Rect holds right
    // and bottom instead: 5 + 4 = 9 and 6 + 3 = 9.
    EXPECT_EQ(image->Control()->bounds(), (ui::Rect{5, 6, 4, 3})) << id;
    EXPECT_EQ(image->GetRect(), (gfx::Rect{5, 6, 9, 9})) << id;
    PaintAlone(*image);
    EXPECT_EQ(At(5, 6), kImageRed) << id;
    // (8, 8) is (5 + 3, 6 + 2), the blue corner pixel. (9, 6) and (5, 9) lie one pixel past the
    // right and bottom edges.
    EXPECT_EQ(At(8, 8), kImageBlue) << id;
    EXPECT_EQ(At(9, 6), kImageWhite) << id;
    EXPECT_EQ(At(5, 9), kImageWhite) << id;
  }
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(Images, WithoutKeepSizeThePictureIsStretchedToTheRectangle) {
  Open({ImageRow(1, {{"KeepSize", false}})});
  auto image = Shown(1);
  // The rectangle keeps its stored 20 by 20 size: 5 + 20 = 25 and 6 + 20 = 26.
  EXPECT_EQ(image->GetRect(), (gfx::Rect{5, 6, 25, 26}));
  PaintAlone(*image);
  EXPECT_EQ(At(5, 6), kImageRed);
  EXPECT_EQ(At(19, 20), kImageRed);
  // X scales by 20 / 4 and y by 20 / 3. Offset (15, 15) falls in source pixel (15 * 4 / 20, 15 * 3
  // / 20) = (3, 2), the blue one, while offset (14, 14) falls in (2, 2), which is red.
  EXPECT_EQ(At(20, 21), kImageBlue);  // the last source pixel covers the last 5 by 5
  EXPECT_EQ(At(24, 25), kImageBlue);
  EXPECT_EQ(At(25, 26), kImageWhite);
}

// HighlightOn swaps in the HighlightFileID picture. Without a highlight picture, the image draws
// nothing while highlighted.
TEST_F(Images, HighlightShowsTheHighlightPictureOrNothing) {
  Open({ImageRow(1, {{"Highlight", true}, {"HighlightFileID", kGreenPicture}}),
        ImageRow(2, {{"Highlight", true}})});
  auto with_picture = Shown(1);
  with_picture->HighlightOn(true);
  PaintAlone(*with_picture);
  EXPECT_EQ(At(5, 6), kImageGreen);
  EXPECT_EQ(At(8, 8), kImageGreen);
  // HighlightOff must bring the main picture back at the same place.
  with_picture->HighlightOff(true);
  PaintAlone(*with_picture);
  EXPECT_EQ(At(5, 6), kImageRed);

  auto without = Shown(2);
  without->HighlightOn(true);
  PaintAlone(*without);
  EXPECT_EQ(At(5, 6), kImageWhite);  // vanishes while highlighted
  EXPECT_TRUE(boxes.boxes.empty());
}

// ImageType 1 reads the picture from a file through the platform loader, and the same bitmap as a
// file looks just like its packed copy.
TEST_F(Images, PictureFilesLoadThroughThePlatformLoader) {
  Open({ImageRow(1, {{"MainFileID", kMetafile}, {"ImageType", 1}}),
        ImageRow(2, {{"MainFileID", kBitmapFile}, {"ImageType", 1}})});
  auto metafile = Shown(1);
  // 30 by 15 is the placeable size written by RedMetafile: 5 + 30 = 35 and 6 + 15 = 21.
  EXPECT_EQ(metafile->GetRect(), (gfx::Rect{5, 6, 35, 21}));  // the metafile's own size
  PaintAlone(*metafile);
  EXPECT_EQ(At(5, 6), kImageRed);
  // (33, 19) is inside the 30 by 15 fill, and (36, 22) is just outside it.
  EXPECT_EQ(At(33, 19), kImageRed);
  EXPECT_EQ(At(36, 22), kImageWhite);

  auto bitmap = Shown(2);
  EXPECT_EQ(bitmap->GetRect(), (gfx::Rect{5, 6, 9, 9}));
  PaintAlone(*bitmap);
  EXPECT_EQ(At(8, 8), kImageBlue);
  EXPECT_TRUE(boxes.boxes.empty());
}

// A row whose file type has no extension names its picture "\<ID>.": a
// bitmap is read from the pack by its ID, and the platform's loader finds no
// such file ("Problem opening file"). A missing row gives no path: the image
// stays hidden without a box.
TEST_F(Images, APictureOfAFileTypeWithoutExtensionIsReadFromThePackByItsID) {
  // Rows 1 and 2 use the pack path, row 3 uses the file path for the same resource, and row 4
  // names an ID that has no resource row.
  Open({ImageRow(1, {{"MainFileID", kTypeZeroPicture}}),
        ImageRow(2, {{"MainFileID", kTypeElevenPicture}}),
        ImageRow(3, {{"MainFileID", kTypeZeroPicture}, {"ImageType", 1}}),
        ImageRow(4, {{"MainFileID", kNoRowPicture}})});
  for (std::int32_t id : {1, 2}) {
    auto image = Shown(id);
    PaintAlone(*image);
    EXPECT_EQ(At(5, 6), kImageGreen) << id;
    EXPECT_TRUE(image->GetState().Visible) << id;
  }
  EXPECT_TRUE(boxes.boxes.empty());
  // This is the extensionless name from the comment above, with the trailing dot and no extension.
  // The pack still finds "30.bmp" by the ID.
  EXPECT_EQ(PathOf(kTypeZeroPicture), "\\30.");
  auto file = Shown(3);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0],
            (std::pair<std::string, std::string>("Problem opening file", os::NativePath("\\30."))));
  EXPECT_FALSE(file->GetState().Visible);
  // The boxes are cleared so that the next check sees only what image 4 raises.
  boxes.boxes.clear();
  EXPECT_EQ(PathOf(kNoRowPicture), "");
  auto none = Shown(4);
  EXPECT_FALSE(none->GetState().Visible);
  EXPECT_TRUE(boxes.boxes.empty());
}

// There are three ways to fail: a broken pack entry, a bitmap that is not in the pack, and a file
// that is not on disk. Each one gives one box, no graphic, and a hidden state and control.
TEST_F(Images, PictureThatCannotBeHadShowsTheBoxAndHidesTheImage) {
  Open({ImageRow(1, {{"MainFileID", kBrokenPicture}}),
        ImageRow(2, {{"MainFileID", kImageNotInPack}}),
        ImageRow(3, {{"MainFileID", kAbsentFile}, {"ImageType", 1}})});
  // The pictures are listed in image order, so pictures[id - 1] is the resource behind image id.
  const std::int32_t pictures[] = {kBrokenPicture, kImageNotInPack, kAbsentFile};
  for (std::int32_t id = 1; id <= 3; ++id) {
    boxes.boxes.clear();
    auto image = Shown(id);
    ASSERT_NE(image->Control(), nullptr);
    const std::string path = PathOf(pictures[id - 1]);
    // Each failing resource does have a row, so the path is not empty. The box names that path
    // rather than nothing.
    ASSERT_FALSE(path.empty());
    ASSERT_EQ(boxes.boxes.size(), 1u) << id;
    EXPECT_EQ(boxes.boxes[0],
              (std::pair<std::string, std::string>("Problem opening file", os::NativePath(path))));
    EXPECT_FALSE(image->MainPicture().hasGraphic());
    EXPECT_FALSE(image->GetState().Visible);
    EXPECT_FALSE(image->Control()->visible());
    // Show cannot override the missing picture: the image stays hidden.
    image->Show(true);
    EXPECT_FALSE(image->GetState().Visible) << id;
  }
}

// A broken highlight picture is reported, yet the main picture still shows. Only the highlight
// graphic is left empty.
TEST_F(Images, BrokenHighlightPictureIsReportedButTheImageShows) {
  Open({ImageRow(1, {{"Highlight", true}, {"HighlightFileID", kBrokenPicture}})});
  auto image = Shown(1);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].second, os::NativePath(PathOf(kBrokenPicture)));
  EXPECT_TRUE(image->GetState().Shown());
  EXPECT_FALSE(image->HighlightPicture().hasGraphic());
}

// MainFileID 0 means there is no picture at all. Unlike a failed load, this gives no box, no
// control name and no visibility, even after Show(true).
TEST_F(Images, NoPictureLeavesTheImageHiddenAndUnnamedEvenWhenShown) {
  Open({ImageRow(1, {{"MainFileID", 0}}), ImageRow(2, {{"Visible", false}})});
  auto none = Shown(1);
  ASSERT_NE(none->Control(), nullptr);
  EXPECT_TRUE(none->Control()->name().empty());
  EXPECT_FALSE(none->Control()->visible());
  // With no picture, KeepSize has no size to take, so the stored 20 by 20 rectangle stays: (5, 6)
  // to (25, 26).
  EXPECT_EQ(none->GetRect(), (gfx::Rect{5, 6, 25, 26}));  // no natural size without a picture
  none->Show(true);
  EXPECT_FALSE(none->GetState().Visible);
  PaintAlone(*none);
  EXPECT_EQ(At(5, 6), kImageWhite);
  EXPECT_TRUE(boxes.boxes.empty());

  // A hidden image with a picture shows when asked.
  auto hidden = Shown(2);
  // Visible false in the row leaves the image hidden until Show(true) is called, and then it
  // paints normally.
  EXPECT_FALSE(hidden->GetState().Visible);
  hidden->Show(true);
  EXPECT_TRUE(hidden->GetState().Shown());
  PaintAlone(*hidden);
  EXPECT_EQ(At(5, 6), kImageRed);
}

// Images on page 11 of a real project: pictures come from the page's pack,
// the runtime window paints them and routes the pointer to them.
class ImagesOnAPage : public test::LiveWindowTest {
 protected:
  // The pack here holds only 12 and 13, while kImageNotInPack still has a resource row, so loading
  // it fails inside the page.
  void Open(const std::vector<NamedRow>& images) {
    gfx::Bitmap red(4, 3, 0x00FF0000);
    red.setPixel(3, 2, 0x000000FF);
    test::PackBuilder pack;
    pack.AddFile("12.bmp", test::makeBmp(red))
        .AddFile("13.bmp", test::makeBmp(gfx::Bitmap(4, 3, 0x0000FF00)));
    OpenProject(
        [&](test::ProjectBuilder& b) {
          test::AddRows(b, TxResourceHelper::kTable, TxResourceHelper().Fields(),
                        {ResourceRow(kRedPicture, 1), ResourceRow(kGreenPicture, 1),
                         ResourceRow(kImageNotInPack, 1)});
          // The rows are copied and renumbered 1..n on page 11, whatever IDs the caller gave, and
          // then chained into layers. Each row points Next to id - 1 and Last to id + 1, and the
          // type is 0 at the ends. With three rows, row 2 gets Next (3, 1) and Last (3, 3).
          std::vector<NamedRow> stacked = images;
          const auto count = static_cast<std::int32_t>(stacked.size());
          for (std::int32_t id = 1; id <= count; ++id) {
            NamedRow& row = stacked[static_cast<std::size_t>(id - 1)];
            row["ID"] = id;
            row["PageID"] = 11;
            row["NextLayerType"] = id > 1 ? 3 : 0;
            row["NextLayerID"] = id - 1;
            row["LastLayerType"] = id < count ? 3 : 0;
            row["LastLayerID"] = id < count ? id + 1 : 0;
          }
          test::AddKindRows(b, kind->Helper(), stacked);
        },
        pack);
  }

  std::unique_ptr<ImageKind> kind = RegisterImageKind();
};

TEST_F(ImagesOnAPage, PicturesShowAtNaturalSizeStretchedOrNotAtAll) {
  Open({ImageRow(1, {{"Highlight", true}, {"HighlightFileID", kGreenPicture}}),
        ImageRow(2, {{"KeepSize", false}, {"Left", 20}, {"Top", 20}}),
        ImageRow(3, {{"MainFileID", kImageNotInPack}, {"Left", 60}, {"Top", 60}})});
  // Image 1 keeps its 4 by 3 size at (5, 6). Image 2 is stretched over (20, 20) to (39, 39). Image
  // 3 has a missing picture and leaves (60, 60) white.
  EXPECT_EQ(Shows(5, 6), kImageRed);
  EXPECT_EQ(Shows(8, 8), kImageBlue);
  EXPECT_EQ(Shows(9, 6), kImageWhite);  // natural size: 4 by 3
  EXPECT_EQ(Shows(20, 20), kImageRed);
  EXPECT_EQ(Shows(39, 39), kImageBlue);  // stretched to 20 by 20
  EXPECT_EQ(Shows(40, 40), kImageWhite);
  EXPECT_EQ(Shows(60, 60), kImageWhite);

  // Only image 3's failure raises a box. Image 1's green highlight picture loads without one.
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].first, "Problem opening file");
  const std::string path = project.Resources()->ResolvePath(kImageNotInPack, false);
  // Trimmed, and as this system writes paths.
  EXPECT_EQ(boxes.boxes[0].second, os::NativePath(path.substr(path.find_first_not_of(' '))));
  TxImage* missing = Live<TxImage>(TxImage::kKind, 3);
  ASSERT_NE(missing, nullptr);
  EXPECT_FALSE(missing->GetState().Visible);
  // The hidden state reaches the platform control, which is found on the window's form by the name
  // "Img3".
  EXPECT_EQ(window->PlatformForm().findControl("Img3")->visible(), false);

  // A highlight repaints the image on its window with the highlight
  // picture; removing it brings the main picture back.
  TxImage* first = Live<TxImage>(TxImage::kKind, 1);
  ASSERT_NE(first, nullptr);
  first->HighlightOn(true);
  // 20 ms of clock time gives the window time to repaint before its back buffer is read.
  Advance(20);
  EXPECT_EQ(Shows(5, 6), kImageGreen);
  first->HighlightOff(true);
  Advance(20);
  EXPECT_EQ(Shows(5, 6), kImageRed);
}

}  // namespace
}  // namespace kv
