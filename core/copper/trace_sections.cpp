// Adding, cutting and trimming trace sections.
#include "core/copper/trace_sections.h"

#include <algorithm>

#include "core/copper/clearance.h"
#include "core/copper/connectivity.h"
#include "core/copper/net_highlight.h"
#include "core/copper/pad_geometry.h"
#include "core/copper/pad_store.h"
#include "core/copper/spatial_search.h"
#include "core/copper/trace_draw.h"
#include "core/copper/trace_store.h"
#include "core/services.h"
#include "libs/graph/angles.h"
#include "libs/graph/geo_objects.h"

namespace {

// Parameters for the sweep visitors, which receive only a handle. The first three fields serve
// absorb_visit, the other three stub_visit.
struct SectionState {
  uint32_t net;              // absorb filter: net
  uint8_t code;              // absorb filter: trace code
  int64_t lo, hi;            // absorb window in span units
  const TrcHandle* removed;  // stub removal: the section cut away
  int64_t stub_len;          // stub removal: shorter elements are stubs
  int draw;                  // stub removal: erase what goes
};
// Each user saves it before its sweep and puts it back after, so an outer user finds its values
// unchanged.
SectionState g_sec;

// A full turn in angle units, 64 to the degree.
constexpr int32_t kTurn = 23040;

// The top bit of the stored kind is a state mark, not part of the kind, so comparisons go through
// this mask.
uint8_t kind_of(const TrcHandle* h) { return h->kind & 0x7F; }
bool is_diag(uint8_t k) { return k == TRC_DIAG_UP || k == TRC_DIAG_DOWN; }

int64_t abs64(int64_t a) { return a < 0 ? -a : a; }
// Rounds down for negative values too: -3 gives -2, where plain division gives -1. Without it
// diagonals would round differently on either side of the origin.
int64_t floor_half(int64_t v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

// Span coordinate of a point for a straight kind (x for the others).
int64_t span_of(uint8_t k, int32_t x, int32_t y) {
  // On a diagonal the span grows by two for each unit of x, so lengths in span units are doubled
  // there: (10, 10) to (40, 40) runs from 20 to 80. Limits compared with diagonal spans have to
  // allow for this.
  switch (k) {
    case TRC_VERT: return y;
    case TRC_DIAG_UP: return int64_t{x} + y;
    case TRC_DIAG_DOWN: return int64_t{x} - y;
    default: return x;
  }
}

// Names the line an element lies on. Two straight elements of one kind are collinear exactly when
// their keys are equal.
int64_t key_of(uint8_t k, int32_t x, int32_t y) {
  switch (k) {
    case TRC_HORZ: return y;
    case TRC_VERT: return x;
    case TRC_DIAG_UP: return int64_t{x} - y;
    default: return int64_t{x} + y;
  }
}

// The point of the line (kind, key) at span s; diagonals round down to a
// point that lies exactly on the line.
void line_pt(uint8_t k, int64_t key, int64_t s, int32_t* x, int32_t* y) {
  // Inverse of span_of. For a rising diagonal with key 30, span 171 gives x = 100 and y = 70,
  // whose own span is 170: an odd sum has no whole point on the line, so it loses one unit.
  switch (k) {
    case TRC_HORZ: *x = static_cast<int32_t>(s), *y = static_cast<int32_t>(key); break;
    case TRC_VERT: *x = static_cast<int32_t>(key), *y = static_cast<int32_t>(s); break;
    case TRC_DIAG_UP: {
      int64_t px = floor_half(s + key);
      *x = static_cast<int32_t>(px), *y = static_cast<int32_t>(px - key);
      break;
    }
    default: {
      int64_t px = floor_half(key + s);
      *x = static_cast<int32_t>(px), *y = static_cast<int32_t>(key - px);
      break;
    }
  }
}

int64_t elem_start(const TrcHandle* h) { return h->start; }
// Valid for straight and any-angle elements only; an arc's record has another type and is read
// through arc_of.
int64_t elem_end(const TrcHandle* h) { return static_cast<const TrcLineRec*>(h->rec)->end; }
const GeoArc* arc_of(const TrcHandle* h) { return static_cast<const TrcArcRec*>(h->rec)->arc; }

void show(TrcHandle* h, int draw) {
  if (draw) trc_draw(h, 0);
}
void hide(TrcHandle* h, int draw) {
  if (draw) trc_erase(h, 0);
}

// ---- adding ----

// Half the mouse grid (1 below 2); diagonals in span units less one; at
// most the section's length.
int64_t snap_distance(uint8_t k, int64_t len) {
  // A grid of 50 gives 25 along an axis. On a diagonal 25 * 1.4142 rounds to 35, less one is 34
  // span units. The cap keeps the distance from exceeding a very short section.
  const int32_t grid = grid_get();
  int64_t t = grid < 2 ? 1 : grid / 2;
  if (is_diag(k)) {
    t = (t * 14142 + 5000) / 10000 - 1;
    if (t < 1) t = 1;
  }
  return t > len ? len : t;
}

// Takes out elements that the new section covers completely. Returns -1 for an element it unlinked
// and 0 for one that stays.
int absorb_visit(TrcHandle* h) {
  const TrcRec* r = h->rec;
  // Only the low six bits of the code are compared; the two upper bits do not make a different
  // trace code here.
  if (r->net != g_sec.net || (r->code & 63) != (g_sec.code & 63)) return 0;
  if (trc_straight_index(kind_of(h)) < 0) return 0;
  // The window stops short of both section ends, so an element that reaches out past an end is
  // left for join_end to extend the section with.
  if (elem_start(h) < g_sec.lo || elem_end(h) > g_sec.hi) return 0;
  if (!trc_unlink(h)) return 0;
  hide(h, 1);
  return -1;
}

// Joins end P of the new section (side 0 first, 1 second; Q the other end)
// to element e found there: a collinear e is taken in and P moves to its far
// end; a parallel one only gets a link with the gap-link flag.
void join_end(TrcHandle* e, int side, int32_t* px, int32_t* py, int32_t qx, int32_t qy, uint8_t* flags,
              int32_t layer, uint32_t net, uint8_t code, int draw, int gap_link) {
  // f is e's end on the same side as P, the one P may move out to, and n is e's other end. px, py
  // and flags are changed in place, so the second end's join builds on the flags of the first.
  const uint8_t k = kind_of(e);
  int32_t ex1, ey1, ex2, ey2;
  trc_get_ends(e, &ex1, &ey1, &ex2, &ey2);
  const int32_t fx = side == 0 ? ex1 : ex2, fy = side == 0 ? ey1 : ey2;
  const int32_t nx = side == 0 ? ex2 : ex1, ny = side == 0 ? ey2 : ey1;
  bool collinear;
  if (k == TRC_VECTOR) {
    // same direction as the section from P towards Q
    const int64_t ax = int64_t{nx} - fx, ay = int64_t{ny} - fy;
    const int64_t bx = int64_t{qx} - *px, by = int64_t{qy} - *py;
    // A zero cross product means parallel and a positive dot product the same direction. Shared
    // contact with the section is not tested here, as the caller has already found e at P.
    collinear = ax * by == ay * bx && ax * bx + ay * by > 0;
  } else {
    collinear = e->key == key_of(k, *px, *py);
  }
  if (!collinear) {
    if (!gap_link || k == TRC_VECTOR) return;
    // The link runs from P to its foot on e's line, at right angles to e. For a rising e with key
    // 10 and P at (100, 94) the sum 194 stays fixed, which gives (102, 92), and 102 - 92 is 10.
    int32_t lx = *px, ly = *py;
    if (k == TRC_HORZ) {
      ly = e->key;
    } else if (k == TRC_VERT) {
      lx = e->key;
    } else if (k == TRC_DIAG_UP) {
      const int64_t s = int64_t{*px} + *py;
      lx = static_cast<int32_t>(floor_half(s + e->key));
      ly = static_cast<int32_t>(s - lx);
    } else {
      const int64_t d = int64_t{*px} - *py;
      lx = static_cast<int32_t>(floor_half(int64_t{e->key} + d));
      ly = static_cast<int32_t>(e->key - int64_t{lx});
    }
    TrcHandle* link = trc_insert(lx, ly, *px, *py, layer, net, code, *flags);
    if (link) show(link, draw);
    return;
  }
  // When one element lies at both section ends, the first join has already unlinked it and the
  // second must not try again.
  if (!(e->kind & TRC_UNLINKED)) {
    if (!trc_unlink(e)) return;
    hide(e, draw);
  }
  const uint8_t ef = e->rec->flags;
  // The variable flag survives only if e has it as well, while the other flag bits are collected
  // from both.
  if (*flags & TRC_FLAG_VARIABLE) *flags = static_cast<uint8_t>((*flags & 0x7F) | (ef & TRC_FLAG_VARIABLE));
  *flags = static_cast<uint8_t>(*flags | (ef & 0x7F));
  const bool lo = side == 0;
  // P only moves outwards, so an element shorter than the section does not shrink it. A section
  // from 100 to 200 joined at its first end with an element from 60 to 110 starts at 60.
  switch (k) {
    case TRC_HORZ: *px = lo ? (fx < *px ? fx : *px) : (fx > *px ? fx : *px); break;
    case TRC_VERT: *py = lo ? (fy < *py ? fy : *py) : (fy > *py ? fy : *py); break;
    case TRC_DIAG_UP:
      *px = lo ? (fx < *px ? fx : *px) : (fx > *px ? fx : *px);
      *py = lo ? (fy < *py ? fy : *py) : (fy > *py ? fy : *py);
      break;
    // Along a falling diagonal y drops as x rises, so the y comparisons are the reverse of the
    // rising case.
    case TRC_DIAG_DOWN:
      *px = lo ? (fx < *px ? fx : *px) : (fx > *px ? fx : *px);
      *py = lo ? (fy > *py ? fy : *py) : (fy < *py ? fy : *py);
      break;
    default: *px = fx, *py = fy; break;
  }
}

// Both ends are joined before the insert, because each join may move its end and change the flags.
// The result is 1 only when the section was inserted and drawing is on; without drawing it is 0
// even on success.
int join_section(TrcHandle* ea, TrcHandle* eb, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t layer,
                 uint32_t net, uint8_t code, uint8_t flags, int draw, int gap_link) {
  int32_t ax = x1, ay = y1, bx = x2, by = y2;
  if (ea) join_end(ea, 0, &ax, &ay, x2, y2, &flags, layer, net, code, draw, gap_link);
  if (eb) join_end(eb, 1, &bx, &by, x1, y1, &flags, layer, net, code, draw, gap_link);
  TrcHandle* made = trc_insert(ax, ay, bx, by, layer, net, code, flags);
  if (!made) {
    // The place is taken: the elements taken in go back as they were.
    TrcHandle* taken[2] = {ea, eb};
    for (TrcHandle* e : taken) {
      if (e && (e->kind & TRC_UNLINKED) && trc_relink(e)) show(e, draw);
    }
    return 0;
  }
  if (!draw) return 0;
  show(made, draw);
  return 1;
}

// ---- cutting ----

// A short piece stays only while something touches it.
bool piece_touched(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t layer, uint32_t net, uint8_t code,
                   uint8_t flags) {
  // Uses a temporary element, since the contact searches want a handle and the piece is not on the
  // board yet. The traces are searched only when no pad is found, because one contact is enough.
  TrcHandle* t = trc_elem_new(x1, y1, x2, y2, layer, net, code, flags);
  ConnNode* pads = conn_pads_at_trace(t);
  ConnNode* traces = pads ? nullptr : conn_traces_at_trace(t);
  const bool touched = pads || traces;
  conn_pad_list_free(pads);
  conn_list_free(traces);
  trc_elem_free(t);
  return touched;
}

void keep_piece(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t layer, uint32_t net, uint8_t code,
                uint8_t flags, int draw) {
  // The cut reached this end of the element, so nothing is left over on this side.
  if (x1 == x2 && y1 == y2) return;
  const int64_t grid = grid_get();
  const uint8_t k = trc_kind_of(x1, y1, x2, y2);
  const int64_t dx = abs64(int64_t{x2} - x1), dy = abs64(int64_t{y2} - y1);
  bool long_enough;
  switch (k) {
    case TRC_HORZ: long_enough = dx >= grid; break;
    case TRC_VERT: long_enough = dy >= grid; break;
    case TRC_DIAG_UP:
    // A diagonal needs about three quarters of the grid in x, roughly one grid of true length. On
    // a grid of 50 the right side is 75, so 38 units in x pass and 37 do not.
    case TRC_DIAG_DOWN: long_enough = 2 * dx >= (3 * grid + 1) / 2; break;
    default: long_enough = dx >= grid || dy >= grid; break;
  }
  // The length test comes first, so the contact searches run only for short pieces. The cut
  // element is unlinked by then and should not count as its own neighbour.
  if (!long_enough && !piece_touched(x1, y1, x2, y2, layer, net, code, flags)) return;
  TrcHandle* made = trc_insert(x1, y1, x2, y2, layer, net, code, flags);
  if (made) show(made, draw);
}

int stub_visit(TrcHandle* h) {
  // The limit is twice stub_len, compared in the span units of the element's own kind.
  if (elem_end(h) - elem_start(h) >= 2 * g_sec.stub_len) return 0;
  // Only an element that touched the section cut away can have become a stub through the cut.
  if (obj_clearance_test(h, g_sec.removed) != CLR_CONNECTED) return 0;
  ConnNode* pads = conn_pads_at_trace(h);
  const bool held = pads != nullptr;
  conn_pad_list_free(pads);
  // An element that ends at a pad still serves a purpose and stays, however short.
  if (held || !trc_unlink(h)) return 0;
  hide(h, g_sec.draw);
  return -1;
}

}  // namespace

void trc_remove_stubs(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t layer, uint32_t net, uint8_t code,
                      uint8_t perp, int draw) {
  const int32_t grid = grid_get();
  // For diagonal stubs the value is half as large again, as their lengths are measured in doubled
  // units. On a grid of 50, stubs are shorter than 2 * 25 = 50 along an axis, or 2 * 38 = 76 span
  // units, which is 38 in x.
  const int32_t m = (perp == TRC_HORZ || perp == TRC_VERT) ? grid / 2 : ((grid / 2) * 3 + 1) / 2;
  if (m <= 0) return;
  const uint8_t k = trc_kind_of(x1, y1, x2, y2);
  // The sweep leaves out a strip at each end of the section, where the elements may belong to what
  // remains beside the cut. On a grid of 50 a section from 0 to 200 is swept from 25 to 175.
  int32_t sx = 0, sy = 0;  // shortening step at the first end
  switch (k) {
    case TRC_HORZ: sx = m; break;
    case TRC_VERT: sy = m; break;
    case TRC_DIAG_UP: sx = sy = m / 2; break;
    default: sx = m / 2, sy = -(m / 2); break;
  }
  const int64_t ax = int64_t{x1} + sx, ay = int64_t{y1} + sy, bx = int64_t{x2} - sx, by = int64_t{y2} - sy;
  // The strips overlap, so the section is too short to have a middle. A section of 40 on a grid of
  // 50 would run from 25 to 15.
  if (span_of(k, static_cast<int32_t>(ax), static_cast<int32_t>(ay)) >
      span_of(k, static_cast<int32_t>(bx), static_cast<int32_t>(by)))
    return;
  // Stands in for the copper already taken off the board, so that stub_visit can still test what
  // touched it.
  TrcHandle* removed = trc_elem_new(x1, y1, x2, y2, layer, net, code, TRC_FLAG_VARIABLE);
  SectionState saved = g_sec;
  g_sec.removed = removed;
  g_sec.stub_len = m;
  g_sec.draw = draw;
  trc_sweep(static_cast<int32_t>(ax), static_cast<int32_t>(ay), static_cast<int32_t>(bx), static_cast<int32_t>(by),
            SWEEP_SEGMENT, m, layer, perp, stub_visit);
  g_sec = saved;
  trc_elem_free(removed);
}

namespace {

// 0 for any-angle elements and arcs; trc_cut_section takes that as a sign to skip the stub
// removal.
uint8_t perpendicular(uint8_t k) {
  switch (k) {
    case TRC_HORZ: return TRC_VERT;
    case TRC_VERT: return TRC_HORZ;
    case TRC_DIAG_UP: return TRC_DIAG_DOWN;
    case TRC_DIAG_DOWN: return TRC_DIAG_UP;
    default: return 0;
  }
}

// ---- arcs ----

bool angle_in(const GeoArc* a, int32_t ang) { return ang >= a->start && ang <= a->end; }

// Angle of a point seen from the arc's centre, in the arc's range when a
// turn back brings it there.
int32_t arc_angle_of(const GeoArc* a, int32_t x, int32_t y, int32_t fallback) {
  int64_t d = 0;
  int32_t ang = 0;
  geo_dist_angle(a->cx, a->cy, x, y, &d, &ang);
  // An arc across angle zero can start below it. With a range of -960 to 960 a point at 22400 is
  // outside, but a turn less is -640 and inside.
  if (angle_in(a, ang)) return ang;
  if (angle_in(a, ang - kTurn)) return ang - kTurn;
  return fallback;
}

// ---- trimming ----

// Position of a contact along the element (span units, arcs: angle) and
// the point on the element it stands for.
int64_t contact_pos(const TrcHandle* e, int32_t x, int32_t y, int32_t* px, int32_t* py) {
  // The position is comparable with TrimSection bounds of the same element. On a horizontal trace
  // at y = 0 a pad centre at (100, 7) has position 100 and stands for (100, 0), so a contact
  // beside the line still counts on it.
  const uint8_t k = kind_of(e);
  if (k == TRC_ARC) {
    const GeoArc* a = arc_of(e);
    *px = x, *py = y;
    // A contact outside the arc's range counts as its start angle.
    return arc_angle_of(a, x, y, a->start);
  }
  if (k == TRC_VECTOR) {
    *px = x, *py = y;
    return x;
  }
  const int64_t s = span_of(k, x, y);
  line_pt(k, e->key, s, px, py);
  return s;
}

struct TrimSection {
  int64_t lo, hi;  // the part to cut, span units (arcs: angles)
  bool empty;      // nothing to cut
};

// Pulls the far side of the cut back to the contact nearest the trimmed end. For an element from 0
// to 200 with contacts at 60 and 150, side 1 cuts 0 to 60 and side 2 cuts 150 to 200. A contact at
// the trimmed end itself leaves nothing to cut; no contact at all leaves the whole section to be
// cut.
void trim_apply(TrimSection* s, int side, int64_t c) {
  if (s->empty) return;
  if (side == 1) {
    if (c <= s->lo) s->empty = true;
    else if (c < s->hi) s->hi = c;
  } else {
    if (c >= s->hi) s->empty = true;
    else if (c >= s->lo) s->lo = c;
  }
}

struct TrimWindow {
  bool on;                 // contacts count only inside the window
  int32_t x1, y1, x2, y2;  // the window, corners in any order
};

bool in_window(const TrimWindow& w, int32_t x, int32_t y) {
  if (!w.on) return true;
  const int32_t xa = w.x1 < w.x2 ? w.x1 : w.x2, xb = w.x1 < w.x2 ? w.x2 : w.x1;
  const int32_t ya = w.y1 < w.y2 ? w.y1 : w.y2, yb = w.y1 < w.y2 ? w.y2 : w.y1;
  return x >= xa && x <= xb && y >= ya && y <= yb;
}

// The window is tested with the point on the element, not with the pad's centre, which may lie
// beside it.
void apply_pad_contacts(const TrcHandle* e, TrimSection* s, int side, const TrimWindow& w) {
  ConnNode* pads = conn_pads_at_trace(e);
  for (ConnNode* n = pads; n; n = n->next) {
    int32_t cx, cy, px, py;
    pad_centre(n->pad, &cx, &cy);
    const int64_t c = contact_pos(e, cx, cy, &px, &py);
    if (in_window(w, px, py)) trim_apply(s, side, c);
  }
  conn_pad_list_free(pads);
}

// A temporary element of the current section (new handle), null for none.
TrcHandle* section_elem(const TrcHandle* e, const TrimSection& s) {
  const uint8_t k = kind_of(e);
  // The caller reads null as nothing left to search.
  if (s.empty || s.lo >= s.hi) return nullptr;
  if (k == TRC_ARC) {
    const GeoArc* a = arc_of(e);
    GeoArc* part = arc_new(a->cx, a->cy, a->r, static_cast<int32_t>(s.lo), static_cast<int32_t>(s.hi - s.lo));
    TrcHandle* t = trc_arc_elem_new(part, e->layer, e->rec->net, e->rec->code, e->rec->flags);
    arc_free(part);
    return t;
  }
  // An any-angle element is not divided, so the search covers all of it. The caller frees the
  // handle in each case.
  if (k == TRC_VECTOR) return trc_clone(e);
  int32_t x1, y1, x2, y2;
  line_pt(k, e->key, s.lo, &x1, &y1);
  line_pt(k, e->key, s.hi, &x2, &y2);
  return trc_elem_new(x1, y1, x2, y2, e->layer, e->rec->net, e->rec->code, e->rec->flags);
}

void apply_trace_contacts(const TrcHandle* e, TrimSection* s, int side, const TrimWindow& w) {
  // Runs after the pads, so without a window the search covers only what the pad contacts have
  // left. With a window the whole element is searched and the window does the filtering.
  TrcHandle* t = w.on ? trc_clone(e) : section_elem(e, *s);
  if (!t) return;
  int32_t bx1 = 0, by1 = 0, bx2 = 0, by2 = 0;
  const bool straight = kind_of(t) != TRC_ARC;
  if (straight) trc_get_ends(t, &bx1, &by1, &bx2, &by2);
  // Drops contacts whose point lies outside the shortened section's bounding box. It is off for
  // arcs, whose ends do not bound them, and when the caller's window applies.
  const TrimWindow box{straight && !w.on, bx1, by1, bx2, by2};
  ConnNode* list = conn_traces_at_trace(t);
  for (ConnNode* n = list; n; n = n->next) {
    if (!in_window(box, n->x, n->y)) continue;
    int32_t px, py;
    const int64_t c = contact_pos(e, n->x, n->y, &px, &py);
    if (in_window(w, px, py)) trim_apply(s, side, c);
  }
  conn_list_free(list);
  trc_elem_free(t);
}

// Cuts the part [lo, hi] of the element (linked again by the caller).
int cut_part(TrcHandle* e, const TrimSection& s, int draw) {
  const uint8_t k = kind_of(e);
  if (k == TRC_ARC)
    return trc_cut_arc_angles(e, static_cast<int32_t>(s.lo), static_cast<int32_t>(s.hi), e->layer, e->rec->net,
                              e->rec->code, e->rec->flags, draw);
  int32_t x1, y1, x2, y2;
  if (k == TRC_VECTOR) {
    // Any-angle elements are only ever taken away whole.
    trc_get_ends(e, &x1, &y1, &x2, &y2);
    // A contact somewhere along the element has shortened the section, so the element stays as it
    // is.
    if (s.lo != x1 || s.hi != x2) return 0;
  } else {
    line_pt(k, e->key, s.lo, &x1, &y1);
    line_pt(k, e->key, s.hi, &x2, &y2);
  }
  return trc_cut_section(e, x1, y1, x2, y2, e->layer, e->rec->net, e->rec->code, e->rec->flags, draw, 0);
}

// The element's extent along itself.
TrimSection whole(const TrcHandle* e) {
  // The bounds use the same scale as contact_pos: angles for arcs, x for any-angle elements and
  // span units for the straight kinds.
  const uint8_t k = kind_of(e);
  if (k == TRC_ARC) return {arc_of(e)->start, arc_of(e)->end, false};
  if (k == TRC_VECTOR) {
    int32_t x1, y1, x2, y2;
    trc_get_ends(e, &x1, &y1, &x2, &y2);
    return {x1, x2, false};
  }
  return {elem_start(e), elem_end(e), false};
}

// Finds the part between one end and the nearest contact and cuts it. Side 1 is the first end, any
// other value the second. The result is 0 when there was nothing to cut.
int trim(TrcHandle* e, int side, int draw, const TrimWindow& w) {
  const uint8_t k = kind_of(e);
  if (!(k & (TRC_STRAIGHT | TRC_VECTOR | TRC_ARC))) return 0;
  // Off the board during the contact searches, so that the element does not count as touching
  // itself.
  if (!trc_unlink(e)) return 0;
  TrimSection s = whole(e);
  // The search starts from the window instead of the whole element. Without a contact inside it
  // the cut therefore stops at the window's inner border.
  if (w.on) {
    int32_t px, py;
    s.lo = contact_pos(e, w.x1, w.y1, &px, &py);
    s.hi = contact_pos(e, w.x2, w.y2, &px, &py);
    if (s.lo > s.hi) {
      const int64_t t = s.lo;
      s.lo = s.hi, s.hi = t;
    }
  }
  apply_pad_contacts(e, &s, side, w);
  apply_trace_contacts(e, &s, side, w);
  // Must come before the returns below and before the cut: the cutting routines unlink the element
  // themselves and give up if that fails.
  trc_relink(e);
  if (s.empty) return 0;
  // The cut always starts at the element's real end, even when the window begins further in. For
  // an element from 0 to 200, a window from 1 to 200 and a contact at 60, side 1 cuts 0 to 60.
  if (w.on) {
    const TrimSection all = whole(e);
    if (side == 1) s.lo = all.lo;
    else s.hi = all.hi;
  }
  return cut_part(e, s, draw);
}

// The element moved one unit inwards at its first (side 1) or second end.
TrimWindow inner_window(const TrcHandle* e, int side) {
  // Leaves out the end point itself, so contacts exactly at that end do not hold the element and
  // the trim runs on to the next one. The other end stays in the window.
  int32_t x1, y1, x2, y2;
  trc_get_ends(e, &x1, &y1, &x2, &y2);
  int32_t dx = 0, dy = 0;
  switch (kind_of(e)) {
    case TRC_HORZ: dx = 1; break;
    case TRC_VERT: dy = 1; break;
    case TRC_DIAG_UP: dx = dy = 1; break;
    case TRC_DIAG_DOWN: dx = 1, dy = -1; break;
    default: break;
  }
  if (side == 1) x1 += dx, y1 += dy;
  else x2 -= dx, y2 -= dy;
  return {true, x1, y1, x2, y2};
}

}  // namespace

// ---- adding and cutting ----

int trc_add_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t layer, uint32_t net, uint8_t code,
                 uint8_t flags, int draw, int gap_link) {
  return trc_line_apply(x1, y1, x2, y2, layer, net, code, flags, draw, gap_link, 0);
}

int trc_cut_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t layer, uint32_t net, uint8_t code,
                 uint8_t flags, int draw, int gap_link) {
  return trc_line_apply(x1, y1, x2, y2, layer, net, code, flags, draw, gap_link, 1);
}

// Puts a section on the board or, with cut set, takes it away. Covered elements are absorbed, the
// elements at both ends are looked up, and these decide between trc_cut_section and join_section.
int trc_line_apply(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t layer, uint32_t net, uint8_t code,
                   uint8_t flags, int draw, int gap_link, int cut) {
  if (x1 == x2 && y1 == y2) return 1;
  // Everything below, like the min and max choices in join_end, relies on the first end having the
  // smaller x, or the smaller y at equal x.
  if (x1 > x2 || (x1 == x2 && y1 > y2)) {
    int32_t t = x1;
    x1 = x2, x2 = t;
    t = y1, y1 = y2, y2 = t;
  }
  const uint8_t k = trc_kind_of(x1, y1, x2, y2);
  TrcHandle *ea = nullptr, *eb = nullptr;
  if (k != TRC_VECTOR) {
    const int64_t s1 = span_of(k, x1, y1), s2 = span_of(k, x2, y2);
    const int64_t t = snap_distance(k, s2 - s1);
    SectionState saved = g_sec;
    g_sec.net = net;
    g_sec.code = code;
    g_sec.lo = s1 + t;
    g_sec.hi = s2 - t;
    // Comes before the end searches, so that ea and eb are elements still on the board afterwards.
    trc_sweep(x1, y1, x2, y2, SWEEP_SEGMENT, 0, layer, k, absorb_visit);
    g_sec = saved;
    const int32_t d = static_cast<int32_t>(t);
    ea = trc_find_at_net(x1, y1, d, layer, net, code, k);
    eb = trc_find_at_net(x2, y2, d, layer, net, code, k);
  } else {
    TrcHandle* on = trc_find_vector_on_segment(x1, y1, x2, y2, 5, layer);
    // Only an element of the section's own net and code may be taken in.
    if (on && on->rec->net == net && (on->rec->code & 63) == (code & 63)) {
      ea = on;
      // A second handle of the same element, because ea and eb are each freed at the end.
      eb = trc_handle_copy(trc_handle_alloc(), on);
    } else {
      if (on) trc_handle_free(on);
      ea = trc_find_at_net(x1, y1, 5, layer, net, code, TRC_VECTOR);
      eb = trc_find_at_net(x2, y2, 5, layer, net, code, TRC_VECTOR);
    }
  }
  // Where elements meet at a section end, a cut takes the one that holds
  // both ends.
  if (cut && k != TRC_VECTOR && !(ea && eb && ea->rec == eb->rec)) {
    TrcHandle* on = trc_find_on_segment(x1, y1, x2, y2, static_cast<int32_t>(snap_distance(k, 0x7FFFFFFF)), layer, k);
    if (on && on->rec->net == net && (on->rec->code & 63) == (code & 63)) {
      if (ea) trc_handle_free(ea);
      if (eb) trc_handle_free(eb);
      ea = on;
      eb = trc_handle_copy(trc_handle_alloc(), on);
    } else if (on) {
      trc_handle_free(on);
    }
  }
  // One element at both ends is taken in once, through one handle.
  const bool same = ea && eb && ea->rec == eb->rec;
  int result;
  // A cut without a single element across both ends ends up in join_section, so the section is
  // added instead.
  if (cut && same) {
    result = trc_cut_section(ea, x1, y1, x2, y2, layer, net, code, flags, draw, gap_link);
  } else {
    result = join_section(ea, same ? ea : eb, x1, y1, x2, y2, layer, net, code, flags, draw, gap_link);
  }
  if (eb) trc_handle_free(eb);
  if (ea) trc_handle_free(ea);
  return result;
}

// Expects the section's ends in the same order as the element's. Unlinks e when it cuts, leaving
// the handle stale for the caller, who still frees it.
int trc_cut_section(TrcHandle* e, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t layer, uint32_t net,
                    uint8_t code, uint8_t flags, int draw, int gap_link) {
  const uint8_t k = kind_of(e);
  int32_t ex1, ey1, ex2, ey2;
  trc_get_ends(e, &ex1, &ey1, &ex2, &ey2);
  // The section sticks out past the element, so the two are merged into one longer trace and
  // nothing is cut. An element from 100 to 200 and a section from 150 to 260 give 100 to 260.
  const bool past = k == TRC_VERT ? (ey1 > y1 || ey2 < y2) : (ex1 > x1 || ex2 < x2);
  if (past) {
    x1 = ex1 < x1 ? ex1 : x1;
    x2 = ex2 > x2 ? ex2 : x2;
    if (k == TRC_VERT || k == TRC_DIAG_UP) {
      y1 = ey1 < y1 ? ey1 : y1;
      y2 = ey2 > y2 ? ey2 : y2;
    } else if (k == TRC_DIAG_DOWN) {
      y1 = ey1 > y1 ? ey1 : y1;
      y2 = ey2 < y2 ? ey2 : y2;
    }
    // Calls trc_line_apply without the cut flag, so it cannot lead back here.
    trc_add_line(x1, y1, x2, y2, layer, net, code, flags, draw, gap_link);
    return 1;
  }
  bool on_line;
  switch (k) {
    case TRC_HORZ: on_line = ey1 == y1; break;
    case TRC_VERT: on_line = ex1 == x1; break;
    case TRC_DIAG_UP: on_line = (int64_t{ex1} - ey1) - (int64_t{x1} - y1) <= 1; break;
    case TRC_DIAG_DOWN: on_line = (int64_t{ex1} + ey1) - (int64_t{x1} + y1) <= 1; break;
    default: on_line = int64_t{x2} - x1 == int64_t{ex2} - ex1 && int64_t{y2} - y1 == int64_t{ey2} - ey1; break;
  }
  if (!on_line) {
    TrcHandle* made = trc_insert(x1, y1, x2, y2, layer, net, code, flags);
    if (made) show(made, draw);
    return 1;
  }
  if (k == TRC_VECTOR) {
    // Widened to the whole element, so both keep_piece calls below find empty pieces and all of it
    // goes.
    x1 = ex1, y1 = ey1, x2 = ex2, y2 = ey2;
  } else if (is_diag(k)) {
    // a section one unit off the diagonal is cut on the diagonal itself
    line_pt(k, e->key, span_of(k, x1, y1), &x1, &y1);
    line_pt(k, e->key, span_of(k, x2, y2), &x2, &y2);
  }
  if (!trc_unlink(e)) return 0;
  hide(e, draw);
  // What remains keeps the element's own net, code and flags, not those passed in for the section.
  const uint32_t enet = e->rec->net;
  const uint8_t ecode = e->rec->code, eflags = e->rec->flags;
  // Done before the remainders go back, or a short remainder could be kept because of a stub that
  // is about to vanish. Left out while a drag is in progress.
  if (!drag_in_progress() && perpendicular(k)) trc_remove_stubs(x1, y1, x2, y2, layer, enet, ecode, perpendicular(k), draw);
  // An element from 0 to 300 cut from 100 to 180 leaves 0 to 100 and 180 to 300.
  keep_piece(ex1, ey1, x1, y1, layer, enet, ecode, eflags, draw);
  keep_piece(x2, y2, ex2, ey2, layer, enet, ecode, eflags, draw);
  return 1;
}

// ---- arcs ----

int trc_cut_arc_between(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t layer, uint32_t net,
                        uint8_t code, uint8_t flags, int draw) {
  TrcHandle* a = trc_find_at(x1, y1, 5, layer, TRC_ARC);
  TrcHandle* b = trc_find_at(x2, y2, 5, layer, TRC_ARC);
  int result = 0;
  // Both points must lie on one and the same arc; otherwise nothing is cut and the result is 0.
  if (a && b && a->rec == b->rec) {
    const GeoArc* arc = arc_of(a);
    int32_t sx, sy, ex, ey;
    arc_end_pnts(arc, &sx, &sy, &ex, &ey);
    // At an exact end point the arc's stored angle is used. An angle worked out from the rounded
    // point could differ by a unit, and the cut would leave a sliver.
    const int32_t first = (x1 == sx && y1 == sy) ? arc->start : arc_angle_of(arc, x1, y1, arc->start);
    const int32_t second = (x2 == ex && y2 == ey) ? arc->end : arc_angle_of(arc, x2, y2, arc->end);
    result = trc_cut_arc_angles(a, first, second, layer, net, code, flags, draw);
  }
  if (b) trc_handle_free(b);
  if (a) trc_handle_free(a);
  return result;
}

// Removes the arc and inserts what lies before and after the cut as new arcs. From 0 to 11520 with
// 2880 to 5760 cut out, the parts are 0 with sweep 2880 and 5760 with sweep 5760. A cut over the
// full range leaves no part.
int trc_cut_arc_angles(TrcHandle* e, int32_t a, int32_t b, int32_t layer, uint32_t net, uint8_t code,
                       uint8_t flags, int draw) {
  if (!trc_unlink(e)) return 0;
  hide(e, draw);
  const GeoArc* arc = arc_of(e);
  const int32_t lo = a < b ? a : b, hi = a < b ? b : a;
  const int32_t start = arc->start, end = arc->end;
  struct Part {
    int32_t from, sweep;  // start angle and sweep of a kept part
  } parts[2];
  int n = 0;
  // The double remainder brings a negative difference into the range from 0 to below a full turn.
  if (lo != start) parts[n++] = {start, ((lo - start) % kTurn + kTurn) % kTurn};
  if (hi != end) parts[n++] = {hi, ((end - hi) % kTurn + kTurn) % kTurn};
  for (int i = 0; i < n; ++i) {
    GeoArc* part = arc_new(arc->cx, arc->cy, arc->r, parts[i].from, parts[i].sweep);
    TrcHandle* made = trc_insert_arc(part, layer, net, code, flags);
    arc_free(part);
    if (made) show(made, draw);
  }
  return 1;
}

// ---- trimming ----

int trc_trim_end(TrcHandle* e, int side, int draw) { return trim(e, side, draw, TrimWindow{false, 0, 0, 0, 0}); }

// Trims the second end first, because that leaves the first end in place to find the element by.
int trc_trim_ends(TrcHandle* e, int draw) {
  const uint8_t k = kind_of(e);
  if (!(k & (TRC_STRAIGHT | TRC_VECTOR | TRC_ARC))) return 0;
  int32_t x1, y1, x2, y2;
  trc_get_ends(e, &x1, &y1, &x2, &y2);
  const int32_t layer = e->layer;
  int result = trc_trim_end(e, 2, draw);
  // The trim may have replaced e by a new element, so the remainder is looked up again at its
  // first end. Nothing is found when the whole element went.
  TrcHandle* first = trc_find_at(x1, y1, 1, layer, k);
  if (first) {
    result |= trc_trim_end(first, 1, draw);
    trc_handle_free(first);
  }
  return result;
}

int trc_trim_end_window(TrcHandle* e, int32_t wx1, int32_t wy1, int32_t wx2, int32_t wy2, int side, int draw) {
  return trim(e, side, draw, TrimWindow{true, wx1, wy1, wx2, wy2});
}

int trc_trim_ends_inner(TrcHandle* e, int end_bits, int draw) {
  const uint8_t k = kind_of(e);
  if (!(k & TRC_STRAIGHT)) return 0;
  // Bit 0 of end_bits asks for the first end and bit 1 for the second. Without bit 0 the second
  // end is trimmed, whatever bit 1 says.
  if (!(end_bits & 1)) {
    const TrimWindow w = inner_window(e, 2);
    return trc_trim_end_window(e, w.x1, w.y1, w.x2, w.y2, 2, draw);
  }
  int32_t x1, y1, x2, y2;
  // Read before the first trim, after which e may no longer be on the board; they serve to find
  // the remainder at its second end.
  trc_get_ends(e, &x1, &y1, &x2, &y2);
  const int32_t layer = e->layer;
  const uint32_t net = e->rec->net;
  const uint8_t code = e->rec->code;
  const TrimWindow w = inner_window(e, 1);
  int result = trc_trim_end_window(e, w.x1, w.y1, w.x2, w.y2, 1, draw);
  if (end_bits & 2) {
    TrcHandle* again = trc_find_at_net(x2, y2, 1, layer, net, code, k);
    if (again) {
      const TrimWindow w2 = inner_window(again, 2);
      result |= trc_trim_end_window(again, w2.x1, w2.y1, w2.x2, w2.y2, 2, draw);
      trc_handle_free(again);
    }
  }
  return result;
}

// ---- trimming up to kept points ----

namespace {

// Allows one unit on each axis, the amount by which rounding on a diagonal can shift a point.
bool near(TrcPoint a, TrcPoint b) { return abs64(int64_t{a.x} - b.x) <= 1 && abs64(int64_t{a.y} - b.y) <= 1; }

bool near_any(TrcPoint p, const std::vector<TrcPoint>& pts) {
  for (const TrcPoint& q : pts)
    if (near(p, q)) return true;
  return false;
}

// The ends of an element in trim order (side 1 first).
void trim_order_ends(const TrcHandle* h, TrcPoint* a, TrcPoint* b) {
  if (kind_of(h) == TRC_ARC)
    arc_end_pnts(arc_of(h), &a->x, &a->y, &b->x, &b->y);
  else
    trc_get_ends(h, &a->x, &a->y, &b->x, &b->y);
}

// p lies on the straight element a-b, away from its ends.
bool inside(const TrcHandle* h, TrcPoint a, TrcPoint b, TrcPoint p) {
  // Arcs always give false, so a kept point stops the trim of straight and any-angle elements
  // only.
  if (!(h->kind & (TRC_STRAIGHT | TRC_VECTOR)) || near(p, a) || near(p, b)) return false;
  if (p.x < std::min(a.x, b.x) || p.x > std::max(a.x, b.x) || p.y < std::min(a.y, b.y) ||
      p.y > std::max(a.y, b.y))
    return false;
  // Differences of 32-bit coordinates need up to 33 bits, so the products and their difference can
  // exceed 64.
  const __int128 cross = static_cast<__int128>(int64_t{p.x} - a.x) * (int64_t{b.y} - a.y) -
                         static_cast<__int128>(int64_t{p.y} - a.y) * (int64_t{b.x} - a.x);
  return cross == 0;
}

// Trims one end, never past the kept point nearest to it.
int trim_side(TrcHandle* h, int side, const std::vector<TrcPoint>& keep, int draw) {
  TrcPoint a, b;
  trim_order_ends(h, &a, &b);
  const TrcPoint end = side == 1 ? a : b;
  const TrcPoint* stop = nullptr;
  int64_t best = 0;
  for (const TrcPoint& p : keep) {
    if (!inside(h, a, b, p)) continue;
    // The sum of both axis distances orders points along one straight line just as the true
    // distance does.
    const int64_t d = abs64(int64_t{p.x} - end.x) + abs64(int64_t{p.y} - end.y);
    if (!stop || d < best) stop = &p, best = d;
  }
  if (!stop) return trc_trim_end(h, side, draw);
  // The window ends at the kept point, so the trim stops there at the latest or at a contact
  // before it. An any-angle element is then left whole, because cut_part takes it only from end to
  // end.
  if (side == 1) return trc_trim_end_window(h, a.x, a.y, stop->x, stop->y, 1, draw);
  return trc_trim_end_window(h, stop->x, stop->y, b.x, b.y, 2, draw);
}

}  // namespace

// Adds to out without clearing it: none, one or both ends, depending on how many lie more than a
// unit from (x, y).
void trc_far_ends(const TrcHandle* e, int32_t x, int32_t y, std::vector<TrcPoint>* out) {
  TrcPoint a, b;
  trim_order_ends(e, &a, &b);
  for (const TrcPoint& p : {a, b})
    if (!near(p, TrcPoint{x, y})) out->push_back(p);
}

int trc_trim_end_keeping(TrcHandle* e, int side, const std::vector<TrcPoint>& keep, int draw) {
  TrcPoint a, b;
  trim_order_ends(e, &a, &b);
  // The end is itself a kept point, so there is nothing to trim on this side.
  if (near_any(side == 1 ? a : b, keep)) return 0;
  return trim_side(e, side, keep, draw);
}

int trc_trim_ends_keeping(TrcHandle* e, const std::vector<TrcPoint>& keep, int draw) {
  TrcPoint a, b;
  trim_order_ends(e, &a, &b);
  // Without a kept point on the element, the plain trim of both ends does the work.
  bool touched = near_any(a, keep) || near_any(b, keep);
  for (const TrcPoint& p : keep) touched = touched || inside(e, a, b, p);
  if (!touched) return trc_trim_ends(e, draw);
  // Read first: the second end's trim leaves e stale.
  const int32_t layer = e->layer;
  const uint8_t kind = kind_of(e);
  int result = 0;
  // As in trc_trim_ends the second end goes first, and the first end is looked up again by the
  // coordinates read beforehand.
  if (!near_any(b, keep)) result |= trim_side(e, 2, keep, draw);
  if (!near_any(a, keep)) {
    if (TrcHandle* first = trc_find_at(a.x, a.y, 1, layer, kind)) {
      result |= trim_side(first, 1, keep, draw);
      trc_handle_free(first);
    }
  }
  return result;
}
