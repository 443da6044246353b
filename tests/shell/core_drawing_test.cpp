// Pads and vias as the core draws them: one shape or one per side, colours
// by side and connection, the hidden SMD side and the drill.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/board/technology.h"
#include "core/services.h"
#include "tests/support/scripted_shell.h"

namespace {
constexpr int32_t kNoNet = 0xFFFF;

class PadDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    disp_state_reset();
    tech_tables_alloc();
    shell.set_draw_view(&canvas);
  }
  void TearDown() override {
    tech_tables_free();
    disp_state_reset();
  }
  // A rectangular code: 1 mm by 0.8 mm on every row.
  void rect_code(int code) {
    for (int row = 0; row < 3; ++row) tec_pad_row(row)[code] = {500000, 500000, 800000, 0, 100000, {}};
  }
  int count(const std::string& prefix) const {
    int n = 0;
    for (const std::string& c : canvas.calls) n += c.rfind(prefix, 0) == 0;
    return n;
  }
  // Colours of the attribute calls that preceded a filled rectangle.
  std::vector<int> rect_colours() const {
    std::vector<int> out;
    std::string last;
    for (const std::string& c : canvas.calls) {
      if (c.rfind("attrs", 0) == 0) last = c;
      if (c.rfind("rect", 0) == 0) {
        size_t p = last.find("colour=");
        int colour = std::stoi(last.substr(p + 7));
        if (out.empty() || out.back() != colour) out.push_back(colour);
      }
    }
    return out;
  }
  ScriptedShell shell;
  RecordingCanvas canvas;
};

TEST_F(PadDrawing, TopAndBottomWithinTwoNmAreOneShape) {
  rect_code(5);
  tec_pad_row(2)[5].x1 += 2;
  draw_pad_stack(0, 0, 7, 5, 1, 0, 3, 0, 0, 0);
  EXPECT_EQ(rect_colours(), std::vector<int>{disp_get_pad_connected_color()});
  EXPECT_EQ(count("rect"), 3);   // one rounded rectangle: three boxes

  canvas.calls.clear();
  tec_pad_row(2)[5].x1 += 1;     // 3 nm: each side on its own row
  draw_pad_stack(0, 0, 7, 5, 1, 0, 3, 0, 0, 0);
  EXPECT_EQ(rect_colours(), (std::vector<int>{disp_get_layer_color(1), disp_get_layer_color(2)}));
  EXPECT_EQ(count("rect"), 6);
}

TEST_F(PadDrawing, HiddenSmdSideOnlyWithAlwaysShowSmd) {
  rect_code(6);
  disp_set_layer_visible(2, 0);
  draw_pad_stack(0, 0, kNoNet, 6, 1, 0, 2, 0, 0, 0);
  EXPECT_EQ(count("rect"), 0);
  disp_flags() |= 0x40000;      // "Always show SMD"
  draw_pad_stack(0, 0, kNoNet, 6, 1, 0, 2, 0, 0, 0);
  EXPECT_EQ(rect_colours(), std::vector<int>{disp_get_pad_unconn_bottom_color()});
}

TEST_F(PadDrawing, ColourZeroIsViaColour) {
  rect_code(6);
  disp_set_layer_color(1, 0);
  disp_set_via_color(11);
  draw_pad_stack(0, 0, 3, 6, 1, 0, 1, 0, 0, 0);
  EXPECT_EQ(rect_colours(), std::vector<int>{11});
}

TEST_F(PadDrawing, DrillIsPunchedAfterTheViaInCopyMode) {
  for (int row = 0; row < 3; ++row) tec_pad_row(row)[240] = {400000, 400000, 800000, 400000, 0, {}};
  tec_set_drill(240, 300000);
  draw_pad_stack(1000, 2000, 9, 240, 0xFFFF, 0, 3, 0, 0, 1);
  ASSERT_GE(canvas.calls.size(), 2u);
  EXPECT_EQ(canvas.calls.back(), "circle 1000 2000 " +
                                     std::to_string(tec_drill_radius_table()[240] + tec_drill_clearance()));
  EXPECT_NE(canvas.calls[canvas.calls.size() - 2].find("colour=0 raster=13"), std::string::npos);
  EXPECT_EQ(canvas.calls.front().find("colour=" + std::to_string(disp_get_via_color())) != std::string::npos,
            true);

  canvas.calls.clear();
  disp_drill_marks() = 1;        // a cross in "Drill color" instead
  draw_pad_stack(1000, 2000, 9, 240, 0xFFFF, 0, 3, 0, 0, 1);
  EXPECT_EQ(count("circle"), 1);  // the pad only
  EXPECT_EQ(count("line"), 2);
}

TEST_F(PadDrawing, StatusDrawsTheShapeInXorWithoutDrill) {
  for (int row = 0; row < 3; ++row) tec_pad_row(row)[240] = {400000, 400000, 800000, 400000, 0, {}};
  tec_set_drill(240, 300000);
  draw_pad_stack(0, 0, kNoNet, 240, 1, 0, 3, 1, 0, 0);
  EXPECT_EQ(count("circle"), 1);
  EXPECT_NE(canvas.calls.front().find("raster=7"), std::string::npos);
}

TEST_F(PadDrawing, VisualClearanceAddsTheOutline) {
  for (int row = 0; row < 3; ++row) tec_pad_row(row)[20] = {400000, 400000, 800000, 400000, 50000, {}};
  disp_flags() |= 0x20000;       // "Visual clearance"
  draw_pad_stack(0, 0, 4, 20, 1, 0, 3, 0, 0, 0);
  // The pad, then the ring from its edge out to the clearance, in colour 8.
  ASSERT_EQ(count("circle"), 1);
  ASSERT_EQ(count("arc"), 1);
  EXPECT_NE(canvas.calls.back().find("arc 0 0 425000 0 23040 w=50000"), std::string::npos);
}
}  // namespace
