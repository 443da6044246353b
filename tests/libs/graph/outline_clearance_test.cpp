// Void outlines keep their distance: for every direction, length, radius and
// distance, the smallest distance from the true segment, arc, box or circle
// to the outline is never below the requested distance and at most a small
// stated bound above it. Distances are measured in long double (exact for
// board coordinates) against the exact shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "libs/graph/angles.h"
#include "libs/graph/outline_growth.h"
#include "libs/graph/point_queries.h"
#include "tests/libs/graph/geo_fixture.h"

namespace {

using OutlineClearance = GeoTest;
using ld = long double;

constexpr ld kUnit = 3.14159265358979323846264338327950288L / 11520;  // one angle unit in radians
constexpr int32_t MM = 1000000;
constexpr int32_t kDistances[] = {20000, 77777, 350000, 1000000};

struct P {
  ld x, y;
};

ld pnt_seg(P p, P a, P b) {
  ld dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
  ld t = l2 == 0 ? 0 : std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, (ld)0, (ld)1);
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

ld orient(P a, P b, P c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

ld seg_seg(P a, P b, P c, P d) {
  ld o1 = orient(a, b, c), o2 = orient(a, b, d), o3 = orient(c, d, a), o4 = orient(c, d, b);
  if (((o1 < 0) != (o2 < 0)) && ((o3 < 0) != (o4 < 0)) && o1 * o2 < 0 && o3 * o4 < 0) return 0;
  return std::min({pnt_seg(a, c, d), pnt_seg(b, c, d), pnt_seg(c, a, b), pnt_seg(d, a, b)});
}

// The exact arc: centre, radius, start angle and sweep in radians.
struct Arc {
  P c;
  ld r, start, sweep;
  P at(ld a) const { return {c.x + r * std::cos(a), c.y + r * std::sin(a)}; }
  bool covers(P p) const {
    ld a = std::atan2(p.y - c.y, p.x - c.x) - start;
    a = std::fmod(a, 2 * (ld)M_PIl);
    if (a < 0) a += 2 * M_PIl;
    return a <= sweep;
  }
};

ld pnt_arc(P p, const Arc& arc) {
  if (arc.covers(p)) return std::fabs(std::hypot(p.x - arc.c.x, p.y - arc.c.y) - arc.r);
  P s = arc.at(arc.start), e = arc.at(arc.start + arc.sweep);
  return std::min(std::hypot(p.x - s.x, p.y - s.y), std::hypot(p.x - e.x, p.y - e.y));
}

ld arc_seg(const Arc& arc, P a, P b) {
  ld best = std::min({pnt_seg(arc.at(arc.start), a, b), pnt_seg(arc.at(arc.start + arc.sweep), a, b),
                      pnt_arc(a, arc), pnt_arc(b, arc)});
  ld dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
  if (l2 == 0) return best;
  ld t = ((arc.c.x - a.x) * dx + (arc.c.y - a.y) * dy) / l2;
  P f{a.x + t * dx, a.y + t * dy};
  ld cf = std::hypot(f.x - arc.c.x, f.y - arc.c.y);
  if (cf >= arc.r) {
    if (t >= 0 && t <= 1 && arc.covers(f)) best = std::min(best, cf - arc.r);
    return best;
  }
  ld l = std::sqrt(l2), h = std::sqrt(arc.r * arc.r - cf * cf) / l;
  for (ld u : {t - h, t + h}) {
    P x{a.x + u * dx, a.y + u * dy};
    if (u >= 0 && u <= 1 && arc.covers(x)) return 0;
  }
  if (t >= 0 && t <= 1 && cf > 0) {
    P q{arc.c.x + (f.x - arc.c.x) * arc.r / cf, arc.c.y + (f.y - arc.c.y) * arc.r / cf};
    if (arc.covers(q)) best = std::min(best, arc.r - cf);
  }
  return best;
}

std::vector<P> ring(const GeoPoly* poly) {
  std::vector<P> v;
  for (const PntNode* n = poly->pts; n; n = n->next) v.push_back({(ld)n->x, (ld)n->y});
  return v;
}

// The smallest distance from the shape to the outline's edges, given the
// distance of a shape to one edge.
template <class F>
ld smallest(const GeoPoly* poly, F edge_dist) {
  std::vector<P> v = ring(poly);
  ld best = INFINITY;
  for (size_t k = 0; k < v.size(); ++k) best = std::min(best, edge_dist(v[k], v[(k + 1) % v.size()]));
  return best;
}

// Worst shortfall and worst excess over a sweep, with where they happened.
struct Worst {
  ld low = INFINITY, high = -INFINITY;
  std::string low_at, high_at;
  void add(ld gap, ld bound, const std::string& where) {
    if (gap < low) low = gap, low_at = where;
    if (gap - bound > high) high = gap - bound, high_at = where;
  }
  // Never below least, never above the bound.
  void expect(ld least) const {
    EXPECT_GE(low, least) << low_at;
    EXPECT_LE(high, 0) << high_at;
  }
};

std::string at(const char* what, int64_t a, int64_t b, int64_t c, int64_t d) {
  return std::string(what) + " " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + " " +
         std::to_string(d);
}

// A segment of length len in the direction of angle units (1/64 degree),
// and the steepest integer directions next to the axes and diagonals.
std::vector<std::pair<int64_t, int64_t>> directions(int64_t len) {
  std::vector<std::pair<int64_t, int64_t>> dirs;
  for (int32_t a = 0; a < ANGLE_FULL; a += a < ANGLE_90 ? 1 : 7)
    dirs.push_back({std::llround(len * std::cos(a * kUnit)), std::llround(len * std::sin(a * kUnit))});
  for (int64_t s : {1, 2, 3, 17}) {
    dirs.push_back({len, s});
    dirs.push_back({s, len});
    dirs.push_back({-len, s});
    dirs.push_back({s, -len});
    dirs.push_back({len, len - s});
    dirs.push_back({len - s, -len});
  }
  return dirs;
}

// Segments: at least d, at most d + 6 + d / 2^15 (the table's half circles
// of the axis-parallel and diagonal ones run up to 1.7e-5 d wide).
TEST_F(OutlineClearance, SegmentOutlinesKeepTheDistanceInEveryDirection) {
  Worst w;
  for (int32_t len : {1 * MM, 7 * MM + 333, 100 * MM}) {
    for (auto [dx, dy] : directions(len)) {
      const int32_t x1 = -40 * MM + 17, y1 = 3 * MM - 5;
      GeoSeg* s = seg_new(x1, y1, x1 + (int32_t)dx, y1 + (int32_t)dy);
      P a{(ld)s->x1, (ld)s->y1}, b{(ld)s->x2, (ld)s->y2};
      for (int32_t d : kDistances) {
        GeoPoly* o = seg_to_outline(s, d);
        ASSERT_TRUE(pnt_in_poly(s->x1, s->y1, o) && pnt_in_poly(s->x2, s->y2, o));
        ld gap = smallest(o, [&](P p, P q) { return seg_seg(a, b, p, q); }) - d;
        w.add(gap, 6 + d / 32768.0L, at("seg", dx, dy, d, len));
        poly_free(o);
      }
      seg_free(s);
    }
  }
  w.expect(2);
}

// Boxes and circles (pads and vias): the table's quarter and full circles.
TEST_F(OutlineClearance, BoxAndCircleOutlinesKeepTheDistance) {
  Worst w;
  for (int32_t r = 1; r < 4 * MM; r = r * 3 / 2 + 1) {
    for (int32_t d : {0, 1, 999, 20000, 350000, 1000000}) {
      const int32_t rad = r + d;
      GeoPoly* c = circle_to_poly(1234567, -7654321, rad);
      P m{1234567, -7654321};
      ld gap = smallest(c, [&](P p, P q) { return pnt_seg(m, p, q); }) - rad;
      w.add(gap, 5 + rad / 32768.0L, at("circle", rad, 0, 0, 0));
      poly_free(c);
      GeoBox* b = box_new(-r, -2 * r, 3 * r, r);
      GeoPoly* o = box_to_outline(b, d);
      P corners[4] = {{(ld)-r, (ld)(-2 * r)}, {(ld)(3 * r), (ld)(-2 * r)}, {(ld)(3 * r), (ld)r}, {(ld)-r, (ld)r}};
      gap = smallest(o, [&](P p, P q) {
              ld best = INFINITY;
              for (int k = 0; k < 4; ++k) best = std::min(best, seg_seg(corners[k], corners[(k + 1) % 4], p, q));
              return best;
            }) - d;
      w.add(gap, 5 + d / 32768.0L, at("box", r, d, 0, 0));
      poly_free(o);
      box_free(b);
    }
  }
  w.expect(1);
}

// Grown polygons (voids of other nets' copper areas): convex outlines with
// slanted edges, sharp and blunt corners, either orientation.
TEST_F(OutlineClearance, GrownPolygonsKeepTheDistance) {
  Worst w;
  const std::vector<std::vector<std::pair<int32_t, int32_t>>> shapes = {
      {{-5 * MM, -3 * MM}, {3 * MM, -4500000}, {4200000, 2 * MM}, {-4 * MM, 3100000}},
      {{0, 0}, {9 * MM, 1}, {4 * MM, 700000}},
      {{0, 0}, {1 * MM, -7 * MM}, {2 * MM, 0}, {1 * MM, 333}},
      {{-1, -1}, {-2 * MM, 3 * MM}, {-7 * MM, 2999000}, {-9 * MM, -1 * MM}, {-4 * MM, -5 * MM}}};
  for (const auto& shape : shapes) {
    for (bool reverse : {false, true}) {
      PntNode* head = nullptr;
      for (size_t k = 0; k < shape.size(); ++k) {
        const auto& p = shape[reverse ? shape.size() - 1 - k : k];
        pnt_list_append(&head, p.first, p.second);
      }
      GeoPoly* poly = poly_new_from_list(head);
      pnt_list_free(&head);
      std::vector<P> v = ring(poly);
      for (int32_t d : kDistances) {
        GeoPoly* g = poly_grow(poly, d);
        ASSERT_NE(g, nullptr);
        ld gap = smallest(g, [&](P p, P q) {
                   ld best = INFINITY;
                   for (size_t k = 0; k < v.size(); ++k) best = std::min(best, seg_seg(v[k], v[(k + 1) % v.size()], p, q));
                   return best;
                 }) - d;
        w.add(gap, 6, at("grow", (int64_t)v[0].x, (int64_t)v.size(), d, reverse));
        poly_free(g);
      }
      poly_free(poly);
    }
  }
  w.expect(2);
}

// Arcs: at least d from the exact arc and from the end points the system
// gives it; at most d + 8 + r / 7000 (the checks' table view of the arc),
// r / 50 more for the circle that stands for an arc no wider than d.
TEST_F(OutlineClearance, ArcOutlinesKeepTheDistanceAtEveryRadius) {
  Worst w;
  for (int32_t r : {100000, 350060, 500000, 1 * MM, 5 * MM, 20 * MM, 100 * MM}) {
    // Starts at every multiple of 11.25 degrees (where the round ends may
    // keep the table) and at a spread of others.
    std::vector<int32_t> starts;
    for (int32_t a = -ANGLE_90; a < ANGLE_FULL; a += 367) starts.push_back(a);
    for (int32_t a = 0; a < ANGLE_FULL; a += 720) starts.push_back(a);
    for (int32_t start : starts) {
      for (int32_t sweep : {320, 2880, 5760, 11520, 17280, 21000}) {
        for (int32_t d : kDistances) {
          GeoArc* arc = arc_new(-3 * MM + 11, 5 * MM - 7, r, start, sweep);
          Arc exact{{(ld)arc->cx, (ld)arc->cy}, (ld)r, start * kUnit, sweep * kUnit};
          int32_t sx, sy, ex, ey;
          arc_end_pnts(arc, &sx, &sy, &ex, &ey);
          P ends[2] = {{(ld)sx, (ld)sy}, {(ld)ex, (ld)ey}};
          GeoPoly* o = arc_to_outline(arc, d);
          P mid = exact.at(exact.start + exact.sweep / 2);
          ASSERT_TRUE(pnt_in_poly(sx, sy, o) && pnt_in_poly(ex, ey, o) &&
                      pnt_in_poly((int32_t)std::lround(mid.x), (int32_t)std::lround(mid.y), o))
              << at("arc", r, start, sweep, d);
          ld gap = smallest(o, [&](P p, P q) {
                     return std::min({arc_seg(exact, p, q), pnt_seg(ends[0], p, q), pnt_seg(ends[1], p, q)});
                   }) - d;
          w.add(gap, 8 + r / 7000.0L + (r <= d + r / 7000 ? r / 50.0L : 0), at("arc", r, start, sweep, d));
          poly_free(o);
          arc_free(arc);
        }
      }
    }
  }
  w.expect(1);
}

}  // namespace
