// Fixtures for the object model: tables written with a loader's own column
// list (so column order, types and widths come from the code under test), and
// a stub page kind that registers itself like a real kind does.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/entity.h"
#include "core/kind_registry.h"
#include "core/layered_object.h"
#include "core/page_object.h"
#include "core/visible_helper.h"
#include "core/windowed_object.h"
#include "platform/gfx/canvas.h"
#include "store/packed_file.h"
#include "support/project_builder.h"

namespace kv::test {

using NamedRow = std::map<std::string, Variant>;

// Adds table tag with the columns of fields; each row gives values by column
// name, the other columns take their defaults.
inline ProjectBuilder& AddRows(ProjectBuilder& builder, const std::string& tag,
                               const LxFieldRecord& fields, const std::vector<NamedRow>& rows) {
  std::vector<Row> ordered;
  ordered.reserve(rows.size());
  for (const NamedRow& r : rows) ordered.push_back(RowByName(fields, r));
  return builder.AddTable(tag, fields, std::move(ordered));
}

// Adds the main table of a loader's kind, with the loader's columns.
inline ProjectBuilder& AddKindRows(ProjectBuilder& builder, const TxHelper& loader,
                                   const std::vector<NamedRow>& rows) {
  return AddRows(builder, loader.TableTag(), loader.Fields(), rows);
}

// Loads the built file into db; false when the writer or the reader refused it.
inline bool OpenBuilt(TxDb& db, const ProjectBuilder& builder) {
  std::vector<std::uint8_t> bytes = builder.Build();
  if (bytes.empty()) return false;
  return db.LoadPackedBytes(std::move(bytes), "fixture.kvq").empty();
}

// A layered page kind with two columns of its own after the layered base
// (25 columns in all), standing in for a real kind.
class StubLayeredHelper : public TxLayeredObjectHelper {
 public:
  static constexpr int kCaptionField = 23;
  static constexpr int kColourField = 24;

  StubLayeredHelper(KindCode code, std::string tag) : TxLayeredObjectHelper(code, std::move(tag)) {
    AddFields();
  }

 protected:
  void AddFields() {
    TxLayeredObjectHelper::AddFields();
    AddField(MakeFieldDef("Caption", kFieldString, 30, false, Variant("Stub caption"), true));
    AddField(MakeFieldDef("Colour", kFieldInteger, 0, false, Variant(std::int32_t{7}), true));
  }
};

// A windowed page kind with the windowed base only.
class StubWindowedHelper : public TxWindowedObjectHelper {
 public:
  StubWindowedHelper(KindCode code, std::string tag)
      : TxWindowedObjectHelper(code, std::move(tag)) {
    AddFields();
  }
};

// A page-object data class of kind K, loading with whatever loader is
// registered for K; it notes what its phases saw so tests can check them.
template <KindCode K>
class StubObject : public TxObject {
 public:
  explicit StubObject(std::int32_t id) : TxObject(id) {}

  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id) {
    return CreateEntityByID<StubObject>(owner, id);
  }
  static KindClass Class() { return KindClass{&StubObject::CreateByID, nullptr}; }

  int setups = 0;
  KindCode kind_at_load = 0;
  int fields_at_load = -1;

 protected:
  void SetUpKind() override {
    ++setups;
    SetKind(K, TableTagOfKind(K));
  }

 public:
  void LoadRecord(const LxFieldRecord& fields, int parent_index) override {
    kind_at_load = Kind();
    fields_at_load = fields.Count();
    TxObject::LoadRecord(fields, parent_index);
  }
};

// A layered data class of kind K loading with the registered loader (a
// StubLayeredHelper): it paints its rectangle in its Colour column where
// shown, and notes the last rectangle it was asked to paint clipped (one
// value, so that a benchmark's repaints do not grow it).
template <KindCode K>
class StubLayered : public TxLayeredObject {
 public:
  explicit StubLayered(std::int32_t id) : TxLayeredObject(id) {}

  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id) {
    return CreateEntityByID<StubLayered>(owner, id);
  }
  static KindClass Class() { return KindClass{&StubLayered::CreateByID, nullptr}; }

  gfx::Colour PaintColour() const {
    return static_cast<gfx::Colour>(GetValue(StubLayeredHelper::kColourField).AsInt());
  }
  void Paint(gfx::Canvas& canvas) override {
    if (GetState().Shown()) canvas.fillRect(GetRect(), PaintColour());
  }
  void PaintClipped(gfx::Canvas& canvas, const gfx::Rect& rect) override {
    last_clipped = rect;
    if (GetState().Shown()) canvas.fillRect(GetRect().intersect(rect), PaintColour());
  }
  // Tests hand controls over with SetControl.
  void SetupControl() override {}

  std::optional<gfx::Rect> last_clipped;

 protected:
  void SetUpKind() override {
    SetKind(K, TableTagOfKind(K));
    AllocBuffers();
  }
};

// A windowed data class of kind K (with a StubWindowedHelper).
template <KindCode K>
class StubWindowed : public TxWindowedObject {
 public:
  explicit StubWindowed(std::int32_t id) : TxWindowedObject(id) {}

  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id) {
    return CreateEntityByID<StubWindowed>(owner, id);
  }
  static KindClass Class() { return KindClass{&StubWindowed::CreateByID, nullptr}; }
  void SetupControl() override {}

 protected:
  void SetUpKind() override {
    SetKind(K, TableTagOfKind(K));
    AllocBuffers();
  }
};

}  // namespace kv::test
