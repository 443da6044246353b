// Chamfer corners.
#include "core/copper/chamfer.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/board/layers.h"
#include "core/copper/connectivity.h"
#include "core/copper/pad_store.h"
#include "core/copper/spatial_search.h"
#include "core/copper/trace_draw.h"
#include "core/copper/trace_sections.h"
#include "core/copper/trace_select.h"
#include "core/copper/trace_store.h"
#include "core/services.h"
#include "libs/base/format.h"
#include "libs/base/timers.h"
#include "shell/dialog_state.h"

namespace {

constexpr uint8_t kMarks = CHAMFER_PROCESSED | CHAMFER_IN_CHAIN;
constexpr int32_t kWork = 1000000000;

struct Pt {
  int32_t x, y;
};

// An element by its geometry: records may go while a layer is processed.
struct Collected {
  uint8_t kind;
  Pt a, b;
};

// One walk along a chain of horizontal and vertical elements.
struct ChamferWalk {
  TrcHandle* cur;       // current element (own handle)
  TrcHandle* prev;      // previous element (own handle), null before the first corner
  Pt point;             // end of the current element at which the walk arrived
  int32_t state;        // 1, 2 or 4
  int64_t prev_len;     // previous element's length before any cut of this walk
  bool deferred;        // a diagonal is deferred
  Pt d0, d1;            // the deferred diagonal
  int32_t count;        // chamfers of this walk
};

// A corner's chamfer: the cut points and the diagonal P2-P1.
struct ChamferCandidate {
  Pt p1;  // on the current element
  Pt p2;  // on the previous element
};

struct ChamferState {
  int64_t c;            // chamfer grid
  int64_t grid;         // mouse grid
  int32_t total;        // chamfers of the command
  TmrTimer* timer;      // started with the command
  bool broken;          // the break key ended the pass
  // search context
  const TrcHandle* skip_a;  // elements the searches leave out
  const TrcHandle* skip_b;
  Pt at;                    // the point searched
  uint8_t code, type;       // code and trace-type bit searched
  TrcHandle* hit;           // first hit (own handle)
  int32_t hits;             // elements counted
  std::vector<struct Collected>* list;  // collected elements
};
ChamferState g_ch = {};

uint8_t kind_of(const TrcHandle* h) { return h->kind & 0x7F; }
int64_t abs64(int64_t v) { return v < 0 ? -v : v; }

int64_t elem_len(const TrcHandle* h) { return int64_t{static_cast<const TrcLineRec*>(h->rec)->end} - h->start; }

void ends(const TrcHandle* h, Pt* a, Pt* b) { trc_get_ends(h, &a->x, &a->y, &b->x, &b->y); }

bool near1(Pt a, Pt b) { return abs64(int64_t{a.x} - b.x) <= 1 && abs64(int64_t{a.y} - b.y) <= 1; }

TrcHandle* own(const TrcHandle* h) { return trc_handle_copy(trc_handle_alloc(), h); }

int clear_visit(TrcHandle* h) {
  h->rec->flags = static_cast<uint8_t>(h->rec->flags & ~kMarks);
  return 0;
}

// ---- searches ----

// The first perpendicular element with the code and type that has an end
// within 1 of the point and is not processed unless in the chain.
int next_visit(TrcHandle* h) {
  const TrcRec* r = h->rec;
  if ((r->code & 63) != g_ch.code || (r->flags & TRC_FLAG_VARIABLE) != g_ch.type) return 0;
  if ((r->flags & CHAMFER_PROCESSED) && !(r->flags & CHAMFER_IN_CHAIN)) return 0;
  if (g_ch.skip_a && h->rec == g_ch.skip_a->rec) return 0;
  Pt a, b;
  ends(h, &a, &b);
  if (!near1(a, g_ch.at) && !near1(b, g_ch.at)) return 0;
  g_ch.hit = own(h);
  return 1;
}

// Other unprocessed elements with the code and type ending within 1 of the point.
int end_count_visit(TrcHandle* h) {
  const TrcRec* r = h->rec;
  if (h->rec == g_ch.skip_a->rec) return 0;
  if ((r->code & 63) != g_ch.code || (r->flags & TRC_FLAG_VARIABLE) != g_ch.type) return 0;
  if (r->flags & CHAMFER_PROCESSED) return 0;
  Pt a, b;
  ends(h, &a, &b);
  if (near1(a, g_ch.at) || near1(b, g_ch.at)) ++g_ch.hits;
  return 0;
}

// Any element other than the two at the corner that touches it.
int third_visit(TrcHandle* h) {
  if (h->rec == g_ch.skip_a->rec || h->rec == g_ch.skip_b->rec) return 0;
  ++g_ch.hits;
  return 1;
}

int collect_visit(TrcHandle* h) {
  Collected c{kind_of(h), {}, {}};
  ends(h, &c.a, &c.b);
  g_ch.list->push_back(c);
  return 0;
}

// ---- steps ----

void mark(TrcHandle* h, uint8_t bits) { h->rec->flags = static_cast<uint8_t>(h->rec->flags | bits); }

// The far end: the end of the element that is not the point.
Pt far_end(const TrcHandle* h, Pt point) {
  Pt a, b;
  ends(h, &a, &b);
  return near1(a, point) ? b : a;
}

// The point of the element at distance len from corner towards its other end.
Pt along(const TrcHandle* h, Pt corner, int64_t len) {
  const Pt f = far_end(h, corner);
  Pt p = corner;
  if (kind_of(h) == TRC_HORZ) p.x = static_cast<int32_t>(f.x > corner.x ? corner.x + len : corner.x - len);
  else p.y = static_cast<int32_t>(f.y > corner.y ? corner.y + len : corner.y - len);
  return p;
}

bool chamfer_candidate(const ChamferWalk& w, Pt corner, ChamferCandidate* out) {
  const int64_t a = elem_len(w.cur);
  if (w.prev_len <= 1 || a <= 1 || g_ch.c == 0) return false;
  const int64_t size = chamfer_size(w.prev_len < a ? w.prev_len : a, g_ch.grid, g_ch.c);
  if (size == 0) return false;
  out->p1 = along(w.cur, corner, size);
  out->p2 = along(w.prev, corner, size);
  PadHandle* pad = pad_get_at(corner.x, corner.y);
  if (pad) {
    pad_handle_free(pad);
    return false;
  }
  const TrcRec* r = w.cur->rec;
  if (!drc_check_line(out->p2.x, out->p2.y, out->p1.x, out->p1.y, w.cur->layer, r->net, r->code)) return false;
  g_ch.skip_a = w.cur;
  g_ch.skip_b = w.prev;
  g_ch.hits = 0;
  trc_sweep(corner.x, corner.y, corner.x, corner.y, SWEEP_SEGMENT, 1, w.cur->layer, TRC_TRACES, third_visit);
  return g_ch.hits == 0;
}

void add_diagonal(const TrcHandle* like, Pt a, Pt b) {
  const TrcRec* r = like->rec;
  trc_add_line(a.x, a.y, b.x, b.y, like->layer, r->net, r->code, r->flags & TRC_FLAG_VARIABLE, 1, 0);
  TrcHandle* d = trc_find_on_segment(a.x, a.y, b.x, b.y, 1, like->layer, TRC_DIAG_UP | TRC_DIAG_DOWN);
  if (d) {
    mark(d, CHAMFER_PROCESSED);
    trc_handle_free(d);
  }
}

// The deferred diagonal D0-D1 goes on to P1.
bool continues(Pt d0, Pt d1, Pt p1) {
  auto dx = [](Pt a, Pt b) { return abs64(int64_t{a.x} - b.x); };
  auto dy = [](Pt a, Pt b) { return abs64(int64_t{a.y} - b.y); };
  if (dx(d0, d1) - dy(d0, d1) >= 2) return false;
  if (dx(d0, p1) - dy(d0, p1) >= 2) return false;
  if (dx(d0, d1) - dx(d1, p1) >= 2) return false;
  const bool rising = d0.y < d1.y && d1.y < p1.y, falling = d0.y > d1.y && d1.y > p1.y;
  if (d0.x < d1.x && d1.x < p1.x) return rising || falling;
  if (d0.x > d1.x && d1.x > p1.x) return rising || falling;
  return false;
}

// An element of the kind from a to b (a the first end of the piece) found
// again one unit inside a.
TrcHandle* add_piece(const TrcHandle* like, uint8_t kind, Pt a, Pt b, uint8_t marks) {
  if (a.x == b.x && a.y == b.y) return nullptr;
  const int32_t layer = like->layer;
  const uint32_t net = like->rec->net;
  const uint8_t code = like->rec->code, type = like->rec->flags & TRC_FLAG_VARIABLE;
  trc_add_line(a.x, a.y, b.x, b.y, layer, net, code, type, 1, 0);
  Pt in = a;
  if (kind == TRC_HORZ) in.x += b.x > a.x ? 1 : -1;
  else in.y += b.y > a.y ? 1 : -1;
  TrcHandle* h = trc_find_at_net(in.x, in.y, 0, layer, net, code, kind);
  if (h) mark(h, marks);
  return h;
}

void chamfer_apply(ChamferWalk* w, Pt corner, const ChamferCandidate& cand) {
  ++w->count;
  if (w->state == 1) {
    add_diagonal(w->cur, cand.p2, cand.p1);
  } else if (w->state == 2) {
    w->deferred = true;
    w->d0 = cand.p2;
    w->d1 = cand.p1;
  } else if (w->deferred && continues(w->d0, w->d1, cand.p1)) {
    w->d1 = cand.p1;
  } else {
    add_diagonal(w->cur, cand.p2, cand.p1);
  }
  const Pt prev_far = far_end(w->prev, corner), cur_far = far_end(w->cur, corner);
  const uint8_t prev_kind = kind_of(w->prev), cur_kind = kind_of(w->cur);
  // The pieces keep the records' net, code and type: copy them first.
  TrcHandle* prev = w->prev;
  TrcHandle* cur = w->cur;
  TrcHandle* like = trc_clone(cur);
  if (trc_unlink(prev)) trc_erase(prev, 0);
  if (trc_unlink(cur)) trc_erase(cur, 0);
  trc_handle_free(prev);
  trc_handle_free(cur);
  TrcHandle* rest_prev = add_piece(like, prev_kind, cand.p2, prev_far, CHAMFER_PROCESSED | CHAMFER_IN_CHAIN);
  if (rest_prev) trc_handle_free(rest_prev);
  w->prev = nullptr;
  w->cur = add_piece(like, cur_kind, cand.p1, cur_far, CHAMFER_PROCESSED);
  trc_elem_free(like);
  w->point = cand.p1;
}

void flush_deferred(ChamferWalk* w, const TrcHandle* like) {
  if (!w->deferred) return;
  add_diagonal(like, w->d0, w->d1);
  w->deferred = false;
}

// Walks from the point along the chain that starts at start.
void chamfer_walk(const TrcHandle* start, Pt point) {
  chamfer_progress(g_ch.total);
  ChamferWalk w{own(start), nullptr, point, 1, elem_len(start), false, {}, {}, 0};
  TrcHandle* like = trc_clone(start);  // net, code and type of the chain
  for (;;) {
    const Pt corner = far_end(w.cur, w.point);
    g_ch.code = w.cur->rec->code & 63;
    g_ch.type = w.cur->rec->flags & TRC_FLAG_VARIABLE;
    g_ch.at = corner;
    g_ch.skip_a = w.cur;
    g_ch.hit = nullptr;
    const uint8_t perp = kind_of(w.cur) == TRC_HORZ ? TRC_VERT : TRC_HORZ;
    trc_sweep(corner.x, corner.y, corner.x, corner.y, SWEEP_SEGMENT, 1, w.cur->layer, perp, next_visit);
    if (!g_ch.hit) break;
    if (w.prev) trc_handle_free(w.prev);
    w.prev = w.cur;
    w.cur = g_ch.hit;
    mark(w.cur, CHAMFER_PROCESSED);
    ChamferCandidate cand{};
    const bool has = chamfer_candidate(w, corner, &cand);
    const int64_t a = elem_len(w.cur);
    w.state = chamfer_state(w.prev_len, a, w.state, has ? 1 : 0, g_ch.c);
    w.prev_len = a;
    if (has) {
      chamfer_apply(&w, corner, cand);
      if (!w.cur) break;
    } else {
      w.point = corner;
    }
    if (w.state == 4) flush_deferred(&w, like);
  }
  if (w.state == 2) flush_deferred(&w, like);
  trc_elem_free(like);
  if (w.cur) trc_handle_free(w.cur);
  if (w.prev) trc_handle_free(w.prev);
  g_ch.total += w.count;
}

// Whether an end of a short element starts a chain: not exactly one other
// unprocessed element ends there.
bool chain_start(const TrcHandle* h, Pt end) {
  g_ch.skip_a = h;
  g_ch.at = end;
  g_ch.code = h->rec->code & 63;
  g_ch.type = h->rec->flags & TRC_FLAG_VARIABLE;
  g_ch.hits = 0;
  trc_sweep(end.x, end.y, end.x, end.y, SWEEP_SEGMENT, 1, h->layer, TRC_HORZ | TRC_VERT, end_count_visit);
  return g_ch.hits != 1;
}

// The element as it was collected, if it is still in the store.
TrcHandle* refind(const Collected& c, int32_t layer) {
  const Pt a = c.a, b = c.b;
  TrcHandle* f = trc_find_on_segment(a.x, a.y, b.x, b.y, 0, layer, c.kind);
  if (!f) return nullptr;
  Pt fa, fb;
  ends(f, &fa, &fb);
  if (fa.x != a.x || fa.y != a.y || fb.x != b.x || fb.y != b.y) {
    trc_handle_free(f);
    return nullptr;
  }
  return f;
}

void visit_element(TrcHandle* h) {
  if (h->rec->flags & CHAMFER_PROCESSED) return;
  Pt a, b;
  ends(h, &a, &b);
  const int64_t len = elem_len(h);
  if (len > g_ch.c) {
    mark(h, CHAMFER_PROCESSED | CHAMFER_IN_CHAIN);
    chamfer_walk(h, a);
    Pt mid = a;
    if (kind_of(h) == TRC_HORZ) mid.x = static_cast<int32_t>((int64_t{a.x} + b.x + 1) / 2);
    else mid.y = static_cast<int32_t>((int64_t{a.y} + b.y + 1) / 2);
    TrcHandle* again = trc_find_at(mid.x, mid.y, 1, h->layer, kind_of(h));
    if (again) {
      mark(again, CHAMFER_PROCESSED | CHAMFER_IN_CHAIN);
      Pt ga, gb;
      ends(again, &ga, &gb);
      chamfer_walk(again, gb);
      trc_handle_free(again);
    }
    return;
  }
  Pt start;
  if (chain_start(h, a)) start = a;
  else if (chain_start(h, b)) start = b;
  else return;
  mark(h, CHAMFER_PROCESSED);
  chamfer_walk(h, start);
}

void layer_pass(int32_t layer) {
  trc_walk(layer, TRC_STRAIGHT, clear_visit);
  std::vector<Collected> list;
  g_ch.list = &list;
  trc_sweep(-kWork, -kWork, kWork, kWork, SWEEP_WINDOW, 0, layer, TRC_HORZ | TRC_VERT, collect_visit);
  g_ch.list = nullptr;
  for (const Collected& c : list) {
    // The break key stops the layer at once and with it the pass.
    if (user_break()) {
      g_ch.broken = true;
      break;
    }
    TrcHandle* h = refind(c, layer);
    if (h) {
      visit_element(h);
      trc_handle_free(h);
    }
  }
  trc_walk(layer, TRC_STRAIGHT, clear_visit);
}

}  // namespace

int64_t chamfer_size(int64_t l, int64_t grid, int64_t c) {
  const int64_t m = grid < c ? grid : c;
  if (l <= m) return 0;
  if (l > grid && l > c) return c;
  return l - m;
}

int32_t chamfer_state(int64_t b, int64_t a, int32_t s, int32_t candidate, int64_t c) {
  if (!candidate) return s == 2 ? 4 : 1;
  if (b > c) return a > c ? 1 : 2;
  if (a > c) return s == 2 ? 4 : 1;
  if (s == 2) return 4;
  return b >= a ? 2 : 1;
}

void chamfer_progress(int32_t total) {
  std::string text;
  string_format(text, msg_get_text(459), total);
  stat_print(0, text.c_str());
  int32_t t = g_ch.timer ? tmr_overdue(g_ch.timer) : 0;
  if (t < 0) t = 0;
  const int32_t s = t / 100;
  char clock[32];
  std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
  stat_print(static_cast<int32_t>(text.size()) + 1, clock);
  scr_update();
}

int32_t chamfer_last_total() { return g_ch.total; }

int32_t chamfer_corners() {
  wait_cursor_begin();
  user_break();
  trc_sel_hide();
  g_ch = ChamferState{};
  g_ch.c = chamfer_grid_get();
  g_ch.grid = grid_get();
  g_ch.timer = tmr_create(0);
  for (;;) {
    const int32_t before = g_ch.total;
    g_ch.broken = false;
    for (int32_t layer = 1; layer <= LAY_MAX && !g_ch.broken; ++layer) {
      layer_pass(layer);
      if (user_break()) g_ch.broken = true;
    }
    if (g_ch.total == before) break;
  }
  design_mark_modified(0);
  tmr_free(g_ch.timer);
  g_ch.timer = nullptr;
  stat_reset();
  wait_cursor_end();
  user_break();
  return 1;
}
