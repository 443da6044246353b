// Polygon union and subtraction beside the independent polygon library, on
// the same inputs, each answer checked against the library's before it is
// timed:
//  - pairs of outlines of 100 to 102,400 points: rectilinear (two skylines
//    of random columns, half a column apart), octilinear (skylines whose
//    steps are 45-degree slopes) and combs (a bar with teeth, the second
//    comb shifted by half a tooth); poly_merge and poly_subtract, whose
//    areas must equal the library's exactly (every crossing lies on the
//    grid);
//  - copper-area fill: a 100 x 100 mm area with 1,000, 2,000 and 4,000
//    round and stadium voids, our union (voids grouped as they are found and
//    each group united at once, like the voiding does) and our
//    poly_list_subtract, within a millionth of the area of the library's.
// The summary prints both processor times (the fastest run of each), their ratio and
// their growth per doubling of the size. The pairs are timed on the pair and
// its half turn in turns (below).
#include <benchmark/benchmark.h>
#include <clipper.hpp>

#include <algorithm>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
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

// The thread's processor time: the machine is shared, and other programs'
// load must not count.
struct Clock {
  using time_point = double;
  static double now() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec + 1e-9 * (double)t.tv_nsec;
  }
};
double since(double t0) { return Clock::now() - t0; }

// ---- outline pairs ----

using Ring = std::vector<std::pair<int32_t, int32_t>>;
constexpr int32_t kUnit = 2000;  // every coordinate a multiple: crossings of 45-degree slopes stay on the grid

// Heights of a skyline: a random walk between 20 and 100 in steps of 1 to 6,
// never standing still (small steps keep the slopes of 100,000 points on the
// board).
std::vector<int32_t> heights(int32_t cols, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<int32_t> h{20 + (int32_t)(rng() % 80)};
  while ((int32_t)h.size() < cols) {
    int32_t step = 1 + (int32_t)(rng() % 6), v = h.back() + (rng() % 2 ? step : -step);
    h.push_back(v < 20 || v > 100 ? h.back() + (v < 20 ? step : -step) : v);
  }
  return h;
}

// A bar with columns of random height on it, n points; the second of a pair
// is shifted by half a column and starts lower.
Ring rectilinear(int32_t n, int second) {
  const int32_t cols = (n - 2) / 2, w = 4 * kUnit, shift = second ? w / 2 : 0, base = second ? -kUnit : 0;
  std::vector<int32_t> h = heights(cols, second ? 7 : 3);
  Ring r{{shift, base}, {shift + cols * w, base}};
  for (int32_t i = cols - 1; i >= 0; --i) {
    r.push_back({shift + (i + 1) * w, h[i] * kUnit});
    r.push_back({shift + i * w, h[i] * kUnit});
  }
  return r;
}

// The same skyline with a 45-degree slope from each column to the next.
Ring octilinear(int32_t n, int second) {
  const int32_t cols = (n - 2) / 2, w = 4 * kUnit, base = second ? -kUnit : 0;
  std::vector<int32_t> h = heights(cols, second ? 7 : 3);
  Ring top;  // left to right
  int32_t x = second ? w / 2 : 0;
  const int32_t x0 = x;
  for (int32_t i = 0; i < cols; ++i) {
    if (i > 0) x += std::abs(h[i] - h[i - 1]) * kUnit;
    top.push_back({x, h[i] * kUnit});
    x += w;
    top.push_back({x, h[i] * kUnit});
  }
  Ring r{{x0, base}, {x, base}};
  r.insert(r.end(), top.rbegin(), top.rend());
  return r;
}

// A bar with n / 4 teeth; the second comb is shifted by half a tooth to the
// right and half the bar down, so that every tooth crosses one of the other.
Ring comb(int32_t n, int second) {
  const int32_t teeth = (n - 4) / 4, t = 4 * kUnit, pitch = 2 * t, bar = 10 * kUnit, len = 200 * kUnit;
  const int32_t dx = second ? t / 2 : 0, dy = second ? -bar / 2 : 0;
  const int32_t width = teeth * pitch + t;
  Ring r{{dx, dy}, {dx + width, dy}, {dx + width, dy + bar}};
  for (int32_t k = teeth - 1; k >= 0; --k) {
    const int32_t x = dx + t + k * pitch;
    r.push_back({x + t, dy + bar});
    r.push_back({x + t, dy + bar + len});
    r.push_back({x, dy + bar + len});
    r.push_back({x, dy + bar});
  }
  r.push_back({dx, dy + bar});
  return r;
}

struct Shape {
  const char* name;
  Ring (*make)(int32_t, int);
};
const Shape kShapes[] = {{"rectilinear", rectilinear}, {"octilinear", octilinear}, {"comb", comb}};
// POLY_BENCH_SHAPE (environment) keeps the pairs of that one shape, for
// profiling a case alone.
bool shape_wanted(const Shape& s) {
  const char* only = std::getenv("POLY_BENCH_SHAPE");
  return !only || std::string(only) == s.name;
}
// POLY_BENCH_MAX (environment) caps the sizes, for slower builds.
const std::vector<int32_t> kPoints = [] {
  std::vector<int32_t> sizes;
  const char* cap = std::getenv("POLY_BENCH_MAX");
  for (int32_t n = 100; n <= 102400; n *= 2)
    if (!cap || n <= std::atoi(cap)) sizes.push_back(n);
  return sizes;
}();

// Every shape stands upright (its columns or teeth point along +x), so that a
// horizontal line crosses few of its edges: the library's sweep costs the
// edges a line crosses for every local minimum.
GeoPoly* geo_of(const Ring& r) {
  PntNode *head = nullptr, *last = nullptr;
  for (auto [y, x] : r) last = pnt_list_insert(&head, last, x, y);
  GeoPoly* p = poly_new_from_list(head);
  pnt_list_free(&head);
  return p;
}

cl::Path path_of(const Ring& r) {
  cl::Path p;
  for (auto [y, x] : r) p.push_back(cl::IntPoint(x, y));
  return p;
}

cl::Paths paths_of(const PolyListNode* list) {
  cl::Paths ps;
  for (; list; list = list->next) {
    cl::Path p;
    for (const PntNode* n = list->poly->pts; n; n = n->next) p.push_back(cl::IntPoint(n->x, n->y));
    ps.push_back(p);
  }
  return ps;
}

// Twice the signed area, exactly.
__int128 area2(const cl::Path& p) {
  __int128 a = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const cl::IntPoint &u = p[i], &v = p[(i + 1) % p.size()];
    a += (__int128)u.X * v.Y - (__int128)v.X * u.Y;
  }
  return a;
}
// Of loops whose orientation tells holes from outer outlines.
__int128 net_area2(const cl::Paths& ps) {
  __int128 a = 0;
  for (const auto& p : ps) a += area2(p);
  return a < 0 ? -a : a;
}

cl::Paths clip(cl::ClipType op, const cl::Paths& a, const cl::Paths& b) {
  cl::Clipper c;
  c.AddPaths(a, cl::ptSubject, true);
  c.AddPaths(b, cl::ptClip, true);
  cl::Paths out;
  c.Execute(op, out, cl::pftNonZero, cl::pftNonZero);
  return out;
}

struct Pair {
  GeoPoly *a, *b;
  cl::Paths pa, pb;
};

// turned: both outlines turned half round (every point negated), the same
// work on other numbers.
Pair make_pair(const Shape& s, int32_t n, bool turned = false) {
  Ring ra = s.make(n, 0), rb = s.make(n, 1);
  if (turned)
    for (Ring* r : {&ra, &rb})
      for (auto& [y, x] : *r) y = -y, x = -x;
  return Pair{geo_of(ra), geo_of(rb), {path_of(ra)}, {path_of(rb)}};
}

// Timed runs take the pair and its half turn in turns: a run repeating the
// very same input lets the processor's branch predictor learn a small run
// whole (a run of 800 points then takes 5 to 10 % less time than when the
// inputs differ, one of 1,600 none), which larger runs never get. POLY_BENCH_SAME (environment)
// repeats the same pair, as earlier versions of this benchmark did.
const bool kAlternate = std::getenv("POLY_BENCH_SAME") == nullptr;

void free_pair(Pair& p) {
  poly_free(p.a);
  poly_free(p.b);
}

// Our union gives the outer outlines (holes filled), so it is compared with
// the outer outlines of the library's.
void check_pair(const Shape& s, int32_t n, bool turned) {
  Pair p = make_pair(s, n, turned);
  const std::string what = std::string(s.name) + " " + std::to_string(n) + (turned ? " turned" : "");
  PolyListNode* u = nullptr;
  require(poly_merge(p.a, p.b, &u) >= 1, "union of " + what);
  cl::Paths outer;
  for (const auto& q : clip(cl::ctUnion, p.pa, p.pb))
    if (cl::Orientation(q)) outer.push_back(q);
  require(net_area2(paths_of(u)) == net_area2(outer), "union area of " + what);
  PolyListNode* d = nullptr;
  require(poly_subtract(p.a, p.b, &d) >= 1, "subtraction of " + what);
  require(net_area2(paths_of(d)) == net_area2(clip(cl::ctDifference, p.pa, p.pb)), "difference area of " + what);
  poly_list_free(&u);
  poly_list_free(&d);
  free_pair(p);
}

// case -> size -> fastest seconds
std::map<std::string, std::map<int, double>> g_seconds;

void record(benchmark::State& state, const std::string& name, const std::function<double(int)>& fn) {
  const int n = (int)state.range(0);
  double best = 1e30;
  for (auto _ : state) {
    const double s = fn(n);
    state.SetIterationTime(s);
    best = std::min(best, s);
  }
  auto& slot = g_seconds[name];
  slot[n] = slot.count(n) ? std::min(slot[n], best) : best;
}

void register_pairs() {
  for (const Shape& s : kShapes) {
    if (!shape_wanted(s)) continue;
    for (int op = 0; op < 2; ++op) {
      const std::string base = std::string(s.name) + (op ? " subtract" : " union");
      auto ours = [&s, op](benchmark::State& state) {
        int turn = 0;
        record(state, std::string(s.name) + (op ? " subtract" : " union") + " ours", [&](int n) {
          Pair p = make_pair(s, n, kAlternate && (turn++ & 1));
          PolyListNode* out = nullptr;
          auto t0 = Clock::now();
          if (op)
            poly_subtract(p.a, p.b, &out);
          else
            poly_merge(p.a, p.b, &out);
          double sec = since(t0);
          poly_list_free(&out);
          free_pair(p);
          return sec;
        });
      };
      auto theirs = [&s, op](benchmark::State& state) {
        int turn = 0;
        record(state, std::string(s.name) + (op ? " subtract" : " union") + " theirs", [&](int n) {
          Pair p = make_pair(s, n, kAlternate && (turn++ & 1));
          auto t0 = Clock::now();
          cl::Paths out = clip(op ? cl::ctDifference : cl::ctUnion, p.pa, p.pb);
          double sec = since(t0);
          benchmark::DoNotOptimize(out);
          free_pair(p);
          return sec;
        });
      };
      for (auto [who, fn] : {std::pair{"ours", std::function<void(benchmark::State&)>(ours)},
                             std::pair{"theirs", std::function<void(benchmark::State&)>(theirs)}}) {
        auto* b = benchmark::RegisterBenchmark((base + " " + who).c_str(), fn);
        for (int32_t n : kPoints) b->Arg(n);
        b->Unit(benchmark::kMillisecond)->UseManualTime();
      }
    }
  }
}

// ---- copper-area fill ----

PolyListNode* make_voids(int n) { return fill_bench::make_voids(n, kSide); }
PolyListNode* our_union(const PolyListNode* voids) { return fill_bench::unite_groups(voids); }
PolyListNode* area_outline() { return fill_bench::area_outline(kSide); }

// Outlines turned to the library's orientation.
cl::Paths oriented(const PolyListNode* list) {
  cl::Paths ps = paths_of(list);
  for (auto& p : ps)
    if (!cl::Orientation(p)) cl::ReversePath(p);
  return ps;
}

cl::Paths their_union(const cl::Paths& voids) { return clip(cl::ctUnion, voids, {}); }
cl::Paths their_difference(const cl::Paths& area, const cl::Paths& cut) { return clip(cl::ctDifference, area, cut); }

double even_odd_area(const PolyListNode* list) {
  cl::Clipper c;
  c.AddPaths(paths_of(list), cl::ptSubject, true);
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
void check_fill(int n) {
  PolyListNode* voids = make_voids(n);
  PolyListNode* united = our_union(voids);
  PolyListNode* pieces = area_outline();
  require(poly_list_subtract(united, &pieces, nullptr) == 0, "subtraction failed");
  double tol = 1e-6 * (double)kSide * kSide;
  cl::Paths theirs = their_union(oriented(voids)), outer;
  for (const auto& p : theirs)
    if (cl::Orientation(p)) outer.push_back(p);
  double ours = even_odd_area(united);
  require(ours >= paths_area(theirs) - tol && ours <= paths_area(their_union(outer)) + tol,
          "union area of " + std::to_string(n) + " voids");
  double fill = paths_area(their_difference(oriented(area_outline()), oriented(united)));
  require(std::fabs(even_odd_area(pieces) - fill) <= tol, "fill area of " + std::to_string(n) + " voids");
  poly_list_free(&voids);
  poly_list_free(&united);
  poly_list_free(&pieces);
}

void BM_FillUnionOurs(benchmark::State& state) {
  record(state, "fill union ours", [&](int n) {
    PolyListNode* voids = make_voids(n);
    auto t0 = Clock::now();
    PolyListNode* united = our_union(voids);
    double s = since(t0);
    poly_list_free(&united);
    poly_list_free(&voids);
    return s;
  });
}

void BM_FillUnionTheirs(benchmark::State& state) {
  record(state, "fill union theirs", [&](int n) {
    PolyListNode* voids = make_voids(n);
    cl::Paths in = oriented(voids);
    auto t0 = Clock::now();
    cl::Paths out = their_union(in);
    double s = since(t0);
    benchmark::DoNotOptimize(out);
    poly_list_free(&voids);
    return s;
  });
}

void BM_FillSubtractOurs(benchmark::State& state) {
  record(state, "fill subtract ours", [&](int n) {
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

void BM_FillSubtractTheirs(benchmark::State& state) {
  record(state, "fill subtract theirs", [&](int n) {
    PolyListNode* voids = make_voids(n);
    cl::Paths united = their_union(oriented(voids));
    PolyListNode* area = area_outline();
    cl::Paths a = oriented(area);
    auto t0 = Clock::now();
    cl::Paths out = their_difference(a, united);
    double s = since(t0);
    benchmark::DoNotOptimize(out);
    poly_list_free(&area);
    poly_list_free(&voids);
    return s;
  });
}

const std::vector<int32_t> kVoids = {1000, 2000, 4000};
#define FILL_SIZES ->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->UseManualTime()
BENCHMARK(BM_FillUnionOurs) FILL_SIZES;
BENCHMARK(BM_FillUnionTheirs) FILL_SIZES;
BENCHMARK(BM_FillSubtractOurs) FILL_SIZES;
BENCHMARK(BM_FillSubtractTheirs) FILL_SIZES;

// One line per size of a case: both times, their ratio and growth.
void print_case(const std::string& name, const std::vector<int32_t>& sizes) {
  const auto& ours = g_seconds[name + " ours"];
  const auto& theirs = g_seconds[name + " theirs"];
  if (ours.empty() || theirs.empty()) return;
  double worst_ratio = 0, worst_growth = 0;
  std::printf("\n%s\n%10s %12s %12s %8s %8s %8s\n", name.c_str(), "size", "ours ms", "theirs ms", "ratio",
              "growth", "theirs");
  for (size_t i = 0; i < sizes.size(); ++i) {
    const int n = sizes[i];
    if (!ours.count(n) || !theirs.count(n)) continue;
    const double o = ours.at(n), t = theirs.at(n), ratio = o / t;
    worst_ratio = std::max(worst_ratio, ratio);
    std::printf("%10d %12.3f %12.3f %8.2f", n, o * 1e3, t * 1e3, ratio);
    if (i > 0 && ours.count(sizes[i - 1]) && theirs.count(sizes[i - 1])) {
      const double g = o / ours.at(sizes[i - 1]);
      worst_growth = std::max(worst_growth, g);
      std::printf(" %8.2f %8.2f", g, t / theirs.at(sizes[i - 1]));
    }
    std::printf("\n");
  }
  std::printf("%s: worst ratio %.2f (aim: at most 2), worst growth per doubling %.2f (aim: at most 2.3)\n",
              name.c_str(), worst_ratio, worst_growth);
}

void print_summary() {
  std::printf("\nfastest run of each (ratio = ours / theirs; growth = time(2n) / time(n))\n");
  for (const Shape& s : kShapes)
    for (const char* op : {" union", " subtract"}) print_case(std::string(s.name) + op, kPoints);
  for (const char* op : {"fill union", "fill subtract"}) print_case(op, kVoids);
}

}  // namespace

int main(int argc, char** argv) {
  for (const Shape& s : kShapes)
    if (shape_wanted(s))
      for (int32_t n : kPoints)
        for (bool turned : {false, true}) check_pair(s, n, turned);
  for (int n : kVoids) check_fill(n);
  register_pairs();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  print_summary();
  return 0;
}
