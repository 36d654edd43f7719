#include "program/dpi_scale.h"

#include <gtest/gtest.h>

#include <string>

#include "common/gbk_literals.h"

namespace qom {
namespace {

TEST(ScaleForDpi, RoundsLikeMulDiv) {
  const struct {
    int pixels, dpi, expected;
  } cases[] = {
      {780, 96, 780},  {780, 120, 975},  {780, 144, 1170}, {517, 120, 646},  // 646.25
      {517, 144, 776},                                                          // 775.5: half away from zero
      {16, 120, 20},   {16, 144, 24},    {7, 120, 9},      {7, 144, 11},      // 8.75, 10.5
      {1, 120, 1},     {1, 144, 2},      {0, 144, 0},      {233, 192, 466},
      {-7, 144, -11},  {-16, 120, -20},  {29, 72, 22},     {2, 72, 2},        // 21.75, 1.5
      {100, 0, 100},   {100, -144, 100},                                       // no DPI: design pixels
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.pixels) + " at " + std::to_string(c.dpi));
    EXPECT_EQ(ScaleForDpi(c.pixels, c.dpi), c.expected);
  }
}

TEST(PlaceAtDpi, AtTheDesignDpiEveryControlIsWhereTheDesignPutsIt) {
  // "透明标签2" lies in "分组框1", which lies on the tab control at 8, 0.
  const ControlPlace label = PlaceAtDpi(*FindControlSpec("透明标签2"), 96);
  EXPECT_EQ(label.x, 8 + 31 + 168);
  EXPECT_EQ(label.y, 0 + 55 + 24);
  EXPECT_EQ(label.width, 16);
  EXPECT_EQ(label.height, 32);
  const ControlPlace list = PlaceAtDpi(*FindControlSpec("超级列表框1"), 96);
  EXPECT_EQ(list.x, 8 + 28);
  EXPECT_EQ(list.y, 7);
  const ControlPlace tab = PlaceAtDpi(*FindControlSpec("选择夹1"), 96);
  EXPECT_EQ(tab.x, 8);
  EXPECT_EQ(tab.width, 768);
}

TEST(PlaceAtDpi, EveryControlKeepsItsScaledPlaceInsideItsParent) {
  for (const int dpi : {96, 120, 144, 168, 192}) {
    const ControlPlace tab = PlaceAtDpi(MainWindowControls().front(), dpi);
    for (const ControlSpec& spec : MainWindowControls()) {
      SCOPED_TRACE(std::string(spec.name) + " at " + std::to_string(dpi));
      const ControlPlace place = PlaceAtDpi(spec, dpi);
      ControlPlace parent{0, 0, 0, 0};
      if (spec.kind != ControlKind::Tab) parent = spec.parent[0] ? PlaceAtDpi(*FindControlSpec(spec.parent), dpi) : tab;
      EXPECT_EQ(place.x - parent.x, spec.x * dpi / 96 + (spec.x * dpi % 96 >= 48));
      EXPECT_EQ(place.y - parent.y, spec.y * dpi / 96 + (spec.y * dpi % 96 >= 48));
      EXPECT_EQ(place.width, spec.width * dpi / 96 + (spec.width * dpi % 96 >= 48));
      EXPECT_EQ(place.height, spec.height * dpi / 96 + (spec.height * dpi % 96 >= 48));
    }
  }
}

TEST(PlaceAtDpi, LabelsGrowWithTheirText) {
  // The 16-pixel "时" labels and the 96-pixel labels are what clipped at
  // 150 %: they get the room the larger font needs.
  EXPECT_EQ(PlaceAtDpi(*FindControlSpec("透明标签2"), 144).width, 24);
  EXPECT_EQ(PlaceAtDpi(*FindControlSpec("透明标签1"), 144).width, 144);
  EXPECT_EQ(PlaceAtDpi(*FindControlSpec("透明标签1"), 120).width, 120);
}

// The list's columns are scaled one by one; together they must stay inside
// the list's client area (its width less the two 2-pixel edges) at every
// scale, or the last one needs a scroll. The days column's header is read
// whole: its characters at the list's 16-pixel font and the header's margins
// (6 pixels a side at 96 DPI) fit its width.
TEST(TaskListColumns, AllEightFitTheListAndTheLastHeaderItsColumnAtEveryScale) {
  const ControlSpec* list = FindControlSpec(ControlId::TaskList);
  ASSERT_NE(list, nullptr);
  const auto columns = TaskListColumns();
  ASSERT_EQ(columns.size(), 8u);
  const std::string header = columns.back().header;
  const int characters = static_cast<int>(header.size() / 2);  // GBK: two bytes a character
  for (const int dpi : {96, 120, 144, 192}) {
    SCOPED_TRACE(dpi);
    int total = 0;
    for (const ColumnSpec& column : columns) total += ScaleForDpi(column.width, dpi);
    EXPECT_LE(total, ScaleForDpi(list->width, dpi) - 4);
    EXPECT_LE(ScaleForDpi(16 * characters + 12, dpi), ScaleForDpi(columns.back().width, dpi)) << header;
  }
}

}  // namespace
}  // namespace qom
