// Net extents: the box, coordinate sums and pin count of every net's pins
// (fields of NetRec), kept as pins come and go. Removing a point from a box
// edge may shrink the box, which is then marked stale and recomputed by the
// next net_extent_update.
#pragma once
#include <cstdint>

inline constexpr int32_t NET_EXTENT_EMPTY_MIN = 1000000000;   // min of an empty box
inline constexpr int32_t NET_EXTENT_EMPTY_MAX = -1000000000;  // max of an empty box

// Net 0xFFFF and points outside the board's extents are ignored.
void net_extent_add(uint32_t net, int32_t x, int32_t y);
void net_extent_remove(uint32_t net, int32_t x, int32_t y);
// Every net emptied, then every pin of every component inside the board's
// extents added (vias do not count); the stale mark is cleared.
void net_extent_recalc();
// 1 when the boxes were stale and have been recomputed, else 0.
int net_extent_update();
int net_extent_stale();
// Sum over the nets with a box of (max x - min x) + (max y - min y).
int64_t net_extent_total();
// Shows the total and its change against the total shown before, in
// hundredths of a percent, at the right of the status line; the total then
// becomes the one compared with next.
void net_extent_show_change();
// Makes the current total the one the next change display compares with.
void net_extent_set_reference();
