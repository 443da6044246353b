// Boards for the router tests: the check fixture's stores with the
// router's pools, its state back at the start, the shipped message files,
// and realistic sizes: trace code 1 of 0.254 mm with 0.254 mm clearance,
// round through-hole pads of 1.524 mm, vias of 1.016 mm, a 0.635 mm grid
// on a 50.8 mm board.
#pragma once
#include <vector>

#include "core/board/core_start.h"
#include "core/board/layers.h"
#include "core/copper/drc.h"
#include "core/copper/spatial_search.h"
#include "core/route/route_connect.h"
#include "core/route/route_services.h"
#include "core/route/route_state.h"
#include "tests/core/copper/checks_fixture.h"

inline constexpr int32_t kMm = 1000000;
inline constexpr int32_t kGrid = 635000;
inline constexpr uint8_t kTrack = 1;    // trace code of the routed nets
inline constexpr uint8_t kThPad = 20;   // round through-hole pad
inline constexpr uint8_t kSmdPad = 21;  // surface pad, wider than high

class RouteTest : public CheckTest {
 protected:
  void SetUp() override {
    CheckTest::SetUp();
    ASSERT_EQ(msg_file_open(SV_BIN_DIR "/sv_msg.msg"), 0);
    route_state_reset();
    route_state_clear();
    rt_init_modules();
    tec_set_trace_width(kTrack, 254000);
    tec_set_trace_clearance(kTrack, 254000);
    for (int row = 0; row < 3; ++row) {
      tec_pad_row(row)[kThPad] = PadStackEntry{762000, 762000, 1524000, 762000, 254000, {}};
      tec_pad_row(row)[kSmdPad] = PadStackEntry{1000000, 1000000, 600000, 0, 254000, {}};
      tec_pad_row(row)[kVia] = PadStackEntry{508000, 508000, 1016000, 508000, 254000, {}};
    }
    tec_set_drill(kThPad, 812800);
    tec_set_drill(kVia, 406400);
    brd_extents_set(-25 * kMm - 400000, -25 * kMm - 400000, 25 * kMm + 400000, 25 * kMm + 400000);
    grid_set(kGrid);
    layers(2);
  }
  void TearDown() override {
    EXPECT_EQ(rt_records_in_use(), 0);
    rt_flood_pool_destroy();
    rt_line_pool_destroy();
    rt_tree_pool_destroy();
    rt_flood_pool2_destroy();
    route_state_clear();
    route_state_reset();
    msg_file_close();
    CheckTest::TearDown();
  }
  // Layer count with one through span; odd layers vertical, even horizontal.
  static void layers(int32_t n, const char* spans = nullptr) {
    lay_count_assign(n);
    int err = 0, col = 0;
    via_span_parse(spans ? spans : n == 2 ? "(|)" : n == 4 ? "(||)" : "(|||)", &err, &col);
    via_span_commit();
    for (int32_t i = 0; i < 32; ++i) route_set_direction(i, i % 2 == 0 ? 2 : 1);
    route_via_levels_k = route_via_levels();
  }
  static PadHandle* th(int32_t x, int32_t y, uint32_t net) { return pin(x, y, net, kThPad, 0, 0xFFFFFFFF); }
  // Routes every connection of every net; the results in net order.
  std::vector<int32_t> route_all_nets() {
    rat_set_stale();
    EXPECT_EQ(rat_build(NET_NONE), 1);
    std::vector<int32_t> results;
    for (uint16_t n = 0; Fndnnet(n); ++n) {
      for (RatConn* c = Fndnnet(n)->connections; c; c = c->next) {
        route_net = n;
        results.push_back(route_connection(c, kTrack));
        EXPECT_EQ(rt_records_in_use(), 0);
        EXPECT_FALSE(visit_marks_left());
      }
    }
    return results;
  }
  static bool visit_marks_left() {
    static bool left;
    left = false;
    pad_walk([](PadHandle* p) {
      left = left || (p->rec->shift & RAT_PAD_VISIT);
      return 0;
    });
    trc_walk(0, TRC_ALL, [](TrcHandle* h) {
      left = left || (h->rec->flags & RAT_TRC_VISIT);
      return 0;
    });
    return left;
  }
  // 1 when every trace element and every pin or via passes its clearance check.
  static bool copper_clean() {
    static bool clean;
    clean = true;
    trc_walk(0, TRC_TRACES, [](TrcHandle* h) {
      clean = clean && trc_check_others(h) == 1;
      return 0;
    });
    pad_walk([](PadHandle* p) {
      clean = clean && pad_check_others(p, 0) == 1;
      return 0;
    });
    drc_marks_clear();
    return clean;
  }
  struct Element {
    int32_t x1, y1, x2, y2, layer;
    uint32_t net;
    uint8_t code, flags;
  };
  static std::vector<Element> elements() {
    static std::vector<Element>* out;
    std::vector<Element> v;
    out = &v;
    trc_walk(0, TRC_TRACES, [](TrcHandle* h) {
      int32_t a, b, c, d;
      trc_get_ends(h, &a, &b, &c, &d);
      out->push_back({a, b, c, d, h->layer, h->rec->net, static_cast<uint8_t>(h->rec->code & 63), h->rec->flags});
      return 0;
    });
    return v;
  }
  static std::vector<std::pair<int32_t, int32_t>> vias() {
    static std::vector<std::pair<int32_t, int32_t>>* out;
    std::vector<std::pair<int32_t, int32_t>> v;
    out = &v;
    pad_walk([](PadHandle* p) {
      if (!p->rec->comp) out->emplace_back(p->x, p->y);
      return 0;
    });
    return v;
  }
};
