// Projects for the end-to-end tests of the player and how they are played:
// PlayerProject writes a project with its windows, pages, shapes, resources
// and packs through the store's own writer; Kvplay runs the `kvplay`
// command path in-process, headless, and keeps its trace, standard error
// and exit status.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/action_codes.h"
#include "core/helper.h"
#include "core/standard_window.h"
#include "host/player_command.h"
#include "host/player_shell.h"
#include "host/stop_request.h"
#include "kinds/visual/shape.h"
#include "platform/gfx/bitmap.h"
#include "platform/gfx/colour.h"
#include "store/resource.h"
#include "stored_colours.h"
#include "support/bmp_maker.h"
#include "support/pack_builder.h"
#include "support/project_fixture.h"

namespace kv::test {

using Lines = std::vector<std::string>;

// More stored colours (0x00BBGGRR) beside those of stored_colours.h.
inline constexpr gfx::Colour kPureGreen = 0x0000FF00;
inline constexpr gfx::Colour kYellow = 0x0000FFFF;

inline std::int32_t Code(ActionCode code) { return static_cast<std::int32_t>(code); }

// A shape row: a filled rectangle without a border; with an action it is a
// button that runs it when clicked.
inline NamedRow Shape(std::int32_t id, std::int32_t page, gfx::Colour colour, int left, int top,
                      int width, int height, ActionCode action = ActionCode::kDoNothing,
                      std::int32_t target = 0) {
  NamedRow row{{"ID", id},
               {"Name", "Shape " + std::to_string(id)},
               {"PageID", page},
               {"Left", left},
               {"Top", top},
               {"Width", width},
               {"Height", height},
               {"Options", std::int32_t{0}},
               {"BorderVisible", false},
               {"InteriorVisible", true},
               {"InteriorColour", static_cast<std::int32_t>(colour)}};
  if (action != ActionCode::kDoNothing) {
    row["Style"] = std::int32_t{1};
    row["ClickAction"] = Code(action);
    row["ClickID"] = target;
  }
  return row;
}

// A project in a scratch folder: its windows, pages, shapes (linked into
// each page's layer chain in ascending ID, the lowest at the bottom),
// resource rows and the packs of the pages that have one.
class PlayerProject {
 public:
  // The Name of the project row (the project's settings are kept under it).
  PlayerProject& Name(const std::string& name) {
    rows_.project["Name"] = name;
    return *this;
  }
  PlayerProject& Window(std::int32_t id, std::int32_t start_page, NamedRow more = {}) {
    rows_.Window(id, start_page, std::move(more));
    return *this;
  }
  PlayerProject& Page(std::int32_t id, std::int32_t window, const std::string& name,
                      NamedRow more = {}, bool with_pack = true) {
    pages_.push_back({id, window, name, std::move(more)});
    if (with_pack) packs_[id];
    return *this;
  }
  // The page keeps its pack but loses its row.
  PlayerProject& DropPageRow(std::int32_t id) {
    std::erase_if(pages_, [&](const PageRow& p) { return p.id == id; });
    return *this;
  }
  PlayerProject& Add(NamedRow shape) {
    shapes_.push_back(std::move(shape));
    return *this;
  }
  // A picture resource (bmp) that lives in the pack of page.
  PlayerProject& Picture(std::int32_t id, std::int32_t page, const gfx::Bitmap& picture) {
    resources_.push_back({{"ID", id},
                          {"Name", "Picture " + std::to_string(id)},
                          {"FileType", std::int32_t{1}},
                          {"Path", "bmp\\" + std::to_string(id) + ".bmp"},
                          {"InUse", true}});
    packs_[page].AddFile(std::to_string(id) + ".bmp", makeBmp(picture));
    return *this;
  }
  // A text resource (FileType 5 txt, 6 rtf) that lives in the pack of page.
  PlayerProject& Text(std::int32_t id, std::int32_t page, std::int32_t type,
                      const std::string& content) {
    resources_.push_back({{"ID", id}, {"Name", "Text " + std::to_string(id)}, {"FileType", type}});
    packs_[page].AddFile(std::to_string(id) + (type == 6 ? ".rtf" : ".txt"),
                         std::vector<std::uint8_t>(content.begin(), content.end()));
    return *this;
  }
  // A table of another kind, with its loader's columns.
  PlayerProject& Table(const TxHelper& loader, std::vector<NamedRow> rows) {
    tables_.push_back({&loader, std::move(rows)});
    return *this;
  }
  // Rows of a sub-table (a table of no kind), with its own columns.
  PlayerProject& Rows(const std::string& tag, const LxFieldRecord& fields,
                      std::vector<NamedRow> rows) {
    sub_tables_.push_back({tag, &fields, std::move(rows)});
    return *this;
  }
  // A sound (type 3) or video (type 4) that the pack of page lists.
  PlayerProject& Media(std::int32_t page, std::int32_t id, std::int32_t type) {
    packs_[page].AddMedia(id, type);
    return *this;
  }
  PlayerProject& Resource(NamedRow row) {
    resources_.push_back(std::move(row));
    return *this;
  }

  // Writes the project file and its packs; answers the project's path.
  // With unpacked the tables also go into the folder as table files.
  std::string Write(const std::string& folder, bool unpacked = false) {
    ProjectRows rows = rows_;
    std::sort(shapes_.begin(), shapes_.end(), [](const NamedRow& a, const NamedRow& b) {
      return a.at("ID").AsInt() < b.at("ID").AsInt();
    });
    for (PageRow& p : pages_) {
      // Layer links in ascending ID: NextLayer is the one below.
      const std::vector<NamedRow*> layers = ShapesOf(p.id);
      for (std::size_t i = 0; i < layers.size(); ++i) {
        NamedRow& row = *layers[i];
        row["NextLayerType"] = std::int32_t{i > 0 ? 2 : 0};
        row["NextLayerID"] = i > 0 ? (*layers[i - 1]).at("ID").AsInt() : 0;
        row["LastLayerType"] = std::int32_t{i + 1 < layers.size() ? 2 : 0};
        row["LastLayerID"] = i + 1 < layers.size() ? (*layers[i + 1]).at("ID").AsInt() : 0;
      }
      NamedRow more = p.more;
      if (!layers.empty()) {
        more["FirstLayerType"] = std::int32_t{2};
        more["FirstLayerID"] = layers.back()->at("ID").AsInt();
      }
      rows.Page(p.id, p.window, p.name, std::move(more));
    }
    ProjectBuilder builder = rows.Builder();
    TxShapeHelper shapes;
    AddKindRows(builder, shapes, shapes_);
    for (const auto& [loader, table] : tables_) AddKindRows(builder, *loader, table);
    for (const SubTable& t : sub_tables_) AddRows(builder, t.tag, *t.fields, t.rows);
    if (!resources_.empty()) {
      LxFieldRecord fields;
      TxResourceHelper::BuildFieldList(fields);
      AddRows(builder, TxResourceHelper::kTable, fields, resources_);
    }
    const std::vector<std::uint8_t> bytes = builder.Build();
    if (unpacked) {
      EXPECT_FALSE(builder.WriteFolder(folder).empty());
    }
    const std::string path = folder + "project.kvq";
    EXPECT_TRUE(WriteBytes(path, bytes));
    for (const auto& [page, pack] : packs_) pack.WriteTo(folder, std::to_string(page) + ".kvp");
    return path;
  }

 private:
  struct PageRow {
    std::int32_t id;
    std::int32_t window;
    std::string name;
    NamedRow more;
  };
  // The page's shapes in ascending ID (bottom first).
  std::vector<NamedRow*> ShapesOf(std::int32_t page) {
    std::vector<NamedRow*> out;
    for (NamedRow& s : shapes_)
      if (s.at("PageID").AsInt() == page) out.push_back(&s);
    return out;
  }
  static bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty()) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
  }

  ProjectRows rows_;
  std::vector<PageRow> pages_;
  std::vector<NamedRow> shapes_;
  std::vector<NamedRow> resources_;
  std::map<std::int32_t, PackBuilder> packs_;
  std::vector<std::pair<const TxHelper*, std::vector<NamedRow>>> tables_;
  struct SubTable {
    std::string tag;
    const LxFieldRecord* fields;
    std::vector<NamedRow> rows;
  };
  std::vector<SubTable> sub_tables_;
};

// ---- Runs of the `kvplay` command ----

struct CommandRun {
  int status = -1;
  std::string out;
  std::string err;

  Lines TraceLines() const {
    Lines lines;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  // The trace lines that start with one of the prefixes, in order.
  Lines With(std::initializer_list<const char*> prefixes) const {
    Lines picked;
    for (const std::string& l : TraceLines())
      for (const char* p : prefixes)
        if (l.rfind(p, 0) == 0) {
          picked.push_back(l);
          break;
        }
    return picked;
  }
};

// err_is_terminal: standard error is taken for a terminal.
inline CommandRun Kvplay(const std::vector<std::string>& args, StopRequest* stop = nullptr,
                         bool err_is_terminal = false) {
  auto state = std::make_shared<PlayerRunState>();
  TStandardWindowFactory forms;
  std::ostringstream out, err;
  CommandRun run;
  const int status = RunPlayerCommand(args, false, MakePlayerShells(state, out, err, &forms, stop),
                                      out, err, err_is_terminal);
  run.status = PlayerExitStatus(status, *state);
  run.out = out.str();
  run.err = err.str();
  return run;
}

}  // namespace kv::test
