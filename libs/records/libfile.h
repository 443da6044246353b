// Library files (".L55"): read-only binary containers of shapes. Layout, all
// integers little-endian:
//   0  16  signature "Korvanti LIB" (with directory offset) or "Korvanti-LIB"
//          (older), NUL-ended inside the 16 bytes
//   16  2  entry count (directory slots, signed)
//   18  2  name size N (signed)
//   20  2  "Korvanti LIB" only: directory offset; the older layout has its
//          directory at 20
// Directory: entry count slots of N + 10 bytes: used word (0 = empty), data
// offset (4 bytes, from the file start), 3 bytes not read, then the name in
// N + 1 bytes, NUL-ended, blank-padded; the slot's last byte ends a name of N
// characters. The first empty slot ends the used part.
// A header or directory that does not fit the file or the entry buffer makes
// the file "not a library".
#pragma once
#include <cstdint>
#include <cstdio>

#include "libs/records/text_stream.h"

inline constexpr uint16_t LIB_TAG = 0xF7F5;
inline constexpr uint16_t LIB_CLOSED = 0xADDE;
inline constexpr int16_t LIB_MAX_NAME = 255;  // largest name size the entry buffer holds
inline constexpr const char* LIB_SIGNATURE = "Korvanti LIB";
inline constexpr const char* LIB_SIGNATURE_OLD = "Korvanti-LIB";

struct LibFile {
  uint16_t tag;           // LIB_TAG while open, LIB_CLOSED once closed
  FILE* file;             // the open file
  ScanStream* stream;     // stream the library was opened on (all seeks go through it), or null
  int16_t entry_count;    // directory slots, from the header
  int16_t name_size;      // bytes of a slot's name field, from the header
  int16_t current_entry;  // slot now in the entry buffer, -1 at open
  int16_t first_empty;    // empty slot met by the last lib_find, -1 when none
  int32_t file_size;      // size of the file at open
  uint16_t dir_offset;    // 20 for the older layout, else from the header
  uint16_t new_layout;    // 1 for "Korvanti LIB", 0 for "Korvanti-LIB"
};

// Reads and checks the header; null when the file is not a library (wrong
// signature, or a header or directory that does not fit). stream may be null:
// the file is then positioned directly and lib_close closes it.
LibFile* lib_open(FILE* file, ScanStream* stream);
LibFile* lib_open_stream(ScanStream* stream);
// Frees the handle; closes the file only when it was opened without a stream.
void lib_close(LibFile* lib);
// Reads slot n into the entry buffer: 0 when its name is not empty, -1 when
// it is empty, cannot be read, or n is not a slot.
int lib_read_entry(LibFile* lib, int32_t n);
// The name of slot n (trailing blanks removed; valid until the next read of
// any library), or null when lib_read_entry gives -1.
const char* lib_entry_name(LibFile* lib, int32_t n);
// Index of the entry whose name equals name exactly (case counts), or -1.
// The search stops at the first empty slot, remembered in first_empty.
int32_t lib_find(LibFile* lib, const char* name);
// Positions the file at the data of slot n and returns it; null when n is
// not a slot or its data offset lies beyond the file.
FILE* lib_seek_entry(LibFile* lib, int32_t n);
// lib_find, then lib_seek_entry; null when the name is not in the library.
FILE* lib_open_entry(LibFile* lib, const char* name);
