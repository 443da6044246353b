// Moving a straight trace element, or the part of it around a point, to
// another copper layer while it stays connected: the part free on the new
// layer is found by the trace expansion and put on the grid; each section
// end inside the element gets a via (or reuses a pin or via spanning both
// layers, widened when needed), every trace touching the moved part gets a
// via at its contact, and vias that touched the element are widened to the
// new layer or deleted when they became useless.
//
// Invariants:
//  (1) every refusal happens before anything changes;
//  (2) a done change marks the design modified with the trace kind 0x40,
//      so the ratsnest is built again;
//  (3) the section always contains the middle point and is at least one
//      mouse grid long.
#pragma once
#include <cstdint>

struct ConnNode;
struct PadHandle;
struct TrcHandle;

// The whole element around its middle ("Change trace"). 1 when moved.
int32_t trc_change_layer_elem(TrcHandle* element, int32_t new_layer);
// The part at the picked point of the straight element of the layer, to
// active layer A, or B when A is the element's layer ("Layer push").
int32_t trc_layer_push(int32_t x, int32_t y, int32_t layer);
// The section of the element around (mx, my) that can move (in: the
// element's ends). 1 when found.
int32_t trc_layer_section(TrcHandle* element, ConnNode* pads, ConnNode* traces, int32_t mx, int32_t my,
                          int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2, int32_t old_layer,
                          int32_t new_layer);
// A via place at a section end (the end may move inwards towards M). 1
// when there is one.
int32_t trc_layer_via_place(TrcHandle* element, int32_t* x, int32_t* y, int32_t mx, int32_t my, int32_t old_layer,
                            int32_t new_layer, int32_t first_end);
// Carries the move out.
void trc_layer_apply(TrcHandle* element, ConnNode* pads, ConnNode* traces, int32_t x1, int32_t y1, int32_t x2,
                     int32_t y2, int32_t old_layer, int32_t new_layer);
// The pin or via at the point that is connected to the element (a new
// handle), or null.
PadHandle* pad_find_connected(const TrcHandle* element, int32_t x, int32_t y);
