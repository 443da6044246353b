/*
 * Places traces, pads and copper areas on the fixture's four-layer board and checks which of them
 * the contact searches, the pad pair test and the pin and trace checks find. The fixture helpers
 * put an element into the shared store and return a kept copy of its handle, so the checks see
 * whatever has been placed before them. Tables that place pads for each case therefore unlink them
 * before the next one. Contact lists and taken marker lists belong to the test, which frees them
 * with the function for their kind.
 */
#include "core/copper/connectivity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/copper/clearance.h"
#include "core/copper/spatial_search.h"
#include "libs/graph/geo_objects.h"
#include "tests/core/copper/checks_fixture.h"

namespace {

using Connectivity = CheckTest;

// Copies the contact points in list order. The tests look points up with find, so they do not
// depend on that order, and an empty list gives an empty vector.
std::vector<std::array<int32_t, 2>> points(const ConnNode* list) {
  std::vector<std::array<int32_t, 2>> v;
  for (; list; list = list->next) v.push_back({list->x, list->y});
  return v;
}

// Counts the area records of a layer and, if asked, appends the number of fill polygons of each in
// list order. It does not empty the vector, so a caller who counts twice has to clear it in
// between.
int count_areas(int32_t layer, std::vector<int>* islands = nullptr) {
  int n = 0;
  for (TrcListRec* r = trc_list_first(layer, TRC_AREA); r; r = r->next) {
    ++n;
    int k = 0;
    for (PolyListNode* p = static_cast<TrcPolyRec*>(r)->fill; p; p = p->next) ++k;
    if (islands) islands->push_back(k);
  }
  return n;
}

TEST_F(Connectivity, TracesAtPadAndTheirContactPoints) {
  PadHandle* p = pin(0, 0, 1);
  TrcHandle* into = trace(200, 0, 3000, 0, 1);          // ends inside the pad
  // Half the width is 20, so the end at 508 reaches down to 488, which is 12 inside the pad edge
  // at 500. That is the least overlap that still connects on one net; an end at 509 would be
  // apart.
  TrcHandle* up = trace(300, 508, 300, 3000, 1, kCode40);  // reaches 12 into the pad's reach
  TrcHandle* other = trace(-3000, 2000, 3000, 2000, 2);
  ConnNode* list = conn_traces_at_pad(p, TRC_ALL, 1);
  auto pts = points(list);
  ASSERT_EQ(pts.size(), 2u);
  // horizontal: the pad's x clamped into the element; vertical: its y clamped
  EXPECT_NE(std::find(pts.begin(), pts.end(), std::array<int32_t, 2>{200, 0}), pts.end());
  EXPECT_NE(std::find(pts.begin(), pts.end(), std::array<int32_t, 2>{300, 508}), pts.end());
  conn_list_free(list);
  EXPECT_EQ(conn_traces_at_pad(p, TRC_ALL, 2), nullptr);
  for (TrcHandle* h : {into, up, other}) trc_handle_free(h);
  pad_handle_free(p);
}

TEST_F(Connectivity, TracesAtTraceAndPadsAtDiagonal) {
  TrcHandle* h = trace(0, 0, 1000, 0, 1);
  TrcHandle* v = trace(400, -500, 400, 500, 1);
  TrcHandle* overlap = trace(800, 0, 2000, 0, 1);
  TrcHandle* far = trace(0, 500, 1000, 500, 1);
  ConnNode* list = conn_traces_at_trace(h);
  // The crossing gives (400, 0). The collinear trace shares the stretch from 800 to 1000 with h
  // and is reported once, at h's end (1000, 0). The parallel trace 500 away gives nothing.
  auto pts = points(list);
  ASSERT_EQ(pts.size(), 2u);
  EXPECT_NE(std::find(pts.begin(), pts.end(), std::array<int32_t, 2>{400, 0}), pts.end());
  EXPECT_NE(std::find(pts.begin(), pts.end(), std::array<int32_t, 2>{1000, 0}), pts.end());
  conn_list_free(list);

  PadHandle* p = pin(5000, 5000, 1);
  TrcHandle* diag = trace(5000, 5000, 7000, 7000, 1);
  ConnNode* pads = conn_pads_at_trace(diag);
  ASSERT_NE(pads, nullptr);
  // For a diagonal element the contact comes in turned coordinates, not in board coordinates: the
  // pin at (5000, 5000) gives 5000 - 5000 = 0 and 5000 + 5000 = 10000. Along this trace the first
  // value stays constant.
  EXPECT_EQ(pads->x, 0);       // x - y
  EXPECT_EQ(pads->y, 10000);   // x + y
  EXPECT_EQ(pads->next, nullptr);
  conn_pad_list_free(pads);
  for (TrcHandle* t : {h, v, overlap, far, diag}) trc_handle_free(t);
  pad_handle_free(p);
}

TEST_F(Connectivity, AreaSplitAtContactAndMergedBack) {
  TrcHandle* a = area({{{0, 0, 100, 100}}, {{200, 0, 300, 100}}, {{400, 0, 500, 100}}}, 1);
  ConnNode* list = nullptr;
  // The point (250, 50) lies in the middle island, which spans 200 to 300. Adding the node puts
  // that island in a record of its own and leaves the other two together in a second one.
  conn_node_add(&list, a, 250, 50);
  std::vector<int> islands;
  EXPECT_EQ(count_areas(1, &islands), 2);
  EXPECT_EQ(islands, (std::vector<int>{1, 2}));
  EXPECT_TRUE(static_cast<TrcPolyRec*>(a->rec)->flags & CONN_AREA_SPLIT);
  // Freeing the contact list is what merges the split records, so the area store stays divided for
  // as long as the list is held.
  conn_list_free(list);
  islands.clear();
  EXPECT_EQ(count_areas(1, &islands), 1);
  EXPECT_EQ(islands, (std::vector<int>{3}));
  const TrcPolyRec* r = static_cast<TrcPolyRec*>(a->rec);
  EXPECT_FALSE(r->flags & CONN_AREA_SPLIT);
  // Merging keeps all three islands but not their order: the fill began with the island at x = 0
  // and now begins with the one at 200.
  EXPECT_EQ(r->fill->poly->pts->x, 200);  // the touching island first
  trc_handle_free(a);
}

TEST_F(Connectivity, MarkersCloserThanThreeUnitsAreOne) {
  drc_mark_add(100, 100);
  // Two units off on both axes falls into the existing marker; the later one at (103, 103) is
  // three off on both and becomes a second marker.
  drc_mark_add(102, 98);
  int n = 0;
  for (const DrcMark* m = drc_marks(); m; m = m->next) ++n;
  EXPECT_EQ(n, 1);
  drc_mark_add(103, 103);
  n = 0;
  for (const DrcMark* m = drc_marks(); m; m = m->next) ++n;
  EXPECT_EQ(n, 2);
  drc_marks_clear();
  EXPECT_EQ(drc_marks(), nullptr);
}

TEST_F(Connectivity, PadPairs) {
  struct Case {
    const char* what;
    int32_t dx;
    uint32_t net_b;
    int32_t expected;
  };
  // Square pads 1000 wide with clearance 100, the second moved by dx.
  const Case cases[] = {
      {"same net overlapping, no drills", 600, 1, 0},
      {"other net overlapping", 600, 2, 1},
      {"other net gap 99", 1099, 2, 1},
      {"other net gap 100", 1100, 2, 0},
      {"no net counts as other", 1050, NET_NONE, 1},
  };
  // The gap is dx - 1000, as each pad reaches 500 towards the other. A result of 1 means a
  // conflict, and the limit itself is allowed: a gap of 99 conflicts, 100 does not.
  for (const Case& c : cases) {
    PadHandle* a = pin(0, 0, 1);
    PadHandle* b = pin(c.dx, 0, c.net_b);
    EXPECT_EQ(pad_pad_test(a, b), c.expected) << c.what;
    pad_unlink(a);
    pad_unlink(b);
    pad_handle_free(a);
    pad_handle_free(b);
  }
}

// The pair's answer both ways round, with the shortcut on and off, and what
// the pin check of a (with check_b, of b too) finds; then both pins go.
void expect_pair(PadHandle* a, PadHandle* b, int32_t expected, const char* what, bool check_b) {
  for (bool shortcut : {true, false}) {
    // The switch outlives this call, so its old value is put back in each round. The expectations
    // in between do not leave the function when they fail, so the restore is still reached.
    const bool old = pad_pair_shortcut_enable(shortcut);
    EXPECT_EQ(pad_pad_test(a, b), expected) << what << (shortcut ? "" : " (every layer)");
    EXPECT_EQ(pad_pad_test(b, a), expected) << what << (shortcut ? " (swapped)" : " (every layer, swapped)");
    // The pin check answers 1 for clean while the pair test answers 1 for a conflict, hence 1 -
    // expected. It searches the store, so no other pin may be near these two.
    EXPECT_EQ(pad_check_others(a, 1), 1 - expected) << what;
    if (check_b) {
      EXPECT_EQ(pad_check_others(b, 1), 1 - expected) << what;
    }
    pad_pair_shortcut_enable(old);
  }
  pad_unlink(a);
  pad_unlink(b);
  pad_handle_free(a);
  pad_handle_free(b);
}

// Pins and vias of one net only meet through their drills: where neither
// code has a drill the pair is passed over at once, else every layer's
// drill test runs. Both ways give the same answers, the table's included.
TEST_F(Connectivity, PadPairsOfOneNetMeetThroughTheirDrills) {
  constexpr uint8_t kDrilled = 12;  // round 500, drill 150: radius 75, reach 75 + 50
  for (int row = 0; row < 3; ++row) tec_pad_row(row)[kDrilled] = PadStackEntry{250, 250, 500, 250, 100, {}};
  tec_set_drill(kDrilled, 150);
  tec_set_drill_clearance(50);
  struct Case {
    const char* what;
    uint8_t code_a, code_b;
    bool via_b;
    int32_t dx;
    uint32_t net_b;
    int32_t expected;
  };
  // Only the drill's reach counts here, not the pad's clearance of 100. The drilled pin reaches 75
  // + 50 = 125 and the square's edge is at dx - 500: 624 leaves 124 and conflicts, 625 leaves 125
  // and is clear. The via's limit follows likewise from 100 + 50 = 150.
  const Case cases[] = {
      {"no drills, overlapping", kSquare, kSquare, false, 600, 1, 0},
      {"no drills, far", kSquare, kRound, false, 5000, 1, 0},
      {"drilled into a square", kDrilled, kSquare, false, 600, 1, 1},
      {"a square over a drill", kSquare, kDrilled, false, 600, 1, 1},
      {"drill 1 short of the square", kDrilled, kSquare, false, 624, 1, 1},
      {"drill clear of the square", kDrilled, kSquare, false, 625, 1, 0},
      {"two drilled pins apart", kDrilled, kDrilled, false, 1000, 1, 0},
      {"a via's drill 1 short of a square", kSquare, kVia, true, 649, 1, 1},  // radius 100, reach 150
      {"a via's drill clear of a square", kSquare, kVia, true, 650, 1, 0},
      {"no net is no one net", kSquare, kSquare, false, 600, NET_NONE, 1},
      {"other nets, no drills", kSquare, kSquare, false, 1099, 2, 1},
  };
  for (const Case& c : cases) {
    // In the case without a net both pins get NET_NONE. Their net values are then equal, yet the
    // pair must still be treated as two different nets.
    PadHandle* a = pin(0, 0, c.net_b == NET_NONE ? NET_NONE : 1, c.code_a);
    PadHandle* b = c.via_b ? via(c.dx, 0, c.net_b) : pin(c.dx, 0, c.net_b, c.code_b);
    ASSERT_NE(b, nullptr) << c.what;
    expect_pair(a, b, c.expected, c.what, false);
  }
  drc_marks_clear();
}

// Pins and vias of two nets meet on any row the layers of both use: a code
// wider in one row than in the others meets its neighbour on that row's
// layers only, whichever rows the test looked at before.
TEST_F(Connectivity, PadPairsOfTwoNetsMeetOnAnyRowTheyShare) {
  constexpr uint8_t kWideTop = 13, kWideBottom = 14, kWideInner = 15;
  // The order matters: the loop below widens wide[w] in row w, so the entries stand in row order,
  // inner, top, bottom. The other rows are copied from the square pad so that just one row
  // differs.
  const uint8_t wide[3] = {kWideInner, kWideTop, kWideBottom};
  for (int w = 0; w < 3; ++w)
    for (int row = 0; row < 3; ++row)
      tec_pad_row(row)[wide[w]] = row == w ? PadStackEntry{900, 900, 1000, 0, 100, {}} : tec_pad_row(row)[kSquare];
  struct Case {
    const char* what;
    uint8_t code_a, code_b;
    uint32_t layers_b;  // of a pin b; 0: b is a via
    int32_t dx;
    int32_t expected;
  };
  // Square pads reach 500 on every row, the wide ones 900 on theirs; the
  // clearance is 100.
  const Case cases[] = {
      {"alike rows apart", kSquare, kSquare, 0xF, 1100, 0},
      {"alike rows 1 short", kSquare, kSquare, 0xF, 1099, 1},
      {"wide inner row", kWideInner, kSquare, 0xF, 1400, 1},
      {"wide top row", kWideTop, kSquare, 0xF, 1400, 1},
      {"wide bottom row", kWideBottom, kSquare, 0xF, 1400, 1},
      {"wide bottom row, other pad on top only", kWideBottom, kSquare, 0x1, 1400, 0},
      {"wide top row, other pad on top only", kWideTop, kSquare, 0x1, 1400, 1},
      {"wide rows, each its own", kWideTop, kWideBottom, 0xF, 1500, 0},
      {"wide rows, each its own, 1 nearer", kWideTop, kWideBottom, 0xF, 1499, 1},
      {"wide bottom row by a via", kWideBottom, kVia, 0, 1199, 1},  // a point box with radius 200
      {"wide inner row by a via", kWideInner, kVia, 0, 1199, 1},
      {"wide inner row, via clear", kWideInner, kVia, 0, 1200, 0},
      {"wide top row, via clear", kWideTop, kVia, 0, 1200, 0},
  };
  // A wide row against a square one needs 900 + 500 + 100 = 1500, alike rows only 1100, so a
  // distance of 1400 conflicts only if the wide row is looked at. Two codes wide on different rows
  // also need 1500; adding up both wide rows would wrongly ask for 1900. Against a via the limit
  // is 900 + 200 + 100 = 1200.
  for (const Case& c : cases) {
    PadHandle* a = pin(0, 0, 1, c.code_a);
    PadHandle* b = c.layers_b ? pin(c.dx, 0, 2, c.code_b, 0, c.layers_b) : via(c.dx, 0, 2);
    ASSERT_NE(b, nullptr) << c.what;
    expect_pair(a, b, c.expected, c.what, true);
  }
  drc_marks_clear();
}

TEST_F(Connectivity, PadCheckFindsNeighboursAtEveryRotation) {
  struct Case {
    int16_t rotation;
    int32_t dx;
    int32_t clean;
  };
  // 5760 is a quarter turn. At 2880 the tips reach 707, so 1450 leaves a gap of about 36 and
  // conflicts. At 1000, about 15.6 degrees, the bounding boxes at 1300 are only some 68 apart, but
  // the outlines are about 252 apart, so the clean result shows that the turned outline decides.
  const Case cases[] = {
      {0, 1050, 0}, {0, 3000, 1}, {5760, 1050, 0}, {2880, 1450, 0}, {2880, 3000, 1}, {1000, 1050, 0}, {1000, 1300, 1},
  };
  for (const Case& c : cases) {
    PadHandle* a = pin(0, 0, 1, kSquare, c.rotation);
    PadHandle* b = pin(c.dx, 0, 2, kSquare, c.rotation);
    EXPECT_EQ(pad_check_others(a, 1), c.clean) << "rotation " << c.rotation << " dx " << c.dx;
    EXPECT_EQ(pad_check_others(b, 0), c.clean) << "rotation " << c.rotation << " dx " << c.dx;
    pad_unlink(a);
    pad_unlink(b);
    pad_handle_free(a);
    pad_handle_free(b);
  }
  drc_marks_clear();
}

TEST_F(Connectivity, TraceCheckMarksNearestPointAndNets) {
  PadHandle* p = pin(0, 0, 2);
  TrcHandle* t = trace(-2000, 600, 2000, 600, 1);  // 100 from the pad, needs 105
  TrcHandle* ok = trace(-2000, 800, 2000, 800, 3, kCode10, 2);
  // The net met is kept between checks, so it is reset first; the 2 read below then comes from
  // this check.
  chk_net_met_set(CHK_NET_NONE_YET);
  EXPECT_EQ(trc_check_others(t), 0);
  EXPECT_EQ(trc_check_result() & CHK_PADS, CHK_PADS);
  EXPECT_EQ(chk_net_met(), 2);
  ASSERT_NE(drc_marks(), nullptr);
  // The marker sits on the trace's centre line at the point nearest the pad, not on the pad or
  // halfway between them.
  EXPECT_EQ(drc_marks()->x, 0);
  EXPECT_EQ(drc_marks()->y, 600);
  // The markers come back in a list the caller must free, and the shared list is empty afterwards.
  DrcMark* mine = trc_check_marks(t);
  EXPECT_NE(mine, nullptr);
  EXPECT_EQ(drc_marks(), nullptr);
  drc_mark_list_free(mine);
  EXPECT_EQ(trc_check_others(ok), 1);
  // A copper area outside a design rule check run is not searched.
  TrcHandle* a = area({{{-100, -100, 100, 100}}}, 5);
  // The area of net 5 covers the centre of the net 2 pad, so this clean result comes from the
  // search being skipped, not from distance.
  EXPECT_EQ(trc_check_others(a), 1);
  for (TrcHandle* h : {t, ok, a}) trc_handle_free(h);
  pad_handle_free(p);
}

TEST_F(Connectivity, WorkAreaLimits) {
  // The limit of 1000000000 is inclusive and applies to the end coordinates: this element passes
  // although half its width lies beyond. Neither element is in the store, so only the limit
  // decides.
  TrcHandle* inside = trc_elem_new(999999000, 0, 1000000000, 0, 1, 1, kCode10, TRC_FLAG_VARIABLE);
  TrcHandle* outside = trc_elem_new(999999000, 0, 1000000001, 0, 1, 1, kCode10, TRC_FLAG_VARIABLE);
  EXPECT_EQ(trc_check_others(inside), 1);
  EXPECT_EQ(trc_check_others(outside), 0);
  EXPECT_EQ(trc_out_of_area(inside, 0, 0, 1, 0, 0), 1);  // moved by one unit
  trc_elem_free(inside);
  trc_elem_free(outside);
}

TEST_F(Connectivity, ConnectedLayersOfAPin) {
  PadHandle* p = pin(0, 0, 1);
  TrcHandle* t1 = trace(0, 0, 3000, 0, 1);
  TrcHandle* t4 = trace(0, 0, 0, 3000, 1, kCode10, 4);
  uint32_t mask = 0;
  EXPECT_EQ(pad_conn_layer_mask(p, &mask), 2);
  // Layer n sets bit n - 1, so traces on layers 1 and 4 give 1 + 8 = 9. The pin itself is on all
  // four layers, but only those with connected copper count.
  EXPECT_EQ(mask, 0x9u);
  EXPECT_EQ(pad_is_connected(p), 1);
  PadHandle* lone = pin(10000, 0, 1);
  EXPECT_EQ(pad_is_connected(lone), 0);
  for (TrcHandle* h : {t1, t4}) trc_handle_free(h);
  pad_handle_free(p);
  pad_handle_free(lone);
}

}  // namespace
