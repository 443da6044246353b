// The overlay classifies its pieces by one sweep; casting one ray per piece
// is the slow reference. Both must give the same loops, point for point, on
// random outlines: grid rectangles and octagons (shared edges and touching
// corners), stars and any-angle polygons at unit scale (rounded crossings),
// rings that cross themselves or revisit a vertex (where the sweep gives way
// to the rays), several rings per outline, and the prepared ring of a fill.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "libs/graph/poly_clip.h"
#include "libs/graph/poly_overlay.h"
#include "tests/libs/graph/geo_fixture.h"
#include "tests/libs/graph/overlay_cases.h"

namespace {

using OverlaySweep = GeoTest;

using namespace overlay_cases;

Result run(const Outline& a, const Outline& b, int op, int mode) {
  ov_classify_mode(mode);
  Result r = take(ov_run_rings(a.pts.data(), a.sizes.data(), (int32_t)a.sizes.size(), b.pts.data(), b.sizes.data(),
                               (int32_t)b.sizes.size(), op));
  ov_classify_mode(OV_CLASSIFY_AUTO);
  return r;
}

TEST_F(OverlaySweep, SweepAndRaysMakeTheSameLoops) {
  Gen gen{std::mt19937(4242)};
  int differ = 0;
  for (int it = 0; it < 6000; ++it) {
    const int32_t g = it % 3 == 0 ? 1 : it % 3 == 1 ? 7 : 1000, span = 12;
    const bool simple = it % 4 != 0;
    Outline a = gen.outline(g, span, simple), b = gen.outline(g, span, simple);
    for (int op : {OV_UNION, OV_DIFF}) {
      Result swept = run(a, b, op, OV_CLASSIFY_SWEEP), rays = run(a, b, op, OV_CLASSIFY_RAYS);
      if (!same(swept, rays)) {
        ++differ;
        ADD_FAILURE() << "case " << it << " op " << op << ": " << swept.n << " loops swept, " << rays.n
                      << " by rays";
      }
    }
    if (differ > 5) break;
  }
}

// A fill: many voids cut out of one large prepared piece, the lists compared
// outline for outline.
TEST_F(OverlaySweep, FillsAreTheSameBothWays) {
  Gen gen{std::mt19937(77)};
  for (int it = 0; it < 20; ++it) {
    std::vector<GeoPoly*> voids;
    for (int k = 0; k < 60; ++k) {
      std::vector<OvPoint> v = gen.ring(gen.pick(2), it % 2 ? 1 : 40, 40);
      PntNode* head = nullptr;
      for (OvPoint p : v) pnt_list_append(&head, p.x, p.y);
      voids.push_back(poly_new_from_list(head));
      pnt_list_free(&head);
    }
    std::vector<OvPoint> outline = gen.ring(1, it % 2 ? 2 : 80, 1);
    std::vector<std::vector<std::vector<OvPoint>>> fills;
    for (int mode : {OV_CLASSIFY_SWEEP, OV_CLASSIFY_RAYS}) {
      ov_classify_mode(mode);
      PolyListNode* cut = nullptr;
      for (GeoPoly* v : voids) poly_list_push(&cut, poly_copy(v));
      PntNode* head = nullptr;
      for (OvPoint p : outline) pnt_list_append(&head, p.x * 4 + 100, p.y * 4 + 100);
      PolyListNode* pieces = nullptr;
      poly_list_push(&pieces, poly_new_from_list(head));
      pnt_list_free(&head);
      EXPECT_EQ(poly_list_subtract(cut, &pieces, nullptr), 0);
      std::vector<std::vector<OvPoint>> fill;
      for (const PolyListNode* n = pieces; n; n = n->next) {
        fill.emplace_back();
        for (const PntNode* p = n->poly->pts; p; p = p->next) fill.back().push_back({p->x, p->y});
      }
      fills.push_back(fill);
      poly_list_free(&pieces);
      poly_list_free(&cut);
      ov_classify_mode(OV_CLASSIFY_AUTO);
    }
    ASSERT_EQ(fills[0].size(), fills[1].size()) << "case " << it;
    for (size_t i = 0; i < fills[0].size(); ++i) {
      ASSERT_EQ(fills[0][i].size(), fills[1][i].size()) << "case " << it;
      for (size_t k = 0; k < fills[0][i].size(); ++k)
        ASSERT_TRUE(fills[0][i][k].x == fills[1][i][k].x && fills[0][i][k].y == fills[1][i][k].y) << "case " << it;
    }
    for (GeoPoly* v : voids) poly_free(v);
  }
}

}  // namespace
