#include "core/copper/drag_reconnect.h"


#include "core/copper/connectivity.h"
#include "core/copper/net_highlight.h"
#include "core/copper/spatial_search.h"
#include "core/copper/trace_drag.h"
#include "tests/core/copper/drag_cases.h"
#include "tests/core/copper/edit_fixture.h"

namespace {

constexpr int32_t G = 254000;  // the mouse grid of the fixture

class ReconnectTest : public EditTest {
 protected:
  // Runs the reconnection of the element at (x, y) moved to the new ends,
  // with its contact lists taken first, and clears the drag marks.
  static void reconnect(int32_t x, int32_t y, uint8_t kind, int32_t nx1, int32_t ny1, int32_t nx2, int32_t ny2,
                        int32_t dir, int32_t g, int32_t flags) {
    TrcHandle* e = trc_find_at(x, y, 1, 1, kind);
    ASSERT_NE(e, nullptr);
    ConnNode* traces = conn_traces_at_trace(e);
    ConnNode* pads = conn_pads_at_trace(e);
    drag_set_in_progress(1);
    trc_drag_reconnect(e, x, y + (dir == 2 ? g : 0), nx1, ny1, nx2, ny2, traces, pads, dir, g, flags);
    drag_set_in_progress(0);
    conn_list_free(traces);
    conn_pad_list_free(pads);
    trc_handle_free(e);
    trc_drag_marks_clear();
  }
};

TEST_F(ReconnectTest, FlaggedEndsGetLegsOrOnlyTrimTheirNeighbours) {
  struct Case {
    const char* name;
    int32_t flags;
    const char* traces;
  } const cases[] = {
      {"legs at both ends: the neighbours keep their lines",
       DRAG_END1_LEG | DRAG_END2_LEG | DRAG_DRIVER,
       "L1 (0,0)-(1016000,0) n1 c1 f80\nL1 (1016000,0)-(1016000,254000) n1 c1 f80\n"
       "L1 (1016000,254000)-(2032000,254000) n1 c1 f80\nL1 (2032000,0)-(2032000,254000) n1 c1 f80\n"
       "L1 (2032000,0)-(3048000,0) n1 c1 f80\n"},
      {"ends following diagonals: the neighbours are only trimmed",
       DRAG_END1_DIAG | DRAG_END2_DIAG | DRAG_DRIVER,
       "L1 (0,0)-(508000,0) n1 c1 f80\nL1 (1016000,254000)-(2032000,254000) n1 c1 f80\n"
       "L1 (2540000,0)-(3048000,0) n1 c1 f80\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    trc_clear_all();
    pad_tree_clear();
    // Pins hold the neighbours' far ends and a point two grids inside them.
    for (int32_t x : {0, 2 * G, 10 * G, 12 * G}) ASSERT_NE(pin(x, 0, 1), nullptr);
    place(0, 0, 4 * G, 0);
    place(4 * G, 0, 8 * G, 0);
    place(8 * G, 0, 12 * G, 0);
    reconnect(6 * G, 0, TRC_HORZ, 4 * G, G, 8 * G, G, 2, G, c.flags);
    EXPECT_EQ(traces(), c.traces);
    EXPECT_EQ(store_check::faults(), "");
  }
}

}  // namespace

namespace {

using drag_cases::DragCase;
using drag_cases::shorts;

class DragNeighbourTest : public EditTest {};

TEST_F(DragNeighbourTest, PinsAndViasInsideTheSection) {
  const DragCase cases[] = {
      {"a via inside the section moves with it and its other layer follows",
       [] {
         ASSERT_NE(pin(0, 0, 1), nullptr);
         ASSERT_NE(pin(10 * G, 0, 1), nullptr);
         ASSERT_NE(pin(6 * G, -5 * G, 1), nullptr);
         full_via(6 * G, 0);
         place(0, 0, 10 * G, 0);
         place(6 * G, -5 * G, 6 * G, 0, 1, 2);
       },
       5 * G, 0, 5 * G, G, 1,
       "L1 (0,0)-(0,254000) n1 c1 f80\nL1 (0,254000)-(2540000,254000) n1 c1 f80\n"
       "L1 (2540000,0)-(2540000,254000) n1 c1 f80\nL2 (1524000,-1270000)-(1524000,254000) n1 c1 f80\n",
       "pin (0,0) n1 c10 Lf\npin (1524000,-1270000) n1 c10 Lf\npin (2540000,0) n1 c10 Lf\n"
       "via (1524000,254000) n1 c240 Lf span2 shift0\n"},
      {"a pin inside the section stops it; a leg joins the part beyond",
       [] {
         ASSERT_NE(pin(0, 0, 1), nullptr);
         ASSERT_NE(pin(10 * G, 0, 1), nullptr);
         ASSERT_NE(pin(6 * G, 0, 1, kRound), nullptr);
         place(0, 0, 10 * G, 0);
       },
       5 * G, 0, 5 * G, G, 1,
       "L1 (0,0)-(0,254000) n1 c1 f80\nL1 (0,254000)-(1524000,254000) n1 c1 f80\n"
       "L1 (1524000,0)-(1524000,254000) n1 c1 f80\nL1 (1524000,0)-(2540000,0) n1 c1 f80\n",
       nullptr},
      {"a shifted via that cannot move stops the section at its centre, not at its stored place",
       [] {
         ASSERT_NE(pin(0, 0, 1), nullptr);
         ASSERT_NE(pin(10 * G, 0, 1), nullptr);
         ASSERT_NE(pin(6 * G, -5 * G, 1), nullptr);
         // Shift 3: stored 140 below and left of its centre (6G, 0).
         ASSERT_NE(pad_insert(6 * G - 140, -140, nullptr, 1, kVia, 0, 3, kSpanAll, 0xF, PAD_PIN_VIA), nullptr);
         place(0, 0, 10 * G, 0);
         place(6 * G, -5 * G, 6 * G, 0, 1, 2);
         place(6 * G + 100, G - 20000, 6 * G + 100, G + 20000, 2, 2);  // keeps the via from moving
       },
       5 * G, 0, 5 * G, G, 1,
       "L1 (0,0)-(0,254000) n1 c1 f80\nL1 (0,254000)-(1524000,254000) n1 c1 f80\n"
       "L1 (1524000,0)-(1524000,254000) n1 c1 f80\nL1 (1524000,0)-(2540000,0) n1 c1 f80\n"
       "L2 (1524000,-1270000)-(1524000,0) n1 c1 f80\nL2 (1524100,234000)-(1524100,274000) n2 c1 f80\n",
       nullptr},
  };
  drag_cases::run(cases, std::size(cases));
}

TEST_F(DragNeighbourTest, DiagonalNeighboursFollowTheMovedSection) {
  const DragCase cases[] = {
      {"stretch: a diagonal beyond the moved end runs on to the moved line",
       [] {
         ASSERT_NE(pin(0, 0, 1), nullptr);
         ASSERT_NE(pin(-3 * G, 8 * G, 1), nullptr);
         place(0, 0, 0, 5 * G);
         place(-3 * G, 8 * G, 0, 5 * G);
       },
       0, 2 * G, 2 * G, 2 * G, 1,
       "L1 (-762000,2032000)-(508000,762000) n1 c1 f80\nL1 (0,0)-(508000,0) n1 c1 f80\n"
       "L1 (508000,0)-(508000,762000) n1 c1 f80\n",
       nullptr},
      {"bend: a blocked stretch keeps the corner part and bends the rest",
       [] {
         ASSERT_NE(pin(-6 * G, -3 * G, 1), nullptr);
         ASSERT_NE(pin(10 * G, 0, 1), nullptr);
         place(-6 * G, -3 * G, -3 * G, -3 * G);
         place(-3 * G, -3 * G, 0, 0);
         place(0, 0, 10 * G, 0);
         place(G / 2 - 20000, G / 2 + 20000, G / 2 + 20000, G / 2 - 20000, 2);  // blocks the stretch
       },
       5 * G, 0, 5 * G, G, 1,
       "L1 (-1524000,-762000)-(-762000,-762000) n1 c1 f80\nL1 (-254000,-254000)-(-254000,0) n1 c1 f80\n"
       "L1 (-254000,0)-(0,254000) n1 c1 f80\nL1 (-762000,-762000)-(-254000,-254000) n1 c1 f80\n"
       "L1 (0,254000)-(2540000,254000) n1 c1 f80\nL1 (107000,147000)-(147000,107000) n2 c1 f80\n"
       "L1 (2540000,0)-(2540000,254000) n1 c1 f80\n",
       nullptr},
      {"far corner: the section's line runs on to the diagonal, which is trimmed",
       [] {
         ASSERT_NE(pin(0, 0, 1), nullptr);
         ASSERT_NE(pin(13 * G, 3 * G, 1), nullptr);
         place(0, 0, 10 * G, 0);
         place(10 * G, 0, 13 * G, 3 * G);
       },
       5 * G, 0, 5 * G, G, 1,
       "L1 (0,0)-(0,254000) n1 c1 f80\nL1 (0,254000)-(2794000,254000) n1 c1 f80\n"
       "L1 (2794000,254000)-(3302000,762000) n1 c1 f80\n",
       nullptr},
      {"near corner: a leg from the corner joins the moved line",
       [] {
         ASSERT_NE(pin(0, 0, 1), nullptr);
         ASSERT_NE(pin(11 * G, 6 * G, 1), nullptr);
         place(0, 0, 10 * G, 0);
         place(10 * G, 0, 11 * G, G);
         place(11 * G, G, 11 * G, 6 * G);
       },
       5 * G, 0, 5 * G, 2 * G, 1,
       "L1 (0,0)-(0,508000) n1 c1 f80\nL1 (0,508000)-(2794000,508000) n1 c1 f80\n"
       "L1 (2794000,508000)-(2794000,1524000) n1 c1 f80\n",
       nullptr},
  };
  drag_cases::run(cases, std::size(cases));
}

}  // namespace

namespace {

TEST_F(ReconnectTest, DiagonalEndsGetLegsFromTheirNeighboursLines) {
  // '/' neighbours continue the dragged '/' at both ends; pins hold their
  // far ends. Moved left by one grid: at the first end the leg starts on the
  // neighbour's line level with the new end; at the second end there is no
  // neighbour there, so the leg runs along x from the old end.
  ASSERT_NE(pin(-4 * G, -4 * G, 1), nullptr);
  ASSERT_NE(pin(8 * G, 8 * G, 1), nullptr);
  place(-4 * G, -4 * G, 0, 0);
  place(0, 0, 4 * G, 4 * G);
  place(4 * G, 4 * G, 8 * G, 8 * G);
  reconnect(2 * G, 2 * G, TRC_DIAG_UP, -G, 0, 3 * G, 4 * G, 1, -G, DRAG_END1_LEG | DRAG_END2_LEG | DRAG_DRIVER);
  EXPECT_EQ(traces(),
            "L1 (-1016000,-1016000)-(-254000,-254000) n1 c1 f80\nL1 (-254000,-254000)-(-254000,0) n1 c1 f80\n"
            "L1 (-254000,0)-(762000,1016000) n1 c1 f80\nL1 (1016000,1016000)-(2032000,2032000) n1 c1 f80\n"
            "L1 (762000,1016000)-(1016000,1016000) n1 c1 f80\n");
}

// An end that the free extent stopped short of copper of another net is
// not set back to its shifted old place through that copper; the part left
// behind gets a leg instead.
TEST_F(DragNeighbourTest, EndsSetBackNeverPassCopperOfAnotherNet) {
  const DragCase cases[] = {
      {"a '/' with a diagonal neighbour at its old first end",
       [] {
         ASSERT_NE(pin(2 * G, -2 * G, 1), nullptr);
         ASSERT_NE(pin(4 * G, 4 * G, 1), nullptr);
         place(0, 0, 2 * G, -2 * G);
         place(0, 0, 4 * G, 4 * G);
         place(3 * G / 2 - 20000, G / 2 - 20000, 3 * G / 2 + 20000, G / 2 + 20000, 2);  // on the moved line
       },
       3 * G, 3 * G, 4 * G, 3 * G, 1,
       "L1 (0,0)-(254000,254000) n1 c1 f80\nL1 (0,0)-(508000,-508000) n1 c1 f80\n"
       "L1 (1016000,1016000)-(1270000,1016000) n1 c1 f80\nL1 (254000,254000)-(508000,254000) n1 c1 f80\n"
       "L1 (361000,107000)-(401000,147000) n2 c1 f80\nL1 (508000,254000)-(1270000,1016000) n1 c1 f80\n",
       nullptr},
      {"a horizontal whose diagonal neighbour cannot be followed",
       [] {
         ASSERT_NE(pin(-4 * G, -4 * G, 1), nullptr);
         ASSERT_NE(pin(10 * G, 0, 1), nullptr);
         place(-4 * G, -4 * G, 0, 0);
         place(0, 0, 10 * G, 0);
         place(G / 2 - 20000, G - 20000, G / 2 + 20000, G + 20000, 2);          // on the moved line
         place(G / 2 - 20000, G / 2 + 20000, G / 2 + 20000, G / 2 - 20000, 2);  // on the neighbour's way
       },
       5 * G, 0, 5 * G, G, 1,
       "L1 (-1016000,-1016000)-(0,0) n1 c1 f80\nL1 (0,0)-(254000,0) n1 c1 f80\n"
       "L1 (107000,147000)-(147000,107000) n2 c1 f80\nL1 (107000,234000)-(147000,274000) n2 c1 f80\n"
       "L1 (254000,0)-(254000,254000) n1 c1 f80\nL1 (254000,254000)-(2540000,254000) n1 c1 f80\n"
       "L1 (2540000,0)-(2540000,254000) n1 c1 f80\n",
       nullptr},
  };
  drag_cases::run(cases, std::size(cases));
}

// A '\' between a horizontal and a vertical, moved up without the slide:
// the first end, stopped short by copper of another net on the moved line,
// stays on the horizontal's line instead of going back to its shifted old
// place through that copper.
TEST_F(DragNeighbourTest, ADiagonalsEndIsNotPutBackThroughAnObstacle) {
  ASSERT_NE(pin(-4 * G, 0, 1), nullptr);
  ASSERT_NE(pin(4 * G, -8 * G, 1), nullptr);
  place(-4 * G, 0, 0, 0);
  place(0, 0, 4 * G, -4 * G);
  place(4 * G, -4 * G, 4 * G, -8 * G);
  place(G / 2 - 20000, G / 2 - 20000, G / 2 + 20000, G / 2 + 20000, 2);  // on the moved line
  TrcHandle* e = trc_find_at(2 * G, -2 * G, 1, 1, TRC_DIAG_DOWN);
  ASSERT_NE(e, nullptr);
  drag_set_in_progress(1);
  EXPECT_EQ(trc_drag_section(e, 2 * G, -G, 0, 0, G, 2, DRAG_DRIVER | DRAG_NO_SLIDE), 1);
  drag_set_in_progress(0);
  trc_handle_free(e);
  trc_drag_marks_clear();
  EXPECT_EQ(traces(),
            "L1 (-1016000,0)-(254000,0) n1 c1 f80\nL1 (1016000,-2032000)-(1016000,-762000) n1 c1 f80\n"
            "L1 (107000,107000)-(147000,147000) n2 c1 f80\nL1 (254000,0)-(1016000,-762000) n1 c1 f80\n");
  EXPECT_EQ(shorts(), "");
}

}  // namespace

namespace {

class SlideTest : public EditTest {
 protected:
  // A '/' from (4G, 0) to (8G, 4G) between a horizontal on the left and a
  // vertical from its upper end; pins hold the far ends.
  static void slide_board(int32_t vertical_far_y) {
    ASSERT_NE(pin(0, 0, 1), nullptr);
    ASSERT_NE(pin(8 * G, vertical_far_y, 1), nullptr);
    place(0, 0, 4 * G, 0);
    place(4 * G, 0, 8 * G, 4 * G);
    place(8 * G, 4 * G, 8 * G, vertical_far_y);
  }
  // The slide called as the driver calls it, with the contact lists of the
  // '/' at (6G, 2G); the drag marks are cleared afterwards.
  static int32_t slide(int32_t nx1, int32_t ny1, int32_t nx2, int32_t ny2, int32_t g) {
    TrcHandle* e = trc_find_at(6 * G, 2 * G, 1, 1, TRC_DIAG_UP);
    if (!e) return -1;
    ConnNode* traces = conn_traces_at_trace(e);
    ConnNode* pads = conn_pads_at_trace(e);
    drag_set_in_progress(1);
    const int32_t r = trc_drag_diagonal(e, 6 * G + g, 2 * G, nx1, ny1, nx2, ny2, traces, pads, 1, g, DRAG_DRIVER);
    drag_set_in_progress(0);
    conn_list_free(traces);
    conn_pad_list_free(pads);
    trc_handle_free(e);
    trc_drag_marks_clear();
    return r;
  }
};

TEST_F(SlideTest, ADiagonalSlidesAlongItsNeighboursWithoutLegs) {
  const DragCase cases[] = {
      {"right: the horizontal lengthens, the vertical below shortens",
       [] { slide_board(-6 * G); }, 6 * G, 2 * G, 7 * G, 2 * G, 1,
       "L1 (0,0)-(1270000,0) n1 c1 f80\nL1 (1270000,0)-(2032000,762000) n1 c1 f80\n"
       "L1 (2032000,-1524000)-(2032000,762000) n1 c1 f80\n",
       nullptr},
      {"left: the horizontal shortens, the diagonal grows, the vertical above shortens",
       [] { slide_board(10 * G); }, 6 * G, 2 * G, 5 * G, 2 * G, 1,
       "L1 (0,0)-(762000,0) n1 c1 f80\nL1 (2032000,1270000)-(2032000,2540000) n1 c1 f80\n"
       "L1 (762000,0)-(2032000,1270000) n1 c1 f80\n",
       nullptr},
  };
  drag_cases::run(cases, std::size(cases));
}

TEST_F(SlideTest, TheSlideTakesItsEndsInEitherOrderAndStopsAtACorner) {
  const std::string slid =
      "L1 (0,0)-(1524000,0) n1 c1 f80\nL1 (1524000,0)-(2032000,508000) n1 c1 f80\n"
      "L1 (2032000,508000)-(2032000,2540000) n1 c1 f80\n";
  struct Case {
    const char* name;
    int32_t nx1, ny1, nx2, ny2, g;
    std::string traces;
  } const cases[] = {
      {"ends in the element's order", 6 * G, 0, 10 * G, 4 * G, 2 * G, slid},
      {"ends exchanged", 10 * G, 4 * G, 6 * G, 0, 2 * G, slid},
      {"a move beyond the extent leaves a corner", 10 * G, 0, 14 * G, 4 * G, 6 * G,
       "L1 (0,0)-(2032000,0) n1 c1 f80\nL1 (2032000,0)-(2032000,2540000) n1 c1 f80\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    trc_clear_all();
    pad_tree_clear();
    slide_board(10 * G);
    EXPECT_EQ(slide(c.nx1, c.ny1, c.nx2, c.ny2, c.g), 1);
    EXPECT_EQ(traces(), c.traces);
    EXPECT_EQ(store_check::faults(), "");
    EXPECT_EQ(shorts(), "");
  }
}

TEST_F(SlideTest, ExchangedEndsAreCheckedBeforeTheSlide) {
  slide_board(10 * G);
  place(7 * G - 20000, G + 20000, 7 * G + 20000, G - 20000, 2);  // on the new line
  const std::string before = traces();
  EXPECT_EQ(slide(10 * G, 4 * G, 6 * G, 0, 2 * G), 0);
  EXPECT_EQ(traces(), before);
}

}  // namespace
