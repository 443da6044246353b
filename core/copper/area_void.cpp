#include "core/copper/area_void.h"

#include "core/board/board_texts.h"
#include "core/board/layers.h"
#include "core/board/technology.h"
#include "core/copper/box_grid.h"
#include "core/copper/ratsnest.h"
#include "core/copper/pad_geometry.h"
#include "core/copper/poly_memo.h"
#include "core/copper/spatial_search.h"
#include "core/copper/void_sweep.h"
#include "core/route/area_search.h"
#include "core/services.h"
#include "libs/graph/angles.h"
#include "libs/graph/distances.h"
#include "libs/graph/geo_objects.h"
#include "libs/graph/outline_growth.h"
#include "libs/graph/poly_clip.h"
#include "libs/graph/poly_draw.h"
#include "libs/graph/poly_overlay.h"
#include "libs/graph/point_queries.h"
#include "libs/graph/stroke_font.h"
#include "libs/graph/wide_math.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <deque>
#include <memory>
#include <set>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace {

// Working marks: trace and area flag byte.
constexpr uint8_t TM_CLEAR = 0x04, TM_NEAR = 0x20, TM_VOIDED = 0x10, TM_CHECKED = 0x08;
// Pin/via shift byte and text flag byte.
constexpr uint8_t PM_CLEAR = 0x10, PM_NEAR = 0x20, PM_VOIDED = 0x40, PM_CHECKED = 0x80;
constexpr uint8_t TM_ALL = TM_CLEAR | TM_NEAR | TM_VOIDED | TM_CHECKED;
constexpr uint8_t PM_ALL = PM_CLEAR | PM_NEAR | PM_VOIDED | PM_CHECKED;

constexpr int32_t ROT_QUARTER = 5760;
constexpr int64_t PROGRESS_TICKS = 500;

// Geometry of an object as the distance routines take it; a point is a
// segment of length 0.
enum GeomKind { G_SEG, G_ARC, G_POLY, G_BOX };
struct Geom {
  GeomKind kind;
  GeoSeg seg;           // G_SEG
  const GeoArc* arc;    // G_ARC (the record's own arc)
  const GeoPoly* poly;  // G_POLY (the record's own outline)
  GeoBox* box;          // G_BOX (owned, freed by geom_release)
};

void geom_release(Geom& g) {
  if (g.kind == G_BOX && g.box) box_free(g.box);
  g.box = nullptr;
}

int64_t geom_dist2(Geom& a, Geom& b) {
  if (a.kind > b.kind) return geom_dist2(b, a);
  switch (a.kind) {
    case G_SEG:
      switch (b.kind) {
        case G_SEG: return seg_seg_dist2(&a.seg, &b.seg);
        case G_ARC: return seg_arc_dist2(&a.seg, b.arc);
        case G_POLY: return seg_poly_dist2(&a.seg, b.poly);
        case G_BOX: return seg_box_dist2(&a.seg, b.box);
      }
      break;
    case G_ARC:
      switch (b.kind) {
        case G_ARC: return arc_arc_dist2(a.arc, b.arc);
        case G_POLY: return arc_poly_dist2(a.arc, b.poly);
        case G_BOX: return arc_box_dist2(a.arc, b.box);
        default: break;
      }
      break;
    case G_POLY:
      if (b.kind == G_POLY) return poly_poly_dist2(a.poly, b.poly);
      return box_poly_dist2(b.box, a.poly);
    case G_BOX: return box_box_dist2(a.box, b.box);
  }
  return GEO_NONE;
}

void geom_extent(const Geom& g, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
  switch (g.kind) {
    case G_SEG:
      *x1 = g.seg.x1, *x2 = g.seg.x2, *y1 = g.seg.ymin, *y2 = g.seg.ymax;
      return;
    case G_ARC:
      *x1 = g.arc->box->x1, *y1 = g.arc->box->y1, *x2 = g.arc->box->x2, *y2 = g.arc->box->y2;
      return;
    case G_POLY:
      pnt_list_box(g.poly->pts, x1, y1, x2, y2);
      return;
    case G_BOX:
      *x1 = g.box->x1, *y1 = g.box->y1, *x2 = g.box->x2, *y2 = g.box->y2;
      return;
  }
}

// One object seen by the voiding: its geometry and needed distances.
struct VoidObj {
  Geom g;
  int32_t len;        // needed distance of the void
  int32_t len_merge;  // the same in the merge test of neighbours
  int32_t f;          // reach of its neighbourhood when it is re-checked
  bool arc;           // an arc element
  bool oblique;       // a non-round pad rotated by other than a quarter turn
  int32_t r;          // pads: corner radius or half height
};

struct VoidState {
  PolyListNode* voids;       // the void list being built
  PolyListNode** current;    // link of the void built or united last
  bool new_void;             // a first-pass visitor made a void in this sweep
  bool merged;               // a re-check united a neighbour
  VoidObj cur;               // the voided object being re-checked
  bool traces_too;           // the running re-check includes traces
  bool pads_too;             // ... and pins and vias
  int32_t progress;          // progress counter
  int32_t col;               // status column of the progress
  int64_t last_tick;         // clock of the last progress print
  const GeoPoly* outline;    // outline of the area being voided
  uint32_t net;              // its net
  int32_t pen;               // half its outline pen
  int32_t ca;                // its clearance
  int32_t layer;             // its layer
  uint8_t thermal;           // its thermal options
  int32_t wx1, wy1, wx2, wy2;  // search window: the outline's box
  int32_t dt;                // trace search distance
  int32_t dp;                // pin/via search distance
  int32_t pad_reach;         // largest distance of any pin/via search so far
  int32_t debug;             // visual debug switch
  std::vector<GeoPoly*> joined;  // copies of the voids united with the current void, not yet joined in
  PolyMemo* memo;                // the area's kept unions (kept sweeps only)
  const GeoPoly* memo_poly;      // the current void known to the memo ...
  uint32_t memo_id;              // ... by this id
  bool memo_ok;                  // ... and whether its unions may be kept
  bool lazy;                     // the current void is the memo's memo_id, its node's polygon stale
  bool views;                    // kept clusters go into the list as stand-ins (no polygons)
  // The stand-in nodes, each with its cluster of the log: plain memory, not
  // the geometry pools; every one leaves the list before the voiding ends.
  struct StandIn {
    PolyListNode node;  // first: the list's node is the stand-in
    int32_t cluster;
  };
  std::deque<StandIn> standins;
  // The made voids kept by the log (for the cut's names: same points).
  std::unordered_map<const GeoPoly*, struct KeptOutline*> kept_as;
};
VoidState g_void;


int32_t imax(int32_t a, int32_t b) { return a > b ? a : b; }

int32_t trace_width(int code) {
  int32_t w = tec_trace_width(code & 31);
  return w < 0 ? 0 : w;
}
int32_t trace_clearance(int code) {
  int32_t c = tec_trace_clearance(code & 31);
  return c < 0 ? 0 : c;
}

int64_t sq(int64_t v) { return v * v; }

// ---- objects ----

// Len of a trace element or copper area of code c.
int32_t trace_len(int code) {
  return imax(trace_clearance(code), g_void.ca) + (trace_width(code) + 1) / 2 + g_void.pen;
}

// Len of a board-outline element: its own width term and clearance.
int32_t outline_len() {
  const TraceSizeTable* t = tec_trace_table();
  return imax(t ? t->outline_clearance : 0, g_void.ca) + ((t ? t->outline_width : 0) + 1) / 2 + g_void.pen;
}

void trc_obj(const TrcHandle* h, VoidObj* o) {
  o->g.box = nullptr;
  o->arc = false;
  o->oblique = false;
  o->r = 0;
  const TrcKind kind = h->kind & TRC_ALL;
  o->len = h->layer == TRC_LAYER_OUTLINE ? outline_len() : trace_len(h->rec->code);
  o->len_merge = o->len;
  if (kind == TRC_AREA) {
    o->g.kind = G_POLY;
    o->g.poly = static_cast<const TrcPolyRec*>(h->rec)->outline;
  } else if (kind == TRC_ARC) {
    o->g.kind = G_ARC;
    o->g.arc = static_cast<const TrcArcRec*>(h->rec)->arc;
    o->arc = true;
    o->len_merge += 3;
  } else {
    int32_t x1, y1, x2, y2;
    trc_get_ends(h, &x1, &y1, &x2, &y2);
    o->g.kind = G_SEG;
    seg_set(&o->g.seg, x1, y1, x2, y2);
    if (kind == TRC_VECTOR) o->len_merge += 4;
  }
  o->f = o->len;
}

// Forms of a pad's geometry.
enum PadForm { PF_BOX, PF_POINT, PF_ROTATED };

struct PadInfo {
  PadForm form;
  int32_t bx1, by1, bx2, by2;  // inner box
  int32_t radius, clearance;   // of pad_box
};

void pad_info(const PadHandle* h, PadInfo* p) {
  const int32_t layer = g_void.layer;
  pad_box(h, layer, &p->bx1, &p->by1, &p->bx2, &p->by2, &p->radius, &p->clearance);
  int32_t mean;
  const bool round = pad_round_size(layer, h->rec->code, &mean) != 0;
  if (!round && h->rec->rotation % ROT_QUARTER != 0)
    p->form = PF_ROTATED;
  else if (p->bx1 == p->bx2 && p->by1 == p->by2)
    p->form = PF_POINT;
  else
    p->form = PF_BOX;
}

void pad_obj(const PadHandle* h, const PadInfo& p, VoidObj* o) {
  const int32_t layer = g_void.layer;
  o->arc = false;
  o->oblique = p.form == PF_ROTATED;
  o->g.box = nullptr;
  if (p.form == PF_ROTATED) {
    int32_t x1, y1, x2, y2;
    pad_axis_ends_clr(h->x, h->y, h->rec->rotation, h->rec->code, layer, &x1, &y1, &x2, &y2);
    o->g.kind = G_SEG;
    seg_set(&o->g.seg, x1, y1, x2, y2);
    const PadStackEntry* e = pad_entry(layer, h->rec->code);
    const int32_t clr = e ? e->clearance : 0;
    o->r = e ? (e->y + 1) >> 1 : 0;
    int32_t mean;
    pad_round_size(layer, h->rec->code, &mean);
    o->len = imax(clr, g_void.ca) + g_void.pen + o->r;
    o->len_merge = imax(clr, g_void.ca) + g_void.pen + mean;
  } else {
    if (p.form == PF_POINT) {
      o->g.kind = G_SEG;
      seg_set(&o->g.seg, p.bx1, p.by1, p.bx1, p.by1);
    } else {
      o->g.kind = G_BOX;
      o->g.box = box_new(p.bx1, p.by1, p.bx2, p.by2);
    }
    o->r = p.radius;
    o->len = imax(p.clearance, g_void.ca) + g_void.pen + p.radius;
    o->len_merge = o->len;
  }
  o->f = o->len;
}

int64_t outline_dist2(Geom& g) {
  Geom area{G_POLY, {}, nullptr, g_void.outline, nullptr};
  return geom_dist2(g, area);
}

bool far_enough(int64_t d2, int32_t len) { return d2 >= sq(int64_t{len} + 5); }

// ---- building voids ----

GeoPoly* trc_void_poly(const TrcHandle* h, const VoidObj& o) {
  const TrcKind kind = h->kind & TRC_ALL;
  if (kind == TRC_AREA) return poly_grow(o.g.poly, o.len);
  if (kind == TRC_ARC) return arc_to_outline(o.g.arc, o.len);
  return seg_to_outline(&o.g.seg, o.len);
}

// Thermal relief asked for the pad's class.
bool pad_thermal_on(const PadRec* rec) {
  const uint8_t t = g_void.thermal;
  if (t == 1) return true;
  uint8_t bit;
  if (!rec->comp)
    bit = 0x08;
  else if (tec_drill_table() && tec_drill_table()[rec->code] != 0 && pad_drill_reach(rec->code) != 0)
    bit = 0x02;
  else
    bit = 0x04;
  return (t & bit) != 0;
}

GeoPoly* pad_void_poly(const PadHandle* h, const PadInfo& p, const VoidObj& o) {
  const int32_t layer = g_void.layer;
  const bool own = h->rec->net == g_void.net && h->rec->net != TRC_NET_NONE;
  const bool thermal = own && pad_thermal_on(h->rec);
  GeoPoly* poly;
  if (p.form == PF_ROTATED) {
    // Turned with the sine table, which may shrink the grown distance by
    // up to 1 / GEO_TABLE_SLACK of it; the corners, the cut and the check
    // each round to whole units.
    const int32_t grow = g_void.pen + 3 + (o.len + 3) / GEO_TABLE_SLACK + 1;
    poly = pad_outline_poly(h, layer, grow, g_void.ca, thermal ? 1 : 0, 1);
  } else if (p.form == PF_POINT) {
    poly = circle_to_poly(p.bx1, p.by1, o.len);
  } else {
    poly = box_to_outline(o.g.box, o.len);
  }
  if (own && pad_on_layer(h, layer, 1)) {
    if (thermal) {
      if (p.form != PF_ROTATED)
        pad_void_add_spokes(poly, h->x, h->y, o.len - static_cast<int32_t>(static_cast<uint32_t>(o.r) >> 1));
    } else {
      // No relief: a token void, so that the pad joins the area solidly.
      const PadStackEntry* e = pad_entry(layer, h->rec->code);
      poly_free(poly);
      poly = circle_to_poly(h->x, h->y, e ? e->y / 4 : 0);
    }
  }
  return poly;
}

// The generator and arguments of a void made by a plain generator.
bool trc_void_args(const TrcHandle* h, const VoidObj& o, PolyMemo::Args* a) {
  const TrcKind kind = h->kind & TRC_ALL;
  if (kind == TRC_AREA || kind == TRC_ARC) return false;
  *a = {1, o.g.seg.x1, o.g.seg.y1, o.g.seg.x2, o.g.seg.y2, o.len, 0};
  return true;
}
bool pad_void_args(const PadHandle* h, const PadInfo& p, const VoidObj& o, PolyMemo::Args* a) {
  if (h->rec->net == g_void.net && h->rec->net != TRC_NET_NONE) return false;
  if (p.form == PF_POINT)
    *a = {2, p.bx1, p.by1, o.len, 0, 0, 0};
  else if (p.form == PF_BOX)
    *a = {3, o.g.box->x1, o.g.box->y1, o.g.box->x2, o.g.box->y2, o.len, 0};
  else
    return false;
  return true;
}

void log_close();
void log_open(const void* seed, uint8_t type);
void log_void_poly(const GeoPoly* p);

// A first-pass void of seed (a trace or area record: type 0, a pin or via
// record: 1; texts: null).
void add_void(GeoPoly* poly, const void* seed, uint8_t type) {
  void_join();
  log_close();
  g_void.memo_poly = nullptr;
  g_void.current = poly_list_append(&g_void.voids, poly);
  stat_debug_printf("add poly %lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(poly)));
  void_progress();
  g_void.new_void = true;
  log_open(seed, type);
  log_void_poly(poly);
}

// ---- mark bytes ----

uint8_t& trc_marks(TrcHandle* h) { return h->rec->flags; }
uint8_t& pad_marks(PadHandle* h) { return h->rec->shift; }

// ---- the sweeps of the window, taken once ----
//
// The first-pass sweeps and the re-check sweep of the whole window visit the
// same objects in the same order every time (voiding changes no store), so
// one sweep of each is kept, with places. A first pass resumes where its
// last void was made: everything before is clear, voided or of the area's
// net, and stays so. A re-check visits only the voided objects not yet
// re-checked, in the order of the sweep: the ones at a place it has passed
// wait for the next re-check, as they would in a sweep (void_sweep.h).

// The void of an object depends on nothing but the object and the area, yet
// a near one is tried against every voided neighbour: it is made once and
// kept for the computation. With the memo it is known by its memo id, and
// a void of a plain generator (a trace's stadium, a pin's circle or grown
// box) by the generator's arguments: its polygon is made only when a union
// needs it, from the same points.
struct NearVoid {
  GeoPoly* poly = nullptr;  // made, or null while only its id is known
  uint32_t id = 0;
  bool keyed = false;  // id is its memo id
  GeoPoly* get();
};

struct VoidSweeps {
  bool on = true;  // the kept sweeps serve; off: every sweep is run again
  VoidSweep<TrcHandle, TrcRec> outline, traces, areas, all;
  VoidSweep<PadHandle, PadRec> pads;
  std::unordered_map<const void*, NearVoid> void_of;  // kept voids of near objects, by record
  VoidSweep<TrcHandle, TrcRec>* trc_into = nullptr;  // the sweep being taken
  bool trc_placed = false;                        // ... with places
  VoidSweep<PadHandle, PadRec>* pads_into = &pads;
  bool derived = true;   // the traces', areas' and pins' sweeps taken from wider ones
  bool checked = false;  // ... and compared with their own searches (tests)
  int64_t differed = 0;  // sweeps so taken that differed
} g_sweeps;

// The pins and vias gathered for the log, with the reach of their search
// (-1: none).
std::vector<PadHandle> g_gathered;
int32_t g_gather_reach = -1;

int take_trc(TrcHandle* h) {
  g_sweeps.trc_into->add(*h, g_sweeps.trc_placed);
  return 0;
}

int take_pad(PadHandle* h) {
  g_sweeps.pads_into->add(*h, true);
  return 0;
}

void take_sweep(VoidSweep<TrcHandle, TrcRec>& into, bool placed, int32_t distance, int32_t layer, uint8_t kinds) {
  into.clear();
  g_sweeps.trc_into = &into;
  g_sweeps.trc_placed = placed;
  trc_sweep(g_void.wx1, g_void.wy1, g_void.wx2, g_void.wy2, SWEEP_WINDOW, distance, layer, kinds, take_trc);
}

// Whether two sweeps visited the same, in the same order.
bool same_visit(const TrcHandle& a, const TrcHandle& b) {
  return a.mark == b.mark && a.kind == b.kind && a.zero == b.zero && a.layer == b.layer && a.key == b.key &&
         a.start == b.start && a.rec == b.rec;
}
bool same_visit(const PadHandle& a, const PadHandle& b) {
  return a.mark == b.mark && a.x == b.x && a.y == b.y && a.flags == b.flags && a.rec == b.rec;
}
template <class Handle, class Rec>
bool same_visits(const VoidSweep<Handle, Rec>& a, const VoidSweep<Handle, Rec>& b) {
  if (a.items.size() != b.items.size()) return false;
  for (size_t i = 0; i < a.items.size(); ++i)
    if (!same_visit(a.items[i], b.items[i])) return false;
  return true;
}

// The window's trace sweeps of one computation. A sweep of every kind
// walks the trees, the vectors and the arcs as the sweep of the traces
// does, then the areas as the sweep of the areas does: both are taken
// from it.
void take_sweeps(bool board_outline) {
  VoidSweeps& w = g_sweeps;
  w.outline.clear();
  if (board_outline) take_sweep(w.outline, false, imax(g_void.dt, outline_len() + 5), TRC_LAYER_OUTLINE, TRC_TRACES);
  take_sweep(w.all, true, g_void.dt, g_void.layer, TRC_ALL);
  if (w.derived) {
    w.traces.clear();
    w.areas.clear();
    for (const TrcHandle& h : w.all.items) ((h.kind & TRC_ALL) == TRC_AREA ? w.areas : w.traces).add(h, false);
  }
  if (!w.derived || w.checked) {
    static VoidSweep<TrcHandle, TrcRec> traces, areas;
    VoidSweep<TrcHandle, TrcRec>& t = w.derived ? traces : w.traces;
    VoidSweep<TrcHandle, TrcRec>& a = w.derived ? areas : w.areas;
    take_sweep(t, false, g_void.dt, g_void.layer, TRC_TRACES);
    take_sweep(a, false, g_void.dt, g_void.layer, TRC_AREA);
    if (w.derived && !(same_visits(t, w.traces) && same_visits(a, w.areas))) ++w.differed;
  }
  w.all.seal();
}

// The window's pin/via sweep. The pins and vias gathered for the log were
// searched for in the same window, on the same layer, with a reach at least
// as far: the sweep is those of them within its own reach, in the same
// order (the search visits in the order of the points, whatever else it
// finds).
void take_pads() {
  VoidSweeps& w = g_sweeps;
  w.pads.clear();
  const int64_t d = g_void.dp;
  const int64_t x1 = int64_t{g_void.wx1} - d, x2 = int64_t{g_void.wx2} + d;
  const int64_t y1 = int64_t{g_void.wy1} - d, y2 = int64_t{g_void.wy2} + d;
  // Far from the work area's edge, where the search clamps its box.
  constexpr int64_t FAR = int64_t{1} << 29;
  const bool from_gathered = w.derived && g_gather_reach >= g_void.dp && x1 > -FAR && y1 > -FAR && x2 < FAR &&
                             y2 < FAR;
  if (from_gathered)
    for (const PadHandle& h : g_gathered)
      if (x1 <= h.x && h.x <= x2 && y1 <= h.y && h.y <= y2) w.pads.add(h, true);
  if (!from_gathered || w.checked) {
    static VoidSweep<PadHandle, PadRec> searched;
    VoidSweep<PadHandle, PadRec>& into = from_gathered ? searched : w.pads;
    into.clear();
    g_sweeps.pads_into = &into;
    pad_search_window(g_void.wx1, g_void.wy1, g_void.wx2, g_void.wy2, 1, g_void.dp, g_void.layer, take_pad);
    g_sweeps.pads_into = &w.pads;
    if (from_gathered && !same_visits(searched, w.pads)) ++w.differed;
  }
  w.pads.seal();
}

void drop_sweeps() {
  for (auto* sw : {&g_sweeps.outline, &g_sweeps.traces, &g_sweeps.areas, &g_sweeps.all}) sw->clear();
  g_sweeps.pads.clear();
}

// ---- clusters kept between refills ----
//
// A void of the list and everything united with it (a cluster) is made from
// its first object by re-checks that look only at what their searches reach.
// So the cluster comes out the same in the next voiding of the area when it
// starts from the same object and nothing its searches reached changed: no
// object there was added, taken away or altered, and no object there is
// voided (by the clusters before) where it was not, or not where it was.
// Each voiding keeps, per cluster, the boxes its searches covered, the
// objects it voided and its outlines; the next takes every cluster that is
// clean again as it stands and makes only the others. What each object is
// (its geometry, net, code) is kept by a print of its fields, so that the
// changes are found without trusting any caller; every other input (the
// area, the technology) goes into one print, and any change of it, of a
// text on the layer, of an area or of a list-kind element's place makes
// the whole voiding again.

struct LBox {
  int32_t x1, y1, x2, y2;
};
bool lbox_meet(const LBox& a, const LBox& b) { return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2; }
LBox lbox_grown(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int64_t d) {
  return {geo_sat32(int64_t{std::min(x1, x2)} - d), geo_sat32(int64_t{std::min(y1, y2)} - d),
          geo_sat32(int64_t{std::max(x1, x2)} + d), geo_sat32(int64_t{std::max(y1, y2)} + d)};
}

enum ObjType : uint8_t { OBJ_TRC, OBJ_PAD };

// The fields themselves, not a hash of them (packed two or more to a word
// where they fit): two prints are equal only when everything the voiding
// reads of the object is.
struct ObjPrint {
  std::array<uint64_t, 6> w{};
  uint8_t n = 0;
  std::vector<uint64_t> more;  // beyond w: an area's outline points
  LBox box{};                  // traces and areas: extent; pins and vias: the point
  uint8_t type = 0;
  void add(uint64_t v) {
    if (n < w.size())
      w[n++] = v;
    else
      more.push_back(v);
  }
  bool operator==(const ObjPrint& o) const {
    if (type != o.type || n != o.n || box.x1 != o.box.x1 || box.y1 != o.box.y1 || box.x2 != o.box.x2 ||
        box.y2 != o.box.y2)
      return false;
    // Words past n are never written: equal (zero) in both.
    for (uint8_t i = 0; i < n; ++i)
      if (w[i] != o.w[i]) return false;
    return more == o.more;
  }
};

// What the log knows of an object: its print, and the cluster that voided
// it in the voiding being made and in the last one (-1: none).
struct ObjEntry {
  ObjPrint p;
  int32_t cluster = -1, old_cluster = -1;
  bool seed = false, old_seed = false;  // it began that cluster
  uint32_t seen = 0;                    // the voiding that found it last
  uint32_t changed = 0;                 // the voiding that found it new or changed last
};

// A void kept between voidings: a polygon in plain memory, not in the
// geometry pools (they may be emptied between refills), read only. Its box
// is that of its points.
struct KeptOutline {
  GeoPoly poly{};
  GeoBox box{};
  std::vector<PntNode> pts;
  MemoName cut;  // its shape in the area's cuts
  DropTag drop;  // ... and in the dropping of voids inside voids
  explicit KeptOutline(const GeoPoly* from) {
    size_t n = 0;
    for (const PntNode* p = from->pts; p; p = p->next) ++n;
    pts.resize(n);
    box.tag = GEO_TAG_BOX;
    box.x1 = box.y1 = INT32_MAX;
    box.x2 = box.y2 = INT32_MIN;
    size_t i = 0;
    for (const PntNode* p = from->pts; p; p = p->next, ++i) {
      pts[i] = {i + 1 < n ? &pts[i + 1] : nullptr, p->x, p->y};
      box.x1 = std::min(box.x1, p->x), box.y1 = std::min(box.y1, p->y);
      box.x2 = std::max(box.x2, p->x), box.y2 = std::max(box.y2, p->y);
    }
    poly.tag = GEO_TAG_POLY;
    poly.box = &box;
    poly.pts = n ? pts.data() : nullptr;
  }
  KeptOutline(const KeptOutline&) = delete;
  KeptOutline& operator=(const KeptOutline&) = delete;
  // A pool polygon of the same points and box, as the list holds it.
  GeoPoly* make() const {
    GeoPoly* made = poly_new();
    // Linked as made: no search for the list's end.
    PntNode** next = &made->pts;
    for (const PntNode& p : pts) {
      *next = pnt_node_new(p.x, p.y);
      next = &(*next)->next;
    }
    made->box = box_new(box.x1, box.y1, box.x2, box.y2);
    return made;
  }
};

struct Cluster {
  uint8_t pass = 0;
  const void* seed = nullptr;
  std::vector<LBox> trc_regions, pad_regions;  // what its trace and pin/via searches covered
  std::vector<std::unique_ptr<KeptOutline>> outlines;  // its voids when it ended, in list order
  // What it voided, each with its entry: the entries of a cluster's objects
  // stay while it is kept (every one was found by the voiding that kept it).
  struct Voided {
    const void* rec;
    uint8_t type;
    ObjEntry* e;
  };
  std::vector<Voided> voided;
  int32_t progress = 0;
  int32_t pad_reach = 0;
  // The box of every void a newcomer was tried against while it was made
  // (its first void, the current void after every union, each void united
  // with it); none: meets nothing.
  LBox voids_all{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  // The boxes of all its trace and of all its pin/via regions (none: meets nothing).
  LBox trc_all{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN}, pad_all{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  void add_region(uint8_t type, const LBox& r) {
    (type == OBJ_TRC ? trc_regions : pad_regions).push_back(r);
    LBox& all = type == OBJ_TRC ? trc_all : pad_all;
    all = {std::min(all.x1, r.x1), std::min(all.y1, r.y1), std::max(all.x2, r.x2), std::max(all.y2, r.y2)};
  }
};

struct VoidLog {
  std::vector<uint64_t> env;
  uint32_t generation = 0;
  uint32_t stamp = 0;
  std::unordered_map<const void*, ObjEntry> objects;  // kept from voiding to voiding
  std::vector<std::pair<const void*, ObjPrint>> ordered;  // arcs, areas and board outline, in sweep order
  std::vector<Cluster> clusters;
  size_t made_since_sweep = 0;  // clusters made since the memo was last swept
  DropMemo drop;                // the last dropping of voids inside voids
};

// The logs of the last few areas voided, by outline.
struct VoidLogs {
  std::vector<std::pair<const void*, VoidLog*>> all;  // oldest first
  VoidLog* take(const void* key) {
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i].first == key) {
        VoidLog* log = all[i].second;
        all.erase(all.begin() + (ptrdiff_t)i);
        return log;
      }
    return nullptr;
  }
  void put(const void* key, VoidLog* log) {
    if (all.size() >= 16) {
      delete all.front().second;
      all.erase(all.begin());
    }
    all.push_back({key, log});
  }
};
VoidLogs& g_logs = *new VoidLogs;

struct LogRun {
  bool recording = false;  // a log is being made
  bool valid = false;      // ... and what it relies on held
  bool replaying = false;  // the last voiding's clusters may serve
  VoidLog* log = nullptr;  // the area's log, being made
  std::vector<Cluster> old;  // the last voiding's clusters
  uint8_t pass = 0;
  int32_t open = -1;  // the cluster being made
  PolyListNode** open_link = nullptr;
  int32_t open_progress = 0;
  LBox trc_at{}, pad_at{};  // the running re-check's search boxes
  bool trc_at_set = false, pad_at_set = false;
  // Replay: the clusters before next_old are passed. Early: voided now but
  // not yet at this point of the last voiding; late: the other way.
  int32_t next_old = 0;
  std::unordered_map<const void*, ObjPrint> early, late;
  std::vector<std::pair<const void*, ObjPrint>> changed;  // objects new, gone or changed (both prints)
  std::vector<const void*> gone;  // objects of the last voiding not found now
  bool replayed = false;          // the last first-pass void was a kept cluster
  size_t replays = 0, made = 0;
  bool seeds_known = false;  // kept seeds skip the first pass's distance test (no debug output)
  bool idle = true;          // differences with no part in a cluster leave it clean
  bool idle_ok = false;      // ... in this voiding (no debug output)
  bool sweep_memo = true;  // the voiding's memo lets go of what it did not use
  int32_t fail_after = 0;  // tests: the log is found unusable after this many kept clusters
} g_log;

// Changed objects beyond this: the voiding is made whole again rather than
// tried cluster by cluster; differences of voiding beyond it: the next
// cluster is made.
constexpr size_t LOG_CHANGES = 256;

uint64_t pair_word(int32_t hi, int32_t lo) { return (uint64_t)(uint32_t)hi << 32 | (uint32_t)lo; }
uint64_t point_word(const PntNode* p) { return pair_word(p->x, p->y); }

ObjPrint trc_print(const TrcHandle* h) {
  const TrcKind kind = h->kind & TRC_ALL;
  ObjPrint p;
  p.type = OBJ_TRC;
  p.add((uint64_t)kind << 32 | (uint32_t)h->layer);
  p.add((uint64_t)h->rec->net << 32 | (uint32_t)h->rec->code);
  LBox& b = p.box;
  if (kind == TRC_AREA) {
    const GeoPoly* o = static_cast<const TrcPolyRec*>(h->rec)->outline;
    for (const PntNode* q = o ? o->pts : nullptr; q; q = q->next) p.add(point_word(q));
    if (o && o->pts) pnt_list_box(o->pts, &b.x1, &b.y1, &b.x2, &b.y2);
  } else if (kind == TRC_ARC) {
    const GeoArc* a = static_cast<const TrcArcRec*>(h->rec)->arc;
    p.add(pair_word(a->cx, a->cy));
    p.add((uint64_t)(uint32_t)a->r << 32 | (uint32_t)(uint16_t)a->start << 16 | (uint16_t)a->end);
    if (a->box)
      b = {a->box->x1, a->box->y1, a->box->x2, a->box->y2};
    else
      p.add(1);
  } else {
    int32_t x1, y1, x2, y2;
    trc_get_ends(h, &x1, &y1, &x2, &y2);
    p.add(pair_word(x1, y1));
    p.add(pair_word(x2, y2));
    // A vector's place in its list is its append number: one appended again
    // is another object, and the others keep their order.
    if (kind == TRC_VECTOR) p.add(static_cast<const TrcVectorRec*>(h->rec)->seq);
    b = {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
  }
  return p;
}

ObjPrint pad_print(const PadHandle* h) {
  const PadRec* r = h->rec;
  ObjPrint p;
  p.type = OBJ_PAD;
  p.add(pair_word(h->x, h->y));
  p.add((uint64_t)reinterpret_cast<uintptr_t>(r->comp));
  p.add((uint64_t)r->net << 32 | (uint32_t)r->code << 16 | r->pin);
  p.add((uint64_t)r->layers << 32 | (uint32_t)(uint16_t)r->rotation << 16 | (uint32_t)r->span << 8 |
        (uint32_t)(r->shift & 0x0F) << 1 | (pad_on_layer(h, g_void.layer, 1) ? 1u : 0u));
  p.box = {h->x, h->y, h->x, h->y};
  return p;
}

// Everything but the objects that the voiding reads.
std::vector<uint64_t> env_print(const GeoPoly* outline, uint32_t net, int32_t code, int32_t clearance,
                                uint8_t thermal, bool board_outline) {
  std::vector<uint64_t> h{net, (uint32_t)code};
  for (const PntNode* q = outline->pts; q; q = q->next) h.push_back(point_word(q));
  h.push_back(~0ull);  // the outline's end
  for (uint64_t v : {(uint64_t)(uint32_t)clearance, (uint64_t)(uint32_t)g_void.layer, (uint64_t)thermal,
                     (uint64_t)board_outline, (uint64_t)(uint32_t)g_void.dt, (uint64_t)(uint32_t)g_void.dp,
                     (uint64_t)(uint32_t)lay_count(), (uint64_t)(uint32_t)pad_max_clearance(),
                     (uint64_t)(uint32_t)pad_search_margin(), (uint64_t)(uint32_t)tec_drill_clearance()})
    h.push_back(v);
  if (const TraceSizeTable* t = tec_trace_table()) {
    const int32_t* w = reinterpret_cast<const int32_t*>(t);
    for (size_t i = 0; i < sizeof(TraceSizeTable) / sizeof(int32_t); ++i) h.push_back((uint32_t)w[i]);
  }
  h.push_back(~0ull);
  for (int row = 0; row < TEC_PAD_ROWS; ++row) {
    if (const PadStackEntry* e = tec_pad_row(row))
      for (int c = 0; c < TEC_PAD_CODES; ++c)
        for (int32_t v : {e[c].x1, e[c].x2, e[c].y, e[c].radius, e[c].clearance}) h.push_back((uint32_t)v);
    h.push_back(~0ull);  // a row's end (a missing row is only its end)
  }
  if (const int32_t* d = tec_drill_table())
    for (int c = 0; c < TEC_PAD_CODES; ++c) h.push_back((uint32_t)d[c]);
  return h;
}

bool log_on() { return g_log.recording && g_log.valid; }

ObjEntry* entry_of(const void* rec) {
  auto at = g_log.log->objects.find(rec);
  return at == g_log.log->objects.end() ? nullptr : &at->second;
}

void log_stop_replay() {
  g_log.replaying = false;
  g_log.idle_ok = false;
  g_log.early.clear();
  g_log.late.clear();
}

bool now_voided(const void* rec, uint8_t type) {
  return type == OBJ_TRC ? (static_cast<const TrcRec*>(rec)->flags & TM_VOIDED) != 0
                         : (static_cast<const PadRec*>(rec)->shift & PM_VOIDED) != 0;
}

// The clusters before k are passed: what they voided and is not voided now
// comes late, what is voided now is no longer early.
void log_pass_to(int32_t k) {
  for (; g_log.next_old < k; ++g_log.next_old)
    for (const auto& [rec, type, e] : g_log.old[(size_t)g_log.next_old].voided) {
      // A record gone (maybe freed) or now of another kind is not voided:
      // it is a change, in the tests anyway.
      if (e->seen == g_log.log->stamp && e->p.type == type && now_voided(rec, type)) {
        g_log.early.erase(rec);
        continue;
      }
      g_log.late.emplace(rec, e->p);
    }
}

bool meets(const Cluster& c, const LBox& box, uint8_t type) {
  if (!lbox_meet(type == OBJ_TRC ? c.trc_all : c.pad_all, box)) return false;
  for (const LBox& r : type == OBJ_TRC ? c.trc_regions : c.pad_regions)
    if (lbox_meet(r, box)) return true;
  return false;
}

bool void_apart(const TrcRec* rec, const Cluster& c);
bool void_apart(const PadRec* rec, const Cluster& c);

// A difference that cluster k's searches reach (an object new, gone or
// changed, or voided now where it was not then) has no part in the cluster
// when the last voiding's cluster k did not void it (a visit that unites
// nothing changes nothing but the object's own marks and kept results) and
// now no visit unites it either: it is gone, voided by a cluster before,
// far from the area (marked so), a trace of the area's net, or its void's
// box meets none of the voids it would be tried against (void_apart). The
// searches visit the other objects in the same order as then (the stores
// visit by keys unique to each object, whatever else they hold), so the
// cluster comes out as it was.
bool idle_in(const void* rec, const Cluster& c, int32_t k) {
  if (!g_log.idle_ok) return false;
  const ObjEntry* e = entry_of(rec);
  if (!e || e->old_cluster == k) return false;
  if (e->seen != g_log.log->stamp) return true;
  if (e->p.type == OBJ_TRC) {
    const TrcRec* r = static_cast<const TrcRec*>(rec);
    return (r->flags & (TM_CLEAR | TM_VOIDED)) != 0 || r->net == g_void.net || void_apart(r, c);
  }
  const PadRec* r = static_cast<const PadRec*>(rec);
  return (r->shift & (PM_CLEAR | PM_VOIDED)) != 0 || void_apart(r, c);
}

// Cluster k of the last voiding is clean: no difference its searches reach
// has a part in it.
bool clean(const Cluster& c, int32_t k) {
  for (const auto& [rec, o] : g_log.changed)
    if (meets(c, o.box, o.type) && !idle_in(rec, c, k)) return false;
  for (const auto* set : {&g_log.early, &g_log.late})
    for (const auto& [rec, o] : *set)
      if (meets(c, o.box, o.type) && !idle_in(rec, c, k)) return false;
  return true;
}

// The cluster being made ends: its outlines are the list from where it began.
void log_close() {
  if (g_log.open < 0) return;
  Cluster& c = g_log.log->clusters[(size_t)g_log.open];
  g_log.open = -1;
  if (!log_on()) return;
  for (const PolyListNode* n = *g_log.open_link; n; n = n->next) {
    c.outlines.push_back(std::make_unique<KeptOutline>(n->poly));
    if (g_void.views) g_void.kept_as[n->poly] = c.outlines.back().get();
    // A void is made again from its points with their box.
    const GeoBox &b = c.outlines.back()->box, *own = n->poly->box;
    if (!n->poly->pts || !own || own->x1 != b.x1 || own->y1 != b.y1 || own->x2 != b.x2 || own->y2 != b.y2)
      g_log.valid = false;
  }
  c.progress = g_void.progress - g_log.open_progress;
}

// A cluster begins at the void just appended for seed.
void log_open(const void* seed, uint8_t type) {
  if (!log_on()) return;
  ObjEntry* e = seed ? entry_of(seed) : nullptr;
  if (!e || e->p.type != type) {
    g_log.valid = false;
    return;
  }
  if (g_log.replaying && e->old_seed && e->old_cluster >= g_log.next_old) log_pass_to(e->old_cluster + 1);
  e->seed = true;
  g_log.open = (int32_t)g_log.log->clusters.size();
  g_log.log->clusters.emplace_back();
  Cluster& c = g_log.log->clusters.back();
  c.pass = g_log.pass;
  c.seed = seed;
  c.add_region(type, e->p.box);
  g_log.open_link = g_void.current;
  g_log.open_progress = g_void.progress - 1;  // add_void counted the void
  ++g_log.made;
}

void log_voided(const void* rec, uint8_t type) {
  if (!log_on() || g_log.open < 0) return;
  ObjEntry* e = entry_of(rec);
  // Not found by this voiding, its entry would go at the end.
  if (!e || e->p.type != type || e->seen != g_log.log->stamp) {
    g_log.valid = false;
    return;
  }
  e->cluster = g_log.open;
  g_log.log->clusters[(size_t)g_log.open].voided.push_back({rec, type, e});
  if (!g_log.replaying) return;
  if (e->old_cluster >= 0 && e->old_cluster < g_log.next_old) {
    g_log.late.erase(rec);
    return;
  }
  g_log.early.emplace(rec, e->p);
}

// A re-check's searches: the trace sweeps' window and distance, the
// pin/via search's.
void log_trc_search(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t d) {
  if (!log_on() || g_log.open < 0) return;
  g_log.trc_at = lbox_grown(x1, y1, x2, y2, d);
  g_log.trc_at_set = true;
  g_log.log->clusters[(size_t)g_log.open].add_region(OBJ_TRC, g_log.trc_at);
}
void log_pad_search(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t d) {
  if (!log_on() || g_log.open < 0) return;
  g_log.pad_at = lbox_grown(x1, y1, x2, y2, d);
  g_log.pad_at_set = true;
  Cluster& c = g_log.log->clusters[(size_t)g_log.open];
  c.add_region(OBJ_PAD, g_log.pad_at);
  c.pad_reach = std::max(c.pad_reach, d);
}
// The open cluster's voids a newcomer may be tried against (voids_all).
void log_void_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (!log_on() || g_log.open < 0) return;
  LBox& b = g_log.log->clusters[(size_t)g_log.open].voids_all;
  b = {std::min(b.x1, x1), std::min(b.y1, y1), std::max(b.x2, x2), std::max(b.y2, y2)};
}
// Its box as the union tests read it (without one: of its points).
void log_void_poly(const GeoPoly* p) {
  if (p->box) return log_void_box(p->box->x1, p->box->y1, p->box->x2, p->box->y2);
  if (!p->pts) return;
  int32_t x1, y1, x2, y2;
  pnt_list_box(p->pts, &x1, &y1, &x2, &y2);
  log_void_box(x1, y1, x2, y2);
}
// What a search visits must lie in the box noted for it: the log relies on it.
void log_visit_trc(const TrcHandle* h) {
  if (!log_on() || !g_log.trc_at_set) return;
  const ObjEntry* e = entry_of(h->rec);
  if (!e || !lbox_meet(e->p.box, g_log.trc_at)) g_log.valid = false;
}
void log_visit_pad(const PadHandle* h) {
  if (!log_on() || !g_log.pad_at_set) return;
  if (!lbox_meet({h->x, h->y, h->x, h->y}, g_log.pad_at) || !entry_of(h->rec)) g_log.valid = false;
}

void set_trc_marks(const void* rec) {
  static_cast<TrcRec*>(const_cast<void*>(rec))->flags |= TM_NEAR | TM_VOIDED | TM_CHECKED;
}
void set_pad_marks(const void* rec) {
  static_cast<PadRec*>(const_cast<void*>(rec))->shift |= PM_NEAR | PM_VOIDED | PM_CHECKED;
}

int32_t pad_recheck_reach() {
  return 4 * (imax(g_void.ca, pad_max_clearance()) + pad_search_margin() + g_void.pen) - 4;
}

bool text_on_layer(const TextRec* t);
bool g_text_seen;
void note_text(TextRec* t) {
  if (text_on_layer(t)) g_text_seen = true;
}

// An object found for this voiding: a new one, or one whose print changed,
// is a change.
void log_found(const void* rec, const ObjPrint& p) {
  VoidLog& log = *g_log.log;
  auto [at, fresh] = log.objects.try_emplace(rec);
  ObjEntry& e = at->second;
  if (!fresh && e.seen == log.stamp) return;  // met twice in one sweep
  e.seen = log.stamp;
  if (fresh) {
    e.changed = log.stamp;
    e.p = p;
    if (log.stamp > 1) g_log.changed.push_back({rec, p});
    return;
  }
  if (e.p == p) return;
  e.changed = log.stamp;
  g_log.changed.push_back({rec, e.p});
  g_log.changed.push_back({rec, p});
  e.p = p;
}


int gather_pad(PadHandle* h) {
  log_found(h->rec, pad_print(h));
  g_gathered.push_back(*h);
  return 0;
}

void log_drop() {
  delete g_log.log;
  g_log.log = nullptr;
  g_log.old.clear();
  g_log.recording = g_log.valid = false;
  log_stop_replay();
  g_log.changed.clear();
  g_log.gone.clear();
}

// Starts the log of this voiding (the sweeps taken) and, when the area's
// last log was made from the same inputs but for a few objects, lets its
// clusters serve.
void log_begin(const GeoPoly* outline, uint32_t net, int32_t code, int32_t clearance, uint8_t thermal,
               bool board_outline) {
  log_drop();
  g_gathered.clear();
  g_gather_reach = -1;
  g_log.open = -1;
  g_log.next_old = 0;
  g_log.trc_at_set = g_log.pad_at_set = false;
  g_log.replays = g_log.made = 0;
  // The references (nothing kept) leave the log as it is.
  if (!g_sweeps.on || !poly_memo_kept() || g_void.debug) return;
  VoidLog* log = g_logs.take(outline);
  g_text_seen = false;
  txt_walk(note_text);
  if (g_text_seen) {
    delete log;
    return;
  }
  const uint32_t generation = poly_memo_generation();
  std::vector<uint64_t> env = env_print(outline, net, code, clearance, thermal, board_outline);
  std::vector<std::pair<const void*, ObjPrint>> ordered;
  for (const TrcHandle& h : g_sweeps.outline.items) ordered.push_back({h.rec, {}});
  for (const TrcHandle& h : g_sweeps.all.items)
    if ((h.kind & TRC_ALL) == TRC_ARC || (h.kind & TRC_ALL) == TRC_AREA) ordered.push_back({h.rec, {}});
  if (!log || log->generation != generation || log->env != env || log->ordered.size() != ordered.size()) {
    delete log;
    log = nullptr;
  }
  bool replay = log != nullptr;
  if (!log) {
    log = new VoidLog;
    log->generation = generation;
    log->env = std::move(env);
  }
  g_log.log = log;
  g_log.recording = g_log.valid = true;
  g_log.old.swap(log->clusters);
  log->clusters.reserve(g_log.old.size());  // about as many again: none moved as they come
  ++log->stamp;
  for (auto* sw : {&g_sweeps.outline, &g_sweeps.all})
    for (const TrcHandle& h : sw->items) log_found(h.rec, trc_print(&h));
  // Pins and vias as far as any search of the voiding reaches.
  const int32_t reach = imax(g_void.dp, pad_recheck_reach());
  pad_search_window(g_void.wx1, g_void.wy1, g_void.wx2, g_void.wy2, 1, reach, g_void.layer, gather_pad);
  g_gather_reach = reach;
  for (auto& [rec, e] : ordered) e = log->objects[rec].p;
  replay = replay && ordered == log->ordered;
  log->ordered = std::move(ordered);
  // Every object: the last voiding's clusters become the old ones; the
  // objects not found now are changes.
  for (auto& [rec, e] : log->objects) {
    e.old_cluster = e.cluster;
    e.old_seed = e.seed;
    e.cluster = -1;
    e.seed = false;
    if (e.seen == log->stamp) continue;
    g_log.gone.push_back(rec);
    g_log.changed.push_back({rec, e.p});
  }
  if (!replay || g_log.changed.size() > LOG_CHANGES) {
    g_log.changed.clear();
    g_log.old.clear();
    return;
  }
  g_log.replaying = true;
  g_log.seeds_known = !stat_debug_on();
  g_log.idle_ok = g_log.idle && g_log.seeds_known;
}

// The voiding ended: its log is kept for the area's next one.
void log_end(const GeoPoly* outline) {
  log_close();
  // A voiding that took most clusters as they were used few of the memo's
  // unions: letting go of the others would cost the whole memo every time.
  // They go once the clusters made since the last time outnumber the clusters.
  g_log.sweep_memo = true;
  if (g_log.recording && g_log.valid) {
    VoidLog& log = *g_log.log;
    log.made_since_sweep += g_log.made;
    g_log.sweep_memo = g_log.replays == 0 || log.made_since_sweep > log.clusters.size();
    if (g_log.sweep_memo) log.made_since_sweep = 0;
    for (const void* rec : g_log.gone) g_log.log->objects.erase(rec);
    g_logs.put(outline, g_log.log);
    g_log.log = nullptr;
  }
  log_drop();
}

// An object that began a cluster of the last voiding not yet passed and is
// the same as then: the first pass's distance test gives what it gave then
// (near: it began a void), from the same object and area (a changed area
// takes nothing). Its entry then (handed on to log_replay), else null.
ObjEntry* log_known_seed(const void* rec) {
  if (!log_on() || !g_log.replaying || !g_log.seeds_known) return nullptr;
  ObjEntry* e = entry_of(rec);
  return e && e->old_seed && e->old_cluster >= g_log.next_old && e->seen == g_log.log->stamp &&
                 e->changed != g_log.log->stamp
             ? e
             : nullptr;
}

// The first object of a new void: when it began a cluster of the last
// voiding that is clean, that cluster is appended as it was, its objects
// marked voided and re-checked; true then. known: the seed's entry, when
// log_known_seed just gave it.
bool log_replay(const void* seed, ObjEntry* known = nullptr) {
  if (!log_on() || !g_log.replaying) return false;
  ObjEntry* e = known ? known : entry_of(seed);
  if (!e || !e->old_seed || e->old_cluster < g_log.next_old) return false;
  const int32_t k = e->old_cluster;
  Cluster& c = g_log.old[(size_t)k];
  if (c.pass != g_log.pass || c.seed != seed) return false;
  log_pass_to(k);
  // While what is voided differs from the last voiding in many places (a
  // large cluster made again, say), the clusters are made.
  if (!g_log.replaying || g_log.early.size() + g_log.late.size() > LOG_CHANGES || !clean(c, k)) return false;
  void_join();
  log_close();
  g_void.memo_poly = nullptr;
  g_void.lazy = false;
  // The list ends in the cluster made or taken last.
  PolyListNode** link = g_void.current ? g_void.current : &g_void.voids;
  while (*link) link = &(*link)->next;
  g_void.current = nullptr;
  const int32_t j = (int32_t)g_log.log->clusters.size();
  if (g_void.views) {
    // One stand-in node (no polygon) for the cluster: its outlines are
    // handed on as they are kept.
    g_void.standins.push_back({{nullptr, nullptr}, j});
    *link = &g_void.standins.back().node;
    g_void.current = link;
  } else {
    for (const auto& o : c.outlines) {
      g_void.current = poly_list_append(link, o->make());
      link = &(*g_void.current)->next;
    }
  }
  for (const auto& [rec, type, v] : c.voided) {
    type == OBJ_TRC ? set_trc_marks(rec) : set_pad_marks(rec);
    v->cluster = j;
  }
  e->seed = true;
  g_void.progress += c.progress;
  g_void.pad_reach = std::max(g_void.pad_reach, c.pad_reach);
  g_void.new_void = true;
  g_log.next_old = k + 1;
  g_log.log->clusters.push_back(std::move(c));
  g_log.replayed = true;
  ++g_log.replays;
  if (g_log.fail_after > 0 && g_log.replays == (size_t)g_log.fail_after) {
    g_log.valid = false;
    g_log.fail_after = 0;
  }
  return true;
}

// Marks an object voided; a kept re-check sweep is told.
void trc_voided(TrcHandle* h) {
  h->rec->flags |= TM_VOIDED;
  if (g_sweeps.on) g_sweeps.all.voided(h->rec);
  log_voided(h->rec, OBJ_TRC);
}
void pad_voided(PadHandle* h) {
  h->rec->shift |= PM_VOIDED;
  if (g_sweeps.on) g_sweeps.pads.voided(h->rec);
  log_voided(h->rec, OBJ_PAD);
}

bool memo_id(const GeoPoly* poly, uint32_t* id);

template <class Make>
NearVoid& kept_void(const void* rec, const PolyMemo::Args* args, Make make) {
  NearVoid& nv = g_sweeps.void_of[rec];
  if (nv.poly || nv.keyed) return nv;
  if (args && g_void.memo && g_void.memo->find_made(*args, &nv.id)) {
    nv.keyed = true;
    return nv;
  }
  nv.poly = make();
  nv.keyed = memo_id(nv.poly, &nv.id);
  if (args && nv.keyed) g_void.memo->keep_made(*args, nv.id);
  return nv;
}
// The same for a void that goes into the list (the caller's).
template <class Make>
GeoPoly* take_void(const void* rec, Make make) {
  if (!g_sweeps.on) return make();
  auto at = g_sweeps.void_of.find(rec);
  if (at == g_sweeps.void_of.end()) return make();
  GeoPoly* poly = at->second.get();
  g_sweeps.void_of.erase(at);
  return poly;
}

void drop_kept_voids() {
  for (auto& [rec, nv] : g_sweeps.void_of)
    if (nv.poly) poly_free(nv.poly);
  g_sweeps.void_of.clear();
}

int merge_near(NearVoid& nv);

// Unites the void of a near object (made by make) with the current void.
template <class Make>
int merge_void_of(const void* rec, const PolyMemo::Args* args, Make make) {
  if (!g_sweeps.on) {
    GeoPoly* poly = make();
    const int r = void_merge(poly);
    poly_free(poly);
    return r;
  }
  return merge_near(kept_void(rec, args, make));
}

// The re-check window: the object's extent grown by f, clipped to W.
void recheck_window(const Geom& g, int32_t f, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
  geom_extent(g, x1, y1, x2, y2);
  auto clip = [](int64_t v, int32_t lo, int32_t hi) {
    return static_cast<int32_t>(v < lo ? lo : v > hi ? hi : v);
  };
  *x1 = clip(int64_t{*x1} - f, g_void.wx1, g_void.wx2);
  *y1 = clip(int64_t{*y1} - f, g_void.wy1, g_void.wy2);
  *x2 = clip(int64_t{*x2} + f, g_void.wx1, g_void.wx2);
  *y2 = clip(int64_t{*y2} + f, g_void.wy1, g_void.wy2);
}

// Every pin/via search of the computation: its reach is kept so that the
// marks can be cleared over the same ground.
void pad_search(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t distance, PadVisitor fn) {
  if (distance > g_void.pad_reach) g_void.pad_reach = distance;
  pad_search_window(x1, y1, x2, y2, 1, distance, g_void.layer, fn);
}

void set_current(const VoidObj& o) {
  geom_release(g_void.cur.g);
  g_void.cur = o;
}

// Neighbour sweeps of a re-check around the current object.
void sweep_neighbours(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  trc_sweep(x1, y1, x2, y2, SWEEP_WINDOW, g_void.dt, g_void.layer, TRC_TRACES, trc_void_conn);
  trc_sweep(x1, y1, x2, y2, SWEEP_WINDOW, g_void.dt, g_void.layer, TRC_AREA, poly_void_conn);
}

int clear_trc_marks(TrcHandle* h) {
  h->rec->flags &= static_cast<uint8_t>(~TM_ALL);
  return 0;
}

int clear_pad_marks(PadHandle* h) {
  h->rec->shift &= static_cast<uint8_t>(~PM_ALL);
  return 0;
}

// Neighbour test shared by traces and areas; 0 to go on.
int trc_neighbour(TrcHandle* h) {
  log_visit_trc(h);
  uint8_t& m = trc_marks(h);
  if (m & (TM_CLEAR | TM_VOIDED)) return 0;
  if (h->rec->net == g_void.net) return 0;
  VoidObj o;
  trc_obj(h, &o);
  if (!(m & TM_NEAR)) {
    if (far_enough(outline_dist2(o.g), o.len)) {
      m |= TM_CLEAR;
      return 0;
    }
    m |= TM_NEAR;
  }
  const int64_t w = sq(int64_t{o.len_merge} + g_void.cur.f);
  const int64_t s = geom_dist2(o.g, g_void.cur.g);
  stat_debug_printf("sq dist trace to neighbour = %ld (min_sqd = %ld, %ld)\n\r", static_cast<long>(s),
                    static_cast<long>(4 * w / 3), static_cast<long>(4 * w));
  const bool near = s <= 4 * w / 3 || (s < 4 * w && (o.arc || g_void.cur.arc));
  if (!near) return 0;
  PolyMemo::Args args;
  const bool plain = trc_void_args(h, o, &args);
  if (merge_void_of(h->rec, plain ? &args : nullptr, [&] { return trc_void_poly(h, o); })) trc_voided(h);
  return 0;
}

// ---- texts ----

uint8_t& txt_marks(TextRec* t) { return t->flags; }

bool text_on_layer(const TextRec* t) { return txt_layer(t) == g_void.layer; }

void txt_obj(const TextRec* t, VoidObj* o) {
  int32_t x1, y1, x2, y2;
  font_text_box_both(t->text, t->x, t->y, t->width, t->height, txt_pen_width(t),
                     txt_layer_rotation(txt_layer(t), t->rotation), 4, &x1, &y1, &x2, &y2);
  o->g.kind = G_BOX;
  o->g.box = box_new(x1 < x2 ? x1 : x2, y1 < y2 ? y1 : y2, x1 < x2 ? x2 : x1, y1 < y2 ? y2 : y1);
  o->len = o->len_merge = o->f = g_void.ca + g_void.pen;
  o->arc = o->oblique = false;
  o->r = 0;
}

void void_text_pass() { txt_walk(txt_find_free); }
void void_recheck_texts() { txt_walk(txt_check_conn_void); }
void recheck_texts_near(int32_t, int32_t, int32_t, int32_t) { txt_walk(txt_void_conn); }

void clear_txt_marks(TextRec* t) { t->flags &= static_cast<uint8_t>(~PM_ALL); }
void void_clear_text_marks() { txt_walk(clear_txt_marks); }

void sweep_traces() {
  if (g_sweeps.on) return g_sweeps.traces.resume(trc_find_free);
  trc_sweep(g_void.wx1, g_void.wy1, g_void.wx2, g_void.wy2, SWEEP_WINDOW, g_void.dt, g_void.layer, TRC_TRACES,
            trc_find_free);
}
void sweep_areas() {
  if (g_sweeps.on) return g_sweeps.areas.resume(poly_find_free);
  trc_sweep(g_void.wx1, g_void.wy1, g_void.wx2, g_void.wy2, SWEEP_WINDOW, g_void.dt, g_void.layer, TRC_AREA,
            poly_find_free);
}
// The rule check holds the board outline (layer 33) to copper as a trace
// of its code, so its elements get voids as traces do.
void sweep_board_outline() {
  if (g_sweeps.on) return g_sweeps.outline.resume(trc_find_free);
  trc_sweep(g_void.wx1, g_void.wy1, g_void.wx2, g_void.wy2, SWEEP_WINDOW, imax(g_void.dt, outline_len() + 5),
            TRC_LAYER_OUTLINE, TRC_TRACES, trc_find_free);
}
void sweep_pads() {
  if (g_sweeps.on) return g_sweeps.pads.resume(pad_find_free);
  pad_search(g_void.wx1, g_void.wy1, g_void.wx2, g_void.wy2, g_void.dp, pad_find_free);
}

// One pass: each sweep makes at most one void, whose neighbourhood is then
// re-checked until nothing more unites with it; until a sweep makes none.
// A kept cluster needs no re-check: it is the re-checks' end.
void void_pass(void (*sweep)(), int traces_too, int pads_too) {
  do {
    g_void.new_void = false;
    g_log.replayed = false;
    sweep();
    if (!g_void.new_void) break;
    if (g_log.replayed) continue;
    while (void_recheck(traces_too, pads_too)) {
    }
  } while (g_void.new_void);
}

}  // namespace

// ---- first pass ----

int trc_find_free(TrcHandle* h) {
  if (g_void.new_void) return 1;
  uint8_t& m = trc_marks(h);
  if (m & (TM_CLEAR | TM_VOIDED)) return 0;
  if (h->rec->net == g_void.net) return 0;
  // A kept seed's cluster is tried before the test that would find it near.
  ObjEntry* const known = log_known_seed(h->rec);
  if (known) {
    m |= TM_NEAR;
    if (log_replay(h->rec, known)) return 1;
  }
  VoidObj o;
  trc_obj(h, &o);
  if (!known) {
    if (far_enough(outline_dist2(o.g), o.len)) {
      m |= TM_CLEAR;
      return 0;
    }
    m |= TM_NEAR;
  }
  if (o.g.kind == G_SEG)
    stat_debug_printf("trc_find_free trc %d, %d -- %d, %d, voided %d\n\r", o.g.seg.x1, o.g.seg.y1, o.g.seg.x2,
                      o.g.seg.y2, 1);
  if (!known && log_replay(h->rec)) return 1;
  add_void(take_void(h->rec, [&] { return trc_void_poly(h, o); }), h->rec, OBJ_TRC);
  trc_voided(h);
  return 1;
}

int poly_find_free(TrcHandle* h) {
  // Only areas placed before this one are cut out of its fill.
  if (static_cast<const TrcPolyRec*>(h->rec)->outline == g_void.outline) return 1;
  return trc_find_free(h);
}

int pad_find_free(PadHandle* h) {
  if (g_void.new_void) return 1;
  uint8_t& m = pad_marks(h);
  if (m & (PM_CLEAR | PM_VOIDED)) return 0;
  ObjEntry* const known = log_known_seed(h->rec);
  if (known) {
    m |= PM_NEAR;
    if (log_replay(h->rec, known)) return 1;
  }
  PadInfo p;
  pad_info(h, &p);
  VoidObj o;
  pad_obj(h, p, &o);
  if (!known) {
    const int64_t d2 = outline_dist2(o.g);
    stat_debug_printf("pad_find_free %d, %d, pad_voided %d\n\r", h->x, h->y, (m & PM_VOIDED) ? 1 : 0);
    stat_debug_printf("sq dist pad %d, %d to polygon = %ld (min_sqd = %ld)\n\r", h->x, h->y, static_cast<long>(d2),
                      static_cast<long>(sq(int64_t{o.len} + 5)));
    if (far_enough(d2, o.len)) {
      m |= PM_CLEAR;
      geom_release(o.g);
      return 0;
    }
    m |= PM_NEAR;
    if (log_replay(h->rec)) {
      geom_release(o.g);
      return 1;
    }
  }
  add_void(take_void(h->rec, [&] { return pad_void_poly(h, p, o); }), h->rec, OBJ_PAD);
  pad_voided(h);
  geom_release(o.g);
  return 1;
}

void txt_find_free(TextRec* t) {
  if (g_void.new_void || !text_on_layer(t)) return;
  uint8_t& m = txt_marks(t);
  if (m & (PM_CLEAR | PM_VOIDED)) return;
  VoidObj o;
  txt_obj(t, &o);
  if (far_enough(box_poly_dist2(o.g.box, g_void.outline), o.len)) {
    m |= PM_CLEAR;
  } else {
    // Texts carry no net: a near one is always cut out.
    m |= PM_NEAR;
    add_void(box_to_outline(o.g.box, o.len), nullptr, OBJ_TRC);
    m |= PM_VOIDED;
  }
  geom_release(o.g);
}

// ---- re-check ----

int void_recheck(int traces_too, int pads_too) {
  g_void.merged = false;
  g_void.traces_too = traces_too != 0;
  g_void.pads_too = pads_too != 0;
  if (g_sweeps.on) {
    if (traces_too) g_sweeps.all.recheck(trc_check_conn_void);
    if (pads_too) g_sweeps.pads.recheck(pad_check_conn_void);
  } else {
    if (traces_too)
      trc_sweep(g_void.wx1, g_void.wy1, g_void.wx2, g_void.wy2, SWEEP_WINDOW, g_void.dt, g_void.layer, TRC_ALL,
                trc_check_conn_void);
    if (pads_too) pad_search(g_void.wx1, g_void.wy1, g_void.wx2, g_void.wy2, g_void.dp, pad_check_conn_void);
  }
  void_recheck_texts();
  return g_void.merged ? 1 : 0;
}

int trc_check_conn_void(TrcHandle* h) {
  uint8_t& m = trc_marks(h);
  if (!(m & TM_VOIDED) || (m & TM_CHECKED)) return 0;
  m |= TM_CHECKED;
  VoidObj o;
  trc_obj(h, &o);
  set_current(o);
  if (o.g.kind == G_SEG)
    stat_debug_printf("trc_check_conn_void trc %d, %d -- %d, %d, voided %d\n\r", o.g.seg.x1, o.g.seg.y1,
                      o.g.seg.x2, o.g.seg.y2, 1);
  int32_t x1, y1, x2, y2;
  recheck_window(o.g, o.f, &x1, &y1, &x2, &y2);
  const TraceSizeTable* t = tec_trace_table();
  const int32_t maxw = t ? t->max_width : 0, maxc = t ? t->max_clearance : 0;
  const int32_t reach = imax(maxc, pad_max_clearance()) + (maxw + 1) / 2 + pad_search_margin() + g_void.pen;
  log_pad_search(x1, y1, x2, y2, reach);
  log_trc_search(x1, y1, x2, y2, g_void.dt);
  pad_search(x1, y1, x2, y2, reach, pad_void_conn);
  stat_debug_printf("calling trc_sweep %d %d %d %d, range %d\n\r", x1, y1, x2, y2, g_void.dt);
  sweep_neighbours(x1, y1, x2, y2);
  recheck_texts_near(x1, y1, x2, y2);
  stat_debug_printf("end trc_check_conn_void voided %d\n\r", 1);
  return 0;
}

int pad_check_conn_void(PadHandle* h) {
  uint8_t& m = pad_marks(h);
  if (!(m & PM_VOIDED) || (m & PM_CHECKED)) return 0;
  m |= PM_CHECKED;
  PadInfo p;
  pad_info(h, &p);
  VoidObj o{};
  o.arc = false;
  o.oblique = p.form == PF_ROTATED;
  o.r = p.radius;
  if (p.bx1 == p.bx2 && p.by1 == p.by2) {
    o.g.kind = G_SEG;
    seg_set(&o.g.seg, p.bx1, p.by1, p.bx1, p.by1);
  } else {
    o.g.kind = G_BOX;
    o.g.box = box_new(p.bx1, p.by1, p.bx2, p.by2);
  }
  o.f = 4 * (imax(p.clearance, g_void.ca) + g_void.pen + p.radius);
  o.len = o.len_merge = o.f;
  set_current(o);
  int32_t x1, y1, x2, y2;
  recheck_window(o.g, o.f, &x1, &y1, &x2, &y2);
  const int32_t reach = pad_recheck_reach();
  log_pad_search(x1, y1, x2, y2, reach);
  if (g_void.traces_too)
    log_trc_search(x1, y1, x2, y2, g_void.dt);
  else
    g_log.trc_at_set = false;
  pad_search(x1, y1, x2, y2, reach, pad_void_conn);
  if (g_void.traces_too) sweep_neighbours(x1, y1, x2, y2);
  recheck_texts_near(x1, y1, x2, y2);
  return 0;
}

void txt_check_conn_void(TextRec* t) {
  if (!text_on_layer(t)) return;
  uint8_t& m = txt_marks(t);
  if (!(m & PM_VOIDED) || (m & PM_CHECKED)) return;
  m |= PM_CHECKED;
  VoidObj o;
  txt_obj(t, &o);
  set_current(o);
  int32_t x1, y1, x2, y2;
  recheck_window(o.g, o.f, &x1, &y1, &x2, &y2);
  if (g_void.pads_too)
    pad_search(x1, y1, x2, y2, 4 * (pad_search_margin() + pad_max_clearance()), pad_void_conn);
  if (g_void.traces_too) sweep_neighbours(x1, y1, x2, y2);
  recheck_texts_near(x1, y1, x2, y2);
}

void txt_void_conn(TextRec* t) {
  if (!text_on_layer(t)) return;
  uint8_t& m = txt_marks(t);
  if (m & (PM_CLEAR | PM_VOIDED)) return;
  VoidObj o;
  txt_obj(t, &o);
  if (!(m & PM_NEAR)) {
    if (far_enough(box_poly_dist2(o.g.box, g_void.outline), o.len)) {
      m |= PM_CLEAR;
      geom_release(o.g);
      return;
    }
    m |= PM_NEAR;
  }
  const int64_t w = sq(int64_t{o.len_merge} + g_void.cur.f);
  if (geom_dist2(o.g, g_void.cur.g) <= 4 * w / 3) {
    GeoPoly* poly = box_to_outline(o.g.box, o.len);
    if (void_merge(poly)) m |= PM_VOIDED;
    poly_free(poly);
  }
  geom_release(o.g);
}

int trc_void_conn(TrcHandle* h) {
  if (h->kind & TRC_ARC) stat_debug_printf("trc_void_conn arc\n");
  return trc_neighbour(h);
}

int poly_void_conn(TrcHandle* h) {
  stat_debug_printf("poly_void_conn\n");
  if (static_cast<const TrcPolyRec*>(h->rec)->outline == g_void.outline) return 1;
  return trc_neighbour(h);
}

int pad_void_conn(PadHandle* h) {
  log_visit_pad(h);
  uint8_t& m = pad_marks(h);
  if (m & (PM_CLEAR | PM_VOIDED)) return 0;
  PadInfo p;
  pad_info(h, &p);
  VoidObj o;
  pad_obj(h, p, &o);
  if (!(m & PM_NEAR)) {
    if (far_enough(outline_dist2(o.g), o.len)) {
      m |= PM_CLEAR;
      geom_release(o.g);
      return 0;
    }
    m |= PM_NEAR;
  }
  const int64_t w = sq(int64_t{o.len_merge} + g_void.cur.f);
  const int64_t s = geom_dist2(o.g, g_void.cur.g);
  if (s <= 4 * w / 3 || (s < 4 * w && (g_void.cur.arc || o.oblique))) {
    PolyMemo::Args args;
    const bool plain = pad_void_args(h, p, o, &args);
    if (merge_void_of(h->rec, plain ? &args : nullptr, [&] { return pad_void_poly(h, p, o); })) pad_voided(h);
  }
  geom_release(o.g);
  return 0;
}

namespace {

// A union is tried only for outlines whose boxes meet: a void whose box
// meets no void the cluster's newcomers were tried against while it was
// made (voids_all) unites with none of them. The void is the one the
// voiding keeps for the object (made once, as a visit would make it).
bool apart(const GeoPoly* v, const Cluster& c) {
  LBox b;
  if (v->box)
    b = {v->box->x1, v->box->y1, v->box->x2, v->box->y2};
  else if (v->pts)
    pnt_list_box(v->pts, &b.x1, &b.y1, &b.x2, &b.y2);
  else
    return true;  // no points: no union
  return !lbox_meet(b, c.voids_all);
}

bool void_apart(const TrcRec* rec, const Cluster& c) {
  const TrcHandle* at = g_sweeps.all.find(rec);
  if (!at) return false;
  TrcHandle h = *at;
  VoidObj o;
  trc_obj(&h, &o);
  PolyMemo::Args args;
  const bool plain = trc_void_args(&h, o, &args);
  return apart(kept_void(rec, plain ? &args : nullptr, [&] { return trc_void_poly(&h, o); }).get(), c);
}

bool void_apart(const PadRec* rec, const Cluster& c) {
  const PadHandle* at = g_sweeps.pads.find(rec);
  if (!at) return false;
  PadHandle h = *at;
  PadInfo p;
  pad_info(&h, &p);
  VoidObj o;
  pad_obj(&h, p, &o);
  PolyMemo::Args args;
  const bool plain = pad_void_args(&h, p, o, &args);
  const bool r = apart(kept_void(rec, plain ? &args : nullptr, [&] { return pad_void_poly(&h, p, o); }).get(), c);
  geom_release(o.g);
  return r;
}

bool boxes_meet(const GeoPoly* a, const GeoPoly* b) {
  return a->box && b->box && a->box->x1 <= b->box->x2 && b->box->x1 <= a->box->x2 && a->box->y1 <= b->box->y2 &&
         b->box->y1 <= a->box->y2;
}

// ---- kept unions ----
//
// A union depends on the points of the two outlines and on their boxes
// (none united whose boxes do not meet): where each box is that of its
// points, the union of the area's last voiding is taken again.

// The polygon's memo id; false when its unions may not be kept.
bool memo_id(const GeoPoly* poly, uint32_t* id) {
  if (!g_void.memo || !poly->pts || !poly->box) return false;
  *id = g_void.memo->intern(poly);
  const MemoBox& b = g_void.memo->box(*id);
  return b.x1 == poly->box->x1 && b.y1 == poly->box->y1 && b.x2 == poly->box->x2 && b.y2 == poly->box->y2;
}
bool current_id(uint32_t* id) {
  const GeoPoly* cur = (*g_void.current)->poly;
  if (g_void.memo_poly != cur) {
    g_void.memo_ok = memo_id(cur, &g_void.memo_id);
    g_void.memo_poly = cur;
  }
  *id = g_void.memo_id;
  return g_void.memo_ok;
}

// A kept union that gave one outline becomes the current void by its id
// alone: its polygon is made when something reads the current void.
void set_lazy_current(uint32_t id) {
  g_void.lazy = true;
  g_void.memo_id = id;
  g_void.memo_ok = true;
  g_void.memo_poly = (*g_void.current)->poly;
}
GeoPoly* current_poly() {
  PolyListNode* node = *g_void.current;
  if (g_void.lazy) {
    g_void.lazy = false;
    poly_free(node->poly);
    node->poly = g_void.memo->poly(g_void.memo_id);
    g_void.memo_poly = node->poly;
  }
  return node->poly;
}

// poly_merge(a, b, link), or the kept union of a and b (memo ids ia and
// b.id): the same outlines pushed at link, the same answer.
int merge_kept(const GeoPoly* a, NearVoid& b, uint32_t ia, PolyListNode** link) {
  PolyMemo& memo = *g_void.memo;
  if (const PolyMemo::Result* kept = memo.find(PolyMemo::MERGE, ia, b.id)) {
    PolyListNode** at = link;
    for (uint32_t k = 0; k < kept->count; ++k) at = &poly_list_push(at, memo.poly(memo.made(*kept, k)))->next;
    return kept->r;
  }
  PolyListNode* made = nullptr;
  const int r = poly_merge(a, b.get(), &made);
  std::vector<uint32_t> ids;
  PolyListNode* last = nullptr;
  for (PolyListNode* n = made; n; n = n->next) {
    ids.push_back(memo.intern(n->poly));
    last = n;
  }
  memo.keep(PolyMemo::MERGE, ia, b.id, r, false, ids);
  if (last) {
    last->next = *link;
    *link = made;
  }
  return r;
}

// 1 when the void unites with the outline (the current void's when
// other_is_current).
bool unites_with(NearVoid& nv, const GeoPoly* other, bool other_is_current = false) {
  const GeoPoly* poly = nv.get();
  if (!boxes_meet(poly, other)) return false;
  uint32_t ia = 0;
  const bool kept = nv.keyed && (other_is_current ? current_id(&ia) : memo_id(other, &ia));
  if (kept)
    if (const PolyMemo::Result* r = g_void.memo->find(PolyMemo::UNITES, ia, nv.id)) return r->r > 0;
  PolyListNode* tmp = nullptr;
  const int r = poly_merge(other, poly, &tmp);
  poly_list_free(&tmp);
  if (kept) g_void.memo->keep(PolyMemo::UNITES, ia, nv.id, r, false, {});
  return r > 0;
}

// Replaces the current void by the union of old and the void, pairwise.
bool merge_into_current(NearVoid& nv) {
  uint32_t ia = 0;
  const bool kept = nv.keyed && current_id(&ia);
  if (kept)
    if (const PolyMemo::Result* res = g_void.memo->find(PolyMemo::MERGE, ia, nv.id))
      if (res->r > 0 && res->count == 1) {
        set_lazy_current(g_void.memo->made(*res, 0));
        return true;
      }
  GeoPoly* old = current_poly();
  if ((kept ? merge_kept(old, nv, ia, g_void.current) : poly_merge(old, nv.get(), g_void.current)) <= 0)
    return false;
  g_void.memo_poly = nullptr;
  PolyListNode** link = void_list_find(g_void.current, old);
  if (link) {
    PolyListNode* node = *link;
    *link = node->next;
    poly_list_node_free(node);
  }
  return true;
}

bool merge_into_current(GeoPoly* poly) {
  NearVoid nv;
  nv.poly = poly;
  nv.keyed = memo_id(poly, &nv.id);
  return merge_into_current(nv);
}

}  // namespace

// Points of the current void above which newcomers are gathered and united
// with it at once: re-uniting a large outline with every newcomer costs its
// full size each time.
constexpr int32_t JOIN_POINTS = 512;

static bool current_is_large() {
  if (g_void.lazy) return g_void.memo->points(g_void.memo_id).size() >= (size_t)JOIN_POINTS;
  int32_t n = 0;
  for (const PntNode* p = (*g_void.current)->poly->pts; p && n < JOIN_POINTS; p = p->next) ++n;
  return n >= JOIN_POINTS;
}

// A void unites with a large current void when it unites with any of the
// voids that make it up; the outline of the whole is built by void_join.
int void_merge(GeoPoly* poly) {
  NearVoid nv;
  nv.poly = poly;
  nv.keyed = memo_id(poly, &nv.id);
  return merge_near(nv);
}

namespace {

GeoPoly* NearVoid::get() {
  if (!poly) poly = g_void.memo->poly(id);
  return poly;
}

// The current void as the union tests read it, for the open cluster.
void log_current_void() {
  if (!g_void.current || !*g_void.current) return;
  if (!g_void.lazy) return log_void_poly((*g_void.current)->poly);
  const MemoBox& b = g_void.memo->box(g_void.memo_id);
  log_void_box(b.x1, b.y1, b.x2, b.y2);
}

int merge_near(NearVoid& nv) {
  if (!g_void.current || !*g_void.current) return 0;
  if (g_void.joined.empty() && !current_is_large()) {
    if (!merge_into_current(nv)) return 0;
    log_current_void();
    g_void.merged = true;
    void_progress();
    return 1;
  }
  GeoPoly* poly = nv.get();
  if (!poly->box) {
    poly_update_box(poly);
    if (!nv.keyed) nv.keyed = memo_id(poly, &nv.id);
  }
  bool unites = false;
  for (size_t i = g_void.joined.size(); i-- > 0 && !unites;) unites = unites_with(nv, g_void.joined[i]);
  if (!unites) unites = unites_with(nv, current_poly(), true);
  if (!unites) return 0;
  g_void.joined.push_back(poly_copy(poly));
  log_void_poly(poly);
  g_void.merged = true;
  void_progress();
  return 1;
}

}  // namespace

void void_join() {
  if (g_void.lazy) current_poly();
  std::vector<GeoPoly*>& joined = g_void.joined;
  if (joined.empty()) return;
  if (g_void.current && *g_void.current) {
    GeoPoly* old = (*g_void.current)->poly;
    std::vector<const GeoPoly*> all{old};
    all.insert(all.end(), joined.begin(), joined.end());
    PolyListNode* united = nullptr;
    if (poly_unite_all(all.data(), (int32_t)all.size(), &united) > 0) {
      PolyListNode* node = *g_void.current;
      PolyListNode* last = united;
      while (last->next) last = last->next;
      last->next = node->next;
      *g_void.current = united;
      g_void.memo_poly = nullptr;
      poly_list_node_free(node);
    } else {
      for (GeoPoly* poly : joined) merge_into_current(poly);
      if (g_void.lazy) current_poly();
    }
    log_current_void();
  }
  for (GeoPoly* poly : joined) poly_free(poly);
  joined.clear();
}

namespace {

// inner lies inside outer, its first point strictly: poly_list_drop_contained's test.
bool contained(const GeoPoly* inner, const GeoPoly* outer) {
  if (!inner->pts || !outer->pts) return false;
  if (pnt_in_poly_test(inner->pts->x, inner->pts->y, outer, false) != 1) return false;
  static std::vector<OvPoint> a, b;  // kept for the next pair
  a.clear();
  b.clear();
  for (const PntNode* p = inner->pts; p; p = p->next) a.push_back({p->x, p->y});
  for (const PntNode* p = outer->pts; p; p = p->next) b.push_back({p->x, p->y});
  return ov_run(a.data(), (int32_t)a.size(), b.data(), (int32_t)b.size(), OV_DIFF) == 0;
}

}  // namespace

namespace {
void drop_contained(const std::vector<const GeoPoly*>& polys, std::vector<bool>& alive);
}  // namespace

// The point test answers 0 outside the outline's box, so a void can lie
// inside another only when its first point lies in the other's box. The
// pairs left are tried in the same order, so the same voids go.
void void_list_drop_contained(PolyListNode** list) {
  std::vector<PolyListNode*> nodes;
  for (PolyListNode* n = *list; n; n = n->next) nodes.push_back(n);
  // Short lists are tried pair by pair as fast.
  if (!g_sweeps.on || nodes.size() < 16) return poly_list_drop_contained(list);
  std::vector<const GeoPoly*> polys;
  for (const PolyListNode* n : nodes) polys.push_back(n->poly);
  std::vector<bool> alive;
  drop_contained(polys, alive);
  PolyListNode** link = list;
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (alive[i]) {
      *link = nodes[i];
      link = &nodes[i]->next;
    } else {
      poly_list_node_free(nodes[i]);
    }
  }
  *link = nullptr;
}

namespace {

struct DropItem {
  int32_t x1, y1, x2, y2, fx, fy;
};
bool holds(const DropItem& a, int32_t x, int32_t y) { return a.x1 <= x && x <= a.x2 && a.y1 <= y && y <= a.y2; }
// The pair test tries a pair only when one's first point lies in the
// other's box (else the point test answers 0 both ways).
bool may_hold(const DropItem& a, const DropItem& b) { return holds(a, b.fx, b.fy) || holds(b, a.fx, a.fy); }

using DropPair = std::pair<uint32_t, uint32_t>;  // earlier, later in the list

// The box and first point of every void with points, and the region of
// them all; false when no void has points.
bool drop_items(const std::vector<const GeoPoly*>& polys, std::vector<DropItem>* items, DropItem* region) {
  const size_t n = polys.size();
  items->assign(n, DropItem{});
  int32_t rx1 = INT32_MAX, ry1 = INT32_MAX, rx2 = INT32_MIN, ry2 = INT32_MIN;
  for (size_t i = 0; i < n; ++i) {
    const GeoPoly* poly = polys[i];
    if (!poly->pts) continue;
    DropItem& it = (*items)[i];
    if (poly->box)
      it.x1 = poly->box->x1, it.y1 = poly->box->y1, it.x2 = poly->box->x2, it.y2 = poly->box->y2;
    else
      pnt_list_box(poly->pts, &it.x1, &it.y1, &it.x2, &it.y2);
    it.fx = poly->pts->x, it.fy = poly->pts->y;
    rx1 = std::min({rx1, it.x1, it.fx}), ry1 = std::min({ry1, it.y1, it.fy});
    rx2 = std::max({rx2, it.x2, it.fx}), ry2 = std::max({ry2, it.y2, it.fy});
  }
  *region = {rx1, ry1, rx2, ry2, 0, 0};
  return rx1 <= rx2;
}

// Every pair the test may try, in the order it tries them: one's first
// point in the other's box means both boxes meet, so one grid of the boxes
// finds them all.
void grid_pairs(const std::vector<const GeoPoly*>& polys, const std::vector<DropItem>& items, const DropItem& r,
                std::vector<DropPair>* pairs) {
  const uint32_t n = (uint32_t)polys.size();
  static BoxGrid boxes;  // kept for the next list
  boxes.reset(r.x1, r.y1, r.x2, r.y2, n);
  for (uint32_t i = 0; i < n; ++i)
    if (polys[i]->pts) boxes.add(i, items[i].x1, items[i].y1, items[i].x2, items[i].y2);
  std::vector<uint32_t> seen(n, UINT32_MAX), tried;
  for (uint32_t p = 0; p < n; ++p) {
    if (!polys[p]->pts) continue;
    tried.clear();
    const DropItem& it = items[p];
    auto keep = [](uint32_t) { return true; };
    auto take = [&](uint32_t id) {
      if (id <= p || seen[id] == p) return;
      seen[id] = p;
      if (may_hold(items[id], it)) tried.push_back(id);
    };
    boxes.visit(it.x1, it.y1, it.x2, it.y2, keep, take);
    std::sort(tried.begin(), tried.end());
    for (uint32_t q : tried) pairs->push_back({p, q});
  }
}

// The pairs tried in order as the pair-by-pair test tries them (a pair
// whose void went is passed over); open[k] is cleared for a pair tried both
// ways that neither holds.
void run_pairs(const std::vector<const GeoPoly*>& polys, const std::vector<DropPair>& pairs,
               std::vector<bool>& alive, std::vector<char>* open) {
  for (size_t k = 0; k < pairs.size();) {
    const uint32_t p = pairs[k].first;
    size_t end = k;
    while (end < pairs.size() && pairs[end].first == p) ++end;
    for (; k < end && alive[p]; ++k) {
      const uint32_t q = pairs[k].second;
      if (!alive[q]) continue;
      if (contained(polys[p], polys[q])) {
        alive[p] = false;
        break;
      }
      if (contained(polys[q], polys[p])) {
        alive[q] = false;
        continue;
      }
      if (open) (*open)[k] = 0;
    }
    k = end;
  }
}

// The voids (in list order) that no other holds: alive.
void drop_contained(const std::vector<const GeoPoly*>& polys, std::vector<bool>& alive) {
  alive.assign(polys.size(), true);
  std::vector<DropItem> items;
  DropItem region;
  if (!drop_items(polys, &items, &region)) return;
  std::vector<DropPair> pairs;
  grid_pairs(polys, items, region, &pairs);
  run_pairs(polys, pairs, alive, nullptr);
}

// New voids beyond these (or an eighth of the list): every pair is sought.
constexpr size_t DROP_NEW = 256;

}  // namespace

DropTag::DropTag() {
  static uint64_t serials = 0;
  serial = ++serials;
}

// Two voids of the last dropping that are not one of its open pairs were
// tried both ways and found apart, or are a pair the test never tries; their
// points and boxes are the same, so they are that still, and trying them
// changes nothing: only the open pairs and the pairs of a new void are tried.
void void_drop_contained_kept(const std::vector<const GeoPoly*>& polys, const std::vector<DropTag*>& tags,
                              DropMemo* memo, std::vector<bool>* alive) {
  const size_t n = polys.size();
  alive->assign(n, true);
  std::vector<DropItem> items;
  DropItem region{};
  const bool any = drop_items(polys, &items, &region);
  static uint64_t runs = 0;
  const uint64_t run = ++runs;
  bool tagged = tags.size() == n;
  for (size_t i = 0; i < n && tagged; ++i) {
    const DropItem& it = items[i];
    // Each void once, with points in its box.
    tagged = tags[i] && tags[i]->seen != run && polys[i]->pts && polys[i]->box && holds(it, it.fx, it.fy);
    if (tagged) tags[i]->seen = run;
  }
  std::vector<uint32_t> fresh;
  DropItem near{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, 0, 0};
  bool kept = tagged && memo && memo->epoch != 0;
  for (uint32_t i = 0; i < n && kept; ++i) {
    if (tags[i]->epoch == memo->epoch) continue;
    fresh.push_back(i);
    const DropItem& it = items[i];
    near = {std::min(near.x1, it.x1), std::min(near.y1, it.y1), std::max(near.x2, it.x2), std::max(near.y2, it.y2),
            0, 0};
    kept = fresh.size() <= DROP_NEW && fresh.size() * 8 <= n;
  }
  std::vector<DropPair> pairs;
  if (kept) {
    std::vector<char> is_fresh(n, 0);
    for (uint32_t m : fresh) is_fresh[m] = 1;
    for (uint32_t i = 0; i < n; ++i) {
      const DropItem& it = items[i];
      if (it.x1 > near.x2 || near.x1 > it.x2 || it.y1 > near.y2 || near.y1 > it.y2) continue;
      for (uint32_t m : fresh)
        if (m != i && !(is_fresh[i] && m < i) && may_hold(it, items[m])) pairs.push_back({std::min(i, m), std::max(i, m)});
    }
    std::unordered_map<uint64_t, uint32_t> at;
    for (uint32_t i = 0; i < n; ++i)
      if (!is_fresh[i] && tags[i]->open) at.emplace(tags[i]->serial, i);
    for (const auto& [a, b] : memo->open) {
      auto ia = at.find(a), ib = at.find(b);
      if (ia != at.end() && ib != at.end())
        pairs.push_back({std::min(ia->second, ib->second), std::max(ia->second, ib->second)});
    }
    std::sort(pairs.begin(), pairs.end());
  } else if (any) {
    grid_pairs(polys, items, region, &pairs);
  }
  std::vector<char> open(pairs.size(), 1);
  run_pairs(polys, pairs, *alive, tagged ? &open : nullptr);
  if (!memo) return;
  memo->open.clear();
  memo->epoch = 0;
  if (!tagged) return;
  static uint64_t epochs = 0;
  memo->epoch = ++epochs;
  for (DropTag* t : tags) t->epoch = memo->epoch, t->open = false;
  for (size_t k = 0; k < pairs.size(); ++k) {
    if (!open[k]) continue;
    DropTag *a = tags[pairs[k].first], *b = tags[pairs[k].second];
    a->open = b->open = true;
    memo->open.push_back({a->serial, b->serial});
  }
}

PolyListNode** void_list_find(PolyListNode** link, const GeoPoly* poly) {
  for (; link && *link; link = &(*link)->next)
    if ((*link)->poly == poly) return link;
  return nullptr;
}

// ---- spokes and helpers ----

void pad_void_add_spokes(GeoPoly* poly, int32_t x, int32_t y, int32_t depth) {
  if (!poly || !poly->pts) return;
  PntNode* first = poly->pts;
  for (PntNode* a = first; a;) {
    PntNode* b = a->next ? a->next : first;
    PntNode* after = a->next;  // the next original point
    if (a->x == b->x && a->y != b->y) {
      const int32_t e = a->x, m = (a->y + b->y + 1) >> 1, s = a->y < b->y ? 1 : -1;
      const int32_t h = x < e ? e - depth : e + depth;
      PntNode* p = pnt_list_insert(&poly->pts, a, e, m - s);
      p = pnt_list_insert(&poly->pts, p, h, m - s);
      p = pnt_list_insert(&poly->pts, p, h, m + s);
      pnt_list_insert(&poly->pts, p, e, m + s);
    } else if (a->y == b->y && a->x != b->x) {
      const int32_t e = a->y, m = (a->x + b->x + 1) >> 1, s = a->x < b->x ? 1 : -1;
      const int32_t h = y < e ? e - depth : e + depth;
      PntNode* p = pnt_list_insert(&poly->pts, a, m - s, e);
      p = pnt_list_insert(&poly->pts, p, m - s, h);
      p = pnt_list_insert(&poly->pts, p, m + s, h);
      pnt_list_insert(&poly->pts, p, m + s, e);
    }
    a = after;
  }
  poly_update_box(poly);
}

int32_t txt_layer_rotation(int32_t layer, int32_t rotation) {
  if (layer == 0 || (layer > 0 && (layer & 1))) return rotation;
  return rotation == 0 ? -23040 : -rotation;
}

void void_progress() {
  ++g_void.progress;
  const int64_t now = svc_clock_ms();
  if (now - g_void.last_tick >= PROGRESS_TICKS) {
    g_void.last_tick = now;
    stat_printf_at(0, g_void.col, "%d", g_void.progress);
  }
}

void void_log_fail_after(int32_t kept) { g_log.fail_after = kept; }
void void_idle_changes(int32_t on) { g_log.idle = on != 0; }

void void_cluster_counts(int32_t* kept, int32_t* made) {
  *kept = (int32_t)g_log.replays;
  *made = (int32_t)g_log.made;
}

void void_debug_set(int32_t on) { g_void.debug = on ? 1 : 0; }
void void_kept_sweeps(int32_t on) { g_sweeps.on = on != 0; }
void void_derived_sweeps(int32_t on) {
  g_sweeps.derived = on != 0;
  g_sweeps.checked = on == 2;
}
int64_t void_derived_sweeps_differed() { return g_sweeps.differed; }
int32_t void_debug_on() { return g_void.debug; }

void void_debug_show(const PolyListNode* list) {
  if (!g_void.debug) return;
  void_join();
  view_redraw();
  poly_list_draw_outline(list, 1, 15, 0, 0, 0);
  input_get_key();
}

// ---- the computation ----

// Areas over fewer objects refill fast enough without keeping results for
// the next refill (keeping costs about as much as it saves there).
constexpr size_t MEMO_OBJECTS = 64;

namespace {

// The stand-ins of kept clusters in the list become their outlines: in *all
// as they are kept (the log stays), or made as polygons in the list (it
// goes). Every void is in *all then, in list order, and the list holds the
// made ones only.
void resolve_views(std::vector<const GeoPoly*>* all, std::vector<PolyListNode*>* nodes,
                   std::vector<MemoName*>* names, std::vector<KeptOutline*>* outs) {
  log_close();
  const bool keep = log_on();
  for (PolyListNode** link = &g_void.voids; *link;) {
    PolyListNode* n = *link;
    if (n->poly) {
      all->push_back(n->poly);
      nodes->push_back(n);
      auto at = keep ? g_void.kept_as.find(n->poly) : g_void.kept_as.end();
      names->push_back(at == g_void.kept_as.end() ? nullptr : &at->second->cut);
      outs->push_back(at == g_void.kept_as.end() ? nullptr : at->second);
      link = &n->next;
      continue;
    }
    static_assert(std::is_standard_layout_v<VoidState::StandIn> && offsetof(VoidState::StandIn, node) == 0,
                  "a stand-in's node is the stand-in");
    const Cluster& c = g_log.log->clusters[(size_t)reinterpret_cast<const VoidState::StandIn*>(n)->cluster];
    *link = n->next;
    for (const auto& o : c.outlines) {
      if (keep) {
        all->push_back(&o->poly);
        nodes->push_back(nullptr);
        names->push_back(&o->cut);
        outs->push_back(o.get());
        continue;
      }
      PolyListNode* made = nullptr;
      poly_list_push(&made, o->make());
      made->next = *link;
      *link = made;
      all->push_back(made->poly);
      nodes->push_back(made);
      names->push_back(nullptr);
      outs->push_back(nullptr);
      link = &made->next;
    }
  }
  g_void.standins.clear();
  g_void.kept_as.clear();
}

PolyListNode* void_calc(GeoPoly* outline, uint32_t net, int32_t code, int32_t clearance, int32_t layer,
                        uint8_t thermal, std::vector<const GeoPoly*>* all, std::vector<MemoName*>* names) {
  VoidState& v = g_void;
  v.views = all != nullptr;
  v.standins.clear();
  v.kept_as.clear();
  v.voids = nullptr;
  v.current = nullptr;
  for (GeoPoly* poly : v.joined) poly_free(poly);
  v.joined.clear();
  v.new_void = v.merged = false;
  v.cur = VoidObj{};
  v.memo = nullptr;
  v.memo_poly = nullptr;
  v.lazy = false;
  v.progress = 1;
  v.last_tick = svc_clock_ms();
  char* text = nullptr;
  stat_end_col(&text, &v.col);
  v.outline = outline;
  v.net = net;
  v.pen = (trace_width(code) + 1) >> 1;
  v.ca = clearance;
  v.layer = layer;
  v.thermal = thermal;
  if (!outline || !outline->pts) return nullptr;
  if (!outline->box) poly_update_box(outline);
  v.wx1 = outline->box->x1, v.wy1 = outline->box->y1, v.wx2 = outline->box->x2, v.wy2 = outline->box->y2;
  const TraceSizeTable* t = tec_trace_table();
  const int32_t maxw = t ? t->max_width : 0, maxc = t ? t->max_clearance : 0;
  // The reach of the searches covers the largest needed distance (+5) of
  // any object, the area's own clearance and pen included.
  v.dt = maxw + imax(maxc, v.ca) + v.pen + 5;
  v.dp = imax(imax(maxc, pad_max_clearance()), v.ca) + (maxw + 1) / 2 + pad_search_margin() + v.pen + 5;
  v.pad_reach = v.dp;

  // The board outline's voids come first: cutting the area's border before
  // anything else, they leave every later void that reaches the border a
  // notch of it rather than a hole that overlaps them.
  const bool board_outline = t && t->outline_clearance != 0;
  if (g_sweeps.on) take_sweeps(board_outline);
  log_begin(outline, net, code, clearance, thermal, board_outline);
  if (g_sweeps.on) take_pads();
  if (g_sweeps.on && poly_memo_kept() && g_sweeps.all.items.size() + g_sweeps.pads.items.size() >= MEMO_OBJECTS) {
    v.memo = &poly_memo_for(outline);
    v.memo->begin();
  }
  g_log.pass = 0;
  if (board_outline) void_pass(sweep_board_outline, 0, 0);
  g_log.pass = 1;
  void_pass(sweep_traces, 1, 1);
  void_debug_show(v.voids);
  g_log.pass = 2;
  void_pass(sweep_areas, 1, 1);
  g_log.pass = 3;
  void_pass(sweep_pads, 0, 1);
  g_log.pass = 4;
  void_pass(void_text_pass, 0, 0);

  // Marks were set only on what the searches reached: clear them there.
  // The kept sweeps and the pins and vias gathered are those searches'
  // visits when they were made with the same window and reach.
  if (g_sweeps.on) {
    for (TrcHandle& h : g_sweeps.all.items) clear_trc_marks(&h);
    for (TrcHandle& h : g_sweeps.outline.items) clear_trc_marks(&h);  // taken with the board outline only
  } else {
    trc_sweep(v.wx1, v.wy1, v.wx2, v.wy2, SWEEP_WINDOW, v.dt, layer, TRC_ALL, clear_trc_marks);
    if (board_outline)
      trc_sweep(v.wx1, v.wy1, v.wx2, v.wy2, SWEEP_WINDOW, imax(v.dt, outline_len() + 5), TRC_LAYER_OUTLINE,
                TRC_TRACES, clear_trc_marks);
  }
  if (g_gather_reach == v.pad_reach)
    for (PadHandle& h : g_gathered) clear_pad_marks(&h);
  else
    pad_search_window(v.wx1, v.wy1, v.wx2, v.wy2, 1, v.pad_reach, layer, clear_pad_marks);
  g_gathered.clear();
  g_gather_reach = -1;
  void_clear_text_marks();
  drop_sweeps();
  drop_kept_voids();
  geom_release(v.cur.g);
  v.cur = VoidObj{};
  void_join();
  std::vector<PolyListNode*> nodes;
  std::vector<KeptOutline*> outs;
  if (all) resolve_views(all, &nodes, names, &outs);
  // Every void kept by the log (it stays): the dropping of voids inside
  // voids takes what the last one found of the kept ones.
  VoidLog* kept_log = all && log_on() ? g_log.log : nullptr;
  const bool tagged = kept_log && std::find(outs.begin(), outs.end(), nullptr) == outs.end();
  log_end(outline);
  if (v.memo && g_log.sweep_memo) v.memo->end();
  v.memo = nullptr;
  v.views = false;
  const bool viewed = std::find(nodes.begin(), nodes.end(), nullptr) != nodes.end();
  if (!viewed && !tagged) {
    void_list_drop_contained(&v.voids);
    if (all) {
      std::unordered_map<const GeoPoly*, MemoName*> name_of;
      for (size_t i = 0; i < all->size(); ++i)
        if ((*names)[i]) name_of[(*all)[i]] = (*names)[i];
      all->clear();
      names->clear();
      for (const PolyListNode* n = v.voids; n; n = n->next) {
        all->push_back(n->poly);
        auto at = name_of.find(n->poly);
        names->push_back(at == name_of.end() ? nullptr : at->second);
      }
    }
  } else {
    std::vector<bool> alive;
    if (tagged) {
      std::vector<DropTag*> tags;
      for (KeptOutline* o : outs) tags.push_back(&o->drop);
      void_drop_contained_kept(*all, tags, &kept_log->drop, &alive);
    } else {
      drop_contained(*all, alive);
    }
    // The made ones are in the list in this order: it is linked again.
    size_t k = 0;
    PolyListNode** link = &v.voids;
    for (size_t i = 0; i < all->size(); ++i) {
      PolyListNode* n = nodes[i];
      if (!alive[i]) {
        if (n) poly_list_node_free(n);
        continue;
      }
      (*names)[k] = (*names)[i];
      (*all)[k++] = (*all)[i];
      if (n) {
        *link = n;
        link = &n->next;
      }
    }
    *link = nullptr;
    all->resize(k);
    names->resize(k);
  }
  PolyListNode* result = v.voids;
  v.voids = nullptr;
  v.current = nullptr;
  return result;
}

}  // namespace

PolyListNode* area_void_calc(GeoPoly* outline, uint32_t net, int32_t code, int32_t clearance, int32_t layer,
                             uint8_t thermal) {
  return void_calc(outline, net, code, clearance, layer, thermal, nullptr, nullptr);
}

PolyListNode* area_void_calc_kept(GeoPoly* outline, uint32_t net, int32_t code, int32_t clearance, int32_t layer,
                                  uint8_t thermal, std::vector<const GeoPoly*>* all,
                                  std::vector<MemoName*>* names) {
  all->clear();
  names->clear();
  return void_calc(outline, net, code, clearance, layer, thermal, all, names);
}
