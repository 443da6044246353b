// Report files of the core and the connectivity reports.
//
// Reports (".err", "Class%dDRC.err", ".con", ".unc") are plain text beside
// the design: CR LF line ends, no title line, one Ctrl-Z byte at the end.
// Coordinates are relative to the board reference point, in the board unit.
// One report is written at a time.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

struct RatConn;
struct PadHandle;

// An argument of more than four characters is the file name (relative to
// the current directory); otherwise an extension replacing the design's.
// Null (error 49 without a design; message 199 when it cannot be opened).
FILE* report_open(const char* ext_or_name, const char* title);
// The header step: writes nothing.
void report_title(FILE* file, const char* title);
// Writes text with every "\n" as CR LF.
void report_puts(FILE* file, const char* text);
void report_close(FILE* file);
// Ctrl-Z, status line reset, error 62 on a write error or a nearly full
// disk, close.
void report_end(FILE* file, const char* path);
const char* report_last_name();
// 1 when the last report_open could not open its file: that run wrote no
// report, and report_last_name still names an older one.
int32_t report_last_failed();
FILE* log_fopen(const char* path, const char* mode, const char* title);
void log_fclose(FILE* file, const char* path, const char* closing_text);
// Component designator and pin name of a pin.
void report_pin_texts(const PadHandle* pad, std::string& ref, std::string& pin);
// Coordinate text relative to the board reference point.
void report_coord(int32_t value, int axis_y, char* buffer);

// ---- connectivity ----
int32_t conn_check_report();
// Writes into the open report; 1 when no connection is missing.
int32_t conn_check_run(uint32_t net);
void con_report_unrouted();
void conn_markers_draw(uint32_t net);
void conn_markers_erase(uint32_t net);
using ConnMarkerFn = void (*)(RatConn* conn);
void conn_markers_walk(uint32_t net, ConnMarkerFn fn);
