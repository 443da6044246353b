// A four-layer board with one via span over all layers, trace codes and pad
// codes for the check tests, and helpers that place copper through the
// stores.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

#include "core/board/components.h"
#include "core/board/core_start.h"
#include "core/board/design_file.h"
#include "core/board/design_params.h"
#include "core/board/layers.h"
#include "core/board/net_table.h"
#include "core/board/technology.h"
#include "core/copper/connectivity.h"
#include "core/copper/pad_store.h"
#include "core/copper/ratsnest.h"
#include "core/copper/trace_store.h"
#include "core/services.h"
#include "libs/graph/geo_objects.h"
#include "libs/records/node_tree.h"
#include "tests/support/geo_helpers.h"
#include "tests/support/scripted_shell.h"
#include "tests/support/temp_home.h"

// A file of tests/data/checks, whole (binary); "" when missing.
inline std::string golden(const std::string& name) {
  std::ifstream in(std::string(SV_SOURCE_DIR) + "/tests/data/checks/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline constexpr uint8_t kCode10 = 1;   // width 10, clearance 20
inline constexpr uint8_t kCode40 = 2;   // width 40, clearance 20
inline constexpr uint8_t kSquare = 10;  // 1000 x 1000 square pad, clearance 100
inline constexpr uint8_t kRound = 11;   // round pad of radius 300, clearance 100
inline constexpr uint8_t kVia = 240;    // round via pad of radius 200, drill 200

class CheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    node_tree_reset();
    cnode_pool_create(1024);
    tech_reset();
    tech_tables_alloc();
    lay_reset();
    dsg_params_defaults();
    lay_count_assign(4);
    int err = 0, col = 0;
    via_span_parse("(||)", &err, &col);
    via_span_commit();
    tec_set_trace_width(kCode10, 10);
    tec_set_trace_clearance(kCode10, 20);
    tec_set_trace_width(kCode40, 40);
    tec_set_trace_clearance(kCode40, 20);
    for (int row = 0; row < 3; ++row) {
      tec_pad_row(row)[kSquare] = PadStackEntry{500, 500, 1000, 0, 100, {}};
      tec_pad_row(row)[kRound] = PadStackEntry{300, 300, 600, 300, 100, {}};
      tec_pad_row(row)[kVia] = PadStackEntry{200, 200, 400, 200, 100, {}};
    }
    tec_set_drill(kVia, 200);
    net_pool_create();
    trc_pools_create();
    pad_pools_create();
    conn_pools_create();
    drc_pool_create();
    rat_pools_create();
  }
  void TearDown() override {
    rat_free(NET_NONE);
    drc_marks_clear();
    rat_pools_destroy();
    drc_pool_destroy();
    conn_pools_destroy();
    pad_pools_destroy();
    trc_pools_destroy();
    net_pool_destroy();
    geo_pools_destroy();
    node_tree_reset();
    tech_reset();
    lay_reset();
  }

  // A kept copy of a placed straight or any-angle element.
  static TrcHandle* trace(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t net, uint8_t code = kCode10,
                          int32_t layer = 1) {
    TrcHandle* h = trc_insert(x1, y1, x2, y2, layer, net, code, TRC_FLAG_VARIABLE);
    return h ? trc_handle_copy(trc_handle_alloc(), h) : nullptr;
  }
  static GeoPoly* rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { return square(x1, y1, x2, y2); }
  // A copper area whose fill is the given islands (outline: their box).
  static TrcHandle* area(std::initializer_list<std::array<int32_t, 4>> islands, uint32_t net, int32_t layer = 1,
                         int32_t clearance = 50) {
    PolyListNode* fill = nullptr;
    int32_t bx1 = 1000000000, by1 = 1000000000, bx2 = -1000000000, by2 = -1000000000;
    for (const auto& r : islands) {
      poly_list_append(&fill, rect(r[0], r[1], r[2], r[3]));
      bx1 = std::min(bx1, r[0]), by1 = std::min(by1, r[1]), bx2 = std::max(bx2, r[2]), by2 = std::max(by2, r[3]);
    }
    TrcHandle* h = trc_area_add(rect(bx1, by1, bx2, by2), fill, layer, net, kCode10, TRC_FLAG_VARIABLE, 0, 0,
                                clearance, 0);
    return h ? trc_handle_copy(trc_handle_alloc(), h) : nullptr;
  }
  // A part without a shape: code that looks at its pins finds none.
  static CompRec* comp() {
    static CompRec owner{};
    return &owner;
  }
  // A kept copy of a placed pin (all layers) or via (comp null).
  static PadHandle* pin(int32_t x, int32_t y, uint32_t net, uint8_t code = kSquare, int16_t rotation = 0,
                        uint32_t layers = 0xF) {
    PadHandle* h = pad_insert(x, y, comp(), net, code, rotation, 0, 0, layers, 0);
    return h ? pad_handle_copy(pad_handle_alloc(), h) : nullptr;
  }
  static PadHandle* via(int32_t x, int32_t y, uint32_t net) {
    PadHandle* h = pad_insert(x, y, nullptr, net, kVia, 0, 0, 0, 0xF, PAD_PIN_VIA);
    return h ? pad_handle_copy(pad_handle_alloc(), h) : nullptr;
  }

  ScriptedShell shell;
};

// A check fixture whose reports go beside "board.ddf" in a temporary home,
// with the shipped message files, the reference point at 0,0 and mil units.
class ReportCheckTest : public CheckTest {
 protected:
  void SetUp() override {
    CheckTest::SetUp();
    ASSERT_EQ(msg_file_open(SV_BIN_DIR "/sv_msg.msg"), 0);
    ASSERT_EQ(err_file_open(SV_BIN_DIR "/sv_err.msg"), 0);
    dsg_set_path(home.file("board.ddf").c_str());
    brd_ref_point_set(0, 0);
    board_unit_set(1);
  }
  void TearDown() override {
    dsg_set_path("");
    msg_file_close();
    err_file_close();
    CheckTest::TearDown();
  }
  TempHome home;
};
