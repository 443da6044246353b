// Ratsnest: for every net the connections still to be made (RatConn), which
// together with the copper already laid would join all pins of the net;
// the walks over all pins and vias; the elapsed-time display of long
// operations.
//
// A net's list is sorted by score (highest first), then Manhattan length
// (shortest first); equal entries keep their insertion order.
//
// Visit marks: bit 0x40 of a pin or via record's shift byte and bit 0x08 of
// a trace record's flag byte. A build marks only what its searches reach and
// clears exactly those marks again after every connection, so its cost
// follows the copper searched, not the size of the board.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct PadHandle;
struct TrcHandle;

inline constexpr uint8_t RAT_PAD_VISIT = 0x40;
inline constexpr uint8_t RAT_TRC_VISIT = 0x08;
inline constexpr uint16_t RAT_LAYER_MASK = 0x3F;
inline constexpr uint16_t RAT_END_VISIT = 0x40;
inline constexpr int32_t RAT_UNSET = -2000000001;
inline constexpr int32_t RAT_SEED_LENGTH = 0x7FFFFFFF;

struct RatConn {
  RatConn* next;     // next connection of the net
  int32_t x1, y1;    // first end
  int32_t x2, y2;    // second end (RAT_UNSET while a seed)
  int32_t length;    // |x2 - x1| + |y2 - y1|, RAT_SEED_LENGTH while a seed
  uint16_t layer1;   // layer of the first end (0: a pin), RAT_END_VISIT
  uint16_t layer2;   // layer of the second end
  int32_t score;     // higher is routed first
};

// Connections by the position of an end: a chained hash over arrays that
// are kept from net to net, so that a net's inserts and look-ups allocate
// nothing once the arrays have grown. The entries of one position come
// newest first, the order std::unordered_multimap gives them.
template <class V>
struct RatEndMap {
  struct Entry {
    uint64_t key;
    V value;
    int32_t next;  // older entry of the bucket, -1 none
  };
  std::vector<int32_t> heads;  // newest entry per bucket, -1 none
  std::vector<Entry> entries;

  std::size_t bucket(uint64_t key) const { return (key * 0x9E3779B97F4A7C15ull) >> 32 & (heads.size() - 1); }

  void insert(uint64_t key, V value) {
    if (2 * (entries.size() + 1) > heads.size()) {
      heads.assign(heads.empty() ? 64 : 2 * heads.size(), -1);
      for (Entry& e : entries) link(e, static_cast<int32_t>(&e - entries.data()));
    }
    entries.push_back(Entry{key, value, -1});
    link(entries.back(), static_cast<int32_t>(entries.size() - 1));
  }

  void link(Entry& e, int32_t at) {
    int32_t& head = heads[bucket(e.key)];
    e.next = head;
    head = at;
  }

  // Calls fn(value) for every entry at key, newest first, while fn answers true.
  template <class Fn>
  void each(uint64_t key, Fn fn) const {
    if (heads.empty()) return;
    for (int32_t i = heads[bucket(key)]; i >= 0; i = entries[static_cast<std::size_t>(i)].next)
      if (entries[static_cast<std::size_t>(i)].key == key && !fn(entries[static_cast<std::size_t>(i)].value)) return;
  }

  // Empties the buckets the entries used: the cost follows the entries, not
  // the largest net seen.
  void clear() {
    for (const Entry& e : entries) heads[bucket(e.key)] = -1;
    entries.clear();
  }
};

void rat_pools_create();
void rat_pools_destroy();

// 1 when built (or nothing to do), 0 when broken off by the user.
// net: one net (only when stale), 0xFFFF all nets (only when stale; clears
// the stale mark), 0xFFFE the pins the running router selects (always).
int32_t rat_build(uint32_t net);
int32_t rat_conn_rescore(RatConn* conn, uint32_t net);
// 1 when the connection's ends are joined by copper (or by connections
// accepted before it in its net's result list). Leaves no visit mark set,
// except inside a build, which reads and clears them.
int32_t rat_conn_routed(RatConn* conn, int32_t rescore);
void rat_conn_free(RatConn* conn);
void rat_free(uint32_t net);
void rat_clear_visit_marks();
int32_t rat_is_building();
// Stale mark (set by design changes of traces, pads, components and nets).
int32_t rat_is_stale();
void rat_set_stale();
// Score of a candidate end pair for a net class byte.
int32_t rat_score(uint8_t net_class, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// Counters of the last build.
struct RatCounts {
  int32_t pins_left_out;  // no net or filtered
  int32_t pins_taken;
  int32_t vias;
  int32_t connections;    // accepted connections and pins joined to a plane
  int32_t unrouted;
  int32_t unrouted_rt2;   // unrouted, counted while the router runs in mode 2
};
const RatCounts& rat_counts();
// The same counters for the router's progress line, which counts them down.
RatCounts& rat_counts_edit();

// Walks over every pin and via (temporary handle; fn 1 stops).
using RatPadFn = int (*)(PadHandle* pad);
// Off: the walks go through each column's tree by recursion, without asking
// for the next record ahead (the tests compare both ways). Returns the old
// setting.
bool pad_walk_ahead_enable(bool on);
void pad_walk(RatPadFn fn);
void pad_walk_plain(RatPadFn fn);
// 1 when the walk ran to its end, 0 after a user break.
int32_t pad_walk_break(RatPadFn fn);
// The vias on the board (points without a component).
int32_t pad_via_count();

void timer_status_start(int32_t column);
void timer_status_show();
int32_t timer_status_stop();
