/*
 * Scores the pending connections of the nets in scope, then repeatedly picks the best list head
 * over these nets, routes it, and either drops it or queues it again. Scoring must run first
 * because it sorts each list by route_conn_before, which lets route_pick_next compare heads only.
 * The pick leaves its net in route_net, and the connection stays linked at the head of its list
 * until route_requeue unlinks it.
 */
#include "core/route/route_order.h"

#include <climits>
#include <cstdlib>

#include "core/board/components.h"
#include "core/board/net_table.h"
#include "core/board/shapes.h"
#include "core/board/technology.h"
#include "core/copper/pad_store.h"
#include "core/copper/ratsnest.h"
#include "core/copper/spatial_search.h"
#include "core/route/route_cleanup.h"
#include "core/route/route_connect.h"
#include "core/route/route_services.h"
#include "core/route/route_state.h"
#include "core/route/trace_solve.h"
#include "core/services.h"

namespace {

// A net without a record counts as class code 0. With width 200,000 and clearance 150,000 the base
// is 500,000, so a stored score of 500,003 means kind 3.
int32_t class_base(uint32_t net) {
  const NetRec* n = Fndnnet(static_cast<int32_t>(net));
  const int code = n ? n->net_class & NET_CLASS_CODE : 0;
  return tec_trace_width(code) + 2 * tec_trace_clearance(code);
}

int32_t class_width(uint32_t net) {
  const NetRec* n = Fndnnet(static_cast<int32_t>(net));
  return tec_trace_width(n ? n->net_class & NET_CLASS_CODE : 0);
}

// Low mode nibble 2 limits the pass to selected nets; n must not be null.
bool in_scope(const NetRec* n) { return (route_mode & 0xF) != 2 || (n->net_class & RT_NET_SELECTED); }

// Inserts c before the first e that it goes before; last among equals.
void insert_sorted(RatConn** head, RatConn* c) {
  // p addresses the link to change, so inserting before the head needs no special case.
  RatConn** p = head;
  while (*p && !route_conn_before(*p, c)) p = &(*p)->next;
  c->next = *p;
  *p = c;
}

void mark_first(RatConn* c) { c->layer1 |= RT_END_ROW; }
void mark_second(RatConn* c) { c->layer2 |= RT_END_ROW; }
bool marked(const RatConn* c) { return ((c->layer1 | c->layer2) & RT_END_ROW) != 0; }

struct PinPos {
  bool ok;
  int32_t x, y;
};

// Position relative to the component's origin, with its rotation applied. The pin row code takes
// ok false as the end of the pins.
PinPos pin_pos(const CompRec* comp, int32_t i) {
  PinPos p{};
  p.ok = comp->shape && shp_pad_pos(comp->shape, i, comp->rotation, &p.x, &p.y) != 0;
  return p;
}

// Direction 1 measures across in y and along in x; any other value swaps the axes.
int32_t across(const PinPos& p, int32_t d) { return d == 1 ? p.y : p.x; }
int32_t along(const PinPos& p, int32_t d) { return d == 1 ? p.x : p.y; }

// The old score carries the kind in, so the base comes off before the kind is judged and goes back
// on afterwards. The list is detached and rebuilt through insert_sorted. Kinds 1 and 4 pass
// through unchanged.
void score_list(NetRec* rec, uint32_t net) {
  RatConn* list = rec->connections;
  rec->connections = nullptr;
  const int32_t base = class_base(net), width = class_width(net);
  while (list) {
    RatConn* c = list;
    list = c->next;
    c->next = nullptr;
    int32_t kind = c->score - base;
    if (kind == 0) {
      if (c->length <= RT_SHORT_LENGTH) kind = 1;
    } else if (kind == 2) {
      if (width >= RT_WIDE_TRACE) {
        kind = 0;
      } else {
        const int32_t dx = std::abs(c->x2 - c->x1), dy = std::abs(c->y2 - c->y1);
        // An x distance above RT_ROW_PITCH selects direction 1 even when dy is larger: dx
        // 3,000,000 with dy 5,000,000 gives 1, dx 2,000,000 with the same dy gives 2.
        route_pin_row(c, dx > RT_ROW_PITCH || dx > dy ? 1 : 2);
        if (!marked(c)) {
          mark_first(c), mark_second(c);
        } else {
          kind = c->x1 == c->x2 || c->y1 == c->y2 ? 3 : 2;
        }
      }
    } else if (kind == 3) {
      mark_first(c), mark_second(c);
      kind = 4;
    }
    c->score = base + kind;
    insert_sorted(&rec->connections, c);
  }
}

}  // namespace

int32_t route_conn_kind(const RatConn* c, uint32_t net) { return c->score - class_base(net); }

int32_t route_conn_before(const RatConn* e, const RatConn* n) {
  if (n->score != e->score) return n->score > e->score ? 1 : 0;
  return (route_get_long_first() ? n->length > e->length : n->length < e->length) ? 1 : 0;
}

void route_score_all() {
  const uint32_t last = net_next_number();
  for (uint32_t i = 0; i < last && i < NET_ALL; ++i) {
    NetRec* rec = Fndnnet(static_cast<int32_t>(i));
    if (rec && in_scope(rec)) score_list(rec, i);
  }
}

void route_pin_row(RatConn* c, int32_t d) {
  // Puts the lower end along d first. The layer words move with their points, since they also hold
  // the marks of that end.
  if ((d == 1 ? c->x2 < c->x1 : c->y2 < c->y1)) {
    std::swap(c->x1, c->x2);
    std::swap(c->y1, c->y2);
    std::swap(c->layer1, c->layer2);
  }
  PadHandle* a = pad_get_at(c->x1, c->y1);
  PadHandle* b = pad_get_at(c->x2, c->y2);
  // Both ends need a pad. The second component is asked only when the first gives no verdict, and
  // at most one end gets marked.
  if (a && b && !route_pin_row_end(c, a->rec->comp, c->x1, c->y1, d))
    route_pin_row_end(c, b->rec->comp, c->x2, c->y2, d);
  if (a) pad_handle_free(a);
  if (b) pad_handle_free(b);
}

int32_t route_pin_row_end(RatConn* c, const CompRec* comp, int32_t x, int32_t y, int32_t d) {
  if (!comp) return 0;
  const PinPos p0 = pin_pos(comp, 0), p1 = pin_pos(comp, 1);
  if (!p1.ok) {
    mark_first(c);
    return 1;
  }
  // Pins 0 and 1 must be neighbours across d, at most RT_ROW_PITCH apart, or the component gives
  // no verdict. The 64-bit difference cannot overflow.
  const int64_t da = int64_t{across(p1, d)} - across(p0, d);
  if (da == 0 || std::abs(da) > RT_ROW_PITCH) return 0;
  const bool up = da > 0;
  int32_t i = 2;
  // Skips the pins level with pin 0 to find the first pin of another row. If the pins run out,
  // there is only one row and the first end is marked.
  PinPos pi = pin_pos(comp, i);
  while (pi.ok && along(pi, d) == along(p0, d)) pi = pin_pos(comp, ++i);
  if (!pi.ok) {
    mark_first(c);
    return 1;
  }
  const PinPos pn = pin_pos(comp, i + 1);
  const bool differ = !pn.ok || d == 1 ? !pn.ok || along(pi, d) != along(pn, d) : across(pi, d) != across(pn, d);
  if (differ) {
    mark_first(c);
    return 1;
  }
  const int32_t end_along = d == 1 ? x : y;
  const int32_t pin0_along = (d == 1 ? comp->x : comp->y) + along(p0, d);
  // With pin 1 above pin 0 across d, an end level with pin 0 marks the first end and any other end
  // the second; with pin 1 below, the choice is reversed.
  if ((end_along == pin0_along) == up) mark_first(c);
  else mark_second(c);
  return 1;
}

RatConn* route_pick_next() {
  const bool bus = (route_mode & 0x20) != 0;
  const bool long_first = route_get_long_first() != 0;
  const uint32_t last = net_next_number();
  for (;;) {
    RatConn* choice = nullptr;
    uint32_t choice_net = 0;
    // The starting length lets a value of 0 win with any length of 0 or more when long ones go
    // first.
    int32_t best = 0, best_len = long_first ? -1 : INT_MAX;
    for (uint32_t i = 0; i < last && i < NET_ALL; ++i) {
      NetRec* rec = Fndnnet(static_cast<int32_t>(i));
      if (!rec || !rec->connections || !in_scope(rec)) continue;
      RatConn* c = rec->connections;
      // Failed connections are appended at the tail, so a failed head means this net has nothing
      // more to offer.
      if (c->layer1 & RT_END_FAILED) continue;
      // Bus mode compares bare kinds, so a wide class gains no lead. Otherwise base 900,000 with
      // kind 0 beats base 500,000 with kind 4.
      const int32_t value = bus ? route_conn_kind(c, i) : c->score;
      const bool len_better = long_first ? c->length > best_len : c->length < best_len;
      if (value > best || (value == best && len_better)) {
        choice = c, choice_net = i;
        best = value, best_len = c->length;
      }
    }
    if (!choice) return nullptr;
    route_net = choice_net;
    if (!rat_conn_rescore(choice, choice_net)) return choice;
    // A nonzero rescore drops this connection as done, and the search starts over because the list
    // heads have changed.
    route_requeue(choice, choice_net, 0);
    stat_route_count(1, 0);
  }
}

void route_requeue(RatConn* c, uint32_t net, int32_t result) {
  NetRec* rec = Fndnnet(static_cast<int32_t>(net));
  if (!rec) return;
  // Unlinks the head, so c must be the first connection of this net.
  rec->connections = c->next;
  c->next = nullptr;
  if (result == 0) {
    rat_conn_free(c);
    return;
  }
  c->layer1 &= static_cast<uint16_t>(~RT_END_ROW);
  c->layer2 &= static_cast<uint16_t>(~RT_END_ROW);
  // With a bus layer set, a failure falls back to kind 0 or 1 without the failed mark, so it can
  // be picked again as an ordinary connection.
  if (route_bus_layer) {
    c->score = class_base(net) + (c->length <= RT_SHORT_LENGTH ? 1 : 0);
    insert_sorted(&rec->connections, c);
    return;
  }
  draw_line(c->x1, c->y1, c->x2, c->y2, 0, 1, 1, 1, 1);
  scr_update();
  c->layer1 |= RT_END_FAILED;
  RatConn** p = &rec->connections;
  while (*p) p = &(*p)->next;
  *p = c;
}

int32_t route_all() {
  route_score_all();
  for (RatConn* c = route_pick_next(); c; c = route_pick_next()) {
    const uint32_t net = route_net;
    // Bus mode ends normally at the first pick that is not bus-like or carries no row mark.
    if ((route_mode & 0x20) && (route_conn_kind(c, net) < 2 || !marked(c))) break;
    const NetRec* rec = Fndnnet(static_cast<int32_t>(net));
    int32_t r = route_connection(c, rec->net_class & NET_CLASS_CODE);
    // A path whose copper does not join the two ends is no routed connection:
    // it is kept and tried again like any failure.
    if ((r == 0 || r == 7) && !rat_conn_routed(c, 0)) r = r == 0 ? 5 : 2;
    if (r == 0 || r == 7) {
      // Result 7 is a connection completed after a stop request: it is counted and removed like 0,
      // but cleanup is skipped and the loop ends.
      int32_t go_on = r == 0;
      if (r == 0) {
        route_cleanup(0);
        go_on = trc_merge_pass();
        if (go_on) route_cleanup(1);
      }
      stat_route_count(1, route_vias_made);
      route_vias_made = 0;
      route_requeue(c, net, 0);
      if (!go_on) return 0;
    } else if (r == 2) {
      // The connection stays in its list without a failed mark.
      return 0;
    } else {
      route_requeue(c, net, r);
    }
  }
  return 1;
}
