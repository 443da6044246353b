// Copper-area fill: a 100 x 100 mm area with 1,000, 2,000 and 4,000 round
// and stadium voids. Our union (voids grouped as they are found and each
// group united at once, like the voiding does) and our subtraction (poly_list_subtract) are timed beside
// the independent polygon library on the same input; each answer is checked
// against the library's before it is timed. The summary prints both times
// and their growth per doubling of the void count.
#include <benchmark/benchmark.h>
#include <clipper.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "libs/graph/geo_objects.h"
#include "libs/graph/outline_growth.h"
#include "libs/graph/poly_clip.h"
#include "bench/void_fill_inputs.h"

namespace {

namespace cl = ClipperLib;

using fill_bench::kMm;
using fill_bench::require;
constexpr int32_t kSide = 100 * kMm;

PolyListNode* make_voids(int n) { return fill_bench::make_voids(n, kSide); }
PolyListNode* our_union(const PolyListNode* voids) { return fill_bench::unite_groups(voids); }
PolyListNode* area_outline() { return fill_bench::area_outline(kSide); }

cl::Paths paths_of(const PolyListNode* list) {
  cl::Paths ps;
  for (; list; list = list->next) {
    cl::Path p;
    for (const PntNode* n = list->poly->pts; n; n = n->next) p.push_back(cl::IntPoint(n->x, n->y));
    if (!cl::Orientation(p)) cl::ReversePath(p);
    ps.push_back(p);
  }
  return ps;
}

cl::Paths their_union(const cl::Paths& voids) {
  cl::Clipper c;
  c.AddPaths(voids, cl::ptSubject, true);
  cl::Paths out;
  c.Execute(cl::ctUnion, out, cl::pftNonZero, cl::pftNonZero);
  return out;
}

cl::Paths their_difference(const cl::Paths& area, const cl::Paths& cut) {
  cl::Clipper c;
  c.AddPaths(area, cl::ptSubject, true);
  c.AddPaths(cut, cl::ptClip, true);
  cl::Paths out;
  c.Execute(cl::ctDifference, out, cl::pftNonZero, cl::pftNonZero);
  return out;
}

double even_odd_area(const PolyListNode* list) {
  cl::Paths ps;
  for (; list; list = list->next) {
    cl::Path p;
    for (const PntNode* n = list->poly->pts; n; n = n->next) p.push_back(cl::IntPoint(n->x, n->y));
    ps.push_back(p);
  }
  cl::Clipper c;
  c.AddPaths(ps, cl::ptSubject, true);
  cl::Paths out;
  c.Execute(cl::ctUnion, out, cl::pftEvenOdd, cl::pftEvenOdd);
  double a = 0;
  for (const auto& p : out) a += cl::Area(p);
  return a;
}

double paths_area(const cl::Paths& ps) {
  double a = 0;
  for (const auto& p : ps) a += cl::Area(p);
  return a;
}

// The union fills what the voids enclose, so our united voids must lie
// between the library's union and that union with its holes filled, and our
// fill must be the area minus our voids (within the rounding of crossings:
// a millionth of the area).
void check(int n) {
  PolyListNode* voids = make_voids(n);
  PolyListNode* united = our_union(voids);
  PolyListNode* pieces = area_outline();
  require(poly_list_subtract(united, &pieces, nullptr) == 0, "subtraction failed");
  double tol = 1e-6 * (double)kSide * kSide;
  cl::Paths theirs = their_union(paths_of(voids)), outer;
  for (const auto& p : theirs)
    if (cl::Orientation(p)) outer.push_back(p);
  double ours = even_odd_area(united);
  require(ours >= paths_area(theirs) - tol && ours <= paths_area(their_union(outer)) + tol,
          "union area of " + std::to_string(n) + " voids");
  double fill = paths_area(their_difference(paths_of(area_outline()), paths_of(united)));
  require(std::fabs(even_odd_area(pieces) - fill) <= tol, "fill area of " + std::to_string(n) + " voids");
  poly_list_free(&voids);
  poly_list_free(&united);
  poly_list_free(&pieces);
}

std::map<std::string, std::map<int, double>> g_seconds;  // case -> voids -> seconds per run

template <class Fn>
void timed(benchmark::State& state, const char* name, Fn fn) {
  int n = (int)state.range(0);
  double total = 0;
  for (auto _ : state) {
    double s = fn(n);
    state.SetIterationTime(s);
    total += s;
  }
  g_seconds[name][n] = total / (double)state.iterations();
}

using Clock = std::chrono::steady_clock;
double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

void BM_OurUnion(benchmark::State& state) {
  timed(state, "union ours", [&](int n) {
    PolyListNode* voids = make_voids(n);
    auto t0 = Clock::now();
    PolyListNode* united = our_union(voids);
    double s = since(t0);
    benchmark::DoNotOptimize(united);
    poly_list_free(&united);
    poly_list_free(&voids);
    return s;
  });
}

void BM_TheirUnion(benchmark::State& state) {
  timed(state, "union theirs", [&](int n) {
    PolyListNode* voids = make_voids(n);
    cl::Paths in = paths_of(voids);
    auto t0 = Clock::now();
    cl::Paths out = their_union(in);
    double s = since(t0);
    benchmark::DoNotOptimize(out);
    poly_list_free(&voids);
    return s;
  });
}

void BM_OurSubtract(benchmark::State& state) {
  timed(state, "subtract ours", [&](int n) {
    PolyListNode* voids = make_voids(n);
    PolyListNode* united = our_union(voids);
    PolyListNode* pieces = area_outline();
    auto t0 = Clock::now();
    poly_list_subtract(united, &pieces, nullptr);
    double s = since(t0);
    poly_list_free(&pieces);
    poly_list_free(&united);
    poly_list_free(&voids);
    return s;
  });
}

void BM_TheirSubtract(benchmark::State& state) {
  timed(state, "subtract theirs", [&](int n) {
    PolyListNode* voids = make_voids(n);
    cl::Paths united = their_union(paths_of(voids));
    PolyListNode* area = area_outline();
    cl::Paths a = paths_of(area);
    auto t0 = Clock::now();
    cl::Paths out = their_difference(a, united);
    double s = since(t0);
    benchmark::DoNotOptimize(out);
    poly_list_free(&area);
    poly_list_free(&voids);
    return s;
  });
}

#define SIZES ->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->UseManualTime()
BENCHMARK(BM_OurUnion) SIZES;
BENCHMARK(BM_TheirUnion) SIZES;
BENCHMARK(BM_OurSubtract) SIZES;
BENCHMARK(BM_TheirSubtract) SIZES;

void print_summary() {
  std::printf("\n%-16s %10s %10s %10s   (ms per fill; growth = time(2n) / time(n))\n", "", "1000", "2000", "4000");
  for (const auto& [name, by_n] : g_seconds) {
    std::printf("%-16s", name.c_str());
    for (int n : {1000, 2000, 4000}) std::printf(" %10.2f", by_n.count(n) ? by_n.at(n) * 1e3 : 0.0);
    std::printf("   growth");
    for (int n : {1000, 2000})
      if (by_n.count(n) && by_n.count(2 * n) && by_n.at(n) > 0) std::printf(" %.2f", by_n.at(2 * n) / by_n.at(n));
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (int n : {1000, 2000, 4000}) check(n);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  print_summary();
  return 0;
}
