// Rows and trace lines shared by the end-to-end projects of the page
// structure and the array families: the trace line of an action, an
// action reference, a plain filled rectangle as a layer, rows sorted by ID,
// the pages and window of a project and its files.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/action_ref.h"
#include "core/kind_registry.h"
#include "support/action_refs.h"
#include "support/layer_plan.h"
#include "support/loader_fixture.h"
#include "support/pack_builder.h"
#include "support/project_fixture.h"

namespace kv::test {

inline std::string Traced(int code, const char* name, std::int32_t id) {
  return "action " + std::to_string(code) + " \"" + name + "\" " + std::to_string(id);
}
// The trace line of "Clear page history" (38), which changes nothing on the
// page: an object whose click runs it shows by the ID which object took it.
inline std::string Mark(std::int32_t id) { return Traced(38, "Clear page history", id); }
// The content version of the played projects (their packs carry it too).
inline constexpr std::int32_t kPlayedVersion = 2;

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

// A page of window 1 with its layered objects, bottom first. Layers that
// are not linked keep the link columns their rows give (instances that take
// their place from their prototypes).
struct PlayedPage {
  std::int32_t id;
  NamedRow columns;
  std::vector<LayerItem> layers;
  bool link = true;
};

// Puts the pages into rows (on the paper colour, their layers linked), and
// window 1 (client 400 by 300) showing the first; answers the pages' objects
// by kind, each with its PageID. page_row sees each page's row first, object
// each object's row.
inline std::map<std::uint8_t, std::vector<NamedRow>> AddPlayedPages(
    ProjectRows& rows, std::vector<PlayedPage>& pages, std::int32_t paper,
    const std::function<void(const PlayedPage&, NamedRow&)>& page_row = {},
    const std::function<void(std::uint8_t, NamedRow&)>& object = {}) {
  std::map<std::uint8_t, std::vector<NamedRow>> layered;
  for (PlayedPage& page : pages) {
    NamedRow row = page.columns;
    row["Colour"] = paper;
    if (page_row) page_row(page, row);
    if (page.link) {
      const LayerPair top = LinkLayers(page.layers);
      row["FirstLayerType"] = top.first;
      row["FirstLayerID"] = top.second;
    }
    std::map<std::uint8_t, std::vector<NamedRow>> own;
    CollectLayerRows(page.layers, own);
    for (auto& [kind, list] : own) {
      for (NamedRow& item : list) {
        item["PageID"] = page.id;
        if (object) object(kind, item);
        layered[kind].push_back(std::move(item));
      }
    }
    rows.Page(page.id, 1, "Page " + std::to_string(page.id), std::move(row));
  }
  if (!pages.empty()) {
    rows.Window(1, pages.front().id,
                {{"Width", std::int32_t{406}},
                 {"Height", std::int32_t{327}},
                 {"Position", std::int32_t{0}}});
  }
  return layered;
}

// Writes the project file bytes as folder + name and an empty pack of the
// version per page beside it; answers the project's path, empty on failure.
inline std::string WritePlayedProject(const std::string& folder, const std::string& name,
                                      const std::vector<std::uint8_t>& bytes,
                                      const std::vector<PlayedPage>& pages, std::int32_t version) {
  const std::string path = folder + name;
  FILE* file = bytes.empty() ? nullptr : std::fopen(path.c_str(), "wb");
  if (file == nullptr) return {};
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (std::fclose(file) != 0 || !written) return {};
  for (const PlayedPage& page : pages) {
    PackBuilder pack;
    pack.Version(version);
    if (pack.WriteTo(folder, std::to_string(page.id) + ".kvp").empty()) return {};
  }
  return path;
}

}  // namespace kv::test
