// Trace solve after a routed connection: router-made straight pieces of one
// net on nearby rows are merged onto one row and short jogs slid away, each
// move through the trace store's sideways drag.
#pragma once
#include <cstdint>

struct PadHandle;
struct RatConn;
struct TrcHandle;

// Up to 25 passes over the board; 1 done, 0 broken off by the user between
// passes.
int32_t trc_merge_pass();
// Merges one horizontal or vertical element with a same-net neighbour; 1
// when a merge (or a jog slide) was made.
int32_t trc_solv(TrcHandle* h);
// The connection just routed: a move that would leave it unjoined is put
// back (null: none is watched).
void trc_solv_keep(RatConn* c);
// trc_drag_point, taken back (what it changed in the trace store, and the
// vias from a copy) when it left copper near the move too close or the kept
// connection unjoined. 1 when done.
int32_t trc_solv_drag(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t layer);
// via_move under the same check. 1 when done.
int32_t trc_solv_via_move(PadHandle* via, int32_t x, int32_t y);
// Takes back the last move that trc_solv_drag or trc_solv_via_move made;
// nothing may have changed the copper since.
void trc_solv_undo();
// 1 while the solve drags a segment (its new pieces are not the router's).
int32_t trc_solv_is_dragging();
// Off: a drag is taken back from a copy of the board's straight elements,
// not from the store's journal (the tests compare both ways). The old
// setting.
bool trc_solv_journal_enable(bool on);
