// The router's commands in the main frame on the boards of tests/data/route:
// the route preparation with its class, placement and rule-check steps, the
// route commands, the two option sheets and "Route &Net...". The frame's Qt
// dialogs run for real; points, boxes and launches are scripted.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <filesystem>

#include "core/board/components.h"
#include "core/board/core_start.h"
#include "core/board/design_file.h"
#include "core/board/layers.h"
#include "core/board/net_table.h"
#include "core/board/technology.h"
#include "core/copper/ratsnest.h"
#include "core/copper/reports.h"
#include "core/route/route_prepare.h"
#include "core/route/route_services.h"
#include "core/route/route_state.h"
#include "core/services.h"
#include "data/strings/vexon_strings.h"
#include "platform/sys/config.h"
#include "platform/sys/registry.h"
#include "platform/sys/resources.h"
#include "shell/app/main_frame.h"
#include "shell/app/route_commands.h"
#include "shell/dialogs/dialog_registry.h"
#include "shell/dialogs/production_class.h"
#include "shell/dialogs/prop_sheet.h"
#include "shell/dialogs/router_pages.h"
#include "shell/view/vexon_view.h"
#include "tests/app/frame_fixture.h"
#include "tests/support/qt/dialog_port.h"
#include "tests/support/qt/qt_harness.h"
#include "tests/support/scripted_shell.h"
#include "tests/support/temp_home.h"

namespace {
using qt_test::ModalAnswers;

// Runs the routing commands on small boards and judges them by their effects: connections still
// open, net marks, grid and technology values, boxes, beeps and the saved design. Modal Qt windows
// take their answers in order from `answers`, while points, typed names, keys and the core's
// message boxes come from the queues in `shell`, so both are filled before the command runs.
// Load() clears the modified flag, which lets a later check see the command's own changes. Route
// state outlives a test and is therefore reset in SetUp and again in TearDown.
int marked_nets() {
  int marked = 0;
  // Walks the net numbers from 0 to the first one without a record, so it relies on the numbers
  // having no gaps.
  for (uint16_t n = 0; Fndnnet(n); ++n) marked += (Fndnnet(n)->net_class & RT_NET_SELECTED) != 0;
  return marked;
}

// Holds the frame and the scripted shell by pointer, because both can be created only after the
// core has started and must be gone before it ends.
class RouteCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    frame_test::start_core();
    route_state_reset();
    route_state_clear();
    snd_set_on(0);  // the rule check's own signal would count as beeps
    register_production_class_dialog();
    register_route_dialogs();
    frame = std::make_unique<CMainFrame>();
    shell = std::make_unique<QtDialogPort>(frame.get());
    frame_test::show_frame(*frame, 900, 600);
  }
  void TearDown() override {
    // The shell was built on the frame's pointer, so it goes first.
    shell.reset();
    frame.reset();
    // Set to 1 by the custom data test; left on, it would keep the class dialog from appearing in
    // the tests after it.
    tec_file_settings()->load_at_defaults = 0;
    route_state_reset();
    route_state_clear();
    frame_test::end_core();
    // Coordinates and grid are in nanometres: 1270000 is 1.27 mm, or 50 mil. Tests here change the
    // grid, so it is put back to one fixed value.
    grid_set(1270000);
  }
  void Load(const std::string& name) {
    // The macro ends Load() when the helper fails fatally, so the modified flag is not touched
    // after a failed load.
    ASSERT_NO_FATAL_FAILURE(frame_test::load_board(home, "tests/data/route/" + name, name));
    design_modified_set(0);
  }
  // Connections of net (every net: NET_ALL) not yet routed.
  static int32_t Open(uint32_t net = NET_ALL) {
    // Forces a new ratsnest before counting. Without it the count after a command could still come
    // from the connections as they were before.
    rat_set_stale();
    rat_build(0xFFFF);
    int32_t open = 0;
    for (uint16_t n = 0; Fndnnet(n); ++n) {
      // With a net number given, the other nets are skipped; with NET_ALL the condition is false
      // for each net and the sum covers the board.
      if (net != NET_ALL && n != net) continue;
      for (RatConn* c = Fndnnet(n)->connections; c; c = c->next) open += rat_conn_routed(c, 0) ? 0 : 1;
    }
    return open;
  }
  static uint16_t Net(const char* name) {
    // The local string provides writable characters for the lookup.
    std::string n = name;
    return net_number_by_name(n.data());
  }
  // The class dialog answered with class index (0 class 3).
  void AnswerClass(int index) {
    answers.then([index](QWidget* d) {
      EXPECT_EQ(ui::id_of(d), 331);
      // The choices have consecutive ids: index 0 clicks 2017 for class 3, index 1 clicks 2018 for
      // class 4. Button 1 then accepts the dialog.
      qt_test::click(2017 + index, d);
      qt_test::click(1, d);
    });
  }
  std::string SavedDesign() {
    // The design is written to its own path first and read back from there, so the result is the
    // state in memory at the time of the call, and the file changes with it.
    EXPECT_EQ(ddf_save(0), 1);
    return read_file(dsg_path());
  }

  TempHome home;
  std::unique_ptr<CMainFrame> frame;
  std::unique_ptr<QtDialogPort> shell;
  ModalAnswers answers;
};

// ---- route preparation ----

TEST_F(RouteCommands, PlacementCancelKeepsTechnologyAndGrid) {
  Load("prepare.ddf");
  // 254000 nm is 10 mil, unlike the grids the classes set (1270000 and 508000), so a grid that was
  // not put back would show.
  grid_set(254000);
  const int32_t width = tec_trace_table()->code[1].width;
  AnswerClass(0);
  answers.then([](QWidget* d) {
    EXPECT_EQ(d->windowTitle(), "Component placement check");
    auto* list = qt_test::find<QListWidget>(1887, d);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 1);  // not A2 (+50 nm), A3 (-127 nm), locked A4, A5 outside
    EXPECT_EQ(list->item(0)->text(), "A1");
    EXPECT_TRUE(qt_test::find<QLabel>(2023, d)->text().startsWith(
        "The following components are not placed on 50 mil grid.\n\n"));
    qt_test::screenshot(d, "placement_check");
    qt_test::click(2, d);
  });
  // Result 2 is the cancelled placement check. The chosen class stays in route_prod_class, while
  // trace width and grid are back at their earlier values.
  EXPECT_EQ(frame->PrepareRouting(0), 2);
  EXPECT_EQ(answers.seen.size(), 2u);
  EXPECT_EQ(route_prod_class, 0);
  EXPECT_EQ(tec_trace_table()->code[1].width, width);
  EXPECT_EQ(grid_get(), 254000);
}

TEST_F(RouteCommands, ClassDialogClosedIsResultOne) {
  Load("route2.ddf");
  grid_set(254000);
  answers.close();
  // The results of PrepareRouting seen in these tests: 0 to go on, 1 for a closed class dialog, 2
  // for a cancelled placement check, 3 when the rule errors are not overridden.
  EXPECT_EQ(frame->PrepareRouting(0), 1);
  EXPECT_EQ(grid_get(), 254000);
  EXPECT_TRUE(shell->boxes.empty());
}

TEST_F(RouteCommands, RuleErrorsAskAndShowTheReportWithClassTechnologyLoaded) {
  Load("prepare.ddf");
  grid_set(254000);
  const int32_t open = Open();
  AnswerClass(0);
  answers.press(1);  // the placement accepted
  // 6 answers Yes to the offer to show the error log, which leads to the launch checked below.
  shell->answer_box(6);
  frame->OnCommand(32864);
  ASSERT_EQ(shell->boxes.size(), 1u);
  const std::string report = report_last_name();
  EXPECT_EQ(shell->boxes[0].text,
            "Design rule errors, see " + report + "\n\nDo you want to view the error logfile ?");
  EXPECT_EQ(shell->boxes[0].style, 1);
  ASSERT_EQ(shell->launches.size(), 1u);
  // The launch is the text viewer with the report's name as its one argument, and that name is the
  // same one the box mentions.
  EXPECT_EQ(shell->launches[0], (std::vector<std::string>{text_viewer(), report}));
  EXPECT_TRUE(std::filesystem::exists(report));
  EXPECT_EQ(grid_get(), 254000);
  // The class technology stays; nothing is routed and nothing beeps.
  EXPECT_EQ(tec_trace_table()->code[1].width, 317500);
  EXPECT_EQ(shell->beeps, 0);
  EXPECT_EQ(Open(), open);
}

TEST_F(RouteCommands, TheCallersQuestionAnsweredYesGoesOn) {
  Load("prepare.ddf");
  // The No pass has to run first: the grid check after the loop expects what the Yes pass leaves
  // behind.
  for (int yes : {0, 1}) {
    shell->boxes.clear();
    AnswerClass(1);
    answers.press(1);
    shell->answer_box(7);  // the report is not shown
    shell->answer_box(yes ? 6 : 7);
    // Passing 33097 brings up a second box after the one about the report, and its answer decides
    // between 0 and 3. Command 32864 above shows the report box alone.
    EXPECT_EQ(frame->PrepareRouting(33097), yes ? 0 : 3);
    ASSERT_EQ(shell->boxes.size(), 2u);
    EXPECT_EQ(shell->boxes[1].text,
              "The design contains design rule errors.\n\nPlease choose another production class or "
              "fix the DRC errors.\n\n Do you want to continu routing the design?");
    EXPECT_EQ(shell->boxes[1].style, 2);  // No is the default
    EXPECT_TRUE(shell->launches.empty());
  }
  // 508000 nm is 20 mil.
  EXPECT_EQ(grid_get(), 508000);  // class 4's grid stays after the Yes
}

TEST_F(RouteCommands, APassingBoardLosesItsReportAndIsRouted) {
  Load("route2.ddf");
  AnswerClass(0);
  // Without an open connection at the start, the zero count after the command would prove nothing.
  ASSERT_GT(Open(), 0);
  // A marker text: if it is still there after the command, the pane was not refreshed.
  frame->pane(5)->setText("stale");
  // The report takes the design's name with the ending .err, so a board that passes must leave no
  // such file behind.
  const std::string report = home.file("route2.err");
  frame->OnCommand(32864);
  EXPECT_EQ(answers.seen.size(), 1u);  // no placement check: every part is on the grid
  EXPECT_TRUE(shell->boxes.empty());
  EXPECT_FALSE(std::filesystem::exists(report));
  EXPECT_NE(frame->pane(5)->text(), "stale");
  EXPECT_EQ(Open(), 0);
  EXPECT_EQ(shell->beeps, 1);
  EXPECT_EQ(grid_get(), 1270000);  // the class's grid stays
  // Shows the routed board in the view and lets the pending paint events run before the picture is
  // taken.
  frame->view()->Zoom(0);
  QApplication::processEvents();
  qt_test::screenshot(frame->view(), "routed_all");
  EXPECT_NE(SavedDesign().find("*LT"), std::string::npos);
}

TEST_F(RouteCommands, CustomDataRoutesAtOnceAndRefreshesThePanes) {
  Load("route2.ddf");
  // With this setting the command skips the class dialog and routes straight away, so no answer is
  // queued.
  tec_file_settings()->load_at_defaults = 1;
  frame->pane(5)->setText("stale");
  frame->OnCommand(32864);
  EXPECT_TRUE(answers.seen.empty());
  EXPECT_NE(frame->pane(5)->text(), "stale");
  EXPECT_EQ(Open(), 0);
  EXPECT_EQ(shell->beeps, 1);
}

TEST_F(RouteCommands, ADesignWithoutANameIsWarnedAndRouted) {
  Load("route2.ddf");
  // The board stays loaded and loses only its path. The rule check is then left out with a
  // warning, but class choice and routing still take place.
  dsg_set_path("");
  AnswerClass(1);
  frame->OnCommand(32864);
  ASSERT_GE(shell->boxes.size(), 1u);
  EXPECT_EQ(shell->boxes[0].text,
            "Warning: Unable to run the DRC check because design does not have a name\n"
            "Please load a design first before proceeding.");
  EXPECT_EQ(route_prod_class, 1);
  EXPECT_EQ(Open(), 0);
}

// ---- window, component, bus ----

TEST_F(RouteCommands, WindowRoutesOnlyTheConnectionsInsideIt) {
  Load("route4.ddf");
  // MID's share is counted separately, so the command must lower the total by exactly that number:
  // MID reaches 0 and the other nets keep their connections.
  const int32_t total = Open(), mid = Open(Net("MID"));
  ASSERT_GT(mid, 0);
  // MID's pins lie within x -5.08 .. 5.08 mm, y -2.54 .. 5.08 mm.
  shell->click(-6000000, -3500000);
  shell->click(6000000, 6000000);
  frame->OnCommand(32867);
  EXPECT_EQ(Open(Net("MID")), 0);
  EXPECT_EQ(Open(), total - mid);
  EXPECT_EQ(shell->beeps, 1);
}

TEST_F(RouteCommands, ComponentRoutesOnlyItsConnections) {
  Load("route2.ddf");
  shell->typed("J1");
  frame->OnCommand(32868);
  // The typed J1 has its connection in ROW completed; OFF still has its one open connection, which
  // shows that the command did not route the whole board.
  EXPECT_EQ(Open(Net("ROW")), 0);
  EXPECT_EQ(Open(Net("OFF")), 1);
}

TEST_F(RouteCommands, ViaReductionRefusesWindowAndComponent) {
  Load("route2.ddf");
  // The letter 'N' selects via reduction. Both commands then answer with an error box of their
  // own, and the two open connections stay.
  route_letter = 'N';
  for (int id : {32867, 32868}) frame->OnCommand(id);
  ASSERT_EQ(shell->boxes.size(), 2u);
  EXPECT_EQ(shell->boxes[0].text, "Error: Window routing is not possible with via reduction");
  EXPECT_EQ(shell->boxes[1].text, "Error: Component routing is not possible with via reduction");
  EXPECT_EQ(shell->beeps, 2);  // the mode ends with its beep also after the refusal
  EXPECT_EQ(Open(), 2);
}

TEST_F(RouteCommands, TransferWithoutADesignIsError49AndTheOtherRouterStaysOff) {
  dsg_set_path("");
  // Two of the four ids report the error at once. The other two are aliases that post their
  // command, so the count is 2 here and becomes 4 after events are processed.
  for (int id : {33012, 33013, 33014, 33015}) frame->OnCommand(id);
  ASSERT_EQ(shell->boxes.size(), 2u);
  EXPECT_EQ(shell->boxes[0].text, "Error: No design loaded");
  QApplication::processEvents();  // the aliases' posted commands
  ASSERT_EQ(shell->boxes.size(), 4u);
  EXPECT_EQ(shell->boxes[3].text, shell->boxes[0].text);
  Load("route2.ddf");
  frame->OnCommand(33012);
  EXPECT_EQ(shell->boxes.size(), 4u);
  // Enabled states are recomputed by update(), so it has to run before the actions are looked at.
  frame->commands().update();
  for (int id : {32965, 32966}) EXPECT_FALSE(frame->commands().action(id)->isEnabled()) << id;
}

// ---- option sheets ----

TEST_F(RouteCommands, OptionsOkWithoutAChangeStoresNothing) {
  Load("route2.ddf");
  // A start page other than the expected one: the 0 checked at the end can then come only from the
  // sheet having stored its page.
  frame->SetLastPreferencePage(3);
  answers.then([](QWidget* s) {
    EXPECT_EQ(s->windowTitle(), "Parameters");
    EXPECT_TRUE(qt_test::find<QAbstractButton>(1666, s)->isChecked());
    EXPECT_TRUE(qt_test::find<QAbstractButton>(1042, s)->isChecked());
    EXPECT_TRUE(qt_test::find<QAbstractButton>(1671, s)->isChecked());
    EXPECT_EQ(qt_test::find<QAbstractButton>(1672, s)->text(), "Hugging (1/40 \" Only)");
    EXPECT_EQ(qt_test::find<QLineEdit>(1735, s)->text(), QString::number(route_get_backup_time()));
    qt_test::screenshot(s, "router_options");
    qt_test::click(1, s);
  });
  // Taken before the sheet opens. OK must leave the flags the same and the design unmodified when
  // no control was changed.
  const uint32_t flags = route_option_flags();
  frame->OnCommand(33100);
  EXPECT_EQ(answers.seen.size(), 1u);
  EXPECT_EQ(route_option_flags(), flags);
  EXPECT_EQ(design_modified(), 0);
  EXPECT_EQ(frame->GetLastPreferencePage(), 0);  // the page it closed on
}

TEST_F(RouteCommands, OptionsStoreViaReductionAndRefuseABadBackupTime) {
  Load("route2.ddf");
  const int32_t backup = route_get_backup_time();
  QString message;
  answers.then([](QWidget* s) {
    qt_test::find<QLineEdit>(1735, s)->setText("abc");
    // This click blocks in the message box about the bad number. The next queued answer closes
    // that box, and only then does the click return, with the sheet still open.
    qt_test::click(1, s);
    EXPECT_TRUE(s->isVisible());  // the sheet stays
    qt_test::click(2, s);
  });
  // This message is a real QMessageBox and is taken by `answers`; it does not reach the list in
  // `shell->boxes`.
  answers.then([&message](QWidget* box) {
    message = qobject_cast<QMessageBox*>(box)->text();
    box->close();
  });
  frame->OnCommand(33100);
  EXPECT_EQ(message, ui::to_qstring(ui::load_string(ui::kParseInt)));
  EXPECT_EQ(route_get_backup_time(), backup);
  EXPECT_EQ(design_modified(), 0);
  answers.then([](QWidget* s) {
    // On the second opening, 1667 and 1669 are changed and accepted. The results are the route
    // letter 'N' and the no-vias setting, which must also appear in the option flags.
    qt_test::click(1667, s);
    qt_test::click(1669, s);
    EXPECT_TRUE(qt_test::find<QAbstractButton>(ui::ID_APPLY_NOW, s)->isEnabled());
    qt_test::click(1, s);
  });
  frame->OnCommand(33100);
  EXPECT_EQ(route_letter, 'N');
  EXPECT_EQ(route_get_no_vias(), 1);
  EXPECT_TRUE(route_option_flags() & RT_OPT_NO_VIAS);
  EXPECT_NE(design_modified(), 0);
}

TEST_F(RouteCommands, LayerPageShowsTheDesignsLayersAndStoresAChangedOne) {
  Load("route2.ddf");
  // Direction 0 takes layer 1, the bottom, out of routing. The modified flag is cleared afterwards
  // so that this setup does not count as the sheet's change.
  route_set_direction(1, 0);  // the bottom is not routed
  design_modified_set(0);
  const int32_t inner1 = route_get_direction(2);
  answers.then([](QWidget* s) {
    auto* top = qt_test::find<QAbstractButton>(1683, s);
    auto* bottom = qt_test::find<QAbstractButton>(1591, s);
    EXPECT_TRUE(top->isChecked() && top->isEnabled());
    EXPECT_EQ(qt_test::find<QComboBox>(1286, s)->currentText(), "Vertical");
    EXPECT_TRUE(bottom->isEnabled() && !bottom->isChecked());
    EXPECT_FALSE(qt_test::find<QComboBox>(1318, s)->isEnabled());
    // The board has two layers, so the rows from 2 up have nothing to set and must be disabled.
    for (int row = 2; row < CAutoRouteLayerSetup::kRows; ++row) {
      EXPECT_FALSE(qt_test::find<QWidget>(CAutoRouteLayerSetup::CheckId(row), s)->isEnabled()) << row;
      EXPECT_FALSE(qt_test::find<QWidget>(CAutoRouteLayerSetup::ListId(row), s)->isEnabled()) << row;
    }
    qt_test::screenshot(s, "router_layers");
    // Checking the bottom layer enables its direction list, which offers Horizontal. On OK that is
    // stored as direction 1, while the top keeps Vertical, direction 2.
    qt_test::click(1591, s);
    auto* list = qt_test::find<QComboBox>(1318, s);
    EXPECT_TRUE(list->isEnabled());
    EXPECT_EQ(list->currentText(), "Horizontal");
    qt_test::click(1, s);
  });
  frame->OnCommand(32904);
  EXPECT_EQ(route_get_direction(1), 1);
  EXPECT_EQ(route_get_direction(0), 2);
  EXPECT_EQ(route_get_direction(2), inner1);  // "Inner 1" is never stored
  EXPECT_NE(design_modified(), 0);
}

TEST_F(RouteCommands, LayerPageOkWithoutAChangeStoresNothing) {
  Load("route2.ddf");
  route_set_direction(1, 0);
  design_modified_set(0);
  // OK without a change must keep the bottom at direction 0 and not replace it with a direction
  // from the disabled list.
  answers.press(1);
  frame->OnCommand(32904);
  EXPECT_EQ(route_get_direction(1), 0);
  EXPECT_EQ(design_modified(), 0);
}

TEST_F(RouteCommands, CancelLeavesTheDesignByteIdentical) {
  Load("route2.ddf");
  route_set_direction(1, 0);
  // Saved after the direction was set, so the comparison at the end measures what the three
  // cancelled dialogs did and not the setup.
  const std::string before = SavedDesign();
  design_modified_set(0);
  answers.then([](QWidget* s) {
    qt_test::click(1667, s);
    qt_test::click(1668, s);
    qt_test::click(1669, s);
    qt_test::find<QLineEdit>(1735, s)->setText("45");
    qt_test::click(2, s);
  });
  answers.then([](QWidget* s) {
    qt_test::click(1591, s);
    qt_test::click(1683, s);
    qt_test::click(2, s);
  });
  answers.then([](QWidget* d) {
    qt_test::find<QListWidget>(1538, d)->item(0)->setSelected(true);
    qt_test::click(2, d);
  });
  // The commands must run in the order of the queued answers: option sheet, layer page, then the
  // net list.
  for (int id : {33100, 32904, 32894}) frame->OnCommand(id);
  EXPECT_EQ(answers.seen.size(), 3u);
  EXPECT_EQ(design_modified(), 0);
  EXPECT_EQ(marked_nets(), 0);
  EXPECT_EQ(SavedDesign(), before);
}

TEST_F(RouteCommands, LayerDirectionAccessors) {
  Load("route4.ddf");
  char name[64] = "";
  // The board has four layers, numbered 0 to 3, so -1 and 4 lie just outside the range and give
  // -1.
  EXPECT_EQ(route_layer_dir_get(-1, name, sizeof name), -1);
  EXPECT_EQ(route_layer_dir_get(4, name, sizeof name), -1);
  // Stored codes and list indexes differ: code 8 reads back as index 3.
  route_set_direction(1, 8);
  EXPECT_EQ(route_layer_dir_get(1, name, sizeof name), 3);
  EXPECT_EQ(std::string(name), layer_name(-2));
  EXPECT_EQ(route_layer_dir_set(4, 0), 4);  // no fifth layer: nothing stored
  // Index 4 is the choice for a layer that is not routed and is stored as code 0.
  EXPECT_EQ(route_layer_dir_set(2, 4), 0);
  EXPECT_EQ(route_get_direction(2), 0);
  // Each of the five indexes must come back unchanged after its conversion to a code. Code 3
  // belongs to none of them and falls to 4, the index for not routed.
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(route_dir_from_code(route_dir_to_code(i)), i);
  EXPECT_EQ(route_dir_from_code(3), 4);
}

// ---- route net ----

TEST_F(RouteCommands, RouteNetExcludeWithNothingSelectedRoutesEveryNet) {
  Load("route4.ddf");
  answers.then([](QWidget* d) {
    EXPECT_EQ(d->windowTitle(), "Route net");
    EXPECT_EQ(qt_test::find<QListWidget>(1538, d)->count(), 3);
    qt_test::screenshot(d, "route_net");
    // 1540 switches the list to exclude. With no net selected nothing is left out, so the three
    // nets are routed.
    qt_test::click(1540, d);
    qt_test::click(1, d);
  });
  frame->OnCommand(32894);
  EXPECT_EQ(Open(), 0);
  EXPECT_EQ(marked_nets(), 0);
  EXPECT_EQ(shell->beeps, 1);
}

TEST_F(RouteCommands, RouteNetIncludeRoutesTheSelectedNetsOnly) {
  Load("route4.ddf");
  answers.then([](QWidget* d) {
    auto* list = qt_test::find<QListWidget>(1538, d);
    // The sense is left as the dialog opens with it, include, so MID is routed and ROW and OFF
    // keep open connections.
    list->findItems("MID", Qt::MatchExactly)[0]->setSelected(true);
    qt_test::click(1, d);
  });
  frame->OnCommand(32894);
  EXPECT_EQ(Open(Net("MID")), 0);
  EXPECT_GT(Open(Net("ROW")), 0);
  EXPECT_GT(Open(Net("OFF")), 0);
}

TEST_F(RouteCommands, FromScreenRoutesTheListedNetsWithTheFirstPick) {
  Load("route4.ddf");
  const CompRec* j3 = cmp_find_by_ref("J3");
  const uint16_t off = Net("OFF");
  answers.then([](QWidget* d) {
    // ROW comes from the list and OFF from the pick on the board. If the exclude sense applied,
    // ROW would be left out and MID routed; the checks expect the reverse.
    qt_test::find<QListWidget>(1538, d)->findItems("ROW", Qt::MatchExactly)[0]->setSelected(true);
    qt_test::click(1540, d);  // the sense does not count here
    qt_test::click(1682, d);
  });
  // After the routing the dialog comes up a second time, with an empty selection, and is
  // cancelled.
  answers.then([](QWidget* d) {
    auto* list = qt_test::find<QListWidget>(1538, d);
    EXPECT_TRUE(list->selectedItems().isEmpty());
    qt_test::click(2, d);
  });
  ASSERT_GT(Open(off), 0);  // before the script: a ratsnest build reads a key as a break
  // The pick at J3's position brings in net OFF; key 27 then ends the picking.
  shell->click(j3->x, j3->y);
  shell->key(27);
  frame->OnCommand(32894);
  EXPECT_EQ(answers.seen.size(), 2u);
  EXPECT_EQ(Open(off), 0);
  EXPECT_EQ(Open(Net("ROW")), 0);
  EXPECT_GT(Open(Net("MID")), 0);
  EXPECT_EQ(marked_nets(), 0);
  EXPECT_EQ(shell->beeps, 0);
}

TEST_F(RouteCommands, EscapeAtTheFirstPickEndsWithoutReopening) {
  Load("route4.ddf");
  const int32_t open = Open();
  answers.press(1682);
  shell->key(27);
  frame->OnCommand(32894);
  // One dialog in total: a cancelled first pick neither routes nor shows the dialog again, unlike
  // the round above.
  EXPECT_EQ(answers.seen.size(), 1u);
  EXPECT_EQ(Open(), open);
}

TEST_F(RouteCommands, EveryMarkIsClearAfterwardsAlsoOfUnlistedNets) {
  Load("route4.ddf");
  // An emptied net is not in the list, and the highest one is marked too.
  net_set_name(Fndnnet(Net("OFF")), "");
  for (uint16_t n = 0; Fndnnet(n); ++n) Fndnnet(n)->net_class |= RT_NET_SELECTED;
  answers.then([](QWidget* d) {
    auto* list = qt_test::find<QListWidget>(1538, d);
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(list->selectedItems().size(), 2);  // the marks show as the selection
    qt_test::click(1, d);
  });
  frame->OnCommand(32894);
  EXPECT_EQ(marked_nets(), 0);
}

TEST_F(RouteCommands, ADesignWithoutNetsShowsNoNetsAvailable) {
  Load("route2.ddf");
  // Removes the board's contents including its nets, so Fndnnet(0) is null from here on.
  dsg_delete_contents();
  answers.then([](QWidget* d) {
    auto* list = qt_test::find<QListWidget>(1538, d);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "No nets available");
    EXPECT_FALSE(list->isEnabled());
    qt_test::screenshot(d, "route_net_empty");
    // OK with nothing but the disabled placeholder row must end the command without reopening the
    // dialog or creating a net.
    qt_test::click(1, d);
  });
  frame->OnCommand(32894);
  EXPECT_EQ(answers.seen.size(), 1u);
  EXPECT_EQ(Fndnnet(0), nullptr);
}

}  // namespace
