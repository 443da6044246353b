// Ratsnest build and scoring, the walks over all pins and vias, and the
// elapsed-time display of long operations.
#include "core/copper/ratsnest.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/board/design_params.h"
#include "core/board/layers.h"
#include "core/board/net_table.h"
#include "core/board/technology.h"
#include "core/copper/clearance.h"
#include "core/copper/connectivity.h"
#include "core/copper/pad_store.h"
#include "core/copper/spatial_search.h"
#include "core/copper/trace_store.h"
#include "core/route/route_services.h"
#include "core/services.h"
#include "libs/base/calendar.h"
#include "libs/base/timers.h"
#include "libs/records/node_tree.h"
#include "libs/records/point_index.h"
#include "libs/records/record_pool.h"

namespace {

// One entry of the copper search queue.
struct RatQueue {
  uint8_t kind;     // 1 pin or via, 0 trace element
  PadHandle pad;    // copy of the point's handle
  TrcHandle trc;    // copy of the element's handle
};

// Best candidate end of a search.
struct Candidate {
  int found;        // a candidate was offered
  int32_t x, y;     // its position
  int32_t score;    // score against the other end
  int32_t length;   // Manhattan length to the other end
  int32_t layer;    // a trace element's layer; 0 at a pin or via
};

struct RatState {
  BlkPool* conn_pool;      // RatConn records
  int stale;               // the ratsnest must be rebuilt
  int building;            // a build runs
  int32_t base;            // score base of the net being built
  RatCounts counts;        // counters of the last build
  std::vector<PadRec*> marked_pads;  // visit marks set since the last clearing
  std::vector<TrcRec*> marked_trcs;
  std::vector<ConnNode*> held_lists;  // contact lists kept until the search ends
  ConnFound found;                    // contacts of the element being visited
  std::vector<RatQueue> queue;        // the running search's queue (searches do not nest)
  RatEndMap<RatConn*> accepted;       // ends of the net's accepted connections
  // the spanning chain's working sets, kept from net to net
  std::vector<RatConn*> chain_seeds;
  std::vector<RatConn*> chain_made;
  RatEndMap<size_t> chain_ends;                      // end position -> index in chain_made
  std::vector<std::pair<size_t, int>> chain_visited;  // ends marked while an end moves
  std::vector<int32_t> planes;                       // the net's power-plane layers
  // The pins the seed walk took, by net in walk order: a net's seed records
  // are made when its turn comes, beside the records the nets before it
  // gave back, instead of all at the start scattered in walk order.
  struct SeedPin {
    uint32_t net;
    uint64_t pos;
    PadRec* rec;
  };
  std::vector<SeedPin> seed_pins;              // in walk order
  std::vector<SeedPin> seeds_by_net;           // grouped by net
  std::vector<uint32_t> seed_begin, seed_end;  // a net's run in seeds_by_net
  // Points looked up for the net being built, its seeds to begin with: its
  // few pins are asked for again and again, and the tree's path to each
  // lies all over memory.
  RatEndMap<PadRec*> pad_memo;
  TmrTimer* timer;         // elapsed-time display
  int64_t timer_start;     // its start (wall clock seconds)
  int32_t timer_col;       // its column on the status line
  int64_t timer_shown;     // seconds last shown
};

RatState g_rat = {nullptr, 1, 0, 0, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, nullptr, 0, 0, -1};

uint64_t pos_key(int32_t x, int32_t y) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y);
}

int32_t iabs(int64_t v) { return static_cast<int32_t>(v < 0 ? -v : v); }

int32_t class_base(uint8_t net_class) {
  const int code = net_class & NET_CLASS_CODE;
  const int64_t base = int64_t{tec_trace_width(code < 32 ? code : 0)} + 2 * int64_t{tec_trace_clearance(code < 32 ? code : 0)};
  // Held so that the bonuses added to it stay in range.
  return static_cast<int32_t>(std::min<int64_t>(base, INT32_MAX / 2));
}

int32_t bonus(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const int64_t dx = iabs(int64_t{x2} - x1), dy = iabs(int64_t{y2} - y1);
  const int64_t near = 2540000, along = 25400000;
  if ((dx <= near && dy <= along) || (dy <= near && dx <= along)) return 2;
  if (dx <= near || dy <= near) return 1;
  return 0;
}

int32_t manhattan(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  int64_t l = int64_t{iabs(int64_t{x2} - x1)} + iabs(int64_t{y2} - y1);
  return l > 0x7FFFFFFE ? 0x7FFFFFFE : static_cast<int32_t>(l);
}

bool better(int32_t score, int32_t length, int32_t best_score, int32_t best_length) {
  return score > best_score || (score == best_score && length < best_length);
}

RatConn* conn_new(int32_t x1, int32_t y1) {
  rat_pools_create();
  auto* c = static_cast<RatConn*>(blkget(g_rat.conn_pool));
  *c = RatConn{nullptr, x1, y1, RAT_UNSET, RAT_UNSET, RAT_SEED_LENGTH, 0, 0, 0};
  return c;
}

void list_free(RatConn* c) {
  while (c) {
    RatConn* next = c->next;
    rat_conn_free(c);
    c = next;
  }
}

// Inserts c after every entry that is not worse (equal entries keep their order).
void insert_sorted(RatConn** head, RatConn* c) {
  RatConn** p = head;
  while (*p && !better(c->score, c->length, (*p)->score, (*p)->length)) p = &(*p)->next;
  c->next = *p;
  *p = c;
}

// The pin or via at the point in *out, a handle on the caller's stack (none
// taken from the handle pool); false when there is none.
bool pad_at(int32_t x, int32_t y, PadHandle* out) {
  // A build changes no point, so what it looked up stays true for the net.
  const bool memo = g_rat.building != 0;
  PadRec* rec = nullptr;
  if (memo)
    g_rat.pad_memo.each(pos_key(x, y), [&](PadRec* r) {
      rec = r;
      return false;
    });
  if (!rec) {
    CNODE** root = pad_tree_root();
    rec = root ? static_cast<PadRec*>(pnt2d_find_data(*root, x, y)) : nullptr;
    if (!rec) return false;
    if (memo) g_rat.pad_memo.insert(pos_key(x, y), rec);
  }
  *out = PadHandle{PAD_HANDLE_MARK, x, y, 0, rec};
  return true;
}

// ---- visit marks ----

void mark_pad(PadRec* r) {
  r->shift |= RAT_PAD_VISIT;
  g_rat.marked_pads.push_back(r);
}

void mark_trc(TrcRec* r) {
  r->flags |= RAT_TRC_VISIT;
  g_rat.marked_trcs.push_back(r);
}

// Clears exactly the marks set since the last clearing.
void clear_marks() {
  for (PadRec* r : g_rat.marked_pads) r->shift &= static_cast<uint8_t>(~RAT_PAD_VISIT);
  for (TrcRec* r : g_rat.marked_trcs) r->flags &= static_cast<uint8_t>(~RAT_TRC_VISIT);
  g_rat.marked_pads.clear();
  g_rat.marked_trcs.clear();
}

// ---- copper search ----

struct Search {
  RatConn* conn;          // connection being tested
  uint32_t net;           // its net
  int rescore;            // rescoring (vias are candidates too, first hit ends)
  int32_t tx, ty;         // target point (when target_layer is 0)
  int32_t target_layer;   // target: a point with copper on this layer
  const TrcRec* target_trc;  // target: this element
  int32_t ox, oy;         // the other end, candidates are scored against it
  Candidate best;         // best candidate found
};

// The queue is one reused vector, so queueing allocates nothing once it
// has grown to the largest search.
void queue_pad(Search&, const PadHandle* p) {
  if (p->rec->shift & RAT_PAD_VISIT) return;
  mark_pad(p->rec);
  RatQueue q{};
  q.kind = 1;
  q.pad = *p;
  q.pad.flags = 0;
  g_rat.queue.push_back(q);
}

void queue_trc(Search&, const TrcHandle* t) {
  if (t->rec->flags & RAT_TRC_VISIT) return;
  mark_trc(t->rec);
  RatQueue q{};
  q.kind = 0;
  q.trc = *t;
  g_rat.queue.push_back(q);
}

void offer(Search& s, int32_t x, int32_t y, int32_t layer = 0) {
  const int32_t sc = g_rat.base + bonus(x, y, s.ox, s.oy), len = manhattan(x, y, s.ox, s.oy);
  if (!s.best.found || better(sc, len, s.best.score, s.best.length)) s.best = Candidate{1, x, y, sc, len, layer};
}

// Contacts are gathered into one reused ConnFound; its vectors keep their
// room, so visiting an element allocates nothing.
ConnFound& found_begin() {
  ConnFound& f = g_rat.found;
  f.traces.clear();
  f.pads.clear();
  f.held = nullptr;
  return f;
}

// Queues the gathered contacts in the order of the contact lists (newest
// first), pins and vias before traces; the area nodes stay held until the
// search ends.
void queue_found(Search& s, ConnFound& f) {
  for (auto it = f.pads.rbegin(); it != f.pads.rend(); ++it) queue_pad(s, &*it);
  for (auto it = f.traces.rbegin(); it != f.traces.rend(); ++it) queue_trc(s, &*it);
  if (f.held) g_rat.held_lists.push_back(f.held);
  f.held = nullptr;
}

bool visit_pad(Search& s, const PadHandle* p) {
  const bool hit = s.target_layer ? pad_on_layer(p, s.target_layer, 1) != 0 : (p->x == s.tx && p->y == s.ty);
  if (hit && !g_rat.building) return true;
  if (p->rec->comp || s.rescore) offer(s, p->x, p->y);
  // accepted connections of the net join their two ends
  if (g_rat.building) {
    g_rat.accepted.each(pos_key(p->x, p->y), [&](RatConn* c) {
      const bool first = c->x1 == p->x && c->y1 == p->y;
      PadHandle o;
      if (first ? pad_at(c->x2, c->y2, &o) : pad_at(c->x1, c->y1, &o)) queue_pad(s, &o);
      return true;
    });
  } else if (NetRec* n = Fndnnet(static_cast<int32_t>(s.net))) {
    for (RatConn* c = n->connections; c; c = c->next) {
      if (c == s.conn) continue;
      int32_t ox, oy;
      if (c->x1 == p->x && c->y1 == p->y) ox = c->x2, oy = c->y2;
      else if (c->x2 == p->x && c->y2 == p->y) ox = c->x1, oy = c->y1;
      else continue;
      PadHandle o;
      if (pad_at(ox, oy, &o)) queue_pad(s, &o);
    }
  }
  for (int32_t n = 1; n <= lay_count(); ++n) {
    if (!pad_on_layer(p, n, 1)) continue;
    ConnFound& f = found_begin();
    conn_traces_at_pad_into(p, TRC_ALL, n, &f);
    queue_found(s, f);
  }
  return hit;
}

bool visit_trc(Search& s, const TrcHandle* t) {
  const bool hit = s.target_trc && t->rec == s.target_trc;
  if (hit && !g_rat.building) return true;
  const uint8_t k = t->kind & 0x7F;
  if (s.rescore && (k == TRC_HORZ || k == TRC_VERT) && (!s.best.found || s.best.score <= g_rat.base)) {
    int32_t x1, y1, x2, y2;
    trc_get_ends(t, &x1, &y1, &x2, &y2);
    int32_t x = s.ox < x1 ? x1 : (s.ox > x2 ? x2 : s.ox);
    int32_t y = s.oy < y1 ? y1 : (s.oy > y2 ? y2 : s.oy);
    const int32_t len = manhattan(x, y, s.ox, s.oy);
    if (!s.best.found || len < s.best.length) offer(s, x, y, t->layer);
  }
  ConnFound& f = found_begin();
  conn_contacts_at_trace_into(t, &f);
  queue_found(s, f);
  return hit;
}

void release_held() {
  for (ConnNode* l : g_rat.held_lists) conn_list_free(l);
  g_rat.held_lists.clear();
}

// Breadth-first over copper from the queue's start; 1 when the target was reached.
int run_search(Search& s) {
  int reached = 0;
  for (size_t at = 0; at < g_rat.queue.size();) {
    const RatQueue q = g_rat.queue[at++];  // a copy: visiting queues more
    // a build walks on past the target so that the whole copper gets marked
    if (!reached || g_rat.building) {
      const bool hit = q.kind ? visit_pad(s, &q.pad) : visit_trc(s, &q.trc);
      if (hit) reached = 1;
    }
    if (reached && !g_rat.building) break;  // rescoring ends at the first hit: drop the rest
  }
  g_rat.queue.clear();
  release_held();
  return reached;
}

Search search_new(RatConn* c, uint32_t net, int rescore) {
  Search s{};
  s.conn = c;
  s.net = net;
  s.rescore = rescore;
  return s;
}

// Search from a pin or via towards a point; candidates scored against (ox, oy).
int search_from_pad(Search& s, const PadHandle* from) {
  queue_pad(s, from);
  return run_search(s);
}

int search_from_trc(Search& s, const TrcHandle* from) {
  queue_trc(s, from);
  return run_search(s);
}

// ---- walks over the pin/via tree ----

struct PadWalk {
  RatPadFn fn;    // visitor
  int zigzag;     // alternate the y direction per column
  int breaks;     // poll for a user break
  int desc;       // current y direction
  int32_t cols;   // columns walked
  int stopped;    // the visitor stopped the walk
  int broken;     // a user break was seen
};

bool walk_y(PadWalk& w, int32_t x, CNODE* t) {
  if (!t) return true;
  CNODE* first = w.desc ? t->right : t->left;
  CNODE* second = w.desc ? t->left : t->right;
  if (!walk_y(w, x, first)) return false;
  PadHandle h{PAD_HANDLE_MARK, x, t->key, 0, static_cast<PadRec*>(t->data)};
  if (w.fn(&h) == 1) {
    w.stopped = 1;
    return false;
  }
  if (h.flags & PAD_DETACHED) pad_record_free(h.rec);
  return walk_y(w, x, second);
}

bool g_walk_ahead = true;

// walk_y without recursion, with the same reads of the tree at the same
// steps, and the nodes and records read next asked for ahead, so that they
// arrive while the visitor runs (a check takes long over each pin, and a
// column's nodes lie far apart in memory). The visited node's children are
// read as walk_y reads them: both on entering the node, the second followed
// after its visit.
bool walk_y_ahead(PadWalk& w, int32_t x, CNODE* t) {
  struct Entered {
    CNODE* node;
    CNODE* second;
  };
  constexpr int kDeep = 96;  // far beyond any balanced tree's height
  Entered stack[kDeep];
  int depth = 0;
  const bool desc = w.desc != 0;
  // Enters n and its first children down to the first in order; a subtree
  // deeper than the stack is walked by walk_y, in the same order. False when
  // the walk stops.
  auto enter = [&](CNODE* n) {
    for (; n; n = desc ? n->right : n->left) {
      if (depth == kDeep) return walk_y(w, x, n);
      CNODE* second = desc ? n->left : n->right;
      stack[depth++] = Entered{n, second};
      if (second) __builtin_prefetch(second);
    }
    return true;
  };
  if (!enter(t)) return false;
  while (depth > 0) {
    const Entered e = stack[--depth];
    // What the walk reads after this visit: the second subtree's first node
    // (asked for when its parent was entered) and the first child of it, or
    // else the record of the nearest node entered and not yet visited.
    if (CNODE* n = e.second) {
      if (CNODE* f = desc ? n->right : n->left) __builtin_prefetch(f);
      else __builtin_prefetch(n->data);
    } else if (depth > 0) {
      __builtin_prefetch(stack[depth - 1].node->data);
    }
    PadHandle h{PAD_HANDLE_MARK, x, e.node->key, 0, static_cast<PadRec*>(e.node->data)};
    if (w.fn(&h) == 1) {
      w.stopped = 1;
      return false;
    }
    if (h.flags & PAD_DETACHED) pad_record_free(h.rec);
    if (!enter(e.second)) return false;
  }
  return true;
}

bool walk_x(PadWalk& w, CNODE* t) {
  if (!t) return true;
  if (!walk_x(w, t->left)) return false;
  if (w.breaks && ++w.cols % 26 == 0 && user_break()) {
    w.broken = 1;
    return false;
  }
  CNODE* const column = static_cast<CNODE*>(t->data);
  if (!(g_walk_ahead ? walk_y_ahead(w, t->key, column) : walk_y(w, t->key, column))) return false;
  if (w.zigzag) w.desc = !w.desc;
  return walk_x(w, t->right);
}

int32_t walk_pads(RatPadFn fn, int zigzag, int breaks) {
  PadWalk w{fn, zigzag, breaks, 0, 0, 0, 0};
  CNODE** root = pad_tree_root();
  if (root) walk_x(w, *root);
  return w.broken ? 0 : 1;
}

// ---- build ----

struct Build {
  uint32_t net;   // the net asked for
};
Build g_build;

int seed_visit(PadHandle* p) {
  PadRec* r = p->rec;
  if (!r->comp) {
    ++g_rat.counts.vias;
    return 0;
  }
  NetRec* n = r->net == NET_NONE ? nullptr : Fndnnet(static_cast<int32_t>(r->net));
  bool left_out = !n || (g_build.net < NET_ALL && r->net != g_build.net);
  if (!left_out && g_build.net == NET_ALL) left_out = !rt_pin_taken(p->x, p->y, r->comp, n->net_class);
  if (left_out) {
    ++g_rat.counts.pins_left_out;
    return 0;
  }
  ++g_rat.counts.pins_taken;
  g_rat.seed_pins.push_back({r->net, pos_key(p->x, p->y), r});
  // counted here, so that grouping reads the walked pins only once
  std::vector<uint32_t>& count = g_rat.seed_begin;
  if (r->net + 1 >= count.size()) count.resize(r->net + 2, 0);
  ++count[r->net + 1];
  return 0;
}

// Groups the walked pins by net, keeping the walk order within each net
// (seed_begin holds each net's count, one place on, from the walk).
void seeds_group() {
  std::vector<uint32_t>& begin = g_rat.seed_begin;
  std::vector<uint32_t>& end = g_rat.seed_end;
  for (size_t i = 1; i < begin.size(); ++i) begin[i] += begin[i - 1];
  end = begin;
  g_rat.seeds_by_net.resize(g_rat.seed_pins.size());
  for (const auto& p : g_rat.seed_pins) g_rat.seeds_by_net[end[p.net]++] = p;
  g_rat.seed_pins.clear();
}

// Pushes the net's walked pins onto list as seed records, in walk order, as
// the walk would have pushed them; the net has none left afterwards. With
// memo the pins go into the point memo too.
RatConn* seeds_take(uint32_t net, RatConn* list, bool memo) {
  if (net + 1 >= g_rat.seed_begin.size()) return list;
  for (uint32_t i = g_rat.seed_begin[net]; i < g_rat.seed_end[net]; ++i) {
    const uint64_t pos = g_rat.seeds_by_net[i].pos;
    if (memo) g_rat.pad_memo.insert(pos, g_rat.seeds_by_net[i].rec);
    RatConn* c = conn_new(static_cast<int32_t>(pos >> 32), static_cast<int32_t>(static_cast<uint32_t>(pos)));
    c->next = list;
    list = c;
  }
  g_rat.seed_end[net] = g_rat.seed_begin[net];
  return list;
}

// The seeds of the nets the build did not take up go onto their lists, where
// the walk would have left them.
void seeds_leave() {
  for (uint32_t net = 0; net + 1 < g_rat.seed_begin.size(); ++net) {
    if (g_rat.seed_end[net] == g_rat.seed_begin[net]) continue;
    if (NetRec* n = Fndnnet(static_cast<int32_t>(net))) n->connections = seeds_take(net, n->connections, false);
  }
  g_rat.seed_begin.clear();
  g_rat.seed_end.clear();
  g_rat.seeds_by_net.clear();
}

// The nearest other pin or via of the net (Manhattan distance, another
// point), as a seed; null when there is none.
struct Nearest {
  uint32_t net;
  int32_t x, y;
  int64_t best;
  int32_t bx, by;
};
Nearest g_nearest;

RatConn* nearest_seed(int32_t x, int32_t y, uint32_t net) {
  g_nearest = Nearest{net, x, y, -1, 0, 0};
  walk_pads(
      [](PadHandle* p) {
        Nearest& w = g_nearest;
        if (p->rec->net != w.net || (p->x == w.x && p->y == w.y)) return 0;
        const int64_t d = std::abs(int64_t{p->x} - w.x) + std::abs(int64_t{p->y} - w.y);
        if (w.best < 0 || d < w.best) w.best = d, w.bx = p->x, w.by = p->y;
        return 0;
      },
      0, 0);
  return g_nearest.best < 0 ? nullptr : conn_new(g_nearest.bx, g_nearest.by);
}

int32_t lowest_layer(uint32_t mask) {
  for (int32_t n = 1; n <= 32; ++n)
    if (mask & (1u << (n - 1))) return n;
  return 0;
}

// Seeds joined to the net's power planes: drops, or nothing when the pin
// has copper on the plane. Returns the drops in seed order.
RatConn* plane_drops(RatConn* seeds, uint32_t net, const std::vector<int32_t>& planes) {
  RatConn* out = nullptr;
  RatConn** tail = &out;
  for (RatConn* c = seeds; c;) {
    RatConn* next = c->next;
    c->next = nullptr;
    PadHandle at;
    const PadHandle* p = pad_at(c->x1, c->y1, &at) ? &at : nullptr;
    bool dropped = false;
    for (int32_t layer : planes) {
      if (p && pad_on_layer(p, layer, 1)) {
        dropped = true;
        break;
      }
      c->x2 = c->x1, c->y2 = c->y1;
      c->layer1 = static_cast<uint16_t>(p ? lowest_layer(p->rec->layers) : 0);
      c->layer2 = static_cast<uint16_t>(layer);
      c->length = 0;
      c->score = g_rat.base + 3;
    }
    // A drop counts as a connection too: as unrouted alone it would make the
    // completion negative.
    ++g_rat.counts.connections;
    if (dropped) {
      rat_conn_free(c);
    } else {
      *tail = c;
      tail = &c->next;
    }
    c = next;
  }
  (void)net;
  return out;
}

// The chain over the seeds: each seed is joined to the best seed after it;
// an end is then moved along connections already made while that scores better.
RatConn* spanning_chain(RatConn* seeds) {
  std::vector<RatConn*>& v = g_rat.chain_seeds;
  std::vector<RatConn*>& made = g_rat.chain_made;
  RatEndMap<size_t>& ends = g_rat.chain_ends;
  v.clear();
  made.clear();
  ends.clear();
  for (RatConn* c = seeds; c; c = c->next) v.push_back(c);
  RatConn* result = nullptr;
  for (size_t i = 0; i + 1 < v.size(); ++i) {
    RatConn* c = v[i];
    int32_t bs = 0, bl = 0;
    size_t bj = i + 1;
    for (size_t j = i + 1; j < v.size(); ++j) {
      const int32_t sc = g_rat.base + bonus(c->x1, c->y1, v[j]->x1, v[j]->y1);
      const int32_t len = manhattan(c->x1, c->y1, v[j]->x1, v[j]->y1);
      if (j == i + 1 || better(sc, len, bs, bl)) bs = sc, bl = len, bj = j;
    }
    c->x2 = v[bj]->x1, c->y2 = v[bj]->y1;
    c->score = bs, c->length = bl;
    std::vector<std::pair<size_t, int>>& visited = g_rat.chain_visited;
    visited.clear();
    for (bool improved = true; improved;) {
      improved = false;
      for (int side = 0; side < 2 && !improved; ++side) {
        int32_t& ex = side ? c->x2 : c->x1;
        int32_t& ey = side ? c->y2 : c->y1;
        ends.each(pos_key(ex, ey), [&](size_t at) {
          RatConn* m = made[at];
          const int mend = (m->x1 == ex && m->y1 == ey) ? 1 : 2;
          uint16_t& mark = mend == 1 ? m->layer1 : m->layer2;
          if (mark & RAT_END_VISIT) return true;
          mark |= RAT_END_VISIT;
          visited.push_back({at, mend});
          const int32_t nx = mend == 1 ? m->x2 : m->x1, ny = mend == 1 ? m->y2 : m->y1;
          const int32_t px = side ? c->x1 : c->x2, py = side ? c->y1 : c->y2;
          const int32_t sc = g_rat.base + bonus(nx, ny, px, py), len = manhattan(nx, ny, px, py);
          if (better(sc, len, c->score, c->length)) {
            ex = nx, ey = ny;
            c->score = sc, c->length = len;
            improved = true;
          }
          return !improved;
        });
      }
    }
    for (auto& e : visited) (e.second == 1 ? made[e.first]->layer1 : made[e.first]->layer2) &= ~RAT_END_VISIT;
    c->next = nullptr;
    made.push_back(c);
    ends.insert(pos_key(c->x1, c->y1), made.size() - 1);
    ends.insert(pos_key(c->x2, c->y2), made.size() - 1);
  }
  // in made order, sorted by score (stable)
  for (RatConn* c : made) insert_sorted(&result, c);
  if (!v.empty()) rat_conn_free(v.back());
  return result;
}

void accept(RatConn* c) {
  g_rat.accepted.insert(pos_key(c->x1, c->y1), c);
  g_rat.accepted.insert(pos_key(c->x2, c->y2), c);
}

// Tests every connection of the chain against the copper; keeps the unrouted ones.
RatConn* net_connect(RatConn* seeds, uint32_t net) {
  std::vector<int32_t>& planes = g_rat.planes;
  planes.clear();
  for (int32_t n = 1; n <= lay_count(); ++n)
    if (dsg_power_net(n) == net) planes.push_back(n);
  RatConn* todo = planes.empty() ? spanning_chain(seeds) : plane_drops(seeds, net, planes);
  if (planes.empty())
    for (RatConn* c = todo; c; c = c->next) ++g_rat.counts.connections;
  RatConn* result = nullptr;
  g_rat.accepted.clear();
  while (todo) {
    RatConn* c = todo;
    todo = c->next;
    c->next = nullptr;
    if (rat_conn_routed(c, 0)) {
      rat_conn_free(c);
    } else {
      insert_sorted(&result, c);
      accept(c);
      ++(rt_filter_mode() == 2 ? g_rat.counts.unrouted_rt2 : g_rat.counts.unrouted);
    }
    // connections whose two end pins the search reached are joined already
    for (RatConn** p = &todo; *p;) {
      RatConn* u = *p;
      PadHandle a, b;
      const bool joined = pad_at(u->x1, u->y1, &a) && pad_at(u->x2, u->y2, &b) &&
                          (a.rec->shift & RAT_PAD_VISIT) && (b.rec->shift & RAT_PAD_VISIT);
      if (joined) {
        *p = u->next;
        rat_conn_free(u);
      } else {
        p = &u->next;
      }
    }
    clear_marks();
  }
  g_rat.accepted.clear();
  g_rat.pad_memo.clear();
  return result;
}

int merge_split_visit(TrcHandle* h) {
  if (h->rec->flags & CONN_AREA_SPLIT) conn_area_merge(h);
  return 0;
}

}  // namespace

void rat_pools_create() {
  if (!g_rat.conn_pool) g_rat.conn_pool = blk_create(sizeof(RatConn), 32);
}

void rat_pools_destroy() {
  blk_destroy(g_rat.conn_pool);
  g_rat.conn_pool = nullptr;
}

int32_t rat_is_building() { return g_rat.building; }
int32_t rat_is_stale() { return g_rat.stale || ratsnest_stale(); }
void rat_set_stale() { g_rat.stale = 1; }
const RatCounts& rat_counts() { return g_rat.counts; }
RatCounts& rat_counts_edit() { return g_rat.counts; }

int32_t rat_score(uint8_t net_class, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return class_base(net_class) + bonus(x1, y1, x2, y2);
}

void rat_conn_free(RatConn* conn) {
  if (conn && g_rat.conn_pool) blk_release(g_rat.conn_pool, conn);
}

namespace {
int free_net_list(NetRec* n, uint16_t, void*) {
  if (rt_filter_mode() == 2 && !(n->net_class & RT_NET_SELECTED)) return 0;
  list_free(n->connections);
  n->connections = nullptr;
  return 0;
}
}  // namespace

void rat_free(uint32_t net) {
  if (net >= NET_ALL) {
    net_walk(free_net_list);
    return;
  }
  if (NetRec* n = Fndnnet(static_cast<int32_t>(net))) free_net_list(n, 0, nullptr);
}

void rat_clear_visit_marks() {
  clear_marks();
  walk_pads(
      [](PadHandle* p) {
        p->rec->shift &= static_cast<uint8_t>(~RAT_PAD_VISIT);
        return 0;
      },
      0, 0);
  trc_walk(0, TRC_ALL, [](TrcHandle* h) {
    h->rec->flags &= static_cast<uint8_t>(~RAT_TRC_VISIT);
    return 0;
  });
}

int32_t rat_build(uint32_t net) {
  if (!rat_is_stale() && net != NET_ALL) return 1;
  rat_pools_create();
  g_rat.building = 1;
  if (net == NET_NONE) {
    g_rat.stale = 0;
    ratsnest_stale_clear();
  }
  rat_free(net);
  if (rt_filter_mode() == 2) {
    g_rat.counts.unrouted_rt2 = 0;
  } else {
    g_rat.counts.connections = g_rat.counts.unrouted = 0;
  }
  g_rat.counts.pins_left_out = g_rat.counts.pins_taken = g_rat.counts.vias = 0;
  if (net == NET_ALL) g_rat.stale = 1;
  g_build.net = net;
  g_rat.seed_pins.clear();
  g_rat.seed_begin.clear();
  if (const PointIndex* ix = pad_tree_index()) g_rat.seed_pins.reserve(static_cast<size_t>(ix->count));
  walk_pads(seed_visit, 0, 0);
  seeds_group();

  const uint32_t first = net < NET_ALL ? net : 0;
  const uint32_t last = net < NET_ALL ? net : net_next_number();
  for (uint32_t n = first; n <= last && n < NET_ALL; ++n) {
    if (user_break_peek()) {
      seeds_leave();
      rat_free(net);
      clear_marks();
      g_rat.building = 0;
      g_rat.stale = 1;
      trc_walk(0, TRC_AREA, merge_split_visit);
      return 0;
    }
    NetRec* rec = Fndnnet(static_cast<int32_t>(n));
    if (!rec) continue;
    g_rat.pad_memo.clear();
    rec->connections = seeds_take(n, rec->connections, true);
    if (!rec->connections) continue;
    if (rt_filter_mode() == 2 && !(rec->net_class & RT_NET_SELECTED)) continue;
    RatConn* seeds = rec->connections;
    rec->connections = nullptr;
    // a component's lone pin of a net is joined to the nearest copper of the net
    if (!seeds->next && rt_filter_mode() == 8) seeds->next = nearest_seed(seeds->x1, seeds->y1, n);
    if (!seeds->next) {
      rat_conn_free(seeds);
      continue;
    }
    g_rat.base = class_base(rec->net_class);
    rec->connections = net_connect(seeds, n);
  }
  seeds_leave();
  g_rat.building = 0;
  trc_walk(0, TRC_AREA, merge_split_visit);
  return 1;
}

int32_t rat_conn_routed(RatConn* c, int32_t rescore) {
  NetRec* rec = nullptr;
  uint32_t net = NET_NONE;
  PadHandle at_a, at_b;
  PadHandle* a = pad_at(c->x1, c->y1, &at_a) ? &at_a : nullptr;
  PadHandle* b = pad_at(c->x2, c->y2, &at_b) ? &at_b : nullptr;
  if (a) net = a->rec->net;
  else if (b) net = b->rec->net;
  rec = net == NET_NONE ? nullptr : Fndnnet(static_cast<int32_t>(net));
  (void)rec;
  int reached = 0;
  if (a && b && c->x1 == c->x2 && c->y1 == c->y2) {
    Search s = search_new(c, net, rescore);
    s.target_layer = c->layer2 & RAT_LAYER_MASK;
    s.ox = c->x2, s.oy = c->y2;
    reached = search_from_pad(s, a);
  } else if (a && b) {
    const int32_t ax = c->x1, ay = c->y1;
    Search s = search_new(c, net, rescore);
    s.tx = c->x2, s.ty = c->y2, s.ox = c->x2, s.oy = c->y2;
    reached = search_from_pad(s, a);
    if (!reached) {
      if (s.best.found && better(s.best.score, s.best.length, c->score, c->length)) {
        c->x1 = s.best.x, c->y1 = s.best.y;
        c->layer1 = static_cast<uint16_t>((c->layer1 & ~RAT_LAYER_MASK) | s.best.layer);
        c->score = s.best.score, c->length = s.best.length;
      }
      Search t = search_new(c, net, rescore);
      t.tx = ax, t.ty = ay, t.ox = c->x1, t.oy = c->y1;
      reached = search_from_pad(t, b);
      if (!reached && t.best.found && better(t.best.score, t.best.length, c->score, c->length)) {
        c->x2 = t.best.x, c->y2 = t.best.y;
        c->layer2 = static_cast<uint16_t>((c->layer2 & ~RAT_LAYER_MASK) | t.best.layer);
        c->score = t.best.score, c->length = t.best.length;
      }
    }
  } else {
    // ends on copper, not on pins: search from the element at the second end
    int32_t x1 = c->x1, y1 = c->y1, x2 = c->x2, y2 = c->y2;
    int32_t l1 = c->layer1 & RAT_LAYER_MASK, l2 = c->layer2 & RAT_LAYER_MASK;
    PadHandle* p1 = a;
    if (!a && b) {
      int32_t t;
      t = x1, x1 = x2, x2 = t;
      t = y1, y1 = y2, y2 = t;
      t = l1, l1 = l2, l2 = t;
      p1 = b;
    }
    if (l2) {
      Search s = search_new(c, net, rescore);
      s.ox = x1, s.oy = y1;
      TrcHandle* from = trc_find_at(x2, y2, 1, l2, TRC_ALL);
      if (p1 && from) {
        s.tx = x1, s.ty = y1;
        reached = search_from_trc(s, from);
      } else if (!p1 && from && l1) {
        if (TrcHandle* to = trc_find_at(x1, y1, 1, l1, TRC_ALL)) {
          s.target_trc = to->rec;
          s.tx = RAT_UNSET;
          reached = search_from_trc(s, from);
          trc_handle_free(to);
        }
      }
      if (from) trc_handle_free(from);
    }
  }
  // Only a build reads the marks after the check (and clears them itself);
  // any other caller gets none back, so no list points at records that a
  // later change of the design may free.
  if (rescore || !g_rat.building) clear_marks();
  return reached;
}

int32_t rat_conn_rescore(RatConn* conn, uint32_t net) {
  NetRec* rec = Fndnnet(static_cast<int32_t>(net));
  g_rat.base = rec ? class_base(rec->net_class) : 0;
  conn->score = g_rat.base + bonus(conn->x1, conn->y1, conn->x2, conn->y2);
  return rat_conn_routed(conn, 1);
}

// ---- walks ----

bool pad_walk_ahead_enable(bool on) {
  const bool old = g_walk_ahead;
  g_walk_ahead = on;
  return old;
}

void pad_walk(RatPadFn fn) { walk_pads(fn, 1, 0); }
void pad_walk_plain(RatPadFn fn) { walk_pads(fn, 0, 0); }
int32_t pad_walk_break(RatPadFn fn) { return walk_pads(fn, 1, 1); }

int32_t pad_via_count() {
  static int32_t count;
  count = 0;
  pad_walk_plain([](PadHandle* p) {
    if (!p->rec->comp) ++count;
    return 0;
  });
  return count;
}

// ---- elapsed time ----

void timer_status_start(int32_t column) {
  const char* text = msg_get_text(247);
  int32_t len = 0;
  while (text[len]) ++len;
  g_rat.timer_col = column == -1 ? 255 - len - 8 : column;
  if (g_rat.timer_col < 0) g_rat.timer_col = 0;
  stat_print(g_rat.timer_col, text);
  g_rat.timer_col += len;
  g_rat.timer_start = time_now();
  g_rat.timer_shown = -1;
  if (!g_rat.timer) g_rat.timer = tmr_create(0);
}

void timer_status_show() {
  if (!g_rat.timer) return;
  const int64_t s = time_now() - g_rat.timer_start;
  if (s == g_rat.timer_shown) return;
  g_rat.timer_shown = s;
  stat_printf_at(0, g_rat.timer_col, "%2d:%02d:%02d", static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60),
                 static_cast<int>(s % 60));
  scr_update();
}

int32_t timer_status_stop() {
  if (!g_rat.timer) return 0;
  tmr_free(g_rat.timer);
  g_rat.timer = nullptr;
  return static_cast<int32_t>(time_now() - g_rat.timer_start);
}
