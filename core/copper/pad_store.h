// Pin and via store: every pin of a placed component and every via is a
// point of one two-level point tree over the board (outer key x, inner key
// y, data the PadRec), with the use counts of the pad codes and the largest
// pad sizes in use.
//
// Invariants:
//  (1) at most one point stands at a position;
//  (2) a handle with PAD_DETACHED owns its record (releasing it frees the
//      record); a point in the tree is owned by the tree;
//  (3) the use count of a code is the number of points of the tree with that
//      code (32-bit, so any number of points of one code is safe); entry 256
//      of each pad row and of the drill table, pad_max_*, pad_row_reach and
//      pad_max_clearance hold the largest values over the codes in use;
//  (4) pad_search_margin only grows between resets (pad_max_reset), so a
//      query never needs a scan over all pad codes.
#pragma once
#include <cstdint>

struct CNODE;
struct CompRec;  // placed component (board database)
struct PointIndex;

inline constexpr uint16_t PAD_HANDLE_MARK = 32509;
inline constexpr uint8_t PAD_DETACHED = 0x01;  // handle flag: not in the tree, owns the record
inline constexpr uint16_t PAD_PIN_VIA = 0xFFFF;  // pin index of a via
inline constexpr uint32_t PAD_NET_NONE = 0xFFFF;
inline constexpr uint8_t PAD_SPAN_MASK = 0x1F;   // span number in the span byte
inline constexpr uint8_t PAD_SPAN_OWN_CODE = 0x20;
inline constexpr uint8_t PAD_SHIFT_MASK = 0x03;  // via shift in the shift byte
inline constexpr int PAD_CODES = 256;

struct PadRec {
  CompRec* comp;      // component of a pin; null for a via
  uint32_t net;       // 16-bit net number, 0xFFFF no net
  uint8_t code;       // pad code (240..255 via codes)
  uint16_t pin;       // index in the component's shape; PAD_PIN_VIA for a via
  uint32_t layers;    // layer mask, bit n-1 for layer n
  int16_t rotation;   // 1/64 degree
  uint8_t span;       // vias: span number (bits 0..4), PAD_SPAN_OWN_CODE
  uint8_t shift;      // vias: shift direction (bits 0..1), working marks in 6..7
};

// A found point; short-lived like the trace handles.
struct PadHandle {
  uint16_t mark;  // PAD_HANDLE_MARK, 44,510 after release
  int32_t x, y;   // the point's position (its keys in the tree)
  uint8_t flags;  // PAD_DETACHED
  PadRec* rec;    // the point record
};

// Visitor of the searches over the points (temporary handle, as for traces).
using PadVisitor = int (*)(PadHandle* h);

// ---- life of the store ----
void pad_pools_create();   // nothing when the pools exist
void pad_pools_destroy();  // handles, then records; the tree is forgotten
// Frees every point with its record, empties the tree, zeroes the use counts.
void pad_tree_clear();

// ---- creating, moving, removing ----
// The shared insert handle (valid until the next pad_insert), or null when a
// point stands at (x, y). A via (comp null) keeps shift and span and gets the
// layer mask AND its span's mask; a pin gets shift and span 0.
PadHandle* pad_insert(int32_t x, int32_t y, CompRec* comp, uint32_t net, uint8_t code, int16_t rotation,
                      uint8_t shift, uint8_t span, uint32_t layers, uint16_t pin);
struct ShapePadPlace;
struct PinPlaced;
// The new pins of a component, pad places at[0, n) of its shape
// at its angle (shp_pad_places), in turn, as pad_insert(x, y, comp,
// PAD_NET_NONE, code, rotation, 0, 0, layers, i) puts them in, x and y the
// place plus the offset held to 32 bits, layers the SMD pad's side or the
// drilled pad's layers within drilled_layers and its own side. out[i]: pin
// i's record (null where its place was taken) and place. The store's memory
// for the pins from asked on is asked for some pins ahead (that of the
// pins before asked was, with pad_insert_prefetch). The shared insert
// handle is left as after the last insert.
void pad_insert_pins(CompRec* comp, const ShapePadPlace* at, int32_t n, int32_t asked, uint32_t drilled_layers,
                     PinPlaced* out);
// Off: the pin readers put each pin in with pad_insert, as before (the
// tests compare both ways). Returns the old setting.
bool pad_insert_pins_enable(bool on);
bool pad_insert_pins_enabled();
// 1 when the handle's point left the tree (code uncounted, handle detached);
// 0 when the handle's record does not stand at (h.x, h.y).
int pad_unlink(PadHandle* h);
// 1 when the record went into the tree at (h.x, h.y) (counted, attached);
// 0 when the place is taken.
int pad_relink(PadHandle* h);
// 1 when the point now stands at (x, y); 0 with the point back at its old
// place when the new one is taken (or the point was not in the tree).
int pad_move(PadHandle* h, int32_t x, int32_t y);
// A new handle with a copy of h's record for comp, not in the tree; null for null.
PadHandle* pad_clone(const PadHandle* h, CompRec* comp);
// Sets the net; a move between two real nets moves the point between their
// net extents. Then as pad_set_net_raw.
void pad_set_net(PadHandle* h, uint32_t net, uint32_t layers);
// Sets the net; a drilled pin's layer mask becomes its shape pad's layer
// word AND layers.
void pad_set_net_raw(PadHandle* h, uint32_t net, uint32_t layers);
// Position, code, rotation and layer mask, leaving tree and counts alone.
void pad_set_place(PadHandle* h, int32_t x, int32_t y, uint8_t code, int16_t rotation, uint32_t layers);

// ---- orientation ----
// Adds a placement orientation; a negative one is mirrored (see the .cpp).
void rot_add_orient(int32_t* rotation, uint32_t* flags, int32_t orientation);
void flags_swap_bits01(uint32_t* flags);

// ---- handles ----
PadHandle* pad_handle_alloc();
PadHandle* pad_handle_copy(PadHandle* dst, const PadHandle* src);
// Frees the record too when the handle is detached.
void pad_handle_free(PadHandle* h);
int pad_handle_same(const PadHandle* a, const PadHandle* b);
// Gives a detached point's record back (the window search frees the points
// its visitors detached).
void pad_record_free(PadRec* rec);

// ---- lookups (new handles for the caller to free, or null) ----
PadHandle* pad_get_at(int32_t x, int32_t y);
int pad_exists_at(int32_t x, int32_t y);
// The record of the point at (x, y), or null; no handle is made.
PadRec* pad_rec_at(int32_t x, int32_t y);
// The nearest point within distance with copper on the layer (0 any).
PadHandle* pad_find_nearest(int32_t x, int32_t y, int32_t distance, int32_t layer);
// The pin or via whose pad copper on the layer contains (x, y); only the
// nearest point within distance is tried.
PadHandle* pad_find_at(int32_t x, int32_t y, int32_t distance, int32_t layer);

// ---- largest sizes ----
void pad_code_max_add(int code);
void pad_code_released(int code);
void pad_max_recalc();
void pad_max_reset();
void tech_max_reset();
int tech_max_recalc();  // 0
uint32_t pad_code_count(int code);
int32_t pad_max_x1();
int32_t pad_max_x2();
int32_t pad_max_y();
int32_t pad_max_clearance();
int32_t pad_row_reach(int row);
int32_t pad_search_margin();

// ---- access for the searches ----
CNODE** pad_tree_root();
// On (a design being read): a tree empty at an insert takes its points
// into its index only, refusing a taken point there as the tree would, and
// is linked at once in the index's order (pnt2d_link_end) when anything asks
// for the tree or the index, or at the call that turns this off. Nothing
// while pnt2d_build_enabled() is off.
void pad_tree_defer(bool on);
// The tree waits for its build (for the tests).
bool pad_tree_waiting();
// On (the default): a waiting tree keeps its points in the order they come
// and sorts them into its index at the build, refusing a taken point at
// once; off: each goes into the index's leaves at the insert (the tests
// load both ways). The nodes are made at the inserts either way. Returns
// the old setting.
bool pad_tree_staged(bool on);
// Starts loading what the insert at (x, y) will read, so that a caller
// about to insert several points waits for their memory once.
void pad_insert_prefetch(int32_t x, int32_t y);
// The sorted index of the tree's points (row = x, cell = y, data = the
// record), kept with the tree.
const PointIndex* pad_tree_index();
// The index's change count and size, without building a waiting tree: a
// reader noting what the load inserts must not end the wait.
void pad_tree_index_counts(uint64_t* changes, int64_t* count);
