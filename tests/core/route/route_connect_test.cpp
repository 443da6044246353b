#include "core/route/route_connect.h"

#include <gtest/gtest.h>

#include "core/board/net_table.h"
#include "core/copper/ratsnest.h"
#include "core/route/route_lines.h"
#include "core/route/route_tree.h"
#include "tests/core/route/route_fixture.h"

namespace {

using RouteConnect = RouteTest;

TEST_F(RouteConnect, TwoPinsOnOneRowGetOneStraightElement) {
  uint16_t net = net_create("N", kTrack);
  th(-5 * kGrid * 2, 0, net);
  th(5 * kGrid * 2, 0, net);
  EXPECT_EQ(route_all_nets(), std::vector<int32_t>{0});
  auto e = elements();
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].x1, -10 * kGrid);
  EXPECT_EQ(e[0].x2, 10 * kGrid);
  EXPECT_EQ(e[0].y1, 0);
  EXPECT_EQ(e[0].layer, 2);
  EXPECT_EQ(e[0].net, net);
  EXPECT_EQ(e[0].code, kTrack);
  EXPECT_TRUE(e[0].flags & TRC_FLAG_VARIABLE);
  EXPECT_TRUE(vias().empty()) << vias()[0].first << "," << vias()[0].second;
  EXPECT_TRUE(route_lines_empty());
  EXPECT_TRUE(route_trees_empty());
}

}  // namespace
