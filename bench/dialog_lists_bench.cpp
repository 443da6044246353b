// Opening the dialogs whose lists grow with the design: "Place component"
// over 800 and 1,600 shapes in memory, "Component list" and "Search
// component" over 5,000 and 10,000 components, and the shape list of
// "Shape list" for a library of 2,000 and 4,000 entries and for a design
// file of about 5 and 10 MB. Each opening is timed from the dialog's
// construction to its lists filled and shown (the best of the runs); the
// table at the end gives the milliseconds and the growth per doubling (aim:
// at most 2.3, every opening under 200 ms).
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <QApplication>
#include <QListWidget>
#include <QRadioButton>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/board/components.h"
#include "core/board/core_start.h"
#include "core/board/design_file.h"
#include "core/board/shape_build.h"
#include "core/board/shape_editor.h"
#include "core/board/shape_libraries.h"
#include "core/board/shape_records.h"
#include "core/board/shapes.h"
#include "data/strings/vexon_strings.h"
#include "platform/sys/config.h"
#include "platform/sys/resources.h"
#include "shell/dialogs/component_dlgs.h"
#include "shell/dialogs/component_search_dlgs.h"
#include "shell/dialogs/shape_dlgs.h"

namespace {
std::string g_dir;                                  // scratch folder
std::map<std::string, std::map<int64_t, double>> g_ms;   // case -> size -> best ms

// The shape of a two-pad part as a design-file record body.
const char* kBody =
    "0 2540000 1270000 0 1058333 100\n0 -2540000 1270000 0 1058333 100\n0.000000\n"
    "-1270000,-635000,1270000,-635000,1270000,635000,-1270000,635000,-1270000,-635000;\n"
    "1,0,3,-1270000,0,1,\n1,0,3,1270000,0,2;\n;\n;\n";

void put16(std::string& out, int32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

// A library file of n entries "L00000"... of the two-pad body.
std::string write_library(int32_t n) {
  const std::string path = g_dir + "/lib" + std::to_string(n) + "/BIG.L55";
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  constexpr int32_t kNameSize = 20, kDir = 22, kSlot = kNameSize + 10;
  std::string out("Korvanti LIB");
  out.resize(16, '\0');
  put16(out, n);
  put16(out, kNameSize);
  put16(out, kDir);
  const std::string body = kBody;
  uint32_t data_at = kDir + static_cast<uint32_t>(n) * kSlot;
  for (int32_t i = 0; i < n; ++i) {
    std::string slot;
    put16(slot, 1);
    for (int b = 0; b < 4; ++b) slot += static_cast<char>((data_at >> (8 * b)) & 0xFF);
    slot.append(3, '\0');
    char name[16];
    std::snprintf(name, sizeof name, "L%05d", i);
    slot += name;
    slot.resize(9 + kNameSize, ' ');
    slot.resize(kSlot, '\0');
    out += slot;
    data_at += static_cast<uint32_t>(body.size());
  }
  for (int32_t i = 0; i < n; ++i) out += body;
  std::ofstream(path, std::ios::binary) << out;
  return path;
}

// An empty design with shapes "S00000"... copied from the two-pad shape.
void make_shapes(int32_t n) {
  dsg_delete_contents();
  const std::string path = g_dir + "/base.ddf";
  std::ofstream(path, std::ios::binary) << "*SBASE\n" << kBody;
  char name[SHP_NAME_LEN + 1] = "BASE";
  if (shp_lib_load(path.c_str(), name) != 0 || !shp_find("BASE")) {
    std::fprintf(stderr, "dialog_lists_bench: the base shape did not load\n");
    std::exit(1);
  }
  shp_edit_load(shp_find("BASE"));
  for (int32_t i = 0; i < n; ++i) {
    std::snprintf(name, sizeof name, "S%05d", i);
    shp_edit_store(name);
  }
  shp_edit_buffers_clear();
  shp_delete(shp_find("BASE"));
}

// n components "U1"... on the shapes, in rows.
void make_components(int32_t n, int32_t shapes) {
  char ref[16], shape[SHP_NAME_LEN + 1];
  for (int32_t i = 0; i < n; ++i) {
    std::snprintf(ref, sizeof ref, "U%d", i + 1);
    std::snprintf(shape, sizeof shape, "S%05d", i % shapes);
    cmp_create_with_shape((i % 200) * 2540000, (i / 200) * 2540000, shp_find(shape), ref, "10K", 0, 0);
  }
}

template <class Open>
void time_openings(benchmark::State& state, const std::string& name, Open open) {
  double best = 1e9;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    open();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    best = std::min(best, ms);
    state.SetIterationTime(ms / 1000);
  }
  g_ms[name][state.range(0)] = best;
}

// The dialog shown (its initialisation fills the lists), painted once, closed.
void show_once(QDialog& d) {
  d.show();
  QApplication::processEvents();
  d.hide();
}

void BM_PlaceComponent(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  make_shapes(n);
  time_openings(state, "Place component (shapes)", [] {
    dlg::CPlaceComponentDlg d;
    d.Load({});
    show_once(d);
    benchmark::DoNotOptimize(d.findChild<QListWidget*>("1350")->count());
  });
}
BENCHMARK(BM_PlaceComponent)->Arg(800)->Arg(1600)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

// A dialog of the component list opened over state.range(0) components.
template <class Dialog>
void open_over_components(benchmark::State& state, const char* name) {
  make_shapes(50);
  make_components(static_cast<int32_t>(state.range(0)), 50);
  time_openings(state, name, [] {
    Dialog d;
    show_once(d);
  });
}

void BM_ComponentList(benchmark::State& state) { open_over_components<dlg::CComponentListDlg>(state, "Component list"); }
BENCHMARK(BM_ComponentList)->Arg(5000)->Arg(10000)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SearchComponent(benchmark::State& state) {
  open_over_components<dlg::CSearchComponentDlg>(state, "Search component");
}
BENCHMARK(BM_SearchComponent)->Arg(5000)->Arg(10000)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

// "Shape list" with the source kind chosen and the file selected.
void list_file(int kind, const std::string& path, int expected) {
  dlg::CShapeListDlg d;
  d.pattern(kind) = CShapeSourceList::MakePath(CShapeSourceList::GetDir(path), kind == 1 ? "*.l55" : "*.ddf");
  show_once(d);
  d.findChild<QRadioButton*>(kind == 1 ? "1363" : "1365")->click();
  auto* sources = d.findChild<QListWidget*>("1355");
  const auto found = sources->findItems(QString::fromStdString(CShapeSourceList::FileOf(path)), Qt::MatchExactly);
  if (!found.isEmpty()) sources->setCurrentItem(found.first());
  if (d.findChild<QListWidget*>("1350")->count() != expected) {
    std::fprintf(stderr, "dialog_lists_bench: %s lists %d shapes, not %d\n", path.c_str(),
                 d.findChild<QListWidget*>("1350")->count(), expected);
    std::exit(1);
  }
}

void BM_LibraryShapeList(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  dsg_delete_contents();
  const std::string path = write_library(n);
  time_openings(state, "Shape list (library entries)", [&] { list_file(1, path, n); });
}
BENCHMARK(BM_LibraryShapeList)->Arg(2000)->Arg(4000)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

// A saved design of 800 shapes per 5 MB, the rest its components.
void BM_DesignFileShapeList(benchmark::State& state) {
  const int32_t mb = static_cast<int32_t>(state.range(0));
  const int32_t shapes = 160 * mb;
  make_shapes(shapes);
  make_components(5800 * mb, shapes);
  const std::string path = g_dir + "/ddf" + std::to_string(mb) + "/big.ddf";
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  dsg_set_path(path.c_str());
  ddf_save(0);
  dsg_delete_contents();
  struct stat st {};
  stat(path.c_str(), &st);
  state.counters["file_mb"] = static_cast<double>(st.st_size) / 1e6;
  time_openings(state, "Shape list (design file MB)", [&] { list_file(2, path, shapes); });
}
BENCHMARK(BM_DesignFileShapeList)->Arg(5)->Arg(10)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  char scratch[] = "/tmp/dialog_lists_bench.XXXXXX";
  if (!mkdtemp(scratch)) return 1;
  g_dir = scratch;
  sys::app_module_state().set_own(&vexon_string_table());
  core_set_data_dir(sys::program_dir().c_str());
  core_start();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\n%-30s %8s %10s %8s %10s %8s\n", "opening", "size", "ms", "2x size", "ms", "growth");
  double worst_growth = 0, worst_ms = 0;
  for (const auto& [name, sizes] : g_ms) {
    if (sizes.size() != 2) continue;
    const auto& [n1, t1] = *sizes.begin();
    const auto& [n2, t2] = *sizes.rbegin();
    const double growth = t1 > 0 ? t2 / t1 : 0;
    worst_growth = std::max(worst_growth, growth);
    worst_ms = std::max({worst_ms, t1, t2});
    std::printf("%-30s %8lld %10.2f %8lld %10.2f %8.2f\n", name.c_str(), static_cast<long long>(n1), t1,
                static_cast<long long>(n2), t2, growth);
  }
  std::printf("worst growth per doubling %.2f (aim: at most 2.3), slowest opening %.1f ms (aim: under 200)\n",
              worst_growth, worst_ms);
  dsg_set_path("");
  core_shutdown(0);
  std::filesystem::remove_all(g_dir);
  return 0;
}
