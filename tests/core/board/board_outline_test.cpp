/*
 * Checks that the board outline stays consistent in the places that hold it: the BOARD shape, the
 * elements on the outline layer and the board extents. Outlines are built from the extents, from
 * two corners, from a polygon and from another design file. The fixture turns each of the three
 * places into text, so one comparison covers a whole outline, and a refused change can be shown to
 * have left everything as it was. Questions, points and file names are queued on the scripted
 * shell before the command that asks for them.
 */
#include "core/board/board_outline.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/board/density_bars.h"
#include "core/board/shapes.h"
#include "core/copper/spatial_search.h"
#include "libs/graph/crosshair.h"
#include "libs/graph/geo_objects.h"
#include "tests/core/board/design_file_fixture.h"

namespace {

constexpr int32_t kMm = 1000000;

class BoardOutline : public DesignFileTest {
 protected:
  // The outline and the density bars are reset before the base fixture takes its own state down.
  void TearDown() override {
    brd_outline_reset();
    hist_reset();
    DesignFileTest::TearDown();
  }
  // The BOARD shape's points as "x,y" with "*" marking a polyline start.
  static std::string points() {
    const ShapeRec* s = shp_find(SHP_BOARD);
    if (!s) return "none";
    std::string out;
    for (int32_t i = 0; i < s->point_count; ++i) {
      const ShapePoint& p = shp_points(s)[i];
      // The x value carries the start-of-polyline flag in itself, so it is masked out before
      // printing and shown as a star.
      out += (p.x & SHP_NEW_LINE ? "*" : "") + std::to_string(p.x & ~SHP_NEW_LINE) + "," + std::to_string(p.y) + " ";
    }
    return out;
  }
  // The elements of the outline layer, sorted.
  static std::string outline_layer() {
    // The callback passed to trc_walk captures nothing, so it reaches the local vector through
    // this static pointer. The pointer is set again on each call and is valid only until the
    // function returns.
    static std::vector<std::string>* lines;
    std::vector<std::string> all;
    lines = &all;
    trc_walk(TRC_LAYER_OUTLINE, TRC_ALL, [](TrcHandle* h) {
      int32_t x1, y1, x2, y2;
      trc_get_ends(h, &x1, &y1, &x2, &y2);
      lines->push_back("k" + std::to_string(h->kind) + " (" + std::to_string(x1) + "," + std::to_string(y1) + ")-(" +
                       std::to_string(x2) + "," + std::to_string(y2) + ") n" + std::to_string(h->rec->net) + " c" +
                       std::to_string(h->rec->code));
      return 0;
    });
    // Sorting makes the text independent of the order in which the store walks its elements.
    std::sort(all.begin(), all.end());
    std::string out;
    for (const std::string& l : all) out += l + "\n";
    return out;
  }
  static std::string extents() {
    int32_t x1, y1, x2, y2;
    brd_extents_get(&x1, &y1, &x2, &y2);
    return std::to_string(x1) + "," + std::to_string(y1) + ".." + std::to_string(x2) + "," + std::to_string(y2);
  }
  // A design file holding only a parameter record and, when given, a BOARD
  // outline through the points.
  std::string board_file(const std::string& name, const std::string& pts) {
    std::string text = p_record(5, 50);
    // An empty pts leaves the BOARD record out altogether, which gives the import test a readable
    // design without an outline.
    if (!pts.empty()) text += "*SBOARD\r\n0 0 100 0 100 100\r\n0 0 100 0 100 100\r\n0.000000\r\n" + pts + ";\r\n;\r\n;\r\n;\r\n";
    home.write(name, text);
    return home.file(name);
  }
};

TEST_F(BoardOutline, FromExtentsIsAClosedRectangleOnTheOutlineLayer) {
  brd_extents_set(0, 0, 100 * kMm, 80 * kMm);
  hist_set_step(HIST_DEFAULT_STEP);
  // The bars must exist at this point, or the null check after the outline is built would prove
  // nothing.
  ASSERT_NE(hist_columns(), nullptr);
  ShapeRec* s = brd_outline_from_extents();
  ASSERT_EQ(s, shp_find(SHP_BOARD));
  // Four corners give five points, because the first is repeated to close the line.
  EXPECT_EQ(points(), "*0,0 100000000,0 100000000,80000000 0,80000000 0,0 ");
  EXPECT_EQ(outline_layer(),
            "k1 (0,0)-(100000000,0) n65534 c33\n"
            "k1 (0,80000000)-(100000000,80000000) n65534 c33\n"
            "k2 (0,0)-(0,80000000) n65534 c33\n"
            "k2 (100000000,0)-(100000000,80000000) n65534 c33\n");
  EXPECT_EQ(extents(), "0,0..100000000,80000000");
  EXPECT_EQ(hist_columns(), nullptr) << "a new outline frees the density bars";
  EXPECT_EQ(brd_outline_get(), s);
}

TEST_F(BoardOutline, RectangleCornersInEitherOrderGiveTheSameOutline) {
  struct Case {
    int32_t x1, y1, x2, y2;
  };
  // The corners come in as lower left first, upper right first and lower right first. Each must be
  // put in order to the same extents and the same starting corner.
  for (const Case& c : {Case{10 * kMm, 20 * kMm, 60 * kMm, 50 * kMm}, Case{60 * kMm, 50 * kMm, 10 * kMm, 20 * kMm},
                        Case{60 * kMm, 20 * kMm, 10 * kMm, 50 * kMm}}) {
    // 6 is the answer that lets the replacement go ahead and 7, used below, the one that refuses
    // it. The question comes up in every round.
    shell.answer_box(6);
    EXPECT_EQ(brd_outline_set_rect(c.x1, c.y1, c.x2, c.y2), 1);
    EXPECT_EQ(extents(), "10000000,20000000..60000000,50000000");
    EXPECT_EQ(points(), "*10000000,20000000 60000000,20000000 60000000,50000000 10000000,50000000 10000000,20000000 ");
    EXPECT_EQ(shell.boxes.back().text, "Replace the board outline?");
  }
  // Taken before the refused call, so the comparison covers the layer's elements as well as the
  // extents.
  const std::string before = outline_layer();
  shell.answer_box(7);
  EXPECT_EQ(brd_outline_set_rect(0, 0, kMm, kMm), 0);
  EXPECT_EQ(extents(), "10000000,20000000..60000000,50000000");
  EXPECT_EQ(outline_layer(), before);
}

TEST_F(BoardOutline, RectangleCommandTakesTwoCornersAndRestoresTheCrossHair) {
  // The upper corner is given first, so the command also has to put the corners in order.
  shell.point(30 * kMm, 40 * kMm);
  shell.point(0, 0);
  shell.answer_box(6);
  EXPECT_EQ(brd_outline_rect_cmd(), 1);
  EXPECT_EQ(extents(), "0,0..30000000,40000000");
  EXPECT_EQ(crsh_count(), 0);
  EXPECT_EQ(crsh_move_callback(), nullptr);
  // Escape at the second corner defines nothing.
  shell.point(kMm, kMm);
  // The first corner was already accepted when Escape arrives, yet the extents from the earlier
  // run must remain.
  shell.key(27);
  EXPECT_EQ(brd_outline_rect_cmd(), 0);
  EXPECT_EQ(extents(), "0,0..30000000,40000000");
}

TEST_F(BoardOutline, PolygonOfThreePointsIsClosedByAFourthPoint) {
  // An outline exists already, so the checks also show that its four sides are gone from the layer
  // once the polygon replaces it.
  brd_outline_from_extents();
  PntNode* pts = nullptr;
  pnt_list_append(&pts, 0, 0);
  pnt_list_append(&pts, 40 * kMm, 0);
  pnt_list_append(&pts, 0, 30 * kMm);
  // 0 means the outline was built; the next test gets 1 for a refused polygon.
  EXPECT_EQ(brd_outline_from_polygon(pts), 0);
  EXPECT_EQ(points(), "*0,0 40000000,0 0,30000000 0,0 ");
  EXPECT_EQ(outline_layer(),
            "k1 (0,0)-(40000000,0) n65534 c33\n"
            "k16 (0,30000000)-(40000000,0) n65534 c33\n"
            "k2 (0,0)-(0,30000000) n65534 c33\n");
  // The extents follow the outline as every stored BOARD shape sets them.
  EXPECT_EQ(extents(), "0,0..40000000,30000000");
  pnt_list_free(&pts);
}

TEST_F(BoardOutline, PolygonTooShortOrTooLongBuildsNothing) {
  brd_extents_set(0, 0, 10 * kMm, 10 * kMm);
  brd_outline_from_extents();
  const std::string before = points() + outline_layer();
  // Two points enclose nothing. SHP_MAX_POINTS is refused as well, since the closing point has to
  // fit in addition to the corners.
  for (int32_t n : {0, 2, SHP_MAX_POINTS}) {
    PntNode* pts = nullptr;
    for (int32_t i = 0; i < n; ++i) pnt_list_append(&pts, 2 * i, i % 2);
    EXPECT_EQ(brd_outline_from_polygon(pts), 1) << n;
    EXPECT_EQ(points() + outline_layer(), before) << n;
    pnt_list_free(&pts);
  }
}

TEST_F(BoardOutline, ImportTakesTheBoardOfAnotherDesign) {
  // The leading x of 1 is a 0 with the start flag set, which is why the imported shape reads back
  // as *0,0.
  const std::string with = board_file("with.ddf", "1,0,100000000,0,100000000,50000000,0,50000000,0,0;\r\n");
  const std::string without = board_file("without.ddf", "");
  brd_extents_set(0, 0, 10 * kMm, 10 * kMm);
  brd_outline_from_extents();
  const std::string before = points() + extents();

  // No BOARD in the file: error 3, nothing changes.
  shell.answer_file(without);
  shell.answer_box(6);
  EXPECT_EQ(brd_outline_import_cmd(), 1);
  // The question comes before the error, so a yes alone must not have removed the old outline.
  EXPECT_EQ(boxes(), "Replace the board outline?|Error: Shape not found|");
  EXPECT_EQ(points() + extents(), before);

  // Answering N keeps the outline.
  shell.answer_file(with);
  shell.answer_box(7);
  brd_outline_import_cmd();
  EXPECT_EQ(points() + extents(), before);

  shell.answer_file(with);
  shell.answer_box(6);
  // Cleared first, so the nonzero value checked at the end can only come from the import.
  design_modified_set(0);
  brd_outline_import_cmd();
  EXPECT_EQ(points(), "*0,0 100000000,0 100000000,50000000 0,50000000 0,0 ");
  EXPECT_EQ(extents(), "0,0..100000000,50000000");
  EXPECT_EQ(outline_layer(),
            "k1 (0,0)-(100000000,0) n65534 c33\n"
            "k1 (0,50000000)-(100000000,50000000) n65534 c33\n"
            "k2 (0,0)-(0,50000000) n65534 c33\n"
            "k2 (100000000,0)-(100000000,50000000) n65534 c33\n");
  EXPECT_NE(design_modified(), 0);
}

TEST_F(BoardOutline, ANewDesignForgetsTheOutlineLayer) {
  brd_extents_set(0, 0, 10 * kMm, 10 * kMm);
  brd_outline_from_extents();
  // Without this check an outline that was never built would let the test pass.
  ASSERT_NE(outline_layer(), "");
  dsg_delete_contents();
  EXPECT_EQ(outline_layer(), "");
}

}  // namespace
