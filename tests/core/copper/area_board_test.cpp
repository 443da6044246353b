// A real design file with a ground plane, refilled through Update All,
// checked by the design rule check, saved and read back.
#include <gtest/gtest.h>

#include "core/copper/drc.h"
#include "core/copper/trace_draw.h"
#include "core/copper/trace_store.h"
#include "libs/graph/geo_objects.h"
#include "libs/graph/point_queries.h"
#include "tests/core/board/design_file_fixture.h"

namespace {

using AreaBoard = DesignFileTest;

const TrcPolyRec* plane() {
  return reinterpret_cast<const TrcPolyRec*>(trc_list_first(1, TRC_AREA));
}

int32_t fill_outlines() {
  int32_t n = 0;
  for (const PolyListNode* p = plane()->fill; p; p = p->next) ++n;
  return n;
}

bool in_fill(int32_t x, int32_t y) { return pnt_in_poly_list(x, y, plane()->outline, plane()->fill) != 0; }

TEST_F(AreaBoard, RefilledPlanePassesTheRuleCheckAndRoundTrips) {
  home.write("plane.ddf", data_file("areas/plane.ddf"));
  ASSERT_EQ(load("plane.ddf"), 0);
  ASSERT_NE(plane(), nullptr);
  EXPECT_EQ(plane()->fill, nullptr);
  ratsnest_stale_clear();
  EXPECT_EQ(area_update_all_cmd(), 1);
  EXPECT_EQ(boxes(), "");  // one area: no question
  EXPECT_EQ(ratsnest_stale(), 1);
  // The signal trace and the signal via are cut out, the ground via sits
  // in its thermal void, the rest is copper.
  EXPECT_FALSE(in_fill(0, 0));
  EXPECT_FALSE(in_fill(10000000, -8000000));
  EXPECT_FALSE(in_fill(0, 10000000));
  EXPECT_TRUE(in_fill(-15000000, 5000000));
  EXPECT_TRUE(in_fill(15000000, 0));     // beyond the trace's end
  EXPECT_EQ(fill_outlines(), 4);         // the plane with three holes
  EXPECT_EQ(drc_run_all(), 1) << home.read("plane.err");
  const std::string first = save("again.ddf");
  ASSERT_EQ(load("again.ddf"), 0);
  EXPECT_EQ(fill_outlines(), 4);
  EXPECT_EQ(save("third.ddf"), first);
}

}  // namespace
