/*
 * Checks hatching, outlines, pad boxes and rings by the exact lines they produce. The hatcher
 * hands its lines to a callback that fills a global vector, while the drawing calls go through the
 * shell's view to a recording canvas, whose text entries are compared. Both records have to be
 * cleared between calls within one test. Tests that set a view box must free their lists and then
 * drop the box, because it occupies pool blocks.
 */
#include "libs/graph/poly_draw.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/libs/graph/geo_fixture.h"
#include "tests/support/scripted_shell.h"

namespace {

struct Line {
  int32_t x1, y1, x2, y2;
  bool operator==(const Line& o) const { return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2; }
};
// The hatch callback carries no context argument, so its lines gather in a global, which SetUp
// empties for each test.
std::vector<Line> g_lines;
void collect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { g_lines.push_back({x1, y1, x2, y2}); }

class PolyDraw : public GeoTest {
 protected:
  void SetUp() override {
    GeoTest::SetUp();
    g_lines.clear();
    shell.set_draw_view(&canvas);
  }
  PolyListNode* list_of(std::initializer_list<std::pair<int32_t, int32_t>> pts) {
    PolyListNode* list = nullptr;
    poly_list_push(&list, poly_of(pts));
    return list;
  }
  // The view box lives in the segment and box pools until they go: check
  // the pools are otherwise empty, then start them afresh.
  void drop_view_box() {
    // Free all lists before calling this, as a live polygon or point fails these counts and the
    // pools are destroyed next.
    EXPECT_EQ(blk_block_count(geo_pool(GEO_POOL_POLY)), 0);
    EXPECT_EQ(blk_block_count(geo_pool(GEO_POOL_PNT)), 0);
    geo_pools_destroy();
    geo_pools_create();
  }
  std::vector<std::string> lines_drawn() const {
    std::vector<std::string> v;
    for (const std::string& c : canvas.calls)
      if (c.rfind("line", 0) == 0) v.push_back(c);
    return v;
  }
  ScriptedShell shell;
  RecordingCanvas canvas;
};

TEST_F(PolyDraw, HorizontalHatchOfASquare) {
  PolyListNode* sq = list_of({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
  for (int32_t hatch : {HATCH_HORZ, 0}) {
    g_lines.clear();
    poly_list_hatch(sq, hatch, 100, 10, collect);
    // Lines on both borders count, so pitch 100 over 0..1000 gives 11. Each end is pulled in by
    // half the width, 10 / 2 = 5. A hatch of 0 acts as horizontal.
    ASSERT_EQ(g_lines.size(), 11u) << hatch;
    for (int k = 0; k <= 10; ++k) EXPECT_EQ(g_lines[k], (Line{5, 100 * k, 995, 100 * k}));
  }
  poly_list_free(&sq);
}

TEST_F(PolyDraw, OtherDirectionsAndShapes) {
  PolyListNode* rect = list_of({{0, 0}, {400, 0}, {400, 200}, {0, 200}});
  poly_list_hatch(rect, HATCH_VERT, 100, 0, collect);
  ASSERT_EQ(g_lines.size(), 5u);
  for (const Line& l : g_lines) {
    EXPECT_EQ(l.x1, l.x2);
    // The direction in which a line is drawn is left open, so only its lower and upper ends are
    // compared.
    EXPECT_EQ(std::min(l.y1, l.y2), 0);
    EXPECT_EQ(std::max(l.y1, l.y2), 200);
  }
  EXPECT_EQ(rect->poly->box->x2, 400);  // rotated back in place
  g_lines.clear();
  poly_list_hatch(rect, HATCH_DIAG_UP | HATCH_DIAG_DOWN, 50, 0, collect);
  ASSERT_FALSE(g_lines.empty());
  for (const Line& l : g_lines) {
    int32_t dx = l.x2 - l.x1, dy = l.y2 - l.y1;
    EXPECT_LE(std::abs(std::abs(dx) - std::abs(dy)), 2) << l.x1 << "," << l.y1;  // 45 degrees
    for (int32_t v : {l.x1, l.x2}) EXPECT_TRUE(v >= -2 && v <= 402);
    for (int32_t v : {l.y1, l.y2}) EXPECT_TRUE(v >= -2 && v <= 202);
  }
  poly_list_free(&rect);
  // A triangle scanned through its apex counts the apex once per side, a
  // line through a vertex the outline passes counts it once.
  PolyListNode* tri = list_of({{0, 0}, {200, 100}, {0, 200}, {100, 100}});
  g_lines.clear();
  poly_list_hatch(tri, HATCH_HORZ, 50, 0, collect);
  // The notch at (100, 100) bounds the shape on the left: at y = 50 the edges are crossed at x =
  // 50 and x = 100. At y = 0 and 200 only a tip is met, which yields no line.
  EXPECT_EQ(g_lines, (std::vector<Line>{{50, 50, 100, 50}, {100, 100, 200, 100}, {50, 150, 100, 150}}));
  poly_list_free(&tri);
}

TEST_F(PolyDraw, SolidFillAndShortLines) {
  PolyListNode* sq = list_of({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
  geo_set_view_box(-100000, -100000, 100000, 100000);
  poly_list_draw_hatch(sq, HATCH_VERT | HATCH_DIAG_UP, 100, 120, 4, 0, 0, 0);
  std::vector<std::string> v = lines_drawn();
  // A pitch of 100 below the pen width of 120 makes the fill solid, and the requested directions
  // are ignored.
  ASSERT_EQ(v.size(), 11u);  // solid: horizontal only, pitch 120 - 20
  EXPECT_EQ(v[0], "line 60 0 940 0 w=120");
  EXPECT_EQ(v[1], "line 60 100 940 100 w=120");
  canvas.calls.clear();
  PolyListNode* thin = list_of({{0, 0}, {100, 0}, {100, 1000}, {0, 1000}});  // narrower than the pen
  poly_list_draw_hatch(thin, HATCH_HORZ, 300, 120, 4, 0, 0, 0);
  // Taking 60 off both ends of a 100 wide span leaves nothing to draw.
  EXPECT_TRUE(lines_drawn().empty());
  poly_list_free(&thin);
  poly_list_free(&sq);
  drop_view_box();
}

TEST_F(PolyDraw, OffsetAndRotationApplyToOneCallOnly) {
  PolyListNode* seg = list_of({{0, 0}, {100, 0}});
  poly_draw_set_offset(10, 20);
  poly_draw_set_rotation(10, 20, 5760);
  poly_list_draw_outline(seg, 3, 7, 0, 0, 1);
  poly_list_draw_outline(seg, 3, 7, 0, 0, 1);
  // The offset moves (100, 0) to (110, 20), and the quarter turn about (10, 20) takes it to (10,
  // 120); a full turn is 23040. A two-point outline is still closed, so its line is drawn there
  // and back. The second call shows the plain coordinates again.
  EXPECT_EQ(lines_drawn(), (std::vector<std::string>{"line 10 20 10 120 w=3", "line 10 120 10 20 w=3",
                                                     "line 0 0 100 0 w=3", "line 100 0 0 0 w=3"}));
  canvas.calls.clear();
  geo_set_view_box(500, 500, 600, 600);  // lines outside the view are dropped
  poly_draw_outline(seg->poly, 0, 0, 3, 7, 0, 0, 1);
  EXPECT_TRUE(lines_drawn().empty());
  poly_list_free(&seg);
  drop_view_box();
}

TEST_F(PolyDraw, PadBoxesAndRings) {
  gr_draw_pad_box(50, 60, 10, 2, 0, 1, 0, 0, 0);
  gr_draw_ring(0, 0, 100, 300, 2, 0, 0, 0);
  std::vector<std::string> shapes;
  for (const std::string& c : canvas.calls)
    if (c.rfind("attrs", 0) != 0) shapes.push_back(c);
  // The ring becomes one full arc: radius (100 + 300) / 2 = 200 and pen width 300 - 100 = 200.
  EXPECT_EQ(shapes, (std::vector<std::string>{"rect 40 60 60 60", "circle 50 60 10", "circle 50 60 10",
                                              "arc 0 0 200 0 23040 w=200"}));
}

}  // namespace
