// Spatial search over the trace store and the pin/via store: the sweep of
// the elements near a window or segment, the plain walks, the finders of the
// element under a point, the window search over pins and vias, and the
// point set of the net highlight.
//
// Work area: windows are clamped to -1e9 .. 1e9 in board coordinates and to
// -2e9 .. 2e9 in the rotated coordinates u = x - y, v = x + y.
//
// Invariants:
//  (1) every visitor gets a handle living on the search's stack for one call
//      (copy it with trc_handle_alloc/trc_handle_copy to keep the element);
//  (2) after each visitor call, an element the visitor unlinked (handle bit
//      7) is freed by the search (for list kinds at the end of the walk);
//  (3) every list walk, in sweeps and plain walks alike, runs inside the
//      list's walk counters: a visitor may remove any element of the list,
//      not only its own, and the walk never follows a dangling link; it
//      visits only the records that were in the list when it began;
//  (4) tree walks defer the freeing of tree nodes, so a visitor may remove
//      tree elements (it answers -1 for its own);
//  (5) the search state is saved on entry and restored on return, so
//      visitors may start nested searches.
// Visitor results: 1 stops the current layer, 2 leaves the current tree row,
// -1 after removing the element given, anything else goes on.
#pragma once
#include <cstdint>

#include "core/copper/pad_store.h"
#include "core/copper/trace_store.h"

// Query modes of trc_sweep.
inline constexpr int32_t SWEEP_SEGMENT = 0;  // a segment (or a point)
inline constexpr int32_t SWEEP_WINDOW = 1;   // a window given by two corners

// Visits the elements of the kinds on the layer (0: every copper layer, in
// increasing order) that lie within distance of the query.
void trc_sweep(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t mode, int32_t distance, int32_t layer,
               uint8_t kinds, TrcVisitor visitor);
// trc_sweep for a visitor that does nothing with (and answers 0 for) every
// vector farther than reach from the query segment: in the general form (a
// segment neither axis-parallel nor at 45 degrees), which offers every
// vector of the layer, only the vectors whose box comes within reach of the
// segment's box are offered, from the layer's index, in list order. The
// other forms, and reach < 0, are trc_sweep's.
void trc_sweep_reach(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t mode, int32_t distance, int32_t layer,
                     uint8_t kinds, int64_t reach, TrcVisitor visitor);
// Off: pad_search_window over long rows always walks them, also where the
// table of rows holds none within the window (the tests compare both
// ways). Returns the old setting.
bool pad_search_rows_first_enable(bool on);
// True when a trc_sweep over the one layer (1..TRC_LAYERS) could visit
// nothing, whatever its window: the layer holds no element of the kinds.
bool trc_sweep_finds_nothing(int32_t layer, uint8_t kinds);
// Off: trc_sweep_reach offers every vector as trc_sweep does (the tests
// compare both ways). Returns the old setting.
bool trc_sweep_reach_enable(bool on);
// Off: each tree's grid points are gathered when its walk begins, not all
// the layer's before the first walk (the tests compare both ways). Returns
// the old setting.
bool trc_sweep_gather_enable(bool on);
// Off: the diagonal form's walks of the horizontal and vertical trees, and
// pad_search_window along a diagonal, take every grid point of the box
// around the query, not only those of the band along it that the walk can
// visit (the tests compare both ways). Returns the old setting.
bool trc_sweep_band_enable(bool on);
// Off: a sweep of one layer in the window form (a window, or a segment
// along an axis) goes the way of every other sweep, not its own shorter
// set-up (the tests compare both ways). Returns the old setting.
bool trc_sweep_one_window_enable(bool on);
// trc_sweep of a window on every layer over the straight elements of the
// kinds that carry TRC_FLAG_ROUTED only, from the store's index of them:
// the visits, their order and the visitor results' effects are those of
// trc_sweep for a visitor that does nothing with the other elements.
void trc_sweep_routed(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t kinds, TrcVisitor visitor);
// Clears TRC_FLAG_ROUTED on every straight element of the layer (0: every
// layer).
void trc_unflag_routed(int32_t layer);
// Off: both go over the whole store (the tests compare both ways). Returns
// the old setting.
bool trc_routed_index_enable(bool on);
// Every element of the kinds on the layer (0: every copper layer); results
// of the visitor are ignored. The three forms: zigzag tree order without
// break checks; ascending order; break checks with zigzag.
void trc_walk(int32_t layer, uint8_t kinds, TrcVisitor visitor);
void trc_walk_layer(int32_t layer, uint8_t kinds, TrcVisitor visitor, int break_check, int zigzag);
void trc_walk_layer_plain(int32_t layer, uint8_t kinds, TrcVisitor visitor);
void trc_walk_checked(int32_t layer, uint8_t kinds, TrcVisitor visitor);

// Finders: a new handle the caller frees with trc_handle_free, or null.
TrcHandle* trc_find_at(int32_t x, int32_t y, int32_t distance, int32_t layer, uint8_t kinds);
// net 0xFFFF any; code -1 any (low 6 bits compared).
TrcHandle* trc_find_at_net(int32_t x, int32_t y, int32_t distance, int32_t layer, uint32_t net, int32_t code,
                           uint8_t kinds);
// A trace within its own half width (or distance, when larger), else a
// copper area under the point.
TrcHandle* trc_pick_at(int32_t x, int32_t y, int32_t distance, int32_t layer, uint8_t kinds);
// The element on which both points lie, each within distance.
TrcHandle* trc_find_on_segment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t distance, int32_t layer,
                               uint8_t kinds);
TrcHandle* trc_find_vector_on_segment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t distance,
                                      int32_t layer);
// Squared distance from (x, y) to the element: straight and vector elements
// as the segment between their ends, arcs as the arc, areas to the outline
// (0 inside).
int64_t trc_pnt_dist2(const TrcHandle* h, int32_t x, int32_t y);

// A trace element of the pad's net on the layer that the clearance test
// counts as connected to the pad (with measure: the one nearest to the pad's
// centre); a new handle, or null.
TrcHandle* pad_trace_contact(const PadHandle* pad, int32_t layer, uint8_t kinds, int measure);

// Calls fn for every pin and via in the box of the two points grown by
// distance (box_flag 0 and an exact 45-degree segment: only the rotated
// strip around it); layer 0 = no layer filter. fn: 1 stops; a point fn
// detached (handle flag) is freed after fn returns.
void pad_search_window(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t box_flag, int32_t distance,
                       int32_t layer, PadVisitor fn);
// 1 when the pin or via has copper on layer n (drilled_counts: a drilled pin
// or a via's span counts).
int pad_on_layer(const PadHandle* pad, int32_t n, int drilled_counts);

// ---- board texts ----
struct TextRec;
struct GeoBox;
// Draws a text in the colour of its layer (layer 0: a component text on the
// top or, with a negative rotation, the bottom silk); nothing when the layer
// or silk side is hidden. Texts on even layer indexes are mirrored.
void txt_draw_general(const char* text, int32_t x, int32_t y, int32_t pen, int32_t height, int32_t width,
                      int32_t layer, int32_t rotation, int32_t mode);
void txt_draw(const TextRec* t);
void txt_erase(const TextRec* t);
// Draws every text that meets the window (its layer 0 or coloured).
void txt_draw_window(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// 1 when the box of the text as drawn overlaps the box, borders included.
int txt_in_window(const TextRec* t, const GeoBox* box);

// ---- net-highlight point set ----
inline constexpr uint16_t RATPT_MARK = 32508;
struct RatPoint {
  uint16_t mark;  // RATPT_MARK
  int32_t x, y;   // the position
};
using RatPointVisitor = int (*)(RatPoint* p);
void ratpt_add(int32_t x, int32_t y);
void ratpt_clear();
RatPoint* ratpt_new();  // free with ratpt_free
void ratpt_free(RatPoint* p);
void ratpt_walk(RatPointVisitor visitor);
RatPoint* ratpt_copy(RatPoint* dst, const RatPoint* src);
