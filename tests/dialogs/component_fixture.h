// The demonstration design loaded into a started core, the component and
// shape dialogs registered, and a scripted port that runs them for real:
// what the shape and component dialogs are tested on.
#pragma once
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <filesystem>
#include <functional>
#include <string>

#include "core/board/components.h"
#include "core/board/core_start.h"
#include "core/board/design_file.h"
#include "core/board/layers.h"
#include "core/board/shapes.h"
#include "core/services.h"
#include "data/strings/vexon_strings.h"
#include "platform/sys/config.h"
#include "platform/sys/resources.h"
#include "platform/ui/control_ids.h"
#include "shell/dialog_state.h"
#include "shell/dialogs/component_dlgs.h"
#include "shell/dialogs/dialog_registry.h"
#include "tests/support/qt/dialog_port.h"
#include "tests/support/qt/qt_harness.h"
#include "tests/support/scripted_shell.h"
#include "tests/support/temp_home.h"

// Each test gets a fresh core with its own copy of the demonstration design in a temporary home. A
// test queues a function through Open, the real dialog runs, and that function works the controls
// and ends it; shell records the message boxes and zooms that occur meanwhile. The control helpers
// are public and static so that free functions and lambdas in the test files can use them too.
class BoardDialogs : public ::testing::Test {
 protected:
  // The order matters: the string table and data directory are in place before the core starts,
  // and the design path is set before ddf_load reads from it. If loading fails, the assertion
  // leaves SetUp and GoogleTest skips the test body, but TearDown still runs.
  void SetUp() override {
    sys::app_module_state().set_own(&vexon_string_table());
    core_set_data_dir(sys::program_dir().c_str());
    core_start();
    home.write("demo.ddf", read_file(std::string(SV_SOURCE_DIR) + "/examples/demo_board.ddf"));
    dsg_set_path(home.file("demo.ddf").c_str());
    ASSERT_EQ(ddf_load(), 0);
    register_component_dialogs();
    // The remembered placement outlives a single test, so it is reset to its defaults here.
    place_remembered() = PlaceRemembered{};
  }
  // The design path, the layers and the display state are kept outside the fixture, so they are
  // put back for the next test.
  void TearDown() override {
    core_shutdown(0);
    dsg_set_path("");
    lay_reset();
    disp_state_reset();
  }
  // Opens dialog id with values; look() acts on it and must end it.
  int32_t Open(int32_t id, DialogValues& values, std::function<void(QWidget*)> look) {
    // The function is queued before the dialog starts, since run_dialog does not return until the
    // dialog has ended. In these tests Cancel gives 0, while other closing buttons give their own
    // id, such as 1 or 1774.
    answers.then(std::move(look));
    return ui_port().run_dialog(id, values);
  }
  std::vector<std::string> box_texts() const {
    std::vector<std::string> out;
    for (const BoxRecord& b : shell.boxes) out.push_back(b.text);
    return out;
  }
  // Reads whatever file the design path names at that moment, so it follows a path changed during
  // the test.
  std::string saved() { return read_file(dsg_path()); }
  // Writes a file of the home, making its directories.
  void Write(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(home.file(name)).parent_path());
    home.write(name, text);
  }

 public:
  // A missing control is reported with its id, but the test goes on with a null pointer. A caller
  // that uses the result directly therefore needs the control to exist.
  template <class T = QWidget>
  static T* Control(QWidget* d, int id) {
    T* w = qt_test::find<T>(id, d);
    EXPECT_NE(w, nullptr) << id;
    return w;
  }
  // Tries a line edit, then a combo box, then a line edit inside a composite control; anything
  // else is left alone. Setting text this way does not emit editingFinished, so a dialog that
  // reacts to leaving a field needs a focus-out event as well.
  static void Type(QWidget* d, int id, const QString& text) {
    QWidget* w = Control(d, id);
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(text);
    else if (auto* c = qobject_cast<QComboBox*>(w)) c->setEditText(text);
    else if (auto* e2 = w->findChild<QLineEdit*>()) e2->setText(text);
  }
  // Looks for the text in the same order as Type, with labels in addition. A control of another
  // kind gives an empty string.
  static QString Text(QWidget* d, int id) {
    QWidget* w = Control(d, id);
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* e2 = w->findChild<QLineEdit*>()) return e2->text();
    return {};
  }
  // Selects the entry with text in list id, as a click would.
  static bool Select(QWidget* d, int id, const QString& text) {
    auto* list = Control<QListWidget>(d, id);
    // When several entries carry the same text the first one is taken. When none does, the
    // selection stays as it was and the result is false.
    const auto found = list->findItems(text, Qt::MatchExactly);
    if (found.isEmpty()) return false;
    list->setCurrentItem(found.first());
    return true;
  }
  static QStringList Entries(QWidget* d, int id) {
    QStringList out;
    auto* list = Control<QListWidget>(d, id);
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
  }
  static QStringList Items(QWidget* d, int id) {
    QStringList out;
    auto* combo = Control<QComboBox>(d, id);
    for (int i = 0; i < combo->count(); ++i) out << combo->itemText(i);
    return out;
  }
  static void Press(QWidget* d, int id) { EXPECT_TRUE(qt_test::click(id, d)) << id; }
  // Saved as screenshots/dialogs/<id>.png beside the suites' folders.
  static void Screenshot(QWidget* d, int id) {
    // Lets pending layout and paint events run, so that the picture shows the dialog in its
    // current state.
    QApplication::processEvents();
    const QString shot = qt_test::screenshot(d, QString::number(id));
    ASSERT_FALSE(shot.isEmpty());
    QDir dir = QFileInfo(shot).dir();
    dir.cdUp();
    dir.mkpath("dialogs");
    const QString to = dir.filePath("dialogs/" + QFileInfo(shot).fileName());
    // QFile::rename does not overwrite an existing file, so a picture left from an earlier run has
    // to be removed first.
    QFile::remove(to);
    QFile::rename(shot, to);
  }

 protected:
  TempHome home;
  QtDialogPort shell;
  qt_test::ModalAnswers answers;
};
