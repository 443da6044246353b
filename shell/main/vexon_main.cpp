// Stravelin (Vexon): the board layout editor. Starts the core with the data
// files of the program directory, and shuts it down in order.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/board/core_start.h"
#include "core/board/debug_log.h"
#include "core/services.h"

namespace {
struct AppState {
  std::string program_dir;   // directory of the executable
  std::string project_dir;   // /D: project base directory
  std::string designs_dir;   // the folder Project inside it
} g_app;

std::string program_dir(const char* argv0) {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string exe = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string(argv0);
  size_t slash = exe.find_last_of('/');
  return slash == std::string::npos ? "." : exe.substr(0, slash);
}

// Flags begin with '/' or '-'; the letter after X is compared without case.
void parse_args(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (a[0] != '/' && a[0] != '-') continue;
    const char* f = a + 1;
    if (f[0] == 'D') {
      const char* dir = f[1] ? f + 1 : (i + 1 < argc ? argv[++i] : "");
      g_app.project_dir = std::string(dir).substr(0, 254);
      g_app.designs_dir = g_app.project_dir + "/Project";
    } else if (f[0] == 'X') {
      char x = static_cast<char>(f[1] & ~0x20);
      if (x == 'N') debug_log_enable();
      else if (x == 'E') debug_log_extended_enable();
      else if (x == 'P') stat_debug_enable(1);
    }
  }
}
}  // namespace

int main(int argc, char** argv) {
  parse_args(argc, argv);
  g_app.program_dir = program_dir(argv[0]);
  core_set_data_dir(g_app.program_dir.c_str());
  core_start();
  core_shutdown(0);
  return 0;
}
