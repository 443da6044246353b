// Building shape records from the shape-editor buffers, and storing them
// in the shape list. Whatever produces a shape (the shape editor, the
// design-file reader, the library loader) fills the buffers
// (core/board/shape_records.h) and calls shp_edit_store.
//
// Building copies the buffers into one block and orders the pads by pin
// name, pin 1 first, so that pin i of every component is pad i of its
// shape. The buffers keep their own order.
#pragma once
#include <cstdint>

struct ShapeRec;
struct ShapePad;

// A new record from the buffers under name (cut to 20 characters), its
// extents not yet set; it is in no list. Free with shp_record_free.
ShapeRec* shape_build_record(const char* name);
// The pad order over the editor's pads and pin names: the pin-1 pad first,
// then by a key of the pin name in which numbers compare by value (1, 2,
// 10; A1, A2, A10, B1). -1, 0 or 1.
int shp_pin_compare(const ShapePad* a, const ShapePad* b);

// Builds a record from the buffers, sets its extents ("BOARD" also sets
// the board outline, core/board/board_outline.h), replaces a shape of
// the same name (shp_delete) and inserts it; marks shapes modified (0x2000).
// Pads that stand at the same place are reported (status line and debug
// log): components of the shape can hold only one pin at each place.
// Components of a replaced record are not repointed here: callers move
// them off the old record first. Returns the new record.
ShapeRec* shp_edit_store(const char* name);
// Extents of the buffers' pads (centres), outline points and arcs; a shape
// with none of them gives (0, 0) .. (2,116,667, 2,116,667). While the shape
// editor is active they also hold the two label boxes, each pad reaches its
// largest extent over the pad rows and the result is widened by 211,667 on
// every side; an empty shape there gives the label boxes alone.
void shp_edit_extents(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);
// While set, shp_edit_extents also holds the two label boxes outside the
// shape editor (the shape preview); 0 at start.
int32_t& shp_extents_with_labels();
