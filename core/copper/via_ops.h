// Via operations that keep the copper connected: deleting unused vias,
// deleting one picked via, moving a via with every attached trace end
// following on every layer, joining a moved via into a pin or via at the
// target, and making traces follow moved component pads.
//
// A via with shift s (1..3) is stored at its centre plus the diagonal offset
// of its pad code; trace ends attach to the centre.
//
// Invariants:
//  (1) every change happens only after the all-layer check succeeded: a move
//      that is refused leaves the via (its place and shift) and the traces as
//      they were;
//  (2) on a mouse grid of 1,270,000 nm or more a moved via lands unshifted
//      at the target; its shift is cleared only when the move takes place;
//  (3) after a move, a via that connects fewer than two layers is deleted;
//      a pin is never deleted;
//  (4) the via-move flag (drag_in_progress) is 1 during via_move and
//      via_move_possible and back to its previous value on every return;
//  (5) a follow cuts back only copper that the move left beyond the via: the
//      far ends of the attached traces stay where they were, so a stub that
//      led nowhere is carried along, not removed.
#pragma once
#include <cstdint>

struct PadHandle;
struct TrcHandle;

inline constexpr uint8_t VIA_MOVING_MARK = 0x80;  // shift byte: the via is being moved
inline constexpr int32_t VIA_COARSE_GRID = 1270000;

// "Delete Unused via's": every unused via of the board; marks the design
// modified (0x40). 1.
int32_t via_delete_unused_cmd();
// The unused vias of net (0xFFFE all nets); the design is not marked. 1.
int32_t via_delete_unused_net(uint32_t net);
// "Delete single Via": pick, confirm, delete, until cancelled. 1.
int32_t via_delete_cmd();

// Moves the via so that its centre is (x, y), or joins it into the point
// standing there. 1 moved or joined, 0 refused or nothing to do.
int32_t via_move(PadHandle* via, int32_t x, int32_t y);
// 1 when via_move would succeed; nothing changes.
int32_t via_move_possible(PadHandle* via, int32_t x, int32_t y);
// 1 when the via may be merged into the point (a pin or via).
int32_t via_can_join(PadHandle* point, PadHandle* via);
// 1 when the traces on every layer of the via can follow its centre.
int32_t via_move_check(PadHandle* via, int32_t ox, int32_t oy, int32_t nx, int32_t ny);
// The move itself; partner null or the point the via joins.
void via_move_apply(PadHandle* via, PadHandle* partner, int32_t sx, int32_t sy, int32_t ox, int32_t oy,
                    int32_t nx, int32_t ny);
int32_t via_layer_follow_check(PadHandle* point, int32_t ox, int32_t oy, int32_t nx, int32_t ny, int32_t layer);
void via_layer_follow(PadHandle* point, int32_t ox, int32_t oy, int32_t nx, int32_t ny, int32_t layer);

// Followers: the end of element at contact (px, py) follows to (nx, ny);
// d the move direction class; do_flag 0 checks, 1 adds the sections. 1 when
// a route with every section clear was found.
int32_t trc_follow_horizontal(TrcHandle* e, int32_t px, int32_t py, int32_t nx, int32_t ny, int32_t d, int do_flag);
int32_t trc_follow_vertical(TrcHandle* e, int32_t px, int32_t py, int32_t nx, int32_t ny, int32_t d, int do_flag);
int32_t trc_follow_rising(TrcHandle* e, int32_t px, int32_t py, int32_t nx, int32_t ny, int32_t d, int do_flag);
int32_t trc_follow_falling(TrcHandle* e, int32_t px, int32_t py, int32_t nx, int32_t ny, int32_t d, int do_flag);
// Move direction class of a centre move: 2, 1, 4, 8 or 16.
int32_t via_move_direction(int32_t ox, int32_t oy, int32_t nx, int32_t ny);

// Sets a via's pad code unless it carries its own; the use counts follow.
void via_code_apply(PadHandle* via, uint8_t code);

// After a component move: the trace ends at each old pad follow to the new
// pad, layer by layer where they can.
void cmp_move_trace_ends(PadHandle** new_pads, PadHandle** old_pads, int32_t n);
