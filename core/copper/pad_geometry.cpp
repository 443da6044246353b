// Pad geometry from the pad tables: rectangles, axis, reach, inner box,
// bounding box over the rows, outline polygon and diagonal via offset.
#include "core/copper/pad_geometry.h"

#include <algorithm>

#include "core/board/components.h"
#include "core/board/layers.h"
#include "core/board/shapes.h"
#include "core/board/technology.h"
#include "core/copper/pad_store.h"
#include "core/copper/spatial_search.h"
#include "libs/graph/angles.h"
#include "libs/graph/geo_objects.h"
#include "libs/graph/wide_math.h"

namespace {

// Turns pad table entries into placed geometry for one pin or via. A row entry comes through
// entry_or_empty, which hands back an all-zero entry instead of failing; boxes, reaches and
// outlines widen it to the drill reach, and place turns points about the pad point and moves them
// there. pad_box_new and pad_box_set build on pad_box, while pad_bbox_rows combines the rows,
// either through pad_rows_reach and pad_bbox_of_reach for an unturned pad or corner by corner from
// pad_reach_get. The only state kept is the side settings and the switch between those two ways.
constexpr int32_t kDiagOffsetMax = 296333;  // largest shift of a via along a diagonal

struct PadGeometry {
  PadSideSettings side;  // pad side settings of the technology record
};

// With all lengths 0 nothing is widened until someone writes through the pointer from
// pad_side_settings.
PadGeometry g_padgeo = {{'H', {0, 0, 0}}};
bool g_bbox_direct = true;

// Its address also serves as the "no entry" mark that pad_entry compares against, so it must stay
// a single object.
const PadStackEntry kEmpty = {};

int32_t max32(int32_t a, int32_t b) { return a < b ? b : a; }
int32_t min32(int32_t a, int32_t b) { return a < b ? a : b; }
// Rounds up, so an odd Y of 31 gives 16; the sum is 64-bit because Y + 1 could overflow.
int32_t half_of(int32_t y) { return static_cast<int32_t>((int64_t{y} + 1) >> 1); }

// pad_entry and pad_drill_reach as the box functions read them, many times
// per pad in a check: without the calls through the exported forms.
const PadStackEntry& entry_or_empty(int32_t layer, int code) {
  const PadStackEntry* row = tec_pad_row(layer == 1 || layer == 2 ? layer : 0);
  // A missing table or a code out of range yields zero sizes, so callers read the fields without a
  // null check.
  return row && code >= 0 && code < TEC_PAD_CODES ? row[code] : kEmpty;
}

int32_t drill_reach(int code) {
  const int32_t* drill = tec_drill_table();
  // Without a drill the clearance is not added either, so the reach is 0 and leaves the pad
  // extents as they are.
  if (!drill || code < 0 || code >= TEC_PAD_CODES || drill[code] == 0) return 0;
  // Held to the work area: a drill beyond it reaches no further on any board.
  return static_cast<int32_t>(std::min<int64_t>(int64_t{drill[code]} + tec_drill_clearance(), GEO_EXTENT));
}

// Rotates (px, py) about the origin and moves it to (x, y).
void place(int32_t x, int32_t y, int32_t rotation, int32_t px, int32_t py, int32_t* ox, int32_t* oy) {
  if (rotation != 0) geo_rotate(px, py, rotation);
  *ox = geo_sat32(int64_t{px} + x);
  *oy = geo_sat32(int64_t{py} + y);
}

// The two points go in as opposite corners or axis ends, but a rotation can swap their order, so
// callers that need x1 <= x2 must sort them.
void place_pair(int32_t x, int32_t y, int32_t rotation, int32_t ax, int32_t ay, int32_t bx, int32_t by,
                int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
  place(x, y, rotation, ax, ay, x1, y1);
  place(x, y, rotation, bx, by, x2, y2);
}

}  // namespace

PadSideSettings* pad_side_settings() { return &g_padgeo.side; }

const char* pad_pin_name(const PadHandle* h) {
  const CompRec* comp = h->rec->comp;
  return comp ? shp_pin_name(comp->shape, h->rec->pin) : nullptr;
}

int pad_row_of_layer(int32_t layer) { return layer == 1 || layer == 2 ? layer : 0; }

const PadStackEntry* pad_entry(int32_t layer, int code) {
  const PadStackEntry& e = entry_or_empty(layer, code);
  // Compares addresses, not contents: a real entry that happens to be all zero is still returned.
  return &e == &kEmpty ? nullptr : &e;
}

int32_t pad_drill_reach(int code) { return drill_reach(code); }

int pad_round_size(int32_t layer, int code, int32_t* mean) {
  const PadStackEntry& e = entry_or_empty(layer, code);
  // Rounds down here, unlike half_of; the tolerance of 2 below absorbs the difference.
  int32_t half = e.y >> 1;
  // Mean of the four values, rounded. With X1 = X2 = 30, Y = 60 and radius 30 it is 122 >> 2 = 30
  // and the pad is round; with radius 0 it is 92 >> 2 = 23, and 30 lies 7 away, so it is not. A
  // missing code counts as round with mean 0.
  int32_t m = static_cast<int32_t>((int64_t{e.x1} + e.x2 + half + e.radius + 2) >> 2);
  *mean = m;
  auto near = [m](int32_t v) { return v - m <= 2 && m - v <= 2; };
  return near(half) && near(e.x1) && near(e.x2) && near(e.radius) ? 1 : 0;
}

int pad_diag_offset(int direction, int32_t* dx, int32_t* dy, int code) {
  *dx = *dy = 0;
  int32_t m0, m1, m2;
  // Uses & rather than && so that all three calls run and m0, m1 and m2 are set whatever the first
  // row answers.
  bool round = pad_round_size(0, code, &m0) & pad_round_size(1, code, &m1) & pad_round_size(2, code, &m2);
  // A code that is not round in all three rows has no diagonal offset: only direction 0 succeeds,
  // and both offsets stay 0.
  if (!round) return direction == 0 ? 1 : 0;
  // The smallest row decides, scaled by about 1/sqrt(2) to get the x and y parts of a diagonal
  // step. Means of 30, 28 and 40 give 28 * 700 / 1000 = 19.
  int32_t b = min32(static_cast<int32_t>(int64_t{min32(m0, min32(m1, m2))} * 700 / 1000), kDiagOffsetMax);
  static const int8_t kSign[5][2] = {{0, 0}, {1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
  if (direction >= 1 && direction <= 4) {
    *dx = kSign[direction][0] * b;
    *dy = kSign[direction][1] * b;
  }
  // A direction outside 1..4 also ends here, with zero offsets.
  return 1;
}

void pad_centre(const PadHandle* pad, int32_t* x, int32_t* y) {
  *x = pad->x, *y = pad->y;
  // Only a via can be shifted; for a pin the shift field is ignored.
  const int shift = pad->rec->comp ? 0 : pad->rec->shift & PAD_SHIFT_MASK;
  int32_t dx, dy;
  // If the code is not round the call fails and the pad's own point is the centre.
  if (shift && pad_diag_offset(shift, &dx, &dy, pad->rec->code)) *x -= dx, *y -= dy;
}

void pad_rect_corners(int32_t x, int32_t y, int32_t rotation, int code, int32_t layer, int32_t* x1, int32_t* y1,
                      int32_t* x2, int32_t* y2) {
  const PadStackEntry& e = entry_or_empty(layer, code);
  int32_t half = half_of(e.y);
  // The lower left and upper right corners before rotation; X1 and X2 may differ, so the pad point
  // need not be the middle.
  place_pair(x, y, rotation, -e.x1, -half, e.x2, half, x1, y1, x2, y2);
}

void pad_axis_ends(int32_t x, int32_t y, int32_t rotation, int code, int32_t layer, int32_t* x1, int32_t* y1,
                   int32_t* x2, int32_t* y2) {
  const PadStackEntry& e = entry_or_empty(layer, code);
  place_pair(x, y, rotation, -e.x1, 0, e.x2, 0, x1, y1, x2, y2);
}

void pad_axis_ends_clr(int32_t x, int32_t y, int32_t rotation, int code, int32_t layer, int32_t* x1,
                       int32_t* y1, int32_t* x2, int32_t* y2) {
  const PadStackEntry& e = entry_or_empty(layer, code);
  // The clearance lengthens the axis at both ends only; the width across it is not part of this
  // result.
  place_pair(x, y, rotation, -e.x1 - e.clearance, 0, e.x2 + e.clearance, 0, x1, y1, x2, y2);
}

void pad_reach_get(const PadHandle* h, int32_t layer, int with_clearance, int32_t corners[8], int32_t* radius,
                   int32_t* clearance) {
  const PadStackEntry& e = entry_or_empty(layer, h->rec->code);
  int32_t c = with_clearance ? e.clearance : 0;
  int32_t dr = drill_reach(h->rec->code);
  // With X1 = 10, X2 = 40, Y = 31, a drill reach of 20 and no clearance, left is -20, right 40 and
  // top max(16, 20) = 20: the hole widens only the sides it passes.
  int32_t right = max32(e.x2, dr) + c, left = -(max32(e.x1, dr) + c);
  int32_t top = max32(half_of(e.y), dr) + c, bottom = -top;
  const int32_t pts[8] = {left, bottom, right, bottom, right, top, left, top};
  for (int i = 0; i < 8; ++i) corners[i] = pts[i];
  *radius = e.radius;
  *clearance = c;
}

void pad_box(const PadHandle* h, int32_t layer, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2,
             int32_t* radius, int32_t* clearance) {
  const PadStackEntry& e = entry_or_empty(layer, h->rec->code);
  int32_t dr = drill_reach(h->rec->code);
  int32_t half = half_of(e.y);
  // The box shrinks to the pad point and the drill reach moves into the clearance, so distances
  // are measured from a round hole instead of a square around it. One side at or beyond the drill
  // reach is enough to take the normal way below.
  if (e.x1 < dr && e.x2 < dr && half < dr) {  // the hole is the whole pad
    *x1 = *x2 = h->x;
    *y1 = *y2 = h->y;
    *radius = 0;
    *clearance = geo_sat32(int64_t{e.clearance} + dr);
    return;
  }
  // The inner box is the widened pad drawn in by the radius on each side. With X1 = X2 = 30, Y =
  // 40, radius 20 and no drill it runs from (-10, 0) to (10, 0), a segment that the radius grows
  // back into the oblong.
  int32_t r = e.radius;
  int32_t hy = max32(half, dr);
  int32_t ax, ay, bx, by;
  // Sizes and drill reaches lie within the work area, so these differences
  // fit; the placed corners are held in range.
  place_pair(h->x, h->y, h->rec->rotation, r - max32(e.x1, dr), r - hy, max32(e.x2, dr) - r, hy - r, &ax, &ay,
             &bx, &by);
  *x1 = min32(ax, bx);
  *y1 = min32(ay, by);
  *x2 = max32(ax, bx);
  *y2 = max32(ay, by);
  *radius = r;
  *clearance = e.clearance;
}

void pad_rows_reach(int code, int32_t reach[4]) {
  // Every pad of a check asks: the reach rectangles' extremes read from the
  // rows straight, the drill reach taken once for them.
  const int32_t dr = drill_reach(code);
  int32_t lo_x = INT32_MAX, hi_x = INT32_MIN, lo_y = INT32_MAX, hi_y = INT32_MIN;
  // Row 0 holds the inner layers, which a design of at most two layers does not have.
  for (int row = lay_count() <= 2 ? 1 : 0; row <= 2; ++row) {
    const PadStackEntry& e = entry_or_empty(row, code);
    const int32_t right = max32(e.x2, dr), left = -max32(e.x1, dr);
    const int32_t top = max32(half_of(e.y), dr), bottom = -top;
    lo_x = min32(lo_x, min32(left, right)), hi_x = max32(hi_x, max32(left, right));
    lo_y = min32(lo_y, min32(bottom, top)), hi_y = max32(hi_y, max32(bottom, top));
  }
  reach[0] = lo_x, reach[1] = lo_y, reach[2] = hi_x, reach[3] = hi_y;
}

// A turned pad cannot use the per-code extremes, since they are taken before rotation.
bool pad_bbox_by_reach(const PadHandle* h) { return h->rec->rotation == 0 && g_bbox_direct; }

// The reach must come from pad_rows_reach for the code of h. Taking in the point itself matches
// pad_bbox_rows, which starts its box there.
void pad_bbox_of_reach(const PadHandle* h, const int32_t reach[4], int32_t* x1, int32_t* y1, int32_t* x2,
                       int32_t* y2) {
  // The saturating move keeps the order, so the extremes over the rows moved
  // to the point are the moved extremes.
  *x1 = min32(h->x, geo_sat32(int64_t{h->x} + reach[0]));
  *y1 = min32(h->y, geo_sat32(int64_t{h->y} + reach[1]));
  *x2 = max32(h->x, geo_sat32(int64_t{h->x} + reach[2]));
  *y2 = max32(h->y, geo_sat32(int64_t{h->y} + reach[3]));
}

void pad_bbox_rows(const PadHandle* h, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2,
                   int32_t* allowance, int32_t* clearance) {
  *x1 = *x2 = h->x;
  *y1 = *y2 = h->y;
  int32_t a = 0;
  bool turned = h->rec->rotation % 90 != 0;
  const int32_t rotation = h->rec->rotation;
  // The quick way must give the same box as the loop below; pad_bbox_direct_enable(false) forces
  // the loop.
  if (pad_bbox_by_reach(h)) {
    int32_t reach[4];
    pad_rows_reach(h->rec->code, reach);
    pad_bbox_of_reach(h, reach, x1, y1, x2, y2);
    *allowance = 0;
    *clearance = 0;
    return;
  }
  for (int row = lay_count() <= 2 ? 1 : 0; row <= 2; ++row) {
    int32_t c[8], r, clr;
    pad_reach_get(h, row, 0, c, &r, &clr);
    if (rotation == 0) {
      // Unturned, the corners' extremes are those of the reach rectangle
      // moved to the point (the saturating move keeps the order).
      *x1 = min32(*x1, geo_sat32(int64_t{h->x} + min32(c[0], c[2])));
      *x2 = max32(*x2, geo_sat32(int64_t{h->x} + max32(c[0], c[2])));
      *y1 = min32(*y1, geo_sat32(int64_t{h->y} + min32(c[1], c[5])));
      *y2 = max32(*y2, geo_sat32(int64_t{h->y} + max32(c[1], c[5])));
      continue;
    }
    if (turned) a = max32(a, r);
    for (int i = 0; i < 8; i += 2) {
      // Moves each coordinate toward the centre by the allowance before turning: with an allowance
      // of 10, -50 becomes -40 and 50 becomes 40.
      int32_t px = c[i] + (c[i] < 0 ? a : -a), py = c[i + 1] + (c[i + 1] < 0 ? a : -a), ox, oy;
      place(h->x, h->y, rotation, px, py, &ox, &oy);
      *x1 = min32(*x1, ox);
      *y1 = min32(*y1, oy);
      *x2 = max32(*x2, ox);
      *y2 = max32(*y2, oy);
    }
  }
  *allowance = a;
  *clearance = 0;
}

bool pad_bbox_direct_enable(bool on) {
  const bool old = g_bbox_direct;
  g_bbox_direct = on;
  return old;
}

GeoPoly* pad_outline_poly(const PadHandle* h, int32_t layer, int32_t grow, int32_t min_clearance, int thermal,
                          int with_clearance) {
  const PadStackEntry& e = entry_or_empty(layer, h->rec->code);
  int32_t dr = drill_reach(h->rec->code);
  // The larger margin counts, not the sum: a minimum of 5 and a code clearance of 8 give 8.
  int32_t m = max32(min_clearance, with_clearance ? e.clearance : 0);
  int32_t left = -(max32(e.x1, dr) + m + grow), right = max32(e.x2, dr) + m + grow;
  int32_t body = max32(half_of(e.y), dr), half = body + m + grow;
  // Exactly enough for the thermal outline: 4 corners and 4 notches of 4 points make 20 points, or
  // 40 numbers.
  int32_t pts[40];
  int n = 0;
  auto add = [&](int32_t px, int32_t py) {
    pts[n++] = px;
    pts[n++] = py;
  };
  // Depth is counted from the grown edge. With body 20, m 5 and grow 0, half is 25 and depth 15,
  // so the notch ends at 10, halfway into the body.
  int32_t depth = m + ((body + 1) >> 1) + grow, mid = (right + left + 1) >> 1;
  // Points must follow the outline in order, from the lower left corner through lower right, upper
  // right and upper left; each notch goes in, across and out between two corners.
  add(left, -half);
  if (thermal) add(mid - 1, -half), add(mid - 1, -half + depth), add(mid + 1, -half + depth), add(mid + 1, -half);
  add(right, -half);
  if (thermal) add(right, -1), add(right - depth, -1), add(right - depth, 1), add(right, 1);
  add(right, half);
  if (thermal) add(mid + 1, half), add(mid + 1, half - depth), add(mid - 1, half - depth), add(mid - 1, half);
  add(left, half);
  if (thermal) add(left, 1), add(left + depth, 1), add(left + depth, -1), add(left, -1);
  PntNode* list = nullptr;
  for (int i = 0; i < n; i += 2) {
    int32_t ox, oy;
    place(h->x, h->y, h->rec->rotation, pts[i], pts[i + 1], &ox, &oy);
    pnt_list_append(&list, ox, oy);
  }
  GeoPoly* poly = poly_new_from_list(list);
  // The list was only needed to build the polygon, so it is released here.
  pnt_list_free(&list);
  return poly;
}

GeoBox* pad_box_new(const PadHandle* h, int32_t layer, int32_t* radius, int32_t* clearance, int with_side) {
  // Starts as a box of no size at the pad point, which pad_box_set then fills.
  GeoBox* box = box_new(h->x, h->y, h->x, h->y);
  pad_box_set(h, box, layer, radius, clearance, with_side);
  return box;
}

void pad_box_set(const PadHandle* h, GeoBox* box, int32_t layer, int32_t* radius, int32_t* clearance,
                 int with_side) {
  int32_t x1, y1, x2, y2;
  pad_box(h, layer, &x1, &y1, &x2, &y2, radius, clearance);
  int row = pad_row_of_layer(layer);
  int32_t side = g_padgeo.side.length[row];
  // The widening is applied after pad_box has turned the pad, so 'H' and 'V' mean the board's
  // axes, whatever the pad's rotation. A length of 5 adds 5 at both ends.
  if (with_side && side != 0 && pad_on_layer(h, row, 0)) {
    if (g_padgeo.side.letter == 'H') x1 -= side, x2 += side;
    if (g_padgeo.side.letter == 'V') y1 -= side, y2 += side;
  }
  box_set(box, x1, y1, x2, y2);
}
