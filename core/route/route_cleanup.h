// Clean-up after a routed connection: the elements the router has just laid
// (made-while-routing flag, 0x10 of a trace element's flag byte) are moved
// off the centre lines of the pins they pass closely.
#pragma once
#include <cstdint>

struct PadHandle;
struct TrcHandle;

// 0: up to 25 sweeps over the connection's route window; 1: the same over
// the board, then the made-while-routing flag is cleared on every straight
// element.
void route_cleanup(int32_t whole_board);
// Before a start line of kind (1 or 2) at the pin: router-made elements
// crossing the line through the pin's centre are moved off it; the layer's
// made-while-routing flags are cleared after each sweep. 1 when moved.
int32_t route_clear_at_pin(const PadHandle* pad, int32_t layer, int32_t kind);

// The steps, for the tests.
int route_cleanup_elem(TrcHandle* t);  // sweep visitor, -1
int route_cleanup_pin(PadHandle* pin);  // pin-search visitor
// Moves t off the line of two adjacent pins a and b; 1 when moved.
int32_t route_pin_pair(TrcHandle* t, const PadHandle* a, const PadHandle* b);
// Moves an orthogonal t lying on the pin line a (its end nearer to b, or
// the via there) to the side, a diagonal t through route_shift_end;
// direction 2: a horizontal line, 1: a vertical one. 1 when moved.
int32_t route_move_elem(TrcHandle* t, int32_t a, int32_t b, int32_t direction);
// A diagonal t: its end far from b is shifted one move step across the pin
// line, away from the pin. 1 when moved.
int32_t route_shift_end(TrcHandle* t, int32_t a, int32_t b, int32_t direction);
// A via at an element's end beside the surface pin is joined into the pin
// (one via less made) or put on its column (direction 2) or row. 1 when
// moved.
int32_t route_via_shift(PadHandle* via, const PadHandle* pin, int32_t direction);
// trc_drag_point, retried once one grid step shorter. 1 when done.
int32_t route_drag(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t kind, int32_t layer);
// 1 when an element of the kind on the layer may be moved away from the pin.
int32_t route_pin_side_ok(int32_t layer, int32_t kind, const PadHandle* pin);
