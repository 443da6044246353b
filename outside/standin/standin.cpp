/*
 * Runs the board core without a user interface, so that a command-line program can load a design,
 * route it and save it. core_begin must come before load, route_all and save, which all work on
 * the one design the core holds, and core_end closes the session. The logging and result-switch
 * helpers need no core.
 */
#include "outside/standin/standin.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/board/core_start.h"
#include "core/board/design_file.h"
#include "core/board/edit_mode.h"
#include "core/copper/pad_store.h"
#include "core/copper/ratsnest.h"
#include "core/copper/trace_cmds.h"
#include "core/route/route_drivers.h"
#include "core/route/route_state.h"
#include "platform/sys/config.h"
#include "shell/logs/ktgen_logs.h"
#include "shell/ui_port.h"

namespace standin {
namespace {

// Every box goes to standard error; questions get their default answer.
class Headless : public UiPort {
 public:
  int32_t message_box(const char* text, const char* title, int32_t style, int32_t) override {
    std::fprintf(stderr, "%s: %s\n", title ? title : "", text ? text : "");
    static const int32_t kDefault[4] = {1, 6, 7, 6};
    // The low two bits of style pick the answer, so the index stays within 0 to 3: style 4 gives
    // entry 0, answer 1.
    return kDefault[style & 3];
  }
};
Headless g_port;

}  // namespace

void log_start(const char* name, int argc, char** argv) {
  const char* env = std::getenv("SV_STANDIN_LOG");
  // An empty variable counts as unset.
  const std::string path = env && *env ? env : sys::program_dir() + "/" + name + ".log";
  FILE* f = std::fopen(path.c_str(), "a");
  if (!f) return;
  std::fputs("argv:", f);
  for (int i = 0; i < argc; ++i) std::fprintf(f, "%s%s", i ? " | " : " ", argv[i]);
  char cwd[PATH_MAX];
  std::fprintf(f, "\ncwd: %s\n", getcwd(cwd, sizeof cwd) ? cwd : "?");
  std::fclose(f);
}

std::string result_mode() {
  const char* env = std::getenv("SV_STANDIN_RESULT");
  return env ? env : "";
}

void core_begin() {
  // The port is set first so that boxes raised during start-up already reach it.
  ui_port_set(&g_port);
  const std::string dir = sys::program_dir();
  const size_t slash = dir.rfind('/');
  core_set_data_dir(slash == std::string::npos ? "." : dir.substr(0, slash).c_str());
  ktgen_logs_install();
  core_start();
}

void core_end() { core_shutdown(0); }

bool load(const std::string& path, bool) {
  // The old contents go before reading, so a failed load does not bring the previous design back.
  dsg_delete_contents();
  dsg_set_path(path.c_str());
  if (ddf_load() == 0) return true;
  std::fprintf(stderr, "cannot read %s\n", path.c_str());
  return false;
}

RouteOutcome route_all() {
  RouteOutcome out;
  const int vias_before = pad_via_count();
  // Marked stale before each build so that the counts reflect the current copper. With 40
  // connections before routing and 3 unrouted after, routed is 37.
  rat_set_stale();
  rat_build(0xFFFF);
  out.connections = rat_counts().connections;
  route_letter = 'O';
  route_cmd_begin();
  route_cmd_all();
  edit_mode_end();
  rat_set_stale();
  rat_build(0xFFFF);
  out.routed = out.connections - rat_counts().unrouted;
  out.vias = pad_via_count() - vias_before;
  return out;
}

bool save(const std::string& path, bool old_form) {
  // The old form takes its path directly; the current form saves to the design's own path, which
  // therefore changes.
  if (old_form) return ddf_write_old(path.c_str()) == 1;
  dsg_set_path(path.c_str());
  return ddf_save(0) == 1;
}

void touch(const std::string& path) {
  // Mode "w" also empties an existing file.
  if (FILE* f = std::fopen(path.c_str(), "w")) std::fclose(f);
}

}  // namespace standin
