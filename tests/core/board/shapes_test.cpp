/*
 * Checks the shape list, the outline and pad accessors, and the helpers for pin name pools and
 * name increments. Most tests build a shape with make_shape, which fills the editor buffers and
 * stores a ShapeRec for the accessors to read. Outline calls need shp_outline_begin first and then
 * step through one shared position, while pad calls share one current pad, so a result has to be
 * used before the next call. Angles count 23040 to the turn, and a negative angle means mirrored.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/board/shapes.h"
#include "core/copper/pad_store.h"
#include "libs/graph/angles.h"
#include "tests/core/board/shape_fixture.h"
#include "tests/support/scripted_shell.h"

namespace {

class Shapes : public ::testing::Test {
 protected:
  void TearDown() override {
    shp_module_reset();
    shp_records_reset();
  }
  ScriptedShell shell;
};

TEST_F(Shapes, ListInNameOrderAndLookupsNormaliseOnlyInGet) {
  make_shape("SO8", {});
  make_shape("DIP14", {});
  make_shape("DIP_14", {});
  std::vector<std::string> order;
  for (ShapeRec* s = shp_first(); s; s = s->next) order.push_back(s->name);
  // The order is by character code and not by insertion: '1' comes before '_', so DIP14 stands
  // ahead of DIP_14.
  EXPECT_EQ(order, (std::vector<std::string>{"DIP14", "DIP_14", "SO8"}));
  EXPECT_NE(shp_find("DIP14"), nullptr);
  EXPECT_EQ(shp_find("dip14"), nullptr);
  // The blank becomes '_' and is not dropped, so this finds DIP_14 and not DIP14. The result is
  // written back into the buffer.
  char typed[SHP_NAME_LEN + 1] = "dip 14";
  EXPECT_EQ(shp_get(typed), shp_find("DIP_14"));
  EXPECT_STREQ(typed, "DIP_14");
  char missing[SHP_NAME_LEN + 1] = "none";
  EXPECT_EQ(shp_get(missing), nullptr);
}

TEST_F(Shapes, StoringUnderAnExistingNameReplacesTheRecord) {
  make_shape("R", {{"1", 0, 0}});
  ShapeRec* second = make_shape("R", {{"1", 0, 0}, {"2", 100, 0}});
  EXPECT_EQ(shp_first(), second);
  EXPECT_EQ(second->next, nullptr);
  EXPECT_EQ(shp_delete(second), 1);
  EXPECT_EQ(shp_first(), nullptr);
  ShapeRec* loose = make_shape("X", {});
  ASSERT_EQ(shp_delete(loose), 1);
  EXPECT_EQ(shp_delete(loose), 0);
}

TEST_F(Shapes, OutlineLinesSkipTheJumpToANewPolyline) {
  // Five points make two polylines with three lines in all; (100, 100) to (200, 0) is the jump and
  // gives none. The flag sits in the lowest bit of x and is taken off again, so the second
  // polyline starts at 200 and not 201.
  ShapeRec* s = make_shape("O", {}, {{0 | SHP_NEW_LINE, 0}, {100, 0}, {100, 100}, {200 | SHP_NEW_LINE, 0}, {300, 0}});
  shp_outline_begin(s, 0);
  std::vector<std::vector<int32_t>> lines;
  while (shp_outline_next_line()) {
    const ShapeLine& l = shp_outline_line();
    lines.push_back({l.x1, l.y1, l.x2, l.y2});
  }
  EXPECT_EQ(lines, (std::vector<std::vector<int32_t>>{{0, 0, 100, 0}, {100, 0, 100, 100}, {200, 0, 300, 0}}));
  // Turned by 90 degrees, (100, 0) goes to (0, 100).
  shp_outline_begin(s, 5760);
  ASSERT_EQ(shp_outline_next_line(), 1);
  EXPECT_EQ(shp_outline_line().x2, 0);
  EXPECT_EQ(shp_outline_line().y2, 100);
  EXPECT_EQ(shp_outline_next_arc(), 0);
}

TEST_F(Shapes, EveryArcIsIteratedAndMirroringNegatesTheSweep) {
  std::vector<ShapeArc> arcs(70, ShapeArc{1000, 0, 500, 0, 5760});
  ShapeRec* s = make_shape("A", {}, {}, arcs);
  shp_outline_begin(s, 0);
  int n = 0;
  while (shp_outline_next_arc()) ++n;
  EXPECT_EQ(n, 70);
  // Mirroring is carried by the sign of the angle, and 0 has no sign, so a mirrored shape without
  // a turn is given as a full negative turn, -23040.
  shp_outline_begin(s, -23040);
  ASSERT_EQ(shp_outline_next_arc(), 1);
  EXPECT_EQ(shp_outline_arc().cx, -1000);
  EXPECT_EQ(shp_outline_arc().sweep, -5760);
}

TEST_F(Shapes, PadAccessorsTurnAndMirror) {
  ShapeRec* s = make_shape("P", {{"1", 100, 0, 1, 1, 0}, {"2", 200, 50, 1, 2 | 8, 5760}});
  int32_t x, y, rot;
  uint32_t layers;
  uint8_t code;
  ASSERT_EQ(shp_pad_get(s, 0, -23040, &x, &y, &layers, &code, &rot), 1);
  EXPECT_EQ(x, -100);
  EXPECT_EQ(layers, 2u);  // top pad of a mirrored component is on the bottom
  EXPECT_EQ(rot, 11520);
  // Mirroring swaps bits 1 and 2 and leaves the others alone, so 2 | 8 becomes 1 | 8.
  EXPECT_EQ(shp_pad_layers_oriented(s, 1, -5760), 1u | 8u);
  ASSERT_EQ(shp_pad_pos(s, 1, 5760, &x, &y), 1);
  EXPECT_EQ(x, -50);
  EXPECT_EQ(y, 200);
  EXPECT_EQ(shp_pad_load(s, 2, 0), 0);
  // The -50 was left by shp_pad_pos, which works on the same current pad as shp_pad_load.
  EXPECT_EQ(shp_pad_current().x, -50);  // unchanged by the refused load
  EXPECT_EQ(shp_pad_layers_oriented(s, 5, 0), 0u);
  EXPECT_EQ(shp_pin_name(s, 2), nullptr);
}

// The pad offsets give what the general turn and rot_add_orient give, for
// pad rotations and angles in and out of one turn, mirrored or not.
TEST_F(Shapes, PadLoadAsGeneralTurnAndOrientation) {
  // The values reach both ends of int16_t, well past one turn of 23040, so a single correction by
  // one turn is tested at its limits.
  const int16_t rotations[] = {0, 1, 2880, 5760, 11520, 23039, 23040, 32767, -1, -5760, -11520, -23040, -32768};
  const int32_t angles[] = {0, 1, 64, 2880, 5760, 11520, 17280, 23039, 23040, 30000, -1, -5760, -11520, -23040, -30000};
  const char* const names[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13"};
  std::vector<PadSpec> pads;
  int32_t k = 0;
  for (int16_t r : rotations) {
    ++k;
    // Each pad gets its own position and code, so a mix-up of pads shows: k = 1 gives (997, -777)
    // with layers 1 | 4, k = 2 gives (1997, -1554) with 2 | 8.
    pads.push_back({names[k - 1], 1000 * k - 3, -777 * k, static_cast<uint8_t>(k), k % 2 ? 1u | 4u : 2u | 8u, r});
  }
  ShapeRec* s = make_shape("T", pads);
  ASSERT_EQ(s->pad_count, 13);
  for (int32_t i = 0; i < s->pad_count; ++i) {
    for (int32_t angle : angles) {
      const ShapePad& p = shp_pads(s)[i];
      // Copies of the stored pad, because the two general functions below change their arguments
      // in place to form the expected values.
      int32_t x = p.x, y = p.y, rot = p.rotation;
      uint32_t layers = p.layers;
      geo_rotate(x, y, angle);
      rot_add_orient(&rot, &layers, angle);
      const std::string at = "pad " + std::to_string(i) + " angle " + std::to_string(angle);
      ASSERT_EQ(shp_pad_load(s, i, angle), 1) << at;
      const ShapePadPlace& c = shp_pad_current();
      EXPECT_EQ(c.x, x) << at;
      EXPECT_EQ(c.y, y) << at;
      EXPECT_EQ(c.rotation, rot) << at;
      EXPECT_EQ(c.layers, layers) << at;
      EXPECT_EQ(c.code, p.code) << at;
      int32_t gx, gy, grot;
      uint32_t glayers;
      uint8_t gcode;
      ASSERT_EQ(shp_pad_get(s, i, angle, &gx, &gy, &glayers, &gcode, &grot), 1) << at;
      EXPECT_EQ(std::vector<int32_t>({gx, gy, grot, static_cast<int32_t>(glayers), gcode}),
                std::vector<int32_t>({x, y, rot, static_cast<int32_t>(layers), p.code}))
          << at;
      EXPECT_EQ(shp_pad_layers_oriented(s, i, angle), layers) << at;
    }
  }
}

TEST_F(Shapes, CentroidTruncatesAndEmptyShapeGivesOrigin) {
  ShapeRec* s = make_shape("C", {{"1", 0, 0}, {"2", 100, 0}, {"3", 101, 0}});
  int32_t x = -1, y = -1;
  // The mean of the pad centres: (0 + 100 + 101) / 3 = 67.
  shp_pad_centroid(s, 0, &x, &y);
  EXPECT_EQ(x, 67);
  EXPECT_EQ(y, 0);
  // x still holds 67 from the call before, so the 0 shows that an empty shape's result is written
  // and not skipped.
  shp_pad_centroid(make_shape("E", {}), 0, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

TEST_F(Shapes, ExtentsOfCentresOrDefaultAndTurned) {
  ShapeRec* s = make_shape("X", {{"1", -100, 0}, {"2", 300, 50}});
  EXPECT_EQ(std::vector<int32_t>({s->x_min, s->y_min, s->x_max, s->y_max}), std::vector<int32_t>({-100, 0, 300, 50}));
  int32_t x1, y1, x2, y2;
  // A quarter turn takes (x, y) to (-y, x): y from 0 to 50 becomes x from -50 to 0, and x from
  // -100 to 300 becomes the new y range.
  shp_extent_rotated(s, 5760, &x1, &y1, &x2, &y2);
  EXPECT_EQ(std::vector<int32_t>({x1, y1, x2, y2}), std::vector<int32_t>({-50, -100, 0, 300}));
  ShapeRec* e = make_shape("E", {});
  EXPECT_EQ(std::vector<int32_t>({e->x_min, e->y_min, e->x_max, e->y_max}),
            std::vector<int32_t>({0, 0, 2116667, 2116667}));
}

TEST_F(Shapes, PinIndexFindsTheFirstOfASharedName) {
  ShapeRec* s = make_shape("D", {{"A", 0, 0}, {"K", 100, 0}, {"K", 200, 0}});
  EXPECT_EQ(shp_pin_index(s, "K"), 1);
  EXPECT_EQ(shp_pin_index(s, "Z"), -1);
}

TEST_F(Shapes, StringPoolSetKeepsTheTailAndDeleteMovesItDown) {
  // The pool is a row of names, each closed by its own zero byte, with no count stored in it; the
  // caller passes the number of names.
  char pool[64] = "A\0B\0C";
  strpool_set(pool, "WXYZ", 1, 3);
  EXPECT_STREQ(strpool_nth(pool, 0), "A");
  EXPECT_STREQ(strpool_nth(pool, 1), "WXYZ");
  EXPECT_STREQ(strpool_nth(pool, 2), "C");
  // Sizes include the closing zeros: 2 for A, 5 for WXYZ and 2 for C make 9.
  EXPECT_EQ(strpool_size(pool, 3), 9);
  strpool_set(pool, "Q", 1, 3);  // shorter
  EXPECT_STREQ(strpool_nth(pool, 2), "C");
  EXPECT_EQ(strpool_delete(pool, 0, 3), 2);
  EXPECT_STREQ(strpool_nth(pool, 0), "Q");
  EXPECT_STREQ(strpool_nth(pool, 1), "C");
  strpool_set(pool, "D", 2, 2);  // append
  EXPECT_EQ(strpool_find(pool, "D", 3), 2);
  // The count bounds the search: D is at index 2, so with two names it is not seen although its
  // bytes are there.
  EXPECT_EQ(strpool_find(pool, "D", 2), -1);
  // A pin name longer than 20 characters is cut, so a full editor pool of
  // 1,000 names never outgrows its 21,000 bytes.
  strpool_set(pool, "123456789012345678901234", 0, 3);
  EXPECT_STREQ(strpool_nth(pool, 0), "12345678901234567890");
  EXPECT_STREQ(strpool_nth(pool, 2), "D");
}

TEST_F(Shapes, NameIncrementsRefuseNamesLongerThanTwenty) {
  // The result may have 20 characters at most. R9 may grow to R10, but a 20-character name ending
  // in 99 would need a 21st for 100, while 98 to 99 keeps its length.
  struct Case {
    const char* in;
    int32_t add;
    int result;
    const char* out;
  } cases[] = {
      {"R9", 1, 0, "R10"},
      {"PIN_XXXXXXXXXXXXXX99", 1, -1, "PIN_XXXXXXXXXXXXXX99"},
      {"PIN_XXXXXXXXXXXXXX98", 1, 0, "PIN_XXXXXXXXXXXXXX99"},
      {"ABCDEFGHIJKLMNOPQRST", 1, -1, "ABCDEFGHIJKLMNOPQRST"},  // would gain a digit
  };
  for (const Case& c : cases) {
    char name[SHP_NAME_LEN + 1];
    std::strcpy(name, c.in);
    // The name is changed in place, and a refusal has to leave it as it was, which the comparison
    // with out checks for the -1 cases.
    EXPECT_EQ(shp_name_add(name, c.add), c.result) << c.in;
    EXPECT_STREQ(name, c.out) << c.in;
  }
}

}  // namespace
