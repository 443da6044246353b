/*
 * Grows segments, boxes, arcs, circles and polygons by a distance and checks that the source keeps
 * that distance to the edges of the result. expect_room tests one point against an outline, and
 * expect_room_along passes it 17 samples of a segment. Other checks pin the number and order of
 * points, the distance at which an arc's band turns into a circle, and the input for which growing
 * gives null. The outlines that come back belong to the test, which frees them.
 */
#include "libs/graph/outline_growth.h"

#include <gtest/gtest.h>

#include <vector>

#include "libs/graph/angles.h"
#include "libs/graph/point_queries.h"
#include "tests/libs/graph/geo_fixture.h"

namespace {

using OutlineGrowth = GeoTest;

// Copied into a vector so that tests can index the points, compare whole outlines and wrap from
// the last point to the first.
std::vector<std::pair<int32_t, int32_t>> pts(const GeoPoly* p) {
  std::vector<std::pair<int32_t, int32_t>> v;
  for (const PntNode* n = p->pts; n; n = n->next) v.emplace_back(n->x, n->y);
  return v;
}

// The outline holds (x, y) with at least d of room: inside, and every edge
// at least d away. One unit is allowed for the rounding of the sample, and
// slack for the sine table's error at large radii (about 4e-5 of the radius).
void expect_room(const GeoPoly* outline, int32_t x, int32_t y, int64_t d, int64_t slack = 0) {
  EXPECT_TRUE(pnt_in_poly(x, y, outline)) << x << "," << y;
  auto v = pts(outline);
  for (size_t k = 0; k < v.size(); ++k) {
    const auto& p = v[k];
    // The modulo adds the closing edge, which the list leaves implicit.
    const auto& q = v[(k + 1) % v.size()];
    GeoSeg e;
    seg_set(&e, p.first, p.second, q.first, q.second);
    // Squares are compared to avoid a root: d = 100 without slack lets an edge come as near as 99,
    // a bound of 9801. d has to exceed 1 + slack, as a negative difference would square to a
    // positive bound.
    EXPECT_GE(seg_pnt_dist2(x, y, &e), (d - 1 - slack) * (d - 1 - slack)) << "sample " << x << "," << y << " edge " << k;
  }
}

void expect_room_along(const GeoPoly* outline, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int64_t d) {
  // Both ends are sampled, at k = 0 and k = 16. The division truncates, which uses up part of the
  // unit that expect_room allows.
  for (int k = 0; k <= 16; ++k)
    expect_room(outline, x1 + (int32_t)((int64_t)(x2 - x1) * k / 16), y1 + (int32_t)((int64_t)(y2 - y1) * k / 16), d);
}

TEST_F(OutlineGrowth, CirclesUseEightOrSixteenPointsOutsideTheRadius) {
  // 120 and 121 sit on either side of the step from 8 to 16 points.
  struct Row { int32_t r; size_t n; } rows[] = {{5, 8}, {120, 8}, {121, 16}, {2500000, 16}};
  for (const Row& row : rows) {
    GeoPoly* c = circle_to_poly(300, -400, row.r);
    EXPECT_EQ(pts(c).size(), row.n) << row.r;
    // Corners outside the circle do not stop an edge from cutting into it, so the room at the
    // centre is checked as well.
    for (const auto& p : pts(c)) EXPECT_GE(geo_dist2(300, -400, p.first, p.second), (int64_t)row.r * row.r);
    expect_room(c, 300, -400, row.r);
    poly_free(c);
  }
}

TEST_F(OutlineGrowth, SegmentStadiumRunsRoundTheSecondEndFirst) {
  // The end with the larger x is given first, and the outline still has to begin beyond x = 1000.
  GeoSeg* s = seg_new(1000, 0, 0, 0);
  GeoPoly* o = seg_to_outline(s, 100);
  auto v = pts(o);
  ASSERT_EQ(v.size(), 8u);
  for (int k = 0; k < 4; ++k) EXPECT_GT(v[k].first, 1000);
  for (int k = 4; k < 8; ++k) EXPECT_LT(v[k].first, 0);
  for (int k = 0; k < 3; ++k) EXPECT_LT(v[k].second, v[k + 1].second);  // below to above
  for (int k = 4; k < 7; ++k) EXPECT_GT(v[k].second, v[k + 1].second);  // above to below
  poly_free(o);
  seg_free(s);
}

TEST_F(OutlineGrowth, GrownOutlinesKeepTheDistanceFromTheirSource) {
  // The last row is a segment of zero length, which must still get an outline round its one point.
  struct Seg { int32_t x1, y1, x2, y2, d; } segs[] = {
      {0, 0, 1000, 0, 100}, {0, 0, 0, 5000, 250}, {0, 0, 3000, 3000, 127}, {-500, 200, 2600, -1700, 400},
      {10, 10, 10, 10, 50}};
  for (const Seg& row : segs) {
    GeoSeg* s = seg_new(row.x1, row.y1, row.x2, row.y2);
    GeoPoly* o = seg_to_outline(s, row.d);
    expect_room_along(o, row.x1, row.y1, row.x2, row.y2, row.d);
    poly_free(o);
    seg_free(s);
  }
  // The second box is smaller than its distance and the third is a single point; both still have
  // to give eight points.
  struct Box { int32_t x1, y1, x2, y2, d; } boxes[] = {{0, 0, 1000, 400, 100}, {-50, -50, 50, 50, 300}, {7, 7, 7, 7, 40}};
  for (const Box& row : boxes) {
    GeoBox* b = box_new(row.x1, row.y1, row.x2, row.y2);
    GeoPoly* o = box_to_outline(b, row.d);
    EXPECT_EQ(pts(o).size(), 8u);
    expect_room_along(o, row.x1, row.y1, row.x2, row.y1, row.d);
    expect_room_along(o, row.x2, row.y1, row.x2, row.y2, row.d);
    expect_room_along(o, row.x2, row.y2, row.x1, row.y2, row.d);
    expect_room_along(o, row.x1, row.y2, row.x1, row.y1, row.d);
    poly_free(o);
    box_free(b);
  }
}

TEST_F(OutlineGrowth, ArcBandKeepsTheDistanceAlongTheArc) {
  // Angles count 64 to the degree, so 5760 is a quarter turn and 12000 is 187.5 degrees.
  struct Row { int32_t r, start, sweep, d; } rows[] = {{10000, 0, 5760, 500}, {3000, 4000, 12000, 300}, {800000, -3000, 2000, 25400}};
  for (const Row& row : rows) {
    GeoArc* arc = arc_new(100, 200, row.r, row.start, row.sweep);
    GeoPoly* o = arc_to_outline(arc, row.d);
    for (int k = 0; k <= 16; ++k) {
      int32_t x, y;
      geo_polar_pnt(100, 200, row.r, arc->start + (arc->end - arc->start) * k / 16, &x, &y);
      // The slack is 5e-5 of the outer radius, just above the table's error: 825400 / 20000 = 41
      // in the third row, and 0 in the first two.
      expect_room(o, x, y, row.d, ((int64_t)row.r + row.d) / 20000);
    }
    poly_free(o);
    arc_free(arc);
  }
}

TEST_F(OutlineGrowth, ArcWithEndsWithinTwiceTheDistanceBecomesACircle) {
  // A half circle of radius 1000: its ends are 2000 apart.
  GeoArc* arc = arc_new(0, 0, 1000, 0, 11520);
  GeoPoly* o = arc_to_outline(arc, 1000);
  GeoPoly* c = circle_to_poly(0, 0, 2000);
  EXPECT_EQ(pts(o), pts(c));
  poly_free(c);
  poly_free(o);
  // Twice 999 is 1998, less than the 2000 between the ends, so the band stays. Its point count
  // tells it from the circle, which has 16.
  GeoPoly* band = arc_to_outline(arc, 999);
  EXPECT_NE(pts(band).size(), 16u);
  poly_free(band);
  arc_free(arc);
}

TEST_F(OutlineGrowth, GrownSquareIsBevelledAtEveryCorner) {
  GeoPoly* sq = poly_of({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
  GeoPoly* g = poly_grow(sq, 100);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(pts(g).size(), 8u);
  for (const auto& p : pts(sq)) expect_room(g, p.first, p.second, 100);
  expect_room_along(g, 0, 0, 1000, 0, 100);
  expect_room_along(g, 1000, 1000, 0, 1000, 100);
  poly_free(g);
  poly_free(sq);
}

TEST_F(OutlineGrowth, GrownConcaveOutlinesKeepTheDistance) {
  // An L shape, and a block with a slot narrower than twice the distance.
  GeoPoly* l = poly_of({{0, 0}, {3000, 0}, {3000, 1000}, {1000, 1000}, {1000, 3000}, {0, 3000}});
  // The slot is 20 wide, from x = 990 to 1010, so the two sides grown by 150 overlap across it.
  GeoPoly* slot = poly_of({{0, 0}, {2000, 0}, {2000, 2000}, {1010, 2000}, {1010, 500}, {990, 500}, {990, 2000}, {0, 2000}});
  for (GeoPoly* p : {l, slot}) {
    GeoPoly* g = poly_grow(p, 150);
    ASSERT_NE(g, nullptr);
    auto v = pts(p);
    for (size_t k = 0; k < v.size(); ++k) {
      const auto& q = v[(k + 1) % v.size()];
      expect_room_along(g, v[k].first, v[k].second, q.first, q.second, 150);
    }
    // The check the other way round: a point inside the source has distance 0, so this also
    // catches a corner that falls within it.
    for (const auto& q : pts(g)) EXPECT_GE(poly_pnt_dist2(q.first, q.second, p), 150 * 150);
    poly_free(g);
    poly_free(p);
  }
}

TEST_F(OutlineGrowth, GrowingWithoutTwoDistinctPointsGivesNull) {
  GeoPoly* one = poly_of({{5, 5}});
  // Repeats count as one point, so three equal points leave no edge to grow from.
  GeoPoly* same = poly_of({{5, 5}, {5, 5}, {5, 5}});
  EXPECT_EQ(poly_grow(one, 10), nullptr);
  EXPECT_EQ(poly_grow(same, 10), nullptr);
  poly_free(one);
  poly_free(same);
}

}  // namespace
