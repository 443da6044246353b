// Force vectors and the connection lines of a moved component.
//
// A force vector runs from a component's centre (the mean of its rotated
// pads plus its position) towards the mean of its own centre and of the
// mean pin positions of the nets that pull it: a net pulls through every
// pin of the component that does not lie strictly inside the net's pin box.
//
// Connection lines: while a component moves, each of its pins is joined to
// the nearest pin of its net on another component (the first pin of each
// net) or to the previous pin of its net on the moving component. The
// records live between the two calls of cmp_rats_show around a move.
#pragma once
#include <cstdint>

struct CompRec;

// While force vectors are shown: recomputes every target and redraws the
// vectors that changed (a user break stops the redraw); 1. 0 when they are
// not shown.
int32_t cmp_force_vectors_update();
// Recomputes the force sums and counts of every component; the targets are
// set by cmp_force_vectors_update.
void cmp_force_sums_compute();

// First call: draws the connection lines of the component's pins; the next
// call erases them and frees the records.
void cmp_rats_show(CompRec* comp);
// 1 between the two calls.
int32_t cmp_rats_shown();

// The pool of the connection-line records (core start and shut-down).
void fv_pool_create();
void fv_pool_free();
