// ddftool: runs design files through the core for tests and outside
// checkers. Not part of the program.
//
//   ddftool save IN OUT   loads IN and saves it as OUT
//   ddftool drc IN        design rule check of the whole board, report beside IN
//   ddftool conn IN       connectivity check of the whole board, report beside IN
//   ddftool import-net DESIGN LIST OUT   imports a net list (trace code 1)
//   ddftool import-cmp DESIGN LIST OUT   imports a component list
//   ddftool compare DESIGN LIST          compares with a net list, result beside LIST
//   ddftool route IN OUT [O|A|N]         routes all connections, saves OUT and prints
//                                        "connections T, routed R, vias V, seconds S"
//
// The checks, the compare and the route exit 0 when they ran, whatever they
// found or completed.
//
// The core starts headless with the data files of the program directory;
// every question gets its default answer. Exit status 0 on success; else 1
// with the error texts on standard error (2 for a wrong command line).
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/board/core_start.h"
#include "core/board/cmplist_import.h"
#include "core/board/design_file.h"
#include "core/board/edit_mode.h"
#include "core/board/netlist_compare.h"
#include "core/board/netlist_import.h"
#include "core/copper/drc.h"
#include "core/copper/ratsnest.h"
#include "core/copper/spatial_search.h"
#include "core/copper/trace_cmds.h"
#include "core/copper/reports.h"
#include "core/route/route_drivers.h"
#include "core/route/route_state.h"
#include "libs/records/paths.h"
#include "platform/sys/config.h"
#include "shell/logs/ktgen_logs.h"
#include "tests/support/scripted_shell.h"

namespace {
// The scripted shell, answering every question with its default button:
// Yes for a Yes/No question (No where No is the default).
class DefaultAnswers : public ScriptedShell {
 public:
  int32_t message_box(const char* text, const char* title, int32_t style, int32_t icon) override {
    ScriptedShell::message_box(text, title, style, icon);
    static const int32_t kDefault[4] = {1, 6, 7, 6};
    return kDefault[style & 3];
  }
};

int usage() {
  std::fprintf(stderr,
               "usage: ddftool save IN OUT | drc IN | conn IN | import-net DESIGN LIST OUT | "
               "import-cmp DESIGN LIST OUT | compare DESIGN LIST | route IN OUT [O|A|N]\n");
  return 2;
}

void report(const ScriptedShell& shell, const char* what, const char* path) {
  std::fprintf(stderr, "ddftool: %s %s failed\n", what, path);
  for (const BoxRecord& b : shell.boxes) std::fprintf(stderr, "%s\n", b.text.c_str());
}

// Starts the core and loads IN; false (the errors reported) when the load
// failed. The caller shuts the core down.
bool start_and_load(ScriptedShell& shell, const char* in) {
  core_set_data_dir(sys::program_dir().c_str());
  ktgen_logs_install();
  core_start();
  dsg_delete_contents();
  dsg_set_path(in);
  if (ddf_load() == 0) return true;
  report(shell, "loading", in);
  return false;
}

// Loads IN, runs step on arg when there is one (non-zero: failed) and, when
// out is given, saves the design there.
int load_step_save(const char* in, const char* arg, const char* out, int (*step)(const char* arg)) {
  DefaultAnswers shell;
  int status = 0;
  if (!start_and_load(shell, in)) {
    status = 1;
  } else if (step && step(arg) != 0) {
    report(shell, "reading", arg);
    status = 1;
  } else if (out) {
    shell.boxes.clear();
    dsg_set_path(out);
    if (ddf_save(0) != 1) {
      report(shell, "saving", out);
      status = 1;
    }
  }
  core_shutdown(0);
  return status;
}

int save(const char* in, const char* out) { return load_step_save(in, nullptr, out, nullptr); }

int import_net(const char* list) { return net_import_file(list, 1); }

int import_cmp(const char* list) {
  if (!file_exists(list)) return 1;
  cmp_list_import(list);
  return 0;
}

int compare(const char* list) {
  if (netlist_compare_file(list) != 0) return 1;
  std::printf("%s: %s\n", netlist_compare_result_path(), netlist_compare_identical() ? "identical" : "differences");
  return 0;
}

const char* g_route_out = nullptr;  // the routed design: the run's reports go beside it

// Routes every connection with the method given, as the route command does.
int route(const char* method) {
  dsg_set_path(g_route_out);
  const int vias_before = pad_via_count();
  rat_set_stale();
  rat_build(0xFFFF);
  const int32_t total = rat_counts().connections;
  const auto start = std::chrono::steady_clock::now();
  route_letter = method[0];
  route_cmd_begin();
  route_cmd_all();
  edit_mode_end();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // the routed share from the ratsnest as the routed board gives it
  rat_set_stale();
  rat_build(0xFFFF);
  const int32_t open = rat_counts().unrouted;
  std::printf("connections %d, routed %d, vias %d, seconds %.2f\n", total, total - open,
              pad_via_count() - vias_before, seconds);
  return 0;
}

// Loads IN and runs one check; 0 when its report was written beside IN.
int check(const char* in, bool drc) {
  DefaultAnswers shell;
  int status = 0;
  if (!start_and_load(shell, in)) {
    status = 1;
  } else {
    char expected[256];
    std::snprintf(expected, sizeof expected, "%s", in);
    path_set_ext(expected, drc ? ".err" : ".con");
    std::remove(expected);
    if (drc) drc_run_all();
    else conn_check_report();
    if (std::strcmp(report_last_name(), expected) != 0 || access(expected, F_OK) != 0) {
      report(shell, drc ? "design rule check of" : "connectivity check of", in);
      status = 1;
    }
  }
  core_shutdown(0);
  return status;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "save") == 0) return save(argv[2], argv[3]);
  if (argc == 3 && std::strcmp(argv[1], "drc") == 0) return check(argv[2], true);
  if (argc == 3 && std::strcmp(argv[1], "conn") == 0) return check(argv[2], false);
  if (argc == 5 && std::strcmp(argv[1], "import-net") == 0) return load_step_save(argv[2], argv[3], argv[4], import_net);
  if (argc == 5 && std::strcmp(argv[1], "import-cmp") == 0) return load_step_save(argv[2], argv[3], argv[4], import_cmp);
  if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "route") == 0) {
    const char* method = argc == 5 ? argv[4] : "O";
    if (std::strlen(method) != 1 || !std::strchr("OAN", method[0])) return usage();
    g_route_out = argv[3];
    return load_step_save(argv[2], method, argv[3], route);
  }
  if (argc == 4 && std::strcmp(argv[1], "compare") == 0) return load_step_save(argv[2], argv[3], nullptr, compare);
  return usage();
}
