// The UI port over Qt, driven through the shell's own services as the core
// calls them: boxes, file dialogs, prompts, the status pane, the wait cursor.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <cstring>

#include "core/services.h"
#include "data/strings/vexon_strings.h"
#include "shell/app/main_window.h"
#include "shell/app/qt_ui_port.h"
#include "tests/support/qt/qt_harness.h"
#include "tests/support/temp_home.h"

namespace {
using qt_test::ModalAnswers;

// Installs a QtUiPort over a real MainWindow as the port of the core services, then calls the
// core's free functions and checks both what appears on screen and what comes back. Boxes, file
// dialogs and prompts block their caller, so the user's part is queued first: ModalAnswers for
// dialogs, qt_test::later for the edit bar. Closing the window is passed on to the port through
// on_close. The destructor takes the port out of the services before port and window are
// destroyed, and empties the event queue for the next test.
class QtPort : public ::testing::Test {
 protected:
  QtPort() : port(&window, window.pane0(), window.edit_bar()) {
    window.on_close = [this] { port.window_closing(); };
    ui_port_set(&port);
    window.show();
  }
  ~QtPort() override {
    ui_port_set(nullptr);
    evq_reset();  // the close posts an Escape nobody takes
  }
  // Must stay declared before port: the port's constructor takes the window's pane and edit bar,
  // and members are built in this order and destroyed in reverse.
  MainWindow window;
  QtUiPort port;
};

TEST_F(QtPort, TheMainWindowIsStravelinWithAStatusBarAndAHiddenEditBar) {
  EXPECT_EQ(window.windowTitle(), "Stravelin");
  EXPECT_TRUE(window.statusBar()->isVisible());
  EXPECT_FALSE(window.edit_bar()->isVisible());
  // Both edit bar widgets can be found by id although the bar itself is hidden.
  ASSERT_NE(qt_test::find<QLabel>(1518, &window), nullptr);
  ASSERT_NE(qt_test::find<QComboBox>(61204, &window), nullptr);
  EXPECT_TRUE(port.has_frame());
  qt_test::screenshot(&window, "main_window");
}

TEST_F(QtPort, EveryBoxStyleAnswersWithItsButtonsTitleAndDefault) {
  using Box = int32_t (*)(const char*, void*);
  // One row per box function. Button numbers are the values the box returns: 6 is Yes and 7 is No,
  // which is why the two plain yes/no rows differ in their default alone.
  struct Case {
    Box box;
    const char* title;
    std::vector<int> buttons;
    int default_button;
    QMessageBox::Icon icon;
  };
  const Case cases[] = {
      {mbox_message, "Stravelin message", {1}, 1, QMessageBox::Warning},
      {mbox_yes_no, "Stravelin question", {6, 7}, 6, QMessageBox::Question},
      {mbox_yes_no_def_no, "Stravelin question", {6, 7}, 7, QMessageBox::Question},
      {mbox_yes_no_cancel, "Stravelin question", {6, 7, 2}, 6, QMessageBox::Question},
      {mbox_error, "Stravelin error", {1}, 1, QMessageBox::Critical},
  };
  for (const Case& c : cases) {
    // Opens the box once for each of its buttons, nine times over the five rows (1 + 2 + 2 + 3 +
    // 1). A fresh ModalAnswers per opening keeps its title list at one entry.
    for (int button : c.buttons) {
      ModalAnswers answers;
      answers.then([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->parentWidget(), &window);
        EXPECT_EQ(box->icon(), c.icon) << c.title;
        // A button's object name holds its return value as text, so toInt gives the number to
        // compare.
        EXPECT_EQ(box->defaultButton()->objectName().toInt(), c.default_button) << c.title;
        EXPECT_EQ(box->buttons().size(), static_cast<qsizetype>(c.buttons.size()));
        // Taken on the first button alone, one picture per row. The button count at the end keeps
        // the three-button question (box_Stravelin_question3) apart from the two-button ones with
        // the same title.
        if (button == c.buttons.front()) qt_test::screenshot(box, QString("box_%1").arg(c.title).replace(' ', '_') + QString::number(c.buttons.size()));
        EXPECT_TRUE(qt_test::click(button, box));
      });
      EXPECT_EQ(c.box("Board <b>A&B</b> saved?", nullptr), button) << c.title << " " << button;
      EXPECT_EQ(answers.titles, std::vector<QString>{c.title});
    }
  }
}

TEST_F(QtPort, AQuestionClosedWithoutAButtonGivesZeroAndKeepsThePresetAnswer) {
  ModalAnswers answers;
  answers.close();
  EXPECT_EQ(mbox_yes_no("Go on?", nullptr), 0);
  // 'Q' is neither of the letters an answer writes, so it shows whether the variable was touched.
  // Closing the box gives 1 and leaves it; button 7 gives 0 and writes 'N'.
  char answer = 'Q';
  answers.close();
  EXPECT_EQ(ask_yn_msg(12, &answer), 1);
  EXPECT_EQ(answer, 'Q');
  answers.press(7);
  EXPECT_EQ(ask_yn_msg(12, &answer), 0);
  EXPECT_EQ(answer, 'N');
}

TEST_F(QtPort, TheFileDialogOffersTheExtensionsFiltersInOrderAndCancelGivesOne) {
  TempHome home;
  home.write("board.ddf", "x");
  ModalAnswers answers;
  QStringList filters;
  bool native = true;
  // Filters and options are copied out while the dialog is up, because it can be looked at only
  // inside this answer; the checks follow after file_dialog_run returns.
  answers.then([&](QWidget* w) {
    auto* d = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(d, nullptr);
    filters = d->nameFilters();
    native = !d->testOption(QFileDialog::DontUseNativeDialog);
    qt_test::screenshot(d, "file_dialog");
    d->reject();
  });
  char path[256] = "unchanged";
  // Extensions are separated by bars and may have a leading dot: "ddf|net|.tec" gives three
  // filters in that order, followed by the one for all files.
  EXPECT_EQ(file_dialog_run(9999, path, home.path().c_str(), "ddf|net|.tec"), 1);
  EXPECT_EQ(filters, (QStringList{"Stravelin design files (*.ddf)", "Netlist file (*.net)",
                                  "Technology file (*.tec)", "All files (*.*)"}));
  EXPECT_FALSE(native);
  EXPECT_STREQ(path, "unchanged");

  answers.then([&](QWidget* w) {
    auto* d = qobject_cast<QFileDialog*>(w);
    d->selectFile(QString::fromStdString(home.file("board.ddf")));
    // QFileDialog::accept is protected, so it is called by name through the meta object.
    QMetaObject::invokeMethod(d, "accept");
  });
  EXPECT_EQ(file_dialog_run(9999, path, home.path().c_str(), "ddf"), 0);
  EXPECT_EQ(std::string(path), home.file("board.ddf"));
}

TEST_F(QtPort, APromptOnTheEditBarReturnsEnterOrEscapeWithTheTypedText) {
  auto* combo = qt_test::find<QComboBox>(61204, &window);
  // Recorded during the prompt, since the bar is hidden again by the time editbar_prompt returns.
  bool shown = false;
  QString label;
  qt_test::later([&] {
    shown = window.edit_bar()->isVisible();
    label = qt_test::find<QLabel>(1518, &window)->text();
    // The prompt starts with the preset VCC in the field; without clearing it the typed text would
    // be mixed with it.
    combo->lineEdit()->clear();
    QTest::keyClicks(combo->lineEdit(), "GND & <net>");
    qt_test::screenshot(&window, "prompt");
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
  });
  char value[64] = "VCC";
  // Enter gives 2 and Escape 1. The third argument goes with the value's type: 3 with a character
  // buffer here, 0 with an int32_t below.
  EXPECT_EQ(editbar_prompt("Net name:", value, 3, 20, 0), 2);
  EXPECT_TRUE(shown);
  EXPECT_EQ(label, "Net name:");
  EXPECT_STREQ(value, "GND & <net>");
  EXPECT_FALSE(window.edit_bar()->isVisible());

  qt_test::later([&] {
    QTest::keyClicks(combo->lineEdit(), "7x");
    QTest::keyClick(combo->lineEdit(), Qt::Key_Escape);
  });
  // The first prompt is left with Escape after "7x" was typed, so -12 must survive; the second one
  // then shows it as its preset.
  int32_t number = -12;
  EXPECT_EQ(editbar_prompt("Count:", &number, 0, 10, 0), 1);
  EXPECT_EQ(number, -12);
  qt_test::later([&] {
    EXPECT_EQ(combo->currentText(), "-12");
    // Reading stops at the first character that is not part of a number, so "7x" gives 7.
    // Qt::Key_Enter is the keypad key, and it must end the prompt just as Key_Return does above.
    combo->lineEdit()->setText("7x");
    QTest::keyClick(combo->lineEdit(), Qt::Key_Enter);
  });
  EXPECT_EQ(editbar_prompt("Count:", &number, 0, 10, 0), 2);
  EXPECT_EQ(number, 7);
}

TEST_F(QtPort, ClosingTheWindowEndsAPromptAndThePump) {
  // The close arrives while editbar_prompt is waiting. It ends the prompt with 1, the result of an
  // Escape, and leaves the value alone; afterwards pump gives false and the port reports no frame.
  qt_test::later([&] { window.close(); });
  char value[16] = "keep";
  EXPECT_EQ(editbar_prompt("Name:", value, 3, 10, 0), 1);
  EXPECT_STREQ(value, "keep");
  EXPECT_FALSE(port.pump(0));
  EXPECT_FALSE(port.has_frame());
}

TEST_F(QtPort, AStatusLineShowsInPaneZeroAtOnceInsideALongLoop) {
  window.resize(1900, 200);
  std::string line(254, ' ');
  // The letters run through A to Z over and over, so a cut or shifted line would not compare
  // equal.
  for (size_t i = 0; i < line.size(); ++i) line[i] = static_cast<char>('A' + i % 26);
  // Nine characters replace nine, which keeps the length at 254. The percent sign would show if
  // the line were used as a format string.
  line.replace(0, 9, "100% <b> ");
  // No return to the event loop between writing and looking, as in a core
  // loop that never gets back to it.
  stat_print(0, line.c_str());
  EXPECT_EQ(window.pane0()->text().toStdString(), line);
  qt_test::screenshot(&window, "status_254");
}

TEST_F(QtPort, BreakPollingInsideALongLoopNeverWaitsForInput) {
  QElapsedTimer clock;
  clock.start();
  QTimer wake;  // were the poll to wait, this would end it after 3 s
  wake.start(3000);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(user_break(), 0);
  // The limit lies below the 3 s of the timer, so a single poll that sleeps until the timer fires
  // is enough to fail.
  EXPECT_LT(clock.elapsed(), 2000);
  EXPECT_TRUE(port.poll());
}

TEST_F(QtPort, AnEscapeBreaksALongLoopAndOtherInputIsDropped) {
  QPushButton button("Other");
  button.show();
  bool clicked = false;
  QObject::connect(&button, &QPushButton::clicked, [&] { clicked = true; });
  // Runs once the polling loop processes events. The A and the mouse click come before the Escape,
  // so the poll meets both on its way to the break.
  QTimer::singleShot(0, [&] {
    QTest::keyClick(&window, Qt::Key_A);
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::keyClick(&window, Qt::Key_Escape);
  });
  // The 2 s limit on the loop turns an Escape that is not noticed into a failed check instead of
  // an endless loop.
  int32_t broke = 0;
  QElapsedTimer clock;
  clock.start();
  while (!broke && clock.elapsed() < 2000) broke = user_break();
  EXPECT_EQ(broke, 1);
  EXPECT_FALSE(clicked);
  EXPECT_EQ(user_break(), 0);  // the A was dropped, not queued
}

TEST_F(QtPort, TheWaitCursorNests) {
  wait_cursor_begin();
  wait_cursor_begin();
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  wait_cursor_end();
  // Two begins and one end leave one request open, so the cursor must still be set; the second end
  // removes it.
  EXPECT_NE(QApplication::overrideCursor(), nullptr);
  wait_cursor_end();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
}  // namespace
