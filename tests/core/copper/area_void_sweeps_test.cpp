// The voiding keeps one sweep of the area's window and re-checks only the
// voided objects that are due; running every sweep again is the slow
// reference. On generated boards (traces of every direction and net, vias
// and pins of the area's net and others, an earlier area of another net),
// and again after edits near the area, both must give the same voids,
// outline for outline and point for point.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/board/layers.h"
#include "core/copper/area_void.h"
#include "libs/graph/poly_clip.h"
#include "tests/core/copper/area_fixture.h"

using namespace area_fx;

namespace {

class AreaVoidSweeps : public AreaLayersTest {
 protected:
  void TearDown() override {
    void_kept_sweeps(1);
    for (TrcHandle* h : areas_) trc_handle_free(h);
    AreaLayersTest::TearDown();
  }
  // The voids of area a, every point of every outline in list order.
  std::vector<std::vector<std::pair<int32_t, int32_t>>> voids_of(TrcHandle* a, int kept) {
    void_kept_sweeps(kept);
    TrcPolyRec* r = area_rec(a);
    PolyListNode* v = area_void_calc(r->outline, r->net, r->code, r->clearance, a->layer, r->thermal);
    EXPECT_EQ(marks_left(), 0);
    std::vector<std::vector<std::pair<int32_t, int32_t>>> out;
    for (const PolyListNode* n = v; n; n = n->next) {
      out.emplace_back();
      for (const PntNode* p = n->poly->pts; p; p = p->next) out.back().push_back({p->x, p->y});
    }
    poly_list_free(&v);
    return out;
  }
  void expect_same(TrcHandle* a, const std::string& what) {
    const auto kept = voids_of(a, 1), again = voids_of(a, 0);
    EXPECT_FALSE(again.empty()) << what;
    EXPECT_TRUE(kept == again) << what << ": " << kept.size() << " voids kept, " << again.size() << " swept";
  }
  int32_t pick(int32_t n) { return (int32_t)(rng_() % (uint32_t)n); }
  // A trace of 0.3 to 3 mm from (x, y): level, upright, diagonal or any way.
  void trace_at(int32_t x, int32_t y, uint32_t net) {
    const int32_t len = 300000 + pick(2700000), kind = pick(4);
    const int32_t dx = kind == 1 ? 0 : kind == 3 ? pick(2 * len) - len : len;
    const int32_t dy = kind == 0 ? 0 : kind == 2 ? len : kind == 3 ? pick(2 * len) - len : len;
    trc_insert(x, y, x + dx, y + dy, 1, net, TRACE, 0);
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
    for (TrcHandle* h : areas_) trc_handle_free(h);
    areas_.clear();
    trc_clear_all();
    pad_tree_clear();
  }
}

}  // namespace
