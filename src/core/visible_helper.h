// Loaders of the visible kinds' bases: size, position, visibility and click
// (every visible kind), then either the layer, group and transition columns
// (layered kinds, painted by the window) or the background columns
// (windowed kinds, native controls). The two branches share the indexes
// from 14 on, never a kind.
#pragma once

#include <string>
#include <vector>

#include "core/page_object.h"

namespace kv {

class TxVisibleObject;
struct RxMultimediaStatus;
template <class Record>
class TxCustomList;
using LxMultimediaStatus = TxCustomList<RxMultimediaStatus>;

class TxVisibleObjectHelper : public TxObjectHelper {
 public:
  static constexpr int kWidthField = 5;
  static constexpr int kHeightField = 6;
  static constexpr int kTopField = 7;
  static constexpr int kLeftField = 8;
  static constexpr int kVisibleField = 9;
  static constexpr int kClickActionField = 10;
  static constexpr int kClickIDField = 11;
  static constexpr int kClickDetailField = 12;
  static constexpr int kClickModifierField = 13;

  // The generic singleton.
  TxVisibleObjectHelper() = default;

  // Visible kinds.
  void ListKinds(NameList& control, std::vector<KindCode>& kinds) override;

  // The status snapshot for the open clip's undo list: appends a record
  // (time, kind, ID, a copy of the state, the kind's extra state) when the
  // object is visible and there is a list. Answers the object as a visible
  // object, or none. Defined with the visible objects.
  TxVisibleObject* AddStatusRecord(TxEntity* object, LxMultimediaStatus* list,
                                   std::int32_t time) const;

 protected:
  TxVisibleObjectHelper(KindCode kind, std::string table_tag)
      : TxObjectHelper(kind, std::move(table_tag)) {}
  void AddFields();
};

// No singleton of its own: the base of the layered kinds' loaders.
class TxLayeredObjectHelper : public TxVisibleObjectHelper {
 public:
  static constexpr int kNextLayerTypeField = 14;
  static constexpr int kNextLayerIDField = 15;
  static constexpr int kLastLayerTypeField = 16;
  static constexpr int kLastLayerIDField = 17;
  static constexpr int kGroupIDField = 18;
  static constexpr int kInTypeField = 19;
  static constexpr int kInDurationField = 20;
  static constexpr int kOutTypeField = 21;
  static constexpr int kOutDurationField = 22;

 protected:
  TxLayeredObjectHelper(KindCode kind, std::string table_tag)
      : TxVisibleObjectHelper(kind, std::move(table_tag)) {}
  void AddFields();
};

// No singleton of its own: the base of the windowed kinds' loaders.
class TxWindowedObjectHelper : public TxVisibleObjectHelper {
 public:
  static constexpr int kBackgroundColourField = 14;
  static constexpr int kBackColourIDField = 15;

 protected:
  TxWindowedObjectHelper(KindCode kind, std::string table_tag)
      : TxVisibleObjectHelper(kind, std::move(table_tag)) {}
  void AddFields();
};

}  // namespace kv
