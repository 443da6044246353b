// Shape libraries: the 31 configured library slots and the library
// directory they are found in, loading one shape from a library, reloading
// a shape that components use, and the shape sources the shape dialogs
// browse (library entries, the shapes of a design file, shapes in memory).
//
// A library is a library file (".L55", libs/records/libfile.h) or a text
// file of design-file shape records. The slot names and the directory are
// settings: the shell loads and saves them, the library preference page
// edits them. Every load goes through the shape-editor buffers, so it
// replaces what they held.
#pragma once
#include <cstdint>
#include <cstdio>

struct ScanStream;
struct LibFile;
struct ShapeRec;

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

// Loads the shape of that name (normalised in place; the buffer holds 21
// characters) from the library at path (".L55" added without extension)
// into the shape list: 0 loaded, -2 library or shape not found, other
// non-zero the error of the shape reader (nothing stored then).
int32_t shp_lib_load(const char* path, char* name);
// Scans design-format text for its next record: 1 at an S record (the
// stream after the letter), 0 at the end. P records set *major and *minor
// from their version; a read error or a refused version ends with 0.
int32_t shp_text_next_shape(ScanStream* stream, int32_t* major, int32_t* minor);
// Finds the S record of name (compared normalised): 0 with the stream after
// the shape's name, -2 not found, or the field reader's error. The version
// is that of the last P record before the shape, 5.50 without one.
int32_t shp_text_find(ScanStream* stream, const char* name, int32_t* major, int32_t* minor);
// The name of the backup copy a reload keeps of name: name + ".BAK", cut
// so that it fits 20 characters and numbered when that would equal name or
// a shape in memory. A stale unused backup of exactly that name is deleted
// first. out holds 21 characters.
void shp_backup_name(const char* name, char* out);
// Reloads a shape from the library at path: its components move to a
// backup copy, the shape is read again and they move on to it. The new
// record; null when the library or shape is missing or the read failed:
// the components then stay on the backup copy, which stays in memory.
ShapeRec* shp_lib_reload(const char* path, const char* name);

// ---- shape sources of the dialogs ----
// The open library the list entries come from (the caller closes it).
void shp_src_set_lib(LibFile* lib);
// Name of directory entry n of that library, at most size characters with
// the terminator: 0, or -1 when the entry is empty or absent.
int32_t shp_src_lib_entry_name(int32_t n, char* name, int32_t size);
// Builds the sorted list of the shapes of an open design file (without
// "BOARD") with the file's version: 0, or -1 (error 62 on an unknown
// record; no shape found).
int32_t ddf_scan_shape_names(FILE* file, int32_t* major, int32_t* minor);
void shp_src_ddf_add(const char* name, int32_t position);
// Name of list node n (from 0), at most size - 1 characters: 0, or -1.
int32_t shp_src_ddf_shape_name(int32_t n, char* name, int32_t size);
int32_t shp_src_ddf_seek(ScanStream* stream, int32_t n);
void shp_src_ddf_list_free();
int32_t shp_src_ddf_count();
// Reads shape n of the design file at path into the shape-editor buffers
// (not stored); its name into name (21 characters). 0, or -1 after errors
// 29, 62 or message 199.
int32_t shp_src_ddf_read(int32_t n, const char* path, char* name);
// Reads entry n of the library at path into the buffers (not stored): 0,
// or -1 after error 29, text 97 or error 62.
int32_t shp_src_lib_read(int32_t n, const char* path, char* name);
// Copies the shape in memory of that name into the buffers: 0, or -1
// after error 3.
int32_t shp_edit_load_by_name(const char* name);

// ---- browsing the shapes in memory ----
// Lets the user choose a shape in memory (all set: every shape; else the
// unused ones except "BOARD"): 0 with its name (21 characters), or -1.
int32_t shp_browse(char* name, int32_t all);
// Candidate i of the running browse: 0, or -1 when i is not below their
// number.
int32_t shp_browse_item_name(int32_t i, char* name, int32_t size);
ShapeRec* shp_browse_find(int32_t all);

// Slots empty, directory "SVLIB", lists freed (tests).
void shp_lib_reset();
