/*
 * Checks the two drawn aids for placing components: the force target each component is pulled
 * towards, and the connection lines of a chosen component. The tests build small nets from one-pin
 * parts, route drawing into a recording canvas and compare the exact coordinates. Targets depend
 * on the net boxes, so these are recalculated after the pins are joined and before the update.
 */
#include "core/board/force_vectors.h"

#include <string>
#include <vector>

#include "core/board/component_draw.h"
#include "core/board/component_pads.h"
#include "core/board/components.h"
#include "core/board/net_extents.h"
#include "core/board/net_table.h"
#include "core/copper/pad_store.h"
#include "tests/core/board/design_file_fixture.h"
#include "tests/core/board/shape_fixture.h"

namespace {

// Internal units per millimetre; coordinates count nanometres.
constexpr int32_t kMm = 1000000;

class ForceVectors : public DesignFileTest {
 protected:
  void SetUp() override {
    DesignFileTest::SetUp();
    // The pin sits at the shape's origin, so the position of an unrotated part is also the
    // position of its pin.
    one_pin_ = make_shape("P1", {{"1", 0, 0}});
  }
  // The canvas is local to a test and already gone here, so the view pointer is cleared before the
  // base class tears down.
  void TearDown() override {
    disp_flags() &= ~DISP_FORCE_VECTORS;
    shell.set_draw_view(nullptr);
    DesignFileTest::TearDown();
  }
  // A one-pin component whose pin joins net.
  CompRec* part(const char* ref, int32_t x, int32_t y, uint16_t net) {
    CompRec* c = cmp_create_with_shape(x, y, one_pin_, ref, "", 0, 0);
    join(c, 0, net);
    return c;
  }
  // The handle from pad_of_pin belongs to the caller and is freed here. A failed ASSERT leaves
  // only this helper, not the test.
  static void join(CompRec* c, int32_t pin, uint16_t net) {
    PadHandle* h = pad_of_pin(c, pin);
    ASSERT_NE(h, nullptr);
    pad_set_net(h, net, 0xFFFFFFFFu);
    pad_handle_free(h);
  }
  static std::string target(const CompRec* c) {
    return std::to_string(c->target_x) + "," + std::to_string(c->target_y);
  }
  static std::vector<std::string> lines(const RecordingCanvas& canvas) {
    std::vector<std::string> out;
    for (const std::string& s : canvas.calls)
      if (s.rfind("line", 0) == 0) out.push_back(s);
    return out;
  }
  ShapeRec* one_pin_ = nullptr;
};

TEST_F(ForceVectors, PinsOnTheNetBoxPullAndPinsInsideItDoNot) {
  const uint16_t n = net_create("N1", 0);
  CompRec* a = part("A", 0, 0, n);
  CompRec* b = part("B", 10 * kMm, 0, n);
  CompRec* c = part("C", 5 * kMm, 5 * kMm, n);
  // The box spans 0..10 mm by 0..5 mm. A, B and C lie on its edge; D does not, yet still counts in
  // the mean.
  CompRec* d = part("D", 5 * kMm, 2 * kMm, n);           // strictly inside the box
  CompRec* e = part("E", 40 * kMm, 40 * kMm, NET_NONE);  // no net
  net_extent_recalc();
  EXPECT_EQ(cmp_force_vectors_update(), 0) << "hidden";
  EXPECT_EQ(a->target_x, CMP_UNSET);

  RecordingCanvas canvas;
  shell.set_draw_view(&canvas);
  disp_flags() |= DISP_FORCE_VECTORS;
  EXPECT_EQ(cmp_force_vectors_update(), 1);
  // The net's mean pin position is (5 mm, 1.75 mm).
  EXPECT_EQ(target(a), "2500000,875000");
  EXPECT_EQ(target(b), "7500000,875000");
  EXPECT_EQ(target(c), "5000000,3375000");
  EXPECT_EQ(target(d), "5000000,2000000");
  EXPECT_EQ(target(e), "40000000,40000000");
  EXPECT_FALSE(canvas.calls.empty());
  canvas.calls.clear();
  cmp_force_vectors_update();
  EXPECT_TRUE(canvas.calls.empty()) << "no target changed";
}

TEST_F(ForceVectors, ConnectionLinesJoinTheNearestOutsidePinThenChainThePinsOfANet) {
  const uint16_t n1 = net_create("N1", 0), n2 = net_create("N2", 0);
  ShapeRec* three = make_shape("M3", {{"1", 0, 0}, {"2", 2 * kMm, 1 * kMm}, {"3", 1 * kMm, 3 * kMm}});
  CompRec* m = cmp_create_with_shape(20 * kMm, 0, three, "M", "", 0, 0);
  join(m, 0, n1);
  join(m, 1, n1);
  join(m, 2, n2);
  part("B", 10 * kMm, 4 * kMm, n1);  // nearest to M's first pin of N1
  // E is closer than B to M's second pin (squared distance 97 against 153), but gets no line,
  // because that pin is chained to M's first pin.
  part("E", 31 * kMm, 5 * kMm, n1);
  part("F", 15 * kMm, 9 * kMm, n2);
  RecordingCanvas canvas;
  shell.set_draw_view(&canvas);
  cmp_rats_show(m);
  EXPECT_EQ(cmp_rats_shown(), 1);
  const std::vector<std::string> drawn = lines(canvas);
  EXPECT_EQ(drawn, (std::vector<std::string>{"line 20000000 0 10000000 4000000 w=0",
                                             "line 22000000 1000000 20000000 0 w=0",
                                             "line 21000000 3000000 15000000 9000000 w=0"}));
  canvas.calls.clear();
  // Asking again for the component already shown turns its lines off.
  cmp_rats_show(m);
  EXPECT_EQ(cmp_rats_shown(), 0);
  EXPECT_EQ(lines(canvas), drawn) << "the same lines again, erasing";
}

}  // namespace
