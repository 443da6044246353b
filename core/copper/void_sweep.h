// One sweep of a search window kept for a computation: its visits in order,
// a first pass that resumes where it stopped, and re-checks of the visits of
// records made due, in visit order (the voiding of copper areas).
#pragma once
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

template <class Handle, class Rec>
struct VoidSweep {
  std::vector<Handle> items;  // the sweep's visits in order
  // Visits by record (made by seal): an open table of each record's first
  // and last visit, hashed by the record's address.
  struct Slot {
    const Rec* rec;
    int32_t first, last;
  };
  std::vector<Slot> table;
  size_t mask = 0;
  std::vector<int32_t> next;  // the record's next visit, -1 at the last
  std::set<int32_t> pending;  // visits of voided records not yet re-checked
  size_t cursor = 0;          // where a first pass resumes

  void clear() {
    items.clear();
    table.clear();
    mask = 0;
    next.clear();
    pending.clear();
    cursor = 0;
  }
  void add(const Handle& h, bool placed) {
    items.push_back(h);
    if (placed) next.push_back(-1);
  }
  size_t slot_of(const Rec* rec) const {
    uint64_t h = (uint64_t)reinterpret_cast<uintptr_t>(rec) * 0x9E3779B97F4A7C15ull;
    return (size_t)(h ^ h >> 29) & mask;
  }
  // The sweep is taken: each record's visits are chained in order.
  void seal() {
    size_t size = 16;
    while (size < 2 * next.size()) size *= 2;
    table.assign(size, Slot{nullptr, -1, -1});
    mask = size - 1;
    for (size_t k = 0; k < next.size(); ++k) {
      const Rec* rec = items[k].rec;
      size_t i = slot_of(rec);
      while (table[i].rec && table[i].rec != rec) i = (i + 1) & mask;
      Slot& s = table[i];
      if (!s.rec) {
        s = {rec, (int32_t)k, (int32_t)k};
        continue;
      }
      next[(size_t)s.last] = (int32_t)k;
      s.last = (int32_t)k;
    }
  }
  // The record's first visit; null when the sweep did not visit it (sealed
  // sweeps only).
  const Handle* find(const Rec* rec) const {
    if (table.empty()) return nullptr;
    size_t i = slot_of(rec);
    while (table[i].rec && table[i].rec != rec) i = (i + 1) & mask;
    return table[i].rec ? &items[(size_t)table[i].first] : nullptr;
  }
  // The record was voided: its visits become due.
  void voided(const Rec* rec) {
    if (table.empty()) return;
    size_t i = slot_of(rec);
    while (table[i].rec && table[i].rec != rec) i = (i + 1) & mask;
    if (!table[i].rec) return;
    for (int32_t k = table[i].first; k >= 0; k = next[(size_t)k]) pending.insert(k);
  }
  // First pass: visits from the cursor until fn stops the sweep.
  template <class Fn>
  void resume(Fn fn) {
    for (; cursor < items.size(); ++cursor) {
      Handle h = items[cursor];
      if (fn(&h) == 1) return;
    }
  }
  // Re-check: every due visit in order; those falling due behind the last
  // one made wait.
  template <class Fn>
  void recheck(Fn fn) {
    for (int32_t last = -1;;) {
      auto it = pending.upper_bound(last);
      if (it == pending.end()) return;
      last = *it;
      pending.erase(it);
      Handle h = items[last];
      fn(&h);
    }
  }
};

