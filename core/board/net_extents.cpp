#include "core/board/net_extents.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "core/board/component_pads.h"
#include "core/board/components.h"
#include "core/board/core_start.h"
#include "core/board/net_table.h"
#include "core/board/shapes.h"
#include "core/copper/pad_store.h"
#include "core/services.h"
#include "libs/graph/wide_math.h"
#include "libs/records/point_index.h"

namespace {

struct NetExtents {
  bool stale = false;     // a box may have shrunk: recompute before use
  int64_t previous = 0;   // total shown by the last change display
} g_next;

// ---- the pins the design-file reader put in ----
// A component's notes: its pins' records as they went in, from `first` on.
// A pin's record where it went in (null: refused, the place was taken).
using NotedPin = PinPlaced;
struct NotedComp {
  const CompRec* comp;
  const NotedPin* first;
  int32_t pins;
};

// The pins' notes in chunks that stay where they are as more come (no
// copies while they grow); a component's pins are in one chunk.
constexpr size_t kPinChunk = 4096;

struct PinNotes {
  bool enabled = true;
  std::vector<NotedComp> comps;
  std::vector<std::unique_ptr<NotedPin[]>> chunks;
  NotedPin* free = nullptr;  // the last chunk's first free note
  size_t room = 0;           // and how many are free
  // The pin index's changes and size at the first note. It counts every
  // insert, erase and clear as a change; when it has grown by as many
  // points as it has changed since, every change was an insert, so each
  // noted record still stands where it went in (one point to a place).
  uint64_t changes = 0;
  int64_t count = 0;
  int64_t taken = 0;  // pins the last recalc took from the notes
  bool ahead = true;  // the recalc asks for the noted components' memory ahead
} g_notes;

// A shape's pad offsets at one angle, as shp_pad_pos gives them, kept for
// the next component with the same pads: shp_pad_pos depends only on the
// pads' x and y and the angle, so equal pads give equal offsets.
struct PadOffsets {
  int32_t angle = 0;
  int32_t n = -1;
  std::vector<int32_t> raw;  // x, y of each pad in the shape
  std::vector<int32_t> at;   // dx, dy of each pad at the angle

  const int32_t* of(const ShapeRec* s, int32_t a) {
    const ShapePad* p = shp_pads(s);
    if (a == angle && s->pad_count == n) {
      const int32_t* q = raw.data();
      int32_t i = 0;
      while (i < n && q[2 * i] == p[i].x && q[2 * i + 1] == p[i].y) ++i;
      if (i == n) return at.data();
    }
    angle = a;
    n = s->pad_count;
    raw.resize(2 * static_cast<size_t>(n));
    at.resize(2 * static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
      raw[2 * i] = p[i].x;
      raw[2 * i + 1] = p[i].y;
      shp_pad_pos(s, i, a, &at[2 * i], &at[2 * i + 1]);  // i < pad_count: always found
    }
    return at.data();
  }
};
PadOffsets g_note_offsets;

bool on_board(int32_t x, int32_t y) {
  int32_t x1, y1, x2, y2;
  brd_extents_get(&x1, &y1, &x2, &y2);
  return x >= x1 && x <= x2 && y >= y1 && y <= y2;
}

NetRec* known(uint32_t net) { return net == NET_NONE ? nullptr : Fndnnet(static_cast<int32_t>(net)); }

void add_point(NetRec* n, int32_t x, int32_t y) {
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

// add_pins over the whole list with what does not change meanwhile taken
// once: the board's box, the net records, each shape's offsets. Where the
// notes show a pin's record at the pin's place it is taken from there; any
// other pin is looked up as add_pins does. The pins' nets, number of pins
// taken from the notes.
PadOffsets g_recalc_offsets;

// The list's components, their pins' records and those records' nets lie
// scattered, each read waiting on the one before. The notes know the next
// components and their records, so the loop asks for them some components
// ahead: the component and its records first, its nets once its records
// are in.
constexpr ptrdiff_t kCompAhead = 8;   // components
constexpr ptrdiff_t kRecsAhead = 4;   // pins' records
constexpr ptrdiff_t kNetsAhead = 2;   // pins' nets

// Inlined early: a call of it alone would count as having no effect and go.
__attribute__((always_inline)) inline void prefetch_ahead(const NotedComp* next, const NotedComp* end,
                                                          NetRec* const* nets, size_t net_count) {
  const ptrdiff_t left = end - next;
  if (left > kCompAhead) {  // the fields read, from next to rotation, may span two lines
    const CompRec* comp = next[kCompAhead].comp;
    __builtin_prefetch(comp);
    __builtin_prefetch(&comp->rotation);
  }
  if (left > kRecsAhead) {
    const NotedComp& k = next[kRecsAhead];
    for (int32_t i = 0; i < k.pins; ++i)
      if (k.first[i].rec) __builtin_prefetch(k.first[i].rec);
  }
  if (left > kNetsAhead) {
    const NotedComp& k = next[kNetsAhead];
    for (int32_t i = 0; i < k.pins; ++i) {
      const PadRec* rec = k.first[i].rec;
      if (!rec) continue;
      const uint32_t net = rec->net;
      if (net >= net_count || !nets[net]) continue;
      __builtin_prefetch(&nets[net]->min_x, 1);  // the box to the count may span two lines
      __builtin_prefetch(&nets[net]->pin_count, 1);
    }
  }
}

int64_t add_all_pins(bool noted) {
  int32_t x1, y1, x2, y2;
  brd_extents_get(&x1, &y1, &x2, &y2);
  size_t net_count;
  NetRec* const* const nets = net_records(&net_count);
  const NotedComp* next = noted ? g_notes.comps.data() : nullptr;
  const NotedComp* const end = next + (noted ? g_notes.comps.size() : 0);
  const CompRec* last = nullptr;  // the last component with pads
  int64_t used = 0;
  // As cmp_walk: the list does not change here.
  for (CompRec* c = cmp_first(); c; c = c->next) {
    const int32_t n = c->shape ? c->shape->pad_count : 0;
    if (n == 0) continue;
    last = c;
    const int32_t* const at = g_recalc_offsets.of(c->shape, c->rotation);
    const NotedPin* pins = nullptr;
    if (next != end && next->comp == c && next->pins == n) {
      pins = next->first;
      ++next;
      if (g_notes.ahead) prefetch_ahead(next, end, nets, net_count);
    }
    const int32_t cx = c->x, cy = c->y;
    for (int32_t i = 0; i < n; ++i) {
      const int32_t x = cx + at[2 * i], y = cy + at[2 * i + 1];
      const PadRec* rec;
      if (pins && pins[i].rec && pins[i].x == x && pins[i].y == y) {
        rec = pins[i].rec;
        ++used;
      } else {
        rec = pad_rec_at(x, y);
      }
      if (!rec || rec->comp != c || rec->pin != i) continue;
      const uint32_t net = rec->net;
      // As net_extent_add: a known net, a point on the board.
      if (net == NET_NONE || net >= net_count || !nets[net]) continue;
      if (x < x1 || x > x2 || y < y1 || y > y2) continue;
      add_point(nets[net], x, y);
    }
  }
  // The shapes' current pad as add_pins leaves it: the last pad of the last
  // component with pads.
  if (last) {
    int32_t dx, dy;
    shp_pad_pos(last->shape, last->shape->pad_count - 1, last->rotation, &dx, &dy);
  }
  return used;
}

// Every change of the pin index since the first note was an insert: no
// noted record has left its place, none was freed.
bool notes_hold() {
  if (!g_notes.enabled || g_notes.comps.empty()) return false;
  uint64_t changes;
  int64_t count;
  pad_tree_index_counts(&changes, &count);
  return static_cast<int64_t>(changes - g_notes.changes) == count - g_notes.count;
}

void notes_forget() {
  // Given back: they are as large as the design's pins.
  std::vector<NotedComp>().swap(g_notes.comps);
  std::vector<std::unique_ptr<NotedPin[]>>().swap(g_notes.chunks);
  g_notes.free = nullptr;
  g_notes.room = 0;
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
  add_point(n, x, y);
}

void net_extent_remove(uint32_t net, int32_t x, int32_t y) {
  NetRec* n = known(net);
  if (!n || !on_board(x, y)) return;
  n->sum_x -= x;
  n->sum_y -= y;
  if (n->pin_count) --n->pin_count;
  if (x == n->min_x || x == n->max_x || y == n->min_y || y == n->max_y) g_next.stale = true;
}

namespace {
// Room for the notes of n pins of the component.
NotedPin* note_room(const CompRec* comp, int32_t n) {
  if (g_notes.comps.empty()) pad_tree_index_counts(&g_notes.changes, &g_notes.count);
  const size_t need = static_cast<size_t>(n);
  if (g_notes.room < need) {
    g_notes.room = std::max(kPinChunk, need);
    g_notes.chunks.emplace_back(new NotedPin[g_notes.room]);
    g_notes.free = g_notes.chunks.back().get();
  }
  NotedPin* const pins = g_notes.free;
  g_notes.free += need;
  g_notes.room -= need;
  g_notes.comps.push_back(NotedComp{comp, pins, n});
  return pins;
}
}  // namespace

void net_extent_note_places(const CompRec* comp, const PinPlaced* placed) {
  const int32_t n = comp && comp->shape ? comp->shape->pad_count : 0;
  if (!g_notes.enabled || n == 0) return;
  std::memcpy(note_room(comp, n), placed, static_cast<size_t>(n) * sizeof *placed);
}

void net_extent_note_pins(const CompRec* comp, PadRec* const* placed) {
  const int32_t n = comp && comp->shape ? comp->shape->pad_count : 0;
  if (!g_notes.enabled || n == 0) return;
  NotedPin* const pins = note_room(comp, n);
  // Where insert_pads put each pin: the component's place plus the offset,
  // held to 32 bits.
  const int32_t* const at = g_note_offsets.of(comp->shape, comp->rotation);
  const int64_t cx = comp->x, cy = comp->y;
  for (int32_t i = 0; i < n; ++i)
    pins[i] = NotedPin{placed[i], geo_sat32(cx + at[2 * i]), geo_sat32(cy + at[2 * i + 1])};
}

bool net_extent_shortcuts_enable(bool on) {
  const bool was = g_notes.enabled;
  g_notes.enabled = on;
  if (!on) notes_forget();
  return was;
}

int64_t net_extent_noted_pins_used() { return g_notes.taken; }

bool net_extent_prefetch_enable(bool on) {
  const bool was = g_notes.ahead;
  g_notes.ahead = on;
  return was;
}

void net_extent_recalc() {
  if (g_notes.ahead) {
    // net_walk's order; each record asked for some records ahead.
    constexpr size_t kAhead = 8;
    size_t count;
    NetRec* const* const nets = net_records(&count);
    for (size_t i = 0; i < count; ++i) {
      if (i + kAhead < count && nets[i + kAhead]) {
        __builtin_prefetch(&nets[i + kAhead]->min_x, 1);
        __builtin_prefetch(&nets[i + kAhead]->pin_count, 1);
      }
      if (nets[i]) empty_net(nets[i], static_cast<uint16_t>(i), nullptr);
    }
  } else {
    net_walk(empty_net);
  }
  if (g_notes.enabled) g_notes.taken = add_all_pins(notes_hold());
  else cmp_walk(add_pins);
  notes_forget();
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
