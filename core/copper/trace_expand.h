// Trace expansion: the longest part of a straight path segment S around a
// point P on it that a trace of a net and trace code can occupy without
// coming closer than the clearances to other copper, the board outline or a
// board text; and the snapping of the ends it changed back onto the grid.
//
// Every obstacle forbids the part of S's line that lies within its distance
// c (a squared distance below c squared); that part is a blocked interval
// along S, taken in from whichever side of P it lies on. A bound that
// still lies inside the keep-out after rounding is stepped one unit out, so
// the ends given back always keep the clearance.
//
// Invariants:
//  (1) the working state lives in module variables for the length of one
//      call; only the limit records survive until the next call;
//  (2) the limit records hold module-owned copies of the handles (a
//      PadHandle with code 128, a TrcHandle with code 64), kept by value in
//      the module, so nothing is freed and no pool outlives them; board
//      outline, any-angle elements, arcs and texts leave none.
#pragma once
#include <cstdint>

inline constexpr int32_t EXPAND_LIMIT_NONE = 0;
inline constexpr int32_t EXPAND_LIMIT_TRACE = 64;
inline constexpr int32_t EXPAND_LIMIT_PAD = 128;

// S is (x1, y1)-(x2, y2), of kind 1, 2, 4 or 8, containing (px, py). 1 when
// expanded: the ends hold the free part around P, ordered by x, then y. 0
// when S lies outside the work area, P is not on S, S is any-angle or an
// arc, P is too close to an obstacle, a blocked interval holds P, or (strict)
// anything at all comes near S; the ends then hold what the steps before the
// failure left.
int32_t trc_expand(int32_t px, int32_t py, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2, int32_t layer,
                   uint32_t net, uint8_t code, int32_t strict);
// The limit records of the last call: the object (PadHandle* or TrcHandle*,
// valid until the next call) and kind code of each end.
void trc_expand_state_get(void** first, int32_t* first_kind, void** second, int32_t* second_kind);
// Moves each end that differs from its former value and lies off the grid
// inwards along the former segment's line onto the grid.
void trc_snap_ends(int32_t fx1, int32_t fy1, int32_t fx2, int32_t fy2, int32_t* x1, int32_t* y1, int32_t* x2,
                   int32_t* y2, int32_t grid);
// Clears the limit records (tests).
void trc_expand_reset();
