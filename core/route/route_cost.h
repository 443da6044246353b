// Cost terms of the maze router's search, all signed 64-bit: chain, bend
// and segment costs of line pieces, via costs, the distance estimate to the
// other tree's targets, the target term and the cost of a candidate node.
// RT_COST_CEILING marks a path that may not be taken.
#pragma once
#include <cstdint>

#include "core/route/route_lines.h"

// Length of a running-coordinate difference d along a line of kind k.
int64_t rt_run_length(int k, int64_t d);
int64_t route_bend_cost(const RtLine* n, int32_t g, const RtLine* p, int32_t tx, int32_t ty);
int64_t route_chain_cost(const RtLine* n, const CNODE* parent, int32_t x, int32_t y, int32_t tx, int32_t ty);
int64_t route_segment_cost(const RtLine* n, const CNODE* parent, int32_t a, int32_t b, int flag);
int64_t route_via_cost(int32_t x, int32_t y, int32_t la, int32_t lb);
int64_t route_via_cost_strict(int32_t x, int32_t y, int32_t la, int32_t lb);
// The target term for a distance d, the axis distances a and b, a future
// line of kind k on layer m; on_target: m is one of the nearest target's
// layers; bus_ok: in bus routing, the target lies on an allowed side.
int64_t route_target_term(int64_t d, int64_t a, int64_t b, int k, int32_t m, int on_target, int bus_ok);
// Distance from the stub's extent to the nearest target of the list tree
// side aims at; nearest points of the line (p) and the target (q).
struct RtEstimate {
  int64_t distance;
  int32_t px, py;
  int32_t qx, qy;
  RtTarget* target;
};
RtEstimate route_estimate(const RtStub* stub, int side);
// Point of the line nearest to the target and the target's nearest point.
int64_t route_nearest_pt(const RtTarget* t, const RtStub* stub, int32_t* px, int32_t* py, int32_t* qx,
                         int32_t* qy);
// Crossing point of two lines of different kinds.
void route_line_cross_pt(const RtLine* a, const RtLine* b, int32_t* x, int32_t* y);
// Stores and returns the cost of the stub entered from its parent; the
// nearest point out.
int64_t route_line_cost(RtStub* stub, int side, RtEstimate* est);
int64_t route_node_cost(const CNODE* line, int32_t p, int k, int32_t m, int side);
// a rounded to the nearest multiple of g; halves away from zero.
int32_t route_grid_round(int32_t a, int32_t g);
