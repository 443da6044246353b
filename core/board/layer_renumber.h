// Renumbering of the board's objects when the layer count changes: inner
// layers are inserted into or removed from the stack, traces (and texts) of
// moved inner layers go to their new internal index, those of removed
// layers are deleted, every via takes the new span that fits its old one or
// is removed, and pins keep copper on every layer that still exists.
//
// Counts change by an even number; the outer layers keep internal indexes 1
// and 2, and an inner layer at stack position p has index p+3 (p odd) or
// p+1 (p even), so a move by an even d adds d to the index.
#pragma once
#include <cstdint>

#include "core/board/layers.h"

struct LayerPlan {
  int32_t shift;                   // new count - old count (even, non-zero)
  int32_t insert_pos;              // growing: new inner layers follow this stack position
  int32_t remove_pos;              // shrinking: inner layers after this position go
  int32_t span_count;              // active spans planned for
  int32_t span_map[VIA_SPAN_MAX];  // per active span: the new span of its vias, -1 removed
  uint32_t shifted_mask;           // growing: the inserted layers (new stack); shrinking: the removed ones (old stack)
};

// Plans the change from the active spans and the pending spans of the new
// count; shrinking also resets the two active layers to the outer ones.
void layers_plan(int32_t old_count, int32_t new_count, LayerPlan* plan);
// Inserts or removes inner layers going from old_count to new_count copper
// layers. Expects the pending span table to hold the spans parsed for the new
// count and the layer count already set to new_count; commits the spans.
// Nothing is asked: vias without a fitting span, and the traces and texts of
// removed layers, are deleted.
void layers_renumber(int32_t old_count, int32_t new_count);
