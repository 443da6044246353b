// Design-file load and save on a generated board of 17,500 components with
// 175,000 pins, 700,000 trace elements and 1,750 copper areas (about 30 MB),
// and an independent tokenising pass over the same bytes in memory: it cuts
// the text at the separators and adds up the numbers, sharing no code with
// the readers. Counters: load time over that pass (aim: at most 3), save
// time over load time (aim: at most 1), the core's memory per megabyte of
// file after the load and the growth of the peak resident size over the
// first load per megabyte of file. The loaded board is checked before
// anything is timed.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_design.h"
#include "core/board/components.h"
#include "core/board/core_start.h"
#include "core/board/design_file.h"
#include "core/copper/ratsnest.h"
#include "core/copper/spatial_search.h"
#include "libs/records/memory.h"

namespace {
constexpr int kComponents = 17500, kPinsEach = 10, kNets = 35000;
constexpr int kKeys = 1750, kPerKey = 100;   // 4 kinds x 1,750 keys x 100 = 700,000 elements
constexpr int kAreas = 1750, kVias = 17500;
constexpr int kGrid = 133;                   // components and vias per grid row
constexpr int32_t kMm = 1000000;

void require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "design_file_bench: wrong result: %s\n", what);
    std::exit(1);
  }
}

std::string g_file;       // the generated design
std::string g_saved;      // where the save goes
std::string g_text;       // the generated design, kept for the independent pass
double g_plain_s = 0;     // best independent-pass time, seconds
double g_load_s = 0;      // mean load time, seconds
int64_t g_file_bytes = 0;
double g_peak_rise_mb = 0;  // growth of the peak resident size over the first load, MB

double peak_rss_mb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

void add(std::string& s, const char* fmt, long long a = 0, long long b = 0, long long c = 0, long long d = 0,
         long long e = 0, long long f = 0) {
  char line[256];
  std::snprintf(line, sizeof line, fmt, a, b, c, d, e, f);
  s += line;
}

std::string generate() {
  std::string s;
  bench_design_head(s, 500000000);  // one shape: ten pins in a row, 1 mm apart
  for (int n = 0; n < kNets; ++n) add(s, "*N \"N%lld 0 0 0 0 0 0 0 0;\n", n);
  // Components on a grid of 12 mm steps.
  for (int c = 0; c < kComponents; ++c) {
    long long x = (c % kGrid - kGrid / 2) * 12 * kMm, y = (c / kGrid - kGrid / 2) * 12 * kMm;
    bench_design_row10(s, c + 1, x, y, c * kPinsEach, kNets);
  }
  // Straight elements: kinds 1 and 2 on layer 1, 4 and 8 on layer 2.
  const int kinds[4] = {1, 2, 4, 8};
  for (int k = 0; k < 4; ++k) {
    int layer = k < 2 ? 1 : 2;
    for (int key = 0; key < kKeys; ++key) {
      add(s, "*LT %lld %lld\n", layer, (key - kKeys / 2) * 1000000LL + 500000);
      for (int e = 0; e < kPerKey; ++e) {
        long long start = (e - kPerKey / 2) * 6LL * kMm;
        add(s, e + 1 < kPerKey ? "%lld %lld %lld 0 128 %lld\n" : "%lld %lld %lld 0 128 %lld;\n", start,
            start + 4 * kMm, (key * kPerKey + e) % kNets, kinds[k]);
      }
    }
  }
  // Copper areas: twelve-point outlines with one eight-point fill.
  for (int a = 0; a < kAreas; ++a) {
    long long cx = (a % 50 - 25) * 30LL * kMm, cy = (a / 50 - 17) * 30LL * kMm;
    add(s, "*LP %lld %lld 1 500000 0 254000 1 0\n", a % 2 + 1, a % kNets);
    const int ox[12] = {-10, -6, -2, 2, 6, 10, 10, 6, 2, -2, -6, -10};
    const int oy[12] = {-10, -9, -10, -9, -10, -10, 10, 9, 10, 9, 10, 10};
    for (int i = 0; i < 12; ++i) add(s, (i + 1) % 6 == 0 ? "\n%lld %lld" : " %lld %lld", cx + ox[i] * kMm, cy + oy[i] * kMm);
    s += ":\n";
    for (int i = 0; i < 8; ++i) add(s, (i + 1) % 6 == 0 ? "\n%lld %lld" : " %lld %lld", cx + (i - 4) * kMm, cy + (i % 2) * kMm);
    s += ";\n";
  }
  s += ";\n";
  // Vias between the components, one column per grid step.
  for (int v = 0; v < kVias; ++v) {
    long long x = (v / kGrid - kGrid / 2) * 12LL * kMm + 6 * kMm, y = (v % kGrid - kGrid / 2) * 12LL * kMm + 6 * kMm;
    if (v % kGrid == 0) add(s, v ? ";\n*V %lld" : "*V %lld", x);
    add(s, "\n%lld %lld 240 00000003 0 0 0 1", y, v % kNets);
  }
  s += ";\n*X 0 -480000000 2540000 1905000 100 0 1 BENCH BOARD\n";
  return s;
}

// Every token of the text cut at the separators, the numbers added up:
// what any reader of the format has to do at the least. Its start is
// aligned so that its loops lie alike in every build and the reference does
// not move with unrelated code.
__attribute__((noinline, aligned(64))) int64_t plain_pass(const std::string& text) {
  bool sep[256] = {};
  for (unsigned char c : std::string(" ,;:=\n\r\t")) sep[c] = true;
  int64_t sum = 0, tokens = 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* end = p + text.size();
  while (p < end) {
    while (p < end && sep[*p]) ++p;
    if (p == end) break;
    ++tokens;
    bool negative = *p == '-';
    if (negative) ++p;
    int64_t v = 0;
    while (p < end && *p >= '0' && *p <= '9') v = v * 10 + (*p++ - '0');
    sum += negative ? -v : v;
    while (p < end && !sep[*p]) ++p;
  }
  return sum + tokens;
}

int32_t g_count;

void check_board() {
  g_count = 0;
  cmp_walk([](CompRec*) { return ++g_count, 0; });
  require(g_count == kComponents, "components");
  g_count = 0;
  pad_walk_plain([](PadHandle* h) { return g_count += h->rec->comp ? 1 : 0, 0; });
  require(g_count == kComponents * kPinsEach, "pins");
  g_count = 0;
  for (int layer = 1; layer <= 2; ++layer) trc_walk_layer_plain(layer, TRC_STRAIGHT, [](TrcHandle*) { return ++g_count, 0; });
  require(g_count == 4 * kKeys * kPerKey, "trace elements");
  g_count = 0;
  for (int layer = 1; layer <= 2; ++layer) trc_walk_layer_plain(layer, TRC_AREA, [](TrcHandle*) { return ++g_count, 0; });
  require(g_count == kAreas, "copper areas");
}

void setup() {
  static bool done = false;
  if (done) return;
  done = true;
  core_set_data_dir(bench_program_dir().c_str());
  core_start();
  dsg_delete_contents();
  g_file = "/tmp/design_file_bench_" + std::to_string(getpid()) + ".ddf";
  g_saved = g_file + ".saved.ddf";
  g_text = generate();
  g_file_bytes = static_cast<int64_t>(g_text.size());
  FILE* f = std::fopen(g_file.c_str(), "wb");
  std::fwrite(g_text.data(), 1, g_text.size(), f);
  std::fclose(f);
  dsg_set_path(g_file.c_str());
  double before = peak_rss_mb();
  require(ddf_load() == 0, "load");
  g_peak_rise_mb = peak_rss_mb() - before;
  check_board();
  // The best of several passes, so that a busy machine does not make the
  // reference slow and the load's ratio look better than it is.
  g_plain_s = 1e9;
  for (int i = 0; i < 10; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(plain_pass(g_text));
    g_plain_s = std::min(g_plain_s, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
}

void BM_PlainPass(benchmark::State& state) {
  setup();
  for (auto _ : state) benchmark::DoNotOptimize(plain_pass(g_text));
  state.counters["file_MB"] = static_cast<double>(g_file_bytes) / 1e6;
}

void BM_Load(benchmark::State& state) {
  setup();
  double total = 0, clearing = 0, best_load = 1e9;
  int64_t runs = 0;
  for (auto _ : state) {
    // Into an empty design, as an open after a new design; clearing the
    // loaded one is timed apart, and so is a plain pass beside each load,
    // so that both sides see the same state of a shared machine.
    state.PauseTiming();
    auto c0 = std::chrono::steady_clock::now();
    dsg_delete_contents();
    clearing += std::chrono::duration<double>(std::chrono::steady_clock::now() - c0).count();
    auto p0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(plain_pass(g_text));
    g_plain_s = std::min(g_plain_s, std::chrono::duration<double>(std::chrono::steady_clock::now() - p0).count());
    state.ResumeTiming();
    dsg_set_path(g_file.c_str());
    auto t0 = std::chrono::steady_clock::now();
    int32_t r = ddf_load();
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    total += took;
    best_load = std::min(best_load, took);
    ++runs;
    require(r == 0, "load");
  }
  check_board();
  g_load_s = total / static_cast<double>(runs);
  state.counters["load_over_plain"] = g_load_s / g_plain_s;
  state.counters["best_load_over_plain"] = best_load / g_plain_s;
  state.counters["clear_ms"] = clearing / static_cast<double>(runs) * 1e3;
  double file_mb = static_cast<double>(g_file_bytes) / 1e6;
  state.counters["core_bytes_per_file_MB"] = static_cast<double>(mem_total()) / file_mb;
  state.counters["peak_rss_MB_per_file_MB"] = g_peak_rise_mb / file_mb;
}

void BM_Save(benchmark::State& state) {
  setup();
  dsg_delete_contents();
  dsg_set_path(g_file.c_str());
  require(ddf_load() == 0, "load");
  double total = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    dsg_set_path(g_saved.c_str());
    auto t0 = std::chrono::steady_clock::now();
    require(ddf_save(0) == 1, "save");
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ++runs;
  }
  if (g_load_s > 0) state.counters["save_over_load"] = total / static_cast<double>(runs) / g_load_s;
  std::remove(g_saved.c_str());
  // The backup takes the name up to its first dot: the generated file's name.
  std::remove((g_file.substr(0, g_file.size() - 4) + ".bak").c_str());
}

BENCHMARK(BM_PlainPass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!g_file.empty()) std::remove(g_file.c_str());
  return 0;
}
