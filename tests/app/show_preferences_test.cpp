// The frame's Options sheet: the remembered page across a start, and what
// its settings save writes after OK and after Cancel.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <memory>

#include "core/board/core_start.h"
#include "core/board/layers.h"
#include "core/services.h"
#include "data/strings/vexon_strings.h"
#include "platform/sys/config.h"
#include "platform/sys/registry.h"
#include "platform/ui/control_ids.h"
#include "shell/app/main_frame.h"
#include "shell/app/qt_ui_port.h"
#include "shell/dialogs/preferences.h"
#include "shell/app/settings_tree.h"
#include "shell/dialogs/prop_sheet.h"
#include "tests/support/qt/qt_harness.h"

namespace {
class ShowPreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sys::reg_delete_tree(HKEY_CURRENT_USER, "Software\\Korvanti Technology BV");
    sys::app_module_state().set_own(&vexon_string_table());
    core_set_data_dir(sys::program_dir().c_str());
    core_start();
    NewFrame();
    register_preference_dialogs();
  }
  void TearDown() override {
    ui_port_set(nullptr);
    port.reset();
    delete frame;
    core_shutdown(0);
    lay_reset();
    disp_state_reset();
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
