#include "libs/records/point_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace {

using Point = std::pair<int32_t, int32_t>;  // row, cell
using Model = std::map<Point, void*>;

std::vector<std::pair<Point, void*>> g_seen;
PointIndex* g_ix;
Model* g_model;
int g_mutate;  // 0 none; else every g_mutate-th visit erases its point and one more, and inserts one

void* tag(int32_t row, int32_t cell) {
  return reinterpret_cast<void*>(static_cast<uintptr_t>(static_cast<uint32_t>(row) * 7919u + static_cast<uint32_t>(cell)) | 1u);
}

void put(PointIndex* ix, Model* m, int32_t row, int32_t cell) {
  pidx_insert(ix, row, cell, tag(row, cell));
  (*m)[{row, cell}] = tag(row, cell);
}

void drop(PointIndex* ix, Model* m, int32_t row, int32_t cell) {
  pidx_erase(ix, row, cell);
  m->erase({row, cell});
}

int record(int32_t row, int32_t cell, void* data) {
  g_seen.push_back({{row, cell}, data});
  const bool inner = row > INT32_MIN && cell > INT32_MIN && cell < INT32_MAX - 3;
  if (g_mutate && inner && g_seen.size() % static_cast<size_t>(g_mutate) == 0) {
    drop(g_ix, g_model, row, cell);
    drop(g_ix, g_model, row, cell + 3);          // perhaps not there
    put(g_ix, g_model, row, cell + 2);           // ahead in the row: visited
    put(g_ix, g_model, row - 1, cell - 1);       // a row below: visited if in the window
    return -1;
  }
  return 0;
}

// What a walk over the model visits: rows from hi down, cells ascending,
// each step found again by key, as the tree walk does.
std::vector<std::pair<Point, void*>> model_walk(Model* m, int32_t lo, int32_t hi, int32_t start, int32_t end) {
  g_seen.clear();
  for (int64_t k = hi; k >= lo;) {
    auto it = m->upper_bound({static_cast<int32_t>(k), INT32_MAX});
    if (it == m->begin()) break;
    const int32_t row = std::prev(it)->first.first;
    if (row < lo) break;
    for (int64_t i = start; i <= end;) {
      auto c = m->lower_bound({row, static_cast<int32_t>(i)});
      if (c == m->end() || c->first.first != row || c->first.second > end) break;
      i = c->first.second;
      record(row, c->first.second, c->second);
      ++i;
    }
    k = int64_t{row} - 1;
  }
  return g_seen;
}

std::vector<std::pair<Point, void*>> index_walk(PointIndex* ix, int32_t lo, int32_t hi, int32_t start,
                                                int32_t end) {
  g_seen.clear();
  EXPECT_EQ(pidx_walk_window(ix, lo, hi, start, end, record), 1);
  return g_seen;
}

// The same walk through the grid; false when the grid does not serve it.
bool grid_walk(PointIndex* ix, int32_t lo, int32_t hi, int32_t start, int32_t end,
               std::vector<std::pair<Point, void*>>* seen) {
  g_seen.clear();
  const int r = pidx_grid_walk(ix, lo, hi, start, end, record);
  if (r < 0) {
    EXPECT_TRUE(g_seen.empty());
    return false;
  }
  EXPECT_EQ(r, 1);
  *seen = g_seen;
  return true;
}

// The same walk through the table of rows, which serves over long rows once
// the index has stayed unchanged over enough walks: false when it never did.
bool row_walk(PointIndex* ix, int32_t lo, int32_t hi, int32_t start, int32_t end,
              std::vector<std::pair<Point, void*>>* seen) {
  for (int tries = 0; tries < 4096; ++tries) {
    g_seen.clear();
    const int r = pidx_row_walk(ix, lo, hi, start, end, record);
    if (r >= 0) {
      EXPECT_EQ(r, 1);
      *seen = g_seen;
      return true;
    }
    EXPECT_TRUE(g_seen.empty());
  }
  return false;
}

// Random inserts and erases, long rows and short ones, extreme keys: the
// index holds what a map holds, and its walks visit what the map's do,
// also while the visitor changes it.
// With long_rows every round keeps to few rows, hundreds of points long;
// else the even rounds spread over many rows. Counts the walks that the
// grid and the table of rows served.
void holds_and_walks(bool long_rows_only, int* gridded_out, int* by_table_out) {
  std::mt19937 rng(3);
  auto at = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
  PointIndex ix;
  Model m;
  int& gridded = *gridded_out;   // walks the grid served
  int& by_table = *by_table_out;  // walks the table of rows served
  for (int round = 0; round < 4; ++round) {
    for (int i = 0; i < 2500; ++i) {
      const bool few = long_rows_only || round % 2;  // odd rounds: few long rows
      const int32_t row = few ? at(-40, 40) : at(-3000, 3000);
      const int32_t cell = at(-5000, 5000);
      if (at(0, 3) == 0)
        drop(&ix, &m, row, cell);
      else
        put(&ix, &m, row, cell);
    }
    put(&ix, &m, INT32_MIN, INT32_MIN);
    put(&ix, &m, INT32_MAX, INT32_MAX);
    ASSERT_EQ(ix.count, static_cast<int64_t>(m.size()));
    int64_t distinct = 0;
    for (auto it = m.begin(); it != m.end(); ++it)
      distinct += it == m.begin() || std::prev(it)->first.first != it->first.first;
    ASSERT_EQ(ix.rows, distinct);
    for (const auto& [p, data] : m) ASSERT_EQ(pidx_find(&ix, p.first, p.second), data);
    EXPECT_EQ(pidx_find(&ix, 0, 5001), nullptr);
    std::vector<void*> rows;
    pidx_rows(&ix, -20, 20, &rows);
    std::vector<void*> want;
    for (const auto& [p, data] : m)
      if (p.first >= -20 && p.first <= 20) want.push_back(data);
    EXPECT_EQ(rows, want);
    for (int q = 0; q < 80; ++q) {
      int32_t lo = at(-3100, 3100), hi = lo + at(-5, 400), start = at(-5100, 5100), end = start + at(-5, 3000);
      if (q == 0) lo = INT32_MIN, hi = INT32_MAX, start = INT32_MIN, end = INT32_MAX;
      if (q % 4 == 1) {  // a window ending on a point, or starting on one
        auto it = m.lower_bound({lo, start});
        if (it != m.end() && q % 8 == 1) hi = it->first.first, end = it->first.second;
        if (it != m.end() && q % 8 == 5) lo = it->first.first, start = it->first.second, hi = lo < INT32_MAX - 40 ? lo + 40 : INT32_MAX;
      }
      g_mutate = 0;
      const auto walked = model_walk(&m, lo, hi, start, end);
      ASSERT_EQ(index_walk(&ix, lo, hi, start, end), walked) << "query " << q;
      std::vector<std::pair<Point, void*>> by_grid;
      if (grid_walk(&ix, lo, hi, start, end, &by_grid)) {
        ++gridded;
        ASSERT_EQ(by_grid, walked) << "query " << q;
      }
      std::vector<std::pair<Point, void*>> by_rows;
      const bool long_rows = ix.count > 8 * ix.rows;
      ASSERT_EQ(row_walk(&ix, lo, hi, start, end, &by_rows), long_rows);
      if (long_rows) {
        ++by_table;
        ASSERT_EQ(by_rows, walked) << "query " << q;
        std::vector<PidxPoint> pts;
        ASSERT_TRUE(pidx_row_points(&ix, lo, hi, start, end, &pts));
        std::vector<std::pair<Point, void*>> listed, in_window;
        for (const PidxPoint& p : pts) listed.push_back({{p.row, p.cell}, p.data});
        for (auto it = m.lower_bound({lo, INT32_MIN}); it != m.end() && it->first.first <= hi; ++it)
          if (it->first.second >= start && it->first.second <= end) in_window.push_back(*it);
        ASSERT_EQ(listed, in_window) << "query " << q;
      }
      if (q % 10 != 0) continue;
      // The same walk with a visitor that changes what it walks: the index
      // walk works on the index, the model walk on a copy of the model.
      Model before = m;
      PointIndex* saved_ix = g_ix;
      g_ix = &ix;
      g_model = &m;
      g_mutate = 3;
      const bool by_grid_walk = q % 20 == 10;  // every other such walk through the grid
      const bool by_row_walk = long_rows && q % 40 == 0;  // every fourth over long rows through their table
      std::vector<std::pair<Point, void*>> got;
      if (by_row_walk) {
        ASSERT_TRUE(row_walk(&ix, lo, hi, start, end, &got));
      } else if (!by_grid_walk || !grid_walk(&ix, lo, hi, start, end, &got)) {
        got = index_walk(&ix, lo, hi, start, end);
      }
      const Model after = m;
      m = before;
      PointIndex scratch;
      for (const auto& [p, data] : m) pidx_insert(&scratch, p.first, p.second, data);
      g_ix = &scratch;
      const auto want_seen = model_walk(&m, lo, hi, start, end);
      g_mutate = 0;
      g_ix = saved_ix;
      ASSERT_EQ(got, want_seen) << "query " << q;
      ASSERT_EQ(m, after);
    }
  }

  // The nearest rows above and below, as the map has them.
  for (int32_t row : {-3001, -40, 0, 17, 2999, INT32_MAX - 1}) {
    int32_t got = 0;
    auto above = m.lower_bound({row + 1, INT32_MIN});
    ASSERT_EQ(pidx_next_row(&ix, row, true, &got), above != m.end());
    if (above != m.end()) {
      EXPECT_EQ(got, above->first.first);
    }
    auto below = m.lower_bound({row, INT32_MIN});
    ASSERT_EQ(pidx_next_row(&ix, row, false, &got), below != m.begin());
    if (below != m.begin()) {
      EXPECT_EQ(got, std::prev(below)->first.first);
    }
  }
  // Many rows at once (more than one batch), held and not, and the ends.
  std::vector<int32_t> asked = {INT32_MIN, INT32_MAX, INT32_MAX - 1, INT32_MIN + 1};
  for (auto it = m.begin(); it != m.end(); ++it)
    if (asked.size() < 200 && (it->first.first % 7 == 0 || it->first.first % 11 == 3))
      for (int32_t d : {-1, 0, 1})
        if (int64_t{it->first.first} + d >= INT32_MIN && int64_t{it->first.first} + d <= INT32_MAX)
          asked.push_back(it->first.first + d);
  for (int i = 0; i < 40; ++i) asked.push_back(at(-3200, 3200));
  for (bool up : {true, false}) {
    std::vector<int32_t> next(asked.size(), 7);
    std::unique_ptr<bool[]> has(new bool[asked.size()]);
    pidx_next_rows(&ix, asked.data(), static_cast<int32_t>(asked.size()), up, next.data(), has.get());
    for (size_t i = 0; i < asked.size(); ++i) {
      int32_t want = 0;
      ASSERT_EQ(has[i], pidx_next_row(&ix, asked[i], up, &want)) << asked[i] << " up " << up;
      if (has[i]) {
        EXPECT_EQ(next[i], want) << asked[i] << " up " << up;
      }
    }
  }
  pidx_clear(&ix);
  EXPECT_EQ(ix.count, 0);
  EXPECT_EQ(pidx_walk_window(&ix, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, record), 1);
  bool none = true;
  int32_t row = 0, next_row = 0;
  pidx_next_rows(&ix, &row, 1, true, &next_row, &none);
  EXPECT_FALSE(none);
}

TEST(PointIndex, HoldsAndWalksWhatASortedMapDoes) {
  int gridded = 0, by_table = 0;
  holds_and_walks(false, &gridded, &by_table);
  EXPECT_GT(gridded, 200);
}

// Over long rows the table of rows serves the walks once the index has
// stayed unchanged over a run of them.
TEST(PointIndex, LongRowsAreWalkedThroughTheirTableAsTheMapIs) {
  int gridded = 0, by_table = 0;
  holds_and_walks(true, &gridded, &by_table);
  EXPECT_GT(by_table, 200);
}

// Long rows with gaps between them: once the table of rows is made, asking
// it whether rows lo..hi hold a row answers as the map does, for windows
// in the gaps, on a row, across several and past both ends, asked in and
// out of order (the hint moves); before it is made, and after a change, it
// answers -1.
TEST(PointIndex, TableOfRowsSaysWhetherAWindowMeetsARow) {
  PointIndex ix;
  Model m;
  const int32_t rows[] = {-900, -300, -299, 0, 40, 41, 42, 700, 2000};
  for (int32_t r : rows)
    for (int32_t c = 0; c < 200; ++c) put(&ix, &m, r, c * 3);
  EXPECT_EQ(pidx_rows_meet(&ix, -1000, 3000), -1);  // no table yet
  std::vector<std::pair<Point, void*>> seen;
  ASSERT_TRUE(row_walk(&ix, 0, 0, 0, 10, &seen));
  struct Case {
    int32_t lo, hi;
  };
  const Case cases[] = {{-2000, -901}, {-900, -900}, {-899, -301}, {-301, -300}, {-298, -1}, {1, 39}, {43, 699},
                        {40, 40}, {42, 700}, {701, 1999}, {2001, INT32_MAX}, {INT32_MIN, -901}, {INT32_MIN, INT32_MAX},
                        {5, 4}, {700, 41}, {-100, 100}, {2000, 2000}, {1999, 2001}};
  for (int round = 0; round < 2; ++round)
    for (size_t k = 0; k < std::size(cases); ++k) {
      const Case& c = cases[round ? std::size(cases) - 1 - k : k];
      const auto it = m.lower_bound({c.lo, INT32_MIN});
      const int want = c.lo <= c.hi && it != m.end() && it->first.first <= c.hi ? 1 : 0;
      EXPECT_EQ(pidx_rows_meet(&ix, c.lo, c.hi), want) << c.lo << ".." << c.hi;
    }
  put(&ix, &m, 500, 1);
  EXPECT_EQ(pidx_rows_meet(&ix, 400, 600), -1);  // the table is stale
}

int stop_at_third(int32_t, int32_t, void*) { return ++g_mutate == 3 ? 1 : 0; }
int leave_rows(int32_t row, int32_t cell, void* data) {
  g_seen.push_back({{row, cell}, data});
  return 2;
}

// ---- walks over a band of the grid ----

PidxBand g_band;

bool in_band(int32_t row, int32_t cell) {
  const int64_t r = row, c = cell;
  return c >= g_band.lo_up + r && c >= g_band.lo_down - r && c <= g_band.hi_up + r && c <= g_band.hi_down - r;
}

// A visitor that does nothing outside the band: 0 below its low edge, 2
// past its high edge; record inside it.
int record_in_band(int32_t row, int32_t cell, void* data) {
  if (!in_band(row, cell)) return cell > g_band.hi_up + row || cell > g_band.hi_down - row ? 2 : 0;
  return record(row, cell, data);
}

// Bands between 45-degree lines over short rows: the band walk visits the
// band's points of the window in the walk's order, as the grid walk with a
// visitor that passes over the others does; also when the visitor changes
// the index. Narrow and wide bands, empty ones, bands across the window's
// edges and the grid's outer buckets.
TEST(PointIndex, BandWalksVisitWhatWindowWalksVisitInTheBand) {
  std::mt19937 rng(9);
  auto at = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
  Model m;
  PointIndex ix;
  for (int i = 0; i < 6000; ++i) put(&ix, &m, at(-2000, 2000), at(-2000, 2000));
  for (int i = 0; i < 40; ++i) put(&ix, &m, at(-2000000, 2000000), at(-2000000, 2000000));  // outer buckets
  int banded = 0, visits = 0;
  for (int q = 0; q < 400; ++q) {
    const int32_t lo = at(-2200, 1800), hi = lo + at(0, 600), start = at(-2200, 1800), end = start + at(0, 600);
    const int64_t mid = (int64_t{lo} + hi) / 2, across = (int64_t{start} + end) / 2;
    const int64_t width = at(0, 3) == 0 ? at(-5, 5) : at(0, 120), ext = at(0, 60);
    if (q % 2)  // along cell = row + offset
      g_band = PidxBand{across - mid - width - ext, INT32_MIN, across - mid + width, INT32_MAX};
    else  // along cell = offset - row, cut by a rising edge too
      g_band = PidxBand{across - mid - 4 * width, across + mid - width - ext, across - mid + 4 * width,
                        across + mid + width};
    if (q % 7 == 0) g_band = PidxBand{-4000000, -4000000, 4000000, 4000000};  // the whole window
    g_mutate = 0;
    std::vector<std::pair<Point, void*>> want;
    for (const auto& v : model_walk(&m, lo, hi, start, end))
      if (in_band(v.first.first, v.first.second)) want.push_back(v);
    g_seen.clear();
    const int r = pidx_grid_walk_band(&ix, lo, hi, start, end, g_band, record);
    if (r < 0) {
      EXPECT_TRUE(g_seen.empty());
      continue;
    }
    ++banded;
    visits += static_cast<int>(want.size());
    EXPECT_EQ(r, 1);
    ASSERT_EQ(g_seen, want) << "query " << q;
    std::vector<PidxPoint> pts;
    ASSERT_TRUE(pidx_grid_points_band(&ix, lo, hi, start, end, g_band, &pts));
    EXPECT_EQ(pts.size(), want.size()) << "query " << q;
    if (q % 5 != 0) continue;
    // With a visitor that changes the index, against the grid walk over a
    // copy with the same visitor.
    PointIndex copy;
    Model copy_model = m;
    for (const auto& [p, data] : m) pidx_insert(&copy, p.first, p.second, data);
    g_mutate = 3;
    g_ix = &ix, g_model = &m;
    g_seen.clear();
    ASSERT_GE(pidx_grid_walk_band(&ix, lo, hi, start, end, g_band, record_in_band), 0);
    const auto got = g_seen;
    g_ix = &copy, g_model = &copy_model;
    g_seen.clear();
    if (pidx_grid_walk(&copy, lo, hi, start, end, record_in_band) < 0) pidx_walk_window(&copy, lo, hi, start, end, record_in_band);
    g_mutate = 0;
    g_ix = nullptr, g_model = nullptr;
    ASSERT_EQ(got, g_seen) << "query " << q;
    ASSERT_EQ(m, copy_model) << "query " << q;
  }
  EXPECT_GT(banded, 300);
  EXPECT_GT(visits, 1000);
}

TEST(PointIndex, VisitorsStopTheWalkOrLeaveTheRow) {
  PointIndex ix;
  Model m;
  for (int32_t row = 0; row < 10; ++row)  // rows short enough for the grid
    for (int32_t cell = 0; cell < 8; ++cell) put(&ix, &m, row, cell);
  g_mutate = 0;
  EXPECT_EQ(pidx_walk_window(&ix, 0, 9, 0, 7, stop_at_third), 0);
  EXPECT_EQ(g_mutate, 3);
  g_seen.clear();
  EXPECT_EQ(pidx_walk_window(&ix, 2, 5, 4, 6, leave_rows), 1);
  const std::vector<std::pair<Point, void*>> want = {
      {{5, 4}, tag(5, 4)}, {{4, 4}, tag(4, 4)}, {{3, 4}, tag(3, 4)}, {{2, 4}, tag(2, 4)}};
  EXPECT_EQ(g_seen, want);
  g_mutate = 0;
  EXPECT_EQ(pidx_grid_walk(&ix, 0, 9, 0, 7, stop_at_third), 0);
  EXPECT_EQ(g_mutate, 3);
  g_seen.clear();
  EXPECT_EQ(pidx_grid_walk(&ix, 2, 5, 4, 6, leave_rows), 1);
  EXPECT_EQ(g_seen, want);
  g_mutate = 0;
}

}  // namespace

// Points put in cell after cell across all rows (the pins of component
// rows: each in the next row), into two indexes in turn, with erases and
// points behind on the way: the index holds and walks what the map does.
TEST(PointIndex, InsertsSteppingThroughTheRowsHoldWhatTheMapHolds) {
  PointIndex ix[2];
  Model m[2];
  for (int32_t cell = 0; cell < 120; ++cell)
    for (int32_t row = 0; row < 400; ++row) {
      if ((row * 13 + cell) % 17 == 0) continue;  // rows without a point now and then
      const int which = row % 7 == 3 ? 1 : 0;
      put(&ix[which], &m[which], row * 5 + (cell % 3), cell * 10);
      if (row % 97 == 50) drop(&ix[which], &m[which], row * 5, cell * 10 - 10);
      if (row % 131 == 7) put(&ix[which], &m[which], row * 5 - 200, cell * 10 - 5);  // behind
    }
  for (int which = 0; which < 2; ++which) {
    SCOPED_TRACE(which);
    ASSERT_EQ(ix[which].count, static_cast<int64_t>(m[which].size()));
    int64_t distinct = 0;
    for (auto it = m[which].begin(); it != m[which].end(); ++it)
      distinct += it == m[which].begin() || std::prev(it)->first.first != it->first.first;
    EXPECT_EQ(ix[which].rows, distinct);
    for (const auto& [p, data] : m[which]) ASSERT_EQ(pidx_find(&ix[which], p.first, p.second), data);
    g_seen.clear();
    g_mutate = 0;
    EXPECT_EQ(pidx_walk_window(&ix[which], INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, record), 1);
    EXPECT_EQ(g_seen, model_walk(&m[which], INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX));
  }
}

namespace {

// The leaves as the searches rely on them: none empty, keys ascending
// across all of them, first[i] each leaf's smallest key, the fences the
// keys of each group's first place (INT64_MAX past the points).
void expect_leaves_sound(const PointIndex& ix) {
  ASSERT_EQ(ix.first.size(), ix.leaves.size());
  int64_t count = 0;
  bool any = false;
  int64_t last = 0;
  for (size_t l = 0; l < ix.leaves.size(); ++l) {
    const PointIndexLeaf& leaf = *ix.leaves[l];
    ASSERT_GT(leaf.n, 0) << "leaf " << l;
    ASSERT_LE(leaf.n, kPidxLeafCap) << "leaf " << l;
    EXPECT_EQ(ix.first[l], leaf.key[0]) << "leaf " << l;
    for (int32_t i = 0; i < leaf.n; ++i) {
      if (any) {
        ASSERT_LT(last, leaf.key[i]) << "leaf " << l << " place " << i;
      }
      last = leaf.key[i];
      any = true;
    }
    for (int32_t j = 0; j < kPidxFences; ++j) {
      const int32_t at = kPidxGroup * (j + 1);
      EXPECT_EQ(leaf.fence[j], at < leaf.n ? leaf.key[at] : INT64_MAX) << "leaf " << l << " fence " << j;
    }
    count += leaf.n;
  }
  EXPECT_EQ(count, ix.count);
}

struct StageCase {
  const char* name;
  int32_t points;
  int order;  // 0 random over the range, 1 key order, 2 falling, 3 rows of columns, 4 one row shuffled
  int32_t rows, cells;  // range of rows and cells (0: the whole int32 range)
};
const StageCase kStageCases[] = {
    {"none", 0, 0, 10, 10},
    {"one", 1, 0, 10, 10},
    {"few random", 31, 0, 20, 20},
    {"at the insertion sort's end", 32, 0, 20, 20},
    {"random, many twice", 3000, 0, 40, 40},
    {"random over every key", 5000, 0, 0, 0},
    {"in key order", 2049, 1, 100, 100},
    {"falling", 2049, 2, 100, 100},
    {"rows of columns (pins row after row)", 20000, 3, 1330, 150},
    {"one row shuffled", 4000, 4, 1, 100000},
    {"one row, fewer keys than a digit has", 600, 4, 1, 1500},
    {"wide rows, few cells", 20000, 0, 0, 8},
    {"few rows, wide cells", 20000, 0, 8, 0},
};

}  // namespace

// Points staged in any order and sorted into the leaves at the build: each
// insert refused exactly where the index refuses it, the counts moving as
// the index's do, and the filled index holding, walking and taking edits as
// the index filled one insert at a time.
TEST(PointIndex, StagedPointsSortIntoTheIndexTheInsertsFill) {
  for (const StageCase& c : kStageCases) {
    SCOPED_TRACE(c.name);
    std::mt19937 rng(11);
    auto in = [&](int32_t range) {
      if (range == 0) return static_cast<int32_t>(rng());
      return std::uniform_int_distribution<int32_t>(-range / 2, range - range / 2 - 1)(rng);
    };
    std::vector<Point> points;
    for (int32_t i = 0; i < c.points; ++i) {
      switch (c.order) {
        case 1: points.push_back({i / 50, i % 50 * 3}); break;
        case 2: points.push_back({(c.points - i) / 50, (c.points - i) % 50 * 3}); break;
        case 3: points.push_back({i % c.rows * 7 - 4000, i / c.rows * 12 - 900}); break;
        default: points.push_back({in(c.rows), in(c.cells)});
      }
    }
    if (c.order == 4)
      for (Point& p : points) p.first = 5;
    // The extreme keys (the first of them the table's free mark) and points twice.
    if (c.points >= 31) {
      points.insert(points.begin() + 7, {INT32_MIN, INT32_MIN});
      points.push_back({INT32_MIN, INT32_MIN});
      points.push_back({INT32_MAX, INT32_MAX});
      points.push_back({INT32_MIN, INT32_MAX});
      points.push_back({INT32_MAX, INT32_MIN});
      for (int32_t i = 0; i < c.points / 10; ++i) points.push_back(points[static_cast<size_t>(i) * 7 % points.size()]);
    }
    PointIndex one, staged;
    PidxStage stage;
    if (c.order == 3) stage.last = 1000;  // room made ahead, as after an earlier build
    for (size_t i = 0; i < points.size(); ++i) {
      auto* data = reinterpret_cast<void*>(static_cast<uintptr_t>(i * 2 + 1));
      const bool in_one = pidx_insert_new(&one, points[i].first, points[i].second, data);
      pidx_stage_prefetch(&stage, points[i].first, points[i].second);
      ASSERT_EQ(pidx_stage_insert(&staged, &stage, points[i].first, points[i].second, data), in_one) << i;
      ASSERT_EQ(staged.count, one.count);
      ASSERT_EQ(staged.changes, one.changes);
    }
    EXPECT_TRUE(staged.leaves.empty());
    pidx_stage_fill(&staged, &stage);
    EXPECT_TRUE(stage.points.empty());
    EXPECT_TRUE(stage.table.empty());
    EXPECT_EQ(stage.last, static_cast<size_t>(one.count));
    expect_leaves_sound(staged);
    EXPECT_EQ(staged.count, one.count);
    EXPECT_EQ(staged.rows, one.rows);
    EXPECT_EQ(staged.changes, one.changes);
    for (const Point& p : points) ASSERT_EQ(pidx_find(&staged, p.first, p.second), pidx_find(&one, p.first, p.second));
    g_mutate = 0;
    EXPECT_EQ(index_walk(&staged, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX),
              index_walk(&one, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX));
    // Edits after: erases and inserts into the full leaves.
    for (int step = 0; step < 600 && !points.empty(); ++step) {
      const Point p = step % 2 ? points[static_cast<size_t>(step) * 131 % points.size()]
                               : Point{in(c.rows), in(c.cells)};
      auto* data = reinterpret_cast<void*>(static_cast<uintptr_t>(step * 2 + 1000001));
      if (step % 3 == 0) {
        pidx_erase(&one, p.first, p.second);
        pidx_erase(&staged, p.first, p.second);
      } else {
        pidx_insert(&one, p.first, p.second, data);
        pidx_insert(&staged, p.first, p.second, data);
      }
    }
    expect_leaves_sound(staged);
    EXPECT_EQ(staged.count, one.count);
    EXPECT_EQ(staged.rows, one.rows);
    EXPECT_EQ(index_walk(&staged, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX),
              index_walk(&one, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX));
    // The stage serves again after its build.
    PointIndex again;
    for (const Point& p : points) pidx_stage_insert(&again, &stage, p.first, p.second, tag(p.first, p.second));
    pidx_stage_fill(&again, &stage);
    expect_leaves_sound(again);
    EXPECT_EQ(again.count, static_cast<int64_t>(stage.last));
  }
}
