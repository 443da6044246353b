#include "core/copper/chamfer.h"

#include <functional>

#include "shell/dialog_state.h"
#include "tests/core/copper/edit_fixture.h"

namespace {

class ChamferTest : public EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    chamfer_grid_set(508000);
  }
  void TearDown() override {
    chamfer_grid_set(0);
    EditTest::TearDown();
  }
  // The L of a horizontal and a vertical element meeting at (5,080,000, 0).
  static void corner() {
    place(0, 0, 5080000, 0);
    place(5080000, 0, 5080000, 5080000);
  }
};

TEST_F(ChamferTest, CornerBecomesADiagonalOfTheChamferGrid) {
  corner();
  EXPECT_EQ(chamfer_corners(), 1);
  EXPECT_EQ(chamfer_last_total(), 1);
  const std::string once = traces();
  EXPECT_EQ(once,
            "L1 (0,0)-(4572000,0) n1 c1 f80\n"
            "L1 (4572000,0)-(5080000,508000) n1 c1 f80\n"
            "L1 (5080000,508000)-(5080000,5080000) n1 c1 f80\n");
  EXPECT_TRUE(design_modified());

  // A second run finds nothing to do.
  EXPECT_EQ(chamfer_corners(), 1);
  EXPECT_EQ(chamfer_last_total(), 0);
  EXPECT_EQ(traces(), once);
}

struct BlockCase {
  const char* name;
  std::function<void()> add;
};

TEST_F(ChamferTest, BlockedCornersStaySquare) {
  const BlockCase cases[] = {
      {"a via at the corner", [] { full_via(5080000, 0); }},
      {"a third trace meeting the corner", [] { place(5080000, 0, 6080000, -1000000); }},
      {"the diagonal would pass too near another net",
       [] { place(4826000, 254020, 4826000, 300000, 2); }},
  };
  for (const BlockCase& c : cases) {
    SCOPED_TRACE(c.name);
    trc_clear_all();
    pad_tree_clear();
    corner();
    c.add();
    const std::string before = traces();
    EXPECT_EQ(chamfer_corners(), 1);
    EXPECT_EQ(chamfer_last_total(), 0);
    EXPECT_EQ(traces(), before);
  }
}

// The break key is looked for before every element, not only between
// layers: pressed at once, it leaves the corner square.
TEST_F(ChamferTest, TheBreakKeyStopsBeforeTheNextElement) {
  corner();
  const std::string before = traces();
  shell.keys({27, 27});  // the first is dropped when the command starts
  EXPECT_EQ(chamfer_corners(), 1);
  EXPECT_EQ(chamfer_last_total(), 0);
  EXPECT_EQ(traces(), before);
}

TEST_F(ChamferTest, ElementsShorterThanTheMouseGridKeepTheirCorner) {
  place(0, 0, 200000, 0);
  place(200000, 0, 200000, 200000);
  const std::string before = traces();
  chamfer_corners();
  EXPECT_EQ(chamfer_last_total(), 0);
  EXPECT_EQ(traces(), before);
}

TEST_F(ChamferTest, SizeAndStateRules) {
  // chamfer_size(l, grid, c)
  EXPECT_EQ(chamfer_size(5080000, 254000, 508000), 508000);  // longer than both: c
  EXPECT_EQ(chamfer_size(254000, 254000, 508000), 0);        // not above the smaller of the two
  EXPECT_EQ(chamfer_size(400000, 254000, 508000), 146000);   // between: l - min(grid, c)
  // chamfer_state(b, a, s, candidate, c)
  const struct { int64_t b, a; int32_t s, cand, want; } states[] = {
      {9, 9, 2, 0, 4}, {9, 9, 1, 0, 1}, {600, 600, 1, 1, 1}, {600, 5, 1, 1, 2},
      {5, 600, 2, 1, 4}, {5, 600, 1, 1, 1}, {5, 5, 2, 1, 4}, {5, 4, 1, 1, 2}, {4, 5, 1, 1, 1},
  };
  for (const auto& t : states) EXPECT_EQ(chamfer_state(t.b, t.a, t.s, t.cand, 500), t.want) << t.b << " " << t.a;
}

TEST_F(ChamferTest, AStaircaseOfShortStepsBecomesOneDiagonal) {
  // Two steps of the chamfer grid between two long legs.
  place(0, 0, 2540000, 0);
  place(2540000, 0, 2540000, 508000);
  place(2540000, 508000, 3048000, 508000);
  place(3048000, 508000, 3048000, 3048000);
  chamfer_corners();
  EXPECT_EQ(traces(),
            "L1 (0,0)-(2286000,0) n1 c1 f80\n"
            "L1 (2286000,0)-(3048000,762000) n1 c1 f80\n"
            "L1 (3048000,762000)-(3048000,3048000) n1 c1 f80\n");
}

}  // namespace
