#include "libs/graph/arc_polyline.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "libs/graph/angles.h"
#include "libs/graph/point_queries.h"
#include "libs/records/memory.h"
#include "tests/libs/graph/geo_fixture.h"

namespace {

using ArcPolyline = GeoTest;

struct Split {
  std::vector<std::pair<int32_t, int32_t>> outer, inner;
};

Split split(const GeoArc* arc, int32_t a, int32_t n) {
  int32_t *outer = nullptr, *inner = nullptr, count = -1;
  EXPECT_EQ(arc_to_polyline(arc, a, n, &outer, &inner, &count), 1);
  Split s;
  for (int32_t k = 0; k < count; ++k) {
    s.outer.emplace_back(outer[2 * k], outer[2 * k + 1]);
    s.inner.emplace_back(inner[2 * k], inner[2 * k + 1]);
  }
  mem_free(outer);
  mem_free(inner);
  return s;
}

TEST_F(ArcPolyline, ZeroOrImpossibleSweepGivesNothing) {
  // No sweep, an end before the start (a wrapped 16-bit angle) and more than
  // a full turn.
  for (auto [start, end] : {std::pair{2880, 2880}, {20000, -20000}, {100, 99}, {-23040, 23039}}) {
    GeoArc arc{};
    arc.r = 100;
    arc.start = static_cast<int16_t>(start);
    arc.end = static_cast<int16_t>(end);
    int32_t *outer = nullptr, *inner = nullptr;
    int32_t count = -7;
    EXPECT_EQ(arc_to_polyline(&arc, 10, 0, &outer, &inner, &count), 0) << start << " " << end;
    EXPECT_EQ(outer, nullptr);
    EXPECT_EQ(inner, nullptr);
    EXPECT_EQ(count, -7);
  }
}

TEST_F(ArcPolyline, StepAndCountFollowTheSweepAndRadius) {
  struct Row { int32_t r, a, n, start, sweep, count; } rows[] = {
      {1000, 0, 1, 0, 5760, 3},        // quarter in one step: start, 45 degrees, end
      {1000, 100, 4, 0, 11520, 6},     // half circle in four steps
      {500, 0, 0, 0, 23040, 32},       // automatic: 12 degrees from a radius of 500 up
      {90000, 0, 0, 0, 23040, 32},
      {450, 0, 0, 0, 23040, 30},       // 13 degrees (832)
      {0, 0, 0, 0, 23040, 6},          // radius 0: 90 degrees
      {1000, 0, 8, 0, 23040, 10},
      {1000, 0, 16, 0, 23040, 18},
      {1000, 0, 100000, 0, 5760, 3},   // a step of 0 becomes the sweep
  };
  for (const Row& row : rows) {
    GeoArc* arc = arc_new(0, 0, row.r, row.start, row.sweep);
    Split s = split(arc, row.a, row.n);
    EXPECT_EQ(s.outer.size(), (size_t)row.count) << "r " << row.r << " n " << row.n;
    arc_free(arc);
  }
}

TEST_F(ArcPolyline, QuarterArcPointsLieOnTheCircumscribedCircle) {
  GeoArc* arc = arc_new(0, 0, 1000, 0, 5760);
  Split s = split(arc, 0, 1);
  // R = 1000 * 10,000 / cos(45) + 4 = 1418; exact ends are pushed outward and
  // kept in the square of side 2R.
  EXPECT_EQ(s.outer, (std::vector<std::pair<int32_t, int32_t>>{{1418, 1}, {1003, 1003}, {1, 1418}}));
  arc_free(arc);
}

// The outer polyline must enclose the band's outer edge and the inner one
// must stay inside its inner edge. Sines come from a one-degree table whose
// error (up to about 4e-5 of the radius) passes the 4-unit margin at large
// radii, so that much is allowed.
TEST_F(ArcPolyline, PolylinesNeverCutIntoTheBand) {
  struct Row { int32_t cx, cy, r, a, start, sweep; } rows[] = {
      {0, 0, 1000, 100, 0, 5760},        {5000, -3000, 250000, 20000, 1000, 9000},
      {-7, 3, 120, 10, -5760, 23040},    {100, 100, 3000000, 127000, 17000, 11520},
      {0, 0, 50, 0, 0, 23040},
  };
  for (const Row& row : rows) {
    GeoArc* arc = arc_new(row.cx, row.cy, row.r, row.start, row.sweep);
    Split s = split(arc, row.a, 0);
    int64_t ro = row.r + row.a, ri = row.r - row.a;
    int64_t slack = ro / 20000;
    ro -= slack;
    ri += slack;
    for (size_t k = 0; k + 1 < s.outer.size(); ++k) {
      GeoSeg seg;
      seg_set(&seg, s.outer[k].first, s.outer[k].second, s.outer[k + 1].first, s.outer[k + 1].second);
      EXPECT_GE(seg_pnt_dist2(row.cx, row.cy, &seg), ro * ro) << "outer edge " << k << " r " << row.r;
    }
    for (const auto& p : s.inner) EXPECT_LE(geo_dist2(row.cx, row.cy, p.first, p.second), ri * ri);
    arc_free(arc);
  }
}

TEST_F(ArcPolyline, WideBandCollapsesTheInnerPolylineToTheCentre) {
  GeoArc* arc = arc_new(1000, 2000, 100, 0, 11520);
  Split s = split(arc, 99, 4);
  ASSERT_EQ(s.inner.size(), 6u);
  for (size_t k = 1; k < s.inner.size(); ++k) EXPECT_LE(geo_dist2(1000, 2000, s.inner[k].first, s.inner[k].second), 2);
  arc_free(arc);
}

}  // namespace
