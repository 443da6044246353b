// The trace-editing mode and its commands: the mode the shell begins before
// each trace command and ends after it, the layer pair with its keys, the
// placing loop with the on-line check and the net taken over by new copper,
// the layer change with its via, delete segment, move, the via shift and the
// code dialogs, the net highlight and guide line while drawing, and the
// information and edit dialogs of the object at a point.
//
// Layers are internal indexes; the pair is the display's two active layers
// and the current layer is always one of them while a command runs.
//
// Invariants:
//  (1) trc_mode_begin binds nothing while another interaction state is
//      active;
//  (2) a refused section or via leaves the design unchanged;
//  (3) copper placed without a net takes over only the net of copper it
//      touches, and only copper of no net takes over the net of new copper;
//      copper of another net that is merely near is never re-assigned.
#pragma once
#include <cstdint>

// ---- mode ----
int32_t trc_mode_begin();  // 1 entered or already active, 0 another state is active
int32_t trc_mode_end();    // 0

// ---- layers ----
int32_t trc_cur_layer();
void trc_set_cur_layer(int32_t layer);
// Makes layer the current one of the trace commands and of the display
// (status panes, rubber band), as the layer keys do.
void trc_make_layer_current(int32_t layer);
void layer_keys_install();
void layer_keys_remove();

// ---- settings of the preferences ----
void trc_online_check_set(int32_t on);
// 2 accept, 1 ask, other refuse.
void trc_violation_mode_set(int32_t mode);
void trc_snap_to_pad_set(int32_t on);
// The options the trace bar and the settings keep: the code of new traces
// (the setter returns it), the type (stored as the variable flag 128 for a
// value above 0; the getter says 1 for it) and "Allow all angle" (bool).
int32_t trc_get_width_code();
int32_t trc_set_width_code(int32_t code);
int32_t trc_get_type_variable();
void trc_set_type_variable(int32_t v);
int32_t trc_get_allow_all_angle();
void trc_set_allow_all_angle(int32_t v);
// The rotation of new vias.
int32_t via_get_rotation();
void via_set_rotation(int32_t v);

// ---- commands (1 each) ----
int32_t trc_place_cmd();
int32_t trc_arc_cmd();
int32_t trc_continue_cmd();
int32_t trc_move_cmd();
int32_t trc_layer_push_cmd();
int32_t trc_delete_segment_cmd();
int32_t route_cmd_begin();
// Picks objects (prompt 448) and shows their information dialogs.
int32_t obj_info_cmd();
// A double click: the edit dialog of the object at the point. 1.
int32_t obj_edit_at_point(int32_t x, int32_t y);
// Half the widest trace code, at least the grid: how near a click must be.
int32_t pick_distance();

// ---- steps ----
// Start analysis at a picked point on the current layer.
void trc_start_point(int32_t x, int32_t y);
// A straight section from the current point; 1 placed.
int32_t trc_add_section(int32_t x, int32_t y);
// Violation handling of a failed check: 1 place anyway.
int32_t trc_check_report();
// Via at a layer change; 0 when the caller restarts at the point on the new
// layer.
int32_t trc_layer_change_via(int32_t x, int32_t y, int32_t from, int32_t to);
// The state of the drawing: the current point, net, code and type.
void trc_current(int32_t* x, int32_t* y, uint32_t* net, uint8_t* code, uint8_t* type);
// Back to the start-up state of the trace commands (test fixtures).
void trc_cmds_reset();
void trc_set_current(int32_t x, int32_t y, uint32_t net, uint8_t code, uint8_t type);
// The via shift dialog (Ctrl+F5); error 111 on a coarse grid.
int32_t trc_via_shift_key(int32_t code);

// ---- helpers ----
int32_t grid_is_fine();
// Around a redraw: the net highlight, the selection highlight, the area
// outline being edited and the violation markers go before it; the net
// highlight, the outline and the guide line come back after it.
void edit_overlays_hide();
void edit_overlays_show();
struct PadHandle;
void via_code_set_auto(PadHandle* via, uint8_t code);
int32_t via_span_first_layer(const PadHandle* via);
int32_t via_span_last_layer(const PadHandle* via);
