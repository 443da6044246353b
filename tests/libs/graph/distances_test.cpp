/*
 * Checks squared distances, overlaps, clips and crossing points between boxes, segments, arcs,
 * circles and polygons against small hand-worked integers. Most tests walk a table of rows: build
 * the shapes, call the function, compare, free. Because the distances are squares, a gap of 3 by 4
 * is expected as 25. Coordinates are whole numbers, so several expected values belong to a rounded
 * point and not to the exact one. What the tests allocate has to be freed in the same test, since
 * the fixture's teardown counts the blocks still in use; segments set up as local variables need
 * no free.
 */
#include "libs/graph/distances.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "libs/graph/crossings.h"
#include "tests/libs/graph/geo_fixture.h"

namespace {

using Distances = GeoTest;

// Flattens a point list to x, y, x, y so that one comparison covers both the number of points and
// their order. A null list gives an empty vector, and the list stays with the caller to free.
std::vector<int32_t> pts_of(const PntNode* p) {
  std::vector<int32_t> v;
  for (; p; p = p->next) {
    v.push_back(p->x);
    v.push_back(p->y);
  }
  return v;
}

TEST_F(Distances, BoxAgainstBox) {
  // A box nested in another is measured from border to border, so it is not at 0: the box 4..6
  // inside 0..10 leaves a margin of 4, hence 16. Boxes that touch or partly overlap are at 0. For
  // boxes apart, the gaps on both axes add up as squares: 10 to 13 and 10 to 14 give 9 + 16 = 25.
  struct Row { int32_t a[4], b[4]; int64_t dist; const char* what; } rows[] = {
      {{3, 3, 3, 3}, {3, 3, 3, 3}, 0, "two equal point boxes"},
      {{0, 5, 0, 5}, {0, 0, 10, 10}, 0, "point box on the border"},
      {{5, 5, 5, 5}, {0, 0, 10, 10}, 25, "point box at the centre"},
      {{0, 0, 10, 10}, {13, 14, 13, 14}, 25, "point box outside, by the corner"},
      {{4, 4, 6, 6}, {0, 0, 10, 10}, 16, "2 x 2 box centred inside"},
      {{0, 0, 10, 10}, {4, 4, 6, 6}, 16, "the same, the other way round"},
      {{0, 0, 10, 10}, {10, 0, 20, 10}, 0, "boxes sharing an edge"},
      {{0, 0, 10, 10}, {13, 14, 20, 20}, 25, "apart, corner to corner"},
      {{0, 0, 10, 10}, {-8, 2, -3, 4}, 9, "apart, to the left"},
      {{0, 0, 10, 10}, {2, -9, 4, -5}, 25, "apart, below"},
      {{0, 0, 10, 10}, {5, 5, 20, 20}, 0, "overlapping"}};
  for (const Row& r : rows) {
    GeoBox* a = box_new(r.a[0], r.a[1], r.a[2], r.a[3]);
    GeoBox* b = box_new(r.b[0], r.b[1], r.b[2], r.b[3]);
    EXPECT_EQ(box_box_dist2(a, b), r.dist) << r.what;
    box_free(a);
    box_free(b);
  }
  GeoBox* a = box_new(0, 0, 10, 10);
  GeoBox* b = box_new(5, 2, 20, 4);
  // The shared area is 5 wide (5..10) and 2 high (2..4); the smaller of the two counts, squared to
  // 4.
  EXPECT_EQ(box_overlap_depth2(a, b), 4);
  box_set(b, 10, 2, 20, 4);
  EXPECT_EQ(box_overlap_depth2(a, b), 0);  // touching only
  box_set(b, 11, 2, 20, 4);
  EXPECT_EQ(box_overlap_depth2(a, b), 0);
  // The point (2, 7) is 2 from the left side, 8 from the right, 7 from the bottom and 3 from the
  // top, so the nearest side gives 2 squared.
  EXPECT_EQ(box_edge_dist2(2, 7, a), 4);
  box_free(a);
  box_free(b);
}

TEST_F(Distances, SegmentAgainstSegment) {
  // px, py is the closest point on s2, rounded to whole coordinates, and the distance goes with
  // that rounded point. In the skew row the foot of (10, 3) on s2 is (14.5, 7.5), exactly 40.5
  // away; the reported (14, 8) gives 4 * 4 + 5 * 5 = 41.
  struct Row { int32_t s1[4], s2[4]; int64_t dist; int32_t px, py; const char* what; } rows[] = {
      {{0, 0, 10, 10}, {0, 10, 10, 0}, 0, 5, 5, "crossing diagonals"},
      {{0, 0, 10, 0}, {5, 0, 5, 8}, 0, 5, 0, "a T touch"},
      {{0, 0, 10, 0}, {5, 5, 20, 5}, 25, 5, 5, "parallel horizontals 5 apart, overlapping"},
      {{0, 0, 10, 0}, {13, 4, 20, 4}, 25, 13, 4, "parallel horizontals, end to end"},
      {{0, 0, 0, 10}, {3, 5, 3, 50}, 9, 3, 5, "parallel verticals, overlapping"},
      {{0, 0, 10, 0}, {15, -5, 15, 5}, 25, 15, 0, "horizontal and vertical apart"},
      {{0, 0, 10, 10}, {20, 20, 30, 30}, 200, 20, 20, "collinear diagonals apart"},
      {{0, 0, 10, 10}, {0, 2, 10, 12}, 2, 0, 2, "parallel diagonals side by side: the point stays on s2"},
      {{0, 0, 10, 3}, {12, 10, 20, 2}, 41, 14, 8, "skew segments: an end against the other's middle"},
      {{3, 4, 3, 4}, {0, 0, 10, 0}, 16, 3, 0, "a zero-length segment"}};
  for (const Row& r : rows) {
    GeoSeg a, b;
    seg_set(&a, r.s1[0], r.s1[1], r.s1[2], r.s1[3]);
    seg_set(&b, r.s2[0], r.s2[1], r.s2[2], r.s2[3]);
    int32_t x = 0, y = 0;
    EXPECT_EQ(seg_seg_closest_pnts(&a, &b, &x, &y), r.dist) << r.what;
    EXPECT_EQ(x, r.px) << r.what;
    EXPECT_EQ(y, r.py) << r.what;
    EXPECT_TRUE(seg_box_contains_pnt(x, y, &b)) << r.what;
    // Swapping the segments must leave the distance alone. The closest point is not compared here,
    // as it would then lie on the other segment.
    EXPECT_EQ(seg_seg_dist2(&b, &a), r.dist) << r.what << " (swapped)";
  }
}

// The copper checks take the distance of two horizontal or vertical
// segments from their boxes; the segment engine must agree on every such
// pair: apart, touching, overlapping, collinear, crossing, in a T.
TEST_F(Distances, AxisParallelSegmentsLieAsFarApartAsTheirBoxes) {
  // The fixed seed repeats the same pairs on each run of a build, so a failing pair can be
  // reproduced.
  std::mt19937 rng(9);
  auto at = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
  for (int i = 0; i < 20000; ++i) {
    int32_t s[2][4];
    for (auto& e : s) {
      // A length of at least 1 keeps out zero-length segments, and adding it to x or y leaves the
      // first end the lower one. The small coordinate range makes touching and crossing pairs
      // frequent.
      const int32_t x = at(-12, 12), y = at(-12, 12), len = at(1, 15);
      const bool horizontal = at(0, 1) == 0;
      e[0] = x, e[1] = y, e[2] = horizontal ? x + len : x, e[3] = horizontal ? y : y + len;
    }
    // Only x is stretched, and on both segments alike, so horizontal stays horizontal and vertical
    // stays vertical. A gap of 24 becomes 960000, whose square, about 9.2e11, no longer fits in 32
    // bits.
    if (i % 2) s[1][0] *= 40000, s[1][2] *= 40000, s[0][0] *= 40000, s[0][2] *= 40000;  // board-sized gaps
    GeoSeg a, b;
    seg_set(&a, s[0][0], s[0][1], s[0][2], s[0][3]);
    seg_set(&b, s[1][0], s[1][1], s[1][2], s[1][3]);
    GeoBox* ba = box_new(s[0][0], s[0][1], s[0][2], s[0][3]);
    GeoBox* bb = box_new(s[1][0], s[1][1], s[1][2], s[1][3]);
    ASSERT_EQ(seg_seg_dist2(&a, &b), box_box_dist2(ba, bb))
        << s[0][0] << "," << s[0][1] << "-" << s[0][2] << "," << s[0][3] << " against " << s[1][0] << ","
        << s[1][1] << "-" << s[1][2] << "," << s[1][3];
    box_free(ba);
    box_free(bb);
  }
}

TEST_F(Distances, SegmentAgainstBox) {
  GeoBox* box = box_new(0, 0, 100, 100);
  // A segment inside the box is measured to the border although it counts as overlapping: the
  // first row is 20 from the left side, hence 400 with overlap 1. In the row beside the corner the
  // line x + y = 205 passes (100, 100) at (102.5, 102.5), a square of 12.5; with whole coordinates
  // the gap is 2 by 3, hence 13.
  struct Row { int32_t s[4]; int64_t dist; int overlap; const char* what; } rows[] = {
      {{20, 30, 60, 30}, 400, 1, "wholly inside: distance to the nearest side"},
      {{50, 50, 150, 60}, 0, 1, "crossing the border"},
      {{120, 10, 130, 50}, 400, 0, "right of the box"},
      {{-30, 40, -10, 45}, 100, 0, "left of the box"},
      {{20, 130, 60, 105}, 25, 0, "above the box"},
      {{-10, 15, 15, -10}, 0, 1, "across a corner"},
      {{95, 110, 110, 95}, 13, 0, "beside a corner, bounding boxes overlapping"},
      {{90, 110, 110, 90}, 0, 1, "through the corner point"}};
  for (const Row& r : rows) {
    GeoSeg s;
    seg_set(&s, r.s[0], r.s[1], r.s[2], r.s[3]);
    EXPECT_EQ(seg_box_dist2(&s, box), r.dist) << r.what;
    EXPECT_EQ(seg_box_overlap(&s, box), r.overlap) << r.what;
  }
  // This polygon has the same corners as the box, and the segment is that of the first row, where
  // the box answered 400.
  GeoPoly* same = poly_of({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  GeoSeg inside;
  seg_set(&inside, 20, 30, 60, 30);
  EXPECT_EQ(seg_poly_dist2(&inside, same), 0);  // a polygon is an area
  poly_free(same);
  // A box shrunk to a point behaves as the point itself: (3, 4) lies 4 above the segment.
  GeoBox* pt = box_new(3, 4, 3, 4);
  GeoSeg s;
  seg_set(&s, 0, 0, 10, 0);
  EXPECT_EQ(seg_box_dist2(&s, pt), 16);
  box_free(pt);
  box_free(box);
}

TEST_F(Distances, SegmentClippedByBox) {
  GeoBox* box = box_new(0, 0, 10, 10);
  // With bounded false the line through the segment is clipped; with true, only border crossings
  // on the segment itself count, so a segment strictly inside yields 0. For (5, 2)-(20, 10) the
  // line meets the bottom at x = 1.25 and the right side at y = 4.67, rounded to (1, 0) and (10,
  // 5). The first of these lies before the segment's start, so the bounded call drops it.
  struct Row { int32_t s[4]; bool bounded; int n; int32_t p[4]; } rows[] = {
      {{0, 0, 20, 10}, false, 2, {0, 0, 10, 5}},
      {{0, 0, 20, 10}, true, 2, {0, 0, 10, 5}},
      {{3, 1, 5, 2}, true, 0, {}},
      {{5, 2, 20, 10}, false, 2, {1, 0, 10, 5}},   // A moved onto the bottom side
      {{5, 2, 20, 10}, true, 1, {10, 5}},          // only B kept, moved into A
      {{0, 0, 2, 10}, false, 2, {0, 0, 2, 10}},    // B moved onto the top side
      {{-5, 3, 50, 3}, false, 2, {0, 3, 10, 3}},
      {{-5, 13, 50, 13}, false, 0, {}},
      {{4, -5, 4, 5}, true, 1, {4, 0}}};
  for (const Row& r : rows) {
    GeoSeg s;
    seg_set(&s, r.s[0], r.s[1], r.s[2], r.s[3]);
    int32_t p[4] = {};
    // The count sizes the comparison below, so a wrong one has to stop the test here. Only the
    // points counted are compared.
    ASSERT_EQ(seg_box_clip(&s, box, &p[0], &p[1], &p[2], &p[3], r.bounded), r.n) << r.s[0] << "," << r.s[1];
    EXPECT_EQ(std::vector<int32_t>(p, p + 2 * r.n), std::vector<int32_t>(r.p, r.p + 2 * r.n));
  }
  box_free(box);
}

TEST_F(Distances, SegmentAgainstArc) {
  GeoArc* arc = arc_new(0, 0, 100, 0, 11520);  // upper half circle
  // p holds the points on the arc. At height 50 the circle is crossed at x = 86.6, rounded to 87,
  // and the crossing nearer the segment's second end comes first. In the last row the circle's
  // nearest part lies outside the arc's range, so the arc's start (100, 0) is measured against
  // (10, -50): 90 * 90 + 50 * 50 = 10600.
  struct Row { int32_t s[4]; int64_t dist; int count; int32_t p[4]; const char* what; } rows[] = {
      {{-50, 100, 50, 100}, 0, 1, {0, 100}, "tangent within the range"},
      {{-50, 150, 50, 150}, 2500, 1, {0, 100}, "parallel to the tangent, outside"},
      {{-200, 50, 200, 50}, 0, 2, {87, 50, -87, 50}, "two crossings"},
      {{0, 0, 0, 200}, 0, 1, {0, 100}, "one crossing"},
      {{-10, -50, 10, -50}, 10600, 1, {100, 0}, "inside the circle, below the range: the arc's start"}};
  for (const Row& r : rows) {
    GeoSeg s;
    seg_set(&s, r.s[0], r.s[1], r.s[2], r.s[3]);
    EXPECT_EQ(seg_arc_dist2(&s, arc), r.dist) << r.what;
    int32_t p[4] = {};
    ASSERT_EQ(seg_arc_closest_pnts(&s, arc, &p[0], &p[1], &p[2], &p[3]), r.count) << r.what;
    EXPECT_EQ(std::vector<int32_t>(p, p + 2 * r.count), std::vector<int32_t>(r.p, r.p + 2 * r.count)) << r.what;
  }
  // Named the other way round, the point reported is the segment's.
  GeoSeg s;
  seg_set(&s, -50, 150, 50, 150);
  int32_t p[4];
  EXPECT_EQ(arc_seg_closest_pnts(arc, &s, &p[0], &p[1], &p[2], &p[3]), 1);
  // The count is 1, yet both pairs are filled: the point on the segment first, then its partner on
  // the arc.
  EXPECT_EQ((std::vector<int32_t>(p, p + 4)), (std::vector<int32_t>{0, 150, 0, 100}));
  arc_free(arc);
}

TEST_F(Distances, ArcAgainstArc) {
  // c1 and c2 are centre x, centre y and radius; s and w are start and sweep in 1/64 degree, and a
  // sweep of 0 gives the full circle. The expected point lies on the second arc. In the last row
  // two pairs of ends are equally near, (50, 0) with (0, -50) and (0, 50) with (-50, 0); the
  // second pair is the one reported.
  struct Row { int32_t c1[3]; int32_t s1, w1; int32_t c2[3]; int32_t s2, w2; int64_t dist; int32_t px, py; const char* what; } rows[] = {
      {{0, 0, 50}, 0, 0, {100, 0, 50}, 0, 0, 0, 50, 0, "tangent circles"},
      {{0, 0, 50}, -5760, 11520, {200, 0, 50}, 5760, 11520, 10000, 150, 0, "facing halves along the centre line"},
      {{0, 0, 100}, 0, 0, {50, 0, 20}, 0, 0, 900, 70, 0, "one inside the other"},
      {{0, 0, 50}, 0, 5760, {0, 0, 50}, 11520, 5760, 2 * 50 * 50, -50, 0, "same circle, opposite quarters"}};
  for (const Row& r : rows) {
    GeoArc* a = arc_new(r.c1[0], r.c1[1], r.c1[2], r.s1, r.w1);
    GeoArc* b = arc_new(r.c2[0], r.c2[1], r.c2[2], r.s2, r.w2);
    EXPECT_EQ(arc_arc_dist2(a, b), r.dist) << r.what;
    int32_t p[4];
    arc_arc_closest_pnts(a, b, &p[0], &p[1], &p[2], &p[3]);
    EXPECT_EQ(p[0], r.px) << r.what;
    EXPECT_EQ(p[1], r.py) << r.what;
    arc_free(a);
    arc_free(b);
  }
}

TEST_F(Distances, ArcAgainstBoxCrossingASideIsAtZero) {
  // The upper half of a circle whose top lies inside a wide box: it crosses
  // the bottom side far from every corner.
  GeoArc* arc = arc_new(50, -80, 90, 0, 11520);
  GeoBox* box = box_new(-100, 0, 200, 20);
  EXPECT_EQ(arc_box_overlap(arc, box), 1);
  EXPECT_EQ(arc_box_dist2(arc, box), 0);
  // Apart: measured from the facing side.
  box_set(box, -100, 30, 200, 40);
  // The arc's top is at -80 + 90 = 10 and the box now begins at 30, so the gap is 20.
  EXPECT_EQ(arc_box_overlap(arc, box), 0);
  EXPECT_EQ(arc_box_dist2(arc, box), 400);
  // The arc's box within the box: the margin of the two boxes.
  box_set(box, -100, -100, 200, 20);
  // The arc's box is -40..140 by -80..10. Its margins inside the box are 60 left and right, 20
  // below and 10 above; the smallest, squared, is 100.
  EXPECT_EQ(arc_box_dist2(arc, box), 100);
  arc_free(arc);
  // Around a corner, outside the box, bounding boxes overlapping.
  GeoArc* corner = arc_new(40, 40, 60, 11520, 5760);
  // The arc runs from (-20, 40) to (40, -20) and comes nearest to the corner halfway, where both
  // coordinates are 40 - 42.4 = -2.4, rounded to -2.
  box_set(box, 0, 0, 100, 100);
  EXPECT_EQ(arc_box_overlap(corner, box), 0);
  EXPECT_EQ(arc_box_dist2(corner, box), 8);  // (0,0) against (-2,-2) on the arc
  // The point is the arc's centre, so the distance is the radius, 60 squared.
  GeoBox* pt = box_new(40, 40, 40, 40);
  EXPECT_EQ(arc_box_dist2(corner, pt), 3600);
  box_free(pt);
  arc_free(corner);
  box_free(box);
}

TEST_F(Distances, CircleCrossingsOfSegments) {
  GeoCircle* c = circle_new(0, 0, 10);
  // Of two crossings, the one further towards the segment's second end comes first. The line to
  // (20, 10) meets the circle at (8.94, 4.47), yet (9, 5) is expected: 5 is what the line's height
  // at x = 9, which is 4.5, rounds up to.
  struct Row { int32_t s[4]; bool bounded; int n; int32_t p[4]; } rows[] = {
      {{0, 0, 20, 0}, true, 1, {10, 0}},               // ends inside the circle
      {{0, 0, 20, 0}, false, 2, {10, 0, -10, 0}},
      {{0, 0, 20, 10}, true, 1, {9, 5}},
      {{-5, 10, 5, 10}, false, 1, {0, 10}},            // tangent
      {{3, -20, 3, 20}, true, 2, {3, 10, 3, -10}},
      {{20, 0, 30, 5}, false, 0, {}}};                 // misses the circle's box
  for (const Row& r : rows) {
    GeoSeg s;
    seg_set(&s, r.s[0], r.s[1], r.s[2], r.s[3]);
    int32_t p[4] = {};
    ASSERT_EQ(seg_circle_intersect(&s, c, &p[0], &p[1], &p[2], &p[3], r.bounded), r.n) << r.s[0] << "," << r.s[1];
    EXPECT_EQ(std::vector<int32_t>(p, p + 2 * r.n), std::vector<int32_t>(r.p, r.p + 2 * r.n));
  }
  circle_free(c);
}

TEST_F(Distances, ArcCrossingsWithPolygonAreSortedAlongTheArc) {
  GeoArc* arc = arc_new(0, 0, 10, 0, 11520);
  GeoPoly* band = poly_of({{-20, 4}, {20, 4}, {20, 6}, {-20, 6}});
  PntNode* list = nullptr;
  // Taken edge by edge, both crossings at height 4 would come before those at height 6. The
  // expected order follows the arc from its start at 0 degrees instead, up the right side and down
  // the left.
  EXPECT_EQ(arc_poly_intersect(arc, band, &list, true), 4);
  EXPECT_EQ(pts_of(list), (std::vector<int32_t>{9, 4, 8, 6, -8, 6, -9, 4}));
  pnt_list_free(&list);
  poly_free(band);
  // A corner on the arc counts once for each of its two edges.
  GeoPoly* sq = poly_of({{6, 8}, {20, 8}, {20, 20}, {6, 20}});
  EXPECT_EQ(arc_poly_intersect(arc, sq, &list, true), 2);
  EXPECT_EQ(pts_of(list), (std::vector<int32_t>{6, 8, 6, 8}));
  pnt_list_free(&list);
  // Without a list the crossings are only counted, so there is nothing to free.
  EXPECT_EQ(arc_poly_intersect(arc, sq, nullptr, true), 2);
  poly_free(sq);
  arc_free(arc);
}

TEST_F(Distances, PolygonMeasures) {
  GeoPoly* sq = poly_of({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  GeoPoly* small_in = poly_of({{40, 40}, {60, 40}, {60, 60}});
  GeoPoly* right = poly_of({{105, 0}, {150, 0}, {150, 50}});
  GeoPoly* crossing = poly_of({{90, -10}, {110, -10}, {110, 110}, {90, 110}});
  GeoPoly* empty = poly_new();
  EXPECT_EQ(poly_poly_dist2(sq, right), 25);
  EXPECT_EQ(poly_poly_dist2(right, sq), 25);
  EXPECT_EQ(poly_poly_dist2(sq, small_in), 0);
  EXPECT_EQ(poly_poly_dist2(small_in, sq), 0);
  EXPECT_EQ(poly_poly_overlap(sq, right), 0);
  EXPECT_EQ(poly_poly_overlap(sq, small_in), 1);
  EXPECT_EQ(poly_poly_overlap(sq, crossing), 1);
  EXPECT_EQ(poly_poly_overlap(sq, empty), 0);
  // An empty polygon has no distance: the result is GEO_NONE, which callers must tell apart from a
  // real square. Its overlap is simply 0.
  EXPECT_EQ(poly_poly_dist2(empty, sq), GEO_NONE);

  GeoSeg s;
  seg_set(&s, 110, 50, 120, 60);
  EXPECT_EQ(seg_poly_overlap(&s, sq), 0);
  EXPECT_EQ(seg_poly_dist2(&s, sq), 100);
  seg_set(&s, 50, 50, 150, 50);
  EXPECT_EQ(seg_poly_overlap(&s, sq), 1);
  seg_set(&s, -10, 50, 110, 50);  // both ends outside, crosses two sides
  EXPECT_EQ(seg_poly_overlap(&s, sq), 1);
  EXPECT_EQ(seg_poly_dist2(&s, empty), GEO_NONE);

  GeoBox* inner = box_new(10, 10, 20, 20);
  EXPECT_EQ(box_poly_dist2(inner, sq), 0);  // a box inside the polygon
  EXPECT_EQ(box_poly_overlap(inner, sq), 1);
  // Nesting is not symmetric between the two kinds: the box inside the polygon above is at 0,
  // while this polygon inside a box keeps its margin of 10.
  GeoBox* around = box_new(30, 30, 70, 70);
  EXPECT_EQ(box_poly_dist2(around, small_in), 100);  // polygon inside the box: to the border
  EXPECT_EQ(box_poly_overlap(around, small_in), 1);
  GeoBox* away = box_new(200, 200, 300, 300);
  EXPECT_EQ(box_poly_overlap(away, sq), 0);
  box_free(inner);
  box_free(around);
  box_free(away);

  GeoArc* in_arc = arc_new(50, 50, 10, 0, 5760);
  EXPECT_EQ(arc_poly_dist2(in_arc, sq), 0);
  GeoArc* out_arc = arc_new(200, 50, 90, 5760, 11520);  // left half, nearest at (110, 50)
  EXPECT_EQ(arc_poly_dist2(out_arc, sq), 100);
  arc_free(in_arc);
  arc_free(out_arc);
  for (GeoPoly* p : {sq, small_in, right, crossing, empty}) poly_free(p);
}

// The callback receives nothing but the four coordinates, so the edges are gathered in a global,
// which a test has to clear before the walk.
std::vector<int32_t> g_edges;
void collect_edge(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { g_edges.insert(g_edges.end(), {x1, y1, x2, y2}); }

TEST_F(Distances, EveryEdgeOfAPolygonListInOrder) {
  PolyListNode* list = nullptr;
  poly_list_append(&list, poly_of({{0, 0}, {1, 0}, {1, 1}}));
  poly_list_append(&list, poly_of({{5, 5}, {6, 5}}));
  g_edges.clear();
  poly_list_for_each_edge(list, collect_edge);
  // The closing edge back to the first point is included, so three points give three edges, and
  // the two-point polygon gives its one line there and back.
  EXPECT_EQ(g_edges, (std::vector<int32_t>{0, 0, 1, 0, 1, 0, 1, 1, 1, 1, 0, 0, 5, 5, 6, 5, 6, 5, 5, 5}));
  poly_list_free(&list);
}

}  // namespace
