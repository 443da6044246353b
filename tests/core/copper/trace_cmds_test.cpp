#include "core/copper/trace_cmds.h"

#include <algorithm>
#include <map>

#include "core/board/attributes.h"
#include "core/board/board_texts.h"
#include "core/board/component_pads.h"
#include "core/board/shape_records.h"
#include "core/board/components.h"
#include "core/board/core_start.h"
#include "core/board/edit_mode.h"
#include "core/board/shapes.h"
#include "core/copper/net_highlight.h"
#include "core/copper/trace_select.h"
#include "tests/core/board/shape_fixture.h"
#include "tests/core/copper/edit_fixture.h"
#include "libs/graph/crosshair.h"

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
    highl_memory_clear();
    highl_reset();  // the pin tree lives in the node pool that goes next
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
  bool status_says(const std::string& part) const {
    for (const std::string& t : shell.status)
      if (t.find(part) != std::string::npos) return true;
    return false;
  }
  // The width-0 lines drawn (the overlays), in order; with guide set only
  // the guide lines (kind 3), else only the others.
  static std::vector<std::string> thin_lines(const RecordingCanvas& c, int guide = -1) {
    std::vector<std::string> v;
    bool kind3 = false;
    for (const std::string& l : c.calls) {
      if (l.rfind("attrs ", 0) == 0) kind3 = l.find("style=3 ") != std::string::npos;
      if (l.rfind("line ", 0) == 0 && l.find(" w=0") != std::string::npos && (guide < 0 || guide == kind3))
        v.push_back(l);
    }
    return v;
  }
  // Overlays drawn in XOR are gone when each such line was drawn an even
  // number of times.
  static std::string left_on_screen(const RecordingCanvas& c) {
    std::map<std::string, int> n;
    bool xor_mode = false;
    for (const std::string& l : c.calls) {
      if (l.rfind("attrs ", 0) == 0) xor_mode = l.find("raster=7") != std::string::npos;
      if (xor_mode && l.rfind("line ", 0) == 0 && l.find(" w=0") != std::string::npos) ++n[l];
    }
    std::string out;
    for (const auto& [l, k] : n)
      if (k % 2) out += l + "\n";
    return out;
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

// Arc: a centre and an end give an arc of the trace's net, code and type
// on the current layer; Shift+F3 goes to straight sections, which go on
// from the arc's far end.
TEST_F(TraceCmdTest, ArcCommandPlacesAnArcThenGoesOnFromItsFarEnd) {
  place(-4 * G, 0, 0, 0);
  shell.point(0, 0);           // start on the trace's end
  shell.point(0, 4 * G);       // centre
  shell.point(4 * G, 4 * G);   // end: a quarter turn counter-clockwise
  shell.key(525);
  shell.point(4 * G, 8 * G);
  shell.keys({27, 27, 27});
  run([] { trc_arc_cmd(); });
  EXPECT_EQ(traces(),
            "L1 (-1016000,0)-(0,0) n1 c1 f80\n"
            "L1 (1016000,1016000)-(1016000,2032000) n1 c1 f80\n"
            "L1 arc (0,1016000) r1016000 -5760..0 n1 c1\n");
  EXPECT_EQ(store_check::faults(), "");
  EXPECT_EQ(trc_get_arc_method(), 0);
  EXPECT_TRUE(design_modified());
}

TEST_F(TraceCmdTest, AnArcRefusedByTheCheckLeavesTheDesignUnchanged) {
  place(-4 * G, 0, 0, 0);
  place(3 * G, 0, 3 * G, 2 * G, 2);  // another net across the arc's path
  shell.point(0, 0);
  shell.point(0, 4 * G);
  shell.point(4 * G, 4 * G);
  shell.key(525);              // the trace still ends where it started
  shell.point(0, -4 * G);
  shell.keys({27, 27, 27});
  run([] { trc_arc_cmd(); });
  EXPECT_EQ(traces(),
            "L1 (-1016000,0)-(0,0) n1 c1 f80\n"
            "L1 (0,-1016000)-(0,0) n1 c1 f80\n"
            "L1 (762000,0)-(762000,508000) n2 c1 f80\n");
  EXPECT_TRUE(status_says(err_get_text(1)));
}

// Copper of no net that an arc crosses away from its ends takes the net the
// arc takes over from the pad it ends on.
TEST_F(TraceCmdTest, AnArcPassesTheNetItTakesOverAlong) {
  ASSERT_NE(pin(4 * G, 4 * G, 3), nullptr);
  place(3 * G, G / 2, 3 * G, 3 * G / 2, TRC_NET_NONE);
  trc_set_current(0, 0, TRC_NET_NONE, 1, TRC_FLAG_VARIABLE);
  shell.point(0, 0);
  shell.point(0, 4 * G);
  shell.point(4 * G, 4 * G);
  shell.answer_box(6);
  shell.keys({27, 27, 27});
  run([] { trc_arc_cmd(); });
  EXPECT_TRUE(box_says("inherite net?"));
  EXPECT_EQ(traces(),
            "L1 (762000,127000)-(762000,381000) n3 c1 f80\n"
            "L1 arc (0,1016000) r1016000 -5760..0 n3 c1\n");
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

TEST_F(TraceCmdTest, LayerChangeTakesTheNarrowestSpanOfBothLayers) {
  struct Case {
    const char* name;
    int32_t from, to;
    const char* via;
  } cases[] = {
      {"top and first inner layer: the top half span", 1, 4, "via (1016000,0) n1 c248 L9 span0 shift0\n"},
      {"second inner layer and bottom: the bottom half span", 3, 2, "via (1016000,0) n1 c248 L6 span1 shift0\n"},
      {"the two inner layers: only the full span holds both", 4, 3, "via (1016000,0) n1 c240 Lf span2 shift0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    trc_clear_all();
    pad_tree_clear();
    place(0, 0, 4 * G, 0, 1, c.from);
    disp_set_active_layer1(c.from);
    disp_set_active_layer2(c.to);
    trc_set_cur_layer(c.from);
    shell.point(4 * G, 0);
    shell.key(514);
    shell.point(4 * G, 4 * G);
    shell.keys({27, 27, 27});
    run([] { trc_place_cmd(); });
    EXPECT_EQ(pads(), c.via);
    EXPECT_NE(traces().find("L" + std::to_string(c.to) + " (1016000,0)-(1016000,1016000) n1 c1 f80"),
              std::string::npos)
        << traces();
  }
}

TEST_F(TraceCmdTest, ViaShiftOffsetsTheNewViaOrIsResetWithoutAnOffset) {
  for (int row = 0; row < 3; ++row) tec_pad_row(row)[241] = PadStackEntry{200, 200, 400, 0, 100, {}};  // square
  tec_set_drill(241, 200);
  struct Case {
    const char* name;
    bool square_code;
    const char* via;
    const char* status;
    bool reset_notice;
  } cases[] = {
      {"round via: moved by the diagonal offset", false, "via (1016140,140) n1 c240 Lf span2 shift1\n",
       "Via 0 (automatic)", false},
      {"square via: no offset, the shift goes back to 0", true, "via (1016000,0) n1 c241 Lf span2 shift0\n",
       "Via 1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    trc_cmds_reset();
    trc_set_cur_layer(1);
    trc_clear_all();
    pad_tree_clear();
    shell.status.clear();
    place(0, 0, 4 * G, 0);
    shell.point(4 * G, 0);
    if (c.square_code) {
      shell.key(527);  // via code list: entry 2 is code 241
      shell.answer_dialog(1, {{22, 2, 2}, {}});
    }
    shell.key(537);
    shell.answer_dialog(1, {{23, 1, 3}, {}});
    shell.key(514);
    shell.keys({27, 27, 27});
    run([] { trc_place_cmd(); });
    EXPECT_EQ(pads(), c.via);
    EXPECT_TRUE(status_says(c.status));
    EXPECT_EQ(status_says("Via shift reset"), c.reset_notice);
  }
}

// The via list holds the codes with a drill after its "calculated" entry:
// here 240 and 248, so entry 2 is code 248, and reopening the list
// preselects it.
TEST_F(TraceCmdTest, ViaCodeListOffersTheDrilledCodes) {
  place(0, 0, 4 * G, 0);
  shell.point(4 * G, 0);
  shell.key(527);
  shell.answer_dialog(1, {{22, 2, 2}, {}});
  shell.key(527);
  shell.answer_dialog(1);  // OK with the preselected entry
  shell.key(514);
  shell.keys({27, 27, 27});
  run([] { trc_place_cmd(); });
  EXPECT_EQ(pads(), "via (1016000,0) n1 c248 Lf span2 shift0\n");
  EXPECT_TRUE(status_says("Via 8"));
}

// After a Move that leaves nothing of the net at the saved end, the command
// asks for a new start instead of ending.
TEST_F(TraceCmdTest, DrawingAsksANewStartWhenTheSavedEndIsGone) {
  full_via(8 * G, 0);
  shell.key(27);               // no start: to the move loop
  shell.point(8 * G, 0);       // the via
  shell.point(8 * G, 4 * G);   // moved there, then dropped as connected to nothing
  shell.key(27);               // end of the move loop
  shell.point(10 * G, 10 * G); // a new start
  shell.point(12 * G, 10 * G);
  shell.keys({27, 27, 27});
  run([] { trc_place_cmd(); });
  EXPECT_EQ(pads(), "");
  EXPECT_EQ(traces(), "L1 (2540000,2540000)-(3048000,2540000) n65535 c0 f80\n");
}

// Move: a shifted via follows every further point, not only the first.
TEST_F(TraceCmdTest, AShiftedViaFollowsEveryPointOfAMove) {
  PadHandle* v = span_via(140, 140, 1, kSpanAll, kVia, 1);  // centre (0, 0)
  ASSERT_NE(v, nullptr);
  pad_handle_free(v);
  place(-4 * G, 0, 0, 0, 1, 1);
  place(-4 * G, 0, 0, 0, 1, 2);
  shell.point(0, 0);
  shell.point(0, 2 * G);
  shell.point(0, 4 * G);
  shell.keys({27, 27});
  run([] { trc_move_cmd(); });
  EXPECT_EQ(traces(),
            "L1 (-1016000,1016000)-(0,1016000) n1 c1 f80\n"
            "L2 (-1016000,1016000)-(0,1016000) n1 c1 f80\n");
  EXPECT_EQ(pads(), "via (140,1016140) n1 c240 Lf span2 shift1\n");
}

// Ctrl+F5 while a via follows the cursor gives it the chosen shift, unless
// it would not be clear at the shifted place (error 96, nothing changed).
TEST_F(TraceCmdTest, ViaShiftChangesWhileAViaIsMoved) {
  struct Case {
    const char* name;
    bool blocked;
    const char* via;
  } cases[] = {
      {"another net where the shifted pad would stand", true, "via (0,0) n1 c240 Lf span2 shift0\n"},
      {"clear: offset from its grid place", false, "via (140,140) n1 c240 Lf span2 shift1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    trc_clear_all();
    pad_tree_clear();
    shell.boxes.clear();
    full_via(0, 0);
    if (c.blocked) place(300, -G, 300, G, 2);
    shell.point(0, 0);
    shell.key(537);
    shell.answer_dialog(1, {{23, 1, 3}, {}});
    shell.keys({27, 27});
    run([] { trc_move_cmd(); });
    EXPECT_EQ(pads(), c.via);
    EXPECT_EQ(box_says("The via does not fit at the shifted place"), c.blocked);
    EXPECT_EQ(design_modified(), !c.blocked);
  }
}

TEST_F(TraceCmdTest, ATraceStartsAtAShiftedViaWhereItsTracesMeet) {
  PadHandle* v = span_via(0, 0, 1, kSpanAll, kVia, 1);  // shifted by (140, 140)
  ASSERT_NE(v, nullptr);
  pad_handle_free(v);
  shell.point(0, 0);
  shell.keys({27, 27, 27});
  run([] { trc_place_cmd(); });
  int32_t x = 0, y = 0;
  uint32_t net = 0;
  uint8_t code = 0, type = 0;
  trc_current(&x, &y, &net, &code, &type);
  EXPECT_EQ(x, -140);
  EXPECT_EQ(y, -140);
  EXPECT_EQ(net, 1u);
}

TEST_F(TraceCmdTest, LayerChangeAtAViaConnectedOnTwoLayers) {
  struct Case {
    const char* name;
    int span;
    uint8_t code;
    int32_t answer;
    const char* left;
  } cases[] = {
      {"No, the via spans both layers already: kept as it is", kSpanAll, kVia, 7,
       "via (0,0) n1 c240 Lf span2 shift0\n"},
      {"No, with a code of its own: widened, the code kept", kSpanTop | PAD_SPAN_OWN_CODE, kHalfVia, 7,
       "via (0,0) n1 c248 Lf span34 shift0\n"},
      {"Yes: the via goes", kSpanTop, kHalfVia, 6, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    trc_clear_all();
    pad_tree_clear();
    shell.boxes.clear();
    PadHandle* v = span_via(0, 0, 1, c.span, c.code);
    ASSERT_NE(v, nullptr);
    pad_handle_free(v);
    place(-4 * G, 0, 0, 0, 1, 1);
    place(0, 0, 0, 4 * G, 1, 4);
    trc_set_cur_layer(1);
    shell.point(0, 0);
    shell.key(514);
    shell.answer_box(c.answer);
    shell.keys({27, 27, 27});
    run([] { trc_place_cmd(); });
    EXPECT_TRUE(box_says("Via connects"));
    EXPECT_EQ(pads(), c.left);
    EXPECT_EQ(trc_cur_layer(), 2);
  }
}

TEST_F(TraceCmdTest, DeleteSegmentTakesTheStubsLeftAtTheEnds) {
  place(0, 0, 10 * G, 0);
  place(10 * G, 0, 10 * G, 100000);       // short, hangs only on the deleted element
  place(0, 0, 0, -100000);                // short, but a pin holds its far end
  ASSERT_NE(pin(0, -100000, 1), nullptr);
  place(5 * G, 0, 5 * G, 4 * G);          // long enough to stay
  shell.point(2 * G, 0);
  shell.point(2 * G, 0);
  shell.key(27);
  run([] { trc_delete_segment_cmd(); });
  EXPECT_EQ(traces(),
            "L1 (0,-100000)-(0,0) n1 c1 f80\n"
            "L1 (1270000,0)-(1270000,1016000) n1 c1 f80\n");
}

// A trace started on connected copper of net 1: targets are the net's
// unconnected pins, nearest first to the start.
class GuideTest : public TraceCmdTest {
 protected:
  void SetUp() override {
    TraceCmdTest::SetUp();
    disp_draw_modes() = 0;
    ASSERT_NE(pin(0, 0, 1), nullptr);
    ASSERT_NE(pin(-4 * G, 0, 1), nullptr);
    place(-4 * G, 0, 0, 0);               // joins the two pins above
    ASSERT_NE(pin(10 * G, 3 * G, 1), nullptr);
    ASSERT_NE(pin(20 * G, -3 * G, 1), nullptr);
    input_set_angle_mode(2);              // the targets are reached in one straight section
    shell.set_draw_view(&canvas);
  }
  void TearDown() override {
    input_set_angle_mode(0);
    shell.set_draw_view(nullptr);
    TraceCmdTest::TearDown();
  }
  // Guide lines (guide 1) or other overlay lines (0) that start at (x, y).
  std::vector<std::string> from(int32_t x, int32_t y, int guide = 1) const {
    const std::string head = "line " + std::to_string(x) + " " + std::to_string(y) + " ";
    std::vector<std::string> v;
    for (const std::string& l : thin_lines(canvas, guide))
      if (l.rfind(head, 0) == 0) v.push_back(l);
    return v;
  }
  RecordingCanvas canvas;
};

TEST_F(GuideTest, CtrlF3StepsThroughTheTargetsAndRestarts) {
  shell.point(-2 * G, 0);
  shell.keys({535, 535, 535});
  shell.keys({27, 27, 27});
  run([] { trc_place_cmd(); });
  const std::string to_b = "line -508000 0 2540000 762000 w=0";
  const std::string to_c = "line -508000 0 5080000 -762000 w=0";
  EXPECT_EQ(from(-2 * G, 0), (std::vector<std::string>{to_b, to_b, to_c, to_c, to_b, to_b}));
  bool xor_guide = false;
  for (const std::string& l : canvas.calls)
    xor_guide = xor_guide || (l.find("style=3 fill=1") != std::string::npos && l.find("raster=7") != std::string::npos);
  EXPECT_TRUE(xor_guide);
  EXPECT_EQ(left_on_screen(canvas), "");
}

TEST_F(GuideTest, ReachingTheTargetShowsTheNextFromThere) {
  shell.point(-2 * G, 0);
  shell.key(535);
  shell.point(10 * G, 3 * G);  // onto the first target
  shell.keys({27, 27, 27});
  run([] { trc_place_cmd(); });
  // The next target is the far pin, from the reached one.
  EXPECT_EQ(from(10 * G, 3 * G), (std::vector<std::string>{"line 2540000 762000 5080000 -762000 w=0",
                                                          "line 2540000 762000 5080000 -762000 w=0"}));
  EXPECT_EQ(left_on_screen(canvas), "");
}

RecordingCanvas* g_redrawn;  // the canvas a scripted redraw wipes
int g_joins_before_redraw;   // join lines drawn up to the redraw

TEST_F(GuideTest, HighlightTogglesAndOverlaysComeBackAfterARedraw) {
  g_redrawn = &canvas;
  keypre_set(524, [](int32_t) {
    crsh_hide();
    edit_overlays_hide();
    g_joins_before_redraw = 0;
    for (const std::string& l : thin_lines(*g_redrawn, 0)) g_joins_before_redraw += l == "line 0 0 2540000 762000 w=0";
    g_redrawn->calls.clear();  // the redraw leaves nothing of the overlays
    edit_overlays_show();
    crsh_show();
    return 0;
  });
  shell.point(-2 * G, 0);
  shell.key(535);
  shell.keys({515, 515});  // highlight off and on again
  shell.key(524);
  shell.keys({27, 27, 27});
  run([] { trc_place_cmd(); });
  // Shown at the start, off, on, and taken away for the redraw.
  EXPECT_EQ(g_joins_before_redraw, 4);
  // After the redraw: the highlight and the guide line drawn once each, and
  // erased once each when the command ends.
  const std::string join = "line 0 0 2540000 762000 w=0";
  const std::string guide = "line -508000 0 2540000 762000 w=0";
  const std::vector<std::string> joins = from(0, 0, 0);
  EXPECT_EQ(std::count(joins.begin(), joins.end(), join), 2);
  EXPECT_EQ(from(-2 * G, 0), (std::vector<std::string>{guide, guide}));
  EXPECT_EQ(left_on_screen(canvas), "");
  EXPECT_EQ(highl_shown_net(), TRC_NET_NONE);
}

std::vector<uint32_t> g_shown_while_drawing;  // the highlighted nets a key saw

TEST_F(GuideTest, CopperTakingANetShowsThatNetHighlighted) {
  keypre_set(524, [](int32_t) {
    g_shown_while_drawing.push_back(highl_shown_net());
    return 0;
  });
  g_shown_while_drawing.clear();
  shell.point(10 * G, 8 * G);  // a free start
  shell.key(524);
  shell.point(10 * G, 3 * G);  // onto a pin of net 1
  shell.answer_box(6);         // take its net
  shell.key(524);
  shell.keys({27, 27, 27});
  run([] { trc_place_cmd(); });
  EXPECT_EQ(g_shown_while_drawing, (std::vector<uint32_t>{TRC_NET_NONE, 1}));
  EXPECT_NE(traces().find("(2540000,762000)-(2540000,2032000) n1"), std::string::npos) << traces();
}

TEST_F(GuideTest, RoutingSwitchesTheHighlightOff) {
  highl_memory_set(2, 0, 0, 1);
  highl_show_net(1);
  EXPECT_EQ(highl_shown_net(), 1u);
  route_cmd_begin();
  EXPECT_EQ(highl_shown_net(), TRC_NET_NONE);
  EXPECT_EQ(left_on_screen(canvas), "");
}

// A component whose box spans (-5G,-5G)-(5G,5G), a copper area in its
// middle and one apart, a via, a trace and a board text, each apart.
class ObjectTest : public TraceCmdTest {
 protected:
  void SetUp() override {
    TraceCmdTest::SetUp();
    cmp_pool_create();
    att_pool_create();
    txt_pool_create();
    pad_default_layers_set(0xFFFFFFFFu);
    ShapeRec* s = make_shape("BOX", {{"1", -5 * G, -5 * G, kSquare, 0xF}, {"2", 5 * G, 5 * G, kSquare, 0xF}});
    ASSERT_NE(cmp_create_with_shape(0, 0, s, "U1", "", 0, 0), nullptr);
    ASSERT_NE(area({{-2 * G, -2 * G, 2 * G, 2 * G}}, 1), nullptr);
    ASSERT_NE(area({{30 * G, 30 * G, 34 * G, 34 * G}}, 1), nullptr);
    full_via(10 * G, 10 * G);
    place(20 * G, 0, 24 * G, 0);
    TextRec* t = txt_new();
    t->x = 40 * G, t->y = 0, t->height = 2540000, t->width = 1905000, t->thickness = 100, t->layer = 1;
    std::snprintf(t->text, sizeof t->text, "%s", "ABC");
    txt_insert(t);
  }
  void TearDown() override {
    txt_delete_all();
    txt_pool_destroy();
    cmp_module_reset();
    cmp_pool_free();
    att_pool_free();
    shp_module_reset();
    shp_records_reset();
    cmp_text_defaults_reset();
    TraceCmdTest::TearDown();
  }
};

struct ObjectCase {
  const char* name;
  int32_t x, y;
  int32_t choice;                 // answer of the choose-object dialog, -1 none asked
  std::vector<int32_t> info;      // dialogs of the information command
  std::vector<int32_t> edit;      // dialogs of the double click
};

TEST_F(ObjectTest, InformationAndEditDialogsOfTheObjectAtThePoint) {
  // 271 pad info, 272 via info, 269 trace info, 268 component info, 273
  // area info, 266 the choice; 243 change trace, 241 change text, 124 edit
  // component, 240 change copper area.
  const ObjectCase cases[] = {
      {"a pin before the component and the area around it", -5 * G, -5 * G, -1, {271}, {271}},
      {"a via", 10 * G, 10 * G, -1, {272}, {272}},
      {"a trace within half a grid", 22 * G, G / 3, -1, {269}, {243}},
      {"the component alone", 4 * G, -4 * G, -1, {268}, {124}},
      {"the copper area alone", 32 * G, 32 * G, -1, {273}, {240}},
      {"both, the component chosen", 0, 0, 1, {266, 268}, {266, 124}},
      {"both, the copper area chosen", 0, 0, 2, {266, 273}, {266, 240}},
      {"both, cancelled", 0, 0, 0, {266}, {266}},
      {"a text: only the double click looks for one", 40 * G + 1000000, 1000000, -1, {}, {241}},
  };
  for (const ObjectCase& c : cases) {
    SCOPED_TRACE(c.name);
    shell.dialogs.clear();
    shell.status.clear();
    if (c.choice >= 0) shell.answer_dialog(c.choice ? 1 : 0, {{c.choice}, {}});
    shell.point(c.x, c.y);
    shell.key(27);
    run([] { obj_info_cmd(); });
    EXPECT_EQ(shell.dialogs, c.info);
    EXPECT_EQ(status_says("Item not found"), c.info.empty());
    shell.dialogs.clear();
    shell.status.clear();
    if (c.choice >= 0) shell.answer_dialog(c.choice ? 1 : 0, {{c.choice}, {}});
    EXPECT_EQ(obj_edit_at_point(c.x, c.y), 1);
    EXPECT_EQ(shell.dialogs, c.edit);
    EXPECT_FALSE(status_says("Item not found"));
  }
  shell.point(60 * G, 60 * G);
  shell.key(27);
  run([] { obj_info_cmd(); });
  EXPECT_TRUE(status_says("Item not found"));
}

}  // namespace
