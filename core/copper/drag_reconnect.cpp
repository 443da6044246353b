// Drag reconnection.
#include "core/copper/drag_reconnect.h"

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
};

struct ReconnectState {
  uint8_t clear_bits;  // marks the clearing walk removes
};
ReconnectState g_rc = {0};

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

// The centre of a pin or via (a shifted via's diagonal offset taken off).
Pt pad_centre(const PadHandle* p) {
  Pt c{p->x, p->y};
  const int s = p->rec->comp ? 0 : (p->rec->shift & PAD_SHIFT_MASK);
  if (s) {
    int32_t dx = 0, dy = 0;
    if (pad_diag_offset(s, &dx, &dy, p->rec->code)) c.x -= dx, c.y -= dy;
  }
  return c;
}

// ---- touching traces ----

void drag_traces(const Dragged& d, const std::vector<TraceContact>& contacts, int32_t flags) {
  const int32_t f = d.dir;
  const int side_a = d.g <= 0 ? 2 : 1;
  TrcHandle* old = trc_elem_new(i32(d.o1.x), i32(d.o1.y), i32(d.o2.x), i32(d.o2.y), d.layer, d.net, d.code, d.flags);
  for (const TraceContact& tc : contacts) {
    TrcHandle* v = trc_find_at_net(i32(tc.c.x), i32(tc.c.y), (d.width + tc.width + 1) / 2, d.layer, tc.net, tc.code,
                                   tc.kind);
    if (!v) continue;
    TrcHandle* ne = new_element(d);
    const bool meets_new = ne && obj_touch_test(v, ne) > 0;
    if (ne) trc_handle_free(ne);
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
            trc_trim_end(w, d.g <= 0 ? 1 : 2, 1);
            trc_handle_free(w);
          }
        } else {
          trc_trim_ends(v, 1);
        }
      }
      trc_handle_free(v);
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
    if ((marked && tc.kind != f) ||
        (obj_touch_test(v, old) == 0 && (inside || obj_clearance_test(v, old) != CLR_CONNECTED))) {
      // A diagonal neighbour would be stretched here; orthogonal ones stay.
      trc_handle_free(v);
      continue;
    }
    mark(v, DRAG_MARK);
    bool done = false;
    const uint8_t follows = f == 1 ? TRC_VERT : TRC_HORZ;
    if (tc.kind == follows) {
      const Pt t = shifted(tc.c, f, d.g);
      const int32_t grid = grid_get();
      done = trc_drag_section(v, i32(t.x), i32(t.y), grid, grid, i32(d.g), f, DRAG_DRIVER) != 0;
    }
    trc_handle_free(v);
    // The leg in the drag direction keeps the contact; it ends on the
    // moved element, so nothing of it dangles.
    if (!done) add(tc.c, shifted(tc.c, f, d.g), d.layer, tc.net, tc.code, tc.type);
  }
  trc_elem_free(old);
}

// ---- touching pins and vias ----

void drag_pads(const Dragged& d, const std::vector<PadContact>& pads, ConnNode* trace_list) {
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
    const Pt c = pad_centre(p);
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
      // The leg runs from the pad to the moved element and dangles nowhere.
      add(from, on_new, d.layer, d.net, d.code, d.flags & TRC_FLAG_VARIABLE);
    }
    pad_handle_free(p);
  }
  trc_elem_free(old);
}

int clear_visit(TrcHandle* h) {
  h->rec->flags = static_cast<uint8_t>(h->rec->flags & ~g_rc.clear_bits);
  return 0;
}

void clear_new_mark(const Dragged& d) {
  if (TrcHandle* ne = new_element(d)) {
    ne->rec->flags = static_cast<uint8_t>(ne->rec->flags & ~DRAG_NEW_MARK);
    trc_handle_free(ne);
  }
}

}  // namespace

void trc_drag_reconnect(TrcHandle* e, int32_t, int32_t, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                        ConnNode* traces, ConnNode* pads, int32_t dir, int32_t g, int32_t flags) {
  const Dragged d = dragged_of(e, x1, y1, x2, y2, dir, g);
  const std::vector<TraceContact> tcs = trace_contacts(traces);
  const std::vector<PadContact> pcs = pad_contacts(pads);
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
      add(o, n, d.layer, d.net, d.code, d.flags);
    } else {
      trc_trim_ends(nb, 1);
      trc_handle_free(nb);
    }
  }
  if (TrcHandle* ne = new_element(d)) {
    mark(ne, DRAG_MARK | DRAG_NEW_MARK);
    trc_handle_free(ne);
  }
  drag_traces(d, tcs, flags);
  drag_pads(d, pcs, traces);
  clear_new_mark(d);
  if (rt_is_active() && (flags & DRAG_DRIVER)) {
    if (TrcHandle* ne = new_element(d)) {
      trc_trim_ends(ne, 1);
      trc_handle_free(ne);
    }
  }
}

int32_t trc_drag_diagonal(TrcHandle* e, int32_t, int32_t, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                          ConnNode* traces, ConnNode* pads, int32_t dir, int32_t g, int32_t flags) {
  (void)flags;
  Dragged d = dragged_of(e, x1, y1, x2, y2, dir, g);
  if (!is_diag(d.kind)) return 0;
  const uint8_t axis_kind = dir == 1 ? TRC_HORZ : TRC_VERT, other_kind = dir == 1 ? TRC_VERT : TRC_HORZ;
  // The end that slides along an element of the drag axis' kind and the end
  // held by one of the other orthogonal kind.
  for (int pass = 0; pass < 2; ++pass) {
    const Pt p = pass == 0 ? d.o1 : d.o2, q = pass == 0 ? d.o2 : d.o1;
    TrcHandle* first = trc_find_at(i32(p.x), i32(p.y), 1, d.layer, axis_kind);
    TrcHandle* second = first ? trc_find_at(i32(q.x), i32(q.y), 1, d.layer, other_kind) : nullptr;
    if (!first || !second) {
      if (first) trc_handle_free(first);
      if (second) trc_handle_free(second);
      continue;
    }
    // The extent of E along the drag axis limits the move.
    const int64_t extent = dir == 1 ? abs64(q.x - p.x) : abs64(q.y - p.y);
    if (abs64(g) > extent) g = g < 0 ? -extent : extent;
    const Pt p2 = shifted(p, dir, g);
    // E's moved line meets the second neighbour's line (x = q.x for dir 1).
    const int64_t slope = (q.y - p.y) * (q.x - p.x) > 0 ? 1 : -1;
    Pt q2 = q;
    if (dir == 1) q2.y = p2.y + slope * (q.x - p2.x);
    else q2.x = p2.x + slope * (q.y - p2.y);
    const uint32_t snet = second->rec->net;
    const uint8_t scode = second->rec->code, stype = second->rec->flags & TRC_FLAG_VARIABLE;
    const uint32_t fnet = first->rec->net;
    const uint8_t fcode = first->rec->code, ftype = first->rec->flags & TRC_FLAG_VARIABLE;
    int32_t sx1, sy1, sx2, sy2;
    trc_get_ends(second, &sx1, &sy1, &sx2, &sy2);
    const bool q2_on_second = dir == 1 ? (q2.y >= (sy1 < sy2 ? sy1 : sy2) && q2.y <= (sy1 < sy2 ? sy2 : sy1))
                                       : (q2.x >= sx1 && q2.x <= sx2);
    trc_handle_free(first);
    trc_handle_free(second);
    const bool ok =
        (q2_on_second || drc_check_line(i32(q.x), i32(q.y), i32(q2.x), i32(q2.y), d.layer, snet, scode)) &&
        drc_check_line(i32(p2.x), i32(p2.y), i32(q2.x), i32(q2.y), d.layer, d.net, d.code) &&
        drc_check_line(i32(p.x), i32(p.y), i32(p2.x), i32(p2.y), d.layer, fnet, fcode);
    if (!ok) return 0;
    const std::vector<TraceContact> all = trace_contacts(traces);
    std::vector<TraceContact> tcs;
    for (const TraceContact& tc : all)
      if (!(abs64(tc.c.x - p.x) <= 1 && abs64(tc.c.y - p.y) <= 1) && !(abs64(tc.c.x - q.x) <= 1 && abs64(tc.c.y - q.y) <= 1))
        tcs.push_back(tc);
    const std::vector<PadContact> pcs = pad_contacts(pads);
    trc_cut_line(i32(d.o1.x), i32(d.o1.y), i32(d.o2.x), i32(d.o2.y), d.layer, d.net, d.code, d.flags, 1, 0);
    // The first neighbour follows the end along its own line.
    trc_cut_line(i32(p.x), i32(p.y), i32(p2.x), i32(p2.y), d.layer, fnet, fcode, ftype, 1, 0);
    if (!q2_on_second) {
      add(q, q2, d.layer, snet, scode, stype);
    } else {
      trc_cut_line(i32(q.x), i32(q.y), i32(q2.x), i32(q2.y), d.layer, snet, scode, stype, 1, 0);
    }
    add(p2, q2, d.layer, d.net, d.code, d.flags);
    // A neighbour that now only overlaps the moved end is trimmed back.
    if (TrcHandle* fn = trc_find_at(i32(p2.x), i32(p2.y), 1, d.layer, axis_kind)) {
      mark(fn, DRAG_MARK);
      trc_handle_free(fn);
    }
    if (TrcHandle* sn = trc_find_at(i32(q2.x), i32(q2.y), 1, d.layer, other_kind)) {
      mark(sn, DRAG_MARK);
      trc_handle_free(sn);
    }
    d.o1 = pass == 0 ? p : q;
    d.o2 = pass == 0 ? q : p;
    d.n1 = pass == 0 ? p2 : q2;
    d.n2 = pass == 0 ? q2 : p2;
    d.g = g;
    if (TrcHandle* ne = new_element(d)) {
      mark(ne, DRAG_MARK);
      trc_handle_free(ne);
    }
    drag_traces(d, tcs, 0);
    drag_pads(d, pcs, traces);
    return 1;
  }
  return 0;
}

int32_t trc_drag_pad_on_contact(ConnNode* traces, const PadHandle* pad, int32_t ox1, int32_t oy1, int32_t ox2,
                                int32_t oy2) {
  const Pt c = pad_centre(pad);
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
  trc_walk(0, TRC_STRAIGHT, clear_visit);
}
