// Copper-area boards built through the stores: a small technology (trace
// codes, a round drilled via, a drilled pin and a surface pad), square
// areas, and the check that no voiding mark is left on any record.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "core/board/layers.h"
#include "core/board/technology.h"
#include "core/copper/pad_store.h"
#include "core/copper/spatial_search.h"
#include "core/copper/trace_store.h"
#include "libs/graph/geo_objects.h"
#include "libs/graph/point_queries.h"
#include "tests/core/copper/store_fixture.h"

namespace area_fx {

inline constexpr int32_t MM = 1000000;
inline constexpr uint8_t TRACE = 1;      // width 0.2 mm, clearance 0.2 mm
inline constexpr uint8_t PEN = 2;        // width 0.1 mm, clearance 0.1 mm
inline constexpr uint8_t VIA = 240;      // round 0.6 mm, drill 0.3 mm, clearance 0.2 mm
inline constexpr uint8_t PIN = 1;        // round 0.8 mm, drill 0.4 mm
inline constexpr uint8_t SMD = 2;        // 1.0 x 0.4 mm rectangle, no drill

inline void set_technology() {
  tec_set_trace_width(TRACE, 200000);
  tec_set_trace_clearance(TRACE, 200000);
  tec_set_trace_width(PEN, 100000);
  tec_set_trace_clearance(PEN, 100000);
  for (int row = 0; row < 3; ++row) {
    PadStackEntry* r = tec_pad_row(row);
    r[VIA] = PadStackEntry{300000, 300000, 600000, 300000, 200000, {0, 0, 0, 0}};
    r[PIN] = PadStackEntry{400000, 400000, 800000, 400000, 200000, {0, 0, 0, 0}};
    r[SMD] = PadStackEntry{500000, 500000, 400000, 0, 200000, {0, 0, 0, 0}};
  }
  tec_set_drill(VIA, 300000);
  tec_set_drill(PIN, 400000);
  tec_drill_radius_recalc();
}

// A kept handle of a new copper area (no fill yet).
inline TrcHandle* add_area(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t layer, uint32_t net,
                           int32_t clearance = 250000, uint8_t thermal = 1) {
  TrcHandle* h = trc_area_add(square(x1, y1, x2, y2), nullptr, layer, net, PEN, 0, 0, 0, clearance, thermal);
  return h ? trc_handle_copy(trc_handle_alloc(), h) : nullptr;
}

inline TrcPolyRec* area_rec(TrcHandle* h) { return static_cast<TrcPolyRec*>(h->rec); }

// A stand-in component for pins: the stores only test it for null.
inline CompRec* some_comp() {
  static int dummy;
  return reinterpret_cast<CompRec*>(&dummy);
}

inline std::vector<uint8_t>& seen_marks() {
  static std::vector<uint8_t> v;
  return v;
}
inline int collect_trc(TrcHandle* h) {
  seen_marks().push_back(h->rec->flags & 0x3C);
  return 0;
}
inline int collect_pad(PadHandle* h) {
  seen_marks().push_back(h->rec->shift & 0xF0);
  return 0;
}
// Every voiding mark on any trace, area, pin or via, or-ed together.
inline uint8_t marks_left() {
  seen_marks().clear();
  trc_walk(0, TRC_ALL, collect_trc);
  pad_search_window(-GEO_EXTENT, -GEO_EXTENT, GEO_EXTENT, GEO_EXTENT, 1, 0, 0, collect_pad);
  uint8_t all = 0;
  for (uint8_t m : seen_marks()) all |= m;
  return all;
}

inline int32_t list_count(const PolyListNode* l) {
  int32_t n = 0;
  for (; l; l = l->next) ++n;
  return n;
}
inline int32_t point_count(const GeoPoly* p) {
  int32_t n = 0;
  for (const PntNode* q = p->pts; q; q = q->next) ++n;
  return n;
}

}  // namespace area_fx

class AreaTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    area_fx::set_technology();
  }
};

// The same on a four-layer board with its via spans.
class AreaLayersTest : public AreaTest {
 protected:
  void SetUp() override {
    AreaTest::SetUp();
    lay_count_assign(4);
    via_span_parse(nullptr, &err_, &col_);
    via_span_commit();
  }
  int err_ = 0, col_ = 0;
};
