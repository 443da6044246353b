// Drag reconnection: after the drag driver accepted a new place for a
// straight element E (moved by g along x, direction 1, or y, direction 2),
// everything that touched E stays connected: collinear neighbours at E's
// old ends get connectors along the drag axis (or are trimmed when E's end
// follows a diagonal neighbour), touching traces are trimmed, dragged
// themselves or joined by short legs, vias move with E and pins get legs.
// A diagonal E between a neighbour of the drag axis' kind and one of the
// other orthogonal kind slides along both (trc_drag_diagonal).
//
// Contact lists are the ones taken before the drag; what they name is read
// once at the start, and every element is found again by position before it
// is changed, since each added section may re-create its neighbours.
//
// Invariants:
//  (1) every element handled by one drag carries the drag mark (0x20) until
//      the outermost drag clears it, so no later reconnection of the same
//      drag trims or drags it again;
//  (2) a refused alternative changes nothing; when none works the leg in
//      the drag direction is added, which keeps the copper connected.
#pragma once
#include <cstdint>

struct ConnNode;
struct PadHandle;
struct TrcHandle;

inline constexpr uint8_t DRAG_MARK = 0x20;      // flag byte: handled by this drag
inline constexpr uint8_t DRAG_NEW_MARK = 0x04;  // flag byte: E's new element

// E moved to the new ends (first and second end as E's own ends are
// ordered), with the contact lists taken before the drag.
void trc_drag_reconnect(TrcHandle* element, int32_t a, int32_t b, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                        ConnNode* traces, ConnNode* pads, int32_t direction, int32_t offset, int32_t flags);
// The slide of a diagonal E along its two orthogonal neighbours: 1 done, 0
// when it does not apply (nothing changed).
int32_t trc_drag_diagonal(TrcHandle* element, int32_t a, int32_t b, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                          ConnNode* traces, ConnNode* pads, int32_t direction, int32_t offset, int32_t flags);
// 1 when the centre of the pin or via projects onto E's old line at a point
// where a listed trace contact lies (not at the centre itself).
int32_t trc_drag_pad_on_contact(ConnNode* traces, const PadHandle* pad, int32_t ox1, int32_t oy1, int32_t ox2,
                                int32_t oy2);
// Clears the drag marks of every element of every layer.
void trc_drag_marks_clear();
