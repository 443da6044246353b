// Pad geometry: a pin or via point and the pad tables turned into
// rectangles, boxes, reaches and outlines.
//
// A pad table entry spans -X1 .. +X2 along its axis and -half .. +half across
// it, half = (Y + 1) >> 1, before rotation about the pad centre. The row of a
// layer is 1 for layer 1, 2 for layer 2 and 0 for every other layer (layer 0
// included). The drill reach of a code is 0 without a drill, else drill +
// drill tolerance; wherever a pad extent meets the drill reach the larger
// counts, so a hole larger than its pad widens the pad.
//
// Invariants:
//  (1) pad_box is the inner box: the pad copper is exactly the set of points
//      within the corner radius of it (exact for multiples of 90 degrees);
//  (2) pad_outline_poly returns a new polygon the caller frees (poly_free);
//      pad_box_new a new box (box_free).
#pragma once
#include <cstdint>

struct PadHandle;
struct PadStackEntry;
struct GeoPoly;
struct GeoBox;

// Pad side settings of the technology record: a direction letter 'H' or
// 'V' and a side length for the top (row 1) and bottom (row 2) pad rows.
struct PadSideSettings {
  char letter;         // 'H' widen in x, 'V' widen in y
  int32_t length[3];   // per row; row 0 (inner) is always 0
};
PadSideSettings* pad_side_settings();

// Pin name of a pin point from its component's shape; null for a via.
const char* pad_pin_name(const PadHandle* h);
// Row 0..2 of a layer.
int pad_row_of_layer(int32_t layer);
// The code's entry in the layer's row; null before the tables exist.
const PadStackEntry* pad_entry(int32_t layer, int code);
// 0 without a drill, else drill + drill tolerance.
int32_t pad_drill_reach(int code);

// 1 when the code is round in the layer's row; *mean the mean radius.
int pad_round_size(int32_t layer, int code, int32_t* mean);
// Offset of a via shifted along a diagonal (directions 1..4; 0 none).
int pad_diag_offset(int direction, int32_t* dx, int32_t* dy, int code);
// Where the traces of a pin or via meet: a shifted via stands off that
// point by the diagonal offset of its shift.
void pad_centre(const PadHandle* pad, int32_t* x, int32_t* y);
void pad_rect_corners(int32_t x, int32_t y, int32_t rotation, int code, int32_t layer, int32_t* x1, int32_t* y1,
                      int32_t* x2, int32_t* y2);
void pad_axis_ends(int32_t x, int32_t y, int32_t rotation, int code, int32_t layer, int32_t* x1, int32_t* y1,
                   int32_t* x2, int32_t* y2);
void pad_axis_ends_clr(int32_t x, int32_t y, int32_t rotation, int code, int32_t layer, int32_t* x1,
                       int32_t* y1, int32_t* x2, int32_t* y2);
// Reach rectangle around the centre, unrotated and relative to it: corners
// (left, bottom), (right, bottom), (right, top), (left, top) as x, y pairs.
void pad_reach_get(const PadHandle* h, int32_t layer, int with_clearance, int32_t corners[8], int32_t* radius,
                   int32_t* clearance);
void pad_box(const PadHandle* h, int32_t layer, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2,
             int32_t* radius, int32_t* clearance);
// Bounding box over the rows the point uses (rows 1 and 2 on a design of at
// most two layers); *allowance the corner allowance, *clearance 0.
void pad_bbox_rows(const PadHandle* h, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2,
                   int32_t* allowance, int32_t* clearance);
// The extremes of an unturned pad's reach rectangles over the rows
// pad_bbox_rows uses, relative to the point: left, bottom, right, top.
void pad_rows_reach(int code, int32_t reach[4]);
// Whether pad_bbox_rows of h goes through pad_rows_reach (an unturned pad,
// the direct reading on).
bool pad_bbox_by_reach(const PadHandle* h);
// pad_bbox_rows of an unturned pad at h from its code's pad_rows_reach.
void pad_bbox_of_reach(const PadHandle* h, const int32_t reach[4], int32_t* x1, int32_t* y1, int32_t* x2,
                       int32_t* y2);
// Off: pad_bbox_rows of an unturned pad goes through pad_reach_get row by
// row, as for a turned one (the tests compare both ways). Returns the old
// setting.
bool pad_bbox_direct_enable(bool on);
// New outline of the pad, grown by grow and by max(min_clearance, the
// code's clearance when with_clearance); thermal non-zero adds a 2-unit
// notch to the middle of each side.
GeoPoly* pad_outline_poly(const PadHandle* h, int32_t layer, int32_t grow, int32_t min_clearance, int thermal,
                          int with_clearance);
GeoBox* pad_box_new(const PadHandle* h, int32_t layer, int32_t* radius, int32_t* clearance, int with_side);
void pad_box_set(const PadHandle* h, GeoBox* box, int32_t layer, int32_t* radius, int32_t* clearance,
                 int with_side);
