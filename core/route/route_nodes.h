// Wave node placement of the maze router: where on a new line the search
// may turn or change layer (obstacle corners, the target's projection, via
// candidates), and the keep-out boxes of the obstacles that stop lines.
#pragma once
#include <cstdint>

#include "core/route/route_lines.h"

void route_line_nodes(CNODE* h, int side);
void route_node_at(CNODE* h, int32_t position, int kind, int side);
void route_target_nodes(CNODE* h, int32_t t, int kind, int side);
// Node placement of bus routing on line h (on the bus layer): corner nodes
// at a start line's obstacles, else one node behind the grandparent's
// obstacle; 1 when done.
int route_bus_nodes(CNODE* h, int kind, int side);
// Keep-out box of an end obstacle on a layer in the frame of kind k: board
// edges (xlo, ylo, xhi, yhi) for kinds 1 and 2, rotated (x - y, x + y) for
// 4 and 8, snapped outwards to the routing grid. 0 when it is not there.
int route_obstacle_box(const void* handle, int32_t type, int32_t layer, int kind, int32_t edges[4]);
// d x 14,142 / 10,000 rounded up (64-bit).
int64_t route_diag_scale(int64_t d);
// Via candidates of the line at a running position towards a layer: none
// with "No vias"; the position itself on the line's own layer; else what
// via expansion finds along the line. The caller frees the list.
RtPnt* route_via_cands(const CNODE* h, int32_t position, int32_t layer);
// The same within the running range [lo, hi] of the line.
RtPnt* route_via_cands_in(const CNODE* h, int32_t position, int32_t layer, int32_t lo, int32_t hi);
// After an expansion: the edges of the obstacles that stopped the new line
// projected onto the node's line, as places for lines beside them.
void route_via_project(const RtNode* node, CNODE* h, int side);
int place_via_pnts(RtPnt* cands, CNODE* h, int32_t a, int32_t lower, int32_t upper, int32_t layer, int kind,
                   int side, int flags);
