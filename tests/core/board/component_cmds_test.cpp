/*
 * Runs the interactive component commands (move, drag, select, delete) and the drawing of their
 * texts and vectors against a scripted shell. A test queues the input first, such as a typed
 * reference, keys, points and the closing Escape, and then calls the command, which uses that
 * input up before it returns. The results are read from the component record, the pad and trace
 * stores, and what the shell recorded as boxes, status lines and drawing calls. Lengths are in
 * nanometres and a full turn is 23040; a mirrored component has a negative rotation. Tests that
 * loop over cases remove their components and copper at the end of a round, since the next round
 * uses the same places again.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "core/copper/spatial_search.h"
#include "libs/graph/stroke_font.h"
#include "core/board/design_file.h"
#include "tests/core/board/cmp_session_fixture.h"
#include "tests/support/temp_home.h"

namespace {

class ComponentCmds : public CmpSession {
 protected:
  // The rotation values the status line showed, in order, repeats dropped.
  std::vector<int32_t> rotations_shown() const {
    std::vector<int32_t> out;
    std::regex re("Rotation (-?[0-9]+)");
    for (const std::string& s : shell.status) {
      std::smatch m;
      // Status lines that show no rotation are passed over.
      if (!std::regex_search(s, m, re)) continue;
      int32_t v = std::stoi(m[1]);
      // Drops a value only if it equals the one just before it, so a cycle such as 0, 270, 180,
      // 90, 0 keeps both its zeros.
      if (out.empty() || out.back() != v) out.push_back(v);
    }
    return out;
  }
  // The texts of the two calls drawn into a fresh canvas.
  std::vector<std::string> drawn(CompRec* c) {
    RecordingCanvas canvas;
    shell.set_draw_view(&canvas);
    cmp_ref_text_draw(c, 5, 0);
    // The canvas is local, so the shell must let go of it before this returns.
    shell.set_draw_view(nullptr);
    return canvas.calls;
  }
};

TEST_F(ComponentCmds, BeginEntersStateTwoOnlyFromIdle) {
  // State 3 stands for another mode being active: the begin is refused and registers no end
  // function.
  core_interaction_state_set(3);
  EXPECT_EQ(cmp_cmd_begin(), 0);
  EXPECT_EQ(edit_mode_get_end(), nullptr);
  core_interaction_state_set(0);
  EXPECT_EQ(cmp_cmd_begin(), 1);
  EXPECT_EQ(core_interaction_state(), 2);
  EXPECT_EQ(edit_mode_get_end(), &cmp_cmd_end);
  // A second begin while already in state 2 is accepted too.
  EXPECT_EQ(cmp_cmd_begin(), 1);
  // Runs the registered cmp_cmd_end, which brings the state back to 0.
  edit_mode_end();
  EXPECT_EQ(core_interaction_state(), 0);
  EXPECT_EQ(edit_mode_get_end(), nullptr);
}

// Four quarter turns come back to the start on either side; the status
// field shows every step in whole degrees.
TEST_F(ComponentCmds, RotateKeyCyclesOnEitherSide) {
  struct Case {
    int16_t start;
    std::vector<int32_t> shown;
  };
  // One key press takes off 5760. On the normal side 0 wraps to 17280, shown as 270. On the
  // mirrored side the start is -23040, shown as -360, because 0 would mean the normal side; the
  // next step there is -90.
  const Case cases[] = {
      {0, {0, 270, 180, 90, 0}},
      {-23040, {-360, -90, -180, -270, -360}},
      {5760, {90, 0, 270, 180, 90}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.start);
    shell.status.clear();
    CompRec* c = place("R1", two_pin(), 0, 0, k.start);
    shell.typed("R1");
    shell.keys({514, 514, 514, 514});
    // The point puts the component down at x 5000, and Escape then ends the command.
    shell.point(5000, 0);
    shell.key(27);
    ASSERT_EQ(cmp_move_cmd(), 1);
    EXPECT_EQ(rotations_shown(), k.shown);
    EXPECT_EQ(c->rotation, k.start);
    EXPECT_EQ(c->x, 5000);
    // Frees the name R1 and the pin places for the next case.
    cmp_delete(c);
  }
}

TEST_F(ComponentCmds, OneQuarterTurnMovesThePinsWithTheComponent) {
  CompRec* c = place("R1", two_pin(), 0, 0);
  shell.typed("R1");
  shell.key(514);
  shell.point(5000, 5000);
  shell.key(27);
  cmp_move_cmd();
  // 0 less 5760 wraps to 17280, which is 270 degrees.
  EXPECT_EQ(c->rotation, 17280);
  EXPECT_NE(net_at(5000, 5000), 0xDEADu);
  EXPECT_NE(net_at(5000, 4000), 0xDEADu);   // pin 2 turned by -90 degrees
  // Pin 2 stood here before the move, so the old place must be empty.
  EXPECT_EQ(net_at(1000, 0), 0xDEADu);
}

TEST_F(ComponentCmds, FlipSwapsTheSideAndTheCurrentLayer) {
  CompRec* c = place("R1", two_pin(), 0, 0);
  // One pick serves all three points: the component stays in hand after it is put down, until
  // Escape.
  shell.typed("R1");
  shell.key(517);
  shell.point(3000, 0);
  shell.key(517);
  shell.point(6000, 0);
  shell.key(517);
  shell.key(514);
  shell.point(9000, 0);
  shell.key(27);
  std::vector<int32_t> layers;
  cmp_move_cmd();
  // Three flips give -360, 0 and -360, and the quarter turn after the last one gives -90. The
  // number of flips is odd, so the component ends mirrored and the current layer is 2.
  EXPECT_EQ(rotations_shown(), (std::vector<int32_t>{0, -360, 0, -360, -90}));
  EXPECT_EQ(c->rotation, -5760);   // from -23040 the first quarter turn gives -5760
  EXPECT_EQ(core_display_state().current_layer, 2);
}

// A pin that would land on a via asks question 648 (default Y); Y tries
// once more 1 nm to the right; a refusal keeps everything in place.
TEST_F(ComponentCmds, BlockedPlaceAsksAndRetriesOneNanometreRight) {
  struct Case {
    const char* name;
    std::vector<int32_t> vias;   // x of vias on y = 0
    int32_t answer;              // 6 Yes, 7 No, 0 closed
    int32_t expect_x;
  };
  // The point 4000 brings pin 2 to 5000, right onto the via. Shifted to 4001 it needs 5001, which
  // is free unless the case puts a second via there; then the component stays at 0.
  const Case cases[] = {
      {"yes, free after the shift", {5000}, 6, 4001},
      {"closed counts as the default Y", {5000}, 0, 4001},
      {"no", {5000}, 7, 0},
      {"yes, shifted place taken too", {5000, 5001}, 6, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    shell.boxes.clear();
    CompRec* c = place("R1", two_pin(), 0, 0);
    // Pin 2 gets a net so that the check after the move can tell its own record from a newly made
    // one.
    uint16_t n = net_create("N1", 1);
    PadHandle* pin = pad_get_at(1000, 0);
    pin->rec->net = n;
    pad_handle_free(pin);
    for (int32_t vx : k.vias) ASSERT_NE(pad_insert(vx, 0, nullptr, NET_NONE, 240, 0, 0, 0, 1, PAD_PIN_VIA), nullptr);
    shell.typed("R1");
    shell.point(4000, 0);
    shell.answer_box(k.answer);
    shell.key(27);
    cmp_move_cmd();
    // One question per attempt: when the shifted place is taken as well, no second box follows.
    ASSERT_EQ(shell.boxes.size(), 1u);
    EXPECT_EQ(shell.boxes[0].text, "The place is not free. Shift it by 1 nm and retry?");
    EXPECT_EQ(c->x, k.expect_x);
    EXPECT_EQ(net_at(k.expect_x + 1000, 0), n);   // the pin keeps its record and net
    // Pin 1 never had a net. NET_NONE rather than 0xDEAD also proves that its pad is there.
    EXPECT_EQ(net_at(k.expect_x, 0), NET_NONE);
    cmp_delete(c);
    // Takes the vias away, which would otherwise block the next case.
    pad_tree_clear();
  }
}

// Drag takes the trace ends that met the old pins along; Move leaves them.
TEST_F(ComponentCmds, DragMovesTraceEndsWhereMoveDoesNot) {
  for (int32_t drag : {0, 1}) {
    SCOPED_TRACE(drag);
    CompRec* c = place("R1", two_pin(), 0, 0);
    uint16_t n = net_create("N1", 1);
    PadHandle* pin = pad_get_at(1000, 0);
    pin->rec->net = n;
    pad_handle_free(pin);
    // The trace runs from pin 2 down to y -8000 on layer 1.
    ASSERT_NE(trc_insert(1000, 0, 1000, -8000, 1, n, kCode10, 0), nullptr);
    pad_handle_free(via(1000, -8000, n));   // the far end leads somewhere
    shell.typed("R1");
    shell.point(0, 3000);
    shell.key(27);
    if (drag) cmp_drag_cmd();
    else cmp_move_cmd();
    EXPECT_EQ(c->y, 3000);
    // The probe at y 2500 lies between the old pin at 0 and the new one at 3000. A trace is found
    // there only if its upper end went along with the pin.
    TrcHandle* reach = trc_find_at(1000, 2500, 0, 1, TRC_TRACES);
    EXPECT_EQ(reach != nullptr, drag == 1);
    if (reach) trc_handle_free(reach);
    cmp_delete(c);
    trc_clear_all();
    pad_tree_clear();
    net_table_clear();
  }
}

// With the placement ratsnest on, the moving component's connection lines
// are shown while it moves and gone afterwards; F3 switches them.
TEST_F(ComponentCmds, ConnectionLinesFollowTheMovingComponent) {
  struct Case {
    int32_t option;
    std::vector<int32_t> keys;
    bool drawn;
  };
  // The third case starts with the option off and turns the lines on with key 515 during the move.
  const Case cases[] = {{1, {}, true}, {0, {}, false}, {0, {515}, true}};
  for (const Case& k : cases) {
    ShapeRec* s = two_pin();
    CompRec* a = place("R1", s, 0, 0);
    CompRec* b = place("R2", s, 50000, 0);
    uint16_t n = net_create("N", 1);
    // The first pins of both components share one net, so there is a connection to draw.
    for (CompRec* c : {a, b}) {
      PadHandle* p = pad_of_pin(c, 0);
      pad_set_net(p, n, p->rec->layers);
      pad_handle_free(p);
    }
    disp_set_place_ratsnest(k.option);
    RecordingCanvas canvas;
    shell.set_draw_view(&canvas);
    shell.typed("R1");
    shell.keys(k.keys);
    // Escape comes without a point, so the move is given up; the lines have to be gone after that
    // as well.
    shell.key(27);
    cmp_move_cmd();
    shell.set_draw_view(nullptr);
    // Connection lines are recognised in the recorded calls by their colour, 14.
    bool drawn = std::any_of(canvas.calls.begin(), canvas.calls.end(),
                             [](const std::string& c) { return c.find("colour=14") != std::string::npos; });
    EXPECT_EQ(drawn, k.drawn) << k.option << " " << k.keys.size();
    EXPECT_EQ(cmp_rats_shown(), 0);
    cmp_delete_all();
    pad_tree_clear();
    net_table_clear();
  }
}

TEST_F(ComponentCmds, LockedComponentIsRefusedAndTheLoopGoesOn) {
  ShapeRec* s = two_pin();
  CompRec* locked = place("R1", s, 0, 0);
  locked->flags |= CMP_LOCKED;
  CompRec* free_one = place("R2", s, 0, 5000);
  // Both references are queued for a single call: R1 brings the error box, and the command then
  // asks again and takes R2.
  shell.typed("R1");
  shell.typed("R2");
  shell.point(8000, 8000);
  shell.key(27);
  cmp_drag_cmd();
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"Error: The component is locked"}));
  EXPECT_EQ(locked->x, 0);
  EXPECT_EQ(free_one->x, 8000);
  EXPECT_EQ(free_one->y, 8000);
}

TEST_F(ComponentCmds, SelectByReferenceOrNearestTheCursor) {
  ShapeRec* s = two_pin();
  CompRec* r1 = place("R1", s, 0, 0);
  CompRec* r2 = place("R2", s, 100000, 0);
  struct Case {
    const char* typed;
    int32_t result;          // edit-bar result
    int32_t cursor_x;
    CompRec* expect;
    bool error;
  };
  // The result 2 accepts the typed text, 513 is a left click and 1 is Escape. X9 is tried with the
  // cursor on R1, so a fallback to the nearest component would show. With 513 the typed R1 is
  // ignored, and R2 is found 1000 from the cursor.
  const Case cases[] = {
      {" r2 ", 2, 0, r2, false},         // normalised to upper case
      {"X9", 2, 0, nullptr, true},       // typed, unknown: error 17, no fallback
      {"", 2, 99000, r2, false},         // empty: nearest the cursor
      {"R1", 513, 99000, r2, false},     // a left click takes the cursor
      {"R1", 1, 0, nullptr, false},      // Escape
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.typed);
    shell.boxes.clear();
    cursor_set_pos(k.cursor_x, 0);
    shell.typed(k.typed, k.result);
    EXPECT_EQ(cmp_select(), k.expect);
    EXPECT_EQ(box_texts(), k.error ? std::vector<std::string>{"Error: Component not found"} : std::vector<std::string>{});
  }
  EXPECT_EQ(shell.prompts.back(), "Component (type a reference or pick)");
  (void)r1;
}

TEST_F(ComponentCmds, DeleteAsksWithDefaultNoAndLogsTheReference) {
  place("R1", two_pin(), 0, 0);
  shell.typed("R1");      // question closed: the default N keeps it
  // No box answer is queued for this call, so the question counts as closed.
  EXPECT_EQ(cmp_delete_cmd(), 0);
  ASSERT_NE(cmp_find_by_ref("R1"), nullptr);
  EXPECT_TRUE(shell.backanno.empty());
  shell.typed("R1");
  shell.answer_box(6);
  EXPECT_EQ(cmp_delete_cmd(), 1);
  EXPECT_EQ(cmp_find_by_ref("R1"), nullptr);
  EXPECT_EQ(net_at(0, 0), 0xDEADu);
  // One entry after two calls: the refused deletion logged nothing.
  EXPECT_EQ(shell.backanno, (std::vector<std::string>{"1 R1"}));
  EXPECT_EQ(shell.boxes.back().text, "Delete it?");
  EXPECT_TRUE(design_modified());
}

// Texts read from the bottom or from the right unless true-angle texts are on.
TEST_F(ComponentCmds, TextAngleFollowsTheReadingRule) {
  ShapeRec* s = two_pin();
  CompRec* c = place("R1", s, 0, 0);
  // The text is drawn as strokes, so a screen font must be loaded before the drawings can be
  // compared.
  ASSERT_EQ(font_init_screen((std::string(SV_BIN_DIR) + "/ibm.fnt").c_str(), 1), 1);
  // Draws the reference at the given angle. Two angles count as equal when the canvas recorded the
  // same calls for both.
  auto at = [&](int16_t text_rot) {
    c->ref_text.rotation = text_rot;
    return drawn(c);
  };
  disp_flags() &= ~DISP_TRUE_ANGLE_TEXT;
  // With the flag off, 270 degrees is drawn as 90 and 180 as 0, while 90 and 0 stay different.
  EXPECT_EQ(at(17280), at(5760));
  EXPECT_EQ(at(11520), at(0));
  EXPECT_NE(at(5760), at(0));
  disp_flags() |= DISP_TRUE_ANGLE_TEXT;
  EXPECT_NE(at(17280), at(5760));
  font_reset();
  // A mirrored component turns its texts the other way.
  EXPECT_EQ(cmp_text_angle(-23040, 5760), -5760);   // -28800 remainder 23041, even
  // 5760 and 17280 add up to 23040, a full turn, which comes back as 0.
  EXPECT_EQ(cmp_text_angle(5760, 17280), 0);
}

TEST_F(ComponentCmds, ForceVectorLineFromTheThreshold) {
  // Fixes the view to 10 mm by 10 mm, so that the threshold below does not depend on earlier view
  // settings.
  core_display_state_edit().view_window[0] = 0;
  core_display_state_edit().view_window[1] = 0;
  core_display_state_edit().view_window[2] = 10000000;
  core_display_state_edit().view_window[3] = 10000000;
  auto calls = [&](int32_t tx) {
    RecordingCanvas canvas;
    shell.set_draw_view(&canvas);
    cmp_draw_force_vector(0, 0, tx, 0, 0, 0);
    shell.set_draw_view(nullptr);
    std::vector<std::string> shapes;
    for (const std::string& k : canvas.calls)
      if (k.rfind("attrs", 0) != 0) shapes.push_back(k);
    return shapes;
  };
  // Both targets halve to 1693333 in whole numbers, so the circle is the same in both. The line
  // from the start to the circle's centre appears only from 3386667 on.
  EXPECT_EQ(calls(3386666), (std::vector<std::string>{"arc 1693333 0 887589 0 23040 w=1"}));
  EXPECT_EQ(calls(3386667), (std::vector<std::string>{"line 0 0 1693333 0 w=0", "arc 1693333 0 887589 0 23040 w=1"}));
  // A target that is not set draws nothing at all.
  EXPECT_TRUE(calls(CMP_UNSET).empty());
}

}  // namespace
