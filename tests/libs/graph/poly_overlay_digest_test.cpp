// The overlay's results are part of every copper fill written to a design
// file, so a faster overlay must give exactly the loops of the one before it.
// A fixed suite of runs (random outlines of the sweep suite, skylines lying
// flat and upright, union and difference, both orders) is folded into one
// hash that was taken from the overlay as it stood before the speed work.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "libs/graph/poly_overlay.h"
#include "tests/libs/graph/overlay_cases.h"

namespace {

using namespace overlay_cases;

uint64_t suite_digest() {
  Digest d;
  Gen gen{std::mt19937(99)};
  for (int it = 0; it < 1500; ++it) {
    const int32_t g = it % 3 == 0 ? 1 : it % 3 == 1 ? 7 : 1000, span = 12;
    Outline a = gen.outline(g, span, it % 4 != 0), b = gen.outline(g, span, it % 4 != 0);
    for (int op : {OV_UNION, OV_DIFF})
      d.mix(take(ov_run_rings(a.pts.data(), a.sizes.data(), (int32_t)a.sizes.size(), b.pts.data(), b.sizes.data(),
                              (int32_t)b.sizes.size(), op)));
  }
  for (int32_t n : {100, 800})
    for (bool upright : {false, true}) {
      std::vector<OvPoint> a = skyline(n, 3, 0, upright), b = skyline(n, 7, 4, upright);
      for (int op : {OV_UNION, OV_DIFF}) {
        d.mix(take(ov_run(a.data(), (int32_t)a.size(), b.data(), (int32_t)b.size(), op)));
        d.mix(take(ov_run(b.data(), (int32_t)b.size(), a.data(), (int32_t)a.size(), op)));
      }
    }
  return d.h;
}

TEST(OverlayDigest, LoopsAreThoseOfTheOverlayBeforeTheSpeedWork) {
  EXPECT_EQ(suite_digest(), 0xadfb5727349e9b5cull);
}

}  // namespace
