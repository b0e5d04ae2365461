/*
 * Checks the colour kind registered under kind 35: its six fields and its one table, how ColourOf,
 * RGBOf, GetRGB and PaletteRelative turn stored values into palette-relative colours or RGB parts,
 * and what a new item holds. The table-based cases build rows with ColourRow and open them through
 * the shared registry fixture. The ColourForms tests run without a project, so they check the
 * static conversion and the missing-project path alone. A colour id that is zero, negative or has
 * no row yields 0, or no value from RGBOf, while a stored black still yields 0x02000000, so
 * callers can tell them apart.
 */
#include "kinds/visual/colour.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "registry_test_base.h"

namespace kv {
namespace {

using test::NamedRow;
using Colours = test::RegistryTest;

// Saturation and intensity default to 0; for example, ColourRow(2, 0x123456, 255, 7) gives a row
// named "C2".
NamedRow ColourRow(std::int32_t id, std::int32_t colour, std::int32_t saturation = 0,
                   std::int32_t intensity = 0) {
  return NamedRow{{"ID", id},
                  {"Name", "C" + std::to_string(id)},
                  {"Colour", colour},
                  {"Saturation", saturation},
                  {"Intensity", intensity}};
}

TEST_F(Colours, RegistersItsLoaderAndClassUnderKind35) {
  ASSERT_TRUE(colour_kind->ok());
  EXPECT_EQ(TxHelper::HelperOfKind(35), &colour_kind->Helper());
  const LxFieldRecord& f = colour_kind->Helper().Fields();
  // Only the last three fields are inheritable, and the loop checks name, type and that flag in
  // this exact order.
  ASSERT_EQ(f.Count(), 6);
  const struct {
    const char* name;
    std::uint8_t type;
    bool inheritable;
  } expected[] = {{"ID", kFieldAutoInc, false},        {"Name", kFieldString, false},
                  {"ParentID", kFieldInteger, false},  {"Colour", kFieldInteger, true},
                  {"Saturation", kFieldInteger, true}, {"Intensity", kFieldInteger, true}};
  for (int i = 0; i < f.Count(); ++i) {
    EXPECT_EQ(f.Get(i).Name, expected[i].name) << i;
    EXPECT_EQ(f.Get(i).FieldType, expected[i].type) << i;
    EXPECT_EQ(f.Get(i).Inheritable, expected[i].inheritable) << i;
  }
  NameList names;
  LxList pairs;
  // ListTables fills names and pairs in parallel: the one visible name "Colours" goes with the
  // storage tag "data06", the same tag a new item reports.
  colour_kind->Helper().ListTables(names, pairs);
  ASSERT_EQ(names.Count(), 1);
  EXPECT_EQ(names.Get(0), "Colours");
  EXPECT_EQ(pairs.Get(0).Name, "data06");
}

TEST_F(Colours, ColourOfGivesThePaletteRelativeFormOrBlack) {
  // Rows 2 and 3 share one colour but have different saturation and intensity, so the cases show
  // those columns never reach ColourOf.
  Open({ColourRow(1, 0x0000FF), ColourRow(2, 0x123456, 255, 7), ColourRow(3, 0x123456, 0, 200),
        ColourRow(4, static_cast<std::int32_t>(0x80000005u)),
        ColourRow(5, static_cast<std::int32_t>(0x8000000Fu)), ColourRow(6, 0)});
  const struct {
    std::int32_t id;
    gfx::Colour expected;
  } cases[] = {
      {0, 0},                              // no colour
      {-3, 0},                             // no colour
      {1, 0x020000FFu},                    // red in the low byte
      {2, 0x02123456u},                    // saturation and intensity change nothing
      {3, 0x02123456u}, {4, 0x02FFFFFFu},  // the window colour, not near-black
      {5, 0x02C0C0C0u},                    // button face
      {6, 0x02000000u},                    // stored black is still palette-relative
      {99, 0},                             // names no colour
  };
  for (const auto& c : cases) EXPECT_EQ(TxColourHelper::ColourOf(c.id), c.expected) << c.id;
}

TEST_F(Colours, GetRGBSplitsTheCurrentValueResolvingSystemColours) {
  Open({ColourRow(1, 0x0000FF), ColourRow(2, static_cast<std::int32_t>(0x80000005u))});
  auto* red = dynamic_cast<TxColour*>(project.FindColour(1));
  ASSERT_NE(red, nullptr);
  const RxBlendColour& rgb = red->GetRGB();
  EXPECT_EQ(rgb.Red, 255);
  EXPECT_EQ(rgb.Green, 0);
  EXPECT_EQ(rgb.Blue, 0);
  // Refilled from the value as it is now.
  red->SetValue(TxColourHelper::kColourField, Variant(std::int32_t{0x804020}));
  const RxBlendColour& now = red->GetRGB();
  EXPECT_EQ(now.Red, 0x20);
  EXPECT_EQ(now.Green, 0x40);
  EXPECT_EQ(now.Blue, 0x80);

  // A system colour is resolved before it is split, so row 2 gives white rather than parts of its
  // raw value.
  auto* window = dynamic_cast<TxColour*>(project.FindColour(2));
  ASSERT_NE(window, nullptr);
  const RxBlendColour& white = window->GetRGB();
  EXPECT_EQ(white.Red, 255);
  EXPECT_EQ(white.Green, 255);
  EXPECT_EQ(white.Blue, 255);
}

TEST_F(Colours, RGBOfIsAbsentWhereNoColourIsNamed) {
  Open({ColourRow(2, 0x00FF00)});
  const std::optional<RxBlendColour> green = TxColourHelper::RGBOf(2);
  ASSERT_TRUE(green.has_value());
  EXPECT_EQ(green->Red, 0);
  EXPECT_EQ(green->Green, 255);
  EXPECT_EQ(green->Blue, 0);
  // Zero, negative and missing ids all give an empty optional, not black.
  for (std::int32_t id : {0, -1, 3}) EXPECT_FALSE(TxColourHelper::RGBOf(id).has_value()) << id;
}

TEST_F(Colours, FirstRowOfADuplicatedIDWins) {
  Open({ColourRow(4, 0x0000FF), ColourRow(4, 0x00FF00)});
  // Both rows are loaded, but a lookup by id gets the first one.
  ASSERT_EQ(project.Colours().Count(), 2);
  EXPECT_EQ(TxColourHelper::Find(4), project.Colours().Get(0).Object.get());
  EXPECT_EQ(TxColourHelper::ColourOf(4), 0x020000FFu);
}

TEST_F(Colours, EmptyTableNamesNoColour) {
  Open({});
  EXPECT_EQ(project.Colours().Count(), 0);
  EXPECT_EQ(TxColourHelper::ColourOf(1), 0u);
}

TEST(ColourForms, DirectValuesBecomePaletteRelativeWithSystemColoursResolved) {
  const struct {
    gfx::Colour value;
    gfx::Colour expected;
  } cases[] = {
      {0x00000000u, 0x02000000u}, {0x00123456u, 0x02123456u},
      {0x02123456u, 0x02123456u},                              // already palette-relative
      {0x80000005u, 0x02FFFFFFu}, {0x80000008u, 0x02000000u},  // window, window text
      {0x8000000Du, 0x02800000u},                              // highlight (dark blue)
  };
  for (const auto& c : cases)
    EXPECT_EQ(TxColourHelper::PaletteRelative(c.value), c.expected) << std::hex << c.value;
}

TEST(ColourForms, ColourOfWithoutAProjectIsBlack) {
  // With no project open, ColourOf returns 0 instead of failing.
  ASSERT_EQ(Project(), nullptr);
  EXPECT_EQ(TxColourHelper::ColourOf(1), 0u);
}

TEST_F(Colours, NamedColourLoadsTheDefaultsWhilePacked) {
  Open({ColourRow(1, 0x0000FF)});
  std::unique_ptr<TxEntity> made = colour_kind->Helper().CreateGraphicItem("New colour");
  auto* colour = dynamic_cast<TxColour*>(made.get());
  ASSERT_NE(colour, nullptr);
  EXPECT_EQ(colour->Kind(), 35);
  EXPECT_EQ(colour->TableTag(), "data06");
  // The new item ignores the name passed in and holds the defaults: no colour and the name
  // "Default item".
  EXPECT_EQ(colour->GetColour(), 0u);
  EXPECT_EQ(colour->GetName(), "Default item");
}

}  // namespace
}  // namespace kv
