// Set-up of one ratsnest connection for the maze router: the connection
// context, the route window (or the bus layer), the target lists of both
// trees, the copper flood from each end and its start lines; then the
// search. route_connection is the router's entry for one connection.
//
// Invariants:
//  (1) list A holds what the flood of the first end reached, list B what
//      the flood of the second end reached; tree s aims at list A for s = 0
//      and at list B for s = 1;
//  (2) on every way out the target lists, trees and line tables are empty
//      and no visit mark is set.
#pragma once
#include <cstdint>

#include "core/route/route_state.h"

struct RatConn;
struct PadHandle;
struct TrcHandle;

// Result of route_generations (0 to 7); 1 when an end made no start line;
// 0 for two ends on one point joined by a via, 5 when no via fitted there.
int32_t route_connection(RatConn* conn, int32_t trace_class);
int32_t route_bus_setup(PadHandle* a, PadHandle* b, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t ma,
                        int32_t mb);
void route_window_setup(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
int32_t route_bus_side_above(int side);
int32_t route_bus_side_below(int side);
int32_t route_bus_side_set_above(int32_t value, int side);
int32_t route_bus_side_set_below(int32_t value, int side);

RtTarget* route_target_new(int32_t x, int32_t y, int32_t third, uint8_t kind, uint32_t layers);
RtTarget* route_target_add(int32_t x, int32_t y, int32_t third, uint8_t kind, uint32_t layers, int side);
RtTarget* route_target_list(int side);
void route_target_remove(RtTarget* node, int side);
void route_target_free_all();

void route_flood_trace(const TrcHandle* t, int side);
void route_flood_pad(const PadHandle* p, int side);
void route_trace_starts(const TrcHandle* t, int side);
void route_pad_starts(const PadHandle* p, int side);
void route_start_line(int32_t a, int32_t b, int side, int32_t layer, int32_t from_layer, int use_pad_box,
                      const PadHandle* pad);

RtPnt* route_pnt_new(int32_t x, int32_t y);
void route_pnt_free(RtPnt* node);
void route_pnt_free_list(RtPnt* list);
