// The frame's Options sheet: the remembered page across a start, and what
// its settings save writes after OK and after Cancel, and the trace bar's
// lists after the code pages.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QLineEdit>
#include <filesystem>
#include <fstream>
#include <memory>

#include "core/board/core_start.h"
#include "core/board/design_file.h"
#include "core/board/layers.h"
#include "core/board/shape_libraries.h"
#include "core/board/technology.h"
#include "core/services.h"
#include "data/strings/vexon_strings.h"
#include "platform/sys/config.h"
#include "platform/sys/registry.h"
#include "platform/ui/control_ids.h"
#include "shell/app/main_frame.h"
#include "shell/app/qt_ui_port.h"
#include "shell/app/settings_tree.h"
#include "shell/app/trace_bar.h"
#include "shell/dialogs/pad_pages.h"
#include "shell/dialogs/preferences.h"
#include "shell/dialogs/prop_sheet.h"
#include "shell/view/coord_edit.h"
#include "shell/view/small_controls.h"
#include "tests/app/frame_fixture.h"
#include "tests/support/qt/qt_harness.h"

namespace {
class ShowPreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame_test::start_core();
    NewFrame();
    register_preference_dialogs();
  }
  void TearDown() override {
    ui_port_set(nullptr);
    port.reset();
    delete frame;
    frame_test::end_core();
  }
  static std::string dump() { return sys::reg_dump(HKEY_CURRENT_USER); }
  // Opens the frame's sheet on its remembered page; look() ends it.
  int Open(std::function<void(CMyPropSheet*)> look) {
    int shown = -1;
    answers.then([&](QWidget* w) {
      auto* s = static_cast<CMyPropSheet*>(w);
      shown = s->GetActiveIndex();
      look(s);
    });
    frame->ShowPreferences(frame->GetLastPreferencePage(), -1);
    return shown;
  }
  // Ids repeat between pages: the page shown first.
  static void Press(CMyPropSheet* s, int id) {
    QAbstractButton* b = qt_test::find<QAbstractButton>(id, s->GetActivePage());
    (b ? b : qt_test::find<QAbstractButton>(id, s))->click();
  }
  // The frame with the window's port, which runs the registered sheet.
  void NewFrame() {
    ui_port_set(nullptr);
    port.reset();
    delete frame;
    frame = new CMainFrame;
    port = std::make_unique<QtUiPort>(frame, frame->pane0(), frame->edit_bar());
    ui_port_set(port.get());
  }
  CMainFrame* frame = nullptr;
  std::unique_ptr<QtUiPort> port;
  qt_test::ModalAnswers answers;
};
}  // namespace

TEST_F(ShowPreferencesTest, OkIsSavedWithItsPageAndANewFrameShowsThem) {
  EXPECT_EQ(Open([](CMyPropSheet* s) {
    s->SetActivePage(0);
    Press(s, 1208);   // "Disabled"
    s->SetActivePage(3);
    Press(s, 1510);   // copper areas out of the group
    Press(s, ui::IDOK);
  }), 1);             // a fresh start opens "View Items"
  SaveSettings(*frame);
  const std::string saved = dump();
  EXPECT_NE(saved.find("num \"Design rule check\" 2"), std::string::npos);
  EXPECT_NE(saved.find("num \"Block include\" 231"), std::string::npos);
  EXPECT_NE(saved.find("num \"Last Active Preference Page\" 3"), std::string::npos);
  disp_state_reset();
  NewFrame();
  EXPECT_EQ(drc_get_rule_level(), 2);
  EXPECT_EQ(Open([](CMyPropSheet* s) {
    EXPECT_FALSE(qt_test::find<QAbstractButton>(1510, s->GetActivePage())->isChecked());
    Press(s, ui::IDCANCEL);
  }), 3);
}

TEST_F(ShowPreferencesTest, CancelLeavesTheSavedSettingsAsWithoutTheSheet) {
  SaveSettings(*frame);
  const std::string before = dump();
  Open([](CMyPropSheet* s) {
    for (int page : {0, 1, 2, 3}) {
      s->SetActivePage(page);
      for (int id : {1208, 1275, 1647, 1503}) {
        if (auto* b = qt_test::find<QAbstractButton>(id, s->GetActivePage())) b->click();
      }
    }
    Press(s, ui::IDCANCEL);
  });
  SaveSettings(*frame);
  EXPECT_EQ(dump(), before);
  EXPECT_EQ(frame->GetLastPreferencePage(), 1);
}

namespace {
std::string entries(QComboBox* c) {
  QStringList out;
  for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
  return out.join('|').toStdString();
}
void type(CMyPropSheet* s, int id, const char* text) {
  static_cast<CCoordEdit*>(qt_test::find<QWidget>(id, s->GetActivePage()))->set_text(text);
  static_cast<PrefPage*>(s->GetActivePage())->OnChange();
}
}  // namespace

// The bar's lists follow the codes the sheet writes, on Apply as on OK.
TEST_F(ShowPreferencesTest, TraceAndViaSizesRefillTheTraceBarsLists) {
  board_unit_set(1);
  warning_suppressed = 1;
  for (int c = 0; c < 32; ++c) tec_set_trace_width(c, c < 2 ? 254000 * (c + 1) : -1);
  for (int r = 0; r < 3; ++r) {
    pad_table_set(240, r, 9, 406400);   // drill 16 mil
    for (int i : {0, 1}) pad_table_set(240, r, i, 254000);
    pad_table_set(240, r, 2, 508000);
  }
  frame->show();
  frame->InitDialogBars();
  frame->trace_bar()->show();
  QApplication::processEvents();
  QComboBox* widths = qt_test::find<QComboBox>(1866, frame->trace_body());
  QComboBox* vias = qt_test::find<QComboBox>(1455, frame->trace_body());
  ASSERT_EQ(entries(widths), "c:  0, w:  I 10.00|c:  1, w:  I 20.00");
  ASSERT_NE(entries(vias).find("c:  0, s:  I 10.00"), std::string::npos);
  Open([&](CMyPropSheet* s) {
    s->SetActivePage(11);
    type(s, 1741, "I 30");   // the width of code 0
    Press(s, ui::ID_APPLY_NOW);
    EXPECT_EQ(entries(widths), "c:  0, w:  I 30.00|c:  1, w:  I 20.00");
    s->SetActivePage(13);
    type(s, 1697, "I 50");   // X1 of via code 0
    static_cast<CPadProperty*>(s->GetActivePage())->OnCopyToAll();
    Press(s, ui::IDOK);
  });
  EXPECT_NE(entries(vias).find("c:  0, s:  I 50.00"), std::string::npos) << entries(vias);
  // A hidden bar is left alone; the view's refresh rebuilds it later.
  frame->trace_bar()->hide();
  Open([&](CMyPropSheet* s) {
    s->SetActivePage(13);
    type(s, 1697, "I 60");
    static_cast<CPadProperty*>(s->GetActivePage())->OnCopyToAll();
    Press(s, ui::IDOK);
  });
  EXPECT_NE(entries(vias).find("I 50.00"), std::string::npos);
  warning_suppressed = 0;
}

namespace {
// A user's change to one control of the active page: a click, the next
// entry of a list, or a typed text.
void poke(CMyPropSheet* s, int id, const char* text = nullptr) {
  QWidget* page = s->GetActivePage();
  QWidget* w = qt_test::find<QWidget>(id, page);
  ASSERT_NE(w, nullptr) << id;
  if (auto* c = qobject_cast<QComboBox*>(w)) {
    ASSERT_GT(c->count(), 1) << id;
    const int next = (c->currentIndex() + 1) % c->count();
    c->setCurrentIndex(next);
    emit c->activated(next);
  } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    b->click();
  } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
    e->setText(text);
    static_cast<PrefPage*>(page)->OnChange();
  } else {
    static_cast<CCoordEdit*>(w)->set_text(text);
    static_cast<PrefPage*>(page)->OnChange();
  }
}
}  // namespace

TEST_F(ShowPreferencesTest, CancelOnEveryPageLeavesSettingsAndDesignFileAsTheyWere) {
  std::ofstream("cancel.ddf", std::ios::binary)
      << read_file(SV_SOURCE_DIR "/examples/demo_board.ddf");
  dsg_set_path("cancel.ddf");
  ASSERT_EQ(ddf_load(), 0);
  board_unit_set(1);
  warning_suppressed = 1;
  const std::string lib_dir = shp_lib_dir();
  // Two libraries to choose from.
  std::filesystem::create_directories("cancel_libs");
  for (const char* f : {"cancel_libs/A.L55", "cancel_libs/B.L55"}) std::ofstream(f) << "";
  shp_lib_dir_set((std::filesystem::current_path() / "cancel_libs").c_str());
  SaveSettings(*frame);
  const std::string settings = dump();
  ASSERT_EQ(ddf_save(0), 1);
  const std::string design = read_file("cancel.ddf");
  struct Change { int id; const char* text; };
  const std::vector<Change> changes[kPreferencePages] = {
      {{1208, nullptr}},                          // Rule level: "Disabled"
      {{1317, nullptr}, {1281, nullptr}},         // View items
      {{1647, nullptr}, {1648, nullptr}},         // Via: variable, all angles
      {{1510, nullptr}},                          // Group
      {{1591, nullptr}},                          // Colours: bottom hidden
      {{1661, nullptr}, {1281, nullptr}},         // Draw modes
      {{1725, nullptr}},                          // Libraries: slot 1
      {{1001, "OTHER"}},                          // Files & paths
      {{1036, "acme board"}, {1060, "I 25"}},     // Board: customer, grid
      {{1988, nullptr}},                          // System
      {{1006, "nowhere/trace.tec"}},              // Technology files
      {{1741, "I 30"}},                           // Trace sizes
      {{1697, "I 50"}},                           // Pad sizes
      {{1697, "I 50"}},                           // Via sizes
  };
  for (int page = 0; page < kPreferencePages; ++page) {
    SCOPED_TRACE(testing::Message() << "page " << page);
    answers.then([&](QWidget* w) {
      auto* s = static_cast<CMyPropSheet*>(w);
      EXPECT_EQ(s->GetActiveIndex(), page);
      for (const Change& c : changes[page]) poke(s, c.id, c.text);
      EXPECT_TRUE(qt_test::find<QAbstractButton>(ui::ID_APPLY_NOW, s)->isEnabled());
      Press(s, ui::IDCANCEL);
    });
    frame->ShowPreferences(page, -1);
    SaveSettings(*frame);
    EXPECT_EQ(dump(), settings);
    ASSERT_EQ(ddf_save(0), 1);
    EXPECT_EQ(read_file("cancel.ddf"), design);
  }
  shp_lib_dir_set(lib_dir.c_str());
  warning_suppressed = 0;
}
