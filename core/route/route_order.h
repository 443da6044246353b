// The connection loop of the maze router: one pass over the pending
// ratsnest connections, scored and ordered, each routed, cleaned up and
// solved, or queued again after a failure.
//
// Score of a connection: class trace width + 2 x class clearance + kind,
// kind 0 ordinary, 1 short, 2 bus-like, 3 bus-like in a pin row, 4 a kind 3
// scored again. Bits of the end words: 0x40 the pin-row mark of that end,
// 0x80 of the first end word the failed mark of this pass.
#pragma once
#include <cstdint>

struct CompRec;
struct RatConn;

inline constexpr uint16_t RT_END_ROW = 0x40;
inline constexpr uint16_t RT_END_FAILED = 0x80;
inline constexpr int32_t RT_SHORT_LENGTH = 25400000;  // kind 1 up to this length
inline constexpr int32_t RT_WIDE_TRACE = 635000;      // bus-like classes this wide are ordinary
inline constexpr int32_t RT_ROW_PITCH = 2540000;      // widest step across a pin row

// 1 when the pass ended normally, 0 when the routing was stopped.
int32_t route_all();
void route_score_all();
void route_pin_row(RatConn* c, int32_t direction);
int32_t route_pin_row_end(RatConn* c, const CompRec* comp, int32_t x, int32_t y, int32_t direction);
// The next connection to route, its net in route_net; null when none is left.
RatConn* route_pick_next();
void route_requeue(RatConn* c, uint32_t net, int32_t result);
// 1 when n goes before e in a net's list.
int32_t route_conn_before(const RatConn* e, const RatConn* n);
// Kind of a connection's score in its net's class.
int32_t route_conn_kind(const RatConn* c, uint32_t net);
