#include "store/cursor_choice.h"

#include <gtest/gtest.h>

#include "platform/ui/cursor.h"

namespace kv {
namespace {

TEST(CursorSpec, ResolvesToScreenCursorNumbers) {
  LxList files;  // the FileType-8 rows, in table order
  for (std::int32_t id : {3, 5, 9}) files.Add(RxRecord{"", id});
  const struct {
    RxCursorSpec spec;
    int number;
  } cases[] = {
      {{3, 5}, 5},                       // the second cursor file
      {{3, 9}, 6},                       // the third
      {{3, 3}, 4},        {{3, 77}, 0},  // no such cursor row: default
      {{2, 3}, 3},                       // built-in finger
      {{2, 1}, 1},                       // open hand
      {{0, -11}, -11},                   // standard hourglass
      {{1, 0x1FFFF}, -1},                // taken as 16 bits
      {{7, 0x10003}, 3},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CursorNumberOf(c.spec, files), c.number) << c.spec.Type << "," << c.spec.ID;
}

TEST(CursorSpec, BuiltInHandsAreRegistered) {
  ui::CursorTable table;
  table.remove(1);
  table.remove(2);
  table.remove(3);
  LoadBuiltInCursors(table);
  for (int n : {ui::kCursorOpenHand, ui::kCursorClosedHand, ui::kCursorFinger})
    EXPECT_NE(table.find(n), nullptr);
}

}  // namespace
}  // namespace kv
