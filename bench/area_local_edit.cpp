// Refill of one copper pour after a one-trace edit, on generated four-layer
// boards of 50 to 141 mm with one ground pour per layer: 970 pins (two-pin
// parts on a grid) and 490 vias per 100 x 100 mm, short traces of other nets
// between them on every layer. A trace is added across the middle of layer
// 2 and that layer's pour refilled; then the trace is moved 1 mm and the
// pour refilled again. Each fill is checked to have lost the trace's area.
// Every pour is filled once first, so a refill can take what the last fill
// of the pour kept. The same refills with nothing kept (the way before the
// memo) and with every sweep of the voiding run again as well (the landed
// way) are the references in the same run. The last column gives the
// voids (with what was united with them) of the refill after the move that
// were taken from the pour's last voiding and those made again.
#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <vector>

#include "bench/bench_board.h"
#include "core/copper/poly_memo.h"
#include "core/copper/area_void.h"
#include "core/copper/trace_draw.h"
#include "libs/graph/point_queries.h"
#include "tests/support/geo_helpers.h"

namespace {

constexpr int32_t MM = 1000000;
constexpr int32_t kLayers = 4;
constexpr uint8_t kTrace = 1, kPen = 2, kVia = 240, kPin = 3;
const int32_t kSides[] = {50, 71, 100, 141};  // mm

void require(bool ok, const char* what) { bench_require(ok, "area_local_edit", what); }

std::vector<TrcHandle*> g_pours;  // kept handles, one per layer

void board_setup() {
  bench_stores_create(kLayers);
  int err = 0, col = 0;
  via_span_parse(nullptr, &err, &col);
  via_span_commit();
  tec_set_trace_width(kTrace, 250000);
  tec_set_trace_clearance(kTrace, 200000);
  tec_set_trace_width(kPen, 100000);
  tec_set_trace_clearance(kPen, 100000);
  for (int row = 0; row < 3; ++row) {
    tec_pad_row(row)[kVia] = PadStackEntry{300000, 300000, 600000, 300000, 200000, {}};
    tec_pad_row(row)[kPin] = PadStackEntry{800000, 800000, 1600000, 800000, 200000, {}};
  }
  tec_set_drill(kVia, 300000);
  tec_set_drill(kPin, 800000);
  tec_drill_radius_recalc();
}

void board_teardown() {
  for (TrcHandle* h : g_pours) trc_handle_free(h);
  g_pours.clear();
  bench_stores_destroy();
}

// Pins in pairs 2.5 mm apart on a grid, vias between them, a short trace
// from every pin (net of the part) on a layer of its own, and from every
// via on two layers; one pour per layer of net 1 over the whole board.
void board_build(int32_t side_mm) {
  std::mt19937 rng(7);
  const int32_t side = side_mm * MM;
  const double scale = (double)side_mm * side_mm / 10000.0;
  const int32_t parts = (int32_t)(485 * scale), vias = (int32_t)(490 * scale);
  const int32_t grid = (int32_t)std::sqrt((double)parts) + 1, pitch = side / grid;
  uint32_t net = 2;
  for (int32_t k = 0; k < parts; ++k, ++net) {
    const int32_t x = (k % grid) * pitch + pitch / 4, y = (k / grid) * pitch + pitch / 3;
    for (int32_t p = 0; p < 2; ++p) {
      const int32_t px = x + p * 2500000;
      require(pad_insert(px, y, bench_comp(), net, kPin, 0, 0, 0, 0xFFFFFFFFu, (uint16_t)(p + 1)) != nullptr,
              "pin refused");
      const int32_t layer = 1 + (int32_t)(rng() % kLayers);
      trc_insert(px, y, px, y + pitch / 3, layer, net, kTrace, 0);
      trc_insert(px, y + pitch / 3, px + pitch / 5, y + pitch / 3 + pitch / 5, layer, net, kTrace, 0);
    }
  }
  for (int32_t k = 0; k < vias; ++k, ++net) {
    const int32_t x = (k % grid) * pitch + pitch * 3 / 4, y = (k / grid) * pitch + pitch * 3 / 4;
    if (!pad_insert(x, y, nullptr, net, kVia, 0, 0, 0, 0xFFFFFFFFu, PAD_PIN_VIA)) continue;
    for (int32_t layer : {1 + (int32_t)(rng() % kLayers), 1 + (int32_t)(rng() % kLayers)})
      trc_insert(x, y, x + pitch / 4, y, layer, net, kTrace, 0);
  }
  for (int32_t layer = 1; layer <= kLayers; ++layer) {
    TrcHandle* h = trc_area_add(square(-MM, -MM, side + MM, side + MM), nullptr, layer, 1, kPen, 0, 3, 500000,
                                250000, 1);
    require(h != nullptr, "pour refused");
    g_pours.push_back(trc_handle_copy(trc_handle_alloc(), h));
  }
  for (TrcHandle* h : g_pours) area_update(h);
}

// The thread's processor time in ms: the machine is shared.
double now_ms() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return 1e3 * (double)t.tv_sec + 1e-6 * (double)t.tv_nsec;
}

// Refills the pour; its time. Only this is measured (instruction counts
// too: callgrind --toggle-collect='*refill*').
__attribute__((noinline)) double refill(TrcHandle* pour) {
  const double t = now_ms();
  area_update(pour);
  return now_ms() - t;
}

// Checks that (x, y), on the edited trace, is no copper: a walk of the
// whole fill, kept out of the measured refill.
__attribute__((noinline)) void check_lost(const TrcHandle* pour, int32_t x, int32_t y) {
  const TrcPolyRec* r = static_cast<const TrcPolyRec*>(pour->rec);
  require(r->fill != nullptr, "no fill");
  require(!pnt_in_poly_list(x, y, r->outline, r->fill), "the fill did not lose the trace's area");
}

struct Figures {
  double add_ms = 0, move_ms = 0;
  int32_t kept = 0, made = 0;  // clusters of the voiding after the move
};
// Ways: 1 kept sweeps and memo, 2 kept sweeps only, 0 neither.
std::map<int, std::map<int, Figures>> g_figures;  // way -> side -> times

void BM_LocalEdit(benchmark::State& state) {
  const int32_t side_mm = (int32_t)state.range(0), kept = (int32_t)state.range(1);
  void_kept_sweeps(kept != 0);
  poly_memo_keep(kept == 1);
  board_setup();
  board_build(side_mm);
  TrcHandle* pour = g_pours[1];
  const int32_t c = side_mm * MM / 2 + 1300000;
  Figures f;
  for (auto _ : state) {
    TrcHandle* t = trc_insert(c - 3 * MM, c, c + 3 * MM, c, pour->layer, 99999, kTrace, 0);
    require(t != nullptr, "edit refused");
    TrcHandle* added = trc_handle_copy(trc_handle_alloc(), t);
    f.add_ms = refill(pour);
    check_lost(pour, c, c);
    require(trc_unlink(added) == 1, "move refused");
    trc_elem_free(added);
    require(trc_insert(c - 3 * MM, c + MM, c + 3 * MM, c + MM, pour->layer, 99999, kTrace, 0) != nullptr,
            "move refused");
    f.move_ms = refill(pour);
    check_lost(pour, c, c + MM);
    void_cluster_counts(&f.kept, &f.made);
    state.SetIterationTime((f.add_ms + f.move_ms) / 2000);
  }
  g_figures[kept][side_mm] = f;
  board_teardown();
  poly_memo_forget();
  void_kept_sweeps(1);
  poly_memo_keep(1);
}

BENCHMARK(BM_LocalEdit)
    ->ArgsProduct({{50, 71, 100, 141}, {1, 2, 0}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  std::printf("\nrefill of one pour after a one-trace edit (ms; aim: under 50 at 100 mm)\n");
  std::printf("%8s %8s %8s %11s %11s %11s %11s %8s %13s\n", "side mm", "add", "move", "add, anew", "move, anew",
              "add, swept", "move, swept", "growth", "kept / made");
  double last = 0;
  for (int32_t side : kSides) {
    if (!g_figures[1].count(side)) continue;
    const Figures &k = g_figures[1][side], &c = g_figures[2][side], &s = g_figures[0][side];
    std::printf("%8d %8.1f %8.1f %11.1f %11.1f %11.1f %11.1f", side, k.add_ms, k.move_ms, c.add_ms, c.move_ms,
                s.add_ms, s.move_ms);
    if (last > 0)
      std::printf(" %8.2f", k.add_ms / last);
    else
      std::printf(" %8s", "");
    std::printf(" %6d / %4d\n", k.kept, k.made);
    last = k.add_ms;
  }
  benchmark::Shutdown();
  return 0;
}
