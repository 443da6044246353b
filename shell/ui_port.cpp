#include "shell/ui_port.h"

#include <spawn.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

#include "core/services.h"

extern char** environ;

namespace {
UiPort g_headless;             // answers defaults, has no window
UiPort* g_port = &g_headless;  // the port in use
}  // namespace

UiPort& ui_port() { return *g_port; }

UiPort* ui_port_set(UiPort* port) {
  UiPort* old = g_port;
  g_port = port ? port : &g_headless;
  return old == &g_headless ? nullptr : old;
}

// Headless: a box goes to standard error so that a run without a window
// still tells why it stopped; the default button is the answer.
int32_t UiPort::message_box(const char* text, const char* title, int32_t style, int32_t icon) {
  (void)icon;
  std::fprintf(stderr, "%s: %s\n", title, text);
  switch (style) {
    case 1: return 6;
    case 2: return 7;
    case 3: return 2;
    default: return 1;
  }
}

int32_t UiPort::file_dialog(const char*, const char*, const char*, const char*, std::string&) {
  return 1;
}

int32_t UiPort::run_dialog(int32_t, DialogValues&) { return 0; }

bool UiPort::pump(int32_t) { return false; }

int32_t UiPort::prompt_value(const char*, std::string&) { return 1; }

void UiPort::status_pane(const char*) {}

int32_t UiPort::launch(const std::vector<std::string>& argv, const std::string& work_dir,
                       bool wait) {
  return proc_spawn(argv, work_dir, wait);
}

int64_t UiPort::clock_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t UiPort::wall_time() { return static_cast<int64_t>(std::time(nullptr)); }

int64_t UiPort::free_bytes(const char* path) {
  struct statvfs st;
  if (statvfs(path && *path ? path : ".", &st) != 0) return -1;
  return static_cast<int64_t>(st.f_bavail) * static_cast<int64_t>(st.f_frsize);
}

int64_t svc_clock_ms() { return ui_port().clock_ms(); }
int64_t svc_wall_time() { return ui_port().wall_time(); }

int32_t proc_spawn(const std::vector<std::string>& argv, const std::string& work_dir, bool wait) {
  if (argv.empty() || argv[0].empty()) return EINVAL;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!work_dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, work_dir.c_str());
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return rc;
  if (wait) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  } else {
    // Nobody waits for a launched viewer; a helper thread reaps it.
    std::thread([pid] {
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }).detach();
  }
  return 0;
}
