// Net extents: the box, coordinate sums and pin count of every net's pins
// (fields of NetRec), kept as pins come and go. Removing a point from a box
// edge may shrink the box, which is then marked stale and recomputed by the
// next net_extent_update.
#pragma once
#include <cstdint>

struct CompRec;
struct PadRec;

inline constexpr int32_t NET_EXTENT_EMPTY_MIN = 1000000000;   // min of an empty box
inline constexpr int32_t NET_EXTENT_EMPTY_MAX = -1000000000;  // max of an empty box

// Net 0xFFFF and points outside the board's extents are ignored.
void net_extent_add(uint32_t net, int32_t x, int32_t y);
void net_extent_remove(uint32_t net, int32_t x, int32_t y);
// Every net emptied, then every pin of every component inside the board's
// extents added (vias do not count); the stale mark is cleared. A pin
// counts where the pin tree's point at its place is that component's pin.
void net_extent_recalc();
// The design-file reader's note of a component's pins just put in
// (placed[i]: pin i's record, null where the place was taken). The next
// recalc takes a noted record without a look-up where it can tell the
// record is still the tree's point at the pin's place, and forgets the
// notes.
void net_extent_note_pins(const CompRec* comp, PadRec* const* placed);
// The same from the records and places cmp_pads_insert_places gave.
void net_extent_note_places(const CompRec* comp, const struct PinPlaced* placed);
// Off: no notes, and the recalc looks every pin up one by one (the tests
// compare both ways). The previous setting.
bool net_extent_shortcuts_enable(bool on);
// Off: the recalc empties the nets through net_walk and reads the noted
// components, their pins and nets without asking for them ahead, as before
// (the tests compare both ways). The previous setting.
bool net_extent_prefetch_enable(bool on);
// Pins the last recalc took from the notes.
int64_t net_extent_noted_pins_used();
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
