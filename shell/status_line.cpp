#include <cstdarg>
#include <cstdio>
#include <string>

#include "core/services.h"

namespace {
struct StatusState {
  std::string pane0;     // text of pane 0 of the status bar
  bool debug = false;    // debug output switched on
} g_status;
}  // namespace

void stat_printf(const char* fmt, ...) {
  char buf[256];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  g_status.pane0 = buf;
}

void stat_debug_printf(const char* fmt, ...) {
  if (!g_status.debug) return;
  char buf[256];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  g_status.pane0 = buf;
}
