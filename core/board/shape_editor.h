// The shape editor: edits one shape (footprint) at a time in the
// shape-editor buffers (core/board/shape_records.h) as interaction state 5,
// in its own view of the same window, and stores the result as a shape
// record when the edit ends.
#pragma once
#include <cstdint>

struct ShapeRec;

// Copies a shape record into the buffers (allocated when needed): counts,
// labels, name (as the edit name), points, pads, arcs, attributes and pin
// names; with pads, pad 0 (pin 1 of the record) becomes the pin-1 pad.
void shp_edit_load(const ShapeRec* shape);
// The temporary-name flag (the shape is in use and edited as a copy) and
// the all-components flag (the result goes to every component of the
// shape without asking).
void shp_edit_flags_set(int32_t temporary, int32_t all_components);
int32_t shp_edit_temporary();
int32_t shp_edit_all_components();
// 1 from shp_edit_begin to shp_edit_close.
int32_t shp_edit_active();

// Back to the state at program start (tests).
void shp_editor_reset();
