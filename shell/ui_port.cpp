#include "shell/ui_port.h"

#include <sys/statvfs.h>

#include <chrono>
#include <cstdio>
#include <ctime>

#include "core/services.h"
#include "platform/sys/message_box.h"
#include "platform/sys/process.h"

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

// Headless: the box goes to the system layer's message box (standard error
// until the window layer installs its handler). A question nobody answers
// counts as closed without an answer, which every caller reads as No or
// keeps its preset.
int32_t UiPort::message_box(const char* text, const char* title, int32_t style, int32_t icon) {
  // Win32 style words: buttons, then the icon, then the default button.
  static const uint32_t kButtons[4] = {0x0, 0x4, 0x4, 0x3};
  static const uint32_t kIcons[3] = {0x30, 0x20, sys::MB_ICONERROR};
  uint32_t flags = kButtons[style & 3] | kIcons[icon >= 0 && icon < 3 ? icon : 0];
  if (style == 2) flags |= 0x100;
  int32_t r = sys::message_box(text, title, flags);
  if (style == 0) return 1;
  return r == 2 || r == 6 || r == 7 ? r : 0;
}

int32_t UiPort::file_dialog(const char*, const char*, const char*, const char*, std::string&) {
  return 1;
}

int32_t UiPort::run_dialog(int32_t, DialogValues&) { return 0; }

bool UiPort::pump(int32_t) { return false; }

int32_t UiPort::prompt_value(const char*, std::string&, int32_t) { return 1; }

void UiPort::status_pane(const char*) {}

int32_t UiPort::launch(const std::vector<std::string>& argv, bool wait) {
  int error = 0;
  pid_t pid = sys::spawn(argv, &error);
  if (pid < 0) return error ? error : -1;
  if (wait) sys::wait_exit(pid);
  else sys::reap_in_background(pid);
  return 0;
}

int64_t UiPort::clock_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t UiPort::free_bytes(const char* path) {
  struct statvfs st;
  if (statvfs(path && *path ? path : ".", &st) != 0) return -1;
  return static_cast<int64_t>(st.f_bavail) * static_cast<int64_t>(st.f_frsize);
}

int64_t svc_clock_ms() { return ui_port().clock_ms(); }
