// Copper areas, the interactive side: entering an outline point by point
// (also the board outline's polygon entry), placing an area with its
// settings, deleting areas, editing an area's vertices in place, deleting
// islands of its fill, and drawing the outline being entered or edited.
//
// States: idle -> entering (area_enter_outline) -> idle with an entered
// outline (until area_place or area_outline_get's caller takes it); idle ->
// editing (area_pick_edit / area_edit_begin: the edit outline is the area's
// own outline, closed) -> vertex editing (changes collected) -> the end
// handlers area_vertex_edit_end (refill when changed) and area_edit_end.
//
// Every change of an area's copper marks the design modified with the
// trace and area change kinds together (0x140), so the ratsnest and the
// connectivity never read the board from before the change.
#pragma once
#include <cstdint>

#include "core/copper/trace_store.h"

struct PntNode;

// Fill patterns: entries 0..6 of the "Fill pattern" list are the values
// 0, 1, 2, 3, 4, 8, 12.
int32_t area_hatch_index(int32_t value);  // 0 for a value not in the table
int32_t area_hatch_value(int32_t index);  // 0 outside 0..6

// ---- entering and placing ----
// 1 when an outline of at least three points was entered (and, with ask,
// confirmed); it stays in the edit state.
int32_t area_enter_outline(int32_t ask);
PntNode* area_outline_get();
// Places the entered outline as a copper area of the current layer and
// fills it; 0 when no outline was entered.
int32_t area_place(uint32_t net, int32_t code, int32_t pattern, int32_t spacing, int32_t clearance,
                   int32_t thermal);
// Steps of the entry (the entry's key 514 is area_entry_drop_last).
int32_t area_entry_add_point(int32_t x, int32_t y);  // 0 when the new edge would cross the outline
int32_t area_entry_drop_last(int32_t code);

// ---- crossing tests (1 when crossing) ----
int32_t area_edge_crosses_open(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const PntNode* outline,
                               int32_t strict);
int32_t area_edge_crosses_ring(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
int32_t area_join_crosses_ring(int32_t px, int32_t py, int32_t x, int32_t y, int32_t nx, int32_t ny);
int32_t area_check_vertex_move(int32_t px, int32_t py, int32_t x, int32_t y, int32_t nx, int32_t ny);
int32_t area_check_vertex_delete(int32_t px, int32_t py, int32_t x, int32_t y, int32_t nx, int32_t ny);

// ---- deleting ----
int32_t area_delete_cmd();

// ---- editing ----
int32_t area_pick_edit();
int32_t area_edit_begin(const TrcHandle* area);
TrcHandle* area_edit_current();
int32_t area_edit_end();
int32_t area_vertex_edit_begin();
int32_t area_vertex_edit_end();
int32_t area_vertex_move_cmd();
int32_t area_vertex_insert_cmd();
int32_t area_vertex_delete_cmd();
// Point pickers: the input result (1 cancelled).
int32_t area_pick_vertex(int32_t prompt, int32_t* x, int32_t* y);
int32_t area_pick_edge(int32_t prompt, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);
void area_vertex_neighbours(int32_t x, int32_t y, int32_t* px, int32_t* py, int32_t* nx, int32_t* ny);
void area_vertex_rubber(int32_t px, int32_t py, int32_t x, int32_t y, int32_t nx, int32_t ny);
void area_move_vertex(int32_t px, int32_t py, int32_t x, int32_t y, int32_t nx, int32_t ny);
void area_insert_midpoint(int32_t x1, int32_t y1, int32_t* mx, int32_t* my, int32_t x2, int32_t y2);
void area_remove_vertex(int32_t x, int32_t y);
void area_vertex_highlight(int32_t x, int32_t y, int32_t on);
int32_t area_delete_islands();

// ---- drawing the outline being entered or edited ----
void area_outline_draw();
void area_outline_erase();
// Back to idle with nothing entered or edited (tests, design clear).
void area_edit_reset();
