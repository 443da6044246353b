// Attribute lists: named name = value texts of components and shapes.
//
// A component keeps its own attributes as a singly linked list of AttrNode
// sorted by name; a shape keeps a fixed array of ShapeAttr pairs
// (core/board/shapes.h). A list is named by the address of its head pointer
// (CompRec::attributes, or a local head).
//
// Invariants:
//  (1) names ascend in unsigned byte order; att_set never makes a second
//      node of a name that att_find finds;
//  (2) names and values are stored trimmed of blanks and tabs and hold at
//      most ATT_TEXT_LEN characters (longer texts are cut at the store), so
//      buffers of ATT_TEXT_LEN + 1 characters always hold what att_get copies;
//  (3) a node owns its text block; a null text block reads as two empty texts.
//
// Text block: one heap allocation of exactly L + V + 4 bytes:
//   [L] name[L] NUL [V] value[V] NUL     (L, V unsigned bytes)
#pragma once
#include <cstdint>

struct BlkPool;
struct CompRec;
struct ShapeRec;

inline constexpr int32_t ATT_TEXT_LEN = 20;     // characters of a name or a value
inline constexpr int32_t ATT_PER_BLOCK = 128;   // nodes per pool block

struct AttrNode {
  AttrNode* next;   // next node, ascending by name
  uint8_t* text;    // the node's text block, or null while it has none
};

// The node pool, made at core start and destroyed at shut-down; a second
// create returns the existing pool, a free without a pool does nothing.
BlkPool* att_pool_create();
void att_pool_free();

// The first node whose stored name equals name byte for byte (no trimming
// of name, case counts); null when none does.
AttrNode* att_find(AttrNode** head, const char* name);
// Trims name and value in place, then gives the node of that name a new
// text block, or inserts a new node in name order. A null value stores an
// empty value. Returns the node.
AttrNode* att_set(AttrNode** head, char* name, char* value);
// Copies the node's name and value into two buffers of at least
// ATT_TEXT_LEN + 1 characters; a null node gives two empty texts.
void att_get(const AttrNode* node, char* name, char* value);
// Unlinks the node, frees its text and gives it back to the pool; null does
// nothing.
void att_delete(AttrNode** head, AttrNode* node);
// Frees every node with its text and sets the head to null.
void att_list_free(AttrNode** head);
// fn(node) for every node in list order.
void att_list_walk(AttrNode** head, void (*fn)(AttrNode* node));

// Builds the node's text block from name and value (each trimmed and cut to
// ATT_TEXT_LEN; null value = empty) and frees the old one; null node does
// nothing. The caller's texts are not changed.
void att_text_set(AttrNode* node, const char* name, const char* value);
void att_text_free(AttrNode* node);
// The stored name and value of a node ("" for a node without text).
const char* att_name(const AttrNode* node);
const char* att_value(const AttrNode* node);
// -1, 0 or 1: unsigned byte compare of the two names.
int att_compare(const AttrNode* a, const AttrNode* b);

// ---- component attributes and text defaults ----
// Merged view of a component's attributes: flags bit 2 the shape's pairs (in
// array order), bit 1 the component's own (they override). A new list for
// the caller to free with att_list_free; null when nothing was added.
AttrNode* cmp_att_merged(const CompRec* comp, int32_t flags);
// Adds every shape attribute whose name the component lacks; each addition
// marks components modified (0x200).
void cmp_att_from_shape(CompRec* comp, const ShapeRec* shape);
// Default size of component texts for the running program: height, width
// and thickness in percent (stored in tenths of a percent).
void cmp_text_size_get(int32_t* height, int32_t* width, int32_t* thickness_percent);
// Stores the defaults, applies them to both texts of every component,
// requests a full redraw and marks components modified.
void cmp_text_size_set(int32_t height, int32_t width, int32_t thickness_percent);
void cmp_text_defaults_apply(CompRec* comp);
// Gives a placed component a new shape, moved by (dx, dy) in its own
// frame: 0 done (or nothing to do without a shape); -1 refused because a
// new pin would stand on an existing pin or via, with pins, place, shape and
// texts unchanged. A change of shape name adds back-annotation entry 6.
int cmp_update_placement(CompRec* comp, ShapeRec* shape, int32_t dx, int32_t dy);
// cmp_update_placement at (dx, dy), then nudged by 1 nm, alternately in y
// and in x ((0, 1), (1, 1), (1, 2), ...), until the pins fit: 0, or -1 after
// CMP_NUDGE_TRIES offsets, the component unchanged and named in an error box.
inline constexpr int32_t CMP_NUDGE_TRIES = 1000;
int cmp_update_placement_nudged(CompRec* comp, ShapeRec* shape, int32_t dx, int32_t dy);
// The cmp_walk callback that moves every component of the shape editor's
// source shape to its edit shape, nudged as above until its pins fit;
// non-zero without action for the components of other shapes.
int cmp_shape_replace_cb(CompRec* comp);
// Text defaults back to their start values (tests).
void cmp_text_defaults_reset();
