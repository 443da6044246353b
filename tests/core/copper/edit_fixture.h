// The four-layer check board with two half spans besides the full one, a
// mouse grid of 254,000 and the store invariants checked after every test.
#pragma once
#include "core/copper/trace_expand.h"
#include "core/services.h"
#include "tests/core/copper/checks_fixture.h"
#include "tests/core/copper/store_check.h"

inline constexpr uint8_t kHalfVia = 248;  // default via code of the half spans

class EditTest : public CheckTest {
 protected:
  // Stack positions {0,1} = layers 1 and 4 (mask 0x9), {2,3} = layers 3 and
  // 2 (mask 0x6), {0,3} = every layer (0xF).
  static constexpr int kSpanTop = 0, kSpanBottom = 1, kSpanAll = 2;

  void SetUp() override {
    CheckTest::SetUp();
    disp_state_reset();  // modified flag, active layers
    ratsnest_stale_clear();
    int err = 0, col = 0;
    via_span_parse("((|)(|))", &err, &col);
    via_span_commit();
    for (int row = 0; row < 3; ++row) tec_pad_row(row)[kHalfVia] = PadStackEntry{200, 200, 400, 200, 100, {}};
    tec_set_drill(kHalfVia, 200);
    grid_set(254000);
  }
  void TearDown() override {
    EXPECT_EQ(store_check::faults(), "");
    trc_expand_reset();
    CheckTest::TearDown();
  }

  static std::string traces() { return store_check::traces(); }
  static std::string pads() { return store_check::pads(); }
  // A via of the given span and code (layers limited to the span).
  static PadHandle* span_via(int32_t x, int32_t y, uint32_t net, int span, uint8_t code, uint8_t shift = 0) {
    PadHandle* h = pad_insert(x, y, nullptr, net, code, 0, shift, static_cast<uint8_t>(span), 0xF, PAD_PIN_VIA);
    return h ? pad_handle_copy(pad_handle_alloc(), h) : nullptr;
  }
  static void full_via(int32_t x, int32_t y, uint32_t net = 1) {
    ASSERT_NE(pad_insert(x, y, nullptr, net, kVia, 0, 0, kSpanAll, 0xF, PAD_PIN_VIA), nullptr);
  }
  static void place(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t net = 1, int32_t layer = 1) {
    ASSERT_NE(trc_insert(x1, y1, x2, y2, layer, net, kCode10, TRC_FLAG_VARIABLE), nullptr);
  }
};
