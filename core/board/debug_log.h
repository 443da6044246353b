// "DEBUG.LOG", the core's debug log in the current directory: switched on by
// /XN; with /XE it is flushed and closed after every write so that the file
// is complete on disk after every line. Opening is lazy; a write that cannot
// open the file is dropped and the next one tries again.
#pragma once
#include <cstdint>

void debug_log_enable();            // /XN
void debug_log_extended_enable();   // /XE
int32_t debug_log_enabled();
void debug_log_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// One progress character; a line holds at most 78 of them.
void debug_log_char(int32_t ch);
// n progress characters, as debug_log_char for each of them in turn.
void debug_log_chars(const char* chars, int32_t n);
void debug_log_newline();           // the next progress character starts a line
void debug_log_stamp();             // "  [21 Dec 2026, 13:05:09]", local time
void debug_log_reset();             // removes an old log at start-up when enabled
void core_end_log();                // end lines, status text, close
void debug_log_close();
// Back to the state at program load (tests).
void debug_log_state_reset();
