// Random outlines and results of the overlay, shared by its suites.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "libs/graph/poly_overlay.h"

namespace overlay_cases {

// One outcome copied out of the overlay. loops and holes run in parallel, and after a negative n
// both stay empty.
struct Result {
  int n = 0;
  std::vector<std::vector<OvPoint>> loops;
  std::vector<int> holes;
  int overlap = 0, contact = 0;
};

// Compares exactly, including the order of the loops and the point each one starts at, so the same
// shape listed from another corner counts as different.
inline bool same(const Result& a, const Result& b) {
  if (a.n != b.n || a.holes != b.holes || a.overlap != b.overlap || a.contact != b.contact) return false;
  if (a.loops.size() != b.loops.size()) return false;
  for (size_t i = 0; i < a.loops.size(); ++i) {
    if (a.loops[i].size() != b.loops[i].size()) return false;
    for (size_t k = 0; k < a.loops[i].size(); ++k)
      if (a.loops[i][k].x != b.loops[i][k].x || a.loops[i][k].y != b.loops[i][k].y) return false;
  }
  return true;
}

// The ov_ calls take no handle and read whatever result the overlay holds, so call this straight
// after the call that returned n.
inline Result take(int n) {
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

// Results folded into one hash (FNV-1a), to compare with one taken before.
struct Digest {
  uint64_t h = 1469598103934665603ull;
  // Takes the bytes by shifting, lowest first, so the hash does not depend on the machine's byte
  // order.
  void mix(uint64_t v) {
    for (int i = 0; i < 8; ++i) {
      h ^= (v >> (8 * i)) & 0xff;
      h *= 1099511628211ull;
    }
  }
  void mix(const Result& r) {
    mix((uint64_t)(int64_t)r.n);
    mix((uint64_t)r.overlap);
    mix((uint64_t)r.contact);
    for (size_t i = 0; i < r.loops.size(); ++i) {
      // The size goes in before the points, so that the same points split differently between
      // loops feed in different data.
      mix(r.loops[i].size());
      mix((uint64_t)r.holes[i]);
      // The inner cast keeps a negative y out of x's half: -1 becomes 0xffffffff instead of
      // setting all 64 bits.
      for (OvPoint p : r.loops[i]) mix((uint64_t)(uint32_t)p.x << 32 | (uint32_t)p.y);
    }
  }
};

// The rings lie end to end in pts; sizes {8, 5} mean that the second ring starts at index 8.
struct Outline {
  std::vector<OvPoint> pts;
  std::vector<int32_t> sizes;
};

// Shapes follow from the seed and the sequence of picks, so adding or moving a pick changes the
// cases after it.
struct Gen {
  std::mt19937 rng;
  int32_t pick(int32_t n) { return (int32_t)(rng() % (uint32_t)n); }
  std::vector<OvPoint> ring(int kind, int32_t g, int32_t span) {
    std::vector<OvPoint> v;
    int32_t cx = pick(span) * g, cy = pick(span) * g;
    if (kind == 0) {  // rectangle or octagon on the grid
      // c runs up to the smaller half-side. At 0 each corner appears twice, and at the maximum two
      // opposite edges shrink to points.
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
    // One ring in three cases out of four, otherwise one to three. Rings may overlap each other
    // even when simple is set.
    int32_t rings = 1 + (pick(4) == 0 ? pick(3) : 0);
    for (int32_t r = 0; r < rings; ++r) {
      std::vector<OvPoint> v = ring(simple ? pick(2) : pick(3), g, span);
      o.pts.insert(o.pts.end(), v.begin(), v.end());
      o.sizes.push_back((int32_t)v.size());
    }
    return o;
  }
};

// A skyline of n points: a bar with columns of random height on it, the
// columns along +x, or along +y when upright.
inline std::vector<OvPoint> skyline(int32_t n, uint32_t seed, int32_t shift, bool upright) {
  std::mt19937 rng(seed);
  // n should be even: 10 gives 4 columns and 2 + 8 points, while 9 gives 3 columns and 8 points.
  const int32_t cols = (n - 2) / 2, w = 8;
  std::vector<OvPoint> r{{shift, -4 - shift}, {shift + cols * w, -4 - shift}};
  for (int32_t i = cols - 1; i >= 0; --i) {
    // Heights run from 20 to 336 in steps of 4. Equal neighbours put the same point in twice.
    const int32_t h = 20 + (int32_t)(rng() % 80) * 4;
    r.push_back({shift + (i + 1) * w, h});
    r.push_back({shift + i * w, h});
  }
  // Swapping x and y also reverses the direction of the ring.
  if (upright)
    for (OvPoint& p : r) std::swap(p.x, p.y);
  return r;
}

}  // namespace overlay_cases
