// Change layer of traces: the part of a straight element free on another
// layer moves there, with vias where it leaves the old layer.
#include "core/copper/layer_change.h"

#include "core/board/layers.h"
#include "core/copper/clearance.h"
#include "core/copper/connectivity.h"
#include "core/copper/pad_geometry.h"
#include "core/copper/pad_store.h"
#include "core/copper/spatial_search.h"
#include "core/copper/trace_expand.h"
#include "core/copper/trace_sections.h"
#include "core/copper/trace_store.h"
#include "core/copper/via_ops.h"
#include "core/services.h"

namespace {

// The element's line: t is x, or y for a vertical element.
struct Line {
  uint8_t kind;  // 1, 2, 4 or 8
  // Horizontal: y; vertical: x; TRC_DIAG_UP: x - y; the other diagonal: x + y, as point_at solves
  // them.
  int64_t key;   // the element's key
};

// Bit 0x80 of the kind is dropped so that the comparisons with the TRC_ kinds hold.
Line line_of(const TrcHandle* e) { return {static_cast<uint8_t>(e->kind & 0x7F), e->key}; }

int64_t t_of(const Line& l, int32_t x, int32_t y) { return l.kind == TRC_VERT ? y : x; }

void point_at(const Line& l, int64_t t, int32_t* x, int32_t* y) {
  switch (l.kind) {
    case TRC_HORZ: *x = static_cast<int32_t>(t), *y = static_cast<int32_t>(l.key); break;
    case TRC_VERT: *x = static_cast<int32_t>(l.key), *y = static_cast<int32_t>(t); break;
    case TRC_DIAG_UP: *x = static_cast<int32_t>(t), *y = static_cast<int32_t>(t - l.key); break;
    default: *x = static_cast<int32_t>(t), *y = static_cast<int32_t>(l.key - t); break;
  }
}

// t of a point's foot on the line (diagonals: the perpendicular's foot,
// rounded down).
int64_t foot_t(const Line& l, int32_t x, int32_t y) {
  // A diagonal foot solves both line equations for x: with TRC_DIAG_UP, key 2 and point (5, 1), s
  // is 8 and t is 4, giving the foot (4, 2).
  switch (l.kind) {
    case TRC_HORZ: return x;
    case TRC_VERT: return y;
    case TRC_DIAG_UP: {
      const int64_t s = int64_t{x} + y + l.key;
      // Integer division cuts towards zero, so negative sums are rounded down by hand: s = -3
      // gives -2, not -1.
      return s >= 0 ? s / 2 : -((-s + 1) / 2);
    }
    default: {
      const int64_t s = int64_t{x} - y + l.key;
      return s >= 0 ? s / 2 : -((-s + 1) / 2);
    }
  }
}

uint32_t board_mask() {
  const int32_t n = lay_count();
  // Shifting a 32-bit value by 32 is undefined, hence the separate case; 2 layers give mask 3.
  return n >= 32 ? 0xFFFFFFFFu : (1u << n) - 1;
}

uint32_t pair_mask(int32_t a, int32_t b) { return lay_index_bit(a) | lay_index_bit(b); }

// Shift of a new via: the design's, when its code has a diagonal offset.
int via_shift_for(uint8_t code, int32_t* dx, int32_t* dy) {
  const int shift = via_get_shift() & PAD_SHIFT_MASK;
  *dx = *dy = 0;
  // The shift counts only when it really displaces the via; otherwise shift and offset both go
  // back to zero, so that they always agree.
  if (shift && pad_diag_offset(shift, dx, dy, code) && (*dx || *dy)) return shift;
  *dx = *dy = 0;
  return 0;
}

struct Moving {
  uint32_t net;   // the element's net
  uint8_t code;   // its trace code
};

// (x, y) is the point on the trace; the via itself goes in displaced by the design's shift.
// Nothing is inserted when no via span covers both layers.
void insert_layer_via(const Moving& m, int32_t x, int32_t y, int32_t old_layer, int32_t new_layer) {
  const int span = via_span_for_mask(pair_mask(old_layer, new_layer));
  if (span < 0) return;
  const uint8_t code = static_cast<uint8_t>(via_code_of_span(span));
  int32_t dx, dy;
  const int shift = via_shift_for(code, &dx, &dy);
  PadHandle* v = pad_insert(x + dx, y + dy, nullptr, m.net, code, 0, static_cast<uint8_t>(shift),
                            static_cast<uint8_t>(span), board_mask(), PAD_PIN_VIA);
  if (v) draw_pad(v);
}

// Only the answer is wanted, so the handle from pad_find_connected is freed here.
bool connected_at(const TrcHandle* e, int32_t x, int32_t y) {
  PadHandle* p = pad_find_connected(e, x, y);
  if (!p) return false;
  pad_handle_free(p);
  return true;
}

struct Section {
  int32_t x1, y1, x2, y2;  // ends, ordered along t
};

// A contact inside the section needs a via there, or the section ends
// before it.
bool contact_limit(TrcHandle* e, int32_t cx, int32_t cy, Section* s, int32_t mx, int32_t my, int32_t old_layer,
                   int32_t new_layer) {
  const Line l = line_of(e);
  const int64_t t = foot_t(l, cx, cy);
  // Contacts outside the section stay with the copper left on the old layer and need no via.
  if (t < t_of(l, s->x1, s->y1) || t > t_of(l, s->x2, s->y2)) return true;
  int32_t px, py;
  point_at(l, t, &px, &py);
  const int32_t ox = px, oy = py;
  // The contact's side of M decides which end may give way. A contact exactly at M counts as the
  // first side, where only an existing pin or via can serve, since the search for a new via place
  // stops at M.
  const bool beyond = t > t_of(l, mx, my);
  if (!trc_layer_via_place(e, &px, &py, mx, my, old_layer, new_layer, beyond ? 0 : 1)) return false;
  // The via did not fit at the contact itself, so the section now ends at the place found and the
  // contact falls outside it. With a section 0 to 100, M at 50 and a contact at 80 whose via fits
  // only at 70, the second end becomes 70.
  if (px != ox || py != oy) {
    if (beyond) s->x2 = px, s->y2 = py;
    else s->x1 = px, s->y1 = py;
  }
  return true;
}

int32_t change_layer(TrcHandle* e, int32_t mx, int32_t my, int32_t new_layer) {
  const int32_t old_layer = e->layer;
  if (new_layer == old_layer || new_layer < 1 || new_layer > lay_count()) return 0;
  // Both contact lists are taken while the element still lies whole on the old layer;
  // trc_layer_apply needs them after the cut. They are owned here and freed on success and refusal
  // alike.
  ConnNode* pads = conn_pads_at_trace(e);
  ConnNode* traces = conn_traces_at_trace(e);
  int32_t x1, y1, x2, y2;
  trc_get_ends(e, &x1, &y1, &x2, &y2);
  int32_t moved = 0;
  if (trc_layer_section(e, pads, traces, mx, my, &x1, &y1, &x2, &y2, old_layer, new_layer)) {
    trc_layer_apply(e, pads, traces, x1, y1, x2, y2, old_layer, new_layer);
    // a layer change moves copper: the ratsnest must be built again
    design_mark_modified(0x40);
    moved = 1;
  }
  conn_pad_list_free(pads);
  conn_list_free(traces);
  return moved;
}

}  // namespace

// Being near the point is not enough: the clearance test must also report the pad as connected to
// the element. The caller frees the returned handle; a rejected one is freed here.
PadHandle* pad_find_connected(const TrcHandle* e, int32_t x, int32_t y) {
  PadHandle* p = pad_find_at(x, y, pad_search_margin(), 0);
  if (p && obj_pad_clearance_test(e, p) == CLR_CONNECTED) return p;
  if (p) pad_handle_free(p);
  return nullptr;
}

int32_t trc_change_layer_elem(TrcHandle* e, int32_t new_layer) {
  if (!e || !((e->kind & 0x7F) & TRC_STRAIGHT)) return 0;
  const Line l = line_of(e);
  int32_t x1, y1, x2, y2;
  trc_get_ends(e, &x1, &y1, &x2, &y2);
  int32_t mx, my;
  // Halving t instead of x and y separately keeps the middle exactly on the line, also for
  // diagonals.
  point_at(l, (t_of(l, x1, y1) + t_of(l, x2, y2)) / 2, &mx, &my);
  return change_layer(e, mx, my, new_layer);
}

int32_t trc_layer_push(int32_t x, int32_t y, int32_t layer) {
  const int32_t grid = grid_get();
  TrcHandle* e = trc_find_at(x, y, (grid + 1) / 2, layer, TRC_STRAIGHT);
  if (!e) return 0;
  const Line l = line_of(e);
  int32_t x1, y1, x2, y2;
  trc_get_ends(e, &x1, &y1, &x2, &y2);
  int64_t t = t_of(l, x, y);
  bool on = true;
  if (l.kind == TRC_DIAG_UP || l.kind == TRC_DIAG_DOWN) {
    // A pick beside the end of a diagonal can have an x outside the element while its y is still
    // inside. On a line from (0, 0) to (10, 10), a pick at (11, 9) has t = 11, so t is taken from
    // y and becomes 9.
    if (t < x1 || t > x2) {
      t = l.kind == TRC_DIAG_UP ? y + l.key : l.key - y;  // the line's x at the picked y
      on = t >= x1 && t <= x2;
    }
  }
  int32_t moved = 0;
  if (on) {
    int32_t mx, my;
    point_at(l, t, &mx, &my);
    const int32_t a = disp_get_active_layer1(), b = disp_get_active_layer2();
    moved = change_layer(e, mx, my, a == e->layer ? b : a);
  }
  trc_handle_free(e);
  return moved;
}

int32_t trc_layer_section(TrcHandle* e, ConnNode* pads, ConnNode* traces, int32_t mx, int32_t my, int32_t* x1,
                          int32_t* y1, int32_t* x2, int32_t* y2, int32_t old_layer, int32_t new_layer) {
  const Line l = line_of(e);
  // trc_expand overwrites the ends, and the snapping needs the element's own ends as well.
  const int32_t fx1 = *x1, fy1 = *y1, fx2 = *x2, fy2 = *y2;
  if (!trc_expand(mx, my, x1, y1, x2, y2, new_layer, e->rec->net, e->rec->code, 0)) return 0;
  const int32_t grid = grid_get();
  trc_snap_ends(fx1, fy1, fx2, fy2, x1, y1, x2, y2, grid);
  const int64_t tm = t_of(l, mx, my);
  // Snapping can pull an end past M, so this is tested again after it.
  if (tm < t_of(l, *x1, *y1) || tm > t_of(l, *x2, *y2)) return 0;
  const int64_t dx = int64_t{*x2} - *x1, dy = int64_t{*y2} - *y1;
  // Squared lengths in 64 bits avoid both a root and an overflow.
  if (dx * dx + dy * dy < int64_t{grid} * grid) return 0;
  if (!trc_layer_via_place(e, x1, y1, mx, my, old_layer, new_layer, 1)) return 0;
  if (!trc_layer_via_place(e, x2, y2, mx, my, old_layer, new_layer, 0)) return 0;
  Section s{*x1, *y1, *x2, *y2};
  for (ConnNode* c = traces; c; c = c->next)
    if (!contact_limit(e, c->x, c->y, &s, mx, my, old_layer, new_layer)) return 0;
  bool ok = true;
  // The element is out of the store while the pin contacts are tested. A refusal in this loop must
  // therefore only clear ok, never return, or the element would not be linked back.
  if (trc_unlink(e)) {
    for (ConnNode* c = pads; c && ok; c = c->next) {
      const PadHandle* p = c->pad;
      // Vias are left to trc_layer_apply, which widens or deletes them. Only pins absent from the
      // new layer can limit the section.
      if (!p->rec->comp || pad_on_layer(p, new_layer, 1)) continue;
      ok = contact_limit(e, p->x, p->y, &s, mx, my, old_layer, new_layer);
    }
    trc_relink(e);
  }
  *x1 = s.x1, *y1 = s.y1, *x2 = s.x2, *y2 = s.y2;
  return ok ? 1 : 0;
}

int32_t trc_layer_via_place(TrcHandle* e, int32_t* x, int32_t* y, int32_t mx, int32_t my, int32_t old_layer,
                            int32_t new_layer, int32_t first_end) {
  const uint32_t both = pair_mask(old_layer, new_layer);
  const uint32_t net = e->rec->net;
  int span = via_span_for_mask(both);
  uint8_t code = static_cast<uint8_t>(via_code_of_span(span));
  // An existing pin or via is preferred: it serves as it is when it spans both layers, and a via,
  // but never a pin, may also be widened if the wider one fits at its place.
  if (PadHandle* p = pad_find_connected(e, *x, *y)) {
    const bool spans_both = (p->rec->layers & both) == both;
    bool widens = false;
    if (!spans_both && !p->rec->comp) {
      const int wide = via_span_for_mask(p->rec->layers | both);
      if (wide >= 0) {
        span = wide;
        // A via with a code of its own keeps it when widened; others take the code belonging to
        // the new span.
        code = (p->rec->span & PAD_SPAN_OWN_CODE) ? p->rec->code : static_cast<uint8_t>(via_code_of_span(wide));
        // the via's own place is tested without the via itself
        const bool linked = pad_unlink(p);
        widens = pad_check_at(p->x, p->y, net, code, 0, board_mask(), static_cast<uint8_t>(span), 0) != 0;
        if (linked) pad_relink(p);
      }
    }
    pad_handle_free(p);
    if (spans_both || widens) return 1;
  }
  if (span < 0) return 0;
  // a new via: the end itself, then the grid steps inwards up to M
  const Line l = line_of(e);
  const int64_t tm = t_of(l, mx, my);
  // A step of at least 1 makes sure the search ends.
  const int64_t step = grid_get() > 0 ? grid_get() : 1;
  int32_t dx, dy;
  via_shift_for(code, &dx, &dy);
  for (int64_t t = t_of(l, *x, *y);; t += first_end ? step : -step) {
    // M itself is never a via place. With grid 10, the first end at 0 and M at 25, the places 0,
    // 10 and 20 are tried, then 30 refuses.
    if (first_end ? t >= tm : t <= tm) return 0;
    int32_t cx, cy;
    point_at(l, t, &cx, &cy);
    // The shifted via centre is tested, but the caller gets the unshifted point on the line, where
    // the section is to end.
    if (pad_check_at(cx + dx, cy + dy, net, code, 0, board_mask(), static_cast<uint8_t>(span), 0)) {
      *x = cx, *y = cy;
      return 1;
    }
  }
}

void trc_layer_apply(TrcHandle* e, ConnNode* pads, ConnNode* traces, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                     int32_t old_layer, int32_t new_layer) {
  // Everything needed of the element is read before trc_cut_line takes the section out of it; e is
  // not used afterwards.
  const Moving m{e->rec->net, e->rec->code};
  const uint8_t flags = e->rec->flags, kind = e->kind & 0x7F;
  int32_t ex1, ey1, ex2, ey2;
  trc_get_ends(e, &ex1, &ey1, &ex2, &ey2);
  trc_cut_line(x1, y1, x2, y2, old_layer, m.net, m.code, flags, 1, 0);
  trc_add_line(x1, y1, x2, y2, new_layer, m.net, m.code, flags, 1, 0);
  TrcHandle* moved = trc_find_at(x1, y1, 1, new_layer, kind);
  if (moved) {
    const int32_t ends[2][2] = {{x1, y1}, {x2, y2}};
    for (const auto& p : ends) {
      // Only a section end inside the element parts from copper left on the old layer. At the
      // element's own ends the contact lists take care of the connections.
      const bool own_end = (p[0] == ex1 && p[1] == ey1) || (p[0] == ex2 && p[1] == ey2);
      if (!own_end && !connected_at(moved, p[0], p[1])) insert_layer_via(m, p[0], p[1], old_layer, new_layer);
    }
  }
  const uint32_t new_bit = lay_index_bit(new_layer);
  for (ConnNode* c = pads; c; c = c->next) {
    PadHandle* v = c->pad;
    if (v->rec->comp) continue;
    uint32_t mask = 0;
    const int32_t count = pad_conn_layer_mask(v, &mask);
    // The layers are counted after the move. A via that joined layers 1 and 2 for a trace moved
    // from 1 to 2 may now touch copper on layer 2 alone, and is removed.
    if (count < 2 && (mask & new_bit)) {
      if (pad_unlink(v)) draw_pad_erase(v);
      continue;
    }
    // The new span comes from the layers now connected plus the new one, not from the via's former
    // layers.
    const int span = via_span_for_mask(mask | new_bit);
    if (span < 0) continue;
    const uint8_t code =
        (v->rec->span & PAD_SPAN_OWN_CODE) ? v->rec->code : static_cast<uint8_t>(via_code_of_span(span));
    v->rec->layers = static_cast<uint32_t>(via_span_layer_mask(span)) & board_mask();
    v->rec->span = static_cast<uint8_t>(span);
    via_code_apply(v, code);
  }
  // This comes after the via loop so that a via widened there already counts as connected and no
  // second one is put beside it.
  if (moved) {
    int32_t bx1, by1, bx2, by2;
    trc_get_ends(moved, &bx1, &by1, &bx2, &by2);
    // The ends are ordered by x, but on a falling diagonal y runs the other way, so the y range is
    // sorted separately.
    const int32_t ylo = by1 < by2 ? by1 : by2, yhi = by1 < by2 ? by2 : by1;
    for (ConnNode* c = traces; c; c = c->next) {
      if (c->x < bx1 || c->x > bx2 || c->y < ylo || c->y > yhi) continue;
      if (!connected_at(moved, c->x, c->y)) insert_layer_via(m, c->x, c->y, old_layer, new_layer);
    }
    trc_handle_free(moved);
  }
}
