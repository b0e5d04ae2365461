// Painting real shapes and images: 150 shapes (the three outlines, wide
// borders) and 150 images (a 100 by 100 bitmap from the page pack, half at
// natural size, half stretched) spread over a 632 by 453 back buffer. What
// one repaint of a 100 by 100 rectangle asks of the objects (each object's
// PaintClipped under the rectangle's clip, bottom first), and one 100 by
// 100 image painted alone, as a move step paints it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "baseline.h"
#include "form_host.h"
#include "kinds/visual/image.h"
#include "kinds/visual/shape.h"
#include "platform/gfx/canvas.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/headless/headless_backend.h"
#include "store/packed_file.h"
#include "store/resource.h"
#include "store/utils.h"
#include "support/bmp_maker.h"
#include "support/loader_fixture.h"
#include "support/pack_builder.h"

namespace {

using kv::test::NamedRow;

// Builds 150 shapes and 150 images on page 1 from generated rows, sets each one up against the
// form host, and paints them all once into back. ok becomes true only after every step succeeds,
// so any early return leaves it false and both benchmarks skip.
struct Fixture {
  static constexpr std::int32_t kPerKind = 150;
  // The resource ID of the one picture, used for its resource row and for each image's MainFileID,
  // and matching the pack entry "12.bmp".
  static constexpr std::int32_t kPicture = 12;

  kv::ui::Application app{std::make_unique<kv::ui::HeadlessBackend>()};
  kv::ui::Form form;
  kv::bench::FormHost host{form};
  kv::TUtils utils;
  kv::TxDb db;
  std::unique_ptr<kv::ShapeKind> shape_kind = kv::RegisterShapeKind();
  std::unique_ptr<kv::ImageKind> image_kind = kv::RegisterImageKind();
  kv::TxResource resources{kv::ResourceContext{}};
  // The objects are owned here, and their order is the paint order, so later objects draw over
  // earlier ones.
  std::vector<std::unique_ptr<kv::TxLayeredObject>> objects;  // bottom first
  kv::gfx::Bitmap back{632, 453};
  bool ok = false;

  Fixture() {
    kv::gfx::Bitmap picture(100, 100, 0x00336699);
    resources.LoadPackBytes(
        kv::test::PackBuilder().AddFile("12.bmp", kv::test::makeBmp(picture)).Build());
    // Position and size depend on n alone: n = 2 gives left 74, top 106 and a size of 42 by 32,
    // while n = 3 gives left 111, top 159 and 43 by 33.
    auto placed = [](std::int32_t id, int n) {
      return NamedRow{{"ID", id},
                      {"PageID", 1},
                      {"Visible", true},
                      {"Left", (n * 37) % 560},
                      {"Top", (n * 53) % 400},
                      {"Width", 40 + n % 60},
                      {"Height", 30 + n % 40}};
    };
    std::vector<NamedRow> shape_rows, image_rows, resource_rows;
    for (std::int32_t id = 1; id <= kPerKind; ++id) {
      // Shapes take even n and images odd n, so the two kinds land in different spots. Options
      // cycles 0 to 5 and BorderWidth 1 to 5. The colour is id times 0x10305 kept to 24 bits,
      // which gives 0x010305 for id 1.
      NamedRow s = placed(id, 2 * id);
      s["Options"] = static_cast<std::int32_t>(id % 6);
      s["BorderWidth"] = static_cast<std::int32_t>(1 + id % 5);
      s["InteriorColour"] = static_cast<std::int32_t>((id * 0x10305u) & 0xFFFFFFu);
      shape_rows.push_back(std::move(s));
      NamedRow i = placed(id, 2 * id + 1);
      i["MainFileID"] = kPicture;
      // KeepSize is true for even IDs, so half the images, image 2 among them, keep their natural
      // size.
      i["KeepSize"] = id % 2 == 0;
      image_rows.push_back(std::move(i));
    }
    kv::test::ProjectBuilder b;
    kv::test::AddRows(b, kv::TxResourceHelper::kTable, kv::TxResourceHelper().Fields(),
                      {NamedRow{{"ID", kPicture}, {"Name", "picture"}, {"FileType", 1}}});
    kv::test::AddKindRows(b, shape_kind->Helper(), shape_rows);
    kv::test::AddKindRows(b, image_kind->Helper(), image_rows);
    if (!kv::test::OpenBuilt(db, b)) return;
    for (std::int32_t id = 1; id <= kPerKind; ++id) {
      // A shape then an image is created for each ID, so objects runs shape 1, image 1, shape 2,
      // image 2, and index 3 is image 2.
      for (kv::KindCode kind : {kv::TxShape::kKind, kv::TxImage::kKind}) {
        std::unique_ptr<kv::TxEntity> e = kv::TxEntity::CreateByKind(nullptr, kind, id);
        auto* layered = dynamic_cast<kv::TxLayeredObject*>(e.get());
        if (layered == nullptr) return;
        // Ownership passes from e to objects only after the cast succeeds. On a failed cast, e
        // still owns the entity and deletes it.
        e.release();
        objects.emplace_back(layered);
        layered->SetHost(&host);
        // Only images get the resources, which hold the picture loaded from the pack.
        if (auto* image = dynamic_cast<kv::TxImage*>(layered)) image->SetResources(&resources);
        layered->SetupControl();
        if (!layered->GetState().Shown()) return;
      }
    }
    kv::gfx::Canvas canvas(back);
    // Painting everything once leaves back holding the full scene before any timed repaint.
    for (auto& o : objects) o->Paint(canvas);
    ok = true;
  }
};

void BM_ObjectsRepaint100x100Over300ShapesAndImages(benchmark::State& state) {
  Fixture f;
  if (!f.ok) {
    state.SkipWithError("fixture not built");
    return;
  }
  const kv::gfx::Rect rect{260, 170, 360, 270};
  kv::gfx::Canvas canvas(f.back);
  canvas.setClipRect(rect);
  const kv::bench::LoopCpu cpu;
  for (auto _ : state) {
    // Every object is asked, including those outside the rectangle, bottom first as a repaint
    // does.
    for (auto& o : f.objects) o->PaintClipped(canvas, rect);
    benchmark::DoNotOptimize(f.back.data());
  }
  // The report sets the loop's CPU time beside a memset of the rectangle's pixels.
  cpu.Report(state, [&] { return kv::bench::MemsetSeconds(rect.width(), rect.height()); });
}
BENCHMARK(BM_ObjectsRepaint100x100Over300ShapesAndImages)->Unit(benchmark::kMicrosecond);

void BM_Paint100x100Image(benchmark::State& state) {
  Fixture f;
  if (!f.ok) {
    state.SkipWithError("fixture not built");
    return;
  }
  auto* image = dynamic_cast<kv::TxImage*>(f.objects[3].get());  // image 2: natural size
  // A width of 100 shows that the picture reached the image from the pack.
  if (image == nullptr || image->MainPicture().width() != 100) {
    state.SkipWithError("no picture");
    return;
  }
  kv::gfx::Canvas canvas(f.back);
  const kv::bench::LoopCpu cpu;
  for (auto _ : state) {
    image->Paint(canvas);
    benchmark::DoNotOptimize(f.back.data());
  }
  cpu.Report(state, [] { return kv::bench::MemcpySeconds(100, 100); });
}
BENCHMARK(BM_Paint100x100Image)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
