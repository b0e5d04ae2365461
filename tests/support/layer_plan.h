// Layers of a page for fixtures: layered objects given bottom first, a
// group or an array family holding its own members (bottom first), turned
// into the rows' link columns. Each object's NextLayer pair names the one
// below and its LastLayer pair the one above; (0, 0) ends the page's chain
// and (25, 0) a group's, (12, 0) a family's, whose NextMember pair names
// its top member and LastMember its bottom one. Members of a group get its
// GroupID. The page's FirstLayer names the top object.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "store/variant.h"

namespace kv::test {

struct LayerItem {
  std::uint8_t kind = 0;
  std::map<std::string, Variant> row;  // with its "ID"
  std::vector<LayerItem> members;      // a group's, bottom first

  std::int32_t id() const { return row.at("ID").AsInt(); }
};

// The (kind, ID) pair of the top item of a chain, (0, 0) when it is empty.
using LayerPair = std::pair<std::int32_t, std::int32_t>;

// Fills the link columns of items (and of the members of each container)
// in place; end is the pair that ends the chain: (0, 0) on a page, (25, 0)
// in a group, (12, 0) in a family. Answers the top item's pair.
inline LayerPair LinkLayers(std::vector<LayerItem>& items, LayerPair end = {0, 0}) {
  constexpr std::uint8_t kGroup = 25;
  constexpr std::uint8_t kFamily = 12;
  for (std::size_t i = 0; i < items.size(); ++i) {
    LayerItem& item = items[i];
    const LayerPair below = i > 0 ? LayerPair{items[i - 1].kind, items[i - 1].id()} : end;
    const LayerPair above =
        i + 1 < items.size() ? LayerPair{items[i + 1].kind, items[i + 1].id()} : end;
    item.row["NextLayerType"] = below.first;
    item.row["NextLayerID"] = below.second;
    item.row["LastLayerType"] = above.first;
    item.row["LastLayerID"] = above.second;
    if (item.kind != kGroup && item.kind != kFamily) continue;
    const std::int32_t container = item.kind;
    if (item.kind == kGroup)
      for (LayerItem& member : item.members) member.row["GroupID"] = item.id();
    const LayerPair top = LinkLayers(item.members, {container, 0});
    const LayerPair bottom = item.members.empty()
                                 ? LayerPair{container, 0}
                                 : LayerPair{item.members.front().kind, item.members.front().id()};
    item.row["NextMemberType"] = item.members.empty() ? container : top.first;
    item.row["NextMemberID"] = item.members.empty() ? 0 : top.second;
    item.row["LastMemberType"] = bottom.first;
    item.row["LastMemberID"] = bottom.second;
  }
  if (items.empty()) return {0, 0};
  return {items.back().kind, items.back().id()};
}

// The rows of items and their members, by kind, in the order met.
inline void CollectLayerRows(
    const std::vector<LayerItem>& items,
    std::map<std::uint8_t, std::vector<std::map<std::string, Variant>>>& rows) {
  for (const LayerItem& item : items) {
    rows[item.kind].push_back(item.row);
    CollectLayerRows(item.members, rows);
  }
}

}  // namespace kv::test
