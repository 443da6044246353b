// Drag cases run through trc_drag_point on a fresh board each: the trace
// and pin/via stores afterwards as canonical dumps, the store invariants,
// no two nets left too close and no drag left running.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/copper/clearance.h"
#include "core/copper/net_highlight.h"
#include "core/copper/pad_store.h"
#include "core/copper/spatial_search.h"
#include "core/copper/trace_drag.h"
#include "core/copper/trace_store.h"
#include "tests/core/copper/store_check.h"

namespace drag_cases {

struct DragCase {
  const char* name;
  std::function<void()> board;
  int32_t x1, y1, x2, y2;  // grab and target
  int32_t result;
  const char* traces;      // the trace store afterwards
  const char* pads;        // the pin/via store afterwards (null: unchanged)
};

inline std::vector<TrcHandle*>& walked() {
  static std::vector<TrcHandle*> v;
  return v;
}

// Pairs of trace elements of different nets that come too close.
inline std::string shorts() {
  walked().clear();
  trc_walk(0, TRC_TRACES, [](TrcHandle* h) {
    walked().push_back(trc_handle_copy(trc_handle_alloc(), h));
    return 0;
  });
  std::string out;
  for (size_t i = 0; i < walked().size(); ++i)
    for (size_t k = i + 1; k < walked().size(); ++k)
      if (obj_clearance_test(walked()[i], walked()[k]) == CLR_TOO_CLOSE) out += "too close\n";
  for (TrcHandle* h : walked()) trc_handle_free(h);
  walked().clear();
  return out;
}

inline void run(const DragCase* cases, size_t n, int32_t layer = 1) {
  for (size_t i = 0; i < n; ++i) {
    const DragCase& c = cases[i];
    SCOPED_TRACE(c.name);
    trc_clear_all();
    pad_tree_clear();
    c.board();
    const std::string pads_before = store_check::pads();
    EXPECT_EQ(trc_drag_point(c.x1, c.y1, c.x2, c.y2, layer), c.result);
    EXPECT_EQ(store_check::traces(), c.traces);
    EXPECT_EQ(store_check::pads(), c.pads ? std::string(c.pads) : pads_before);
    EXPECT_EQ(store_check::faults(), "");
    EXPECT_EQ(shorts(), "");
    EXPECT_EQ(drag_in_progress(), 0);
  }
}

}  // namespace drag_cases
