// The shape editor: edits one shape (footprint) at a time in the
// shape-editor buffers (core/board/shape_records.h) as interaction state 5,
// in its own view of the same window, and stores the result as a shape
// record when the edit ends. The element operations are in
// core/board/shape_outline_edit.h (lines, points, arcs) and
// core/board/shape_pad_edit.h (pads, labels).
//
// States of an edit:
//   closed  -> begun   shp_edit_begin: state 5, buffers cleared, the
//                      end handler is shp_edit_close
//   begun   -> open    shp_edit_open: a shape in the buffers, the editor
//                      view entered, the end handler is shp_edit_commit
//   open    -> begun   shp_edit_commit: the result stored and given to the
//                      components (or the temporary copy dropped)
//   any     -> closed  shp_edit_close: buffers freed, state 0, the board
//                      view restored exactly as it was saved
// The shell's Return command runs shp_edit_commit, then shp_edit_close.
#pragma once
#include <cstdint>

struct ShapeRec;
struct ShapeLabel;

// Element kinds of shp_edit_find_element.
inline constexpr int32_t SHP_EL_ARC = 1;
inline constexpr int32_t SHP_EL_POINT = 2;
inline constexpr int32_t SHP_EL_PAD = 4;
inline constexpr int32_t SHP_EL_NAME = 8;
inline constexpr int32_t SHP_EL_ALIAS = 16;

// ---- life of an edit ----
// 1 begun (or state 5 already), 0 when another interaction state is active.
int32_t shp_edit_begin();
// Opens the shape of that name (normalised) from memory, or a new shape
// with the defaults, and enters the editor view.
void shp_edit_open(const char* name);
// Copies a shape record into the buffers (allocated when needed): counts,
// labels, name (as the edit name), points, pads, arcs, attributes and pin
// names; with pads, pad 0 (pin 1 of the record) becomes the pin-1 pad.
void shp_edit_load(const ShapeRec* shape);
// The end handler while a shape is open; 0.
int32_t shp_edit_commit();
// Leaves the editor (buffers freed, state 0, board view restored); 1.
int32_t shp_edit_close();
// 1 enters the editor view, 2 leaves it (only after an enter).
void shp_edit_view(int32_t mode);
// F7 zoom to the whole shape, F8 to F10 zoom in, out and pan.
void shp_edit_keys_default();
int32_t shp_edit_key_zoom_full(int32_t key);

// ---- editor state ----
// The temporary-name flag (the shape is in use and edited as a copy) and
// the all-components flag (the result goes to every component of the
// shape without asking).
void shp_edit_flags_set(int32_t temporary, int32_t all_components);
int32_t shp_edit_temporary();
int32_t shp_edit_all_components();
// 1 from shp_edit_begin to shp_edit_close.
int32_t shp_edit_active();
void shp_edit_set_changed();
int32_t shp_edit_changed();
// The reference designator of the component the edit started from by
// pointing ("" otherwise).
const char* shp_edit_picked();
// New-pad settings: code, layer word of drilled pads, working rotation
// (negative: a surface pad on the bottom side).
int32_t shp_edit_pad_code_get();
void shp_edit_pad_code_set(int32_t code);
uint32_t shp_edit_pad_layers_get();
void shp_edit_pad_layers_set(uint32_t layers);
int32_t shp_edit_pad_rotation_get();
void shp_edit_pad_rotation_set(int32_t rotation);

// ---- commands of the menu ----
int32_t shp_edit_cmd();          // 1 opened, 0 not
int32_t shp_delete_cmd();        // 1, or 0 when cancelled
int32_t shp_edit_set_origin();   // 1
int32_t shp_edit_move_cmd();     // 1
int32_t shp_edit_change_cmd();   // 1
int32_t shp_edit_delete_cmd();   // 1
// The element nearest (x, y) among the kinds of the mask: a ShpPad*,
// ShapePoint*, ShapeArc* of the buffers, or the edit name for a label;
// *kind is its SHP_EL_ kind, 0 (and null) when nothing was found. Hits
// (the point on the element) win over near misses, ties keep the earlier
// kind in the order pads, points, arcs, name label, alias label.
void* shp_edit_find_element(int32_t x, int32_t y, int32_t mask, int32_t* kind);

// ---- drawing ----
void shp_edit_draw_all(const char* name);
void shp_edit_draw_window(const char* name, int32_t clear);
int32_t shp_edit_redraw_cb(int32_t px0, int32_t py0, int32_t px1, int32_t py1);
void shp_edit_draw_shape(const char* name);
// Draw mode: bit 0 XOR, bit 1 erase.
void shp_outline_draw(int32_t mode);
void shp_pad_number_draw(int32_t pad, int32_t mode);
// A label as drawn (text of the label, justification 4) in its side's silk
// colour; its box (pen 0), as the element search and the extents take it.
void shp_label_draw(const ShapeLabel& label, const char* text, int32_t mode);
void shp_label_box(const ShapeLabel& label, const char* text, int32_t* x1, int32_t* y1, int32_t* x2,
                   int32_t* y2);
// The texts the two labels show: the edit name and "ALIAS".
const char* shp_name_label_text();
const char* shp_alias_label_text();
// Draw-mode bits of a class of the display's draw-mode word: 0 (OR) when
// its bit is set, else 1 (XOR).
int32_t shp_draw_xor(uint32_t class_bit);

// Back to the state at program start (tests).
void shp_editor_reset();
