// Copper-area voiding: the list of voids one copper area's fill must leave
// out. Every object on the area's layer that the copper must keep away from
// (traces, pins, vias and earlier copper areas of other nets, board texts of
// any net) becomes a polygon around it, grown by the distance the two need;
// pins and vias of the area's own net get thermal spokes or a small token
// void. Voids of objects lying close together are united as they are found.
//
// Working marks live on the records only during one area_void_calc:
//   trace and area flag byte: 0x04 clear, 0x20 near, 0x10 voided, 0x08 re-checked;
//   pin/via shift byte and text flag byte: 0x10 clear, 0x20 near, 0x40 voided,
//   0x80 re-checked.
// They are all cleared again before area_void_calc returns.
#pragma once
#include <cstdint>
#include <vector>

#include "core/copper/pad_store.h"
#include "core/copper/trace_store.h"

struct GeoPoly;
struct MemoName;
struct PolyListNode;
struct TextRec;

// The voids of the area with this outline (its box is the search window),
// net, outline pen code, clearance, layer and thermal options. A new list
// the caller owns (null when nothing is near).
PolyListNode* area_void_calc(GeoPoly* outline, uint32_t net, int32_t code, int32_t clearance, int32_t layer,
                             uint8_t thermal);
// The same voids in *all, in list order, without making polygons of the
// voids of clusters kept from the area's last voiding: those are lent, read
// only, until the next voiding of any area, each with a place (*names, at
// the same index; null for the others) where the cut keeps its shape. The
// list returned holds the voids made (the caller's, in the same order).
PolyListNode* area_void_calc_kept(GeoPoly* outline, uint32_t net, int32_t code, int32_t clearance, int32_t layer,
                                  uint8_t thermal, std::vector<const GeoPoly*>* all, std::vector<MemoName*>* names);

// First-pass visitors: each makes at most one new void and then stops.
int trc_find_free(TrcHandle* h);
int poly_find_free(TrcHandle* h);
int pad_find_free(PadHandle* h);
void txt_find_free(TextRec* t);

// Re-check of the voided objects' neighbourhoods; 1 when a neighbour's void
// was united with the current void.
int void_recheck(int traces_too, int pads_too);
int trc_check_conn_void(TrcHandle* h);
int pad_check_conn_void(PadHandle* h);
void txt_check_conn_void(TextRec* t);
int trc_void_conn(TrcHandle* h);
int poly_void_conn(TrcHandle* h);
int pad_void_conn(PadHandle* h);
void txt_void_conn(TextRec* t);
// Unites poly with the current void (poly stays the caller's); 1 when united.
// The current void's outline is brought up to date by void_join.
int void_merge(GeoPoly* poly);
// Builds the outline of the current void from every void united with it.
void void_join();
// Drops every void lying inside another, as poly_list_drop_contained does
// (the same voids go), trying only pairs where one's first point lies in
// the other's box; pair by pair without the kept sweeps.
void void_list_drop_contained(PolyListNode** list);

// A void kept from list to list whose points and box never change: whether
// two such voids hold one another never changes either.
struct DropTag {
  DropTag();
  uint64_t serial;     // never given again
  uint64_t epoch = 0;  // the last dropping (DropMemo::epoch) it was in
  bool open = false;   // ... in one of its pairs
  uint64_t seen = 0;   // the run that met it last (a void twice)
};
// What a dropping over tagged voids found: the pairs, by serials, that were
// not tried both ways and found apart (every other pair of those voids is
// one that neither holds, or one the test never tries).
struct DropMemo {
  uint64_t epoch = 0;
  std::vector<std::pair<uint64_t, uint64_t>> open;
};
// The voids (in list order) that no other holds, as void_list_drop_contained
// keeps them. With every void tagged (tags[i] its tag, the void's box that
// of its points) and memo the one of the last dropping, the pairs of two
// voids of that dropping are taken from it (only its open pairs are tried)
// and the others sought around the voids new since then; else every pair
// is sought. memo (may be null) is then that of this dropping (cleared when
// a void has no tag).
void void_drop_contained_kept(const std::vector<const GeoPoly*>& polys, const std::vector<DropTag*>& tags,
                              DropMemo* memo, std::vector<bool>* alive);

// Cuts a 2-unit notch depth units deep towards (x, y) into the middle of
// every horizontal and vertical edge of the void (closing edge included).
void pad_void_add_spokes(GeoPoly* poly, int32_t x, int32_t y, int32_t depth);
// Drawing rotation of a text on a layer (internal index, 0 or -3): mirrored
// on -3 and on even layers.
int32_t txt_layer_rotation(int32_t layer, int32_t rotation);
void void_progress();
// The link (starting at link) of the list node that holds poly; null when
// none does.
PolyListNode** void_list_find(PolyListNode** link, const GeoPoly* poly);
// With the visual debug switch: redraws the board, outlines the voids and
// waits for a key.
void void_debug_show(const PolyListNode* list);
// How the computation sweeps its window: on (at start), each sweep is taken
// once and the re-checks visit only the voided objects due; off, every
// sweep is run again (the slow reference). The voids are the same.
void void_kept_sweeps(int32_t on);
// With the kept sweeps: 1 (at start), the sweep of the traces and that of
// the areas are taken from the sweep of every kind, and the pins' and vias'
// from those gathered for the log; 0, each is searched for; 2, both, the
// taken ones kept, and every one that differs from its search counted
// (void_derived_sweeps_differed, tests).
void void_derived_sweeps(int32_t on);
int64_t void_derived_sweeps_differed();
// Between voidings of one area the clusters of the last one (each void
// with what was united with it) are kept with what their searches covered;
// the next voiding takes every cluster no change reaches as it was (not
// with the references: void_kept_sweeps(0) or poly_memo_keep(0)). Of the
// last voiding that kept them: the clusters taken as they were and those
// made anew.
void void_cluster_counts(int32_t* kept, int32_t* made);
// On (at start): a change that a kept cluster's searches reach but that had
// no part in it then and has none now (gone, passed over by every visit, or
// its void apart from every void the cluster's newcomers were tried
// against) leaves the cluster kept; off, every change reached makes it
// again (the reference). The voids are the same.
void void_idle_changes(int32_t on);
// Tests: the voidings' logs are found unusable once this many clusters were
// kept in one (0: never; once only), as a failed check of what the log
// relies on makes them; the voids stay the same.
void void_log_fail_after(int32_t kept);
// The visual debug switch of the core (/XV); 0 at start.
void void_debug_set(int32_t on);
int32_t void_debug_on();
