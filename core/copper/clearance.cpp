// Pair tests of copper objects and the default via code of a span.
#include "core/copper/clearance.h"

#include <utility>

#include "core/board/debug_log.h"
#include "core/board/layers.h"
#include "core/board/technology.h"
#include "core/copper/net_highlight.h"
#include "core/copper/pad_geometry.h"
#include "core/copper/pad_store.h"
#include "core/copper/spatial_search.h"
#include "core/copper/trace_store.h"
#include "core/route/area_search.h"
#include "core/route/route_services.h"
#include "libs/graph/crossings.h"
#include "libs/graph/distances.h"
#include "libs/graph/geo_objects.h"
#include "libs/graph/point_queries.h"

namespace {

enum Shape { kStraight, kArc, kArea };

Shape shape_of(const TrcHandle* h) {
  uint8_t k = h->kind & 0x7F;
  if (k & TRC_AREA) return kArea;
  if (k & TRC_ARC) return kArc;
  return kStraight;
}

// Puts the simpler shape first, so each pair kind is handled in one order.
void order_pair(const TrcHandle*& a, const TrcHandle*& b, Shape& sa, Shape& sb) {
  if (sa <= sb) return;
  std::swap(a, b);
  std::swap(sa, sb);
}

void seg_of(const TrcHandle* h, GeoSeg* seg) {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  trc_get_ends(h, &x1, &y1, &x2, &y2);
  seg_set(seg, x1, y1, x2, y2);
}

const GeoArc* arc_of(const TrcHandle* h) { return static_cast<const TrcArcRec*>(h->rec)->arc; }
const TrcPolyRec* area_of(const TrcHandle* h) { return static_cast<const TrcPolyRec*>(h->rec); }

int32_t umax(int32_t a, int32_t b) { return static_cast<uint32_t>(a) < static_cast<uint32_t>(b) ? b : a; }

int64_t sq(int64_t v) { return v * v; }

// Trace table words: code k at 2k (width) and 2k+1 (clearance); code 32 reads
// the largest values, 33 the board outline.
int32_t table_word(const TraceSizeTable* t, uint8_t code, int which) {
  int k = code & 63;
  if (!t || k > 33) return 0;
  return reinterpret_cast<const int32_t*>(t)[2 * k + which];
}
int32_t table_word(uint8_t code, int which) { return table_word(tec_trace_table(), code, which); }

// Width of an element from a table already fetched (a pair test reads two).
int32_t elem_width(const TraceSizeTable* t, const TrcHandle* h) { return table_word(t, h->rec->code, 0); }

// The box of a horizontal or vertical element (x1, y1, x2, y2); false for
// any other element.
bool axis_box(const TrcHandle* h, int64_t b[4]) {
  const uint8_t k = h->kind & 0x7F;
  if (k != TRC_HORZ && k != TRC_VERT) return false;
  const int64_t end = static_cast<const TrcLineRec*>(h->rec)->end;
  if (k == TRC_HORZ) {
    b[0] = h->start, b[1] = h->key, b[2] = end, b[3] = h->key;
  } else {
    b[0] = h->key, b[1] = h->start, b[2] = h->key, b[3] = end;
  }
  return true;
}

int64_t gap(int64_t lo1, int64_t hi1, int64_t lo2, int64_t hi2) {
  return lo2 > hi1 ? lo2 - hi1 : lo1 > hi2 ? lo1 - hi2 : 0;
}

// Squared distance of two trace elements for threshold t.
int64_t pair_dist2(const TrcHandle* a, const TrcHandle* b, int32_t t) {
  Shape sa = shape_of(a), sb = shape_of(b);
  // Two axis-parallel segments lie as far apart as their boxes: what the
  // segment engine finds, without it.
  int64_t ba[4], bb[4];
  if (sa == kStraight && sb == kStraight && axis_box(a, ba) && axis_box(b, bb))
    return sq(gap(ba[0], ba[2], bb[0], bb[2])) + sq(gap(ba[1], ba[3], bb[1], bb[3]));
  order_pair(a, b, sa, sb);
  GeoSeg seg{}, seg2{};
  if (sa == kStraight) {
    seg_of(a, &seg);
    if (sb == kStraight) {
      seg_of(b, &seg2);
      return seg_seg_dist2(&seg, &seg2);
    }
    if (sb == kArc) return seg_arc_dist2(&seg, arc_of(b));
    return poly_seg_min_dist2(area_of(b)->fill, &seg, t);
  }
  if (sa == kArc) {
    if (sb == kArc) return arc_arc_dist2(arc_of(a), arc_of(b));
    return poly_obj_min_dist2(area_of(b)->fill, arc_of(a), t);
  }
  return poly_poly_min_dist2(area_of(a)->fill, area_of(b)->fill, t);
}

// Copper of the pad's layer mask on the trace's layer (layer 0: any bit).
bool mask_has_layer(uint32_t mask, int32_t layer) {
  if (layer == 0) return mask != 0;
  if (layer < 1 || layer > 32) return false;
  return (mask >> (layer - 1)) & 1u;
}

bool g_axis_pad = true;

// The ends of a horizontal or vertical element as seg_set orders them
// (x1 <= x2) and its y extent; false for any other element.
bool axis_extent(const TrcHandle* h, int32_t* x1, int32_t* x2, int32_t* ymin, int32_t* ymax) {
  const uint8_t k = h->kind & 0x7F;
  const int32_t end = static_cast<const TrcLineRec*>(h->rec)->end;
  const int32_t lo = h->start < end ? h->start : end, hi = h->start < end ? end : h->start;
  if (k == TRC_HORZ) {
    *x1 = lo, *x2 = hi, *ymin = *ymax = h->key;
    return true;
  }
  if (k == TRC_VERT) {
    *x1 = *x2 = h->key, *ymin = lo, *ymax = hi;
    return true;
  }
  return false;
}

// Squared distance of two integer ranges' nearest points along one axis.
int64_t range_gap(int32_t lo1, int32_t hi1, int32_t lo2, int32_t hi2) {
  return lo2 > hi1 ? int64_t{lo2} - hi1 : lo1 > hi2 ? int64_t{lo1} - hi2 : 0;
}

}  // namespace

bool obj_pad_axis_enable(bool on) {
  const bool old = g_axis_pad;
  g_axis_pad = on;
  return old;
}

int32_t trc_code_width(uint8_t code) { return table_word(code, 0); }
int32_t trc_code_clearance(uint8_t code) { return table_word(code, 1); }

int32_t trc_elem_width(const TrcHandle* h) { return trc_code_width(h->rec->code); }

int32_t trc_elem_clearance(const TrcHandle* h) {
  if (shape_of(h) == kArea) return area_of(h)->clearance;
  return trc_code_clearance(h->rec->code);
}

int obj_clearance_test(const TrcHandle* a, const TrcHandle* b) {
  if (a->rec == b->rec) return CLR_APART;
  const TraceSizeTable* table = tec_trace_table();
  int64_t w1 = elem_width(table, a), w2 = elem_width(table, b);
  bool same = a->rec->net == b->rec->net;
  int64_t t;
  if (same) {
    int64_t m = w1 < w2 + 1 ? w1 : w2 + 1;
    t = (90 * (w1 + w2) + 100) / 200 - (m >> 1);
  } else {
    t = umax(trc_elem_clearance(a), trc_elem_clearance(b)) + ((w1 + w2 + 1) >> 1);
  }
  int64_t d = pair_dist2(a, b, static_cast<int32_t>(t));
  if (same) return d <= sq(t) ? CLR_CONNECTED : CLR_APART;
  return d < sq(t) ? CLR_TOO_CLOSE : CLR_APART;
}

int obj_touch_test(const TrcHandle* a, const TrcHandle* b) {
  Shape sa = shape_of(a), sb = shape_of(b);
  order_pair(a, b, sa, sb);
  GeoSeg seg{}, seg2{};
  int32_t x1, y1, x2, y2;
  if (sa == kStraight) {
    seg_of(a, &seg);
    if (sb == kStraight) {
      seg_of(b, &seg2);
      return seg_intersect(&seg, &seg2, &x1, &y1, true);
    }
    if (sb == kArc) return seg_arc_intersect(&seg, arc_of(b), &x1, &y1, &x2, &y2, true);
    return seg_poly_dist2(&seg, area_of(b)->outline) == 0 ? 1 : 0;
  }
  if (sa == kArc) {
    if (sb == kArc) return arc_arc_intersect(arc_of(a), arc_of(b), &x1, &y1, &x2, &y2);
    return arc_poly_dist2(arc_of(a), area_of(b)->outline) == 0 ? 1 : 0;
  }
  return poly_poly_dist2(area_of(a)->outline, area_of(b)->outline) == 0 ? 1 : 0;
}

int obj_pad_clearance_test(const TrcHandle* trace, const PadHandle* pad) {
  return obj_pad_clearance_test_kept(trace, pad, nullptr);
}

int obj_pad_clearance_test_kept(const TrcHandle* trace, const PadHandle* pad, PadLayerBox* kept) {
  const int32_t layer = trace->layer;
  const PadRec* p = pad->rec;
  if (layer != TRC_LAYER_OUTLINE && !pad_on_layer(pad, layer, 1)) return CLR_APART;
  const Shape shape = shape_of(trace);
  const uint32_t tnet = trace->rec->net;
  const bool other_net = tnet != p->net || p->net == TRC_NET_NONE;

  int32_t mean = 0, r = 0, cp = 0;
  GeoBox pad_area{GEO_TAG_BOX, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr};  // on the stack: tested per element
  GeoBox* box = nullptr;
  GeoPoly* outline = nullptr;
  // The roundness is asked last: it only matters for a turned pad.
  if (p->rotation % 5760 == 0 || shape == kArc || pad_round_size(layer, p->code, &mean)) {
    if (kept) {
      if (kept->rec != p || kept->x != pad->x || kept->y != pad->y || kept->layer != layer) {
        pad_box(pad, layer, &kept->x1, &kept->y1, &kept->x2, &kept->y2, &kept->radius, &kept->clearance);
        kept->rec = p, kept->x = pad->x, kept->y = pad->y, kept->layer = layer;
      }
      // pad_box_set without the side widening: the same box (pad_box gives
      // its corners in order, so box_set would only copy them)
      if (g_axis_pad) pad_area.x1 = kept->x1, pad_area.y1 = kept->y1, pad_area.x2 = kept->x2, pad_area.y2 = kept->y2;
      else box_set(&pad_area, kept->x1, kept->y1, kept->x2, kept->y2);
      r = kept->radius, cp = kept->clearance;
    } else if (g_axis_pad) {  // pad_box_set without the side widening, as above
      pad_box(pad, layer, &pad_area.x1, &pad_area.y1, &pad_area.x2, &pad_area.y2, &r, &cp);
    } else {
      pad_box_set(pad, &pad_area, layer, &r, &cp, 0);
    }
    box = &pad_area;
  } else {
    outline = pad_outline_poly(pad, layer, 0, 0, 0, 0);
    const PadStackEntry* e = pad_entry(layer, p->code);
    cp = e ? e->clearance : 0;
  }

  // A horizontal or vertical element against a box: the segment engine's
  // overlap and distance are those of the element's extent and the box, so
  // they are taken from the keys without making the segment or box edges.
  int32_t ax1 = 0, ax2 = 0, aymin = 0, aymax = 0;
  const bool axis = g_axis_pad && box && shape == kStraight && axis_extent(trace, &ax1, &ax2, &aymin, &aymax);
  GeoSeg seg{};
  if (shape == kStraight && !axis) seg_of(trace, &seg);
  int result = -1;
  if (shape != kArea) {
    bool overlap = axis                ? !(box->x2 < ax1 || ax2 < box->x1 || box->y2 < aymin || aymax < box->y1)
                   : shape == kStraight ? (box ? seg_box_overlap(&seg, box) : seg_poly_overlap(&seg, outline)) != 0
                                        : arc_box_overlap(arc_of(trace), box) != 0;
    if (overlap) result = other_net ? CLR_TOO_CLOSE : (mask_has_layer(p->layers, layer) ? CLR_CONNECTED : CLR_APART);
  }

  if (result < 0) {
    const int64_t c = (static_cast<int64_t>(trc_elem_width(trace)) + 1) / 2;
    const bool drag = !other_net && rt_is_active() && drag_in_progress() &&
                      (p->comp || (p->shift & PAD_SHIFT_MASK) == 0);
    int64_t h;
    if (other_net) {
      h = c + umax(trc_elem_clearance(trace), cp) + r;
    } else if (drag) {
      h = 0;
    } else {
      const PadStackEntry* e = pad_entry(layer, p->code);
      int64_t m = (e ? e->y : 0) / 2;
      if (m > 12) m = 12;
      if (static_cast<uint64_t>(c) < static_cast<uint64_t>(m)) m = c;
      h = c + r > m ? c + r - m : m;
    }

    int64_t d;
    if (axis) {
      const int64_t gx = range_gap(ax1, ax2, box->x1, box->x2), gy = range_gap(aymin, aymax, box->y1, box->y2);
      d = gx * gx + gy * gy;
    } else if (box) {
      if (shape == kArc) d = arc_box_dist2(arc_of(trace), box);
      else if (shape == kArea) d = poly_box_min_dist2(area_of(trace)->fill, box, static_cast<int32_t>(h));
      else d = seg_box_dist2(&seg, box);
    } else {
      if (shape == kArea) {
        PolyListNode one{nullptr, outline};
        d = poly_poly_min_dist2(area_of(trace)->fill, &one, static_cast<int32_t>(h));
      } else {
        d = seg_poly_dist2(&seg, outline);
      }
    }
    debug_log_char('!');

    if (!other_net) {
      if (drag) result = d == 0 ? CLR_CONNECTED : CLR_APART;
      else if (d < sq(r)) result = CLR_CONNECTED;
      else if (h >= c + r) result = CLR_APART;
      else result = d > sq(h) ? CLR_APART : CLR_CONNECTED;
    } else if (d < sq(h)) {
      result = CLR_TOO_CLOSE;
    } else if (shape == kArea) {
      const TrcPolyRec* a = area_of(trace);
      result = pnt_in_poly_list(pad->x, pad->y, a->outline, a->fill) ? CLR_TOO_CLOSE : CLR_APART;
    } else {
      result = CLR_APART;
    }
  }
  if (pad_area.bottom) {  // edges a test made
    seg_free(pad_area.bottom);
    seg_free(pad_area.top);
    seg_free(pad_area.left);
    seg_free(pad_area.right);
  }
  if (outline) poly_free(outline);
  return result;
}

int via_code_of_span(int span) {
  const int n = lay_count();
  if (span < 0 || span >= via_span_active_count() || n <= 0) return TEC_VIA_FIRST;
  const ViaSpan& s = via_span_active()[span];
  return 256 - ((((s.last - s.first + 1) * 32) / n) >> 1);
}
