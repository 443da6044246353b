#include "core/copper/via_ops.h"

#include "core/copper/net_highlight.h"
#include "core/copper/pad_geometry.h"
#include "tests/core/copper/edit_fixture.h"

namespace {

class ViaTest : public EditTest {
 protected:
  // A pin at each far end keeps the traces from being trimmed as dangling.
  void trace_to(int32_t x_far, int32_t x, int32_t layer) {
    if (!pad_exists_at(x_far, 0)) pad_handle_free(pin(x_far, 0, 1));
    place(x_far, 0, x, 0, 1, layer);
  }
  static PadHandle* at(int32_t x, int32_t y) { return pad_get_at(x, y); }
};

struct ShiftCase {
  const char* name;
  int32_t grid;
  bool blocked;      // a via of another net stands beside the target
  int32_t result;
  bool lands_unshifted;
};

TEST_F(ViaTest, CoarseGridClearsTheShiftOnlyWhenTheMoveIsMade) {
  int32_t dx = 0, dy = 0;
  ASSERT_EQ(pad_diag_offset(2, &dx, &dy, kVia), 1);
  ASSERT_NE(dx, 0);
  const ShiftCase cases[] = {
      {"fine grid keeps the shift", 254000, false, 1, false},
      {"coarse grid lands unshifted", 1270000, false, 1, true},
      {"coarse grid, refused: nothing changes", 1270000, true, 0, false},
  };
  for (const ShiftCase& c : cases) {
    SCOPED_TRACE(c.name);
    trc_clear_all();
    pad_tree_clear();
    grid_set(c.grid);
    ASSERT_NE(span_via(dx, dy, 1, kSpanAll, kVia, 2), nullptr);  // centre (0, 0)
    trace_to(-2000000, 0, 1);
    trace_to(-2000000, 0, 2);
    if (c.blocked) {
      ASSERT_NE(span_via(1000000, 300, 2, kSpanAll, kVia), nullptr);
    }
    const std::string traces_before = traces(), pads_before = pads();
    PadHandle* v = at(dx, dy);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(via_move(v, 1000000, 0), c.result);
    pad_handle_free(v);
    EXPECT_EQ(drag_in_progress(), 0);
    if (c.result == 0) {
      EXPECT_EQ(pads(), pads_before);
      EXPECT_EQ(traces(), traces_before);
      continue;
    }
    PadHandle* moved = c.lands_unshifted ? at(1000000, 0) : at(1000000 + dx, dy);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->rec->shift, c.lands_unshifted ? 0 : 2);
    pad_handle_free(moved);
    EXPECT_EQ(traces(),
              "L1 (-2000000,0)-(1000000,0) n1 c1 f80\nL2 (-2000000,0)-(1000000,0) n1 c1 f80\n");
  }
}

struct MergeCase {
  const char* name;
  uint8_t partner_span;  // span byte of the via at the target
  const char* partner_after;
};

TEST_F(ViaTest, MovingOntoANarrowerViaOfTheNetMergesWithTheSpanWidened) {
  const MergeCase cases[] = {
      {"default code of the wider span", kSpanBottom, "via (1000000,0) n1 c240 Lf span2 shift0\n"},
      {"own code kept", kSpanBottom | PAD_SPAN_OWN_CODE, "via (1000000,0) n1 c248 Lf span2 shift0\n"},
  };
  for (const MergeCase& c : cases) {
    SCOPED_TRACE(c.name);
    trc_clear_all();
    pad_tree_clear();
    ASSERT_NE(span_via(0, 0, 1, kSpanTop, kHalfVia), nullptr);                // layers 1 and 4
    ASSERT_NE(span_via(1000000, 0, 1, c.partner_span, kHalfVia), nullptr);    // layers 2 and 3
    place(-1000000, 0, 0, 0, 1, 1);
    place(1000000, 0, 2000000, 0, 1, 2);
    ASSERT_NE(pin(-1000000, 0, 1), nullptr);
    ASSERT_NE(pin(2000000, 0, 1), nullptr);
    PadHandle* v = at(0, 0);
    EXPECT_EQ(via_move(v, 1000000, 0), 1);
    pad_handle_free(v);
    EXPECT_EQ(pads(),
              std::string("pin (-1000000,0) n1 c10 Lf\npin (2000000,0) n1 c10 Lf\n") + c.partner_after);
    EXPECT_EQ(traces(), "L1 (-1000000,0)-(1000000,0) n1 c1 f80\nL2 (1000000,0)-(2000000,0) n1 c1 f80\n");
    EXPECT_EQ(store_check::faults(), "");
  }
}

TEST_F(ViaTest, MovingOntoAnotherNetOrAPinLackingALayerIsRefused) {
  struct Row {
    const char* name;
    bool pin_target;
    uint32_t net;
  } rows[] = {{"via of another net", false, 2}, {"top-layer pin of the net", true, 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    trc_clear_all();
    pad_tree_clear();
    full_via(0, 0);
    trace_to(-1000000, 0, 1);
    trace_to(-1000000, 0, 2);
    if (r.pin_target) {
      ASSERT_NE(pin(1000000, 0, r.net, kSquare, 0, 0x1), nullptr);
    } else {
      full_via(1000000, 0, r.net);
    }
    const std::string before = pads() + traces();
    PadHandle* v = at(0, 0);
    EXPECT_EQ(via_move(v, 1000000, 0), 0);
    pad_handle_free(v);
    EXPECT_EQ(pads() + traces(), before);
  }
}

TEST_F(ViaTest, AViaLeftOnOneLayerAfterTheMoveIsDeleted) {
  full_via(0, 0);
  trace_to(-1000000, 0, 1);
  PadHandle* v = at(0, 0);
  EXPECT_EQ(via_move(v, 1000000, 0), 1);
  pad_handle_free(v);
  EXPECT_EQ(pads(), "pin (-1000000,0) n1 c10 Lf\n");
  EXPECT_EQ(traces(), "L1 (-1000000,0)-(1000000,0) n1 c1 f80\n");
}

TEST_F(ViaTest, HorizontalTraceFollowsAViaMovedStraightUpAlongItsOwnLineFirst) {
  full_via(0, 0);
  trace_to(-1000000, 0, 1);
  trace_to(1000000, 0, 2);
  // Copper of another net on the traces' moved lines keeps them from being
  // dragged up whole.
  place(-1000, 499000, -1000, 501000, 2, 1);
  place(1000, 499000, 1000, 501000, 2, 2);
  PadHandle* v = at(0, 0);
  EXPECT_EQ(via_move(v, 0, 500000), 1);
  pad_handle_free(v);
  EXPECT_EQ(traces(),
            "L1 (-1000,499000)-(-1000,501000) n2 c1 f80\nL1 (-1000000,0)-(0,0) n1 c1 f80\n"
            "L1 (0,0)-(0,500000) n1 c1 f80\nL2 (0,0)-(0,500000) n1 c1 f80\n"
            "L2 (0,0)-(1000000,0) n1 c1 f80\nL2 (1000,499000)-(1000,501000) n2 c1 f80\n");
  EXPECT_NE(pad_get_at(0, 500000), nullptr);
}

TEST_F(ViaTest, ADiagonalMoveLetsAHorizontalTraceFollowWithOneDiagonalSection) {
  EXPECT_EQ(via_move_direction(0, 0, 500000, -500000), 8);
  full_via(0, 0);
  trace_to(-1000000, 0, 1);
  trace_to(-1000000, 0, 2);
  full_via(500000, 0, 2);  // blocks the route along the trace's own line
  PadHandle* v = at(0, 0);
  EXPECT_EQ(via_move(v, 500000, -500000), 1);
  pad_handle_free(v);
  EXPECT_EQ(traces(),
            "L1 (-1000000,0)-(0,0) n1 c1 f80\nL1 (0,0)-(500000,-500000) n1 c1 f80\n"
            "L2 (-1000000,0)-(0,0) n1 c1 f80\nL2 (0,0)-(500000,-500000) n1 c1 f80\n");
}

TEST_F(ViaTest, UnusedViasAreThoseNoCopperOfTheirNetTouches) {
  full_via(0, 0, 1);        // a trace of its net: used
  full_via(1000000, 0, 1);  // only another net's trace: unused
  full_via(2000000, 0, 1);  // on the fill edge of a copper area of its net: used
  full_via(3000000, 0, 3);  // nothing, but of another net than the filter
  place(-500000, 0, 0, 0, 1);
  place(1000000, 0, 1000000, 500000, 2);
  ASSERT_NE(area({{1500000, -500000, 2000000, 500000}}, 1), nullptr);
  via_delete_unused_net(1);
  EXPECT_EQ(pads(),
            "via (0,0) n1 c240 Lf span2 shift0\nvia (2000000,0) n1 c240 Lf span2 shift0\n"
            "via (3000000,0) n3 c240 Lf span2 shift0\n");
  EXPECT_EQ(design_modified(), 0);
  via_delete_unused_cmd();
  EXPECT_EQ(pads(), "via (0,0) n1 c240 Lf span2 shift0\nvia (2000000,0) n1 c240 Lf span2 shift0\n");
  EXPECT_NE(design_modified(), 0);
}

TEST_F(ViaTest, DeleteSingleViaAsksAndRefusesPins) {
  full_via(0, 0);
  ASSERT_NE(pin(1000000, 0, 1), nullptr);
  shell.point(1000000, 0);  // a pin: error box
  shell.point(0, 0);
  shell.answer_box(7);      // No: kept
  shell.point(0, 0);
  shell.answer_box(6);      // Yes: deleted
  shell.key(27);
  EXPECT_EQ(via_delete_cmd(), 1);
  EXPECT_EQ(pads(), "pin (1000000,0) n1 c10 Lf\n");
  ASSERT_EQ(shell.boxes.size(), 3u);
  EXPECT_NE(design_modified(), 0);
}

TEST_F(ViaTest, TracesFollowAMovedComponentPad) {
  ASSERT_NE(pin(-1000000, 0, 1), nullptr);
  PadHandle* old_pad = pin(0, 0, 1);
  place(-1000000, 0, 0, 0, 1, 1);
  place(-1000, 499000, -1000, 501000, 2, 1);  // keeps the trace from being dragged up whole
  PadHandle* new_pad = pad_handle_copy(pad_handle_alloc(), old_pad);
  ASSERT_EQ(pad_move(new_pad, 0, 500000), 1);
  // The arrays may hold a gap where a shape has no pin for a pad index.
  PadHandle* news[2] = {nullptr, new_pad};
  PadHandle* olds[2] = {nullptr, old_pad};
  cmp_move_trace_ends(news, olds, 2);
  EXPECT_EQ(traces(),
            "L1 (-1000,499000)-(-1000,501000) n2 c1 f80\nL1 (-1000000,0)-(0,0) n1 c1 f80\n"
            "L1 (0,0)-(0,500000) n1 c1 f80\n");
  pad_handle_free(new_pad);
  pad_handle_free(old_pad);
}

}  // namespace

namespace {

TEST_F(ViaTest, MovePossibleAnswersWithoutChangingAnything) {
  full_via(0, 0);
  trace_to(-1000000, 0, 1);
  trace_to(-1000000, 0, 2);
  full_via(2000000, 300, 2);  // blocks (2,000,000, 0)
  const std::string before = pads() + traces();
  PadHandle* v = at(0, 0);
  EXPECT_EQ(via_move_possible(v, 1000000, 0), 1);
  EXPECT_EQ(via_move_possible(v, 2000000, 0), 0);
  v->rec->shift |= VIA_MOVING_MARK;  // a via being moved answers at once
  EXPECT_EQ(via_move_possible(v, 2000000, 0), 1);
  v->rec->shift &= static_cast<uint8_t>(~VIA_MOVING_MARK);
  pad_handle_free(v);
  EXPECT_EQ(pads() + traces(), before);
  EXPECT_EQ(drag_in_progress(), 0);
}

}  // namespace

namespace {

constexpr int32_t G = 254000;  // the mouse grid of the fixture

// A via move drags the sections attached to it sideways where they can go:
// a diagonal slides along the neighbour at its other end, held at this end
// by the moving via; a vertical moves whole and a pin at its far end gets a
// leg.
TEST_F(ViaTest, AViaMoveDragsAttachedSectionsSideways) {
  struct Case {
    const char* name;
    void (*board)();
    int32_t vx, vy, tx, ty;  // the via and its new centre
    const char* traces;
  } const cases[] = {
      {"a diagonal held by the via slides",
       [] {
         full_via(8 * G, 4 * G);
         ASSERT_NE(pin(0, 0, 1), nullptr);
         ASSERT_NE(pin(14 * G, 4 * G, 1), nullptr);
         place(0, 0, 4 * G, 0);
         place(4 * G, 0, 8 * G, 4 * G);
         place(8 * G, 4 * G, 14 * G, 4 * G, 1, 2);
       },
       8 * G, 4 * G, 10 * G, 4 * G,
       "L1 (0,0)-(1524000,0) n1 c1 f80\nL1 (1524000,0)-(2540000,1016000) n1 c1 f80\n"
       "L2 (2540000,1016000)-(3556000,1016000) n1 c1 f80\n"},
      {"a diagonal slides down the vertical at its other end, its end held by the via",
       [] {
         full_via(4 * G, 0);
         ASSERT_NE(pin(8 * G, 10 * G, 1), nullptr);
         ASSERT_NE(pin(-6 * G, 0, 1), nullptr);
         place(4 * G, 0, 8 * G, 4 * G);
         place(8 * G, 4 * G, 8 * G, 10 * G);
         place(-6 * G, 0, 4 * G, 0, 1, 2);
       },
       4 * G, 0, 6 * G, 0,
       "L1 (1524000,0)-(2032000,508000) n1 c1 f80\nL1 (2032000,508000)-(2032000,2540000) n1 c1 f80\n"
       "L2 (-1524000,0)-(1524000,0) n1 c1 f80\n"},
      {"a vertical moves whole",
       [] {
         full_via(0, 0);
         ASSERT_NE(pin(0, 5 * G, 1), nullptr);
         ASSERT_NE(pin(-5 * G, 0, 1), nullptr);
         place(0, 0, 0, 5 * G);
         place(-5 * G, 0, 0, 0, 1, 2);
       },
       0, 0, G, 0,
       "L1 (0,1270000)-(254000,1270000) n1 c1 f80\nL1 (254000,0)-(254000,1270000) n1 c1 f80\n"
       "L2 (-1270000,0)-(254000,0) n1 c1 f80\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    trc_clear_all();
    pad_tree_clear();
    c.board();
    PadHandle* v = at(c.vx, c.vy);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(via_move(v, c.tx, c.ty), 1);
    pad_handle_free(v);
    EXPECT_EQ(traces(), c.traces);
    PadHandle* moved = at(c.tx, c.ty);
    EXPECT_NE(moved, nullptr);
    if (moved) pad_handle_free(moved);
    EXPECT_EQ(store_check::faults(), "");
    EXPECT_EQ(traces().find("fa0"), std::string::npos);  // no drag mark left
    EXPECT_EQ(drag_in_progress(), 0);
  }
}

}  // namespace

namespace {

// A via moved along the line of its own traces carries them: they grow or
// shrink along that line, and an end that led nowhere before the move stays
// where it was.
TEST_F(ViaTest, AViaMovedAlongItsTracesLineCarriesThem) {
  struct Case {
    const char* name;
    bool vertical;  // the traces run from the via down (else to its left)
    bool through;   // on layer 1 a second trace goes on beyond the via
    int32_t along;  // the via's move along that line
    const char* traces;
  } const cases[] = {
      {"up, lengthening", true, false, 2 * G,
       "L1 (0,-1270000)-(0,508000) n1 c1 f80\nL2 (0,-1270000)-(0,508000) n1 c1 f80\n"},
      {"down, shortening back over itself", true, false, -2 * G,
       "L1 (0,-1270000)-(0,-508000) n1 c1 f80\nL2 (0,-1270000)-(0,-508000) n1 c1 f80\n"},
      {"down past the traces' free ends", true, false, -7 * G,
       "L1 (0,-1778000)-(0,-1270000) n1 c1 f80\nL2 (0,-1778000)-(0,-1270000) n1 c1 f80\n"},
      {"right, lengthening", false, false, 2 * G,
       "L1 (-1270000,0)-(508000,0) n1 c1 f80\nL2 (-1270000,0)-(508000,0) n1 c1 f80\n"},
      {"left, shortening", false, false, -2 * G,
       "L1 (-1270000,0)-(-508000,0) n1 c1 f80\nL2 (-1270000,0)-(-508000,0) n1 c1 f80\n"},
      {"up into a trace going on beyond the via", true, true, 2 * G,
       "L1 (0,-1270000)-(0,1270000) n1 c1 f80\nL2 (0,-1270000)-(0,508000) n1 c1 f80\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    trc_clear_all();
    pad_tree_clear();
    full_via(0, 0);
    const int32_t fx = c.vertical ? 0 : -5 * G, fy = c.vertical ? -5 * G : 0;
    place(fx, fy, 0, 0, 1, 1);
    place(fx, fy, 0, 0, 1, 2);
    if (c.through) place(0, 0, -fx, -fy, 1, 1);
    const int32_t tx = c.vertical ? 0 : c.along, ty = c.vertical ? c.along : 0;
    PadHandle* v = at(0, 0);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(via_move(v, tx, ty), 1);
    pad_handle_free(v);
    EXPECT_EQ(traces(), c.traces);
    EXPECT_EQ(pads(), "via (" + std::to_string(tx) + "," + std::to_string(ty) + ") n1 c240 Lf span2 shift0\n");
    EXPECT_EQ(store_check::faults(), "");
  }
}

}  // namespace

namespace {

// On layer 1 a horizontal from a pin and a vertical to a free end meet at
// the via; layer 2 leads to a pin. Moved up, the horizontal is dragged
// through the new centre and the vertical keeps its free end.
TEST_F(ViaTest, AViaMovedAcrossAHorizontalKeepsTheFreeEndOfItsVertical) {
  struct Case {
    const char* name;
    int32_t free_y;  // the vertical's free end
    const char* traces;
  } const cases[] = {
      {"vertical below: lengthened up to the via", -5 * G,
       "L1 (-1270000,0)-(-1270000,254000) n1 c1 f80\nL1 (-1270000,254000)-(0,254000) n1 c1 f80\n"
       "L1 (0,-1270000)-(0,254000) n1 c1 f80\nL2 (0,254000)-(1270000,254000) n1 c1 f80\n"
       "L2 (1270000,0)-(1270000,254000) n1 c1 f80\n"},
      {"vertical above: shortened to the via", 5 * G,
       "L1 (-1270000,0)-(-1270000,254000) n1 c1 f80\nL1 (-1270000,254000)-(0,254000) n1 c1 f80\n"
       "L1 (0,254000)-(0,1270000) n1 c1 f80\nL2 (0,254000)-(1270000,254000) n1 c1 f80\n"
       "L2 (1270000,0)-(1270000,254000) n1 c1 f80\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    trc_clear_all();
    pad_tree_clear();
    full_via(0, 0);
    ASSERT_NE(pin(-5 * G, 0, 1), nullptr);
    ASSERT_NE(pin(5 * G, 0, 1), nullptr);
    place(-5 * G, 0, 0, 0, 1, 1);
    place(0, 0, 0, c.free_y, 1, 1);
    place(0, 0, 5 * G, 0, 1, 2);
    PadHandle* v = at(0, 0);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(via_move(v, 0, G), 1);
    pad_handle_free(v);
    EXPECT_EQ(traces(), c.traces);
    EXPECT_EQ(pads(), "pin (-1270000,0) n1 c10 Lf\npin (1270000,0) n1 c10 Lf\nvia (0,254000) n1 c240 Lf span2 shift0\n");
    EXPECT_EQ(store_check::faults(), "");
    EXPECT_EQ(drag_in_progress(), 0);
  }
}

}  // namespace
