#include "core/copper/trace_cmds.h"

#include "core/board/core_start.h"
#include "core/board/edit_mode.h"
#include "tests/core/copper/edit_fixture.h"

namespace {

constexpr int32_t G = 254000;

class TraceCmdTest : public EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    trc_cmds_reset();
    ASSERT_EQ(msg_file_open(SV_BIN_DIR "/sv_msg.msg"), 0);
    ASSERT_EQ(err_file_open(SV_BIN_DIR "/sv_err.msg"), 0);
    keypre_init(0);
    disp_set_active_layer1(1);
    disp_set_active_layer2(2);
    trc_set_cur_layer(1);
    trc_online_check_set(1);
    trc_violation_mode_set(0);
  }
  void TearDown() override {
    if (core_interaction_state() == 1) trc_mode_end();
    core_interaction_state_set(0);
    edit_mode_set_end(nullptr);
    keypre_exit();
    msg_file_close();
    err_file_close();
    EditTest::TearDown();
  }
  // Runs a command in the mode's bracket; the script ends with Escapes.
  template <typename F>
  void run(F cmd) {
    input_set_closing(0);
    ASSERT_EQ(trc_mode_begin(), 1);
    cmd();
    trc_mode_end();
  }
  bool box_says(const std::string& part) const {
    for (const BoxRecord& b : shell.boxes)
      if (b.text.find(part) != std::string::npos) return true;
    return false;
  }
};

TEST_F(TraceCmdTest, ModeIsRefusedWhileAnotherStateIsActive) {
  core_interaction_state_set(2);
  EXPECT_EQ(trc_mode_begin(), 0);
  EXPECT_EQ(keypre_set(519, nullptr), nullptr);  // nothing bound
  EXPECT_EQ(edit_mode_get_end(), nullptr);
  core_interaction_state_set(0);
  EXPECT_EQ(trc_mode_begin(), 1);
  EXPECT_EQ(core_interaction_state(), 1);
  EXPECT_EQ(edit_mode_get_end(), &trc_mode_end);
  EXPECT_EQ(trc_mode_begin(), 1);  // already active
  edit_mode_end();                 // another command starts
  EXPECT_EQ(core_interaction_state(), 0);
  EXPECT_EQ(edit_mode_get_end(), nullptr);
}

TEST_F(TraceCmdTest, LayerKeysStepThroughTheStack) {
  struct Case {
    const char* name;
    std::vector<int32_t> keys;
    int32_t cur, a, b;
  } cases[] = {
      {"plus: the first inner layer becomes current", {774}, 4, 4, 2},
      {"minus from the top wraps to the bottom's neighbour", {773}, 3, 3, 2},
      {"F2 swaps with the other member", {514}, 2, 1, 2},
      {"plus twice skips the other member", {774, 774, 774}, 1, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    disp_set_active_layer1(1);
    disp_set_active_layer2(2);
    trc_set_cur_layer(1);
    shell.keys(c.keys);
    shell.keys({27, 27});  // the start and the move prompt
    run([] { trc_place_cmd(); });
    EXPECT_EQ(trc_cur_layer(), c.cur);
    EXPECT_EQ(disp_get_active_layer1(), c.a);
    EXPECT_EQ(disp_get_active_layer2(), c.b);
  }
  // Two layers: the next and previous keys do nothing.
  lay_count_assign(2);
  int err = 0, col = 0;
  via_span_parse("(|)", &err, &col);
  via_span_commit();
  trc_set_cur_layer(1);
  shell.keys({774, 773});
  shell.keys({27, 27});
  run([] { trc_place_cmd(); });
  EXPECT_EQ(trc_cur_layer(), 1);
  EXPECT_EQ(disp_get_active_layer1(), 1);
  EXPECT_EQ(disp_get_active_layer2(), 2);
}

struct CheckCase {
  const char* name;
  int32_t online, mode, answer;
  bool placed;
};

TEST_F(TraceCmdTest, SectionsAreCheckedWhileDrawing) {
  const CheckCase cases[] = {
      {"violation accepted", 1, 2, -1, true},
      {"asked, Yes", 1, 1, 6, true},
      {"asked, No", 1, 1, 7, false},
      {"refused", 1, 0, -1, false},
      {"no on-line check", 0, 0, -1, true},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    trc_clear_all();
    place(0, 0, 4 * G, 0);
    place(4 * G + 15, 2 * G, 4 * G + 15, 3 * G, 2);  // another net beside the path
    trc_online_check_set(c.online);
    trc_violation_mode_set(c.mode);
    if (c.answer >= 0) shell.answer_box(c.answer);
    shell.point(4 * G, 0);
    shell.point(4 * G, 4 * G);
    shell.keys({27, 27, 27});
    run([] { trc_place_cmd(); });
    EXPECT_EQ(traces().find("L1 (1016000,0)-(1016000,1016000) n1 c1 f80") != std::string::npos, c.placed)
        << traces();
  }
}

TEST_F(TraceCmdTest, NewCopperTakesTheNetOnlyOfWhatItTouches) {
  ASSERT_NE(pin(10 * G, 0, 3), nullptr);                    // a pad of net 3 at the end
  place(5 * G, 0, 5 * G, 3 * G, TRC_NET_NONE);              // copper of no net the section crosses
  place(2 * G, 25, 3 * G, 25, 7);                            // net 7, only within clearance
  trc_set_current(0, 0, TRC_NET_NONE, 1, TRC_FLAG_VARIABLE);  // drawing with code 1
  shell.point(0, 0);                                          // a free start
  shell.point(10 * G, 0);
  shell.answer_box(6);                                        // inherit the pad's net
  shell.keys({27, 27, 27});
  run([] { trc_place_cmd(); });
  EXPECT_EQ(traces(),
            "L1 (0,0)-(2540000,0) n3 c1 f80\n"
            "L1 (1270000,0)-(1270000,762000) n3 c1 f80\n"
            "L1 (508000,25)-(762000,25) n7 c1 f80\n");
  EXPECT_TRUE(box_says("inherite net?"));
}

TEST_F(TraceCmdTest, LayerChangeAddsAViaOrAsksAboutOne) {
  // A free point on the trace: a via of the pair's span is inserted.
  place(0, 0, 4 * G, 0);
  shell.point(4 * G, 0);
  shell.key(514);
  shell.point(4 * G, 4 * G);
  shell.keys({27, 27, 27});
  run([] { trc_place_cmd(); });
  EXPECT_EQ(pads(), "via (1016000,0) n1 c240 Lf span2 shift0\n");
  EXPECT_NE(traces().find("L2 (1016000,0)-(1016000,1016000) n1 c1 f80"), std::string::npos) << traces();

  // A via connected on two layers: question 472; No widens it to the pair.
  trc_clear_all();
  pad_tree_clear();
  span_via(0, 0, 1, kSpanTop, kHalfVia);
  place(-4 * G, 0, 0, 0, 1, 1);
  place(0, 0, 0, 4 * G, 1, 4);
  trc_set_cur_layer(1);
  shell.point(0, 0);
  shell.key(514);
  shell.answer_box(7);
  shell.keys({27, 27, 27});
  run([] { trc_place_cmd(); });
  EXPECT_TRUE(box_says("Via connects"));
  EXPECT_EQ(pads(), "via (0,0) n1 c240 Lf span2 shift0\n");
  EXPECT_EQ(trc_cur_layer(), 2);
}

TEST_F(TraceCmdTest, DeleteSegmentTakesTheElementBetweenThePoints) {
  struct Case {
    const char* name;
    int32_t x1, y1, x2, y2;
    const char* left;
  } cases[] = {
      {"both points equal: the element picked", 5 * G, 0, 5 * G, 0, "L1 (0,0)-(0,2540000) n1 c1 f80\n"},
      {"two points along it", 2 * G, 0, 8 * G, 0, "L1 (0,0)-(0,2540000) n1 c1 f80\n"},
      {"points on no element of that kind", 2 * G, G, 8 * G, G,
       "L1 (0,0)-(0,2540000) n1 c1 f80\nL1 (0,0)-(2540000,0) n1 c1 f80\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    trc_clear_all();
    place(0, 0, 10 * G, 0);
    place(0, 0, 0, 10 * G);
    shell.point(c.x1, c.y1);
    shell.point(c.x2, c.y2);
    shell.key(27);
    run([] { trc_delete_segment_cmd(); });
    EXPECT_EQ(traces(), c.left);
  }
}

TEST_F(TraceCmdTest, ViaShiftIsRefusedOnACoarseGrid) {
  grid_set(1270000);
  place(0, 0, 4 * G, 0);
  shell.point(0, 0);
  shell.key(537);
  shell.keys({27, 27, 27});
  run([] { trc_place_cmd(); });
  EXPECT_TRUE(box_says("Via shift needs a mouse grid below 50 mil"));
  EXPECT_TRUE(shell.dialogs.empty());
  EXPECT_EQ(grid_is_fine(), 0);
}

}  // namespace
