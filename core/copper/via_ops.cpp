// Via operations: delete unused or picked vias, move and join vias with the
// traces following.
#include "core/copper/via_ops.h"

#include <vector>

#include "core/board/layers.h"
#include "core/copper/clearance.h"
#include "core/copper/connectivity.h"
#include "core/copper/net_highlight.h"
#include "core/copper/pad_geometry.h"
#include "core/copper/pad_store.h"
#include "core/copper/spatial_search.h"
#include "core/copper/trace_sections.h"
#include "core/copper/trace_drag.h"
#include "core/copper/trace_store.h"
#include "core/services.h"
#include "libs/graph/crosshair.h"

namespace {

constexpr uint32_t kAllNets = 0xFFFE;

struct ViaOpsState {
  uint32_t unused_net;  // net filter of the unused-via visit, 0xFFFE all nets
};
ViaOpsState g_via{kAllNets};

constexpr int32_t kWork = 1000000000;

bool is_via(const PadHandle* p) { return p->rec->comp == nullptr; }

// Offset of the via's stored position from its centre (0 for pins).
void shift_offset(const PadHandle* p, int32_t* dx, int32_t* dy) {
  *dx = *dy = 0;
  const int shift = p->rec->shift & PAD_SHIFT_MASK;
  if (is_via(p) && shift) pad_diag_offset(shift, dx, dy, p->rec->code);
}

// Saves the via-move flag and sets it for the length of a scope.
struct MoveFlag {
  int32_t saved = drag_in_progress();
  MoveFlag() { drag_set_in_progress(1); }
  ~MoveFlag() { drag_set_in_progress(saved); }
};

// Sets the moving mark on a via for the length of a scope: while its move
// is checked, the checks it starts (dragging attached sections, which ask
// whether the vias on them can move along) take it as moving along rather
// than asking about it again.
struct MovingMark {
  PadRec* rec;
  bool was;
  explicit MovingMark(PadHandle* via) : rec(via->rec), was((via->rec->shift & VIA_MOVING_MARK) != 0) {
    rec->shift |= VIA_MOVING_MARK;
  }
  ~MovingMark() {
    if (!was) rec->shift &= static_cast<uint8_t>(~VIA_MOVING_MARK);
  }
};

// Widened layers of a via joining mask: the narrowest span covering both.
// false when no span covers them.
bool widened(const PadHandle* via, uint32_t mask, int* span, uint32_t* layers, uint8_t* code) {
  const uint32_t all = via->rec->layers | mask;
  *span = via_span_for_mask(all);
  if (*span < 0) return false;
  *layers = all & static_cast<uint32_t>(via_span_layer_mask(*span));
  *code = (via->rec->span & PAD_SPAN_OWN_CODE) ? via->rec->code : static_cast<uint8_t>(via_code_of_span(*span));
  return true;
}

int unused_visit(PadHandle* p) {
  if (!is_via(p)) return 0;
  if (g_via.unused_net != kAllNets && p->rec->net != g_via.unused_net) return 0;
  if (pad_conn_layer_count(p) != 0) return 0;
  if (!pad_unlink(p)) return 0;
  draw_pad_erase(p);
  return -1;
}

// ---- followers ----

struct Section {
  int32_t x1, y1, x2, y2;  // ends
  bool test, add;          // checked / laid
};

// Tests every section of a route; with do_flag lays them. 1 when clear.
int32_t route(const TrcHandle* e, const Section* s, int n, int do_flag) {
  const uint32_t net = e->rec->net;
  const uint8_t code = e->rec->code;
  for (int i = 0; i < n; ++i)
    if (s[i].test && !drc_check_line(s[i].x1, s[i].y1, s[i].x2, s[i].y2, e->layer, net, code)) return 0;
  if (do_flag)
    for (int i = 0; i < n; ++i)
      if (s[i].add)
        trc_add_line(s[i].x1, s[i].y1, s[i].x2, s[i].y2, e->layer, net, code,
                     static_cast<uint8_t>(e->rec->flags & TRC_FLAG_VARIABLE), 1, 0);
  return 1;
}

// Horizontal and vertical followers; swap exchanges x and y so that one body
// serves both (the element's own line is at y = line).
int32_t follow_orthogonal(TrcHandle* e, int32_t px, int32_t py, int32_t nx, int32_t ny, int32_t d, int do_flag,
                          bool vertical) {
  int32_t x1, y1, x2, y2;
  trc_get_ends(e, &x1, &y1, &x2, &y2);
  const int32_t own = vertical ? 2 : 1;  // the class of a move along the element
  auto pt = [vertical](int32_t a, int32_t b, int32_t* x, int32_t* y) {
    *x = vertical ? b : a;
    *y = vertical ? a : b;
  };
  // along / across coordinates
  const int32_t pa = vertical ? py : px;
  const int32_t na = vertical ? ny : nx, nc = vertical ? nx : ny;
  const int32_t line = vertical ? x1 : y1;
  Section s[2];
  // A: along the line to the new centre's position, then across
  pt(pa, line, &s[0].x1, &s[0].y1);
  pt(na, line, &s[0].x2, &s[0].y2);
  s[0].test = s[0].add = true;
  pt(na, line, &s[1].x1, &s[1].y1);
  pt(na, nc, &s[1].x2, &s[1].y2);
  s[1].test = s[1].add = d != own;
  if (route(e, s, 2, do_flag)) return 1;
  // B: one diagonal section
  if (d == 4 || d == 8) {
    Section b{px, py, nx, ny, true, true};
    if (route(e, &b, 1, do_flag)) return 1;
  }
  // C: across first, then along
  if (d != own) {
    pt(pa, line, &s[0].x1, &s[0].y1);
    pt(pa, nc, &s[0].x2, &s[0].y2);
    pt(pa, nc, &s[1].x1, &s[1].y1);
    pt(na, nc, &s[1].x2, &s[1].y2);
    s[0].test = s[0].add = s[1].test = s[1].add = true;
    if (route(e, s, 2, do_flag)) return 1;
  }
  return 0;
}

int32_t follow_diagonal(TrcHandle* e, int32_t px, int32_t py, int32_t nx, int32_t ny, int32_t d, int do_flag,
                        int32_t k) {
  int32_t x1, y1, x2, y2;
  trc_get_ends(e, &x1, &y1, &x2, &y2);
  const bool rising = k == TRC_DIAG_UP;
  const int64_t key = e->key;
  const int64_t start = rising ? int64_t{x1} + y1 : int64_t{x1} - y1;
  if (d == k) {
    Section s{px, py, nx, ny, true, true};
    if (route(e, &s, 1, do_flag)) return 1;
  }
  const int64_t ahead = rising ? int64_t{nx} + ny : int64_t{nx} - ny;
  if (ahead >= start) {
    const int64_t side = rising ? int64_t{nx} - ny : int64_t{nx} + ny;
    Section s[2];
    if (side < key) {
      const int32_t h = static_cast<int32_t>(rising ? nx - key : key - nx);  // the line's y at nx
      s[0] = {px, py, nx, h, true, true};
      s[1] = {nx, h, nx, ny, true, true};
    } else {
      const int32_t h = static_cast<int32_t>(rising ? ny + key : key - ny);  // the line's x at ny
      s[0] = {px, py, h, ny, true, true};
      s[1] = {h, ny, nx, ny, true, true};
    }
    if (route(e, s, 2, do_flag)) return 1;
  }
  Section h[2] = {{px, py, nx, py, d != 2, d != 2}, {nx, py, nx, ny, d != 1, d != 1}};
  if (route(e, h, 2, do_flag)) return 1;
  Section v[2] = {{px, py, px, ny, d != 1, d != 1}, {px, ny, nx, ny, d != 2, d != 2}};
  return route(e, v, 2, do_flag);
}

int32_t follow(TrcHandle* e, int32_t px, int32_t py, int32_t nx, int32_t ny, int32_t d, int do_flag) {
  switch (e->kind & 0x7F) {
    case TRC_HORZ: return trc_follow_horizontal(e, px, py, nx, ny, d, do_flag);
    case TRC_VERT: return trc_follow_vertical(e, px, py, nx, ny, d, do_flag);
    case TRC_DIAG_UP: return trc_follow_rising(e, px, py, nx, ny, d, do_flag);
    default: return trc_follow_falling(e, px, py, nx, ny, d, do_flag);
  }
}

// The element of a contact found again at its point.
TrcHandle* refind(const ConnNode* c, int32_t layer) {
  return trc_find_at_net(c->x, c->y, 1, layer, c->trc->rec->net, c->trc->rec->code & 63, c->trc->kind & 0x7F);
}

void trim_at(int32_t x, int32_t y, int32_t layer, uint32_t net, uint8_t code, uint8_t kind,
             const std::vector<TrcPoint>& keep) {
  TrcHandle* h = trc_find_at_net(x, y, 1, layer, net, code & 63, kind);
  if (!h) return;
  trc_trim_ends_keeping(h, keep, 1);
  trc_handle_free(h);
}

// Where a move would take the via: its new stored place and centre, and the
// point it would join (new handle, or null). false when there is no place.
struct Target {
  int32_t sx, sy;      // new stored position
  int32_t cx, cy;      // new centre
  PadHandle* partner;  // the point joined, null for a plain move
};

bool find_place(PadHandle* via, int32_t tx, int32_t ty, int32_t cx, int32_t cy, Target* t) {
  const PadRec* r = via->rec;
  t->partner = nullptr;
  if (!pad_unlink(via)) return false;
  // A place that another point holds is never free, even when their layers
  // keep apart: the store keeps one point per place, so it can only be joined.
  bool ok = !pad_exists_at(tx, ty) && pad_check_at(tx, ty, r->net, r->code, r->rotation, r->layers, r->span, 0);
  if (ok) {
    t->sx = tx, t->sy = ty, t->cx = cx, t->cy = cy;
  } else {
    PadHandle* p = pad_find_at(tx, ty, pad_search_margin(), 0);
    if (p && via_can_join(p, via)) {
      ok = true;
      t->partner = p;
      t->sx = p->x, t->sy = p->y;
      pad_centre(p, &t->cx, &t->cy);
    } else if (p) {
      pad_handle_free(p);
    }
  }
  pad_relink(via);
  return ok;
}

// The move; new_shift the shift the via takes at its new place. 1 done.
int apply(PadHandle* via, PadHandle* partner, int32_t sx, int32_t sy, int32_t ox, int32_t oy, int32_t nx,
          int32_t ny, int new_shift) {
  // The copy keeps the via's old place, shift and layers while it moves.
  PadHandle* old = pad_clone(via, nullptr);
  old->flags |= PAD_DETACHED;
  if (partner) {
    if (is_via(partner) && (via->rec->layers & ~partner->rec->layers)) {
      int span;
      uint32_t layers;
      uint8_t code;
      if (widened(partner, via->rec->layers, &span, &layers, &code)) {
        partner->rec->layers = layers;
        partner->rec->span = static_cast<uint8_t>(span);
        via_code_apply(partner, code);
      }
    }
    pad_unlink(via);
    draw_pad_erase(via);
  } else {
    draw_pad_erase(via);
    const uint8_t shift = via->rec->shift;
    via->rec->shift = static_cast<uint8_t>((shift & ~PAD_SHIFT_MASK) | (new_shift & PAD_SHIFT_MASK));
    if (!pad_move(via, sx, sy)) {
      via->rec->shift = shift;
      draw_pad(via);
      pad_handle_free(old);
      return 0;
    }
    draw_pad(via);
  }
  {
    MovingMark moving(via);
    for (int32_t n = 1; n <= lay_count(); ++n)
      if (old->rec->layers & lay_index_bit(n)) via_layer_follow(old, ox, oy, nx, ny, n);
  }
  PadHandle* carrier = partner ? partner : via;
  if (is_via(carrier) && !(carrier->flags & PAD_DETACHED) && pad_conn_layer_count(carrier) < 2 &&
      pad_unlink(carrier))
    draw_pad_erase(carrier);
  pad_handle_free(old);
  return 1;
}

}  // namespace

// ---- deleting ----

void via_code_apply(PadHandle* via, uint8_t code) {
  if ((via->rec->span & PAD_SPAN_OWN_CODE) || via->rec->code == code) return;
  const bool linked = pad_unlink(via);
  via->rec->code = code;
  if (linked) pad_relink(via);
}

int32_t via_delete_unused_net(uint32_t net) {
  g_via.unused_net = net;
  pad_search_window(0, 0, 0, 0, 1, kWork, 0, unused_visit);
  g_via.unused_net = kAllNets;
  return 1;
}

int32_t via_delete_unused_cmd() {
  via_delete_unused_net(kAllNets);
  design_mark_modified(0x40);
  scr_flush();
  return 1;
}

int32_t via_delete_cmd() {
  for (;;) {
    cur_layer_refresh();
    int32_t x = 0, y = 0;
    if (input_point(732, &x, &y) == 1) break;
    crsh_off();
    PadHandle* p = pad_find_at(x, y, pad_search_margin(), 0);
    if (!p || !is_via(p)) {
      err_box(12, 0, 0);
    } else {
      char answer = 'N';
      if (ask_yn_msg(1, &answer) == 0 && answer == 'Y' && pad_unlink(p)) {
        draw_pad_erase(p);
        design_mark_modified(0x40);
      }
    }
    if (p) pad_handle_free(p);
    crsh_on();
  }
  return 1;
}

// ---- moving ----

int32_t via_move_direction(int32_t ox, int32_t oy, int32_t nx, int32_t ny) {
  if (ox == nx) return 2;
  if (oy == ny) return 1;
  const int64_t dx = int64_t{ox} - nx, dy = int64_t{oy} - ny;
  if (dx == dy) return 4;
  if (dx == -dy) return 8;
  return 16;
}

int32_t via_can_join(PadHandle* point, PadHandle* via) {
  if (point->rec->net != via->rec->net) return 0;
  if (!(via->rec->layers & ~point->rec->layers)) return 1;
  if (!is_via(point)) return 0;
  int span;
  uint32_t layers;
  uint8_t code;
  if (!widened(point, via->rec->layers, &span, &layers, &code)) return 0;
  const bool linked = pad_unlink(point);
  const int32_t r = pad_check_at(point->x, point->y, point->rec->net, code, point->rec->rotation, layers,
                                 static_cast<uint8_t>(span), 0);
  if (linked) pad_relink(point);
  return r ? 1 : 0;
}

int32_t via_move(PadHandle* via, int32_t x, int32_t y) {
  if (!via || !is_via(via)) return 0;
  MoveFlag flag;
  int32_t dx, dy, ox, oy;
  shift_offset(via, &dx, &dy);
  pad_centre(via, &ox, &oy);
  // A coarse grid puts the via unshifted onto the target; its shift is
  // cleared only once the move is carried out.
  const bool coarse = grid_get() >= VIA_COARSE_GRID;
  const int new_shift = coarse ? 0 : (via->rec->shift & PAD_SHIFT_MASK);
  const int32_t tx = coarse ? x : x + dx, ty = coarse ? y : y + dy;
  if (tx == via->x && ty == via->y) return 0;
  Target t{};
  if (!find_place(via, tx, ty, x, y, &t)) return 0;
  int32_t result;
  {
    MovingMark moving(via);
    result = via_move_check(via, ox, oy, t.cx, t.cy);
  }
  if (result) result = apply(via, t.partner, t.sx, t.sy, ox, oy, t.cx, t.cy, t.partner ? 0 : new_shift);
  if (t.partner) pad_handle_free(t.partner);
  return result;
}

int32_t via_move_possible(PadHandle* via, int32_t x, int32_t y) {
  if (!via) return 0;
  if (via->rec->shift & VIA_MOVING_MARK) return 1;
  MoveFlag flag;
  int32_t dx, dy, ox, oy;
  shift_offset(via, &dx, &dy);
  pad_centre(via, &ox, &oy);
  const bool shifted_grid = grid_get() == 635000;
  Target t{};
  if (!find_place(via, shifted_grid ? x + dx : x, shifted_grid ? y + dy : y, x, y, &t)) return 0;
  MovingMark moving(via);
  int32_t result = 1;
  for (int32_t n = 1; n <= lay_count() && result; ++n)
    if (via->rec->layers & lay_index_bit(n)) result = via_layer_follow_check(via, ox, oy, t.cx, t.cy, n);
  if (t.partner) pad_handle_free(t.partner);
  return result;
}

int32_t via_move_check(PadHandle* via, int32_t ox, int32_t oy, int32_t nx, int32_t ny) {
  for (int32_t n = 1; n <= lay_count(); ++n)
    if ((via->rec->layers & lay_index_bit(n)) && !via_layer_follow_check(via, ox, oy, nx, ny, n)) return 0;
  return 1;
}

void via_move_apply(PadHandle* via, PadHandle* partner, int32_t sx, int32_t sy, int32_t ox, int32_t oy, int32_t nx,
                    int32_t ny) {
  apply(via, partner, sx, sy, ox, oy, nx, ny, via->rec->shift & PAD_SHIFT_MASK);
}

int32_t via_layer_follow_check(PadHandle* point, int32_t ox, int32_t oy, int32_t nx, int32_t ny, int32_t layer) {
  ConnNode* list = conn_traces_at_pad(point, TRC_ALL, layer);
  if (!list) return 1;
  const int32_t d = via_move_direction(ox, oy, nx, ny);
  int32_t answer = 1;
  for (ConnNode* c = list; c && answer; c = c->next) {
    TrcHandle* e = refind(c, layer);
    if (!e) continue;
    // Dragged sideways through the new centre, the element needs no leg.
    if ((e->kind & TRC_STRAIGHT) && trc_drag_check(e, c->x, c->y, nx, ny)) {
      trc_handle_free(e);
      continue;
    }
    if (e->kind & TRC_STRAIGHT)
      answer = follow(e, c->x, c->y, nx, ny, d, 0);
    else
      answer = drc_check_line(c->x, c->y, nx, ny, layer, e->rec->net, e->rec->code);
    trc_handle_free(e);
  }
  conn_list_free(list);
  return answer;
}

void via_layer_follow(PadHandle* point, int32_t ox, int32_t oy, int32_t nx, int32_t ny, int32_t layer) {
  ConnNode* list = conn_traces_at_pad(point, TRC_TRACES, layer);
  if (!list) return;
  // Read before anything changes: every follow may re-create the elements
  // the later contacts name.
  struct Contact {
    int32_t x, y;
    uint32_t net;
    uint8_t code, kind;
  };
  std::vector<Contact> contacts;
  std::vector<TrcPoint> far_ends;  // ends away from the point: the follows leave them where they are
  for (ConnNode* c = list; c; c = c->next) {
    contacts.push_back({c->x, c->y, c->trc->rec->net, static_cast<uint8_t>(c->trc->rec->code & 63),
                        static_cast<uint8_t>(c->trc->kind & 0x7F)});
    trc_far_ends(c->trc, c->x, c->y, &far_ends);
  }
  conn_list_free(list);
  const int32_t d = via_move_direction(ox, oy, nx, ny);
  for (const Contact& c : contacts) {
    TrcHandle* e = trc_find_at_net(c.x, c.y, 1, layer, c.net, c.code, c.kind);
    if (!e) continue;
    const uint32_t net = e->rec->net;
    const uint8_t code = e->rec->code, kind = e->kind & 0x7F, flags = e->rec->flags;
    if (flags & 0x20) {
      // handled by a running drag already: it only loses what no longer leads anywhere
      if (!(flags & 0x04)) trc_trim_ends_keeping(e, far_ends, 1);
      trc_handle_free(e);
      continue;
    }
    if (kind & TRC_STRAIGHT) {
      // Dragged sideways through the new centre, the element needs no leg.
      trc_handle_free(e);
      if (trc_drag_point(c.x, c.y, nx, ny, layer)) continue;
      e = trc_find_at_net(c.x, c.y, 1, layer, c.net, c.code, c.kind);
      if (!e) continue;
      follow(e, c.x, c.y, nx, ny, d, 1);
    } else {
      trc_add_line(c.x, c.y, nx, ny, layer, net, code, static_cast<uint8_t>(flags & TRC_FLAG_VARIABLE), 1, 0);
    }
    trc_handle_free(e);
    trim_at(c.x, c.y, layer, net, code, kind, far_ends);
    trim_at(nx, ny, layer, net, code, kind, far_ends);
  }
}

int32_t trc_follow_horizontal(TrcHandle* e, int32_t px, int32_t py, int32_t nx, int32_t ny, int32_t d, int do_flag) {
  return follow_orthogonal(e, px, py, nx, ny, d, do_flag, false);
}

int32_t trc_follow_vertical(TrcHandle* e, int32_t px, int32_t py, int32_t nx, int32_t ny, int32_t d, int do_flag) {
  return follow_orthogonal(e, px, py, nx, ny, d, do_flag, true);
}

int32_t trc_follow_rising(TrcHandle* e, int32_t px, int32_t py, int32_t nx, int32_t ny, int32_t d, int do_flag) {
  return follow_diagonal(e, px, py, nx, ny, d, do_flag, TRC_DIAG_UP);
}

int32_t trc_follow_falling(TrcHandle* e, int32_t px, int32_t py, int32_t nx, int32_t ny, int32_t d, int do_flag) {
  return follow_diagonal(e, px, py, nx, ny, d, do_flag, TRC_DIAG_DOWN);
}

// ---- component moves ----

void cmp_move_trace_ends(PadHandle** new_pads, PadHandle** old_pads, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    PadHandle* o = old_pads[i];
    PadHandle* p = new_pads[i];
    if (!o || !p) continue;  // a pad index without a pin (coinciding pads of the shape)
    for (int32_t layer = 1; layer <= LAY_MAX; ++layer) {
      if (!(o->rec->layers & lay_index_bit(layer))) continue;
      if (via_layer_follow_check(o, o->x, o->y, p->x, p->y, layer)) via_layer_follow(o, o->x, o->y, p->x, p->y, layer);
    }
  }
}
