// Sorted point index: short leaves of keys and data under one array of the
// leaves' first keys.
#include "libs/records/point_index.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>

constexpr int32_t kLeafCap = kPidxLeafCap;
constexpr int32_t kGroup = kPidxGroup;
constexpr int32_t kFences = kPidxFences;

static_assert(offsetof(PointIndexLeaf, key) == 64, "the keys begin a cache line");

// One bucket of the grid: its first points in place, so that a search
// reads one pair of cache lines per bucket, the rest on the heap.
struct alignas(64) GridBucket {
  static constexpr int32_t kInline = 7;
  int32_t n = 0;               // points held
  int32_t spare = 0;           // room in more
  PidxPoint* more = nullptr;   // points from kInline on
  PidxPoint in[kInline];

  GridBucket() = default;
  GridBucket(const GridBucket&) = delete;
  GridBucket& operator=(const GridBucket&) = delete;
  ~GridBucket() { delete[] more; }
  PidxPoint& at(int32_t i) { return i < kInline ? in[i] : more[i - kInline]; }
  const PidxPoint& at(int32_t i) const { return i < kInline ? in[i] : more[i - kInline]; }
  void push(const PidxPoint& p) {
    if (n >= kInline && n - kInline == spare) {
      const int32_t cap = spare ? 2 * spare : 8;
      auto* grown = new PidxPoint[static_cast<size_t>(cap)];
      if (more) std::memcpy(grown, more, sizeof(PidxPoint) * static_cast<size_t>(spare));
      delete[] more;
      more = grown;
      spare = cap;
    }
    at(n++) = p;
  }
};

// Square buckets of a side over rows and cells. The bucket array covers
// the range most points lay in when it was made; points outside it go to
// the edge buckets, so every point has its bucket and a search that clamps
// its window the same way finds it. A bucket's points are in no order.
struct PointGrid {
  int64_t side = 1;               // of a bucket, in keys
  int64_t row0 = 0, cell0 = 0;    // lowest row and cell of bucket (0, 0)
  int64_t rows = 0, cells = 0;    // buckets along each coordinate
  int64_t made_for = 0;           // points when it was made
  std::unique_ptr<GridBucket[]> buckets;  // row-major

  int64_t row_at(int64_t r) const { return r <= row0 ? 0 : std::min((r - row0) / side, rows - 1); }
  int64_t cell_at(int64_t c) const { return c <= cell0 ? 0 : std::min((c - cell0) / side, cells - 1); }
  GridBucket& bucket(int32_t row, int32_t cell) { return buckets[static_cast<size_t>(row_at(row) * cells + cell_at(cell))]; }
};

// The first point of every row, rows ascending, as the leaves held them
// when the index had made `changes` changes.
struct PointRows {
  uint64_t changes = 0;
  std::vector<int32_t> row;   // row keys
  struct Start {
    int32_t leaf;  // leaf of the row's first point
    int32_t at;    // its place in that leaf
  };
  std::vector<Start> start;  // of each row: side by side, so that a row's start and the next row's share a line
  int32_t row_hint = 0;       // row the last walk began with
  int32_t first_hint = 0;     // row the last gathering began with
  int32_t leaf_hint = 0;      // leaf the last row's first cell lay in
  int32_t place_hint = 0;     // and its place there
};

namespace {

// Leaves come from blocks of many, each leaf on its own cache lines, and go
// back to a list of free ones: one aligned allocation for every leaf costs
// more than the leaf's inserts. The blocks are kept for the process's life
// (indexes in other static objects may give leaves back at exit).
struct LeafPool {
  static constexpr size_t kBlock = 64;  // leaves per block
  std::vector<PointIndexLeaf*> free;
  std::vector<PointIndexLeaf*> blocks;
  size_t used = kBlock;  // of the last block
};

LeafPool& leaf_pool() {
  static LeafPool* pool = new LeafPool();
  return *pool;
}

PointIndexLeaf* new_leaf() {
  LeafPool& pool = leaf_pool();
  PointIndexLeaf* leaf;
  if (!pool.free.empty()) {
    leaf = pool.free.back();
    pool.free.pop_back();
  } else {
    if (pool.used == LeafPool::kBlock) {
      pool.blocks.push_back(new PointIndexLeaf[LeafPool::kBlock]);
      pool.used = 0;
    }
    leaf = pool.blocks.back() + pool.used++;
  }
  leaf->n = 0;
  for (int64_t& f : leaf->fence) f = INT64_MAX;
  return leaf;
}

void free_leaf(PointIndexLeaf* leaf) { leaf_pool().free.push_back(leaf); }

}  // namespace

PointIndexLeaves::~PointIndexLeaves() { free_all(); }
PointIndexLeaves::PointIndexLeaves(PointIndexLeaves&& o) noexcept : std::vector<PointIndexLeaf*>(std::move(o)) {
  o.clear();
}
PointIndexLeaves& PointIndexLeaves::operator=(PointIndexLeaves&& o) noexcept {
  if (this != &o) {
    free_all();
    std::vector<PointIndexLeaf*>::swap(o);
  }
  return *this;
}
void PointIndexLeaves::free_all() {
  for (PointIndexLeaf* leaf : *this) free_leaf(leaf);
  clear();
}

PointIndex::PointIndex() = default;
PointIndex::~PointIndex() = default;
PointIndex::PointIndex(PointIndex&&) noexcept = default;
PointIndex& PointIndex::operator=(PointIndex&&) noexcept = default;

namespace {

bool g_walks_on = true;  // the searches walk indexes, not trees

// Rows in the high half, cells biased into the low half: key order is row
// order, then cell order.
int64_t pkey(int64_t row, int64_t cell) { return pidx_key(row, cell); }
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

// Sets the leaf's fences from its keys, after a change of the keys from
// place `from` on: the fences at `from` and after, in straight code.
void refence(PointIndexLeaf& leaf, int32_t from = 0) {
  static_assert(kFences == 7, "one case for each fence");
  const int32_t n = leaf.n;
  auto set = [&](int32_t j) { leaf.fence[j] = kGroup * (j + 1) < n ? leaf.key[kGroup * (j + 1)] : INT64_MAX; };
  switch (from > 0 ? (from - 1) / kGroup : 0) {
    case 0: set(0); [[fallthrough]];
    case 1: set(1); [[fallthrough]];
    case 2: set(2); [[fallthrough]];
    case 3: set(3); [[fallthrough]];
    case 4: set(4); [[fallthrough]];
    case 5: set(5); [[fallthrough]];
    default: set(6);
  }
}

// count_below and count_not_above over a leaf's keys: the fences pick the
// group, a search in the group ends it.
int32_t leaf_below(const PointIndexLeaf& leaf, int64_t key) {
  int32_t g = 0;
  for (int32_t j = 0; j < kFences; ++j) g += leaf.fence[j] < key ? 1 : 0;
  const int32_t from = kGroup * g, rest = leaf.n - from;
  return from + count_below(leaf.key + from, rest < kGroup ? rest : kGroup, key);
}

int32_t leaf_not_above(const PointIndexLeaf& leaf, int64_t key) {
  int32_t g = 0;
  for (int32_t j = 0; j < kFences; ++j) g += leaf.fence[j] <= key ? 1 : 0;
  const int32_t last = (leaf.n - 1) / kGroup;  // a key may be INT64_MAX, as the fences past the points are
  g = g < last ? g : last;
  const int32_t from = kGroup * g, rest = leaf.n - from;
  return from + count_not_above(leaf.key + from, rest < kGroup ? rest : kGroup, key);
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
  const int32_t i = leaf_below(leaf, key);
  if (i < leaf.n) return Pos{l, i};
  return static_cast<size_t>(l) + 1 < ix.leaves.size() ? Pos{l + 1, 0} : kNone;
}

// The last point with a key not above key.
Pos floor(const PointIndex& ix, int64_t key) {
  if (ix.leaves.empty()) return kNone;
  const int32_t l = leaf_for(ix, key);
  if (ix.first[static_cast<size_t>(l)] > key) return kNone;
  const PointIndexLeaf& leaf = *ix.leaves[static_cast<size_t>(l)];
  return Pos{l, leaf_not_above(leaf, key) - 1};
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
  return Pos{l, leaf_not_above(leaf, key) - 1};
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
  free_leaf(ix.leaves[l]);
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
  refence(a);
  drop_leaf(ix, l + 1);
}

}  // namespace

namespace {

// The grid's second coordinate of a point.
int32_t grid_cell_of(const PointIndex& ix, int32_t cell, const void* data) {
  return ix.grid_cell ? ix.grid_cell(data) : cell;
}

void grid_add(const PointIndex& ix, int32_t row, int32_t cell, void* data) {
  PointGrid* g = ix.grid.get();
  if (!g) return;
  if (ix.count > 2 * g->made_for + 1024) {  // grown past its buckets: made again when needed
    ix.grid.reset();
    return;
  }
  const int32_t c = grid_cell_of(ix, cell, data);
  g->bucket(row, c).push(PidxPoint{row, c, data});
}

void grid_remove(const PointIndex& ix, int32_t row, int32_t cell, const void* data) {
  if (!ix.grid) return;
  const int32_t c = grid_cell_of(ix, cell, data);
  GridBucket& b = ix.grid->bucket(row, c);
  // By key; with a grid cell of its own, by the data, which is then unique.
  for (int32_t i = 0; i < b.n; ++i)
    if (b.at(i).row == row && b.at(i).cell == c && (!ix.grid_cell || b.at(i).data == data)) {
      b.at(i) = b.at(b.n - 1);
      --b.n;
      return;
    }
}

// Inserts into the leaves; false when the key was held (its data replaced,
// the former data in *old).
bool leaves_insert(PointIndex* ix, int32_t row, int32_t cell, void* data, void** old);

}  // namespace

namespace {

__attribute__((noinline)) void insert_searching(PointIndex* ix, int32_t row, int32_t cell, void* data) {
  void* old = nullptr;
  if (!leaves_insert(ix, row, cell, data, &old)) grid_remove(*ix, row, cell, old);
  grid_add(*ix, row, cell, data);
}


}  // namespace

void pidx_insert(PointIndex* ix, int32_t row, int32_t cell, void* data) {
  if (!pidx_append(ix, row, cell, data)) insert_searching(ix, row, cell, data);
}

namespace {

// Where the last insert into the middle went: inserts that step on
// through the rows (the pins of a component row, column after column)
// find their leaf a few leaves further on. Only a hint: a leaf is taken
// when its first keys bracket the key, as leaf_for takes it.
struct InsertHint {
  const PointIndex* ix = nullptr;
  int32_t leaf = 0;
} g_insert_hint;

int32_t leaf_for_insert(const PointIndex& ix, int64_t key) {
  const int64_t* f = ix.first.data();
  const auto n = static_cast<int32_t>(ix.first.size());
  if (g_insert_hint.ix == &ix)
    for (int32_t l = g_insert_hint.leaf, end = l + 8 < n - 1 ? l + 8 : n - 1; l < end && f[l] <= key; ++l)
      if (key < f[l + 1]) return l;
  return leaf_for(ix, key);
}

bool leaves_insert(PointIndex* ix, int32_t row, int32_t cell, void* data, void** old) {
  const int64_t key = pkey(row, cell);
  ++ix->changes;
  if (ix->leaves.empty()) {
    ix->leaves.push_back(new_leaf());
    ix->first.push_back(key);
  }
  PointIndexLeaf* last = ix->leaves.back();
  if (last->n > 0 && last->n < kLeafCap && key > last->key[last->n - 1]) {  // after every point: appended
    if (row_of(last->key[last->n - 1]) != row) ++ix->rows;
    if (last->n % kGroup == 0) last->fence[last->n / kGroup - 1] = key;
    last->key[last->n] = key;
    last->data[last->n] = data;
    ++last->n;
    ++ix->count;
    return true;
  }
  size_t l = key >= ix->first.back() ? ix->leaves.size() - 1 : static_cast<size_t>(leaf_for_insert(*ix, key));
  PointIndexLeaf* leaf = ix->leaves[l];
  // The pins come in component order, so their leaf is mostly not in cache:
  // its key lines are loaded together with its count and fences rather
  // than after them, and the data lines the move below shifts once the
  // place is known.
  for (int32_t j = 0; j < kLeafCap; j += kGroup) __builtin_prefetch(leaf->key + j);
  int32_t i = leaf_below(*leaf, key);
  for (int32_t j = i & ~(kGroup - 1); j < leaf->n; j += kGroup) __builtin_prefetch(leaf->data + j, 1);
  if (i < leaf->n && leaf->key[i] == key) {
    *old = leaf->data[i];
    leaf->data[i] = data;
    return false;
  }
  if (!row_at(*ix, l, i - 1, row) && !row_at(*ix, l, i, row)) ++ix->rows;
  // Past the end of a full leaf: a new leaf, so that points coming in key
  // order (a design being read) fill their leaves.
  if (leaf->n == kLeafCap && i == kLeafCap) {
    PointIndexLeaf* upper = new_leaf();
    upper->n = 1;
    upper->key[0] = key;
    upper->data[0] = data;
    ix->first.insert(ix->first.begin() + static_cast<std::ptrdiff_t>(l + 1), key);
    ix->leaves.insert(ix->leaves.begin() + static_cast<std::ptrdiff_t>(l + 1), upper);
    ++ix->count;
    return true;
  }
  if (leaf->n == kLeafCap) {  // split in halves
    PointIndexLeaf* upper = new_leaf();
    constexpr int32_t half = kLeafCap / 2;
    upper->n = kLeafCap - half;
    std::memcpy(upper->key, leaf->key + half, sizeof(int64_t) * static_cast<size_t>(upper->n));
    std::memcpy(upper->data, leaf->data + half, sizeof(void*) * static_cast<size_t>(upper->n));
    leaf->n = half;
    refence(*upper);
    if (i > half) refence(*leaf);  // else set below, with the key put in
    ix->first.insert(ix->first.begin() + static_cast<std::ptrdiff_t>(l + 1), upper->key[0]);
    ix->leaves.insert(ix->leaves.begin() + static_cast<std::ptrdiff_t>(l + 1), upper);
    if (i > half) {
      ++l;
      i -= half;
      leaf = ix->leaves[l];
    }
  }
  g_insert_hint = InsertHint{ix, static_cast<int32_t>(l)};
  std::memmove(leaf->key + i + 1, leaf->key + i, sizeof(int64_t) * static_cast<size_t>(leaf->n - i));
  std::memmove(leaf->data + i + 1, leaf->data + i, sizeof(void*) * static_cast<size_t>(leaf->n - i));
  leaf->key[i] = key;
  leaf->data[i] = data;
  ++leaf->n;
  refence(*leaf, i);
  ix->first[l] = leaf->key[0];
  ++ix->count;
  return true;
}

}  // namespace

void pidx_erase(PointIndex* ix, int32_t row, int32_t cell) {
  const int64_t key = pkey(row, cell);
  if (ix->leaves.empty()) return;
  const size_t l = static_cast<size_t>(leaf_for(*ix, key));
  PointIndexLeaf& leaf = *ix->leaves[l];
  const int32_t i = leaf_below(leaf, key);
  if (i == leaf.n || leaf.key[i] != key) return;
  if (!row_at(*ix, l, i - 1, row) && !row_at(*ix, l, i + 1, row)) --ix->rows;
  ++ix->changes;
  --ix->count;
  grid_remove(*ix, row, cell, leaf.data[i]);
  std::memmove(leaf.key + i, leaf.key + i + 1, sizeof(int64_t) * static_cast<size_t>(leaf.n - i - 1));
  std::memmove(leaf.data + i, leaf.data + i + 1, sizeof(void*) * static_cast<size_t>(leaf.n - i - 1));
  if (--leaf.n == 0) {
    drop_leaf(*ix, l);
    return;
  }
  refence(leaf, i);
  ix->first[l] = leaf.key[0];
  if (leaf.n < kLeafCap / 4) {
    merge_next(*ix, l);
    if (l > 0) merge_next(*ix, l - 1);
  }
}

void pidx_clear(PointIndex* ix) {
  ix->grid.reset();
  ix->row_table.reset();
  ix->leaves.free_all();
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
    const PointIndexLeaf* leaf = ix->leaves[static_cast<size_t>(p.leaf)];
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

namespace {

// The table of row starts: one look at each leaf, and the points of the
// leaves where a row begins.
void rows_make(const PointIndex& ix) {
  auto t = std::make_unique<PointRows>();
  t->changes = ix.changes;
  t->row.reserve(static_cast<size_t>(ix.rows));
  t->start.reserve(static_cast<size_t>(ix.rows));
  bool any = false;
  int32_t prev = 0;
  for (size_t l = 0; l < ix.leaves.size(); ++l) {
    const PointIndexLeaf& leaf = *ix.leaves[l];
    if (any && row_of(leaf.key[0]) == prev && row_of(leaf.key[leaf.n - 1]) == prev) continue;
    for (int32_t i = 0; i < leaf.n; ++i) {
      const int32_t r = row_of(leaf.key[i]);
      if (any && r == prev) continue;
      t->row.push_back(r);
      t->start.push_back(PointRows::Start{static_cast<int32_t>(l), i});
      prev = r;
      any = true;
    }
  }
  ix.row_table = std::move(t);
}

// The table when it is current, for long rows only; made when the points
// have stayed unchanged over walks enough to pay for it (a look at each
// leaf, about what a few dozen tree walks cost per thousand points).
[[gnu::noinline]] PointRows* rows_anew(const PointIndex& ix) {
  if (ix.count <= 8 * ix.rows) return nullptr;  // short rows: the index walk and the grid serve
  if (ix.quiet_since != ix.changes) {
    ix.row_table.reset();
    ix.quiet_since = ix.changes;
    ix.quiet_walks = 0;
  }
  if (++ix.quiet_walks < static_cast<int64_t>(ix.leaves.size() / 16) + 16) return nullptr;
  rows_make(ix);
  return ix.row_table.get();
}

// A table made is kept current by any change count but its own.
PointRows* rows_current(const PointIndex& ix) {
  PointRows* t = ix.row_table.get();
  return t && t->changes == ix.changes ? t : rows_anew(ix);
}

}  // namespace

namespace {

// The first point of row j of the table not below key (a key of that row):
// found in the row's own leaves. kNone past the last point.
Pos row_first(const PointIndex& ix, PointRows& t, int32_t j, int64_t key) {
  const PointRows::Start* st = t.start.data() + j;
  int32_t l = st->leaf, i = st->at;
  if (ix.leaves[static_cast<size_t>(l)]->key[i] >= key) return Pos{l, i};
  const int64_t* first = ix.first.data();
  const auto n = static_cast<int32_t>(t.row.size());
  const auto leaves = static_cast<int32_t>(ix.leaves.size());
  const int32_t la = l, lb = j + 1 < n ? st[1].leaf : leaves - 1;
  const int32_t h = t.leaf_hint;  // searches that follow one another mostly stay in one leaf
  if (h >= la && h <= lb && first[h] <= key && (h == lb || first[h + 1] > key))
    l = h;
  else
    l = la + count_not_above(first + la + 1, lb - la, key);
  const PointIndexLeaf& leaf = *ix.leaves[static_cast<size_t>(l)];
  i = -1;
  if (l == h) {  // a few steps from where the last search in the leaf ended, else a binary search
    int32_t p = t.place_hint < leaf.n ? t.place_hint : leaf.n - 1;
    if (leaf.key[p] < key) {
      for (int32_t stop = p + 8 < leaf.n ? p + 8 : leaf.n; ++p < stop;)
        if (leaf.key[p] >= key) {
          i = p;
          break;
        }
      if (i < 0 && p == leaf.n) i = leaf.n;
    } else {
      for (int32_t stop = p > 8 ? p - 8 : 0; p > stop && leaf.key[p - 1] >= key;) --p;
      if (p == 0 || leaf.key[p - 1] < key) i = p;
    }
  }
  if (i < 0) i = leaf_below(leaf, key);
  t.leaf_hint = l;
  t.place_hint = i;
  if (i < leaf.n) return Pos{l, i};
  return l + 1 < leaves ? Pos{l + 1, 0} : kNone;
}

// Steps over the keys from p on, up to kend, across leaves; f(key, data)
// answering false stops (before the leaves are read again).
template <class F>
void keys_up_to(const PointIndex& ix, Pos p, int64_t kend, F&& f) {
  const auto leaves = static_cast<int32_t>(ix.leaves.size());
  for (const PointIndexLeaf* leaf = ix.leaves[static_cast<size_t>(p.leaf)];;) {
    const int64_t k = leaf->key[p.i];
    if (k > kend || !f(k, leaf->data[p.i])) return;
    if (++p.i == leaf->n) {
      if (++p.leaf == leaves) return;
      leaf = ix.leaves[static_cast<size_t>(p.leaf)];
      p.i = 0;
    }
  }
}

// The table's last row not above hi, -1 when none: mostly the one the last
// walk began with, else mostly a neighbour of it, as windows move along the
// rows. The table has a row.
int32_t last_row_not_above(PointRows* t, int32_t hi) {
  const auto n = static_cast<int32_t>(t->row.size());
  const int32_t* rows = t->row.data();
  auto last_not_above = [&](int32_t k) { return rows[k] <= hi && (k + 1 == n || rows[k + 1] > hi); };
  int32_t j = t->row_hint < n ? t->row_hint : n - 1;
  if (!last_not_above(j)) {
    if (j + 1 < n && last_not_above(j + 1))
      ++j;
    else if (j > 0 && last_not_above(j - 1))
      --j;
    else
      j = static_cast<int32_t>(std::upper_bound(rows, rows + n, hi) - rows) - 1;
    if (j >= 0) t->row_hint = j;
  }
  return j;
}
}  // namespace

int pidx_row_walk(const PointIndex* ix, int32_t lo, int32_t hi, int32_t start, int32_t end, PidxVisitor visit) {
  if (!g_walks_on || ix->count == 0) return -1;
  PointRows* t = rows_current(*ix);
  if (!t) return -1;
  if (lo > hi || start > end) return 1;
  const int32_t* rows = t->row.data();
  int32_t j = last_row_not_above(t, hi);
  const uint64_t seen = ix->changes;
  for (; j >= 0 && rows[j] >= lo; --j) {
    const int32_t row = rows[j];
    const Pos p = row_first(*ix, *t, j, pkey(row, start));
    if (p.leaf < 0) continue;
    int done = -1;  // the walk's answer, once it ends inside the row
    keys_up_to(*ix, p, pkey(row, end), [&](int64_t k, void* data) {
      const int32_t c = cell_of(k);
      const int r = visit(row, c, data);
      if (r == 1) {
        done = 0;
      } else if (ix->changes != seen) {  // the table and the leaves may be stale: on by key
        if (r != 2 && c < end && !pidx_walk_window(ix, row, row, c + 1, end, visit))
          done = 0;
        else
          done = row > lo ? pidx_walk_window(ix, lo, row - 1, start, end, visit) : 1;
      }
      return done < 0 && r != 2;
    });
    if (done >= 0) return done;
  }
  return 1;
}

int pidx_rows_meet(const PointIndex* ix, int32_t lo, int32_t hi) {
  if (!g_walks_on || ix->count == 0) return -1;
  PointRows* t = ix->row_table.get();
  if (!t || t->changes != ix->changes) return -1;
  if (t->row.empty() || lo > hi) return 0;
  const int32_t j = last_row_not_above(t, hi);
  return j >= 0 && t->row[static_cast<size_t>(j)] >= lo ? 1 : 0;
}

bool pidx_row_points(const PointIndex* ix, int32_t lo, int32_t hi, int32_t start, int32_t end,
                     std::vector<PidxPoint>* out) {
  if (!g_walks_on || ix->count == 0) return false;
  PointRows* t = rows_current(*ix);
  if (!t) return false;
  if (lo > hi || start > end) return true;
  const auto n = static_cast<int32_t>(t->row.size());
  const int32_t* rows = t->row.data();
  // The first row not below lo: mostly the one the last such search found, or a neighbour.
  auto first_not_below = [&](int32_t k) { return k <= n && (k == n || rows[k] >= lo) && (k == 0 || rows[k - 1] < lo); };
  int32_t j = t->first_hint <= n ? t->first_hint : n;
  if (!first_not_below(j)) {
    if (j < n && first_not_below(j + 1))
      ++j;
    else if (j > 0 && first_not_below(j - 1))
      --j;
    else
      j = static_cast<int32_t>(std::lower_bound(rows, rows + n, lo) - rows);
    t->first_hint = j;
  }
  for (; j < n && rows[j] <= hi; ++j) {
    const int32_t row = rows[j];
    const Pos p = row_first(*ix, *t, j, pkey(row, start));
    if (p.leaf < 0) continue;
    keys_up_to(*ix, p, pkey(row, end), [&](int64_t k, void* data) {
      out->push_back(PidxPoint{row, cell_of(k), data});
      return true;
    });
  }
  return true;
}

namespace {

constexpr int64_t kGridMin = 64;       // fewer points: the leaves serve as well
constexpr int64_t kGridMaxBuckets = 256;  // a window over more: walked as before
constexpr int64_t kBandBoxBuckets = 4;    // a band's box of as few: its buckets taken whole

// Over long rows the tree's walk reads a window at less cost than the
// buckets, which fill with the row's points outside it.
bool grid_pays(const PointIndex* ix) { return g_walks_on && ix->count >= kGridMin && ix->count <= 8 * ix->rows; }

// Makes the grid: a range covering all but the outermost 1/64 of the
// points on each side, cut into about one bucket per four points.
void grid_make(const PointIndex& ix) {
  std::vector<int32_t> rows, cells;
  rows.reserve(static_cast<size_t>(ix.count));
  cells.reserve(static_cast<size_t>(ix.count));
  for (const auto& leaf : ix.leaves)
    for (int32_t i = 0; i < leaf->n; ++i) {
      rows.push_back(row_of(leaf->key[i]));
      cells.push_back(grid_cell_of(ix, cell_of(leaf->key[i]), leaf->data[i]));
    }
  const size_t n = rows.size(), cut = n / 64;
  auto range = [&](std::vector<int32_t>& v, int64_t* lo, int64_t* hi) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(cut), v.end());
    *lo = v[cut];
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(n - 1 - cut), v.end());
    *hi = v[n - 1 - cut];
  };
  int64_t rlo, rhi, clo, chi;
  range(rows, &rlo, &rhi);
  range(cells, &clo, &chi);
  auto g = std::make_unique<PointGrid>();
  const double area = static_cast<double>(rhi - rlo + 1) * static_cast<double>(chi - clo + 1);
  // About four points a bucket where they spread evenly; a long thin range
  // gets no more buckets than four per point.
  const double want = std::sqrt(area * 4.0 / static_cast<double>(n));
  g->side = std::max<int64_t>(1, static_cast<int64_t>(std::ceil(want)));
  for (;;) {
    g->row0 = rlo;
    g->cell0 = clo;
    g->rows = (rhi - rlo) / g->side + 1;
    g->cells = (chi - clo) / g->side + 1;
    if (g->rows * g->cells <= 4 * static_cast<int64_t>(n) + 64) break;
    g->side *= 2;
  }
  g->made_for = ix.count;
  g->buckets = std::make_unique<GridBucket[]>(static_cast<size_t>(g->rows * g->cells));
  for (const auto& leaf : ix.leaves)
    for (int32_t i = 0; i < leaf->n; ++i) {
      const int32_t r = row_of(leaf->key[i]), c = grid_cell_of(ix, cell_of(leaf->key[i]), leaf->data[i]);
      g->bucket(r, c).push(PidxPoint{r, c, leaf->data[i]});
    }
  ix.grid = std::move(g);
}

}  // namespace

bool pidx_grid_points(const PointIndex* ix, int32_t lo, int32_t hi, int32_t start, int32_t end,
                      std::vector<PidxPoint>* out) {
  if (!grid_pays(ix)) return false;
  if (lo > hi || start > end) return true;
  if (!ix->grid) grid_make(*ix);
  const PointGrid& g = *ix->grid;
  const int64_t r0 = g.row_at(lo), r1 = g.row_at(hi), c0 = g.cell_at(start), c1 = g.cell_at(end);
  if ((r1 - r0 + 1) * (c1 - c0 + 1) > kGridMaxBuckets) return false;
  for (int64_t r = r0; r <= r1; ++r)  // every bucket's first line on its way before the first is read
    for (int64_t c = c0; c <= c1; ++c) __builtin_prefetch(&g.buckets[static_cast<size_t>(r * g.cells + c)]);
  const uint32_t rows = static_cast<uint32_t>(hi) - static_cast<uint32_t>(lo);
  const uint32_t cells = static_cast<uint32_t>(end) - static_cast<uint32_t>(start);
  for (int64_t r = r0; r <= r1; ++r)
    for (int64_t c = c0; c <= c1; ++c) {
      const GridBucket& b = g.buckets[static_cast<size_t>(r * g.cells + c)];
      for (int32_t i = 0; i < b.n; ++i) {
        const PidxPoint& p = b.at(i);
        if (static_cast<uint32_t>(p.row) - static_cast<uint32_t>(lo) <= rows &&
            static_cast<uint32_t>(p.cell) - static_cast<uint32_t>(start) <= cells)
          out->push_back(p);
      }
    }
  return true;
}

namespace {

// The band's lowest and highest cells over rows ra..rb: the low edge is
// the greater of two lines, least where they cross; the high edge the
// lesser, greatest where they cross.
void band_cells(const PidxBand& b, int64_t ra, int64_t rb, int64_t* lo, int64_t* hi) {
  auto clamp = [&](int64_t r) { return r < ra ? ra : r > rb ? rb : r; };
  auto low = [&](int64_t r) { return std::max(b.lo_up + r, b.lo_down - r); };
  auto high = [&](int64_t r) { return std::min(b.hi_up + r, b.hi_down - r); };
  const int64_t lx = (b.lo_down - b.lo_up) >> 1, hx = (b.hi_down - b.hi_up) >> 1;
  *lo = std::min({low(ra), low(rb), low(clamp(lx)), low(clamp(lx + 1))});
  *hi = std::max({high(ra), high(rb), high(clamp(hx)), high(clamp(hx + 1))});
}

// The buckets of bucket row r that meet the band within rows lo..hi and
// cells start..end: c0..c1, none when c0 > c1.
void band_buckets(const PointGrid& g, int64_t r, int64_t lo, int64_t hi, int64_t start, int64_t end,
                  const PidxBand& b, int64_t* c0, int64_t* c1) {
  const int64_t ra = r == 0 ? lo : std::max(lo, g.row0 + r * g.side);
  const int64_t rb = r == g.rows - 1 ? hi : std::min(hi, g.row0 + (r + 1) * g.side - 1);
  int64_t clo, chi;
  band_cells(b, ra, rb, &clo, &chi);
  clo = std::max(clo, start), chi = std::min(chi, end);
  if (ra > rb || clo > chi) {
    *c0 = 1, *c1 = 0;
    return;
  }
  *c0 = g.cell_at(clo), *c1 = g.cell_at(chi);
}

}  // namespace

bool pidx_grid_points_band(const PointIndex* ix, int32_t lo, int32_t hi, int32_t start, int32_t end,
                           const PidxBand& band, std::vector<PidxPoint>* out) {
  if (!grid_pays(ix)) return false;
  if (lo > hi || start > end) return true;
  if (!ix->grid) grid_make(*ix);
  const PointGrid& g = *ix->grid;
  const int64_t r0 = g.row_at(lo), r1 = g.row_at(hi);
  if (r1 - r0 + 1 > kGridMaxBuckets) return false;
  const uint32_t rows = static_cast<uint32_t>(hi) - static_cast<uint32_t>(lo);
  const uint32_t cells = static_cast<uint32_t>(end) - static_cast<uint32_t>(start);
  auto take = [&](const GridBucket& b) {
    for (int32_t i = 0; i < b.n; ++i) {
      const PidxPoint& p = b.at(i);
      if (static_cast<uint32_t>(p.row) - static_cast<uint32_t>(lo) > rows ||
          static_cast<uint32_t>(p.cell) - static_cast<uint32_t>(start) > cells)
        continue;
      const int64_t pr = p.row, pc = p.cell;
      if (pc < band.lo_up + pr || pc < band.lo_down - pr || pc > band.hi_up + pr || pc > band.hi_down - pr) continue;
      out->push_back(p);
    }
  };
  const int64_t c0 = g.cell_at(start), c1 = g.cell_at(end);
  if ((r1 - r0 + 1) * (c1 - c0 + 1) <= kBandBoxBuckets) {  // a small box: its buckets, the band's points
    for (int64_t r = r0; r <= r1; ++r)
      for (int64_t c = c0; c <= c1; ++c) __builtin_prefetch(&g.buckets[static_cast<size_t>(r * g.cells + c)]);
    for (int64_t r = r0; r <= r1; ++r)
      for (int64_t c = c0; c <= c1; ++c) take(g.buckets[static_cast<size_t>(r * g.cells + c)]);
    return true;
  }
  int64_t buckets = 0;
  for (int64_t r = r0; r <= r1; ++r) {
    int64_t b0, b1;
    band_buckets(g, r, lo, hi, start, end, band, &b0, &b1);
    if (b0 > b1) continue;
    buckets += b1 - b0 + 1;
    if (buckets > kGridMaxBuckets) return false;
    for (int64_t c = b0; c <= b1; ++c) __builtin_prefetch(&g.buckets[static_cast<size_t>(r * g.cells + c)]);
  }
  for (int64_t r = r0; r <= r1; ++r) {
    int64_t b0, b1;
    band_buckets(g, r, lo, hi, start, end, band, &b0, &b1);
    for (int64_t c = b0; c <= b1; ++c) take(g.buckets[static_cast<size_t>(r * g.cells + c)]);
  }
  return true;
}

void pidx_sort_range(PidxPoint* first, PidxPoint* last, bool rows_down) {
  // The visits read the points' data: all of it on its way at once.
  for (const PidxPoint* p = first; p != last; ++p) __builtin_prefetch(p->data);
  if (rows_down)
    std::sort(first, last, [](const PidxPoint& a, const PidxPoint& b) {
      return a.row != b.row ? a.row > b.row : a.cell < b.cell;
    });
  else
    std::sort(first, last, [](const PidxPoint& a, const PidxPoint& b) {
      return a.row != b.row ? a.row < b.row : a.cell < b.cell;
    });
}

void pidx_sort_points(std::vector<PidxPoint>* points, bool rows_down) {
  pidx_sort_range(points->data(), points->data() + points->size(), rows_down);
}

namespace {
std::vector<std::unique_ptr<std::vector<PidxPoint>>> g_scratch;  // one buffer per running grid search
size_t g_scratch_depth = 0;
}  // namespace

PidxScratch::PidxScratch() {
  if (g_scratch.size() <= g_scratch_depth) g_scratch.push_back(std::make_unique<std::vector<PidxPoint>>());
  v_ = g_scratch[g_scratch_depth++].get();
  v_->clear();
}

PidxScratch::~PidxScratch() { --g_scratch_depth; }

namespace {

// The walk over gathered and sorted grid points of rows lo.. and cells
// start..end.
int walk_points(const PointIndex* ix, const PidxPoint* pts, size_t n, int32_t lo, int32_t start, int32_t end,
                PidxVisitor visit) {
  const uint64_t seen = ix->changes;
  for (size_t i = 0; i < n;) {
    const PidxPoint p = pts[i];
    const int r = visit(p.row, p.cell, p.data);
    if (r == 1) return 0;
    if (ix->changes != seen) {  // the points gathered may be gone: on by key
      if (r != 2 && p.cell < end && !pidx_walk_window(ix, p.row, p.row, p.cell + 1, end, visit)) return 0;
      return p.row > lo ? pidx_walk_window(ix, lo, p.row - 1, start, end, visit) : 1;
    }
    ++i;
    if (r == 2)
      while (i < n && pts[i].row == p.row) ++i;
  }
  return 1;
}

// Kept apart from its gate, which most calls over long rows end at.
[[gnu::noinline]] int grid_walk(const PointIndex* ix, int32_t lo, int32_t hi, int32_t start, int32_t end,
                                PidxVisitor visit) {
  PidxScratch scratch;
  std::vector<PidxPoint>& pts = scratch.points();
  if (!pidx_grid_points(ix, lo, hi, start, end, &pts)) return -1;
  pidx_sort_points(&pts, true);
  return walk_points(ix, pts.data(), pts.size(), lo, start, end, visit);
}

}  // namespace

int pidx_grid_walk_gathered(const PointIndex* ix, const PidxPoint* pts, size_t n, int32_t lo, int32_t start,
                            int32_t end, PidxVisitor visit) {
  return walk_points(ix, pts, n, lo, start, end, visit);
}

int pidx_grid_walk(const PointIndex* ix, int32_t lo, int32_t hi, int32_t start, int32_t end, PidxVisitor visit) {
  return grid_pays(ix) ? grid_walk(ix, lo, hi, start, end, visit) : -1;
}

int pidx_grid_walk_band(const PointIndex* ix, int32_t lo, int32_t hi, int32_t start, int32_t end,
                        const PidxBand& band, PidxVisitor visit) {
  if (!grid_pays(ix)) return -1;
  PidxScratch scratch;
  std::vector<PidxPoint>& pts = scratch.points();
  if (!pidx_grid_points_band(ix, lo, hi, start, end, band, &pts)) return -1;
  pidx_sort_points(&pts, true);
  return walk_points(ix, pts.data(), pts.size(), lo, start, end, visit);
}

void pidx_grid_prefetch(const PointIndex* ix, int32_t row, int32_t cell) {
  if (!ix->grid) return;
  const GridBucket* b = &ix->grid->bucket(row, cell);
  __builtin_prefetch(b);
  __builtin_prefetch(reinterpret_cast<const char*>(b) + 64);
}

bool pidx_next_row(const PointIndex* ix, int32_t row, bool up, int32_t* next) {
  if (up) {
    if (row == INT32_MAX) return false;
    const Pos p = lower(*ix, pkey(int64_t{row} + 1, INT32_MIN));
    if (p.leaf < 0) return false;
    *next = row_of(key_at(*ix, p));
    return true;
  }
  if (row == INT32_MIN) return false;
  const Pos p = floor(*ix, pkey(int64_t{row} - 1, INT32_MAX));
  if (p.leaf < 0) return false;
  *next = row_of(key_at(*ix, p));
  return true;
}

void pidx_next_rows(const PointIndex* ix, const int32_t* rows, int32_t n, bool up, int32_t* next, bool* has) {
  // In steps over all the rows at once, each step's line on its way for
  // every row before the next step reads any: the searches wait for memory
  // together, where one after another each waits three or four times.
  constexpr int32_t kBatch = 32;
  const PointIndex& x = *ix;
  for (int32_t from = 0; from < n; from += kBatch) {
    const int32_t m = n - from < kBatch ? n - from : kBatch;
    int64_t key[kBatch];
    int32_t leaf[kBatch];
    for (int32_t k = 0; k < m; ++k) {
      const int32_t row = rows[from + k];
      const bool none = x.leaves.empty() || (up ? row == INT32_MAX : row == INT32_MIN);
      key[k] = none ? 0 : up ? pkey(int64_t{row} + 1, INT32_MIN) : pkey(int64_t{row} - 1, INT32_MAX);
      leaf[k] = none ? -1 : leaf_for(x, key[k]);
      if (!up && leaf[k] >= 0 && x.first[static_cast<size_t>(leaf[k])] > key[k]) leaf[k] = -1;  // nothing at or below
      if (leaf[k] >= 0) __builtin_prefetch(&x.leaves[static_cast<size_t>(leaf[k])]);
    }
    for (int32_t k = 0; k < m; ++k)
      if (leaf[k] >= 0) __builtin_prefetch(x.leaves[static_cast<size_t>(leaf[k])]);
    int32_t group[kBatch];
    for (int32_t k = 0; k < m; ++k) {
      if (leaf[k] < 0) continue;
      const PointIndexLeaf& lf = *x.leaves[static_cast<size_t>(leaf[k])];
      int32_t g = 0;
      for (int32_t j = 0; j < kFences; ++j) g += (up ? lf.fence[j] < key[k] : lf.fence[j] <= key[k]) ? 1 : 0;
      const int32_t last = (lf.n - 1) / kGroup;
      group[k] = g < last ? g : last;
      __builtin_prefetch(&lf.key[kGroup * group[k]]);
    }
    for (int32_t k = 0; k < m; ++k) {
      has[from + k] = false;
      next[from + k] = 0;
      if (leaf[k] < 0) continue;
      const auto l = static_cast<size_t>(leaf[k]);
      const PointIndexLeaf& lf = *x.leaves[l];
      const int32_t g0 = kGroup * group[k], rest = lf.n - g0 < kGroup ? lf.n - g0 : kGroup;
      if (up) {  // lower(key): its row
        const int32_t i = g0 + count_below(lf.key + g0, rest, key[k]);
        if (i < lf.n) {
          next[from + k] = row_of(lf.key[i]);
        } else {
          if (l + 1 >= x.leaves.size()) continue;
          next[from + k] = row_of(x.first[l + 1]);
        }
      } else {  // floor(key): its row
        next[from + k] = row_of(lf.key[g0 + count_not_above(lf.key + g0, rest, key[k]) - 1]);
      }
      has[from + k] = true;
    }
  }
}

bool pidx_walks_enable(bool on) {
  const bool old = g_walks_on;
  g_walks_on = on;
  return old;
}

bool pidx_walk_pays(const PointIndex* ix) { return g_walks_on && ix->count <= 8 * ix->rows; }

bool pidx_insert_new_searching(PointIndex* ix, int32_t row, int32_t cell, void* data) {
  void* old = nullptr;
  const uint64_t changes = ix->changes;
  if (!leaves_insert(ix, row, cell, data, &old)) {
    leaves_insert(ix, row, cell, old, &data);  // the held point's data back
    ix->changes = changes;                     // as it was: nothing changed
    return false;
  }
  grid_add(*ix, row, cell, data);
  return true;
}

namespace {
// Starts loading a whole leaf: the builds read every leaf once, each a
// block of its own, so the next one is loaded while this one is read.
void prefetch_leaf(const PointIndexLeaf* leaf) {
  const char* p = reinterpret_cast<const char*>(leaf);
  for (size_t b = 0; b < sizeof(PointIndexLeaf); b += 64) __builtin_prefetch(p + b);
}
}  // namespace

namespace {
bool g_build_ahead = true;  // the builds load their memory further ahead (pidx_build_ahead_enable)

// fn over every point in key order, its answer the point's new data. The
// data a point holds is loaded some points ahead, from the next leaf too
// (loaded a leaf ahead), so that a leaf's first points do not wait.
template <typename F>
void map_points(PointIndex* ix, F&& fn) {
  ix->grid.reset();
  ix->row_table.reset();
  const int32_t kAhead = g_build_ahead ? 32 : 8;  // data pointed to is loaded this many points ahead
  const size_t n = ix->leaves.size();
  for (size_t l = 0; l < n; ++l) {
    const PointIndexLeaf* next = l + 1 < n ? ix->leaves[l + 1] : nullptr;
    if (next) prefetch_leaf(next);
    PointIndexLeaf* leaf = ix->leaves[l];
    const int32_t m = leaf->n;
    for (int32_t i = 0; i < m; ++i) {
      if (i + kAhead < m) __builtin_prefetch(leaf->data[i + kAhead]);
      else if (next && g_build_ahead && i + kAhead - m < next->n) __builtin_prefetch(next->data[i + kAhead - m]);
      leaf->data[i] = fn(leaf->key[i], leaf->data[i]);
    }
  }
}
}  // namespace

void pidx_map_data(PointIndex* ix, PidxDataMap fn, void* ctx) {
  map_points(ix, [fn, ctx](int64_t key, void* data) { return fn(row_of(key), cell_of(key), data, ctx); });
}

bool pidx_build_ahead_enable(bool on) {
  const bool was = g_build_ahead;
  g_build_ahead = on;
  return was;
}

CNODE* pidx_tree_build(PointIndex* ix, PntLink* link) {
  // Each point's y node back into the tree, its data back into the index.
  map_points(ix, [link](int64_t key, void* node) {
    pnt2d_link_add(link, row_of(key), static_cast<CNODE*>(node));
    return static_cast<CNODE*>(node)->data;
  });
  return pnt2d_link_end(link);
}

CNODE* pidx_tree_build_late(PointIndex* ix, PntLink* link) {
  const size_t n = ix->leaves.size();
  for (size_t l = 0; l < n; ++l) {
    if (l + 1 < n) prefetch_leaf(ix->leaves[l + 1]);
    const PointIndexLeaf* leaf = ix->leaves[l];
    pnt2d_link_new(link, leaf->key, leaf->data, leaf->n);
  }
  return pnt2d_link_end(link);
}

// ---- points staged for the build ----

void pidx_stage_grow(PidxStage* st) {
  constexpr size_t kFirst = 1024;
  size_t size = st->table.size() * 2;
  if (size == 0) {  // the first insert: room for as many as the last build had
    size = kFirst;
    while (size * 3 / 4 < st->last) size *= 2;
  }
  std::vector<int64_t> table(size, kPidxNoKey);
  st->shift = 64 - std::countr_zero(size);
  st->room = size * 3 / 4;
  const size_t mask = size - 1;
  for (const PidxStaged& p : st->points) {
    if (p.key == kPidxNoKey) continue;
    size_t h = pidx_stage_slot(st, p.key);
    while (table[h] != kPidxNoKey) h = (h + 1) & mask;
    table[h] = p.key;
  }
  st->table.swap(table);
  st->points.reserve(st->room);
}

namespace {

bool staged_in_order(const PidxStaged* v, size_t n) {
  for (size_t i = 1; i < n; ++i)
    if (v[i - 1].key >= v[i].key) return false;
  return true;
}

void staged_insertion_sort(PidxStaged* v, size_t n) {
  for (size_t i = 1; i < n; ++i) {
    const PidxStaged p = v[i];
    size_t j = i;
    for (; j > 0 && v[j - 1].key > p.key; --j) v[j] = v[j - 1];
    v[j] = p;
  }
}

constexpr int kSortBits = 11;       // bits of a radix digit
constexpr size_t kSortSmall = 32;   // fewer points than this are sorted by insertion

void staged_sort_in_place(PidxStaged* v, PidxStaged* spare, size_t n, uint64_t lo, int bits);

// src[0, n) sorted into dst[0, n) (src left as scratch), every key k with
// k - lo below 2^bits (unsigned): one pass on the top digit, then each
// digit's points sorted where they are not in order already.
void staged_sort_into(PidxStaged* src, PidxStaged* dst, size_t n, uint64_t lo, int bits) {
  const int d = bits < kSortBits ? bits : kSortBits;
  const int shift = bits - d;
  uint32_t at[size_t{1} << kSortBits];
  const size_t digits = size_t{1} << d;
  std::fill(at, at + digits, 0u);
  for (size_t i = 0; i < n; ++i) ++at[(static_cast<uint64_t>(src[i].key) - lo) >> shift];
  uint32_t sum = 0;
  for (size_t k = 0; k < digits; ++k) {
    const uint32_t c = at[k];
    at[k] = sum;
    sum += c;
  }
  for (size_t i = 0; i < n; ++i) dst[at[(static_cast<uint64_t>(src[i].key) - lo) >> shift]++] = src[i];
  // at[k] is now where digit k's points end.
  size_t begin = 0;
  for (size_t k = 0; k < digits; ++k) {
    const size_t end = at[k];
    if (end - begin > 1 && shift > 0)
      staged_sort_in_place(dst + begin, src + begin, end - begin, lo + (static_cast<uint64_t>(k) << shift), shift);
    begin = end;
  }
}

void staged_sort_in_place(PidxStaged* v, PidxStaged* spare, size_t n, uint64_t lo, int bits) {
  if (staged_in_order(v, n)) return;
  if (n < kSortSmall) {
    staged_insertion_sort(v, n);
    return;
  }
  staged_sort_into(v, spare, n, lo, bits);
  std::memcpy(v, spare, n * sizeof(PidxStaged));
}

}  // namespace

// The staged points go into new leaves, each full but the last: in key
// order at once when they came so; else each is put at its top digit's
// place (one pass of a radix sort), the stage's memory is given back, and
// each digit's points are sorted where they are not in order already (a
// store read row of components after row brings each column's points in
// order). Then the leaves' fences and first keys, and the rows.
void pidx_stage_fill(PointIndex* ix, PidxStage* st) {
  std::vector<int64_t>().swap(st->table);  // not needed past the last insert
  st->shift = 64;
  st->room = 0;
  st->holds_no_key = false;
  std::vector<PidxStaged> points;
  points.swap(st->points);
  const size_t n = points.size();
  st->last = n;
  if (n == 0) return;
  int64_t lo = points[0].key, hi = points[0].key;
  bool in_order = true;
  for (size_t i = 1; i < n; ++i) {
    const int64_t k = points[i].key;
    in_order = in_order && points[i - 1].key < k;
    lo = k < lo ? k : lo;
    hi = k > hi ? k : hi;
  }
  if (!in_order && n < kSortSmall) {
    staged_insertion_sort(points.data(), n);
    in_order = true;
  }
  const size_t first_leaf = ix->leaves.size();
  const size_t leaves = (n + kLeafCap - 1) / kLeafCap;
  ix->leaves.reserve(first_leaf + leaves);
  ix->first.reserve(first_leaf + leaves);
  for (size_t l = 0; l < leaves; ++l) {
    PointIndexLeaf* leaf = new_leaf();
    leaf->n = l + 1 < leaves ? kLeafCap : static_cast<int32_t>(n - l * kLeafCap);
    ix->leaves.push_back(leaf);
  }
  PointIndexLeaf* const* const to = ix->leaves.data() + first_leaf;
  auto put = [to](size_t at, const PidxStaged& p) {
    PointIndexLeaf* leaf = to[at / kLeafCap];
    leaf->key[at % kLeafCap] = p.key;
    leaf->data[at % kLeafCap] = p.data;
  };
  if (in_order) {
    for (size_t i = 0; i < n; ++i) put(i, points[i]);
  } else {
    const int bits = std::bit_width(static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo));
    const int shift = bits > kSortBits ? bits - kSortBits : 0;
    const auto base = static_cast<uint64_t>(lo);
    auto digit = [base, shift](int64_t key) { return static_cast<size_t>((static_cast<uint64_t>(key) - base) >> shift); };
    std::vector<uint32_t> at(size_t{1} << (bits - shift), 0);
    for (size_t i = 0; i < n; ++i) ++at[digit(points[i].key)];
    uint32_t sum = 0;
    for (uint32_t& a : at) {
      const uint32_t c = a;
      a = sum;
      sum += c;
    }
    // Each digit's points go to a place of their own in the leaves, and
    // those places are in no cache: the place a point some points ahead
    // will take (its digit's next one, or near it) is asked for meanwhile.
    constexpr size_t kAhead = 16;
    const size_t ahead = g_build_ahead ? kAhead : 0;
    for (size_t i = 0; i < n; ++i) {
      if (i + ahead < n && ahead) {
        const size_t will = at[digit(points[i + ahead].key)];
        PointIndexLeaf* leaf = to[will / kLeafCap];
        __builtin_prefetch(&leaf->key[will % kLeafCap], 1);
        __builtin_prefetch(&leaf->data[will % kLeafCap], 1);
      }
      put(at[digit(points[i].key)]++, points[i]);
    }
    std::vector<PidxStaged>().swap(points);
    // at[k] is now where digit k's points end.
    std::vector<PidxStaged> run, spare;
    size_t begin = 0;
    for (size_t k = 0; k < at.size(); ++k) {
      const size_t end = at[k];
      bool sorted = true;
      for (size_t i = begin + 1; i < end && sorted; ++i)
        sorted = to[(i - 1) / kLeafCap]->key[(i - 1) % kLeafCap] < to[i / kLeafCap]->key[i % kLeafCap];
      if (!sorted) {
        run.resize(end - begin);
        spare.resize(end - begin);
        for (size_t i = begin; i < end; ++i)
          run[i - begin] = PidxStaged{to[i / kLeafCap]->key[i % kLeafCap], to[i / kLeafCap]->data[i % kLeafCap]};
        staged_sort_in_place(run.data(), spare.data(), run.size(), base + (static_cast<uint64_t>(k) << shift), shift);
        for (size_t i = begin; i < end; ++i) put(i, run[i - begin]);
      }
      begin = end;
    }
  }
  int64_t rows = 0;
  int64_t last_row = (lo >> 32) - 1;
  for (size_t l = 0; l < leaves; ++l) {
    PointIndexLeaf& leaf = *to[l];
    for (int32_t i = 0; i < leaf.n; ++i) {
      const int64_t row = leaf.key[i] >> 32;
      rows += row != last_row ? 1 : 0;
      last_row = row;
    }
    refence(leaf);
    ix->first.push_back(leaf.key[0]);
  }
  ix->rows += rows;
}

CNODE* pidx_tree_build_staged(PointIndex* ix, PidxStage* st, PntLink* link) {
  pidx_stage_fill(ix, st);
  return pidx_tree_build(ix, link);
}
