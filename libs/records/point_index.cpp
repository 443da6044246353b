// Sorted point index: short leaves of keys and data under one array of the
// leaves' first keys.
#include "libs/records/point_index.h"

#include <algorithm>
#include <cstring>

constexpr int32_t kLeafCap = 64;  // points per leaf: a few cache lines of keys

struct PointIndexLeaf {
  int32_t n = 0;            // points held
  int64_t key[kLeafCap];    // ascending
  void* data[kLeafCap];     // data of each key
};

PointIndex::PointIndex() = default;
PointIndex::~PointIndex() = default;
PointIndex::PointIndex(PointIndex&&) noexcept = default;
PointIndex& PointIndex::operator=(PointIndex&&) noexcept = default;

namespace {

bool g_walks_on = true;  // the searches walk indexes, not trees

// Rows in the high half, cells biased into the low half: key order is row
// order, then cell order.
int64_t pkey(int64_t row, int64_t cell) { return row * 4294967296LL + (cell + 2147483648LL); }
int32_t row_of(int64_t key) { return static_cast<int32_t>(key >> 32); }
int32_t cell_of(int64_t key) { return static_cast<int32_t>((key & 0xFFFFFFFFLL) - 2147483648LL); }

struct Pos {
  int32_t leaf;  // -1: none
  int32_t i;
};

constexpr Pos kNone{-1, 0};

// The first of n ascending keys above key (n when none), without branches
// that the data decides.
int32_t count_not_above(const int64_t* k, int32_t n, int64_t key) {
  const int64_t* base = k;
  while (n > 1) {
    const int32_t half = n / 2;
    base = base[half - 1] <= key ? base + half : base;
    n -= half;
  }
  return static_cast<int32_t>(base - k) + (n == 1 && *base <= key ? 1 : 0);
}

// The first of n ascending keys not below key (n when none).
int32_t count_below(const int64_t* k, int32_t n, int64_t key) {
  const int64_t* base = k;
  while (n > 1) {
    const int32_t half = n / 2;
    base = base[half - 1] < key ? base + half : base;
    n -= half;
  }
  return static_cast<int32_t>(base - k) + (n == 1 && *base < key ? 1 : 0);
}

// The last leaf whose first key is not above key (0 when all are). Keys
// spread over the board much as the points do, so the search starts where
// the key would stand if they spread evenly and widens from there: a
// cache line or two of first keys, not a binary search's dozen.
int32_t leaf_for(const PointIndex& ix, int64_t key) {
  const int64_t* f = ix.first.data();
  const auto n = static_cast<int32_t>(ix.first.size());
  if (n < 32) {
    const int32_t c = count_not_above(f, n, key);
    return c == 0 ? 0 : c - 1;
  }
  // Walks that follow one another mostly begin in the same leaf.
  const int32_t h = ix.hint < n - 1 ? ix.hint : n - 2;
  if (f[h] <= key && key < f[h + 1]) return h;
  if (key < f[1]) return 0;
  if (key >= f[n - 1]) return n - 1;
  // Here f[1] <= key < f[n - 1].
  const double t = (static_cast<double>(key) - static_cast<double>(f[0])) /
                   (static_cast<double>(f[n - 1]) - static_cast<double>(f[0]));
  int32_t g = static_cast<int32_t>(t * (n - 1));
  g = g < 1 ? 1 : g > n - 2 ? n - 2 : g;
  int32_t lo, hi;  // f[lo] <= key < f[hi]
  if (f[g] <= key) {
    lo = g;
    hi = g + 1;
    for (int32_t step = 1; f[hi] <= key;) {
      lo = hi;
      step <<= 1;
      hi = g + step > n - 1 ? n - 1 : g + step;
    }
  } else {
    hi = g;
    lo = g - 1;
    for (int32_t step = 1; f[lo] > key;) {
      hi = lo;
      step <<= 1;
      lo = g - step < 1 ? 1 : g - step;
    }
  }
  const int32_t l = lo + count_not_above(f + lo + 1, hi - lo - 1, key);
  ix.hint = l;
  return l;
}

int64_t key_at(const PointIndex& ix, Pos p) { return ix.leaves[static_cast<size_t>(p.leaf)]->key[p.i]; }

Pos next(const PointIndex& ix, Pos p) {
  if (p.i + 1 < ix.leaves[static_cast<size_t>(p.leaf)]->n) return Pos{p.leaf, p.i + 1};
  if (static_cast<size_t>(p.leaf) + 1 < ix.leaves.size()) return Pos{p.leaf + 1, 0};
  return kNone;
}

// The first point with a key not below key.
Pos lower(const PointIndex& ix, int64_t key) {
  if (ix.leaves.empty()) return kNone;
  const int32_t l = leaf_for(ix, key);
  const PointIndexLeaf& leaf = *ix.leaves[static_cast<size_t>(l)];
  const int32_t i = count_below(leaf.key, leaf.n, key);
  if (i < leaf.n) return Pos{l, i};
  return static_cast<size_t>(l) + 1 < ix.leaves.size() ? Pos{l + 1, 0} : kNone;
}

// The last point with a key not above key.
Pos floor(const PointIndex& ix, int64_t key) {
  if (ix.leaves.empty()) return kNone;
  const int32_t l = leaf_for(ix, key);
  if (ix.first[static_cast<size_t>(l)] > key) return kNone;
  const PointIndexLeaf& leaf = *ix.leaves[static_cast<size_t>(l)];
  return Pos{l, count_not_above(leaf.key, leaf.n, key) - 1};
}

// Steps back from h (whose key is above t, the first key not) in doubling
// strides; returns a with k[a] <= t < k[b] (b set too).
int32_t gallop_back(const int64_t* k, int32_t h, int64_t t, int32_t* b) {
  *b = h;
  int32_t a = h - 1, step = 1;
  while (a > 0 && k[a] > t) {
    *b = a;
    step <<= 1;
    a = *b - step < 0 ? 0 : *b - step;
  }
  return a;
}

// The last leaf before leaf h (whose first key is above key) with a first
// key not above key, found in doubling strides back from h; -1 when none.
int32_t leaf_back(const PointIndex& ix, int32_t h, int64_t key) {
  const int64_t* f = ix.first.data();
  if (f[0] > key) return -1;
  // Walks that follow one another along a long row step back to the same
  // leaf, where that row begins.
  const int32_t g = ix.back_hint;
  if (g < h && f[g] <= key && key < f[g + 1]) return g;
  int32_t b;
  const int32_t a = gallop_back(f, h, key, &b);
  const int32_t l = a + count_not_above(f + a + 1, b - a - 1, key);
  ix.back_hint = l;
  return l;
}

// floor(key) for a key below the first key of leaf h.
Pos floor_back(const PointIndex& ix, int32_t h, int64_t key) {
  const int32_t l = leaf_back(ix, h, key);
  if (l < 0) return kNone;
  const PointIndexLeaf& leaf = *ix.leaves[static_cast<size_t>(l)];
  return Pos{l, count_not_above(leaf.key, leaf.n, key) - 1};
}

// floor(key) for a key below the key at hint: a few steps back first (rows
// are short on most boards), then in doubling strides within the hint's
// leaf when it reaches that far back, else from the top.
Pos floor_near(const PointIndex& ix, Pos hint, int64_t key) {
  const PointIndexLeaf& leaf = *ix.leaves[static_cast<size_t>(hint.leaf)];
  const int32_t stop = hint.i > 4 ? hint.i - 4 : 0;
  for (int32_t i = hint.i - 1; i >= stop; --i)
    if (leaf.key[i] <= key) return Pos{hint.leaf, i};
  if (leaf.key[0] > key) return floor_back(ix, hint.leaf, key);
  int32_t b;
  const int32_t a = gallop_back(leaf.key, stop, key, &b);
  return Pos{hint.leaf, static_cast<int32_t>(std::upper_bound(leaf.key + a, leaf.key + b, key) - leaf.key) - 1};
}

// lower(key) for a key not above the key at hint.
Pos lower_near(const PointIndex& ix, Pos hint, int64_t key) {
  const PointIndexLeaf& leaf = *ix.leaves[static_cast<size_t>(hint.leaf)];
  const int32_t stop = hint.i > 4 ? hint.i - 4 : 0;
  for (int32_t i = hint.i; i > stop; --i)
    if (leaf.key[i - 1] < key) return Pos{hint.leaf, i};
  if (key == INT64_MIN) return lower(ix, key);
  if (leaf.key[0] >= key) {  // the first point after floor(key - 1)
    const Pos f = floor_back(ix, hint.leaf, key - 1);
    return f.leaf < 0 ? Pos{0, 0} : next(ix, f);
  }
  int32_t b;
  const int32_t a = gallop_back(leaf.key, stop, key - 1, &b);
  return Pos{hint.leaf, static_cast<int32_t>(std::lower_bound(leaf.key + a, leaf.key + b + 1, key) - leaf.key)};
}

// Whether the point before or after position (l, i) lies in row; i may be
// one past the leaf's end, and before is i - 1.
bool row_at(const PointIndex& ix, size_t l, int32_t i, int32_t row) {
  if (i < 0) {
    if (l == 0) return false;
    const PointIndexLeaf& prev = *ix.leaves[l - 1];
    return row_of(prev.key[prev.n - 1]) == row;
  }
  const PointIndexLeaf& leaf = *ix.leaves[l];
  if (i >= leaf.n) return l + 1 < ix.leaves.size() && row_of(ix.first[l + 1]) == row;
  return row_of(leaf.key[i]) == row;
}

void drop_leaf(PointIndex& ix, size_t l) {
  ix.leaves.erase(ix.leaves.begin() + static_cast<std::ptrdiff_t>(l));
  ix.first.erase(ix.first.begin() + static_cast<std::ptrdiff_t>(l));
}

// Moves leaf l + 1 into leaf l when both are small, so that many erases
// leave no trail of nearly empty leaves.
void merge_next(PointIndex& ix, size_t l) {
  if (l + 1 >= ix.leaves.size()) return;
  PointIndexLeaf& a = *ix.leaves[l];
  const PointIndexLeaf& b = *ix.leaves[l + 1];
  if (a.n + b.n > kLeafCap / 2) return;
  std::memcpy(a.key + a.n, b.key, sizeof(int64_t) * static_cast<size_t>(b.n));
  std::memcpy(a.data + a.n, b.data, sizeof(void*) * static_cast<size_t>(b.n));
  a.n += b.n;
  drop_leaf(ix, l + 1);
}

}  // namespace

void pidx_insert(PointIndex* ix, int32_t row, int32_t cell, void* data) {
  const int64_t key = pkey(row, cell);
  ++ix->changes;
  if (ix->leaves.empty()) {
    ix->leaves.push_back(std::make_unique<PointIndexLeaf>());
    ix->first.push_back(key);
  }
  PointIndexLeaf* last = ix->leaves.back().get();
  if (last->n > 0 && last->n < kLeafCap && key > last->key[last->n - 1]) {  // after every point: appended
    if (row_of(last->key[last->n - 1]) != row) ++ix->rows;
    last->key[last->n] = key;
    last->data[last->n] = data;
    ++last->n;
    ++ix->count;
    return;
  }
  size_t l = key >= ix->first.back() ? ix->leaves.size() - 1 : static_cast<size_t>(leaf_for(*ix, key));
  PointIndexLeaf* leaf = ix->leaves[l].get();
  int32_t i = static_cast<int32_t>(std::lower_bound(leaf->key, leaf->key + leaf->n, key) - leaf->key);
  if (i < leaf->n && leaf->key[i] == key) {
    leaf->data[i] = data;
    return;
  }
  if (!row_at(*ix, l, i - 1, row) && !row_at(*ix, l, i, row)) ++ix->rows;
  // Past the end of a full leaf: a new leaf, so that points coming in key
  // order (a design being read) fill their leaves.
  if (leaf->n == kLeafCap && i == kLeafCap) {
    auto upper = std::make_unique<PointIndexLeaf>();
    upper->n = 1;
    upper->key[0] = key;
    upper->data[0] = data;
    ix->first.insert(ix->first.begin() + static_cast<std::ptrdiff_t>(l + 1), key);
    ix->leaves.insert(ix->leaves.begin() + static_cast<std::ptrdiff_t>(l + 1), std::move(upper));
    ++ix->count;
    return;
  }
  if (leaf->n == kLeafCap) {  // split in halves
    auto upper = std::make_unique<PointIndexLeaf>();
    constexpr int32_t half = kLeafCap / 2;
    upper->n = kLeafCap - half;
    std::memcpy(upper->key, leaf->key + half, sizeof(int64_t) * static_cast<size_t>(upper->n));
    std::memcpy(upper->data, leaf->data + half, sizeof(void*) * static_cast<size_t>(upper->n));
    leaf->n = half;
    ix->first.insert(ix->first.begin() + static_cast<std::ptrdiff_t>(l + 1), upper->key[0]);
    ix->leaves.insert(ix->leaves.begin() + static_cast<std::ptrdiff_t>(l + 1), std::move(upper));
    if (i > half) {
      ++l;
      i -= half;
      leaf = ix->leaves[l].get();
    }
  }
  std::memmove(leaf->key + i + 1, leaf->key + i, sizeof(int64_t) * static_cast<size_t>(leaf->n - i));
  std::memmove(leaf->data + i + 1, leaf->data + i, sizeof(void*) * static_cast<size_t>(leaf->n - i));
  leaf->key[i] = key;
  leaf->data[i] = data;
  ++leaf->n;
  ix->first[l] = leaf->key[0];
  ++ix->count;
}

void pidx_erase(PointIndex* ix, int32_t row, int32_t cell) {
  const int64_t key = pkey(row, cell);
  if (ix->leaves.empty()) return;
  const size_t l = static_cast<size_t>(leaf_for(*ix, key));
  PointIndexLeaf& leaf = *ix->leaves[l];
  const int32_t i = static_cast<int32_t>(std::lower_bound(leaf.key, leaf.key + leaf.n, key) - leaf.key);
  if (i == leaf.n || leaf.key[i] != key) return;
  if (!row_at(*ix, l, i - 1, row) && !row_at(*ix, l, i + 1, row)) --ix->rows;
  ++ix->changes;
  --ix->count;
  std::memmove(leaf.key + i, leaf.key + i + 1, sizeof(int64_t) * static_cast<size_t>(leaf.n - i - 1));
  std::memmove(leaf.data + i, leaf.data + i + 1, sizeof(void*) * static_cast<size_t>(leaf.n - i - 1));
  if (--leaf.n == 0) {
    drop_leaf(*ix, l);
    return;
  }
  ix->first[l] = leaf.key[0];
  if (leaf.n < kLeafCap / 4) {
    merge_next(*ix, l);
    if (l > 0) merge_next(*ix, l - 1);
  }
}

void pidx_clear(PointIndex* ix) {
  ix->leaves.clear();
  ix->first.clear();
  ix->count = 0;
  ix->rows = 0;
  ++ix->changes;
}

void* pidx_find(const PointIndex* ix, int32_t row, int32_t cell) {
  const int64_t key = pkey(row, cell);
  const Pos p = lower(*ix, key);
  return p.leaf >= 0 && key_at(*ix, p) == key ? ix->leaves[static_cast<size_t>(p.leaf)]->data[p.i] : nullptr;
}

void pidx_rows(const PointIndex* ix, int32_t lo, int32_t hi, std::vector<void*>* out) {
  if (lo > hi) return;
  for (Pos p = lower(*ix, pkey(lo, INT32_MIN)); p.leaf >= 0;) {
    const PointIndexLeaf& leaf = *ix->leaves[static_cast<size_t>(p.leaf)];
    for (int32_t i = p.i; i < leaf.n; ++i) {
      if (row_of(leaf.key[i]) > hi) return;
      out->push_back(leaf.data[i]);
    }
    p = static_cast<size_t>(p.leaf) + 1 < ix->leaves.size() ? Pos{p.leaf + 1, 0} : kNone;
  }
}

int pidx_walk_window(const PointIndex* ix, int32_t lo, int32_t hi, int32_t start, int32_t end, PidxVisitor visit) {
  if (ix->count == 0 || lo > hi || start > end) return 1;
  const int64_t kmin = pkey(lo, start);
  Pos p = floor(*ix, pkey(hi, end));
  while (p.leaf >= 0) {
    // Back over the points outside the cells one by one while the rows are
    // short; after a run of them, a search to the last point of the
    // window's cells in the row (past them) or in the rows below (before).
    const PointIndexLeaf* leaf = ix->leaves[static_cast<size_t>(p.leaf)].get();
    const uint32_t width = static_cast<uint32_t>(end) - static_cast<uint32_t>(start);
    int32_t i = p.i, run = 0;
    int64_t k = leaf->key[i];
    bool found = false;
    for (;;) {
      if (k < kmin) return 1;
      const int32_t c = cell_of(k);
      if (static_cast<uint32_t>(c) - static_cast<uint32_t>(start) <= width) {
        found = true;
        break;
      }
      if (++run > 8) {
        const int32_t r = row_of(k);
        p = floor_near(*ix, Pos{p.leaf, i}, c > end ? pkey(r, end) : pkey(int64_t{r} - 1, end));
        break;
      }
      if (i == 0) {
        p = p.leaf > 0 ? Pos{p.leaf - 1, ix->leaves[static_cast<size_t>(p.leaf) - 1]->n - 1} : kNone;
        break;
      }
      k = leaf->key[--i];
    }
    if (!found) continue;
    p.i = i;
    const int32_t row = row_of(k);
    // The row's points in the cells, ascending from the first of them.
    const uint64_t row_changes = ix->changes;
    const Pos first = lower_near(*ix, p, pkey(row, start));
    uint64_t seen = row_changes;
    for (Pos v = first; v.leaf >= 0;) {
      const PointIndexLeaf& lv = *ix->leaves[static_cast<size_t>(v.leaf)];
      const int64_t kv = lv.key[v.i];
      const int32_t c = cell_of(kv);
      if (row_of(kv) != row || c > end) break;
      const int r = visit(row, c, lv.data[v.i]);
      if (r == 1) return 0;
      if (r == 2) break;
      if (ix->changes == seen) {
        v = next(*ix, v);
      } else {  // the index changed: the next cell by its key
        seen = ix->changes;
        if (c >= end) break;
        v = lower(*ix, pkey(row, int64_t{c} + 1));
      }
    }
    if (row == lo) break;
    if (ix->changes != row_changes)
      p = floor(*ix, pkey(int64_t{row} - 1, end));
    else if (first.i > 0)
      p = Pos{first.leaf, first.i - 1};
    else
      p = first.leaf > 0 ? Pos{first.leaf - 1, ix->leaves[static_cast<size_t>(first.leaf) - 1]->n - 1} : kNone;
  }
  return 1;
}

bool pidx_walks_enable(bool on) {
  const bool old = g_walks_on;
  g_walks_on = on;
  return old;
}

bool pidx_walk_pays(const PointIndex* ix) { return g_walks_on && ix->count <= 8 * ix->rows; }
