// The search of the maze router for one connection and the conversion of
// the path found into copper: the generation loop over both trees, the
// expansion of a wave node into a line, the backtrack along both chains of
// lines with its trace elements and vias, and the via for two ends on one
// point.
//
// Result codes of route_generations: 0 routed, 2 stopped by the user, 3 a
// node could not be expanded, 4 a tree ran out, 5 the backtrack failed, 6
// the generation limit was reached, 7 routed after a stop was asked.
#pragma once
#include <cstdint>

#include "core/route/route_state.h"

struct CNODE;

int32_t route_generations();
int route_expand_node(RtNode* node, int side);
void route_conn_release();
void route_conn_erase();
int route_via_in_place(int32_t x, int32_t y, int32_t layer_a, int32_t layer_b);
int route_backtrack(RtNode* node, int side);
// 1 when a via joins the layers at the point (placed, widened, or already
// there); 0 when every place tried was refused.
int route_via_insert(int32_t x, int32_t y, int32_t layer_a, int32_t layer_b);
