// Unit tables of the router's pieces: frames and conversions, costs, the
// wave trees' insertion, and via expansion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/route/route_connect.h"
#include "core/route/route_cost.h"
#include "core/route/route_lines.h"
#include "core/route/route_nodes.h"
#include "core/route/route_search.h"
#include "core/route/route_tree.h"
#include "core/route/via_expand.h"
#include "core/board/board_texts.h"
#include "core/board/core_start.h"
#include "core/board/net_table.h"
#include "core/board/technology.h"
#include "core/copper/clearance.h"
#include "core/copper/trace_expand.h"
#include "core/copper/trace_store.h"
#include "libs/graph/geo_objects.h"
#include "libs/graph/stroke_font.h"
#include "tests/core/route/route_fixture.h"

namespace {

using RouteUnits = RouteTest;

RtLine line_of(int kind, int32_t key, int32_t origin = 0) {
  RtLine l{};
  l.key = key;
  l.dir = rt_dir_of_kind(kind);
  l.origin = origin;
  l.layer = 1;
  return l;
}

TEST(RouteFrames, ConversionsAndTheNotImplementedLine) {
  const RtLine h = line_of(1, 100), v = line_of(2, 50), d4 = line_of(4, 10), d8 = line_of(8, 30);
  EXPECT_EQ(line_get_y(&h, 7), 100);
  EXPECT_EQ(line_get_x(&v, 7), 50);
  EXPECT_EQ(line_get_x(&d4, 5), 15);
  EXPECT_EQ(line_get_y(&d8, 5), 25);
  EXPECT_EQ(line_get_v(&h, 300), 100);
  EXPECT_EQ(line_get_w(&v, 20), 80);
  // Crossings: a vertical x = 40 on the horizontal, a horizontal y = 5 on a
  // kind-4 diagonal (x = 15, x + y = 20), a kind-8 key 60 on the horizontal.
  EXPECT_EQ(route_line_crossing(&h, 40, 2), 40);
  EXPECT_EQ(route_line_crossing(&d4, 5, 1), 20);
  EXPECT_EQ(route_line_crossing(&h, 60, 8), -40);
  struct Case {
    const RtLine* line;
    int32_t (*get)(const RtLine*, int32_t);
    const char* name;
  };
  const Case cases[] = {{&h, line_get_x, "line_get_x"},
                        {&v, line_get_y, "line_get_y"},
                        {&d8, line_get_v, "line_get_v"},
                        {&d4, line_get_w, "line_get_w"}};
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(c.get(c.line, 1), -2000000001);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find(std::string(" function ") + c.name + " in file "), 0u) << err;
    EXPECT_NE(err.find(" not implemented.\n"), std::string::npos);
    EXPECT_EQ(err.find('\n'), err.size() - 1);  // one line
  }
  int32_t pos = 5, other = 0;
  testing::internal::CaptureStderr();
  EXPECT_EQ(line_conv_pnt(&h, &pos, &other, 1), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("line_conv_pnt"), std::string::npos);
  EXPECT_EQ(line_conv_pnt(&h, &pos, &other, 2), 1);
  EXPECT_EQ(pos, 5);
  EXPECT_EQ(other, 100);
}

TEST(RouteFrames, GridRound) {
  const int32_t cases[][3] = {{1905000, 1270000, 2540000}, {-1905000, 1270000, -2540000},
                              {1904999, 1270000, 1270000}, {0, 1270000, 0},
                              {-634999, 1270000, 0},      {635000, 1270000, 1270000}};
  for (const auto& c : cases) EXPECT_EQ(route_grid_round(c[0], c[1]), c[2]) << c[0];
}

TEST_F(RouteUnits, CostTerms) {
  route_strategy_set('O');
  // A diagonal piece of key difference 10,000 costs 7,071 x the length weight.
  EXPECT_EQ(rt_run_length(4, 10000), 7071);
  RtLine d = line_of(4, 0, 0);
  EXPECT_EQ(route_segment_cost(&d, nullptr, 5000, 5000, 0), 7071 * 4);
  // A piece of no length costs 16 x the via penalty, unless the flag says 0.
  RtLine h = line_of(1, 0, 1000);
  EXPECT_EQ(route_segment_cost(&h, nullptr, 1000, 0, 0), 16 * 47244);
  EXPECT_EQ(route_segment_cost(&h, nullptr, 1000, 0, 1), 0);
  EXPECT_EQ(route_segment_cost(&h, nullptr, 3000, 0, 1), 2000 * 4);
  // Target term: near rules up to 2,540,000, far rules from 2,540,001.
  EXPECT_EQ(route_target_term(2540000, 2540000, 0, 1, 1, 1, 1), 0);
  EXPECT_EQ(route_target_term(2540000, 2540000, 0, 1, 1, 0, 1), 47244);
  EXPECT_EQ(route_target_term(2540001, 2540001, 0, 1, 2, 1, 1), (1890 + 47244) / 2);  // along horizontal layer 2
  EXPECT_EQ(route_target_term(2540001, 2540001, 0, 1, 1, 1, 1), 1890 + 47244);        // across vertical layer 1
  EXPECT_EQ(route_target_term(2540001, 3000000, 3000000, 1, 1, 1, 1), 2 * (1890 + 47244));
  EXPECT_EQ(route_target_term(2540001, 3000000, 3000000, 4, 1, 1, 1), 1890 + 47244);
  EXPECT_EQ(route_target_term(2540001, 1000000, 1000000, 1, 1, 1, 1), 1890);
  EXPECT_EQ(route_target_term(2540001, 0, 2540001, 2, 1, 1, 1), (1890 + 47244) / 2);  // along a vertical layer
  // Via cost on a free point: (levels + layers of the span - 2) x penalty / layers.
  layers(4);
  EXPECT_EQ(route_via_levels_k, 2);
  EXPECT_EQ(route_via_cost(0, 0, 1, 2), (2 + 4 - 2) * int64_t{47244} / 4);
  route_set_no_vias(1);
  EXPECT_EQ(route_via_cost_strict(0, 0, 1, 2), RT_COST_CEILING);
  route_set_no_vias(0);
  EXPECT_EQ(route_via_cost_strict(0, 0, 1, 2), (2 + 4 - 2) * int64_t{47244} / 4);
}

TEST_F(RouteUnits, TreeInsertion) {
  route_conn_window[0] = route_conn_window[1] = -10 * kMm;
  route_conn_window[2] = route_conn_window[3] = 10 * kMm;
  // A horizontal line y = 0 on layer 2 of side 0 to hang the nodes on.
  RtStub s{};
  s.rec.key = 0;
  s.rec.dir = rt_dir_of_kind(1);
  s.rec.layer = 2;
  s.start = -10 * kMm;
  s.rec.end = 10 * kMm;
  CNODE* line = route_line_enter(&s, 0);
  ASSERT_NE(line, nullptr);
  auto node = [&](int32_t x, int64_t cost) {
    route_node_insert(line, x, -kMm, kMm, 1, 2, cost, 1, 0);
    return route_meeting_at(0, 0, 0, 1);  // unused; keeps the call shape
  };
  auto order = [] {
    std::vector<int64_t> v;
    for (RtNode* n = route_tree_head(1); n; n = n->next) v.push_back(n->cost);
    return v;
  };
  // Equal costs keep their arrival order behind the finger.
  node(0, 10);
  node(kGrid, 15);
  node(2 * kGrid, 20);
  node(3 * kGrid, 20);
  EXPECT_EQ(order(), (std::vector<int64_t>{10, 15, 20, 20}));
  EXPECT_EQ(route_tree_head(1)->next->next->position, 2 * kGrid);
  // With no cheaper finger a node not below the head goes straight behind it.
  for (RtNode* n = route_tree_head(1); n; n = n->next) route_node_uncache(n, 1);
  node(4 * kGrid, 30);
  EXPECT_EQ(order(), (std::vector<int64_t>{10, 30, 15, 20, 20}));
  // A cheaper node at a taken place replaces it; a dearer or equal one is refused.
  node(4 * kGrid, 12);
  EXPECT_EQ(order(), (std::vector<int64_t>{10, 12, 15, 20, 20}));
  node(4 * kGrid, 12);
  node(4 * kGrid, 50);
  EXPECT_EQ(route_tree_size(1), 5);
  // Off the grid the cost doubles.
  node(5 * kGrid + 1, 100);
  bool doubled = false;
  for (RtNode* n = route_tree_head(1); n; n = n->next) doubled |= n->position == 5 * kGrid + 1 && n->cost == 200;
  EXPECT_TRUE(doubled);
  // A place a line of the tree already covers gets no node.
  RtStub v{};
  v.rec.key = 7 * kGrid;
  v.rec.dir = rt_dir_of_kind(2);
  v.rec.layer = 1;
  v.start = -kMm;
  v.rec.end = kMm;
  ASSERT_NE(route_line_enter(&v, 1), nullptr);
  const int before = route_tree_size(1);
  node(7 * kGrid, 5);
  EXPECT_EQ(route_tree_size(1), before);
  route_conn_release();
  EXPECT_TRUE(route_trees_empty());
  EXPECT_TRUE(route_lines_empty());
}

// A via candidate between two crossing lines of the two trees on two
// layers: costed nodes on both for the lines that cross at the candidate,
// and a node on the nearest line beside it; a parallel pair is refused.
TEST_F(RouteUnits, ProjectViaPointGivesLinesMeetingAtTheCandidate) {
  route_conn_window[0] = route_conn_window[1] = -10 * kMm;
  route_conn_window[2] = route_conn_window[3] = 10 * kMm;
  auto enter = [](int kind, int32_t key, int32_t layer, int side) {
    RtStub s{};
    s.rec.key = key;
    s.rec.dir = rt_dir_of_kind(kind);
    s.rec.layer = static_cast<uint8_t>(layer);
    s.start = -10 * kMm;
    s.rec.end = 10 * kMm;
    return route_line_enter(&s, side);
  };
  CNODE* a = enter(1, 0, 2, 0);           // tree 0: y = 0 on layer 2
  CNODE* beside = enter(1, 4 * kGrid, 2, 0);
  CNODE* b = enter(2, 0, 1, 1);           // tree 1: x = 0 on layer 1
  for (int side : {0, 1}) route_target_add(3 * kGrid, 8 * kGrid, 8 * kGrid, 0, 3, side);
  const RtPnt v{nullptr, 3 * kGrid, 2 * kGrid};
  project_via_pnt(&v, a, b, 77, 0);
  bool on_a = false, on_beside = false, on_b = false;
  for (RtNode* n = route_tree_head(0); n; n = n->next) {
    on_a |= n->line == a && (n->flags & 0x3F) == 2 && n->position == 3 * kGrid && n->layer == 2 && n->cost == 77;
    on_beside |= n->line == beside && (n->flags & 0x3F) == 2 && n->position == 3 * kGrid;
  }
  for (RtNode* n = route_tree_head(1); n; n = n->next)
    on_b |= n->line == b && (n->flags & 0x3F) == 1 && n->position == 2 * kGrid && n->layer == 1 && n->cost == 77;
  EXPECT_TRUE(on_a);
  EXPECT_TRUE(on_beside);
  EXPECT_TRUE(on_b);
  testing::internal::CaptureStderr();
  project_via_pnt(&v, a, beside, 77, 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("project_via_pnt"), std::string::npos);
  route_conn_release();
}

// The edges of the pin that stops a new line, beyond the parent's extent,
// go to the tree's line beside the parent that the new line crosses: lines
// of its kind on its layer, below the lower edge and above the upper one.
TEST_F(RouteUnits, ObstacleEdgesGoToTheLineBesideTheParent) {
  route_conn_window[0] = route_conn_window[1] = -10 * kMm;
  route_conn_window[2] = route_conn_window[3] = 10 * kMm;
  uint16_t wall = net_create("W", kTrack);
  route_net = net_create("N", kTrack);
  PadHandle* pin = th(0, -7 * kGrid, wall);  // its keep-out edges at x = -2 and +2 grids
  auto enter = [](int kind, int32_t key, int32_t layer, int32_t lo, int32_t hi, CNODE* parent) {
    RtStub s{};
    s.rec.key = key;
    s.rec.dir = rt_dir_of_kind(kind);
    s.rec.layer = static_cast<uint8_t>(layer);
    s.rec.parent = parent;
    s.start = lo;
    s.rec.end = hi;
    return route_line_enter(&s, 0);
  };
  CNODE* parent = enter(1, 0, 2, -kMm, kMm, nullptr);  // too short for either edge
  CNODE* beside = enter(1, -4 * kGrid, 2, -10 * kMm, 10 * kMm, nullptr);
  CNODE* line = enter(2, 0, 1, -6 * kGrid, 0, parent);
  rt_line(line)->end_type[0] = EXPAND_LIMIT_PAD;
  rt_line(line)->end_handle[0] = pin;  // the line owns it
  for (int side : {0, 1}) route_target_add(0, 8 * kGrid, 8 * kGrid, 0, 3, side);
  RtNode node{};
  node.line = parent;
  route_via_project(&node, line, 0);
  bool below = false, above = false, inside = false;
  for (RtNode* n = route_tree_head(0); n; n = n->next) {
    ASSERT_EQ(n->line, beside);
    EXPECT_EQ(n->flags & 0x3F, 2);
    EXPECT_EQ(n->layer, 1);
    below |= n->position <= -2 * kGrid;
    above |= n->position >= 2 * kGrid;
    inside |= n->position > -2 * kGrid && n->position < 2 * kGrid;
  }
  EXPECT_TRUE(below);
  EXPECT_TRUE(above);
  EXPECT_FALSE(inside);
  route_conn_release();
}

// ---- via expansion ----

std::vector<std::pair<int32_t, int32_t>> points(RtPnt* list) {
  std::vector<std::pair<int32_t, int32_t>> v;
  for (RtPnt* p = list; p; p = p->next) v.emplace_back(p->x, p->y);
  route_pnt_free_list(list);
  return v;
}

TEST_F(RouteUnits, ViaExpandCases) {
  uint16_t net = net_create("N", kTrack);
  uint16_t other = net_create("O", kTrack);
  // A free point on both grids: the snapped point alone.
  EXPECT_EQ(points(via_expand(0, 0, -2540000, 2540000, 1, 2, 1, net, kGrid)),
            (std::vector<std::pair<int32_t, int32_t>>{{0, 0}}));
  EXPECT_EQ(points(via_expand(0, 0, -2540000, 2540000, 1, 2, 2, net, 1)),
            (std::vector<std::pair<int32_t, int32_t>>{{0, 0}}));
  // Kinds it does not handle.
  for (int32_t kind : {0, 3}) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(via_expand(0, 0, -2540000, 2540000, 1, 2, kind, net, kGrid), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(" function via_expand in file "), std::string::npos);
  }
  // Own-net traces never block; another net's do.
  trc_insert(-5 * kMm, 0, 5 * kMm, 0, 1, net, kTrack, TRC_FLAG_VARIABLE);
  EXPECT_EQ(points(via_expand(0, 0, -2540000, 2540000, 1, 2, 1, net, kGrid)),
            (std::vector<std::pair<int32_t, int32_t>>{{0, 0}}));
  // One side blocked: the other side's candidate only.
  for (int32_t i = 2; i <= 9; ++i)
    trc_insert(-5 * kMm, i * kGrid, 5 * kMm, i * kGrid, 1, other, kTrack, TRC_FLAG_VARIABLE);
  auto v = points(via_expand(0, 2 * kGrid, -kGrid, kGrid, 1, 2, 1, net, kGrid));
  ASSERT_FALSE(v.empty());
  for (auto [x, y] : v) EXPECT_LT(y, 2 * kGrid);
  // A joinable via of the same net at the point is a candidate.
  via(0, -6 * kGrid, net);
  EXPECT_EQ(points(via_expand(0, -6 * kGrid, -kGrid, kGrid, 1, 2, 1, net, kGrid)),
            (std::vector<std::pair<int32_t, int32_t>>{{0, -6 * kGrid}}));
}

// A pin of another net 2 grids above a free line: the route line is blocked
// over the chord of its keep-out (via reach 508,000 + clearance 254,000 +
// pin radius 762,000), so the walk goes on to the first free grid places on
// either side; across, the probe finds a place one grid below, while above
// the keep-out reaches past the probe window (2,540,000).
TEST_F(RouteUnits, ViaExpandWalksPastAPinToTheFirstFreePlaces) {
  uint16_t net = net_create("N", kTrack);
  uint16_t other = net_create("O", kTrack);
  pad_handle_free(th(0, 2 * kGrid, other));
  EXPECT_EQ(points(via_expand(0, 0, -2540000, 2540000, 1, 2, 1, net, kGrid)),
            (std::vector<std::pair<int32_t, int32_t>>{{-2 * kGrid, 0}, {2 * kGrid, 0}, {0, -kGrid}}));
  // Three grids away it leaves the point free.
  EXPECT_EQ(points(via_expand(0, -kGrid, -2540000, 2540000, 1, 2, 1, net, kGrid)),
            (std::vector<std::pair<int32_t, int32_t>>{{0, -kGrid}}));
  // The same on a vertical line: the walk runs along y.
  EXPECT_EQ(points(via_expand(2 * kGrid, 2 * kGrid, -2540000, 2540000 + 4 * kGrid, 1, 2, 2, net, kGrid)),
            (std::vector<std::pair<int32_t, int32_t>>{{2 * kGrid, 0}, {2 * kGrid, 4 * kGrid}, {3 * kGrid, 2 * kGrid}}));
}

// Every candidate keeps the keep-out from what is near: a text on the via's
// layer, an arc of another net, the board outline; a diagonal route kind
// gives its candidates in rotated coordinates.
TEST_F(RouteUnits, ViaExpandKeepsClearOfTextsArcsAndOutline) {
  uint16_t net = net_create("N", kTrack);
  uint16_t other = net_create("O", kTrack);
  const int64_t reach = 508000 + 254000;
  // A diagonal kind on a free point gives the point itself.
  EXPECT_EQ(points(via_expand(-kGrid, kGrid, -2540000, 2540000, 1, 2, 8, net, kGrid)),
            (std::vector<std::pair<int32_t, int32_t>>{{-kGrid, kGrid}}));
  TextRec* t = txt_new();
  t->x = 0, t->y = 700000, t->height = kMm, t->width = 800000, t->thickness = 100, t->layer = 1;
  std::snprintf(t->text, sizeof t->text, "T");
  txt_insert(t);
  int32_t x1, y1, x2, y2;
  font_text_box_both(t->text, t->x, t->y, t->width, t->height, txt_pen_width(t), txt_draw_angle(t), 4, &x1, &y1, &x2,
                     &y2);
  auto clear_of_box = [&](int64_t x, int64_t y) {
    const int64_t dx = x < x1 ? x1 - x : x > x2 ? x - x2 : 0, dy = y < y1 ? y1 - y : y > y2 ? y - y2 : 0;
    return dx * dx + dy * dy >= reach * reach;
  };
  ASSERT_FALSE(clear_of_box(0, 0));
  auto v = points(via_expand(0, 0, -2540000, 2540000, 1, 2, 1, net, kGrid));
  ASSERT_FALSE(v.empty());
  for (auto [x, y] : v) EXPECT_TRUE(clear_of_box(x, y)) << x << "," << y;
  txt_delete(t);
  // An arc of another net around the point: every candidate stands clear of it.
  GeoArc arc{};
  arc.tag = GEO_TAG_ARC, arc.cx = 0, arc.cy = 0, arc.r = 600000, arc.start = 0, arc.end = TXT_FULL_TURN / 2;
  TrcHandle* a = trc_insert_arc(&arc, 1, other, kTrack, TRC_FLAG_VARIABLE);
  ASSERT_NE(a, nullptr);
  v = points(via_expand(0, 0, -2540000, 2540000, 1, 2, 1, net, kGrid));
  ASSERT_FALSE(v.empty());
  const int64_t k = 508000 + 254000 / 2 + 254000;  // via reach, half width, clearance
  for (auto [x, y] : v) EXPECT_GE(trc_pnt_dist2(a, x, y), k * k) << x << "," << y;
  trc_unlink(a);
  trc_handle_free(a);
  // The outline on a two-layer board: its own width and clearance (the inner row's reach is 0 there).
  tec_trace_table()->outline_clearance = 500000;
  const int32_t ko = (trc_code_width(TRC_LAYER_OUTLINE) + 1) / 2 + trc_code_clearance(TRC_LAYER_OUTLINE);
  ASSERT_GT(ko, 0);
  trc_insert(-5 * kMm, ko / 2, 5 * kMm, ko / 2, TRC_LAYER_OUTLINE, 0xFFFE, TRC_LAYER_OUTLINE, 0);
  v = points(via_expand(0, 0, -2540000, 2540000, 1, 2, 1, net, kGrid));
  ASSERT_FALSE(v.empty());
  for (auto [x, y] : v) EXPECT_GE(std::abs(y - ko / 2), ko) << x << "," << y;
  tec_trace_table()->outline_clearance = 0;
}
}  // namespace

namespace {

using RouteWindows = RouteTest;

TEST_F(RouteWindows, ConnectionWindowAndBusWindow) {
  int32_t bx1, by1, bx2, by2;
  brd_extents_get(&bx1, &by1, &bx2, &by2);
  const int32_t margin = trc_code_width(TRC_LAYER_OUTLINE) / 2 + trc_code_clearance(TRC_LAYER_OUTLINE);
  // Ordinary: the box grown by half the Manhattan length, inside the board.
  route_strategy_set('O');
  route_window_setup(0, 0, 4 * kMm, 2 * kMm);
  EXPECT_EQ(std::vector<int32_t>(route_conn_window, route_conn_window + 4),
            (std::vector<int32_t>{-3 * kMm, -3 * kMm, 7 * kMm, 5 * kMm}));
  route_window_setup(-20 * kMm, 0, 20 * kMm, 0);
  EXPECT_EQ(route_conn_window[0], bx1 + margin);
  // Free direction: the whole board less the outline margin.
  route_strategy_set('A');
  route_window_setup(0, 0, kMm, 0);
  EXPECT_EQ(std::vector<int32_t>(route_conn_window, route_conn_window + 4),
            (std::vector<int32_t>{bx1 + margin, by1 + margin, bx2 - margin, by2 - margin}));
  // A horizontal bus 1,270,000 apart across gets 1,270,000 more each side; 1,270,001 keeps its box.
  route_strategy_set('O');
  uint16_t net = net_create("B", kTrack);
  PadHandle* a = th(0, 0, net);
  PadHandle* b = th(10 * kMm, 1270000, net);
  PadHandle* c = th(10 * kMm, 1270001, net);
  ASSERT_EQ(route_bus_setup(a, b, 0, 0, 10 * kMm, 1270000, 1, 1), 1);
  EXPECT_EQ(route_bus_layer, 2);  // the first horizontal layer
  EXPECT_EQ(route_conn_window[1], -1270000);
  EXPECT_EQ(route_conn_window[3], 2540000);
  EXPECT_EQ(route_params.via_penalty, 472441);  // the bus set
  EXPECT_EQ(route_strategy, 'O');
  ASSERT_EQ(route_bus_setup(a, c, 0, 0, 10 * kMm, 1270001, 1, 0), 1);
  EXPECT_EQ(route_conn_window[1], 0);
  EXPECT_EQ(route_conn_window[3], 1270001);
  EXPECT_EQ(route_bus_side_above(0), 1);  // across and one mark unset: the lower end's mark above
  EXPECT_EQ(route_bus_side_below(0), 0);
  route_window_setup(0, 0, kMm, kMm);
  EXPECT_EQ(route_bus_layer, 0);
  EXPECT_EQ(route_params.via_penalty, 47244);
  for (PadHandle* p : {a, b, c}) pad_handle_free(p);
}

TEST_F(RouteWindows, ViaExpandOffTheRoutingGridUsesTheViaGrid) {
  uint16_t net = net_create("N", kTrack);
  uint16_t other = net_create("O", kTrack);
  trc_insert(-5 * kMm, 0, 5 * kMm, 0, 1, other, kTrack, TRC_FLAG_VARIABLE);
  // Walk position 127,000 off the routing grid: the places across lie on the 127,000 via grid.
  auto v = points(via_expand(127000, 0, 127000, 127000, 1, 2, 1, net, 127000));
  ASSERT_FALSE(v.empty());
  for (auto [x, y] : v) {
    EXPECT_EQ(x, 127000);
    EXPECT_EQ(y % 127000, 0);
    EXPECT_NE(y % kGrid, 0) << y;  // the nearest free place is off the routing grid
  }
}

}  // namespace
