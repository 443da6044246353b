// Opening the net dialogs on generated boards, at one size and twice it:
// "Edit net" on a net of 2,000 pins (its pin grid), "Unconnected Pins" of
// "Netlist lists" over 20,000 pins, the net combo of "Net properties" and
// of "Connectivity Check" over 3,000 nets, and "Board status" with the
// ratsnest already built (its counts and the per-layer statistics over
// 20,000 trace elements). Each opening runs the registered window dialog
// offscreen, closed as soon as its event loop runs; the best of the runs
// counts. The table at the end gives the milliseconds at both sizes and
// the growth per doubling (aim: at most 2.3, each opening under 200 ms).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "bench/bench_design.h"
#include "core/board/components.h"
#include "core/board/core_start.h"
#include "core/board/design_file.h"
#include "core/board/net_table.h"
#include "core/copper/pad_store.h"
#include "core/copper/ratsnest.h"
#include "core/copper/spatial_search.h"
#include "data/strings/vexon_strings.h"
#include "platform/sys/resources.h"
#include "shell/dialogs/check_dlgs.h"
#include "shell/dialogs/dialog_registry.h"
#include "shell/dialogs/info_dlgs.h"
#include "shell/dialogs/net_dlgs.h"

namespace {
constexpr int32_t kMm = 1000000;
// At size 1: 2,000 components of ten pins, the first 200 wholly on the big
// net, of the others every even pin on one of the 2,999 further nets and
// every odd pin on none; 20,000 trace elements.
constexpr int kComponents = 2000, kPinsEach = 10, kNets = 3000, kBigComponents = 200, kTraces = 20000;
constexpr int kGrid = 70;  // components per row
constexpr int kRuns = 5;

void require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "dialog_nets_bench: %s\n", what);
    std::exit(1);
  }
}

void add(std::string& s, const char* fmt, long long a = 0, long long b = 0, long long c = 0, long long d = 0) {
  char line[160];
  std::snprintf(line, sizeof line, fmt, a, b, c, d);
  s += line;
}

std::string generate(int scale) {
  const int comps = kComponents * scale, nets = kNets * scale, big = kBigComponents * scale;
  std::string s;
  bench_design_head(s, 900000000);
  add(s, "*N \"BIG 0 0 0 0 0 0 0 0;\n");
  for (int n = 1; n < nets; ++n) add(s, "*N \"N%lld 0 0 0 0 0 0 0 0;\n", n);
  for (int c = 0; c < comps; ++c) {
    const long long x = (c % kGrid - kGrid / 2) * 12LL * kMm, y = (c / kGrid - 40) * 12LL * kMm;
    add(s, "*C U%lld /V ROW10\n%lld,%lld,0,", c + 1, x, y);
    s += "0,2000000,0,800000,1000000,100,0,-2000000,0,800000,1000000,100\n";
    s += "-2000000001,-2000000001,0,0,0,-1,0";
    for (int p = 0; p < kPinsEach; ++p) {
      const long long net = c < big ? 0 : p % 2 ? 65535 : 1 + (c * 5 + p / 2) % (nets - 1);
      add(s, p % 4 == 0 ? "\n%lld 3" : " %lld 3", net);
    }
    s += "\n;\n";
  }
  // Horizontal traces on both layers, rows of 100 below the components.
  const int traces = kTraces * scale;
  for (int row = 0; row * 100 < traces; ++row) {
    add(s, "*LT %lld %lld\n", row % 2 + 1, (-600 - row) * 1000000LL);
    for (int e = 0; e < 100; ++e) {
      const long long start = (e - 50) * 6LL * kMm;
      add(s, e + 1 < 100 ? "%lld %lld %lld 0 128 1\n" : "%lld %lld %lld 0 128 1;\n", start, start + 4 * kMm,
          (row * 100 + e) % nets);
    }
  }
  s += "*X 0 -880000000 2540000 1905000 100 0 1 BENCH BOARD\n";
  return s;
}

int g_scale = 0;  // size of the loaded board, 0 before the first
int32_t g_count;

void load(int scale) {
  if (g_scale == scale) return;
  if (!g_scale) {
    sys::app_module_state().set_own(&vexon_string_table());
    core_set_data_dir(bench_program_dir().c_str());
    core_start();
  }
  g_scale = scale;
  const std::string file = "/tmp/dialog_nets_bench_" + std::to_string(getpid()) + ".ddf";
  const std::string text = generate(scale);
  FILE* f = std::fopen(file.c_str(), "wb");
  require(f && std::fwrite(text.data(), 1, text.size(), f) == text.size(), "writing the board");
  std::fclose(f);
  dsg_set_path(file.c_str());
  require(ddf_load() == 0, "loading the board");
  std::remove(file.c_str());
  g_count = 0;
  pad_walk_plain([](PadHandle* h) { return g_count += h->rec->comp ? 1 : 0, 0; });
  require(g_count == kComponents * kPinsEach * scale, "pin count");
  g_count = 0;
  net_walk([](NetRec*, uint16_t, void*) { return ++g_count, 0; });
  require(g_count == kNets * scale, "net count");
  require(rat_build(0xFFFF) != 0, "ratsnest");  // built once: the status dialog only reads it
}

// Runs dialog id over the board; the dialog closes (after pressing the
// control press, when given) as soon as its event loop runs.
double open_ms(int32_t id, DialogValues values, int press = 0) {
  const DialogRunner* run = dialog_find(id);
  require(run, "a dialog is not registered");
  QTimer::singleShot(0, [press] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!d) return;
    if (press)
      if (auto* b = d->findChild<QAbstractButton*>(QString::number(press))) b->click();
    d->done(0);
  });
  const auto t0 = std::chrono::steady_clock::now();
  (*run)(nullptr, values);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

struct Case {
  const char* name;
  int32_t id;
  DialogValues values;
  int press;
};
std::map<std::string, std::map<int, double>> g_ms;  // case -> size -> best ms

const Case kCases[] = {
    {"Edit net (2,000 pins)", 296, {{}, {"BIG"}}, 0},
    {"Unconnected Pins (20,000 pins)", 199, {}, 1531},
    {"Net properties combo (3,000 nets)", 249, {}, 0},
    {"Connectivity check combo (3,000 nets)", 110, {{0, 0}, {""}}, 0},
    {"Board status, ratsnest built", 267, {}, 0},
};

void BM_Open(benchmark::State& state) {
  const Case& c = kCases[state.range(0)];
  const int scale = static_cast<int>(state.range(1));
  if (!dialog_find(c.id)) {
    state.SkipWithError("dialog not built yet");
    return;
  }
  load(scale);
  double best = 1e30;
  for (auto _ : state) {
    const double ms = open_ms(c.id, c.values, c.press);
    best = std::min(best, ms);
    state.SetIterationTime(ms / 1000);
  }
  g_ms[c.name][scale] = best;
  state.SetLabel(c.name);
  state.counters["best_ms"] = best;
}

// The boards load in size order: every case at size 1, then at size 2.
void cases(benchmark::internal::Benchmark* b) {
  for (int scale : {1, 2})
    for (int i = 0; i < static_cast<int>(std::size(kCases)); ++i) b->Args({i, scale});
}
BENCHMARK(BM_Open)->Apply(cases)->UseManualTime()->Iterations(kRuns)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  register_net_dialogs();
  register_check_dialogs();
  register_info_dialogs();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\n%-40s %10s %10s %8s\n", "opening", "ms", "ms (x2)", "growth");
  bool ok = true;
  for (const Case& c : kCases) {
    auto it = g_ms.find(c.name);
    if (it == g_ms.end() || it->second.size() < 2) {
      std::printf("%-40s %10s\n", c.name, "not run (dialog not registered)");
      continue;
    }
    const double a = it->second[1], b = it->second[2];
    const double growth = a > 0 ? b / a : 0;
    ok = ok && growth <= 2.3 && b < 200;
    std::printf("%-40s %10.2f %10.2f %8.2f\n", c.name, a, b, growth);
  }
  std::printf("aim (growth at most 2.3, every opening under 200 ms) for the cases run: %s\n",
              ok ? "met" : "NOT met");
  core_shutdown(0);
  return 0;
}
