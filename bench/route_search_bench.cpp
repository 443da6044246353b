// The maze router's search on one connection across a wall of another
// net's copper on every layer: the wall closes the route window, and a
// field of the other net's pads on both sides keeps the trees growing, so
// every run ends at its generation limit (4,000, 8,000, 16,000). Prints the
// time and the growth per doubling of generations (aim: at most 2.3).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "bench/bench_board.h"
#include "core/board/core_start.h"
#include "core/board/design_params.h"
#include "core/board/layers.h"
#include "core/board/net_table.h"
#include "core/board/technology.h"
#include "core/copper/connectivity.h"
#include "core/copper/drc.h"
#include "core/copper/pad_store.h"
#include "core/copper/ratsnest.h"
#include "core/copper/trace_store.h"
#include "core/route/route_connect.h"
#include "core/route/route_services.h"
#include "core/route/route_state.h"
#include "core/services.h"
#include "libs/graph/geo_objects.h"
#include "libs/records/node_tree.h"

namespace {

constexpr int32_t kMm = 1000000;
constexpr int32_t kGrid = 635000;
constexpr uint8_t kCode = 1;
constexpr uint8_t kPad = 20;
constexpr uint8_t kVia = 240;

void require(bool ok, const char* what) { bench_require(ok, "route_search_bench", what); }

CompRec* comp() { return bench_comp(); }

void board_setup() {
  bench_stores_create(2);
  int err = 0, col = 0;
  via_span_parse("(|)", &err, &col);
  via_span_commit();
  route_state_reset();
  route_state_clear();
  for (int32_t i = 0; i < 32; ++i) route_set_direction(i, i % 2 == 0 ? 2 : 1);
  tec_set_trace_width(kCode, 254000);
  tec_set_trace_clearance(kCode, 254000);
  for (int row = 0; row < 3; ++row) {
    tec_pad_row(row)[kPad] = PadStackEntry{508000, 508000, 1016000, 508000, 254000, {}};
    tec_pad_row(row)[kVia] = PadStackEntry{508000, 508000, 1016000, 508000, 254000, {}};
  }
  tec_set_drill(kPad, 600000);
  tec_set_drill(kVia, 406400);
  brd_extents_set(-450 * kMm, -450 * kMm, 450 * kMm, 450 * kMm);
  grid_set(kGrid);
  rt_init_modules();
  route_via_levels_k = route_via_levels();
}

void board_teardown() {
  rt_flood_pool_destroy();
  rt_line_pool_destroy();
  rt_tree_pool_destroy();
  rt_flood_pool2_destroy();
  bench_stores_destroy();
  route_state_clear();
}

// Pins at x = -190.5 mm and 190.5 mm; the wall at x = 0 across the whole window
// on both layers; a field of the other net's pads on both sides.
RatConn* board_build() {
  const uint16_t wall = net_create("WALL", kCode);
  const uint16_t net = net_create("SIG", kCode);
  for (int32_t layer = 1; layer <= 2; ++layer)
    require(trc_insert(0, -400 * kMm, 0, 400 * kMm, layer, wall, kCode, TRC_FLAG_VARIABLE) != nullptr, "wall");
  // A scatter of pads, in about every other 4 x 4 grid cell, that
  // stops lines often; none near the wall or the two pins.
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  for (int32_t cx = -600; cx < 600; cx += 4)
    for (int32_t cy = -300; cy < 300; cy += 4) {
      const uint32_t r = next();
      if (r % 2) continue;
      const int32_t x = (cx + static_cast<int32_t>(r / 2 % 4)) * kGrid, y = (cy + static_cast<int32_t>(r / 8 % 4)) * kGrid;
      if (x > -6 * kGrid && x < 6 * kGrid) continue;
      if (std::abs(std::abs(x) - 300 * kGrid) < 4 * kGrid && std::abs(y) < 4 * kGrid) continue;
      pad_insert(x, y, comp(), PAD_NET_NONE, kPad, 0, 0, 0, 0xFFFFFFFF, 0);
    }
  require(pad_insert(-300 * kGrid, 0, comp(), net, kPad, 0, 0, 0, 0xFFFFFFFF, 0) != nullptr, "pin");
  require(pad_insert(300 * kGrid, 0, comp(), net, kPad, 0, 0, 0, 0xFFFFFFFF, 1) != nullptr, "pin");
  rat_set_stale();
  require(rat_build(net) == 1, "ratsnest");
  route_net = net;
  return Fndnnet(net)->connections;
}

std::map<int64_t, double> g_seconds;

void BM_RouteSearch(benchmark::State& state) {
  const int32_t limit = static_cast<int32_t>(state.range(0));
  board_setup();
  RatConn* c = board_build();
  require(c != nullptr, "no connection");
  route_strategy_entry('O')->max_generations = limit;
  for (auto _ : state) {
    auto t = std::chrono::steady_clock::now();
    const int32_t result = route_connection(c, kCode);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
    state.SetIterationTime(s);
    g_seconds[limit] = s;
    require(result == 6, "the search should end at its generation limit");
    require(rt_records_in_use() == 0, "records left behind");
  }
  board_teardown();
}

BENCHMARK(BM_RouteSearch)->Arg(4000)->Arg(8000)->Arg(16000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  double prev = 0;
  for (auto& [n, s] : g_seconds) {
    std::printf("route search %6lld generations: %8.3f s", static_cast<long long>(n), s);
    if (prev > 0) std::printf("   growth per doubling %.2f", s / prev);
    std::printf("\n");
    prev = s;
  }
  benchmark::Shutdown();
  return 0;
}
