/*
 * Checks the drawing calls from the core down to the canvas, which records each as text. The shell
 * must be given a canvas first; without one the primitives answer -1. The lower tests cover
 * attributes, unit conversion and flushing, and the higher ones compare the primitives that
 * connections, the grid and text break down into. Pixel size and visual grid are shared state, so
 * tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/services.h"
#include "tests/support/scripted_shell.h"

namespace {
TEST(DrawBridge, NoTargetDrawsNothing) {
  ScriptedShell shell;
  EXPECT_EQ(scr_line(0, 0, 10, 10, 1), -1);
  EXPECT_EQ(scr_rect(0, 0, 10, 10), -1);
  EXPECT_EQ(scr_arc(0, 0, 10, 0, 100, 1), -1);
  EXPECT_EQ(scr_circle(0, 0, 7, 7, 10), -1);
  scr_flush();   // nothing to copy, nothing to fail
}

// Bit 0 decides first and gives 7, with or without bit 3. Otherwise bit 1 gives 12, or 13 when bit
// 3 is set too. With neither bit 0 nor bit 1, as in 0 and 4, the result is 15.
TEST(DrawBridge, DrawModeBitsSelectTheRasterMode) {
  ScriptedShell shell;
  RecordingCanvas canvas;
  shell.set_draw_view(&canvas);
  struct Row {
    int32_t mode;
    const char* raster;
  } rows[] = {{9, "raster=7"}, {1, "raster=7"}, {10, "raster=13"}, {2, "raster=12"},
              {0, "raster=15"}, {4, "raster=15"}};
  for (const Row& r : rows) {
    scr_set_draw_mode(-1, -1, -1, -1, 3, r.mode);
    ASSERT_FALSE(canvas.calls.empty());
    EXPECT_NE(canvas.calls.back().find(r.raster), std::string::npos) << r.mode;
  }
  // Colour 3 and raster 15 are left from the last row of the loop, whose mode was 4.
  scr_set_draw_mode(2, 1, 2, 5, -1, -1);   // -1 keeps colour and mode
  EXPECT_EQ(canvas.calls.back(), "attrs style=2 fill=1 ends=2 attr3=5 colour=3 raster=15");
}

// A device-context target takes 1/1200 inch: nm x 1,200 / 25,400,000,
// rounded to the nearest, halves up for positive values.
TEST(DrawBridge, AdapterTargetGetsDots) {
  ScriptedShell shell;
  RecordingCanvas dc(false);
  shell.set_draw_view(&dc);
  scr_line(0, 0, 25400000, 12700000, 10583);   // 10,583 nm is 0.49999 dots
  // Just either side of half a dot: -10,583 nm rounds to 0 and 10,584 nm, 0.50003 dots, to 1. The
  // negative radius keeps its sign: -12,700,000 nm becomes -600.
  scr_circle(-10583, 10584, 0, 0, -12700000);
  EXPECT_EQ(dc.calls.back(), "circle 0 1 -600");
  EXPECT_EQ(dc.calls[dc.calls.size() - 2], "line 0 0 1200 600 w=0");
  scr_flush();
  EXPECT_EQ(dc.flushes, 1);
  scr_flush();                                 // clean: nothing copied
  EXPECT_EQ(dc.flushes, 1);
}

// Keeps the line calls in drawing order and leaves out the attribute calls between them.
std::vector<std::string> lines(const RecordingCanvas& c) {
  std::vector<std::string> out;
  for (const std::string& s : c.calls)
    if (s.rfind("line", 0) == 0) out.push_back(s);
  return out;
}

// The bend is a quarter of the length, capped at 952,500: 800,000 gives 200,000, while 4,000,000
// would give 1,000,000 and is cut. At 400,000 the bend is 0, so the three pieces are still drawn
// but form a straight line.
TEST(CoreDrawing, ConnectionsNearlyVerticalBecomeDogLegs) {
  ScriptedShell shell;
  RecordingCanvas canvas;
  shell.set_draw_view(&canvas);
  struct Row {
    int32_t y2;
    std::vector<std::string> expect;
  } rows[] = {
      {400000, {"line 0 0 0 0 w=0", "line 0 0 0 400000 w=0", "line 0 400000 0 400000 w=0"}},
      {800000,
       {"line 0 0 200000 200000 w=0", "line 200000 200000 200000 600000 w=0",
        "line 200000 600000 0 800000 w=0"}},
      {4000000,
       {"line 0 0 952500 952500 w=0", "line 952500 952500 952500 3047500 w=0",
        "line 952500 3047500 0 4000000 w=0"}},
      {0, {}},   // length 0 draws nothing
  };
  for (const Row& r : rows) {
    canvas.calls.clear();
    draw_connection(0, 0, 0, r.y2, 14, 0);
    EXPECT_EQ(lines(canvas), r.expect) << r.y2;
  }
  canvas.calls.clear();
  draw_connection(0, 0, 1000000, 30, 14, 0);   // nearly horizontal: the bend goes up
  EXPECT_EQ(lines(canvas)[0], "line 0 0 250000 250000 w=0");
}

TEST(CoreDrawing, GridTooFineOnlyShowsTheNotice) {
  ScriptedShell shell;
  RecordingCanvas canvas;
  shell.set_draw_view(&canvas);
  // An editable reference to the shared state, so the pixel size set here lasts until it is
  // restored at the end.
  CoreDisplayState& d = core_display_state_edit();
  int64_t old = d.pixel_size;
  d.pixel_size = 30000;             // 4 pixels reach a 100,000 nm grid
  disp_set_visual_grid(100000);
  draw_grid(0, 0, 1000000, 1000000, 0);
  EXPECT_EQ(std::string(stat_line_text()).find("^r "), 193u);
  for (const std::string& s : canvas.calls) EXPECT_NE(s.rfind("pixel", 0), 0u);
  // Four pixels now span 40,000 nm, less than the grid step, so points are drawn. Both borders
  // count: three columns by two rows.
  d.pixel_size = 10000;
  draw_grid(0, 0, 200000, 100000, 0);
  int pixels = 0;
  for (const std::string& s : canvas.calls) pixels += s.rfind("pixel", 0) == 0;
  EXPECT_EQ(pixels, 6);             // x 0..200,000 by y 0..100,000
  d.pixel_size = old;
  disp_set_visual_grid(2540000);
}
TEST(CoreDrawing, TextBelowFourPixelsIsItsBox) {
  ScriptedShell shell;
  RecordingCanvas canvas;
  shell.set_draw_view(&canvas);
  CoreDisplayState& d = core_display_state_edit();
  int64_t old = d.pixel_size;
  d.pixel_size = 1000;
  // Height decides: 3,000 nm at 1,000 nm per pixel is 3 pixels, so four box edges replace the
  // strokes.
  draw_text("AB", 0, 0, 2000, 3000, 100, 7, 0, 0, 0);   // 3 pixels high
  int rects_or_lines = 0;
  for (const std::string& s : canvas.calls) rects_or_lines += s.rfind("line", 0) == 0;
  EXPECT_EQ(rects_or_lines, 4);                       // the box outline
  input_push_key(27);
  // The poll moves the pushed key to where drawing looks for it. The next text is 30 pixels high
  // and would be drawn, but the call returns 1 before any canvas output.
  evq_poll();                                         // Escape waits: nothing drawn
  canvas.calls.clear();
  EXPECT_EQ(draw_text("AB", 0, 0, 2000, 30000, 100, 7, 0, 0, 0), 1);
  EXPECT_TRUE(canvas.calls.empty());
  d.pixel_size = old;
}
}  // namespace
