/*
 * Pins the integer results of queries on segments, arcs, circles and polygons: crossings, feet of
 * perpendiculars, nearest points, squared distances and point-in-polygon. Tables of small cases
 * settle rounding, ties and borders. Two tests on seeded random input then compare the library
 * with a second calculation, ref_round in 128 bits for feet and crossings and exact_in_poly for
 * containment. Segments are plain values filled by seg_set, while arcs, circles and polygons are
 * created through the library and have to be freed again.
 */
#include "libs/graph/point_queries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "libs/graph/angles.h"

#include "tests/libs/graph/geo_fixture.h"

namespace {

using PointQueries = GeoTest;

// Holds both segments by value, so a table row of eight numbers becomes a pair with nothing to
// free.
struct SegPair {
  GeoSeg a, b;
  SegPair(int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2, int32_t bx1, int32_t by1, int32_t bx2, int32_t by2) {
    seg_set(&a, ax1, ay1, ax2, ay2);
    seg_set(&b, bx1, by1, bx2, by2);
  }
};

TEST_F(PointQueries, SegmentCrossings) {
  // s lists the ends of the first segment and then of the second. With check set, the crossing
  // must lie on both segments, not just on their lines. In the last two rows the lines meet at (5,
  // 1.15), beyond the first segment's end at (5, 1). The rounded point falls on that end, yet with
  // the check the answer is still 0, so the decision cannot rest on the rounded point alone.
  struct Row { int32_t s[8]; bool check; int expect; int32_t x, y; const char* what; } rows[] = {
      {{0, 0, 10, 0, 20, 0, 30, 0}, false, 0, 0, 0, "collinear horizontals never cross"},
      {{0, 5, 10, 5, 3, -1, 3, 9}, false, 1, 3, 5, "horizontal and vertical"},
      {{0, 0, 10, 0, 5, -5, 5, 5}, true, 1, 5, 0, "crossing within both"},
      {{0, 0, 10, 0, 5, 1, 5, 5}, true, 0, 0, 0, "crossing outside the second"},
      {{0, 0, 10, 0, 5, 1, 5, 5}, false, 1, 5, 0, "lines cross without the check"},
      {{0, 0, 10, 10, 10, 10, 20, 0}, true, 1, 10, 10, "shared end point"},
      {{0, 0, 10, 10, 0, 10, 10, 0}, true, 1, 5, 5, "two diagonals"},
      {{0, 0, 7, 3, 0, 3, 7, 0}, true, 1, 4, 2, "any-angle lines, rounded (3.5, 1.5)"},
      {{0, 0, 10, 5, 0, 10, 10, 15}, false, 0, 0, 0, "parallel any-angle lines"},
      {{5, -5, 5, 1, 0, 0, 100, 23}, true, 0, 0, 0, "rounded crossing at an end of a one-sided segment"},
      {{5, -5, 5, 1, 0, 0, 100, 23}, false, 1, 5, 1, "the same lines without the check"}};
  for (const Row& r : rows) {
    SegPair p(r.s[0], r.s[1], r.s[2], r.s[3], r.s[4], r.s[5], r.s[6], r.s[7]);
    int32_t x = 0, y = 0;
    EXPECT_EQ(seg_intersect(&p.a, &p.b, &x, &y, r.check), r.expect) << r.what;
    // The coordinates in a row mean something only when a crossing is expected.
    if (r.expect) {
      EXPECT_EQ(x, r.x) << r.what;
      EXPECT_EQ(y, r.y) << r.what;
    }
  }
}

TEST_F(PointQueries, LineValuesFailWhenOutOfRange) {
  // The second line rises 1000 per unit of x, so 4000000000 units along, at x = 2000000000, y
  // would be 4e12 and does not fit int32_t.
  SegPair p(2000000000, 0, 2000000000, 1, -2000000000, 0, -1999999999, 1000);
  int32_t y = 7;
  EXPECT_FALSE(seg_y_at_x(&p.a, &p.b, &y));
  // A failed call must leave the output alone, so the 7 from before is still there.
  EXPECT_EQ(y, 7);
  SegPair q(5, 0, 5, 1, 0, 0, 10, 3);
  ASSERT_TRUE(seg_y_at_x(&q.a, &q.b, &y));
  EXPECT_EQ(y, 2);  // 1.5 rounds up
  int32_t x;
  SegPair h(0, 1, 9, 1, 0, 0, 3, 2);
  ASSERT_TRUE(seg_x_at_y(&h.a, &h.b, &x));
  EXPECT_EQ(x, 2);  // 1.5 rounds up
}

TEST_F(PointQueries, SideAndFootOfPerpendicular) {
  GeoSeg s;
  seg_set(&s, 0, 0, 10, 0);
  EXPECT_EQ(seg_side(5, 3, &s), 1);
  EXPECT_EQ(seg_side(5, -3, &s), -1);
  // This asks about the endless line: x = 50 lies far beyond the segment's end at 10.
  EXPECT_TRUE(seg_line_contains(50, 0, &s));
  // Halves on the two diagonals are rounded so that the foot stays on the line: (4.5, 5.5) becomes
  // (4, 6), which still has x + y = 10. In the last row the foot is 100 / 500 = 0.2 of the way
  // along (20, 10), which is (4, 2).
  struct Row { int32_t s[4]; int32_t x, y, fx, fy; } rows[] = {
      {{0, 0, 10, 0}, 3, 7, 3, 0},
      {{4, 0, 4, 10}, 9, 7, 4, 7},
      {{0, 0, 10, 10}, 0, 10, 5, 5},
      {{0, 0, 10, 10}, 0, 1, 1, 1},     // foot (0.5, 0.5) goes up
      {{0, 10, 10, 0}, 0, 0, 5, 5},
      {{0, 10, 10, 0}, 0, 1, 4, 6},     // foot (4.5, 5.5) goes down in x
      {{0, 0, 20, 10}, 0, 10, 4, 2}};
  for (const Row& r : rows) {
    seg_set(&s, r.s[0], r.s[1], r.s[2], r.s[3]);
    int32_t fx, fy;
    seg_line_foot(r.x, r.y, &s, &fx, &fy);
    EXPECT_EQ(fx, r.fx) << r.x << "," << r.y << " kind " << s.kind;
    EXPECT_EQ(fy, r.fy) << r.x << "," << r.y << " kind " << s.kind;
  }
}

// floor(n / d + 1/2) straight from the absolute formulas, as a second route
// to the feet and crossings.
int64_t ref_round(__int128 n, __int128 d) {
  // Moves the sign into n, so that den is positive and the sign of num alone says whether the
  // quotient is negative.
  if (d < 0) {
    n = -n;
    d = -d;
  }
  __int128 num = 2 * n + d, den = 2 * d;
  __int128 q = num / den;
  // Division truncates towards zero, so a negative quotient with a remainder goes down by one to
  // become a floor. For -7 / 4, num = -10 and den = 8 give -1, corrected to -2. For -3 / 2, num =
  // -4 and den = 4 divide evenly and stay at -1, so halves go up.
  if (num % den != 0 && num < 0) q -= 1;
  return static_cast<int64_t>(q);
}

TEST_F(PointQueries, FeetAndCrossingsAgreeWithTheAbsoluteFormulas) {
  std::mt19937 rng(12345);
  // At the widest range differences reach 2e9, which still fits int32_t, while the products below
  // reach about 1e28 and need 128 bits.
  for (int32_t range : {1000, 1000000, 1000000000}) {
    std::uniform_int_distribution<int32_t> coord(-range, range);
    for (int i = 0; i < 2000; ++i) {
      GeoSeg a, b;
      seg_set(&a, coord(rng), coord(rng), coord(rng), coord(rng));
      seg_set(&b, coord(rng), coord(rng), coord(rng), coord(rng));
      // Diagonals round by a rule of their own: the table above sends (4.5, 5.5) to (4, 6), where
      // ref_round would give (5, 6). The comparison therefore keeps to SEG_ANY.
      if (a.kind != SEG_ANY || b.kind != SEG_ANY) continue;
      // The constant of the line: its points satisfy dx * y - dy * x = ca. Together with dx * x +
      // dy * y = s for the perpendicular through (px, py), this gives the foot after division by
      // len2.
      __int128 ca = static_cast<__int128>(a.x2) * a.y1 - static_cast<__int128>(a.x1) * a.y2;
      __int128 cb = static_cast<__int128>(b.x2) * b.y1 - static_cast<__int128>(b.x1) * b.y2;
      int32_t px = coord(rng), py = coord(rng), fx, fy;
      seg_line_foot(px, py, &a, &fx, &fy);
      __int128 len2 = static_cast<__int128>(a.dx) * a.dx + static_cast<__int128>(a.dy) * a.dy;
      __int128 s = static_cast<__int128>(a.dx) * px + static_cast<__int128>(a.dy) * py;
      ASSERT_EQ(fx, ref_round(a.dx * s - a.dy * ca, len2)) << range << " " << i;
      ASSERT_EQ(fy, ref_round(a.dy * s + a.dx * ca, len2)) << range << " " << i;
      // The cross product of the two directions. It is the divisor of the crossing and is 0 for
      // parallel lines, which are skipped.
      __int128 d = static_cast<__int128>(a.dx) * b.dy - static_cast<__int128>(a.dy) * b.dx;
      if (d == 0) continue;
      int64_t rx = ref_round(ca * b.dx - cb * a.dx, d), ry = ref_round(ca * b.dy - cb * a.dy, d);
      int32_t x, y;
      // Nearly parallel lines can meet far outside the range of int32_t. The library must report
      // failure exactly when a rounded coordinate does not fit.
      bool fits = rx >= INT32_MIN && rx <= INT32_MAX && ry >= INT32_MIN && ry <= INT32_MAX;
      ASSERT_EQ(seg_line_intersect(&a, &b, &x, &y), fits) << range << " " << i;
      if (fits) {
        ASSERT_EQ(x, rx) << range << " " << i;
        ASSERT_EQ(y, ry) << range << " " << i;
      }
    }
  }
}

TEST_F(PointQueries, NearestPointOfSegment) {
  struct Row { int32_t s[4]; int32_t x, y, nx, ny; } rows[] = {
      {{0, 0, 10, 0}, 5, 5, 5, 0},   {{0, 0, 10, 0}, -5, 5, 0, 0},   {{0, 0, 10, 0}, 15, -5, 10, 0},
      {{0, 0, 0, 10}, 3, 20, 0, 10}, {{0, 0, 0, 10}, 3, -2, 0, 0},   {{0, 0, 10, 10}, 10, 0, 5, 5},
      {{0, 0, 10, 10}, 20, 30, 10, 10}};
  for (const Row& r : rows) {
    GeoSeg s;
    seg_set(&s, r.s[0], r.s[1], r.s[2], r.s[3]);
    // seg_nearest_pnt overwrites the point it is given, so it gets copies and the row stays intact
    // for the messages and the distance check.
    int32_t x = r.x, y = r.y;
    seg_nearest_pnt(x, y, &s);
    EXPECT_EQ(x, r.nx) << r.x << "," << r.y;
    EXPECT_EQ(y, r.ny) << r.x << "," << r.y;
    // The nearest points in this table are whole numbers, so no rounding comes between the two
    // distances.
    EXPECT_EQ(seg_pnt_dist2(r.x, r.y, &s), geo_dist2(r.x, r.y, r.nx, r.ny));
  }
}

TEST_F(PointQueries, NearestPointOfQuarterArc) {
  GeoArc* arc = arc_new(0, 0, 100, 0, 5760);
  // Points outside the quarter go to the nearer end. From (-100, -99) the squared distance is
  // 49601 to (0, 100) and 49801 to (100, 0), so the far end of the arc wins.
  struct Row { int32_t x, y, nx, ny; } rows[] = {{200, 200, 71, 71}, {100, -10, 100, 0}, {-10, 100, 0, 100},
                                                 {-100, -99, 0, 100}, {-99, -100, 100, 0},
                                                 {-100, -100, 100, 0}};  // a tie goes to the start
  for (const Row& r : rows) {
    int32_t x = r.x, y = r.y;
    arc_nearest_pnt(x, y, arc);
    EXPECT_EQ(x, r.nx) << r.x << "," << r.y;
    EXPECT_EQ(y, r.ny) << r.x << "," << r.y;
  }
  // Seen from the centre, the whole arc is one radius away, 100 squared.
  EXPECT_EQ(arc_pnt_dist2(0, 0, arc), 10000);
  int64_t dist;
  int32_t angle;
  // Only the angle decides here: (30, 40) is well inside the radius of 100 and still counts. dist
  // is the plain distance from the centre, not its square.
  EXPECT_TRUE(arc_angle_contains(30, 40, arc, &dist, &angle));
  EXPECT_EQ(dist, 50);
  EXPECT_FALSE(arc_angle_contains(-30, 40, arc, &dist, &angle));
  arc_free(arc);
}

TEST_F(PointQueries, PointInSquare) {
  GeoPoly* sq = poly_of({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  // A point on the outline gives 1 when the border counts. Otherwise it gives -1, which keeps it
  // distinct from both inside and outside.
  struct Row { int32_t x, y; int with_border, without; } rows[] = {
      {5, 5, 1, 1},   {10, 5, 1, -1}, {15, 5, 0, 0},  {5, 10, 1, -1}, {0, 0, 1, -1}, {10, 10, 1, -1},
      {0, 5, 1, -1},  {5, 0, 1, -1},  {-1, 5, 0, 0},  {5, 11, 0, 0},  {1, 9, 1, 1}};
  for (const Row& r : rows) {
    EXPECT_EQ(pnt_in_poly_test(r.x, r.y, sq, true), r.with_border) << r.x << "," << r.y;
    EXPECT_EQ(pnt_in_poly_test(r.x, r.y, sq, false), r.without) << r.x << "," << r.y;
    EXPECT_EQ(pnt_in_poly(r.x, r.y, sq), r.with_border > 0);
    EXPECT_EQ(pnt_in_pnt_list(r.x, r.y, sq->pts), r.with_border);
  }
  EXPECT_EQ(poly_pnt_dist2(5, 5, sq), 0);
  // The nearest point is the corner (10, 10), so this is 3 squared plus 4 squared.
  EXPECT_EQ(poly_pnt_dist2(13, 14, sq), 25);
  EXPECT_EQ(poly_pnt_dist2(-3, 5, sq), 9);  // the closing edge counts
  poly_free(sq);
}

TEST_F(PointQueries, RayThroughVertices) {
  GeoPoly* tri = poly_of({{0, 0}, {10, 5}, {0, 10}});
  EXPECT_EQ(pnt_in_poly_test(5, 5, tri, false), 1);
  EXPECT_EQ(pnt_in_poly_test(-1, 5, tri, false), 0);
  // The ray runs towards smaller x. It meets the vertex (10, 5) and the left edge, and each must
  // count once to make the point an outside one.
  EXPECT_EQ(pnt_in_poly_test(11, 5, tri, false), 0);
  poly_free(tri);
  // A ray grazing a spike (the outline stays below) and one crossing a
  // horizontal run on its line.
  GeoPoly* p = poly_of({{0, 0}, {20, 0}, {20, 10}, {15, 10}, {10, 5}, {5, 10}, {0, 10}});
  // Both edges at the tip rise from it, so it must add an even number of crossings, which leaves
  // the left edge to decide.
  EXPECT_EQ(pnt_in_poly_test(18, 5, p, false), 1);   // ray passes the spike tip (10,5)
  EXPECT_EQ(pnt_in_poly_test(12, 10, p, false), 0);  // in the notch, on the top line
  EXPECT_EQ(pnt_in_poly_test(18, 10, p, false), -1);
  poly_free(p);
  GeoPoly* step = poly_of({{0, 0}, {10, 0}, {10, 5}, {20, 5}, {20, 10}, {0, 10}});
  EXPECT_EQ(pnt_in_poly_test(15, 7, step, false), 1);
  EXPECT_EQ(pnt_in_poly_test(15, 3, step, false), 0);
  // The ray runs along the horizontal edge from x = 20 to 10. By the half-open rule the edges at x
  // = 20 and x = 0 count and the one at x = 10 does not, two in all.
  EXPECT_EQ(pnt_in_poly_test(25, 5, step, false), 0);
  EXPECT_EQ(pnt_in_poly_test(15, 5, step, false), -1);
  poly_free(step);
  // The ray passes the left vertex of a diamond: it counts once.
  GeoPoly* diamond = poly_of({{0, 5}, {10, 0}, {20, 5}, {10, 10}});
  EXPECT_EQ(pnt_in_poly_test(15, 5, diamond, false), 1);
  EXPECT_EQ(pnt_in_poly_test(20, 5, diamond, false), -1);
  EXPECT_EQ(pnt_in_poly_test(0, 5, diamond, false), -1);
  poly_free(diamond);
}

// Even-odd by exact products with the half-open rule: 2 on the outline, 3
// within half a unit of an edge's crossing with the ray's line (where the
// rounded crossing decides), else 1 inside or 0 outside.
int exact_in_poly(int64_t x, int64_t y, const std::vector<std::pair<int64_t, int64_t>>& pts) {
  bool inside = false, near = false;
  for (size_t i = 0; i < pts.size(); ++i) {
    auto [px, py] = pts[i];
    auto [qx, qy] = pts[(i + 1) % pts.size()];
    // Zero when the point is on the edge's line; the box test that follows narrows this to the
    // edge itself.
    int64_t cross = (qx - px) * (y - py) - (qy - py) * (x - px);
    if (cross == 0 && std::min(px, qx) <= x && x <= std::max(px, qx) && std::min(py, qy) <= y &&
        y <= std::max(py, qy))
      return 2;
    // A horizontal edge, or one that does not reach the height y, can neither be crossed nor lie
    // near the point along the ray.
    if (py == qy || y < std::min(py, qy) || y > std::max(py, qy)) continue;
    int64_t dy = qy - py, num = (x - px) * dy - (y - py) * (qx - px);  // (x - crossing) * dy
    // The distance to the crossing is num / dy, so this asks for at most a half without dividing.
    // On the edge (0, 0) to (1, 3) at y = 1 the crossing is at 1/3: x = 0 gives num = -1, and 2 <=
    // 3 makes it near.
    if (2 * std::abs(num) <= std::abs(dy)) near = true;
    // An end counts as above only when strictly above, so a vertex the outline passes through is
    // crossed once and a tip twice or not at all. The sign of dy is taken into account so that the
    // test means the crossing lies left of x.
    if ((py > y) != (qy > y) && (dy > 0 ? num > 0 : num < 0)) inside = !inside;
  }
  return near ? 3 : (inside ? 1 : 0);
}

TEST_F(PointQueries, PointInPolygonAgreesWithExactEvenOdd) {
  std::mt19937 rng(777);
  std::uniform_int_distribution<int> coord(0, 30), count(3, 9);
  int compared = 0;
  for (int poly_n = 0; poly_n < 150; ++poly_n) {
    std::vector<std::pair<int64_t, int64_t>> pts;
    PntNode* head = nullptr;
    for (int i = count(rng); i > 0; --i) {
      int x = coord(rng), y = coord(rng);
      // Repeats of the previous point are left out of both pts and the list, which keeps the two
      // in step. The last point may still equal the first.
      if (!pts.empty() && pts.back() == std::make_pair<int64_t, int64_t>(x, y)) continue;
      pts.emplace_back(x, y);
      pnt_list_append(&head, x, y);
    }
    GeoPoly* poly = poly_new_from_list(head);
    // The list goes while the polygon is still in use, so the polygon has to hold its own copy of
    // the points.
    pnt_list_free(&head);
    for (int y = -1; y <= 31; ++y)
      for (int x = -1; x <= 31; ++x) {
        int want = exact_in_poly(x, y, pts);
        if (want == 3) continue;
        ASSERT_EQ(pnt_in_poly_test(x, y, poly, false), want == 2 ? -1 : want)
            << "polygon " << poly_n << " point " << x << "," << y;
        ++compared;
      }
    poly_free(poly);
  }
  // Each polygon is probed on a 33 by 33 grid, 163350 points in all. The bound makes sure that the
  // skipped near cases do not hollow out the test.
  EXPECT_GT(compared, 100000);
}

TEST_F(PointQueries, EvenOddOverAListOfOutlines) {
  GeoPoly* outline = poly_of({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  PolyListNode* fill = nullptr;
  // The list owns the outlines appended to it, and poly_list_free releases them with it.
  poly_list_append(&fill, poly_of({{0, 0}, {100, 0}, {100, 100}, {0, 100}}));
  poly_list_append(&fill, poly_of({{20, 20}, {80, 20}, {80, 80}, {20, 80}}));  // a hole
  EXPECT_EQ(pnt_in_poly_list(10, 10, outline, fill), 1);
  // (50, 50) lies inside both outlines of the list, an even number, so the inner one acts as a
  // hole without being marked as such.
  EXPECT_EQ(pnt_in_poly_list(50, 50, outline, fill), 0);
  EXPECT_EQ(pnt_in_poly_list(150, 50, outline, fill), 0);
  GeoPoly* empty = poly_new();
  EXPECT_EQ(pnt_in_poly_test(0, 0, empty, true), 0);
  // With no points there is nothing to measure to, and the result is GEO_NONE rather than 0, which
  // would mean inside or touching.
  EXPECT_EQ(poly_pnt_dist2(0, 0, empty), GEO_NONE);
  poly_free(empty);
  GeoPoly* single = poly_of({{3, 4}});
  EXPECT_EQ(poly_pnt_dist2(0, 0, single), 25);
  poly_free(single);
  poly_list_free(&fill);
  poly_free(outline);
}

TEST_F(PointQueries, CircleCrossings) {
  // The first circle is at the origin and the second at (x2, 0). In the first row they cross at x
  // = 4, where 25 - 16 = 9 gives y = 3 and -3. Touching circles return 1 and fill both points with
  // the same value. The fourth row has one circle inside the other.
  struct Row { int32_t x2; int32_t r1, r2; int expect; int32_t p[4]; } rows[] = {
      {8, 5, 5, 2, {4, 3, 4, -3}},
      {8, 4, 4, 1, {4, 0, 4, 0}},
      {11, 4, 4, 0, {}},
      {1, 10, 2, 0, {}},
      {0, 5, 5, 0, {}}};  // equal centres
  for (const Row& r : rows) {
    GeoCircle* a = circle_new(0, 0, r.r1);
    GeoCircle* b = circle_new(r.x2, 0, r.r2);
    int32_t p[4] = {};
    EXPECT_EQ(circle_circle_intersect(a, b, &p[0], &p[1], &p[2], &p[3]), r.expect) << r.x2;
    if (r.expect) {
      EXPECT_EQ((std::vector<int32_t>(p, p + 4)), (std::vector<int32_t>(r.p, r.p + 4)));
    }
    circle_free(a);
    circle_free(b);
  }
}

}  // namespace
