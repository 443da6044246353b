#include "core/route/trace_solve.h"

#include <algorithm>
#include <climits>
#include <compare>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/board/core_start.h"
#include "core/board/technology.h"
#include "core/copper/trace_expand.h"
#include "core/copper/connectivity.h"
#include "core/copper/drag_reconnect.h"
#include "core/copper/drc.h"
#include "core/copper/pad_geometry.h"
#include "core/copper/pad_store.h"
#include "core/copper/ratsnest.h"
#include "core/copper/spatial_search.h"
#include "core/copper/trace_drag.h"
#include "core/copper/trace_store.h"
#include "core/copper/via_ops.h"
#include "core/route/area_search.h"
#include "core/route/route_services.h"
#include "core/route/route_state.h"
#include "core/services.h"

namespace {

constexpr int kPasses = 25;
constexpr int32_t kShort = 2540000;

// A straight element as the solve reads it: row = key, [start, end].
struct Piece {
  TrcKind kind;
  int32_t layer;
  uint32_t net;
  uint8_t code;
  int32_t row, start, end;
  int64_t length() const { return int64_t{end} - start; }
};

struct Drag {
  int32_t x1, y1, x2, y2;
};

struct Solve {
  int changed = 0;
  int found = 0;
  int look_ahead = 0;
  Drag planned{};  // the drag found in look-ahead mode
  Piece cur{};     // the element of the running trc_solv
  int dragging = 0;
};
Solve g_ts;
RatConn* g_keep = nullptr;  // the connection whose joining every move keeps

Piece piece_of(const TrcHandle* h) {
  Piece p{};
  p.kind = static_cast<TrcKind>(h->kind & ~TRC_UNLINKED);
  p.layer = h->layer;
  p.net = h->rec->net;
  p.code = h->rec->code;
  p.row = h->key;
  p.start = h->start;
  p.end = static_cast<const TrcLineRec*>(h->rec)->end;
  return p;
}

// The point at running value s on a row of the kind.
void point_on(TrcKind kind, int32_t row, int32_t s, int32_t* x, int32_t* y) {
  *x = kind == TRC_HORZ ? s : row;
  *y = kind == TRC_HORZ ? row : s;
}


// What a drag changed, to put back a drag that a drag in the other
// direction would not undo and to check what it laid: the straight elements
// it linked and unlinked.
std::vector<TrcChange> g_changes;

// The drag lays connecting legs, pushes pieces in its way and takes vias
// along, anywhere along the section it moves: every piece and via near the
// move and near what it laid, on every layer, must still keep its
// clearances.
int g_unclean;
bool near_clean(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  g_unclean = 0;
  int64_t lo_x = std::min(ax, bx), lo_y = std::min(ay, by), hi_x = std::max(ax, bx), hi_y = std::max(ay, by);
  for (const TrcChange& c : g_changes) {
    if (!c.added) continue;
    int32_t x1, y1, x2, y2;
    trc_line_point(c.kind, c.key, c.start, &x1, &y1);
    trc_line_point(c.kind, c.key, c.end, &x2, &y2);
    lo_x = std::min<int64_t>({lo_x, x1, x2}), hi_x = std::max<int64_t>({hi_x, x1, x2});
    lo_y = std::min<int64_t>({lo_y, y1, y2}), hi_y = std::max<int64_t>({hi_y, y1, y2});
  }
  const int64_t m = kShort * 2;
  const auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  const int32_t x1 = clamp(lo_x - m), y1 = clamp(lo_y - m), x2 = clamp(hi_x + m), y2 = clamp(hi_y + m);
  trc_sweep(x1, y1, x2, y2, SWEEP_WINDOW, 0, 0, TRC_TRACES, [](TrcHandle* h) {
    if (trc_check_others(h) == 1) return 0;
    g_unclean = 1;
    return 1;
  });
  if (!g_unclean)
    pad_search_window(x1, y1, x2, y2, 1, 0, 0, [](PadHandle* p) {
      if (p->rec->comp || pad_check_others(p, 0) == 1) return 0;
      g_unclean = 1;
      return 1;
    });
  drc_marks_clear();
  return !g_unclean;
}

// Off: the straight elements of the whole board are copied before every
// drag and put back from the copy (the tests compare both ways).
bool g_journal = true;
struct Line {
  int32_t layer;
  TrcKind kind;
  int32_t key, start, end;
  uint32_t net;
  uint8_t code, flags;
};
std::vector<Line> g_lines;
std::vector<TrcHandle*> g_gone;
// The vias, which a drag takes along with the ends it moves.
struct Via {
  int32_t x, y;
  uint32_t net;
  uint8_t code, span, shift;
  int16_t rotation;
  uint32_t layers;
  auto operator<=>(const Via&) const = default;
};
std::vector<Via> g_vias, g_vias_sorted;
std::vector<PadHandle*> g_pads;

Via via_of(const PadHandle* p) {
  const PadRec* r = p->rec;
  return {p->x, p->y, r->net, r->code, r->span, r->shift, r->rotation, r->layers};
}

void copper_save() {
  g_vias.clear();
  pad_walk_plain([](PadHandle* p) {
    if (!p->rec->comp) g_vias.push_back(via_of(p));
    return 0;
  });
  g_changes.clear();
  trc_journal_set(&g_changes);
  if (g_journal) return;
  g_lines.clear();
  trc_walk(0, TRC_STRAIGHT, [](TrcHandle* h) {
    g_lines.push_back({h->layer, static_cast<TrcKind>(h->kind & ~TRC_UNLINKED), h->key, h->start,
                       static_cast<const TrcLineRec*>(h->rec)->end, h->rec->net, h->rec->code, h->rec->flags});
    return 0;
  });
}

// The drag is made: what it changed stays recorded for copper_restore.
void copper_saved() { trc_journal_set(nullptr); }

void copper_restore() {
  if (g_journal) {
    // What the drag took out carries its marks, which are not the elements' own.
    for (TrcChange& c : g_changes) c.flags &= static_cast<uint8_t>(~(DRAG_MARK | DRAG_NEW_MARK));
    trc_journal_undo(&g_changes);
  } else {
    g_changes.clear();
    g_gone.clear();
    trc_walk(0, TRC_STRAIGHT, [](TrcHandle* h) {
      g_gone.push_back(trc_handle_copy(trc_handle_alloc(), h));
      return 0;
    });
    for (TrcHandle* h : g_gone) {
      trc_unlink(h);
      trc_handle_free(h);
    }
    for (const Line& l : g_lines)
      trc_insert_line(l.kind, l.key, l.start, l.end, l.layer, l.net, l.code, l.flags);
    g_lines.clear();
  }
  g_pads.clear();
  pad_walk_plain([](PadHandle* p) {
    if (!p->rec->comp) g_pads.push_back(pad_handle_copy(pad_handle_alloc(), p));
    return 0;
  });
  g_vias_sorted = g_vias;
  std::sort(g_vias_sorted.begin(), g_vias_sorted.end());
  for (PadHandle* p : g_pads) {
    if (!std::binary_search(g_vias_sorted.begin(), g_vias_sorted.end(), via_of(p))) pad_unlink(p);
    pad_handle_free(p);
  }
  for (const Via& v : g_vias)
    if (!pad_exists_at(v.x, v.y))
      pad_insert(v.x, v.y, nullptr, v.net, v.code, v.rotation, v.shift, v.span, v.layers, PAD_PIN_VIA);
}

}  // namespace

namespace {
// A move of the tidying (made by move), kept only when the copper near it
// stays clean and the watched connection joined.
template <class Move>
int32_t checked_move(int32_t ax, int32_t ay, int32_t bx, int32_t by, Move move) {
  copper_save();
  const int32_t moved = move();
  copper_saved();
  if (!moved) return 0;
  if (near_clean(ax, ay, bx, by) && (!g_keep || rat_conn_routed(g_keep, 0))) return 1;
  copper_restore();
  return 0;
}
}  // namespace

int32_t trc_solv_drag(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t layer) {
  return checked_move(ax, ay, bx, by, [&] { return trc_drag_point(ax, ay, bx, by, layer); });
}

int32_t trc_solv_via_move(PadHandle* via, int32_t x, int32_t y) {
  int32_t cx, cy;
  pad_centre(via, &cx, &cy);
  return checked_move(cx, cy, x, y, [&] { return via_move(via, x, y); });
}

void trc_solv_undo() { copper_restore(); }

namespace {

int32_t checked_drag(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t layer) {
  return trc_solv_drag(ax, ay, bx, by, layer);
}

int32_t drag_and_check(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t layer) {
  if (!checked_drag(ax, ay, bx, by, layer)) return 0;
  const bool horizontal = std::llabs(int64_t{bx} - ax) > std::llabs(int64_t{by} - ay);
  TrcHandle* f = trc_find_at(bx, by, 1, layer, horizontal ? TRC_VERT : TRC_HORZ);
  if (!f) return 1;
  const Piece fp = piece_of(f);
  const Solve saved = g_ts;
  g_ts.look_ahead = 1;
  g_ts.found = 0;
  const int merge = trc_solv(f);
  const Drag next = g_ts.planned;
  g_ts.cur = saved.cur;
  g_ts.found = saved.found;
  g_ts.look_ahead = saved.look_ahead;
  g_ts.planned = saved.planned;
  trc_handle_free(f);
  if (!merge) return 1;
  const bool horizontal2 = std::llabs(int64_t{next.x2} - next.x1) > std::llabs(int64_t{next.y2} - next.y1);
  bool back;
  if (horizontal2 == horizontal) {
    back = horizontal ? next.x2 == ax : next.y2 == ay;
  } else {
    const int32_t from = horizontal2 ? next.x1 : next.y1, to = horizontal2 ? next.x2 : next.y2;
    back = (from == fp.start && to == fp.end) || (from == fp.end && to == fp.start);
  }
  if (back) {
    copper_restore();  // the layer as it was before the first drag
    return 0;
  }
  checked_drag(next.x1, next.y1, next.x2, next.y2, layer);
  return 1;
}

// 1 when the piece held at a, moved sideways through b, keeps its
// clearances at the new row. The drag pushes what stands in its way; a
// piece moved onto a row that other copper occupies (a pin row) is not a
// tidier route, so such moves are not made.
bool target_clear(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t layer) {
  const TrcKind kind = ay != by ? TRC_HORZ : TRC_VERT;
  TrcHandle* h = trc_find_at(ax, ay, 0, layer, kind);
  if (!h) return false;
  const Piece p = piece_of(h);
  trc_handle_free(h);
  const int32_t row = kind == TRC_HORZ ? by : bx;
  int32_t x1, y1, x2, y2;
  point_on(kind, row, p.start, &x1, &y1);
  point_on(kind, row, p.end, &x2, &y2);
  return drc_check_line(x1, y1, x2, y2, layer, p.net, p.code) != 0;
}

// Records the drag in look-ahead mode, else makes it with the check.
int32_t solve_drag(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t layer) {
  if (g_ts.look_ahead) {
    g_ts.planned = {ax, ay, bx, by};
    return 1;
  }
  if (!target_clear(ax, ay, bx, by, layer)) return 0;
  return drag_and_check(ax, ay, bx, by, layer);
}

// A horizontal (for s vertical) or vertical element through the point whose
// far end reaches r2.
bool reaches(int32_t x, int32_t y, const Piece& s, int32_t r2) {
  const TrcKind across = s.kind == TRC_VERT ? TRC_HORZ : TRC_VERT;
  TrcHandle* h = trc_find_at(x, y, 1, s.layer, across);
  if (!h) return false;
  const bool ok = static_cast<const TrcLineRec*>(h->rec)->end >= r2;
  trc_handle_free(h);
  return ok;
}

int32_t jog_slide(const Piece& s, const Piece& o) {
  const int32_t r1 = std::min(s.row, o.row), r2 = std::max(s.row, o.row);
  const TrcKind across = s.kind == TRC_VERT ? TRC_HORZ : TRC_VERT;
  int32_t ax, ay, bx, by;
  point_on(across, s.start, r1, &ax, &ay);
  point_on(across, s.end, r1, &bx, &by);
  if (reaches(ax, ay, s, r2)) return solve_drag(ax, ay, bx, by, s.layer);
  if (reaches(bx, by, s, r2)) return solve_drag(bx, by, ax, ay, s.layer);
  return 0;
}

int partner_visit(TrcHandle* h) {
  const Piece& e = g_ts.cur;
  if (h->rec->net != e.net) return 0;
  const Piece p = piece_of(h);
  if ((e.length() < kShort && jog_slide(e, p)) || (p.length() < kShort && jog_slide(p, e))) {
    g_ts.found = 1;
    if (!g_ts.look_ahead) g_ts.changed = 1;
    return 1;
  }
  const bool e_shorter = e.length() < p.length();
  const Piece& shorter = e_shorter ? e : p;
  const Piece& longer = e_shorter ? p : e;
  const int32_t at = p.end > e.end     ? e.end
                     : p.start < e.start ? e.start
                                         : static_cast<int32_t>((int64_t{p.start} + p.end) / 2);
  int32_t ax, ay, bx, by;
  point_on(e.kind, shorter.row, at, &ax, &ay);
  point_on(e.kind, longer.row, at, &bx, &by);
  if (!solve_drag(ax, ay, bx, by, e.layer)) return -1;
  g_ts.found = 1;
  if (!g_ts.look_ahead) g_ts.changed = 1;
  return 1;
}

// ---- hugging: a long piece moves one routing grid towards the busier side ----

constexpr int kDepth = 20;
constexpr int32_t kHalfShort = 1270000;
int g_depth = 0;

// Nearest multiple of the mouse grid.
int64_t mouse_round(int64_t v) {
  const int64_t g = grid_get() > 0 ? grid_get() : 1;
  const int64_t q = v >= 0 ? (v + g / 2) / g : -((-v + g / 2) / g);
  return q * g;
}
// The grid value at or below v: rounded, then one routing step down when
// the rounding went up.
int64_t grid_below(int64_t v) {
  const int64_t r = mouse_round(v);
  return r > v ? r - route_grid() : r;
}

// The free extent of the row around m within [*lo, *hi] for net (TRC_NET_NONE:
// every net blocks), its ends moved onto the grid.
bool free_interval(const Piece& e, int64_t row, int64_t m, int64_t* lo, int64_t* hi, uint32_t net) {
  if (row < INT32_MIN || row > INT32_MAX || m < *lo || m > *hi) return false;
  int32_t px, py, x1, y1, x2, y2;
  const auto r = static_cast<int32_t>(row);
  point_on(e.kind, r, static_cast<int32_t>(m), &px, &py);
  point_on(e.kind, r, static_cast<int32_t>(*lo), &x1, &y1);
  point_on(e.kind, r, static_cast<int32_t>(*hi), &x2, &y2);
  if (!trc_expand(px, py, &x1, &y1, &x2, &y2, e.layer, net, e.code, 0)) return false;
  int64_t a = e.kind == TRC_HORZ ? std::min(x1, x2) : std::min(y1, y2);
  int64_t b = e.kind == TRC_HORZ ? std::max(x1, x2) : std::max(y1, y2);
  const int64_t ra = mouse_round(a), rb = mouse_round(b);
  a = ra < a ? ra + route_grid() : ra;
  b = rb > b ? rb - route_grid() : rb;
  *lo = a, *hi = b;
  return a <= m && m <= b && a < b;
}

int64_t blocked_length(const Piece& e, int64_t row, int64_t lo, int64_t hi, uint32_t net, int d);

int64_t free_length(const Piece& e, int64_t row, int64_t lo, int64_t hi, uint32_t net, int d) {
  struct Depth {
    Depth() { ++g_depth; }
    ~Depth() { --g_depth; }
  } depth;
  if (g_depth > kDepth) return 0;
  const int64_t g = route_grid();
  const int64_t m = mouse_round((lo + hi) / 2);
  int64_t a = lo, b = hi, free = 0, left_end, right_start;
  if (free_interval(e, row, m, &a, &b, net)) {
    free = b - a;
    if (d) free -= blocked_length(e, row + d * g, a, b, TRC_NET_NONE, 0);
    left_end = a - 2 * g, right_start = b + 2 * g;
  } else {
    left_end = grid_below(m - g), right_start = grid_below(m + 2 * g);
  }
  if (right_start + g < hi) free += free_length(e, row, right_start, hi, net, d);
  if (lo + g < left_end) free += free_length(e, row, lo, left_end, net, d);
  return free;
}

int64_t blocked_length(const Piece& e, int64_t row, int64_t lo, int64_t hi, uint32_t net, int d) {
  return (hi - lo) - free_length(e, row, lo, hi, net, d);
}

int32_t hug_step(const Piece& e, int64_t lo, int64_t hi, int64_t w) {
  const int64_t r = e.row, g = route_grid();
  const int64_t v = (lo + hi) / 2;
  int64_t a = lo, b = hi;
  if (free_interval(e, r + w, v, &a, &b, e.net)) {
    const int64_t f = b - a;
    if (f >= kShort || (f >= kHalfShort && (a == lo || b == hi))) {
      const int64_t c = blocked_length(e, r + 2 * w, a, b, TRC_NET_NONE, 0);
      const int64_t bl = blocked_length(e, r - w, a, b, TRC_NET_NONE, 0);
      if (3 * c >= f && ((c > bl && c > kHalfShort) ||
                         (c + g >= bl && bl == blocked_length(e, r - w, a, b, e.net, 0) &&
                          blocked_length(e, r + 2 * w, a, b, e.net, 0) < c))) {
        int32_t fx, fy, tx, ty;
        point_on(e.kind, e.row, static_cast<int32_t>(v), &fx, &fy);
        point_on(e.kind, static_cast<int32_t>(r + w), static_cast<int32_t>(v), &tx, &ty);
        bool ok = true;
        if (f <= 2 * kShort) {
          if (TrcHandle* at = trc_find_at(fx, fy, 0, e.layer, e.kind)) {
            ok = at->start == a || static_cast<const TrcLineRec*>(at->rec)->end == b;
            trc_handle_free(at);
          }
        }
        if (ok) {
          if (g_ts.look_ahead) {
            g_ts.planned = {fx, fy, tx, ty};
            return 1;
          }
          if (!target_clear(fx, fy, tx, ty, e.layer)) return 0;
          g_ts.dragging = 1;
          const int32_t done = checked_drag(fx, fy, tx, ty, e.layer);
          g_ts.dragging = 0;
          if (!done) return 0;
          g_ts.changed = 1;
          return 1;
        }
      }
    }
  }
  const int64_t l = grid_below(v - g), u = grid_below(v + 2 * g);
  int32_t moved = 0;
  if (l > lo + kHalfShort) moved = hug_step(e, lo, l, w);
  if (u + kHalfShort < hi && !moved) moved = hug_step(e, u, hi, w);
  return moved;
}

void hug(const Piece& e) {
  const int64_t g = route_grid();
  if (g < int64_t{tec_trace_width(e.code & 63)} + tec_trace_clearance(e.code & 63)) return;
  const int64_t r = e.row, s = e.start, t = e.end;
  const int64_t uo = blocked_length(e, r + g, s, t, e.net, 1);
  const int64_t down = blocked_length(e, r - g, s, t, e.net, -1);
  const int64_t ua = blocked_length(e, r + g, s, t, TRC_NET_NONE, 0);
  const int64_t da = blocked_length(e, r - g, s, t, TRC_NET_NONE, 0);
  if (down >= uo && ua + g < down && down != da)
    hug_step(e, s, t, -g);
  else if (uo >= down && da + g < uo && uo != ua)
    hug_step(e, s, t, g);
}

int merge_visit(TrcHandle* h) {
  if (!(h->rec->flags & TRC_FLAG_ROUTED)) return 0;
  const Piece e = piece_of(h);
  if (!trc_solv(h) && !route_reducing && route_option_get(RT_OPT_HUGGING) && e.length() >= kShort) hug(e);
  return g_ts.changed ? 1 : -1;
}

}  // namespace

int32_t trc_solv(TrcHandle* h) {
  const Piece e = piece_of(h);
  if (e.kind != TRC_HORZ && e.kind != TRC_VERT) {
    std::fprintf(stderr, " function %s in file %s at line %d not implemented.\n", "trc_solv", __FILE__, __LINE__);
    return 1;
  }
  const Piece outer = g_ts.cur;
  const int outer_found = g_ts.found;
  g_ts.cur = e;
  g_ts.found = 0;
  const int32_t reach = route_params.free_direction ? static_cast<int32_t>(e.length() >> 2) : kShort + 1;
  int32_t x1, y1, x2, y2;
  point_on(e.kind, e.row, e.start, &x1, &y1);
  point_on(e.kind, e.row, e.end, &x2, &y2);
  const int32_t dx = e.kind == TRC_VERT ? 1 : 0, dy = e.kind == TRC_HORZ ? 1 : 0;
  trc_scan_minus(x1 - dx, y1 - dy, x2 - dx, y2 - dy, reach, 0, e.layer, e.kind, partner_visit);
  if (!g_ts.found) trc_scan_plus(x1 + dx, y1 + dy, x2 + dx, y2 + dy, reach, 0, e.layer, e.kind, partner_visit);
  const int32_t found = g_ts.found;
  g_ts.cur = outer;
  g_ts.found = outer_found;
  return found;
}

int32_t trc_merge_pass() {
  int32_t x1, y1, x2, y2;
  brd_extents_get(&x1, &y1, &x2, &y2);
  g_ts.changed = 1;
  for (int i = 0; i < kPasses; ++i) {
    if (user_break_peek()) return 0;
    g_ts.changed = 0;
    trc_sweep_routed(x1, y1, x2, y2, TRC_HORZ | TRC_VERT, merge_visit);
    if (!g_ts.changed) break;
  }
  return 1;
}

void trc_solv_keep(RatConn* c) { g_keep = c; }

int32_t trc_solv_is_dragging() { return g_ts.dragging; }

bool trc_solv_journal_enable(bool on) {
  const bool old = g_journal;
  g_journal = on;
  return old;
}
