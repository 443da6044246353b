// The shell services the core calls: plain functions implemented in shell/,
// each in the module of the shell that owns it. This is the core's only way
// to the shell; keep it small.
#pragma once
#include <cstdint>

// ---- status line (shell/status_line.cpp) ----
// Formats with the run-time library's printf (at most 255 characters) and
// shows the text in pane 0 of the main frame's status bar.
void stat_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// As stat_printf while the debug output is switched on; nothing otherwise.
void stat_debug_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
