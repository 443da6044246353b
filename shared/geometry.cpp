/*
 * Answers distance, containment and overlap questions on integer points and rectangles, and
 * converts between points and angles. The functions keep no state. Most widen coordinates to
 * double or 64-bit before subtracting, since a difference of two 32-bit values may not fit in 32
 * bits. RotatePoint builds on PointToDegree and DegreeToPoint for angles other than its exact
 * cases.
 */
#include "shared/geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Bisects between lo, whose square fits, and hi, whose square is too large. For 10, hi becomes 4
// and lo 2; mid 3 gives 9, so lo ends at 3. hi is at most 65536, so mid * mid fits in 32 unsigned
// bits.
int sqroot(int n) {
  if (n <= 0) return 0;
  uint32_t v = static_cast<uint32_t>(n);
  uint32_t hi = 1;
  for (uint32_t rest = v; rest; rest >>= 2) hi <<= 1;  // 2^(base-4 digits)
  uint32_t lo = hi / 2;
  while (hi - lo > 1) {
    uint32_t mid = (lo + hi) / 2;
    if (mid * mid > v)
      hi = mid;
    else
      lo = mid;
  }
  return static_cast<int>(lo);
}

double PointToLineDistance(const CPoint& p, const CPoint& a, const CPoint& b) {
  double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  if (dx == 0 && dy == 0) return 0;
  // The cross product is the parallelogram's area; dividing by the base length leaves the height,
  // which is the distance.
  return std::fabs(dy * (double(p.x) - a.x) - dx * (double(p.y) - a.y)) / std::sqrt(dx * dx + dy * dy);
}

int PointInRect(const CRect& r, const CPoint& p) {
  return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

int PointInCircle(const CPoint& centre, int radius, const CPoint& p) {
  double dx = double(p.x) - centre.x, dy = double(p.y) - centre.y;
  return dx * dx + dy * dy <= double(radius) * radius;
}

int PointInside(const CPoint& a, const CPoint& b, const CPoint& q) {
  // The sign tells the side: for a (0,0), b (10,0) and q (0,5) it is 50, so TRUE.
  int64_t cross = (int64_t(b.x) - a.x) * (int64_t(q.y) - a.y) - (int64_t(b.y) - a.y) * (int64_t(q.x) - a.x);
  return cross >= 0;
}

int PointOnLine(const CPoint& a, const CPoint& b, const CPoint& p, int tolerance) {
  int64_t t = tolerance;
  // Cheap rejection by the segment's bounding box grown by the tolerance; 64-bit sums keep the
  // growth from overflowing.
  if (p.x < int64_t(std::min(a.x, b.x)) - t || p.x > int64_t(std::max(a.x, b.x)) + t ||
      p.y < int64_t(std::min(a.y, b.y)) - t || p.y > int64_t(std::max(a.y, b.y)) + t)
    return FALSE;
  double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  double fx = a.x, fy = a.y;
  double len2 = dx * dx + dy * dy;
  if (len2 > 0) {
    double s = ((double(p.x) - a.x) * dx + (double(p.y) - a.y) * dy) / len2;  // along a -> b
    if (s <= 0) {
      fx = a.x, fy = a.y;
    } else if (s >= 1) {
      fx = b.x, fy = b.y;
    } else {
      // Steps from p at right angles to the line to reach the nearest point. For a (0,0), b
      // (10,0), p (4,3): s is 0.4, u is 0.3 and the foot is (4,0), so the squared distance is 9
      // and tolerance 3 just passes.
      double u = ((double(p.y) - a.y) * dx + (double(a.x) - p.x) * dy) / len2;
      fx = p.x + dy * u;
      fy = p.y - dx * u;
    }
  }
  double ex = p.x - fx, ey = p.y - fy;
  return ex * ex + ey * ey <= double(t) * t;
}

namespace {

struct Pt {
  int64_t x, y;
};

// Projections of the four points on axis (ax, ay): lowest and highest.
void project(const Pt (&pts)[4], int64_t ax, int64_t ay, int64_t& lo, int64_t& hi) {
  // Axes are not unit length, so these values compare only with others on the same axis.
  lo = hi = pts[0].x * ax + pts[0].y * ay;
  for (const Pt& p : pts) {
    int64_t v = p.x * ax + p.y * ay;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
}

}  // namespace

int LineRectIntersect(const CPoint& a, const CPoint& b, int width, const CRect& r) {
  int64_t ox, oy;
  double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  double len = std::sqrt(dx * dx + dy * dy);
  Pt band[4];
  if (len == 0) {
    int64_t h = width / 2;
    band[0] = {a.x - h, a.y - h};
    band[1] = {a.x + h, a.y - h};
    band[2] = {a.x + h, a.y + h};
    band[3] = {a.x - h, a.y + h};
  } else {
    // Half the width, turned at right angles to the segment and truncated to whole units. From
    // (0,0) to (10,0) with width 4, ox is 0 and oy is 2, giving corners (0,2), (0,-2), (10,-2) and
    // (10,2).
    ox = static_cast<int64_t>(dy * width / (2 * len));
    oy = static_cast<int64_t>(dx * width / (2 * len));
    band[0] = {a.x - ox, a.y + oy};
    band[1] = {a.x + ox, a.y - oy};
    band[2] = {b.x + ox, b.y - oy};
    band[3] = {b.x - ox, b.y + oy};
  }
  if (r.right <= r.left || r.bottom <= r.top) return FALSE;
  const Pt rect[4] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
  // Separating axes: the rectangle's two and the band's edge normals. Both
  // must overlap with some area, as a region test of pixels would.
  int64_t axes[4][2] = {{1, 0}, {0, 1}, {0, 0}, {0, 0}};
  int naxes = 2;
  // Two adjacent edges are enough, because opposite edges of the band are parallel.
  for (int i = 0; i < 2; ++i) {
    int64_t ex = band[i + 1].x - band[i].x, ey = band[i + 1].y - band[i].y;
    if (ex || ey) {
      axes[naxes][0] = -ey;
      axes[naxes][1] = ex;
      ++naxes;
    }
  }
  if (naxes < 4) return FALSE;  // the band has no area
  for (int i = 0; i < naxes; ++i) {
    int64_t lo1, hi1, lo2, hi2;
    project(band, axes[i][0], axes[i][1], lo1, hi1);
    project(rect, axes[i][0], axes[i][1], lo2, hi2);
    // Merely touching counts as apart: a band ending at x = 10 does not meet a rectangle starting
    // there.
    if (std::max(lo1, lo2) >= std::min(hi1, hi2)) return FALSE;
  }
  return TRUE;
}

CRect UnionRect(const CRect& r1, const CRect& r2) {
  return CRect(std::min(r1.left, r2.left), std::min(r1.top, r2.top), std::max(r1.right, r2.right),
               std::max(r1.bottom, r2.bottom));
}

double PointToDegree(LONG x, LONG y) {
  if (x == 0) return y > 0 ? 90 : y < 0 ? -90 : 0;
  if (y == 0) return x > 0 ? 0 : 180;
  // The diagonals are answered directly because atan followed by scaling could round.
  if (x == y) return x > 0 ? 45 : 225;
  if (int64_t(x) == -int64_t(y)) return x > 0 ? -45 : 135;
  double deg = std::atan(double(y) / double(x)) * (180 / std::numbers::pi);
  // atan only covers the right half-plane, so points on the left are turned by 180: (-3,4) gives
  // about -53.13, then 126.87.
  return x < 0 ? deg + 180 : deg;
}

void DegreeToPoint(LONG& x, LONG& y, double angle, double radius) {
  double rad = angle * std::numbers::pi / 180;
  x = static_cast<LONG>(std::round(std::cos(rad) * radius));
  y = static_cast<LONG>(std::round(std::sin(rad) * radius));
}

void RotatePoint(LONG& x, LONG& y, double angle) {
  // Both originals are saved because x is overwritten before y is computed: (3,4) by 90 gives
  // (-4,3).
  LONG ox = x, oy = y;
  if (angle == 0) return;
  if (angle == 90) {
    x = -oy, y = ox;
  } else if (angle == 180) {
    x = -ox, y = -oy;
  } else if (angle == 270) {
    x = oy, y = -ox;
  } else {
    // Any other angle, including -90 and 360, takes this path through polar form and is rounded to
    // whole units, so repeated turns can drift.
    DegreeToPoint(x, y, PointToDegree(ox, oy) + angle, std::sqrt(double(ox) * ox + double(oy) * oy));
  }
}
