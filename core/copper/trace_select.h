// Acting on many trace elements at once through a filter: the Edit traces
// selection (net, trace code, type, layers) with its highlight, change and
// delete; the filtered deletes (one net, all traces, open trace ends, each
// optionally inside or outside a window); the pad-side enable and disable of
// the padstack edit; trace length sums; and small geometry helpers on trace
// elements.
//
// Filters: net 0xFFFE any net, code 255 any code (the low six bits of the
// code byte are compared), type 255 any type (else 0 fixed or 0x80
// variable, bit 0x80 of the flag byte), layer mask bit i-1 for layer i.
//
// Invariants:
//  (1) the selection persists while the program runs; Delete All and Delete
//      Open ends put it back as it was;
//  (2) a cancelled pick or question leaves the design unchanged;
//  (3) a window delete re-finds every element by its geometry before it
//      cuts it, so pieces made by one cut are never touched through a stale
//      handle.
#pragma once
#include <cstdint>

struct GeoArc;
struct GeoSeg;
struct TrcHandle;

inline constexpr uint32_t SEL_ANY_NET = 0xFFFE;
inline constexpr uint8_t SEL_ANY = 255;      // code or type
inline constexpr int32_t SEL_NO_WINDOW = -2000000001;

// ---- selection ----
void trc_sel_set_net(uint32_t net);
void trc_sel_set_code(uint8_t code);
void trc_sel_set_fixed(uint8_t type);
void trc_sel_set_layers(uint32_t mask);
void trc_sel_set_new_code(uint8_t code);
void trc_sel_set_new_fixed(uint8_t type);
uint32_t trc_sel_get_net();
uint8_t trc_sel_get_code();
uint8_t trc_sel_get_fixed();
uint32_t trc_sel_get_layers();
uint8_t trc_sel_get_new_code();
uint8_t trc_sel_get_new_fixed();
// Area mode of the area-select dialog: 0 entire board, 1 inside, 2 outside.
int32_t trc_sel_area_mode();
void trc_sel_set_area_mode(int32_t mode);
// Everything back to the start values (tests, a new program state).
void trc_sel_reset();

// Core entry of Traces/Edit: registers trc_sel_edit_end as the end
// handler of the editing mode (the dialog is the shell's). 1.
int32_t trc_sel_edit_cmd();
// Status line reset, view mark reset, highlight hidden. 0.
int32_t trc_sel_edit_end();
// Shows the selection's status text and toggles its highlight. 1.
int32_t trc_sel_show_toggle();
int32_t trc_sel_shown();
// Toggles only when shown.
void trc_sel_hide();
// Gives the selected elements the new type (change_type) and/or the new
// trace code (change_code), keeping the two top bits of the code byte.
void trc_sel_apply_change(int32_t change_type, int32_t change_code);
// Area select, question 166, delete. 1 done, 0 cancelled.
int32_t trc_sel_delete();

// ---- deletion ----
// Deletes the elements passing the filter: every one without a window
// (x1 = SEL_NO_WINDOW), else those inside (or outside) the window, cut at
// its edges. Then the unused vias of the net go.
void trc_delete_filtered(uint32_t net, uint8_t code, uint8_t type, uint32_t layer_mask, int32_t x1, int32_t y1,
                         int32_t x2, int32_t y2, int32_t inside);
int32_t trc_delete_net_cmd();        // 1 deleted, 0 not
int32_t trc_delete_all_cmd();        // 1 done, 0 cancelled
int32_t trc_delete_open_ends_cmd();  // 1 done, 0 cancelled

// ---- padstack sides ----
void pad_layer_targets_set(int32_t pins, int32_t vias);
// side 1 top, 2 bottom, 4 inner layers.
void padstack_layers_set(int32_t enable, int32_t side);
void padstack_enable_top();
void padstack_disable_top();
void padstack_enable_bottom();
void padstack_disable_bottom();
void padstack_enable_inner();
void padstack_disable_inner();

// ---- lengths (board units) ----
// Sum of every element's length on the layer (0 all layers), copper areas
// counted apart.
void layer_trace_stats(int32_t layer, int64_t* length, int32_t* area_count);
void net_lengths_get(uint32_t net, int64_t* horizontal, int64_t* vertical, int64_t* diagonal, int64_t* any_angle,
                     int64_t* arc, int32_t* area_count);
// "%I64u.%06I64u mm", or "%I64u.%02I64u Mil" in the imperial unit; buffer of
// at least 32 bytes.
char* trc_len_format(int64_t length, char* buffer);
int64_t arc_length(const GeoArc* arc);

// ---- element helpers ----
// 0 with the ends (x1 < x2, or x1 = x2 and y1 <= y2) for kinds 1, 2, 4, 8,
// 16; 1 with the bounding box for an arc or a copper area.
int32_t trc_get_ends_or_box(const TrcHandle* h, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);
GeoSeg* trc_to_segment(const TrcHandle* h);      // null for other kinds
GeoArc* arc_clone_of_trace(const TrcHandle* h);  // null for non-arcs
// Moves (x, y) onto the nearest point of a straight, any-angle or arc element.
void trc_nearest_point(const TrcHandle* h, int32_t* x, int32_t* y);
// The coordinate of the line of that kind through (x, y) at y0 (resp. x0).
int32_t trc_x_at_y(int32_t x, int32_t y, int32_t kind, int32_t y0);
int32_t trc_y_at_x(int32_t x, int32_t y, int32_t kind, int32_t x0);
