// The full redraw of the demonstration board: its stages in order, layers
// of colour 0 skipped, a break key between layers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/board/design_file.h"
#include "core/services.h"
#include "tests/core/board/design_file_fixture.h"

namespace {
// Queues Escape once the first line in colour trigger has been drawn.
class BreakingCanvas : public RecordingCanvas {
 public:
  void set_attrs(int32_t style, int32_t fill, int32_t ends, int32_t attr3, int32_t colour,
                 int32_t raster) override {
    RecordingCanvas::set_attrs(style, fill, ends, attr3, colour, raster);
    if (colour == trigger && !posted) posted = true, evq_post_key(27);
  }
  int32_t trigger = -1;
  bool posted = false;
};

class RedrawOrder : public DesignFileTest {
 protected:
  void SetUp() override {
    DesignFileTest::SetUp();
    load_demo_board();
    if (HasFatalFailure()) return;
    shell.set_draw_view(&canvas);
  }
  void TearDown() override {
    shell.set_draw_view(nullptr);
    DesignFileTest::TearDown();
  }
  // Index of the first call holding text, or -1.
  int first(const std::string& text) const {
    auto it = std::find_if(canvas.calls.begin(), canvas.calls.end(),
                           [&](const std::string& c) { return c.find(text) != std::string::npos; });
    return it == canvas.calls.end() ? -1 : static_cast<int>(it - canvas.calls.begin());
  }
  void draw() { disp_draw_window(-1000000000, -1000000000, 1000000000, 1000000000); }
  BreakingCanvas canvas;
};
}  // namespace

TEST_F(RedrawOrder, StagesInOrderAndColourZeroLayersSkipped) {
  draw();
  EXPECT_EQ(shell.wait_depth, 0);
  const int clear = first("clear");
  const int border = first("line -1000000000 -1000000000 -1000000000 1000000000");
  const int outline = first("colour=1 ");
  const int layer1 = first("colour=2 ");
  const int layer2 = first("colour=4 ");
  ASSERT_GE(clear, 0);
  EXPECT_LT(clear, border);
  EXPECT_LT(border, outline);
  EXPECT_LT(outline, layer1);
  EXPECT_LT(layer1, layer2);
  EXPECT_GT(canvas.flushes, 0);

  canvas.calls.clear();
  disp_set_layer_color(2, 0);
  draw();
  EXPECT_GE(first("colour=2 "), 0);
  EXPECT_EQ(first("colour=4 "), -1);
}

TEST_F(RedrawOrder, EscapeBetweenLayersStopsTheRedraw) {
  disp_flags() &= ~0x42u;                 // no pins or vias: their sides share the layer colours
  draw();
  const size_t full = canvas.calls.size();
  canvas.calls.clear();
  canvas.trigger = 2;                     // Escape arrives while layer 1 draws
  draw();
  EXPECT_TRUE(canvas.posted);
  EXPECT_GE(first("colour=2 "), 0);
  EXPECT_EQ(first("colour=4 "), -1);
  EXPECT_LT(canvas.calls.size(), full);
  EXPECT_EQ(shell.wait_depth, 0);
}
