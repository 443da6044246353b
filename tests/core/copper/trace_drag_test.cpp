#include "core/copper/trace_drag.h"

#include "core/copper/drag_reconnect.h"
#include "core/copper/net_highlight.h"
#include "core/copper/spatial_search.h"
#include "tests/core/copper/drag_cases.h"
#include "tests/core/copper/edit_fixture.h"

namespace {

constexpr int32_t G = 254000;  // the mouse grid of the fixture

class DragTest : public EditTest {};

using drag_cases::DragCase;

TEST_F(DragTest, DraggedSectionsStayConnected) {
  const DragCase cases[] = {
      {"a vertical side of a U: the horizontal sides follow",
       [] {
         // Pins hold the free ends: a dangling side would be trimmed away.
         ASSERT_NE(pin(0, 0, 1), nullptr);
         ASSERT_NE(pin(0, 10 * G, 1), nullptr);
         place(0, 0, 10 * G, 0);
         place(10 * G, 0, 10 * G, 10 * G);
         place(0, 10 * G, 10 * G, 10 * G);
       },
       10 * G, 5 * G, 12 * G, 5 * G, 1,
       "L1 (0,0)-(3048000,0) n1 c1 f80\nL1 (0,2540000)-(3048000,2540000) n1 c1 f80\n"
       "L1 (3048000,0)-(3048000,2540000) n1 c1 f80\n",
       nullptr},
      {"a vertical from below gets a leg, one from above is shortened",
       [] {
         full_via(3 * G, -5 * G);
         full_via(7 * G, 5 * G);
         place(0, 0, 10 * G, 0);
         place(3 * G, -5 * G, 3 * G, 0);
         place(7 * G, 0, 7 * G, 5 * G);
       },
       5 * G, 0, 5 * G, G, 1,
       "L1 (0,254000)-(2540000,254000) n1 c1 f80\nL1 (1778000,254000)-(1778000,1270000) n1 c1 f80\n"
       "L1 (762000,-1270000)-(762000,254000) n1 c1 f80\n",
       nullptr},
      {"a via moves with the section, a pin gets a leg",
       [] {
         ASSERT_NE(pin(0, 0, 1), nullptr);
         full_via(0, 10 * G);
         place(0, 0, 0, 10 * G);
         ASSERT_NE(pin(-5 * G, 10 * G, 1), nullptr);
         place(-5 * G, 10 * G, 0, 10 * G, 1, 2);  // the via joins two layers
       },
       0, 5 * G, G, 5 * G, 1,
       "L1 (0,0)-(254000,0) n1 c1 f80\nL1 (254000,0)-(254000,2540000) n1 c1 f80\n"
       "L2 (-1270000,2540000)-(254000,2540000) n1 c1 f80\n",
       "pin (-1270000,2540000) n1 c10 Lf\npin (0,0) n1 c10 Lf\nvia (254000,2540000) n1 c240 Lf span2 shift0\n"},
      {"a diagonal slides along its horizontal and vertical neighbours",
       [] {
         ASSERT_NE(pin(0, 0, 1), nullptr);
         ASSERT_NE(pin(8 * G, 10 * G, 1), nullptr);
         place(0, 0, 4 * G, 0);
         place(4 * G, 0, 8 * G, 4 * G);
         place(8 * G, 4 * G, 8 * G, 10 * G);
       },
       6 * G, 2 * G, 8 * G, 2 * G, 1,
       "L1 (0,0)-(1524000,0) n1 c1 f80\nL1 (1524000,0)-(2032000,508000) n1 c1 f80\n"
       "L1 (2032000,508000)-(2032000,2540000) n1 c1 f80\n",
       nullptr},
      {"only the free part moves; a leg joins what is left",
       [] {
         place(0, 0, 20 * G, 0);
         place(15 * G, G / 2, 15 * G, 2 * G, 2);  // another net above the right part
       },
       5 * G, 0, 5 * G, G, 1,
       "L1 (0,254000)-(3556000,254000) n1 c1 f80\nL1 (3556000,0)-(3556000,254000) n1 c1 f80\n"
       "L1 (3556000,0)-(5080000,0) n1 c1 f80\nL1 (3810000,127000)-(3810000,508000) n2 c1 f80\n",
       nullptr},
      {"the leg to what is left runs inside a vertical that ends on the old line from above",
       [] {
         ASSERT_NE(pin(0, 0, 1), nullptr);
         ASSERT_NE(pin(20 * G, 0, 1), nullptr);
         ASSERT_NE(pin(14 * G, 5 * G, 1), nullptr);
         place(0, 0, 20 * G, 0);
         place(14 * G, 0, 14 * G, 5 * G);
         place(15 * G, G / 2, 15 * G, 2 * G, 2);  // another net above the right part
       },
       5 * G, 0, 5 * G, G, 1,
       "L1 (0,0)-(0,254000) n1 c1 f80\nL1 (0,254000)-(3556000,254000) n1 c1 f80\n"
       "L1 (3556000,0)-(3556000,1270000) n1 c1 f80\nL1 (3556000,0)-(5080000,0) n1 c1 f80\n"
       "L1 (3810000,127000)-(3810000,508000) n2 c1 f80\n",
       nullptr},
      {"a vertical grabbed with a purely vertical move is not moved",
       [] { place(0, 0, 0, 10 * G); }, 0, 5 * G, 0, 6 * G, 0, "L1 (0,0)-(0,2540000) n1 c1 f80\n", nullptr},
  };
  drag_cases::run(cases, std::size(cases));
}

// A net-2 sliver just left of x, beside the piece from (x, 0) up to (x, G).
void blocker_left_of(int32_t x) {
  ASSERT_NE(trc_insert(x - 25, G / 2 - 20000, x - 25, G / 2 + 20000, 1, 2, kCode10, TRC_FLAG_VARIABLE), nullptr);
}

TEST_F(DragTest, JoinedTracesWhosePieceIsBlockedLimitTheSection) {
  const DragCase cases[] = {
      {"a vertical from below: the section stops short of it",
       [] {
         ASSERT_NE(pin(0, 0, 1), nullptr);
         ASSERT_NE(pin(10 * G, 0, 1), nullptr);
         ASSERT_NE(pin(8 * G, -5 * G, 1), nullptr);
         place(0, 0, 10 * G, 0);
         place(8 * G, -5 * G, 8 * G, 0);
         blocker_left_of(8 * G);
       },
       5 * G, 0, 5 * G, G, 1,
       "L1 (0,0)-(0,254000) n1 c1 f80\nL1 (0,254000)-(1778000,254000) n1 c1 f80\n"
       "L1 (1778000,0)-(1778000,254000) n1 c1 f80\nL1 (1778000,0)-(2540000,0) n1 c1 f80\n"
       "L1 (2031975,107000)-(2031975,147000) n2 c1 f80\nL1 (2032000,-1270000)-(2032000,0) n1 c1 f80\n",
       nullptr},
      {"a diagonal at the end: its contact slides along it, the section keeps its length",
       [] {
         ASSERT_NE(pin(0, 0, 1), nullptr);
         ASSERT_NE(pin(12 * G, 2 * G, 1), nullptr);
         place(0, 0, 10 * G, 0);
         place(10 * G, 0, 12 * G, 2 * G);
         blocker_left_of(10 * G);
       },
       5 * G, 0, 5 * G, G, 1,
       "L1 (0,0)-(0,254000) n1 c1 f80\nL1 (0,254000)-(2794000,254000) n1 c1 f80\n"
       "L1 (2539975,107000)-(2539975,147000) n2 c1 f80\nL1 (2794000,254000)-(3048000,508000) n1 c1 f80\n",
       nullptr},
  };
  drag_cases::run(cases, std::size(cases));
}

// A horizontal between a '/' at its left end and a '\' at its right end,
// dragged up: both ends follow the diagonals, which brings them closer.
TEST_F(DragTest, EndsFollowingDiagonalsMustLeaveAGridOfSection) {
  const auto funnel_board = [] {
    ASSERT_NE(pin(-4 * G, -4 * G, 1), nullptr);
    ASSERT_NE(pin(9 * G + G / 2 + 4 * G, -4 * G, 1), nullptr);
    place(-4 * G, -4 * G, 0, 0);
    place(0, 0, 9 * G + G / 2, 0);
    place(9 * G + G / 2, 0, 9 * G + G / 2 + 4 * G, -4 * G);
  };
  const DragCase cases[] = {
      {"one and a half grids left", funnel_board, 5 * G, 0, 5 * G, 4 * G, 1,
       "L1 (-1016000,-1016000)-(1016000,1016000) n1 c1 f80\nL1 (1016000,1016000)-(1397000,1016000) n1 c1 f80\n"
       "L1 (1397000,1016000)-(3429000,-1016000) n1 c1 f80\n",
       nullptr},
      {"half a grid left: refused", funnel_board, 5 * G, 0, 4 * G + 3 * G / 4, 4 * G + G / 2, 0,
       "L1 (-1016000,-1016000)-(0,0) n1 c1 f80\nL1 (0,0)-(2413000,0) n1 c1 f80\n"
       "L1 (2413000,0)-(3429000,-1016000) n1 c1 f80\n",
       nullptr},
  };
  drag_cases::run(cases, std::size(cases));
}

TEST_F(DragTest, DragMarksAreClearedWhenTheDragEnds) {
  place(0, 0, 10 * G, 0);
  place(10 * G, 0, 10 * G, 10 * G);
  ASSERT_EQ(trc_drag_point(10 * G, 5 * G, 12 * G, 5 * G, 1), 1);
  EXPECT_EQ(traces().find(" f a"), std::string::npos);
  EXPECT_EQ(traces().find("fa0"), std::string::npos);
  // An any-angle element below the section gets a leg and the mark as well.
  trc_clear_all();
  ASSERT_NE(pin(0, 0, 1), nullptr);
  ASSERT_NE(pin(10 * G, 0, 1), nullptr);
  ASSERT_NE(pin(7 * G, -3 * G, 1), nullptr);
  place(0, 0, 10 * G, 0);
  place(5 * G, 0, 7 * G, -3 * G);
  ASSERT_EQ(trc_drag_point(3 * G, 0, 3 * G, G, 1), 1);
  EXPECT_EQ(traces().find(" f a"), std::string::npos);
  EXPECT_EQ(traces().find("fa0"), std::string::npos);
  EXPECT_EQ(traces(),
            "L1 (0,0)-(0,254000) n1 c1 f80\nL1 (0,254000)-(2540000,254000) n1 c1 f80\n"
            "L1 (1270000,0)-(1270000,254000) n1 c1 f80\nL1 (1270000,0)-(1778000,-762000) n1 c1 f80\n"
            "L1 (2540000,0)-(2540000,254000) n1 c1 f80\n");
}

TEST_F(DragTest, RefusedMovesAndChecksChangeNothing) {
  place(0, 0, 10 * G, 0);
  place(10 * G, 0, 10 * G, 10 * G);
  const std::string before = traces();
  TrcHandle* h = trc_find_at(5 * G, 0, 1, 1, TRC_HORZ);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(trc_drag_section(h, 5 * G, 0, 0, 0, G, 1, DRAG_DRIVER), 0);  // along its own axis
  EXPECT_EQ(trc_drag_check(h, 5 * G, 0, 5 * G, 2 * G), 1);
  EXPECT_EQ(trc_drag_section(h, 5 * G, 2 * G, 0, 0, 2 * G, 2, DRAG_DRIVER | DRAG_CHECK_ONLY), 1);
  trc_handle_free(h);
  EXPECT_EQ(traces(), before);
}

// The moved line's second end is cut back to 8G by copper of another net
// above it, and the connector back down at 8G is blocked; at 7G it is
// clear. The end may walk towards the target only while the section keeps
// its window.
TEST_F(DragTest, AFlaggedEndKeepsTheWindowWhileItLooksForAConnector) {
  struct Case {
    const char* name;
    int32_t room;
    int32_t result;
  } const cases[] = {
      {"a window up to 6G: the end may stop at 7G", G, 1},
      {"a window up to 8G: the end would have to leave it", 3 * G, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    trc_clear_all();
    place(0, 0, 10 * G, 0);
    place(9 * G, G + 25, 9 * G, 2 * G, 2);
    ASSERT_NE(trc_insert(8 * G - 25, G / 2 - 20000, 8 * G - 25, G / 2 + 20000, 1, 2, kCode10, TRC_FLAG_VARIABLE),
              nullptr);
    const std::string before = traces();
    TrcHandle* e = trc_find_at(5 * G, 0, 1, 1, TRC_HORZ);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(trc_drag_section(e, 5 * G, G, c.room, c.room, G, 2, DRAG_DRIVER | DRAG_CHECK_ONLY), c.result);
    trc_handle_free(e);
    EXPECT_EQ(traces(), before);
  }
}

class PushTest : public DragTest {
 protected:
  // Code 3: width 300, clearance 200; code 4: width 400, clearance 250.
  void SetUp() override {
    DragTest::SetUp();
    tec_set_trace_width(3, 300);
    tec_set_trace_clearance(3, 200);
    tec_set_trace_width(4, 400);
    tec_set_trace_clearance(4, 250);
    grid_set(250);
  }
  static void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t net, uint8_t code) {
    ASSERT_NE(trc_insert(x1, y1, x2, y2, 1, net, code, TRC_FLAG_VARIABLE), nullptr);
  }
};

TEST_F(PushTest, AParallelSectionOnTheTargetLineIsPushedOn) {
  line(0, 0, 10000, 0, 1, 3);
  line(0, 2000, 10000, 2000, 2, 4);
  EXPECT_EQ(trc_drag_point(5000, 0, 5000, 2000, 1), 1);
  // max(200, 250) + (300 + 400 + 1) / 2 = 600, rounded up to the grid: 750.
  EXPECT_EQ(traces(), "L1 (0,2000)-(10000,2000) n1 c3 f80\nL1 (0,2750)-(10000,2750) n2 c4 f80\n");
  // Downwards the push keeps the direction of the drag.
  trc_clear_all();
  line(0, 0, 10000, 0, 1, 3);
  line(0, -2000, 10000, -2000, 2, 4);
  EXPECT_EQ(trc_drag_point(5000, 0, 5000, -2000, 1), 1);
  EXPECT_EQ(traces(), "L1 (0,-2000)-(10000,-2000) n1 c3 f80\nL1 (0,-2750)-(10000,-2750) n2 c4 f80\n");
}

TEST_F(PushTest, APushNeedsAClearConnectorAtTheTarget) {
  line(0, 0, 10000, 0, 1, 3);
  line(0, 2000, 10000, 2000, 2, 4);
  // A pad of another net between the old and the new line at the target,
  // clear of both lines but not of the connector between them.
  ASSERT_NE(pin(5000, 1000, 3), nullptr);
  const std::string before = traces();
  EXPECT_EQ(trc_drag_point(5000, 0, 5000, 2000, 1), 0);
  EXPECT_EQ(traces(), before);
}

TEST_F(PushTest, AFailedPushPutsBackWhatItTookOut) {
  line(0, 0, 10000, 0, 1, 3);
  line(0, 2000, 10000, 2000, 2, 4);
  line(10000, 2000, 10000, 4000, 2, 4);  // a neighbour of the obstacle, lifted with it
  line(5000, 2500, 5000, 3500, 3, 4);     // stands where the obstacle would go
  const std::string before = traces();
  EXPECT_EQ(trc_drag_point(5000, 0, 5000, 2000, 1), 0);
  EXPECT_EQ(traces(), before);
}

}  // namespace

namespace {

using drag_cases::DragCase;

class FreeEndTest : public EditTest {
 protected:
  // A horizontal from a pin at (0, 0) to (10G, 0), where a vertical joins
  // it that runs to a free end five grids above (up) or below it.
  static void board(bool up, int32_t length = 5 * G) {
    ASSERT_NE(pin(0, 0, 1), nullptr);
    place(0, 0, 10 * G, 0);
    place(10 * G, 0, 10 * G, up ? length : -length);
  }
};

// A trace whose far end led nowhere before the drag keeps that end: it is
// only shortened or lengthened at the end the dragged section moved, and a
// section dragged past that end leaves only the piece between the two.
TEST_F(FreeEndTest, ATraceJoinedAtTheSectionsEndKeepsItsFreeEnd) {
  const DragCase cases[] = {
      {"vertical above, dragged up: shortened from below", [] { board(true); }, 5 * G, 0, 5 * G, G, 1,
       "L1 (0,0)-(0,254000) n1 c1 f80\nL1 (0,254000)-(2540000,254000) n1 c1 f80\n"
       "L1 (2540000,254000)-(2540000,1270000) n1 c1 f80\n", nullptr},
      {"vertical above, dragged down: lengthened downwards", [] { board(true); }, 5 * G, 0, 5 * G, -G, 1,
       "L1 (0,-254000)-(0,0) n1 c1 f80\nL1 (0,-254000)-(2540000,-254000) n1 c1 f80\n"
       "L1 (2540000,-254000)-(2540000,1270000) n1 c1 f80\n", nullptr},
      {"vertical below, dragged up: lengthened upwards", [] { board(false); }, 5 * G, 0, 5 * G, G, 1,
       "L1 (0,0)-(0,254000) n1 c1 f80\nL1 (0,254000)-(2540000,254000) n1 c1 f80\n"
       "L1 (2540000,-1270000)-(2540000,254000) n1 c1 f80\n", nullptr},
      {"vertical below, dragged down: shortened from above", [] { board(false); }, 5 * G, 0, 5 * G, -G, 1,
       "L1 (0,-254000)-(0,0) n1 c1 f80\nL1 (0,-254000)-(2540000,-254000) n1 c1 f80\n"
       "L1 (2540000,-1270000)-(2540000,-254000) n1 c1 f80\n", nullptr},
      {"a short vertical above, dragged past its free end: what lies below that end goes",
       [] { board(true, G); }, 5 * G, 0, 5 * G, 3 * G, 1,
       "L1 (0,0)-(0,762000) n1 c1 f80\nL1 (0,762000)-(2540000,762000) n1 c1 f80\n"
       "L1 (2540000,254000)-(2540000,762000) n1 c1 f80\n", nullptr},
      {"a short vertical below, dragged past its free end: what lies above that end goes",
       [] { board(false, G); }, 5 * G, 0, 5 * G, -3 * G, 1,
       "L1 (0,-762000)-(0,0) n1 c1 f80\nL1 (0,-762000)-(2540000,-762000) n1 c1 f80\n"
       "L1 (2540000,-762000)-(2540000,-254000) n1 c1 f80\n", nullptr},
  };
  drag_cases::run(cases, std::size(cases));
}

}  // namespace
