// A fresh utilities object and table store, the colour and system-font kinds
// registered, and a project whose registries are filled from the fixture.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/project.h"
#include "kinds/visual/colour.h"
#include "kinds/visual/system_font.h"
#include "store/packed_file.h"
#include "store/utils.h"
#include "support/loader_fixture.h"

namespace kv::test {

class RegistryTest : public ::testing::Test {
 protected:
  // Writes the rows into the kind tables, opens the file and loads every
  // colour and system font into the project, as the project does at open.
  void Open(const std::vector<NamedRow>& colours, const std::vector<NamedRow>& fonts = {}) {
    ProjectBuilder b;
    AddKindRows(b, colour_kind->Helper(), colours);
    AddKindRows(b, font_kind->Helper(), fonts);
    ASSERT_TRUE(OpenBuilt(db, b));
    LxList list;
    db.ListAll(TxColour::kTable, list);
    project.AddColours(list);
    db.ListAll(TxSystemFont::kTable, list);
    project.AddSystemFonts(list);
  }

  TUtils utils;
  TxDb db;
  std::unique_ptr<ColourKind> colour_kind = RegisterColourKind();
  std::unique_ptr<SystemFontKind> font_kind = RegisterSystemFontKind();
  TxProject project{nullptr, false, false};
};

}  // namespace kv::test
