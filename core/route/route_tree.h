// The two expansion trees of the maze router (side 0 grown from the second
// end of a connection, side 1 from the first): cost-ordered lists of wave
// nodes, with a 20-entry ring of recent insertions per tree from which an
// insertion starts its walk.
//
// Invariants:
//  (1) a tree holds at most one ordinary node per point, layer and kind;
//      the indexes by point and by line always match the list;
//  (2) the rings persist across connections; an entry is cleared when its
//      node leaves the tree, so every ring entry is in its tree;
//  (3) a node whose ring finger is the head and that is not cheaper than
//      the head goes straight behind the head (no walk), so the list is
//      ordered only as far as the insertions keep it so.
#pragma once
#include <cstdint>

#include "core/route/route_state.h"

struct CNODE;

RtNode* route_tree_head(int side);
// Removes the cheapest node of *side; in bus routing an empty tree switches
// *side to the other tree.
RtNode* route_tree_pop(int* side);
int route_node_add(CNODE* line, int32_t p, int32_t lower, int32_t upper, int32_t layer, int kind, int side);
void route_node_add_quiet(CNODE* line, int32_t p, int32_t lower, int32_t upper, int32_t layer, int kind, int side);
int route_node_add_costed(CNODE* line, int32_t p, int32_t lower, int32_t upper, int32_t layer, int kind,
                          int64_t cost, int side);
int route_node_insert(CNODE* line, int32_t p, int32_t lower, int32_t upper, int32_t layer, int kind, int64_t cost,
                      int side, int flag);
// 1 when a node of the tree at the point with this layer and kind costs no
// more (the new one is refused); else 0, after freeing a dearer one.
int route_node_same(int32_t x, int32_t y, int32_t layer, int kind, int64_t cost, int side);
void route_meeting_node(CNODE* line, int32_t position, int32_t layer, int64_t cost, int side);
void route_nodes_recost(CNODE* line, int64_t new_cost, int side);
RtNode* route_meeting_at(int32_t x, int32_t y, int32_t layer, int side);
void route_tree_insert(RtNode* node, int side);
RtNode* route_tree_finger(RtNode* node, int side);
RtNode* route_node_unlink(RtNode* node, int side);
void route_node_uncache(RtNode* node, int side);
void route_node_free(RtNode* node);
void route_trees_free();
// Empty trees and rings with the ring position back at its start (a new
// design begins with the state of a fresh program).
void route_trees_reset();
// The node's point (from its line, position and kind).
void route_node_point(const RtNode* node, int32_t* x, int32_t* y);
int route_trees_empty();
// Number of nodes of a tree, in list order (tests).
int route_tree_size(int side);
