#include "core/copper/clearance.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/copper/net_highlight.h"
#include "core/copper/pad_geometry.h"
#include "core/route/route_services.h"
#include "libs/graph/geo_objects.h"
#include "tests/core/copper/checks_fixture.h"

namespace {

using Clearance = CheckTest;

// Both elements outside the store: only the pair test is exercised.
TEST_F(Clearance, TracePairsByThreshold) {
  struct Case {
    const char* what;
    int32_t x1, y1, x2, y2;
    uint32_t net;
    int expected;
  };
  // Against a horizontal width-10 trace of net 1 from (0, 0) to (1000, 0).
  const Case cases[] = {
      {"same net crossing", 500, -500, 500, 500, 1, CLR_CONNECTED},
      {"other net exactly t apart", 0, 30, 1000, 30, 2, CLR_APART},
      {"other net t - 1 apart", 0, 29, 1000, 29, 2, CLR_TOO_CLOSE},
      {"same net 5 apart (t = 4)", 0, 5, 1000, 5, 1, CLR_APART},
      {"same net 4 apart", 0, 4, 1000, 4, 1, CLR_CONNECTED},
      {"other net diagonal far", 2000, 0, 3000, 1000, 2, CLR_APART},
  };
  TrcHandle* a = trc_elem_new(0, 0, 1000, 0, 1, 1, kCode10, TRC_FLAG_VARIABLE);
  for (const Case& c : cases) {
    TrcHandle* b = trc_elem_new(c.x1, c.y1, c.x2, c.y2, 1, c.net, kCode10, TRC_FLAG_VARIABLE);
    EXPECT_EQ(obj_clearance_test(a, b), c.expected) << c.what;
    EXPECT_EQ(obj_clearance_test(b, a), c.expected) << c.what << " (swapped)";
    trc_elem_free(b);
  }
  EXPECT_EQ(obj_clearance_test(a, a), CLR_APART);
  trc_elem_free(a);
}

TEST_F(Clearance, ArcsAndAreasAgainstTraces) {
  TrcHandle* seg = trc_elem_new(0, 0, 1000, 0, 1, 1, kCode10, TRC_FLAG_VARIABLE);
  GeoArc* near = arc_new(500, 300, 280, 0, 23040);  // 20 above the trace's centre line
  GeoArc* far = arc_new(500, 300, 200, 0, 23040);
  TrcHandle* a1 = trc_arc_elem_new(near, 1, 2, kCode10, TRC_FLAG_VARIABLE);
  TrcHandle* a2 = trc_arc_elem_new(far, 1, 2, kCode10, TRC_FLAG_VARIABLE);
  EXPECT_EQ(obj_clearance_test(seg, a1), CLR_TOO_CLOSE);
  EXPECT_EQ(obj_clearance_test(a2, seg), CLR_APART);
  EXPECT_EQ(obj_touch_test(seg, a1), 0);

  // Area clearance 50 dominates: t = 50 + 10 = 60.
  TrcHandle* close = area({{{0, 50, 1000, 200}}}, 2);
  TrcHandle* apart = area({{{0, 60, 1000, 200}}}, 2, 2);
  EXPECT_EQ(obj_clearance_test(seg, close), CLR_TOO_CLOSE);
  EXPECT_EQ(obj_clearance_test(apart, seg), CLR_APART);
  // Wholly inside copper, far from every fill edge: neither close nor connected.
  TrcHandle* around = area({{{-5000, -5000, 5000, 5000}}}, 1, 3);
  EXPECT_EQ(obj_clearance_test(seg, around), CLR_APART);
  EXPECT_EQ(obj_touch_test(seg, around), 1);
  EXPECT_EQ(obj_clearance_test(close, around), CLR_APART);

  for (TrcHandle* h : {close, apart, around}) trc_handle_free(h);
  trc_elem_free(a1);
  trc_elem_free(a2);
  trc_elem_free(seg);
  arc_free(near);
  arc_free(far);
}

TEST_F(Clearance, TraceAgainstSquarePad) {
  // 1000 x 1000 square pad (inner box +-500, radius 0, clearance 100) at the
  // origin; width-40 traces: c = 20, other net h = 120, same net h = 8.
  PadHandle* p = pin(0, 0, 1);
  struct Case {
    const char* what;
    int32_t x1, y1, x2, y2;
    uint32_t net;
    int expected;
  };
  const Case cases[] = {
      {"other net over the pad", -1000, 0, 1000, 0, 2, CLR_TOO_CLOSE},
      {"other net exactly h away", -1000, 620, 1000, 620, 2, CLR_APART},
      {"other net h - 1 away", -1000, 619, 1000, 619, 2, CLR_TOO_CLOSE},
      {"same net ends c + r away", 0, 520, 0, 2000, 1, CLR_APART},
      {"same net 12 closer", 0, 508, 0, 2000, 1, CLR_CONNECTED},
      {"same net 11 closer", 0, 509, 0, 2000, 1, CLR_APART},
      {"same net into the pad", 0, 0, 0, 2000, 1, CLR_CONNECTED},
  };
  for (const Case& c : cases) {
    TrcHandle* t = trc_elem_new(c.x1, c.y1, c.x2, c.y2, 1, c.net, kCode40, TRC_FLAG_VARIABLE);
    EXPECT_EQ(obj_pad_clearance_test(t, p), c.expected) << c.what;
    trc_elem_free(t);
  }
  pad_handle_free(p);
}

TEST_F(Clearance, ViaWithoutNetAndPinOffLayer) {
  PadHandle* v = via(0, 0, NET_NONE);
  TrcHandle* over = trc_elem_new(-150, -1000, -150, 1000, 1, 1, kCode10, TRC_FLAG_VARIABLE);
  EXPECT_EQ(obj_pad_clearance_test(over, v), CLR_TOO_CLOSE);
  // A top-only pin is not on layer 2.
  PadHandle* top = pin(5000, 0, 1, kSquare, 0, 0x1);
  TrcHandle* under = trc_elem_new(5000, -1000, 5000, 1000, 2, 2, kCode10, TRC_FLAG_VARIABLE);
  EXPECT_EQ(obj_pad_clearance_test(under, top), CLR_APART);
  trc_elem_free(over);
  trc_elem_free(under);
  pad_handle_free(v);
  pad_handle_free(top);
}

TEST_F(Clearance, AreaAroundPin) {
  PadHandle* p = pin(0, 0, 1);
  TrcHandle* other = area({{{-5000, -5000, 5000, 5000}}}, 2);
  TrcHandle* same = area({{{-5000, -5000, 5000, 5000}}}, 1, 2);
  EXPECT_EQ(obj_pad_clearance_test(other, p), CLR_TOO_CLOSE);  // centre inside the fill
  EXPECT_EQ(obj_pad_clearance_test(same, p), CLR_APART);
  trc_handle_free(other);
  trc_handle_free(same);
  pad_handle_free(p);
}

TEST_F(Clearance, TurnedPadUsesItsOutline) {
  // At 45 degrees the square is a diamond |x| + |y| <= 707; its box reaches 707.
  PadHandle* p = pin(0, 0, 1, kSquare, 2880);
  TrcHandle* over_tip = trc_elem_new(-100, 650, 100, 650, 1, 2, kCode40, TRC_FLAG_VARIABLE);
  TrcHandle* box_corner = trc_elem_new(400, 650, 1000, 650, 1, 2, kCode40, TRC_FLAG_VARIABLE);
  EXPECT_EQ(obj_pad_clearance_test(over_tip, p), CLR_TOO_CLOSE);
  EXPECT_EQ(obj_pad_clearance_test(box_corner, p), CLR_APART);
  trc_elem_free(over_tip);
  trc_elem_free(box_corner);
  pad_handle_free(p);
}

// A pad box kept across tests gives what each test makes alone: pads of
// every code and turn, vias, both nets, traces on every layer and the
// outline, the one box reused while the pad stays and made again when the
// pad or layer changes.
TEST_F(Clearance, KeptPadBoxGivesWhatEachTestMakes) {
  uint64_t seed = 7;
  auto next = [&seed] { return seed = seed * 6364136223846793005ull + 1442695040888963407ull, seed >> 33; };
  auto coord = [&] { return static_cast<int32_t>(next() % 6000) - 3000; };
  // Each row its own size, so a box of the wrong layer shows.
  for (uint8_t code : {kSquare, kRound, kVia}) {
    tec_pad_row(2)[code].x2 += 700;
    tec_pad_row(0)[code].y += 900;
  }
  std::vector<PadHandle*> pads;
  const int16_t turns[] = {0, 5760, 2880, 1000, 11520};
  for (int i = 0; i < 40; ++i) {
    const int32_t x = 20000 * i, y = 0;
    if (i % 5 == 4) pads.push_back(via(x, y, i % 2 ? 1 : 2));
    else pads.push_back(pin(x, y, i % 3 ? 1 : 2, i % 2 ? kSquare : kRound, turns[i % 5]));
  }
  PadLayerBox kept{};
  int differ = 0, tested = 0;
  for (int round = 0; round < 2; ++round)  // the second round meets boxes kept from the first
    for (PadHandle* p : pads)
      for (int i = 0; i < 30; ++i) {
        const int32_t layer = i % 7 == 6 ? TRC_LAYER_OUTLINE : 1 + static_cast<int32_t>(next() % 4);
        const int32_t x1 = p->x + coord(), y1 = p->y + coord();
        const bool axis = next() % 2;
        const int32_t x2 = axis ? x1 + coord() : x1, y2 = axis ? y1 : y1 + coord();
        TrcHandle* t = trc_elem_new(x1, y1, x2, y2, layer, i % 2 ? 1 : 2, i % 3 ? kCode10 : kCode40,
                                    TRC_FLAG_VARIABLE);
        const int plain = obj_pad_clearance_test(t, p);
        ASSERT_EQ(obj_pad_clearance_test_kept(t, p, &kept), plain) << "pad " << p->x << " layer " << layer;
        differ += plain != CLR_APART;
        ++tested;
        trc_elem_free(t);
      }
  EXPECT_GT(differ, tested / 20);  // the cases are not all apart
  for (PadHandle* p : pads) pad_handle_free(p);
}

// Horizontal and vertical elements against pad boxes, measured from their
// keys, are what the segment engine makes of them: ends and sides on, one
// unit inside and outside each box edge and each threshold, elements of no
// length, both nets and no net, every layer and the outline; square, round,
// turned and drilled-through pads (whose box is a point) and vias; boxes
// kept across tests and made for each.
TEST_F(Clearance, AxisElementsAgainstPadBoxesAsThroughTheSegmentEngine) {
  constexpr uint8_t kHole = 12;  // the hole reaches past the pad: the box is the centre
  for (int row = 0; row < 3; ++row) tec_pad_row(row)[kHole] = PadStackEntry{100, 100, 200, 100, 60, {}};
  tec_set_drill(kHole, 300);
  std::vector<PadHandle*> pads = {pin(0, 0, 1),
                                  pin(20000, 0, 2, kRound),
                                  pin(40000, 0, 1, kSquare, 5760),
                                  pin(60000, 0, 1, kRound, 2880),
                                  pin(80000, 0, 1, kSquare, 2880),
                                  pin(100000, 0, 1, kSquare, 0, 0x1),
                                  pin(120000, 0, 2, kHole),
                                  pin(140000, 0, NET_NONE),
                                  via(160000, 0, 1)};
  uint64_t seed = 5;
  auto next = [&seed](uint64_t n) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<int32_t>((seed >> 33) % n);
  };
  // Offsets that meet the thresholds of the codes and pads above: c = 5 or
  // 20, clearances 20 and 100, radii 0 to 300, the same net's 12.
  const int32_t offsets[] = {0, 1, 2, 4, 5, 6, 7, 8, 11, 12, 13, 19, 20, 21, 24, 25, 26, 99, 100, 101, 104, 105, 106, 119,
                             120, 121, 299, 300, 301, 304, 305, 306, 319, 320, 321, 404, 405, 406, 419, 420, 421, 900};
  auto near = [&](int32_t lo, int32_t hi) {  // a coordinate about the range lo..hi
    const int32_t off = offsets[next(sizeof offsets / sizeof offsets[0])];
    switch (next(5)) {
      case 0: return lo - off;
      case 1: return hi + off;
      case 2: return lo + off;
      case 3: return hi - off;
      default: return lo + next(static_cast<uint64_t>(hi - lo) + 1);
    }
  };
  int tested = 0, close = 0, connected = 0;
  for (PadHandle* p : pads) {
    PadLayerBox kept_on{}, kept_off{};
    for (int i = 0; i < 1500; ++i) {
      const int32_t layer = i % 9 == 8 ? TRC_LAYER_OUTLINE : 1 + i % 4;
      int32_t b[4], r, c;
      pad_box(p, layer == TRC_LAYER_OUTLINE ? 0 : layer, &b[0], &b[1], &b[2], &b[3], &r, &c);
      const bool horz = next(2) != 0;
      const int32_t at = horz ? near(b[1], b[3]) : near(b[0], b[2]);
      int32_t from = horz ? near(b[0], b[2]) : near(b[1], b[3]);
      int32_t to = next(6) == 0 ? from : horz ? near(b[0], b[2]) : near(b[1], b[3]);
      if (next(2)) std::swap(from, to);
      const uint32_t net = i % 3 == 0 ? 2 : 1;
      const uint8_t code = i % 2 ? kCode10 : kCode40;
      TrcHandle* t = horz ? trc_elem_new(from, at, to, at, layer, net, code, TRC_FLAG_VARIABLE)
                          : trc_elem_new(at, from, at, to, layer, net, code, TRC_FLAG_VARIABLE);
      ASSERT_NE(t, nullptr);
      obj_pad_axis_enable(false);
      const int engine = obj_pad_clearance_test(t, p);
      const int engine_kept = obj_pad_clearance_test_kept(t, p, &kept_off);
      obj_pad_axis_enable(true);
      ASSERT_EQ(obj_pad_clearance_test(t, p), engine) << "pad " << p->x << " layer " << layer << " element " << from
                                                      << ".." << to << " at " << at << (horz ? " horizontal" : " vertical");
      ASSERT_EQ(obj_pad_clearance_test_kept(t, p, &kept_on), engine) << "pad " << p->x << " layer " << layer;
      ASSERT_EQ(engine_kept, engine);
      ++tested;
      close += engine == CLR_TOO_CLOSE;
      connected += engine == CLR_CONNECTED;
      trc_elem_free(t);
    }
  }
  // Every outcome is met often, so the comparisons look at each threshold.
  EXPECT_GT(close, tested / 10);
  EXPECT_GT(connected, tested / 20);
  EXPECT_GT(tested - close - connected, tested / 10);
  for (PadHandle* p : pads) pad_handle_free(p);
}

TEST_F(Clearance, DraggingConnectsOnlyWhenTouching) {
  PadHandle* p = pin(0, 0, 1);
  TrcHandle* t = trc_elem_new(0, 508, 0, 2000, 1, 1, kCode40, TRC_FLAG_VARIABLE);
  EXPECT_EQ(obj_pad_clearance_test(t, p), CLR_CONNECTED);
  rt_set_active(1);
  drag_set_in_progress(1);
  EXPECT_EQ(obj_pad_clearance_test(t, p), CLR_APART);
  drag_set_in_progress(0);
  rt_set_active(0);
  trc_elem_free(t);
  pad_handle_free(p);
}

TEST_F(Clearance, ViaCodeOfSpan) {
  EXPECT_EQ(via_code_of_span(0), 240);
  int err = 0, col = 0;
  ASSERT_EQ(via_span_parse("(|)(|)", &err, &col), 1);
  via_span_commit();
  EXPECT_EQ(via_code_of_span(0), 248);
  EXPECT_EQ(via_code_of_span(1), 248);
}

}  // namespace
