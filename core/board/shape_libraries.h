// Shape libraries: the 31 configured library slots and the library
// directory they are found in, and loading one shape from a library.
//
// A library is a library file (".L55", libs/records/libfile.h) or a text
// file of design-file shape records. The slot names and the directory are
// settings: the shell loads and saves them, the library preference page
// edits them.
#pragma once
#include <cstdint>

inline constexpr int32_t SHP_LIB_SLOTS = 31;       // slots 0..30
inline constexpr int32_t SHP_LIB_NAME_LEN = 19;    // characters of a slot name
inline constexpr int32_t SHP_LIB_PATH_LEN = 255;   // characters of a resolved path

// Slot n's name (cut to SHP_LIB_NAME_LEN; empty or null clears the slot);
// n outside 0..30 is ignored. The name of a slot, "" when empty or out of range.
void shp_lib_slot_set(int32_t n, const char* name);
const char* shp_lib_slot(int32_t n);
// The directory plain slot names are resolved against ("SVLIB" at start).
void shp_lib_dir_set(const char* dir);
const char* shp_lib_dir();
// The full path of the library in slot n: its name when it holds ':', '\'
// or '/', else the name in the library directory. Null when n is above 30,
// the slot is empty or the path would exceed SHP_LIB_PATH_LEN characters.
// The text lives in one buffer that the next call overwrites.
const char* shp_lib_path(int32_t n);

// Loads the shape of that name (normalised in place) from the library at
// path into the shape list: 0 loaded, -2 library or shape not found, other
// non-zero the error of the shape reader.
int32_t shp_lib_load(const char* path, char* name);

// Slots empty, directory "SVLIB" (tests).
void shp_lib_reset();
