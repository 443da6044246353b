// Net highlight, net pick, net extents, and the drag state.
#include "core/copper/net_highlight.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/board/design_params.h"
#include "core/board/net_table.h"
#include "core/board/technology.h"
#include "core/copper/clearance.h"
#include "core/copper/connectivity.h"
#include "core/copper/pad_store.h"
#include "core/copper/ratsnest.h"
#include "core/copper/spatial_search.h"
#include "core/copper/trace_store.h"
#include "core/services.h"
#include "libs/base/strings.h"
#include "libs/records/node_tree.h"

namespace {

constexpr uint32_t kRatsnestOr = 0x40;      // draw-mode bit: ratsnest lines drawn with OR
constexpr int32_t kMarkKind = 1;            // pad mark kind of the highlight
constexpr int32_t kNameLen = 40;            // characters of a typed net name
constexpr int32_t kNearReach = 423333;      // target reach on fine grids
constexpr int32_t kFineGrid = 846668;       // grids below this use kNearReach

// One pin of the highlighted net.
struct DistEntry {
  int32_t x, y;   // position
  int64_t d2;     // squared distance from the reference point
  int32_t state;  // 0 unknown, 1 connected, 2 not connected
};

struct HighlightState {
  int32_t dragging;                  // an interactive trace drag or via move runs
  uint32_t marked;                   // net whose pins carry pad marks
  uint32_t highlighted;              // net set by highl_set_net
  int32_t mode;                      // 0 marks only, 1 connected targets, 2 unconnected targets
  uint32_t array_net;                // net of the distance array
  std::vector<DistEntry> dist;       // the distance array, nearest first
  CNODE* pins;                       // pin tree of the net being collected
  int32_t pin_count;                 // points in the pin tree
  int32_t ref_x, ref_y;              // reference point of the distance array
  // walk context
  uint32_t walk_net;                 // net of the running pad walk
  uint32_t unmark_net;               // pins of this net lose their marks
  int32_t walk_mark;                 // the walk draws marks
  int32_t walk_collect;              // the walk collects pins into the pin tree
  int32_t draw_mode;                 // draw mode of the running highlight
  int32_t near_x, near_y;            // pin looked for among the visited points
  int64_t near_d2;                   // best squared distance so far
  int32_t near_found;                // a visited point was found
  int32_t best_x, best_y;            // the nearest visited point
};

HighlightState g_hl = {0, NET_NONE, NET_NONE, 0, NET_NONE, {}, nullptr, 0, 0, 0,
                       NET_NONE, NET_NONE, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// The last highlight, which highl_show_net repeats.
struct HighlightMemory {
  uint32_t shown = NET_NONE;  // net whose highlight is drawn
  int32_t mode = 1;           // target mode of the distance array
  int32_t x = 0, y = 0;       // reference point of the distance array
  int32_t with_traces = 1;    // the net's traces drawn highlighted
  int32_t traces_drawn = 0;   // with_traces of the highlight drawn
};
HighlightMemory g_mem;

int64_t dist2(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const int64_t dx = int64_t{x2} - x1, dy = int64_t{y2} - y1;
  return dx * dx + dy * dy;
}

bool is_pin(const PadHandle* p) { return p->rec->comp != nullptr; }

// ---- net highlight ----

int nearest_visited(RatPoint* p) {
  const int64_t d = dist2(g_hl.near_x, g_hl.near_y, p->x, p->y);
  if (!g_hl.near_found || d < g_hl.near_d2) {
    g_hl.near_found = 1;
    g_hl.near_d2 = d;
    g_hl.best_x = p->x;
    g_hl.best_y = p->y;
  }
  return 0;
}

int highlight_visit(PadHandle* p) {
  if (!is_pin(p) || p->rec->net != g_hl.walk_net) return 0;
  if (!pad_is_connected(p)) {
    g_hl.near_x = p->x, g_hl.near_y = p->y;
    g_hl.near_found = 0;
    ratpt_walk(nearest_visited);
    if (g_hl.near_found) {
      const int32_t mode = (disp_draw_modes() & kRatsnestOr) ? g_hl.draw_mode : g_hl.draw_mode | 1;
      draw_ratsnest_line(g_hl.best_x, g_hl.best_y, p->x, p->y, mode);
    }
  }
  ratpt_add(p->x, p->y);
  return 0;
}

// ---- highlighted net ----

// Pins without a net never carry marks: switching the highlight off (net
// 0xFFFF) only takes the old marks away.
int mark_visit(PadHandle* p) {
  if (!is_pin(p)) return 0;
  const uint32_t net = p->rec->net;
  if (net == NET_NONE) return 0;
  if (g_hl.walk_mark && net == g_hl.unmark_net) draw_pad_mark(p, kMarkKind, 2);
  if (net != g_hl.walk_net) return 0;
  if (g_hl.walk_mark) draw_pad_mark(p, kMarkKind, 0);
  if (g_hl.walk_collect) {
    g_hl.pins = enter2d(g_hl.pins, nullptr, p->x, p->y);
    if (pnt2d_insert_ok()) ++g_hl.pin_count;
  }
  return 0;
}

void pins_free() {
  g_hl.pins = pnt2d_free_all(g_hl.pins, nullptr);
  g_hl.pin_count = 0;
}

// Filling the distance array from the pin tree.
size_t g_fill;  // next entry to fill

int fill_visit(int32_t x, CNODE* ynode) {
  if (g_fill >= g_hl.dist.size()) return 0;
  const int32_t y = ynode->key;
  g_hl.dist[g_fill++] = DistEntry{x, y, dist2(g_hl.ref_x, g_hl.ref_y, x, y), 0};
  return 0;
}

void dist_build(int32_t x, int32_t y) {
  const size_t n = static_cast<size_t>(g_hl.pin_count);
  if (!g_hl.dist.empty() && g_hl.dist.size() != n)
    stat_printf("internal error occured, da %lx, distarray %lx, all %d, npc %d\n\r",
                static_cast<unsigned long>(g_hl.array_net), static_cast<unsigned long>(g_hl.dist.size()),
                static_cast<int>(g_hl.dist.size()), g_hl.pin_count);
  g_hl.dist.assign(n, DistEntry{});
  g_hl.ref_x = x, g_hl.ref_y = y;
  g_fill = 0;
  const int old_zigzag = pnt2d_set_zigzag(0);
  pnt2d_walk(g_hl.pins, fill_visit);
  pnt2d_set_zigzag(old_zigzag);
  std::stable_sort(g_hl.dist.begin(), g_hl.dist.end(),
                   [](const DistEntry& a, const DistEntry& b) { return a.d2 < b.d2; });
}

void entry_resolve(DistEntry& e) {
  if (e.state != 0 || e.d2 == 0) return;
  PadHandle* p = pad_get_at(e.x, e.y);
  if (!p) {
    stat_printf("pad % d %d lost\n\r", e.x, e.y);
    return;
  }
  e.state = pad_is_connected(p) ? 1 : 2;
  pad_handle_free(p);
}

// ---- nets in name order ----

// Existing nets sorted by name byte-wise, non-empty names first; equal
// names by number.
std::vector<uint16_t> nets_by_name() {
  std::vector<uint16_t> v;
  const uint32_t next = net_next_number();
  for (uint32_t n = 0; n < next && n < NET_ALL; ++n)
    if (Fndnnet(static_cast<int32_t>(n))) v.push_back(static_cast<uint16_t>(n));
  std::stable_sort(v.begin(), v.end(), [](uint16_t a, uint16_t b) {
    const char* na = Fndnnet(a)->name;
    const char* nb = Fndnnet(b)->name;
    if (!*na != !*nb) return *nb == 0;
    return std::strcmp(na, nb) < 0;
  });
  return v;
}

}  // namespace

bool net_at_point(int32_t x, int32_t y, uint32_t* net) {
  const TraceSizeTable* t = tec_trace_table();
  const int32_t reach = t ? t->max_width : 0;
  const int32_t layer = core_display_state().current_layer;
  bool found = false;
  if (TrcHandle* h = trc_find_at(x, y, reach, layer, TRC_ALL)) {
    const int64_t half = (trc_elem_width(h) + 1) / 2;
    if (trc_pnt_dist2(h, x, y) <= half * half) {
      *net = h->rec->net;
      found = true;
      if (h->kind & TRC_AREA) {
        if (PadHandle* p = pad_find_nearest(x, y, pad_search_margin(), 0)) {
          *net = p->rec->net;
          pad_handle_free(p);
        }
      }
    }
    trc_handle_free(h);
  }
  if (found) return true;
  if (PadHandle* p = pad_find_nearest(x, y, pad_search_margin(), 0)) {
    *net = p->rec->net;
    pad_handle_free(p);
    return true;
  }
  return false;
}

int32_t drag_in_progress() { return g_hl.dragging; }
void drag_set_in_progress(int32_t on) { g_hl.dragging = on ? 1 : 0; }

// ---- drawing nets ----

int32_t net_highlight(uint32_t net, int32_t draw_mode, int32_t with_traces) {
  if (net == NET_NONE) {
    err_box(16, 0, 0);
    return 0;
  }
  ratpt_clear();
  const uint32_t saved_net = g_hl.walk_net;
  const int32_t saved_mode = g_hl.draw_mode;
  g_hl.walk_net = net;
  g_hl.draw_mode = draw_mode;
  const int32_t done = pad_walk_break(highlight_visit);
  g_hl.walk_net = saved_net;
  g_hl.draw_mode = saved_mode;
  if (with_traces) net_highlight_traces();
  ratpt_clear();
  return done;
}

int32_t net_highlight_toggle(uint32_t net, int32_t draw_mode) { return net_highlight(net, draw_mode, 1); }

void net_rats_draw_list(const NetViewNode* list, int32_t draw_mode) {
  for (const NetViewNode* n = list; n; n = n->next) net_highlight(static_cast<uint32_t>(n->net), draw_mode, 0);
}

void net_rats_draw_all(int32_t draw_mode) {
  user_break_peek();
  const uint32_t next = net_next_number();
  for (uint32_t n = 0; n < next && n < NET_ALL; ++n) {
    if (!Fndnnet(static_cast<int32_t>(n))) continue;
    if (user_break() || !net_highlight(n, draw_mode, 0)) return;
  }
}

// ---- highlighted net ----

void highl_set_net(uint32_t net, int32_t mode, int32_t x, int32_t y) {
  if (mode && net != g_hl.array_net) highl_reset();
  g_hl.highlighted = net;
  g_hl.mode = mode;
  if (net != NET_ALL) {
    const bool marks = net != g_hl.marked && disp_get_pin_highlight();
    const bool collect = mode && net != NET_NONE && net != g_hl.array_net;
    if (marks || collect) {
      g_hl.walk_net = net;
      g_hl.unmark_net = g_hl.marked;
      g_hl.walk_mark = marks ? 1 : 0;
      g_hl.walk_collect = collect ? 1 : 0;
      pad_walk(mark_visit);
      g_hl.walk_mark = g_hl.walk_collect = 0;
      g_hl.walk_net = g_hl.unmark_net = NET_NONE;
    }
  }
  if (mode) {
    dist_build(x, y);
    g_hl.array_net = net;
  }
  g_hl.marked = net;
}

void highl_reset() {
  g_hl.dist.clear();
  g_hl.dist.shrink_to_fit();
  pins_free();
  g_hl.array_net = NET_NONE;
}

int32_t highl_next_point(int32_t* x_out, int32_t* y_out, int32_t n) {
  *x_out = *y_out = HIGHL_UNSET;
  if (n != 0 && n != 1) return 0;
  const int32_t grid = grid_get();
  const int64_t r = grid < kFineGrid ? kNearReach : grid / 2;
  const int64_t r2 = r * r;
  int32_t seen = 0;
  for (DistEntry& e : g_hl.dist) {
    entry_resolve(e);
    if (e.d2 <= r2 || e.state != g_hl.mode) continue;
    if (seen++ == n) {
      *x_out = e.x, *y_out = e.y;
      return 1;
    }
  }
  if (seen || g_hl.mode != 1) return 0;
  for (const DistEntry& e : g_hl.dist) {
    if (e.d2 <= r2 || e.state == 1) continue;
    if (seen++ == n) {
      *x_out = e.x, *y_out = e.y;
      return 1;
    }
  }
  return 0;
}

uint32_t highl_net() { return g_hl.highlighted; }

void highl_memory_set(int32_t mode, int32_t x, int32_t y, int32_t with_traces) {
  g_mem.mode = mode;
  g_mem.x = x, g_mem.y = y;
  g_mem.with_traces = with_traces;
}

void highl_show_net(uint32_t net) {
  if (g_mem.shown != NET_NONE) {
    // Draw mode 2 erases where lines are ORed and still XORs otherwise.
    net_highlight(g_mem.shown, 2, g_mem.traces_drawn);
    g_mem.shown = NET_NONE;
  }
  if (net == NET_NONE || net == NET_ALL) {
    highl_set_net(NET_NONE, 0, 0, 0);
    return;
  }
  highl_set_net(net, g_mem.mode, g_mem.x, g_mem.y);
  // After a user break only part of it is drawn, which drawing it again
  // would not erase; the next redraw takes that part away.
  if (net_highlight(net, 0, g_mem.with_traces)) {
    g_mem.shown = net;
    g_mem.traces_drawn = g_mem.with_traces;
  }
}

uint32_t highl_shown_net() { return g_mem.shown; }

void highl_memory_clear() {
  highl_show_net(NET_NONE);
  g_mem = HighlightMemory{};
}
uint32_t highl_array_net() { return g_hl.array_net; }

// ---- asking a net ----

uint32_t net_ask(int32_t prompt, char* name, int32_t empty_gives_none) {
  for (;;) {
    input_allow_layer_keys(1);
    const int32_t r = editbar_prompt(prompt ? msg_get_text(prompt) : nullptr, name, 3, kNameLen, 1);
    input_allow_layer_keys(0);
    if (r == 1) {
      std::strcpy(name, "ESC");
      return NET_NONE;
    }
    if (r == 513) {
      int32_t x = 0, y = 0;
      cursor_get_pos(&x, &y);
      uint32_t net = NET_NONE;
      if (net_at_point(x, y, &net)) return net;
      err_box(70, 0, 0);
      continue;
    }
    string_normalize_name(name);
    if (!*name) return empty_gives_none ? NET_NONE : net_pick_sorted();
    if (std::strcmp(name, msg_get_text(165)) == 0) return NET_ASK_NO_NET;
    const uint16_t net = net_number_by_name(name);
    if (net == NET_NONE) err_box(2, 0, 0);
    return net;
  }
}

uint32_t net_pick_sorted() {
  const std::vector<uint16_t> nets = nets_by_name();
  if (nets.empty()) {
    stat_text(msg_get_text(279));
    return NET_NONE;
  }
  stat_text(msg_get_text(274));
  // The list chooser of this shell offers nothing: its answer 0 means no
  // choice, k the k-th row.
  const int32_t chosen = stub_zero();
  if (chosen <= 0 || static_cast<size_t>(chosen) > nets.size()) return NET_NONE;
  return nets[static_cast<size_t>(chosen - 1)];
}

uint32_t net_neighbour_by_name(uint32_t net, int32_t next) {
  const std::vector<uint16_t> nets = nets_by_name();
  if (nets.empty()) return NET_NONE;
  const size_t pos =
      static_cast<size_t>(std::find(nets.begin(), nets.end(), static_cast<uint16_t>(net)) - nets.begin());
  if (next) return pos + 1 < nets.size() ? nets[pos + 1] : NET_NONE;
  return pos > 0 ? nets[pos - 1] : NET_NONE;
}

int32_t net_list_item_text(int32_t index, char* buffer, int32_t size) {
  const std::vector<uint16_t> nets = nets_by_name();
  if (index < 0 || static_cast<size_t>(index) >= nets.size() || size <= 0) return -1;
  std::snprintf(buffer, static_cast<size_t>(size), "%s", Fndnnet(nets[static_cast<size_t>(index)])->name);
  return index;
}

void net_clear_all() {
  rat_free(NET_NONE);
  net_table_clear();
  for (int32_t layer = 1; layer <= 32; ++layer) dsg_power_net_set(layer, DSG_NO_PLANE);
}
