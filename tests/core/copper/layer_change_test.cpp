#include "core/copper/layer_change.h"

#include "tests/core/copper/edit_fixture.h"

namespace {

class LayerChangeTest : public EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    disp_set_active_layer1(1);
    disp_set_active_layer2(2);
  }
};

TEST_F(LayerChangeTest, AFreeElementMovesWholeWithViasOnlyWhereTracesTouchedIt) {
  place(0, 0, 10000000, 0);
  place(3000000, 0, 3000000, 2000000);  // a branch staying on layer 1
  EXPECT_EQ(trc_layer_push(5000000, 0, 1), 1);
  EXPECT_EQ(traces(), "L1 (3000000,0)-(3000000,2000000) n1 c1 f80\nL2 (0,0)-(10000000,0) n1 c1 f80\n");
  EXPECT_EQ(pads(), "via (3000000,0) n1 c240 Lf span2 shift0\n");
  EXPECT_NE(ratsnest_stale(), 0);
}

TEST_F(LayerChangeTest, APartlyFreeElementIsSnappedOntoTheGridWithViasAtBothEnds) {
  grid_set(635000);
  place(0, 0, 10000000, 0);
  // traces of another net on layer 2 leave (2,000,000, 0)-(8,000,000, 0) free
  place(1999970, -1000000, 1999970, 1000000, 2, 2);
  place(8000030, -1000000, 8000030, 1000000, 2, 2);
  EXPECT_EQ(trc_layer_push(5000000, 0, 1), 1);
  EXPECT_EQ(traces(),
            "L1 (0,0)-(2540000,0) n1 c1 f80\nL1 (7620000,0)-(10000000,0) n1 c1 f80\n"
            "L2 (1999970,-1000000)-(1999970,1000000) n2 c1 f80\nL2 (2540000,0)-(7620000,0) n1 c1 f80\n"
            "L2 (8000030,-1000000)-(8000030,1000000) n2 c1 f80\n");
  EXPECT_EQ(pads(), "via (2540000,0) n1 c240 Lf span2 shift0\nvia (7620000,0) n1 c240 Lf span2 shift0\n");
}

TEST_F(LayerChangeTest, NoViaPlaceBeforeTheMiddleRefusesWithNothingChanged) {
  place(0, 0, 10000000, 0);
  place(0, 300, 10000000, 300, 2);  // another net too close for a via anywhere along it
  const std::string before = traces() + pads();
  EXPECT_EQ(trc_layer_push(5000000, 0, 1), 0);
  EXPECT_EQ(traces() + pads(), before);
  EXPECT_EQ(ratsnest_stale(), 0);
}

TEST_F(LayerChangeTest, ViasAtTheEndsAreReusedWidenedOrDropped) {
  ASSERT_NE(span_via(0, 0, 1, kSpanTop, kHalfVia), nullptr);  // layers 1 and 4 only
  full_via(10000000, 0);
  place(-1000000, 0, 0, 0);  // keeps the half via in use on layer 1
  place(0, 0, 10000000, 0);
  TrcHandle* e = trc_find_at(5000000, 0, 1, 1, TRC_HORZ);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(trc_change_layer_elem(e, 2), 1);
  trc_handle_free(e);
  EXPECT_EQ(traces(), "L1 (-1000000,0)-(0,0) n1 c1 f80\nL2 (0,0)-(10000000,0) n1 c1 f80\n");
  // the half via now spans both layers; the full one, left on layer 2 alone, is gone
  EXPECT_EQ(pads(), "via (0,0) n1 c240 Lf span2 shift0\n");
}

}  // namespace
