#include "core/copper/area_void.h"

#include <gtest/gtest.h>

#include "core/board/board_texts.h"
#include "core/board/layers.h"
#include "libs/graph/stroke_font.h"
#include "libs/graph/poly_clip.h"
#include "tests/core/copper/area_fixture.h"

using namespace area_fx;

namespace {

class AreaVoid : public AreaLayersTest {
 protected:
  void TearDown() override {
    poly_list_free(&voids);
    for (TrcHandle* h : areas) trc_handle_free(h);
    AreaLayersTest::TearDown();
  }
  // Voids of an area over (0, 0)-(10, 10) mm on layer 1, net 1.
  PolyListNode* calc(int32_t clearance = 250000, uint8_t thermal = 1) {
    TrcHandle* a = add_area(0, 0, 10 * MM, 10 * MM, 1, 1, clearance, thermal);
    areas.push_back(a);
    return calc_for(a);
  }
  PolyListNode* calc_for(TrcHandle* a) {
    poly_list_free(&voids);
    TrcPolyRec* r = area_rec(a);
    voids = area_void_calc(r->outline, r->net, r->code, r->clearance, a->layer, r->thermal);
    EXPECT_EQ(marks_left(), 0) << "a voiding mark was left on a record";
    return voids;
  }
  PadHandle* via(int32_t x, int32_t y, uint32_t net) {
    return pad_insert(x, y, nullptr, net, VIA, 0, 0, 0, 0xFFFFFFFFu, PAD_PIN_VIA);
  }
  PolyListNode* voids = nullptr;
  std::vector<TrcHandle*> areas;
};

// len of a TRACE element against an area of clearance ca and the PEN
// outline pen: max(0.2 mm, ca) + 0.1 mm + 0.05 mm.
int32_t trace_len(int32_t ca) { return (ca > 200000 ? ca : 200000) + 100000 + 50000; }

TEST_F(AreaVoid, TraceVoidedOnlyWithinItsNeededDistance) {
  struct Case {
    int32_t ca;      // area clearance
    int32_t gap;     // centre line below the outline's bottom edge, minus len
    uint32_t net;    // of the trace
    int32_t voids;   // expected
  };
  const Case cases[] = {
      {250000, 5, 2, 0},      // exactly len + 5 away: clear
      {250000, 4, 2, 1},      // len + 4: voided
      {250000, 4, 1, 0},      // own net: never voided
      {250000, -600000, 2, 1},  // crossing into the area
      // The area's clearance larger than any trace's reaches past the
      // trace search distance the trace codes alone would give.
      {2000000, 4, 2, 1},
      {2000000, 5, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ca + c.gap);
    trc_clear_all();
    const int32_t y = -(trace_len(c.ca) + c.gap);
    ASSERT_NE(trc_insert(2 * MM, y, 8 * MM, y, 1, c.net, TRACE, 0), nullptr);
    PolyListNode* v = calc(c.ca);
    EXPECT_EQ(list_count(v), c.voids);
    if (c.voids == 1) {
      // The void reaches len around the centre line.
      ASSERT_NE(v->poly->box, nullptr);
      EXPECT_LE(v->poly->box->y2, y + trace_len(c.ca) + 2000);
      EXPECT_GE(v->poly->box->y2, y + trace_len(c.ca));
    }
    for (TrcHandle* h : areas) trc_handle_free(h);
    areas.clear();
  }
}

TEST_F(AreaVoid, NearVoidsAreUnitedAndFarOnesKeptApart) {
  // Voids of two parallel traces 0.6 mm apart overlap (len 0.4 mm each).
  trc_insert(2 * MM, 5 * MM, 8 * MM, 5 * MM, 1, 2, TRACE, 0);
  trc_insert(2 * MM, 5 * MM + 600000, 8 * MM, 5 * MM + 600000, 1, 3, TRACE, 0);
  // Far away from both.
  trc_insert(2 * MM, 2 * MM, 8 * MM, 2 * MM, 1, 4, TRACE, 0);
  PolyListNode* v = calc();
  ASSERT_EQ(list_count(v), 2);
  int32_t united = 0;
  for (PolyListNode* n = v; n; n = n->next) {
    poly_update_box(n->poly);
    if (n->poly->box->y2 - n->poly->box->y1 > 1000000) ++united;
  }
  EXPECT_EQ(united, 1);
}

TEST_F(AreaVoid, ThermalSpokesFollowTheOptions) {
  // Circle voids have four axis-parallel edges: 16 points, 32 with spokes.
  struct Case {
    uint8_t thermal;
    CompRec* comp;
    uint8_t code;
    uint32_t net;
    int32_t points;      // of the void
    int32_t max_width;   // of its box
  };
  const int32_t full = 2 * (250000 + 50000 + 300000) + 20000;
  const Case cases[] = {
      {8, nullptr, VIA, 1, 32, full},      // vias relieved: four spokes
      {2, nullptr, VIA, 1, 16, 320000},    // only drilled pins: token circle Y/4
      {2, nullptr, VIA, 7, 16, full},      // other net: full void, no spokes
      {1, nullptr, VIA, 1, 32, full},      // all kinds
      {1, some_comp(), PIN, 1, 32, full + 200000},
      {4, some_comp(), PIN, 1, 16, 420000},
      {1, some_comp(), SMD, 1, 8 + 16, 1700000},
      {4, some_comp(), SMD, 1, 8 + 16, 1700000},
      {2, some_comp(), SMD, 1, 16, 220000},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(i++);
    pad_tree_clear();
    ASSERT_NE(pad_insert(5 * MM, 5 * MM, c.comp, c.net, c.code, 0, 0, 0, 0xFFFFFFFFu,
                         c.comp ? 0 : PAD_PIN_VIA),
              nullptr);
    PolyListNode* v = calc(250000, c.thermal);
    ASSERT_EQ(list_count(v), 1);
    EXPECT_EQ(point_count(v->poly), c.points);
    poly_update_box(v->poly);
    EXPECT_LE(v->poly->box->x2 - v->poly->box->x1, c.max_width);
    EXPECT_TRUE(pnt_in_poly(5 * MM, 5 * MM, v->poly));
  }
}

TEST_F(AreaVoid, LaterAreaIsCutAroundTheEarlierOne) {
  TrcHandle* first = add_area(0, 0, 6 * MM, 10 * MM, 1, 5);
  areas.push_back(first);
  TrcHandle* second = add_area(4 * MM, 0, 10 * MM, 10 * MM, 1, 1);
  areas.push_back(second);
  EXPECT_EQ(list_count(calc_for(first)), 0);
  PolyListNode* v = calc_for(second);
  ASSERT_EQ(list_count(v), 1);
  // The earlier area grown by max(0.1 mm, 0.25 mm) + 0.05 + 0.05 mm.
  poly_update_box(v->poly);
  EXPECT_GE(v->poly->box->x2, 6 * MM + 350000);
  EXPECT_LE(v->poly->box->x2, 6 * MM + 360000);
  // A third one of net 1 is cut around the first only, not the second.
  TrcHandle* third = add_area(5 * MM, 0, 10 * MM, 10 * MM, 1, 1);
  areas.push_back(third);
  EXPECT_EQ(list_count(calc_for(third)), 1);
}

TEST_F(AreaVoid, VoidsInsideOtherVoidsAreDropped) {
  // An earlier area of net 2 inside this one, with a trace of net 3 deep
  // inside it: the trace's void lies wholly inside the area's grown void.
  TrcHandle* inner = add_area(2 * MM, 2 * MM, 8 * MM, 8 * MM, 1, 2);
  areas.push_back(inner);
  trc_insert(4 * MM, 5 * MM, 6 * MM, 5 * MM, 1, 3, TRACE, 0);
  PolyListNode* v = calc();
  ASSERT_EQ(list_count(v), 1);
  poly_update_box(v->poly);
  EXPECT_LT(v->poly->box->x1, 2 * MM);
}

TEST_F(AreaVoid, SpokesNotchEveryAxisEdgeTowardsTheCentre) {
  GeoPoly* p = square(-10, -10, 10, 10);
  pad_void_add_spokes(p, 0, 0, 6);
  std::vector<std::pair<int32_t, int32_t>> pts;
  for (PntNode* q = p->pts; q; q = q->next) pts.emplace_back(q->x, q->y);
  const std::vector<std::pair<int32_t, int32_t>> want = {
      {-10, -10}, {-1, -10}, {-1, -4}, {1, -4}, {1, -10},  {10, -10}, {10, -1}, {4, -1}, {4, 1}, {10, 1},
      {10, 10},   {1, 10},   {1, 4},   {-1, 4}, {-1, 10},  {-10, 10}, {-10, 1}, {-4, 1}, {-4, -1}, {-10, -1}};
  EXPECT_EQ(pts, want);
  poly_free(p);
}

TEST_F(AreaVoid, TextsAreCutOutWhateverTheirNet) {
  ASSERT_EQ(font_init_screen((std::string(SV_BIN_DIR) + "/ibm.fnt").c_str(), 1), 1);
  txt_pool_create();
  struct Case {
    uint8_t layer;
    int32_t y;      // of the anchor
    int32_t voids;
  };
  const Case cases[] = {
      {1, 9 * MM, 1},        // inside, on the area's layer
      {1, 13 * MM, 0},       // far above the outline
      {2, 9 * MM, 0},        // another layer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    txt_delete_all();
    TextRec* t = txt_new();
    t->x = 5 * MM, t->y = c.y, t->height = 1 * MM, t->width = 800000, t->thickness = 100, t->layer = c.layer;
    std::snprintf(t->text, sizeof t->text, "GND");
    txt_insert(t);
    PolyListNode* v = calc();
    ASSERT_EQ(list_count(v), c.voids);
    if (c.voids) {
      EXPECT_EQ(t->flags, 0);
      poly_update_box(v->poly);
      // Wider than the text itself by the area clearance and half pen.
      EXPECT_GT(v->poly->box->x2 - v->poly->box->x1, 2 * (250000 + 50000) + 1000000);
      EXPECT_TRUE(pnt_in_poly(t->x, t->y, v->poly));
    }
    for (TrcHandle* h : areas) trc_handle_free(h);
    areas.clear();
  }
  txt_pool_destroy();
  font_free();
}

TEST(AreaVoidText, DrawingRotationMirrorsOnEvenLayers) {
  EXPECT_EQ(txt_layer_rotation(1, 5760), 5760);
  EXPECT_EQ(txt_layer_rotation(0, 5760), 5760);
  EXPECT_EQ(txt_layer_rotation(2, 5760), -5760);
  EXPECT_EQ(txt_layer_rotation(-3, 0), -23040);
  EXPECT_EQ(txt_layer_rotation(4, 0), -23040);
}

}  // namespace
