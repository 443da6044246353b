// The interactive component commands: the component interaction state,
// choosing a component, delete, move and drag with a ghost of the outline on
// the cross-hair, the keys that turn and flip the part while it moves, and
// the status-line fields of the component and its rotation.
//
// State 2 runs from cmp_cmd_begin to cmp_cmd_end; the ghost keys (F2, F5)
// live from cmp_ghost_begin to cmp_ghost_end, F3 while one component moves.
#pragma once
#include <cstdint>

struct CompRec;
struct ShapeRec;

// 1 when the component state is entered or already active, 0 while another
// interaction state is active.
int32_t cmp_cmd_begin();
// Asks a reference (or a click) and gives the component, null when none.
CompRec* cmp_select();
int32_t cmp_delete_cmd();   // 1 deleted, 0 not
int32_t cmp_move_cmd();     // 1
int32_t cmp_drag_cmd();     // 1
void cmp_move_loop(int32_t drag);
// Moves the component to (x, y) with the current rotation: 1 moved, 0
// refused (it stays where it was, drawn again with its pins back).
int32_t cmp_move_to(CompRec* comp, int32_t x, int32_t y, int32_t drag);

// The rotation the next move or placement uses.
int32_t cmp_rotation_get();
void cmp_rotation_set(int32_t rotation);
// The component being moved, or null.
CompRec* cmp_moving();

void cmp_ghost_begin(ShapeRec* shape, int32_t x, int32_t y);
void cmp_ghost_end();
int16_t cmp_ghost_draw(int32_t x, int32_t y, int32_t mode);

void cmp_status_show(CompRec* comp);
void cmp_status_fields(const char* reference, const char* value);
void cmp_rot_status();
void cmp_place_status_show(const char* name);
int32_t disp_get_place_ratsnest();
void disp_set_place_ratsnest(int32_t value);
// 2 Enter, 1 Escape, 513 left click; message 0 asks without a prompt.
int32_t core_ask_value(int32_t msg, void* value, int32_t type, int32_t max_len, int32_t flag);

// Key handlers bound during the commands; each returns 0.
int32_t cmp_key_rotate(int32_t key);
int32_t cmp_key_flip(int32_t key);
int32_t cmp_key_rats(int32_t key);
int32_t cmp_key_zoom_full(int32_t key);
int32_t cmp_key_zoom_in(int32_t key);
int32_t cmp_key_zoom_out(int32_t key);
int32_t cmp_key_pan(int32_t key);

// Back to the start state (tests).
void cmp_cmds_reset();
