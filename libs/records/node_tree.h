// Keyed records in AVL trees of one node kind, CNODE, taken from one record
// pool; on top of them the two-level point tree (an x tree whose nodes each
// hold a y tree).
//
// Invariants:
//  (1) a tree is given by its root (null when empty); every operation that
//      can change the root returns the new root;
//  (2) keys are unique within a tree; an insert of a key already present
//      changes nothing and the caller keeps the refused node;
//  (3) balance = height(right) - height(left), -1..1 after every operation;
//  (4) a point tree column exists only while its y tree holds a point;
//  (5) while deferring is on, released nodes stay readable (they wait on a
//      list outside the pool) until cnode_free_deferred.
// The query functions (avl_insert_ok, avl_deleted_data, ...) report the last
// call of their operation and must be read before the next one.
#pragma once
#include <cstdint>
#include <vector>

struct BlkPool;

struct CNODE {
  void* data;       // caller's record; in a point tree's x node the column's y tree
  int32_t key;      // search key
  int16_t balance;  // height of right minus height of left subtree
  CNODE* left;      // smaller keys
  CNODE* right;     // larger keys
};

// ---- node pool ----
// One pool for the program with bytes / 20 nodes per block (1024 gives 51).
// Null when that count is out of the pool's range.
BlkPool* cnode_pool_create(int32_t bytes);
// The pool (null before cnode_pool_create), for statistics.
BlkPool* cnode_pool();
// Destroys the pool with every node in it (deferred ones too).
void cnode_pool_destroy();
// A node with all fields zero. Without a pool the program ends (status 1)
// after a status text and one key.
CNODE* cnode_alloc();
// Gives the node back to the pool, or to the deferred list while deferring.
void cnode_free(CNODE* node);
void cnode_release(CNODE* node);
void cnode_defer_free();
// Gives every deferred node back and switches deferring off.
void cnode_free_deferred();

// ---- AVL tree ----
using AvlVisitor = int (*)(CNODE* node);

// Inserts node (its key set by the caller); returns the new root. A null node
// returns root unchanged.
CNODE* avl_insert(CNODE* root, CNODE* node);
int avl_insert_ok();         // 1 inserted, 0 key already present
CNODE* avl_insert_dup();     // the node holding the key of a refused insert
// On: avl_insert recurses down the tree, as it did before its loop, and
// enter2d searches every column and inserts every point from its y tree's
// root, as it did before it kept runs (the tests build trees both ways).
// Returns the old setting.
bool avl_recursive_insert(bool on);
// Removes the node with key (released through cnode_release); new root.
CNODE* avl_delete(CNODE* root, int32_t key);
void* avl_deleted_data();    // removed node's data, null when key was absent
CNODE* avl_find(CNODE* root, int32_t key);
// Greatest key not above key; keys below -2,000,000,000 are never found.
CNODE* avl_find_floor(CNODE* root, int32_t key);
// Smallest key not below key; keys above 2,000,000,000 are never found.
CNODE* avl_find_ceil(CNODE* root, int32_t key);
// In-order walk; fn's result is not used. 0 when complete, else the stop value.
int avl_walk(CNODE* root, AvlVisitor fn);
void avl_walk_desc(CNODE* root, AvlVisitor fn);
// Sets the value a stopped walk returns, clears the stop flag; old value.
int avl_set_stop_value(int value);
// Stops every running walk at its next step (a stop value of 0 stops nothing).
void avl_stop_walk();
// Gives back every node (post-order), not the data.
void avl_free_tree(CNODE* root);
// As avl_free_tree, each node's data first given to pool (blk_release) or,
// without a pool, to mem_free.
void avl_free_with_data(CNODE* root, BlkPool* pool);

// ---- cursors ----
// Every change of any tree (insert, delete, freeing nodes) counts one up, so
// a walk can tell whether the tree it stands in may have changed.
uint64_t avl_changes();
// A node of a tree with its path from the root: stepping to the next or
// previous key costs what the path walk costs, not a search from the root.
// The steps are those of avl_find_floor and avl_find_ceil (the same limits);
// a cursor is good only while avl_changes() stays as it was when the cursor
// was placed, and only for the root it was placed in.
struct AvlCursor {
  CNODE* root;       // the tree it was placed in
  uint64_t changes;  // avl_changes() when it was placed
  int32_t depth;     // nodes on the path; 0: no node
  CNODE* path[64];   // root first, the cursor's node last
};
CNODE* avl_cursor_floor(AvlCursor* c, CNODE* root, int32_t key);
CNODE* avl_cursor_ceil(AvlCursor* c, CNODE* root, int32_t key);
// The node of the next smaller (prev) or greater (next) key; null at the end.
CNODE* avl_cursor_prev(AvlCursor* c);
CNODE* avl_cursor_next(AvlCursor* c);
// True when the cursor stands on a node of root and no tree changed since.
bool avl_cursor_valid(const AvlCursor* c, const CNODE* root);
// Off: no cursor is ever valid, so every step searches from the root (the
// tests compare both ways). Returns the old setting.
bool avl_cursors_enable(bool on);

// ---- two-level point tree ----
using PntVisitor = int (*)(int32_t x, CNODE* ynode);

CNODE* enter2d(CNODE* root, void* data, int32_t x, int32_t y);
int pnt2d_insert_ok();       // 1 added, 0 point already present
CNODE* pnt2d_find(CNODE* root, int32_t x, int32_t y);
void* pnt2d_find_data(CNODE* root, int32_t x, int32_t y);
// Removes the point and an emptied column; returns the new root.
CNODE* pnt2d_delete(CNODE* root, int32_t x, int32_t y);
void* pnt2d_deleted_data();  // removed point's data, null when absent
// Frees every point's data (to pool, else mem_free) and every node; null.
CNODE* pnt2d_free_all(CNODE* root, BlkPool* pool);
// Column by column in ascending x; with zigzag on the y direction flips
// after each column (first column upwards).
void pnt2d_walk(CNODE* root, PntVisitor fn);
int pnt2d_set_abort_check(int on);
int pnt2d_set_zigzag(int on);

// ---- point trees built at once ----
// A point tree linked from its y nodes already made (key = y, data set),
// handed in sorted by (x, y), each point once: pnt2d_link_add for each,
// then pnt2d_link_end gives the root. The column nodes are taken as their
// columns end, so in key order one after another; every y tree and the x
// tree come out balanced (balance 0 or +1 everywhere). The same nodes as
// enter2d calls leave, in another shape.
struct PntLink {
  std::vector<CNODE*> columns;  // the finished columns
  std::vector<CNODE*> cells;    // the y nodes of the current column
  int32_t x = 0;                // the current column's key
};
// Makes the column of the y nodes gathered (pnt2d_link_add's slow step).
void pnt2d_link_column(PntLink* link);
inline void pnt2d_link_add(PntLink* link, int32_t x, CNODE* point) {
  if (x != link->x && !link->cells.empty()) pnt2d_link_column(link);
  link->x = x;
  link->cells.push_back(point);
}
CNODE* pnt2d_link_end(PntLink* link);
// pnt2d_link_add of a new y node for each of n points that waited without
// one, in key order: keys[i] = x * 2^32 + (y + 2^31) (a point index's key),
// data[i] the node's data. The nodes are taken here, in key order, each
// column's next to its column node.
void pnt2d_link_new(PntLink* link, const int64_t* keys, void* const* data, int32_t n);
// Off: pnt2d_link_new adds its points to their columns one at a time, not
// by each column's run at once (the same nodes and trees). Returns the old
// setting.
bool pnt2d_link_runs_enable(bool on);
// Off: the stores insert every point into its tree at once and never
// build (the tests load both ways). Returns the old setting.
bool pnt2d_build_enable(bool on);
bool pnt2d_build_enabled();
// Off: every build links its trees by recursion, not from the shapes kept
// by size (the tests compare both ways). Returns the old setting.
bool pnt2d_link_shapes_enable(bool on);

// Back to the state at program start (the pool destroyed); for tests.
void node_tree_reset();
