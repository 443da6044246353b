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

// ---- message texts and error reports (shell/error_reports.cpp) ----
// Text of message n of "sv_msg.msg" with the '^' attribute codes removed;
// "MSG : %d" with the number when it is missing.
const char* msg_get_text(int32_t n);
// Text of error n of "sv_err.msg"; null while that file is not loaded.
const char* err_get_text(int32_t n);
// Reports a text: with ask a Yes/No question (1 for Yes), else with box a
// message box, else a beep and the status line. 0 unless asked.
int err_report_text(const char* text, int ask, int hook, int box);
// The text of error n (its number when missing) as a box, or as a Yes/No
// question (default Y) with ask; 1 for Yes when asking, else 0.
int err_box(int32_t n, int ask, int hook);

// ---- questions (shell/core_services.cpp) ----
// Yes/No box with the text of message n: 0 with 'Y' or 'N' in *answer, 1 when
// the box was closed otherwise (answer untouched).
int ask_yn_msg(int32_t n, char* answer);

// ---- display state (shell/display_state.cpp) ----
// Marks the design modified with a change-kind mask; bits 0x12C0 also mark
// the ratsnest stale.
int design_mark_modified(int32_t mask);

// ---- units (shell/units.cpp) ----
// Writes a coordinate in the current unit: "I " and mil with two decimals,
// or "M " and mm with six; the minus sign directly after the letter.
void coord_format(int32_t value, char* out, int signed_flag);
