// The frame's commands on the demonstration board: every menu entry's
// state and status text, then commands run through their actions with
// scripted input, dialog answers and boxes.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <algorithm>
#include <sys/stat.h>
#include <tuple>
#include <map>
#include <set>
#include <string>

#include "core/board/board_outline.h"
#include "core/board/components.h"
#include "core/board/core_start.h"
#include "core/board/design_file.h"
#include "core/board/edit_mode.h"
#include "core/board/groups.h"
#include "core/board/layers.h"
#include "core/board/net_table.h"
#include "core/board/netlist_compare.h"
#include "core/board/shape_editor.h"
#include "core/board/shapes.h"
#include "core/copper/copper_areas.h"
#include "core/copper/pad_store.h"
#include "core/copper/trace_store.h"
#include "core/services.h"
#include "data/strings/vexon_strings.h"
#include "platform/sys/config.h"
#include "platform/sys/registry.h"
#include "platform/sys/resources.h"
#include "shell/app/frame_commands.h"
#include "shell/app/main_frame.h"
#include "shell/app/menu_resource.h"
#include "shell/dialog_state.h"
#include "shell/status_panes.h"
#include "shell/view/vexon_view.h"
#include "tests/app/frame_fixture.h"
#include "tests/support/qt/qt_harness.h"
#include "tests/support/scripted_shell.h"
#include "tests/support/temp_home.h"

namespace {
// The scripted shell, counting the frame's full redraws.
struct CountingShell : ScriptedShell {
  void frame_redraw() override { ++frame_redraws; }
  int frame_redraws = 0;
};

class FrameCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    frame_test::start_core();
    frame = new CMainFrame;
    frame_test::show_frame(*frame, 1000, 700);
  }
  void TearDown() override {
    delete frame;
    measure_mode() = 0;
    netlist_compare_reset();
    area_edit_reset();
    frame_test::end_core();
  }
  void LoadDemo() {
    frame_test::load_board(home, "examples/demo_board.ddf", "demo_board.ddf", frame);
  }
  QAction* action(int id) { return frame->findChild<QAction*>(QString::number(id)); }
  // The command as the menu runs it: its action, when enabled.
  void run(int id) { frame_test::run(*frame, id); }
  // The Options sheet is the frame's own Qt dialog, not a core template:
  // both its commands show it once and leave the core idle.
  void OptionsSheetOpensOnce() {
    for (int id : {32859, 33068}) {
      qt_test::ModalAnswers answers;
      answers.close();
      run(id);
      EXPECT_EQ(answers.seen.size(), 1u) << id;
      EXPECT_EQ(core_interaction_state(), 0) << id;
    }
  }
  std::vector<std::string> box_texts() const {
    std::vector<std::string> out;
    for (const BoxRecord& b : shell.boxes) out.push_back(b.text);
    return out;
  }
  // Where pad i of the shape stands with the component at (x, y).
  static void pad_at(const ShapeRec* s, int i, int32_t rot, int32_t x, int32_t y, int32_t* px,
                     int32_t* py) {
    shp_pad_load(s, i, rot);
    *px = x + shp_pad_current().x;
    *py = y + shp_pad_current().y;
  }
  static void add_via(int32_t x, int32_t y) {
    ASSERT_NE(pad_insert(x, y, nullptr, NET_NONE, 240, 0, 0, 0, 3, PAD_PIN_VIA), nullptr);
  }
  static int count_areas() {
    int n = 0;
    for (int32_t layer = 1; layer <= 33; ++layer)
      for (TrcListRec* r = trc_list_first(layer, TRC_AREA); r; r = r->next) ++n;
    return n;
  }
  TempHome home;
  CountingShell shell;
  CMainFrame* frame = nullptr;
};

void collect_ids(const std::vector<MenuNode>& nodes, std::set<int>* ids) {
  for (const MenuNode& n : nodes) {
    if (n.kind == MenuNode::Item) ids->insert(n.id);
    collect_ids(n.children, ids);
  }
}

bool in(const std::vector<int>& v, int id) { return std::find(v.begin(), v.end(), id) != v.end(); }
}  // namespace

// Every entry of both menus: handled by the frame, by the application, left
// out, the router's, or not built (help and printing).
TEST_F(FrameCommands, EveryMenuEntryIsHandledOrDisabledAsTheGoldenListSays) {
  std::set<int> ids;
  for (int menu : {128, 191}) collect_ids(vexon_menus().menus.at(menu), &ids);
  const std::set<int> application = {57600, 57601, 57603, 57604, 32926};
  const std::set<int> not_built = {57606, 57667, 57668};
  // The update handlers disable these while no group has objects.
  const std::set<int> need_group = {32858, 32860};
  // The batch router's commands, disabled without "zomek.exe" beside the program.
  const std::set<int> batch = {33105, 33106, 33107};
  frame->commands().update();
  std::map<std::string, std::vector<int>> by_state;
  for (int id : ids) {
    QAction* a = action(id);
    ASSERT_NE(a, nullptr) << id;
    std::string state;
    if (in(frame_left_out_commands(), id)) state = "left out";
    else if (in(frame_router_commands(), id)) state = "router";
    else if (batch.count(id)) state = "batch";
    else if (application.count(id)) state = "application";
    else if (not_built.count(id)) state = "not built";
    else state = "frame";
    const bool should_enable = state == "frame" && !need_group.count(id);
    EXPECT_EQ(a->isEnabled(), should_enable) << id << " " << state;
    by_state[state].push_back(id);
    if (state != "frame") continue;
    frame->pane(0)->clear();
    a->hover();
    EXPECT_FALSE(frame->pane(0)->text().isEmpty()) << id;
    EXPECT_EQ(frame->pane(0)->text(), a->statusTip()) << id;
  }
  const std::map<std::string, std::vector<int>> golden = {
      {"left out", {32800, 32802, 32804, 32805, 32861, 32862, 33073, 33084, 33093, 33102, 33108}},
      {"batch", {33105, 33106, 33107}},
      {"application", {32926, 57600, 57601, 57603, 57604}},
      {"not built", {57606, 57667, 57668}},
  };
  for (const auto& [state, list] : golden) EXPECT_EQ(by_state[state], list) << state;
  EXPECT_EQ(by_state["frame"].size(), 110u);  // with the router's and the batch links'
  // The accelerators reach the frame's commands too.
  // The accelerators reach the frame's commands too, but help (F1,
  // Shift+F1) and the keypad '*', which the core takes as a key.
  for (const auto& [key, id] : vexon_menus().accels.at(128)) {
    if (id == 57669 || id == 57670 || id == 32871) continue;
    EXPECT_NE(action(id), nullptr) << key;
  }
}

TEST_F(FrameCommands, ToolBarAliasesPostTheirMenuCommandsThroughTheGate) {
  LoadDemo();
  shell.typed("", 1);  // the component prompt of "&Delete", cancelled
  action(33080)->trigger();
  EXPECT_TRUE(shell.prompts.empty());  // posted, not run yet
  QApplication::processEvents();
  ASSERT_EQ(shell.prompts.size(), 1u);
}

TEST_F(FrameCommands, PlaceAtATypedCollidingPositionAnsweredYesLandsAtTheFirstFreeX) {
  LoadDemo();
  int32_t rx, ry;
  brd_ref_point_get(&rx, &ry);
  ShapeRec* s = shp_find("R0805");
  ASSERT_NE(s, nullptr);
  CompRec* r1 = cmp_find_by_ref("R1");
  ASSERT_NE(r1, nullptr);
  // On R1's place and turn: its pins block x and a via blocks x + 1.
  int32_t px, py;
  pad_at(s, 0, r1->rotation, r1->x, r1->y, &px, &py);
  add_via(px + 1, py);
  shell.answer_dialog(1, {{r1->rotation / 64, 1, r1->x - rx, r1->y - ry}, {"R7", "1K", "R0805"}});
  shell.answer_box(6);
  run(32821);
  CompRec* c = cmp_find_by_ref("R7");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->x, r1->x + 2);
  EXPECT_EQ(c->y, r1->y);
  EXPECT_EQ(box_texts(), std::vector<std::string>{"The place is not free. Shift it by 1 nm and retry?"});
  EXPECT_EQ(shell.dialogs, (std::vector<int32_t>{235, 235}));  // again until Cancel
  EXPECT_EQ(core_interaction_state(), 0);
}

// The steps to the right end at x = 1,000,000,000; the component then goes
// to the typed point.
TEST_F(FrameCommands, PlaceWithARefusingCheckStopsAtTheRangeEdge) {
  LoadDemo();
  int32_t rx, ry;
  brd_ref_point_get(&rx, &ry);
  ShapeRec* s = shp_find("R0805");
  const int32_t x = 1000000000 - 4, y = 0;
  for (int32_t k = 0; k <= 4; ++k) {
    int32_t px, py;
    pad_at(s, 0, 0, x + k, y, &px, &py);
    add_via(px, py);
  }
  shell.answer_dialog(1, {{0, 1, x - rx, y - ry}, {"R7", "1K", "R0805"}});
  shell.answer_box(6);
  run(32821);
  CompRec* c = cmp_find_by_ref("R7");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->x, x);
}

TEST_F(FrameCommands, CancellingThePlacePointEndsTheCommandWithoutTheDialog) {
  LoadDemo();
  shell.answer_dialog(1, {{0, 0, 0, 0}, {"R7", "1K", "R0805"}});
  shell.key(27);
  shell.answer_dialog(1, {{0, 0, 0, 0}, {"R8", "1K", "R0805"}});  // never asked
  run(32821);
  EXPECT_EQ(shell.dialogs, std::vector<int32_t>{235});
  EXPECT_EQ(cmp_find_by_ref("R7"), nullptr);
  EXPECT_EQ(core_interaction_state(), 0);
}

TEST_F(FrameCommands, AnUnknownShapeGivesError3AndTheDialogAgain) {
  LoadDemo();
  shell.answer_dialog(1, {{0, 0, 0, 0}, {"R7", "1K", "NOSUCH"}});
  run(32821);
  EXPECT_EQ(shell.dialogs, (std::vector<int32_t>{235, 235}));
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_NE(shell.boxes[0].text.find("Shape not found"), std::string::npos);
  EXPECT_EQ(cmp_find_by_ref("R7"), nullptr);
}

TEST_F(FrameCommands, APickedPlacementLogsBackAnnotationEntry2) {
  LoadDemo();
  shell.answer_dialog(1, {{0, 0, 0, 0}, {"R7", "1K", "R0805"}});
  shell.point(15240000, -10160000);
  run(32821);
  CompRec* c = cmp_find_by_ref("R7");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->x, 15240000);
  EXPECT_EQ(c->y, -10160000);
  EXPECT_EQ(shell.backanno, std::vector<std::string>{"2 R7 1K R0805"});
  EXPECT_TRUE(design_modified());
  // Saved and read again, the board holds it.
  ASSERT_EQ(ddf_save(0), 1);
  dsg_clear();
  ASSERT_EQ(cmp_find_by_ref("R7"), nullptr);
  ASSERT_EQ(ddf_load(), 0);
  c = cmp_find_by_ref("R7");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->x, 15240000);
}

TEST(PlaceComponentDlg, IncrementRefdesCountsTheTrailingNumberUp) {
  const std::pair<const char*, const char*> cases[] = {
      {"R9", "R10"}, {"C09", "C10"}, {"U", "U1"}, {"IC199", "IC200"}, {"", "1"}};
  for (const auto& [from, to] : cases) {
    CPlaceComponentDlg dlg;
    dlg.values().texts[0] = from;
    dlg.IncrementRefdes();
    EXPECT_EQ(dlg.Reference(), to) << from;
  }
}

TEST_F(FrameCommands, ComponentDeleteKeepsAskingUntilCancelled) {
  LoadDemo();
  shell.typed("R1");
  shell.answer_box(6);
  shell.typed("RN1");
  shell.answer_box(6);
  shell.typed("", 1);
  run(32823);
  EXPECT_EQ(cmp_find_by_ref("R1"), nullptr);
  EXPECT_EQ(cmp_find_by_ref("RN1"), nullptr);
  EXPECT_NE(cmp_find_by_ref("U1"), nullptr);
  EXPECT_EQ(shell.prompts.size(), 3u);
  EXPECT_EQ(core_interaction_state(), 0);
}

TEST_F(FrameCommands, GroupLockOverOutlinesChangesOnlyComponents) {
  LoadDemo();
  CompRec* u1 = cmp_find_by_ref("U1");
  CompRec* r1 = cmp_find_by_ref("R1");
  ASSERT_TRUE(u1 && r1);
  const uint8_t r1_flags = r1->flags;
  PadHandle* via = pad_get_at(-12700000, 0);
  ASSERT_NE(via, nullptr);
  const PadRec via_before = *via->rec;
  pad_handle_free(via);
  // Two outlines in one command: U1 with the via beside it, then R1.
  shell.point(-14000000, -6000000);
  shell.point(6000000, 6000000);
  shell.point(-14000000, 2000000);
  shell.point(-11000000, 8000000);
  shell.key(27);
  run(32828);
  EXPECT_TRUE(u1->flags & 0x40);
  EXPECT_TRUE(r1->flags & 0x40);
  via = pad_get_at(-12700000, 0);
  ASSERT_NE(via, nullptr);
  EXPECT_EQ(via->rec->layers, via_before.layers);
  EXPECT_EQ(via->rec->net, via_before.net);
  pad_handle_free(via);
  EXPECT_EQ(cmp_find_by_ref("U1"), u1);  // put back where it was
  EXPECT_EQ(u1->x, 0);
  // Unlock one outline: R1 only.
  shell.point(-14000000, 2000000);
  shell.point(-11000000, 8000000);
  shell.key(27);
  run(32900);
  EXPECT_EQ(r1->flags, r1_flags);
  EXPECT_TRUE(u1->flags & 0x40);
}

TEST_F(FrameCommands, GroupContinueAndUndoWithoutAGroupShowTheirTexts) {
  LoadDemo();
  frame->commands().update();
  EXPECT_FALSE(action(32858)->isEnabled());
  EXPECT_FALSE(action(32860)->isEnabled());
  // The handlers themselves, as a command would reach them.
  frame->OnCommand(32860);
  shell.key(27);  // the continue still begins: its outline, cancelled
  frame->OnCommand(32858);
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"Unable to undo block", "Unable to continue block"}));
}

TEST_F(FrameCommands, EditShapeCancelledLeavesTheMenuAndTheWindow) {
  LoadDemo();
  frame->ZoomToDesign();
  ViewWindow before, after;
  frame->view()->GetWindow(&before);
  shell.typed("", 1);
  run(32780);
  QApplication::processEvents();
  EXPECT_EQ(frame->MenuId(), 128);
  EXPECT_FALSE(shp_edit_active());
  frame->view()->GetWindow(&after);
  EXPECT_EQ(std::tie(after.left, after.top, after.right, after.bottom),
            std::tie(before.left, before.top, before.right, before.bottom));
}

TEST_F(FrameCommands, ReturnFromTheShapeEditorGivesTheSavedWindowBack) {
  LoadDemo();
  frame->ZoomToDesign();
  ViewWindow before, after;
  frame->view()->GetWindow(&before);
  OptionsSheetOpensOnce();
  run(32990);
  ASSERT_EQ(frame->MenuId(), 191);
  ASSERT_TRUE(shp_edit_active());
  frame->view()->Zoom(7);  // the editor's own zoom
  QApplication::processEvents();
  qt_test::screenshot(frame, "board_outline_in_the_shape_editor");
  run(32909);
  EXPECT_EQ(frame->MenuId(), 128);
  EXPECT_FALSE(shp_edit_active());
  QApplication::processEvents();
  frame->view()->GetWindow(&after);
  // Rescaled to the view's shape: the same window to half a percent.
  const int64_t tolerance = (int64_t{before.right} - before.left) / 200;
  EXPECT_NEAR(after.left, before.left, tolerance);
  EXPECT_NEAR(after.right, before.right, tolerance);
  EXPECT_NEAR(after.top, before.top, tolerance);
  EXPECT_NEAR(after.bottom, before.bottom, tolerance);
}

// A label is always a candidate, so even a point far from the shape shows
// the nearest element; each dialog is followed by the next point.
TEST_F(FrameCommands, InfoObjectShowsTheNearestElementAndAsksTheNextPoint) {
  LoadDemo();
  shell.typed("DIP8");
  shell.answer_box(6);
  run(32780);
  ASSERT_EQ(frame->MenuId(), 191);
  shell.dialogs.clear();
  shell.point(40000000, 40000000);   // far off: the nearest label
  shell.point(-3810000, -3810000);   // pad 1
  shell.key(27);
  run(32898);
  ASSERT_EQ(shell.dialogs.size(), 2u);
  EXPECT_TRUE(shell.dialogs[0] == 293 || shell.dialogs[0] == 294) << shell.dialogs[0];
  EXPECT_EQ(shell.dialogs[1], 291);
  run(32909);
}

TEST_F(FrameCommands, DeleteUnusedViasAnsweredNoDeletesNothing) {
  LoadDemo();
  PadHandle* v = pad_get_at(10160000, 8890000);  // the via without a net
  ASSERT_NE(v, nullptr);
  pad_handle_free(v);
  shell.answer_box(7);
  run(32840);
  EXPECT_EQ(box_texts(), std::vector<std::string>{"Remove unused vias ?"});
  v = pad_get_at(10160000, 8890000);
  EXPECT_NE(v, nullptr);
  pad_handle_free(v);
  shell.answer_box(6);
  run(32840);
  v = pad_get_at(10160000, 8890000);
  EXPECT_EQ(v, nullptr);
  pad_handle_free(v);
}

TEST_F(FrameCommands, DeleteAllTracesEmptiesTheLayersAndRedraws) {
  LoadDemo();
  ASSERT_NE(trc_list_first(2, TRC_ARC), nullptr);  // the demonstration's arc
  run(32839);  // the area choice cancelled: nothing deleted, no redraw
  EXPECT_NE(trc_list_first(2, TRC_ARC), nullptr);
  EXPECT_EQ(shell.frame_redraws, 0);
  shell.answer_dialog(1, {{0}, {}});  // the area choice: entire board
  shell.answer_box(6);
  run(32839);
  EXPECT_EQ(trc_list_first(2, TRC_ARC), nullptr);
  EXPECT_TRUE(design_modified());
  EXPECT_EQ(shell.frame_redraws, 1);
}

TEST_F(FrameCommands, CopperAreaPlaceWithAClickedOutlinePlacesAnArea) {
  LoadDemo();
  const int before = count_areas();
  shell.answer_dialog(1, {{1, 254000, 0, 0, 0}, {"GND"}});
  shell.click(-20000000, -16000000);
  shell.click(-15000000, -16000000);
  shell.click(-15000000, -12000000);
  shell.key(27);       // closes the outline
  shell.answer_box(6);  // use it
  run(32833);
  EXPECT_EQ(count_areas(), before + 1);
  EXPECT_EQ(shell.dialogs, (std::vector<int32_t>{239, 239}));
  frame->ZoomToDesign();
  QApplication::processEvents();
  qt_test::screenshot(frame, "copper_area_placed");
}

TEST_F(FrameCommands, NetStatusShowsOneDialogPerPickedNetUntilCancelled) {
  LoadDemo();
  shell.point(-3810000, -3810000);   // U1-1
  shell.point(0, 15000000);          // nothing: asked again
  shell.point(-1270000, -3810000);   // U1-2
  shell.key(27);
  run(32999);
  EXPECT_EQ(shell.dialogs, (std::vector<int32_t>{270, 270}));
}

TEST_F(FrameCommands, CompareShowsIdenticalOrOffersTheResultInTheViewer) {
  LoadDemo();
  const char* kSame =
      "++++ Demo\r\n=5\r\n\r\n* GND\r\nU1-1, RN1-9, \r\n\r\n* VCC\r\nU1-8, R1-1, RN1-1, \r\n\r\n"
      "* OUT\r\nU1-3, \r\n\r\n* TRIG\r\nU1-2, U1-7, R1-2, RN1-3, \r\n\r\n+++++ End of List +++++\r\n";
  home.write("same.net", kSame);
  shell.answer_file(home.file("same.net"));
  run(32817);
  ASSERT_EQ(box_texts(), std::vector<std::string>{"The net lists are identical"});
  EXPECT_TRUE(shell.launches.empty());
  const std::string other = std::string(kSame).replace(std::string(kSame).find("* OUT"), 5, "* OUT2");
  ::mkdir(home.file("with blank").c_str(), 0755);
  home.write("with blank/other.net", other);
  shell.boxes.clear();
  shell.answer_file(home.file("with blank/other.net"));
  shell.answer_box(6);
  run(32817);
  ASSERT_EQ(shell.boxes.size(), 1u);
  const std::string dif = home.file("with blank/other.dif");
  EXPECT_EQ(shell.boxes[0].text,
            "Differences written to " + dif + "\n\nDo you want to view the error logfile ?");
  ASSERT_EQ(shell.launches.size(), 1u);
  ASSERT_EQ(shell.launches[0].size(), 2u);
  EXPECT_EQ(shell.launches[0][1], dif);
}

TEST_F(FrameCommands, RelativeModeAsksAPointOnlyWhenSwitchingOn) {
  LoadDemo();
  shell.key(27);
  run(32984);
  EXPECT_EQ(measure_mode(), 0);
  shell.point(1000000, 2000000);
  run(32984);
  EXPECT_EQ(measure_mode(), 1);
  int32_t x, y;
  input_get_last_point(&x, &y);
  EXPECT_EQ(x, 1000000);
  EXPECT_EQ(y, 2000000);
  frame->commands().update();
  EXPECT_TRUE(action(32984)->isChecked());
  run(32984);  // off without a point: nothing is queued
  EXPECT_EQ(measure_mode(), 0);
  frame->commands().update();
  EXPECT_FALSE(action(32984)->isChecked());
  // Ctrl+R measures from the cursor at once.
  cursor_set_pos(3000000, 4000000);
  frame->activateWindow();
  QTest::keyClick(frame, Qt::Key_R, Qt::ControlModifier);
  EXPECT_EQ(measure_mode(), 1);
  input_get_last_point(&x, &y);
  EXPECT_EQ(x, 3000000);
  EXPECT_EQ(y, 4000000);
}

TEST_F(FrameCommands, PadStackChangesAViasSpanWithItsMaskAndAPinsMaskOnly) {
  LoadDemo();
  PadHandle* pin = pad_get_at(-3810000, -3810000);
  ASSERT_NE(pin, nullptr);
  const uint8_t pin_span = pin->rec->span;
  pad_handle_free(pin);
  PadHandle* via = pad_get_at(-12700000, 0);
  ASSERT_NE(via, nullptr);
  const uint8_t via_span = via->rec->span;
  pad_handle_free(via);
  // Four layers with a span for each half of the stack.
  ASSERT_EQ(lay_count_assign(4), 1);
  int err = 0, col = 0;
  ASSERT_EQ(via_span_parse("((|)(|))", &err, &col), 1);
  via_span_commit();
  const int bottom_half = via_span_for_mask(2);
  ASSERT_GE(bottom_half, 0);
  ASSERT_NE(bottom_half, via_span & 0x1F);
  shell.answer_dialog(1849);
  shell.point(-12700000, 0);
  shell.answer_dialog(1, {{2}, {}});
  shell.point(-3810000, -3810000);
  shell.answer_dialog(1, {{2}, {}});
  shell.key(27);
  run(32973);
  EXPECT_EQ(shell.dialogs, (std::vector<int32_t>{278, 300, 300}));
  via = pad_get_at(-12700000, 0);
  EXPECT_EQ(via->rec->layers, 2u);
  EXPECT_EQ(via->rec->span & 0x1F, bottom_half);
  pad_handle_free(via);
  pin = pad_get_at(-3810000, -3810000);
  EXPECT_EQ(pin->rec->layers, 2u);
  EXPECT_EQ(pin->rec->span, pin_span);
  EXPECT_TRUE(design_modified());
  pad_handle_free(pin);
}

TEST_F(FrameCommands, OutlineByPolygonAnsweredNoKeepsTheOutline) {
  LoadDemo();
  ShapeRec* outline = brd_outline_get();
  ASSERT_NE(outline, nullptr);
  const int32_t x_min = outline->x_min, x_max = outline->x_max;
  shell.point(0, 0);
  shell.point(5000000, 0);
  shell.point(5000000, 5000000);
  shell.key(27);
  shell.answer_box(7);
  run(32952);
  EXPECT_EQ(box_texts(), std::vector<std::string>{"Replace the board outline?"});
  outline = brd_outline_get();
  EXPECT_EQ(outline->x_min, x_min);
  EXPECT_EQ(outline->x_max, x_max);
}

TEST_F(FrameCommands, ProductionClassCancelledEndsWithoutAChange) {
  LoadDemo();
  design_modified_set(0);
  run(33091);
  EXPECT_FALSE(design_modified());
  EXPECT_EQ(grid_get(), 508000);  // the grid of the class chosen last (Class4)
  EXPECT_EQ(shell.dialogs, std::vector<int32_t>{331});
}

// Dialog commands: the template each one runs first; every dialog cancelled
// ends the command.
TEST_F(FrameCommands, DialogCommandsRunTheirTemplates) {
  LoadDemo();
  const std::pair<int, int32_t> kBoard[] = {
      {32799, 167}, {33023, 310}, {32786, 192}, {32974, 277}, {33000, 289}, {32971, 275},
      {32982, 280}, {32794, 112}, {32808, 115}, {32792, 110}, {32793, 111}, {32973, 278},
      {32970, 274}, {32969, 265}, {32814, 295}, {33001, 296}, {32811, 249}, {32816, 283},
      {32813, 199}, {32972, 276}, {32833, 239}, {32996, 267}, {33004, 298}, {32782, 314}};
  for (const auto& [id, dialog] : kBoard) {
    shell.dialogs.clear();
    run(id);
    EXPECT_EQ(shell.dialogs, std::vector<int32_t>{dialog}) << id;
    EXPECT_EQ(core_interaction_state(), 0) << id;
  }
  OptionsSheetOpensOnce();
  run(32990);
  ASSERT_EQ(frame->MenuId(), 191);
  for (const auto& [id, dialog] : {std::pair<int, int32_t>{32912, 286}, {32902, 299}, {32908, 205}}) {
    shell.dialogs.clear();
    run(id);
    EXPECT_EQ(shell.dialogs, std::vector<int32_t>{dialog}) << id;
  }
  run(32909);
}

// The interactive commands with no input left: each ends back in the idle
// state, so the next command's mode can begin (a text command used to leave
// its state behind and lock out every other mode).
TEST_F(FrameCommands, InteractiveCommandsEndWithTheirModeWhenInputEnds) {
  LoadDemo();
  const int kIds[] = {32822, 32823, 32824, 32825, 32991, 32827, 32828, 32900, 32784, 32829,
                      32830, 32831, 32832, 32855, 32856, 32857, 32773, 32774, 32775, 32820,
                      32836, 32837, 32838, 32981, 32807, 32834, 32841, 32892, 32951, 32952,
                      32967, 32997, 32999, 32984, 32780};
  for (int id : kIds) {
    run(id);
    // A group stays selected until the next command's gate ends it.
    const bool group = id >= 32855 && id <= 32857;
    EXPECT_EQ(core_interaction_state(), group ? 3 : 0) << id;
    EXPECT_EQ(frame->MenuId(), 128) << id;
  }
}

TEST_F(FrameCommands, ImportsAskTheirFilesAndTheIpfExportNeedsADesign) {
  run(33101);  // untitled
  EXPECT_EQ(box_texts(), std::vector<std::string>{"Error: No design loaded"});
  LoadDemo();
  shell.boxes.clear();
  run(33101);
  EXPECT_TRUE(shell.boxes.empty());
  for (int id : {32798, 32809, 32797}) {
    shell.file_filters.clear();
    run(id);  // the file dialog cancelled
    EXPECT_EQ(shell.file_filters.size(), 1u) << id;
  }
  EXPECT_NE(cmp_find_by_ref("U1"), nullptr);
}
