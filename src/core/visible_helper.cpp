#include "core/visible_helper.h"

#include <cstdint>

namespace kv {
namespace {

RxFieldRecord Int(const char* name, std::int32_t def, bool inheritable) {
  return MakeFieldDef(name, kFieldInteger, 0, false, Variant(def), inheritable);
}
RxFieldRecord Small(const char* name, bool inheritable) {
  return MakeFieldDef(name, kFieldSmallInt, 0, false, Variant(std::int32_t{0}), inheritable);
}

}  // namespace

void TxVisibleObjectHelper::AddFields() {
  TxObjectHelper::AddFields();
  AddField(Int("Width", 400, true));
  AddField(Int("Height", 100, true));
  AddField(Int("Top", 100, true));
  AddField(Int("Left", 100, true));
  AddField(MakeFieldDef("Visible", kFieldBoolean, 0, false, Variant(true), true));
  AddField(Small("ClickAction", true));
  AddField(Int("ClickID", 0, true));
  AddField(Int("ClickDetail", 0, true));
  AddField(Small("ClickModifier", true));
}

void TxVisibleObjectHelper::ListKinds(NameList& control, std::vector<KindCode>& kinds) {
  FillKindList(control, kinds, kind::IsVisible);
}

void TxLayeredObjectHelper::AddFields() {
  TxVisibleObjectHelper::AddFields();
  AddField(Small("NextLayerType", false));
  AddField(Int("NextLayerID", 0, false));
  AddField(Small("LastLayerType", false));
  AddField(Int("LastLayerID", 0, false));
  AddField(Int("GroupID", 0, false));
  AddField(Small("InType", true));
  AddField(Int("InDuration", 0, true));
  AddField(Small("OutType", true));
  AddField(Int("OutDuration", 0, true));
}

void TxWindowedObjectHelper::AddFields() {
  TxVisibleObjectHelper::AddFields();
  // A system colour (top bit set, index 5 in the low byte) by default.
  AddField(Int("BackgroundColour", static_cast<std::int32_t>(0x80000005u), true));
  AddField(Int("BackColourID", -1, true));
}

}  // namespace kv
