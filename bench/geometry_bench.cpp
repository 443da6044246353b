// Point in polygon on a 1,000-point outline and the pair distances of the
// geometry library, per call. Every case checks its answer before it is
// timed, so a faster wrong result fails.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "libs/graph/angles.h"
#include "libs/graph/distances.h"
#include "libs/graph/geo_objects.h"
#include "libs/graph/point_queries.h"

namespace {

// Builds small known shapes, puts one query on each through this check and then repeats that query
// in the timed loop. Coordinates are nanometres, so distances come back squared and outgrow 32
// bits. Arcs are given as centre, radius, start angle and sweep, with 11520 for a half turn. Cases
// with polygons, arcs or boxes call geo_pools_create before the first allocation and free their
// shapes after the loop, while segments are plain locals. A failed check ends the whole process,
// so no later case runs either.
void require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "geometry_bench: wrong result: %s\n", what);
    std::exit(1);
  }
}

// A 1,000-point gear: every other point 10 % further out, radius 1 mm.
GeoPoly* gear(int n) {
  // The list is only scaffolding: it is freed once the polygon is built from it, and the caller
  // owns the polygon and frees it with poly_free.
  PntNode* head = nullptr;
  for (int i = 0; i < n; ++i) {
    int32_t x, y;
    geo_polar_pnt(0, 0, i % 2 ? 1000000 : 1100000, i * (ANGLE_FULL / n), &x, &y);
    pnt_list_append(&head, x, y);
  }
  GeoPoly* p = poly_new_from_list(head);
  pnt_list_free(&head);
  return p;
}

// Query points on rays in every direction: half well inside, half outside.
std::vector<std::pair<int32_t, int32_t>> queries() {
  std::vector<std::pair<int32_t, int32_t>> q;
  for (int i = 0; i < 64; ++i) {
    int32_t x, y;
    // Even indexes lie at 1.5 mm, beyond the 1.1 mm tips, and odd ones at 0.5 mm, inside the 1 mm
    // notches. The check in BM_PntInPoly1000 relies on this parity.
    geo_polar_pnt(0, 0, i % 2 ? 500000 : 1500000, i * 359 + 7, &x, &y);
    q.emplace_back(x, y);
  }
  return q;
}

void BM_PntInPoly1000(benchmark::State& state) {
  geo_pools_create();
  GeoPoly* p = gear(1000);
  const auto q = queries();
  for (size_t i = 0; i < q.size(); ++i)
    require(pnt_in_poly(q[i].first, q[i].second, p) == (i % 2 == 1), "pnt_in_poly on the gear");
  size_t i = 0;
  for (auto _ : state) {
    // The mask works because there are exactly 64 queries; the timed calls alternate between
    // outside and inside points.
    const auto& pt = q[i++ & 63];
    benchmark::DoNotOptimize(pnt_in_poly(pt.first, pt.second, p));
  }
  poly_free(p);
}
BENCHMARK(BM_PntInPoly1000);

void BM_SegSegSkew(benchmark::State& state) {
  GeoSeg a, b;
  seg_set(&a, 0, 0, 1000000, 300000);
  seg_set(&b, 1200000, 1000000, 2000000, 200000);
  // The end (1000000, 300000) of a is nearest to (1450000, 750000) within b, so the segments are
  // clearly apart; only that is checked, not the value.
  require(seg_seg_dist2(&a, &b) > 0, "skew segments apart");
  for (auto _ : state) benchmark::DoNotOptimize(seg_seg_dist2(&a, &b));
}
BENCHMARK(BM_SegSegSkew);

void BM_SegSegCrossing(benchmark::State& state) {
  GeoSeg a, b;
  seg_set(&a, 0, 0, 1000000, 1000000);
  seg_set(&b, 0, 1000000, 1000000, 0);
  // The diagonals meet at (500000, 500000).
  require(seg_seg_dist2(&a, &b) == 0, "crossing segments");
  for (auto _ : state) benchmark::DoNotOptimize(seg_seg_dist2(&a, &b));
}
BENCHMARK(BM_SegSegCrossing);

void BM_SegSegParallel(benchmark::State& state) {
  GeoSeg a, b;
  seg_set(&a, 0, 0, 1000000, 0);
  seg_set(&b, 500000, 5000, 2000000, 5000);
  // The x ranges overlap from 500000 to 1000000, so the gap is purely vertical: 5000 squared is
  // 25000000.
  require(seg_seg_dist2(&a, &b) == 25000000, "parallel horizontals");
  for (auto _ : state) benchmark::DoNotOptimize(seg_seg_dist2(&a, &b));
}
BENCHMARK(BM_SegSegParallel);

void BM_SegArc(benchmark::State& state) {
  geo_pools_create();
  GeoArc* arc = arc_new(0, 0, 1000000, 0, 11520);
  GeoSeg s;
  seg_set(&s, -500000, 1500000, 500000, 1500000);
  // The top of the arc is (0, 1000000), directly below the segment at y 1500000: 500000 squared.
  require(seg_arc_dist2(&s, arc) == 250000000000LL, "segment above a half circle");
  for (auto _ : state) benchmark::DoNotOptimize(seg_arc_dist2(&s, arc));
  arc_free(arc);
}
BENCHMARK(BM_SegArc);

void BM_ArcArc(benchmark::State& state) {
  geo_pools_create();
  GeoArc* a = arc_new(0, 0, 500000, -5760, 11520);
  GeoArc* b = arc_new(2000000, 0, 500000, 5760, 11520);
  // The arcs bulge towards each other along the x axis, leaving 2000000 - 2 * 500000 = 1000000
  // between them.
  require(arc_arc_dist2(a, b) == 1000000000000LL, "facing half circles");
  for (auto _ : state) benchmark::DoNotOptimize(arc_arc_dist2(a, b));
  arc_free(a);
  arc_free(b);
}
BENCHMARK(BM_ArcArc);

void BM_BoxBox(benchmark::State& state) {
  geo_pools_create();
  GeoBox* a = box_new(0, 0, 1000000, 1000000);
  GeoBox* b = box_new(1300000, 1400000, 2000000, 2000000);
  // The gaps are 300000 in x and 400000 in y, so the corner distance is 500000.
  require(box_box_dist2(a, b) == 250000000000LL, "boxes corner to corner");
  for (auto _ : state) benchmark::DoNotOptimize(box_box_dist2(a, b));
  box_free(a);
  box_free(b);
}
BENCHMARK(BM_BoxBox);

void BM_ArcBox(benchmark::State& state) {
  geo_pools_create();
  GeoArc* arc = arc_new(500000, -800000, 900000, 0, 11520);
  GeoBox* box = box_new(-1000000, 0, 2000000, 200000);
  // The arc peaks at y 100000, inside the box, and cuts its lower side y = 0 about 412000 either
  // side of x 500000.
  require(arc_box_dist2(arc, box) == 0, "arc crossing a box side");
  for (auto _ : state) benchmark::DoNotOptimize(arc_box_dist2(arc, box));
  arc_free(arc);
  box_free(box);
}
BENCHMARK(BM_ArcBox);

void BM_SegPoly1000(benchmark::State& state) {
  geo_pools_create();
  GeoPoly* p = gear(1000);
  GeoSeg s;
  seg_set(&s, 1200000, -100000, 1300000, 100000);
  // The nearest end of the segment is about 1204000 from the centre, past the tips at 1100000.
  require(seg_poly_dist2(&s, p) > 0, "segment beside the gear");
  for (auto _ : state) benchmark::DoNotOptimize(seg_poly_dist2(&s, p));
  poly_free(p);
}
BENCHMARK(BM_SegPoly1000);

}  // namespace

BENCHMARK_MAIN();
