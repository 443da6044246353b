/*
 * Checks the searches over traces, areas, pins, highlight points and texts: which elements they
 * offer a visitor, in what order, and what happens when the visitor stops, searches or edits the
 * store. Elements are inserted and given names by record; a visitor then writes what it is handed
 * into global lists, which the test compares with the expected names. The fixture empties those
 * lists before a test, and a test that searches repeatedly clears them between runs. The last part
 * draws texts on a recording canvas and compares the recorded calls.
 */
#include "core/copper/spatial_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "libs/graph/geo_objects.h"
#include "tests/core/copper/store_fixture.h"

namespace {

// Keyed by the record and not by the handle, since a search may hand over the same element in
// another handle.
std::map<const TrcRec*, std::string> g_names;
std::vector<std::string> g_found;

int collect(TrcHandle* h) {
  // An element that was not named shows up as "?", so an unexpected find fails the comparison
  // instead of going unnoticed. Looking it up with count first keeps the map from growing.
  g_found.push_back(g_names.count(h->rec) ? g_names[h->rec] : "?");
  return 0;
}

// The names are dropped before each test because a later test's record may lie at an address used
// before.
class SpatialSearch : public StoreTest {
 public:
  // The assertion ends just this function, not the calling test, so a failed insertion leaves the
  // element unnamed and the test runs on.
  void name(const char* n, TrcHandle* h) {
    ASSERT_NE(h, nullptr) << n;
    g_names[h->rec] = n;
  }

 protected:
  void SetUp() override {
    StoreTest::SetUp();
    g_names.clear();
    g_found.clear();
  }
  static std::set<std::string> found() { return {g_found.begin(), g_found.end()}; }
};

// The example board of the query forms: layer 3 around the box (0,0)-(100,100).
void example_board(SpatialSearch* t, void (SpatialSearch::*name)(const char*, TrcHandle*)) {
  (t->*name)("H1", trc_insert(-500, 0, 150, 0, 3, 1, 0, 0));     // starts left of the box, ends inside
  (t->*name)("H2", trc_insert(-300, 50, -1, 50, 3, 1, 0, 0));    // ends one unit left of it
  (t->*name)("V1", trc_insert(50, 90, 50, 300, 3, 1, 0, 0));
  (t->*name)("D4", trc_insert(150, -50, 250, 50, 3, 1, 0, 0));
  (t->*name)("D4b", trc_insert(-20, -20, 20, 20, 3, 1, 0, 0));
  (t->*name)("D8", trc_insert(90, 110, 110, 90, 3, 1, 0, 0));    // touches the corner (100, 100)
  (t->*name)("D8b", trc_insert(120, 100, 140, 80, 3, 1, 0, 0));
  (t->*name)("V16", trc_insert(-50, 50, 30, 80, 3, 1, 0, 0));
  (t->*name)("V16b", trc_insert(200, 200, 300, 210, 3, 1, 0, 0));
  // The arc lies a million units off, yet the two slanted segment queries below expect it: they
  // offer candidates, and the visitor has to measure for itself.
  GeoArc* arc = arc_new(1000000, 1000000, 10, 0, 5760);            // far away
  (t->*name)("A", trc_insert_arc(arc, 3, 1, 0, 0));
  arc_free(arc);
  (t->*name)("P", trc_area_add(square(90, 90, 200, 200), nullptr, 3, 1, 0, 0, 0, 0, 0, 0));
  (t->*name)("L4", trc_insert(-500, 0, 150, 0, 4, 1, 0, 0));     // another layer
}

TEST_F(SpatialSearch, QueryFormsFindExactlyTheExpectedElements) {
  example_board(this, &SpatialSearch::name);
  using Set = std::set<std::string>;
  struct Case {
    const char* what;
    int32_t x1, y1, x2, y2, mode, d;
    Set expect;
  };
  // The window grown by 1 covers x from -1 to 101 and y from 0 to 101, so it just reaches H2,
  // which ends at x = -1, and still H1 at y = 0. The point query with distance 50 covers the same
  // square as the plain window. The general segment spans 100 by 50 but also yields V16b, which
  // starts at (200, 200).
  const Case cases[] = {
      {"window", 0, 0, 100, 100, SWEEP_WINDOW, 0, {"H1", "V1", "D4b", "D8", "V16", "P"}},
      {"point", 50, 50, 50, 50, SWEEP_SEGMENT, 50, {"H1", "V1", "D4b", "D8", "V16", "P"}},
      {"flat window", 0, 0, 100, 40, SWEEP_WINDOW, 0, {"H1", "D4b"}},
      {"grown window", 0, 1, 100, 100, SWEEP_WINDOW, 1, {"H1", "H2", "V1", "D4b", "D8", "V16", "P"}},
      {"diagonal", 0, 0, 100, 100, SWEEP_SEGMENT, 0, {"H1", "D4b", "D8", "A", "P"}},
      {"general", 0, 0, 100, 50, SWEEP_SEGMENT, 0, {"H1", "D4b", "V16", "V16b", "A"}},
  };
  for (const Case& c : cases) {
    g_found.clear();
    trc_sweep(c.x1, c.y1, c.x2, c.y2, c.mode, c.d, 3, TRC_ALL, collect);
    EXPECT_EQ(found(), c.expect) << c.what;
    // The set hides repeats, so the length of the raw list is what shows an element offered twice.
    EXPECT_EQ(g_found.size(), c.expect.size()) << c.what << ": each element once";
  }
  g_found.clear();
  trc_sweep(0, 0, 100, 100, SWEEP_WINDOW, 0, 0, TRC_HORZ, collect);  // every layer
  // Compared as a list, so this also fixes the order: the lower layer comes first.
  EXPECT_EQ(g_found, (std::vector<std::string>{"H1", "L4"}));
  g_found.clear();
  // Kinds combine as bits. D4 slants the same way as D4b but starts at x = 150, outside the
  // window, and D8 slants the other way.
  trc_sweep(0, 0, 100, 100, SWEEP_WINDOW, 0, 3, TRC_DIAG_UP | TRC_AREA, collect);
  EXPECT_EQ(found(), (Set{"D4b", "P"}));
}

int stop_each_layer(TrcHandle* h) {
  g_found.push_back(std::to_string(h->layer));
  return 1;
}

// Each layer has several rows and layer 3 a vector as well. One entry per layer shows that the
// answer 1 skips the remaining rows and the vectors too, but not the next layer.
TEST_F(SpatialSearch, StopEndsOnlyTheLayer) {
  for (int32_t layer : {3, 4, 9})
    for (int32_t y = 0; y < 3; ++y) ASSERT_NE(trc_insert(0, y, 10, y, layer, 1, 0, 0), nullptr);
  ASSERT_NE(trc_vector_add(0, 0, 10, 3, 3, 1, 0, 0), nullptr);
  trc_sweep(0, 0, 10, 10, SWEEP_WINDOW, 0, 0, TRC_ALL, stop_each_layer);
  EXPECT_EQ(g_found, (std::vector<std::string>{"3", "4", "9"}));
}

// Removes what it is given: vectors at once, tree elements answering -1.
int remove_given(TrcHandle* h) {
  collect(h);
  EXPECT_EQ(trc_unlink(h), 1);
  return -1;
}

TEST_F(SpatialSearch, VisitorRemovingItsElementIsNotOfferedAgain) {
  name("v1", trc_vector_add(0, 0, 10, 3, 2, 1, 0, 0));
  name("v2", trc_vector_add(0, 5, 10, 9, 2, 1, 0, 0));
  name("h1", trc_insert(0, 5, 10, 5, 2, 1, 0, 0));
  name("h2", trc_insert(20, 5, 30, 5, 2, 1, 0, 0));
  name("h3", trc_insert(0, 6, 10, 6, 2, 1, 0, 0));
  trc_sweep(0, 0, 40, 10, SWEEP_WINDOW, 0, 2, TRC_ALL, remove_given);
  // Rows come from the highest y down and along a row by rising start: h3 at y = 6, then h1 at x =
  // 0 and h2 at x = 20. The vectors follow in the order they were added.
  EXPECT_EQ(g_found, (std::vector<std::string>{"h3", "h1", "h2", "v1", "v2"}));
  g_found.clear();
  trc_walk(2, TRC_ALL, collect);
  EXPECT_TRUE(g_found.empty());
  EXPECT_EQ(trc_list_first(2, TRC_VECTOR), nullptr);  // left the list when the sweep ended
  // All five elements were inserted with width code 0, so removing them must bring its use count
  // back to zero.
  EXPECT_EQ(trc_code_count(0), 0u);
}

int g_inner_hits;
int nested_visit(TrcHandle* h) {
  collect(h);
  // Starts a second search while the outer sweep is still under way. The found handle belongs to
  // the caller, who frees it.
  TrcHandle* inner = trc_find_at(5000, 5000, 10, 1, TRC_ALL);
  if (inner) ++g_inner_hits;
  trc_handle_free(inner);
  return 0;
}

TEST_F(SpatialSearch, NestedSweepsRestoreTheOuterOne) {
  for (int32_t y = 0; y < 4; ++y) name(("h" + std::to_string(y)).c_str(), trc_insert(0, y, 10, y, 1, 1, 0, 0));
  name("v", trc_vector_add(0, 0, 10, 3, 1, 1, 0, 0));
  name("far", trc_insert(4990, 5000, 5010, 5000, 1, 1, 0, 0));
  g_inner_hits = 0;
  trc_sweep(0, 0, 10, 10, SWEEP_WINDOW, 0, 1, TRC_ALL, nested_visit);
  EXPECT_EQ(found(), (std::set<std::string>{"h0", "h1", "h2", "h3", "v"}));
  // Four horizontals and the vector make five visits, and each inner search finds "far". That
  // element lies outside the outer window, so it would appear among the found names if the inner
  // search left its own window behind.
  EXPECT_EQ(g_inner_hits, 5);
}

TEST_F(SpatialSearch, Finders) {
  // The widths are chosen to tell distance to the centre line from distance to the copper's edge.
  // At (100, 0) h is 0 away and v 3; measured to the edge, v would win with 3 - 200 = -197 against
  // 0 - 50 = -50.
  tec_set_trace_width(1, 100);
  tec_set_trace_width(2, 400);
  name("h", trc_insert(0, 0, 100, 0, 3, 5, 1, 0));
  name("v", trc_insert(100, 3, 100, 50, 3, 6, 2, 0));
  TrcHandle* h = trc_find_at(100, 0, 10, 3, TRC_ALL);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(g_names[h->rec], "h");  // exactly on its end: distance 0
  trc_handle_free(h);
  h = trc_find_at(100, 2, 10, 3, TRC_ALL);
  EXPECT_EQ(g_names[h->rec], "v");  // 1 from v, 2 from h
  trc_handle_free(h);
  // v is nearer but belongs to net 6, so the net filter leaves h.
  h = trc_find_at_net(100, 2, 10, 3, 5, -1, TRC_ALL);
  EXPECT_EQ(g_names[h->rec], "h");
  trc_handle_free(h);
  EXPECT_EQ(trc_find_at_net(100, 2, 10, 3, TRC_NET_NONE, 3, TRC_ALL), nullptr);
  // v runs through this point but is vertical, and h is 20 away with a limit of 10.
  EXPECT_EQ(trc_find_at(100, 20, 10, 3, TRC_HORZ), nullptr);

  // Both ends of the segment must lie near the element: here they are 1 and 0 from h. In the next
  // query the second end is 50 away, beyond the limit of 5.
  h = trc_find_on_segment(10, 1, 90, 0, 5, 3, TRC_ALL);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(g_names[h->rec], "h");
  trc_handle_free(h);
  EXPECT_EQ(trc_find_on_segment(10, 0, 90, 50, 5, 3, TRC_ALL), nullptr);
  // h does lie along this segment, but it is a horizontal and not a vector.
  EXPECT_EQ(trc_find_vector_on_segment(10, 0, 90, 0, 5, 3), nullptr);

  name("area", trc_area_add(square(1000, 1000, 2000, 2000), nullptr, 3, 5, 1, 0, 0, 0, 0, 0));
  h = trc_pick_at(1500, 1500, 10, 3, TRC_ALL);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(g_names[h->rec], "area");
  trc_handle_free(h);
  // An area is picked while nothing else is at the point; a trace crossing it there takes
  // precedence.
  name("through", trc_insert(1000, 1500, 2000, 1500, 3, 5, 2, 0));
  h = trc_pick_at(1500, 1500, 10, 3, TRC_ALL);
  EXPECT_EQ(g_names[h->rec], "through");
  trc_handle_free(h);
}

// ---- pins and vias ----

std::vector<std::pair<int32_t, int32_t>> g_pads;
int pad_collect(PadHandle* h) {
  g_pads.emplace_back(h->x, h->y);
  return 0;
}

// Unlike the trace visitor above, this one answers 0 after detaching its element, and the search
// goes on.
int pad_remove(PadHandle* h) {
  g_pads.emplace_back(h->x, h->y);
  EXPECT_EQ(pad_unlink(h), 1);
  return 0;
}

TEST_F(SpatialSearch, PadWindowWithStripLayerFilterAndRemoval) {
  static int comp;
  // This is the address of an int, used to make the pads pins of a component rather than vias;
  // nothing may read component fields through it.
  auto* c = reinterpret_cast<CompRec*>(&comp);
  for (int32_t i = 0; i <= 4; ++i) ASSERT_NE(pad_insert(i * 100, i * 100, c, 1, 1, 0, 0, 0, 0x1, 0), nullptr);
  ASSERT_NE(pad_insert(300, 0, c, 1, 1, 0, 0, 0, 0x1, 0), nullptr);   // off the diagonal
  ASSERT_NE(pad_insert(100, 0, c, 1, 2, 0, 0, 0, 0x2, 0), nullptr);   // other layer, no drill
  tec_set_drill(3, 500);
  ASSERT_NE(pad_insert(0, 100, c, 1, 3, 0, 0, 0, 0x2, 0), nullptr);   // other layer, drilled
  using Pts = std::vector<std::pair<int32_t, int32_t>>;
  // With box 1 the whole window counts, with box 0 just a strip of 10 around its diagonal. The
  // points are sorted so that the comparison does not depend on the order of the search.
  auto run = [](int32_t box, int32_t layer) {
    g_pads.clear();
    pad_search_window(0, 0, 400, 400, box, 10, layer, pad_collect);
    std::sort(g_pads.begin(), g_pads.end());
    return g_pads;
  };
  EXPECT_EQ(run(1, 0).size(), 8u);
  EXPECT_EQ(run(0, 0), (Pts{{0, 0}, {100, 100}, {200, 200}, {300, 300}, {400, 400}}));
  // On layer 1 the undrilled pin at (100, 0) drops out, while the one at (0, 100) stays because
  // its drill passes through.
  EXPECT_EQ(run(1, 1), (Pts{{0, 0}, {0, 100}, {100, 100}, {200, 200}, {300, 0}, {300, 300}, {400, 400}}));
  g_pads.clear();
  pad_search_window(0, 0, 400, 400, 0, 10, 0, pad_remove);  // detached points are freed by the search
  EXPECT_EQ(g_pads.size(), 5u);
  EXPECT_EQ(run(1, 0).size(), 3u);
  // Six pins had code 1: the five on the diagonal, now removed, and the one at (300, 0).
  EXPECT_EQ(pad_code_count(1), 1u);
}

int rat_seen(RatPoint* p) {
  g_pads.emplace_back(p->x, p->y);
  EXPECT_EQ(p->mark, RATPT_MARK);
  return 0;
}

TEST_F(SpatialSearch, NetHighlightPointSet) {
  ratpt_add(5, 1);
  ratpt_add(-2, 7);
  ratpt_add(5, 0);
  ratpt_add(5, 1);  // already there
  g_pads.clear();
  ratpt_walk(rat_seen);
  // The repeated (5, 1) is kept once, and the walk goes by x and then by y.
  EXPECT_EQ(g_pads, (std::vector<std::pair<int32_t, int32_t>>{{-2, 7}, {5, 0}, {5, 1}}));
  RatPoint* p = ratpt_new();
  RatPoint q{RATPT_MARK, 3, 4};
  ratpt_copy(p, &q);
  EXPECT_EQ(p->y, 4);
  ratpt_free(p);
  ratpt_clear();
  g_pads.clear();
  ratpt_walk(rat_seen);
  EXPECT_TRUE(g_pads.empty());
}

}  // namespace

#include "core/board/board_texts.h"
#include "core/copper/pad_geometry.h"
#include "libs/graph/stroke_font.h"
#include "core/services.h"

namespace {

TEST_F(SpatialSearch, TraceContactOfAPad) {
  tec_set_trace_width(1, 200);
  tec_set_trace_clearance(1, 100);
  for (int r = 0; r < 3; ++r) tec_pad_row(r)[241] = PadStackEntry{1000, 1000, 2000, 1000, 100, {}};
  // A pad without a component is a via, which is why it has no pin name at the end of the test.
  PadHandle* via = pad_handle_copy(pad_handle_alloc(), pad_insert(0, 0, nullptr, 3, 241, 0, 0, 0, 0xFFFFFFFFu, 0));
  name("other net", trc_insert(900, -5000, 900, 5000, 1, 4, 1, 0));
  name("far end", trc_insert(1050, 0, 8000, 0, 1, 3, 1, 0));
  name("centre", trc_insert(-3000, 300, 3000, 300, 1, 3, 1, 0));
  TrcHandle* h = pad_trace_contact(via, 1, TRC_TRACES, 0);
  ASSERT_NE(h, nullptr);
  // With the last argument 0 either trace of net 3 will do. With 1 it must be the nearest:
  // "centre" passes 300 from the origin and "far end" starts 1050 away, while the trace at 900
  // belongs to net 4.
  EXPECT_NE(g_names[h->rec], "other net");
  trc_handle_free(h);
  h = pad_trace_contact(via, 1, TRC_TRACES, 1);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(g_names[h->rec], "centre");  // nearest to the pad's centre
  trc_handle_free(h);
  EXPECT_EQ(pad_trace_contact(via, 2, TRC_TRACES, 1), nullptr);  // the via has no copper there
  const uint32_t layers = via->rec->layers;
  pad_set_net_raw(via, TRC_NET_NONE, 0);
  EXPECT_EQ(via->rec->layers, layers);  // a via keeps its layers
  EXPECT_EQ(pad_trace_contact(via, 1, TRC_TRACES, 1), nullptr);  // no net
  pad_set_net(via, 3, 0);
  EXPECT_EQ(via->rec->net, 3u);
  EXPECT_EQ(pad_pin_name(via), nullptr);
  pad_handle_free(via);
}

// The routed sweep against the full one: a visitor that ignores unflagged
// elements and, among the flagged, removes some, adds flagged pieces ahead
// of and behind the walk, clears another's flag, stops a layer or leaves a
// row must see the same visits in the same order and leave the same store.
int g_visits;
std::vector<std::string> g_seen;

int changing_visit(TrcHandle* h) {
  // This must come before the count. The full sweep offers unflagged elements and the routed one
  // does not, so counting them would give the two runs different actions.
  if (!(h->rec->flags & TRC_FLAG_ROUTED)) return 0;
  // The running number picks the action, so one visit out of order changes the edits that follow
  // and the difference spreads to the lists compared at the end.
  const int n = g_visits++;
  g_seen.push_back(std::to_string(h->layer) + ":" + std::to_string(h->kind & 0x7F) + ":" + std::to_string(h->key) +
                   ":" + std::to_string(h->start));
  const TrcKind kind = static_cast<TrcKind>(h->kind & 0x7F);
  switch (n % 7) {
    case 1:  // a new flagged piece ahead (a lower row) and one behind
      trc_insert_line(kind, h->key - 15, h->start + 3, h->start + 9, h->layer, 1, 0, TRC_FLAG_ROUTED);
      trc_insert_line(kind, h->key + 15, h->start + 3, h->start + 9, h->layer, 1, 0, TRC_FLAG_ROUTED);
      return 0;
    case 2: trc_unlink(h); return -1;
    case 3:
      // Takes the flag from a horizontal 40 further along the row, which may still be ahead of the
      // walk; from then on neither sweep may count it.
      if (TrcHandle* o = trc_find_at(h->start + 40, h->key, 2, h->layer, TRC_HORZ)) {
        o->rec->flags &= static_cast<uint8_t>(~TRC_FLAG_ROUTED);
        trc_handle_free(o);
      }
      return 0;
    // 1 ends the layer and 2 leaves the row: visits 4 and 11 answer 2, visit 18 answers 1.
    case 4: return n % 3 == 0 ? 1 : 2;
    case 5:  // moved in place: out and in again further along the row
      trc_unlink(h);
      // The end and the flags are read after the unlink, so this relies on the record staying
      // readable while the visitor runs. The new piece lies 50 further on and can be met again in
      // the same sweep.
      trc_insert_line(kind, h->key, h->start + 50, static_cast<const TrcLineRec*>(h->rec)->end + 50, h->layer, 1, 0,
                      h->rec->flags);
      return -1;
    default: return 0;
  }
}

// Borrows g_found as its buffer, so earlier finds are lost. The flags are part of the line, so a
// difference in flags alone also shows.
std::vector<std::string> store_lines() {
  g_found.clear();
  trc_walk(0, TRC_STRAIGHT, [](TrcHandle* h) {
    g_found.push_back(std::to_string(h->layer) + ":" + std::to_string(h->kind & 0x7F) + ":" + std::to_string(h->key) +
                      ":" + std::to_string(h->start) + ":" + std::to_string(h->rec->flags));
    return 0;
  });
  return g_found;
}

TEST_F(SpatialSearch, RoutedSweepVisitsAsTheFullSweep) {
  auto board = [] {
    trc_clear_all();
    // The fixed seed gives both runs the same 360 lines to start from.
    uint32_t r = 12345;
    for (int32_t layer : {1, 2, 5})
      for (int i = 0; i < 120; ++i) {
        r = r * 1103515245u + 12345u;
        const TrcKind kind = (r >> 8) % 4 == 0 ? TRC_HORZ : (r >> 8) % 4 == 1 ? TRC_VERT : (r >> 8) % 4 == 2 ? TRC_DIAG_UP : TRC_DIAG_DOWN;
        // Rows run from -200 to 190 in steps of 10, so the pieces the visitor adds 15 to either
        // side fall between them: row 50 gives 35 and 65. Some rows and starts lie outside the
        // swept window.
        const int32_t key = static_cast<int32_t>((r >> 12) % 40) * 10 - 200;
        const int32_t start = static_cast<int32_t>((r >> 18) % 40) * 10 - 200;
        const uint8_t flags = (r >> 24) % 3 ? TRC_FLAG_ROUTED : 0;
        trc_insert_line(kind, key, start, start + 5 + static_cast<int32_t>((r >> 5) % 30), layer, 1, 0, flags);
      }
  };
  std::vector<std::string> seen[2], stores[2];
  for (int routed = 0; routed < 2; ++routed) {
    board();
    g_visits = 0;
    g_seen.clear();
    // Later passes sweep what the earlier ones left, and the visit count carries on, so other
    // elements get other actions.
    for (int pass = 0; pass < 3; ++pass) {
      if (routed)
        trc_sweep_routed(-150, -120, 170, 190, TRC_STRAIGHT, changing_visit);
      else
        trc_sweep(-150, -120, 170, 190, SWEEP_WINDOW, 0, 0, TRC_STRAIGHT, changing_visit);
    }
    seen[routed] = g_seen;
    stores[routed] = store_lines();
  }
  // Guards against two nearly empty lists agreeing.
  EXPECT_GT(seen[0].size(), 100u);
  EXPECT_EQ(seen[1], seen[0]);
  EXPECT_EQ(stores[1], stores[0]);
  trc_unflag_routed(0);
  for (const std::string& line : store_lines()) EXPECT_EQ(line.substr(line.rfind(':')), ":0") << line;
}

class TextDrawing : public SpatialSearch {
 protected:
  void SetUp() override {
    SpatialSearch::SetUp();
    txt_pool_create();
    disp_state_reset();
    core_display_state_edit().pixel_size = 20000;  // texts of 2.54 mm are 127 pixels high
    font_init_screen("", 1);                       // no font file: every character is the box glyph
    shell.set_draw_view(&canvas);
  }
  // Undoes SetUp from the inside out: the texts must go before their pool, and both before the
  // base fixture takes down the store.
  void TearDown() override {
    font_free();
    txt_delete_all();
    txt_pool_destroy();
    disp_state_reset();
    SpatialSearch::TearDown();
  }
  static TextRec* text(const char* s, int32_t x, int32_t y, uint8_t layer, int16_t rotation) {
    TextRec* t = txt_new();
    std::snprintf(t->text, sizeof t->text, "%s", s);
    t->x = x, t->y = y, t->height = 2540000, t->width = 1905000, t->thickness = 100;
    t->layer = layer, t->rotation = rotation;
    return txt_insert(t);
  }
  RecordingCanvas canvas;
};

TEST_F(TextDrawing, EvenLayersAreMirroredAndHiddenLayersSkipped) {
  disp_set_layer_color(2, 5);
  disp_set_layer_visible(2, 1);
  disp_set_layer_color(3, 6);
  disp_set_layer_visible(3, 1);
  TextRec* t = text("AB", 1000000, 2000000, 2, 0);
  txt_draw(t);
  std::vector<std::string> drawn = canvas.calls;
  ASSERT_GT(drawn.size(), 4u);
  canvas.calls.clear();
  draw_text("AB", 1000000, 2000000, 1905000, 2540000, txt_pen_width(t), 5, 4, 0, 1);
  EXPECT_NE(drawn, canvas.calls);  // the mirrored text differs from the plain one
  canvas.calls.clear();
  // A negative rotation asks draw_text for mirrored text. Rotation 0 has no negative, so the
  // expected call passes -23040, which is four times 5760.
  draw_text("AB", 1000000, 2000000, 1905000, 2540000, txt_pen_width(t), 5, 4, -23040, 1);
  EXPECT_EQ(drawn, canvas.calls);

  canvas.calls.clear();
  // On an odd layer the rotation is passed on with its sign unchanged, and the colour is that of
  // layer 3.
  t->layer = 3;
  t->rotation = 5760;
  txt_draw(t);
  drawn = canvas.calls;
  canvas.calls.clear();
  draw_text("AB", 1000000, 2000000, 1905000, 2540000, txt_pen_width(t), 6, 4, 5760, 1);
  EXPECT_EQ(drawn, canvas.calls);

  canvas.calls.clear();
  disp_set_layer_visible(3, 0);
  txt_draw(t);
  EXPECT_TRUE(canvas.calls.empty());
}

TEST_F(TextDrawing, WindowRedrawDrawsTheTextsItMeets) {
  disp_set_layer_color(3, 6);
  disp_set_layer_visible(3, 1);
  TextRec* in = text("IN", 0, 0, 3, 0);
  TextRec* out = text("OUT", 50000000, 0, 3, 0);
  GeoBox near{GEO_TAG_BOX, -100000, -100000, 100000, 100000, nullptr, nullptr, nullptr, nullptr};
  EXPECT_EQ(txt_in_window(in, &near), 1);
  EXPECT_EQ(txt_in_window(out, &near), 0);
  txt_draw_window(-100000, -100000, 100000, 100000);
  std::vector<std::string> drawn = canvas.calls;
  canvas.calls.clear();
  txt_draw(in);
  ASSERT_GT(canvas.calls.size(), 4u);
  // Also keeps the iterator below from stepping back past the beginning of the list.
  ASSERT_GE(drawn.size(), canvas.calls.size());
  // After the attribute changes of the box computations, exactly the text inside.
  EXPECT_TRUE(std::equal(canvas.calls.begin(), canvas.calls.end(), drawn.end() - canvas.calls.size()));
  for (const std::string& c : drawn) EXPECT_EQ(c.rfind("line", 0) == 0 || c.rfind("attrs", 0) == 0, true) << c;
}

}  // namespace
