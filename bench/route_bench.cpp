// The built-in router on whole boards: the benchmark boards of routegen (a
// 2-layer series of 50, 100, 200 and 400 nets of through-hole parts and a
// 4-layer series of 200, 400 and 800 nets of fine-pitch surface parts, one
// density for every size), each loaded, routed as the route-all command
// does ('O' strategy with its follow-up passes) and checked. Prints per
// board the connections, the routed share from the ratsnest rebuilt after
// the run, the vias placed, the design-rule errors, the seconds, and the
// growth of the time per doubling of connections (aim: at most 2.3).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/board/core_start.h"
#include "core/board/design_file.h"
#include "core/board/edit_mode.h"
#include "core/copper/drc.h"
#include "core/copper/pad_store.h"
#include "core/copper/ratsnest.h"
#include "core/copper/spatial_search.h"
#include "core/copper/trace_cmds.h"
#include "core/route/route_drivers.h"
#include "core/route/route_state.h"

namespace {

struct Board {
  int layers, nets;
  int32_t connections = 0, open = 0, vias = 0, errors = 0;
  double seconds = 0;
};

std::vector<Board> g_boards = {{2, 50}, {2, 100}, {2, 200}, {2, 400}, {4, 200}, {4, 400}, {4, 800}};

std::string program_dir() {
  char exe[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return ".";
  exe[n] = '\0';
  std::string path = exe;
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

void require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "route_bench: %s\n", what);
    std::exit(1);
  }
}

// routegen beside this program writes the board.
std::string generate(const Board& b) {
  const std::string out = "/tmp/route_bench_" + std::to_string(getpid()) + "_" + std::to_string(b.layers) + "_" +
                          std::to_string(b.nets) + ".ddf";
  const std::string tool = program_dir() + "/routegen";
  const std::string shapes = std::string(SV_SOURCE_DIR) + "/data/shapes/generated.shp";
  const std::string layers = std::to_string(b.layers), nets = std::to_string(b.nets);
  const pid_t pid = fork();
  if (pid == 0) {
    execl(tool.c_str(), tool.c_str(), shapes.c_str(), layers.c_str(), nets.c_str(), "1", out.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  require(pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0, "routegen");
  return out;
}

int g_vias;
int vias_on_board() {
  g_vias = 0;
  pad_walk_plain([](PadHandle* p) { return g_vias += p->rec->comp ? 0 : 1, 0; });
  return g_vias;
}

void route_board(Board& b) {
  const std::string file = generate(b);
  dsg_delete_contents();
  dsg_set_path(file.c_str());
  require(ddf_load() == 0, "load");
  rat_set_stale();
  rat_build(0xFFFF);
  b.connections = rat_counts().connections;
  const int vias = vias_on_board();
  const auto t0 = std::chrono::steady_clock::now();
  route_letter = 'O';
  route_cmd_begin();
  route_cmd_all();
  edit_mode_end();
  b.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  rat_set_stale();
  rat_build(0xFFFF);
  b.open = rat_counts().unrouted;
  b.vias = vias_on_board() - vias;
  drc_run_all();
  b.errors = drc_error_count();
  std::remove(file.c_str());
  std::string report = file;
  report.replace(report.size() - 4, 4, ".err");
  std::remove(report.c_str());
}

void BM_RouteBoard(benchmark::State& state) {
  Board& b = g_boards[static_cast<size_t>(state.range(0))];
  for (auto _ : state) route_board(b);
  state.counters["connections"] = b.connections;
  state.counters["open"] = b.open;
}

BENCHMARK(BM_RouteBoard)->DenseRange(0, 6)->Iterations(1)->Unit(benchmark::kSecond);

void print_table() {
  std::printf("\n%-8s %6s %11s %8s %6s %7s %9s %8s\n", "layers", "nets", "connections", "routed", "vias", "errors",
              "seconds", "growth");
  for (size_t i = 0; i < g_boards.size(); ++i) {
    const Board& b = g_boards[i];
    const double share = b.connections ? 100.0 * (b.connections - b.open) / b.connections : 100.0;
    std::string growth = "-";
    if (i > 0 && g_boards[i - 1].layers == b.layers && g_boards[i - 1].seconds > 0 && b.connections > 0) {
      const Board& a = g_boards[i - 1];
      const double doublings = std::log2(static_cast<double>(b.connections) / a.connections);
      char buf[32];
      std::snprintf(buf, sizeof buf, "%.2f", std::pow(b.seconds / a.seconds, 1.0 / doublings));
      growth = buf;
    }
    std::printf("%-8d %6d %11d %7.1f%% %6d %7d %9.2f %8s\n", b.layers, b.nets, b.connections, share, b.vias,
                b.errors, b.seconds, growth.c_str());
  }
  // Over a whole series the small boards' noise matters less.
  for (int layers : {2, 4}) {
    const Board *first = nullptr, *last = nullptr;
    for (const Board& b : g_boards)
      if (b.layers == layers) (first ? last : first) = &b;
    if (!first || !last || first->seconds <= 0 || first->connections <= 0) continue;
    const double doublings = std::log2(static_cast<double>(last->connections) / first->connections);
    std::printf("%d layers: growth per doubling of connections over the series %.2f\n", layers,
                std::pow(last->seconds / first->seconds, 1.0 / doublings));
  }
}

}  // namespace

int main(int argc, char** argv) {
  core_set_data_dir(program_dir().c_str());
  core_start();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  print_table();
  core_shutdown(0);
  return 0;
}
