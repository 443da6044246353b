// Trace drag driver: a straight trace section is moved sideways, parallel to
// itself, so that it passes through a target point. The driver works out
// where the moved copy may start and end without breaking clearances, pushes
// a parallel section of the same kind that stands in the way (recursively),
// and hands the accepted geometry to the drag reconnection, which changes
// the records.
//
// Directions: 1 along x (vertical and diagonal sections), 2 along y
// (horizontal and diagonal sections); a move along a section's own axis is
// refused. The offset is signed. The window (room c before and d after the
// target along the section) is the part the moved section must keep.
//
// Invariants:
//  (1) every element taken out of the layer index during a push is back in
//      it when trc_drag_section returns;
//  (2) with DRAG_CHECK_ONLY nothing in the stores changes, whatever the
//      result;
//  (3) the drag-running flag is set while trc_drag_point runs, and the drag
//      marks of every element are cleared when the outermost drag ends.
#pragma once
#include <cstdint>

struct TrcHandle;

// Flags of a push.
inline constexpr int32_t DRAG_END1_LEG = 0x01;     // first end needs a connector
inline constexpr int32_t DRAG_END2_LEG = 0x02;     // second end needs a connector
inline constexpr int32_t DRAG_END1_DIAG = 0x04;    // first end follows a diagonal neighbour
inline constexpr int32_t DRAG_END2_DIAG = 0x08;    // second end follows a diagonal neighbour
inline constexpr int32_t DRAG_DRIVER = 0x10;       // set on every call of the driver
inline constexpr int32_t DRAG_NO_SLIDE = 0x20;     // do not try the diagonal slide
inline constexpr int32_t DRAG_CHECK_ONLY = 0x40;   // compute and validate only

// Moves the straight section found at (x1, y1) on the layer so that it
// passes through (x2, y2). 1 done.
int32_t trc_drag_point(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t layer);
// The same for a given element, as a check only. 1 possible.
int32_t trc_drag_check(TrcHandle* element, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The driver: 1 when the move is possible (and, without DRAG_CHECK_ONLY, done).
int32_t trc_drag_section(TrcHandle* element, int32_t tx, int32_t ty, int32_t c, int32_t d, int32_t offset,
                         int32_t direction, int32_t flags);
