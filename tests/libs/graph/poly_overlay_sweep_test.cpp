// The overlay classifies its pieces by passing sides from face to face or
// by one sweep; casting one ray per piece is the slow reference. All must
// give the same loops, point for point, on random outlines: grid rectangles
// and octagons (shared edges and touching corners), stars and any-angle
// polygons at unit scale (rounded crossings), rings that cross themselves or
// revisit a vertex (where the faces and the sweep give way to the rays),
// several rings per outline, outlines overlapping in part (passive edges
// beside the snapped ones), skylines, and the prepared ring of a fill.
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

// The default passes sides from face to face wherever the pieces form a
// plane graph.
TEST_F(OverlaySweep, FacesAndRaysMakeTheSameLoops) {
  Gen gen{std::mt19937(2468)};
  int differ = 0;
  auto compare = [&](const Outline& a, const Outline& b, const char* what, int it) {
    for (int op : {OV_UNION, OV_DIFF}) {
      Result faces = run(a, b, op, OV_CLASSIFY_AUTO), rays = run(a, b, op, OV_CLASSIFY_RAYS);
      if (!same(faces, rays)) {
        ++differ;
        ADD_FAILURE() << what << " " << it << " op " << op << ": " << faces.n << " loops by faces, " << rays.n
                      << " by rays";
      }
    }
  };
  for (int it = 0; it < 6000 && differ <= 5; ++it) {
    const int32_t g = it % 3 == 0 ? 1 : it % 3 == 1 ? 7 : 1000, span = 6 + gen.pick(20);
    Outline a = gen.outline(g, span, it % 4 != 0), b = gen.outline(g, span, it % 4 != 0);
    if (it % 5 == 0) {
      const int32_t dx = gen.pick(span) * g, dy = gen.pick(span) * g;
      for (OvPoint& p : b.pts) p = {p.x + dx, p.y + dy};
    }
    compare(a, b, "case", it);
  }
  for (int32_t n : {100, 1600})
    for (int32_t shift : {0, 3, 50})
      for (bool upright : {false, true}) {
        std::vector<OvPoint> a = skyline(n, 3, 0, upright), b = skyline(n, 7, shift, upright);
        Outline oa{a, {(int32_t)a.size()}}, ob{b, {(int32_t)b.size()}};
        compare(oa, ob, "skyline", n + shift);
        compare(ob, oa, "skyline reversed", n + shift);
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
    for (int mode : {OV_CLASSIFY_SWEEP, OV_CLASSIFY_RAYS, OV_CLASSIFY_AUTO}) {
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
    for (size_t m : {0, 2}) {
      ASSERT_EQ(fills[m].size(), fills[1].size()) << "case " << it;
      for (size_t i = 0; i < fills[m].size(); ++i) {
        ASSERT_EQ(fills[m][i].size(), fills[1][i].size()) << "case " << it;
        for (size_t k = 0; k < fills[m][i].size(); ++k)
          ASSERT_TRUE(fills[m][i][k].x == fills[1][i][k].x && fills[m][i][k].y == fills[1][i][k].y) << "case " << it;
      }
    }
    for (GeoPoly* v : voids) poly_free(v);
  }
}

}  // namespace
