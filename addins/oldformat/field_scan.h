// Field scanning of old-format record lines, as the C library's scanf reads
// them, with two differences that keep bad input from doing harm: a number
// that does not fit 32 bits fails its field (and so the scan stops there),
// and a string field grows to hold a token of any length.
//
// Conversions: %d and %ld (int32_t), %hd (int16_t: the low 16 bits of a
// 32-bit value, so 40000 reads as -25536), %u and %lu (uint32_t; a negative
// value wraps as scanf's does), %s (std::string: a run of non-blanks). A
// blank in the format matches any run of blanks, none included; numbers and
// %s skip leading blanks; any other character must match itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

struct ScanOut {
  enum Kind { Int32, Int16, UInt32, String } kind;
  void* target;
  ScanOut(int32_t* p) : kind(Int32), target(p) {}
  ScanOut(int16_t* p) : kind(Int16), target(p) {}
  ScanOut(uint32_t* p) : kind(UInt32), target(p) {}
  ScanOut(std::string* p) : kind(String), target(p) {}
};

struct ScanResult {
  int fields;  // fields stored; -1 when the text ended before the first
  size_t end;  // where the scan stopped in the text
};

// Scans text by format into outs (one per conversion, in order). Stops at
// the first field or literal that does not match.
ScanResult scan_fields(std::string_view text, std::string_view format, const ScanOut* outs,
                       size_t count);

template <class... T>
int scan(std::string_view text, std::string_view format, T*... outs) {
  const ScanOut list[] = {ScanOut(outs)...};
  return scan_fields(text, format, list, sizeof...(T)).fields;
}

// The 32-bit value of a decimal integer with optional sign at text's start
// (leading blanks skipped); false when there is none or it does not fit
// [min, max]. *used is the length taken.
bool scan_integer(std::string_view text, int64_t min, int64_t max, int64_t* value,
                  size_t* used);

// The next line of in without its end (LF, or CR LF), in a string that grows
// to any length; a last line without an end is read to the end of the file.
// False at the end of the file.
bool read_line(std::istream& in, std::string* line);

inline bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
