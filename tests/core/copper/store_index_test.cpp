// The searches step through the trees with cursors, walk windows and strips
// through the trees' point indexes and their grids and find vectors through
// an index; with all off every step searches from the root, every window
// walks the tree and every vector list is walked whole, as the searches did
// before. Both ways must visit the same elements in the same order, also
// while visitors remove and add elements.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/copper/spatial_search.h"
#include "core/route/area_search.h"
#include "libs/records/point_index.h"
#include "tests/core/copper/store_fixture.h"

namespace {

std::vector<std::string> g_log;
int g_mutate;  // 0 none; else every g_mutate-th straight element is removed and one added
bool g_cross;  // the one added is of another kind (a tree walked later in the same sweep)
int g_seen;
bool g_axis_queries;  // more sweeps of one layer in the window form

std::string describe(const TrcHandle* h) {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if ((h->kind & 0x7F) < TRC_ARC) trc_get_ends(h, &x1, &y1, &x2, &y2);
  return std::to_string(h->layer) + ":" + std::to_string(h->kind & 0x7F) + ":" + std::to_string(x1) + "," +
         std::to_string(y1) + "-" + std::to_string(x2) + "," + std::to_string(y2);
}

int log_trace(TrcHandle* h) {
  g_log.push_back(describe(h));
  ++g_seen;
  if (g_mutate && (h->kind & 0x7F) <= TRC_VECTOR && g_seen % g_mutate == 0) {
    int32_t x1, y1, x2, y2;
    trc_get_ends(h, &x1, &y1, &x2, &y2);
    trc_unlink(h);
    if (!g_cross)
      trc_insert(x1 + 25400, y1 + 50800, x2 + 25400, y2 + 50800, h->layer, 1, 1, 0);
    else if ((h->kind & 0x7F) == TRC_HORZ)
      trc_insert(x1 + 25400, y1 - 50800, x1 + 25400, y1 + 50800, h->layer, 1, 1, 0);
    else
      trc_insert(x1 - 50800, y1 + 25400, x1 + 50800, y1 + 25400, h->layer, 1, 1, 0);
    return -1;
  }
  return 0;
}

int log_pad(PadHandle* p) {
  g_log.push_back("pad " + std::to_string(p->x) + "," + std::to_string(p->y));
  if (g_mutate && ++g_seen % g_mutate == 0) {
    const int32_t x = p->x, y = p->y;
    pad_unlink(p);
    pad_insert(x + 25400, y - 50800, nullptr, 1, 240, 0, 0, 0, 3, 0);
    return -1;
  }
  return 0;
}

// Empty stores on new pools.
void fresh_stores() {
  pad_pools_destroy();
  trc_pools_destroy();
  node_tree_reset();
  cnode_pool_create(1024);
  trc_pools_create();
  pad_pools_create();
}

// A board of every straight kind, some vectors and pins, and a fixed set of
// queries of every search form; the log of everything visited. With
// long_rows the elements and pins keep to a few rows and columns of each
// tree, hundreds of points long.
std::vector<std::string> run(bool indexed, int mutate, bool long_rows = false, bool gather = true, bool band = true,
                             bool one_window = true, bool finders = false) {
  fresh_stores();
  const bool old = avl_cursors_enable(indexed), old_index = trc_vector_index_enable(indexed);
  const bool old_points = pidx_walks_enable(indexed), old_gather = trc_sweep_gather_enable(indexed && gather);
  const bool old_band = trc_sweep_band_enable(indexed && band);
  const bool old_one = trc_sweep_one_window_enable(indexed && one_window);
  constexpr int32_t kMil = 25400, kHalf = 400 * kMil;
  std::mt19937 rng(5);
  auto at = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
  for (int i = 0; i < 3000; ++i) {
    int32_t x = at(-kHalf, kHalf) / kMil * kMil, y = at(-kHalf, kHalf) / kMil * kMil, len = at(1, 60) * kMil;
    int32_t layer = 1 + i % 2, kind = at(0, 9);
    if (long_rows) {  // a row's key on a coarse grid, the start anywhere along it
      const int32_t t = at(-kHalf, kHalf) / kMil * kMil;
      x = at(-6, 6) * 60 * kMil, y = at(-6, 6) * 60 * kMil;
      if (kind < 4) x = t;
      else if (kind < 7) y = t;
      else if (kind < 8) x += t / 2, y += t / 2;
      else if (kind < 9) x += t / 2, y -= t / 2;
    }
    if (kind < 4) trc_insert(x, y, x + len, y, layer, 1, 1, 0);
    else if (kind < 7) trc_insert(x, y, x, y + len, layer, 1, 1, 0);
    else if (kind < 8) trc_insert(x, y, x + len, y + len, layer, 1, 1, 0);
    else if (kind < 9) trc_insert(x, y, x + len, y - len, layer, 1, 1, 0);
    else if (i % 20 == 19) trc_insert(x, y, x - len, y + len / 3, layer, 1, 1, 0);  // given right to left
    else trc_insert(x, y, x + len, y + len / 3, layer, 1, 1, 0);
  }
  for (int i = 0; i < 600; ++i)
    pad_insert(long_rows ? at(-6, 6) * 60 * kMil : at(-kHalf, kHalf) / kMil * kMil, at(-kHalf, kHalf) / kMil * kMil,
               nullptr, 1, 240, 0, 0, 0, 3, 0);
  g_log.clear();
  g_mutate = mutate;
  g_seen = 0;
  for (int q = 0; q < 120; ++q) {
    int32_t x = at(-kHalf, kHalf), y = at(-kHalf, kHalf), d = at(0, 30) * kMil, w = at(1, 200) * kMil;
    if (q >= 60) x = x / kMil * kMil, y = y / kMil * kMil;  // windows that end on the elements' grid
    g_log.push_back("query " + std::to_string(q));
    trc_sweep(x, y, x + w, y + w / 2, SWEEP_WINDOW, 0, q % 3, TRC_ALL, log_trace);
    trc_sweep(x, y, x, y, SWEEP_SEGMENT, d, 0, TRC_ALL, log_trace);
    trc_sweep(x, y, x + w, y, SWEEP_SEGMENT, d, 1, TRC_ALL, log_trace);
    trc_sweep(x, y, x + w, y - w, SWEEP_SEGMENT, d, 2, TRC_ALL, log_trace);
    trc_sweep(x + w, y + w, x, y, SWEEP_SEGMENT, d, 0, TRC_STRAIGHT, log_trace);
    trc_sweep(x, y, x + w, y + w / 3, SWEEP_SEGMENT, d, 1, TRC_ALL, log_trace);
    if (g_axis_queries) {
      trc_sweep(x, y + w, x, y, SWEEP_SEGMENT, d, 2, TRC_ALL, log_trace);
      trc_sweep(x, y, x, y, SWEEP_SEGMENT, d, 1 + q % 2, TRC_ALL, log_trace);
      trc_sweep(x + w, y, x, y + w, SWEEP_WINDOW, d, 2, TRC_VERT | TRC_DIAG_DOWN | TRC_VECTOR, log_trace);
      trc_sweep(x, y, x + w, y, SWEEP_WINDOW, d, 1, TRC_HORZ | TRC_DIAG_UP, log_trace);
      trc_sweep(x, y, x, y, SWEEP_WINDOW, d, 1 + q % 2, TRC_STRAIGHT, log_trace);
    }
    trc_scan_plus(x, y, x + w, y, d, d, 1 + q % 2, TRC_STRAIGHT, log_trace);
    trc_scan_minus(x, y, x, y + w, d, d, 1 + q % 2, TRC_STRAIGHT, log_trace);
    trc_scan_plus(x, y, x + w, y + w, d, d, 1, TRC_DIAG_UP, log_trace);
    for (int32_t kind : {TRC_HORZ, TRC_VERT, TRC_DIAG_UP, TRC_DIAG_DOWN}) {
      const int32_t y2 = kind == TRC_VERT ? y + w : kind == TRC_DIAG_UP ? y + w : kind == TRC_DIAG_DOWN ? y - w : y;
      pad_scan_plus(x, y, kind == TRC_VERT ? x : x + w, y2, d + 1, kind, 3, log_pad);
      pad_scan_minus(x, y, kind == TRC_VERT ? x : x - w, kind == TRC_VERT ? y - w : y, d + 1, kind, 3, log_pad);
    }
    pad_search_window(x, y, x + w, y + w, 1, d, q % 3, log_pad);
    pad_search_window(x, y, x + w, q % 2 ? y + w : y - w, 0, d, q % 3, log_pad);  // the strip along it
    if (!finders) continue;
    // Points near elements and pins as well as anywhere; every layer and one.
    const int32_t px = q % 2 ? x / kMil * kMil : x, py = q % 4 < 2 ? y / kMil * kMil : y;
    for (int32_t layer : {0, 1 + q % 2}) {
      for (uint8_t kinds : {TRC_ALL, TRC_VECTOR, TRC_STRAIGHT}) {
        TrcHandle* h = trc_find_at(px, py, d + kMil, layer, kinds);
        g_log.push_back(h ? "find " + describe(h) : "find none");
        trc_handle_free(h);
      }
      TrcHandle* n = trc_find_at_net(px, py, d + kMil, layer, 1, -1, TRC_ALL);
      g_log.push_back(n ? "net " + describe(n) : "net none");
      trc_handle_free(n);
      TrcHandle* k = trc_pick_at(px, py, d, layer, TRC_ALL);
      g_log.push_back(k ? "pick " + describe(k) : "pick none");
      trc_handle_free(k);
      PadHandle* pin = pad_find_nearest(px, py, d + 20 * kMil, layer);
      g_log.push_back(pin ? "pin " + std::to_string(pin->x) + "," + std::to_string(pin->y) : "pin none");
      pad_handle_free(pin);
    }
  }
  g_mutate = 0;
  avl_cursors_enable(old);
  trc_vector_index_enable(old_index);
  pidx_walks_enable(old_points);
  trc_sweep_gather_enable(old_gather);
  trc_sweep_band_enable(old_band);
  trc_sweep_one_window_enable(old_one);
  return g_log;
}

TEST_F(StoreTest, IndexedSearchesVisitWhatFullSearchesVisit) {
  const std::vector<std::string> stepped = run(true, 0), searched = run(false, 0);
  ASSERT_GT(stepped.size(), 2000u);
  EXPECT_EQ(stepped, searched);
}

TEST_F(StoreTest, IndexedSearchesFollowVisitorsThatChangeTheStore) {
  const std::vector<std::string> stepped = run(true, 3), searched = run(false, 3);
  ASSERT_GT(stepped.size(), 2000u);
  EXPECT_EQ(stepped, searched);
}

// A window sweep gathers every tree's grid points before its first visit;
// a visitor's change to a tree walked later sends that walk to its grid
// again. The same as gathering each tree's points when its walk begins,
// and as the full searches.
TEST_F(StoreTest, SweepsGatheringAheadVisitWhatSweepsGatheringPerTreeVisit) {
  for (bool cross : {false, true})
    for (int mutate : {0, 3, 7}) {
      g_cross = cross;
      const std::vector<std::string> ahead = run(true, mutate), per_tree = run(true, mutate, false, false);
      const std::vector<std::string> searched = run(false, mutate);
      g_cross = false;
      ASSERT_GT(ahead.size(), 2000u);
      EXPECT_EQ(ahead, per_tree) << "mutate " << mutate << " cross " << cross;
      EXPECT_EQ(ahead, searched) << "mutate " << mutate << " cross " << cross;
    }
}

// Where a walk takes its rows and cells from the box around a diagonal
// band (the horizontal and vertical trees in a diagonal sweep, the pins
// along a diagonal), only the band's grid points are taken; the same as
// taking every point of the box, and as the full searches, also when
// visitors change the trees (on by key from there).
TEST_F(StoreTest, SweepsOverTheBandOfTheirBoxVisitWhatSweepsOverTheBoxVisit) {
  for (bool cross : {false, true})
    for (int mutate : {0, 2, 5}) {
      g_cross = cross;
      const std::vector<std::string> band = run(true, mutate), box = run(true, mutate, false, true, false);
      const std::vector<std::string> searched = run(false, mutate);
      g_cross = false;
      ASSERT_GT(band.size(), 2000u);
      EXPECT_EQ(band, box) << "mutate " << mutate << " cross " << cross;
      EXPECT_EQ(band, searched) << "mutate " << mutate << " cross " << cross;
    }
}

// The finders (the element or pin nearest a point) over the indexes find
// what they find over the full searches, also after visitors changed the
// store.
TEST_F(StoreTest, FindersOverTheIndexesFindWhatFullSearchesFind) {
  for (int mutate : {0, 3}) {
    const std::vector<std::string> indexed = run(true, mutate, false, true, true, true, true);
    const std::vector<std::string> searched = run(false, mutate, false, true, true, true, true);
    int found = 0;
    for (const std::string& line : indexed) found += line.rfind("find 1", 0) == 0 || line.rfind("find 2", 0) == 0;
    EXPECT_GT(found, 100);
    EXPECT_EQ(indexed, searched) << "mutate " << mutate;
  }
}

// Long rows are searched through the indexes' tables of rows once the
// store has stayed unchanged over a run of searches, and through the trees
// until then and after a visitor's change.
TEST_F(StoreTest, IndexedSearchesOverLongRowsVisitWhatFullSearchesVisit) {
  for (int mutate : {0, 3, 40}) {
    const std::vector<std::string> stepped = run(true, mutate, true), searched = run(false, mutate, true);
    ASSERT_GT(stepped.size(), 2000u);
    EXPECT_EQ(stepped, searched) << "mutate " << mutate;
  }
}

// A sweep of one layer in the window form (windows, segments along an axis,
// points) has a set-up of its own; the same visits as through the set-up
// of every form, with and without gathering ahead, over short and long
// rows, while visitors change the trees walked and those walked later.
TEST_F(StoreTest, SweepsOfOneWindowVisitWhatSweepsOfEveryFormVisit) {
  struct Case {
    bool long_rows, gather;
    int mutate;
    bool cross;
  };
  const Case cases[] = {{false, true, 0, false}, {false, false, 0, false}, {false, true, 3, true},
                        {false, false, 3, false}, {false, false, 7, true}, {true, true, 0, false},
                        {true, false, 3, false},  {true, false, 40, true}};
  struct Axis {
    Axis() { g_axis_queries = true; }
    ~Axis() { g_axis_queries = false; }
  } axis;
  for (const Case& k : cases) {
    g_cross = k.cross;
    const std::vector<std::string> one = run(true, k.mutate, k.long_rows, k.gather, true, true);
    const std::vector<std::string> every = run(true, k.mutate, k.long_rows, k.gather, true, false);
    g_cross = false;
    ASSERT_GT(one.size(), 2000u);
    EXPECT_EQ(one, every) << "long rows " << k.long_rows << " gather " << k.gather << " mutate " << k.mutate
                          << " cross " << k.cross;
  }
}

// ---- list walks ----
// The list walks load records ahead from where the last walk of the list
// met them; whatever changed since, they visit the list as linked. The
// same edits on fresh boards, walked by the searches and by a plain loop
// over the links, must log the same.

using Walker = void (*)(int32_t layer, TrcVisitor visit);
Walker g_walker;
int g_nest_every;  // a nested walk of the list from every n-th visit, 0 none

void links_walk(int32_t layer, TrcVisitor visit) {
  TrcListRec* last = trc_list_last(layer, TRC_VECTOR);
  if (!last) return;
  trc_vector_walk_begin(layer);
  for (TrcListRec* r = trc_list_first(layer, TRC_VECTOR); r; r = r->next) {
    if (!(r->flags & TRC_FLAG_DELETED)) {
      TrcHandle h{TRC_HANDLE_MARK, TRC_VECTOR, 0, layer, 0, 0, r};
      visit(&h);
      if (h.kind & TRC_UNLINKED) trc_record_free(&h);
    }
    if (r == last) break;
  }
  trc_vector_walk_end(layer);
}

void search_walk(int32_t layer, TrcVisitor visit) { trc_walk_layer_plain(layer, TRC_VECTOR, visit); }

int log_inner(TrcHandle* h) {
  g_log.push_back("  inner " + describe(h));
  return 0;
}

int log_list(TrcHandle* h) {
  g_log.push_back(describe(h));
  ++g_seen;
  if (g_nest_every && g_seen % g_nest_every == 0) g_walker(h->layer, log_inner);
  if (g_mutate && g_seen % g_mutate == 0) {
    int32_t x1, y1, x2, y2;
    trc_get_ends(h, &x1, &y1, &x2, &y2);
    trc_unlink(h);
    trc_insert(x1 + 25400, y1 + 50800, x2 + 25400, y2 + 76200, h->layer, 1, 1, 0);
    return -1;
  }
  return 0;
}

std::vector<TrcHandle*> g_kept;
int keep_every_seventh(TrcHandle* h) {
  if (++g_seen % 7 == 0) g_kept.push_back(trc_handle_copy(trc_handle_alloc(), h));
  return 0;
}

std::vector<std::string> list_walks(Walker walker) {
  fresh_stores();
  g_walker = walker;
  g_log.clear();
  std::mt19937 rng(9);
  auto at = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
  auto add = [&](int n) {
    for (int i = 0; i < n; ++i) {
      const int32_t x = at(-4000, 4000) * 25400, y = at(-4000, 4000) * 25400, len = at(1, 80) * 25400;
      trc_insert(x, y, x + len, y + len / 3, 1 + i % 3 / 2, 1, 1, 0);  // layers 1, 1, 2: interleaved records
    }
  };
  auto walk = [&](const char* what, int mutate, int nest) {
    g_log.push_back(what);
    g_mutate = mutate, g_nest_every = nest, g_seen = 0;
    walker(1, log_list);
    g_mutate = 0, g_nest_every = 0;
  };
  add(300);
  walk("first", 0, 0);
  walk("again", 0, 0);
  g_seen = 0;
  walker(1, keep_every_seventh);  // every seventh taken out between walks
  for (TrcHandle* h : g_kept) {
    trc_unlink(h);
    trc_handle_free(h);
  }
  g_kept.clear();
  walk("after removals", 0, 0);
  add(60);
  walk("after appends", 0, 0);
  walk("removing and adding", 5, 0);
  walk("nested walks", 0, 11);
  walk("nested walks removing", 4, 9);
  walk("after the walks' changes", 0, 0);
  trc_vector_layer_clear(1);
  walk("cleared", 0, 0);
  add(120);
  walk("filled again", 0, 0);
  return g_log;
}

TEST_F(StoreTest, ListWalksVisitTheListAsLinkedWhateverTheLastWalkMet) {
  const std::vector<std::string> searched = list_walks(search_walk), linked = list_walks(links_walk);
  ASSERT_GT(searched.size(), 1500u);
  EXPECT_EQ(searched, linked);
  // Again, with the searches' memory of the list from boards now gone.
  EXPECT_EQ(list_walks(search_walk), linked);
}

}  // namespace
