/*
 * Checks how far trc_expand lets a segment S reach from a point P on it before the clearance of an
 * obstacle stops it, and how trc_snap_ends pulls moved ends onto a grid. Obstacles go into the
 * shared trace and pad stores first; the call then overwrites the end coordinates it was handed.
 * trc_expand_state_get afterwards tells which kind of obstacle limited each end. The fixture
 * defines one extra pad code and one extra width code, so that the distances to keep come out as
 * round numbers.
 */
#include "core/copper/trace_expand.h"

#include "tests/core/copper/edit_fixture.h"

namespace {

// The radius and the clearance add up to 599,995; half of code 1's width brings the last 5.
constexpr uint8_t kBigVia = 241;   // round, radius 300,000, clearance 299,995: c = 600,000 for code 1
constexpr uint8_t kWideCode = 3;   // width 989, clearance 499,500: c = 500,000 next to code 1

class ExpandTest : public EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    // The same entry goes into all three rows, so the via has one size whichever row is read.
    for (int row = 0; row < 3; ++row) tec_pad_row(row)[kBigVia] = PadStackEntry{300000, 300000, 600000, 300000, 299995, {}};
    tec_set_trace_width(kWideCode, 989);
    tec_set_trace_clearance(kWideCode, 499500);
  }
};

// The kind decides how the rest is read: a via uses only the first point and takes code as a pad
// code, a trace uses both points and takes it as a width code.
struct Obst {
  enum { kNone, kVia, kTrace, kOwnTrace, kOutline } what;
  int32_t x1, y1, x2, y2;  // a via at (x1, y1); a trace from (x1, y1) to (x2, y2)
  uint8_t code;
};

struct ExpandCase {
  const char* name;
  Obst obstacle;
  // When set, an obstacle that would otherwise shorten S makes the call fail instead.
  int32_t strict;
  int32_t result;
  // Where the result is 0 these are the starting values 0 and 10,000,000, because a failed call
  // must leave the ends alone.
  int32_t x1, x2;       // ends after the call (y stays 0)
  int32_t first_limit;  // limit kind codes
  int32_t second_limit;
};

TEST_F(ExpandTest, HorizontalSegmentStopsAtTheKeepOutOfEachObstacle) {
  // The via lies 400,000 off S with c = 600,000, so the end stops sqrt(600,000^2 - 400,000^2) =
  // 447,213.6 before x = 8,000,000, at 7,552,786; the fraction is rounded towards P on both sides.
  // The parallel trace lies 300,000 off with c = 500,000, which gives 400,000 and so 5,600,000.
  // Two code 1 traces need 30, hence 7,999,970 at a right angle, and 30 * sqrt(2) = 42.4 along S
  // at 45 degrees, hence 7,999,957.
  const ExpandCase cases[] = {
      {"nothing near", {Obst::kNone, 0, 0, 0, 0, 0}, 0, 1, 0, 10000000, 0, 0},
      {"via ahead pulls the second end back", {Obst::kVia, 8000000, 400000, 0, 0, kBigVia}, 0, 1, 0, 7552786, 0,
       EXPAND_LIMIT_PAD},
      {"via behind pushes the first end up", {Obst::kVia, 2000000, 400000, 0, 0, kBigVia}, 0, 1, 2447214, 10000000,
       EXPAND_LIMIT_PAD, 0},
      {"via at P fails", {Obst::kVia, 5000000, 400000, 0, 0, kBigVia}, 0, 0, 0, 10000000, 0, 0},
      {"parallel trace ahead", {Obst::kTrace, 6000000, 300000, 9000000, 300000, kWideCode}, 0, 1, 0, 5600000, 0,
       EXPAND_LIMIT_TRACE},
      {"crossing trace ahead", {Obst::kTrace, 8000000, -1000000, 8000000, 1000000, kCode10}, 0, 1, 0, 7999970, 0,
       EXPAND_LIMIT_TRACE},
      {"crossing trace behind", {Obst::kTrace, 2000000, -1000000, 2000000, 1000000, kCode10}, 0, 1, 2000030,
       10000000, EXPAND_LIMIT_TRACE, 0},
      {"45-degree trace ahead", {Obst::kTrace, 7000000, -1000000, 9000000, 1000000, kCode10}, 0, 1, 0, 7999957, 0,
       EXPAND_LIMIT_TRACE},
      {"trace across P fails with both ends recorded", {Obst::kTrace, 5000000, -1000000, 5000000, 1000000, kCode10},
       0, 0, 0, 10000000, EXPAND_LIMIT_TRACE, EXPAND_LIMIT_TRACE},
      {"own net trace across S", {Obst::kOwnTrace, 8000000, -1000000, 8000000, 1000000, kCode10}, 0, 1, 0, 10000000,
       0, 0},
      {"strict: a far obstacle fails", {Obst::kVia, 8000000, 400000, 0, 0, kBigVia}, 1, 0, 0, 10000000,
       EXPAND_LIMIT_PAD, EXPAND_LIMIT_PAD},
      // last: trc_clear_all leaves the outline layer alone
      {"board outline ahead: no record", {Obst::kOutline, 9000000, -1000000, 9000000, 1000000, 0}, 0, 1, 0, 8999975,
       0, 0},
  };
  for (const ExpandCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Both stores outlive a pass of the loop, so an obstacle left from the case before would limit
    // this one too.
    trc_clear_all();
    pad_tree_clear();
    const Obst& o = c.obstacle;
    if (o.what == Obst::kVia) {
      ASSERT_NE(span_via(o.x1, o.y1, 2, kSpanAll, o.code), nullptr);
    }
    if (o.what == Obst::kTrace || o.what == Obst::kOwnTrace) {
      // S is expanded for net 1, so a trace of net 2 is an obstacle and one of net 1 is not.
      ASSERT_NE(trc_insert(o.x1, o.y1, o.x2, o.y2, 1, o.what == Obst::kTrace ? 2 : 1, o.code, TRC_FLAG_VARIABLE),
                nullptr);
    }
    if (o.what == Obst::kOutline) {
      ASSERT_NE(trc_insert(o.x1, o.y1, o.x2, o.y2, TRC_LAYER_OUTLINE, TRC_NET_OUTLINE, 33, 0), nullptr);
    }
    int32_t x1 = 0, y1 = 0, x2 = 10000000, y2 = 0;
    // P is the middle of S, so an obstacle at a smaller x can only move the first end and one at a
    // larger x only the second.
    EXPECT_EQ(trc_expand(5000000, 0, &x1, &y1, &x2, &y2, 1, 1, kCode10, c.strict), c.result);
    EXPECT_EQ(x1, c.x1);
    EXPECT_EQ(x2, c.x2);
    EXPECT_EQ(y1, 0);
    EXPECT_EQ(y2, 0);
    void *first = nullptr, *second = nullptr;
    // Starting at -1 proves that an expected 0 was written by the call.
    int32_t fk = -1, sk = -1;
    trc_expand_state_get(&first, &fk, &second, &sk);
    EXPECT_EQ(fk, c.first_limit);
    EXPECT_EQ(sk, c.second_limit);
    // The record may be cast to PadHandle only when the kind says pad, so the kind is tested
    // first.
    if (sk == EXPAND_LIMIT_PAD) {
      EXPECT_EQ(static_cast<PadHandle*>(second)->x, o.x1);
    }
  }
}

// On a diagonal both coordinates of an end have to move by the same amount, or the segment would
// leave its 45-degree line.
TEST_F(ExpandTest, DiagonalAndVerticalSegmentsKeepTheirLine) {
  // a via of another net beside a '/' segment, ahead of P
  ASSERT_NE(span_via(6000000, 5500000, 2, kSpanAll, kBigVia), nullptr);
  int32_t x1 = 0, y1 = 0, x2 = 10000000, y2 = 10000000;
  ASSERT_EQ(trc_expand(2000000, 2000000, &x1, &y1, &x2, &y2, 1, 1, kCode10, 0), 1);
  EXPECT_EQ(x1, 0);
  EXPECT_EQ(x2 - y2, 0);  // still on the line
  EXPECT_LT(x2, 6000000);
  // the end keeps its distance, and one unit further would not
  const int64_t d2 = (int64_t{x2} - 6000000) * (x2 - 6000000) + (int64_t{y2} - 5500000) * (y2 - 5500000);
  // The end comes to about 5,407,217 on both axes, which is 592,783 and 92,783 away from the via;
  // the squares add up to 600,000 squared. Such squares do not fit in 32 bits, hence the int64_t.
  const int64_t n2 = (int64_t{x2} + 1 - 6000000) * (x2 + 1 - 6000000) + (int64_t{y2} + 1 - 5500000) * (y2 + 1 - 5500000);
  EXPECT_GE(d2, int64_t{600000} * 600000);
  EXPECT_LT(n2, int64_t{600000} * 600000);

  // Here the first end is the lower one, so it moves up to -3,000,000 + 447,214 = -2,552,786.
  int32_t vx1 = 0, vy1 = -10000000, vx2 = 0, vy2 = 10000000;  // vertical, the via beside it below P
  ASSERT_NE(span_via(400000, -3000000, 2, kSpanAll, kBigVia), nullptr);
  ASSERT_EQ(trc_expand(0, 0, &vx1, &vy1, &vx2, &vy2, 1, 1, kCode10, 0), 1);
  EXPECT_EQ(vy1, -2552786);
  EXPECT_EQ(vy2, 10000000);
  EXPECT_EQ(vx1, 0);
}

// A pad reaching farther up and down than sideways is found beside the
// segment by its height, not only its width.
TEST_F(ExpandTest, APadTallerThanWideBesideTheSegmentStopsIt) {
  constexpr uint8_t kTall = 242;
  for (int row = 0; row < 3; ++row) tec_pad_row(row)[kTall] = PadStackEntry{100000, 100000, 2000000, 0, 200000, {}};
  // The pad reaches 1,000,000 up and down but only 100,000 sideways. A search by width would look
  // 300,000 around the centre, which is 1,100,000 away from S, and miss it. The second end must
  // stop before the pad's left edge at 7,900,000.
  ASSERT_NE(span_via(8000000, 1100000, 2, kSpanAll, kTall), nullptr);  // its box 100,000 above S
  int32_t x1 = 0, y1 = 0, x2 = 10000000, y2 = 0;
  ASSERT_EQ(trc_expand(2000000, 0, &x1, &y1, &x2, &y2, 1, 1, kCode10, 0), 1);
  EXPECT_EQ(x1, 0);
  EXPECT_LT(x2, 7900000);
  void *first = nullptr, *second = nullptr;
  int32_t fk = -1, sk = -1;
  trc_expand_state_get(&first, &fk, &second, &sk);
  EXPECT_EQ(sk, EXPAND_LIMIT_PAD);
}

TEST_F(ExpandTest, RefusesWhatItCannotExpand) {
  int32_t x1 = 0, y1 = 1500000000, x2 = 10, y2 = 1500000000;  // beyond the work area
  EXPECT_EQ(trc_expand(5, 1500000000, &x1, &y1, &x2, &y2, 1, 1, kCode10, 0), 0);
  int32_t a1 = 0, b1 = 0, a2 = 100, b2 = 0;  // P off S
  EXPECT_EQ(trc_expand(50, 1, &a1, &b1, &a2, &b2, 1, 1, kCode10, 0), 0);
  // P is an end of this S, so the slope of 30 in 100 is the only reason to refuse, and this
  // refusal also writes a message.
  int32_t c1 = 0, d1 = 0, c2 = 100, d2 = 30;  // any-angle S
  testing::internal::CaptureStderr();
  EXPECT_EQ(trc_expand(0, 0, &c1, &d1, &c2, &d2, 1, 1, kCode10, 0), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("trc_expand"), std::string::npos);
}

// The f values are the ends before the change and the in values those after it; an end that is
// equal in both is not snapped.
TEST_F(ExpandTest, SnapMovesOnlyChangedOffGridEndsInwards) {
  struct Row {
    const char* name;
    int32_t f[4], in[4], out[4];
  } rows[] = {
      {"horizontal", {0, 0, 10000000, 0}, {2000000, 0, 8000000, 0}, {2540000, 0, 7620000, 0}},
      {"unchanged end stays off the grid", {100, 0, 10000000, 0}, {100, 0, 8000000, 0}, {100, 0, 7620000, 0}},
      {"negative value inwards upwards", {-1000000, 0, 1000000, 0}, {-100000, 0, 1000000, 0}, {0, 0, 1000000, 0}},
      {"negative value inwards downwards", {-2000000, 0, 0, 0}, {-2000000, 0, -100000, 0}, {-2000000, 0, -635000, 0}},
      {"vertical", {0, 0, 0, 10000000}, {0, 2000000, 0, 8000000}, {0, 2540000, 0, 7620000}},
      {"diagonal", {0, 0, 10000000, 10000000}, {2000000, 2000000, 8000000, 8000000},
       {2540000, 2540000, 7620000, 7620000}},
      {"any angle is left alone", {0, 0, 10000000, 3}, {2000000, 0, 8000000, 2}, {2000000, 0, 8000000, 2}},
  };
  // Inwards means up for the lower end and down for the upper one: with a step of 635,000,
  // 2,000,000 becomes 4 * 635,000 = 2,540,000 and 8,000,000 becomes 12 * 635,000 = 7,620,000.
  // Below zero a plain integer division would round -100,000 to 0 in both directions, but
  // downwards it has to give -635,000.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // The call changes the ends in place, so it works on a copy of the row.
    int32_t v[4] = {r.in[0], r.in[1], r.in[2], r.in[3]};
    trc_snap_ends(r.f[0], r.f[1], r.f[2], r.f[3], &v[0], &v[1], &v[2], &v[3], 635000);
    EXPECT_EQ(v[0], r.out[0]);
    EXPECT_EQ(v[1], r.out[1]);
    EXPECT_EQ(v[2], r.out[2]);
    EXPECT_EQ(v[3], r.out[3]);
  }
}

}  // namespace
