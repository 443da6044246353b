// The outline operations of the shape editor: drawing polylines and arcs,
// moving and deleting outline points and arcs, their element searches and
// marks, and the view keys of the editor's moves. They work on the
// shape-editor buffers while the editor is open (interaction state 5).
//
// Outline points: bit 0 of x set starts a polyline, otherwise a line runs
// from the point before. Entered coordinates are made even. Invariants the
// operations keep:
//  (1) at most SHP_MAX_POINTS points: a segment that needs more is refused
//      before anything changes;
//  (2) the tidy removes only zero-length segments and polylines of one
//      point: every segment drawn before it is drawn after it;
//  (3) arcs are stored with a sweep of 0..23040, a full circle from 0.
#pragma once
#include <cstdint>

struct ShapePoint;
struct ShapeArc;

// ---- menu commands ----
int32_t shp_place_line_cmd();   // 1
int32_t shp_place_arc_cmd();    // 1

// ---- line entry ----
// Continues from the outline point within half a snap grid of (*x, *y)
// (which then takes its coordinates) or appends a polyline start there:
// 0, or 1 after error 54 when the outline is full.
int32_t shp_line_start(int32_t* x, int32_t* y);
// A line from (x1, y1) to (x2, y2), its ends swapped when only the end
// meets an outline point: 0 taken, 1 refused.
int32_t shp_line_add(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// A segment from the current point to (x, y): going back along the last
// segment removes it, going forward along a removed one brings it back,
// anything else appends. 0, or 1 after error 54.
int32_t shp_segment_add(int32_t x, int32_t y);
// Index of the point the next segment continues from.
int32_t shp_outline_current();
// Removes zero-length segments and polylines of one point.
void shp_outline_tidy();
// Removes point n; the next point takes its polyline start in addition to
// its own.
void shp_point_remove(int32_t n);
// Stores an arc, normalised to a sweep of 0..23040: 0, or 1 after error 81.
int32_t shp_arc_add(int32_t cx, int32_t cy, int32_t r, int32_t start, int32_t sweep);

// ---- points and arcs ----
void shp_point_move(ShapePoint* point);
void shp_point_delete_ask(ShapePoint* point);
// Of the point's connected neighbours the one nearer (x, y) (the one after
// on a tie); null without one.
ShapePoint* shp_outline_nearer_neighbour(ShapePoint* point, int32_t x, int32_t y);
void shp_info_object(ShapePoint* point, int32_t flag);
void shp_arc_move(ShapeArc* arc, int32_t x, int32_t y);
void shp_arc_delete_ask(ShapeArc* arc);
void shp_arc_mark(ShapeArc* arc, int32_t flag);
// Candidate searches of the element pick: the best element, its squared
// distance and whether (x, y) lies on it; null when there is none.
ShapePoint* shp_point_candidate(int32_t x, int32_t y, int64_t* dist2, int32_t* hit);
ShapeArc* shp_arc_candidate(int32_t x, int32_t y, int64_t* dist2, int32_t* hit);

// ---- view keys of the moves ----
// Binds F7 to F10 so that each removes the cross-hair drawings, changes the
// view and calls reinstall to put the move's rubber band and ghost back.
void shp_view_keys_bind(void (*reinstall)());

// Back to the state at program start (tests).
void shp_outline_edit_reset();
