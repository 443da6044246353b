// Design rule check: the per-object clearance checks over every trace
// element, copper area and pin or via of the design (or one net), with the
// report beside the design, the error points shown as markers, and the
// result on the status line, in the debug log and by sound.
//
// Report layout: per layer (order 1, 2, 4, 3, 6, 5, ...) the trace errors
// under "Errors in layer %s:", then the same for copper areas, then the pin
// and via lines, then the end line (clean or interrupted; none when errors
// were found) and Ctrl-Z. No title line.
#pragma once
#include <cstdint>

// drc_run_class results besides a count of violations (> 0).
inline constexpr int32_t DRC_CLEAN = 0;
inline constexpr int32_t DRC_INTERRUPTED = -1;  // broken off by the user
inline constexpr int32_t DRC_NO_REPORT = -2;    // the report could not be opened

int32_t drc_run_all();
// 1 when no violation was found; 0 otherwise, also when the report could not
// be opened or the run was interrupted.
int32_t drc_run_net(uint32_t net);
// Number of violations written, DRC_CLEAN, DRC_INTERRUPTED (whatever was
// found before the break: drc_error_count) or DRC_NO_REPORT. Report
// "Class%dDRC.err" in the current directory; nothing shown or sounded.
int32_t drc_run_class(int32_t cls);
// The passes and the report body into the open report; 1 clean.
int32_t drc_check_layers(int32_t no_redraw);
void drc_markers_draw();
void drc_markers_clear();
int32_t drc_is_running();
// Result flag of the last check: 0 clean, 1 errors (or interrupted).
int32_t drc_result_flag();
// 1 when the last check was broken off by the user.
int32_t drc_was_interrupted();
// Number of error points of the last check.
int32_t drc_error_point_count();
// Violations written by the last check.
int32_t drc_error_count();
