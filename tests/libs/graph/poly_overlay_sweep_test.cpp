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

namespace {

using OverlaySweep = GeoTest;

struct Result {
  int n = 0;
  std::vector<std::vector<OvPoint>> loops;
  std::vector<int> holes;
  int overlap = 0, contact = 0;
};

bool same(const Result& a, const Result& b) {
  if (a.n != b.n || a.holes != b.holes || a.overlap != b.overlap || a.contact != b.contact) return false;
  if (a.loops.size() != b.loops.size()) return false;
  for (size_t i = 0; i < a.loops.size(); ++i) {
    if (a.loops[i].size() != b.loops[i].size()) return false;
    for (size_t k = 0; k < a.loops[i].size(); ++k)
      if (a.loops[i][k].x != b.loops[i][k].x || a.loops[i][k].y != b.loops[i][k].y) return false;
  }
  return true;
}

Result take(int n) {
  Result r;
  r.n = n;
  if (n < 0) return r;
  r.overlap = ov_overlap();
  r.contact = ov_contact();
  for (int32_t i = 0; i < ov_loop_count(); ++i) {
    int32_t m = 0;
    const OvPoint* p = ov_loop_points(i, &m);
    r.loops.emplace_back(p, p + m);
    r.holes.push_back(ov_loop_is_hole(i));
  }
  return r;
}

struct Outline {
  std::vector<OvPoint> pts;
  std::vector<int32_t> sizes;
};

struct Gen {
  std::mt19937 rng;
  int32_t pick(int32_t n) { return (int32_t)(rng() % (uint32_t)n); }
  std::vector<OvPoint> ring(int kind, int32_t g, int32_t span) {
    std::vector<OvPoint> v;
    int32_t cx = pick(span) * g, cy = pick(span) * g;
    if (kind == 0) {  // rectangle or octagon on the grid
      int32_t rx = (1 + pick(8)) * g, ry = (1 + pick(8)) * g, c = pick(2) ? pick(std::min(rx, ry) / g + 1) * g : 0;
      v = {{cx - rx + c, cy - ry}, {cx + rx - c, cy - ry}, {cx + rx, cy - ry + c}, {cx + rx, cy + ry - c},
           {cx + rx - c, cy + ry}, {cx - rx + c, cy + ry}, {cx - rx, cy + ry - c}, {cx - rx, cy - ry + c}};
    } else if (kind == 1) {  // star, simple
      int32_t n = 3 + pick(10);
      for (int k = 0; k < n; ++k) {
        double a = (k + 0.8 * pick(1000) / 1000.0) / n * 6.283185307;
        double r = g * (1 + pick(8));
        v.push_back({cx + (int32_t)(r * std::cos(a)), cy + (int32_t)(r * std::sin(a))});
      }
    } else {  // random points: crossings of a ring with itself, repeats
      int32_t n = 3 + pick(8);
      for (int k = 0; k < n; ++k) v.push_back({cx + pick(10) * g, cy + pick(10) * g});
    }
    if (pick(2)) std::reverse(v.begin(), v.end());
    return v;
  }
  Outline outline(int32_t g, int32_t span, bool simple) {
    Outline o;
    int32_t rings = 1 + (pick(4) == 0 ? pick(3) : 0);
    for (int32_t r = 0; r < rings; ++r) {
      std::vector<OvPoint> v = ring(simple ? pick(2) : pick(3), g, span);
      o.pts.insert(o.pts.end(), v.begin(), v.end());
      o.sizes.push_back((int32_t)v.size());
    }
    return o;
  }
};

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
