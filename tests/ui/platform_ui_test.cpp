// platform/ui: ids, boxes, the data exchange, the command layer and window
// messages, offscreen.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QEventLoop>
#include <QVBoxLayout>

#include "data/strings/vexon_strings.h"
#include "platform/sys/message_box.h"
#include "platform/ui/commands.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/window_message.h"
#include "tests/support/qt/qt_harness.h"

namespace {
using qt_test::ModalAnswers;

// Makes the program's string table the module's own for each test, so that ui::load_string() finds
// its texts. TearDown() also drops a table that a test has put in its place.
class PlatformUi : public ::testing::Test {
 protected:
  void SetUp() override { sys::app_module_state().set_own(&vexon_string_table()); }
  void TearDown() override { sys::app_module_state().set_own(nullptr); }
};

TEST_F(PlatformUi, TheStringTableIsReadWholeFromItsDataFile) {
  EXPECT_EQ(ui::load_string(61583), "Value has to be larger than %d.");
  EXPECT_EQ(ui::load_string(61584), " A %s has to be specified.");
  EXPECT_EQ(ui::load_string(57344), "Stravelin\\5.5");
  // The loaded text has to contain real line breaks.
  EXPECT_NE(ui::load_string(33090).find("sizes.\n\nPlease"), std::string::npos);
  sys::ResourceTable t;
  std::string error;
  EXPECT_FALSE(sys::parse_string_table("1 \"a\"\n2 \"b\\q\"\n", &t, &error));
  EXPECT_EQ(error, "line 2: unknown escape");
  EXPECT_EQ(t.strings.size(), 1u);
  // An id given twice is an error, and so is a text without its closing quote.
  EXPECT_FALSE(sys::parse_string_table("7 \"x\"\n7 \"y\"", &t, &error));
  EXPECT_FALSE(sys::parse_string_table("8 \"open", &t, &error));
}

TEST_F(PlatformUi, BoxesAnswerWithTheirButtonIdsAndZeroWhenClosed) {
  struct Case {
    uint32_t style;
    int button;  // 0: closed
    int32_t result;
    const char* default_button;
  };
  // Closing a box gives 0 when it has only Yes and No (0x24), but 2 when it also has Cancel
  // (0x23). 0x124 is 0x24 plus 0x100, which moves the default button from Yes (6) to No (7).
  const Case cases[] = {{0x30, 1, 1, "1"},  {0x24, 6, 6, "6"},  {0x124, 7, 7, "7"},
                        {0x24, 0, 0, "6"},  {0x23, 2, 2, "6"},  {0x23, 0, 2, "6"},
                        {0x11, 2, 2, "1"}};
  for (const Case& c : cases) {
    ModalAnswers answers;
    QString default_name, text;
    // Queued before the box is opened, because ui::message_box() returns only after the box has
    // been answered. What the callback sees is stored in the locals and compared afterwards.
    answers.then([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      ASSERT_NE(box, nullptr);
      default_name = box->defaultButton() ? box->defaultButton()->objectName() : QString();
      text = box->text();
      // Plain text keeps the tags and the ampersand visible as characters instead of being taken
      // as markup.
      EXPECT_EQ(box->textFormat(), Qt::PlainText);
      if (c.button) qt_test::click(c.button, w);
      else w->close();
    });
    EXPECT_EQ(ui::message_box(nullptr, "<b>net & co</b>", "Title", c.style), c.result)
        << std::hex << c.style << " " << c.button;
    EXPECT_EQ(default_name.toStdString(), c.default_button) << std::hex << c.style;
    EXPECT_EQ(text, "<b>net & co</b>");
    EXPECT_EQ(answers.titles, std::vector<QString>{"Title"});
  }
  // The libraries' boxes go through the same Qt box.
  ui::install_message_box_handler(nullptr);
  ModalAnswers answers;
  answers.press(6);
  EXPECT_EQ(sys::message_box("Go on?", "Library", 0x24), 6);
  // The handler is global, so it is removed before the next test.
  sys::set_message_box_handler(nullptr);
}

// A dialog with one field of each kind.
class FieldsDialog : public ui::Dialog {
 public:
  // Gives every control its id, by which both the data exchange and the test find it. The three
  // radio buttons take the consecutive ids 1003 to 1005, so the value 2 stands for 1005.
  FieldsDialog() : ui::Dialog(900, nullptr) {
    auto* l = new QVBoxLayout(this);
    auto add = [&](QWidget* w, int id) {
      ui::set_id(w, id);
      l->addWidget(w);
    };
    add(new QLineEdit, 1001);
    add(new QCheckBox("Check"), 1002);
    for (int i = 0; i < 3; ++i) add(new QRadioButton(QString("Radio %1").arg(i)), 1003 + i);
    auto* combo = new QComboBox;
    combo->addItems({"zero", "one", "two"});
    add(combo, 1006);
    add(new QLineEdit, 1007);
    add(new QLineEdit, 1008);
    add(new QPushButton("OK"), 1);
    add(new QPushButton("Cancel"), 2);
  }
  // These values differ from what fresh controls show (empty edits, nothing checked, combo entry
  // 0), so a test can tell that they were really loaded.
  int32_t count = -12, checked = 1, radio = 2, index = 1;
  uint32_t size = 7;
  std::string name = "abc";

 protected:
  // One list of fields serves both directions, loading and saving. The order counts: range() comes
  // right after integer() on the same field so that it checks the number just read, and a failure
  // keeps the fields listed later from being saved.
  void DoDataExchange(ui::DataExchange& dx) override {
    dx.integer(1001, count);
    dx.range(1001, count, -100, 99);
    dx.check(1002, checked);
    dx.radio(1003, radio);
    dx.combo_index(1006, index);
    dx.text(1007, name, 5);
    dx.unsigned_int(1008, size);
  }
};

TEST_F(PlatformUi, DataExchangeLoadsAndSavesEveryKindOfField) {
  FieldsDialog d;
  d.show();  // OnInitDialog loads the fields
  EXPECT_EQ(qt_test::find<QLineEdit>(1001, &d)->text(), "-12");
  EXPECT_TRUE(qt_test::find<QCheckBox>(1002, &d)->isChecked());
  EXPECT_TRUE(qt_test::find<QRadioButton>(1005, &d)->isChecked());
  EXPECT_EQ(qt_test::find<QComboBox>(1006, &d)->currentIndex(), 1);
  EXPECT_EQ(qt_test::find<QLineEdit>(1007, &d)->maxLength(), 5);
  EXPECT_EQ(qt_test::find<QLineEdit>(1008, &d)->text(), "7");
  qt_test::screenshot(&d, "fields");

  // Spaces around a number are accepted.
  qt_test::find<QLineEdit>(1001, &d)->setText(" 42 ");
  // The box was loaded as checked, so one click clears it and checked becomes 0.
  qt_test::click(1002, &d);
  qt_test::click(1003, &d);
  qt_test::find<QComboBox>(1006, &d)->setCurrentIndex(2);
  // The field already holds "abc" and the typed letters follow it, so with the limit of 5 only
  // "de" still fits and the name becomes "abcde".
  QTest::keyClicks(qt_test::find<QLineEdit>(1007, &d), "defgh");  // held to 5
  ASSERT_TRUE(d.UpdateData(true));
  EXPECT_EQ(d.count, 42);
  EXPECT_EQ(d.checked, 0);
  EXPECT_EQ(d.radio, 0);
  EXPECT_EQ(d.index, 2);
  EXPECT_EQ(d.name, "abcde");
  // Loading -1 has to clear the whole group, and saving the untouched group has to give -1 again.
  d.radio = -1;  // none checked
  d.UpdateData(false);
  EXPECT_FALSE(qt_test::find<QRadioButton>(1003, &d)->isChecked());
  EXPECT_TRUE(d.UpdateData(true));
  EXPECT_EQ(d.radio, -1);
}

TEST_F(PlatformUi, AFailingFieldShowsItsBoxTakesTheFocusAndFailsTheExchange) {
  struct Case {
    int id;
    const char* typed;
    const char* message;
  };
  // Each row fails at another check: "12x" is no integer, "100" is one but lies above the limit of
  // 99, and "-1" is refused by the unsigned field.
  const Case cases[] = {{1001, "12x", "Please enter an integer."},
                        {1001, "100", "Please enter an integer between -100 and 99."},
                        {1008, "-1", "Please enter a positive integer."}};
  for (const Case& c : cases) {
    FieldsDialog d;
    d.show();
    d.activateWindow();
    qt_test::find<QLineEdit>(c.id, &d)->setText(c.typed);
    ModalAnswers answers;
    QString message;
    // UpdateData() shows the box and waits for it, so the answer has to be queued before that
    // call.
    answers.then([&](QWidget* box) {
      message = qobject_cast<QMessageBox*>(box)->text();
      qt_test::click(1, box);
    });
    d.count = 5;
    EXPECT_FALSE(d.UpdateData(true)) << c.typed;
    EXPECT_EQ(message.toStdString(), c.message);
    auto* edit = qt_test::find<QLineEdit>(c.id, &d);
    // The whole text is selected along with the focus, so typing replaces the wrong entry.
    EXPECT_EQ(edit->selectedText(), c.typed);
    EXPECT_EQ(d.focusWidget(), edit);
    EXPECT_EQ(d.name, "abc");  // fields after the failing one are left alone
  }
}

TEST_F(PlatformUi, OkRunsTheExchangeAndStaysOpenOnAFailure) {
  FieldsDialog d;
  ModalAnswers answers;
  // Runs inside the loop of DoModal(). The first click on OK comes back only after the failure box
  // has been closed by the press(1) queued below; the second one passes the exchange with 9 and
  // ends the dialog.
  answers.then([&](QWidget*) {
    qt_test::find<QLineEdit>(1001, &d)->setText("oops");
    qt_test::click(1, &d);  // the failure box opens now and is answered below
    EXPECT_TRUE(d.isVisible());
    qt_test::find<QLineEdit>(1001, &d)->setText("9");
    qt_test::click(1, &d);
  });
  answers.press(1);  // the box "Please enter an integer."
  EXPECT_EQ(d.DoModal(), 1);
  EXPECT_EQ(d.count, 9);
  // Two windows took an answer: the dialog itself and the failure box.
  EXPECT_EQ(answers.titles.size(), 2u);
}

TEST_F(PlatformUi, CommandsAreActionsByIdWithStatusTextsAndUpdateHandlers) {
  QMainWindow window;
  ui::CommandTable commands(&window);
  QString prompt;
  commands.set_prompt_sink([&](const QString& p) { prompt = p; });
  // 61536 stands for a command's "prompt\ntooltip" entry here.
  sys::ResourceTable table{"test", {{32771, "Draw a trace\nTrace"}}};
  // Replaces the table from SetUp() so that 32771 has a known text; 32772 has no entry in it.
  sys::app_module_state().set_own(&table);
  QAction* draw = commands.action(32771, "&Trace\tCtrl+T");
  QAction* none = commands.action(32772, "&Nothing");
  EXPECT_EQ(draw->objectName(), "32771");
  // The text before the line break is the status text, the text after it the tooltip.
  EXPECT_EQ(draw->statusTip(), "Draw a trace");
  EXPECT_EQ(draw->toolTip(), "Trace");
  EXPECT_FALSE(draw->isEnabled());  // no handler yet
  int runs = 0;
  bool allowed = true, on = false;
  commands.on(32771, [&] { ++runs; });
  // The handler reads both flags by reference each time it runs, so a change to them shows only
  // after the next update.
  commands.on_update(32771, [&](ui::CommandState& s) {
    s.enable(allowed);
    s.set_check(on);
  });
  QMenu menu("&Edit");
  menu.addAction(draw);
  menu.addAction(none);
  commands.watch(&menu);
  allowed = false;
  on = true;
  // Sends the menu's signal without opening it, which is enough to run the update handlers.
  QMetaObject::invokeMethod(&menu, "aboutToShow");
  EXPECT_FALSE(draw->isEnabled());
  EXPECT_TRUE(draw->isChecked());
  // Triggering a disabled action does nothing, so the count stays at 0.
  draw->trigger();
  EXPECT_EQ(runs, 0);
  allowed = true;
  {  // the idle pass: the loop goes to wait
    // The menu is not opened again here, so it is the idle pass that enables the action. The timer
    // ends the loop after 20 ms.
    QEventLoop idle;
    QTimer::singleShot(20, &idle, &QEventLoop::quit);
    idle.exec();
  }
  EXPECT_TRUE(draw->isEnabled());
  draw->trigger();
  EXPECT_EQ(runs, 1);
  // A command without a handler stays disabled, and running it by id reports false.
  EXPECT_FALSE(none->isEnabled());
  EXPECT_FALSE(commands.run(32772));
  // Hovering over an action passes its status text to the prompt sink.
  emit draw->hovered();
  EXPECT_EQ(prompt, "Draw a trace");
  // popup() returns at once, unlike exec(), so the open menu can be captured.
  menu.popup({0, 0});
  qt_test::screenshot(&menu, "menu");
  menu.hide();
}

// Notes the number of each window message in order of arrival and answers with wparam + lparam, so
// a test can check both delivery and result. Other events go on to QObject.
class Receiver : public QObject {
 public:
  std::vector<uint32_t> got;
  bool event(QEvent* e) override {
    if (auto* m = ui::WindowMessage::from(e)) {
      got.push_back(m->message);
      m->result = static_cast<intptr_t>(m->wparam + static_cast<uintptr_t>(m->lparam));
      return true;
    }
    return QObject::event(e);
  }
};

TEST_F(PlatformUi, WindowMessagesArePostedOrSentWithAResult) {
  Receiver r;
  // A posted message waits for the event loop, while a sent one is delivered within the call. The
  // sent 0x40A therefore arrives before the 0x40B posted earlier, and its result is 61204 + 3 =
  // 61207.
  ui::post_message(&r, 0x40B, 1, 2);
  EXPECT_TRUE(r.got.empty());
  EXPECT_EQ(ui::send_message(&r, 0x40A, 61204, 3), 61207);
  QCoreApplication::processEvents();
  EXPECT_EQ(r.got, (std::vector<uint32_t>{0x40A, 0x40B}));
  // Sending to no receiver gives 0.
  EXPECT_EQ(ui::send_message(nullptr, 1), 0);
}
}  // namespace
