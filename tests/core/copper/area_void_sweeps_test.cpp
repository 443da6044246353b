// The voiding keeps one sweep of the area's window and re-checks only the
// voided objects that are due; running every sweep again is the slow
// reference. On generated boards (traces of every direction and net, vias
// and pins of the area's net and others, an earlier area of another net),
// and again after edits near the area, both must give the same voids,
// outline for outline and point for point. Refills that reuse the kept
// cuts of the last fill must give the fill of a refill from nothing, and
// voids inside voids found through grids the voids dropped pair by pair.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/board/layers.h"
#include "core/copper/area_void.h"
#include "core/copper/poly_memo.h"
#include "core/copper/trace_draw.h"
#include "libs/graph/outline_growth.h"
#include "libs/graph/poly_clip.h"
#include "tests/core/copper/area_fixture.h"

using namespace area_fx;

namespace {

class AreaVoidSweeps : public AreaLayersTest {
 protected:
  // The sweeps taken from wider ones are compared with their own searches
  // all along.
  void SetUp() override {
    AreaLayersTest::SetUp();
    void_derived_sweeps(2);
    differed_ = void_derived_sweeps_differed();
  }
  void TearDown() override {
    EXPECT_EQ(void_derived_sweeps_differed(), differed_) << "sweeps taken from wider ones that differ";
    void_derived_sweeps(1);
    void_idle_changes(1);
    void_kept_sweeps(1);
    poly_memo_keep(1);
    poly_memo_forget();
    for (TrcHandle* h : areas_) trc_handle_free(h);
    AreaLayersTest::TearDown();
  }
  // The voids of area a, every point of every outline in list order.
  // With lent: the voids as area_void_calc_kept gives them (kept clusters'
  // voids lent, not made, each with a place for its name in the cuts),
  // which must have their boxes; the list holds the made ones in order.
  std::vector<std::vector<std::pair<int32_t, int32_t>>> voids_of(TrcHandle* a, int kept, bool lent = false) {
    void_kept_sweeps(kept);
    TrcPolyRec* r = area_rec(a);
    std::vector<const GeoPoly*> all;
    std::vector<MemoName*> names;
    PolyListNode* v = lent ? area_void_calc_kept(r->outline, r->net, r->code, r->clearance, a->layer, r->thermal,
                                                 &all, &names)
                           : area_void_calc(r->outline, r->net, r->code, r->clearance, a->layer, r->thermal);
    EXPECT_EQ(marks_left(), 0);
    if (!lent)
      for (const PolyListNode* n = v; n; n = n->next) all.push_back(n->poly);
    EXPECT_EQ(names.size(), lent ? all.size() : 0);
    std::vector<std::vector<std::pair<int32_t, int32_t>>> out;
    const PolyListNode* made = v;
    for (size_t i = 0; i < all.size(); ++i) {
      out.emplace_back();
      int32_t x1 = INT32_MAX, y1 = INT32_MAX, x2 = INT32_MIN, y2 = INT32_MIN;
      for (const PntNode* p = all[i]->pts; p; p = p->next) {
        out.back().push_back({p->x, p->y});
        x1 = std::min(x1, p->x), y1 = std::min(y1, p->y), x2 = std::max(x2, p->x), y2 = std::max(y2, p->y);
      }
      const GeoBox* b = all[i]->box;
      EXPECT_TRUE(b && b->x1 == x1 && b->y1 == y1 && b->x2 == x2 && b->y2 == y2) << "void " << i;
      if (made && made->poly == all[i]) {
        made = made->next;
      } else {
        EXPECT_TRUE(names[i] != nullptr) << "void " << i;  // a lent one
      }
    }
    EXPECT_EQ(made, nullptr) << "the made voids in list order";
    poly_list_free(&v);
    return out;
  }
  void expect_same(TrcHandle* a, const std::string& what) {
    const auto kept = voids_of(a, 1), again = voids_of(a, 0);
    EXPECT_FALSE(again.empty()) << what;
    EXPECT_TRUE(kept == again) << what << ": " << kept.size() << " voids kept, " << again.size() << " swept";
  }
  static std::vector<std::vector<std::pair<int32_t, int32_t>>> outlines(const PolyListNode* l) {
    std::vector<std::vector<std::pair<int32_t, int32_t>>> out;
    for (const PolyListNode* n = l; n; n = n->next) {
      out.emplace_back();
      for (const PntNode* p = n->poly->pts; p; p = p->next) out.back().push_back({p->x, p->y});
    }
    return out;
  }
  // Refills every area from nothing (the reference), then again with what
  // was kept (as the editor refills); the fills must be the same.
  // A voiding keeping what it can (lent, or into a list) after an edit:
  // clusters kept, and the voids and fills of one from nothing.
  // The clusters kept.
  int32_t expect_kept_as_anew(TrcHandle* a, bool lent, const std::string& what) {
    const auto with_kept = voids_of(a, 1, lent);
    int32_t kept = 0, remade = 0;
    void_cluster_counts(&kept, &remade);
    EXPECT_GT(kept, 10) << what;
    EXPECT_TRUE(with_kept == voids_of(a, 0)) << what << (lent ? ", lent" : "");
    expect_same_fills(what);
    return kept;
  }

  void expect_same_fills(const std::string& what) {
    std::vector<std::vector<std::vector<std::pair<int32_t, int32_t>>>> full;
    void_kept_sweeps(0);
    poly_memo_keep(0);
    for (TrcHandle* a : areas_) {
      area_update(a);
      full.push_back(outlines(area_rec(a)->fill));
    }
    void_kept_sweeps(1);
    poly_memo_keep(1);
    for (size_t i = 0; i < areas_.size(); ++i) {
      area_update(areas_[i]);
      const auto kept = outlines(area_rec(areas_[i])->fill);
      EXPECT_FALSE(kept.empty()) << what;
      EXPECT_TRUE(kept == full[i]) << what << ", area " << i << ": " << kept.size() << " pieces kept, "
                                   << full[i].size() << " anew";
    }
  }
  int32_t pick(int32_t n) { return (int32_t)(rng_() % (uint32_t)n); }
  // A trace of 0.3 to 3 mm from (x, y): level, upright, diagonal or any way.
  void trace_at(int32_t x, int32_t y, uint32_t net) {
    const int32_t len = 300000 + pick(2700000), kind = pick(4);
    const int32_t dx = kind == 1 ? 0 : kind == 3 ? pick(2 * len) - len : len;
    const int32_t dy = kind == 0 ? 0 : kind == 2 ? len : kind == 3 ? pick(2 * len) - len : len;
    trc_insert(x, y, x + dx, y + dy, 1, net, TRACE, 0);
  }
  void clear_board() {
    for (TrcHandle* h : areas_) trc_handle_free(h);
    areas_.clear();
    trc_clear_all();
    pad_tree_clear();
  }
  TrcHandle* board(uint32_t seed) {
    rng_.seed(seed);
    areas_.push_back(add_area(12 * MM, 12 * MM, 18 * MM, 18 * MM, 1, 5));  // earlier, another net
    TrcHandle* a = add_area(0, 0, 20 * MM, 20 * MM, 1, 1);
    areas_.push_back(a);
    for (int k = 0; k < 160; ++k) trace_at(pick(22 * MM) - MM, pick(22 * MM) - MM, 1 + pick(6));
    for (int k = 0; k < 40; ++k)
      pad_insert(pick(20 * MM), pick(20 * MM), nullptr, 1 + pick(3), VIA, 0, 0, 0, 0xFFFFFFFFu, PAD_PIN_VIA);
    for (int k = 0; k < 30; ++k)
      pad_insert(pick(20 * MM), pick(20 * MM), some_comp(), 1 + pick(3), k % 2 ? PIN : SMD, 0, 0, 0, 1,
                 k % 2 ? PAD_PIN_VIA : 0);
    return a;
  }
  std::mt19937 rng_;
  std::vector<TrcHandle*> areas_;
  int64_t differed_ = 0;
};

TEST_F(AreaVoidSweeps, KeptSweepsGiveTheVoidsOfFullSweepsBeforeAndAfterEdits) {
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    const std::string what = "board " + std::to_string(seed);
    TrcHandle* a = board(seed);
    expect_same(a, what);
    // A trace added across the area, a via of another net and a pin of the
    // area's net near it, then the trace moved.
    TrcHandle* t = trc_insert(3 * MM, 7 * MM, 9 * MM, 7 * MM + 1500000, 1, 2, TRACE, 0);
    ASSERT_NE(t, nullptr);
    TrcHandle* kept = trc_handle_copy(trc_handle_alloc(), t);
    expect_same(a, what + ", trace added");
    pad_insert(6 * MM, 7 * MM + 900000, nullptr, 3, VIA, 0, 0, 0, 0xFFFFFFFFu, PAD_PIN_VIA);
    pad_insert(4 * MM, 6 * MM, some_comp(), 1, PIN, 0, 0, 0, 1, PAD_PIN_VIA);
    expect_same(a, what + ", via and pin added");
    ASSERT_EQ(trc_unlink(kept), 1);
    trc_elem_free(kept);
    ASSERT_NE(trc_insert(3 * MM, 8 * MM, 9 * MM, 8 * MM + 1500000, 1, 2, TRACE, 0), nullptr);
    expect_same(a, what + ", trace moved");
    clear_board();
  }
}

// A log found unusable part way (after the first, the sixth or the
// twelfth cluster kept): the clusters kept before stay in the voids,
// made as polygons when they were lent, and the next voiding makes all.
TEST_F(AreaVoidSweeps, ALogFoundUnusablePartWayGivesTheVoidsOfAVoidingFromNothing) {
  for (int32_t after : {1, 6, 12}) {
    const std::string what = "unusable after " + std::to_string(after);
    TrcHandle* a = board(8);
    for (bool lent : {true, false}) {
      expect_same_fills(what);
      ASSERT_NE(trc_insert(3 * MM + after, 7 * MM, 9 * MM, 7 * MM + 1500000, 1, 2, TRACE, 0), nullptr);
      (void)voids_of(a, 1);  // the log of this board
      pad_insert(6 * MM, 7 * MM + 900000 + after, nullptr, 3, VIA, 0, 0, 0, 0xFFFFFFFFu, PAD_PIN_VIA);
      void_log_fail_after(after);
      const auto failed = voids_of(a, 1, lent);
      int32_t kept = 0, made = 0;
      void_cluster_counts(&kept, &made);
      void_log_fail_after(0);
      EXPECT_TRUE(failed == voids_of(a, 0)) << what << (lent ? ", lent" : "");
      EXPECT_EQ(kept, after) << what;  // none after it
      // The log went: nothing is kept next time.
      EXPECT_TRUE(voids_of(a, 1, lent) == voids_of(a, 0)) << what << ", next";
      void_cluster_counts(&kept, &made);
      EXPECT_EQ(kept, 0) << what << ", next";
      expect_same_fills(what + ", next");
    }
    clear_board();
  }
}

TEST_F(AreaVoidSweeps, RefillsWithKeptCutsGiveTheFillsOfRefillsFromNothing) {
  for (uint32_t seed : {5u, 6u, 7u}) {
    const std::string what = "board " + std::to_string(seed);
    board(seed);
    // Traces right across cut the fill into pieces, so that voids meet
    // several pieces at once.
    for (int32_t k = 1; k <= 3; ++k) trc_insert(-MM, k * 5 * MM + 200000, 21 * MM, k * 5 * MM, 1, 4, TRACE, 0);
    trc_insert(10 * MM, -MM, 10 * MM + 300000, 21 * MM, 1, 5, TRACE, 0);
    expect_same_fills(what);
    // Traces added inside the area, across its border and along it; a via
    // of another net and a pin of the area's net; a via moved; a trace
    // moved and one deleted.
    TrcHandle* t = trc_insert(3 * MM, 7 * MM, 9 * MM, 7 * MM + 1500000, 1, 2, TRACE, 0);
    ASSERT_NE(t, nullptr);
    TrcHandle* inside = trc_handle_copy(trc_handle_alloc(), t);
    expect_same_fills(what + ", trace added");
    t = trc_insert(-MM, 15 * MM, 2 * MM, 15 * MM, 1, 3, TRACE, 0);
    ASSERT_NE(t, nullptr);
    TrcHandle* border = trc_handle_copy(trc_handle_alloc(), t);
    ASSERT_NE(trc_insert(5 * MM, 20 * MM, 11 * MM, 20 * MM, 1, 4, TRACE, 0), nullptr);
    expect_same_fills(what + ", traces across and along the border");
    PadHandle* via = pad_insert(6 * MM, 7 * MM + 900000, nullptr, 3, VIA, 0, 0, 0, 0xFFFFFFFFu, PAD_PIN_VIA);
    ASSERT_NE(via, nullptr);
    PadHandle* kept_via = pad_handle_copy(pad_handle_alloc(), via);
    pad_insert(4 * MM, 6 * MM, some_comp(), 1, PIN, 0, 0, 0, 1, PAD_PIN_VIA);
    expect_same_fills(what + ", via and pin added");
    pad_move(kept_via, 15 * MM + 300000, 4 * MM);
    pad_handle_free(kept_via);
    expect_same_fills(what + ", via moved");
    ASSERT_EQ(trc_unlink(inside), 1);
    trc_elem_free(inside);
    ASSERT_NE(trc_insert(3 * MM, 8 * MM, 9 * MM, 8 * MM + 1500000, 1, 2, TRACE, 0), nullptr);
    expect_same_fills(what + ", trace moved");
    ASSERT_EQ(trc_unlink(border), 1);
    trc_elem_free(border);
    expect_same_fills(what + ", trace across the border deleted");
    // A pin deleted, a via and a trace given the area's net, clearances
    // changed and back, an outline element across the area.
    PadHandle* pin = pad_insert(12 * MM, 3 * MM, some_comp(), 2, PIN, 0, 0, 0, 1, PAD_PIN_VIA);
    ASSERT_NE(pin, nullptr);
    PadHandle* kept_pin = pad_handle_copy(pad_handle_alloc(), pin);
    via = pad_insert(8 * MM, 12 * MM, nullptr, 3, VIA, 0, 0, 0, 0xFFFFFFFFu, PAD_PIN_VIA);
    ASSERT_NE(via, nullptr);
    kept_via = pad_handle_copy(pad_handle_alloc(), via);
    expect_same_fills(what + ", pin and via added");
    ASSERT_EQ(pad_unlink(kept_pin), 1);
    pad_handle_free(kept_pin);
    expect_same_fills(what + ", pin deleted");
    pad_set_net(kept_via, 1, kept_via->rec->layers);
    pad_handle_free(kept_via);
    expect_same_fills(what + ", via given the area's net");
    t = trc_insert(13 * MM, 9 * MM, 17 * MM, 9 * MM, 1, 2, TRACE, 0);
    ASSERT_NE(t, nullptr);
    TrcHandle* other = trc_handle_copy(trc_handle_alloc(), t);
    expect_same_fills(what + ", trace of another net added");
    ASSERT_EQ(trc_unlink(other), 1);
    trc_elem_free(other);
    ASSERT_NE(trc_insert(13 * MM, 9 * MM, 17 * MM, 9 * MM, 1, 1, TRACE, 0), nullptr);
    expect_same_fills(what + ", trace given the area's net");
    for (int32_t c : {230000, 200000}) {
      tec_set_trace_clearance(TRACE, c);
      expect_same_fills(what + ", trace clearance " + std::to_string(c));
    }
    tec_trace_table()->outline_clearance = 300000;
    ASSERT_NE(trc_insert(4 * MM, 17 * MM, 16 * MM, 17 * MM, TRC_LAYER_OUTLINE, 0xFFFE, 33, 0), nullptr);
    expect_same_fills(what + ", outline element added");
    tec_trace_table()->outline_clearance = 0;
    trc_layer_clear(TRC_LAYER_OUTLINE);
    clear_board();
  }
}

// The first pass takes a kept cluster's seed as near without testing it
// again only while the seed is as it was: on a triangular area (half its
// box outside it) vias that began clusters are moved in place, out of the
// area (far: no void), along it and back in, and a pin is given the area's
// net directly on its record; after every edit the voids and fills must be
// those of a voiding from nothing, with clusters kept.
TEST_F(AreaVoidSweeps, KeptSeedsChangedInPlaceAreTestedAgain) {
  PntNode* pts = nullptr;
  for (auto [x, y] : {std::pair{0, 0}, {20 * MM, 0}, {0, 20 * MM}}) pnt_list_append(&pts, x, y);
  GeoPoly* outline = poly_new_from_list(pts);
  pnt_list_free(&pts);
  TrcHandle* made = trc_area_add(outline, nullptr, 1, 1, PEN, 0, 0, 0, 250000, 1);
  ASSERT_NE(made, nullptr);
  TrcHandle* a = trc_handle_copy(trc_handle_alloc(), made);
  areas_.push_back(a);
  std::vector<PadHandle*> vias;
  for (int32_t x = 1; x < 20; x += 2)
    for (int32_t y = 1; y < 20; y += 2)
      if (PadHandle* p = pad_insert(x * MM, y * MM, nullptr, 3, VIA, 0, 0, 0, 0xFFFFFFFFu, PAD_PIN_VIA))
        vias.push_back(pad_handle_copy(pad_handle_alloc(), p));
  PadHandle* pin = pad_insert(6 * MM, 4 * MM + 500000, some_comp(), 2, PIN, 0, 0, 0, 1, PAD_PIN_VIA);
  ASSERT_NE(pin, nullptr);
  pin = pad_handle_copy(pad_handle_alloc(), pin);
  for (int32_t k = 0; k < 6; ++k) trc_insert(2 * MM, (2 + 3 * k) * MM, 5 * MM, (2 + 3 * k) * MM, 1, 4, TRACE, 0);
  expect_same(a, "triangle");
  struct Edit {
    const char* what;
    size_t via;      // of vias (none: the pin)
    int32_t x, y;    // where it goes
  };
  const Edit edits[] = {
      {"via inside moved out, far", 0, 17 * MM, 17 * MM},
      {"via inside moved along the edge", 12, 10 * MM + 300000, 10 * MM - 900000},
      {"via moved out, far, then another", 1, 15 * MM, 18 * MM},
      {"via outside moved in", 99, 7 * MM, 2 * MM},
      {"via moved back", 0, 1 * MM, 1 * MM},
      {"pin given the area's net", SIZE_MAX, 0, 0},
  };
  int32_t step = 0;
  for (const Edit& e : edits) {
    if (e.via == SIZE_MAX)
      pin->rec->net = 1;
    else
      pad_move(vias[std::min(e.via, vias.size() - 1)], e.x, e.y);
    expect_kept_as_anew(a, step++ % 2 == 0, e.what);
  }
  for (PadHandle* p : vias) pad_handle_free(p);
  pad_handle_free(pin);
}

// A pad changed in place (the same record) in what only the last field of
// its print holds: turned, taken off the area's layer, turned back. The
// clusters it began or joined must be made again.
TEST_F(AreaVoidSweeps, PadsTurnedOrTakenOffTheLayerInPlaceAreChanges) {
  TrcHandle* a = add_area(0, 0, 16 * MM, 16 * MM, 1, 1);
  ASSERT_NE(a, nullptr);
  areas_.push_back(a);
  std::vector<PadHandle*> pads;
  for (int32_t x = 1; x < 16; x += 2)
    for (int32_t y = 1; y < 16; y += 3)
      if (PadHandle* p = pad_insert(x * MM, y * MM, some_comp(), 2, SMD, 0, 0, 0, 1, 0))
        pads.push_back(pad_handle_copy(pad_handle_alloc(), p));
  ASSERT_GT(pads.size(), 20u);
  for (int32_t k = 0; k < 5; ++k) trc_insert(2 * MM, (2 + 3 * k) * MM, 4 * MM, (3 + 3 * k) * MM, 1, 4, TRACE, 0);
  expect_same(a, "smd pads");
  struct Edit {
    const char* what;
    size_t pad;
    int16_t rotation;
    uint32_t layers;
  };
  const Edit edits[] = {
      {"turned a quarter", 3, 5760, 1},
      {"turned an eighth", 17, 2880, 1},
      {"taken off the layer", 9, 0, 2},
      {"turned back", 3, 0, 1},
      {"put on the layer again", 9, 0, 1},
  };
  int32_t step = 0;
  for (const Edit& e : edits) {
    PadRec* r = pads[e.pad]->rec;
    r->rotation = e.rotation;
    r->layers = e.layers;
    expect_kept_as_anew(a, step++ % 2 == 0, e.what);
  }
  for (PadHandle* p : pads) pad_handle_free(p);
}

// Changes that a kept cluster's searches reach but that have no part in
// it leave it kept: a cluster made of a trace and a trace it joins, which a
// later trace joins (its void meets the joined one's only), is moved from
// and given up; a via joined by a trace and left again by its move comes
// late into its neighbours' searches (apart from their voids); traces of
// the area's net cross them; a joined trace is deleted; traces come into
// the searches of others apart from their voids; a trace joins the far end
// of one that joined a large cluster (made of an earlier round area). After every edit
// the voids and fills must be those of a voiding from nothing, both with
// such changes passed over and with every change reached making its
// clusters again (the reference), and passing them over must keep more.
TEST_F(AreaVoidSweeps, ChangesWithNoPartInAKeptClusterLeaveItKept) {
  struct Edit {
    const char* what;
    int slot;                    // the trace it puts (or takes away: x1 == x2 == y1 == y2 == 0)
    int32_t x1, y1, x2, y2;      // in mm / 10
    uint32_t net;
  };
  const Edit edits[] = {
      {"a trace joining the far end of a joined trace", 0, 238, 210, 270, 210, 5},
      {"that trace moved apart from it", 0, 238, 200, 270, 200, 5},
      {"a trace joining a via", 1, 40, 55, 60, 55, 7},
      {"that trace moved off the via", 1, 40, 66, 60, 66, 7},
      {"a trace of the area's net across the vias", 2, 10, 90, 140, 90, 1},
      {"the joined trace deleted", 3, 0, 0, 0, 0, 0},
      {"a trace across the vias' searches, apart from their voids", 4, 65, 125, 85, 125, 6},
      {"a trace of the area's net through the level traces' searches", 5, 160, 27, 270, 27, 1},
      {"an upright trace in the level traces' searches, apart from their voids", 6, 175, 29, 175, 40, 9},
      {"the first trace back, joining again", 0, 238, 210, 270, 210, 5},
      {"a trace joining the far end of one joined after a large void", 7, 225, 53, 250, 53, 10},
  };
  int32_t kept_total[2] = {0, 0};
  for (int idle : {0, 1}) {
    void_idle_changes(idle);
    // An earlier area of another net, round, of 600 points: its void makes
    // the cluster that unites it large (newcomers are joined at its end).
    PntNode* pts = nullptr;
    for (int32_t k = 0; k < 600; ++k) {
      const double t = 2 * 3.14159265358979 * k / 600;
      pnt_list_append(&pts, 22 * MM + (int32_t)(3 * MM * std::cos(t)), 12 * MM + (int32_t)(3 * MM * std::sin(t)));
    }
    GeoPoly* round = poly_new_from_list(pts);
    pnt_list_free(&pts);
    TrcHandle* earlier = trc_area_add(round, nullptr, 1, 5, PEN, 0, 0, 0, 250000, 1);
    ASSERT_NE(earlier, nullptr);
    areas_.push_back(trc_handle_copy(trc_handle_alloc(), earlier));
    TrcHandle* a = add_area(0, 0, 30 * MM, 30 * MM, 1, 1);
    ASSERT_NE(a, nullptr);
    areas_.push_back(a);
    for (int32_t i = 0; i < 5; ++i)
      for (int32_t j = 0; j < 5; ++j)
        pad_insert((2 + 3 * i) * MM, (2 + 3 * j) * MM, nullptr, 3, VIA, 0, 0, 0, 0xFFFFFFFFu, PAD_PIN_VIA);
    TrcHandle* slots[8] = {};
    auto put = [&](int slot, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t net) {
      if (slots[slot]) {
        ASSERT_EQ(trc_unlink(slots[slot]), 1);
        trc_elem_free(slots[slot]);
        slots[slot] = nullptr;
      }
      if (x1 == x2 && y1 == y2) return;
      TrcHandle* t = trc_insert(x1 * MM / 10, y1 * MM / 10, x2 * MM / 10, y2 * MM / 10, 1, net, TRACE, 0);
      ASSERT_NE(t, nullptr);
      slots[slot] = trc_handle_copy(trc_handle_alloc(), t);
    };
    // A cluster begun by a level trace that joins an upright one.
    put(3, 233, 260, 233, 210, 4);
    ASSERT_NE(trc_insert(200 * MM / 10, 260 * MM / 10, 230 * MM / 10, 260 * MM / 10, 1, 4, TRACE, 0), nullptr);
    // A level trace above it that it joins first, an upright one below it
    // that joins it while the cluster is large.
    ASSERT_NE(trc_insert(21 * MM, 15500000, 23 * MM, 15500000, 1, 11, TRACE, 0), nullptr);
    ASSERT_NE(trc_insert(22 * MM, 8500000, 22 * MM, 6 * MM, 1, 12, TRACE, 0), nullptr);
    for (int32_t k = 0; k < 6; ++k)  // clusters of their own, their voids 0.2 mm apart
      trc_insert((16 + 2 * k) * MM, 2 * MM, (17 + 2 * k) * MM, 2 * MM, 1, 8, TRACE, 0);
    expect_same(a, "board");
    int32_t step = 0;
    for (const Edit& e : edits) {
      put(e.slot, e.x1, e.y1, e.x2, e.y2, e.net);
      kept_total[idle] += expect_kept_as_anew(a, step++ % 2 == 0, std::string(e.what) + (idle ? "" : ", reference"));
    }
    for (TrcHandle* t : slots)
      if (t) trc_handle_free(t);
    clear_board();
  }
  EXPECT_GT(kept_total[1], kept_total[0]);
}

// Random edits all over a larger board, one after another: traces added,
// deleted, moved and given another net; vias and pins added, moved, deleted
// and given another net; a trace code's clearance and the area's own
// clearance changed and changed back; on the second board, with a board
// outline cut-out inside the area, an outline element added. After every
// edit the voiding that takes the clusters kept from the area's last
// voiding must give the voids of a voiding from nothing, the refills that
// take the kept clusters and cuts the fills of refills from nothing, and
// most clusters must have been kept.
TEST_F(AreaVoidSweeps, KeptClustersGiveTheVoidsOfAVoidingFromNothingAfterEveryEdit) {
  struct Board {
    uint32_t seed;
    int traces, pads, edits;
    bool cut_out;  // a board-outline cut-out inside the area
  };
  // The dense board chains most objects into a few large clusters.
  const Board boards[] = {{21, 260, 110, 27, false}, {22, 260, 110, 27, true}, {45, 520, 260, 9, false}};
  for (const Board& b : boards) {
    const uint32_t seed = b.seed;
    rng_.seed(seed);
    areas_.push_back(add_area(24 * MM, 24 * MM, 30 * MM, 30 * MM, 1, 5));  // earlier, another net
    TrcHandle* a = add_area(0, 0, 32 * MM, 32 * MM, 1, 1);
    areas_.push_back(a);
    std::vector<TrcHandle*> traces;
    std::vector<PadHandle*> pads;
    auto add_trace = [&](int32_t x, int32_t y, uint32_t net) {
      const int32_t len = 300000 + pick(2700000), kind = pick(4);
      const int32_t dx = kind == 1 ? 0 : kind == 3 ? pick(2 * len) - len : len;
      const int32_t dy = kind == 0 ? 0 : kind == 2 ? len : kind == 3 ? pick(2 * len) - len : len;
      if (TrcHandle* t = trc_insert(x, y, x + dx, y + dy, 1, net, TRACE, 0))
        traces.push_back(trc_handle_copy(trc_handle_alloc(), t));
    };
    auto add_pad = [&](int32_t x, int32_t y, uint32_t net) {
      const int kind = pick(4);
      PadHandle* p = kind == 0 ? pad_insert(x, y, nullptr, net, VIA, 0, 0, 0, 0xFFFFFFFFu, PAD_PIN_VIA)
                               : pad_insert(x, y, some_comp(), net, kind == 1 ? PIN : SMD,
                                            kind == 3 ? 2880 : 0, 0, 0, 1, kind == 1 ? PAD_PIN_VIA : 0);
      if (p) pads.push_back(pad_handle_copy(pad_handle_alloc(), p));
    };
    for (int k = 0; k < b.traces; ++k) add_trace(pick(34 * MM) - MM, pick(34 * MM) - MM, 1 + pick(6));
    for (int k = 0; k < b.pads; ++k) add_pad(pick(32 * MM), pick(32 * MM), 1 + pick(3));
    const bool cut_out = b.cut_out;
    auto outline_edge = [](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
      ASSERT_NE(trc_insert(x1, y1, x2, y2, TRC_LAYER_OUTLINE, 0xFFFE, 33, 0), nullptr);
    };
    if (cut_out) {
      tec_trace_table()->outline_clearance = 300000;
      outline_edge(10 * MM, 10 * MM, 16 * MM, 10 * MM);
      outline_edge(16 * MM, 10 * MM, 16 * MM, 16 * MM);
      outline_edge(10 * MM, 16 * MM, 16 * MM, 16 * MM);
      outline_edge(10 * MM, 10 * MM, 10 * MM, 16 * MM);
    }
    int32_t kept = 0, made = 0, total_kept = 0, total_made = 0;
    expect_same(a, "board " + std::to_string(seed));
    for (int step = 0; step < b.edits; ++step) {
      const int op = step % 9;
      const std::string what = "board " + std::to_string(seed) + ", step " + std::to_string(step) + ", edit " +
                               std::to_string(op);
      const int32_t x = pick(32 * MM), y = pick(32 * MM);
      if (op == 0 || traces.empty()) {
        add_trace(x, y, 2 + pick(5));
      } else if (op == 1 || op == 2 || op == 3) {
        // Deleted, moved by up to 1 mm, or put on another net.
        const size_t i = (size_t)pick((int32_t)traces.size());
        TrcHandle* t = traces[i];
        int32_t x1, y1, x2, y2;
        trc_get_ends(t, &x1, &y1, &x2, &y2);
        const uint32_t net = op == 3 ? (t->rec->net == 1 ? 2 : 1) : t->rec->net;
        ASSERT_EQ(trc_unlink(t), 1) << what;
        trc_elem_free(t);
        traces.erase(traces.begin() + (ptrdiff_t)i);
        const int32_t dx = op == 2 ? pick(2 * MM) - MM : 0, dy = op == 2 ? pick(2 * MM) - MM : 0;
        if (op != 1)
          if (TrcHandle* n = trc_insert(x1 + dx, y1 + dy, x2 + dx, y2 + dy, 1, net, TRACE, 0))
            traces.push_back(trc_handle_copy(trc_handle_alloc(), n));
      } else if (op == 4 || pads.empty()) {
        add_pad(x, y, 1 + pick(3));
      } else if (op == 5) {
        PadHandle* p = pads[(size_t)pick((int32_t)pads.size())];
        pad_move(p, p->x + pick(2 * MM) - MM, p->y + pick(2 * MM) - MM);
      } else if (op == 6) {
        const size_t i = (size_t)pick((int32_t)pads.size());
        ASSERT_EQ(pad_unlink(pads[i]), 1) << what;
        pad_handle_free(pads[i]);
        pads.erase(pads.begin() + (ptrdiff_t)i);
      } else if (op == 7) {
        PadHandle* p = pads[(size_t)pick((int32_t)pads.size())];
        // The stand-in component has no pin table: pins get the net as is.
        const uint32_t net = p->rec->net == 1 ? 3 : 1;
        if (p->rec->comp)
          p->rec->net = net;
        else
          pad_set_net(p, net, p->rec->layers);
      } else if (cut_out && step == 17) {
        outline_edge(20 * MM, 4 * MM, 22 * MM, 4 * MM);  // every cluster made again
      } else {
        // Clearances: every cluster is made again, then kept again.
        tec_set_trace_clearance(TRACE, step % 2 ? 230000 : 200000);
        area_rec(a)->clearance = step % 2 ? 250000 : 300000;
      }
      // Lent (as refills take them) after one edit, made after the next.
      const bool lent = step % 2 == 0;
      const auto with_kept = voids_of(a, 1, lent);
      void_cluster_counts(&kept, &made);
      const auto anew = voids_of(a, 0);
      EXPECT_TRUE(with_kept == anew) << what << ": " << with_kept.size() << " voids, " << anew.size() << " anew"
                                     << (lent ? ", lent" : "");
      total_kept += kept;
      total_made += made;
      expect_same_fills(what);
    }
    tec_trace_table()->outline_clearance = 0;
    if (cut_out) trc_layer_clear(TRC_LAYER_OUTLINE);  // the clearing below leaves layer 33
    EXPECT_GT(total_kept, 4 * total_made) << "board " << seed;
    for (TrcHandle* t : traces) trc_handle_free(t);
    for (PadHandle* p : pads) pad_handle_free(p);
    clear_board();
  }
}

}  // namespace

namespace {

// Voids lying inside others are dropped as pair by pair: random circles and
// boxes, many nested, some twice, on lists long enough for the grids.
TEST(VoidListDropContained, DropsTheVoidsThatPairByPairDrops) {
  std::mt19937 rng(11);
  auto pick = [&](int32_t n) { return (int32_t)(rng() % (uint32_t)n); };
  for (int round = 0; round < 40; ++round) {
    PolyListNode *grid = nullptr, *pairs = nullptr;
    const int32_t n = 16 + pick(120);
    for (int32_t k = 0; k < n; ++k) {
      const int32_t x = pick(10 * MM), y = pick(10 * MM), r = 50000 + pick(k % 5 == 0 ? 3 * MM : 400000);
      GeoPoly* p = k % 3 == 0 ? square(x - r, y - r, x + r, y + r) : circle_to_poly(x, y, r);
      poly_list_append(&grid, p);
      poly_list_append(&pairs, poly_copy(p));
      if (k % 17 == 0) {  // the same void twice
        poly_list_append(&grid, poly_copy(p));
        poly_list_append(&pairs, poly_copy(p));
      }
    }
    void_list_drop_contained(&grid);
    poly_list_drop_contained(&pairs);
    std::vector<std::vector<std::pair<int32_t, int32_t>>> a, b;
    for (const PolyListNode* l : {grid, pairs}) {
      auto& out = l == grid ? a : b;
      for (const PolyListNode* q = l; q; q = q->next) {
        out.emplace_back();
        for (const PntNode* p = q->poly->pts; p; p = p->next) out.back().push_back({p->x, p->y});
      }
    }
    EXPECT_LT(a.size(), (size_t)n) << "round " << round;
    EXPECT_TRUE(a == b) << "round " << round << ": " << a.size() << " kept, " << b.size() << " pair by pair";
    poly_list_free(&grid);
    poly_list_free(&pairs);
  }
}

}  // namespace

namespace {

// Voids kept from list to list (tagged) are dropped as pair by pair drops
// them, while the lists change a few voids at a time: some go, new ones
// come in anywhere (many inside others or holding them), so that the
// dropping takes the last one's pairs and seeks only the new voids' pairs;
// every few rounds many new ones (every pair sought), a void twice in a list
// (no tags trusted) and a memo of another list.
TEST(VoidDropContainedKept, DropsTheVoidsThatPairByPairDropsAsTheListsChange) {
  std::mt19937 rng(23);
  auto pick = [&](int32_t n) { return (int32_t)(rng() % (uint32_t)n); };
  struct Void {
    GeoPoly* poly;
    DropTag tag;
  };
  std::vector<std::unique_ptr<Void>> voids;  // the list, in order
  auto made = [&](int32_t k) {
    auto v = std::make_unique<Void>();
    // Near a void of the list, often: inside it or holding it.
    int32_t x = pick(10 * MM), y = pick(10 * MM);
    if (!voids.empty() && k % 2 == 0) {
      const GeoBox* b = voids[(size_t)pick((int32_t)voids.size())]->poly->box;
      x = (b->x1 + b->x2) / 2 + pick(200000) - 100000, y = (b->y1 + b->y2) / 2 + pick(200000) - 100000;
    }
    const int32_t r = 50000 + pick(k % 5 == 0 ? 3 * MM : 400000);
    v->poly = k % 3 == 0 ? square(x - r, y - r, x + r, y + r) : circle_to_poly(x, y, r);
    return v;
  };
  for (int32_t k = 0; k < 160; ++k) voids.push_back(made(k));
  DropMemo memo, other;
  int32_t dropped = 0;
  for (int round = 0; round < 40; ++round) {
    const std::string what = "round " + std::to_string(round);
    if (round > 0) {
      // A few go, a few come (many at every tenth round).
      for (int32_t k = 1 + pick(10); k > 0; --k) {
        const size_t i = (size_t)pick((int32_t)voids.size());
        poly_free(voids[i]->poly);
        voids.erase(voids.begin() + (ptrdiff_t)i);
      }
      for (int32_t k = round % 10 == 0 ? 40 : 1 + pick(10); k > 0; --k)
        voids.insert(voids.begin() + pick((int32_t)voids.size() + 1), made(pick(15)));
    }
    std::vector<const GeoPoly*> polys;
    std::vector<DropTag*> tags;
    PolyListNode* pairs = nullptr;
    for (const auto& v : voids) {
      polys.push_back(v->poly);
      tags.push_back(&v->tag);
      poly_list_append(&pairs, poly_copy(v->poly));
    }
    if (round % 15 == 7) {  // one void twice
      polys.push_back(voids[0]->poly);
      tags.push_back(&voids[0]->tag);
      poly_list_append(&pairs, poly_copy(voids[0]->poly));
    }
    std::vector<bool> alive;
    void_drop_contained_kept(polys, tags, round % 20 == 13 ? &other : &memo, &alive);
    poly_list_drop_contained(&pairs);
    std::vector<std::vector<std::pair<int32_t, int32_t>>> a, b;
    for (size_t i = 0; i < polys.size(); ++i) {
      if (!alive[i]) continue;
      a.emplace_back();
      for (const PntNode* p = polys[i]->pts; p; p = p->next) a.back().push_back({p->x, p->y});
    }
    for (const PolyListNode* q = pairs; q; q = q->next) {
      b.emplace_back();
      for (const PntNode* p = q->poly->pts; p; p = p->next) b.back().push_back({p->x, p->y});
    }
    dropped += (int32_t)(polys.size() - a.size());
    EXPECT_TRUE(a == b) << what << ": " << a.size() << " kept, " << b.size() << " pair by pair";
    poly_list_free(&pairs);
  }
  EXPECT_GT(dropped, 400);  // many voids inside others
  for (auto& v : voids) poly_free(v->poly);
}

}  // namespace
