// Rows and trace lines shared by the end-to-end projects of the page
// structure and the array families: the trace line of an action, an
// action reference, a plain filled rectangle as a layer, rows sorted by ID.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/action_ref.h"
#include "core/kind_registry.h"
#include "support/layer_plan.h"
#include "support/loader_fixture.h"

namespace kv::test {

inline std::string Traced(int code, const char* name, std::int32_t id) {
  return "action " + std::to_string(code) + " \"" + name + "\" " + std::to_string(id);
}
inline RxActionRef Act(int code, std::int32_t id = 0, std::int32_t modifier = 0) {
  return RxActionRef{code, id, 0, modifier};
}

// A borderless filled rectangle; click, when given, is its click action.
inline LayerItem Block(std::int32_t id, int left, int top, int width, int height,
                       std::int32_t colour, RxActionRef click = {}, NamedRow more = {}) {
  more["ID"] = id;
  more["Name"] = "s" + std::to_string(id);
  more["Left"] = left;
  more["Top"] = top;
  more["Width"] = width;
  more["Height"] = height;
  more["Options"] = std::int32_t{0};
  more["BorderVisible"] = false;
  more["InteriorVisible"] = true;
  more["InteriorColour"] = colour;
  more["ClickAction"] = click.Action;
  more["ClickID"] = click.ID;
  more["ClickModifier"] = click.Modifier;
  return LayerItem{kKindShape, std::move(more), {}};
}

inline std::vector<NamedRow> ById(std::vector<NamedRow> rows) {
  std::stable_sort(rows.begin(), rows.end(), [](const NamedRow& a, const NamedRow& b) {
    return a.at("ID").AsInt() < b.at("ID").AsInt();
  });
  return rows;
}

}  // namespace kv::test
