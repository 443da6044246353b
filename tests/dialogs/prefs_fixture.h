// The demonstration design loaded into a started core, the dialogs of
// shell/dialogs registered, and a port that runs them: what the Options
// sheet and the code dialogs are tested on.
#pragma once
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <fstream>
#include <functional>
#include <string>

#include "core/board/core_start.h"
#include "core/board/design_file.h"
#include "core/board/layers.h"
#include "core/services.h"
#include "data/strings/vexon_strings.h"
#include "platform/sys/config.h"
#include "platform/sys/resources.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/property_sheet.h"
#include "shell/dialogs/dialog_registry.h"
#include "shell/dialogs/preferences.h"
#include "shell/dialogs/prop_sheet.h"
#include "tests/support/qt/dialog_port.h"
#include "tests/support/qt/qt_harness.h"
#include "tests/support/scripted_shell.h"
#include "tests/support/temp_home.h"

class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sys::app_module_state().set_own(&vexon_string_table());
    core_set_data_dir(sys::program_dir().c_str());
    core_start();
    std::ofstream("demo.ddf", std::ios::binary) << read_file(std::string(SV_SOURCE_DIR) + "/examples/demo_board.ddf");
    dsg_set_path("demo.ddf");
    ASSERT_EQ(ddf_load(), 0);
    register_preference_dialogs();
    pref_frame() = PrefFrame{};
    pref_frame().redraw_view = [this](int flag) { redraws.push_back(flag); };
  }
  void TearDown() override {
    pref_frame() = PrefFrame{};
    core_shutdown(0);
    lay_reset();
    disp_state_reset();
    grid_set(1270000);
  }
  // Opens the sheet on page with code; look() acts on it and must end it.
  int32_t Open(int32_t page, int32_t code, std::function<void(CMyPropSheet*)> look) {
    answers.then([look](QWidget* w) { look(static_cast<CMyPropSheet*>(w)); });
    return show_preferences(nullptr, page, code, remembered);
  }

 public:
  // A control of the page shown first (ids repeat between pages), else of the sheet.
  template <class T = QWidget>
  static T* Control(CMyPropSheet* s, int id) {
    if (T* w = qt_test::find<T>(id, s->GetActivePage())) return w;
    return qt_test::find<T>(id, s);
  }
  static QAbstractButton* Button(CMyPropSheet* s, int id) { return Control<QAbstractButton>(s, id); }
  static bool ApplyEnabled(CMyPropSheet* s) { return Button(s, ui::ID_APPLY_NOW)->isEnabled(); }
  static void Press(CMyPropSheet* s, int id) { Button(s, id)->click(); }
  // Selects entry text of a drop-down list as the user would.
  static void Choose(CMyPropSheet* s, int id, int index) {
    auto* c = Control<QComboBox>(s, id);
    c->setCurrentIndex(index);
    emit c->activated(index);
  }

 protected:
  static void Screenshot(CMyPropSheet* s) {
    QApplication::processEvents();
    qt_test::screenshot(s, QString::number(ui::id_of(s->GetActivePage())));
  }

  QtDialogPort shell;
  qt_test::ModalAnswers answers;
  int32_t remembered = 1;
  std::vector<int> redraws;
};
