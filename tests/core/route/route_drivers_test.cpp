// The router's drivers and connection loop on small boards: ordering and
// scoring tables, the dropped connection, the route window and component
// filters, the strategy texts, "Hugging" on a coarse grid, the refused
// commands under via reduction, and the via reduction's done marks.
#include "core/route/route_drivers.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/board/components.h"
#include "core/board/net_table.h"
#include "core/copper/ratsnest.h"
#include "core/route/route_order.h"
#include "core/route/route_services.h"
#include "tests/core/route/route_fixture.h"

namespace {

class RouteDrivers : public RouteTest {
 protected:
  void SetUp() override {
    RouteTest::SetUp();
    ASSERT_EQ(err_file_open(SV_BIN_DIR "/sv_err.msg"), 0);
    route_letter = 'O';
  }
  void TearDown() override {
    err_file_close();
    RouteTest::TearDown();
  }
  static int32_t base() { return tec_trace_width(kTrack) + 2 * tec_trace_clearance(kTrack); }
  // Connections still open after a rebuild of the ratsnest.
  static int32_t open_after() {
    rat_set_stale();
    rat_build(NET_NONE);
    return rat_counts().unrouted;
  }
  // Net A an offset pair (needs a via), net B a pair on one row; the
  // ratsnest stale, as the design change leaves it.
  static std::pair<uint16_t, uint16_t> two_nets() {
    const uint16_t a = net_create("A", kTrack), b = net_create("B", kTrack);
    th(-10 * kGrid, -6 * kGrid, a);
    th(10 * kGrid, 6 * kGrid, a);
    th(-10 * kGrid, 10 * kGrid, b);
    th(10 * kGrid, 10 * kGrid, b);
    route_set_reduce_after(0);
    rat_set_stale();
    return {a, b};
  }
  size_t shown(const std::string& text) const {
    for (size_t i = 0; i < shell.status.size(); ++i)
      if (shell.status[i].find(text) != std::string::npos) return i;
    return std::string::npos;
  }
};

// One scoring of a lone connection of net n: the kind it comes out with.
int32_t score_once(uint16_t net, int32_t kind, int32_t length, uint16_t ends = 0) {
  static RatConn c;
  c = RatConn{};
  c.x1 = 0, c.y1 = 0, c.x2 = length, c.y2 = 0, c.length = length;
  c.layer1 = c.layer2 = ends;
  const int32_t b = tec_trace_width(kTrack) + 2 * tec_trace_clearance(kTrack);
  c.score = b + kind;
  Fndnnet(net)->connections = &c;
  route_score_all();
  Fndnnet(net)->connections = nullptr;
  return c.score - b;
}

TEST_F(RouteDrivers, ScoringTable) {
  const uint16_t net = net_create("N", kTrack);
  struct Case {
    int32_t width, kind, length, kind_after;
  };
  const Case cases[] = {
      {254000, 0, 25400000, 1},   // short
      {254000, 0, 25400001, 0},   // not short
      {254000, 1, 30000000, 1},   // other kinds stay
      {635000, 2, 30000000, 0},   // a wide class is ordinary
      {634999, 2, 30000000, 2},   // no pin row: both ends marked, kind stays
      {254000, 3, 30000000, 4},   // scored again
  };
  for (const Case& c : cases) {
    tec_set_trace_width(kTrack, c.width);
    EXPECT_EQ(score_once(net, c.kind, c.length), c.kind_after) << c.width << " " << c.kind << " " << c.length;
  }
}

TEST_F(RouteDrivers, EqualScoresShortFirstOrLongFirst) {
  RatConn e{}, n{};
  e.score = n.score = 10;
  e.length = 200, n.length = 100;
  route_set_long_first(0);
  EXPECT_EQ(route_conn_before(&e, &n), 1);
  EXPECT_EQ(route_conn_before(&n, &e), 0);
  route_set_long_first(1);
  EXPECT_EQ(route_conn_before(&e, &n), 0);
  EXPECT_EQ(route_conn_before(&n, &e), 1);
  n.score = 11;
  EXPECT_EQ(route_conn_before(&e, &n), 1);
  route_set_long_first(0);
}

TEST_F(RouteDrivers, AConnectionNoLongerNeededIsDroppedAndCounted) {
  const uint16_t net = net_create("N", kTrack);
  th(0, 0, net);
  th(10 * kGrid, 0, net);
  rat_set_stale();
  ASSERT_EQ(rat_build(NET_NONE), 1);
  ASSERT_NE(Fndnnet(net)->connections, nullptr);
  const int32_t open = rat_counts().unrouted;
  trc_insert(0, 0, 10 * kGrid, 0, 2, net, kTrack, TRC_FLAG_VARIABLE);
  route_mode = 1;
  EXPECT_EQ(route_pick_next(), nullptr);
  EXPECT_EQ(Fndnnet(net)->connections, nullptr);
  EXPECT_EQ(rat_counts().unrouted, open - 1);
  route_mode = 0;
}

TEST_F(RouteDrivers, RouteAllRoutesEveryConnectionWithTheStrategyTextsInOrder) {
  two_nets();
  EXPECT_EQ(route_cmd_all(), 1);
  EXPECT_EQ(open_after(), 0);
  EXPECT_TRUE(copper_clean());
  EXPECT_EQ(rt_is_active(), 0);
  EXPECT_EQ(rt_records_in_use(), 0);
  // the ratsnest text, then the method's, then the passes' in their order
  const size_t c = shown(msg_get_text(664)), o = shown(msg_get_text(660)), all = shown(msg_get_text(661));
  ASSERT_NE(c, std::string::npos);
  ASSERT_NE(o, std::string::npos);
  ASSERT_NE(all, std::string::npos);
  EXPECT_LT(c, o);
  EXPECT_LT(o, all);
  // the run ends with the routing time
  EXPECT_NE(shell.status.back().find(msg_get_text(259)), std::string::npos) << shell.status.back();
}

TEST_F(RouteDrivers, HuggingIsClearedAboveAGridOf635000) {
  for (const auto& [grid, after] : {std::pair{635000, 1}, std::pair{635001, 0}}) {
    grid_set(grid);
    route_set_hugging(1);
    route_cmd_all();
    EXPECT_EQ(route_get_hugging(), after) << grid;
  }
  grid_set(kGrid);
}

TEST_F(RouteDrivers, WindowAndComponentAreRefusedUnderViaReduction) {
  route_letter = 'N';
  EXPECT_EQ(route_cmd_window(), 1);
  EXPECT_EQ(route_cmd_component(), 1);
  ASSERT_EQ(shell.boxes.size(), 2u);
  EXPECT_NE(shell.boxes[0].text.find(err_get_text(98)), std::string::npos) << shell.boxes[0].text;
  EXPECT_NE(shell.boxes[1].text.find(err_get_text(99)), std::string::npos) << shell.boxes[1].text;
  EXPECT_TRUE(elements().empty());
}

TEST_F(RouteDrivers, TheWindowRoutesOnlyTheConnectionsInsideIt) {
  const uint16_t in = net_create("IN", kTrack), out = net_create("OUT", kTrack);
  th(-10 * kGrid, 0, in);
  th(10 * kGrid, 0, in);
  th(-10 * kGrid, 20 * kGrid, out);
  th(10 * kGrid, 20 * kGrid, out);
  shell.point(-12 * kGrid, -4 * kGrid);
  shell.point(12 * kGrid, 4 * kGrid);
  EXPECT_EQ(route_cmd_window(), 1);
  auto e = elements();
  ASSERT_FALSE(e.empty());
  for (const Element& x : e) EXPECT_EQ(x.net, in);
  EXPECT_EQ(open_after(), 1);
  EXPECT_EQ(route_window[0], -12 * kGrid);
  EXPECT_EQ(route_window[3], 4 * kGrid);
}

TEST_F(RouteDrivers, TheComponentModeRoutesOnlyItsPins) {
  static int other_owner;
  CompRec* other = reinterpret_cast<CompRec*>(&other_owner);
  const uint16_t mine = net_create("MINE", kTrack), theirs = net_create("THEIRS", kTrack);
  th(-10 * kGrid, 0, mine);
  th(10 * kGrid, 0, mine);
  pad_insert(-10 * kGrid, 20 * kGrid, other, theirs, kThPad, 0, 0, 0, 0xFFFFFFFF, 0);
  pad_insert(10 * kGrid, 20 * kGrid, other, theirs, kThPad, 0, 0, 0, 0xFFFFFFFF, 0);
  route_component = comp();
  route_mode = 8;
  route_run();
  route_component = nullptr;
  auto e = elements();
  ASSERT_FALSE(e.empty());
  for (const Element& x : e) EXPECT_EQ(x.net, mine);
  EXPECT_EQ(open_after(), 1);
}

// The rip-up marks the nets it has done; a stop leaves them marked, so the
// next via reduction goes on with the others; a run to the end clears all.
TEST_F(RouteDrivers, ViaReductionDoneMarks) {
  const auto [a, b] = two_nets();
  route_cmd_all();
  ASSERT_EQ(open_after(), 0);
  route_letter = 'N';
  // The run drops the first key; the second breaks the first net's
  // ratsnest build: the loop stops there with that net marked and its
  // copper back.
  shell.keys({27, 27});
  route_cmd_all();
  EXPECT_TRUE(Fndnnet(a)->net_class & RT_NET_DONE);
  EXPECT_FALSE(Fndnnet(b)->net_class & RT_NET_DONE);
  EXPECT_EQ(open_after(), 0);
  route_cmd_all();
  EXPECT_FALSE(Fndnnet(a)->net_class & RT_NET_DONE);
  EXPECT_FALSE(Fndnnet(b)->net_class & RT_NET_DONE);
  EXPECT_EQ(open_after(), 0);
  EXPECT_TRUE(copper_clean());
}

// The bus command routes only the bus-like connections (here the short row,
// not in a pin row of its part, so both its ends are marked) and ends the
// pass at the first ordinary one; no all-direction pass follows. The
// via-reduction method starts its rip-up without computing the ratsnest.
TEST_F(RouteDrivers, BusCommandAndViaReductionMethodSkipTheirPasses) {
  static CompRec part{};  // a part without a shape: no pin row
  const uint16_t a = net_create("A", kTrack), b = net_create("B", kTrack);
  th(-10 * kGrid, -6 * kGrid, a);
  th(10 * kGrid, 6 * kGrid, a);
  pad_insert(-10 * kGrid, 10 * kGrid, &part, b, kThPad, 0, 0, 0, 0xFFFFFFFF, 0);
  pad_insert(10 * kGrid, 10 * kGrid, &part, b, kThPad, 0, 0, 0, 0xFFFFFFFF, 1);
  route_set_reduce_after(0);
  rat_set_stale();
  EXPECT_EQ(route_cmd_bus(), 1);
  auto e = elements();
  ASSERT_FALSE(e.empty());
  for (const Element& x : e) EXPECT_EQ(x.net, b);
  EXPECT_NE(shown(msg_get_text(660)), std::string::npos);
  EXPECT_EQ(shown(msg_get_text(661)), std::string::npos);
  shell.status.clear();
  route_letter = 'N';
  rat_set_stale();
  EXPECT_EQ(route_cmd_all(), 1);
  EXPECT_EQ(shown(msg_get_text(664)), std::string::npos);
  EXPECT_NE(shown(msg_get_text(662)), std::string::npos);
  EXPECT_EQ(open_after(), 0);  // each net's own rebuild found its connections
  EXPECT_TRUE(copper_clean());
}

}  // namespace
