// Design rule check and ratsnest build on generated boards of 50,000,
// 100,000 and 200,000 trace elements, with the growth factor per doubling
// (aim: at most 2.3) and the ratio to a sequential scan of the same records
// in the same process (every trace element's and pin's values copied to one
// array and summed; aim: at most 1,000 at 200,000). Every net is a row of ten 0.5 mm segments between two
// pins, plus a third pin left unconnected, so the ratsnest searches the
// whole copper of every net and finds one unrouted connection per net.
#include <benchmark/benchmark.h>

#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_board.h"
#include "core/board/design_file.h"
#include "core/board/design_params.h"
#include "core/board/layers.h"
#include "core/board/net_table.h"
#include "core/board/technology.h"
#include "core/copper/connectivity.h"
#include "core/copper/drc.h"
#include "core/copper/pad_store.h"
#include "core/copper/ratsnest.h"
#include "core/copper/spatial_search.h"
#include "core/copper/trace_store.h"
#include "libs/graph/geo_objects.h"
#include "libs/records/node_tree.h"

namespace {

constexpr int32_t kSeg = 500000;      // segment length
constexpr int32_t kSegs = 10;         // segments per net
constexpr int32_t kRowPitch = 2000000;
constexpr int32_t kNetGap = 2000000;
constexpr uint8_t kCode = 1;
constexpr uint8_t kPad = 10;
constexpr int kRuns = 3;               // runs of each check: the fastest is reported

void require(bool ok, const char* what) { bench_require(ok, "checks_bench", what); }

CompRec* comp() { return bench_comp(); }

void board_setup() {
  bench_stores_create(2);
  tec_set_trace_width(kCode, 254000);
  tec_set_trace_clearance(kCode, 203200);
  for (int row = 0; row < 3; ++row) tec_pad_row(row)[kPad] = PadStackEntry{300000, 300000, 600000, 300000, 203200, {}};
}

void board_teardown() { bench_stores_destroy(); }

void board_build(int32_t elements) {
  const int32_t nets = elements / kSegs;
  const int32_t net_width = kSegs * kSeg + kNetGap;
  const int32_t per_row = 1800000000 / net_width;
  for (int32_t i = 0; i < nets; ++i) {
    const int32_t x0 = -900000000 + (i % per_row) * net_width;
    const int32_t y = -900000000 + (i / per_row) * kRowPitch;
    char name[16];
    std::snprintf(name, sizeof name, "N%d", i);
    const uint16_t net = net_create(name, kCode);
    require(pad_insert(x0, y, comp(), net, kPad, 0, 0, 0, 3, 0) != nullptr, "pin refused");
    require(pad_insert(x0 + kSegs * kSeg, y, comp(), net, kPad, 0, 0, 0, 3, 1) != nullptr, "pin refused");
    require(pad_insert(x0, y + kRowPitch / 2, comp(), net, kPad, 0, 0, 0, 3, 2) != nullptr, "pin refused");
    for (int32_t s = 0; s < kSegs; ++s)
      require(trc_insert(x0 + s * kSeg, y, x0 + (s + 1) * kSeg, y, 1, net, kCode, TRC_FLAG_VARIABLE) != nullptr,
              "trace refused");
  }
}

std::map<std::string, std::map<int64_t, double>> g_seconds;
std::map<int64_t, double> g_scan;  // reference scan seconds by board size

// Processor time of the process, seconds: steadier than the wall clock on
// a machine shared with other work.
double cpu_s() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The values of every trace element and pin, for the reference scan.
struct Flat {
  int32_t a, b, c, net;
};
std::vector<Flat> g_flat;

int flat_trace(TrcHandle* h) {
  g_flat.push_back(Flat{h->key, h->start, static_cast<TrcLineRec*>(h->rec)->end, static_cast<int32_t>(h->rec->net)});
  return 0;
}

int flat_pad(PadHandle* p) {
  g_flat.push_back(Flat{p->x, p->y, p->rec->code, static_cast<int32_t>(p->rec->net)});
  return 0;
}

// Best of several sequential passes over the board's records, seconds.
void scan_reference(int64_t n) {
  g_flat.clear();
  trc_walk_layer_plain(0, TRC_STRAIGHT, flat_trace);
  pad_walk_plain(flat_pad);
  double best = 1e9;
  for (int run = 0; run < 20; ++run) {
    const double t = cpu_s();
    int64_t sum = 0;
    for (const Flat& f : g_flat) sum += f.a + f.b + f.c + f.net;
    benchmark::DoNotOptimize(sum);
    const double s = cpu_s() - t;
    best = s < best ? s : best;
  }
  g_scan[n] = best;
}


// The fastest of a check's runs, as the scan's fastest pass is its
// reference: on a shared machine a single run may wait on others.
void keep_best(std::map<int64_t, double>* runs, int64_t n, double s) {
  auto [it, fresh] = runs->emplace(n, s);
  if (!fresh && s < it->second) it->second = s;
}

void BM_Drc(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  board_setup();
  board_build(n);
  scan_reference(n);
  char dir[] = "/tmp/checks_benchXXXXXX";
  require(mkdtemp(dir) != nullptr, "no temporary directory");
  dsg_set_path((std::string(dir) + "/board.ddf").c_str());
  for (auto _ : state) {
    const double t = cpu_s();
    const int32_t clean = drc_run_all();
    const double s = cpu_s() - t;
    state.SetIterationTime(s);
    keep_best(&g_seconds["drc"], n, s);
    require(clean == 1, "generated board is not clean");
  }
  std::remove((std::string(dir) + "/board.err").c_str());
  std::remove(dir);
  dsg_set_path("");
  board_teardown();
}

void BM_Ratsnest(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  board_setup();
  board_build(n);
  for (auto _ : state) {
    rat_set_stale();
    const double t = cpu_s();
    require(rat_build(NET_NONE) == 1, "build broken off");
    const double s = cpu_s() - t;
    state.SetIterationTime(s);
    keep_best(&g_seconds["ratsnest"], n, s);
    require(rat_counts().unrouted == n / kSegs, "one unrouted connection per net expected");
  }
  board_teardown();
}

BENCHMARK(BM_Drc)->Arg(50000)->Arg(100000)->Arg(200000)->Iterations(kRuns)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ratsnest)
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(200000)
    ->Iterations(kRuns)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  for (auto& [what, runs] : g_seconds) {
    double prev = 0;
    for (auto& [n, s] : runs) {
      std::printf("%-9s %7lld elements: %8.3f s", what.c_str(), static_cast<long long>(n), s);
      if (g_scan.count(n)) std::printf("   over the scan %7.0f", s / g_scan[n]);
      if (prev > 0) std::printf("   growth per doubling %.2f", s / prev);
      std::printf("\n");
      prev = s;
    }
  }
  benchmark::Shutdown();
  return 0;
}
