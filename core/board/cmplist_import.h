// Component-list import (".plc", ".cmp"): places every listed component the
// design lacks, updates the value (and on request the shape) of those it
// has, and puts components without a position, or whose position is taken,
// into free rows above the board.
//
// The list: an optional header "*VERSION major minor" (without any '*' the
// list is read from its start as 3.00), then one line per component:
//   refdes, value, shape, x, y, rotation [, anything] ;
// x and y are relative to the board reference point, in nm from 5.50 on and
// in 1/1200 inch before; the rotation is in degrees from major version 4 on
// and an old rotation code before. x = y = 0: no position.
//
// Termination: a new component tries its own position and then at most one
// sweep of the free rows (every row once, wrapping from the top of the work
// area to its bottom); a shape update tries a bounded run of offsets. What
// cannot be placed so is reported and left as it was.
#pragma once
#include <cstdint>

struct ScanStream;
struct ShapeRec;

inline constexpr int32_t CMP_IMPORT_NAME = 20;   // characters of designator, value, shape

// One line of the list.
struct CmpImportEntry {
  char refdes[CMP_IMPORT_NAME + 1];
  char value[CMP_IMPORT_NAME + 1];
  char shape[CMP_IMPORT_NAME + 1];
  int32_t x, y;        // nm, relative to the reference point; 0, 0: none
  int32_t rotation;    // 1/64 degree
};

// Chooses a list in the file dialog and imports it. 1.
int32_t cmp_import_cmd();
// Imports the list at path (error 52 when it cannot be opened, 104 for a
// bad header, 59 when neither a shape nor "NO_SHP" exists).
void cmp_list_import(const char* path);
// Reads the header: 0 read, -1 none (the stream is back at its start,
// version 3.00), -2 bad.
int32_t cmp_list_header_read(ScanStream* stream, int32_t* major, int32_t* minor);
// Reads one component line of a list of that version: 1 read, 0 at the end
// (or at a line whose fields do not read).
int32_t cmp_line_read(ScanStream* stream, int32_t major, int32_t minor, CmpImportEntry* entry);
// Places a new component with the shape: 1 placed, 0 left out (reported).
int32_t cmp_place_new(const CmpImportEntry* entry, ShapeRec* shape);
// Advances the free-row cursor and gives the next free position for the
// shape at the rotation: 1, or 0 when the position lies outside the work
// area (the cursor has still advanced).
int32_t cmp_free_row_next(const ShapeRec* shape, int32_t rotation, int32_t* x, int32_t* y);
// Puts the free-row cursor where an import starts it: one grid right of the
// board's left edge, 2,116,667 nm above its top.
void cmp_free_row_start();
// The board extents widened by every placed component's rotated shape.
void dsg_get_extents(int32_t* xmin, int32_t* ymin, int32_t* xmax, int32_t* ymax);

// Whether existing components take the shape named in the list.
int32_t cmp_import_update_shapes();
void cmp_import_set_update_shapes(int32_t on);
// Forgets the dialog path, the cursor and the flag (tests).
void cmp_import_reset();
