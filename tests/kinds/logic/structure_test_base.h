// For the page-structure kinds: a real project whose window 1 shows page 11
// through the runtime window, with shapes, groups, positions, moves,
// multiple actions and tab stops registered. Page 11's layered objects are
// given bottom first (groups with their members); the other rows by name
// with each loader's own columns.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "../visual/painted_kind_test_base.h"
#include "core/event.h"
#include "kinds/logic/group.h"
#include "kinds/logic/move.h"
#include "kinds/logic/multiple_action.h"
#include "kinds/logic/position.h"
#include "kinds/logic/tab.h"
#include "kinds/visual/shape.h"
#include "support/action_refs.h"
#include "support/error_lines.h"
#include "support/layer_plan.h"

namespace kv::test {

// A borderless filled rectangle on page 11.
inline LayerItem Block(std::int32_t id, int left, int top, int width, int height,
                       std::int32_t colour, NamedRow more = {}) {
  NamedRow row{{"ID", id},
               {"Name", "s" + std::to_string(id)},
               {"PageID", std::int32_t{11}},
               {"Left", left},
               {"Top", top},
               {"Width", width},
               {"Height", height},
               {"Visible", true},
               {"Options", std::int32_t{0}},
               {"BorderVisible", false},
               {"InteriorVisible", true},
               {"InteriorColour", colour}};
  for (const auto& [column, value] : more) row[column] = value;
  return LayerItem{kKindShape, std::move(row), {}};
}

inline LayerItem GroupOf(std::int32_t id, std::vector<LayerItem> members, NamedRow more = {}) {
  NamedRow row{{"ID", id},
               {"Name", "g" + std::to_string(id)},
               {"PageID", std::int32_t{11}},
               {"Visible", true}};
  for (const auto& [column, value] : more) row[column] = value;
  return LayerItem{kKindGroup, std::move(row), std::move(members)};
}

struct StructureRows {
  std::vector<LayerItem> layers;  // page 11, bottom first
  std::vector<NamedRow> positions, moves, multiples, items, tabs;
  NamedRow page;  // further columns of page 11
};

class StructurePageTest : public LiveWindowTest {
 protected:
  StructurePageTest() { app.trace().setOutput(&trace); }
  ~StructurePageTest() override { app.trace().setOutput(nullptr); }

  // Writes the rows (each table in ascending ID, as the reader expects) and
  // shows page 11.
  // adjust may change the linked rows before they are written.
  void Open(StructureRows rows,
            const std::function<void(std::vector<LayerItem>&)>& adjust = nullptr) {
    LinkLayers(rows.layers);
    if (adjust) adjust(rows.layers);
    std::map<std::uint8_t, std::vector<NamedRow>> layered;
    CollectLayerRows(rows.layers, layered);
    const auto sorted = [](std::vector<NamedRow> list) {
      std::stable_sort(list.begin(), list.end(), [](const NamedRow& a, const NamedRow& b) {
        return a.at("ID").AsInt() < b.at("ID").AsInt();
      });
      return list;
    };
    OpenProject(
        [&](ProjectBuilder& b) {
          AddKindRows(b, shapes->Helper(), sorted(layered[kKindShape]));
          AddKindRows(b, groups->Helper(), sorted(layered[kKindGroup]));
          AddKindRows(b, positions->Helper(), sorted(rows.positions));
          AddKindRows(b, moves->Helper(), sorted(rows.moves));
          AddKindRows(b, multiples->Helper(), sorted(rows.multiples));
          AddRows(b, TxMultipleAction::kItemTable, multiples->Helper().ItemFields(),
                  sorted(rows.items));
          AddKindRows(b, tabs->Helper(), sorted(rows.tabs));
        },
        PackBuilder(), rows.page);
  }
  template <class T>
  T& Object(KindCode kind, std::int32_t id) {
    T* object = Live<T>(kind, id);
    if (object == nullptr) throw std::runtime_error("not on the page: " + std::to_string(id));
    return *object;
  }
  RxObjectState& State(KindCode kind, std::int32_t id) {
    return Object<TxVisibleObject>(kind, id).GetState();
  }
  // The trace's action lines since the last call.
  std::vector<std::string> Actions() {
    std::vector<std::string> lines;
    std::istringstream in(trace.str());
    for (std::string line; std::getline(in, line);)
      if (line.rfind("action ", 0) == 0) lines.push_back(line);
    trace.str("");
    return lines;
  }
  std::vector<std::string> Errors() const { return ErrorLines(utils); }
  bool HasError(const std::string& part) const { return HasErrorLine(utils, part); }

  std::unique_ptr<ShapeKind> shapes = RegisterShapeKind();
  std::unique_ptr<GroupKind> groups = RegisterGroupKind();
  std::unique_ptr<PositionKind> positions = RegisterPositionKind();
  std::unique_ptr<MoveKind> moves = RegisterMoveKind();
  std::unique_ptr<MultipleActionKind> multiples = RegisterMultipleActionKind();
  std::unique_ptr<TabKind> tabs = RegisterTabKind();
  std::ostringstream trace;
  TxEvent event;
};

// The trace line of an action ("Clear page history" marks what ran).
inline std::string Traced(int code, const char* name, std::int32_t id) {
  return "action " + std::to_string(code) + " \"" + name + "\" " + std::to_string(id);
}
inline std::string Mark(std::int32_t id) { return Traced(38, "Clear page history", id); }

}  // namespace kv::test
