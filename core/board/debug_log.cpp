#include "core/board/debug_log.h"

#include <cstdarg>
#include <cstdio>

#include "core/services.h"
#include "libs/base/calendar.h"
#include "libs/base/format.h"

namespace {
constexpr const char* kLogName = "DEBUG.LOG";

struct DebugLog {
  bool enabled = false;     // /XN
  bool extended = false;    // /XE: close after every write
  FILE* file = nullptr;     // the open log, or none
  int32_t column = 79;      // progress characters on the current line; 79 forces a new line
} g_log;

bool file_exists(const char* name) {
  FILE* f = std::fopen(name, "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

// Appends text, writing each line end as CR LF as the log always had.
void write_text(const char* text) {
  if (!g_log.enabled) return;
  if (!g_log.file) g_log.file = std::fopen(kLogName, "ab");
  if (!g_log.file) return;
  char prev = 0;
  for (const char* p = text; *p; prev = *p++) {
    if (*p == '\n' && prev != '\r') std::fputc('\r', g_log.file);
    std::fputc(*p, g_log.file);
  }
  if (g_log.extended) debug_log_close();
}
}  // namespace

void debug_log_enable() { g_log.enabled = true; }
void debug_log_extended_enable() { g_log.extended = true; }
int32_t debug_log_enabled() { return g_log.enabled ? 1 : 0; }

void debug_log_printf(const char* fmt, ...) {
  if (!g_log.enabled) return;
  char buf[1024];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  write_text(buf);
}

void debug_log_char(int32_t ch) {
  // The readers mark every record: without a log only the column moves.
  if (!g_log.enabled) {
    g_log.column = g_log.column >= 78 ? 1 : g_log.column + 1;
    return;
  }
  if (g_log.column >= 78) {
    write_text("\n");
    g_log.column = 0;
  }
  ++g_log.column;
  char text[2] = {static_cast<char>(ch), 0};
  write_text(text);
}

void debug_log_chars(const char* chars, int32_t n) {
  if (n <= 0) return;
  if (!g_log.enabled) {
    // Only the column moves: 1 after 78 (or the 79 of a new line), else up by one.
    const int32_t first = g_log.column >= 78 ? 1 : g_log.column + 1;
    g_log.column = (first - 1 + (n - 1)) % 78 + 1;
    return;
  }
  for (int32_t i = 0; i < n; ++i) debug_log_char(chars[i]);
}

void debug_log_newline() { g_log.column = 79; }

void debug_log_stamp() {
  char stamp[64];
  date_format(stamp, "  [%02D %.3M %C, %02T:%02I:%02S]", time_now());
  debug_log_printf("%s", stamp);
}

void debug_log_reset() {
  if (!g_log.enabled || !file_exists(kLogName)) return;
  debug_log_close();
  std::remove(kLogName);
}

void core_end_log() {
  debug_log_printf("\n\nEnded Stravelin on");
  debug_log_stamp();
  if (g_log.enabled && file_exists(kLogName)) {
    debug_log_printf("\n\n");
    stat_printf(g_log.extended ? "\r\nExtended log file 'DEBUG.LOG' created\r\n"
                               : "\r\nLog file 'DEBUG.LOG' created\r\n");
    debug_log_close();
  }
}

void debug_log_close() {
  if (!g_log.file) return;
  std::fclose(g_log.file);
  g_log.file = nullptr;
}

void debug_log_state_reset() {
  debug_log_close();
  g_log = DebugLog{};
}
