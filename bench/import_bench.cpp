// Net-list import into a design of the same size: n four-pin components
// whose pins already form n nets of four, and a list of n nets of four that
// renames every net and moves one pin of each to another net. Prints the
// time for n = 10,000 and 20,000, so the growth can be read off.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/board/attributes.h"
#include "core/board/component_pads.h"
#include "core/board/components.h"
#include "core/board/core_start.h"
#include "core/board/layers.h"
#include "core/board/net_table.h"
#include "core/board/netlist_import.h"
#include "core/board/shape_records.h"
#include "core/board/technology.h"
#include "core/copper/pad_store.h"
#include "core/services.h"
#include "libs/graph/geo_objects.h"
#include "libs/records/node_tree.h"
#include "tests/core/board/shape_fixture.h"

namespace {

std::string ref(int i) { return "U" + std::to_string(i + 1); }

std::vector<CompRec*> g_comps;   // the components in creation order

// Pin p (0..3) of net k in the design, and in the list (pin 3 moves five
// components on).
int design_comp(int k, int p, int n) { return (k + p) % n; }
int list_comp(int k, int p, int n) { return (k + p + (p == 3 ? 5 : 0)) % n; }

void board_up() {
  node_tree_reset();
  cnode_pool_create(1024);
  tech_reset();
  tech_tables_alloc();
  tech_defaults_set();
  lay_reset();
  pad_pools_create();
  net_pool_create();
  cmp_pool_create();
  att_pool_create();
  pad_default_layers_set(0xFFFFFFFFu);
  grid_set(1270000);
  brd_extents_set(0, 0, 600000000, 600000000);
}

void board_down() {
  net_import_reset();
  cmp_module_reset();
  cmp_pool_free();
  att_pool_free();
  pad_tree_clear();
  pad_pools_destroy();
  net_pool_destroy();
  shp_module_reset();
  shp_records_reset();
  geo_pools_destroy();
  node_tree_reset();
  tech_reset();
  lay_reset();
}

void build_design(int n) {
  ShapeRec* q = make_shape("Q4", {{"1", 0, 0}, {"2", 1270000, 0}, {"3", 2540000, 0}, {"4", 3810000, 0}});
  g_comps.clear();
  for (int i = 0; i < n; ++i)
    g_comps.push_back(cmp_create_with_shape((i % 100) * 5080000, (i / 100) * 2540000, q, ref(i).c_str(), "", 0, 0));
  for (int k = 0; k < n; ++k) {
    uint16_t net = net_create(("N" + std::to_string(k)).c_str(), 1);
    for (int p = 0; p < 4; ++p) {
      PadHandle* h = pad_of_pin(g_comps[static_cast<size_t>(design_comp(k, p, n))], p);
      pad_set_net(h, net, 0xFFFFFFFFu);
      pad_handle_free(h);
    }
  }
}

void write_list(const char* path, int n) {
  FILE* f = std::fopen(path, "wb");
  std::fprintf(f, "++++ benchmark list\r\n=3\r\n");
  for (int k = 0; k < n; ++k) {
    std::fprintf(f, "\r\n* S%d\r\n", k);
    for (int p = 0; p < 4; ++p) std::fprintf(f, "%s-%d, ", ref(list_comp(k, p, n)).c_str(), p + 1);
    std::fprintf(f, "\r\n");
  }
  std::fprintf(f, "\r\n+++++ End of List +++++\r\n");
  std::fclose(f);
}

// Every pin of the list lies on the net of its list name.
bool verify(int n) {
  for (int k = 0; k < n; k += 97) {
    std::string name = "S" + std::to_string(k);
    uint16_t net = net_number_by_name(name.data());
    if (net == NET_NONE) return false;
    for (int p = 0; p < 4; ++p) {
      PadHandle* h = pad_of_pin(g_comps[static_cast<size_t>(list_comp(k, p, n))], p);
      bool ok = h && h->rec->net == net;
      if (h) pad_handle_free(h);
      if (!ok) return false;
    }
  }
  return true;
}

void BM_NetImport(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  char dir[] = "/tmp/import_bench_XXXXXX";
  if (!mkdtemp(dir) || chdir(dir) != 0) {
    state.SkipWithError("no temporary directory");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    board_up();
    build_design(n);
    write_list("bench.net", n);
    state.ResumeTiming();
    net_import_file("bench.net", 1);
    state.PauseTiming();
    bool ok = verify(n);
    board_down();
    state.ResumeTiming();
    if (!ok) {
      state.SkipWithError("wrong import result");
      break;
    }
  }
  std::remove("bench.net");
  std::remove("IMPORT.LOG");
  if (chdir("/tmp") == 0) rmdir(dir);
  state.counters["nets"] = n;
}

}  // namespace

BENCHMARK(BM_NetImport)->Arg(10000)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
