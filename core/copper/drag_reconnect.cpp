// Drag reconnection.
#include "core/copper/drag_reconnect.h"

#include <algorithm>
#include <vector>

#include "core/copper/clearance.h"
#include "core/copper/connectivity.h"
#include "core/copper/pad_geometry.h"
#include "core/copper/pad_store.h"
#include "core/copper/spatial_search.h"
#include "core/copper/trace_drag.h"
#include "core/copper/trace_sections.h"
#include "core/copper/trace_store.h"
#include "core/copper/via_ops.h"
#include "core/route/route_services.h"
#include "core/services.h"
#include "libs/graph/geo_objects.h"
#include "libs/graph/point_queries.h"

namespace {

struct Pt {
  int64_t x, y;
};

// What a contact named, read once before anything changes.
struct TraceContact {
  Pt c;           // contact point on E
  uint8_t kind;   // the touching element's kind
  uint32_t net;
  uint8_t code, type;
  int32_t width;
};

struct PadContact {
  int32_t x, y;   // stored position
  bool via;
};

// The dragged element as it was.
struct Dragged {
  uint8_t kind;
  int32_t layer;
  uint32_t net;
  uint8_t code, flags;
  int32_t width;
  Pt o1, o2;      // old ends
  Pt n1, n2;      // new ends
  int32_t dir;
  int64_t g;
  int32_t a, b;   // grab point
  std::vector<TrcPoint> keep;  // free ends of the touching traces: the trims stop there
};

struct ReconnectState {
  uint8_t clear_bits;  // marks the clearing walk removes
  TrcHandle* found;    // the element without length found (own handle)
};
ReconnectState g_rc = {0, nullptr};

uint8_t kind_of(const TrcHandle* h) { return h->kind & 0x7F; }
int64_t abs64(int64_t v) { return v < 0 ? -v : v; }
bool is_diag(uint8_t k) { return k == TRC_DIAG_UP || k == TRC_DIAG_DOWN; }
int32_t i32(int64_t v) { return static_cast<int32_t>(v); }
Pt shifted(Pt p, int32_t dir, int64_t g) { return dir == 1 ? Pt{p.x + g, p.y} : Pt{p.x, p.y + g}; }
int32_t reach() { return (grid_get() + 1) / 2; }

void add(Pt a, Pt b, int32_t layer, uint32_t net, uint8_t code, uint8_t flags) {
  if (a.x == b.x && a.y == b.y) return;
  trc_add_line(i32(a.x), i32(a.y), i32(b.x), i32(b.y), layer, net, code, flags, 1, 0);
}

void mark(TrcHandle* h, uint8_t bits) { h->rec->flags = static_cast<uint8_t>(h->rec->flags | bits); }

Dragged dragged_of(const TrcHandle* e, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t dir, int32_t g) {
  Dragged d{};
  d.kind = kind_of(e);
  d.layer = e->layer;
  d.net = e->rec->net;
  d.code = e->rec->code;
  d.flags = e->rec->flags & static_cast<uint8_t>(~(DRAG_MARK | DRAG_NEW_MARK));
  d.width = trc_elem_width(e);
  // The old position is the new one moved back: the part of E that moves.
  d.n1 = {x1, y1};
  d.n2 = {x2, y2};
  d.o1 = shifted(d.n1, dir, -g);
  d.o2 = shifted(d.n2, dir, -g);
  d.dir = dir;
  d.g = g;
  d.a = d.b = 0;
  return d;
}

std::vector<TraceContact> trace_contacts(ConnNode* list) {
  std::vector<TraceContact> out;
  for (ConnNode* n = list; n; n = n->next) {
    const TrcHandle* v = n->trc;
    if (!v || kind_of(v) == TRC_AREA) continue;
    out.push_back({{n->x, n->y}, kind_of(v), v->rec->net, v->rec->code,
                   static_cast<uint8_t>(v->rec->flags & TRC_FLAG_VARIABLE), trc_elem_width(v)});
  }
  return out;
}

// The ends of the touching traces away from E that led nowhere before the
// drag (no pin, via or other trace there). The drag leaves them where they
// are, so its trims keep the copper up to them.
std::vector<TrcPoint> free_ends(ConnNode* list) {
  std::vector<TrcPoint> out;
  for (ConnNode* n = list; n; n = n->next) {
    const TrcHandle* v = n->trc;
    if (!v || kind_of(v) == TRC_AREA) continue;
    std::vector<TrcPoint> ends;
    trc_far_ends(v, n->x, n->y, &ends);
    if (ends.empty()) continue;
    ConnNode* touching = conn_traces_at_trace(v);
    for (const TrcPoint& e : ends) {
      bool free = true;
      for (ConnNode* t = touching; t && free; t = t->next)
        free = abs64(int64_t{t->x} - e.x) > 1 || abs64(int64_t{t->y} - e.y) > 1;
      if (free) {
        if (PadHandle* p = pad_find_at(e.x, e.y, pad_search_margin(), v->layer)) {
          free = false;
          pad_handle_free(p);
        }
      }
      if (free) out.push_back(e);
    }
    conn_list_free(touching);
  }
  return out;
}

std::vector<PadContact> pad_contacts(ConnNode* list) {
  std::vector<PadContact> out;
  for (ConnNode* n = list; n; n = n->next)
    if (n->pad) out.push_back({n->pad->x, n->pad->y, n->pad->rec->comp == nullptr});
  return out;
}

TrcHandle* new_element(const Dragged& d) {
  const Pt m{(d.n1.x + d.n2.x) / 2, (d.n1.y + d.n2.y) / 2};
  TrcHandle* h = trc_find_at_net(i32(m.x), i32(m.y), 1, d.layer, d.net, d.code, d.kind);
  return h ? h : trc_find_at(i32(d.n1.x), i32(d.n1.y), reach(), d.layer, d.kind);
}

Pt centre_pt(const PadHandle* p) {
  int32_t x, y;
  pad_centre(p, &x, &y);
  return {x, y};
}

// ---- diagonal neighbours ----

int32_t grid_step() { return grid_get() > 0 ? grid_get() : 1; }

// y of V's line at x, and x at y.
int64_t v_y_at(const DragNeighbour& v, int64_t x) {
  return v.kind == TRC_DIAG_UP ? x - (int64_t{v.x1} - v.y1) : (int64_t{v.x1} + v.y1) - x;
}
int64_t v_x_at(const DragNeighbour& v, int64_t y) {
  return v.kind == TRC_DIAG_UP ? y + (int64_t{v.x1} - v.y1) : (int64_t{v.x1} + v.y1) - y;
}

// The point of V's line whose drag-axis coordinate is the contact's plus g.
Pt v_point_moved(const DragNeighbour& v, Pt c, int32_t f, int64_t g) {
  if (f == 1) return {c.x + g, v_y_at(v, c.x + g)};
  return {v_x_at(v, c.y + g), c.y + g};
}

bool v_clear(const DragNeighbour& v, Pt a, Pt b) {
  if (a.x == b.x && a.y == b.y) return true;
  return drc_check_line(i32(a.x), i32(a.y), i32(b.x), i32(b.y), v.layer, v.net, v.code) != 0;
}

void v_add(const DragNeighbour& v, Pt a, Pt b) { add(a, b, v.layer, v.net, v.code, v.type); }

// V as it lies now, found by its two ends.
TrcHandle* v_find(const DragNeighbour& v) {
  return trc_find_on_segment(v.x1, v.y1, v.x2, v.y2, 0, v.layer, v.kind);
}

DragNeighbour neighbour_of(const TrcHandle* h) {
  DragNeighbour v{};
  trc_get_ends(h, &v.x1, &v.y1, &v.x2, &v.y2);
  v.layer = h->layer;
  v.kind = kind_of(h);
  v.net = h->rec->net;
  v.code = h->rec->code;
  v.type = h->rec->flags & TRC_FLAG_VARIABLE;
  v.rec = h->rec;
  return v;
}

// What E's new element was, read before an add may re-create it.
struct NewInfo {
  bool set;
  int32_t layer;
  uint8_t code, kind;
  uint32_t net;
  Pt first;  // its first end
};

NewInfo new_info(const TrcHandle* ne) {
  NewInfo n{};
  if (!ne) return n;
  int32_t x1, y1, x2, y2;
  trc_get_ends(ne, &x1, &y1, &x2, &y2);
  return {true, ne->layer, ne->rec->code, kind_of(ne), ne->rec->net, {x1, y1}};
}

// Releases the (possibly stale) handle of E's new element and finds the
// element again at p.
void refind(TrcHandle** ne, const NewInfo& n, Pt p, int32_t dist, uint32_t net) {
  if (!n.set) return;
  if (*ne) trc_handle_free(*ne);
  *ne = trc_find_at_net(i32(p.x), i32(p.y), dist, n.layer, net, n.code, n.kind);
}

bool v_is_at(const DragNeighbour& v, Pt p) {
  TrcHandle* h = trc_find_at_net(i32(p.x), i32(p.y), reach(), v.layer, v.net, v.code, v.kind);
  const bool same = h && h->rec == v.rec;
  if (h) trc_handle_free(h);
  return same;
}

}  // namespace

int32_t trc_drag_stretch_diagonal(TrcHandle** ne, int32_t a, int32_t b, const DragNeighbour& v, int32_t cx,
                                  int32_t cy, int32_t f, int32_t g, int32_t find) {
  if (!*ne || !is_diag(v.kind)) return 0;
  const Pt c{cx, cy};
  const Pt pa = v_point_moved(v, c, f, g);
  // The far end of V lies between C and A, and the grab is on C's side.
  const int64_t cc = f == 1 ? c.x : c.y, ac = f == 1 ? pa.x : pa.y;
  const int64_t e1 = f == 1 ? v.x1 : v.y1, e2 = f == 1 ? v.x2 : v.y2;
  const bool between = g > 0 ? (cc < std::max(e1, e2) && std::max(e1, e2) < ac)
                             : (ac < std::min(e1, e2) && std::min(e1, e2) < cc);
  const bool grab_near_c = f == 1 ? abs64(b - c.y) < abs64(b - pa.y) : abs64(a - c.x) < abs64(a - pa.x);
  if (between && grab_near_c) return 0;
  int side;
  Pt s1, s2;
  if (pa.x < v.x1) {
    if (!v_clear(v, pa, {v.x1, v.y1})) return 0;
    s1 = pa, s2 = c, side = 1;
  } else if (pa.x > v.x2) {
    if (!v_clear(v, {v.x2, v.y2}, pa)) return 0;
    s1 = c, s2 = pa, side = 2;
  } else {
    return 0;
  }
  // A connector on E's new line when the new element does not reach A.
  const NewInfo info = new_info(*ne);
  int32_t nx1, ny1, nx2, ny2;
  trc_get_ends(*ne, &nx1, &ny1, &nx2, &ny2);
  const bool c_inside_v = v.x1 < c.x && c.x < v.x2;
  const int64_t a_cross = f == 1 ? pa.y : pa.x, c_cross = f == 1 ? c.y : c.x, grab = f == 1 ? b : a;
  const int64_t n_lo = f == 1 ? std::min(ny1, ny2) : nx1, n_hi = f == 1 ? std::max(ny1, ny2) : nx2;
  if (a_cross < n_lo || a_cross > n_hi) {
    const bool refused = c_inside_v ? v.kind == TRC_DIAG_DOWN
                                    : (side == 1 ? a_cross > c_cross : a_cross < c_cross);
    if (refused) return 0;
    const Pt level = f == 1 ? Pt{pa.x, c.y} : Pt{c.x, pa.y};
    if (!v_clear(v, pa, level)) return 0;
    v_add(v, pa, level);
  } else if ((a_cross < c_cross && grab > a_cross) || (a_cross >= c_cross && grab < a_cross)) {
    return 0;
  }
  refind(ne, info, pa, find, v.net);
  v_add(v, s1, s2);
  if (TrcHandle* w = trc_find_at(i32(s1.x), i32(s1.y), 1, v.layer, v.kind)) {
    trc_trim_end_window(w, i32(s1.x), i32(s1.y), i32(s2.x), i32(s2.y), side, 1);
    trc_handle_free(w);
  }
  return 1;
}

int32_t trc_drag_extend_diagonal(TrcHandle** ne, const DragNeighbour& v, int32_t a, int32_t b, int32_t cx,
                                 int32_t cy, int32_t f, int32_t g, int32_t find) {
  if (!is_diag(v.kind)) return 0;
  const Pt c{cx, cy};
  const Pt pa = v_point_moved(v, c, f, g);
  if (pa.x >= v.x1 && pa.x <= v.x2) return 0;
  const Pt e1 = pa.x < v.x1 ? pa : Pt{v.x2, v.y2}, e2 = pa.x < v.x1 ? Pt{v.x1, v.y1} : pa;
  if (!v_clear(v, e1, e2)) return 0;
  TrcHandle* ext = trc_elem_new(i32(e1.x), i32(e1.y), i32(e2.x), i32(e2.y), v.layer, v.net, v.code, v.type);
  const bool joined = *ne && obj_clearance_test(*ne, ext) == CLR_CONNECTED;
  trc_elem_free(ext);
  if (!joined || !trc_drag_stretch_diagonal(ne, a, b, v, cx, cy, f, g, find)) return 0;
  // The element across the drag axis at C loses what the stretch passes.
  const uint8_t across = f == 1 ? TRC_VERT : TRC_HORZ;
  if (TrcHandle* p = trc_find_at(cx, cy, 1, v.layer, across)) {
    int32_t x1, y1, x2, y2;
    trc_get_ends(p, &x1, &y1, &x2, &y2);
    const uint32_t net = p->rec->net;
    const uint8_t code = p->rec->code, type = p->rec->flags & TRC_FLAG_VARIABLE;
    trc_handle_free(p);
    if (f == 1) {
      const int64_t lo = std::max<int64_t>(std::min(c.y, pa.y), std::min(y1, y2));
      const int64_t hi = std::min<int64_t>(std::max(c.y, pa.y), std::max(y1, y2));
      if (lo < hi) trc_cut_line(x1, i32(lo), x1, i32(hi), v.layer, net, code, type, 1, 0);
    } else {
      const int64_t lo = std::max<int64_t>(std::min(c.x, pa.x), x1);
      const int64_t hi = std::min<int64_t>(std::max(c.x, pa.x), x2);
      if (lo < hi) trc_cut_line(i32(lo), y1, i32(hi), y1, v.layer, net, code, type, 1, 0);
    }
  }
  return 1;
}

int32_t trc_drag_follow_diagonal(TrcHandle** ne, int32_t a, int32_t b, const DragNeighbour& v, int32_t cx,
                                 int32_t cy, int32_t o1x, int32_t o1y, int32_t o2x, int32_t o2y, int32_t f,
                                 int32_t g, int32_t find) {
  if (!*ne || (kind_of(*ne) != TRC_HORZ && kind_of(*ne) != TRC_VERT)) return 0;
  if (trc_drag_stretch_diagonal(ne, a, b, v, cx, cy, f, g, find)) return 1;
  int32_t nx1, ny1, nx2, ny2;
  trc_get_ends(*ne, &nx1, &ny1, &nx2, &ny2);
  const int64_t length = kind_of(*ne) == TRC_HORZ ? int64_t{nx2} - nx1 : abs64(int64_t{ny2} - ny1);
  const Pt o1{o1x, o1y}, o2{o2x, o2y};
  if (length <= reach()) {
    // A short new element: V is dragged itself.
    TrcHandle* at_o1 = trc_find_at_net(o1x, o1y, reach(), v.layer, v.net, v.code, v.kind);
    if (!at_o1) return 0;
    trc_handle_free(at_o1);
    TrcHandle* vh = v_find(v);
    if (!vh) return 0;
    const Pt t = shifted({cx, cy}, f, g);
    const int32_t grid = grid_step();
    const int32_t r = trc_drag_section(vh, i32(t.x), i32(t.y), grid, grid, g, f, DRAG_DRIVER);
    trc_handle_free(vh);
    return r;
  }
  const bool o1_first = (g > 0 && v.kind == TRC_DIAG_UP) || (g <= 0 && v.kind == TRC_DIAG_DOWN);
  const Pt p = o1_first ? o1 : o2, q = o1_first ? o2 : o1;
  if (v_is_at(v, p)) {
    const bool first = v.kind == TRC_DIAG_UP || f == 1;
    const int32_t side = g > 0 ? (first ? 1 : 2) : (first ? 2 : 1);
    return trc_drag_bend_diagonal(ne, v, side, f, g, find);
  }
  if (v_is_at(v, q)) return trc_drag_corner(ne, v, cx, cy, f, g, find) ? 1 : 0;
  return 0;
}

int32_t trc_drag_bend_diagonal(TrcHandle** ne, const DragNeighbour& v, int32_t side, int32_t f, int32_t g,
                               int32_t find) {
  const Pt k = side == 1 ? Pt{v.x1, v.y1} : Pt{v.x2, v.y2};
  const Pt other = side == 1 ? Pt{v.x2, v.y2} : Pt{v.x1, v.y1};
  TrcHandle* corner = trc_find_at(i32(k.x), i32(k.y), reach(), v.layer, static_cast<uint8_t>(TRC_TRACES & ~v.kind));
  if (!corner) return 0;
  trc_handle_free(corner);
  // The first point from V's other end towards the corner from which the
  // leg along the drag axis is clear.
  const int32_t grid = grid_step();
  const int64_t step = k.x > other.x ? grid : -grid;
  Pt p = other;
  for (;;) {
    p.x += step;
    p.y = v_y_at(v, p.x);
    if (step > 0 ? p.x >= k.x : p.x <= k.x) return 0;
    if (v_clear(v, p, shifted(p, f, g))) break;
  }
  if (abs64(k.x - p.x) < grid) return 0;
  const NewInfo info = new_info(*ne);
  trc_cut_line(i32(p.x), i32(p.y), i32(k.x), i32(k.y), v.layer, v.net, v.code, v.type, 1, 0);
  int32_t done = 0;
  if (TrcHandle* rest = trc_find_at(i32(p.x), i32(p.y), 1, v.layer, v.kind)) {
    const Pt t = shifted(other, f, g);
    done = trc_drag_section(rest, i32(t.x), i32(t.y), grid, grid, g, f, DRAG_NO_SLIDE) != 0;
    trc_handle_free(rest);
  }
  if (done) v_add(v, p, shifted(p, f, g));
  // The corner part stays, or V is whole again after a refused drag.
  v_add(v, p, k);
  refind(ne, info, info.first, find, info.net);
  return done;
}

int32_t trc_drag_corner(TrcHandle** ne, const DragNeighbour& v, int32_t cx, int32_t cy, int32_t f, int32_t g,
                        int32_t find) {
  const bool k_second = ((v.kind == TRC_DIAG_UP || f == 1) && g > 0) || (v.kind == TRC_DIAG_DOWN && f == 2 && g <= 0);
  const Pt k = k_second ? Pt{v.x2, v.y2} : Pt{v.x1, v.y1};
  Pt near = k_second ? Pt{v.x1, v.y1} : Pt{v.x2, v.y2};
  const int near_side = k_second ? 1 : 2;
  const uint8_t other_diag = v.kind == TRC_DIAG_UP ? TRC_DIAG_DOWN : TRC_DIAG_UP;
  const NewInfo info = new_info(*ne);
  int32_t w = 0;
  if (TrcHandle* at_k = trc_find_at(i32(k.x), i32(k.y), reach(), v.layer, TRC_HORZ | TRC_VERT | other_diag)) {
    const bool is_new = *ne && at_k->rec == (*ne)->rec;
    w = kind_of(at_k);
    trc_handle_free(at_k);
    if (is_new) return 0;
  } else if (PadHandle* pad = pad_find_at(i32(k.x), i32(k.y), pad_search_margin(), v.layer)) {
    pad_handle_free(pad);
    w = f == 1 ? TRC_VERT : TRC_HORZ;
  } else {
    return 0;
  }
  const Pt c{cx, cy};
  const bool near_corner = abs64(k.x - c.x) < abs64(g);
  Pt m, c1;
  if (near_corner) {
    m = f == 1 ? Pt{c.x + g, k.y} : Pt{k.x, c.y + g};
    c1 = shifted(c, f, g);
    if (!v_clear(v, c1, m) || !v_clear(v, k, m)) return 0;
    v_add(v, k, m);
    if (TrcHandle* vh = v_find(v)) {
      trc_trim_end(vh, near_side, 1);
      trc_handle_free(vh);
    }
  } else {
    m = v_point_moved(v, c, f, g);
    c1 = f == 1 ? Pt{m.x, c.y} : Pt{c.x, m.y};
    if (!v_clear(v, c1, m)) return 0;
    // A contact exactly at C must not stop the trim.
    if (near.x == c.x) {
      const int64_t dx = k.x > near.x ? 1 : -1;
      near = {near.x + dx, v_y_at(v, near.x + dx)};
    }
    if (TrcHandle* vh = v_find(v)) {
      trc_trim_end_window(vh, i32(near.x), i32(near.y), i32(m.x), i32(m.y), near_side, 1);
      trc_handle_free(vh);
    }
  }
  v_add(v, c1, m);
  if (info.kind == TRC_HORZ || info.kind == TRC_VERT) refind(ne, info, m, find, info.net);
  if (near_corner && w == f) {
    if (TrcHandle* t = trc_find_at(i32(k.x), i32(k.y), reach(), v.layer, static_cast<uint8_t>(f))) {
      trc_trim_ends(t, 1);
      trc_handle_free(t);
    }
  }
  return 1;
}

namespace {

// ---- touching traces ----

void trc_drag_traces(const Dragged& d, const std::vector<TraceContact>& contacts, int32_t flags) {
  const int32_t f = d.dir;
  const int side_a = d.g <= 0 ? 2 : 1;
  const int32_t g = i32(d.g);
  TrcHandle* old = trc_elem_new(i32(d.o1.x), i32(d.o1.y), i32(d.o2.x), i32(d.o2.y), d.layer, d.net, d.code, d.flags);
  for (const TraceContact& tc : contacts) {
    TrcHandle* v = trc_find_at_net(i32(tc.c.x), i32(tc.c.y), (d.width + tc.width + 1) / 2, d.layer, tc.net, tc.code,
                                   tc.kind);
    if (!v) continue;
    TrcHandle* ne = new_element(d);
    const bool meets_new = ne && obj_touch_test(v, ne) > 0;
    if (meets_new) {
      if (!(v->rec->flags & DRAG_MARK)) {
        mark(v, DRAG_MARK);
        int32_t x1, y1, x2, y2;
        trc_get_ends(v, &x1, &y1, &x2, &y2);
        const Pt end_a = side_a == 1 ? Pt{x1, y1} : Pt{x2, y2};
        const Pt other = side_a == 1 ? Pt{x2, y2} : Pt{x1, y1};
        if (end_a.x == tc.c.x && end_a.y == tc.c.y) {
          trc_trim_ends_inner(v, side_a, 1);
          if (TrcHandle* w = trc_find_at(i32(other.x), i32(other.y), 1, d.layer, tc.kind)) {
            trc_trim_end_keeping(w, d.g <= 0 ? 1 : 2, d.keep, 1);
            trc_handle_free(w);
          }
        } else {
          trc_trim_ends_keeping(v, d.keep, 1);
        }
      }
      trc_handle_free(v);
      if (ne) trc_handle_free(ne);
      continue;
    }
    // Strictly inside E's old extent; a flagged end counts as inside.
    const bool x_in = tc.c.x > d.o1.x && tc.c.x < d.o2.x;
    const int64_t ylo = d.o1.y < d.o2.y ? d.o1.y : d.o2.y, yhi = d.o1.y < d.o2.y ? d.o2.y : d.o1.y;
    const bool y_in = tc.kind != TRC_VERT || (tc.c.y > ylo && tc.c.y < yhi);
    const bool at_first = abs64(tc.c.x - d.o1.x) <= 1 && abs64(tc.c.y - d.o1.y) <= 1;
    const bool at_second = abs64(tc.c.x - d.o2.x) <= 1 && abs64(tc.c.y - d.o2.y) <= 1;
    const bool inside = (x_in && y_in) || (at_first && (flags & (DRAG_END1_LEG | DRAG_END1_DIAG))) ||
                        (at_second && (flags & (DRAG_END2_LEG | DRAG_END2_DIAG)));
    const bool marked = (v->rec->flags & DRAG_MARK) != 0;
    const DragNeighbour vn = neighbour_of(v);
    const int32_t cx = i32(tc.c.x), cy = i32(tc.c.y);
    if ((marked && tc.kind != f) ||
        (obj_touch_test(v, old) == 0 && (inside || obj_clearance_test(v, old) != CLR_CONNECTED))) {
      trc_handle_free(v);
      trc_drag_extend_diagonal(&ne, vn, d.a, d.b, cx, cy, f, g, reach());
      if (ne) trc_handle_free(ne);
      continue;
    }
    mark(v, DRAG_MARK);
    bool done = false;
    const uint8_t follows = f == 1 ? TRC_VERT : TRC_HORZ;
    if (tc.kind == follows) {
      const Pt t = shifted(tc.c, f, d.g);
      const int32_t grid = grid_get();
      done = trc_drag_section(v, i32(t.x), i32(t.y), grid, grid, g, f, DRAG_DRIVER) != 0;
      trc_handle_free(v);
    } else if (is_diag(tc.kind)) {
      trc_handle_free(v);
      done = trc_drag_follow_diagonal(&ne, d.a, d.b, vn, cx, cy, i32(d.o1.x), i32(d.o1.y), i32(d.o2.x),
                                      i32(d.o2.y), f, g, reach()) != 0;
    } else {
      trc_handle_free(v);
    }
    if (ne) trc_handle_free(ne);
    if (!done) {
      // The leg in the drag direction keeps the contact; what it leaves
      // dangling on the contact's side is trimmed.
      const Pt far = shifted(tc.c, f, d.g);
      add(tc.c, far, d.layer, tc.net, tc.code, tc.type);
      const uint8_t leg_kind = f == 1 ? TRC_HORZ : TRC_VERT;
      if (TrcHandle* w = trc_find_at(i32(far.x), i32(far.y), reach(), d.layer, leg_kind)) {
        trc_trim_end_keeping(w, side_a, d.keep, 1);
        trc_handle_free(w);
      }
    }
  }
  trc_elem_free(old);
}

// ---- touching pins and vias ----

void trc_drag_pads(const Dragged& d, const std::vector<PadContact>& pads, ConnNode* trace_list) {
  TrcHandle* old = trc_elem_new(i32(d.o1.x), i32(d.o1.y), i32(d.o2.x), i32(d.o2.y), d.layer, d.net, d.code, d.flags);
  for (const PadContact& pc : pads) {
    PadHandle* p = pad_get_at(pc.x, pc.y);
    if (!p) continue;
    if ((p->rec->shift & VIA_MOVING_MARK) ||
        trc_drag_pad_on_contact(trace_list, p, i32(d.o1.x), i32(d.o1.y), i32(d.o2.x), i32(d.o2.y)) ||
        obj_pad_clearance_test(old, p) != CLR_CONNECTED) {
      pad_handle_free(p);
      continue;
    }
    const Pt c = centre_pt(p);
    // The point of E's old line level with the centre, and of the new line.
    Pt on_old, on_new;
    if (d.dir == 1) {
      int64_t u = c.y;
      const int64_t lo = d.o1.y < d.o2.y ? d.o1.y : d.o2.y, hi = d.o1.y < d.o2.y ? d.o2.y : d.o1.y;
      const int64_t x_old = d.kind == TRC_VERT ? d.o1.x : d.kind == TRC_DIAG_UP ? d.o1.x + (u - d.o1.y)
                                                                              : d.o1.x - (u - d.o1.y);
      on_old = {x_old, u};
      u = u < lo ? lo : u > hi ? hi : u;
      const int64_t x_new = (d.kind == TRC_VERT ? d.o1.x : d.kind == TRC_DIAG_UP ? d.o1.x + (u - d.o1.y)
                                                                                 : d.o1.x - (u - d.o1.y)) + d.g;
      on_new = {x_new, u};
    } else {
      int64_t t = c.x;
      const int64_t lo = d.o1.x, hi = d.o2.x;
      const int64_t y_old = d.kind == TRC_HORZ ? d.o1.y : d.kind == TRC_DIAG_UP ? d.o1.y + (t - d.o1.x)
                                                                              : d.o1.y - (t - d.o1.x);
      on_old = {t, y_old};
      t = t < lo ? lo : t > hi ? hi : t;
      const int64_t y_new = (d.kind == TRC_HORZ ? d.o1.y : d.kind == TRC_DIAG_UP ? d.o1.y + (t - d.o1.x)
                                                                                 : d.o1.y - (t - d.o1.x)) + d.g;
      on_new = {t, y_new};
    }
    bool moved = false;
    if (pc.via) {
      const Pt to = shifted(on_old, d.dir, d.g);
      moved = via_move(p, i32(to.x), i32(to.y)) != 0;
    }
    if (!moved) {
      const Pt from = d.dir == 1 ? Pt{c.x, on_new.y} : Pt{on_new.x, c.y};
      // The leg runs from the pad to the moved element; what it merged with
      // beyond the pad goes when it dangles.
      if (from.x != on_new.x || from.y != on_new.y) {
        add(from, on_new, d.layer, d.net, d.code, d.flags & TRC_FLAG_VARIABLE);
        const uint8_t leg_kind = d.dir == 1 ? TRC_HORZ : TRC_VERT;
        if (TrcHandle* l = trc_find_at(i32(on_new.x), i32(on_new.y), reach(), d.layer, leg_kind)) {
          trc_trim_ends(l, 1);
          trc_handle_free(l);
        }
      }
    }
    pad_handle_free(p);
  }
  trc_elem_free(old);
}

// A diagonal E's end leg from its neighbour's line: from the point Q of E's
// old line level with the new end, so that the neighbour keeps its angle.
// The neighbour loses its part beyond Q. false when there is no neighbour
// at Q or the leg is not clear.
bool diagonal_leg(const Dragged& d, Pt n, int end) {
  const int64_t q_off = d.kind == TRC_DIAG_UP ? d.g : -d.g;
  const Pt q = d.dir == 1 ? Pt{n.x, n.y + q_off} : Pt{n.x + q_off, n.y};
  TrcHandle* at_q = trc_find_at_net(i32(q.x), i32(q.y), reach(), d.layer, d.net, d.code, d.kind);
  if (!at_q) return false;
  if (!drc_check_line(i32(q.x), i32(q.y), i32(n.x), i32(n.y), d.layer, d.net, d.code)) {
    trc_handle_free(at_q);
    return false;
  }
  trc_handle_free(at_q);
  add(q, n, d.layer, d.net, d.code, d.flags);
  if (TrcHandle* again = trc_find_at_net(i32(q.x), i32(q.y), 1, d.layer, d.net, d.code, d.kind)) {
    trc_trim_ends_inner(again, end == 0 ? 2 : 1, 1);
    trc_handle_free(again);
  }
  return true;
}

int clear_visit(TrcHandle* h) {
  h->rec->flags = static_cast<uint8_t>(h->rec->flags & ~g_rc.clear_bits);
  return 0;
}

// An element without length: a stand-in for a new element.
int point_visit(TrcHandle* h) {
  int32_t x1, y1, x2, y2;
  trc_get_ends(h, &x1, &y1, &x2, &y2);
  if (x1 != x2 || y1 != y2 || g_rc.found) return 0;
  g_rc.found = trc_handle_copy(trc_handle_alloc(), h);
  return 1;
}

void clear_new_mark(const Dragged& d) {
  if (TrcHandle* ne = new_element(d)) {
    ne->rec->flags = static_cast<uint8_t>(ne->rec->flags & ~DRAG_NEW_MARK);
    trc_handle_free(ne);
  }
}

}  // namespace

namespace {

// The straight key and running values of the line a-b of the kind.
void line_key(uint8_t k, Pt a, Pt b, int32_t* key, int32_t* s1, int32_t* s2) {
  switch (k) {
    case TRC_HORZ: *key = i32(a.y), *s1 = i32(a.x), *s2 = i32(b.x); break;
    case TRC_VERT: *key = i32(a.x), *s1 = i32(a.y), *s2 = i32(b.y); break;
    case TRC_DIAG_UP: *key = i32(a.x - a.y), *s1 = i32(a.x + a.y), *s2 = i32(b.x + b.y); break;
    default: *key = i32(a.x + a.y), *s1 = i32(a.x - a.y), *s2 = i32(b.x - b.y); break;
  }
}

// The reconnection of d with the contacts as read before anything changed.
void reconnect(const Dragged& d, const std::vector<TraceContact>& tcs, const std::vector<PadContact>& pcs,
               ConnNode* traces, int32_t flags) {
  // The old place goes; the new element comes.
  trc_cut_line(i32(d.o1.x), i32(d.o1.y), i32(d.o2.x), i32(d.o2.y), d.layer, d.net, d.code, d.flags, 1, 0);
  add(d.n1, d.n2, d.layer, d.net, d.code, d.flags);
  // Ends: where an element of E's kind continues E's old position (what is
  // left of E itself when only a part moved), a leg along the drag axis
  // joins it; when the end follows a diagonal neighbour it is trimmed.
  for (int end = 0; end < 2; ++end) {
    const Pt o = end == 0 ? d.o1 : d.o2, n = end == 0 ? d.n1 : d.n2;
    const int32_t leg = end == 0 ? DRAG_END1_LEG : DRAG_END2_LEG;
    const int32_t diag = end == 0 ? DRAG_END1_DIAG : DRAG_END2_DIAG;
    if (!(flags & (leg | diag))) continue;
    TrcHandle* nb = trc_find_at_net(i32(o.x), i32(o.y), reach(), d.layer, d.net, d.code, d.kind);
    if (!nb) continue;
    mark(nb, DRAG_MARK);
    if (flags & leg) {
      trc_handle_free(nb);
      if (!(is_diag(d.kind) && diagonal_leg(d, n, end))) {
        add(o, n, d.layer, d.net, d.code, d.flags);
        // What the leg merged with beyond the old end goes when it dangles.
        const uint8_t leg_kind = d.dir == 1 ? TRC_HORZ : TRC_VERT;
        if (TrcHandle* l = trc_find_at(i32(n.x), i32(n.y), reach(), d.layer, leg_kind)) {
          trc_trim_end_keeping(l, d.g <= 0 ? 2 : 1, d.keep, 1);
          trc_handle_free(l);
        }
        // The trim may have re-made the leg: it is marked as found again.
        if (TrcHandle* l = trc_find_at_net(i32(n.x), i32(n.y), reach(), d.layer, d.net, d.code, leg_kind)) {
          mark(l, DRAG_MARK);
          trc_handle_free(l);
        }
      }
    } else {
      trc_trim_ends_keeping(nb, d.keep, 1);
      trc_handle_free(nb);
    }
  }
  // A new element that could not be made (no length) still has to hold its
  // neighbours while they are reconnected: it stands in the layer for that
  // time only.
  TrcHandle* stand_in = nullptr;
  if (TrcHandle* ne = new_element(d)) {
    mark(ne, DRAG_MARK | DRAG_NEW_MARK);
    trc_handle_free(ne);
  } else {
    int32_t key, s1, s2;
    line_key(d.kind, d.n1, d.n2, &key, &s1, &s2);
    if (TrcHandle* ins = trc_insert_line(static_cast<TrcKind>(d.kind), key, s1, s2, d.layer, d.net, d.code,
                                         static_cast<uint8_t>(d.flags | DRAG_MARK | DRAG_NEW_MARK)))
      stand_in = trc_handle_copy(trc_handle_alloc(), ins);
  }
  trc_drag_traces(d, tcs, flags);
  trc_drag_pads(d, pcs, traces);
  clear_new_mark(d);
  if (stand_in) {
    trc_handle_free(stand_in);
    // Found again: the reconnection may have re-created it. Only a stand-in
    // without length goes; one with length is E's copper.
    g_rc.found = nullptr;
    trc_sweep(i32(d.n1.x), i32(d.n1.y), i32(d.n1.x), i32(d.n1.y), SWEEP_SEGMENT, 1, d.layer, d.kind, point_visit);
    if (TrcHandle* s = g_rc.found) {
      trc_unlink(s);
      trc_handle_free(s);
    }
  } else if (rt_is_active() && (flags & DRAG_DRIVER)) {
    if (TrcHandle* ne = new_element(d)) {
      trc_trim_ends(ne, 1);
      trc_handle_free(ne);
    }
  }
}

}  // namespace

void trc_drag_reconnect(TrcHandle* e, int32_t a, int32_t b, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                        ConnNode* traces, ConnNode* pads, int32_t dir, int32_t g, int32_t flags) {
  Dragged d = dragged_of(e, x1, y1, x2, y2, dir, g);
  d.a = a, d.b = b;
  d.keep = free_ends(traces);
  reconnect(d, trace_contacts(traces), pad_contacts(pads), traces, flags);
}

namespace {

// What holds an end of a sliding diagonal.
enum HoldKind { HOLD_NONE, HOLD_TRACE, HOLD_PAD, HOLD_MOVING_VIA };
struct Holder {
  HoldKind what;
  uint32_t net;  // the holding element's net, code and trace-type bit
  uint8_t code, type;
};

bool same_pt(Pt p, Pt q) { return p.x == q.x && p.y == q.y; }

// The via being moved by via_move, with its centre exactly at p.
bool moving_via_at(Pt p, int32_t layer) {
  PadHandle* v = pad_find_at(i32(p.x), i32(p.y), pad_search_margin(), layer);
  if (!v) return false;
  const bool at = !v->rec->comp && (v->rec->shift & VIA_MOVING_MARK) && same_pt(centre_pt(v), p);
  pad_handle_free(v);
  return at;
}

// The holder of the old end o (new end n): an element of the kind, else a
// pin or via; a moving via only when it stands exactly there. While a via
// is moved, the grab point at the new end is held by it.
Holder holder_at(const Dragged& d, Pt o, Pt n, uint8_t kind) {
  Holder h{HOLD_NONE, 0, 0, 0};
  if (TrcHandle* t = trc_find_at(i32(o.x), i32(o.y), 1, d.layer, kind)) {
    h = {HOLD_TRACE, t->rec->net, t->rec->code, static_cast<uint8_t>(t->rec->flags & TRC_FLAG_VARIABLE)};
    trc_handle_free(t);
    return h;
  }
  if (PadHandle* p = pad_find_at(i32(o.x), i32(o.y), pad_search_margin(), d.layer)) {
    const bool moving = !p->rec->comp && (p->rec->shift & VIA_MOVING_MARK);
    const bool exact = same_pt(centre_pt(p), o);
    pad_handle_free(p);
    if (!moving || exact) return {HOLD_PAD, d.net, d.code, static_cast<uint8_t>(d.flags & TRC_FLAG_VARIABLE)};
  }
  if (n.x == d.a && n.y == d.b && moving_via_at(n, d.layer)) h.what = HOLD_MOVING_VIA;
  return h;
}

// The point of the moved line of d whose coordinate across the drag axis
// is that of p (x for a move along x, y along y).
Pt moved_line_at(const Dragged& d, Pt p) {
  const bool up = d.kind == TRC_DIAG_UP;
  const int64_t key = up ? d.n1.x - d.n1.y : d.n1.x + d.n1.y;
  if (d.dir == 1) return {p.x, up ? p.x - key : key - p.x};
  return {up ? p.y + key : key - p.y, p.y};
}

bool clear_for(Pt a, Pt b, int32_t layer, uint32_t net, uint8_t code) {
  return same_pt(a, b) || drc_check_line(i32(a.x), i32(a.y), i32(b.x), i32(b.y), layer, net, code) != 0;
}

}  // namespace

int32_t trc_drag_diagonal(TrcHandle* e, int32_t a, int32_t b, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                          ConnNode* traces, ConnNode* pads, int32_t dir, int32_t g, int32_t flags) {
  if (!is_diag(kind_of(e)) || (dir != 1 && dir != 2)) return 0;
  Dragged d = dragged_of(e, x1, y1, x2, y2, dir, g);
  d.a = a, d.b = b;
  // Ends given against the element's own order are exchanged.
  const bool exchanged = d.o1.x > d.o2.x || (d.o1.x == d.o2.x && d.o1.y > d.o2.y);
  if (exchanged) {
    std::swap(d.o1, d.o2);
    std::swap(d.n1, d.n2);
    flags |= DRAG_END1_LEG;
  }
  // The first end slides along an element of the drag axis' kind, the
  // second along one of the other orthogonal kind; pins and vias hold too.
  const uint8_t axis_kind = dir == 1 ? TRC_HORZ : TRC_VERT, other_kind = dir == 1 ? TRC_VERT : TRC_HORZ;
  const Holder h1 = holder_at(d, d.o1, d.n1, axis_kind);
  const Holder h2 = holder_at(d, d.o2, d.n2, other_kind);
  if (h1.what == HOLD_NONE || h2.what == HOLD_NONE) return 0;
  // A second end held by the moving via goes with it: E only shifts. Else
  // the second end slides, and a move beyond E's extent would turn E over.
  if (h2.what != HOLD_MOVING_VIA) {
    const int64_t extent = dir == 1 ? abs64(d.o2.x - d.o1.x) : abs64(d.o2.y - d.o1.y);
    if (abs64(d.g) > extent) {
      if (h1.what == HOLD_MOVING_VIA) return 0;  // E would leave the via
      d.g = d.g < 0 ? -extent : extent;
      d.n1 = shifted(d.o1, dir, d.g);
      d.n2 = shifted(d.o2, dir, d.g);
    }
  }
  const Pt m2 = h2.what == HOLD_MOVING_VIA ? d.n2 : moved_line_at(d, d.o2);
  const bool extend = h2.what != HOLD_MOVING_VIA;
  if (extend && !clear_for(d.o2, m2, d.layer, h2.net, h2.code)) return 0;
  if (h1.what == HOLD_MOVING_VIA && !clear_for(d.o1, d.n1, d.layer, d.net, d.code)) return 0;
  if (h2.what == HOLD_MOVING_VIA && !clear_for(d.o2, d.n2, d.layer, d.net, d.code)) return 0;
  if (exchanged && !clear_for(d.n1, m2, d.layer, d.net, d.code)) return 0;
  // The contacts are read before anything changes.
  const std::vector<TraceContact> tcs = trace_contacts(traces);
  const std::vector<PadContact> pcs = pad_contacts(pads);
  d.keep = free_ends(traces);
  if (extend) add(d.o2, m2, d.layer, h2.net, h2.code, h2.type);
  // E loses the part beyond the new second end's projection (or gains the
  // part up to it, when E grows).
  const Pt proj = shifted(m2, dir, -d.g);
  if (!same_pt(proj, d.o2))
    trc_cut_line(i32(d.o2.x), i32(d.o2.y), i32(proj.x), i32(proj.y), d.layer, d.net, d.code, d.flags, 1, 0);
  Dragged r = d;
  r.o2 = proj;
  r.n2 = m2;
  TrcHandle* rest = same_pt(r.o1, r.o2) ? nullptr
                                        : trc_find_at_net(i32((r.o1.x + r.o2.x) / 2), i32((r.o1.y + r.o2.y) / 2), 1,
                                                          d.layer, d.net, d.code, d.kind);
  if (rest) {
    trc_handle_free(rest);
    reconnect(r, tcs, pcs, traces, flags | DRAG_NO_SLIDE);
  } else {
    // E is gone (moved by its whole extent): its neighbours meet at the
    // corner. The second neighbour is only trimmed below, never dragged.
    r.o2 = d.o2;
    std::vector<TraceContact> kept;
    for (const TraceContact& tc : tcs)
      if (!(tc.kind == other_kind && abs64(tc.c.x - d.o2.x) <= 1 && abs64(tc.c.y - d.o2.y) <= 1)) kept.push_back(tc);
    trc_drag_traces(r, kept, flags | DRAG_NO_SLIDE);
    trc_drag_pads(r, pcs, traces);
  }
  if (h2.what == HOLD_TRACE) {
    if (TrcHandle* sn = trc_find_at(i32(m2.x), i32(m2.y), 1, d.layer, other_kind)) {
      if (!(sn->rec->flags & DRAG_MARK)) trc_trim_ends_keeping(sn, d.keep, 1);
      trc_handle_free(sn);
    }
  }
  return 1;
}

int32_t trc_drag_pad_on_contact(ConnNode* traces, const PadHandle* pad, int32_t ox1, int32_t oy1, int32_t ox2,
                                int32_t oy2) {
  const Pt c = centre_pt(pad);
  GeoSeg* seg = seg_new(ox1, oy1, ox2, oy2);
  int32_t fx = 0, fy = 0;
  seg_line_foot(static_cast<int32_t>(c.x), static_cast<int32_t>(c.y), seg, &fx, &fy);
  seg_free(seg);
  if (fx == c.x && fy == c.y) return 0;
  for (ConnNode* n = traces; n; n = n->next)
    if (abs64(int64_t{n->x} - fx) <= 1 && abs64(int64_t{n->y} - fy) <= 1) return 1;
  return 0;
}

void trc_drag_marks_clear() {
  g_rc.clear_bits = DRAG_MARK;
  // Any-angle elements and arcs are marked too when they touched E.
  trc_walk(0, TRC_TRACES, clear_visit);
}
