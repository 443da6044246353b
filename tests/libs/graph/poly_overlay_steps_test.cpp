// Some steps of an overlay run have a quick form beside the plain one (the
// sort of nearly sorted edges, the look-up of the hot pixels an edge
// passes). Both forms must make the same loops, point for point, on random
// outlines (shared edges, touching corners, rings crossing themselves or
// revisiting a vertex, holes, rounded crossings) and on long outlines whose
// edges come in ring order: skylines, skylines with 45-degree slopes whose
// crossings round, and combs, lying flat and upright or across each other.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "libs/graph/poly_overlay.h"
#include "tests/libs/graph/overlay_cases.h"

namespace {

using namespace overlay_cases;

Result run(const Outline& a, const Outline& b, int op, bool plain) {
  ov_plain_steps(plain ? 1 : 0);
  Result r = take(ov_run_rings(a.pts.data(), a.sizes.data(), (int32_t)a.sizes.size(), b.pts.data(), b.sizes.data(),
                               (int32_t)b.sizes.size(), op));
  ov_plain_steps(0);
  return r;
}

Outline one(std::vector<OvPoint> r) { return Outline{r, {(int32_t)r.size()}}; }

// Columns of random height with a 45-degree slope from each to the next;
// odd offsets put the crossings of two slopes between grid points.
std::vector<OvPoint> sloped(int32_t n, uint32_t seed, int32_t shift, bool upright) {
  std::mt19937 rng(seed);
  const int32_t cols = (n - 2) / 2;
  std::vector<OvPoint> top;
  int32_t x = shift, h = 20 + (int32_t)(rng() % 40);
  for (int32_t i = 0; i < cols; ++i) {
    const int32_t next = 20 + (int32_t)(rng() % 40);
    if (i > 0) x += std::abs(next - h);
    h = next;
    top.push_back({x, h});
    x += 5;
    top.push_back({x, h});
  }
  std::vector<OvPoint> r{{shift, -3 - shift}, {x, -3 - shift}};
  r.insert(r.end(), top.rbegin(), top.rend());
  if (upright)
    for (OvPoint& p : r) std::swap(p.x, p.y);
  return r;
}

// A bar with teeth; the second shifted by half a tooth.
std::vector<OvPoint> comb(int32_t n, int32_t shift, bool upright) {
  const int32_t teeth = (n - 4) / 4, t = 4, pitch = 8, bar = 10, len = 60, width = teeth * pitch + t;
  std::vector<OvPoint> r{{shift, -shift}, {shift + width, -shift}, {shift + width, bar - shift}};
  for (int32_t k = teeth - 1; k >= 0; --k) {
    const int32_t x = shift + t + k * pitch;
    r.insert(r.end(), {{x + t, bar - shift}, {x + t, bar + len - shift}, {x, bar + len - shift}, {x, bar - shift}});
  }
  r.push_back({shift, bar - shift});
  if (upright)
    for (OvPoint& p : r) std::swap(p.x, p.y);
  return r;
}

TEST(OverlaySteps, QuickAndPlainStepsMakeTheSameLoops) {
  int differ = 0;
  auto compare = [&](const Outline& a, const Outline& b, const char* what, int it) {
    for (int op : {OV_UNION, OV_DIFF})
      for (bool swap : {false, true}) {
        const Outline &x = swap ? b : a, &y = swap ? a : b;
        Result quick = run(x, y, op, false), plain = run(x, y, op, true);
        if (!same(quick, plain)) {
          ++differ;
          ADD_FAILURE() << what << " " << it << " op " << op << (swap ? " swapped" : "") << ": " << quick.n
                        << " loops quick, " << plain.n << " plain";
        }
      }
  };
  Gen gen{std::mt19937(1357)};
  for (int it = 0; it < 3000 && differ <= 5; ++it) {
    const int32_t g = it % 3 == 0 ? 1 : it % 3 == 1 ? 7 : 1000, span = 6 + gen.pick(20);
    Outline a = gen.outline(g, span, it % 4 != 0), b = gen.outline(g, span, it % 4 != 0);
    compare(a, b, "case", it);
  }
  for (int32_t n : {60, 300, 2000})
    for (bool upright : {false, true}) {
      for (int32_t shift : {0, 1, 3, 50}) {
        compare(one(skyline(n, 3, 0, upright)), one(skyline(n, 7, shift, upright)), "skyline", n + shift);
        compare(one(sloped(n, 3, 0, upright)), one(sloped(n, 7, shift, upright)), "sloped", n + shift);
      }
      compare(one(comb(n, 0, upright)), one(comb(n, 2, upright)), "comb", n);
      // Teeth across teeth: long lines holding many hot pixels each.
      if (n <= 300) compare(one(comb(n, 0, upright)), one(comb(n, 1, !upright)), "grid", n);
      // Holes: a skyline with a sloped one inside it as a second ring.
      std::vector<OvPoint> outer = skyline(n, 5, 0, upright), inner = sloped(n / 2, 9, 2, upright);
      Outline holed{outer, {(int32_t)outer.size()}};
      holed.pts.insert(holed.pts.end(), inner.begin(), inner.end());
      holed.sizes.push_back((int32_t)inner.size());
      compare(holed, one(sloped(n, 11, 1, upright)), "holed", n);
    }
}

}  // namespace
