// Trace store: every copper trace element and the board outline, per layer.
//
// Layers are internal indexes 1..32 (copper) and 33 (board outline, arcs of
// net 0xFFFE and code 33). "All layers" means 1..lay_count(), never 33.
//
// Straight elements (kinds 1, 2, 4, 8) live in one two-level point tree per
// layer and kind: outer key = the element's key, inner key = its start, data
// = its TrcLineRec (which holds the end). Keys by kind:
//   kind 1  key y      start/end min/max x      point (s, k)
//   kind 2  key x      start/end min/max y      point (k, s)
//   kind 4  key x - y  start/end min/max x + y  point ((s + k)/2, (s - k)/2)
//   kind 8  key x + y  start/end min/max x - y  point ((k + s)/2, (k - s)/2)
// Vectors (16), arcs (32) and copper areas (64) live in one singly linked
// list per layer and kind, appended at the tail.
//
// Invariants:
//  (1) a (key, start) pair occurs at most once per tree;
//  (2) a record that is in no list has next == null, so "in its list" is
//      next != null or being the list's last record;
//  (3) while a walk of a list runs (walk counter > 0) nothing leaves that
//      list: removed records are flagged TRC_FLAG_DELETED (every walk skips
//      them) and records freed meanwhile also get TRC_FLAG_FREE; the end of
//      the outermost walk unlinks the flagged ones and frees the latter;
//  (4) a handle with TRC_UNLINKED in its kind owns its record: releasing the
//      handle frees it (deferred to the flush while the record is still in a
//      walked list);
//  (5) the use count of code k (k = code & 63, k < 32) is the number of
//      linked elements of that code; TraceSizeTable max_width/max_clearance
//      are the largest width and clearance of the codes counted non-zero.
//      Counts are 32-bit, so any number of elements of one code is safe;
//  (6) no element of a layer tree is longer (end - start) than that tree's
//      largest extent, a running maximum: a search needs to look at starts
//      from its lowest wanted end minus that extent only.
//
// States of an element: linked (in its tree or list, handle bit 7 clear),
// unlinked (after trc_unlink, handle bit 7 set, the handle owns the record),
// and, for list kinds, flagged deleted inside a running walk (still in the
// list until the flush, or revived by trc_relink).
#pragma once
#include <cstdint>
#include <vector>

#include "libs/records/point_index.h"

struct GeoArc;
struct GeoPoly;
struct PolyListNode;
struct CNODE;

// ---- kinds ----
using TrcKind = uint8_t;
inline constexpr TrcKind TRC_HORZ = 1;
inline constexpr TrcKind TRC_VERT = 2;
inline constexpr TrcKind TRC_DIAG_UP = 4;    // constant x - y ("/")
inline constexpr TrcKind TRC_DIAG_DOWN = 8;  // constant x + y ("\")
inline constexpr TrcKind TRC_VECTOR = 16;
inline constexpr TrcKind TRC_ARC = 32;
inline constexpr TrcKind TRC_AREA = 64;
inline constexpr TrcKind TRC_STRAIGHT = 15;
inline constexpr TrcKind TRC_TRACES = 63;
inline constexpr TrcKind TRC_ALL = 127;
inline constexpr TrcKind TRC_UNLINKED = 0x80;  // in a handle's kind byte

// ---- flag byte of a record ----
inline constexpr uint8_t TRC_FLAG_VARIABLE = 0x80;  // variable trace (clear: fixed)
inline constexpr uint8_t TRC_FLAG_DELETED = 0x40;   // removed during a walk
inline constexpr uint8_t TRC_FLAG_ROUTED = 0x10;    // made while the router ran
inline constexpr uint8_t TRC_FLAG_FREE = 0x01;      // list kinds: free at the flush

inline constexpr uint16_t TRC_HANDLE_MARK = 32510;
inline constexpr uint16_t HANDLE_MARK_FREED = 44510;
inline constexpr int32_t TRC_LAYER_OUTLINE = 33;
inline constexpr int32_t TRC_LAYERS = 33;        // per-layer structures 1..33
inline constexpr int TRC_CODE_UNCOUNTED = 32;    // codes & 63 from here are not counted
inline constexpr uint32_t TRC_NET_NONE = 0xFFFF;
inline constexpr uint32_t TRC_NET_OUTLINE = 0xFFFE;

// ---- records (all start with net, code, flags) ----
struct TrcRec {
  uint32_t net;   // 16-bit net number
  uint8_t code;   // trace code in the low 6 bits
  uint8_t flags;  // TRC_FLAG_*
};

struct TrcLineRec : TrcRec {
  int32_t end;  // larger running coordinate; key and start are the tree keys
};

// Common head of the three list kinds.
struct TrcListRec : TrcRec {
  TrcListRec* next;  // next record of the layer's list, null at the end
};

struct TrcVectorRec : TrcListRec {
  int32_t x1, y1, x2, y2;  // ends; x1 <= x2 once inserted into a layer
  int32_t index_x;         // the smaller x as the layer's index holds it
  int32_t index_y;         // the smaller y, likewise
  uint64_t seq;            // order of the appends to the list (list order)
};

struct TrcArcRec : TrcListRec {
  GeoArc* arc;  // own copy, freed with the record
};

struct TrcPolyRec : TrcListRec {
  GeoPoly* outline;    // owned outline; code is its outline pen
  PolyListNode* fill;  // owned fill (even-odd), null until filled
  int32_t spacing;     // hatch spacing
  uint8_t pattern;     // fill pattern 0, 1, 2, 3, 4, 8 or 12
  int32_t clearance;   // clearance of the area
  uint8_t thermal;     // thermal options
};

// A found element. Short-lived: searches pass one living on their stack for
// one visitor call; inserts return the shared insert handle (valid until
// the next insert). Keep an element by copying into a trc_handle_alloc one.
struct TrcHandle {
  uint16_t mark;   // TRC_HANDLE_MARK, HANDLE_MARK_FREED after release
  uint8_t kind;    // TrcKind, TRC_UNLINKED when the handle owns the record
  uint8_t zero;    // kept 0
  int32_t layer;   // 1..33
  int32_t key;     // straight kinds: tree key
  int32_t start;   // straight kinds: tree start
  TrcRec* rec;     // the data record
};

// Visitor of the searches and walks over the store: gets a handle living for
// the call; 1 stops, 2 leaves the current tree row, -1 after removing the
// element it was given, anything else goes on.
using TrcVisitor = int (*)(TrcHandle* h);

// ---- life of the store ----
// Creates the five pools and empties every tree and list (nothing when the
// pools exist already).
void trc_pools_create();
// Destroys the pools (handles, areas, arcs, vectors, lines) with every record
// and forgets all trees and lists; safe when they do not exist. Tree nodes
// and the geometry of arcs and areas stay in their own pools (core shut-down
// destroys those); trc_clear_all first gives them back one by one.
void trc_pools_destroy();

// ---- elements outside the index ----
// Kind of the segment: x1 = x2 -> 2, y1 = y2 -> 1, dx = dy -> 4, dx = -dy
// -> 8, else 16.
TrcKind trc_kind_of(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// A new handle with a new record in no tree or list (not marked unlinked):
// a TrcLineRec for the four direction classes, else a vector as given.
TrcHandle* trc_elem_new(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t layer, uint32_t net,
                        uint8_t code, uint8_t flags);
// A new unlinked-from-everything arc element holding a copy of arc.
TrcHandle* trc_arc_elem_new(const GeoArc* arc, int32_t layer, uint32_t net, uint8_t code, uint8_t flags);
// Frees the record (line, vector, or arc with its GeoArc) and the handle.
// Not for copper areas.
void trc_elem_free(TrcHandle* h);
// A new handle of a detached copy with its own record; null for null, and
// null (with trc_type_error) for an unknown kind.
TrcHandle* trc_clone(const TrcHandle* h);

// ---- inserting (shared insert handle, or null when nothing was stored) ----
// Editing entry: null for equal points or a layer outside 1..33; bit 0x10 of
// flags follows rt_flags_new_traces.
TrcHandle* trc_insert(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t layer, uint32_t net,
                      uint8_t code, uint8_t flags);
// Straight element of kind 1, 2, 4 or 8 by key and running values; null when
// (key, min(s1, s2)) is taken.
TrcHandle* trc_insert_line(TrcKind kind, int32_t key, int32_t s1, int32_t s2, int32_t layer, uint32_t net,
                           uint8_t code, uint8_t flags);
// One straight element for trc_insert_lines: trc_insert_line's arguments.
struct TrcLineIn {
  int32_t key, s1, s2;
  uint32_t net;
  TrcKind kind;
  uint8_t code, flags;
};
// n straight elements of one layer: what n trc_insert_line calls in that
// order store and refuse, with the same records, counts, extents, trees,
// indexes and journal, the shared insert handle as after the last element
// stored. Returns the number stored. A run that a waiting tree's index
// takes as appends (a design being read) goes in at once.
int32_t trc_insert_lines(int32_t layer, const TrcLineIn* in, int32_t n);
// Off: trc_insert_lines makes one trc_insert_line call per element, and the
// design file's reader inserts each element as it checks it (the tests
// compare both ways). Returns the old setting.
bool trc_lines_batch_enable(bool on);
bool trc_lines_batch_enabled();
// Off: a run appended at once does not ask for its leaf's memory ahead
// (the same store either way). Returns the old setting.
bool trc_lines_ahead_enable(bool on);
TrcHandle* trc_vector_add(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t layer, uint32_t net,
                          uint8_t code, uint8_t flags);
TrcHandle* trc_insert_arc(const GeoArc* arc, int32_t layer, uint32_t net, uint8_t code, uint8_t flags);
// Takes over outline and fill (they become the record's).
TrcHandle* trc_area_add(GeoPoly* outline, PolyListNode* fill, int32_t layer, uint32_t net, uint8_t code,
                        uint8_t flags, uint8_t pattern, int32_t spacing, int32_t clearance, uint8_t thermal);

// ---- removing and re-inserting ----
// 1 when removed (handle marked unlinked, code uncounted); 0 when the
// handle's record is not in the store.
int trc_unlink(TrcHandle* h);
// 1 when linked again (code counted, bit 7 cleared); 0 when a straight
// element's place is taken or the record is already linked.
int trc_relink(TrcHandle* h);
// 1 when the record left its list at once (next cleared, handle bit 7 left
// clear: the caller keeps the record); 0 while a walk of that list runs or
// when it is not in the list. Codes are not uncounted.
int trc_vector_detach(TrcHandle* h);
int trc_arc_detach(TrcHandle* h);
int trc_area_detach(TrcHandle* h);
// Free every record of the list and reset it; use counts untouched.
void trc_vector_layer_clear(int32_t layer);
void trc_arc_layer_clear(int32_t layer);
// Unlinks and frees every copper area of the layer (use counts follow).
void trc_area_layer_clear(int32_t layer);
// Every use count back to 0 (after clearing all layers).
void trc_counts_reset();
// Frees every element of layers 1..32 (trees, vector, arc and area lists)
// and zeroes the use counts (clearing a design).
void trc_clear_all();
// Frees every element of one layer (1..33); use counts untouched, so for
// the outline layer, whose code is never counted, or before a recount.
void trc_layer_clear(int32_t layer);
// Moves every element of layer from (trees, lists, extents) to layer to,
// which must be empty; from is left empty. 0 (nothing moved) when either
// layer is outside 1..33, to holds elements or a walk of either runs.
int trc_layer_move(int32_t from, int32_t to);

// ---- handles ----
TrcHandle* trc_handle_alloc();
TrcHandle* trc_handle_copy(TrcHandle* dst, const TrcHandle* src);
// Frees the record first when the handle is unlinked; returns 1.
int trc_handle_free(TrcHandle* h);
// Frees the record of an unlinked element with what it owns (deferred to
// the flush while it still sits in a walked list).
void trc_record_free(TrcHandle* h);

// ---- element helpers ----
// The two ends of a straight, vector or arc element ordered by x, then y.
// Other kinds: trc_type_error, outputs unchanged.
void trc_get_ends(const TrcHandle* h, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);
// With the debug output on: " Unknown/Incorrect trc type in %s, line %d\n"
// to standard error and a beep.
void trc_type_error(const char* source, int line);

// ---- walks of the lists (list: 0 vectors, 1 arcs, 2 areas) ----
void trc_vector_walk_begin(int32_t layer);
void trc_arc_walk_begin(int32_t layer);
void trc_area_walk_begin(int32_t layer);
// End one walk; the outermost end flushes. An end without a begin shows
// "vector sweep error" / "poly sweep error" and changes nothing.
void trc_vector_walk_end(int32_t layer);
void trc_arc_walk_end(int32_t layer);
void trc_area_walk_end(int32_t layer);

// ---- use counts and largest sizes ----
void trc_code_max_add(int code);
void trc_code_released(int code);
void trc_max_recalc();
void trc_max_reset();
// Elements counted for code k (0..63); 0 outside.
uint32_t trc_code_count(int code);

// ---- access for the searches (layer 1..33; null outside) ----
// Holder of the root of the layer's tree of straight kind 1, 2, 4 or 8.
CNODE** trc_tree_root(int32_t layer, TrcKind kind);
// One straight tree of a layer: the point tree, the sorted index of its
// points (row = key, cell = start, data = the record) and the largest
// end - start ever stored in it.
struct TrcTree {
  CNODE* root = nullptr;
  PointIndex index;
  int32_t extent = 0;
};
const TrcTree* trc_tree(int32_t layer, TrcKind kind);
// What the sweeps read of a layer, live, through one call: its straight
// trees (kinds 1, 2, 4, 8 in that order) and where the last record of each
// list (vectors, arcs, areas) is held (null there: the list is empty).
struct TrcLayerView {
  const TrcTree* trees;
  TrcListRec* const* last[3];
};
TrcLayerView trc_layer_view(int32_t layer);  // layer 1..33
// First and last record of the layer's list of kind 16, 32 or 64.
// ---- change journal ----
// A straight element linked into (added) or taken out of its tree.
struct TrcChange {
  bool added;
  TrcKind kind;
  int32_t layer, key, start, end;
  uint32_t net;
  uint8_t code, flags;
};
// While set, every straight element linked or unlinked is appended to
// changes (null: none).
void trc_journal_set(std::vector<TrcChange>* changes);
// Takes back the changes, newest first (unrecorded), and empties the list:
// the trees hold the same elements as before the first of them.
void trc_journal_undo(std::vector<TrcChange>* changes);

// The index of the straight elements made while routing: every element
// linked with TRC_FLAG_ROUTED, ordered as the sweeps visit (key descending,
// start ascending). The first such element at or after (key, start) in that
// order: 1 with its keys, else 0.
int trc_routed_next(int32_t layer, TrcKind kind, int64_t key, int64_t start, int32_t* out_key, int32_t* out_start);
// Clears TRC_FLAG_ROUTED on the straight elements of the layer (0: every
// layer) and empties the index there.
void trc_routed_clear(int32_t layer);
TrcListRec* trc_list_first(int32_t layer, TrcKind kind);
TrcListRec* trc_list_last(int32_t layer, TrcKind kind);
// Running walks of that list.
int32_t trc_list_walks(int32_t layer, TrcKind kind);
// The vectors of the layer's list whose box may meet x lo..hi and y
// ylo..yhi (every one that does, and a few that do not), in list order,
// appended to out; from an index by the smaller x and y, so only the
// vectors near the box are looked at.
void trc_vectors_near(int32_t layer, int64_t lo, int64_t hi, int64_t ylo, int64_t yhi, std::vector<TrcListRec*>* out);
// Off: trc_vectors_near gives the whole list (the tests compare both ways).
// Returns the old setting.
bool trc_vector_index_enable(bool on);
// On (a design being read): a straight tree empty at an insert takes its
// points into its index only, refusing a taken (key, start) there as the
// tree would, and is linked at once in the index's order (pnt2d_link_end) when
// anything asks for a tree or an index, or at the call that turns this
// off. Nothing while pnt2d_build_enabled() is off.
void trc_trees_defer(bool on);
// Some tree waits for its build (for the tests).
bool trc_trees_waiting();
// On (the default): a waiting tree's index holds the records, and the build
// takes every node in key order (the order a design file gives its traces
// in); off: each point's node is made at its insert, in the order they
// come, as for the pins (the tests load both ways). Takes effect for trees
// that begin waiting after the call. Returns the old setting.
bool trc_trees_late_nodes(bool on);
// Largest end - start ever stored in the layer's tree of a straight kind
// (0 when none or outside).
int32_t trc_tree_max_extent(int32_t layer, TrcKind kind);
// Index 0..3 of a straight kind (1, 2, 4, 8), -1 for any other value.
int trc_straight_index(TrcKind kind);
// The end points of a straight element from its kind, key and running value.
void trc_line_point(TrcKind kind, int32_t key, int32_t s, int32_t* x, int32_t* y);
