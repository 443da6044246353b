#include <gtest/gtest.h>

#include "core/board/core_start.h"
#include "core/board/layers.h"
#include "core/services.h"
#include "tests/support/scripted_shell.h"

namespace {
class PointEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    keypre_init(0);
    key_bind_defaults();   // as after core start: a left click stays 513
  }
  void TearDown() override {
    keypre_exit();
    input_allow_layer_keys(0);
    brd_ref_point_set(0, 0);
  }
  ScriptedShell shell;
};

TEST_F(PointEntry, ClickEnterEscapeAndClosing) {
  int32_t x = 1, y = 2;
  shell.click(300, 400);
  EXPECT_EQ(input_point(0, &x, &y), 3);
  EXPECT_EQ(x, 300);
  EXPECT_EQ(y, 400);
  shell.keys({'q', 27});             // other codes are ignored
  EXPECT_EQ(input_point(0, &x, &y), 1);
  EXPECT_EQ(x, 300);
  EXPECT_EQ(input_point(0, &x, &y), 1);   // no more input: the window closes
  int32_t lx, ly;
  input_get_last_point(&lx, &ly);
  EXPECT_EQ(lx, 300);
  EXPECT_EQ(ly, 400);
}

// The keypad '*' asks the coordinate dialog preset to (0, 0); the typed point
// is relative to the board reference point outside the shape editor.
TEST_F(PointEntry, TypedPointIsRelativeToTheReferencePoint) {
  brd_ref_point_set(1000, 1000);
  shell.key(772);
  shell.answer_dialog(1, {{100, 200}, {}});
  int32_t x = 5, y = 5;
  EXPECT_EQ(input_point(364, &x, &y), 2);
  EXPECT_EQ(x, 1100);
  EXPECT_EQ(y, 1200);
  ASSERT_EQ(shell.dialogs.size(), 1u);
  EXPECT_EQ(shell.dialogs[0], 263);
  EXPECT_STREQ(stat_line_text(), " ");   // the prompt went with stat_reset
  core_interaction_state_set(5);
  shell.key(772);
  shell.answer_dialog(1, {{100, 200}, {}});
  EXPECT_EQ(input_point(0, &x, &y), 2);
  EXPECT_EQ(x, 100);
  core_interaction_state_set(0);
  shell.key(772);                          // dialog cancelled
  EXPECT_EQ(input_point(0, &x, &y), 1);
}

TEST_F(PointEntry, SpaceStepsTheAngleModeWithinThePermission) {
  int32_t x, y;
  input_set_angle_mode(1);
  input_set_anchor(0, 0, 0);
  shell.keys({32, 13});
  input_point_angled(0, &x, &y);
  EXPECT_EQ(input_get_angle_mode(), 0);    // 1 goes to 0 without all-angle permission
  input_set_angle_mode(1);
  input_set_anchor(0, 0, 1);
  shell.keys({32, 13});
  input_point_angled(0, &x, &y);
  EXPECT_EQ(input_get_angle_mode(), 2);
  input_set_anchor(0, 0, 0);               // mode 2 falls back to 0
  EXPECT_EQ(input_get_angle_mode(), 0);
}

TEST_F(PointEntry, LayerKeysAskAndToggleOnlyLayersOfTheDesign) {
  ASSERT_EQ(lay_count_assign(4), 1);
  input_allow_layer_keys(1);
  int32_t x, y;
  shell.keys({'9', 13});
  shell.typed("9");                        // no inner layer 9 on four layers
  shell.typed("2");                        // inner layer 2 exists
  shell.keys({'9', 'b', 13});
  shell.typed("x");
  int32_t inner2 = lay_num_to_index(2);
  EXPECT_EQ(input_point(0, &x, &y), 3);
  EXPECT_EQ(disp_get_layer_visible(inner2), 1);
  EXPECT_EQ(input_point(0, &x, &y), 3);
  EXPECT_EQ(disp_get_layer_visible(inner2), 0);
  EXPECT_EQ(disp_get_layer_visible(2), 0);  // 'b' toggled the bottom layer
  EXPECT_EQ(shell.prompts.size(), 3u);
  EXPECT_EQ(keypre_dispatch(772), '*');    // bound to '*' again when the entry ends
  disp_set_layer_visible(inner2, 1);
  disp_set_layer_visible(2, 1);
}
}  // namespace

namespace {
class EditBar : public ::testing::Test {
 protected:
  void SetUp() override { keypre_init(0); }
  void TearDown() override { keypre_exit(); }
  ScriptedShell shell;
};

TEST_F(EditBar, ValuesShownAndReadBackByType) {
  int32_t v = -12;
  shell.typed("7x");
  EXPECT_EQ(editbar_prompt("n?", &v, 0, 10, 0), 2);
  EXPECT_EQ(v, 7);                          // read as far as it goes
  shell.typed("ignored", 1);
  EXPECT_EQ(editbar_prompt("n?", &v, 0, 10, 0), 1);
  EXPECT_EQ(v, 7);                          // Escape leaves the value
  char text[32] = "old";
  shell.typed(std::string(30, 'a'), 513);
  EXPECT_EQ(editbar_prompt("t?", text, 3, 20, 1), 513);
  EXPECT_EQ(std::string(text), std::string(20, 'a'));
  uint16_t u = 0;
  shell.typed("65535");
  editbar_prompt(nullptr, &u, 15, 10, 0);
  EXPECT_EQ(u, 65535);
  ASSERT_EQ(shell.prompts.size(), 4u);
  EXPECT_EQ(shell.prompts[0], "n?");
  EXPECT_EQ(shell.presets[0], "-12");       // shown with its minus sign
  EXPECT_EQ(shell.presets[2], "old");
}

TEST_F(EditBar, HooksAndKeysAfterThePrompt) {
  int32_t v = 0;
  prompt_set_list(2);
  shell.typed("1");
  editbar_prompt("n?", &v, 1, 5, 0);
  EXPECT_EQ(keypre_dispatch(258), 258);     // 258 and 264 unbound again
  EXPECT_EQ(keypre_dispatch(264), 264);
  EXPECT_EQ(keypre_dispatch(772), '*');     // the keypad '*' stays bound
  EXPECT_EQ(prompt_get_list(), 0);
  EXPECT_EQ(input_hook_enabled(), 0);
}
}  // namespace
