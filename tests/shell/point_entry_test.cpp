#include <gtest/gtest.h>

#include "core/board/core_start.h"
#include "core/board/layers.h"
#include "core/services.h"
#include "libs/graph/angles.h"
#include "libs/graph/crossings.h"
#include "libs/graph/crosshair.h"
#include "libs/graph/geo_objects.h"
#include "tests/support/scripted_shell.h"

namespace {
class PointEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    keypre_init(0);
    key_bind_defaults();   // as after core start: a left click stays 513
    crsh_reset();
  }
  void TearDown() override {
    keypre_exit();
    input_allow_layer_keys(0);
    brd_ref_point_set(0, 0);
    input_set_angle_mode(0);
    crsh_reset();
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

// An angled point is the bend of the rubber-band line drawn to the click;
// only a straight line ends where the cursor is.
TEST_F(PointEntry, AngledPointIsTheBendOfTheRubberBand) {
  struct Case {
    const char* name;
    int32_t mode, allow_all;
    std::vector<int32_t> keys;  // pressed before the click
    int32_t x, y;               // the point taken
    int32_t final_mode;
  } cases[] = {
      {"orthogonal: horizontal leg first", 0, 0, {}, 3000, 0, 0},
      {"45 degrees: the diagonal leg ends at the cursor", 1, 0, {}, 2000, 0, 1},
      {"all angles: the cursor itself", 2, 1, {}, 3000, 1000, 2},
      {"all angles without permission fall back", 2, 0, {}, 3000, 0, 0},
      {"Space from 45 degrees without permission", 1, 0, {32}, 3000, 0, 0},
      {"Space from 45 degrees with permission", 1, 1, {32}, 3000, 1000, 2},
      {"Space from orthogonal", 0, 0, {32}, 2000, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    crsh_reset();
    input_set_angle_mode(c.mode);
    input_set_anchor(0, 0, c.allow_all);
    shell.keys(c.keys);
    shell.click(3000, 1000);
    int32_t x = 0, y = 0;
    ASSERT_EQ(input_point_angled(0, &x, &y), 3);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(input_get_angle_mode(), c.final_mode);
    int32_t lx, ly;
    input_get_last_point(&lx, &ly);
    EXPECT_EQ(lx, c.x);
    EXPECT_EQ(ly, c.y);
  }
  // A click on the 45-degree line or an axis bends nowhere.
  input_set_angle_mode(1);
  input_set_anchor(0, 0, 0);
  shell.point(-2000, 2000);
  shell.point(0, -5000);
  int32_t x, y;
  input_point_angled(0, &x, &y);
  EXPECT_EQ(x, -2000);
  EXPECT_EQ(y, 2000);
  input_point_angled(0, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, -5000);
}

TEST_F(PointEntry, NewAnchorRestartsTheRubberBand) {
  input_set_angle_mode(1);
  input_set_anchor(0, 0, 0);
  input_set_anchor(0, 500, 0);
  EXPECT_EQ(crsh_count(), 1);
  EXPECT_TRUE(shell.status.empty()) << shell.status[0];  // no double entry
  shell.click(4000, 1000);
  int32_t x, y;
  input_point_angled(0, &x, &y);
  EXPECT_EQ(x, 3500);
  EXPECT_EQ(y, 500);
  // Without a rubber-band line the point is the cursor's; plain entry never bends.
  shell.click(4000, 1000);
  input_point(0, &x, &y);
  EXPECT_EQ(x, 4000);
  crsh_remove_all();
  shell.click(3000, 1000);
  input_point_angled(0, &x, &y);
  EXPECT_EQ(x, 3000);
  EXPECT_EQ(y, 1000);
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
// Arc entry from a start point; the shell's script gives the points.
class ArcEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    keypre_init(0);
    key_bind_defaults();
    arc_input_reset();
    trc_set_arc_method(0);
    input_set_angle_mode(2);  // centres and ends are taken where clicked
  }
  void TearDown() override {
    input_set_angle_mode(0);
    grid_set(1270000);
    arc_input_reset();
    keypre_exit();
  }
  // One element from (x, y) in the mode given, no snapping, 525 as the key.
  int32_t enter(int32_t x, int32_t y, int32_t* mode, int32_t snap = 0, int32_t resume = 0) {
    element = nullptr;
    return arc_input(x, y, 9, snap, 1, &element, mode, resume, 525, 0);
  }
  const GeoArc& arc() const { return *static_cast<const GeoArc*>(element); }
  bool status_says(const std::string& part) const {
    for (const std::string& t : shell.status)
      if (t.find(part) != std::string::npos) return true;
    return false;
  }
  ScriptedShell shell;
  void* element = nullptr;
};

// The direction key while the end is asked turns the same end into a
// clockwise arc; an end in the start's direction makes a full turn.
TEST_F(ArcEntry, SweepIsCounterClockwiseUnlessReversed) {
  struct Case {
    const char* name;
    std::vector<int32_t> keys;  // pressed while the end is asked
    int32_t ex, ey;             // end position
    int32_t sweep;              // end - start of the stored arc
    bool through_left;          // the arc passes (-1000, 0)
  } cases[] = {
      {"counter-clockwise", {}, 0, 1000, 5760, false},
      {"direction key", {525}, 0, 1000, 17280, true},
      {"direction key twice", {525, 525}, 0, 1000, 5760, false},
      {"end on the start's ray", {}, 3000, 0, 23040, true},
      {"reversed full turn", {525}, 3000, 0, 23040, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    arc_input_reset();
    int32_t mode = 1;
    shell.point(0, 0);  // the centre
    shell.keys(c.keys);
    shell.point(c.ex, c.ey);
    ASSERT_EQ(enter(1000, 0, &mode), 2);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(arc().cx, 0);
    EXPECT_EQ(arc().r, 1000);
    EXPECT_EQ(arc().end - arc().start, c.sweep);
    EXPECT_EQ(arc_pnt_in_range(-1000, 0, &arc()) != 0, c.through_left);
    int32_t x, y;
    arc_input_last_point(&x, &y);
    EXPECT_EQ(x, c.sweep == 23040 ? 1000 : 0);
    EXPECT_EQ(y, c.sweep == 23040 ? 0 : 1000);
    EXPECT_TRUE(status_says("MSG : 530"));
    EXPECT_TRUE(status_says("MSG : 341"));
  }
  // The direction is kept for the next arc.
  arc_input_reset();
  int32_t mode = 1;
  shell.point(0, 0);
  shell.key(525);
  shell.point(0, 1000);
  shell.point(0, 0);
  shell.point(0, 1000);
  ASSERT_EQ(enter(1000, 0, &mode), 2);
  ASSERT_EQ(enter(1000, 0, &mode), 2);
  EXPECT_TRUE(arc_pnt_in_range(-1000, 0, &arc()));
}

// Shift+F3 while the first point is asked switches line and arc set-up;
// the mode is written back and becomes the method of new traces.
TEST_F(ArcEntry, ModeKeySwitchesBetweenLineAndArc) {
  int32_t mode = 0;
  shell.key(525);
  shell.point(0, 0);
  shell.point(0, 1000);
  ASSERT_EQ(enter(1000, 0, &mode), 2);
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(trc_get_arc_method(), 1);
  EXPECT_EQ(arc().r, 1000);
  shell.keys({525, 525, 525});
  shell.point(5000, 1000);
  ASSERT_EQ(enter(0, 1000, &mode), 2);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(trc_get_arc_method(), 0);
  const GeoSeg& seg = *static_cast<const GeoSeg*>(element);
  EXPECT_EQ(seg.x1, 0);
  EXPECT_EQ(seg.x2, 5000);
  int32_t x, y;
  arc_input_last_point(&x, &y);
  EXPECT_EQ(x, 5000);
  EXPECT_EQ(y, 1000);
  // Keys, previews and colour are as before the entry.
  EXPECT_EQ(key_bind(525, nullptr), nullptr);
  EXPECT_EQ(crsh_count(), 0);
  EXPECT_EQ(rubber_band_set_color(15), 15);
}

TEST_F(ArcEntry, PointsThatGiveNoElementAreAskedAgain) {
  int32_t mode = 0;
  shell.point(1000, 0);  // the start itself
  shell.point(3000, 0);
  ASSERT_EQ(enter(1000, 0, &mode), 2);
  EXPECT_EQ(static_cast<const GeoSeg*>(element)->x2, 3000);
  mode = 1;
  shell.point(1000, 0);  // a centre on the start
  shell.point(0, 0);
  shell.key(27);         // cancelling the end asks the centre again
  shell.point(2000, 0);
  shell.point(2000, 0);  // an end on the centre
  shell.point(2000, -1000);
  ASSERT_EQ(enter(1000, 0, &mode), 2);
  EXPECT_EQ(arc().cx, 2000);
  EXPECT_EQ(arc().r, 1000);
  EXPECT_EQ(arc().start, 11520);
  EXPECT_EQ(arc().end, 17280);
  shell.key(27);
  EXPECT_EQ(enter(1000, 0, &mode), 1);
  EXPECT_EQ(element, nullptr);
  EXPECT_EQ(mode, 1);
}

// With snapping, an arc whose far end lies off the grid gets it on the grid
// and a centre where circles of its radius about the ends cross, nearest the
// old one; the start stays where the element before it ends.
TEST_F(ArcEntry, SnappedArcsEndOnTheGrid) {
  struct Case {
    const char* name;
    int32_t sx, sy, cx, cy, ex, ey;  // start, centre, end position
    bool reversed;
    int32_t ncx, ncy, r;             // centre and radius of the result
    int32_t fx, fy;                  // its far end
    bool ccw;                        // the sweep keeps its sign
  } cases[] = {
      {"on the grid: unchanged", 100000, 0, 0, 0, 0, 5, false, 0, 0, 100000, 0, 100000, true},
      {"two crossings: the nearer", 100000, 0, 0, 0, 1, 1, false, 13397, 50000, 100000, 100000, 100000, true},
      {"clockwise stays clockwise", 100000, 0, 0, 0, 1, -1, true, 13397, -50000, 100000, 100000, -100000, false},
      {"circles apart: the midpoint", 100000, 0, 60000, 0, 0, 0, false, 50000, 0, 50000, 0, 0, true},
      {"a start off the grid stays", 100010, 0, 10, 0, 10, 5, false, 10, 0, 100000, 0, 100000, true},
      {"a full turn is left as it is", 100010, 0, 10, 0, 200000, 0, false, 10, 0, 100000, 100010, 0, true},
  };
  grid_set(100000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    arc_input_reset();
    int32_t mode = 1;
    shell.point(c.cx, c.cy);
    if (c.reversed) shell.key(525);
    shell.point(c.ex, c.ey);
    ASSERT_EQ(enter(c.sx, c.sy, &mode, 1), 2);
    EXPECT_NEAR(arc().cx, c.ncx, 1);
    EXPECT_NEAR(arc().cy, c.ncy, 1);
    EXPECT_NEAR(arc().r, c.r, 1);
    int32_t x, y;
    arc_input_last_point(&x, &y);
    EXPECT_EQ(x, c.fx);
    EXPECT_EQ(y, c.fy);
    // The stored arc runs from the snapped start in the direction drawn.
    int32_t ax, ay;
    geo_polar_pnt(arc().cx, arc().cy, arc().r, c.ccw ? arc().start : arc().end, &ax, &ay);
    EXPECT_NEAR(ax, c.sx, 20);
    EXPECT_NEAR(ay, c.sy, 20);
  }
}

// Resuming in arc mode keeps the previous centre and asks only the end.
TEST_F(ArcEntry, ResumeKeepsThePreviousCentre) {
  int32_t mode = 1;
  shell.point(0, 0);
  shell.point(0, 1000);
  ASSERT_EQ(enter(1000, 0, &mode), 2);
  shell.point(-1000, 0);
  ASSERT_EQ(enter(0, 1000, &mode, 0, 1), 2);
  EXPECT_EQ(arc().cx, 0);
  EXPECT_EQ(arc().cy, 0);
  EXPECT_EQ(arc().start, 5760);
  EXPECT_EQ(arc().end, 11520);
  mode = 0;                       // ignored in line mode
  shell.point(-1000, 500);
  ASSERT_EQ(enter(-1000, 0, &mode, 0, 1), 2);
  EXPECT_EQ(static_cast<const GeoSeg*>(element)->y2, 500);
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
