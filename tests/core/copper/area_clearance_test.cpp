// Filled boards pass their own design rule check: ground planes on 2 and 4
// layers around steep any-angle traces, arcs of large radius, turned pads,
// vias and a slanted copper island of other nets, and board texts, inside a
// board outline; refilled with Update All and checked by ddftool from the
// saved file, then again after an edit and a refill of the area it touches.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/board/board_outline.h"
#include "core/copper/trace_draw.h"
#include "core/copper/trace_store.h"
#include "tests/core/board/design_file_fixture.h"

namespace {

using AreaClearance = DesignFileTest;

constexpr int32_t MM = 1000000;

int32_t filled_areas(int32_t layers) {
  int32_t n = 0;
  for (int32_t layer = 1; layer <= layers; ++layer)
    for (const TrcListRec* r = trc_list_first(layer, TRC_AREA); r; r = r->next)
      n += reinterpret_cast<const TrcPolyRec*>(r)->fill != nullptr;
  return n;
}

TEST_F(AreaClearance, FilledBoardsPassTheRuleCheckAfterUpdateAllAndAfterAnEdit) {
  for (int32_t layers : {2, 4}) {
    SCOPED_TRACE(layers);
    const std::string name = "clearance" + std::to_string(layers);
    home.write(name + ".ddf", data_file("areas/" + name + ".ddf"));
    ASSERT_EQ(load(name + ".ddf"), 0);
    // A board outline half a millimetre outside the planes' outlines: the
    // fill keeps its clearance from it too.
    shell.answer_box(6);
    ASSERT_EQ(brd_outline_set_rect(-20500000, -15500000, 20500000, 15500000), 1);
    shell.answer_box(6);  // "Update all copper areas?"
    EXPECT_EQ(area_update_all_cmd(), 1);
    EXPECT_EQ(filled_areas(layers), 3);
    auto check = [&](const std::string& file) {
      save(file + ".ddf");
      const std::string cmd = std::string(SV_BIN_DIR) + "/ddftool drc '" + home.file(file + ".ddf") + "'";
      ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
      EXPECT_EQ(lf(home.read(file + ".err")), "\n\n\n+++  No design rule errors  +++\n\x1a") << file;
    };
    check(name + "_filled");
    // An edit: another steep trace across the plane of the first layer, and
    // the area it touches refilled.
    trc_handle_free(trc_vector_add(-16 * MM, -14 * MM, -15990000, 5 * MM, 1, 1, 2, 0));
    TrcHandle* area = area_at_point(0, 0, 1);
    ASSERT_NE(area, nullptr);
    area_update(area);
    trc_handle_free(area);
    check(name + "_edited");
  }
}

}  // namespace
