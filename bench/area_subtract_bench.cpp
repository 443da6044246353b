// Cutting the voids out of one copper area: a 60 x 60 mm area with 50 to
// 1,600 round and stadium voids (united as the voiding unites them; about
// one in eight crosses the area's border). Only poly_list_subtract is timed.
// The summary prints the time per fill and its growth per doubling of the
// void count.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>

#include "bench/void_fill_inputs.h"
#include "libs/graph/geo_objects.h"
#include "libs/graph/poly_clip.h"

namespace {

using fill_bench::kMm;
constexpr int32_t kSide = 60 * kMm;
constexpr int kSizes[] = {50, 100, 200, 400, 800, 1600};

std::map<int, double> g_ms;        // voids -> ms per fill
std::map<int, int> g_united;       // voids -> united voids cut out
std::map<int, int> g_pieces;       // voids -> outlines of the fill

int list_size(const PolyListNode* l) {
  int n = 0;
  for (; l; l = l->next) ++n;
  return n;
}

void BM_AreaSubtract(benchmark::State& state) {
  const int n = (int)state.range(0);
  PolyListNode* voids = fill_bench::make_voids(n, kSide);
  PolyListNode* united = fill_bench::unite_groups(voids);
  double total = 0;
  for (auto _ : state) {
    PolyListNode* pieces = fill_bench::area_outline(kSide);
    auto t0 = std::chrono::steady_clock::now();
    fill_bench::require(poly_list_subtract(united, &pieces, nullptr) == 0, "subtraction failed");
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(s);
    total += s;
    g_pieces[n] = list_size(pieces);
    poly_list_free(&pieces);
  }
  g_ms[n] = total / (double)state.iterations() * 1e3;
  g_united[n] = list_size(united);
  poly_list_free(&united);
  poly_list_free(&voids);
}

void sizes(benchmark::internal::Benchmark* b) {
  for (int n : kSizes) b->Arg(n);
}
BENCHMARK(BM_AreaSubtract)->Apply(sizes)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  std::printf("\n%8s %8s %8s %12s %8s\n", "voids", "united", "pieces", "ms/fill", "growth");
  for (const auto& [n, ms] : g_ms) {
    std::printf("%8d %8d %8d %12.3f", n, g_united[n], g_pieces[n], ms);
    if (g_ms.count(n / 2) && g_ms[n / 2] > 0) std::printf(" %8.2f", ms / g_ms[n / 2]);
    std::printf("\n");
  }
  benchmark::Shutdown();
  return 0;
}
