// The fault handlers: SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT on their
// own stack write two entries to "SvError.log" in the program directory
// (what happened and where, then the registers and the stack bytes below
// the frame pointer), then let the signal end the process. Not installed
// under AddressSanitizer, which reports faults itself.
#pragma once
#include <string>

void crash_log_install(const std::string& program_dir);
// The two entries for signal sig at address addr with the frame pointer bp
// and stack segment ss; stack_lo..stack_hi bounds the bytes that may be read.
// Writes into out (at most size bytes, terminated); returns the length.
// Async-signal-safe.
int crash_log_format(char* out, int size, int sig, unsigned long addr, unsigned long ss,
                     unsigned long bp, unsigned long stack_lo, unsigned long stack_hi);
