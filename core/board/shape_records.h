// Shape records of design files ("S" records, also the text form of shape
// libraries) and the shape-editor buffers that every shape passes through:
// a shape body is read into the buffers and the buffers are then stored as
// a shape record (shp_edit_store, core/board/shape_build.h).
//
// Record layout (current form; lengths in nm):
//   *S<name>
//   <name label: x y height rotation width percent>
//   <alias label: same fields>
//   <real value, "%f">
//   outline points "x,y" joined by ",", ",\n" after every sixth, then ";\n"
//   pads "code,rotation,layers(hex),x,y,name" joined by ",\n", then ";\n"
//   arcs "x,y,radius,start,sweep" joined by ",\n", then ";\n"
//   attributes "name=value" one a line, then ";\n"
// An empty list is a lone ";" line. The old form (version 4.80) writes the
// label x, y, height and width, outline coordinates, pad x and y and arc x,
// y and radius in old units (core/board/ddf_fields.h).
//
// Results of the readers: 0, DDF_EOF (-1) at an end of file inside the
// record, DDF_SYNTAX (-2) for a missing field, wrong separator or a number
// that does not parse completely. A failed read leaves the shape list as it
// was: nothing is stored and no component loses its shape.
#pragma once
#include <cstdint>
#include <cstdio>

#include "core/board/shapes.h"

struct ScanStream;
struct LibFile;

// A pad slot of the editor; code SHP_PAD_EMPTY marks an empty slot.
struct ShpPad : ShapePad {};
inline constexpr uint8_t SHP_PAD_EMPTY = 255;

// The shape-editor buffers: allocated once (shape_edit_buffers_alloc) and
// freed at core shut-down; the arrays are null until then.
struct ShapeEditBuffers {
  ShapePoint* points;      // SHP_MAX_POINTS outline points
  ShpPad* pads;            // SHP_MAX_PADS pad slots
  ShapeArc* arcs;          // SHP_MAX_ARCS arcs
  ShapeAttr* attrs;        // SHP_MAX_ATTRS attributes
  char* pin_names;         // SHP_POOL_SIZE bytes: string n names pad n
  int32_t point_count, pad_count, arc_count, attr_count;
  ShapeLabel name_label;   // label of the reference text
  ShapeLabel alias_label;  // label of the value text
  char name[SHP_NAME_LEN + 1];  // name of the shape being edited
  int32_t pin1;            // pad index of pin 1 (sorted first), -1 for none
  int32_t pad_order;       // the editor's pad-order setting; reading a pad sets it to 0
  char source_name[SHP_NAME_LEN + 1];  // the shape an edit started from
  int32_t shift_x, shift_y;  // origin moves of the running edit (0, 0 outside one)
};
ShapeEditBuffers& shp_edit_buffers();
// The attribute table of the shape being edited: the buffers' entries
// (SHP_MAX_ATTRS of them; null before the buffers are allocated) and their
// count.
struct ShapeAttrTable {
  ShapeAttr* entries;
  int32_t* count;
};
ShapeAttrTable shp_edit_attributes();
// Allocates the five arrays once (a second call does nothing) / frees them.
void shape_edit_buffers_alloc();
void shape_edit_buffers_free();
// Empties the four lists and the pin names, pin 1 none (buffers allocated).
void shp_edit_buffers_clear();

// Writes every shape in name order; form 1 current, 0 old. Returns the
// file's error state (ferror).
int shp_section_write(FILE* file, int form);
// One shape in the form of the running section write (current form
// outside one).
void shp_record_write(ShapeRec* shape);
// Reads an S record after its "*S": the name, then the body. "BOARD" is
// read with the load offset, every other shape with (0, 0). When the shape
// replaces one in memory, the components of the old record get the new one
// with their pins put back at its pad positions, but only after the new
// body was read without error.
int shp_record_read(ScanStream* stream, int32_t major, int32_t minor, int32_t offset_x, int32_t offset_y);
// Reads a body into the buffers and stores it under name; files of major
// version below 4 also remember the shape in the old-shape list. The body
// reader's result; nothing is stored after an error.
int shp_read_and_store(ScanStream* stream, char* name, int32_t major, int32_t minor, int32_t offset_x,
                       int32_t offset_y);
// Reads a body into the buffers (the lists are emptied first). name is used
// in the overflow errors (129 to 132).
int shp_edit_read(ScanStream* stream, const char* name, int32_t major, int32_t minor, int32_t offset_x,
                  int32_t offset_y);
// Deletes every shape in memory.
void shp_delete_all();
// Shape n (from 0, reading order) of the old-shape list, or null.
ShapeRec* shp_old_nth(int32_t n);
void shp_old_list_free();

// Opens a shape library: ".L55" is added to a name without extension, the
// file is opened binary; a library file sets both results, any other file
// is opened again as a text stream and *lib is null. Nothing opens: both
// null. The caller closes *lib (lib_close) and then *stream (scan_close).
void lib_open_any(const char* name, ScanStream** stream, LibFile** lib);

// Back to the state at program start (tests): buffers freed, lists emptied.
void shp_records_reset();
