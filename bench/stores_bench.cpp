// Copper store queries on generated boards. The argument is the board size in
// percent: 100 is 200,000 trace elements on four layers and 50,000 pins and
// vias on a 10-inch board, 25 a quarter of that and 200 double. The board
// area grows with the element count, so the density stays the same and the
// time per query at 25, 50, 100 and 200 (50k to 400k elements) shows the
// growth with board size (aim: at most 1.2 per doubling). BM_FullScan sums
// every trace record of the same board, copied to one array, in the same
// process: the reference of a point look-up (aim: at most a twentieth of it
// at 200k). The table after the run gives the growth and the ratio, and the
// elements each query visits: the same at every size, but for the
// any-angle segment sweep, which offers every vector of its layer whatever
// its place; SegmentSweepNear is the same sweep offering only the vectors
// within its distance (trc_sweep_reach, as the checks and the connection
// searches ask for it), SegmentSweepTrees the straight kinds only.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <ctime>
#include <string>
#include <vector>

#include "core/board/layers.h"
#include "core/board/technology.h"
#include "core/copper/pad_store.h"
#include "core/copper/spatial_search.h"
#include "core/copper/trace_store.h"
#include "core/route/area_search.h"
#include "libs/graph/geo_objects.h"
#include "libs/records/node_tree.h"

namespace {

constexpr int32_t kLayers = 4;
constexpr int32_t kMil = 25400;

struct Board {
  int pct = 0;        // the board size the stores hold, percent
  int32_t side = 0;   // board side in nm
  int64_t traces = 0;  // trace elements stored
  int64_t pads = 0;    // pins and vias stored
};

Board g_board;
int g_hits;
// Every trace element's values, in one array, for the reference scan.
struct Flat {
  int32_t key, start, end, net;
};
std::vector<Flat> g_flat;
std::map<std::string, std::map<int, double>> g_us;  // microseconds per query by benchmark and size
std::map<std::string, std::map<int, double>> g_visits;  // elements visited per query, likewise

int flat_add(TrcHandle* h) {
  g_flat.push_back(Flat{h->key, h->start, static_cast<TrcLineRec*>(h->rec)->end, static_cast<int32_t>(h->rec->net)});
  return 0;
}

// The process's processor time in microseconds: steadier than the wall
// clock on a machine shared with other work.
double cpu_us() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// Records the mean processor time per iteration of the running benchmark.
struct Timer {
  benchmark::State& state;
  const char* name;
  double t0 = cpu_us();
  ~Timer() {
    if (state.iterations() == 0) return;
    const auto n = static_cast<double>(state.iterations());
    // The fastest of the runs: on a shared machine a run may wait on others.
    const double us = (cpu_us() - t0) / n;
    auto [it, fresh] = g_us[name].emplace(static_cast<int>(state.range(0)), us);
    if (!fresh && us < it->second) it->second = us;
    g_visits[name][static_cast<int>(state.range(0))] = g_hits / n;
  }
};

int count_trace(TrcHandle*) {
  ++g_hits;
  return 0;
}

int count_pad(PadHandle*) {
  ++g_hits;
  return 0;
}

void build(int pct) {
  if (g_board.pct == pct) return;
  if (g_board.pct) {
    pad_pools_destroy();
    trc_pools_destroy();
    geo_pools_destroy();
    node_tree_reset();
  }
  cnode_pool_create(1024);
  tech_tables_alloc();
  lay_count_assign(kLayers);
  trc_pools_create();
  pad_pools_create();
  const int64_t n = 500LL * pct;  // pins and vias; four times as many trace elements
  const double side = 254000000.0 * std::sqrt(pct / 100.0);
  g_board = Board{pct, static_cast<int32_t>(side), 0, 0};
  std::mt19937 rng(7);
  auto coord = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
  const int32_t half = g_board.side / 2;
  for (int64_t i = 0; i < 4 * n; ++i) {
    int32_t x = coord(-half, half) / kMil * kMil, y = coord(-half, half) / kMil * kMil;
    int32_t len = coord(1, 40) * kMil;
    int32_t layer = static_cast<int32_t>(i % kLayers) + 1;
    int kind = coord(0, 99);
    TrcHandle* h;
    if (kind < 45)
      h = trc_insert(x, y, x + len, y, layer, 1, 1, 0);
    else if (kind < 90)
      h = trc_insert(x, y, x, y + len, layer, 1, 1, 0);
    else if (kind < 98)
      h = trc_insert(x, y, x + len, kind & 1 ? y + len : y - len, layer, 1, 1, 0);
    else
      h = trc_insert(x, y, x + len, y + len / 3, layer, 1, 1, 0);
    if (h) ++g_board.traces;
  }
  for (int64_t i = 0; i < n; ++i) {
    int32_t x = coord(-half, half) / kMil * kMil, y = coord(-half, half) / kMil * kMil;
    if (pad_insert(x, y, nullptr, 1, 240, 0, 0, 0, 0xFFFFFFFFu, 0)) ++g_board.pads;
  }
  g_flat.clear();
  trc_walk_layer_plain(0, TRC_STRAIGHT, flat_add);
  // One look-up makes the indexes' grids, as loading a board would, so that
  // the queries measure searching only.
  trc_handle_free(trc_find_at(0, 0, kMil, 0, TRC_ALL));
  pad_handle_free(pad_find_nearest(0, 0, kMil, 0));
}

void report(benchmark::State& state) {
  state.counters["traces"] = static_cast<double>(g_board.traces);
  state.counters["pads"] = static_cast<double>(g_board.pads);
  state.counters["hits/query"] = benchmark::Counter(g_hits, benchmark::Counter::kAvgIterations);
}

// Random query positions, the same sequence for every board size.
struct Queries {
  std::mt19937 rng{11};
  int32_t at() {
    const int32_t half = g_board.side / 2 - 5000000;
    return std::uniform_int_distribution<int32_t>(-half, half)(rng);
  }
};

// Each benchmark's query loop is a function of its own, so that a profiler
// can count it apart from the board's building (callgrind --toggle-collect).

// A 2 x 2 mm window on one layer, every kind.
[[gnu::noinline]] void window_queries(benchmark::State& state) {
  Queries q;
  for (auto _ : state) {
    int32_t x = q.at(), y = q.at();
    trc_sweep(x, y, x + 2000000, y + 2000000, SWEEP_WINDOW, 0, 1, TRC_ALL, count_trace);
  }
}

void BM_WindowQuery(benchmark::State& state) {
  build(static_cast<int>(state.range(0)));
  Timer timer{state, "WindowQuery"};
  g_hits = 0;
  window_queries(state);
  report(state);
}

// The element under a point (5 mil), then the pin or via under it.
[[gnu::noinline]] void point_lookups(benchmark::State& state) {
  Queries q;
  for (auto _ : state) {
    int32_t x = q.at(), y = q.at();
    if (TrcHandle* h = trc_find_at(x, y, 5 * kMil, 0, TRC_ALL)) {
      ++g_hits;
      trc_handle_free(h);
    }
    if (PadHandle* p = pad_find_nearest(x, y, 20 * kMil, 0)) {
      ++g_hits;
      pad_handle_free(p);
    }
  }
}

void BM_PointLookup(benchmark::State& state) {
  build(static_cast<int>(state.range(0)));
  Timer timer{state, "PointLookup"};
  g_hits = 0;
  point_lookups(state);
  report(state);
}

// A 1-inch segment swept with 10 mil: diagonal and any-angle forms.
// reach >= 0: trc_sweep_reach, offering the vectors that near only.
[[gnu::noinline]] void segment_sweeps(benchmark::State& state, uint8_t kinds, int64_t reach) {
  Queries q;
  int i = 0;
  for (auto _ : state) {
    int32_t x = q.at(), y = q.at();
    int32_t dy = (i++ & 1) ? 1000 * kMil : 400 * kMil;
    trc_sweep_reach(x, y, x + 1000 * kMil, y + dy, SWEEP_SEGMENT, 10 * kMil, 2, kinds, reach, count_trace);
  }
}

void segment_sweep(benchmark::State& state, const char* name, uint8_t kinds, int64_t reach = -1) {
  build(static_cast<int>(state.range(0)));
  Timer timer{state, name};
  g_hits = 0;
  segment_sweeps(state, kinds, reach);
  report(state);
}

void BM_SegmentSweep(benchmark::State& state) { segment_sweep(state, "SegmentSweep", TRC_ALL); }
void BM_SegmentSweepNear(benchmark::State& state) { segment_sweep(state, "SegmentSweepNear", TRC_ALL, 10 * kMil); }
void BM_SegmentSweepTrees(benchmark::State& state) { segment_sweep(state, "SegmentSweepTrees", TRC_STRAIGHT); }

// The router's strips: traces and pins ahead of a 1-inch horizontal segment.
[[gnu::noinline]] void strip_scans(benchmark::State& state) {
  Queries q;
  for (auto _ : state) {
    int32_t x = q.at(), y = q.at();
    trc_scan_plus(x, y, x + 1000 * kMil, y, 20 * kMil, 10 * kMil, 3, TRC_STRAIGHT, count_trace);
    pad_scan_plus(x, y, x + 1000 * kMil, y, 20 * kMil, TRC_HORZ, 0xFFFFFFFFu, count_pad);
  }
}

void BM_StripScan(benchmark::State& state) {
  build(static_cast<int>(state.range(0)));
  Timer timer{state, "StripScan"};
  g_hits = 0;
  strip_scans(state);
  report(state);
}

// The reference: a sequential pass over every trace element's values.
void BM_FullScan(benchmark::State& state) {
  build(static_cast<int>(state.range(0)));
  Timer timer{state, "FullScan"};
  g_hits = 0;
  for (auto _ : state) {
    int64_t sum = 0;
    for (const Flat& f : g_flat) sum += f.key + f.start + f.end + f.net;
    benchmark::DoNotOptimize(sum);
  }
  report(state);
}

#define SIZES                                                                                       \
  ArgName("board_pct")->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond)->Repetitions(3) \
      ->ReportAggregatesOnly(true)
BENCHMARK(BM_FullScan)->SIZES;
BENCHMARK(BM_WindowQuery)->SIZES;
BENCHMARK(BM_PointLookup)->SIZES;
BENCHMARK(BM_SegmentSweep)->SIZES;
BENCHMARK(BM_SegmentSweepNear)->SIZES;
BENCHMARK(BM_SegmentSweepTrees)->SIZES;
BENCHMARK(BM_StripScan)->SIZES;

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::printf("\n%-17s %10s %10s %10s %10s   growth per doubling   visited per query\n", "us/query", "50k", "100k",
              "200k", "400k");
  for (auto& [name, runs] : g_us) {
    std::printf("%-17s", name.c_str());
    for (auto& [pct, us] : runs) std::printf(" %10.2f", us);
    std::printf("  ");
    double prev = 0;
    for (auto& [pct, us] : runs) {
      if (prev > 0) std::printf(" %5.2f", us / prev);
      prev = us;
    }
    std::printf("  ");
    for (auto& [pct, n] : g_visits[name]) std::printf(" %7.1f", n);
    std::printf("\n");
  }
  if (g_us.count("FullScan") && g_us.count("PointLookup") && g_us["FullScan"].count(100))
    std::printf("point look-up at 200k over the full scan: %.3f\n", g_us["PointLookup"][100] / g_us["FullScan"][100]);
  benchmark::Shutdown();
  return 0;
}
