/*
 * Implements the colour kind. Each colour object reads its Colour column and splits it into red,
 * green and blue. The helper's static functions resolve a colour ID through the open project's
 * registry to a palette-relative value for drawing. The helper also defines the table's columns,
 * lists the table among the project's tables and creates named colours.
 */
#include "kinds/visual/colour.h"

#include "core/project.h"

namespace kv {

std::unique_ptr<TxEntity> TxColour::CreateByID(TxEntityOwner* owner, std::int32_t id) {
  return CreateEntityByID<TxColour>(owner, id);
}

std::unique_ptr<TxEntity> TxColour::CreateNamed(const std::string& name) {
  // SetUpKind runs before CreateRecord, so the kind and table data06 are set before the row is
  // written.
  std::unique_ptr<TxColour> colour(new TxColour(0));
  colour->SetUpKind();
  colour->CreateRecord(name, colour->LoaderFields());
  colour->Reload();
  return colour;
}

void TxColour::SetUpKind() {
  SetKind(kKind, kTable);
  // Clears the cached channels; GetRGB refills them on every call.
  rgb_ = RxBlendColour{};
}

gfx::Colour TxColour::GetColour() const {
  return static_cast<gfx::Colour>(GetValue(TxColourHelper::kColourField).AsInt());
}

const RxBlendColour& TxColour::GetRGB() {
  // Recomputed into the member on every call, so a reference from an earlier call sees the newest
  // value.
  rgb_ = TxColourHelper::ChannelsOf(GetColour());
  return rgb_;
}

TxColourHelper::TxColourHelper() : TxHelper(TxColour::kKind, TxColour::kTable) { AddFields(); }

void TxColourHelper::AddFields() {
  TxHelper::AddFields();
  // Added after the base columns in the order that matches kParentIDField 2 through
  // kIntensityField 5.
  AddField(MakeFieldDef("ParentID", kFieldInteger, 0, false, Variant(std::int32_t{0}), false));
  AddField(MakeFieldDef("Colour", kFieldInteger, 0, false, Variant(std::int32_t{0}), true));
  AddField(MakeFieldDef("Saturation", kFieldInteger, 0, false, Variant(std::int32_t{0}), true));
  AddField(MakeFieldDef("Intensity", kFieldInteger, 0, false, Variant(std::int32_t{0}), true));
}

void TxColourHelper::ListTables(NameList& control, LxList& pairs) {
  int at = control.Add("Colours");
  // If Add reports a negative position or one beyond the pairs' count, the pair goes at the end. A
  // position equal to the count also appends.
  if (at < 0 || at > pairs.Count()) at = pairs.Count();
  pairs.Insert(at, RxRecord{TxColour::kTable, 0});
}

void TxColourHelper::Compile(CompileProgress& progress) { CompileTableData(progress, "Colour"); }

std::unique_ptr<TxEntity> TxColourHelper::CreateGraphicItem(const std::string& name) {
  return TxColour::CreateNamed(name);
}

RxBlendColour TxColourHelper::ChannelsOf(gfx::Colour value) {
  // For example, a resolved pixel 0x00336699 splits into red 0x33, green 0x66 and blue 0x99. Each
  // cast keeps only the low byte of its shift.
  const std::uint32_t pixel = gfx::resolveColour(value);  // 0x00RRGGBB
  return RxBlendColour{static_cast<std::uint8_t>(pixel >> 16),
                       static_cast<std::uint8_t>(pixel >> 8), static_cast<std::uint8_t>(pixel)};
}

gfx::Colour TxColourHelper::PaletteRelative(gfx::Colour value) {
  // colourOfPixel turns the resolved 0x00RRGGBB pixel back into colour form before the
  // palette-relative flag is ORed in.
  return gfx::kPaletteRelativeFlag | gfx::colourOfPixel(gfx::resolveColour(value));
}

TxColour* TxColourHelper::Find(std::int32_t colour_id) {
  if (colour_id <= 0) return nullptr;
  TxProject* project = Project();
  if (project == nullptr) return nullptr;
  // dynamic_cast gives null if the registry holds an entity of another type under that kind and
  // ID.
  return dynamic_cast<TxColour*>(project->GetEntity(TxColour::kKind, colour_id));
}

std::optional<RxBlendColour> TxColourHelper::RGBOf(std::int32_t colour_id) {
  TxColour* colour = Find(colour_id);
  if (colour == nullptr) return std::nullopt;
  return colour->GetRGB();
}

gfx::Colour TxColourHelper::ColourOf(std::int32_t colour_id) {
  const std::optional<RxBlendColour> rgb = RGBOf(colour_id);
  // Every lookup failure gives plain 0, without the palette-relative flag.
  if (!rgb) return 0;
  // The value is rebuilt from the split channels, so a system colour comes out as its resolved
  // red, green and blue.
  return gfx::kPaletteRelativeFlag + gfx::rgbColour(rgb->Red, rgb->Green, rgb->Blue);
}

std::unique_ptr<ColourKind> RegisterColourKind() { return std::make_unique<ColourKind>(); }

}  // namespace kv
