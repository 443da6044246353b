// Line tables of the maze router: the lines of both trees per kind, layer
// and side in two-level point trees (outer key = line key, inner key = the
// start of its extent, data = its RtLine), the frames of the four kinds and
// their conversions, the free extent of a new line, line creation with
// merging and re-parenting, and the meetings with the other tree.
//
// Frames: kind 1 horizontal (key y, running x), 2 vertical (key x, running
// y), 4 diagonal (key x - y, running x + y), 8 diagonal (key x + y, running
// x - y). A line handle is the inner tree node holding the line.
//
// Invariants:
//  (1) a (key, start) pair occurs at most once per table; lines of one key
//      may overlap;
//  (2) lines live until route_lines_free, which also frees the obstacle
//      handles they own; a line's key, layer and extent never change;
//  (3) the conversions asked for a coordinate a line does not determine
//      write the "not implemented" line and give RT_UNSET.
#pragma once
#include <cstdint>
#include <functional>

#include "core/route/route_state.h"
#include "libs/records/node_tree.h"

// A line not yet in a table: its record and the start of its extent.
struct RtStub {
  RtLine rec;
  int32_t start;
};

// ---- kinds and frames ----
int rt_kind_of_dir(uint8_t dir);
uint8_t rt_dir_of_kind(int kind);
int rt_is_diag(int kind);
int32_t rt_key_of(int kind, int32_t x, int32_t y);
int32_t rt_run_of(int kind, int32_t x, int32_t y);
void rt_point_of(int kind, int32_t key, int32_t run, int32_t* x, int32_t* y);
inline RtLine* rt_line(const CNODE* h) { return static_cast<RtLine*>(h->data); }
int rt_line_kind(const RtLine* line);
// " function %s in file %s at line %d not implemented.\n" on standard error.
void rt_not_implemented(const char* function, const char* file, int line);

int32_t line_get_x(const RtLine* line, int32_t y);
int32_t line_get_y(const RtLine* line, int32_t x);
int32_t line_get_v(const RtLine* line, int32_t w);
int32_t line_get_w(const RtLine* line, int32_t v);
// Running coordinate on the line where a line of kind k and key t crosses it.
int32_t route_line_crossing(const RtLine* line, int32_t t, int k);
// Key *position of kind k into the line's running frame; *other the other
// coordinate of the crossing point (x for kind 1, y for 2, x + y for 4,
// x - y for 8). 0 for a kind parallel to the line.
int line_conv_pnt(const RtLine* line, int32_t* position, int32_t* other, int k);
int32_t route_coord_convert(int32_t a, int32_t b, int to, int from);
// The point of a wave node of kind k at key p on the line.
void rt_node_point(const RtLine* line, int32_t p, int k, int32_t* x, int32_t* y);
void route_line_ends(const CNODE* h, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);

// ---- tables ----
CNODE* find_store(int32_t key, int32_t position, int kind, int32_t layer, int side);
// Lines of the side of the kinds in the mask on every layer crossing the
// line's extent (cost below the ceiling), keys downwards; visit's 0 stops.
using RtCrossVisit = std::function<int(CNODE* other, int32_t x, int32_t y)>;
void route_lines_crossing(const CNODE* h, int kind_mask, int side, const RtCrossVisit& visit);
// Every line of a side with exactly this key (any start), for the node
// placement's neighbour walks: keys below (or above) the range, nearest
// first; visit's 0 stops.
void route_lines_below(int32_t key, int kind, int32_t layer, int side, const std::function<int(CNODE*)>& visit);
void route_lines_above(int32_t key, int kind, int32_t layer, int side, const std::function<int(CNODE*)>& visit);
// Initial extent of a new line.
void route_line_limits(int kind, int32_t layer, int32_t key, int32_t position, int32_t* lower, int32_t* upper);
// Free extent around position within [lower, upper]; the stub (when given)
// gets what stopped each end. 1 when there is room.
int route_line_room(int32_t position, int32_t key, int32_t* lower, int32_t* upper, int kind, int32_t layer,
                    int node_flag, RtStub* stub);
CNODE* route_line_enter(const RtStub* stub, int side);
CNODE* route_line_marker(const RtStub* stub, int side);
void route_line_ends_attach(CNODE* h, const RtStub* stub, int check);
int route_best_parent(RtStub* stub, int32_t px, int32_t py, int32_t* lower, int32_t* upper, int side);
CNODE* route_line_create(RtStub* stub, int32_t px, int32_t py, CNODE* existing, int side, int with_nodes);
void route_meet(CNODE* h, int side);
// A via candidate between crossing lines a (tree side) and b (the other
// tree) on different layers: costed nodes on both for two lines that cross
// at the candidate, and the same offered to the nearest lines beside it.
void project_via_pnt(const RtPnt* v, CNODE* a, CNODE* b, int64_t cost, int side);
void route_lines_free();
// 1 when every table is empty.
int route_lines_empty();
// Forgets every root without freeing (the start of a routing run).
void route_lines_roots_clear();
