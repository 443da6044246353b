#include "core/board/net_extents.h"

#include <cstdio>
#include <cstring>

#include "core/board/component_pads.h"
#include "core/board/components.h"
#include "core/board/core_start.h"
#include "core/board/net_table.h"
#include "core/board/shapes.h"
#include "core/copper/pad_store.h"
#include "core/services.h"

namespace {

struct NetExtents {
  bool stale = false;     // a box may have shrunk: recompute before use
  int64_t previous = 0;   // total shown by the last change display
} g_next;

bool on_board(int32_t x, int32_t y) {
  int32_t x1, y1, x2, y2;
  brd_extents_get(&x1, &y1, &x2, &y2);
  return x >= x1 && x <= x2 && y >= y1 && y <= y2;
}

NetRec* known(uint32_t net) { return net == NET_NONE ? nullptr : Fndnnet(static_cast<int32_t>(net)); }

int empty_net(NetRec* n, uint16_t, void*) {
  n->min_x = n->min_y = NET_EXTENT_EMPTY_MIN;
  n->max_x = n->max_y = NET_EXTENT_EMPTY_MAX;
  n->sum_x = n->sum_y = 0;
  n->pin_count = 0;
  return 0;
}

// The points pad_of_pin finds, read without making a handle for each.
int add_pins(CompRec* c) {
  int32_t n = c->shape ? c->shape->pad_count : 0;
  for (int32_t i = 0; i < n; ++i) {
    int32_t dx, dy;
    if (!shp_pad_pos(c->shape, i, c->rotation, &dx, &dy)) continue;
    const int32_t x = c->x + dx, y = c->y + dy;
    const PadRec* rec = pad_rec_at(x, y);
    // Another pin at the place (an earlier pad, another component) is not this one.
    if (!rec || rec->comp != c || rec->pin != i) continue;
    net_extent_add(rec->net, x, y);
  }
  return 1;
}

int add_box(NetRec* n, uint16_t, void* total) {
  if (n->min_x <= n->max_x && n->min_y <= n->max_y)
    *static_cast<int64_t*>(total) += int64_t{n->max_x} - n->min_x + (int64_t{n->max_y} - n->min_y);
  return 0;
}

}  // namespace

void net_extent_add(uint32_t net, int32_t x, int32_t y) {
  NetRec* n = known(net);
  if (!n || !on_board(x, y)) return;
  if (n->pin_count == 0) {  // an empty box (also one never filled)
    n->min_x = n->max_x = x;
    n->min_y = n->max_y = y;
  }
  if (x < n->min_x) n->min_x = x;
  if (x > n->max_x) n->max_x = x;
  if (y < n->min_y) n->min_y = y;
  if (y > n->max_y) n->max_y = y;
  n->sum_x += x;
  n->sum_y += y;
  ++n->pin_count;
}

void net_extent_remove(uint32_t net, int32_t x, int32_t y) {
  NetRec* n = known(net);
  if (!n || !on_board(x, y)) return;
  n->sum_x -= x;
  n->sum_y -= y;
  if (n->pin_count) --n->pin_count;
  if (x == n->min_x || x == n->max_x || y == n->min_y || y == n->max_y) g_next.stale = true;
}

void net_extent_recalc() {
  net_walk(empty_net);
  cmp_walk(add_pins);
  g_next.stale = false;
}

int net_extent_update() {
  if (!g_next.stale) return 0;
  net_extent_recalc();
  return 1;
}

int net_extent_stale() { return g_next.stale ? 1 : 0; }

int64_t net_extent_total() {
  int64_t total = 0;
  net_walk(add_box, &total);
  return total;
}

void net_extent_show_change() {
  const int64_t total = net_extent_total();
  const int64_t p = g_next.previous;
  int64_t c = 0;
  if (p != 0) c = (total >= p ? total - p : p - total) * 10000 / p;
  char text[512];
  std::snprintf(text, sizeof text, "%s%8ld %c%2ld.%02ld pt.", msg_get_text(99), static_cast<long>(total),
                total >= p ? '+' : '-', static_cast<long>(c / 100), static_cast<long>(c % 100));
  const int32_t col = stat_line_len() - 25 - static_cast<int32_t>(std::strlen(text));
  stat_print(col < 0 ? 0 : col, text);
  g_next.previous = total;
}

void net_extent_set_reference() { g_next.previous = net_extent_total(); }
