// Copper-area refill on a generated 4-layer board of 200,000 trace
// elements: one area refilled after a single trace edit near it (aim: under
// 100 ms), and a full refill of every area. The board is a grid of 10 mm
// cells on every layer; each cell holds a copper area of net 1 with ten rows
// of other nets' traces (four 2 mm segments each, so the voids of a row
// unite) and a via of net 1 that gets thermal spokes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/board/layers.h"
#include "core/board/technology.h"
#include "core/copper/pad_store.h"
#include "core/copper/trace_draw.h"
#include "core/copper/trace_store.h"
#include "libs/graph/geo_objects.h"
#include "tests/support/geo_helpers.h"
#include "libs/records/node_tree.h"

namespace {

constexpr int32_t MM = 1000000;
constexpr int32_t kCell = 10 * MM;
constexpr int32_t kLayers = 4;
constexpr int32_t kRows = 10;           // trace rows per cell
constexpr int32_t kSegsPerRow = 4;      // 2 mm segments per row
constexpr int32_t kElements = 200000;   // trace elements of the board
constexpr uint8_t kTrace = 1;
constexpr uint8_t kPen = 2;
constexpr uint8_t kVia = 240;

void require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "area_bench: %s\n", what);
    std::exit(1);
  }
}

struct Board {
  std::vector<TrcHandle*> areas;  // kept handles of every area
  int32_t cols = 0;               // cells per row
  int32_t elements = 0;           // trace elements made
};
Board g_board;

double g_local_ms = 0, g_full_ms = 0;

void board_setup() {
  node_tree_reset();
  cnode_pool_create(1024);
  tech_reset();
  tech_tables_alloc();
  lay_reset();
  lay_count_assign(kLayers);
  int err = 0, col = 0;
  via_span_parse(nullptr, &err, &col);
  via_span_commit();
  tec_set_trace_width(kTrace, 200000);
  tec_set_trace_clearance(kTrace, 200000);
  tec_set_trace_width(kPen, 100000);
  tec_set_trace_clearance(kPen, 100000);
  for (int row = 0; row < 3; ++row) tec_pad_row(row)[kVia] = PadStackEntry{300000, 300000, 600000, 300000, 200000, {}};
  tec_set_drill(kVia, 300000);
  tec_drill_radius_recalc();
  trc_pools_create();
  pad_pools_create();
}

void board_teardown() {
  for (TrcHandle* h : g_board.areas) trc_handle_free(h);
  g_board = Board{};
  pad_pools_destroy();
  trc_pools_destroy();
  geo_pools_destroy();
  node_tree_reset();
  tech_reset();
}


void cell_origin(int32_t cell, int32_t* x, int32_t* y) {
  *x = -800 * MM + (cell % g_board.cols) * kCell;
  *y = -800 * MM + (cell / g_board.cols) * kCell;
}

void board_build() {
  const int32_t per_cell = kRows * kSegsPerRow;
  const int32_t cells = kElements / kLayers / per_cell;
  g_board.cols = 40;
  uint32_t net = 2;
  for (int32_t layer = 1; layer <= kLayers; ++layer) {
    for (int32_t c = 0; c < cells; ++c) {
      int32_t x0, y0;
      cell_origin(c, &x0, &y0);
      for (int32_t r = 0; r < kRows; ++r, ++net) {
        const int32_t y = y0 + MM + r * 900000;
        for (int32_t s = 0; s < kSegsPerRow; ++s) {
          const int32_t x = x0 + MM + s * 2 * MM;
          require(trc_insert(x, y, x + 2 * MM, y, layer, 2 + net % 30000, kTrace, 0) != nullptr, "trace refused");
          ++g_board.elements;
        }
      }
      if (layer == 1)
        require(pad_insert(x0 + 5 * MM, y0 + kCell - 500000, nullptr, 1, kVia, 0, 0, 0, 0xFFFFFFFFu, PAD_PIN_VIA),
                "via refused");
    }
  }
  for (int32_t layer = 1; layer <= kLayers; ++layer) {
    for (int32_t c = 0; c < cells; ++c) {
      int32_t x0, y0;
      cell_origin(c, &x0, &y0);
      TrcHandle* h = trc_area_add(square(x0 + 200000, y0 + 200000, x0 + kCell - 200000, y0 + kCell - 200000), nullptr,
                                  layer, 1, kPen, 0, 3, 500000, 250000, 1);
      require(h != nullptr, "area refused");
      g_board.areas.push_back(trc_handle_copy(trc_handle_alloc(), h));
    }
  }
}

double ms_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

void BM_FullRefill(benchmark::State& state) {
  board_setup();
  board_build();
  require(g_board.elements == kElements, "board size");
  for (auto _ : state) {
    auto t = std::chrono::steady_clock::now();
    for (TrcHandle* h : g_board.areas) area_update(h);
    const double ms = ms_since(t);
    state.SetIterationTime(ms / 1000);
    g_full_ms = ms;
  }
  // One trace edit near the middle area of layer 2, then its refill.
  TrcHandle* area = g_board.areas[g_board.areas.size() * 3 / 8];
  const GeoBox* box = static_cast<TrcPolyRec*>(area->rec)->outline->box;
  const int32_t cx = (box->x1 + box->x2) / 2, cy = box->y1 + 450000;
  require(trc_insert(cx - 2 * MM, cy, cx + 2 * MM, cy, area->layer, 9999, kTrace, 0) != nullptr, "edit refused");
  auto t = std::chrono::steady_clock::now();
  area_update(area);
  g_local_ms = ms_since(t);
  require(static_cast<TrcPolyRec*>(area->rec)->fill != nullptr, "no fill");
  board_teardown();
}

BENCHMARK(BM_FullRefill)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::printf("board: %d layers, %d trace elements, %d copper areas\n", kLayers, kElements,
              kElements / (kRows * kSegsPerRow));
  std::printf("local refill after one trace edit: %8.3f ms (aim: under 100 ms)\n", g_local_ms);
  std::printf("full refill of every area:        %8.1f ms\n", g_full_ms);
  benchmark::Shutdown();
  return 0;
}
