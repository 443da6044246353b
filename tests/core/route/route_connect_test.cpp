#include "core/route/route_connect.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <tuple>

#include "core/board/net_table.h"
#include "core/copper/ratsnest.h"
#include "core/board/components.h"
#include "core/route/route_drivers.h"
#include "core/route/route_lines.h"
#include "core/route/route_order.h"
#include "core/route/route_tree.h"
#include "core/copper/drc.h"
#include "core/copper/trace_store.h"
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

namespace {

using RouteConnect2 = RouteTest;

// Another net's copper on every layer around a box.
void ring(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t net) {
  for (int32_t layer = 1; layer <= lay_count(); ++layer) {
    trc_insert(x1, y1, x2, y1, layer, net, kTrack, TRC_FLAG_VARIABLE);
    trc_insert(x2, y1, x2, y2, layer, net, kTrack, TRC_FLAG_VARIABLE);
    trc_insert(x2, y2, x1, y2, layer, net, kTrack, TRC_FLAG_VARIABLE);
    trc_insert(x1, y2, x1, y1, layer, net, kTrack, TRC_FLAG_VARIABLE);
  }
}

// A comb of 2n + 1 walls of another net on both layers, pitch apart,
// open at alternate ends.
void comb(int32_t n, int32_t pitch, uint32_t net) {
  for (int32_t layer = 1; layer <= 2; ++layer)
    for (int32_t i = -n; i <= n; ++i) {
      const int32_t x = i * pitch;
      const bool open_top = i % 2 == 0;
      trc_insert(x, open_top ? -24 * kGrid : -16 * kGrid, x, open_top ? 16 * kGrid : 24 * kGrid, layer, net, kTrack,
                 TRC_FLAG_VARIABLE);
    }
}

TEST_F(RouteConnect2, OffsetPinsGetOneElementPerLayerAndOneViaAtACorner) {
  uint16_t net = net_create("N", kTrack);
  th(-10 * kGrid, -6 * kGrid, net);
  th(10 * kGrid, 6 * kGrid, net);
  EXPECT_EQ(route_all_nets(), std::vector<int32_t>{0});
  auto e = elements();
  ASSERT_EQ(e.size(), 2u);
  const Element& h = e[0].y1 == e[0].y2 ? e[0] : e[1];
  const Element& v = e[0].y1 == e[0].y2 ? e[1] : e[0];
  EXPECT_EQ(h.layer, 2);
  EXPECT_EQ(v.layer, 1);
  EXPECT_EQ(v.x1, v.x2);
  auto pads = vias();
  ASSERT_EQ(pads.size(), 1u);
  const bool corner = pads[0] == std::pair{-10 * kGrid, 6 * kGrid} || pads[0] == std::pair{10 * kGrid, -6 * kGrid};
  EXPECT_TRUE(corner) << pads[0].first << "," << pads[0].second;
  EXPECT_TRUE(copper_clean());
  for (RatConn* c = Fndnnet(net)->connections; c; c = c->next) EXPECT_EQ(rat_conn_routed(c, 0), 1);
  rat_clear_visit_marks();  // the check keeps its marks
}

// Surface pads on the first layer only: the path stays on their layer and
// needs no via.
// A short piece of another net on the first layer beside both corners of
// an offset pair: no via fits at a corner, but one grid along the row does.
TEST_F(RouteConnect2, AViaBesideABlockedCornerJoinsTheLayers) {
  tec_set_drill(kThPad, 406400);  // a drill inside the pad: copper off its centre joins it
  uint16_t wall = net_create("W", kTrack);
  uint16_t net = net_create("N", kTrack);
  for (const auto& [cx, cy, side] : {std::tuple{-10 * kGrid, 6 * kGrid, -1}, std::tuple{10 * kGrid, -6 * kGrid, 1}})
    trc_insert(cx + side * 700000, cy - 200000, cx + side * 700000, cy + 200000, 1, wall, kTrack, TRC_FLAG_VARIABLE);
  th(-10 * kGrid, -6 * kGrid, net);
  th(10 * kGrid, 6 * kGrid, net);
  EXPECT_EQ(route_all_nets(), (std::vector<int32_t>{0}));
  auto pads = vias();
  ASSERT_FALSE(pads.empty());
  for (const auto& v : pads) {
    EXPECT_NE(v, (std::pair{-10 * kGrid, 6 * kGrid}));
    EXPECT_NE(v, (std::pair{10 * kGrid, -6 * kGrid}));
  }
  EXPECT_TRUE(copper_clean());
  for (RatConn* c = Fndnnet(net)->connections; c; c = c->next) EXPECT_EQ(rat_conn_routed(c, 0), 1);
  rat_clear_visit_marks();
}

TEST_F(RouteConnect2, SurfacePadsAreJoinedOnTheirLayer) {
  uint16_t net = net_create("N", kTrack);
  pad_handle_free(pin(0, -6 * kGrid, net, kSmdPad, 0, 1));
  pad_handle_free(pin(kGrid, 6 * kGrid, net, kSmdPad, 0, 1));
  EXPECT_EQ(route_all_nets(), std::vector<int32_t>{0});
  EXPECT_TRUE(vias().empty());
  for (const Element& e : elements()) EXPECT_EQ(e.layer, 1);
  EXPECT_TRUE(copper_clean());
  for (RatConn* c = Fndnnet(net)->connections; c; c = c->next) EXPECT_EQ(rat_conn_routed(c, 0), 1);
  rat_clear_visit_marks();
}

TEST_F(RouteConnect2, NoViasLeavesAnOffsetPairOnTwoLayersUnrouted) {
  route_set_no_vias(1);
  uint16_t net = net_create("N", kTrack);
  th(-10 * kGrid, -6 * kGrid, net);
  th(10 * kGrid, 6 * kGrid, net);
  auto r = route_all_nets();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_NE(r[0], 0);
  EXPECT_NE(r[0], 7);
  EXPECT_TRUE(elements().empty());
  EXPECT_TRUE(vias().empty());
}

TEST_F(RouteConnect2, PinInsideAClosedRingRunsOut) {
  uint16_t wall = net_create("W", kTrack);
  uint16_t net = net_create("N", kTrack);
  ring(-8 * kGrid, -8 * kGrid, 8 * kGrid, 8 * kGrid, wall);
  th(0, 0, net);
  th(20 * kGrid, 0, net);
  const size_t before = elements().size();
  EXPECT_EQ(route_all_nets(), std::vector<int32_t>{4});
  EXPECT_EQ(elements().size(), before);
  EXPECT_TRUE(vias().empty());
}

TEST_F(RouteConnect2, LongDetourMeetsTheGenerationLimit) {
  uint16_t wall = net_create("W", kTrack);
  uint16_t net = net_create("N", kTrack);
  comb(6, 3 * kGrid, wall);  // the walls 1.905 mm apart
  th(-20 * kGrid, 0, net);
  th(20 * kGrid, 0, net);
  route_strategy_entry('O')->max_generations = 100;
  EXPECT_EQ(route_all_nets(), std::vector<int32_t>{6});
  EXPECT_EQ(elements().size(), 26u);  // the walls alone
  route_strategy_entry('O')->max_generations = 1000;
  EXPECT_EQ(route_all_nets(), std::vector<int32_t>{0});
  EXPECT_TRUE(copper_clean());
}

TEST_F(RouteConnect2, EscapeAnsweredNoStopsAndOtherwiseFinishesWithSeven) {
  uint16_t net = net_create("N", kTrack);
  th(-10 * kGrid, 0, net);
  th(10 * kGrid, 0, net);
  rat_set_stale();
  ASSERT_EQ(rat_build(NET_NONE), 1);
  RatConn* c = Fndnnet(net)->connections;
  ASSERT_NE(c, nullptr);
  route_net = net;
  shell.key(27);
  shell.answer_box(7);
  EXPECT_EQ(route_connection(c, kTrack), 2);
  EXPECT_TRUE(elements().empty());
  shell.key(27);
  shell.answer_box(6);
  EXPECT_EQ(route_connection(c, kTrack), 7);
  EXPECT_EQ(elements().size(), 1u);
}

}  // namespace

namespace {

using RouteInPlace = RouteTest;

// Two traces of one net ending on one point on two layers.
RatConn* ends_on_one_point(uint16_t net, int32_t x, int32_t y) {
  trc_insert(x - 8 * kGrid, y, x, y, 1, net, kTrack, TRC_FLAG_VARIABLE);
  trc_insert(x, y, x, y + 8 * kGrid, 2, net, kTrack, TRC_FLAG_VARIABLE);
  static RatConn c;
  c = RatConn{nullptr, x, y, x, y, 0, 1, 2, 0};
  return &c;
}

TEST_F(RouteInPlace, TwoEndsOnOnePointGetOneViaNearby) {
  uint16_t net = net_create("N", kTrack);
  RatConn* c = ends_on_one_point(net, 0, 0);
  route_net = net;
  EXPECT_EQ(route_connection(c, kTrack), 0);
  auto v = vias();
  ASSERT_EQ(v.size(), 1u);
  EXPECT_LE(std::abs(v[0].first), 2540000);
  for (const Element& e : elements()) {
    if (e.x1 != -8 * kGrid && e.y2 != 8 * kGrid) {
      EXPECT_EQ(e.layer, 1);  // its segment is on the first layer
    }
  }
  EXPECT_TRUE(copper_clean());
}

TEST_F(RouteInPlace, EveryViaPlaceBlockedIsAFailureWithNoCopper) {
  uint16_t wall = net_create("W", kTrack);
  uint16_t net = net_create("N", kTrack);
  RatConn* c = ends_on_one_point(net, 0, 0);
  // The other net's pads all along the row where a via could stand.
  for (int32_t i = -6; i <= 6; ++i) {
    if (i == 0) continue;
    pin(i * kGrid, 0, wall, kThPad, 0, 0xFFFFFFFF);
  }
  for (int32_t i = -6; i <= 6; ++i)
    for (int32_t j : {-2, -1, 1, 2}) pin(i * kGrid, j * kGrid, wall, kThPad, 0, 0xFFFFFFFF);
  const size_t before = elements().size();
  route_net = net;
  EXPECT_NE(route_connection(c, kTrack), 0);
  EXPECT_TRUE(vias().empty());
  EXPECT_EQ(elements().size(), before);
}

}  // namespace

namespace {

using RouteAllDirections = RouteTest;

TEST_F(RouteAllDirections, FreeDirectionRoutesCleanAroundAComb) {
  route_strategy_set('A');
  uint16_t wall = net_create("W", kTrack);
  uint16_t net = net_create("N", kTrack);
  uint16_t off = net_create("OFF", kTrack);
  comb(2, 6 * kGrid, wall);
  th(-20 * kGrid, 0, net);
  th(20 * kGrid, 0, net);
  th(-20 * kGrid, 30 * kGrid, off);
  th(20 * kGrid, 36 * kGrid, off);
  EXPECT_EQ(route_all_nets(), (std::vector<int32_t>{0, 0}));
  EXPECT_TRUE(copper_clean());
}

}  // namespace

namespace {

using RouteEnds = RouteTest;

TEST_F(RouteEnds, NoRoutedLayerMakesNoStartLine) {
  uint16_t net = net_create("N", kTrack);
  th(-10 * kGrid, 0, net);
  th(10 * kGrid, 0, net);
  for (int32_t i = 0; i < 32; ++i) route_set_direction(i, 0);
  EXPECT_EQ(route_all_nets(), std::vector<int32_t>{1});
  EXPECT_TRUE(elements().empty());
}

TEST_F(RouteEnds, APinJoinsATraceOfItsNet) {
  uint16_t net = net_create("N", kTrack);
  th(-10 * kGrid, -2 * kGrid, net);
  trc_insert(10 * kGrid, -6 * kGrid, 10 * kGrid, 6 * kGrid, 1, net, kTrack, TRC_FLAG_VARIABLE);
  th(10 * kGrid, 6 * kGrid, net);
  EXPECT_EQ(route_all_nets(), std::vector<int32_t>{0});
  EXPECT_GT(elements().size(), 1u);
  EXPECT_TRUE(copper_clean());
  rat_set_stale();
  ASSERT_EQ(rat_build(NET_NONE), 1);
  EXPECT_EQ(Fndnnet(net)->connections, nullptr);  // nothing left to route
}

}  // namespace

namespace {

using RouteBus = RouteTest;

// Two pins of a net at the ends of a row of other nets' pins 2.54 mm
// apart, the connection marked as a pin row: routed on the row's layer
// alone, passing between the row and the window's edge.
TEST_F(RouteBus, APinRowIsRoutedAlongItsLayer) {
  uint16_t wall = net_create("W", kTrack);
  uint16_t net = net_create("N", kTrack);
  const int32_t pitch = 4 * kGrid;
  for (int32_t i = -2; i <= 2; ++i) pad_handle_free(th(i * pitch, 0, wall));
  pad_handle_free(th(-3 * pitch, 0, net));
  pad_handle_free(th(3 * pitch, 0, net));
  static RatConn c;
  c = RatConn{nullptr, -3 * pitch, 0, 3 * pitch, 0, 6 * pitch, 2 | RT_END_ROW, 2, 0};
  route_net = net;
  EXPECT_EQ(route_connection(&c, kTrack), 0);
  EXPECT_TRUE(vias().empty());
  for (const Element& e : elements()) {
    if (e.net == net) {
      EXPECT_EQ(e.layer, 2);
    }
  }
  EXPECT_TRUE(copper_clean());
  EXPECT_EQ(route_bus_layer, 2);
}

// The bus command routes such a row through the connection loop the same
// way: on its layer alone, and joined.
TEST_F(RouteBus, TheBusCommandRoutesTheRowOnItsLayer) {
  ASSERT_EQ(err_file_open(SV_BIN_DIR "/sv_err.msg"), 0);
  static CompRec part{};  // no shape: both ends count as a pin row's
  uint16_t net = net_create("N", kTrack);
  const int32_t pitch = 4 * kGrid;
  // One net per pin between them: nothing else to route.
  for (int32_t i = -2; i <= 2; ++i)
    pad_handle_free(th(i * pitch, 0, net_create(("W" + std::to_string(i + 2)).c_str(), kTrack)));
  pad_insert(-3 * pitch, 0, &part, net, kThPad, 0, 0, 0, 0xFFFFFFFF, 0);
  pad_insert(3 * pitch, 0, &part, net, kThPad, 0, 0, 0, 0xFFFFFFFF, 1);
  route_set_reduce_after(0);
  rat_set_stale();
  EXPECT_EQ(route_cmd_bus(), 1);
  std::vector<Element> mine;
  for (const Element& e : elements())
    if (e.net == net) mine.push_back(e);
  ASSERT_FALSE(mine.empty());
  for (const Element& e : mine) EXPECT_EQ(e.layer, 2);
  EXPECT_TRUE(vias().empty());
  EXPECT_TRUE(copper_clean());
  rat_set_stale();
  rat_build(NET_NONE);
  EXPECT_EQ(Fndnnet(net)->connections, nullptr);
  err_file_close();
}

}  // namespace
