// ddftool: runs design files through the core for tests and outside
// checkers. Not part of the program.
//
//   ddftool save IN OUT   loads IN and saves it as OUT
//   ddftool drc IN        design rule check of the whole board, report beside IN
//   ddftool conn IN       connectivity check of the whole board, report beside IN
//
// The checks exit 0 when the check ran, whatever it found.
//
// The core starts headless with the data files of the program directory;
// every question gets its default answer. Exit status 0 on success; else 1
// with the error texts on standard error (2 for a wrong command line).
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/board/core_start.h"
#include "core/board/design_file.h"
#include "core/copper/drc.h"
#include "core/copper/reports.h"
#include "libs/records/paths.h"
#include "tests/support/scripted_shell.h"

namespace {
std::string program_dir() {
  char exe[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return ".";
  exe[n] = '\0';
  std::string path = exe;
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

int usage() {
  std::fprintf(stderr, "usage: ddftool save IN OUT | drc IN | conn IN\n");
  return 2;
}

void report(const ScriptedShell& shell, const char* what, const char* path) {
  std::fprintf(stderr, "ddftool: %s %s failed\n", what, path);
  for (const BoxRecord& b : shell.boxes) std::fprintf(stderr, "%s\n", b.text.c_str());
}

// Starts the core and loads IN; false (the errors reported) when the load
// failed. The caller shuts the core down.
bool start_and_load(ScriptedShell& shell, const char* in) {
  core_set_data_dir(program_dir().c_str());
  core_start();
  dsg_delete_contents();
  dsg_set_path(in);
  if (ddf_load() == 0) return true;
  report(shell, "loading", in);
  return false;
}

int save(const char* in, const char* out) {
  ScriptedShell shell;
  int status = 0;
  if (!start_and_load(shell, in)) {
    status = 1;
  } else {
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

// Loads IN and runs one check; 0 when its report was written beside IN.
int check(const char* in, bool drc) {
  ScriptedShell shell;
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
  return usage();
}
