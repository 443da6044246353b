#include "core/copper/pad_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/copper/pad_geometry.h"
#include "core/services.h"
#include "libs/graph/geo_objects.h"
#include "libs/graph/wide_math.h"
#include "tests/core/copper/store_fixture.h"

namespace {

constexpr uint32_t kVisualClearance = 0x02u << 16;

class PadStore : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    saved_flags_ = disp_flags();
    disp_flags() &= ~kVisualClearance;
  }
  void TearDown() override {
    disp_flags() = saved_flags_;
    StoreTest::TearDown();
  }
  // Sets code in all three rows.
  static void code(int c, int32_t x1, int32_t x2, int32_t y, int32_t radius, int32_t clearance) {
    for (int r = 0; r < 3; ++r) tec_pad_row(r)[c] = PadStackEntry{x1, x2, y, radius, clearance, {}};
  }
  static void use_spans(int32_t count, const char* text) {
    ASSERT_EQ(lay_count_assign(count), 1);
    int error = 0, column = 0;
    ASSERT_EQ(via_span_parse(text, &error, &column), 1);
    via_span_commit();
  }
  static PadHandle* keep(const PadHandle* h) { return h ? pad_handle_copy(pad_handle_alloc(), h) : nullptr; }
  static PadHandle* pin(int32_t x, int32_t y, int c, int16_t rotation = 0) {
    static int fake_component;
    return keep(pad_insert(x, y, reinterpret_cast<CompRec*>(&fake_component), 1, static_cast<uint8_t>(c), rotation,
                           0, 0, 0xFFFFFFFFu, 0));
  }
  uint32_t saved_flags_ = 0;
};

TEST_F(PadStore, OnePointPerPositionAndViaSpans) {
  use_spans(4, "(|)+(|)");  // spans {0,1}, {2,3}, {0,3}
  code(10, 300, 300, 600, 300, 0);
  PadHandle* p = pin(100, 200, 10);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(pad_insert(100, 200, nullptr, 2, 240, 0, 0, 1, 0xFFFFFFFFu, 7), nullptr);
  PadHandle* found = pad_get_at(100, 200);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->rec, p->rec);  // the pin stays
  EXPECT_EQ(found->rec->net, 1u);
  EXPECT_EQ(pad_code_count(240), 0u);
  pad_handle_free(found);

  PadHandle* via = keep(pad_insert(500, 0, nullptr, 2, 240, 0, 0x41, 1, 0xFFFFFFFFu, 7));
  ASSERT_NE(via, nullptr);
  EXPECT_EQ(via->rec->layers, static_cast<uint32_t>(via_span_layer_mask(1)));
  EXPECT_EQ(via->rec->layers, lay_index_bit(2) | lay_index_bit(3));
  EXPECT_EQ(via->rec->pin, PAD_PIN_VIA);
  EXPECT_EQ(via->rec->shift, 0x41);
  EXPECT_EQ(via->rec->span, 1);
  EXPECT_EQ(p->rec->span, 0);  // pins keep neither span nor shift
  EXPECT_EQ(pad_exists_at(500, 0), 1);
  EXPECT_EQ(pad_exists_at(500, 1), 0);
  pad_handle_free(p);
  pad_handle_free(via);
}

TEST_F(PadStore, UnlinkRelinkMoveAndClone) {
  code(5, 100, 100, 200, 100, 0);
  PadHandle* a = pin(0, 0, 5);
  PadHandle* b = pin(50, 0, 5);
  EXPECT_EQ(pad_move(a, 50, 0), 0);  // taken: back at its old place
  EXPECT_EQ(a->x, 0);
  EXPECT_TRUE(pad_exists_at(0, 0));
  EXPECT_EQ(pad_move(a, 20, 30), 1);
  EXPECT_FALSE(pad_exists_at(0, 0));
  EXPECT_EQ(pad_code_count(5), 2u);

  PadHandle* c = pad_clone(b, nullptr);
  EXPECT_NE(c->rec, b->rec);
  EXPECT_EQ(c->rec->comp, nullptr);
  EXPECT_EQ(pad_unlink(c), 0);  // a copy at the same place is not the stored point
  EXPECT_TRUE(pad_exists_at(50, 0));
  EXPECT_EQ(pad_relink(c), 0);  // place taken
  ASSERT_EQ(pad_unlink(b), 1);
  EXPECT_TRUE(b->flags & PAD_DETACHED);
  EXPECT_EQ(pad_unlink(b), 0);
  EXPECT_EQ(pad_relink(c), 1);
  PadHandle* at = pad_get_at(50, 0);
  EXPECT_EQ(pad_handle_same(c, at), 1);
  pad_handle_free(at);
  pad_handle_free(b);  // detached: its record goes too
  pad_handle_free(c);
  pad_handle_free(a);
  pad_tree_clear();
  EXPECT_EQ(pad_code_count(5), 0u);
  EXPECT_EQ(*pad_tree_root(), nullptr);
}

TEST_F(PadStore, SearchMarginAndLargestSizes) {
  code(1, 500000, 500000, 1000000, 0, 100000);
  PadHandle* p = pin(0, 0, 1);
  EXPECT_EQ(pad_search_margin(), 750000);
  disp_flags() |= kVisualClearance;
  EXPECT_EQ(pad_search_margin(), 750000);  // only the next recomputation sees it
  tech_max_recalc();
  EXPECT_EQ(pad_search_margin(), 900000);  // (500,000 + 100,000) x 1.5
  disp_flags() &= ~kVisualClearance;

  code(2, 800000, 100, 400, 0, 0);
  code(3, 600000, 100, 400, 0, 0);
  std::vector<PadHandle*> wide;
  for (int32_t i = 0; i < 300; ++i) wide.push_back(pin(10 + i, 5, 2));
  PadHandle* mid = pin(-10, 5, 3);
  EXPECT_EQ(tec_pad_row(0)[TEC_MAX_ENTRY].x1, 800000);
  EXPECT_EQ(pad_max_x1(), 800000);
  for (int32_t i = 0; i < 299; ++i) {
    ASSERT_EQ(pad_unlink(wide[i]), 1);
    ASSERT_EQ(pad_max_x1(), 800000) << i;  // 32-bit counts: never zero before the last
  }
  ASSERT_EQ(pad_unlink(wide[299]), 1);
  EXPECT_EQ(tec_pad_row(0)[TEC_MAX_ENTRY].x1, 600000);
  EXPECT_EQ(tec_pad_row(2)[TEC_MAX_ENTRY].x1, 600000);
  EXPECT_EQ(pad_max_x1(), 600000);
  EXPECT_EQ(pad_row_reach(1), 600000);
  for (PadHandle* h : wide) pad_handle_free(h);
  pad_handle_free(mid);
  pad_handle_free(p);
}

TEST_F(PadStore, MirroredOrientationSwapsTheSideBits) {
  struct Case {
    int32_t rotation, orientation, expect;
    uint32_t flags, expect_flags;
  };
  const Case cases[] = {
      {0, -5760, 5760, 0x5, 0x6},
      {11520, -5760, 17280, 0x2, 0x1},
      {2880, 5760, 8640, 0x1, 0x1},
      {17280, 11520, 5760, 0x3, 0x3},
  };
  for (const Case& c : cases) {
    int32_t r = c.rotation;
    uint32_t f = c.flags;
    rot_add_orient(&r, &f, c.orientation);
    EXPECT_EQ(r, c.expect) << c.rotation << " " << c.orientation;
    EXPECT_EQ(f, c.expect_flags) << c.rotation << " " << c.orientation;
  }
}

// ---- pad geometry ----

TEST_F(PadStore, DiagonalOffsetsOfRoundAndRectangularCodes) {
  code(20, 400000, 400000, 800000, 400000, 0);
  code(21, 500000, 500000, 1000000, 500000, 0);
  code(22, 400000, 400000, 500000, 100000, 0);
  int32_t dx, dy;
  EXPECT_EQ(pad_diag_offset(1, &dx, &dy, 20), 1);
  EXPECT_EQ(dx, 280000);
  EXPECT_EQ(dy, 280000);
  EXPECT_EQ(pad_diag_offset(3, &dx, &dy, 21), 1);
  EXPECT_EQ(dx, -296333);
  EXPECT_EQ(dy, -296333);
  EXPECT_EQ(pad_diag_offset(2, &dx, &dy, 20), 1);
  EXPECT_EQ(dy, -280000);
  for (int dir = 1; dir <= 4; ++dir) {
    EXPECT_EQ(pad_diag_offset(dir, &dx, &dy, 22), 0);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
  }
  EXPECT_EQ(pad_diag_offset(0, &dx, &dy, 22), 1);
  int32_t mean;
  EXPECT_EQ(pad_round_size(1, 20, &mean), 1);
  EXPECT_EQ(mean, 400000);
}

TEST_F(PadStore, BoxesOfSquareDrilledAndTwoLayerPads) {
  code(30, 500000, 500000, 1000000, 200000, 50000);
  PadHandle* sq = pin(0, 0, 30);
  int32_t x1, y1, x2, y2, r, c;
  pad_box(sq, 1, &x1, &y1, &x2, &y2, &r, &c);
  EXPECT_EQ(x1, -300000);
  EXPECT_EQ(y1, -300000);
  EXPECT_EQ(x2, 300000);
  EXPECT_EQ(y2, 300000);
  EXPECT_EQ(r, 200000);
  EXPECT_EQ(c, 50000);

  // A via whose hole reaches past its pad: the box is its centre.
  code(241, 100000, 100000, 200000, 100000, 30000);
  tec_set_drill(241, 400000);
  tec_set_drill_clearance(10000);
  PadHandle* via = keep(pad_insert(7000, 9000, nullptr, 1, 241, 0, 0, 0, 0xFFFFFFFFu, 0));
  pad_box(via, 3, &x1, &y1, &x2, &y2, &r, &c);
  EXPECT_EQ(x1, 7000);
  EXPECT_EQ(x2, 7000);
  EXPECT_EQ(y1, 9000);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(c, 30000 + 410000);

  // Rotated by 90 degrees: the box turns with it.
  tec_pad_row(1)[31] = PadStackEntry{100000, 300000, 200000, 0, 0, {}};
  PadHandle* turned = pin(1000000, 0, 31, 5760);
  pad_box(turned, 1, &x1, &y1, &x2, &y2, &r, &c);
  EXPECT_EQ(x1, 900000);
  EXPECT_EQ(x2, 1100000);
  EXPECT_EQ(y1, -100000);
  EXPECT_EQ(y2, 300000);

  // Two layers: the inner row is not used even when larger.
  lay_count_assign(2);
  tec_pad_row(0)[32] = PadStackEntry{900000, 900000, 1800000, 0, 0, {}};
  tec_pad_row(1)[32] = PadStackEntry{100000, 200000, 100000, 0, 0, {}};
  tec_pad_row(2)[32] = PadStackEntry{150000, 100000, 300000, 0, 0, {}};
  PadHandle* two = pin(0, 2000000, 32);
  int32_t a;
  pad_bbox_rows(two, &x1, &y1, &x2, &y2, &a, &c);
  EXPECT_EQ(x1, -150000);
  EXPECT_EQ(x2, 200000);
  EXPECT_EQ(y1, 2000000 - 150000);
  EXPECT_EQ(y2, 2000000 + 150000);
  EXPECT_EQ(a, 0);
  lay_count_assign(4);
  pad_bbox_rows(two, &x1, &y1, &x2, &y2, &a, &c);
  EXPECT_EQ(x1, -900000);
  for (PadHandle* h : {sq, via, turned, two}) pad_handle_free(h);
}

// Seeded pad codes of every size a damaged file can give too: of both signs
// (or past the range's end instead of below 0) and near its end.
struct PadSizes {
  uint64_t seed;
  bool negative;
  uint64_t next() { return seed = seed * 6364136223846793005ull + 1442695040888963407ull, seed >> 33; }
  int32_t size() {
    switch (next() % 4) {
      case 0: return static_cast<int32_t>(next() % 2000000);
      case 1: return static_cast<int32_t>(next() % 2000) - 1000;
      case 2: return INT32_MAX - static_cast<int32_t>(next() % 5);
      default:
        return negative ? -static_cast<int32_t>(next() % 2000000) : 2000000000 + static_cast<int32_t>(next() % 100000000);
    }
  }
  // The code in every row, with a drill on every third pad.
  void fill_code(int c, int i) {
    for (int r = 0; r < 3; ++r) tec_pad_row(r)[c] = PadStackEntry{size(), size(), size(), size(), size(), {}};
    tec_set_drill(c, i % 3 ? 0 : static_cast<int32_t>(next() % 3000000));
  }
};

// An unturned pad's box over the rows is the box of its reach corners moved
// to the point one by one (the general path), also for sizes of damaged
// files that reach past the range and for drills wider than the pad.
TEST_F(PadStore, UnturnedBoxOverTheRowsIsTheBoxOfItsPlacedCorners) {
  PadSizes sizes{99, false};
  auto next = [&sizes] { return sizes.next(); };
  for (int layers : {2, 4}) {
    lay_count_assign(layers);
    for (int i = 0; i < 300; ++i) {
      const int c = 40 + i % 100;
      sizes.fill_code(c, i);
      const int32_t x = static_cast<int32_t>(next() % 2000000001) - 1000000000;
      const int32_t y = static_cast<int32_t>(next() % 2000000001) - 1000000000;
      PadHandle h{PAD_HANDLE_MARK, x, y, 0, nullptr};
      PadRec rec{};
      rec.code = static_cast<uint8_t>(c);
      h.rec = &rec;
      int32_t want[4] = {x, y, x, y};
      for (int row = layers <= 2 ? 1 : 0; row <= 2; ++row) {
        int32_t k[8], rr, cc;
        pad_reach_get(&h, row, 0, k, &rr, &cc);
        for (int j = 0; j < 8; j += 2) {
          const int32_t ox = geo_sat32(int64_t{x} + k[j]), oy = geo_sat32(int64_t{y} + k[j + 1]);
          want[0] = std::min(want[0], ox), want[1] = std::min(want[1], oy);
          want[2] = std::max(want[2], ox), want[3] = std::max(want[3], oy);
        }
      }
      int32_t got[4], a, clr;
      pad_bbox_rows(&h, &got[0], &got[1], &got[2], &got[3], &a, &clr);
      for (int j = 0; j < 4; ++j) ASSERT_EQ(got[j], want[j]) << "pad " << i << " side " << j;
      EXPECT_EQ(a, 0);
    }
  }
  lay_count_assign(4);
}

// The box over the rows read from the rows directly is the box the rows'
// reach rectangles give one by one: sizes of every sign and of damaged
// files, drills wider than the pad, points near the ends of the range, two
// and four layers; turned pads go the one way either way.
TEST_F(PadStore, BoxOverTheRowsReadDirectlyIsTheBoxRowByRow) {
  PadSizes sizes{17, true};
  auto next = [&sizes] { return sizes.next(); };
  const int16_t turns[] = {0, 0, 5760, 1000};
  for (int layers : {2, 4}) {
    lay_count_assign(layers);
    for (int i = 0; i < 400; ++i) {
      const int c = 40 + i % 100;
      sizes.fill_code(c, i);
      const bool edge = i % 5 == 0;
      const int32_t x = edge ? INT32_MAX - static_cast<int32_t>(next() % 1000)
                             : static_cast<int32_t>(next() % 2000000001) - 1000000000;
      const int32_t y = edge ? INT32_MIN + static_cast<int32_t>(next() % 1000)
                             : static_cast<int32_t>(next() % 2000000001) - 1000000000;
      PadRec rec{};
      rec.code = static_cast<uint8_t>(c);
      rec.rotation = turns[i % 4];
      PadHandle h{PAD_HANDLE_MARK, x, y, 0, &rec};
      int32_t want[6], got[6];
      pad_bbox_direct_enable(false);
      pad_bbox_rows(&h, &want[0], &want[1], &want[2], &want[3], &want[4], &want[5]);
      pad_bbox_direct_enable(true);
      pad_bbox_rows(&h, &got[0], &got[1], &got[2], &got[3], &got[4], &got[5]);
      for (int j = 0; j < 6; ++j) ASSERT_EQ(got[j], want[j]) << "pad " << i << " value " << j;
    }
  }
  lay_count_assign(4);
}

TEST_F(PadStore, FindAtThirtyDegreesAndRoundedCorners) {
  // A long pad turned by 30 degrees: its far end lies off the axes.
  code(40, 100000, 1000000, 200000, 0, 0);
  PadHandle* p = pin(0, 0, 40, 1920);
  // 900,000 along the 30-degree axis.
  PadHandle* h = pad_find_at(779423, 450000, 2000000, 1);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->rec, p->rec);
  pad_handle_free(h);
  EXPECT_EQ(pad_find_at(900000, 0, 2000000, 1), nullptr);  // on the unturned axis: outside
  pad_handle_free(p);

  // Square 1,000,000 with corner radius 200,000 at (5e6, 0).
  code(41, 500000, 500000, 1000000, 200000, 0);
  PadHandle* sq = pin(5000000, 0, 41);
  struct Case {
    int32_t x, y, layer;
    bool found;
  };
  const Case cases[] = {
      {5000000 + 490000, 490000, 1, false},  // just outside the rounded corner
      {5000000 + 500000, 0, 1, true},        // on the straight edge
      {5000000 + 500000, 300000, 3, true},   // inner layer, edge
      {5000000 + 490000, 490000, 0, true},   // layer 0: the plain box decides
      {5000000 + 500001, 0, 0, false},
  };
  for (const Case& c : cases) {
    PadHandle* f = pad_find_at(c.x, c.y, 1000000, c.layer);
    EXPECT_EQ(f != nullptr, c.found) << c.x << " " << c.y << " " << c.layer;
    pad_handle_free(f);
  }
  PadHandle* near = pad_find_nearest(5100000, 100, 200000, 0);
  ASSERT_NE(near, nullptr);
  EXPECT_EQ(near->x, 5000000);
  pad_handle_free(near);
  EXPECT_EQ(pad_find_nearest(5300000, 0, 200000, 0), nullptr);
  pad_handle_free(sq);
}

TEST_F(PadStore, OutlineWithThermalNotches) {
  code(50, 400000, 600000, 800000, 0, 100000);
  PadHandle* p = pin(1000, 2000, 50);
  GeoPoly* bare = pad_outline_poly(p, 1, 0, 0, 0, 0);
  std::vector<std::pair<int32_t, int32_t>> pts;
  for (PntNode* n = bare->pts; n; n = n->next) pts.emplace_back(n->x, n->y);
  const std::vector<std::pair<int32_t, int32_t>> corners = {
      {1000 - 400000, 2000 - 400000}, {1000 + 600000, 2000 - 400000},
      {1000 + 600000, 2000 + 400000}, {1000 - 400000, 2000 + 400000}};
  EXPECT_EQ(pts, corners);
  poly_free(bare);

  GeoPoly* notched = pad_outline_poly(p, 1, 10, 0, 1, 1);
  int n = 0;
  for (PntNode* q = notched->pts; q; q = q->next) ++n;
  EXPECT_EQ(n, 20);
  // Bottom notch: half = 400,000 + 100,000 + 10, depth 100,000 + 200,000 + 10.
  PntNode* second = notched->pts->next;
  EXPECT_EQ(second->x, 1000 + ((700010 - 500010 + 1) >> 1) - 1);
  EXPECT_EQ(second->y, 2000 - 500010);
  EXPECT_EQ(second->next->y, 2000 - 500010 + 300010);
  poly_free(notched);

  pad_side_settings()->letter = 'V';
  pad_side_settings()->length[1] = 5000;
  int32_t r, c;
  GeoBox* box = pad_box_new(p, 1, &r, &c, 1);
  EXPECT_EQ(box->y1, 2000 - 400000 - 5000);
  EXPECT_EQ(box->x1, 1000 - 400000);
  box_free(box);
  *pad_side_settings() = PadSideSettings{'H', {0, 0, 0}};
  pad_handle_free(p);
}

}  // namespace
