// A started core with a design loaded from a file, the scripted shell as the
// port but with the registered Qt dialogs run for real, and the
// design-manager entries recorded: what the board's object dialogs are
// tested on.
#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPixmap>
#include <cstdio>
#include <string>
#include <vector>

#include "core/board/core_start.h"
#include "core/board/design_file.h"
#include "core/board/layers.h"
#include "core/board/net_table.h"
#include "core/services.h"
#include "data/strings/vexon_strings.h"
#include "platform/sys/config.h"
#include "platform/sys/resources.h"
#include "shell/dialogs/dialog_registry.h"
#include "shell/log_writers.h"
#include "tests/support/qt/dialog_port.h"
#include "tests/support/qt/qt_harness.h"
#include "tests/support/scripted_shell.h"
#include "tests/support/temp_home.h"

inline std::vector<int32_t>& design_log_codes() {
  static std::vector<int32_t> codes;
  return codes;
}

class BoardDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sys::app_module_state().set_own(&vexon_string_table());
    core_set_data_dir(sys::program_dir().c_str());
    core_start();
    design_log_codes().clear();
    LogWriters w;
    w.design = [](const char*, int32_t code) { design_log_codes().push_back(code); };
    log_writers_set(w);
  }
  void TearDown() override {
    log_writers_set({});
    core_shutdown(0);
    dsg_set_path("");
    lay_reset();
    disp_state_reset();
  }
  // Copies a design of tests/data (e.g. "checks/small_board.ddf") to name
  // under the test's directory and loads it.
  std::string Load(const std::string& fixture, const std::string& name) {
    const std::string path = home.file(name);
    home.write(name, read_file(std::string(SV_SOURCE_DIR) + "/tests/data/" + fixture));
    dsg_set_path(path.c_str());
    EXPECT_EQ(ddf_load(), 0) << fixture;
    return path;
  }
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> out;
    for (const BoxRecord& b : shell.boxes) out.push_back(b.text);
    return out;
  }
  // The number of the named net, NET_NONE when no net has the name.
  static uint32_t NetNumber(const char* name) {
    char b[NET_NAME_LEN + 8];
    std::snprintf(b, sizeof b, "%s", name);
    return net_number_by_name(b);
  }
  static QComboBox* Combo(QWidget* w, int id) { return qt_test::find<QComboBox>(id, w); }
  static bool Enabled(QWidget* w, int id) { return qt_test::find_widget(QString::number(id), w)->isEnabled(); }
  // Chooses entry index of a drop-down list as the user would.
  static void Choose(QComboBox* c, int index) {
    c->setCurrentIndex(index);
    emit c->activated(index);
  }
  // Saves what w shows as screenshots/dialogs/<name>.png (name: its template id).
  static void Shot(QWidget* w, QString name = {}) {
    QApplication::processEvents();
    QDir().mkpath(SV_DIALOG_SHOTS);
    if (name.isEmpty()) name = w->objectName();
    EXPECT_TRUE(w->grab().save(QStringLiteral(SV_DIALOG_SHOTS "/") + name + ".png"));
  }

  TempHome home;
  QtDialogPort shell;
  qt_test::ModalAnswers answers;
};
