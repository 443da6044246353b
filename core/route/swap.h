// Pin and gate swap: shortens the ratsnest by exchanging the nets of
// equivalent pins, whole gates between parts of one kind (or inside one
// part) or pins of one gate with one swap class. Every exchange changes only
// the nets of pins, keeps the net extents, force vectors and histograms up
// to date and writes a back-annotation entry (12 gates, 13 pins).
//
// Swap levels: 0 no swaps, 1 external gates only, 2 external gates and pins,
// 3 all gates and pins, 4 all gates, no pins.
#pragma once
#include <cstdint>

struct CompRec;
struct PadHandle;
struct SwapEntry;

int32_t swap_level_get();           // the design's swap level
void swap_level_set(int32_t level);
// Iteration limits of the automatic method: 10 at start, not stored.
int32_t swap_gate_iter_get();
void swap_gate_iter_set(int32_t n);
int32_t swap_pin_iter_get();
void swap_pin_iter_set(int32_t n);

// Starts the swap mode (ending the mode before it): the package list is
// loaded again by the first method run; the mode's end handler frees it. 1.
int32_t swap_mode_begin();

// The three methods: 1, or 0 when the user declined after load problems.
int32_t swap_manual_gate();
int32_t swap_manual_pin();
int32_t swap_auto_run();

// Exchanges the gate of comp_a starting at entry a with the gate of comp_b
// starting at entry b: 1, or 0 when refused (an internal gate across parts,
// a pin that is missing: nothing changes then).
int32_t swap_gates(CompRec* comp_a, const SwapEntry* a, CompRec* comp_b, const SwapEntry* b);
// Exchanges the nets of two pins of one swap class: 1, or 0 (error 40).
int32_t swap_pins(PadHandle* pa, PadHandle* pb, const SwapEntry* a, const SwapEntry* b);

// The gain text of the automatic method: "%5ld.%02ld% " of gain against
// reference in percent; empty for a reference of 0.
void swap_gain_text(int64_t gain, int64_t reference, char* out, int32_t size);

// Back to the start state (tests): counts 10, no list, nothing loaded.
void swap_state_reset();
