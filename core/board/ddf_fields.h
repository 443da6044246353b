// The field reader of the design file, shared by every record reader (and
// the net-list and component-list readers), and the two number forms of
// design files: the current one in nm and the old one in 1/1200 inch.
//
// A field is a token that ends at one of the separator characters its
// reader names. Blanks and tabs before it are skipped, a line end always
// ends a token, and empty tokens are skipped (several separators in a row
// count as one). A line end satisfies a field whose separators hold '\n' or
// '\r'; a field ended by any other character not among its separators is a
// syntax error.
#pragma once
#include <cstdint>

#include "libs/records/text_stream.h"


inline constexpr int DDF_OK = 0;
inline constexpr int DDF_EOF = -1;
inline constexpr int DDF_SYNTAX = -2;

// Field types.
inline constexpr int DDF_INT = 0;       // int32_t, signed decimal (also 2 and 5)
inline constexpr int DDF_UINT = 1;      // uint32_t, decimal
inline constexpr int DDF_TEXT = 3;      // char[size]: at most size - 1 characters, never an error
inline constexpr int DDF_HEX = 10;      // uint32_t, hexadecimal, "0x" allowed
inline constexpr int DDF_FLOAT = 11;    // float
inline constexpr int DDF_INT16 = 12;    // int16_t, signed decimal
inline constexpr int DDF_INT64 = 16;    // int64_t, signed decimal (not checked for completeness)

// Reads one field into dst: DDF_OK, DDF_EOF when the file ends before a
// separator, DDF_SYNTAX for a wrong separator, a number that does not parse
// completely or an unknown type. size is used by DDF_TEXT only.
int ddf_read_field(ScanStream* stream, void* dst, const char* separators, int type, int32_t size);
// A row of fields made once for the many reads of the same fields: each
// field's separators become a set, kept for the program's life (make rows
// of constant separator strings, once, as static objects). ddf_read_row
// reads the fields as ddf_read_field calls one after the other would, each
// into its destination (dst[i]), up to the end of the row or a field ended
// by its ends_run: DDF_OK, or the first non-zero result.
struct DdfRowField {
  const char* separators;
  int type;
  int32_t size = 0;  // DDF_TEXT only
  int ends_run = 0;  // a separator that, ending this field, leaves the fields after it unread
};
inline constexpr int32_t DDF_ROW_MAX = 16;
struct DdfFieldSet;  // a field's separators as a set
struct DdfRow {
  int32_t count = 0;
  const DdfFieldSet* sets[DDF_ROW_MAX] = {};
  int types[DDF_ROW_MAX] = {};
  int32_t sizes[DDF_ROW_MAX] = {};
  int ends_run[DDF_ROW_MAX] = {};
  int32_t fast[DDF_ROW_MAX] = {};  // fields from this one on that the fast number scan takes
  ScanField scan[DDF_ROW_MAX] = {};
  bool rows_ok = false;  // every field one that ddf_read_rows takes
};
// At most DDF_ROW_MAX fields.
DdfRow ddf_row(const DdfRowField* fields, int32_t count);
template <int32_t N>
DdfRow ddf_row(const DdfRowField (&fields)[N]) {
  static_assert(N <= DDF_ROW_MAX, "too many fields for a row");
  return ddf_row(fields, N);
}
int ddf_read_row(ScanStream* stream, const DdfRow& row, void* const* dst);
// Many rows of a row of 32-bit number fields (decimal or hexadecimal, no
// "0x") read in one call, at most max_rows of them, as
// ddf_read_row calls one after the other would read them, up to a row
// ended by end_char (see scan_rows_in_buffer); their values in rows. The
// stream is not moved: ddf_rows_done(i), called once for the rows, leaves
// it (and the last separator) as those calls would after row i. 0 when
// the next row is to be read by ddf_read_row.
int ddf_read_rows(ScanStream* stream, const DdfRow& row, int end_char, ScanRows* rows,
                  int32_t max_rows = SCAN_ROWS_MAX);
void ddf_rows_done(ScanStream* stream, const ScanRows& rows, int32_t i);
// A record's fields read at once as the rows and fields above would read
// them one after the other (see scan_record_in_buffer): 1 with every value
// stored and nothing moved, 0 when it is to be read the other way.
// ddf_record_done then leaves the stream, the last separator and the number
// parse's state as those reads would.
int ddf_read_record(ScanStream* stream, const ScanRecordForm& form, void* const* dst, ScanRecord* record);
void ddf_record_done(ScanStream* stream, const ScanRecord& record);
// A row read once: the fields in order as ddf_read_field calls (size 0)
// one after the other would, up to a field ended by its ends_run.
struct DdfFieldSpec {
  void* dst;
  const char* separators;
  int type;
  int ends_run = 0;  // a separator that, ending this field, leaves the fields after it unread
};
int ddf_read_fields(ScanStream* stream, const DdfFieldSpec* fields, int32_t count);
// The character that ended the last field read.
int ddf_last_separator();

// Version numbers as major x 100 + minor: 5.50 is 550, 4.80 is 480.
inline constexpr int32_t DDF_VERSION_CURRENT = 550;
inline constexpr int32_t DDF_VERSION_OLD_FORM = 480;
inline int32_t ddf_version(int32_t major, int32_t minor) { return major * 100 + minor; }
// Numbers that form a version at all (each 0..99); others are a syntax
// error of the file, as they would overflow the version arithmetic.
inline bool ddf_version_valid(int32_t major, int32_t minor) {
  return major >= 0 && major <= 99 && minor >= 0 && minor <= 99;
}

// A length in nm written in the old form: round(v x 1200 / 25,400,000),
// exact halves toward positive infinity.
int32_t ddf_len_to_old(int32_t nm);
// A length of a file older than 5.50 (units of 1/(1200 x divisor) inch)
// back in nm, exact halves upward. A result outside 32 bits is clamped and
// remembered: the readers take it as a syntax error of the record.
int32_t ddf_len_from_old(int32_t units);
// 1 when a conversion since the last call left the 32-bit range; clears it.
int32_t ddf_len_overflow_take();
// The old-unit divisor that the parameter record of files from 4.80 up to
// 5.50 carries (1 otherwise); values below 1 are taken as 1.
void ddf_old_divisor_set(int32_t divisor);
int32_t ddf_old_divisor();
