// Pin and via store: the point tree, its records and handles, the pad-code
// use counts and the largest pad sizes in use.
#include "core/copper/pad_store.h"

#include <cstring>

#include "core/board/component_pads.h"
#include "core/board/components.h"
#include "core/board/layers.h"
#include "core/board/net_extents.h"
#include "core/board/shapes.h"
#include "core/board/technology.h"
#include "core/copper/pad_geometry.h"
#include "core/copper/spatial_search.h"
#include "core/copper/trace_store.h"
#include "core/services.h"
#include "libs/graph/angles.h"
#include "libs/graph/distances.h"
#include "libs/graph/point_queries.h"
#include "libs/graph/wide_math.h"
#include "libs/records/node_tree.h"
#include "libs/records/point_index.h"
#include "libs/records/record_pool.h"

namespace {

// Keeps the pins and vias as records in a tree ordered by x, then y, with a point index holding
// the same points. While a load is deferred, inserts go only to the index or its stage, and
// functions that need the tree call tree_ready, which builds it first. A handle pairs a position
// with its record; unlinking passes the record to the handle, and relinking gives it back to the
// tree. Each successful insert, unlink and relink also updates the use count of the pad code, and
// the first or last use of a code updates the largest sizes. The pools must exist before anything
// is inserted.
constexpr int32_t kTurn = 23040;
// Angles run at 64 units per degree: 11520 / 64 = 180.
constexpr int32_t kHalfTurn = 11520;
constexpr uint32_t kVisualClearance = 0x02u << 16;  // byte 2, bit 1 of disp_flags

struct PadStore {
  BlkPool* recs;                  // PadRec, 51 per block
  BlkPool* handles;               // PadHandle, 51 per block
  CNODE* root;                    // the point tree: x, then y
  PointIndex index;               // the tree's points, for the window walks
  uint32_t count[PAD_CODES];      // points per pad code
  int32_t max_x1, max_x2, max_y;  // largest X1, X2, Y over the three rows
  int32_t max_clearance;          // largest clearance over the three rows
  int32_t row_reach[TEC_PAD_ROWS];  // reach of each row's largest values
  int32_t search_margin;          // distance of the search for the pad under a position
  PadHandle insert;               // the shared insert handle
  bool deferring;                 // a tree empty at its first insert waits for the build
  bool pending;                   // the points are in the index only, the tree to be built
  bool staged;                    // while pending: the points are staged (else in the leaves)
  PidxStage stage;                // the staged points
};

PadStore g_pad;
bool g_stage_on = true;  // a waiting tree stages its points

// Builds the waiting tree from the index. Whatever looks at the tree or the
// index calls this first, so a waiting one is never seen.
__attribute__((noinline)) void build_pending() {
  // Cleared first, so that the store no longer counts as waiting; staged is cleared only after it
  // has chosen the builder that matches where the points lie.
  g_pad.pending = false;
  PntLink link;
  g_pad.root = g_pad.staged ? pidx_tree_build_staged(&g_pad.index, &g_pad.stage, &link)
                            : pidx_tree_build(&g_pad.index, &link);
  g_pad.staged = false;
}

inline void tree_ready() {
  if (g_pad.pending) build_pending();
}

// State of the nearest-point search (saved around nested searches).
struct NearestSearch {
  int32_t x, y;     // the position asked for
  int64_t limit;    // distance squared
  int64_t best;     // best squared distance so far
  PadHandle* hit;   // result handle, allocated at the first hit
};

NearestSearch g_near;

int32_t max32(int32_t a, int32_t b) { return a < b ? b : a; }

void count_code(uint8_t code) {
  // Only the first use of a code can raise the maxima; further points with the same code add no
  // new size.
  if (g_pad.count[code] == 0) pad_code_max_add(code);
  ++g_pad.count[code];
}

void uncount_code(uint8_t code) {
  // The count is unsigned, so taking one off 0 would wrap to a huge number.
  if (g_pad.count[code] == 0) return;
  // The count must drop before pad_code_released runs, because the recalculation there goes by the
  // counts and would otherwise include this code again.
  if (--g_pad.count[code] == 0) pad_code_released(code);
}

// Allocates from the pool on each call; the handle has to go back through pad_handle_free.
PadHandle* handle_at(int32_t x, int32_t y, PadRec* rec) {
  PadHandle* h = pad_handle_alloc();
  h->x = x;
  h->y = y;
  h->rec = rec;
  return h;
}

int nearest_visit(PadHandle* h) {
  int64_t d = geo_dist2(g_near.x, g_near.y, h->x, h->y);
  // The limit is inclusive, while the strict test against the best keeps the first of several
  // equally near points.
  if (d <= g_near.limit && d < g_near.best) {
    if (!g_near.hit) g_near.hit = pad_handle_alloc();
    pad_handle_copy(g_near.hit, h);
    g_near.best = d;
  }
  // At distance 0 no nearer point can follow.
  return d == 0 ? 1 : 0;
}

bool inside_outline(const PadHandle* h, int32_t x, int32_t y, int32_t layer) {
  GeoPoly* poly = pad_outline_poly(h, layer, 0, 0, 0, 0);
  bool in = pnt_in_poly(x, y, poly);
  poly_free(poly);
  return in;
}

bool inside_box(int32_t x, int32_t y, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t r) {
  if (x >= x1 && x <= x2 && y >= y1 && y <= y2) return true;
  GeoBox box{GEO_TAG_BOX, x1, y1, x2, y2, nullptr, nullptr, nullptr, nullptr};
  // Outside the box a point still counts within r of its edge. With r = 10, a point 6 to the right
  // of and 8 above the upper right corner has 36 + 64 = 100 <= 100 and is inside. The product is
  // 64-bit because r * r can pass 32 bits.
  return box_edge_dist2(x, y, &box) <= int64_t{r} * r;
}

bool pad_contains(const PadHandle* h, int32_t x, int32_t y, int32_t layer) {
  // 5760 is a quarter turn. At other angles the pad is no upright box, so the outline polygon
  // decides; layer 0 accepts a hit in any row.
  if (h->rec->rotation % 5760 != 0) {
    if (layer != 0) return inside_outline(h, x, y, layer);
    for (int row = 0; row <= 2; ++row)
      if (inside_outline(h, x, y, row)) return true;
    return false;
  }
  int32_t x1, y1, x2, y2, r, c;
  if (layer == 0)
    pad_bbox_rows(h, &x1, &y1, &x2, &y2, &r, &c);
  else
    pad_box(h, layer, &x1, &y1, &x2, &y2, &r, &c);
  return inside_box(x, y, x1, y1, x2, y2, r);
}

}  // namespace

// ---- life of the store ----

void pad_pools_create() {
  // recs also marks the store as created, so a second call leaves a filled store alone.
  if (g_pad.recs) return;
  g_pad = PadStore{};
  g_pad.recs = blk_create(sizeof(PadRec), 51);
  g_pad.handles = blk_create(sizeof(PadHandle), 51);
}

void pad_pools_destroy() {
  blk_destroy(g_pad.handles);
  blk_destroy(g_pad.recs);
  g_pad = PadStore{};
}

void pad_tree_clear() {
  // Waiting points must be put into the tree first, since freeing goes through the tree.
  tree_ready();
  if (g_pad.recs) g_pad.root = pnt2d_free_all(g_pad.root, g_pad.recs);
  pidx_clear(&g_pad.index);
  // The counts are zeroed without pad_code_released, so the maxima keep their values until
  // pad_max_reset or tech_max_recalc.
  std::memset(g_pad.count, 0, sizeof g_pad.count);
}

// ---- creating, moving, removing ----

PadHandle* pad_insert(int32_t x, int32_t y, CompRec* comp, uint32_t net, uint8_t code, int16_t rotation,
                      uint8_t shift, uint8_t span, uint32_t layers, uint16_t pin) {
  auto* rec = static_cast<PadRec*>(blkget(g_pad.recs));
  *rec = PadRec{comp, net, code, pin, layers, rotation, 0, 0};
  if (!comp) {
    rec->shift = shift;
    rec->span = span;
    // A via reaches only layers inside its span, whatever mask was passed; a pin keeps its mask as
    // given.
    rec->layers = layers & static_cast<uint32_t>(via_span_layer_mask(span & PAD_SPAN_MASK));
    rec->pin = PAD_PIN_VIA;
  }
  // A wait starts only on an entirely empty store. The choice of staging is fixed at this moment,
  // so a later pad_tree_staged does not disturb a wait that is running.
  if (!g_pad.pending && g_pad.deferring && !g_pad.root && g_pad.index.count == 0) {
    g_pad.pending = true;
    g_pad.staged = g_stage_on;
  }
  // A design lists its vias column by column: the next one mostly lies a
  // step on from this one as this one from the last, so its table slot is
  // asked for now (the pins' reader asks for its next pins itself).
  if (!comp && g_pad.pending && g_pad.staged && x == g_pad.insert.x) {
    // Continues the last step: after y = 100 and 150 it asks for 200. Unsigned arithmetic lets
    // extreme values wrap without undefined behaviour.
    const auto next = static_cast<int32_t>(2u * static_cast<uint32_t>(y) - static_cast<uint32_t>(g_pad.insert.y));
    pidx_stage_prefetch(&g_pad.stage, x, next);
  }
  if (!(g_pad.staged ? pidx_tree_insert_staged(&g_pad.root, &g_pad.index, &g_pad.stage, g_pad.pending, x, y, rec)
                     : pidx_tree_insert(&g_pad.root, &g_pad.index, g_pad.pending, x, y, rec))) {
    // A refused insert leaves no trace: the record goes back and the code is not counted.
    blk_release(g_pad.recs, rec);
    return nullptr;
  }
  count_code(code);
  // One handle is shared by all inserts, so the next insert overwrites it; copy it to keep it. It
  // does not come from the pool and must not go to pad_handle_free.
  g_pad.insert = PadHandle{PAD_HANDLE_MARK, x, y, 0, rec};
  return &g_pad.insert;
}

namespace {
// pad_insert_pins does not look at this switch itself.
bool g_pins_at_once = true;  // pad_insert_pins_enable
}  // namespace

bool pad_insert_pins_enable(bool on) {
  const bool was = g_pins_at_once;
  g_pins_at_once = on;
  return was;
}

bool pad_insert_pins_enabled() { return g_pins_at_once; }

// Inserts the n pins of one component with no net yet. Pins below asked have had their table slots
// requested already. Each pin gets an entry in out at its own index, with a null record if its
// insert was refused.
void pad_insert_pins(CompRec* comp, const ShapePadPlace* at, int32_t n, int32_t asked, uint32_t drilled_layers,
                     PinPlaced* out) {
  constexpr int32_t kAhead = 8;  // pins whose table slots are asked for ahead
  const int32_t* const radius = tec_drill_radius_table();
  const int64_t cx = comp->x, cy = comp->y;
  // The offsets are added as they stand, so they must already be turned for the component's
  // placement.
  const auto x_of = [&](int32_t i) { return geo_sat32(cx + at[i].x); };
  const auto y_of = [&](int32_t i) { return geo_sat32(cy + at[i].y); };
  // An undrilled pad lies on one outer side, bit 0 winning over bit 1. A drilled pad keeps the
  // layers allowed by drilled_layers plus an outer bit: layers 0xF with drilled_layers 0xC give
  // 0xC | 1 = 0xD.
  const auto layers_of = [&](const ShapePadPlace& p) {
    if (!radius || radius[p.code] == 0) return (p.layers & 1u) ? 1u : 2u;
    return (p.layers & drilled_layers) | ((p.layers & 1u) ? 1u : (p.layers & 2u) ? 2u : 0u);
  };
  // Pin i's record as pad_insert makes it.
  const auto rec_of = [&](int32_t i) {
    const ShapePadPlace& p = at[i];
    return PadRec{comp, PAD_NET_NONE, p.code, static_cast<uint16_t>(i), layers_of(p),
                  static_cast<int16_t>(p.rotation), 0, 0};
  };
  int32_t i = 0;
  // The first insert of a load may start the wait; then the pins are
  // staged, each as pad_insert stages it, without its call and its cases.
  for (; i < n && !(g_pad.pending && g_pad.staged); ++i) {
    if (i + kAhead < n && i + kAhead >= asked) pad_insert_prefetch(x_of(i + kAhead), y_of(i + kAhead));
    const ShapePadPlace& p = at[i];
    const int32_t x = x_of(i), y = y_of(i);
    PadHandle* h = pad_insert(x, y, comp, PAD_NET_NONE, p.code, static_cast<int16_t>(p.rotation), 0, 0, layers_of(p),
                              static_cast<uint16_t>(i));
    out[i] = PinPlaced{h ? h->rec : nullptr, x, y};
  }
  if (i == n) return;
  PidxStage* const st = &g_pad.stage;
  // Closes the gap before the loop's own requests, which begin kAhead pins on. With i = 1 and
  // asked = 0 this requests pins 1 to 8, and the loop starts at 9.
  for (int32_t k = i > asked ? i : asked; k < n && k < i + kAhead; ++k) pidx_stage_prefetch(st, x_of(k), y_of(k));
  PadRec* last = nullptr;
  int32_t last_x = 0, last_y = 0;
  for (; i < n; ++i) {
    if (i + kAhead < n && i + kAhead >= asked) pidx_stage_prefetch(st, x_of(i + kAhead), y_of(i + kAhead));
    const ShapePadPlace& p = at[i];
    const int32_t x = x_of(i), y = y_of(i);
    auto* rec = static_cast<PadRec*>(blkget(g_pad.recs));
    *rec = rec_of(i);
    CNODE* node = cnode_alloc();
    // The inner level of the tree is ordered by y, so y is the node's key while x is passed
    // separately.
    node->key = y;
    node->data = rec;
    if (!pidx_stage_insert(&g_pad.index, st, x, y, node)) {
      // Node and record are both still ours after a refusal. The other pins are inserted all the
      // same.
      cnode_release(node);
      blk_release(g_pad.recs, rec);
      out[i] = PinPlaced{nullptr, x, y};
      continue;
    }
    count_code(p.code);
    out[i] = PinPlaced{rec, x, y};
    last = rec;
    last_x = x, last_y = y;
  }
  // Leaves the shared handle as single inserts would, at the last pin that went in; pad_insert
  // reads its position to guess the next via.
  if (last) g_pad.insert = PadHandle{PAD_HANDLE_MARK, last_x, last_y, 0, last};
}

int pad_unlink(PadHandle* h) {
  tree_ready();
  // The record stored at the position must be the handle's own, so a stale handle cannot remove
  // another pad that now lies there.
  if (!h || !h->rec || pnt2d_find_data(g_pad.root, h->x, h->y) != h->rec) return 0;
  g_pad.root = pnt2d_delete(g_pad.root, h->x, h->y);
  pidx_erase(&g_pad.index, h->x, h->y);
  uncount_code(h->rec->code);
  // From here the handle owns the record, and pad_handle_free releases both unless pad_relink
  // succeeds first.
  h->flags |= PAD_DETACHED;
  return 1;
}

int pad_relink(PadHandle* h) {
  if (!h || !h->rec) return 0;
  tree_ready();
  g_pad.root = enter2d(g_pad.root, h->rec, h->x, h->y);
  // On failure the flag stays set and the handle still owns the record. The index is touched only
  // after the tree has accepted the point, so both hold the same points.
  if (!pnt2d_insert_ok()) return 0;
  pidx_insert(&g_pad.index, h->x, h->y, h->rec);
  count_code(h->rec->code);
  h->flags &= static_cast<uint8_t>(~PAD_DETACHED);
  return 1;
}

int pad_move(PadHandle* h, int32_t x, int32_t y) {
  if (!pad_unlink(h)) return 0;
  int32_t ox = h->x, oy = h->y;
  h->x = x;
  h->y = y;
  if (pad_relink(h)) return 1;
  // The new position was refused, so the pad goes back to the place it has just left.
  h->x = ox;
  h->y = oy;
  pad_relink(h);
  return 0;
}

// The copy gets a record of its own that differs only in its component; it is not in the tree
// until pad_relink enters it.
PadHandle* pad_clone(const PadHandle* h, CompRec* comp) {
  if (!h) return nullptr;
  PadHandle* copy = pad_handle_copy(pad_handle_alloc(), h);
  auto* rec = static_cast<PadRec*>(blkget(g_pad.recs));
  *rec = *h->rec;
  rec->comp = comp;
  copy->rec = rec;
  return copy;
}

void pad_set_net(PadHandle* h, uint32_t net, uint32_t layers) {
  const uint32_t old = h->rec->net;
  // The extents move only when the pad leaves a real net for a different value; a pad coming from
  // PAD_NET_NONE changes none here.
  if (old != PAD_NET_NONE && old != net) {
    net_extent_remove(old, h->x, h->y);
    net_extent_add(net, h->x, h->y);
  }
  pad_set_net_raw(h, net, layers);
}

void pad_set_net_raw(PadHandle* h, uint32_t net, uint32_t layers) {
  PadRec* rec = h->rec;
  rec->net = net;
  const int32_t* drill = tec_drill_table();
  // Only drilled pins have their layers worked out anew; vias and undrilled pins keep their mask.
  if (!rec->comp || !drill || drill[rec->code] == 0) return;
  int32_t x, y, rotation;
  uint32_t word = 0;
  uint8_t code;
  // Starts from the shape's own mask, not the record's, so a mask narrowed by an earlier call can
  // widen again. If the lookup fails the old layers remain.
  if (shp_pad_get(rec->comp->shape, rec->pin, rec->comp->rotation, &x, &y, &word, &code, &rotation))
    rec->layers = word & layers;
}

// Changes the fields only, not the tree, index or code counts. Call it between pad_unlink and
// pad_relink; on a linked pad, a later unlink would search at the new position and count off the
// new code.
void pad_set_place(PadHandle* h, int32_t x, int32_t y, uint8_t code, int16_t rotation, uint32_t layers) {
  h->x = x;
  h->y = y;
  h->rec->code = code;
  h->rec->rotation = rotation;
  h->rec->layers = layers;
}

// ---- orientation ----

void flags_swap_bits01(uint32_t* flags) {
  // Bits above the lowest two are kept: 5 becomes 6.
  uint32_t b0 = *flags & 1u, b1 = (*flags >> 1) & 1u;
  *flags = (*flags & ~3u) | (b0 << 1) | b1;
}

void rot_add_orient(int32_t* rotation, uint32_t* flags, int32_t orientation) {
  // Example: orientation -17280 becomes 5760, a rotation of 0 is mirrored to 11520, and the sum is
  // 17280.
  if (orientation < 0) {  // mirrored placement
    orientation += kTurn;
    flags_swap_bits01(flags);
    if (*rotation == 0)
      *rotation = kHalfTurn;
    else if (*rotation == kHalfTurn)
      *rotation = 0;
  }
  *rotation = (*rotation + orientation) % kTurn;
}

// ---- handles ----

PadHandle* pad_handle_alloc() {
  auto* h = static_cast<PadHandle*>(blkget(g_pad.handles));
  *h = PadHandle{PAD_HANDLE_MARK, 0, 0, 0, nullptr};
  return h;
}

PadHandle* pad_handle_copy(PadHandle* dst, const PadHandle* src) {
  *dst = *src;
  return dst;
}

void pad_handle_free(PadHandle* h) {
  if (!h) return;
  // A detached record is in no tree, so this handle is the last to hold it; a linked record stays
  // with the tree.
  if ((h->flags & PAD_DETACHED) && h->rec) pad_record_free(h->rec);
  h->mark = HANDLE_MARK_FREED;
  blk_release(g_pad.handles, h);
}

// Compares records, so two separate handles to one pad are the same; a null handle equals nothing,
// not even null.
int pad_handle_same(const PadHandle* a, const PadHandle* b) { return a && b && a->rec == b->rec ? 1 : 0; }

void pad_record_free(PadRec* rec) { blk_release(g_pad.recs, rec); }

// ---- lookups ----

PadHandle* pad_get_at(int32_t x, int32_t y) {
  tree_ready();
  auto* rec = static_cast<PadRec*>(pnt2d_find_data(g_pad.root, x, y));
  return rec ? handle_at(x, y, rec) : nullptr;
}

int pad_exists_at(int32_t x, int32_t y) {
  tree_ready();
  return pnt2d_find(g_pad.root, x, y) ? 1 : 0;
}

// Gives the stored record without allocating a handle, so there is nothing to free.
PadRec* pad_rec_at(int32_t x, int32_t y) {
  tree_ready();
  return static_cast<PadRec*>(pnt2d_find_data(g_pad.root, x, y));
}

PadHandle* pad_find_nearest(int32_t x, int32_t y, int32_t distance, int32_t layer) {
  NearestSearch saved = g_near;
  // The square is taken in 64 bits, as a distance above 46340 would overflow 32.
  g_near = NearestSearch{x, y, int64_t{distance} * distance, GEO_NONE, nullptr};
  pad_search_window(x, y, x, y, 1, distance, layer, nearest_visit);
  PadHandle* hit = g_near.hit;
  g_near = saved;
  return hit;
}

PadHandle* pad_find_at(int32_t x, int32_t y, int32_t distance, int32_t layer) {
  PadHandle* h = pad_find_nearest(x, y, distance, layer);
  // Only the nearest pad is tested; if the position lies outside it, the answer is null and the
  // handle is released.
  if (!h || pad_contains(h, x, y, layer)) return h;
  pad_handle_free(h);
  return nullptr;
}

// ---- largest sizes ----

void pad_code_max_add(int code) {
  int32_t* drill = tec_drill_table();
  if (!drill || code < 0 || code >= PAD_CODES) return;
  if (drill[code] > drill[TEC_MAX_ENTRY]) tec_set_drill(TEC_MAX_ENTRY, drill[code]);
  int32_t top_drill = drill[TEC_MAX_ENTRY];
  for (int r = 0; r < TEC_PAD_ROWS; ++r) {
    PadStackEntry* row = tec_pad_row(r);
    // The entry at TEC_MAX_ENTRY holds the row's maxima. They can only grow here; lowering them
    // takes pad_max_reset and then pad_max_recalc.
    PadStackEntry& m = row[TEC_MAX_ENTRY];
    const PadStackEntry& e = row[code];
    m.x1 = max32(m.x1, e.x1);
    m.x2 = max32(m.x2, e.x2);
    m.y = max32(m.y, e.y);
    m.radius = max32(m.radius, e.radius);
    m.clearance = max32(m.clearance, e.clearance);
    g_pad.max_x1 = max32(g_pad.max_x1, m.x1);
    g_pad.max_x2 = max32(g_pad.max_x2, m.x2);
    g_pad.max_y = max32(g_pad.max_y, m.y);
    // With X1 = 30, X2 = 40, Y = 61, top drill 40 and drill clearance 5 the reach is max(40, 31,
    // 45) = 45.
    g_pad.row_reach[r] = max32(max32(m.x1, m.x2), max32((m.y + 1) >> 1, geo_sat32(int64_t{tec_drill_clearance()} + top_drill)));
    g_pad.max_clearance = max32(g_pad.max_clearance, m.clearance);
  }
  int64_t e = max32(max32(g_pad.max_x1, g_pad.max_x2), max32((g_pad.max_y + 1) >> 1, top_drill));
  if (disp_flags() & kVisualClearance) e += g_pad.max_clearance;
  // One and a half times the extent, rounded: 41 gives 620 / 10 = 62.
  int64_t m = (15 * e + 5) / 10;
  if (m > g_pad.search_margin) g_pad.search_margin = static_cast<int32_t>(m);
}

void pad_code_released(int code) {
  if (!tec_drill_table() || code < 0 || code >= PAD_CODES) return;
  for (int r = 0; r < TEC_PAD_ROWS; ++r) {
    const PadStackEntry* row = tec_pad_row(r);
    const PadStackEntry& m = row[TEC_MAX_ENTRY];
    const PadStackEntry& e = row[code];
    // The row maxima can shrink only if the released code held one of them. Another code may hold
    // the same value, in which case the recalculation finds it again.
    if (m.x1 == e.x1 || m.x2 == e.x2 || m.y == e.y || m.radius == e.radius || m.clearance == e.clearance) {
      pad_max_reset();
      pad_max_recalc();
      return;
    }
  }
}

// Rebuilds the maxima from the codes in use; without a reset first, old larger values would
// survive.
void pad_max_recalc() {
  for (int c = 0; c < PAD_CODES; ++c)
    if (g_pad.count[c]) pad_code_max_add(c);
}

void pad_max_reset() {
  if (!tec_drill_table()) return;
  tec_set_drill(TEC_MAX_ENTRY, 0);
  for (int r = 0; r < TEC_PAD_ROWS; ++r) {
    PadStackEntry& m = tec_pad_row(r)[TEC_MAX_ENTRY];
    m.x1 = m.x2 = m.y = m.radius = m.clearance = 0;
    g_pad.row_reach[r] = 0;
  }
  g_pad.max_clearance = g_pad.search_margin = 0;
  g_pad.max_x1 = g_pad.max_x2 = g_pad.max_y = 0;
}

void tech_max_reset() {
  pad_max_reset();
  trc_max_reset();
}

int tech_max_recalc() {
  // Both resets come before the recalculations, which only raise values.
  tech_max_reset();
  pad_max_recalc();
  trc_max_recalc();
  return 0;
}

uint32_t pad_code_count(int code) { return code >= 0 && code < PAD_CODES ? g_pad.count[code] : 0; }
int32_t pad_max_x1() { return g_pad.max_x1; }
int32_t pad_max_x2() { return g_pad.max_x2; }
int32_t pad_max_y() { return g_pad.max_y; }
int32_t pad_max_clearance() { return g_pad.max_clearance; }
int32_t pad_row_reach(int row) { return row >= 0 && row < TEC_PAD_ROWS ? g_pad.row_reach[row] : 0; }
int32_t pad_search_margin() { return g_pad.search_margin; }

CNODE** pad_tree_root() {
  // The tree must be built before its root is handed out. The index and code counts are not
  // updated by changes made through this pointer.
  tree_ready();
  return &g_pad.root;
}

void pad_tree_defer(bool on) {
  // Ends a wait already running before the setting changes. Deferring needs the pools and the tree
  // builder to be enabled; otherwise inserts go into the tree at once.
  tree_ready();
  g_pad.deferring = on && g_pad.recs && pnt2d_build_enabled();
}

bool pad_tree_waiting() { return g_pad.pending; }

bool pad_tree_staged(bool on) {
  const bool old = g_stage_on;
  g_stage_on = on;
  return old;
}

void pad_insert_prefetch(int32_t x, int32_t y) {
  // Does nothing unless points are being staged, so it may be called at any time.
  if (g_pad.pending && g_pad.staged) pidx_stage_prefetch(&g_pad.stage, x, y);
}

const PointIndex* pad_tree_index() {
  tree_ready();
  return &g_pad.index;
}

// Reads the index without tree_ready, so asking for the counts does not end a wait.
void pad_tree_index_counts(uint64_t* changes, int64_t* count) {
  *changes = g_pad.index.changes;
  *count = g_pad.index.count;
}
