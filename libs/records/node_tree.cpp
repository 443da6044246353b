#include "libs/records/node_tree.h"

#include <bit>
#include <cstdlib>
#include <vector>

#include "core/services.h"
#include "libs/records/memory.h"
#include "libs/records/record_pool.h"

namespace {

// Node size on the 32-bit platform the block sizes were chosen for.
constexpr int32_t kNodeBytes32 = 20;
// Deeper than any AVL tree of 2^32 nodes can be.
constexpr int32_t kMaxDepth = 64;

struct NodeTreeState {
  BlkPool* pool = nullptr;              // the CNODE pool, null before core start
  bool deferring = false;               // released nodes go to deferred
  std::vector<CNODE*> deferred;         // nodes waiting to go back to the pool
  int insert_ok = 0;                    // result of the last avl_insert
  CNODE* insert_dup = nullptr;          // node that blocked the last avl_insert
  void* deleted_data = nullptr;         // data of the node the last avl_delete removed
  int enter_ok = 0;                     // result of the last enter2d
  void* pnt_deleted = nullptr;          // data of the point the last pnt2d_delete removed
  int stop_value = 0;                   // what a stopped walk returns
  int stop_flag = 0;                    // non-zero: running walks return
  AvlVisitor walk_fn = nullptr;         // callback of the innermost avl walk
  PntVisitor pnt_fn = nullptr;          // callback of the innermost point walk
  int abort_check = 0;                  // point walk polls user_break
  int zigzag = 1;                       // point walk alternates the y direction
  int descending = 0;                   // current y direction of the point walk
  int32_t column_count = 0;             // columns counted for the break poll, across walks
  int32_t cur_x = 0;                    // key of the column being walked
  uint64_t changes = 0;                 // tree changes so far (cursors)
  // The column enter2d used last, good while no tree changed since: points
  // read in order come in runs of one column.
  const CNODE* last_root = nullptr;
  CNODE* last_column = nullptr;
  uint64_t last_changes = 0;
  bool cursors = true;                  // cursors may step (off: always search)
  bool recursive_insert = false;        // avl_insert recurses as it used to (tests)
  bool build = true;                    // the stores may build their trees at once
  // The right edge of last_column's y tree, its root first and its
  // greatest key last (0 nodes: not known); good while last_column is.
  // A point above every other of the column goes in at its foot.
  CNODE* spine[kMaxDepth] = {};
  int32_t spine_depth = 0;
  // The path from the x tree's root to last_column (0 nodes: not known),
  // good while last_column is: the next column in key order is a step away.
  AvlCursor columns = {};
};
NodeTreeState g;

// ---- rotations ----

CNODE* tilt_left(CNODE* node) {
  CNODE* r = node->right;
  if (!r) {
    stat_alert("tilt_left -1-");
    return node;
  }
  if (r->balance >= 0) {
    node->right = r->left;
    r->left = node;
    node->balance -= r->balance > 0 ? 2 : 1;
    r->balance -= 1;
    return r;
  }
  CNODE* gc = r->left;
  if (!gc) {
    stat_alert("tilt_left -2-");
    return node;
  }
  node->right = gc->left;
  r->left = gc->right;
  gc->left = node;
  gc->right = r;
  node->balance -= gc->balance > 0 ? 3 : 2;
  r->balance += gc->balance < 0 ? 2 : 1;
  gc->balance = 0;
  return gc;
}

CNODE* tilt_right(CNODE* node) {
  CNODE* l = node->left;
  if (!l) {
    stat_alert("tilt_right -1-");
    return node;
  }
  if (l->balance <= 0) {
    node->left = l->right;
    l->right = node;
    node->balance += l->balance < 0 ? 2 : 1;
    l->balance += 1;
    return l;
  }
  CNODE* gc = l->right;
  if (!gc) {
    stat_alert("tilt_right -2-");
    return node;
  }
  node->left = gc->right;
  l->right = gc->left;
  gc->right = node;
  gc->left = l;
  node->balance += gc->balance < 0 ? 3 : 2;
  l->balance -= gc->balance > 0 ? 2 : 1;
  gc->balance = 0;
  return gc;
}

// Rotates when the balance left -1..1; sets *rotated.
CNODE* rebalance(CNODE* t, bool* rotated) {
  *rotated = true;
  if (t->balance > 1) return tilt_left(t);
  if (t->balance < -1) return tilt_right(t);
  *rotated = false;
  return t;
}

CNODE* insert_at(CNODE* t, CNODE* node, bool* grew) {
  if (!t) {
    node->balance = 0;
    *grew = true;
    return node;
  }
  if (node->key == t->key) {
    g.insert_dup = t;
    g.insert_ok = 0;
    *grew = false;
    return t;
  }
  bool sub_grew = false;
  if (node->key < t->key) {
    t->left = insert_at(t->left, node, &sub_grew);
    if (sub_grew) t->balance -= 1;
  } else {
    t->right = insert_at(t->right, node, &sub_grew);
    if (sub_grew) t->balance += 1;
  }
  bool rotated = false;
  t = rebalance(t, &rotated);
  *grew = !rotated && sub_grew && t->balance != 0;
  return t;
}

// The same insert as insert_at without the recursion: the path down is
// kept, and the balances are mended bottom-up only as far as the subtree
// grew, rotating where the recursion would. The trees come out node for
// node as insert_at leaves them.
CNODE* insert_iter(CNODE* root, CNODE* node) {
  CNODE* path[kMaxDepth];
  bool went_left[kMaxDepth];
  int32_t depth = 0;
  const int32_t key = node->key;
  for (CNODE* t = root; t;) {
    if (key == t->key) {
      g.insert_dup = t;
      g.insert_ok = 0;
      return root;
    }
    path[depth] = t;
    went_left[depth] = key < t->key;
    t = went_left[depth] ? t->left : t->right;
    ++depth;
  }
  node->balance = 0;
  if (depth == 0) return node;
  (went_left[depth - 1] ? path[depth - 1]->left : path[depth - 1]->right) = node;
  for (int32_t i = depth - 1; i >= 0; --i) {
    CNODE* t = path[i];
    t->balance = static_cast<int16_t>(t->balance + (went_left[i] ? -1 : 1));
    if (t->balance == 0) break;  // no taller: nothing above changes
    if (t->balance == 1 || t->balance == -1) continue;
    bool rotated = false;
    CNODE* top = rebalance(t, &rotated);
    if (i == 0) return top;
    (went_left[i - 1] ? path[i - 1]->left : path[i - 1]->right) = top;
    break;  // a rotation after an insert restores the old height
  }
  return root;
}

// insert_iter for a key above every other, its path down the right edge
// known: the same balance steps and rotations, then the edge mended.
// The node's fields but key and data are set here.
void insert_greatest(CNODE** root, CNODE* node, CNODE** spine, int32_t* depth) {
  node->left = node->right = nullptr;
  node->balance = 0;
  int32_t d = *depth;
  spine[d - 1]->right = node;
  spine[d++] = node;
  for (int32_t i = d - 2; i >= 0; --i) {
    CNODE* t = spine[i];
    t->balance = static_cast<int16_t>(t->balance + 1);
    if (t->balance == 0) break;
    if (t->balance == 1) continue;
    // Its right child, the next node on the edge, grew to +1: tilt_left's
    // single rotation lifts it into t's place, both balances 0 after.
    CNODE* r = spine[i + 1];
    if (r->balance == 1) {
      t->right = r->left;
      r->left = t;
      t->balance = 0;
      r->balance = 0;
    } else {
      bool rotated = false;
      r = rebalance(t, &rotated);
    }
    (i == 0 ? *root : spine[i - 1]->right) = r;
    // t leaves the edge; mostly two nodes below it move up.
    if (d - i == 3) {
      spine[i] = spine[i + 1];
      spine[i + 1] = spine[i + 2];
    } else {
      for (int32_t j = i; j + 1 < d; ++j) spine[j] = spine[j + 1];
    }
    --d;
    break;
  }
  *depth = d;
}

// The right edge of a tree into spine; its length, 0 when too deep to keep.
int32_t right_edge(CNODE* t, CNODE** spine) {
  int32_t d = 0;
  for (; t; t = t->right) {
    if (d == kMaxDepth - 1) return 0;
    spine[d++] = t;
  }
  return d;
}

CNODE* cursor_place(AvlCursor* c, CNODE* root, int32_t key, bool floor);
CNODE* cursor_step(AvlCursor* c, bool down);

// The column of x as avl_find finds it, stepping on from the last column
// when x lies just above it; g.columns ends on the column found, or is not
// known (depth 0) when there is none.
CNODE* find_column(CNODE* root, int32_t x, bool fresh) {
  AvlCursor* c = &g.columns;
  if (fresh && c->depth > 0 && x > g.last_column->key) {
    for (int step = 0; step < 2; ++step) {
      CNODE* n = cursor_step(c, false);
      if (!n || n->key > x) {
        c->depth = 0;
        if (n) return nullptr;  // x lies between two neighbours
        break;
      }
      if (n->key == x) return n;
    }
  }
  CNODE* n = cursor_place(c, root, x, true);
  if (n && n->key == x) return n;
  c->depth = 0;
  return nullptr;
}

// Moves the in-order successor of t into t's place (the nodes move, their
// data stays with them); t ends up leftmost in the right subtree with no
// left child. Returns the successor.
CNODE* swap_with_successor(CNODE* t) {
  CNODE* parent = t;
  CNODE* s = t->right;
  while (s->left) {
    parent = s;
    s = s->left;
  }
  CNODE* s_right = s->right;
  int16_t s_balance = s->balance;
  s->left = t->left;
  s->balance = t->balance;
  if (parent == t) {
    s->right = t;
  } else {
    s->right = t->right;
    parent->left = t;
  }
  t->left = nullptr;
  t->right = s_right;
  t->balance = s_balance;
  return s;
}

CNODE* delete_at(CNODE* t, int32_t key, bool* shrank) {
  *shrank = false;
  if (!t) {
    g.deleted_data = nullptr;
    return nullptr;
  }
  bool sub_shrank = false;
  if (key == t->key) {
    if (!t->left || !t->right) {
      CNODE* rest = t->left ? t->left : t->right;
      g.deleted_data = t->data;
      cnode_release(t);
      *shrank = true;
      return rest;
    }
    CNODE* s = swap_with_successor(t);
    s->right = delete_at(s->right, key, &sub_shrank);
    t = s;
    if (sub_shrank) t->balance -= 1;
  } else if (key < t->key) {
    t->left = delete_at(t->left, key, &sub_shrank);
    if (sub_shrank) t->balance += 1;
  } else {
    t->right = delete_at(t->right, key, &sub_shrank);
    if (sub_shrank) t->balance -= 1;
  }
  if (!sub_shrank) return t;
  bool rotated = false;
  t = rebalance(t, &rotated);
  *shrank = t->balance == 0;
  return t;
}

void walk_asc(CNODE* t) {
  if (!t || g.stop_flag) return;
  walk_asc(t->left);
  if (g.stop_flag) return;
  g.walk_fn(t);
  walk_asc(t->right);
}

void walk_desc(CNODE* t) {
  if (!t || g.stop_flag) return;
  walk_desc(t->right);
  if (g.stop_flag) return;
  g.walk_fn(t);
  walk_desc(t->left);
}

void free_nodes(CNODE* t, bool with_data, BlkPool* pool) {
  if (!t) return;
  free_nodes(t->left, with_data, pool);
  free_nodes(t->right, with_data, pool);
  if (with_data && t->data) {
    if (pool)
      blk_release(pool, t->data);
    else
      mem_free(t->data);
  }
  cnode_release(t);
}

int point_visit(CNODE* ynode) {
  return g.pnt_fn(g.cur_x, ynode);
}

int column_visit(CNODE* column) {
  if (g.abort_check && ++g.column_count % 27 == 0 && user_break()) {
    avl_stop_walk();
    return 0;
  }
  g.cur_x = column->key;
  CNODE* ytree = static_cast<CNODE*>(column->data);
  if (g.descending)
    avl_walk_desc(ytree, point_visit);
  else
    avl_walk(ytree, point_visit);
  if (g.zigzag) g.descending = !g.descending;
  return 0;
}

}  // namespace

// ---- node pool ----

BlkPool* cnode_pool_create(int32_t bytes) {
  g.pool = blk_create(sizeof(CNODE), bytes / kNodeBytes32);
  return g.pool;
}

BlkPool* cnode_pool() { return g.pool; }

void cnode_pool_destroy() {
  blk_destroy(g.pool);
  g.pool = nullptr;
  g.deferred.clear();
  g.deferring = false;
  ++g.changes;  // every node is gone
}

namespace {

__attribute__((noinline, noreturn)) void no_node_pool() {
  stat_printf("CNODE MEMORY HANDLER NOT INITIALIZED");
  input_get_key();
  std::exit(1);
}

inline CNODE* new_node() {
  if (!g.pool) no_node_pool();
  auto* node = static_cast<CNODE*>(blkget(g.pool));
  *node = CNODE{};
  return node;
}

}  // namespace

CNODE* cnode_alloc() { return new_node(); }

void cnode_free(CNODE* node) {
  if (!node) return;
  ++g.changes;
  if (g.deferring) {
    g.deferred.push_back(node);
    return;
  }
  if (g.pool) blk_release(g.pool, node);
}

void cnode_release(CNODE* node) {
  cnode_free(node);
}

void cnode_defer_free() {
  g.deferring = true;
}

void cnode_free_deferred() {
  g.deferring = false;
  for (CNODE* node : g.deferred)
    if (g.pool) blk_release(g.pool, node);
  g.deferred.clear();
}

// ---- AVL tree ----

CNODE* avl_insert(CNODE* root, CNODE* node) {
  if (!node) return root;
  node->left = node->right = nullptr;
  g.insert_ok = 1;
  g.insert_dup = nullptr;
  ++g.changes;
  if (!g.recursive_insert) return insert_iter(root, node);
  bool grew = false;
  return insert_at(root, node, &grew);
}

bool avl_recursive_insert(bool on) {
  bool old = g.recursive_insert;
  g.recursive_insert = on;
  return old;
}

int avl_insert_ok() {
  return g.insert_ok;
}

CNODE* avl_insert_dup() {
  return g.insert_dup;
}

CNODE* avl_delete(CNODE* root, int32_t key) {
  g.deleted_data = nullptr;
  ++g.changes;
  bool shrank = false;
  return delete_at(root, key, &shrank);
}

void* avl_deleted_data() {
  return g.deleted_data;
}

CNODE* avl_find(CNODE* root, int32_t key) {
  while (root && root->key != key) root = key < root->key ? root->left : root->right;
  return root;
}

CNODE* avl_find_floor(CNODE* root, int32_t key) {
  CNODE* best = nullptr;
  int32_t best_key = -2000000000;
  for (CNODE* t = root; t;) {
    if (t->key == key) return t;
    if (t->key > key) {
      t = t->left;
    } else {
      if (t->key >= best_key) {
        best = t;
        best_key = t->key;
      }
      t = t->right;
    }
  }
  return best;
}

CNODE* avl_find_ceil(CNODE* root, int32_t key) {
  CNODE* best = nullptr;
  int32_t best_key = 2000000000;
  for (CNODE* t = root; t;) {
    if (t->key == key) return t;
    if (t->key < key) {
      t = t->right;
    } else {
      if (t->key <= best_key) {
        best = t;
        best_key = t->key;
      }
      t = t->left;
    }
  }
  return best;
}

int avl_walk(CNODE* root, AvlVisitor fn) {
  AvlVisitor saved = g.walk_fn;
  g.walk_fn = fn;
  walk_asc(root);
  g.walk_fn = saved;
  return g.stop_flag;
}

void avl_walk_desc(CNODE* root, AvlVisitor fn) {
  AvlVisitor saved = g.walk_fn;
  g.walk_fn = fn;
  walk_desc(root);
  g.walk_fn = saved;
}

int avl_set_stop_value(int value) {
  int old = g.stop_value;
  g.stop_value = value;
  g.stop_flag = 0;
  return old;
}

void avl_stop_walk() {
  g.stop_flag = g.stop_value;
}

void avl_free_tree(CNODE* root) {
  free_nodes(root, false, nullptr);
}

void avl_free_with_data(CNODE* root, BlkPool* pool) {
  free_nodes(root, true, pool);
}

// ---- cursors ----

uint64_t avl_changes() { return g.changes; }

namespace {

// Places c on the path to key; best_depth is the path length that ends at
// the node found (0: none).
CNODE* cursor_place(AvlCursor* c, CNODE* root, int32_t key, bool floor) {
  c->root = root;
  c->changes = g.changes;
  int32_t depth = 0, best_depth = 0;
  int32_t best_key = floor ? -2000000000 : 2000000000;
  for (CNODE* t = root; t;) {
    c->path[depth++] = t;
    if (t->key == key) {
      best_depth = depth;
      break;
    }
    if ((t->key > key) == floor) {
      t = floor ? t->left : t->right;
    } else {
      if (floor ? t->key >= best_key : t->key <= best_key) {
        best_depth = depth;
        best_key = t->key;
      }
      t = floor ? t->right : t->left;
    }
  }
  c->depth = best_depth;
  return best_depth ? c->path[best_depth - 1] : nullptr;
}

// In-order step: to the greatest key below (down) or the smallest above.
CNODE* cursor_step(AvlCursor* c, bool down) {
  if (c->depth == 0) return nullptr;
  CNODE* t = c->path[c->depth - 1];
  const int64_t wanted = down ? int64_t{t->key} - 1 : int64_t{t->key} + 1;
  if (CNODE* sub = down ? t->left : t->right) {
    for (; sub; sub = down ? sub->right : sub->left) c->path[c->depth++] = sub;
  } else {
    // Up to the first ancestor reached from its other side.
    for (;;) {
      if (--c->depth == 0) return nullptr;
      CNODE* parent = c->path[c->depth - 1];
      if ((down ? parent->right : parent->left) == t) break;
      t = parent;
    }
  }
  CNODE* n = c->path[c->depth - 1];
  // Beyond the limits only an exact key is found, as by a search.
  if ((down ? n->key < -2000000000 : n->key > 2000000000) && n->key != wanted) {
    c->depth = 0;
    return nullptr;
  }
  return n;
}

}  // namespace

CNODE* avl_cursor_floor(AvlCursor* c, CNODE* root, int32_t key) { return cursor_place(c, root, key, true); }
CNODE* avl_cursor_ceil(AvlCursor* c, CNODE* root, int32_t key) { return cursor_place(c, root, key, false); }
CNODE* avl_cursor_prev(AvlCursor* c) { return cursor_step(c, true); }
CNODE* avl_cursor_next(AvlCursor* c) { return cursor_step(c, false); }

bool avl_cursor_valid(const AvlCursor* c, const CNODE* root) {
  return g.cursors && c->depth > 0 && c->root == root && c->changes == g.changes;
}

bool avl_cursors_enable(bool on) {
  bool old = g.cursors;
  g.cursors = on;
  return old;
}

// ---- two-level point tree ----

namespace {

// The point into column's y tree, or (no column) into a new column of its
// own in the x tree (alone set then); remembers where it went for the next
// point.
inline CNODE* enter_column(CNODE* root, CNODE* column, CNODE* point, int32_t x, bool* alone) {
  *alone = false;
  if (!column) {
    column = new_node();
    column->key = x;
    column->data = point;
    root = avl_insert(root, column);
    if (avl_insert_ok()) {
      g.enter_ok = 1;
      g.last_root = root;
      g.last_column = column;
      g.last_changes = g.changes;
      *alone = true;
      return root;
    }
    stat_alert("error in finding edgenode, enter2d");
    cnode_release(column);
    column = avl_insert_dup();
  }
  column->data = avl_insert(static_cast<CNODE*>(column->data), point);
  g.enter_ok = avl_insert_ok();
  if (!g.enter_ok) cnode_release(point);
  g.last_root = root;
  g.last_column = column;
  g.last_changes = g.changes;
  return root;
}

// The insert as it was before the runs were kept: the column searched each
// time (or the last one reused), the point inserted from the y tree's root.
CNODE* enter2d_searching(CNODE* root, CNODE* point, int32_t x) {
  const bool same = root && g.last_root == root && g.last_changes == g.changes && g.last_column->key == x;
  CNODE* column = same ? g.last_column : avl_find(root, x);
  g.spine_depth = 0;
  g.columns.depth = 0;
  bool alone;
  return enter_column(root, column, point, x, &alone);
}

// enter2d past its run case: the column searched (or stepped to) and the
// point inserted from its y tree's root.
CNODE* enter2d_column(CNODE* root, CNODE* point, int32_t x, bool fresh, bool same) {
  CNODE* column = same ? g.last_column : find_column(root, x, fresh);
  g.spine_depth = 0;
  if (!column) g.columns.depth = 0;  // the x tree changes
  bool alone;
  root = enter_column(root, column, point, x, &alone);
  if (alone) {
    // A new column holds the point alone: its right edge.
    g.spine[0] = point;
    g.spine_depth = 1;
  }
  return root;
}

}  // namespace

CNODE* enter2d(CNODE* root, void* data, int32_t x, int32_t y) {
  CNODE* point = new_node();
  point->key = y;
  point->data = data;
  if (g.recursive_insert) return enter2d_searching(root, point, x);
  // Points read in order come in runs of one column (rising y) or step
  // from column to column in rising x: nothing changed since the last
  // point, the column and its right edge are at hand.
  const bool fresh = root && g.last_root == root && g.last_changes == g.changes;
  const bool same = fresh && g.last_column->key == x;
  if (same) {
    if (g.spine_depth == 0) g.spine_depth = right_edge(static_cast<CNODE*>(g.last_column->data), g.spine);
    if (g.spine_depth > 0 && y > g.spine[g.spine_depth - 1]->key && g.spine_depth < kMaxDepth - 1) {
      g.insert_ok = 1;
      g.insert_dup = nullptr;
      ++g.changes;
      CNODE* column = g.last_column;
      insert_greatest(reinterpret_cast<CNODE**>(&column->data), point, g.spine, &g.spine_depth);
      g.enter_ok = 1;
      g.last_changes = g.changes;
      return root;
    }
  }
  return enter2d_column(root, point, x, fresh, same);
}

int pnt2d_insert_ok() {
  return g.enter_ok;
}

CNODE* pnt2d_find(CNODE* root, int32_t x, int32_t y) {
  CNODE* column = avl_find(root, x);
  return column ? avl_find(static_cast<CNODE*>(column->data), y) : nullptr;
}

void* pnt2d_find_data(CNODE* root, int32_t x, int32_t y) {
  CNODE* point = pnt2d_find(root, x, y);
  return point ? point->data : nullptr;
}

CNODE* pnt2d_delete(CNODE* root, int32_t x, int32_t y) {
  g.pnt_deleted = nullptr;
  CNODE* column = avl_find(root, x);
  if (!column) return root;
  column->data = avl_delete(static_cast<CNODE*>(column->data), y);
  g.pnt_deleted = avl_deleted_data();
  if (!column->data) root = avl_delete(root, x);
  return root;
}

void* pnt2d_deleted_data() {
  return g.pnt_deleted;
}

CNODE* pnt2d_free_all(CNODE* root, BlkPool* pool) {
  if (!root) return nullptr;
  pnt2d_free_all(root->left, pool);
  pnt2d_free_all(root->right, pool);
  avl_free_with_data(static_cast<CNODE*>(root->data), pool);
  cnode_release(root);
  return nullptr;
}

void pnt2d_walk(CNODE* root, PntVisitor fn) {
  PntVisitor saved_fn = g.pnt_fn;
  int saved_check = g.abort_check;
  int saved_zigzag = g.zigzag;
  int saved_desc = g.descending;
  int32_t saved_x = g.cur_x;
  int saved_stop = avl_set_stop_value(g.abort_check);
  g.pnt_fn = fn;
  g.descending = 0;
  avl_walk(root, column_visit);
  avl_set_stop_value(saved_stop);
  g.pnt_fn = saved_fn;
  g.abort_check = saved_check;
  g.zigzag = saved_zigzag;
  g.descending = saved_desc;
  g.cur_x = saved_x;
}

int pnt2d_set_abort_check(int on) {
  int old = g.abort_check;
  g.abort_check = on;
  return old;
}

int pnt2d_set_zigzag(int on) {
  int old = g.zigzag;
  g.zigzag = on;
  return old;
}

// ---- point trees built at once ----

namespace {

// The balanced tree over nodes[0..n): the middle node (the lower one of
// two) at the root, so the right side holds as many nodes as the left or
// one more; a tree of m nodes built so is bit_width(m) high.
CNODE* link_balanced(CNODE* const* nodes, int64_t n) {
  if (n == 0) return nullptr;
  const int64_t l = (n - 1) / 2, r = n - 1 - l;
  CNODE* t = nodes[l];
  t->left = link_balanced(nodes, l);
  t->right = link_balanced(nodes + l + 1, r);
  t->balance = static_cast<int16_t>(std::bit_width(static_cast<uint64_t>(r)) -
                                    std::bit_width(static_cast<uint64_t>(l)));
  return t;
}

// link_balanced's shape for one size, by place: the places of the children
// (the size itself for none) and the balance. The trees linked at once are
// mostly of a few sizes, so each is worked out once and then linked in
// one pass over the nodes, without the recursion's calls.
struct ShapeSlot {
  int32_t left, right;
  int16_t balance;
};
constexpr int64_t kShapeMax = 1024;  // larger trees recurse
struct LinkShapes {
  std::vector<std::vector<ShapeSlot>> by_size;
  bool on = true;
} g_shapes;

int32_t fill_shape(ShapeSlot* s, int32_t from, int32_t n, int32_t none) {
  if (n == 0) return none;
  const int32_t l = (n - 1) / 2, r = n - 1 - l, t = from + l;
  s[t].left = fill_shape(s, from, l, none);
  s[t].right = fill_shape(s, t + 1, r, none);
  s[t].balance = static_cast<int16_t>(std::bit_width(static_cast<uint32_t>(r)) -
                                      std::bit_width(static_cast<uint32_t>(l)));
  return t;
}

const ShapeSlot* shape_of(int32_t n) {
  auto& all = g_shapes.by_size;
  if (all.size() <= static_cast<size_t>(n)) all.resize(static_cast<size_t>(n) + 1);
  std::vector<ShapeSlot>& s = all[static_cast<size_t>(n)];
  if (s.empty()) {
    s.resize(static_cast<size_t>(n));
    fill_shape(s.data(), 0, n, n);
  }
  return s.data();
}

// link_balanced over a vector of nodes, which may use one slot past them.
CNODE* link_vector(std::vector<CNODE*>* nodes) {
  const auto n = static_cast<int64_t>(nodes->size());
  if (n == 0 || n > kShapeMax || !g_shapes.on) return link_balanced(nodes->data(), n);
  const ShapeSlot* s = shape_of(static_cast<int32_t>(n));
  nodes->push_back(nullptr);  // what "none" picks
  CNODE* const* v = nodes->data();
  for (int64_t i = 0; i < n; ++i) {
    CNODE* t = v[i];
    t->left = v[s[i].left];
    t->right = v[s[i].right];
    t->balance = s[i].balance;
  }
  nodes->pop_back();
  return v[(n - 1) / 2];
}

}  // namespace

void pnt2d_link_column(PntLink* link) {
  CNODE* column = new_node();
  column->key = link->x;
  column->data = link_vector(&link->cells);
  link->columns.push_back(column);
  link->cells.clear();
}

namespace {
bool g_link_runs = true;  // pnt2d_link_new takes each column's run of points at once

// pnt2d_link_new by runs of one column: the nodes of a chunk taken first,
// as one by one, then each column's run of them written and added to the
// column's cells at once; a column is made where the one by one form makes
// it, so the pool hands out the same nodes in the same order.
__attribute__((noinline)) void link_new_runs(PntLink* link, const int64_t* keys, void* const* data, int32_t n) {
  constexpr int32_t kRun = 64;
  void* nodes[kRun];
  CNODE* taken[kRun];
  std::vector<CNODE*>& cells = link->cells;
  for (int32_t from = 0; from < n; from += kRun) {
    const int32_t m = n - from < kRun ? n - from : kRun;
    blkget_many(g.pool, nodes, m);
    const int64_t* const k = keys + from;
    void* const* const d = data + from;
    for (int32_t i = 0; i < m;) {
      const auto x = static_cast<int32_t>(k[i] >> 32);
      if (x != link->x && !cells.empty()) pnt2d_link_column(link);
      link->x = x;
      int32_t j = i;
      do {
        // Every field written here or by the link: no zeroing first.
        auto* node = static_cast<CNODE*>(nodes[j]);
        node->data = d[j];
        node->key = static_cast<int32_t>((k[j] & 0xFFFFFFFFLL) - 2147483648LL);
        taken[j] = node;
      } while (++j < m && static_cast<int32_t>(k[j] >> 32) == x);
      cells.insert(cells.end(), taken + i, taken + j);
      i = j;
    }
  }
}
}  // namespace

bool pnt2d_link_runs_enable(bool on) {
  const bool old = g_link_runs;
  g_link_runs = on;
  return old;
}

void pnt2d_link_new(PntLink* link, const int64_t* keys, void* const* data, int32_t n) {
  if (!g.pool) no_node_pool();
  if (g_link_runs) return link_new_runs(link, keys, data, n);
  constexpr int32_t kRun = 64;
  void* nodes[kRun];
  for (int32_t from = 0; from < n; from += kRun) {
    const int32_t m = n - from < kRun ? n - from : kRun;
    blkget_many(g.pool, nodes, m);
    for (int32_t i = 0; i < m; ++i) {
      const int64_t key = keys[from + i];
      const auto x = static_cast<int32_t>(key >> 32);
      if (x != link->x && !link->cells.empty()) pnt2d_link_column(link);
      link->x = x;
      // Every field written here or by the link: no zeroing first.
      auto* node = static_cast<CNODE*>(nodes[i]);
      node->data = data[from + i];
      node->key = static_cast<int32_t>((key & 0xFFFFFFFFLL) - 2147483648LL);
      link->cells.push_back(node);
    }
  }
}

CNODE* pnt2d_link_end(PntLink* link) {
  if (!link->cells.empty()) pnt2d_link_column(link);
  ++g.changes;
  CNODE* root = link_vector(&link->columns);
  link->columns.clear();
  return root;
}

bool pnt2d_build_enable(bool on) {
  bool old = g.build;
  g.build = on;
  return old;
}

bool pnt2d_build_enabled() { return g.build; }

bool pnt2d_link_shapes_enable(bool on) {
  const bool old = g_shapes.on;
  g_shapes.on = on;
  return old;
}

void node_tree_reset() {
  cnode_pool_destroy();
  g = NodeTreeState{};
}
