// Contact lists, copper-area splitting, connected layers of a pin or via,
// the per-object clearance checks and their markers, work-area tests.
#include "core/copper/connectivity.h"

#include <algorithm>
#include <cstdint>

#include "core/board/board_texts.h"
#include "core/board/debug_log.h"
#include "core/board/design_params.h"
#include "core/board/layers.h"
#include "core/board/technology.h"
#include "core/copper/clearance.h"
#include "core/copper/drc.h"
#include "core/copper/net_highlight.h"
#include "core/copper/pad_geometry.h"
#include "core/copper/pad_store.h"
#include "core/copper/ratsnest.h"
#include "core/copper/spatial_search.h"
#include "core/copper/trace_store.h"
#include "core/route/area_search.h"
#include "core/route/route_services.h"
#include "core/services.h"
#include "libs/graph/angles.h"
#include "libs/graph/crossings.h"
#include "libs/graph/distances.h"
#include "libs/graph/point_queries.h"
#include "libs/graph/stroke_font.h"
#include "libs/records/record_pool.h"

namespace {

constexpr int32_t kWork = 1000000000;

// What a running search hands its visitor; saved and restored around every
// search so that visitors may start nested ones.
struct SearchCtx {
  const TrcHandle* elem;  // element the search is about
  const PadHandle* pad;   // pin or via the search is about
  ConnNode* list;         // list being built
  int32_t rx, ry;         // reference point of a pad contact search
  int32_t layer;          // layer of a pad search
  int first_hit;          // stop at the first connected element, no nodes
  int found;              // first_hit: one was found
  int outline;            // trace check: the board-outline pass
  ConnFound* into;        // contacts gathered without nodes (null: build list)
  struct PadBoxes* self_boxes;  // pad check: the checked pad's boxes per layer
};

// The checked pad's boxes by layer, each made when first asked for: a pad
// check tests the one pad against every neighbour on several layers.
struct PadBoxes {
  uint64_t made;  // bit n: box[n] holds layer n
  PadLayerBox box[TRC_LAYERS + 1];
};

bool g_pad_pair_shortcut = true;

// pad_box of p, from kept when given (p is then the pad the boxes are of).
void pad_box_kept(const PadHandle* p, int32_t layer, PadBoxes* kept, int32_t b[4], int32_t* r, int32_t* c) {
  if (!kept || layer < 0 || layer > TRC_LAYERS) {
    pad_box(p, layer, &b[0], &b[1], &b[2], &b[3], r, c);
    return;
  }
  PadLayerBox& k = kept->box[layer];
  if (!(kept->made >> layer & 1)) {
    pad_box(p, layer, &k.x1, &k.y1, &k.x2, &k.y2, &k.radius, &k.clearance);
    k.rec = p->rec, k.x = p->x, k.y = p->y, k.layer = layer;
    kept->made |= uint64_t{1} << layer;
  }
  b[0] = k.x1, b[1] = k.y1, b[2] = k.x2, b[3] = k.y2;
  *r = k.radius, *c = k.clearance;
}

struct ConnState {
  BlkPool* trc_pool;     // trace-contact nodes
  BlkPool* pad_pool;     // pad-contact nodes
  BlkPool* mark_pool;    // violation markers
  SearchCtx ctx;         // the running search
  DrcMark* marks;        // current marker list, newest first
  int marks_drawn;       // the markers are on the screen
  int stop;              // the last check ended at its first violation
  int pass;              // a violation was found in the current pass
  uint32_t result_bits;  // CHK_* of the last trace check
  int collect;           // pad check: mark every violation
  int32_t net_met;       // net of the pads the last trace check found too close
  PadLayerBox kept_box;  // the pad box a pad search tests last (set back as each starts)
};

ConnState g_conn = {nullptr, nullptr, nullptr, {}, nullptr, 0, 0, 0, 0, 1, CHK_NET_NONE_YET, {}};

// What the checks of a design rule check run take again and again from
// tables and stores the run leaves as they are: each kept from the first
// time it is asked for until the run ends.
struct RunKept {
  PadLayerBox pin;     // the pin box the trace checks tested last
  uint64_t pads_made;  // bit n: pad_clr[n] and pad_reach[n] hold layer n
  int32_t pad_clr[TRC_LAYERS + 1], pad_reach[TRC_LAYERS + 1];  // the largest pad's, for the pin search
  int32_t code;        // the code whose width and clearance are below (-1: none)
  int32_t width, clearance;
  uint64_t sweeps_made;  // bit n: layer n's bit in found_nothing holds it
  uint64_t found_nothing;  // bit n: a sweep of layer n for every kind finds nothing
  uint64_t alike_made[4], alike[4];  // bit of code c: rows_alike(c) asked / its answer
  uint64_t reach_made[4];            // bit of code c: reach[c] holds its pad_rows_reach
  int32_t reach[TEC_PAD_CODES][4];
};

RunKept g_run = {{}, 0, {}, {}, -1, 0, 0, 0, 0, {}, {}, {}, {}};
bool g_run_keep = true;

bool run_keeps() { return g_run_keep && drc_is_running(); }

int32_t max32(int32_t a, int32_t b) { return a < b ? b : a; }
int32_t min32(int32_t a, int32_t b) { return a < b ? a : b; }
int32_t clamp32(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }
int32_t umax(int32_t a, int32_t b) { return static_cast<uint32_t>(a) < static_cast<uint32_t>(b) ? b : a; }
int64_t sq(int64_t v) { return v * v; }

uint8_t kind_of(const TrcHandle* h) { return h->kind & 0x7F; }
bool is_area(const TrcHandle* h) { return kind_of(h) & TRC_AREA; }
bool is_arc(const TrcHandle* h) { return kind_of(h) & TRC_ARC; }
TrcPolyRec* area_rec(const TrcHandle* h) { return static_cast<TrcPolyRec*>(h->rec); }
const GeoArc* arc_of(const TrcHandle* h) { return static_cast<const TrcArcRec*>(h->rec)->arc; }

void seg_of(const TrcHandle* h, GeoSeg* seg) {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  trc_get_ends(h, &x1, &y1, &x2, &y2);
  seg_set(seg, x1, y1, x2, y2);
}

// The query of an element: its ends, or for an arc or area its box.
void elem_query(const TrcHandle* h, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2, int32_t* mode) {
  if (is_area(h) || is_arc(h)) {
    GeoBox* b = is_area(h) ? area_rec(h)->outline->box : arc_of(h)->box;
    if (is_area(h) && !b) {
      poly_update_box(area_rec(h)->outline);
      b = area_rec(h)->outline->box;
    }
    *x1 = b->x1, *y1 = b->y1, *x2 = b->x2, *y2 = b->y2;
    *mode = SWEEP_WINDOW;
    return;
  }
  trc_get_ends(h, x1, y1, x2, y2);
  *mode = SWEEP_SEGMENT;
}

const PadStackEntry* row_max(int32_t layer) {
  PadStackEntry* row = tec_pad_row(pad_row_of_layer(layer));
  return row ? &row[TEC_MAX_ENTRY] : nullptr;
}

int32_t max_half_drill() {
  const int32_t* r = tec_drill_radius_table();
  return r ? r[TEC_MAX_ENTRY] : 0;
}

int32_t max_trace_width() {
  const TraceSizeTable* t = tec_trace_table();
  return t ? t->max_width : 0;
}
int32_t max_trace_clearance() {
  const TraceSizeTable* t = tec_trace_table();
  return t ? t->max_clearance : 0;
}
int32_t outline_clearance() {
  const TraceSizeTable* t = tec_trace_table();
  return t ? t->outline_clearance : 0;
}

// How far from an any-angle element e the pair test (obj_clearance_test)
// can find another element, connected or too close, whatever codes are in
// use: any code's width and clearance is bounded by the table's largest
// (codes past the outline read 0). -1 for any other element, whose sweeps
// offer nothing beyond their distance anyway.
int64_t vector_pair_reach(const TrcHandle* e) {
  if (kind_of(e) != TRC_VECTOR) return -1;
  auto mag = [](int32_t v) { return v < 0 ? -int64_t{v} : int64_t{v}; };
  int64_t w = 0, c = 0;
  for (int k = 0; k <= 33; ++k) {
    w = std::max(w, mag(trc_code_width(static_cast<uint8_t>(k))));
    c = std::max(c, mag(trc_code_clearance(static_cast<uint8_t>(k))));
  }
  // Apart: the larger clearance and half the two widths; connected: under
  // the two widths. The pair distance is that of a point of each box.
  return std::max(c, mag(trc_elem_clearance(e))) + mag(trc_elem_width(e)) + w + 4;
}

// The point of the element nearest to (x, y) (an area: the point itself).
void nearest_on_elem(const TrcHandle* h, int32_t& x, int32_t& y) {
  if (is_area(h)) return;
  if (is_arc(h)) {
    arc_nearest_pnt(x, y, arc_of(h));
    return;
  }
  GeoSeg s{};
  seg_of(h, &s);
  seg_nearest_pnt(x, y, &s);
}

// ---- contact nodes ----

ConnNode* node_new(BlkPool* pool, int32_t x, int32_t y) {
  auto* n = static_cast<ConnNode*>(blkget(pool));
  n->next = nullptr;
  n->x = x;
  n->y = y;
  n->trc = nullptr;
  n->pad = nullptr;
  return n;
}

void trc_node_free(ConnNode* n) {
  if (n->trc) {
    if (is_area(n->trc) && (area_rec(n->trc)->flags & CONN_AREA_SPLIT)) conn_area_merge(n->trc);
    trc_handle_free(n->trc);
  }
  blk_release(g_conn.trc_pool, n);
}

void pad_node_free(ConnNode* n) {
  if (n->pad) pad_handle_free(n->pad);
  blk_release(g_conn.pad_pool, n);
}

void pad_node_add(ConnNode** head, const PadHandle* pad, int32_t x, int32_t y) {
  ConnNode* n = node_new(g_conn.pad_pool, x, y);
  n->pad = pad_handle_copy(pad_handle_alloc(), pad);
  n->pad->flags &= static_cast<uint8_t>(~PAD_DETACHED);
  n->next = *head;
  *head = n;
}

// Contact point of an element touching a pin or via at the reference point.
void pad_contact_point(const TrcHandle* h, int32_t rx, int32_t ry, int32_t* px, int32_t* py) {
  const uint8_t k = kind_of(h);
  int32_t x = rx, y = ry;
  if (k & TRC_AREA) {
    // the reference point itself
  } else if (k & (TRC_VECTOR | TRC_ARC)) {
    nearest_on_elem(h, x, y);
  } else {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    trc_get_ends(h, &x1, &y1, &x2, &y2);
    if (k == TRC_HORZ) {
      x = clamp32(rx, x1, x2), y = y1;
    } else if (k == TRC_VERT) {
      x = x1, y = clamp32(ry, min32(y1, y2), max32(y1, y2));
    } else {
      const int32_t key = h->key;
      if (rx >= x1 && rx <= x2) {
        x = rx, y = k == TRC_DIAG_UP ? rx - key : key - rx;
      } else if (ry >= min32(y1, y2) && ry <= max32(y1, y2)) {
        y = ry, x = k == TRC_DIAG_UP ? ry + key : key - ry;
      } else {
        nearest_on_elem(h, x, y);
      }
    }
  }
  *px = x;
  *py = y;
}

// A contact found: a node of the list, or, gathering, the handle (an area
// still gets its node, which keeps it split until the gathered contacts are
// released).
void found_trace(SearchCtx& c, const TrcHandle* h, int32_t x, int32_t y) {
  if (!c.into || is_area(h)) {
    ConnNode** head = c.into ? &c.into->held : &c.list;
    conn_node_add(head, h, x, y);
    if (c.into) c.into->traces.push_back(*(*head)->trc);
    return;
  }
  c.into->traces.push_back(*h);
}

int pad_contact_visit(TrcHandle* h) {
  SearchCtx& c = g_conn.ctx;
  if (obj_pad_clearance_test_kept(h, c.pad, &g_conn.kept_box) != CLR_CONNECTED) return 0;
  if (c.first_hit) {
    c.found = 1;
    return 1;
  }
  int32_t x, y;
  pad_contact_point(h, c.rx, c.ry, &x, &y);
  found_trace(c, h, x, y);
  return 0;
}

// Sweep of the elements around a pin or via (the contact search).
void pad_contact_sweep(const PadHandle* pad, uint8_t kind_mask, int32_t layer) {
  const PadRec* rec = pad->rec;
  g_conn.kept_box.rec = nullptr;  // the pad may have changed since the last search
  int32_t x1, y1, x2, y2;
  pad_rect_corners(pad->x, pad->y, rec->rotation, rec->code, layer, &x1, &y1, &x2, &y2);
  pad_centre(pad, &g_conn.ctx.rx, &g_conn.ctx.ry);
  const int32_t yc = static_cast<int32_t>((int64_t{y1} + y2 + 1) / 2);
  const int64_t dy = y2 > y1 ? int64_t{y2} - y1 : int64_t{y1} - y2;
  const int32_t dist = static_cast<int32_t>((dy + max_trace_width()) / 2);
  trc_sweep(x1, yc, x2, yc, SWEEP_SEGMENT, dist, layer, kind_mask, pad_contact_visit);
}

int trace_contact_visit(TrcHandle* h) {
  SearchCtx& c = g_conn.ctx;
  if (h->rec == c.elem->rec || obj_clearance_test(c.elem, h) != CLR_CONNECTED) return 0;
  // Two straight elements meet in one point: gathering needs no point list.
  if (c.into && (kind_of(c.elem) & TRC_STRAIGHT) && (kind_of(h) & TRC_STRAIGHT)) {
    c.into->traces.push_back(*h);
    return 0;
  }
  PntNode* pts = conn_contact_points(c.elem, h);
  for (PntNode* p = pts; p; p = p->next) found_trace(c, h, p->x, p->y);
  pnt_list_free(&pts);
  return 0;
}

int pad_at_trace_visit(PadHandle* p) {
  SearchCtx& c = g_conn.ctx;
  if (obj_pad_clearance_test(c.elem, p) != CLR_CONNECTED) return 0;
  if (c.into) {
    c.into->pads.push_back(*p);
    return 0;
  }
  const uint8_t k = kind_of(c.elem);
  if (k == TRC_DIAG_UP || k == TRC_DIAG_DOWN)
    pad_node_add(&c.list, p, p->x - p->y, p->x + p->y);
  else
    pad_node_add(&c.list, p, p->x, p->y);
  return 0;
}

// ---- contact points of two elements ----

void add_pt(PntNode** list, int32_t x, int32_t y) { pnt_list_append(list, x, y); }

// First element straight (1, 2, 4 or 8) and second straight too.
void straight_points(const TrcHandle* a, const TrcHandle* b, PntNode** out) {
  const uint8_t ka = kind_of(a), kb = kind_of(b);
  int32_t ax1, ay1, ax2, ay2, bx1, by1, bx2, by2;
  trc_get_ends(a, &ax1, &ay1, &ax2, &ay2);
  trc_get_ends(b, &bx1, &by1, &bx2, &by2);
  GeoSeg sa{}, sb{};
  seg_set(&sa, ax1, ay1, ax2, ay2);
  seg_set(&sb, bx1, by1, bx2, by2);
  int32_t cx = ax1, cy = ay1;
  const bool cross = seg_intersect(&sa, &sb, &cx, &cy, false) != 0;
  if (ka == TRC_HORZ || ka == TRC_VERT) {
    const bool h = ka == TRC_HORZ;
    int32_t s;
    if (kb == ka) {
      const int32_t as = h ? ax1 : min32(ay1, ay2), ae = h ? ax2 : max32(ay1, ay2);
      const int32_t bs = h ? bx1 : min32(by1, by2);
      s = as < bs ? ae : as;
    } else {
      s = cross ? (h ? cx : cy) : (h ? ax1 : ay1);
    }
    if (h) add_pt(out, clamp32(s, ax1, ax2), ay1);
    else add_pt(out, ax1, clamp32(s, min32(ay1, ay2), max32(ay1, ay2)));
    return;
  }
  // a diagonal: position s along it, clamped into its running range
  const int32_t key = a->key;
  const int32_t start = a->start, end = static_cast<const TrcLineRec*>(a->rec)->end;
  int64_t s;
  if (kb == ka) {
    s = start < b->start ? end : start;
  } else if (kb == TRC_DIAG_UP || kb == TRC_DIAG_DOWN) {
    s = b->key;
  } else {
    s = ka == TRC_DIAG_UP ? int64_t{cx} + cy : int64_t{cx} - cy;
  }
  if (s < start) s = start;
  if (s > end) s = end;
  if (ka == TRC_DIAG_UP)
    add_pt(out, static_cast<int32_t>((s + key) / 2), static_cast<int32_t>((s - key) / 2));
  else
    add_pt(out, static_cast<int32_t>((key + s) / 2), static_cast<int32_t>((key - s) / 2));
}

void area_points(const TrcHandle* area, const TrcHandle* other, PntNode** out) {
  const PolyListNode* fill = area_rec(area)->fill;
  if (is_area(other)) {
    *out = poly_poly_cross_points(fill, area_rec(other)->fill, true);
    if (!*out) {
      GeoPoly* o = area_rec(other)->outline;
      if (!o->box) poly_update_box(o);
      add_pt(out, o->box->x1, o->box->y1);
      add_pt(out, o->box->x2, o->box->y2);
    }
    return;
  }
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  trc_get_ends(other, &x1, &y1, &x2, &y2);
  if (is_arc(other)) {
    *out = poly_obj_cross_points(fill, arc_of(other), true);
  } else {
    GeoSeg s{};
    seg_set(&s, x1, y1, x2, y2);
    *out = poly_seg_cross_points(fill, &s, true);
  }
  if (!*out) {
    add_pt(out, x1, y1);
    add_pt(out, x2, y2);
  }
}

void curve_points(const TrcHandle* a, const TrcHandle* b, PntNode** out) {
  int32_t x1, y1, x2, y2;
  if (!is_arc(a) && !is_arc(b)) {
    GeoSeg sa{}, sb{};
    seg_of(a, &sa);
    seg_of(b, &sb);
    if (seg_intersect(&sa, &sb, &x1, &y1, true)) {
      add_pt(out, x1, y1);
      return;
    }
    seg_seg_closest_pnts(&sa, &sb, &x1, &y1);
    seg_seg_closest_pnts(&sb, &sa, &x2, &y2);
    add_pt(out, x1, y1);
    add_pt(out, x2, y2);
    return;
  }
  int n;
  if (is_arc(a) && is_arc(b)) {
    n = arc_arc_intersect(arc_of(a), arc_of(b), &x1, &y1, &x2, &y2);
    if (n == 0) n = arc_arc_closest_pnts(arc_of(a), arc_of(b), &x1, &y1, &x2, &y2), n = 2;
  } else {
    const TrcHandle* arc = is_arc(a) ? a : b;
    GeoSeg s{};
    seg_of(is_arc(a) ? b : a, &s);
    n = seg_arc_intersect(&s, arc_of(arc), &x1, &y1, &x2, &y2, true);
    if (n == 0) seg_arc_closest_pnts(&s, arc_of(arc), &x1, &y1, &x2, &y2), n = 2;
  }
  add_pt(out, x1, y1);
  if (n > 1) add_pt(out, x2, y2);
}

// ---- pad checks ----

int64_t pnt_box_dist2(int32_t x, int32_t y, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  int64_t dx = x < x1 ? int64_t{x1} - x : (x > x2 ? int64_t{x} - x2 : 0);
  int64_t dy = y < y1 ? int64_t{y1} - y : (y > y2 ? int64_t{y} - y2 : 0);
  return dx * dx + dy * dy;
}

int64_t box_gap2(const int32_t a[4], const int32_t b[4]) {
  int64_t dx = a[2] < b[0] ? int64_t{b[0]} - a[2] : (b[2] < a[0] ? int64_t{a[0]} - b[2] : 0);
  int64_t dy = a[3] < b[1] ? int64_t{b[1]} - a[3] : (b[3] < a[1] ? int64_t{a[1]} - b[3] : 0);
  return dx * dx + dy * dy;
}

bool is_via(const PadHandle* p) { return p->rec->comp == nullptr; }

bool via_in_span(const PadHandle* p, int32_t layer) {
  uint32_t m = static_cast<uint32_t>(via_span_layer_mask(p->rec->span & PAD_SPAN_MASK));
  return (m & lay_index_bit(layer)) != 0;
}

bool turned(const PadHandle* p) { return p->rec->rotation % 5760 != 0; }

// The drill of a comes too close to the copper of b on the layer (b's
// boxes kept in kept_b when given).
bool pad_drill_test(const PadHandle* a, const PadHandle* b, int32_t layer, PadBoxes* kept_b) {
  const int32_t* radius = tec_drill_radius_table();
  int32_t h = radius ? radius[a->rec->code] : 0;
  if (is_via(a) && !via_in_span(a, layer)) h = 0;
  const int64_t reach = int64_t{h} + tec_drill_clearance();
  if (h == 0 || reach == 0 || !pad_on_layer(b, layer, 0)) return false;
  int32_t bb[4], r, c;
  pad_box_kept(b, layer, kept_b, bb, &r, &c);
  return pnt_box_dist2(a->x, a->y, bb[0], bb[1], bb[2], bb[3]) < sq(reach + r);
}

// Pads of different nets on one layer: boxes at multiples of 90 degrees;
// a turned pad is compared by its outline, so no corner is left out.
bool pad_gap_violation(const PadHandle* a, const PadHandle* b, int32_t layer, PadBoxes* kept_a) {
  int32_t ba[4], bb[4], ra, ca, rb, cb;
  pad_box_kept(a, layer, kept_a, ba, &ra, &ca);
  pad_box(b, layer, &bb[0], &bb[1], &bb[2], &bb[3], &rb, &cb);
  const int64_t need = int64_t{max32(ca, cb)};
  if (turned(a) || turned(b)) {
    GeoPoly* pa = pad_outline_poly(a, layer, 0, 0, 0, 0);
    GeoPoly* pb = pad_outline_poly(b, layer, 0, 0, 0, 0);
    const int64_t d = poly_poly_dist2(pa, pb);
    poly_free(pa);
    poly_free(pb);
    return d == 0 || d < sq(need);
  }
  const int64_t d = box_gap2(ba, bb);
  const bool overlap = ba[0] <= bb[2] && bb[0] <= ba[2] && ba[1] <= bb[3] && bb[1] <= ba[3];
  return overlap || d < sq(need + ra + rb);
}

// The code's entries in the three pad rows give the same pad.
bool rows_alike_now(uint8_t code) {
  const PadStackEntry* r0 = tec_pad_row(0);
  const PadStackEntry* r1 = tec_pad_row(1);
  const PadStackEntry* r2 = tec_pad_row(2);
  if (!r0 || !r1 || !r2) return false;
  auto same = [code](const PadStackEntry* x, const PadStackEntry* y) {
    const PadStackEntry &e = x[code], &f = y[code];
    return e.x1 == f.x1 && e.x2 == f.x2 && e.y == f.y && e.radius == f.radius && e.clearance == f.clearance;
  };
  return same(r0, r1) && same(r0, r2);
}

// rows_alike_now, kept through a rule check run for each code asked.
bool rows_alike(uint8_t code) {
  if (!run_keeps()) return rows_alike_now(code);
  const uint64_t bit = uint64_t{1} << (code & 63);
  if (!(g_run.alike_made[code >> 6] & bit)) {
    if (rows_alike_now(code)) g_run.alike[code >> 6] |= bit;
    else g_run.alike[code >> 6] &= ~bit;
    g_run.alike_made[code >> 6] |= bit;
  }
  return (g_run.alike[code >> 6] & bit) != 0;
}

uint32_t pad_check_mask(const PadHandle* p) {
  const int32_t* drill = tec_drill_table();
  const uint32_t all = lay_count() >= 32 ? 0xFFFFFFFFu : (1u << lay_count()) - 1;
  if (is_via(p)) return static_cast<uint32_t>(via_span_layer_mask(p->rec->span & PAD_SPAN_MASK)) & all;
  if (drill && drill[p->rec->code] != 0) return all;
  return p->rec->layers;
}

int32_t pad_pair_test(const PadHandle* a, const PadHandle* b, PadBoxes* kept_a);

// Visitor of the pad pass of a pad check.
int pad_pad_visit(PadHandle* other) {
  const PadHandle* self = g_conn.ctx.pad;
  if (other->rec == self->rec || !pad_pair_test(self, other, g_conn.ctx.self_boxes)) return 0;
  if (!g_conn.collect) {
    g_conn.stop = 1;
    return 1;
  }
  drc_mark_add(other->x, other->y);
  return 0;
}

// Visitor of the trace and outline passes of a pad check.
int pad_trace_visit(TrcHandle* h) {
  const PadHandle* self = g_conn.ctx.pad;
  if (obj_pad_clearance_test_kept(h, self, &g_conn.kept_box) != CLR_TOO_CLOSE) return 0;
  if (!g_conn.collect) {
    g_conn.stop = 1;
    return 1;
  }
  drc_mark_add(self->x, self->y);
  return 0;
}

bool stop_mode() { return rt_is_active() || drag_in_progress(); }

// ---- trace check visitors ----

int trc_pad_visit(PadHandle* p) {
  const TrcHandle* e = g_conn.ctx.elem;
  // In a run the pins stay as they are, and the elements along a trace
  // meet the same pin one after another: its box is made once for them.
  const int clr = run_keeps() ? obj_pad_clearance_test_kept(e, p, &g_run.pin) : obj_pad_clearance_test(e, p);
  if (clr != CLR_TOO_CLOSE) return 0;
  const int32_t net = static_cast<int32_t>(p->rec->net);
  if (g_conn.net_met == CHK_NET_NONE_YET) g_conn.net_met = net;
  else if (g_conn.net_met != net) g_conn.net_met = CHK_NET_SEVERAL;
  if (stop_mode()) {
    g_conn.stop = 1;
    return 1;
  }
  int32_t x = p->x, y = p->y;
  nearest_on_elem(e, x, y);
  drc_mark_add(x, y);
  g_conn.ctx.found = 1;
  return 0;
}

int trc_trc_visit(TrcHandle* h) {
  const TrcHandle* e = g_conn.ctx.elem;
  if (h->rec == e->rec) return 0;
  if (!g_conn.ctx.outline && h->rec->net == e->rec->net) return 0;
  if (obj_clearance_test(e, h) != CLR_TOO_CLOSE) return 0;
  if (stop_mode()) {
    g_conn.stop = 1;
    return 1;
  }
  PntNode* pts = conn_contact_points(e, h);
  for (PntNode* p = pts; p; p = p->next) drc_mark_add(p->x, p->y);
  pnt_list_free(&pts);
  g_conn.ctx.found = 1;
  return 0;
}

bool out_of_work(int32_t x, int32_t y, int32_t cx, int32_t cy, int32_t dx, int32_t dy, int32_t angle) {
  int64_t px = int64_t{x} + dx, py = int64_t{y} + dy;
  if (px < -kWork || px > kWork || py < -kWork || py > kWork) return true;
  int32_t qx = static_cast<int32_t>(px), qy = static_cast<int32_t>(py);
  if (angle != 0) geo_rotate_about(cx, cy, qx, qy, angle);
  return qx < -kWork || qx > kWork || qy < -kWork || qy > kWork;
}

// out_of_work of a query's ends or window corners, neither moved nor turned:
// the corners take the same two x and two y values as the ends.
bool query_out_of_work(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  auto out = [](int32_t v) { return v < -kWork || v > kWork; };
  return out(x1) || out(y1) || out(x2) || out(y2);
}

// ---- texts ----

// The box of a board text as drawn at its rotation and the opposite one.
void text_box(const TextRec* t, int32_t b[4]) {
  int32_t x1, y1, x2, y2;
  font_text_box_both(t->text, t->x, t->y, t->width, t->height, txt_pen_width(t), t->rotation, 4, &x1, &y1, &x2, &y2);
  b[0] = min32(x1, x2), b[1] = min32(y1, y2), b[2] = max32(x1, x2), b[3] = max32(y1, y2);
}

// Squared distance from an element to a box (0 when they overlap); an
// area is measured by its fill's edges within threshold of the box.
int64_t elem_box_dist2(const TrcHandle* h, const int32_t b[4], int32_t threshold) {
  // A text of a damaged file can reach past the work area; its edges must
  // stay measurable.
  auto in_area = [](int32_t v) { return std::clamp(v, -GEO_EXTENT, GEO_EXTENT); };
  GeoBox* box = box_new(in_area(b[0]), in_area(b[1]), in_area(b[2]), in_area(b[3]));
  int64_t d;
  if (is_area(h)) {
    d = poly_box_min_dist2(area_rec(h)->fill, box, threshold);
  } else if (is_arc(h)) {
    d = arc_box_overlap(arc_of(h), box) ? 0 : arc_box_dist2(arc_of(h), box);
  } else {
    GeoSeg seg{};
    seg_of(h, &seg);
    d = seg_box_overlap(&seg, box) ? 0 : seg_box_dist2(&seg, box);
  }
  box_free(box);
  return d;
}

// An element and a text box closer than the element's clearance and half
// width.
bool elem_text_violation(const TrcHandle* h, const int32_t b[4]) {
  const int32_t need = trc_elem_clearance(h) + (trc_elem_width(h) + 1) / 2;
  return elem_box_dist2(h, b, need) < sq(need);
}

// A pad box and a text box that overlap, or whose gap is below the pad's
// corner radius and clearance.
bool pad_text_violation(const int32_t pad[4], int32_t r, int32_t c, const int32_t text[4]) {
  const bool overlap = pad[0] <= text[2] && text[0] <= pad[2] && pad[1] <= text[3] && text[1] <= pad[3];
  return overlap || box_gap2(pad, text) < sq(int64_t{r} + c);
}

// Text check context: the text's box and anchor.
struct TextCtx {
  int32_t box[4];
  int32_t ax, ay;
  int32_t layer;
};
TextCtx g_text;

int txt_pad_visit(PadHandle* p) {
  int32_t b[4], r, c;
  pad_box(p, g_text.layer, &b[0], &b[1], &b[2], &b[3], &r, &c);
  if (!pad_text_violation(b, r, c, g_text.box)) return 0;
  if (stop_mode()) {
    g_conn.stop = 1;
    return 1;
  }
  drc_mark_add(p->x, p->y);
  return 0;
}

int txt_trc_visit(TrcHandle* h) {
  if (!elem_text_violation(h, g_text.box)) return 0;
  if (stop_mode()) {
    g_conn.stop = 1;
    return 1;
  }
  int32_t x = g_text.ax, y = g_text.ay;
  nearest_on_elem(h, x, y);
  drc_mark_add(x, y);
  return 0;
}

}  // namespace

// ---- pools ----

void conn_pools_create() {
  if (!g_conn.trc_pool) g_conn.trc_pool = blk_create(sizeof(ConnNode), 64);
  if (!g_conn.pad_pool) g_conn.pad_pool = blk_create(sizeof(ConnNode), 64);
}

void conn_pools_destroy() {
  blk_destroy(g_conn.trc_pool);
  blk_destroy(g_conn.pad_pool);
  g_conn.trc_pool = g_conn.pad_pool = nullptr;
}

void drc_pool_create() {
  if (!g_conn.mark_pool) g_conn.mark_pool = blk_create(sizeof(DrcMark), 64);
}

void drc_pool_destroy() {
  blk_destroy(g_conn.mark_pool);
  g_conn.mark_pool = nullptr;
  g_conn.marks = nullptr;
  g_conn.marks_drawn = 0;
}

// ---- contact lists ----

namespace {
// The contact searches: a list of nodes, or, with into, the gathered handles.
ConnNode* traces_at_pad(const PadHandle* pad, uint8_t kind_mask, int32_t layer, ConnFound* into) {
  SearchCtx saved = g_conn.ctx;
  g_conn.ctx = SearchCtx{};
  g_conn.ctx.pad = pad;
  g_conn.ctx.into = into;
  pad_contact_sweep(pad, kind_mask, layer);
  ConnNode* list = g_conn.ctx.list;
  g_conn.ctx = saved;
  return list;
}

// The two searches around an element, on the element's query; the running
// search context is set up by the caller.
struct ElemQuery {
  int32_t x1, y1, x2, y2, mode;
};

ElemQuery query_of(const TrcHandle* element) {
  ElemQuery q;
  elem_query(element, &q.x1, &q.y1, &q.x2, &q.y2, &q.mode);
  return q;
}

void sweep_traces_at(const TrcHandle* element, const ElemQuery& q) {
  const int32_t dist = (trc_elem_width(element) + 1) / 2 + (max_trace_width() + 1) / 2;
  trc_sweep_reach(q.x1, q.y1, q.x2, q.y2, q.mode, dist, element->layer, TRC_ALL, vector_pair_reach(element),
                  trace_contact_visit);
}

void search_pads_at(const TrcHandle* element, const ElemQuery& q) {
  const PadStackEntry* m = row_max(element->layer);
  const int32_t dist = (trc_elem_width(element) + 1) / 2 + (m ? m->x1 : 0);
  pad_search_window(q.x1, q.y1, q.x2, q.y2, q.mode == SWEEP_WINDOW, dist, element->layer, pad_at_trace_visit);
}

// Runs search with a fresh context about the element; returns the list built.
template <class Search>
ConnNode* about_element(const TrcHandle* element, ConnFound* into, Search search) {
  SearchCtx saved = g_conn.ctx;
  g_conn.ctx = SearchCtx{};
  g_conn.ctx.elem = element;
  g_conn.ctx.into = into;
  search(query_of(element));
  ConnNode* list = g_conn.ctx.list;
  g_conn.ctx = saved;
  return list;
}

ConnNode* traces_at_trace(const TrcHandle* element, ConnFound* into) {
  return about_element(element, into, [&](const ElemQuery& q) { sweep_traces_at(element, q); });
}

ConnNode* pads_at_trace(const TrcHandle* element, ConnFound* into) {
  return about_element(element, into, [&](const ElemQuery& q) { search_pads_at(element, q); });
}
}  // namespace

ConnNode* conn_traces_at_pad(const PadHandle* pad, uint8_t kind_mask, int32_t layer) {
  return traces_at_pad(pad, kind_mask, layer, nullptr);
}
ConnNode* conn_traces_at_trace(const TrcHandle* element) { return traces_at_trace(element, nullptr); }
ConnNode* conn_pads_at_trace(const TrcHandle* element) { return pads_at_trace(element, nullptr); }
void conn_traces_at_pad_into(const PadHandle* pad, uint8_t kind_mask, int32_t layer, ConnFound* into) {
  traces_at_pad(pad, kind_mask, layer, into);
}
void conn_traces_at_trace_into(const TrcHandle* element, ConnFound* into) { traces_at_trace(element, into); }
void conn_pads_at_trace_into(const TrcHandle* element, ConnFound* into) { pads_at_trace(element, into); }
void conn_contacts_at_trace_into(const TrcHandle* element, ConnFound* into) {
  // Neither search changes the element, so its query serves both.
  about_element(element, into, [&](const ElemQuery& q) {
    search_pads_at(element, q);
    sweep_traces_at(element, q);
  });
}

void conn_list_free(ConnNode* list) {
  while (list) {
    ConnNode* next = list->next;
    trc_node_free(list);
    list = next;
  }
}

void conn_pad_list_free(ConnNode* list) {
  while (list) {
    ConnNode* next = list->next;
    pad_node_free(list);
    list = next;
  }
}

namespace {
bool unlink_node(ConnNode** head, ConnNode* node) {
  for (ConnNode** p = head; *p; p = &(*p)->next)
    if (*p == node) {
      *p = node->next;
      return true;
    }
  return false;
}
}  // namespace

void conn_list_remove(ConnNode** head, ConnNode* node) {
  if (unlink_node(head, node)) trc_node_free(node);
}

void conn_list_remove_pad(ConnNode** head, ConnNode* node) {
  if (unlink_node(head, node)) pad_node_free(node);
}

void conn_node_add(ConnNode** head, const TrcHandle* element, int32_t x, int32_t y) {
  ConnNode* n = node_new(g_conn.trc_pool, x, y);
  n->trc = trc_handle_copy(trc_handle_alloc(), element);
  n->next = *head;
  *head = n;
  if (is_area(element) && !(area_rec(element)->flags & CONN_AREA_SPLIT)) conn_area_isolate(n->trc, x, y);
}

void conn_area_isolate(TrcHandle* area, int32_t x, int32_t y) {
  TrcPolyRec* a = area_rec(area);
  const int32_t layer = area->layer;
  int32_t r = 0, clr = 0, t = 0;
  GeoBox* box = nullptr;
  if (PadHandle* p = pad_find_at(x, y, pad_search_margin(), layer)) {
    if (p->rec->net == a->net) {
      box = pad_box_new(p, layer, &r, &clr, 0);
      t = min32(r, min32((trc_code_width(a->code) + 1) / 2, 12));
    }
    pad_handle_free(p);
  }
  // Islands touching the contact: in list order, then one pass taking in
  // those that overlap a touching one.
  PolyListNode* touching = nullptr;
  PolyListNode** touch_tail = &touching;
  PolyListNode* rest = nullptr;
  PolyListNode** rest_tail = &rest;
  for (PolyListNode* n = a->fill; n;) {
    PolyListNode* next = n->next;
    n->next = nullptr;
    bool touch = pnt_in_poly(x, y, n->poly);
    if (!touch && box) {
      const int64_t d = box_poly_dist2(box, n->poly);
      touch = d < sq(r) || d <= sq(t);
    }
    if (touch) {
      *touch_tail = n;
      touch_tail = &n->next;
    } else {
      *rest_tail = n;
      rest_tail = &n->next;
    }
    n = next;
  }
  if (box) box_free(box);
  PolyListNode* others = nullptr;
  PolyListNode** others_tail = &others;
  for (PolyListNode* n = rest; n;) {
    PolyListNode* next = n->next;
    n->next = nullptr;
    bool joins = false;
    for (PolyListNode* t2 = touching; t2 && !joins; t2 = t2->next) joins = poly_poly_overlap(n->poly, t2->poly);
    if (joins) {
      *touch_tail = n;
      touch_tail = &n->next;
    } else {
      *others_tail = n;
      others_tail = &n->next;
    }
    n = next;
  }
  a->fill = touching;
  a->flags |= CONN_AREA_SPLIT;
  if (others) {
    trc_area_add(poly_copy(a->outline), others, layer, a->net, a->code, a->flags & TRC_FLAG_VARIABLE, a->pattern,
                 a->spacing, a->clearance, a->thermal);
  }
}

namespace {
struct MergeCtx {
  TrcPolyRec* area;   // the split area
  int32_t box[4];     // its outline's box
  int done;           // partner taken
};
MergeCtx g_merge;

void outline_box(GeoPoly* p, int32_t b[4]) {
  if (!p->box) poly_update_box(p);
  b[0] = p->box->x1, b[1] = p->box->y1, b[2] = p->box->x2, b[3] = p->box->y2;
}

int merge_visit(TrcHandle* h) {
  TrcPolyRec* p = area_rec(h);
  TrcPolyRec* a = g_merge.area;
  if (g_merge.done || p == a || (p->flags & CONN_AREA_SPLIT)) return 0;
  if (p->net != a->net || (p->code & 63) != (a->code & 63) ||
      (p->flags & TRC_FLAG_VARIABLE) != (a->flags & TRC_FLAG_VARIABLE))
    return 0;
  int32_t b[4];
  outline_box(p->outline, b);
  for (int i = 0; i < 4; ++i)
    if (b[i] != g_merge.box[i]) return 0;
  PolyListNode** tail = &a->fill;
  while (*tail) tail = &(*tail)->next;
  *tail = p->fill;
  p->fill = nullptr;
  trc_unlink(h);
  g_merge.done = 1;
  return 1;
}
}  // namespace

void conn_area_merge(TrcHandle* area) {
  if (rat_is_building()) return;
  TrcPolyRec* a = area_rec(area);
  MergeCtx saved = g_merge;
  g_merge = MergeCtx{a, {}, 0};
  outline_box(a->outline, g_merge.box);
  trc_sweep(g_merge.box[0], g_merge.box[1], g_merge.box[2], g_merge.box[3], SWEEP_WINDOW, 0, area->layer, TRC_AREA,
            merge_visit);
  g_merge = saved;
  a->flags &= static_cast<uint8_t>(~CONN_AREA_SPLIT);
}

PntNode* conn_contact_points(const TrcHandle* a, const TrcHandle* b) {
  PntNode* out = nullptr;
  if (is_area(a)) area_points(a, b, &out);
  else if (is_area(b)) area_points(b, a, &out);
  else if ((kind_of(a) & TRC_STRAIGHT) && (kind_of(b) & TRC_STRAIGHT)) straight_points(a, b, &out);
  else curve_points(a, b, &out);
  return out;
}

// ---- connected layers ----

int32_t pad_conn_layers(const PadHandle* pad, int count_all, uint32_t* mask_out) {
  uint32_t mask = 0;
  int32_t count = 0;
  for (int32_t n = 1; n <= lay_count(); ++n) {
    const uint32_t bit = lay_index_bit(n);
    if (!(pad->rec->layers & bit)) continue;
    bool connected = dsg_power_net(n) == pad->rec->net;
    if (!connected) {
      SearchCtx saved = g_conn.ctx;
      g_conn.ctx = SearchCtx{};
      g_conn.ctx.pad = pad;
      g_conn.ctx.first_hit = 1;
      pad_contact_sweep(pad, TRC_ALL, n);
      connected = g_conn.ctx.found != 0;
      g_conn.ctx = saved;
    }
    if (!connected) continue;
    mask |= bit;
    ++count;
    if (!count_all) break;
  }
  if (mask_out) *mask_out = mask;
  return count;
}

int32_t pad_conn_layer_count(const PadHandle* pad) { return pad_conn_layers(pad, 1, nullptr); }
int32_t pad_conn_layer_mask(const PadHandle* pad, uint32_t* out_mask) { return pad_conn_layers(pad, 1, out_mask); }
int32_t pad_is_connected(const PadHandle* pad) { return pad_conn_layers(pad, 0, nullptr) > 0 ? 1 : 0; }

// ---- checks ----

int32_t trc_check_others(const TrcHandle* e) {
  g_conn.result_bits = 0;
  debug_log_char('O');
  // The query serves the work-area test too (trc_out_of_area unmoved).
  int32_t x1, y1, x2, y2, mode;
  elem_query(e, &x1, &y1, &x2, &y2, &mode);
  if (query_out_of_work(x1, y1, x2, y2)) return 0;
  if (!drc_is_running() && is_area(e)) return 1;
  drc_mark_list_free(g_conn.marks);
  g_conn.marks = nullptr;
  g_conn.stop = g_conn.pass = 0;
  stat_debug_printf("\r\ncheck trace to others");

  SearchCtx saved = g_conn.ctx;
  g_conn.ctx = SearchCtx{};
  g_conn.ctx.elem = e;
  // In a run the tables stay as they are: an element takes its code's
  // width and clearance, and its layer's largest pad, from those before.
  const bool keeps = run_keeps() && !is_area(e) && e->layer >= 0 && e->layer <= TRC_LAYERS;
  if (!keeps || g_run.code != e->rec->code) {
    g_run.code = keeps ? e->rec->code : -1;
    g_run.width = trc_elem_width(e);
    g_run.clearance = trc_elem_clearance(e);
  }
  const int32_t half = (g_run.width + 1) / 2;
  const int32_t clr = g_run.clearance;

  // pins and vias
  int32_t pad_clr, reach;
  if (keeps && (g_run.pads_made >> e->layer & 1)) {
    pad_clr = g_run.pad_clr[e->layer], reach = g_run.pad_reach[e->layer];
  } else {
    const PadStackEntry* m = row_max(e->layer);
    reach = max32(max32(m ? m->x1 : 0, m ? m->x2 : 0), max32(m ? (m->y + 1) / 2 : 0, max_half_drill()));
    pad_clr = m ? m->clearance : 0;
    if (keeps) {
      g_run.pad_clr[e->layer] = pad_clr, g_run.pad_reach[e->layer] = reach;
      g_run.pads_made |= uint64_t{1} << e->layer;
    }
  }
  int32_t dist = umax(pad_clr, clr) + half + reach;
  pad_search_window(x1, y1, x2, y2, mode == SWEEP_WINDOW, dist, e->layer, trc_pad_visit);
  if (g_conn.stop || g_conn.ctx.found) g_conn.result_bits |= CHK_PADS;

  // other traces
  if (!g_conn.stop) {
    g_conn.ctx.found = 0;
    dist = half + (max_trace_width() + 1) / 2 + max_trace_clearance();
    trc_sweep_reach(x1, y1, x2, y2, mode, dist, e->layer, drc_is_running() ? TRC_ALL : TRC_TRACES,
                    vector_pair_reach(e), trc_trc_visit);
    debug_log_char('T');
    if (g_conn.stop || g_conn.ctx.found) g_conn.result_bits |= CHK_TRACES;
  }

  // board outline
  if (!g_conn.stop && outline_clearance() != 0) {
    g_conn.ctx.found = 0;
    g_conn.ctx.outline = 1;
    debug_log_char('B');
    dist = umax(outline_clearance(), clr) + half;
    trc_sweep_reach(x1, y1, x2, y2, mode, dist, TRC_LAYER_OUTLINE, TRC_TRACES, vector_pair_reach(e), trc_trc_visit);
    debug_log_char('X');
    if (g_conn.stop || g_conn.ctx.found) g_conn.result_bits |= CHK_OUTLINE;
  }

  // texts on the element's layer
  for (const TextRec* t = txt_first(); t && !g_conn.stop; t = t->next) {
    if (t->layer != e->layer) continue;
    int32_t b[4];
    text_box(t, b);
    if (!elem_text_violation(e, b)) continue;
    g_conn.result_bits |= CHK_TEXTS;
    if (stop_mode()) {
      g_conn.stop = 1;
      break;
    }
    int32_t x = t->x, y = t->y;
    nearest_on_elem(e, x, y);
    drc_mark_add(x, y);
  }
  g_conn.ctx = saved;
  return !g_conn.marks && !g_conn.stop ? 1 : 0;
}

int32_t drc_check_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t layer, uint32_t net, uint8_t code) {
  TrcHandle* h = trc_elem_new(x1, y1, x2, y2, layer, net, code, TRC_FLAG_VARIABLE);
  int32_t r = trc_check_others(h);
  trc_elem_free(h);
  return r;
}

DrcMark* trc_check_marks(const TrcHandle* element) {
  trc_check_others(element);
  DrcMark* list = g_conn.marks;
  g_conn.marks = nullptr;
  g_conn.marks_drawn = 0;
  return list;
}

void conn_run_forget() {
  g_run.pin.rec = nullptr;
  g_run.pads_made = g_run.sweeps_made = 0;
  g_run.code = -1;
  for (uint64_t& made : g_run.alike_made) made = 0;
  for (uint64_t& made : g_run.reach_made) made = 0;
}

bool conn_run_keep_enable(bool on) {
  const bool old = g_run_keep;
  g_run_keep = on;
  return old;
}

uint32_t trc_check_result() { return g_conn.result_bits; }
int32_t chk_net_met() { return g_conn.net_met; }
void chk_net_met_set(int32_t value) { g_conn.net_met = value; }
int32_t chk_stopped() { return g_conn.stop; }
const DrcMark* drc_marks() { return g_conn.marks; }

namespace {
// pad_pad_test with a's boxes kept in kept_a when given.
int32_t pad_pair_test(const PadHandle* a, const PadHandle* b, PadBoxes* kept_a) {
  if (a->rec == b->rec) return 0;
  const bool vias = is_via(a) || is_via(b);
  const int32_t first = vias ? 1 : 0, last = vias ? lay_count() : 2;
  const bool same = a->rec->net == b->rec->net && a->rec->net != TRC_NET_NONE;
  if (same && g_pad_pair_shortcut) {
    // The drill tests find nothing where neither code has a drill.
    const int32_t* radius = tec_drill_radius_table();
    if (!radius || (radius[a->rec->code] == 0 && radius[b->rec->code] == 0)) return 0;
  }
  // The gap test reads a layer's row only (1, 2, else 0): a row met once
  // without a violation gives none again; where both codes are alike in
  // every row, the first such test answers for all.
  uint32_t rows_clear = 0;
  const bool alike = !same && g_pad_pair_shortcut && rows_alike(a->rec->code) && rows_alike(b->rec->code);
  for (int32_t layer = first; layer <= last; ++layer) {
    if (same) {
      if (pad_drill_test(a, b, layer, nullptr) || pad_drill_test(b, a, layer, kept_a)) return 1;
      continue;
    }
    const int row = pad_row_of_layer(layer);
    if (rows_clear >> row & 1) continue;
    if (pad_on_layer(a, layer, 1) && pad_on_layer(b, layer, 1)) {
      if (pad_gap_violation(a, b, layer, kept_a)) return 1;
      if (alike) return 0;
      if (g_pad_pair_shortcut) rows_clear |= 1u << row;
    }
  }
  return 0;
}
}  // namespace

int32_t pad_pad_test(const PadHandle* a, const PadHandle* b) { return pad_pair_test(a, b, nullptr); }

namespace {
bool g_pad_skip_empty = true;

// trc_sweep_finds_nothing, kept through a run for every kind (a run's
// kinds) on the copper layers: a run changes no element.
bool sweep_finds_nothing(int32_t layer, uint8_t kinds) {
  if (kinds != TRC_ALL || layer < 1 || layer > TRC_LAYERS || layer >= 64 || !run_keeps())
    return trc_sweep_finds_nothing(layer, kinds);
  const uint64_t bit = uint64_t{1} << layer;
  if (!(g_run.sweeps_made & bit)) {
    if (trc_sweep_finds_nothing(layer, kinds)) g_run.found_nothing |= bit;
    else g_run.found_nothing &= ~bit;
    g_run.sweeps_made |= bit;
  }
  return (g_run.found_nothing & bit) != 0;
}
}  // namespace

bool pad_pair_shortcut_enable(bool on) {
  const bool old = g_pad_pair_shortcut;
  g_pad_pair_shortcut = on;
  return old;
}

bool pad_check_skip_empty_enable(bool on) {
  const bool old = g_pad_skip_empty;
  g_pad_skip_empty = on;
  return old;
}

namespace {
// pad_bbox_rows, for an unturned pad from its code's reach over the rows
// kept through a rule check run.
void pad_bbox_kept(const PadHandle* p, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2, int32_t* a, int32_t* c) {
  if (!run_keeps() || !pad_bbox_by_reach(p)) {
    pad_bbox_rows(p, x1, y1, x2, y2, a, c);
    return;
  }
  const uint8_t code = p->rec->code;
  const uint64_t bit = uint64_t{1} << (code & 63);
  if (!(g_run.reach_made[code >> 6] & bit)) {
    pad_rows_reach(code, g_run.reach[code]);
    g_run.reach_made[code >> 6] |= bit;
  }
  pad_bbox_of_reach(p, g_run.reach[code], x1, y1, x2, y2);
  *a = 0, *c = 0;
}
}  // namespace

int32_t pad_check_others(const PadHandle* p, int collect) {
  const uint32_t mask = pad_check_mask(p);
  const uint8_t kinds = drc_is_running() ? TRC_ALL : TRC_TRACES;
  if (pad_out_of_area(p, CONN_NO_CENTRE, CONN_NO_CENTRE, 0, 0, 0)) return 0;
  drc_mark_list_free(g_conn.marks);
  g_conn.marks = nullptr;
  g_conn.pass = 0;
  g_conn.collect = collect;
  g_conn.stop = 0;
  SearchCtx saved = g_conn.ctx;
  g_conn.ctx = SearchCtx{};
  g_conn.ctx.pad = p;
  PadBoxes boxes;
  boxes.made = 0;
  g_conn.ctx.self_boxes = &boxes;
  g_conn.kept_box.rec = nullptr;

  int32_t bx1, by1, bx2, by2, r, c;
  pad_bbox_kept(p, &bx1, &by1, &bx2, &by2, &r, &c);
  const int32_t rot = p->rec->rotation;
  const int cls = rot % 11520 == 0 ? 1 : rot % 5760 == 0 ? 2 : rot % 2880 == 0 ? 12 : 16;
  int32_t lx1 = p->x, ly1 = p->y, lx2 = p->x, ly2 = p->y, e = 0, g = 0;
  // Halves taken wide: a pad of a damaged file may span the whole range.
  const int32_t half_w = static_cast<int32_t>((int64_t{bx2} - bx1 + 1) / 2);
  const int32_t half_h = static_cast<int32_t>((int64_t{by2} - by1 + 1) / 2);
  if (cls == 1) {
    e = half_h;
    lx1 = bx1 + e - r, lx2 = bx2 - e + r;
  } else if (cls == 2) {
    e = half_w;
    ly1 = by1 + e - r, ly2 = by2 - e + r;
  } else {
    g = max32(half_w, half_h);
  }

  // other pins and vias
  // Held to a quarter of the range: a huge pad from a damaged file must not
  // wrap the strip width.
  const int64_t reach = int64_t{pad_search_margin()} + pad_max_clearance() + e + g;
  const int32_t w = static_cast<int32_t>(std::min<int64_t>(2 * reach, INT32_MAX / 4));
  if (cls == 1 || cls == 2) {
    pad_scan_plus(lx1, ly1, lx2, ly2, w, cls, mask, pad_pad_visit);
    if (!g_conn.stop) {
      const int32_t sx = cls == 1 ? 1 : 0, sy = cls == 2 ? 1 : 0;
      pad_scan_minus(lx1 - sx, ly1 - sy, lx2 - sx, ly2 - sy, w, cls, mask, pad_pad_visit);
    }
  } else {
    // A turned pad has no strip along an axis: a square window of the same
    // width around it feeds the same pair test.
    pad_search_window(p->x, p->y, p->x, p->y, 1, w / 2, 0, pad_pad_visit);
  }

  // traces on every layer of the mask, then the board outline
  const int32_t max_w_half = (max_trace_width() + 1) / 2;
  for (int32_t n = 1; n <= lay_count() && !g_conn.stop; ++n) {
    if (!(mask & lay_index_bit(n))) continue;
    // A layer without traces: the sweep would visit nothing, and the box
    // serves that sweep only (the outline pass's test makes its own).
    if (g_pad_skip_empty && sweep_finds_nothing(n, kinds)) continue;
    int32_t b[4], rr, cc;
    pad_box_kept(p, n, &boxes, b, &rr, &cc);
    g_conn.kept_box = boxes.box[n];  // the visits test against the same box
    const int32_t dist = rr + umax(max_trace_clearance(), cc) + max_w_half;
    trc_sweep(b[0], b[1], b[2], b[3], SWEEP_WINDOW, dist, n, kinds, pad_trace_visit);
  }
  if (!g_conn.stop && outline_clearance() != 0) {
    int32_t x1, y1, x2, y2, rr, cc;
    pad_box(p, 0, &x1, &y1, &x2, &y2, &rr, &cc);
    trc_sweep(x1, y1, x2, y2, SWEEP_WINDOW, umax(cc, outline_clearance()) + rr, TRC_LAYER_OUTLINE, TRC_TRACES,
              pad_trace_visit);
  }

  // texts on the layers where the point has copper
  for (const TextRec* t = txt_first(); t && !g_conn.stop; t = t->next) {
    if (t->layer == 0 || t->layer > lay_count() || !pad_on_layer(p, t->layer, 1)) continue;
    int32_t pb[4], tb[4], rr, cc;
    pad_box(p, t->layer, &pb[0], &pb[1], &pb[2], &pb[3], &rr, &cc);
    text_box(t, tb);
    if (!pad_text_violation(pb, rr, cc, tb)) continue;
    if (!g_conn.collect) {
      g_conn.stop = 1;
      break;
    }
    drc_mark_add(p->x, p->y);
  }
  g_conn.ctx = saved;
  return !g_conn.marks && !g_conn.stop ? 1 : 0;
}

int32_t pad_check_at(int32_t x, int32_t y, uint32_t net, uint8_t pad_code, int16_t rotation, uint32_t layer_mask,
                     uint8_t span, int collect) {
  PadRec rec{};
  rec.comp = nullptr;
  rec.net = net;
  rec.code = pad_code;
  rec.pin = PAD_PIN_VIA;
  rec.layers = layer_mask;
  rec.rotation = rotation;
  rec.span = span;
  PadHandle h{PAD_HANDLE_MARK, x, y, 0, &rec};
  return pad_check_others(&h, collect);
}

// ---- markers ----

void drc_mark_add(int32_t x, int32_t y) {
  g_conn.pass = 1;
  for (DrcMark* m = g_conn.marks; m; m = m->next) {
    int64_t dx = int64_t{m->x} - x, dy = int64_t{m->y} - y;
    if (dx >= -2 && dx <= 2 && dy >= -2 && dy <= 2) return;
  }
  drc_pool_create();
  auto* m = static_cast<DrcMark*>(blkget(g_conn.mark_pool));
  m->x = x;
  m->y = y;
  m->next = g_conn.marks;
  g_conn.marks = m;
}

namespace {
int32_t marker_radius() {
  int64_t r = 7 * core_display_state().pixel_size;
  return r < 7 ? 7 : static_cast<int32_t>(r > kWork ? kWork : r);
}
}  // namespace

void drc_marks_draw() {
  const int32_t r = marker_radius();
  for (DrcMark* m = g_conn.marks; m; m = m->next) draw_circle(m->x, m->y, r, disp_get_mark_color(), 0, 0, 1);
  g_conn.marks_drawn = 1;
}

void drc_marks_clear() {
  if (g_conn.marks_drawn) {
    const int32_t r = marker_radius();
    for (DrcMark* m = g_conn.marks; m; m = m->next) draw_circle(m->x, m->y, r, disp_get_mark_color(), 0, 0, 3);
  }
  g_conn.marks_drawn = 0;
  drc_mark_list_free(g_conn.marks);
  g_conn.marks = nullptr;
}

void drc_mark_list_free(DrcMark* list) {
  while (list) {
    DrcMark* next = list->next;
    blk_release(g_conn.mark_pool, list);
    list = next;
  }
}

// ---- work area ----

int32_t trc_out_of_area(const TrcHandle* e, int32_t cx, int32_t cy, int32_t dx, int32_t dy, int32_t angle) {
  int32_t x1, y1, x2, y2, mode;
  elem_query(e, &x1, &y1, &x2, &y2, &mode);
  if (dx == 0 && dy == 0 && angle == 0) return query_out_of_work(x1, y1, x2, y2);
  if (mode == SWEEP_WINDOW)
    return out_of_work(x1, y1, cx, cy, dx, dy, angle) || out_of_work(x2, y2, cx, cy, dx, dy, angle) ||
           out_of_work(x1, y2, cx, cy, dx, dy, angle) || out_of_work(x2, y1, cx, cy, dx, dy, angle);
  return out_of_work(x1, y1, cx, cy, dx, dy, angle) || out_of_work(x2, y2, cx, cy, dx, dy, angle);
}

int32_t pad_out_of_area(const PadHandle* pad, int32_t cx, int32_t cy, int32_t dx, int32_t dy, int32_t angle) {
  return out_of_work(pad->x, pad->y, cx, cy, dx, dy, angle);
}

int32_t txt_out_of_area(const TextRec* text, int32_t cx, int32_t cy, int32_t dx, int32_t dy, int32_t angle) {
  int32_t b[4];
  text_box(text, b);
  return out_of_work(b[0], b[1], cx, cy, dx, dy, angle) || out_of_work(b[2], b[3], cx, cy, dx, dy, angle) ||
         out_of_work(b[0], b[3], cx, cy, dx, dy, angle) || out_of_work(b[2], b[1], cx, cy, dx, dy, angle);
}

int32_t txt_drc_check(const TextRec* t) {
  if (txt_out_of_area(t, CONN_NO_CENTRE, CONN_NO_CENTRE, 0, 0, 0)) return 0;
  drc_mark_list_free(g_conn.marks);
  g_conn.marks = nullptr;
  g_conn.stop = g_conn.pass = 0;
  if (t->layer == 0) return 1;
  const TextCtx saved = g_text;
  text_box(t, g_text.box);
  g_text.ax = t->x, g_text.ay = t->y;
  g_text.layer = t->layer;
  const int32_t* b = g_text.box;
  pad_search_window(b[0], b[1], b[2], b[3], 1, pad_max_clearance() + pad_search_margin(), t->layer, txt_pad_visit);
  if (!g_conn.stop)
    trc_sweep(b[0], b[1], b[2], b[3], SWEEP_WINDOW, max_trace_clearance() + max_trace_width(), t->layer,
              drc_is_running() ? TRC_ALL : TRC_TRACES, txt_trc_visit);
  g_text = saved;
  return !g_conn.marks && !g_conn.stop ? 1 : 0;
}
