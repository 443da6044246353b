// dxfexport's build of the drawing classes holds all 16 orientation rows.
#include <gtest/gtest.h>

#include "addins/drawing/mk_drawing.h"

namespace {

TEST(Orientation16, EveryRowTurnsTwoProbes) {
  // Rows as (a, b, c, d); row 14 repeats row 0.
  const int rows[16][4] = {{1, 0, 0, 1},  {0, -1, 1, 0},  {-1, 0, 0, -1}, {0, 1, -1, 0},
                           {-1, 0, 0, 1}, {0, 1, 1, 0},   {1, 0, 0, -1},  {0, -1, -1, 0},
                           {1, 0, 0, 1},  {0, 1, -1, 0},  {-1, 0, 0, -1}, {0, -1, 1, 0},
                           {-1, 0, 0, 1}, {0, -1, -1, 0}, {1, 0, 0, 1},   {0, 1, 1, 0}};
  for (int code = 0; code < 16; ++code) {
    EXPECT_EQ(ApplyOrientation(10, 0, code), CPoint(rows[code][0] * 10, rows[code][2] * 10)) << code;
    EXPECT_EQ(ApplyOrientation(0, 7, code), CPoint(rows[code][1] * 7, rows[code][3] * 7)) << code;
  }
  EXPECT_EQ(ApplyOrientation(3, 4, 16), CPoint(3, 4));  // outside the table: unchanged
}

}  // namespace
