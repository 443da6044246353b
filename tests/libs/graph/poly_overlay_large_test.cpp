// The overlay lays out and walks its working arrays with large outlines in
// mind (passive pieces listed apart, the loops and faces walked on compact
// records looked up beforehand); the small suites never reach the sizes where
// that matters. Skylines of tens of thousands of points, upright and flat,
// with level and 45-degree steps (crossings that round), are folded into one
// hash taken from the overlay before that work.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "libs/graph/poly_overlay.h"
#include "tests/libs/graph/overlay_cases.h"

namespace {

using namespace overlay_cases;

// A skyline whose steps are 45-degree slopes: n points, heights a random
// walk, the second of a pair shifted by an odd amount so that slopes cross
// between grid points.
std::vector<OvPoint> slope_skyline(int32_t n, uint32_t seed, int32_t shift, bool upright) {
  std::mt19937 rng(seed);
  const int32_t cols = (n - 2) / 2, w = 6;
  std::vector<int32_t> h{40 + (int32_t)(rng() % 40)};
  while ((int32_t)h.size() < cols) {
    const int32_t step = 1 + (int32_t)(rng() % 5), v = h.back() + (rng() % 2 ? step : -step);
    h.push_back(v < 10 || v > 120 ? h.back() + (v < 10 ? step : -step) : v);
  }
  std::vector<OvPoint> top;
  int32_t x = shift;
  for (int32_t i = 0; i < cols; ++i) {
    if (i > 0) x += std::abs(h[i] - h[i - 1]);
    top.push_back({x, h[i]});
    x += w;
    top.push_back({x, h[i]});
  }
  std::vector<OvPoint> r{{shift, -3 - shift}, {x, -3 - shift}};
  r.insert(r.end(), top.rbegin(), top.rend());
  if (upright)
    for (OvPoint& p : r) std::swap(p.x, p.y);
  return r;
}

uint64_t large_digest() {
  Digest d;
  auto run = [&](const std::vector<OvPoint>& a, const std::vector<OvPoint>& b) {
    for (int op : {OV_UNION, OV_DIFF})
      for (bool swapped : {false, true}) {
        const std::vector<OvPoint>& p = swapped ? b : a;
        const std::vector<OvPoint>& q = swapped ? a : b;
        d.mix(take(ov_run(p.data(), (int32_t)p.size(), q.data(), (int32_t)q.size(), op)));
      }
  };
  for (int32_t n : {20000, 60000})
    for (bool upright : {true, false}) {
      run(skyline(n, 3, 0, upright), skyline(n, 7, 4, upright));
      run(slope_skyline(n, 3, 0, upright), slope_skyline(n, 7, 3, upright));
    }
  return d.h;
}

TEST(OverlayLarge, LoopsOfLargeOutlinesAreThoseOfTheOverlayBefore) {
  EXPECT_EQ(large_digest(), 0xf36c5dae1805146bull);
}

}  // namespace
