// Trace drag driver.
#include "core/copper/trace_drag.h"

#include <vector>

#include "core/board/technology.h"
#include "core/copper/clearance.h"
#include "core/copper/connectivity.h"
#include "core/copper/drag_reconnect.h"
#include "core/copper/net_highlight.h"
#include "core/copper/pad_geometry.h"
#include "core/copper/pad_store.h"
#include "core/copper/spatial_search.h"
#include "core/copper/trace_expand.h"
#include "core/copper/trace_store.h"
#include "core/copper/via_ops.h"
#include "core/services.h"

namespace {

struct Lifted;

struct DragState {
  int32_t depth;      // nesting of trc_drag_point
  Lifted* lift_into;  // elements being taken out of the index
  TrcRec* skip;       // the dragged element, left out of the searches
  TrcHandle* found;   // the obstacle found (own handle)
};
DragState g_drag = {0, nullptr, nullptr, nullptr};

struct Pt {
  int64_t x, y;
};

uint8_t kind_of(const TrcHandle* h) { return h->kind & 0x7F; }
int64_t abs64(int64_t v) { return v < 0 ? -v : v; }
int64_t max64(int64_t a, int64_t b) { return a > b ? a : b; }
int64_t min64(int64_t a, int64_t b) { return a < b ? a : b; }
bool is_diag(uint8_t k) { return k == TRC_DIAG_UP || k == TRC_DIAG_DOWN; }

// The coordinate along the moved section: y for a move along x, x for a
// move along y.
int64_t along(int32_t dir, Pt p) { return dir == 1 ? p.y : p.x; }

int64_t key_of(uint8_t k, Pt p) {
  switch (k) {
    case TRC_HORZ: return p.y;
    case TRC_VERT: return p.x;
    case TRC_DIAG_UP: return p.x - p.y;
    default: return p.x + p.y;
  }
}

// The point of the line (kind, key) at along coordinate a.
Pt line_at(uint8_t k, int64_t key, int32_t dir, int64_t a) {
  if (dir == 1) {
    switch (k) {
      case TRC_DIAG_UP: return {a + key, a};
      case TRC_DIAG_DOWN: return {key - a, a};
      default: return {key, a};
    }
  }
  switch (k) {
    case TRC_DIAG_UP: return {a, a - key};
    case TRC_DIAG_DOWN: return {a, key - a};
    default: return {a, key};
  }
}

Pt shifted(Pt p, int32_t dir, int64_t g) { return dir == 1 ? Pt{p.x + g, p.y} : Pt{p.x, p.y + g}; }

int32_t i32(int64_t v) { return static_cast<int32_t>(v); }

bool clear_line(Pt a, Pt b, int32_t layer, uint32_t net, uint8_t code) {
  if (a.x == b.x && a.y == b.y) return true;
  return drc_check_line(i32(a.x), i32(a.y), i32(b.x), i32(b.y), layer, net, code) != 0;
}

// One drag of one element: its old line, the moved line, the window and the
// section being worked out, all in along coordinates.
struct Job {
  TrcHandle* e;
  uint8_t kind;
  int32_t layer;
  uint32_t net;
  uint8_t code;
  int32_t width;
  int32_t dir;
  int64_t g;
  int64_t grid;
  Pt target;
  int64_t key_new;    // key of the moved line
  int64_t o_lo, o_hi; // old extent
  int64_t w_lo, w_hi; // window
  int64_t lo, hi;     // the moved section
  int32_t flags;      // end bits found by the end adjustment
};

Pt at(const Job& j, int64_t a) { return line_at(j.kind, j.key_new, j.dir, a); }
Pt old_at(const Job& j, int64_t a) { return shifted(at(j, a), j.dir, -j.g); }

// The length of the section that validation counts: along y for a vertical
// section, else along x.
int64_t measured(const Job& j, int64_t lo, int64_t hi) {
  const Pt a = at(j, lo), b = at(j, hi);
  return j.kind == TRC_VERT ? abs64(b.y - a.y) : abs64(b.x - a.x);
}

// The meeting point (along) of a diagonal neighbour's line with the moved
// line of a horizontal or vertical section.
bool diag_meet(const Job& j, const TrcHandle* n, int64_t* m) {
  const uint8_t nk = kind_of(n);
  if (!is_diag(nk) || is_diag(j.kind)) return false;
  const int64_t dk = n->key, K = j.key_new;
  if (j.kind == TRC_HORZ) *m = nk == TRC_DIAG_UP ? dk + K : dk - K;
  else *m = nk == TRC_DIAG_UP ? K - dk : dk - K;
  return true;
}

int skip_visit(TrcHandle* h) {
  if (h->rec == g_drag.skip || g_drag.found) return 0;
  g_drag.found = trc_handle_copy(trc_handle_alloc(), h);
  return 1;
}

// An element of the kinds within the distance of p other than the record
// skip (own handle, or null).
TrcHandle* find_other(Pt p, int32_t dist, int32_t layer, uint8_t kinds, TrcRec* skip) {
  const DragState saved = g_drag;
  g_drag.skip = skip;
  g_drag.found = nullptr;
  trc_sweep(i32(p.x), i32(p.y), i32(p.x), i32(p.y), SWEEP_SEGMENT, dist, layer, kinds, skip_visit);
  TrcHandle* h = g_drag.found;
  g_drag.skip = saved.skip;
  g_drag.found = saved.found;
  return h;
}

// A diagonal neighbour within 1 of an old end; the dragged element itself
// does not count.
TrcHandle* diag_near(const Job& j, Pt p) { return find_other(p, 1, j.layer, TRC_DIAG_UP | TRC_DIAG_DOWN, j.e->rec); }

// The moved line between two along coordinates is clear for E.
bool clear_along(const Job& j, int64_t a, int64_t b) { return clear_line(at(j, a), at(j, b), j.layer, j.net, j.code); }

// set_back: ends stopped short of a diagonal neighbour's line go back to
// their shifted old place; the final check leaves the ends the adjustment
// placed where they are.
bool validate(Job& j, bool set_back = true) {
  if (j.lo == j.o_lo && j.hi == j.o_hi) return true;
  if (j.lo > j.hi) return false;
  const bool window_in = j.lo <= j.w_lo && j.w_hi <= j.hi;
  if (j.w_hi > j.w_lo && !(window_in && (j.w_lo - j.lo >= j.grid || j.hi - j.w_hi >= j.grid))) return false;
  if (measured(j, j.lo, j.hi) >= j.grid) {
    const Pt a = at(j, j.lo), b = at(j, j.hi);
    const int64_t sx1 = min64(a.x, b.x), sx2 = max64(a.x, b.x);
    const int64_t wx1 = j.dir == 1 ? j.target.x : j.w_lo, wx2 = j.dir == 1 ? j.target.x : j.w_hi;
    if (!(sx1 <= wx1 && wx2 <= sx2)) return true;
  } else if (!window_in) {
    return false;
  }
  if (!set_back) return measured(j, j.lo, j.hi) >= j.grid;
  // Diagonal neighbours at the old ends set an end back to the shifted old
  // end (for a diagonal section whenever there is one), but only over a
  // clear stretch of the moved line: the trim came from copper of another
  // net.
  if (TrcHandle* n = diag_near(j, old_at(j, j.o_lo))) {
    int64_t m;
    if ((is_diag(j.kind) || (diag_meet(j, n, &m) && m >= j.lo)) && clear_along(j, j.lo, j.o_lo)) j.lo = j.o_lo;
    trc_handle_free(n);
  }
  if (TrcHandle* n = diag_near(j, old_at(j, j.o_hi))) {
    int64_t m;
    if ((is_diag(j.kind) || (diag_meet(j, n, &m) && j.hi >= m)) && clear_along(j, j.hi, j.o_hi)) j.hi = j.o_hi;
    trc_handle_free(n);
  }
  return measured(j, j.lo, j.hi) >= j.grid;
}

// The moved section trimmed to its free extent around the target, its ends
// snapped onto the grid. false when the target itself is not free.
bool free_extent(Job& j) {
  const Pt s1 = at(j, j.o_lo), s2 = at(j, j.o_hi);
  int32_t x1 = i32(s1.x), y1 = i32(s1.y), x2 = i32(s2.x), y2 = i32(s2.y);
  if (!trc_expand(i32(j.target.x), i32(j.target.y), &x1, &y1, &x2, &y2, j.layer, j.net, j.code, 0)) return false;
  trc_snap_ends(i32(s1.x), i32(s1.y), i32(s2.x), i32(s2.y), &x1, &y1, &x2, &y2, i32(j.grid));
  const int64_t a = along(j.dir, {x1, y1}), b = along(j.dir, {x2, y2});
  j.lo = min64(a, b);
  j.hi = max64(a, b);
  return true;
}

bool step3(Job& j) { return free_extent(j) && validate(j); }

bool covered(const Job& j) { return j.lo <= j.w_lo && j.w_hi <= j.hi; }

// Cuts the section back so that it keeps dist from the along coordinate c.
void keep_from(Job& j, int64_t c, int64_t dist) {
  if (c <= along(j.dir, j.target)) j.lo = max64(j.lo, c + dist);
  else j.hi = min64(j.hi, c - dist);
}

// Ends moved inwards onto the grid along the section.
void snap(Job& j) {
  const Pt s1 = at(j, j.o_lo), s2 = at(j, j.o_hi);
  const Pt a = at(j, j.lo), b = at(j, j.hi);
  int32_t x1 = i32(a.x), y1 = i32(a.y), x2 = i32(b.x), y2 = i32(b.y);
  trc_snap_ends(i32(s1.x), i32(s1.y), i32(s2.x), i32(s2.y), &x1, &y1, &x2, &y2, i32(j.grid));
  const int64_t p = along(j.dir, {x1, y1}), q = along(j.dir, {x2, y2});
  j.lo = min64(p, q);
  j.hi = max64(p, q);
}

// A grid coordinate at or beyond v in the direction step.
int64_t to_grid(int64_t v, int64_t grid, int64_t step) {
  if (grid <= 0) return v;
  int64_t r = v % grid;
  if (r == 0) return v;
  if (r < 0) r += grid;
  return step > 0 ? v - r + grid : v - r;
}

bool connector_clear(const Job& j, int64_t a) {
  const Pt p = at(j, a);
  return clear_line(p, shifted(p, j.dir, -j.g), j.layer, j.net, j.code);
}

// Grid search B: a flagged end moves towards the target until its
// connector back to the old line is clear; it may not give up the window.
bool search_b(Job& j) {
  if (j.flags & DRAG_END1_LEG) {
    int64_t a = j.lo;
    if (!connector_clear(j, a)) {
      for (a = to_grid(a, j.grid, 1); a <= j.w_lo && !connector_clear(j, a); a += j.grid) {
      }
      if (a > j.w_lo) return false;
    }
    j.lo = a;
  }
  if (j.flags & DRAG_END2_LEG) {
    int64_t a = j.hi;
    if (!connector_clear(j, a)) {
      for (a = to_grid(a, j.grid, -1); a >= j.w_hi && !connector_clear(j, a); a -= j.grid) {
      }
      if (a < j.w_hi) return false;
    }
    j.hi = a;
  }
  return j.lo < j.hi;
}

// End adjustment of a horizontal or vertical section: an end whose old end
// continues into a diagonal follows that diagonal to the moved line.
void adjust_orthogonal(Job& j) {
  const uint8_t lo_mask = static_cast<uint8_t>(j.dir + (j.g > 0 ? TRC_DIAG_UP : TRC_DIAG_DOWN));
  const uint8_t hi_mask = static_cast<uint8_t>(j.dir + (j.g > 0 ? TRC_DIAG_DOWN : TRC_DIAG_UP));
  const int64_t t = along(j.dir, j.target);
  const int32_t reach = i32((j.grid + 1) / 2);
  const Pt o1 = old_at(j, j.o_lo), o2 = old_at(j, j.o_hi);
  if (TrcHandle* n = trc_find_at(i32(o1.x), i32(o1.y), reach, j.layer, lo_mask)) {
    int64_t m;
    if (diag_meet(j, n, &m) && j.lo <= m && m <= t && clear_line(o1, at(j, m), n->layer, n->rec->net, n->rec->code)) {
      j.lo = m;
      j.flags |= DRAG_END1_DIAG;
    }
    trc_handle_free(n);
  }
  if (TrcHandle* n = trc_find_at(i32(o2.x), i32(o2.y), reach, j.layer, hi_mask)) {
    int64_t m;
    if (diag_meet(j, n, &m) && t <= m && m <= j.hi && clear_line(o2, at(j, m), n->layer, n->rec->net, n->rec->code)) {
      j.hi = m;
      j.flags |= DRAG_END2_DIAG;
    }
    trc_handle_free(n);
  }
}

// End adjustment of a diagonal section held by orthogonal neighbours at
// both old ends: an end is put back to its shifted old end where its
// neighbour runs along the moved end. The ends here are the element's own
// (ordered by x), which for a '\' moved along x is the high end first.
void adjust_diagonal(Job& j, bool* kept_lo, bool* kept_hi) {
  const bool up = j.kind == TRC_DIAG_UP;
  const bool plain = (j.g > 0 && (j.dir == 1 || up)) || (j.g < 0 && j.dir == 2 && !up);
  const uint8_t axis = static_cast<uint8_t>(j.dir), other = j.dir == 1 ? TRC_VERT : TRC_HORZ;
  const uint8_t m1 = plain ? axis : other, m2 = plain ? other : axis;
  const bool first_lo = j.dir == 2 || up;
  const int64_t o1a = first_lo ? j.o_lo : j.o_hi, o2a = first_lo ? j.o_hi : j.o_lo;
  const Pt o1 = old_at(j, o1a), o2 = old_at(j, o2a);
  TrcHandle* n1 = find_other(o1, 1, j.layer, m1, j.e->rec);
  TrcHandle* n2 = find_other(o2, 1, j.layer, m2, j.e->rec);
  const bool both = n1 && n2;
  if (n1) trc_handle_free(n1);
  if (n2) trc_handle_free(n2);
  if (!both) return;
  int64_t& e1 = first_lo ? j.lo : j.hi;
  int64_t& e2 = first_lo ? j.hi : j.lo;
  bool* k1 = first_lo ? kept_lo : kept_hi;
  bool* k2 = first_lo ? kept_hi : kept_lo;
  const Pt p1 = at(j, e1), p2 = at(j, e2);
  const int64_t g = j.g;
  bool set1, set2;
  if (j.dir == 2) {
    set1 = (g > 0 && !up && o1.x + g >= p1.x) || (g < 0 && up && o1.x - g >= p1.x);
    set2 = (g > 0 && up && p2.x >= o2.x - g) || (g < 0 && !up && p2.x >= o2.x + g);
  } else {
    set1 = g < 0 && ((!up && p1.y >= o1.y + g) || (up && o1.y - g >= p1.y));
    set2 = g > 0 && ((!up && o2.y + g >= p2.y) || (up && p2.y >= o2.y - g));
  }
  // Only over a clear stretch of the moved line: what trimmed the end may
  // be copper of another net.
  if (set1 && clear_along(j, e1, o1a)) e1 = o1a, *k1 = true;
  if (set2 && clear_along(j, e2, o2a)) e2 = o2a, *k2 = true;
}

// Grid search A: with a pushed obstacle out of the way, the moved section
// needs a clear connector back over the offset on both sides of the target
// within the window.
bool search_a(Job& j) {
  const int64_t t = along(j.dir, j.target);
  bool upper = false, lower = false;
  for (int64_t a = to_grid(t, j.grid, -1); a <= j.w_hi; a += j.grid)
    if (connector_clear(j, a)) {
      j.hi = a, upper = true;
      break;
    }
  if (!upper) return false;
  for (int64_t a = to_grid(t, j.grid, 1); a >= j.w_lo; a -= j.grid)
    if (connector_clear(j, a)) {
      j.lo = a, lower = true;
      break;
    }
  return lower;
}

// A temporary element of E's old line over the given extent.
TrcHandle* old_elem(const Job& j, int64_t lo, int64_t hi) {
  const Pt a = old_at(j, lo), b = old_at(j, hi);
  return trc_elem_new(i32(a.x), i32(a.y), i32(b.x), i32(b.y), j.layer, j.net, j.code, j.e->rec->flags);
}

// The contact of a horizontal or vertical E with a diagonal V slides along
// V to the moved line: clear as a piece of V where it runs on beyond V, as
// a connector of E where V already holds it.
bool slide_clear(const Job& j, const TrcHandle* v, Pt c) {
  int64_t m;
  if (!diag_meet(j, v, &m)) return false;
  const Pt p = at(j, m);
  int32_t x1, y1, x2, y2;
  trc_get_ends(v, &x1, &y1, &x2, &y2);
  if (x1 <= p.x && p.x <= x2) return clear_line(c, p, j.layer, j.net, j.code);
  return clear_line(c, p, v->layer, v->rec->net, v->rec->code);
}

// The main step on E with its contact lists.
bool main_step(Job& j, ConnNode* traces, ConnNode* pads) {
  // Limits from joined traces.
  TrcHandle* probe = old_elem(j, j.lo, j.hi);
  for (ConnNode* n = traces; n; n = n->next) {
    const TrcHandle* v = n->trc;
    if (!v || kind_of(v) == TRC_AREA) continue;
    if (obj_clearance_test(probe, v) != CLR_CONNECTED) continue;
    const Pt c{n->x, n->y};
    const Pt moved = shifted(c, j.dir, j.g);
    if (clear_line(c, moved, v->layer, v->rec->net, v->rec->code)) continue;
    if (slide_clear(j, v, c)) continue;
    keep_from(j, along(j.dir, c), (trc_elem_width(v) + j.width + 1) / 2 + 1);
  }
  trc_elem_free(probe);
  if (!covered(j)) return false;
  snap(j);
  if (!validate(j)) return false;
  // Limits from joined pins and vias (E out of the index meanwhile).
  TrcHandle* own = trc_handle_copy(trc_handle_alloc(), j.e);
  const bool out = trc_unlink(own) != 0;
  for (ConnNode* n = pads; n; n = n->next) {
    PadHandle* p = n->pad;
    if (!p) continue;
    // A shifted via limits and moves by its centre, not its stored place.
    int32_t cx, cy;
    pad_centre(p, &cx, &cy);
    const Pt centre{cx, cy};
    if (!p->rec->comp) {
      const Pt to = shifted(centre, j.dir, j.g);
      if (via_move_possible(p, i32(to.x), i32(to.y))) continue;
    }
    keep_from(j, along(j.dir, centre), -1);
  }
  if (out) {
    trc_relink(own);
    own->kind = static_cast<uint8_t>(own->kind & ~TRC_UNLINKED);
  }
  trc_handle_free(own);
  if (!covered(j)) return false;
  snap(j);
  if (!validate(j)) return false;
  // End adjustment.
  j.flags = 0;
  bool kept_lo = false, kept_hi = false;  // an end the rules placed
  if (!is_diag(j.kind)) {
    if (j.g != 0) adjust_orthogonal(j);
  } else {
    adjust_diagonal(j, &kept_lo, &kept_hi);
  }
  if (!(j.flags & DRAG_END1_DIAG) && !kept_lo && j.lo != j.o_lo) j.flags |= DRAG_END1_LEG;
  if (!(j.flags & DRAG_END2_DIAG) && !kept_hi && j.hi != j.o_hi) j.flags |= DRAG_END2_LEG;
  if ((j.flags & (DRAG_END1_LEG | DRAG_END2_LEG)) && !search_b(j)) return false;
  return validate(j, false);
}

// Elements taken out of the index for the moment.
struct Lifted {
  std::vector<TrcHandle*> handles;
};

int lift_visit(TrcHandle* h) {
  if (h->rec == g_drag.skip || kind_of(h) == TRC_AREA) return 0;
  for (TrcHandle* o : g_drag.lift_into->handles)
    if (o->rec == h->rec) return 0;
  g_drag.lift_into->handles.push_back(trc_handle_copy(trc_handle_alloc(), h));
  return 0;
}

int obstacle_visit(TrcHandle* h) {
  if (h->rec == g_drag.skip || g_drag.found) return 0;
  g_drag.found = trc_handle_copy(trc_handle_alloc(), h);
  return 1;
}

void lift(Lifted* l, const TrcHandle* obstacle, TrcRec* skip) {
  l->handles.push_back(trc_handle_copy(trc_handle_alloc(), obstacle));
  int32_t x1, y1, x2, y2;
  trc_get_ends(obstacle, &x1, &y1, &x2, &y2);
  const int32_t reach = (trc_elem_width(obstacle) + 1) / 2;
  const DragState saved = g_drag;
  g_drag.lift_into = l;
  g_drag.skip = skip;
  trc_sweep(x1, y1, x1, y1, SWEEP_SEGMENT, reach, obstacle->layer, TRC_TRACES, lift_visit);
  trc_sweep(x2, y2, x2, y2, SWEEP_SEGMENT, reach, obstacle->layer, TRC_TRACES, lift_visit);
  g_drag.lift_into = saved.lift_into;
  g_drag.skip = saved.skip;
  for (TrcHandle* h : l->handles) trc_unlink(h);
}

void drop(Lifted* l) {
  for (TrcHandle* h : l->handles) {
    if (h->kind & TRC_UNLINKED) trc_relink(h);
    trc_handle_free(h);
  }
  l->handles.clear();
}

Job job_for(TrcHandle* e, int32_t tx, int32_t ty, int32_t c, int32_t d, int32_t offset, int32_t dir) {
  Job j{};
  j.e = e;
  j.kind = kind_of(e);
  j.layer = e->layer;
  j.net = e->rec->net;
  j.code = e->rec->code;
  j.width = trc_elem_width(e);
  j.dir = dir;
  j.g = offset;
  j.grid = grid_get() > 0 ? grid_get() : 1;
  j.target = {tx, ty};
  int32_t x1, y1, x2, y2;
  trc_get_ends(e, &x1, &y1, &x2, &y2);
  const Pt o1{x1, y1}, o2{x2, y2};
  j.key_new = key_of(j.kind, shifted(o1, dir, offset));
  j.o_lo = min64(along(dir, o1), along(dir, o2));
  j.o_hi = max64(along(dir, o1), along(dir, o2));
  const int64_t t = along(dir, j.target);
  j.w_lo = max64(j.o_lo, t - c);
  j.w_hi = min64(j.o_hi, t + d);
  return j;
}

// The new ends as the element's first and second end (ordered by x, then y).
void new_ends(const Job& j, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
  Pt a = at(j, j.lo), b = at(j, j.hi);
  if (a.x > b.x || (a.x == b.x && a.y > b.y)) {
    const Pt t = a;
    a = b, b = t;
  }
  *x1 = i32(a.x), *y1 = i32(a.y), *x2 = i32(b.x), *y2 = i32(b.y);
}

// Leg flags of the low/high end as the first/second end of the element.
int32_t end_flags(const Job& j) {
  const Pt a = at(j, j.lo), b = at(j, j.hi);
  const bool lo_first = a.x < b.x || (a.x == b.x && a.y <= b.y);
  if (lo_first) return j.flags;
  int32_t f = 0;
  if (j.flags & DRAG_END1_LEG) f |= DRAG_END2_LEG;
  if (j.flags & DRAG_END2_LEG) f |= DRAG_END1_LEG;
  if (j.flags & DRAG_END1_DIAG) f |= DRAG_END2_DIAG;
  if (j.flags & DRAG_END2_DIAG) f |= DRAG_END1_DIAG;
  return f;
}

int64_t round_up(int64_t v, int64_t grid) { return grid > 0 ? (v + grid - 1) / grid * grid : v; }

}  // namespace

int32_t trc_drag_section(TrcHandle* e, int32_t tx, int32_t ty, int32_t c, int32_t d, int32_t offset, int32_t dir,
                         int32_t flags) {
  const uint8_t k = kind_of(e);
  if (trc_straight_index(k) < 0) return 0;
  if ((k == TRC_HORZ && dir == 1) || (k == TRC_VERT && dir == 2) || (dir != 1 && dir != 2) || offset == 0) return 0;
  Job j = job_for(e, tx, ty, c, d, offset, dir);
  bool ok = step3(j);
  Lifted lifted;
  TrcHandle* obstacle = nullptr;
  if (!ok) {
    const TraceSizeTable* t = tec_trace_table();
    const int32_t radius = t ? t->max_width + t->max_clearance : 0;
    // The obstacle: an element of E's kind near the target, not E itself.
    const DragState saved = g_drag;
    g_drag.skip = e->rec;
    g_drag.found = nullptr;
    trc_sweep(tx, ty, tx, ty, SWEEP_SEGMENT, radius, e->layer, k, obstacle_visit);
    obstacle = g_drag.found;
    g_drag.skip = saved.skip;
    g_drag.found = saved.found;
    if (!obstacle) return 0;
    lift(&lifted, obstacle, e->rec);
    j = job_for(e, tx, ty, c, d, offset, dir);
    if (!step3(j)) {
      drop(&lifted);
      trc_handle_free(obstacle);
      return 0;
    }
    ok = true;
  }
  ConnNode* traces = conn_traces_at_trace(e);
  ConnNode* pads = conn_pads_at_trace(e);
  ok = main_step(j, traces, pads);
  if (obstacle) {
    const int32_t o_width = trc_elem_width(obstacle), o_clear = trc_elem_clearance(obstacle);
    int32_t ox1, oy1, ox2, oy2;
    trc_get_ends(obstacle, &ox1, &oy1, &ox2, &oy2);
    if (ok) ok = search_a(j);
    drop(&lifted);
    if (ok) {
      const int64_t cl = o_clear > trc_elem_clearance(e) ? o_clear : trc_elem_clearance(e);
      int64_t u = round_up(cl + (o_width + j.width + 1) / 2, j.grid);
      const int64_t t = along(dir, j.target);
      const int64_t c2 = max64(c + u, t - j.lo), d2 = max64(d + u, j.hi - t);
      if (offset < 0) u = -u;
      const Pt moved = shifted(j.target, dir, u);
      // The obstacle is found again at its place (the lift may have re-linked
      // it under a new handle).
      TrcHandle* o = trc_find_on_segment(ox1, oy1, ox2, oy2, 0, e->layer, k);
      ok = o && trc_drag_section(o, i32(moved.x), i32(moved.y), i32(c2), i32(d2), i32(u), dir,
                                 (flags & DRAG_CHECK_ONLY) | DRAG_DRIVER) != 0;
      if (o) trc_handle_free(o);
      if (ok) {
        j = job_for(e, tx, ty, c, d, offset, dir);
        ok = step3(j) && main_step(j, traces, pads);
      }
    }
    trc_handle_free(obstacle);
  }
  if (ok && !(flags & DRAG_CHECK_ONLY)) {
    int32_t x1, y1, x2, y2;
    new_ends(j, &x1, &y1, &x2, &y2);
    const int32_t f = (flags & (DRAG_DRIVER | DRAG_NO_SLIDE)) | end_flags(j);
    if (!(is_diag(k) && !(flags & DRAG_NO_SLIDE) &&
          trc_drag_diagonal(e, tx, ty, x1, y1, x2, y2, traces, pads, dir, offset, f)))
      trc_drag_reconnect(e, tx, ty, x1, y1, x2, y2, traces, pads, dir, offset, f);
  }
  conn_list_free(traces);
  conn_pad_list_free(pads);
  return ok ? 1 : 0;
}

namespace {

// The element of the kind at the point within the distance whose extent on
// the given axis (0 x, 1 y) holds v.
TrcHandle* find_holding(int32_t x, int32_t y, int32_t dist, int32_t layer, uint8_t kind, int axis, int32_t v) {
  TrcHandle* h = trc_find_at(x, y, dist, layer, kind);
  if (!h) return nullptr;
  int32_t x1, y1, x2, y2;
  trc_get_ends(h, &x1, &y1, &x2, &y2);
  const int32_t lo = axis == 0 ? x1 : (y1 < y2 ? y1 : y2), hi = axis == 0 ? x2 : (y1 < y2 ? y2 : y1);
  if (v < lo || v > hi) {
    trc_handle_free(h);
    return nullptr;
  }
  return h;
}

// x of the diagonal line through the element at y, and y at x.
int64_t diag_x_at(const TrcHandle* h, int64_t y) { return kind_of(h) == TRC_DIAG_UP ? h->key + y : h->key - y; }
int64_t diag_y_at(const TrcHandle* h, int64_t x) { return kind_of(h) == TRC_DIAG_UP ? x - h->key : h->key - x; }

}  // namespace

int32_t trc_drag_point(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t layer) {
  // The outermost drag clears the marks; one started inside a via move
  // (which holds the same running flag) is outermost too.
  const bool outer = g_drag.depth == 0;
  const int32_t was_running = drag_in_progress();
  drag_set_in_progress(1);
  ++g_drag.depth;
  const int32_t grid = grid_get();
  const int32_t reach = (grid + 1) / 2;
  const int64_t dx = abs64(int64_t{x2} - x1), dy = abs64(int64_t{y2} - y1);
  TrcHandle* vert = dx != 0 ? find_holding(x1, y1, reach, layer, TRC_VERT, 1, y2) : nullptr;
  TrcHandle* horz = dy != 0 ? find_holding(x1, y1, reach, layer, TRC_HORZ, 0, x2) : nullptr;
  TrcHandle* chosen = nullptr;
  int32_t offset = 0, dir = 0;
  if (horz && (dy >= dx || !vert)) {
    chosen = horz, dir = 2, offset = i32(int64_t{y2} - horz->key);
  } else if (vert) {
    chosen = vert, dir = 1, offset = i32(int64_t{x2} - vert->key);
  } else {
    TrcHandle* up = nullptr;
    TrcHandle* down = nullptr;
    auto keep = [&](TrcHandle* h) -> TrcHandle* {
      if (!h) return nullptr;
      int32_t ex1, ey1, ex2, ey2;
      trc_get_ends(h, &ex1, &ey1, &ex2, &ey2);
      const bool in_x = x2 >= ex1 && x2 <= ex2;
      const bool in_y = y2 >= (ey1 < ey2 ? ey1 : ey2) && y2 <= (ey1 < ey2 ? ey2 : ey1);
      if (in_x || in_y) return h;
      trc_handle_free(h);
      return nullptr;
    };
    const int64_t up_change = abs64((int64_t{x1} - y1) - (int64_t{x2} - y2));
    const int64_t down_change = abs64((int64_t{x1} + y1) - (int64_t{x2} + y2));
    if (up_change != 0) up = keep(trc_find_at(x1, y1, reach, layer, TRC_DIAG_UP));
    if (down_change != 0) down = keep(trc_find_at(x1, y1, reach, layer, TRC_DIAG_DOWN));
    if (up && down) {
      if (down_change >= up_change) {
        chosen = down;
        trc_handle_free(up);
      } else {
        chosen = up;
        trc_handle_free(down);
      }
    } else {
      chosen = up ? up : down;
    }
    if (chosen) {
      int32_t ex1, ey1, ex2, ey2;
      trc_get_ends(chosen, &ex1, &ey1, &ex2, &ey2);
      const bool y_out = y2 < (ey1 < ey2 ? ey1 : ey2) || y2 > (ey1 < ey2 ? ey2 : ey1);
      if (dy >= dx || y_out) dir = 2, offset = i32(y2 - diag_y_at(chosen, x2));
      else dir = 1, offset = i32(x2 - diag_x_at(chosen, y2));
    }
  }
  int32_t result = 0;
  if (chosen && offset != 0) result = trc_drag_section(chosen, x2, y2, 0, 0, offset, dir, DRAG_DRIVER);
  if (vert) trc_handle_free(vert);
  if (horz) trc_handle_free(horz);
  if (chosen && chosen != vert && chosen != horz) trc_handle_free(chosen);
  --g_drag.depth;
  if (outer) trc_drag_marks_clear();
  drag_set_in_progress(was_running);
  return result;
}

int32_t trc_drag_check(TrcHandle* e, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const uint8_t k = kind_of(e);
  int32_t ex1, ey1, ex2, ey2;
  trc_get_ends(e, &ex1, &ey1, &ex2, &ey2);
  const bool in_x = x2 >= ex1 && x2 <= ex2;
  const bool in_y = y2 >= (ey1 < ey2 ? ey1 : ey2) && y2 <= (ey1 < ey2 ? ey2 : ey1);
  int32_t offset = 0, dir = 0;
  if (k == TRC_HORZ) {
    if (!in_x) return 0;
    dir = 2, offset = i32(int64_t{y2} - e->key);
  } else if (k == TRC_VERT) {
    if (!in_y) return 0;
    dir = 1, offset = i32(int64_t{x2} - e->key);
  } else if (is_diag(k)) {
    if (!in_x && !in_y) return 0;
    // As the drag itself chooses, so that the check answers for that drag.
    const int64_t dx = abs64(int64_t{x2} - x1), dy = abs64(int64_t{y2} - y1);
    if (dy >= dx || !in_y) dir = 2, offset = i32(y2 - diag_y_at(e, x2));
    else dir = 1, offset = i32(x2 - diag_x_at(e, y2));
  } else {
    return 0;
  }
  return trc_drag_section(e, x2, y2, 0, 0, offset, dir, DRAG_DRIVER | DRAG_CHECK_ONLY);
}
