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
//      the drag direction is added, which keeps the copper connected;
//  (3) an end of a touching trace that led nowhere before the drag stays
//      where it was: the trims cut back only what the drag left beyond it.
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

// A diagonal element V that touched E, as it was when E moved: its ends
// ordered by x, its layer, kind, net, code and trace-type bit, and its
// record (compared, never read: V is found again by its ends).
struct DragNeighbour {
  int32_t x1, y1, x2, y2;
  int32_t layer;
  uint8_t kind;
  uint32_t net;
  uint8_t code, type;
  const void* rec;
};

// The diagonal neighbour operations. ne is the handle of E's new element
// (null when there is none); an operation that re-creates the element
// releases it and finds the element again. (cx, cy) is the contact point
// on E, f the direction, g the offset, find the distance E's new element
// is found again within. Each answers 1 when V was reconnected; a refused
// check answers 0 and changes nothing.
//
// V stretched along its own line to E's new line.
int32_t trc_drag_stretch_diagonal(TrcHandle** ne, int32_t a, int32_t b, const DragNeighbour& v, int32_t cx,
                                  int32_t cy, int32_t f, int32_t g, int32_t find);
// A V that no longer meets E: stretched, and the element across the drag
// axis at the contact loses the part the stretch passes.
int32_t trc_drag_extend_diagonal(TrcHandle** ne, const DragNeighbour& v, int32_t a, int32_t b, int32_t cx,
                                 int32_t cy, int32_t f, int32_t g, int32_t find);
// A V joined to E at one of E's old ends: stretched, dragged itself, bent
// or turned into a corner. (o1x, o1y), (o2x, o2y) are E's old ends.
int32_t trc_drag_follow_diagonal(TrcHandle** ne, int32_t a, int32_t b, const DragNeighbour& v, int32_t cx,
                                 int32_t cy, int32_t o1x, int32_t o1y, int32_t o2x, int32_t o2y, int32_t f,
                                 int32_t g, int32_t find);
// V keeps its part at the corner end (side 1 its first end, 2 its second);
// the rest is dragged and joined to the corner part by a leg.
int32_t trc_drag_bend_diagonal(TrcHandle** ne, const DragNeighbour& v, int32_t side, int32_t f, int32_t g,
                               int32_t find);
// V ends at a corner element, pin or via: V is trimmed and legs along the
// axes join the corner to E's new line.
int32_t trc_drag_corner(TrcHandle** ne, const DragNeighbour& v, int32_t cx, int32_t cy, int32_t f, int32_t g,
                        int32_t find);
