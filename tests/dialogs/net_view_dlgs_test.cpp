// "Hightlight net", "View selective net", "Netlist lists" and "Powerplanes"
// on the checks fixture board (nets GND and SIG, resistors R1 to R3), opened
// through the frame's least forms; a pick round is the least form shown
// again with the picked net or component, as the commands do.
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "core/board/components.h"
#include "core/board/design_params.h"
#include "core/board/net_table.h"
#include "core/copper/net_highlight.h"
#include "core/copper/pad_geometry.h"
#include "core/copper/pad_store.h"
#include "core/copper/ratsnest.h"
#include "platform/ui/control_ids.h"
#include "shell/dialog_state.h"
#include "shell/dialogs/net_dlgs.h"
#include "tests/dialogs/board_dialogs_fixture.h"

namespace {

// Covers the dialogs that highlight a net, restrict the view to some nets, list unconnected pins
// and assign nets to plane layers. A queued callback works the open dialog, DoModal returns how it
// ended, and the checks read the highlight, view and design state through the core's functions.
// Highlight and view outlive a dialog object, which lets a second dialog show what the first one
// left and makes TearDown end them before the base class shuts down.
class NetViewDialogs : public BoardDialogsTest {
 protected:
  void SetUp() override {
    BoardDialogsTest::SetUp();
    register_net_dialogs();
    design = Load("checks/small_board.ddf", "board.ddf");
  }
  void TearDown() override {
    disp_net_view_end();
    highl_memory_clear();
    highl_reset();  // its pin tree lives in a pool the shutdown frees
    BoardDialogsTest::TearDown();
  }
  // Serves combo boxes and list widgets alike: the typed lookup that does not match yields null
  // and is skipped, and an id matching neither gives an empty list.
  static QStringList Items(QWidget* w, int id) {
    QStringList out;
    if (auto* c = qt_test::find<QComboBox>(id, w))
      for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    if (auto* l = qt_test::find<QListWidget>(id, w))
      for (int i = 0; i < l->count(); ++i) out << l->item(i)->text();
    return out;
  }
  // Sorted, so the comparison does not depend on the order in which nets were added. Expected
  // lists must therefore be in ascending net number too.
  static std::vector<int32_t> Shown() {
    std::vector<int32_t> nets;
    for (const NetViewNode* n = disp_net_view_list(); n; n = n->next) nets.push_back(n->net);
    std::sort(nets.begin(), nets.end());
    return nets;
  }
  // Takes the pin of the component off its net.
  static void Unconnect(const char* refdes, const char* pin) {
    // The walk's callback captures nothing, so the wanted name has to be static to be visible
    // inside it; it is set anew on each call.
    static std::string want;
    want = std::string(refdes) + "-" + pin;
    pad_walk([](PadHandle* h) {
      const char* name = pad_pin_name(h);
      // Points without a component, such as vias, are passed over, and a missing pin name counts
      // as empty. The match is on text like R1-2.
      if (h->rec->comp && std::string(h->rec->comp->refdes) + "-" + (name ? name : "") == want)
        h->rec->net = NET_NONE;
      return 0;
    });
  }
  std::string design;
};

TEST_F(NetViewDialogs, HighlightOpensOnTheHighlightedNetAndKeepsThePinOption) {
  // Starts with the option off, so the later checks would catch a dialog that turned it on when
  // applying.
  disp_set_pin_highlight(0);
  CHighlightNetDlg least;
  answers.then([&](QWidget* w) {
    EXPECT_EQ(Items(w, 1832), (QStringList{"GND", "SIG"}));
    EXPECT_EQ(Combo(w, 1832)->currentText(), "GND");  // none highlighted: the first
    Choose(Combo(w, 1832), 1);
    qt_test::click(1553, w);
    EXPECT_EQ(highl_net(), NetNumber("SIG"));
    EXPECT_EQ(highl_shown_net(), NetNumber("SIG"));
    EXPECT_EQ(disp_get_pin_highlight(), 0);
    Shot(w);
    qt_test::click(ui::IDCANCEL, w);
  });
  EXPECT_EQ(least.DoModal(), 0);
  CHighlightNetDlg again;
  answers.then([&](QWidget* w) {
    // The highlight applied before Cancel has stayed, so the new dialog opens on it.
    EXPECT_EQ(Combo(w, 1832)->currentText(), "SIG");
    Choose(Combo(w, 1832), 0);
    qt_test::click(ui::IDOK, w);
  });
  EXPECT_EQ(again.DoModal(), 1);
  EXPECT_EQ(highl_net(), NetNumber("GND"));
  EXPECT_EQ(disp_get_pin_highlight(), 0);
}

TEST_F(NetViewDialogs, WithoutNetsTheListsSayNoNetsAvailable) {
  Load("imports/empty_board.ddf", "empty.ddf");
  const std::string none = ui::load_string(61539);
  CHighlightNetDlg highlight;
  answers.then([&](QWidget* w) {
    EXPECT_EQ(Items(w, 1832), QStringList{QString::fromStdString(none)});
    EXPECT_FALSE(Enabled(w, 1832));
    qt_test::click(1553, w);  // nothing to highlight
    qt_test::click(ui::IDOK, w);
  });
  EXPECT_EQ(highlight.DoModal(), 1);
  // Neither Apply nor OK may take the placeholder entry for a net.
  EXPECT_EQ(highl_net(), NET_NONE);
  CViewSelectiveNetDlg view;
  answers.then([&](QWidget* w) {
    EXPECT_FALSE(Enabled(w, 1837));
    EXPECT_FALSE(Enabled(w, 1838));
    qt_test::click(ui::IDCANCEL, w);
  });
  EXPECT_EQ(view.DoModal(), 0);
  CNetlistListsDlg lists;
  answers.then([&](QWidget* w) {
    EXPECT_EQ(Items(w, 1529), QStringList{QString::fromStdString(none)});
    EXPECT_FALSE(Enabled(w, 1529));
    w->close();
  });
  EXPECT_EQ(lists.DoModal(), 0);
}

TEST_F(NetViewDialogs, SelectiveViewAddsShowsOnlyStepsAndResets) {
  CViewSelectiveNetDlg least;
  answers.then([&](QWidget* w) {
    EXPECT_TRUE(Enabled(w, 1838));  // not active: "&From screen >>" offered
    EXPECT_FALSE(Enabled(w, 1839));
    EXPECT_FALSE(Enabled(w, 1840));
    Choose(Combo(w, 1837), 0);
    qt_test::click(1833, w);
    Choose(Combo(w, 1837), 1);
    qt_test::click(1833, w);
    EXPECT_EQ(disp_net_view_active(), 1);
    EXPECT_EQ(Shown(), (std::vector<int32_t>{static_cast<int32_t>(NetNumber("GND")), static_cast<int32_t>(NetNumber("SIG"))}));
    EXPECT_FALSE(Enabled(w, 1838));
    EXPECT_TRUE(Enabled(w, 1840));
    qt_test::click(1553, w);  // only the selected one
    EXPECT_EQ(Shown(), std::vector<int32_t>{static_cast<int32_t>(NetNumber("SIG"))});
    qt_test::click(1839, w);  // the previous net by name is shown and selected
    EXPECT_EQ(disp_net_view_current(), static_cast<int32_t>(NetNumber("GND")));
    EXPECT_EQ(Combo(w, 1837)->currentText(), "GND");
    Shot(w);
    qt_test::click(1834, w);  // "&Reset": the whole board again
    EXPECT_EQ(disp_net_view_active(), 0);
    EXPECT_TRUE(Enabled(w, 1838));
    qt_test::click(ui::IDOK, w);  // adds the net, then ends the view again
  });
  EXPECT_EQ(least.DoModal(), 1);
  EXPECT_EQ(disp_net_view_active(), 0);
  EXPECT_EQ(disp_net_view_list(), nullptr);
}

TEST_F(NetViewDialogs, SelectiveViewPickRoundAndCancelEndsTheView) {
  CViewSelectiveNetDlg least;
  answers.then([&](QWidget* w) { qt_test::click(1838, w); });
  EXPECT_EQ(least.DoModal(), 1838);
  // The object that ended with 1838 is reused, so the pick has to reach the combo when it is shown
  // again.
  least.SetNetName("SIG");  // the command's pick
  answers.then([&](QWidget* w) {
    EXPECT_EQ(Combo(w, 1837)->currentText(), "SIG");
    qt_test::click(ui::IDOK, w);
  });
  EXPECT_EQ(least.DoModal(), 1);
  // Unlike Cancel further down, OK closes the dialog here and leaves the view running.
  EXPECT_EQ(disp_net_view_active(), 1);
  EXPECT_EQ(Shown(), std::vector<int32_t>{static_cast<int32_t>(NetNumber("SIG"))});
  // Opened while the view is active: the net it shows, the steps offered.
  CViewSelectiveNetDlg again;
  answers.then([&](QWidget* w) {
    EXPECT_EQ(Combo(w, 1837)->currentText(), "SIG");
    EXPECT_FALSE(Enabled(w, 1838));
    EXPECT_TRUE(Enabled(w, 1839));
    qt_test::click(ui::IDCANCEL, w);
  });
  EXPECT_EQ(again.DoModal(), 0);
  EXPECT_EQ(disp_net_view_active(), 0);
}

TEST_F(NetViewDialogs, NetlistListsTheNetsAndTheUnconnectedPinsPerComponent) {
  // The board is altered in memory to leave two pins without a net, one on R1 and one on R3; R2
  // keeps its nets for the empty case below.
  Unconnect("R1", "2");
  Unconnect("R3", "1");
  CNetlistListsDlg least;
  answers.then([&](QWidget* w) {
    EXPECT_TRUE(qt_test::find<QRadioButton>(1530, w)->isChecked());
    EXPECT_EQ(Items(w, 1529), (QStringList{"GND", "SIG"}));
    EXPECT_FALSE(Enabled(w, 1831));
    EXPECT_EQ(qt_test::find(ui::IDOK, w), nullptr);  // no OK
    qt_test::click(1531, w);
    EXPECT_EQ(Items(w, 1529), (QStringList{"R1-2", "R3-1"}));
    EXPECT_EQ(qt_test::find<QListWidget>(1529, w)->currentRow(), 0);
    Shot(w);
    qt_test::click(1831, w);
  });
  EXPECT_EQ(least.DoModal(), 1831);
  // Setting a component narrows the list to its own pins: of R1-2 and R3-1 just R3-1 remains.
  least.SetComponent(cmp_find_by_ref("R3"));  // the command's choice
  answers.then([&](QWidget* w) {
    EXPECT_TRUE(qt_test::find<QRadioButton>(1531, w)->isChecked());  // the kind is kept
    EXPECT_EQ(Items(w, 1529), QStringList{"R3-1"});
    qt_test::click(1831, w);
  });
  EXPECT_EQ(least.DoModal(), 1831);
  least.SetComponent(cmp_find_by_ref("R2"));
  answers.then([&](QWidget* w) {
    EXPECT_EQ(Items(w, 1529), QStringList{QString::fromStdString(ui::load_string(61539))});
    EXPECT_FALSE(Enabled(w, 1529));
    // This radio button is already checked, yet clicking it drops the component filter and brings
    // back the full list.
    qt_test::click(1531, w);  // all components again
    EXPECT_EQ(Items(w, 1529), (QStringList{"R1-2", "R3-1"}));
    w->close();  // from the caption
  });
  EXPECT_EQ(least.DoModal(), 0);
}

TEST_F(NetViewDialogs, PowerplanesKeepTheWorkingNetsAcrossLayersAndPicks) {
  ASSERT_GE(lay_count(), 2);
  // The layer combo counts positions, while dsg_power_net takes a layer number, so positions 0 and
  // 1 are translated first.
  const int32_t top = layer_from_position(0), second = layer_from_position(1);
  design_modified_set(0);
  CPowerplanesDlg least;
  answers.then([&](QWidget* w) {
    // The blank first entry means no plane, which puts GND at index 1 and SIG at index 2.
    EXPECT_EQ(Items(w, 1013), (QStringList{" ", "GND", "SIG"}));
    EXPECT_EQ(Combo(w, 1867)->count(), lay_count());
    EXPECT_EQ(Combo(w, 1867)->currentIndex(), 0);
    EXPECT_EQ(Combo(w, 1013)->currentText(), " ");
    EXPECT_FALSE(Enabled(w, 1553));
    Choose(Combo(w, 1013), 1);  // GND on the top
    EXPECT_TRUE(Enabled(w, 1553));
    Choose(Combo(w, 1867), 1);
    EXPECT_EQ(Combo(w, 1013)->currentText(), " ");
    EXPECT_TRUE(Enabled(w, 1553));  // the top's GND is not applied yet
    Shot(w);
    qt_test::click(1869, w);
  });
  EXPECT_EQ(least.DoModal(), 1869);
  // Leaving for the pick writes nothing: GND for the top is held in the dialog object alone until
  // it is applied.
  EXPECT_EQ(dsg_power_net(top), DSG_NO_PLANE);
  // The pick goes to the layer that was selected on leaving, the second one, and not to the top.
  least.SetNetName("SIG");  // the command's pick
  answers.then([&](QWidget* w) {
    EXPECT_EQ(Combo(w, 1867)->currentIndex(), 1);
    EXPECT_EQ(Combo(w, 1013)->currentText(), "SIG");
    qt_test::click(ui::IDOK, w);
  });
  // Builds the connections after the callback is queued but before the dialog runs, so the stale
  // mark found afterwards was set by OK.
  ASSERT_EQ(rat_build(NET_NONE), 1);
  EXPECT_FALSE(rat_is_stale());
  EXPECT_EQ(least.DoModal(), 1);
  EXPECT_EQ(dsg_power_net(top), NetNumber("GND"));
  EXPECT_EQ(dsg_power_net(second), NetNumber("SIG"));
  EXPECT_TRUE(design_modified());
  EXPECT_TRUE(rat_is_stale());  // the board status counts the planes next time
  ASSERT_EQ(ddf_save(0), 1);
  ASSERT_EQ(ddf_load(), 0);
  EXPECT_EQ(dsg_power_net(top), NetNumber("GND"));
  EXPECT_EQ(dsg_power_net(second), NetNumber("SIG"));
  // "&Clear plane" then "&Apply" takes the top's plane away; Apply stays
  // enabled until a combo changes.
  CPowerplanesDlg clear;
  answers.then([&](QWidget* w) {
    EXPECT_EQ(Combo(w, 1013)->currentText(), "GND");
    EXPECT_FALSE(Enabled(w, 1553));
    qt_test::click(1868, w);
    EXPECT_EQ(Combo(w, 1013)->currentText(), " ");
    EXPECT_TRUE(Enabled(w, 1553));
    qt_test::click(1553, w);
    // Apply writes to the design while the dialog is still open, without waiting for OK.
    EXPECT_EQ(dsg_power_net(top), DSG_NO_PLANE);
    EXPECT_TRUE(Enabled(w, 1553));
    // The top has no plane now, so choosing the blank entry matches the design and the button goes
    // off.
    Choose(Combo(w, 1013), 0);
    EXPECT_FALSE(Enabled(w, 1553));
    qt_test::click(ui::IDCANCEL, w);
  });
  EXPECT_EQ(clear.DoModal(), 0);
  EXPECT_EQ(dsg_power_net(second), NetNumber("SIG"));
}

TEST_F(NetViewDialogs, PowerplanesCancelLeavesTheSavedDesignAsItWas) {
  // The reference file is written by the same saver as the later one, so equal contents mean that
  // the discarded SIG left no trace.
  ASSERT_EQ(ddf_save(0), 1);
  const std::string saved = read_file(design);
  CPowerplanesDlg least;
  answers.then([&](QWidget* w) {
    Choose(Combo(w, 1013), 2);
    qt_test::click(ui::IDCANCEL, w);
  });
  EXPECT_EQ(least.DoModal(), 0);
  ASSERT_EQ(ddf_save(0), 1);
  EXPECT_EQ(read_file(design), saved);
}

}  // namespace
