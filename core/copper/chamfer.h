// Chamfer corners: the 90-degree corners between horizontal and vertical
// trace elements of the whole board become 45-degree chamfers. At each
// corner both elements are cut back by the chamfer length and a diagonal
// joins the cut points; a staircase of short steps becomes one diagonal
// where the steps line up.
//
// Marks in the flag byte of straight elements: 0x04 processed (visited in
// this layer pass, or made by the chamfer), 0x01 in the chain being walked.
// Both are cleared on every straight element of a layer before and after
// that layer is processed.
//
// Invariants:
//  (1) a refused corner (a pin or via at it, a third trace meeting it, a
//      diagonal that would break a clearance) stays square;
//  (2) passes repeat while a pass made chamfers, so a second run over a
//      chamfered board makes none and ends after one pass;
//  (3) the break key ends a pass between layers; what was done stays.
#pragma once
#include <cstdint>

inline constexpr uint8_t CHAMFER_PROCESSED = 0x04;
inline constexpr uint8_t CHAMFER_IN_CHAIN = 0x01;

// The command (after the "Chamfer corners" dialog's OK): chamfer grid from
// the dialog state. 1.
int32_t chamfer_corners();
// Chamfers made by the last run.
int32_t chamfer_last_total();

// The chamfer length for the shorter length l of the two elements, the
// mouse grid and the chamfer grid c.
int64_t chamfer_size(int64_t l, int64_t grid, int64_t c);
// The next walk state (1 add now, 2 defer, 4 continue or flush the deferred
// diagonal) from the previous length b, the current length a, the previous
// state s and whether there is a candidate.
int32_t chamfer_state(int64_t b, int64_t a, int32_t s, int32_t candidate, int64_t c);
// Message 459 with the running total and the elapsed time on the status line.
void chamfer_progress(int32_t total);
