// Pair tests of copper objects: two trace elements, or a trace element and a
// pin or via. Results of the clearance tests:
//   CLR_APART (0)      nothing to report,
//   CLR_TOO_CLOSE (1)  different nets (or a pad without net) too close,
//   CLR_CONNECTED (2)  same net and overlapping enough to conduct.
// Straight elements are measured as the segment between their ends, arcs as
// their arc, copper areas by the edges of their fill (clearance tests) or by
// their outline (obj_touch_test); widths and clearances only enter the
// thresholds. Distances are signed 64-bit squares.
#pragma once
#include <cstdint>

struct TrcHandle;
struct PadHandle;
struct PadRec;

inline constexpr int CLR_APART = 0;
inline constexpr int CLR_TOO_CLOSE = 1;
inline constexpr int CLR_CONNECTED = 2;

// Two trace elements; 0 when both name the same record.
int obj_clearance_test(const TrcHandle* a, const TrcHandle* b);
// Number of meeting points of the centre geometries (0 when apart).
int obj_touch_test(const TrcHandle* a, const TrcHandle* b);
// A trace element (any kind, layer 33 included) and a pin or via.
int obj_pad_clearance_test(const TrcHandle* trace, const PadHandle* pad);
// The box of a pin or via on one layer as pad_box gives it, kept by a caller
// that tests the pad against many elements; good for the record at the
// position on the layer (rec null: nothing kept). The pad must not change
// while it is kept.
struct PadLayerBox {
  const PadRec* rec;
  int32_t x, y, layer;
  int32_t x1, y1, x2, y2, radius, clearance;
};
// obj_pad_clearance_test taking the pad's box from *kept when it is the
// pad's on the trace's layer, else making it there first.
int obj_pad_clearance_test_kept(const TrcHandle* trace, const PadHandle* pad, PadLayerBox* kept);
// Off: a horizontal or vertical element is measured against a pad's box
// through the segment engine, as any other element, and a kept box is set
// through box_set (the tests compare both ways). Returns the old setting.
bool obj_pad_axis_enable(bool on);
// Default via pad code of active span number span (240 for all layers).
int via_code_of_span(int span);

// Width and clearance of a trace code byte: the low 6 bits index the trace
// table, code 33 (the board outline) reading the outline words.
int32_t trc_code_width(uint8_t code);
int32_t trc_code_clearance(uint8_t code);
// Width and clearance of an element (a copper area: its own clearance).
int32_t trc_elem_width(const TrcHandle* h);
int32_t trc_elem_clearance(const TrcHandle* h);
