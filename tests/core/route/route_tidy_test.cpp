// What the router does after each connection: the clean-up that moves
// router-made elements off pin centre lines, and the trace solve that
// merges same-net pieces on nearby rows.
#include <gtest/gtest.h>

#include <vector>

#include "core/route/route_cleanup.h"
#include "core/route/trace_solve.h"
#include "core/route/route_services.h"
#include "tests/core/route/route_fixture.h"

namespace {

constexpr uint8_t kMade = TRC_FLAG_VARIABLE | TRC_FLAG_ROUTED;

class RouteTidy : public RouteTest {
 protected:
  // A router-made straight element.
  static void made(TrcKind kind, int32_t key, int32_t s1, int32_t s2, uint32_t net, uint8_t flags = kMade) {
    ASSERT_NE(trc_insert_line(kind, key, s1, s2, 1, net, kTrack, flags), nullptr);
  }
  // Rows (key) of the horizontal elements of layer 1 covering x.
  static std::vector<int32_t> rows_at(int32_t x) {
    std::vector<int32_t> rows;
    for (const Element& e : elements())
      if (e.layer == 1 && e.y1 == e.y2 && e.x1 <= x && x <= e.x2) rows.push_back(e.y1);
    return rows;
  }
};

TEST_F(RouteTidy, SameNetPiecesOnNearbyRowsAreMergedAtTheOverlap) {
  made(TRC_HORZ, 0, 0, 20 * kMm, 1);
  made(TRC_HORZ, 1 * kMm, 5 * kMm, 9 * kMm, 1);
  EXPECT_EQ(trc_merge_pass(), 1);
  EXPECT_EQ(rows_at(7 * kMm), std::vector<int32_t>{0});
  EXPECT_TRUE(copper_clean());
}

TEST_F(RouteTidy, OtherNetsAndUnflaggedPiecesAreLeftAlone) {
  struct Case {
    uint32_t net2;
    uint8_t flags1, flags2;
  };
  for (const Case& c : {Case{2, kMade, kMade}, Case{1, TRC_FLAG_VARIABLE, TRC_FLAG_VARIABLE}}) {
    trc_clear_all();
    made(TRC_HORZ, 0, 0, 20 * kMm, 1, c.flags1);
    made(TRC_HORZ, 1 * kMm, 5 * kMm, 9 * kMm, c.net2, c.flags2);
    const std::vector<Element> before = elements();
    EXPECT_EQ(trc_merge_pass(), 1);
    EXPECT_EQ(elements().size(), before.size());
    EXPECT_EQ((std::vector<int32_t>{0, 1 * kMm}), rows_at(7 * kMm)) << "net " << c.net2;
  }
}

// A pass ends its layer at the first change, so pairs far apart merge one a
// pass: 25 pairs all merge, of 26 one is left.
TEST_F(RouteTidy, AtMost25PassesOverTheWorkArea) {
  for (const int pairs : {25, 26}) {
    trc_clear_all();
    for (int i = 0; i < pairs; ++i) {
      const int32_t x = -24 * kMm + (i % 6) * 8 * kMm, y = -24 * kMm + (i / 6) * 9 * kMm;
      made(TRC_HORZ, y, x, x + 5 * kMm, 1);
      made(TRC_HORZ, y + 1 * kMm, x + 1 * kMm, x + 3 * kMm, 1);
    }
    EXPECT_EQ(trc_merge_pass(), 1);
    int left = 0;
    for (const Element& e : elements()) left += e.y1 == e.y2 && (e.y1 + 24 * kMm) % (9 * kMm) != 0;
    EXPECT_EQ(left, pairs - 25 > 0 ? pairs - 25 : 0) << pairs << " pairs";
  }
}

// A long piece two grids above another net's moves one grid towards it when
// "Hugging" is on, never in the via reduction, and a short piece never.
TEST_F(RouteTidy, HuggingMovesALongPieceTowardsTheBusierSide) {
  struct Case {
    int32_t hugging, reducing, half_length, row_after;
  };
  for (const Case& c : {Case{1, 0, 10 * kMm, -kGrid}, Case{0, 0, 10 * kMm, 0}, Case{1, 1, 10 * kMm, 0},
                        Case{1, 0, 1270000, -kGrid}, Case{1, 0, 1269999, 0}}) {
    trc_clear_all();
    route_set_hugging(c.hugging);
    route_reducing = c.reducing;
    made(TRC_HORZ, 0, -c.half_length, c.half_length, 1);
    made(TRC_HORZ, -2 * kGrid, -12 * kMm, 12 * kMm, 2, TRC_FLAG_VARIABLE);
    EXPECT_EQ(trc_merge_pass(), 1);
    EXPECT_EQ(rows_at(0), (std::vector<int32_t>{-2 * kGrid, c.row_after}))
        << "hugging " << c.hugging << " reducing " << c.reducing << " length " << 2 * c.half_length;
    EXPECT_TRUE(copper_clean());
  }
  route_reducing = 0;
}

TEST_F(RouteTidy, ABreakBetweenPassesEndsTheSolveWithZero) {
  made(TRC_HORZ, 0, 0, 20 * kMm, 1);
  made(TRC_HORZ, 1 * kMm, 5 * kMm, 9 * kMm, 1);
  shell.key(27);  // Escape
  EXPECT_EQ(trc_merge_pass(), 0);
  EXPECT_EQ((std::vector<int32_t>{0, 1 * kMm}), rows_at(7 * kMm));
}

TEST_F(RouteTidy, AnElementOnAPinLineMovesOnlyOverALongEnoughLeg) {
  // A horizontal piece on the row y = 0 ending in a corner with a vertical
  // leg going up; the leg of 2,540,000 is an elbow that is not dragged.
  for (const int32_t leg : {2540000, 2540001 + 2 * kGrid}) {
    trc_clear_all();
    made(TRC_HORZ, 0, -10 * kMm, 0, 1);
    made(TRC_VERT, 0, 0, leg, 1, TRC_FLAG_ROUTED);
    TrcHandle* t = trc_find_at(-5 * kMm, 0, 0, 1, TRC_HORZ);
    ASSERT_NE(t, nullptr);
    const int32_t moved = route_move_elem(t, 0, 0, 2);
    trc_handle_free(t);
    EXPECT_EQ(moved, leg > 2540000 ? 1 : 0) << leg;
    const std::vector<int32_t> rows = rows_at(-1);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0] > 0, leg > 2540000) << leg;
  }
}

TEST_F(RouteTidy, ViasAreNeverThePinsMovedFrom) {
  made(TRC_HORZ, 0, -10 * kMm, 0, 1);
  PadHandle* v = via(2 * kMm, 0, 1);
  TrcHandle* t = trc_find_at(-5 * kMm, 0, 0, 1, TRC_HORZ);
  ASSERT_NE(t, nullptr);
  // The pin search's visitor skips the via whatever the element.
  EXPECT_EQ(route_cleanup_elem(t), -1);
  trc_handle_free(t);
  pad_handle_free(v);
  EXPECT_EQ(rows_at(-1), std::vector<int32_t>{0});
}

// A diagonal beside two pins of a row has its far end shifted one move step
// across the row, which moves it away from the pin its end is nearer to.
TEST_F(RouteTidy, ADiagonalIsShiftedAwayFromThePin) {
  struct Case {
    TrcKind kind;
    int32_t key, key_after;
  };
  PadHandle* a = th(0, 0, 1);
  PadHandle* b = th(2540000, 0, 1);
  for (const Case& c : {Case{TRC_DIAG_UP, 1 * kMm, 1 * kMm + kGrid}, Case{TRC_DIAG_UP, -1 * kMm, -1 * kMm - kGrid},
                        Case{TRC_DIAG_DOWN, 1 * kMm, 1 * kMm + kGrid},
                        Case{TRC_DIAG_DOWN, -1 * kMm, -1 * kMm - kGrid}}) {
    trc_clear_all();
    // The diagonal from y = -3 mm to y = 3 mm, a vertical leg at each end.
    const int32_t run = c.kind == TRC_DIAG_UP ? 1 : -1;
    const int32_t xa = c.kind == TRC_DIAG_UP ? c.key - 3 * kMm : c.key + 3 * kMm, xb = xa + run * 6 * kMm;
    ASSERT_NE(trc_insert(xa, -3 * kMm, xb, 3 * kMm, 1, 1, kTrack, kMade), nullptr);
    made(TRC_VERT, xa, -8 * kMm, -3 * kMm, 1);
    made(TRC_VERT, xb, 3 * kMm, 8 * kMm, 1);
    TrcHandle* t = trc_find_at(c.key, 0, 1, 1, c.kind);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(route_pin_pair(t, a, b), 1) << c.kind << " " << c.key;
    trc_handle_free(t);
    std::vector<int32_t> keys;
    for (const Element& e : elements())
      if (e.x1 != e.x2 && e.y1 != e.y2) keys.push_back(c.kind == TRC_DIAG_UP ? e.x1 - e.y1 : e.x1 + e.y1);
    EXPECT_EQ(keys, std::vector<int32_t>{c.key_after}) << c.kind << " " << c.key;
    EXPECT_TRUE(copper_clean());
  }
  pad_handle_free(a);
  pad_handle_free(b);
}

// A piece on the row of two surface pins that ends in a via beside the
// nearer pin: the via goes into that pin (it has copper on every layer of
// the via), one via less made.
TEST_F(RouteTidy, AViaBesideASurfacePinMovesIntoIt) {
  PadHandle* a = pin(0, 0, 1, kSmdPad, 0, 0x3);
  PadHandle* b = pin(2540000, 0, 1, kSmdPad, 0, 0x3);
  PadHandle* v = pad_insert(1270000, 0, nullptr, 1, kVia, 0, 0, 0, 0x3, PAD_PIN_VIA);
  made(TRC_HORZ, 0, 1270000, 6 * kMm, 1);
  made(TRC_VERT, 6 * kMm, 0, 5 * kMm, 1);
  ASSERT_TRUE(copper_clean());
  route_vias_made = 1;
  TrcHandle* t = trc_find_at(3 * kMm, 0, 0, 1, TRC_HORZ);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(route_pin_pair(t, a, b), 1);
  trc_handle_free(t);
  EXPECT_EQ(route_vias_made, 0);
  EXPECT_FALSE(pad_exists_at(1270000, 0));
  EXPECT_TRUE(copper_clean());
  for (PadHandle* h : {a, b, v}) pad_handle_free(h);
}

// The drag moves a whole section: the leg it lays where the section's end
// follows a diagonal, 18 mm from the point dragged, must keep its
// clearances too (here it would cross net 2).
TEST_F(RouteTidy, ACheckedDragChecksTheWholeSectionItMoved) {
  made(TRC_HORZ, -1270000, -25 * kMm, -21270000, 1);
  ASSERT_NE(trc_insert(-21270000, -1270000, -20 * kMm, 0, 1, 1, kTrack, kMade), nullptr);
  made(TRC_HORZ, 0, -20 * kMm, 0, 1);
  made(TRC_VERT, 0, -1270000, 2540000, 1);
  made(TRC_HORZ, 2540000, -24 * kMm, 0, 1);
  made(TRC_HORZ, 1270000, -22500000, -17500000, 2, TRC_FLAG_VARIABLE);
  ASSERT_TRUE(copper_clean());
  trc_solv_drag(-2 * kMm, 0, -2 * kMm, 2540000, 1);
  EXPECT_TRUE(copper_clean());
}

// A short piece between two small pins of another net, legs going up from
// both ends, below a column of such pin pairs a grid apart: each move leaves
// it on the next pair's row, so every sweep moves it on (twice, with the
// straightening drag) until it is off the column or 25 sweeps are made.
TEST_F(RouteTidy, AtMost25CleanUpSweeps) {
  constexpr uint8_t kSmall = 22;
  for (int row = 0; row < 3; ++row) tec_pad_row(row)[kSmall] = PadStackEntry{300000, 300000, 300000, 0, 254000, {}};
  struct Case {
    int32_t rows, row_after;
  };
  for (const Case& c : {Case{8, 8}, Case{50, 50}, Case{54, 50}}) {
    trc_clear_all();
    std::vector<PadHandle*> pins;
    const auto row = [](int32_t k) { return (k - 32) * kGrid; };
    for (int32_t k = 0; k < c.rows; ++k)
      for (const int32_t x : {-1270000, 1270000}) pins.push_back(pin(x, row(k), 2, kSmall, 0, 0x1));
    rt_set_active(1);
    made(TRC_VERT, -500000, row(0), row(c.rows) + 5 * kMm, 1);
    made(TRC_HORZ, row(0), -500000, 500000, 1);
    made(TRC_VERT, 500000, row(0), row(c.rows) + 5 * kMm, 1);
    ASSERT_TRUE(copper_clean());
    route_cleanup(1);
    rt_set_active(0);
    EXPECT_EQ(rows_at(0), std::vector<int32_t>{row(c.row_after)}) << c.rows << " rows";
    EXPECT_TRUE(copper_clean());
    for (PadHandle* p : pins) {
      pad_unlink(p);
      pad_handle_free(p);
    }
  }
}

TEST_F(RouteTidy, PinSideTable) {
  PadHandle* drilled = th(0, 0, 1);
  PadHandle* surface = pin(5 * kMm, 0, 2, kSmdPad, 0, 0x1);
  // Layer 1 is vertical, layer 2 horizontal (the fixture's directions).
  struct Case {
    int32_t layer, kind;
    const PadHandle* pin;
    int32_t ok;
  };
  for (const Case& c : {Case{1, TRC_DIAG_UP, drilled, 1}, Case{1, TRC_HORZ, drilled, 1},
                        Case{1, TRC_VERT, drilled, 0}, Case{1, TRC_VERT, surface, 1},
                        Case{2, TRC_HORZ, surface, 0}, Case{2, TRC_VERT, drilled, 1}})
    EXPECT_EQ(route_pin_side_ok(c.layer, c.kind, c.pin), c.ok) << c.layer << " " << c.kind;
  pad_handle_free(drilled);
  pad_handle_free(surface);
}

}  // namespace
