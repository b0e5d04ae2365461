/*
 * Appends the stored columns of visible objects after the base object's columns; the layered and
 * windowed loaders each add theirs after the visible set, so the order of the AddField calls fixes
 * the field indexes that the header's constants name.
 */
#include "core/visible_helper.h"

#include <cstdint>

namespace kv {

void TxVisibleObjectHelper::AddFields() {
  TxObjectHelper::AddFields();
  // Width must land at index 5 to match kWidthField; inserting or moving a call here shifts every
  // later index.
  AddField(IntColumn("Width", 400, true));
  AddField(IntColumn("Height", 100, true));
  AddField(IntColumn("Top", 100, true));
  AddField(IntColumn("Left", 100, true));
  AddField(MakeFieldDef("Visible", kFieldBoolean, 0, false, Variant(true), true));
  AddField(SmallColumn("ClickAction", 0, true));
  AddField(IntColumn("ClickID", 0, true));
  AddField(IntColumn("ClickDetail", 0, true));
  AddField(SmallColumn("ClickModifier", 0, true));
}

void TxVisibleObjectHelper::ListKinds(NameList& control, std::vector<KindCode>& kinds) {
  FillKindList(control, kinds, kind::IsVisible);
}

void TxLayeredObjectHelper::AddFields() {
  TxVisibleObjectHelper::AddFields();
  // These start at index 14, the same index the windowed branch uses for BackgroundColour.
  AddField(SmallColumn("NextLayerType", 0, false));
  AddField(IntColumn("NextLayerID", 0, false));
  AddField(SmallColumn("LastLayerType", 0, false));
  AddField(IntColumn("LastLayerID", 0, false));
  AddField(IntColumn("GroupID", 0, false));
  AddField(SmallColumn("InType", 0, true));
  AddField(IntColumn("InDuration", 0, true));
  AddField(SmallColumn("OutType", 0, true));
  AddField(IntColumn("OutDuration", 0, true));
}

void TxWindowedObjectHelper::AddFields() {
  TxVisibleObjectHelper::AddFields();
  // A system colour (top bit set, index 5 in the low byte) by default.
  AddField(IntColumn("BackgroundColour", static_cast<std::int32_t>(0x80000005u), true));
  AddField(IntColumn("BackColourID", -1, true));
}

}  // namespace kv
