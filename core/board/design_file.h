// The design file (".ddf"): the record frame, the loader with its dispatch by record letter, the writer with
// its fixed section order P, T, S, N, C, L, V, X, the save with its backup, and clearing the design.
//
// Number forms: the current form (5.50) carries lengths in nm; the old form
// (4.80, the gridless router's exchange file) in 1/1200 inch, exact halves
// rounded upwards. Files before 5.50 are read in units of 1/(1200 x divisor)
// inch, the divisor coming from the parameter record (1 otherwise).
//
// Invariants:
//  (1) a save never leaves a partly written design under the design path:
//      the new file is written beside it under a temporary name, closed, and
//      only then the old design becomes the ".bak" and the new one takes its
//      name;
//  (2) a load that failed after it began clearing leaves the design marked
//      modified and untitled, so no save can overwrite the file it came
//      from with what was read of it;
//  (3) every load starts from a new design's values; a value an old file
//      does not carry keeps that default.
#pragma once
#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/board/ddf_fields.h"

struct ScanStream;

// Separator sets the readers use most.
inline constexpr const char* DDF_BL = " ";         // a blank
inline constexpr const char* DDF_EOL = "\n";       // a line end
inline constexpr const char* DDF_BL_EOL = " \n";   // a blank or a line end
inline constexpr const char* DDF_COMMA = ",";

// v (nm, or old units when convert is set) moved by offset, when the result
// fits 32 bits; false for a value no board can hold (the reader's syntax
// error).
bool ddf_coord_converted(int32_t v, int64_t offset, int32_t* out);
inline bool ddf_coord(int32_t v, int32_t convert, int64_t offset, int32_t* out) {
  if (convert) return ddf_coord_converted(v, offset, out);
  const int64_t moved = v + offset;
  if (moved < INT32_MIN || moved > INT32_MAX) return false;
  *out = static_cast<int32_t>(moved);
  return true;
}
// Reads one field of a record reader's stream s into dst; returns the
// field reader's non-zero result from the reader.
#define DDF_FIELD(s, dst, seps, type)                      \
  do {                                                     \
    int32_t ddf_r_ = ddf_read_field(s, dst, seps, type, 0); \
    if (ddf_r_ != 0) return ddf_r_;                        \
  } while (0)

// A length as a writer of the form writes it (1 current: nm, 0 old units).
inline int32_t ddf_len(int32_t form, int32_t nm) { return form ? nm : ddf_len_to_old(nm); }

// ---- writing ----
// printf into the design file with the C locale and CR LF line ends. The
// file's error state (ferror, or a failed write of this module) is kept;
// returns 0, or -1 once the file is in error.
int32_t ddf_printf(FILE* file, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// Text as it stands (no formatting), with the line ends and error state of
// ddf_printf.
int32_t ddf_put_text(FILE* file, const char* text);
// Up to 16 numbers in decimal, blank-separated, as ddf_printf writes them
// with "%d" (or "%u"); for the writers of long runs of records.
int32_t ddf_put_numbers(FILE* file, const int64_t* values, int32_t count);
// v at p as "%d" (or "%ld", "%u") writes it, no terminator; the end.
char* ddf_format_int(char* p, int64_t v);
// v at p as ddf_format_int writes it, for writers with room to spare: up
// to 8 bytes past the end may be overwritten. Inline: the writers of long
// runs of records call it for every number.
inline constexpr char ddf_digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";
// The eight decimal digits of v < 10^8, leading zeros included, as the
// bytes of a little-endian word: the first digit in the lowest byte.
inline uint64_t ddf_eight_digits(uint32_t v) {
  const uint32_t hi = v / 10000, lo = v % 10000;
  uint64_t x = hi | static_cast<uint64_t>(lo) << 32;                  // two lanes below 10^4
  const uint64_t h100 = ((x * 10486) >> 20) & 0x0000007F0000007FULL;  // each lane / 100
  x = h100 | (x - h100 * 100) << 16;                                  // four lanes below 100
  const uint64_t h10 = ((x * 103) >> 10) & 0x000F000F000F000FULL;     // each lane / 10
  x = h10 | (x - h10 * 10) << 8;
  return x | 0x3030303030303030ULL;
}
inline char* ddf_format_int_wide(char* p, int64_t value) {
  if constexpr (std::endian::native != std::endian::little) return ddf_format_int(p, value);
  const uint64_t v = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  if (v > UINT32_MAX) return ddf_format_int(p, value);
  *p = '-';
  p += value < 0;
  uint32_t w = static_cast<uint32_t>(v);
  if (w >= 100000000) {  // most coordinates in nm: nine or ten digits
    const uint32_t top = w / 100000000;
    w %= 100000000;
    if (top >= 10) *p++ = static_cast<char>('0' + top / 10);
    *p++ = static_cast<char>('0' + top % 10);
    const uint64_t x = ddf_eight_digits(w);
    std::memcpy(p, &x, 8);
    return p + 8;
  }
  if (w < 10) {
    *p = static_cast<char>('0' + w);
    return p + 1;
  }
  if (w < 10000) {  // codes, flags, most net numbers: pairs of digits
    const uint32_t hi = w / 100, lo = w % 100;
    if (hi == 0) {
      std::memcpy(p, ddf_digit_pairs + 2 * lo, 2);
      return p + 2;
    }
    if (hi < 10) {
      *p = static_cast<char>('0' + hi);
      std::memcpy(p + 1, ddf_digit_pairs + 2 * lo, 2);
      return p + 3;
    }
    std::memcpy(p, ddf_digit_pairs + 2 * hi, 2);
    std::memcpy(p + 2, ddf_digit_pairs + 2 * lo, 2);
    return p + 4;
  }
  // Five to eight digits: the leading zeros of the eight are the low bytes
  // that hold '0' (at most three, as w >= 10000), dropped.
  const uint64_t x = ddf_eight_digits(w);
  const int zeros = std::countr_zero(x ^ 0x3030303030303030ULL) >> 3;
  const uint64_t digits = x >> (8 * zeros);
  std::memcpy(p, &digits, 8);
  return p + 8 - zeros;
}
// v at p as "%x" writes it, with leading zeros to width digits ("%08x"
// with 8); the end.
char* ddf_format_hex(char* p, uint32_t v, int32_t width);
// v as "%g" writes it in the C locale into out (size bytes with the
// terminator); snprintf's result.
int32_t ddf_format_real(char* out, int32_t size, double v);
// The save's direct text path, for the writers of long runs of records:
// ddf_text_room gives room for n bytes at the end of the text gathered for
// file, or null when file is not the one ddf_write writes, is in error, or
// the path is switched off (then the writer goes through ddf_printf or
// ddf_put_text). The text goes in as it stands, CR LF line ends included;
// ddf_text_done takes it up to end (at most n bytes on from the room).
struct DdfTextCursor {
  FILE* file = nullptr;       // the file the path is open to; null: closed
  char* at = nullptr;         // end of the gathered text
  char* end = nullptr;        // end of the room
  char* flush_at = nullptr;   // text up to here is written out at the next done
};
extern DdfTextCursor ddf_text_cursor;
char* ddf_text_room_grown(FILE* file, size_t n);
void ddf_text_flush();
inline char* ddf_text_room(FILE* file, size_t n) {
  DdfTextCursor& c = ddf_text_cursor;
  if (file == c.file && file && static_cast<size_t>(c.end - c.at) >= n) return c.at;
  return ddf_text_room_grown(file, n);
}
inline void ddf_text_done(char* end) {
  ddf_text_cursor.at = end;
  if (end >= ddf_text_cursor.flush_at) ddf_text_flush();
}
// Takes the text up to end as ddf_text_done does, but writes nothing out
// yet: a writer asks for more room for the same record after it (the
// record's text then reaches the file in the same chunks as in one piece).
inline void ddf_text_keep(char* end) { ddf_text_cursor.at = end; }
// On by default; off, the writers take their printing paths (tests compare
// both).
void ddf_direct_text_enable(bool on);
// The save's text reaches the file in chunks of this many bytes (or a
// little more, up to the end of a record). Large ones cost the kernel less,
// as its page cache then holds the file in larger pieces: a 30 MB file
// written in 2 MB chunks took it 11-12 ms to take and 4-5 ms to drop
// (the backup's removal), in 64 KB chunks 18-19 and 10-13 ms. At least
// 4096; returns the former setting.
inline constexpr size_t kDdfWriteChunk = size_t{2} << 20;
size_t ddf_write_chunk(size_t bytes);
// The file's error state: 0, or non-zero after a failed write.
int32_t ddf_file_error(FILE* file);
// Writes every section in order in the form (1 current, 0 old); 0, or the
// first section's non-zero error state.
int32_t ddf_write(FILE* file, int32_t form);
// Writes the design in the old form to path; 1 done, 0 (error 62) when the
// file could not be created or a write failed (nothing is left at path).
int32_t ddf_write_old(const char* path);
// The design in the router exchange form (the old form) at path: 1 done;
// 0 without a message when the file cannot be created, 0 after error 62
// when a write fails.
int32_t ddf_write_exchange(const char* path);

// ---- records ----
// A record reader: the stream after the record letter, the version and the
// load offset; 0, -1, -2 or its own code.
using DdfReader = int32_t (*)(ScanStream* stream, int32_t major, int32_t minor, int32_t ox, int32_t oy);
// A section writer: the open file and the form; the file's error state.
using DdfWriter = int32_t (*)(FILE* file, int32_t form);

// ---- load and save ----
// Reads the design path. 0 read (or built from the companion lists), -2
// syntax error, -4 unsupported version, -3 neither file nor companion lists,
// else the reader's code after error 62.
int32_t ddf_load();
// 1 when the last load converted the file's values (an older unit).
int32_t ddf_load_converted();
// Saves to the design path (untitled designs get one first); interactive 1
// shows status texts and error boxes. 1 written, 0 not.
int32_t ddf_save(int32_t interactive);
void ddf_default_path();
void ddf_section_progress(int32_t letter);
// Reads the routed exchange file: variable traces (and the vias they leave
// unused) are replaced by the file's. 0; 1 with the board untouched when the
// file cannot be opened.
int32_t ddf_import_route_result(const char* path);

// ---- design path and companions ----
const char* dsg_path();
void dsg_set_path(const char* path);   // at most 255 characters kept
const char* ddf_cmp_list_path();       // component list of the last load or import
void ddf_set_cmp_list_path(const char* path);
const char* ddf_net_list_path();
void ddf_set_net_list_path(const char* path);
// The project directory (empty: the current directory).
const char* dsg_project_dir();
void dsg_set_project_dir(const char* dir);
// The builder of a design from its component and net lists, called by a
// load whose design file is missing but whose ".plc" exists; 0 when built.
// Until one is set such a load counts as a missing design.
using DdfCompanionImport = int32_t (*)(const char* cmp_path, const char* net_path);
void ddf_set_companion_import(DdfCompanionImport fn);

// 1 while ddf_load reads a file.
int32_t ddf_loading();

// ---- clearing ----
// Deletes every record of the design (nothing before the core is up).
void dsg_clear();
// Clears the design and restores a new design's values; 1.
int32_t dsg_delete_contents();

// Makes every write after the first limit bytes of a save fail (-1: no
// limit), for tests of interrupted saves.
void ddf_test_write_limit(int64_t limit);
// Back to the state at program start (tests).
void ddf_reset();
