/*
 * Builds shapes with make_shape and checks the stored record against the edit buffers it was built
 * from. Pads are stored sorted by pin name, while the buffers keep the order given. The other
 * tests cover a shape with no pads, the copied arrays and the status line for pads that share a
 * place.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/board/shape_build.h"
#include "libs/records/memory.h"
#include "tests/core/board/shape_fixture.h"
#include "tests/support/scripted_shell.h"

namespace {

class ShapeBuild : public ::testing::Test {
 protected:
  void TearDown() override {
    shp_module_reset();
    shp_records_reset();
  }
  std::vector<PadSpec> pads_named(const std::vector<const char*>& names) {
    std::vector<PadSpec> pads;
    int32_t x = 0;
    // x grows before it is used, so pads land at 1000, 2000 and so on, and no two coincide.
    for (const char* n : names) pads.push_back({n, x += 1000, 0});
    return pads;
  }
  ScriptedShell shell;
};

TEST_F(ShapeBuild, PinsSortByTheirNumbersWithPinOneFirst) {
  using Names = std::vector<std::string>;
  struct Case {
    std::vector<const char*> in;
    // Index into in, or -1 for none: 3 picks "3", which goes first while the rest sort as 1, 2,
    // 10.
    int32_t pin1;
    Names out;
  } cases[] = {
      {{"10", "2", "1", "3"}, -1, {"1", "2", "3", "10"}},
      {{"10", "2", "1", "3"}, 3, {"3", "1", "2", "10"}},
      {{"A10", "A2", "B1", "A1"}, -1, {"A1", "A2", "A10", "B1"}},
      {{"G", "123456", "2", "S"}, -1, {"2", "123456", "G", "S"}},  // long numbers are not cut
  };
  for (const Case& c : cases) {
    ShapeRec* s = make_shape("S", pads_named(c.in), {}, {}, {}, c.pin1);
    EXPECT_EQ(pin_names(s), c.out);
  }
}

TEST_F(ShapeBuild, PadsFollowTheirNamesAndTheBuffersKeepTheirOrder) {
  ShapeRec* s = make_shape("S", {{"2", 200, 0, 7}, {"1", 100, 0, 9}});
  // Pad "1" was given second with code 9; sorting moves its whole record to index 0.
  EXPECT_EQ(shp_pads(s)[0].code, 9);
  EXPECT_EQ(shp_pads(s)[0].x, 100);
  EXPECT_EQ(shp_edit_buffers().pads[0].code, 7);
  EXPECT_EQ(mem_size(s->pin_names), static_cast<size_t>(strpool_size(shp_edit_buffers().pin_names, 2)));
}

TEST_F(ShapeBuild, ShapeWithoutPadsHasNoPinPool) {
  ShapeRec* s = make_shape("EMPTY", {});
  EXPECT_EQ(s->pin_names, nullptr);
  EXPECT_EQ(shp_pin_name(s, 0), nullptr);
  EXPECT_EQ(shp_pin_index(s, "1"), -1);
}

TEST_F(ShapeBuild, ArraysAndLabelsAreCopied) {
  ShapeRec* s = make_shape("FULL", {{"1", 0, 0}}, {{10, 20}, {30, 40}}, {{1, 2, 3, 4, 5}}, {{"VALUE", "10k"}});
  EXPECT_EQ(s->point_count, 2);
  EXPECT_EQ(shp_points(s)[1].y, 40);
  EXPECT_EQ(shp_arcs(s)[0].sweep, 5);
  EXPECT_STREQ(shp_attrs(s)[0].value, "10k");
  // The call passes no alias label, so this is the default height.
  EXPECT_EQ(s->alias_label.y, 5080000);
  EXPECT_EQ(s->aux_real, 0.0);
}

TEST_F(ShapeBuild, CoincidingPadsAreReportedWhenStored) {
  ShapeRec* s = make_shape("TWIN", {{"1", 0, 0}, {"2", 500, 0}, {"3", 0, 0}});
  // Pads 1 and 3 both lie at (0, 0), which counts as one.
  EXPECT_EQ(shp_pads_coinciding(s, nullptr), 1);
  ASSERT_FALSE(shell.status.empty());
  EXPECT_NE(shell.status.back().find("TWIN"), std::string::npos);
  EXPECT_NE(shell.status.back().find("1 and 3"), std::string::npos);
  // Distinct places must add no status line, so the count stays as it is here.
  size_t shown = shell.status.size();
  make_shape("SINGLE", {{"1", 0, 0}, {"2", 500, 0}});
  EXPECT_EQ(shell.status.size(), shown);
}

}  // namespace
