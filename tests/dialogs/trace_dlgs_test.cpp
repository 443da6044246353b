// "Chamfer corners" through the command's least form: the six grids in mil
// and the chamfer grid the choice sets. "Change trace" through its launcher
// and "Edit traces" through the frame's least form, on the checks fixture
// board (a SIG trace across the board at y = 0 on the top, GND traces).
#include "shell/dialogs/trace_dlgs.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include "core/board/net_table.h"
#include "core/board/technology.h"
#include "core/copper/spatial_search.h"
#include "core/copper/trace_cmds.h"
#include "core/copper/trace_select.h"
#include "core/copper/trace_store.h"
#include "libs/graph/geo_objects.h"
#include "platform/ui/control_ids.h"
#include "shell/dialog_state.h"
#include "shell/dialogs/layer_dlgs.h"
#include "tests/dialogs/board_dialogs_fixture.h"

namespace {

// Runs the chamfer dialog on an edit grid of 12700 units, which the dialog shows as 0.50 mil. The
// list entries are multiples of that grid, so entry i stands for (i + 1) * 12700 units: index 1 is
// 25400, or 1.00 mil.
class TraceDialogs : public BoardDialogsTest {
 protected:
  void SetUp() override {
    BoardDialogsTest::SetUp();
    register_trace_dialogs();
    grid_set(12700);
    chamfer_grid_set(0);
  }
  void TearDown() override {
    grid_set(1270000);
    BoardDialogsTest::TearDown();
  }
};

TEST_F(TraceDialogs, ChamferListsOneToSixGridsAndTheDefaultSetsTwoGrids) {
  CChamferCornersDlg least;
  // The handler must be queued before DoModal, because the modal call runs it and returns only
  // after it has pressed a button.
  answers.then([](QWidget* w) {
    auto* combo = qt_test::find<QComboBox>(1193, w);
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    EXPECT_EQ(items, QStringList({"0.50 mil", "1.00 mil", "1.50 mil", "2.00 mil", "2.50 mil", "3.00 mil"}));
    EXPECT_EQ(combo->currentIndex(), 1);
    auto* current = qt_test::find<QLineEdit>(1190, w);
    // The read-only field shows the edit grid of 12700, not the chamfer grid, which is still 0
    // here.
    EXPECT_EQ(current->text(), "0.50 mil");
    EXPECT_TRUE(current->isReadOnly());
    Shot(w);
    qt_test::click(ui::IDOK, w);
  });
  EXPECT_EQ(least.DoModal(), 1);
  EXPECT_EQ(chamfer_grid_get(), 25400);
}

TEST_F(TraceDialogs, ChamferTakesTheChosenGridAndCancelKeepsTheOld) {
  CChamferCornersDlg pick;
  answers.then([](QWidget* w) {
    qt_test::find<QComboBox>(1193, w)->setCurrentIndex(5);
    qt_test::click(ui::IDOK, w);
  });
  EXPECT_EQ(pick.DoModal(), 1);
  EXPECT_EQ(chamfer_grid_get(), 6 * 12700);
  CChamferCornersDlg cancel;
  answers.then([](QWidget* w) { qt_test::click(ui::IDCANCEL, w); });
  EXPECT_EQ(cancel.DoModal(), 2);
  EXPECT_EQ(chamfer_grid_get(), 6 * 12700);
}

// ---- Change trace and Edit traces ----

constexpr int32_t kFree = 7620000;  // y of a GND trace joined to nothing

class TraceEditDialogs : public BoardDialogsTest {
 protected:
  void SetUp() override {
    BoardDialogsTest::SetUp();
    register_trace_dialogs();
    register_layer_dialogs();
    design = Load("checks/small_board.ddf", "board.ddf");
    // The selection (net, code, type, layers) lives in the core and not in the dialog, so it is
    // reset here and in TearDown to keep one test's filter out of the next.
    trc_sel_reset();
  }
  void TearDown() override {
    trc_sel_reset();
    BoardDialogsTest::TearDown();
  }
  static bool Checked(QWidget* w, int id) { return qt_test::find<QAbstractButton>(id, w)->isChecked(); }
  // Per net: the count of trace elements and of the variable ones, all layers.
  struct Count {
    int all = 0, variable = 0;
  };
  // Sums over layers 1 to 32. The walk callback captures nothing, so the wanted net and the
  // running count are static locals; they are set anew on each call, and the result is returned by
  // value, so an earlier Count stays valid after a later call.
  static Count Traces(uint32_t net) {
    static uint32_t want;
    static Count count;
    want = net;
    count = {};
    for (int32_t layer = 1; layer <= 32; ++layer)
      trc_walk(layer, TRC_TRACES, [](TrcHandle* h) {
        if (h->rec->net == want) {
          ++count.all;
          count.variable += (h->rec->flags & TRC_FLAG_VARIABLE) != 0;
        }
        return 0;
      });
    return count;
  }
  std::string design;
};

TEST_F(TraceEditDialogs, ChangeTraceShowsTheElementAndOkChangesCodeTypeAndLayer) {
  // The caller owns the handle: a trc_find_at that finds a trace is paired with trc_handle_free.
  TrcHandle* e = trc_find_at(0, kFree, 0, 1, TRC_STRAIGHT);
  ASSERT_NE(e, nullptr);
  const uint32_t net = e->rec->net;
  // Both bits are set first: VARIABLE is the one the dialog must clear, ROUTED is a bystander that
  // must survive.
  e->rec->flags |= TRC_FLAG_VARIABLE | TRC_FLAG_ROUTED;
  const int32_t code = e->rec->code & 63;
  design_modified_set(0);
  answers.then([&](QWidget* w) {
    EXPECT_EQ(Combo(w, 1722)->currentIndex(), 1);  // variable
    // The number is padded to two places, so code 5 reads "cd:  5". Four characters of prefix and
    // two of number make the six compared; the rest of the entry is ignored.
    EXPECT_EQ(Combo(w, 1505)->currentText().left(6), QString("cd: %1").arg(code, 2));
    EXPECT_TRUE(Enabled(w, 1723));
    EXPECT_EQ(Combo(w, 1723)->count(), lay_count());
    EXPECT_EQ(Combo(w, 1723)->currentIndex(), 0);  // the top
    Combo(w, 1722)->setCurrentIndex(0);
    Combo(w, 1505)->setCurrentIndex(2);
    Shot(w);
    qt_test::click(ui::IDOK, w);
  });
  dlg_change_trace(e);
  EXPECT_EQ(core_interaction_state(), 0);  // the trace mode ended
  EXPECT_TRUE(design_modified());          // kept at close
  EXPECT_EQ(e->rec->code & 63, 2);
  EXPECT_EQ(e->rec->flags & (TRC_FLAG_VARIABLE | TRC_FLAG_ROUTED), TRC_FLAG_ROUTED);  // only the type bit
  // Then to the bottom.
  answers.then([&](QWidget* w) {
    Combo(w, 1723)->setCurrentIndex(lay_count() - 1);
    qt_test::click(ui::IDOK, w);
  });
  dlg_change_trace(e);
  trc_handle_free(e);
  // A fresh lookup, not the old handle, shows that the trace is stored on layer 2 with its net and
  // the code from the first dialog; the last lookup shows that none stayed on layer 1.
  TrcHandle* moved = trc_find_at(0, kFree, 0, 2, TRC_STRAIGHT);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->rec->net, net);
  EXPECT_EQ(moved->rec->code & 63, 2);
  trc_handle_free(moved);
  EXPECT_EQ(trc_find_at(0, kFree, 0, 1, TRC_STRAIGHT), nullptr);
}

// The view's double click on a trace opens the dialog on that trace.
TEST_F(TraceEditDialogs, ADoubleClickOnATraceOpensChangeTrace) {
  TrcHandle* e = trc_find_at(0, 0, 0, 1, TRC_STRAIGHT);
  ASSERT_NE(e, nullptr);
  const int32_t code = e->rec->code & 63;
  answers.then([&](QWidget* w) {
    EXPECT_EQ(w->objectName(), "243");
    EXPECT_EQ(Combo(w, 1505)->currentText().left(6), QString("cd: %1").arg(code, 2));
    Combo(w, 1722)->setCurrentIndex(1);
    qt_test::click(ui::IDOK, w);
  });
  EXPECT_EQ(obj_edit_at_point(0, 0), 1);
  EXPECT_EQ(shell.dialogs, std::vector<int32_t>{243});
  EXPECT_EQ(e->rec->flags & TRC_FLAG_VARIABLE, TRC_FLAG_VARIABLE);
  trc_handle_free(e);
}

TEST_F(TraceEditDialogs, ChangeTraceOfAnArcOffersNoLayerAndKeepsIt) {
  GeoArc* arc = arc_new(0, 0, 1270000, 0, 5760);
  TrcHandle* e = trc_arc_elem_new(arc, 1, 0, 1, 0);
  // The arc only supplies the shape and is freed before the dialog opens, so the element must not
  // depend on it.
  arc_free(arc);
  answers.then([&](QWidget* w) {
    EXPECT_EQ(Combo(w, 1723)->count(), 0);
    EXPECT_FALSE(Enabled(w, 1723));
    EXPECT_TRUE(Enabled(w, 2022));  // its label stays
    Combo(w, 1722)->setCurrentIndex(1);
    qt_test::click(ui::IDOK, w);
  });
  dlg_change_trace(e);
  EXPECT_EQ(e->layer, 1);
  EXPECT_EQ(e->rec->flags & TRC_FLAG_VARIABLE, TRC_FLAG_VARIABLE);
  trc_elem_free(e);
}

// The core refuses to move the SIG trace across the board to the bottom:
// the new code and type stay, only the move is skipped.
TEST_F(TraceEditDialogs, ARefusedLayerChangeKeepsTheNewCodeAndType) {
  TrcHandle* e = trc_find_at(0, 0, 0, 1, TRC_STRAIGHT);
  ASSERT_NE(e, nullptr);
  answers.then([&](QWidget* w) {
    Combo(w, 1722)->setCurrentIndex(1);
    Combo(w, 1505)->setCurrentIndex(2);
    Combo(w, 1723)->setCurrentIndex(lay_count() - 1);
    qt_test::click(ui::IDOK, w);
  });
  dlg_change_trace(e);
  trc_handle_free(e);
  // Looked up again where it was: the code and type were stored although the move was refused. The
  // same layer choice did move the free GND trace in the test further up.
  TrcHandle* kept = trc_find_at(0, 0, 0, 1, TRC_STRAIGHT);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->rec->code & 63, 2);
  EXPECT_EQ(kept->rec->flags & TRC_FLAG_VARIABLE, TRC_FLAG_VARIABLE);
  trc_handle_free(kept);
  EXPECT_EQ(trc_find_at(0, 0, 0, 2, TRC_STRAIGHT), nullptr);
}

TEST_F(TraceEditDialogs, ChangeTraceCancelKeepsTheElement) {
  // Saving before the dialog makes both compared texts the work of the same writer, so a
  // difference can only come from the cancelled dialog, in whichever field it is.
  ASSERT_EQ(ddf_save(0), 1);
  const std::string saved = read_file(design);
  TrcHandle* e = trc_find_at(0, 0, 0, 1, TRC_STRAIGHT);
  ASSERT_NE(e, nullptr);
  answers.then([&](QWidget* w) {
    Combo(w, 1505)->setCurrentIndex(2);
    qt_test::click(ui::IDCANCEL, w);
  });
  dlg_change_trace(e);
  trc_handle_free(e);
  ASSERT_EQ(ddf_save(0), 1);
  EXPECT_EQ(read_file(design), saved);
}

TEST_F(TraceEditDialogs, EditTracesLoadsTheCoreSelectionAndShowToggles) {
  trc_sel_set_code(SEL_ANY);
  trc_sel_set_net(SEL_ANY_NET);
  trc_sel_set_fixed(SEL_ANY);
  // The three calls above set which traces are selected; these two set the values a change would
  // give them. 0x80 as the new type shows up as a ticked 1938.
  trc_sel_set_new_code(2);
  trc_sel_set_new_fixed(0x80);
  CEditTracesDlg least;
  answers.then([&](QWidget* w) {
    EXPECT_TRUE(Checked(w, 1925));                  // all nets
    EXPECT_TRUE(Checked(w, 1934));                  // both types
    EXPECT_EQ(Combo(w, 1936)->currentIndex(), 1);   // any code shows code 1 ...
    EXPECT_FALSE(Checked(w, 1951));                 // ... not selecting by code
    EXPECT_EQ(Combo(w, 1939)->currentIndex(), 2);
    EXPECT_TRUE(Checked(w, 1938));
    EXPECT_FALSE(Enabled(w, 1939));                 // until "Trace code:" is ticked
    EXPECT_FALSE(Enabled(w, 1937));
    qt_test::click(1948, w);
    EXPECT_EQ(trc_sel_shown(), 1);
    qt_test::click(1948, w);
    EXPECT_EQ(trc_sel_shown(), 0);
    Choose(Combo(w, 1936), 0);
    EXPECT_TRUE(Checked(w, 1951));                  // choosing a code selects by it
    Choose(Combo(w, 1927), Combo(w, 1927)->findText("GND"));
    EXPECT_TRUE(Checked(w, 1926));                  // choosing a net selects it
    Shot(w);
    // 1553 hands the choices to the core without closing the dialog, so they can be read before
    // Cancel.
    qt_test::click(1553, w);
    EXPECT_EQ(trc_sel_get_net(), NetNumber("GND"));
    EXPECT_EQ(trc_sel_get_code(), 0);
    qt_test::click(ui::IDCANCEL, w);
  });
  EXPECT_EQ(least.DoModal(), 0);
}

TEST_F(TraceEditDialogs, EditTracesChangesTheTypeOfOneNetAfterAPickRound) {
  // The counts are taken before the change. SIG must start with no variable trace, so that a later
  // variable count equal to sig.all means the dialog changed them all.
  const Count gnd = Traces(NetNumber("GND")), sig = Traces(NetNumber("SIG"));
  ASSERT_GT(sig.all, 0);
  ASSERT_EQ(sig.variable, 0);
  CEditTracesDlg least;
  answers.then([&](QWidget* w) {
    qt_test::click(1992, w);
    EXPECT_TRUE(Enabled(w, 1937));
    qt_test::click(1938, w);
    qt_test::click(1928, w);
  });
  // 1928 ends the dialog with its own number, so that the caller can run the pick and call DoModal
  // again on the same object, which carries the ticks over.
  EXPECT_EQ(least.DoModal(), 1928);
  least.SetNetName("SIG");  // the command's pick
  answers.then([&](QWidget* w) {
    EXPECT_TRUE(Checked(w, 1926));
    EXPECT_EQ(Combo(w, 1927)->currentText(), "SIG");
    EXPECT_TRUE(Checked(w, 1992));  // kept over the pick
    EXPECT_TRUE(Checked(w, 1938));
    qt_test::click(ui::IDOK, w);
  });
  EXPECT_EQ(least.DoModal(), 1);
  EXPECT_EQ(Traces(NetNumber("SIG")).variable, sig.all);
  EXPECT_EQ(Traces(NetNumber("GND")).variable, gnd.variable);
  EXPECT_TRUE(design_modified());
  ASSERT_EQ(ddf_save(0), 1);
  ASSERT_EQ(ddf_load(), 0);
  EXPECT_EQ(Traces(NetNumber("SIG")).variable, sig.all);
}

TEST_F(TraceEditDialogs, DeleteTracesEndsTheDialogAndDeletesTheSelectionAfterTheQuestion) {
  const Count gnd = Traces(NetNumber("GND"));
  ASSERT_GT(Traces(NetNumber("SIG")).all, 0);
  CEditTracesDlg least;
  answers.then([&](QWidget* w) {
    Choose(Combo(w, 1927), Combo(w, 1927)->findText("SIG"));
    // Both answers are queued before the click because the area dialog and the question come up
    // before DoModal returns, and no code of the test runs in between.
    answers.press(ui::IDOK);  // "Area select": the entire board
    shell.answer_box(6);      // question 166
    qt_test::click(1944, w);
  });
  EXPECT_EQ(least.DoModal(), 1);
  EXPECT_EQ(Traces(NetNumber("SIG")).all, 0);
  EXPECT_EQ(Traces(NetNumber("GND")).all, gnd.all);
  EXPECT_EQ(trc_sel_get_net(), NetNumber("SIG"));
}

TEST_F(TraceEditDialogs, EditTracesSelectLayersTakesTheNewMask) {
  // Starts with all 32 bits set, so the 1 read at the end, the bit of layer 1, can only come from
  // the nested dialog.
  trc_sel_set_layers(0xFFFFFFFFu);
  CEditTracesDlg least;
  answers.then([&](QWidget* w) {
    // Queued inside the outer handler, since the click on 1935 opens a second modal dialog that
    // must be answered before the click returns.
    answers.then([](QWidget* layers) {
      qt_test::click(1950, layers);  // none
      qt_test::click(1683, layers);  // the top
      qt_test::click(ui::IDOK, layers);
    });
    qt_test::click(1935, w);
    qt_test::click(1553, w);
    qt_test::click(ui::IDCANCEL, w);
  });
  least.DoModal();
  EXPECT_EQ(trc_sel_get_layers(), 1u);
}

// Without trace code 1 "any code" shows the first defined code, never an
// entry that does not exist.
TEST_F(TraceEditDialogs, EditTracesWithoutCode1ShowsTheFirstDefinedCode) {
  // A width and clearance of -1 make a code undefined. Code 0 is then the first one left in the
  // list.
  tec_set_trace_width(1, -1);
  tec_set_trace_clearance(1, -1);
  trc_sel_set_code(SEL_ANY);
  CEditTracesDlg least;
  answers.then([&](QWidget* w) {
    EXPECT_EQ(Combo(w, 1936)->currentText().left(6), "cd:  0");
    // The code 0 in the list is only a display: as long as selecting by code is not ticked, 1553
    // stores SEL_ANY.
    qt_test::click(1553, w);
    EXPECT_EQ(trc_sel_get_code(), SEL_ANY);
    qt_test::click(ui::IDCANCEL, w);
  });
  least.DoModal();
}

TEST_F(TraceEditDialogs, EditTracesWithoutTraceCodesDisablesTheCodeChoices) {
  for (int32_t c = 0; c < 32; ++c) {
    tec_set_trace_width(c, -1);
    tec_set_trace_clearance(c, -1);
  }
  // Code 2 is selected but no longer exists, so 1553 has to replace it with SEL_ANY.
  trc_sel_set_code(2);
  CEditTracesDlg least;
  answers.then([&](QWidget* w) {
    for (int id : {1936, 1939}) {
      EXPECT_EQ(Combo(w, id)->currentText().toStdString(), ui::load_string(61540)) << id;
      EXPECT_FALSE(Enabled(w, id)) << id;
    }
    EXPECT_FALSE(Enabled(w, 1991));
    EXPECT_FALSE(Checked(w, 1951));
    qt_test::click(1553, w);
    qt_test::click(ui::IDCANCEL, w);
  });
  least.DoModal();
  EXPECT_EQ(trc_sel_get_code(), SEL_ANY);
}

}  // namespace
