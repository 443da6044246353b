#include "core/route/route_cleanup.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "core/board/core_start.h"
#include "core/copper/pad_geometry.h"
#include "core/copper/spatial_search.h"
#include "core/copper/trace_drag.h"
#include "core/copper/trace_store.h"
#include "libs/records/node_tree.h"
#include "core/route/route_state.h"
#include "core/route/trace_solve.h"
#include "core/services.h"
#include "libs/graph/distances.h"
#include "libs/graph/geo_objects.h"

namespace {

constexpr int32_t kPinReach = 1905000;
constexpr int64_t kPinReach2 = int64_t{kPinReach} * kPinReach;  // 3,629,025,000,000
constexpr int32_t kPinRow = 2540000;
constexpr int32_t kMinStep = 635000;
constexpr int kSweeps = 25;

struct Plan {
  int32_t x1, y1, x2, y2;
};

// State of one examination.
struct Cleanup {
  TrcHandle* elem = nullptr;   // the element examined (the sweep's handle)
  PadHandle* near = nullptr;   // remembered pin (own copy)
  int64_t near_d2 = 0;
  int changed = 0;             // the sweep moved something
  int32_t pin_x = 0, pin_y = 0;  // route_clear_at_pin: the pin's centre
  TrcKind line_kind = 0;
  int32_t layer = 0;
  const PadHandle* kept = nullptr;  // the pin the element is moved away beside
  int query = 0;                    // the movers plan instead of moving
  int planned = 0;
  Plan plan{};
};
Cleanup g_cl;

int32_t move_step() { return grid_get() > kMinStep ? grid_get() : kMinStep; }

int64_t seg_pad_dist2(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const PadHandle* pad, int32_t layer) {
  int32_t bx1, by1, bx2, by2, radius = 0, clearance = 0;
  pad_box(pad, layer, &bx1, &by1, &bx2, &by2, &radius, &clearance);
  GeoSeg* s = seg_new(x1, y1, x2, y2);
  GeoBox* b = box_new(std::min(bx1, bx2), std::min(by1, by2), std::max(bx1, bx2), std::max(by1, by2));
  const int64_t d2 = seg_box_dist2(s, b);
  seg_free(s);
  box_free(b);
  return d2;
}

// The end of a horizontal (dir 2) or vertical (dir 1) element nearer to b.
void near_end(const TrcHandle* t, int32_t b, int direction, int32_t* x, int32_t* y) {
  int32_t x1, y1, x2, y2;
  trc_get_ends(t, &x1, &y1, &x2, &y2);
  const bool first = direction == 2 ? std::llabs(int64_t{x1} - b) <= std::llabs(int64_t{x2} - b)
                                    : std::llabs(int64_t{y1} - b) <= std::llabs(int64_t{y2} - b);
  *x = first ? x1 : x2;
  *y = first ? y1 : y2;
}

// Where the pin line a is left for the side s (+1 or -1): the next grid line
// beyond it, else the move step.
int32_t off_line(int32_t a, int s) {
  const int32_t step = move_step();
  const int32_t snapped = grid_snap(static_cast<int32_t>(int64_t{a} + int64_t{s} * step));
  if ((s > 0 && snapped > a) || (s < 0 && snapped < a)) return snapped;
  return static_cast<int32_t>(int64_t{a} + int64_t{s} * step);
}

}  // namespace

int32_t route_pin_side_ok(int32_t layer, int32_t kind, const PadHandle* pin) {
  if (kind == TRC_DIAG_UP || kind == TRC_DIAG_DOWN) return 1;
  const int32_t pref = route_layer_dir(layer);
  if ((pref == TRC_HORZ && kind == TRC_VERT) || (pref == TRC_VERT && kind == TRC_HORZ)) return 1;
  return pad_drill_reach(pin->rec->code) == 0 && pad_on_layer(pin, layer, 0) ? 1 : 0;
}

namespace {
// route_drag, reporting the target reached.
int32_t drag_to(int32_t x1, int32_t y1, int32_t* x2, int32_t* y2, int32_t layer) {
  if (trc_solv_drag(x1, y1, *x2, *y2, layer)) return 1;
  // One grid step shorter in the coordinate that moves by more than a step.
  const int32_t g = grid_get();
  if (g <= 0) return 0;
  if (std::llabs(int64_t{*x2} - x1) > g)
    *x2 = *x2 > x1 ? *x2 - g : *x2 + g;
  else if (std::llabs(int64_t{*y2} - y1) > g)
    *y2 = *y2 > y1 ? *y2 - g : *y2 + g;
  else
    return 0;
  return trc_solv_drag(x1, y1, *x2, *y2, layer);
}

// The element of the kind at (x, y), examined in query mode: 1 with the
// move it would be given.
bool query_at(int32_t x, int32_t y, TrcKind kind, int32_t layer, Plan* plan) {
  TrcHandle* m = trc_find_at(x, y, 1, layer, kind);
  if (!m) return false;
  const Cleanup saved = g_cl;
  g_cl.query = 1;
  g_cl.planned = 0;
  route_cleanup_elem(m);
  const bool planned = g_cl.planned != 0;
  *plan = g_cl.plan;
  g_cl = saved;
  trc_handle_free(m);
  return planned;
}

// Moves the end (x1, y1) of an element of the kind through (x2, y2), or in
// query mode only plans it. A move that the moved element would be given
// back (it sits on another pin line that sends it to where it was) is
// undone; another plan for it is carried out as a second drag.
int32_t move_end(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TrcKind kind, int32_t layer) {
  if (g_cl.query) {
    g_cl.plan = {x1, y1, x2, y2};
    g_cl.planned = 1;
    return 1;
  }
  if (!drag_to(x1, y1, &x2, &y2, layer)) return 0;
  Plan next{};
  if (!query_at(x2, y2, kind, layer, &next)) return 1;
  if (next.x2 == x1 && next.y2 == y1) {
    trc_solv_undo();
    return 0;
  }
  drag_to(next.x1, next.y1, &next.x2, &next.y2, layer);
  return 1;
}

bool is_surface(const PadHandle* pin) { return pin && pad_drill_reach(pin->rec->code) == 0; }

}  // namespace

int32_t route_drag(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t, int32_t layer) {
  return drag_to(x1, y1, &x2, &y2, layer);
}

int32_t route_via_shift(PadHandle* via, const PadHandle* pin, int32_t direction) {
  int32_t cx, cy;
  pad_centre(via, &cx, &cy);
  if (g_cl.query) {
    g_cl.plan = {cx, cy, pin->x, pin->y};
    g_cl.planned = 1;
    return 1;
  }
  if (trc_solv_via_move(via, pin->x, pin->y)) {
    if (route_vias_made > 0) --route_vias_made;
    return 1;
  }
  // The shift offset is taken off so that the via lands on the pin's column
  // (row) itself.
  const int32_t dx = via->x - cx, dy = via->y - cy;
  const int32_t tx = direction == 2 ? pin->x - dx : cx, ty = direction == 2 ? cy : pin->y - dy;
  return trc_solv_via_move(via, tx, ty);
}

int32_t route_shift_end(TrcHandle* t, int32_t a, int32_t b, int32_t direction) {
  const TrcKind kind = static_cast<TrcKind>(t->kind & ~TRC_UNLINKED);
  int32_t x1, y1, x2, y2;
  trc_get_ends(t, &x1, &y1, &x2, &y2);
  // The far end from the pin along the pin line.
  const bool first_far = direction == 2 ? std::llabs(int64_t{x1} - b) > std::llabs(int64_t{x2} - b)
                                        : std::llabs(int64_t{y1} - b) > std::llabs(int64_t{y2} - b);
  const int32_t fx = first_far ? x1 : x2, fy = first_far ? y1 : y2;
  // The shift across the line changes the diagonal's key by +-step; the
  // side taken moves it away from the pin's own key.
  const int32_t px = direction == 2 ? b : a, py = direction == 2 ? a : b;
  const int64_t pin_key = kind == TRC_DIAG_UP ? int64_t{px} - py : int64_t{px} + py;
  const int key_per_shift = kind == TRC_DIAG_UP && direction == 2 ? -1 : 1;
  int s;
  if (t->key != pin_key)
    s = (t->key > pin_key ? 1 : -1) * key_per_shift;
  else
    s = (direction == 2 ? fy >= a : fx >= a) ? 1 : -1;
  const int64_t step = int64_t{s} * move_step();
  const int64_t tx = direction == 1 ? fx + step : fx, ty = direction == 2 ? fy + step : fy;
  if (tx < INT32_MIN || tx > INT32_MAX || ty < INT32_MIN || ty > INT32_MAX) return 0;
  return move_end(fx, fy, static_cast<int32_t>(tx), static_cast<int32_t>(ty), kind, t->layer);
}

int32_t route_move_elem(TrcHandle* t, int32_t a, int32_t b, int32_t direction) {
  const TrcKind kind = static_cast<TrcKind>(t->kind & ~TRC_UNLINKED);
  if (kind == TRC_DIAG_UP || kind == TRC_DIAG_DOWN) return route_shift_end(t, a, b, direction);
  // Only an orthogonal element lying on the pin line.
  if (!(direction == 2 && kind == TRC_HORZ && t->key == a) && !(direction == 1 && kind == TRC_VERT && t->key == a))
    return 0;
  int32_t ex, ey;
  near_end(t, b, direction, &ex, &ey);
  // Beside a surface pad the via at that end moves instead.
  if (is_surface(g_cl.kept)) {
    PadHandle* v = pad_find_at(ex, ey, pad_search_margin(), t->layer);
    if (v && !v->rec->comp) {
      const int32_t moved = route_via_shift(v, g_cl.kept, direction);
      pad_handle_free(v);
      return moved;
    }
    if (v) pad_handle_free(v);
  }
  const TrcKind across = direction == 2 ? TRC_VERT : TRC_HORZ;
  TrcHandle* m = trc_find_at(ex, ey, 0, t->layer, across);
  if (!m) return 0;
  const int64_t len = std::llabs(int64_t{m->start} - static_cast<const TrcLineRec*>(m->rec)->end);
  const int32_t at = direction == 2 ? ey : ex;  // = a
  const int32_t lo = m->start, hi = static_cast<const TrcLineRec*>(m->rec)->end;
  const bool ends_here = lo == at || hi == at;
  const bool variable = (m->rec->flags & TRC_FLAG_VARIABLE) != 0;
  trc_handle_free(m);
  int side;
  if (ends_here) {
    if (len < kPinRow + 1) {
      // A short elbow is not dragged; the corner may still slide along a
      // router-made leg.
      if (len < move_step() || !variable) return 0;
    }
    side = hi == at ? -1 : 1;  // towards the leg's far end
  } else {
    if (len < move_step() || !variable) return 0;
    side = 1;
  }
  const int32_t to = off_line(a, side);
  const int32_t tx = direction == 2 ? ex : to, ty = direction == 2 ? to : ey;
  return move_end(ex, ey, tx, ty, kind, t->layer);
}

int32_t route_pin_pair(TrcHandle* t, const PadHandle* pa, const PadHandle* pb) {
  int32_t x1, y1, x2, y2;
  trc_get_ends(t, &x1, &y1, &x2, &y2);
  const TrcKind kind = static_cast<TrcKind>(t->kind & ~TRC_UNLINKED);
  const PadHandle* kept = g_cl.kept;
  int32_t moved = 0;
  if (pa->y == pb->y && std::llabs(int64_t{pa->x} - pb->x) <= kPinRow && kind != TRC_VERT &&
      x2 > std::min(pa->x, pb->x)) {
    g_cl.kept = pa;
    moved = route_move_elem(t, pa->y, pa->x, 2);
  } else if (pa->x == pb->x && std::llabs(int64_t{pa->y} - pb->y) <= kPinRow && kind != TRC_HORZ &&
             std::max(y1, y2) > std::min(pa->y, pb->y)) {
    g_cl.kept = pb;
    moved = route_move_elem(t, pa->x, pb->y, 1);
  }
  g_cl.kept = kept;
  return moved;
}

namespace {
// A move taken back puts back the elements it changed as new records: the
// examined element's handle is pointed at its record again, by its place.
// False when the element is gone.
bool elem_refresh(TrcHandle* t) {
  CNODE** root = trc_tree_root(t->layer, static_cast<TrcKind>(t->kind & ~TRC_UNLINKED));
  auto* rec = root ? static_cast<TrcRec*>(pnt2d_find_data(*root, t->key, t->start)) : nullptr;
  if (!rec) return false;
  t->rec = rec;
  return true;
}
}  // namespace

int route_cleanup_pin(PadHandle* pin) {
  if (!pin->rec->comp) return 0;  // vias are never the pins moved from
  TrcHandle* t = g_cl.elem;
  if (!elem_refresh(t)) return 1;
  int32_t x1, y1, x2, y2;
  trc_get_ends(t, &x1, &y1, &x2, &y2);
  const int64_t d2 = seg_pad_dist2(x1, y1, x2, y2, pin, t->layer);
  if (d2 > kPinReach2) return 0;
  const TrcKind kind = static_cast<TrcKind>(t->kind & ~TRC_UNLINKED);
  const int ok = route_pin_side_ok(t->layer, kind, pin);
  if (!g_cl.near) {
    if (ok) {
      g_cl.near = pad_handle_copy(pad_handle_alloc(), pin);
      g_cl.near_d2 = d2;
    }
    return 0;
  }
  int32_t moved;
  if (ok && d2 < g_cl.near_d2) {
    moved = route_pin_pair(t, pin, g_cl.near);
    pad_handle_copy(g_cl.near, pin);
    g_cl.near_d2 = d2;
  } else {
    moved = route_pin_pair(t, g_cl.near, pin);
  }
  if (!moved) return 0;
  g_cl.changed = 1;
  return 1;
}

int route_cleanup_elem(TrcHandle* t) {
  if (!(t->rec->flags & TRC_FLAG_ROUTED)) return -1;
  const TrcKind kind = static_cast<TrcKind>(t->kind & ~TRC_UNLINKED);
  const int64_t len = int64_t{static_cast<const TrcLineRec*>(t->rec)->end} - t->start;
  if (!(len < kPinRow + 1 || route_layer_dir(t->layer) == kind || route_params.free_direction)) return -1;
  int32_t x1, y1, x2, y2;
  trc_get_ends(t, &x1, &y1, &x2, &y2);
  TrcHandle* saved = g_cl.elem;
  PadHandle* saved_near = g_cl.near;
  const int64_t saved_d2 = g_cl.near_d2;
  g_cl.elem = t;
  g_cl.near = nullptr;
  pad_search_window(x1, y1, x2, y2, 1, kPinReach, t->layer, route_cleanup_pin);
  if (g_cl.near) pad_handle_free(g_cl.near);
  g_cl.elem = saved;
  g_cl.near = saved_near;
  g_cl.near_d2 = saved_d2;
  return -1;
}

namespace {

void sweep_area(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  for (int i = 0; i < kSweeps; ++i) {
    g_cl.changed = 0;
    trc_sweep_routed(x1, y1, x2, y2, TRC_STRAIGHT, route_cleanup_elem);
    if (!g_cl.changed) break;
  }
}

// An element crossing the start line through the pin's centre is moved off
// it, away from the pin.
int route_clear_visit(TrcHandle* e) {
  if (!(e->rec->flags & TRC_FLAG_ROUTED)) return 0;
  const TrcKind kind = static_cast<TrcKind>(e->kind & ~TRC_UNLINKED);
  if (kind != TRC_HORZ && kind != TRC_VERT) return 0;
  const int32_t across = g_cl.line_kind == TRC_HORZ ? g_cl.pin_y : g_cl.pin_x;
  const int32_t end = static_cast<const TrcLineRec*>(e->rec)->end;
  if (across < e->start || across > end) return 0;
  const int32_t own = kind == TRC_VERT ? g_cl.pin_x : g_cl.pin_y;
  const int side = e->key < own ? -1 : 1;
  const int32_t to = off_line(e->key, side);
  const int32_t fx = kind == TRC_VERT ? e->key : across, fy = kind == TRC_VERT ? across : e->key;
  const int32_t tx = kind == TRC_VERT ? to : across, ty = kind == TRC_VERT ? across : to;
  if (!route_drag(fx, fy, tx, ty, kind, g_cl.layer)) return 0;
  g_cl.changed = 1;
  return 1;
}

}  // namespace

void route_cleanup(int32_t whole_board) {
  if (whole_board) {
    int32_t x1, y1, x2, y2;
    brd_extents_get(&x1, &y1, &x2, &y2);
    sweep_area(x1, y1, x2, y2);
  } else {
    sweep_area(route_conn_window[0], route_conn_window[1], route_conn_window[2], route_conn_window[3]);
  }
  if (whole_board) trc_unflag_routed(0);
}

int32_t route_clear_at_pin(const PadHandle* pad, int32_t layer, int32_t kind) {
  if (!pad) return 0;
  int32_t x1, y1, x2, y2, radius = 0, clearance = 0;
  pad_box(pad, layer, &x1, &y1, &x2, &y2, &radius, &clearance);
  g_cl.pin_x = pad->x, g_cl.pin_y = pad->y;
  g_cl.line_kind = static_cast<TrcKind>(kind);
  g_cl.layer = layer;
  const auto kinds = static_cast<uint8_t>(TRC_STRAIGHT & ~kind);
  int32_t moved = 0;
  for (int i = 0; i < kSweeps; ++i) {
    g_cl.changed = 0;
    trc_sweep(std::min(x1, x2) - kPinReach, std::min(y1, y2) - kPinReach, std::max(x1, x2) + kPinReach,
              std::max(y1, y2) + kPinReach, SWEEP_WINDOW, 0, layer, kinds, route_clear_visit);
    trc_unflag_routed(layer);
    moved |= g_cl.changed;
    if (!g_cl.changed) break;
  }
  return moved;
}
