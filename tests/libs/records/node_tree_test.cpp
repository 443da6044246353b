#include "libs/records/node_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "libs/records/point_index.h"
#include "libs/records/record_pool.h"
#include "tests/support/scripted_shell.h"

namespace {

class NodeTree : public ::testing::Test {
 protected:
  void SetUp() override {
    node_tree_reset();
    pool = cnode_pool_create(1024);
    ASSERT_NE(pool, nullptr);
  }
  void TearDown() override { node_tree_reset(); }

  CNODE* insert(CNODE* root, int32_t key, void* data = nullptr) {
    CNODE* n = cnode_alloc();
    n->key = key;
    n->data = data;
    return avl_insert(root, n);
  }

  BlkPool* pool = nullptr;
};

// Height of t, checking order, key bounds and every balance on the way.
int checked_height(const CNODE* t, int64_t lo, int64_t hi) {
  if (!t) return 0;
  EXPECT_GT(t->key, lo);
  EXPECT_LT(t->key, hi);
  int l = checked_height(t->left, lo, t->key);
  int r = checked_height(t->right, t->key, hi);
  EXPECT_EQ(t->balance, r - l) << "key " << t->key;
  EXPECT_LE(std::abs(r - l), 1) << "key " << t->key;
  return 1 + std::max(l, r);
}
void expect_avl(const CNODE* root) {
  checked_height(root, INT64_MIN, INT64_MAX);
}

std::vector<int32_t> g_seen;
int record_key(CNODE* n) {
  g_seen.push_back(n->key);
  return 0;
}

TEST_F(NodeTree, PoolHandsOutZeroedNodes51ToABlock) {
  EXPECT_EQ(pool->per_block, 51);
  CNODE* keep = cnode_alloc();  // keeps the block alive
  CNODE* n = cnode_alloc();
  n->key = 5;
  n->balance = 1;
  cnode_free(n);
  CNODE* again = cnode_alloc();
  EXPECT_EQ(again, n);
  EXPECT_EQ(again->key, 0);
  EXPECT_EQ(again->balance, 0);
  EXPECT_EQ(again->data, nullptr);
  cnode_free(again);
  cnode_free(keep);
  EXPECT_EQ(blk_block_count(pool), 0);
}

TEST(NodeTreeNoPool, AllocationWithoutAPoolEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  node_tree_reset();
  EXPECT_EXIT(
      {
        ScriptedShell shell;
        shell.key(13);
        cnode_alloc();
      },
      ::testing::ExitedWithCode(1), "");
}

TEST_F(NodeTree, AscendingInsertsGiveAPerfectTree) {
  CNODE* root = nullptr;
  for (int32_t k = 1; k <= 7; ++k) root = insert(root, k);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->key, 4);
  EXPECT_EQ(root->left->key, 2);
  EXPECT_EQ(root->right->key, 6);
  g_seen.clear();
  avl_walk(root, [](CNODE* n) {
    EXPECT_EQ(n->balance, 0) << n->key;
    return 0;
  });
  avl_free_tree(root);
  EXPECT_EQ(blk_block_count(pool), 0);
}

TEST_F(NodeTree, DuplicateInsertIsRefused) {
  int a = 0, b = 0;
  CNODE* root = insert(nullptr, 10, &a);
  root = insert(root, 20);
  CNODE* first = avl_find(root, 10);
  CNODE* again = cnode_alloc();
  again->key = 10;
  again->data = &b;
  EXPECT_EQ(avl_insert(root, again), root);
  EXPECT_EQ(avl_insert_ok(), 0);
  EXPECT_EQ(avl_insert_dup(), first);
  EXPECT_EQ(avl_find(root, 10)->data, &a);
  cnode_free(again);  // the caller still owns the refused node
  EXPECT_EQ(avl_insert(root, nullptr), root);
  root = insert(root, 30);
  EXPECT_EQ(avl_insert_ok(), 1);
  avl_free_tree(root);
}

TEST_F(NodeTree, DeleteWithTwoChildrenMovesTheSuccessorNode) {
  int d10 = 10, d20 = 20, d30 = 30;
  CNODE* root = insert(nullptr, 20, &d20);
  root = insert(root, 10, &d10);
  root = insert(root, 30, &d30);
  CNODE* right = avl_find(root, 30);
  root = avl_delete(root, 20);
  EXPECT_EQ(avl_deleted_data(), &d20);
  EXPECT_EQ(root, right);  // the node itself moved, with its data
  EXPECT_EQ(root->data, &d30);
  EXPECT_EQ(root->left->key, 10);
  expect_avl(root);
  root = avl_delete(root, 99);
  EXPECT_EQ(avl_deleted_data(), nullptr);
  avl_free_tree(root);
}

TEST_F(NodeTree, StaysBalancedThroughRandomInsertsAndDeletes) {
  std::mt19937 rng(12345);
  std::vector<int32_t> keys;
  for (int32_t k = 0; k < 600; ++k) keys.push_back(k * 7 - 2000);
  std::shuffle(keys.begin(), keys.end(), rng);
  CNODE* root = nullptr;
  for (int32_t k : keys) {
    root = insert(root, k);
    ASSERT_EQ(avl_insert_ok(), 1);
  }
  expect_avl(root);
  std::shuffle(keys.begin(), keys.end(), rng);
  for (size_t i = 0; i < keys.size(); ++i) {
    root = avl_delete(root, keys[i]);
    ASSERT_EQ(avl_find(root, keys[i]), nullptr);
    if (i % 50 == 0) expect_avl(root);
  }
  EXPECT_EQ(root, nullptr);
  EXPECT_EQ(blk_block_count(pool), 0);
}

TEST_F(NodeTree, FloorAndCeilingAtTheLimits) {
  CNODE* root = insert(nullptr, 5);
  root = insert(root, 20);
  struct Row {
    CNODE* got;
    int32_t want;  // key, or 0 for none
  };
  const Row rows[] = {
      {avl_find_floor(root, 10), 5},  {avl_find_floor(root, 4), 0},
      {avl_find_ceil(root, 10), 20},  {avl_find_ceil(root, 21), 0},
      {avl_find_floor(root, 20), 20}, {avl_find_ceil(root, 5), 5},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.got ? r.got->key : 0, r.want);
  }
  avl_free_tree(root);

  // Keys beyond +-2,000,000,000 are only found by an exact match.
  root = insert(nullptr, -2000000000);
  root = insert(root, -2000000001);
  root = insert(root, 2000000000);
  root = insert(root, 2000000001);
  EXPECT_EQ(avl_find_floor(root, -1999999999)->key, -2000000000);
  EXPECT_EQ(avl_find_floor(root, -2000000000)->key, -2000000000);
  EXPECT_EQ(avl_find_floor(root, -2000000001)->key, -2000000001);
  EXPECT_EQ(avl_find_floor(root, INT32_MIN + 1), nullptr);
  EXPECT_EQ(avl_find_ceil(root, 1999999999)->key, 2000000000);
  EXPECT_EQ(avl_find_ceil(root, 2000000001)->key, 2000000001);
  EXPECT_EQ(avl_find_ceil(root, INT32_MAX), nullptr);
  avl_free_tree(root);
}

TEST_F(NodeTree, WalksInOrderStopAndNest) {
  CNODE* root = nullptr;
  for (int32_t k : {4, 2, 6, 1, 3, 5, 7}) root = insert(root, k);
  g_seen.clear();
  EXPECT_EQ(avl_walk(root, record_key), 0);
  EXPECT_EQ(g_seen, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7}));
  g_seen.clear();
  avl_walk_desc(root, record_key);
  EXPECT_EQ(g_seen, (std::vector<int32_t>{7, 6, 5, 4, 3, 2, 1}));

  // A stop value of 0 stops nothing; another value ends the walk with it.
  static CNODE* s_root;
  s_root = root;
  auto stop_at_3 = [](CNODE* n) {
    g_seen.push_back(n->key);
    if (n->key == 3) avl_stop_walk();
    return 0;
  };
  avl_set_stop_value(0);
  g_seen.clear();
  EXPECT_EQ(avl_walk(root, stop_at_3), 0);
  EXPECT_EQ(g_seen.size(), 7u);
  EXPECT_EQ(avl_set_stop_value(9), 0);
  g_seen.clear();
  EXPECT_EQ(avl_walk(root, stop_at_3), 9);
  EXPECT_EQ(g_seen, (std::vector<int32_t>{1, 2, 3}));
  avl_set_stop_value(0);

  // An inner walk restores the outer walk's callback.
  g_seen.clear();
  avl_walk(root, [](CNODE* n) {
    if (n->key == 2) avl_walk(avl_find(s_root, 6), [](CNODE*) { return 0; });
    g_seen.push_back(n->key);
    return 0;
  });
  EXPECT_EQ(g_seen.size(), 7u);
  avl_free_tree(root);
}

TEST_F(NodeTree, FreeWithDataReturnsRecordsToTheirPool) {
  BlkPool* recs = blk_create(16, 4);
  CNODE* root = nullptr;
  for (int32_t k = 0; k < 6; ++k) root = insert(root, k, blkget(recs));
  EXPECT_EQ(blk_block_count(recs), 2);
  avl_free_with_data(root, recs);
  EXPECT_EQ(blk_block_count(recs), 0);
  EXPECT_EQ(blk_block_count(pool), 0);
  blk_destroy(recs);
}

std::vector<std::pair<int32_t, int32_t>> g_points;
int record_point(int32_t x, CNODE* y) {
  g_points.push_back({x, y->key});
  return 0;
}

TEST_F(NodeTree, PointTreeInsertFindDelete) {
  int a = 0, b = 0;
  CNODE* root = enter2d(nullptr, &a, 1, 2);
  EXPECT_EQ(pnt2d_insert_ok(), 1);
  root = enter2d(root, &b, 1, 2);
  EXPECT_EQ(pnt2d_insert_ok(), 0);
  EXPECT_EQ(pnt2d_find_data(root, 1, 2), &a);
  root = enter2d(root, &b, 1, 3);
  root = enter2d(root, &b, 4, 2);
  EXPECT_EQ(pnt2d_find(root, 4, 3), nullptr);
  EXPECT_EQ(pnt2d_find(root, 4, 2)->key, 2);

  root = pnt2d_delete(root, 4, 2);  // the only point of its column
  EXPECT_EQ(pnt2d_deleted_data(), &b);
  EXPECT_EQ(avl_find(root, 4), nullptr);
  root = pnt2d_delete(root, 7, 7);
  EXPECT_EQ(pnt2d_deleted_data(), nullptr);
  root = pnt2d_delete(root, 1, 3);
  root = pnt2d_delete(root, 1, 2);
  EXPECT_EQ(pnt2d_deleted_data(), &a);
  EXPECT_EQ(root, nullptr);
  EXPECT_EQ(blk_block_count(pool), 0);
}

TEST_F(NodeTree, PointWalkMeandersWithZigzag) {
  CNODE* root = nullptr;
  for (auto [x, y] : {std::pair{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 5}, {2, 6}})
    root = enter2d(root, nullptr, x, y);
  using Pts = std::vector<std::pair<int32_t, int32_t>>;
  g_points.clear();
  pnt2d_walk(root, record_point);
  EXPECT_EQ(g_points, (Pts{{0, 0}, {0, 1}, {1, 1}, {1, 0}, {2, 5}, {2, 6}}));
  EXPECT_EQ(pnt2d_set_zigzag(0), 1);
  g_points.clear();
  pnt2d_walk(root, record_point);
  EXPECT_EQ(g_points, (Pts{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 5}, {2, 6}}));
  pnt2d_set_zigzag(1);
  EXPECT_EQ(pnt2d_free_all(root, nullptr), nullptr);
  EXPECT_EQ(blk_block_count(pool), 0);
}

// With the user-break check on, every 27th column asks for a break: an
// Escape waiting then ends the walk before that column.
TEST_F(NodeTree, PointWalkPollsForABreakEvery27thColumn) {
  ScriptedShell shell;
  CNODE* root = nullptr;
  for (int32_t x = 0; x < 40; ++x) root = enter2d(root, nullptr, x, 0);
  shell.key(27);
  EXPECT_EQ(pnt2d_set_abort_check(1), 0);
  g_points.clear();
  pnt2d_walk(root, record_point);
  ASSERT_EQ(g_points.size(), 26u);
  EXPECT_EQ(g_points.back().first, 25);
  EXPECT_EQ(avl_set_stop_value(0), 0);  // the walk put the stop value back
  pnt2d_set_abort_check(0);
  g_points.clear();
  pnt2d_walk(root, record_point);
  EXPECT_EQ(g_points.size(), 40u);
  pnt2d_free_all(root, nullptr);
}

// A visitor that removes the point it is given while freeing is deferred:
// the node stays readable and is not handed out again until the walk's owner
// frees the deferred nodes.
CNODE* g_walk_root;
std::vector<CNODE*> g_removed;
int remove_visited(int32_t x, CNODE* y) {
  int32_t key = y->key;
  g_walk_root = pnt2d_delete(g_walk_root, x, key);
  EXPECT_EQ(y->key, key);
  CNODE* fresh = cnode_alloc();
  EXPECT_NE(fresh, y);
  cnode_free(fresh);
  g_removed.push_back(y);
  return 0;
}

TEST_F(NodeTree, DeferredFreeKeepsRemovedNodesDuringAWalk) {
  g_walk_root = nullptr;
  for (int32_t x = 0; x < 3; ++x) g_walk_root = enter2d(g_walk_root, nullptr, x, 10);
  g_removed.clear();
  cnode_defer_free();
  pnt2d_walk(g_walk_root, remove_visited);
  EXPECT_EQ(g_walk_root, nullptr);
  EXPECT_EQ(g_removed.size(), 3u);
  EXPECT_GT(blk_block_count(pool), 0);  // still held by the deferred list
  cnode_free_deferred();
  EXPECT_EQ(blk_block_count(pool), 0);
  // Deferring is off again: a freed node goes straight back.
  CNODE* keep = cnode_alloc();
  CNODE* n = cnode_alloc();
  cnode_free(n);
  EXPECT_EQ(cnode_alloc(), n);
  cnode_free(n);
  cnode_free(keep);
}

}  // namespace

namespace {

// The tree node for node in pre-order: key, balance and which children
// there are, so that two trees compare equal only when their shapes do.
void shape_of(const CNODE* t, std::vector<int64_t>* out) {
  if (!t) {
    out->push_back(INT64_MIN);
    return;
  }
  out->push_back(t->key);
  out->push_back(t->balance);
  shape_of(t->left, out);
  shape_of(t->right, out);
}

// Point-tree columns with their y trees' shapes, in x order.
void point_shape_of(const CNODE* t, std::vector<int64_t>* out) {
  if (!t) return;
  point_shape_of(t->left, out);
  out->push_back(t->key);
  shape_of(static_cast<const CNODE*>(t->data), out);
  point_shape_of(t->right, out);
}

// An index made another way holds what the inserts' index holds, and
// finds the built tree's data at every point.
void expect_index_as_inserted(const PointIndex& got, const PointIndex& ix,
                              const std::vector<std::pair<int32_t, int32_t>>& points, CNODE* tree) {
  EXPECT_EQ(got.count, ix.count);
  EXPECT_EQ(got.rows, ix.rows);
  for (const auto& p : points) EXPECT_EQ(pidx_find(&got, p.first, p.second), pnt2d_find_data(tree, p.first, p.second));
}

// Two point trees of the same shape: the x tree, then each column's y tree.
void expect_same_point_shape(const CNODE* a, const CNODE* b) {
  std::vector<int64_t> shapes[2];
  shape_of(a, &shapes[0]);
  shape_of(b, &shapes[1]);
  point_shape_of(a, &shapes[0]);
  point_shape_of(b, &shapes[1]);
  EXPECT_EQ(shapes[0], shapes[1]);
}

struct InsertOrder {
  const char* name;
  std::vector<int32_t> (*keys)();
};

std::vector<int32_t> shuffled_with_repeats() {
  std::mt19937 rng(777);
  std::uniform_int_distribution<int32_t> d(-300, 300);
  std::vector<int32_t> v;
  for (int i = 0; i < 900; ++i) v.push_back(d(rng));
  return v;
}
std::vector<int32_t> ascending() {
  std::vector<int32_t> v;
  for (int32_t k = 0; k < 700; ++k) v.push_back(k * 3 - 1000);
  return v;
}
std::vector<int32_t> descending() {
  std::vector<int32_t> v = ascending();
  std::reverse(v.begin(), v.end());
  return v;
}
// Rising runs from alternating ends, as the runs of a design file fill a
// tree whose keys interleave.
std::vector<int32_t> rising_runs() {
  std::vector<int32_t> v;
  for (int32_t run = 0; run < 30; ++run)
    for (int32_t k = 0; k < 25; ++k) v.push_back((run % 2 ? 10000 : -10000) + run * 13 + k * 400);
  return v;
}
std::vector<int32_t> limits() {
  return {INT32_MAX, INT32_MIN, 0, -1, 1, INT32_MAX - 1, INT32_MIN + 1, INT32_MAX, INT32_MIN, 0, 5, -5, 3, -3};
}

const InsertOrder kOrders[] = {
    {"shuffled with repeats", shuffled_with_repeats},
    {"ascending", ascending},
    {"descending", descending},
    {"rising runs", rising_runs},
    {"limits", limits},
};

// Inserts keys with the recursive or the iterative insert, deleting every
// seventh key again after it went in; records what each insert reported.
CNODE* build(const std::vector<int32_t>& keys, bool recursive, std::vector<int64_t>* reports) {
  const bool old = avl_recursive_insert(recursive);
  CNODE* root = nullptr;
  for (size_t i = 0; i < keys.size(); ++i) {
    CNODE* n = cnode_alloc();
    n->key = keys[i];
    root = avl_insert(root, n);
    reports->push_back(avl_insert_ok());
    if (!avl_insert_ok()) {
      reports->push_back(avl_insert_dup()->key);
      reports->push_back(avl_insert_dup() == avl_find(root, keys[i]));
      cnode_free(n);
    }
    if (i % 7 == 6) root = avl_delete(root, keys[i - 3]);
  }
  avl_recursive_insert(old);
  return root;
}

}  // namespace

TEST_F(NodeTree, IterativeInsertBuildsTheRecursiveInsertsTrees) {
  for (const InsertOrder& order : kOrders) {
    SCOPED_TRACE(order.name);
    const std::vector<int32_t> keys = order.keys();
    std::vector<int64_t> reports_a, reports_b, shape_a, shape_b;
    CNODE* a = build(keys, true, &reports_a);
    CNODE* b = build(keys, false, &reports_b);
    expect_avl(b);
    shape_of(a, &shape_a);
    shape_of(b, &shape_b);
    EXPECT_EQ(reports_a, reports_b);
    EXPECT_EQ(shape_a, shape_b);
    g_seen.clear();
    avl_walk(a, record_key);
    std::vector<int32_t> walk_a = g_seen;
    g_seen.clear();
    avl_walk(b, record_key);
    EXPECT_EQ(walk_a, g_seen);
    avl_free_tree(a);
    avl_free_tree(b);
  }
  EXPECT_EQ(blk_block_count(pool), 0);
}

TEST_F(NodeTree, PointTreesAreTheSameWithEitherInsert) {
  // Columns as a design file fills them: runs of one x with rising y, and
  // points of many columns in turn, some places twice.
  std::mt19937 rng(4242);
  std::vector<std::pair<int32_t, int32_t>> points;
  for (int32_t x = 0; x < 20; ++x)
    for (int32_t y = 0; y < 40; ++y) points.push_back({x * 1000, y * 50 - 900});
  for (int32_t y = 0; y < 30; ++y)
    for (int32_t x = 0; x < 25; ++x) points.push_back({x * 999 + 7, y * 60});
  std::uniform_int_distribution<int32_t> d(-40, 40);
  for (int i = 0; i < 600; ++i) points.push_back({d(rng), d(rng)});
  std::vector<int64_t> shapes[2], oks[2];
  for (int way = 0; way < 2; ++way) {
    const bool old = avl_recursive_insert(way == 0);
    CNODE* root = nullptr;
    for (const auto& [x, y] : points) {
      root = enter2d(root, nullptr, x, y);
      oks[way].push_back(pnt2d_insert_ok());
    }
    avl_recursive_insert(old);
    point_shape_of(root, &shapes[way]);
    root = pnt2d_free_all(root, nullptr);
  }
  EXPECT_EQ(oks[0], oks[1]);
  EXPECT_EQ(shapes[0], shapes[1]);
  EXPECT_EQ(blk_block_count(pool), 0);
}

namespace {

// One step of a point-tree sequence: an insert, or a delete when del is set.
struct PointOp {
  int32_t x, y;
  bool del = false;
};

struct PointOrder {
  const char* name;
  std::vector<PointOp> (*ops)();
};

// Columns of rising y, as one group of a design file fills one column.
std::vector<PointOp> column_runs() {
  std::vector<PointOp> v;
  for (int32_t x = 0; x < 12; ++x)
    for (int32_t y = 0; y < 300; ++y) v.push_back({x * 100, y * 7 - 1000});
  return v;
}
std::vector<PointOp> falling_columns() {
  std::vector<PointOp> v;
  for (int32_t x = 0; x < 6; ++x)
    for (int32_t y = 300; y > 0; --y) v.push_back({x * 100, y * 5});
  return v;
}
// Rows in rising x: each point in the next column, columns revisited row
// after row (pins of components in rows), some columns missing in a row.
std::vector<PointOp> rows_of_columns() {
  std::vector<PointOp> v;
  for (int32_t y = 0; y < 60; ++y)
    for (int32_t x = 0; x < 80; ++x)
      if ((x * 7 + y) % 11 != 0) v.push_back({x * 50 + (x % 3), y * 20});
  return v;
}
// A column run coming back: first below, then above the points already
// there, then into gaps; repeats refused on the way.
std::vector<PointOp> runs_into_filled_columns() {
  std::vector<PointOp> v;
  for (int32_t pass = 0; pass < 4; ++pass)
    for (int32_t x = 0; x < 5; ++x)
      for (int32_t y = 0; y < 90; ++y) {
        const int32_t base[4] = {0, -10000, 10000, 0};
        v.push_back({x, base[pass] + y * (pass == 3 ? 3 : 2) + (pass == 3 ? 1 : 0)});
        if (y % 17 == 5) v.push_back({x, base[pass] + y * 2});  // a place twice
      }
  return v;
}
// Runs with deletes between them (the run's column, another column, the
// point just put in, the last column emptied).
std::vector<PointOp> runs_with_deletes() {
  std::vector<PointOp> v;
  for (int32_t x = 0; x < 8; ++x) {
    for (int32_t y = 0; y < 120; ++y) {
      v.push_back({x, y * 4});
      if (y % 13 == 12) v.push_back({x, y * 4 - 8, true});
      if (y % 29 == 28 && x > 0) v.push_back({x - 1, y * 4, true});
      if (y % 31 == 30) v.push_back({x, y * 4, true});
    }
  }
  for (int32_t y = 0; y < 120; ++y) v.push_back({3, y * 4, true});
  for (int32_t y = 0; y < 50; ++y) v.push_back({3, y * 4 + 1});
  return v;
}
std::vector<PointOp> shuffled_points() {
  std::mt19937 rng(99);
  std::uniform_int_distribution<int32_t> d(-60, 60);
  std::vector<PointOp> v;
  for (int i = 0; i < 3000; ++i) v.push_back({d(rng), d(rng), i % 9 == 8});
  return v;
}
// Rising runs at the ends of the key range.
std::vector<PointOp> limit_runs() {
  std::vector<PointOp> v;
  for (int32_t x : {INT32_MIN, INT32_MIN + 1, -1, 0, INT32_MAX - 1, INT32_MAX})
    for (int32_t y = 0; y < 40; ++y) v.push_back({x, y < 20 ? INT32_MIN + y : INT32_MAX - 40 + y});
  for (int32_t x : {INT32_MAX, INT32_MIN, 5})
    for (int32_t y = 0; y < 40; ++y) v.push_back({x, INT32_MAX - 39 + y});
  return v;
}

const PointOrder kPointOrders[] = {
    {"column runs", column_runs},
    {"falling columns", falling_columns},
    {"rows of columns", rows_of_columns},
    {"runs into filled columns", runs_into_filled_columns},
    {"runs with deletes", runs_with_deletes},
    {"shuffled with deletes", shuffled_points},
    {"limit runs", limit_runs},
};

// Plays ops into a point tree the old way (every column searched, every
// point inserted from its y tree's root) or the new; the report of every
// step, and the tree's shape after each hundred steps and at the end.
void play(const std::vector<PointOp>& ops, bool old_way, std::vector<int64_t>* reports,
          std::vector<int64_t>* shapes) {
  const bool was = avl_recursive_insert(old_way);
  CNODE* root = nullptr;
  for (size_t i = 0; i < ops.size(); ++i) {
    const PointOp& op = ops[i];
    if (op.del) {
      root = pnt2d_delete(root, op.x, op.y);
      reports->push_back(pnt2d_deleted_data() != nullptr);
    } else {
      root = enter2d(root, reinterpret_cast<void*>(static_cast<intptr_t>(i + 1)), op.x, op.y);
      reports->push_back(pnt2d_insert_ok());
      reports->push_back(reinterpret_cast<intptr_t>(pnt2d_find_data(root, op.x, op.y)));
    }
    if (i % 100 == 99) point_shape_of(root, shapes);
  }
  point_shape_of(root, shapes);
  avl_recursive_insert(was);
  pnt2d_walk(root, [](int32_t, CNODE* point) { return point->data = nullptr, 0; });  // not records
  pnt2d_free_all(root, nullptr);
}

}  // namespace

TEST_F(NodeTree, PointInsertsOfRunsBuildTheSearchingInsertsTrees) {
  for (const PointOrder& order : kPointOrders) {
    SCOPED_TRACE(order.name);
    const std::vector<PointOp> ops = order.ops();
    std::vector<int64_t> reports[2], shapes[2];
    for (int way = 0; way < 2; ++way) play(ops, way == 0, &reports[way], &shapes[way]);
    EXPECT_EQ(reports[0], reports[1]);
    EXPECT_EQ(shapes[0], shapes[1]);
    EXPECT_FALSE(shapes[0].empty());
  }
  EXPECT_EQ(blk_block_count(pool), 0);
}

TEST_F(NodeTree, ARunGoesOnAcrossTreesOfOtherOwners) {
  // Two point trees filled in turn, and an AVL tree changed between the
  // points of a run: each insert must see that the run's tree changed.
  std::vector<int64_t> shapes[2];
  for (int way = 0; way < 2; ++way) {
    const bool was = avl_recursive_insert(way == 0);
    CNODE *a = nullptr, *b = nullptr, *other = nullptr;
    for (int32_t y = 0; y < 200; ++y) {
      a = enter2d(a, nullptr, 7, y);
      if (y % 3 == 0) b = enter2d(b, nullptr, 7, 1000 - y);
      if (y % 5 == 0) other = insert(other, y);
      if (y % 7 == 0) a = pnt2d_delete(a, 7, y / 2);
    }
    avl_recursive_insert(was);
    point_shape_of(a, &shapes[way]);
    point_shape_of(b, &shapes[way]);
    shape_of(other, &shapes[way]);
    pnt2d_free_all(a, nullptr);
    pnt2d_free_all(b, nullptr);
    avl_free_tree(other);
  }
  EXPECT_EQ(shapes[0], shapes[1]);
  EXPECT_EQ(blk_block_count(pool), 0);
}

namespace {

// Column by column in key order: each column's key, then its points' keys
// and data.
void key_order_of(const CNODE* t, std::vector<int64_t>* out) {
  if (!t) return;
  key_order_of(t->left, out);
  out->push_back(INT64_MIN);
  out->push_back(t->key);
  std::vector<const CNODE*> stack;
  for (const CNODE* y = static_cast<const CNODE*>(t->data); y || !stack.empty();) {
    for (; y; y = y->left) stack.push_back(y);
    y = stack.back();
    stack.pop_back();
    out->push_back(y->key);
    out->push_back(reinterpret_cast<intptr_t>(y->data));
    y = y->right;
  }
  key_order_of(t->right, out);
}

// Every column's y tree and the x tree valid and of the built shape:
// balances 0 or +1, the least height for their node counts.
int built_height(const CNODE* t, int64_t* n) {
  if (!t) return 0;
  int64_t nl = 0, nr = 0;
  const int l = built_height(t->left, &nl), r = built_height(t->right, &nr);
  EXPECT_EQ(t->balance, r - l);
  EXPECT_TRUE(t->balance == 0 || t->balance == 1);
  *n = nl + nr + 1;
  EXPECT_EQ(1 + std::max(l, r), std::bit_width(static_cast<uint64_t>(*n)));
  return 1 + std::max(l, r);
}

void expect_built(const CNODE* root) {
  int64_t n = 0;
  expect_avl(root);
  built_height(root, &n);
  std::vector<const CNODE*> stack;
  for (const CNODE* t = root; t || !stack.empty();) {
    for (; t; t = t->left) stack.push_back(t);
    t = stack.back();
    stack.pop_back();
    expect_avl(static_cast<const CNODE*>(t->data));
    built_height(static_cast<const CNODE*>(t->data), &n);
    t = t->right;
  }
}

void expect_valid(const CNODE* root) {
  expect_avl(root);
  std::vector<const CNODE*> stack;
  for (const CNODE* t = root; t || !stack.empty();) {
    for (; t; t = t->left) stack.push_back(t);
    t = stack.back();
    stack.pop_back();
    ASSERT_NE(t->data, nullptr);
    expect_avl(static_cast<const CNODE*>(t->data));
    t = t->right;
  }
}

// Nodes of a point tree, both levels.
int64_t node_count(const CNODE* t) {
  if (!t) return 0;
  int64_t n = 1 + node_count(t->left) + node_count(t->right);
  std::vector<const CNODE*> stack{static_cast<const CNODE*>(t->data)};
  while (!stack.empty()) {
    const CNODE* y = stack.back();
    stack.pop_back();
    if (!y) continue;
    ++n;
    stack.push_back(y->left);
    stack.push_back(y->right);
  }
  return n;
}

// Every node of a point tree back to the pool, not the data (not records).
void free_nodes_only(CNODE* t) {
  if (!t) return;
  free_nodes_only(t->left);
  free_nodes_only(t->right);
  avl_free_tree(static_cast<CNODE*>(t->data));
  t->data = nullptr;
  cnode_free(t);
}

// The index's points in key order, each with a new y node for its data.
std::vector<PidxPoint> ix_nodes(PointIndex* ix) {
  std::vector<PidxPoint> out;
  pidx_map_data(
      ix,
      [](int32_t row, int32_t cell, void* data, void* ctx) {
        CNODE* node = cnode_alloc();
        node->key = cell;
        node->data = data;
        static_cast<std::vector<PidxPoint>*>(ctx)->push_back({row, cell, node});
        return data;
      },
      &out);
  return out;
}

CNODE* link_all(const std::vector<PidxPoint>& points) {
  PntLink link;
  for (const PidxPoint& p : points) pnt2d_link_add(&link, p.row, static_cast<CNODE*>(p.data));
  return pnt2d_link_end(&link);
}

struct BuildCase {
  const char* name;
  int32_t columns, per_column;  // a grid of points, some left out
  int32_t spread;               // random points over -spread..spread on top
};
const BuildCase kBuildCases[] = {
    {"empty", 0, 0, 0},          {"one point", 1, 1, 0},       {"one column", 1, 300, 0},
    {"one point a column", 300, 1, 0}, {"grid", 37, 23, 0},    {"scattered", 0, 0, 60},
    {"grid and scattered", 20, 40, 200},
};

}  // namespace

// A tree built at once holds the points the inserts give, in key order, in
// as many nodes, and stays a valid AVL tree through inserts and deletes
// after (whose rotations work on any valid tree).
TEST_F(NodeTree, BuiltPointTreesHoldTheInsertsPointsAndStayValid) {
  for (const BuildCase& c : kBuildCases) {
    SCOPED_TRACE(c.name);
    std::mt19937 rng(99);
    std::vector<std::pair<int32_t, int32_t>> points;
    for (int32_t x = 0; x < c.columns; ++x)
      for (int32_t y = 0; y < c.per_column; ++y)
        if ((x * 7 + y) % 5 != 3 || c.per_column == 1) points.push_back({x * 1000 - 9000, y * 30 - 200});
    std::uniform_int_distribution<int32_t> d(-c.spread, c.spread);
    for (int32_t i = 0; i < 4 * c.spread; ++i) points.push_back({d(rng), d(rng)});
    CNODE* inserted = nullptr;
    PointIndex ix;
    for (size_t i = 0; i < points.size(); ++i) {
      auto* data = reinterpret_cast<void*>(static_cast<intptr_t>(i + 1));
      inserted = enter2d(inserted, data, points[i].first, points[i].second);
      // The first at a place stays, in the tree and in the index alike.
      EXPECT_EQ(pidx_insert_new(&ix, points[i].first, points[i].second, data), pnt2d_insert_ok() == 1);
    }
    CNODE* built = link_all(ix_nodes(&ix));
    EXPECT_EQ(node_count(built), node_count(inserted));
    expect_built(built);
    std::vector<int64_t> orders[2];
    key_order_of(inserted, &orders[0]);
    key_order_of(built, &orders[1]);
    EXPECT_EQ(orders[0], orders[1]);
    {
      // The late form: the index holds the data, the build takes the nodes.
      // The same refusals, the same tree in the same shape, as many nodes.
      PointIndex late;
      CNODE* none = nullptr;
      for (size_t i = 0; i < points.size(); ++i) {
        auto* data = reinterpret_cast<void*>(static_cast<intptr_t>(i + 1));
        EXPECT_EQ(pidx_tree_insert_late(&none, &late, true, points[i].first, points[i].second, data),
                  pidx_find(&ix, points[i].first, points[i].second) == data);
      }
      EXPECT_EQ(none, nullptr);
      const int blocks = blk_block_count(pool);
      PntLink link;
      CNODE* built_late = pidx_tree_build_late(&late, &link);
      EXPECT_EQ(node_count(built_late), node_count(built));
      expect_built(built_late);
      expect_same_point_shape(built, built_late);
      std::vector<int64_t> order;
      key_order_of(built_late, &order);
      EXPECT_EQ(order, orders[0]);
      // The index keeps the data, and the nodes taken are the tree's only.
      expect_index_as_inserted(late, ix, points, built_late);
      free_nodes_only(built_late);
      EXPECT_EQ(blk_block_count(pool), blocks);
    }
    {
      // The staged form: the nodes made at the inserts, the points sorted
      // into the index at the build. The same refusals, the same tree in the
      // same shape, the same index.
      PointIndex staged;
      PidxStage stage;
      CNODE* none = nullptr;
      const int blocks = blk_block_count(pool);
      for (size_t i = 0; i < points.size(); ++i) {
        auto* data = reinterpret_cast<void*>(static_cast<intptr_t>(i + 1));
        EXPECT_EQ(pidx_tree_insert_staged(&none, &staged, &stage, true, points[i].first, points[i].second, data),
                  pidx_find(&ix, points[i].first, points[i].second) == data);
      }
      EXPECT_EQ(none, nullptr);
      PntLink link;
      CNODE* built_staged = pidx_tree_build_staged(&staged, &stage, &link);
      EXPECT_EQ(node_count(built_staged), node_count(built));
      expect_built(built_staged);
      expect_same_point_shape(built, built_staged);
      expect_index_as_inserted(staged, ix, points, built_staged);
      free_nodes_only(built_staged);
      EXPECT_EQ(blk_block_count(pool), blocks);
    }
    // Edits on both: deletes of whole columns too, inserts into new and old ones.
    std::uniform_int_distribution<int32_t> e(-12000, 30000);
    for (int step = 0; step < 400; ++step) {
      const size_t at = static_cast<size_t>(step * 7919) % (points.size() + 1);
      const bool remove = step % 3 != 0 && at < points.size();
      const int32_t x = remove ? points[at].first : e(rng) / 1000 * 1000, y = remove ? points[at].second : e(rng) % 500;
      CNODE** trees[2] = {&inserted, &built};
      int results[2];
      for (int t = 0; t < 2; ++t) {
        if (remove) {
          *trees[t] = pnt2d_delete(*trees[t], x, y);
          results[t] = pnt2d_deleted_data() != nullptr;
        } else {
          *trees[t] = enter2d(*trees[t], reinterpret_cast<void*>(static_cast<intptr_t>(step + 100000)), x, y);
          results[t] = pnt2d_insert_ok();
        }
      }
      EXPECT_EQ(results[0], results[1]) << "step " << step;
    }
    expect_valid(built);
    orders[0].clear();
    orders[1].clear();
    key_order_of(inserted, &orders[0]);
    key_order_of(built, &orders[1]);
    EXPECT_EQ(orders[0], orders[1]);
    free_nodes_only(inserted);
    free_nodes_only(built);
    EXPECT_EQ(blk_block_count(pool), 0);
  }
}

// The column nodes come in key order, one after another, so the x tree's
// searches read few lines; the y nodes are those given.
TEST_F(NodeTree, LinkedTreeTakesItsColumnNodesInKeyOrder) {
  std::vector<PidxPoint> points;
  for (int32_t x = 0; x < 20; ++x)
    for (int32_t y = 0; y < 3; ++y) {
      CNODE* node = cnode_alloc();
      node->key = y;
      points.push_back({x, y, node});
    }
  CNODE* root = link_all(points);
  std::vector<const CNODE*> columns;
  std::vector<const CNODE*> stack;
  size_t at = 0;
  for (const CNODE* t = root; t || !stack.empty();) {
    for (; t; t = t->left) stack.push_back(t);
    t = stack.back();
    stack.pop_back();
    columns.push_back(t);
    const auto* y = static_cast<const CNODE*>(t->data);
    EXPECT_EQ(y, points[at + 1].data);  // the middle one of three at the root
    EXPECT_EQ(y->left, points[at].data);
    EXPECT_EQ(y->right, points[at + 2].data);
    at += 3;
    t = t->right;
  }
  ASSERT_EQ(columns.size(), 20u);
  // A pool's block hands its records out from its start.
  for (size_t i = 1; i < columns.size(); ++i) EXPECT_EQ(columns[i], columns[i - 1] + 1) << i;
  free_nodes_only(root);
  EXPECT_EQ(blk_block_count(pool), 0);
}

// The trees linked from the shapes kept by size are the recursion's, node
// for node, for every small size, around the powers of two and past the
// largest size kept; a size met again (its shape taken from the table)
// links as the first time did.
TEST_F(NodeTree, TreesLinkedFromKeptShapesAreTheRecursionsTrees) {
  std::vector<int32_t> sizes;
  for (int32_t n = 1; n <= 70; ++n) sizes.push_back(n);
  for (int32_t p : {128, 256, 512, 1024}) {
    sizes.push_back(p - 1);
    sizes.push_back(p);
    sizes.push_back(p + 1);
  }
  sizes.push_back(1500);
  struct Grid {
    int32_t columns, per_column;
  };
  std::vector<Grid> grids{{37, 23}, {70, 70}};
  for (int32_t n : sizes) {
    grids.push_back({1, n});  // one y tree of that size
    grids.push_back({n, 1});  // an x tree of that size
  }
  for (const Grid& grid : grids) {
    SCOPED_TRACE(std::to_string(grid.columns) + " columns of " + std::to_string(grid.per_column));
    std::vector<int64_t> shapes[3];
    for (int way = 0; way < 3; ++way) {  // recursion, shapes, shapes again
      const bool old = pnt2d_link_shapes_enable(way != 0);
      PointIndex ix;
      for (int32_t x = 0; x < grid.columns; ++x)
        for (int32_t y = 0; y < grid.per_column; ++y)
          ASSERT_TRUE(pidx_insert_new(&ix, x * 5 - 40, y * 3 - 7,
                                      reinterpret_cast<void*>(static_cast<intptr_t>(x * 100000 + y + 1))));
      PntLink link;
      CNODE* root = pidx_tree_build_late(&ix, &link);
      pnt2d_link_shapes_enable(old);
      expect_built(root);
      shape_of(root, &shapes[way]);
      point_shape_of(root, &shapes[way]);
      key_order_of(root, &shapes[way]);
      free_nodes_only(root);
    }
    EXPECT_EQ(shapes[1], shapes[0]);
    EXPECT_EQ(shapes[2], shapes[0]);
  }
  EXPECT_EQ(blk_block_count(pool), 0);
}

// The late nodes added to their columns by runs give the trees the one by
// one adding gives, node for node, with the pool holding as many nodes and
// blocks: columns of one point, of a leaf's length and past it, across the
// build's chunks of 64, and of mixed lengths.
TEST_F(NodeTree, LateNodesAddedByColumnRunsAsOneByOne) {
  struct Case {
    const char* name;
    std::vector<int32_t> lengths;  // points per column
  };
  std::vector<Case> cases{{"one point each", std::vector<int32_t>(130, 1)},
                          {"a leaf each", std::vector<int32_t>(9, 64)},
                          {"around a leaf", {63, 64, 65, 1, 127, 128, 129, 2}},
                          {"one long column", {1000}},
                          {"long and short", {300, 1, 1, 2, 200, 3, 64, 1, 90}}};
  uint32_t seed = 12345;
  Case mixed{"mixed", {}};
  for (int i = 0; i < 120; ++i) {
    seed = seed * 1103515245u + 12345u;
    mixed.lengths.push_back(1 + static_cast<int32_t>((seed >> 16) % 150));
  }
  cases.push_back(mixed);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int64_t> got[2];
    int blocks[2] = {0, 0};
    for (int way = 0; way < 2; ++way) {  // one by one, runs
      const bool old = pnt2d_link_runs_enable(way == 1);
      PointIndex ix;
      for (size_t x = 0; x < c.lengths.size(); ++x)
        for (int32_t y = 0; y < c.lengths[x]; ++y)
          ASSERT_TRUE(pidx_insert_new(&ix, static_cast<int32_t>(x) * 7 - 300, y * 2 - 50,
                                      reinterpret_cast<void*>(static_cast<intptr_t>(x * 100000 + y + 1))));
      PntLink link;
      CNODE* root = pidx_tree_build_late(&ix, &link);
      pnt2d_link_runs_enable(old);
      expect_built(root);
      point_shape_of(root, &got[way]);
      key_order_of(root, &got[way]);
      blocks[way] = blk_block_count(pool);
      free_nodes_only(root);
    }
    EXPECT_EQ(got[1], got[0]);
    EXPECT_EQ(blocks[1], blocks[0]);
  }
  EXPECT_EQ(blk_block_count(pool), 0);
}
