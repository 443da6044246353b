// The text dialogs through their launchers (dlg_text, dlg_shape_text):
// values in and out, the layer list with its special layers, rotations
// brought into 0..359, and bad input that keeps the dialog open.
#include "shell/dialogs/text_dlgs.h"

#include <QLineEdit>
#include <QTest>

#include "core/board/layers.h"
#include "platform/ui/control_ids.h"
#include "tests/dialogs/board_dialogs_fixture.h"

namespace {

// Calls the text dialog launchers with plain variables and checks what comes back through the
// pointers after OK or Cancel. The answer function is queued before the launcher is called and
// does its work while the dialog is open. Four copper layers are set up for every test, which
// fixes the layer list at six entries. Rotations are passed in 64ths of a degree but shown and
// typed in whole degrees.
class TextDialogs : public BoardDialogsTest {
 protected:
  void SetUp() override {
    BoardDialogsTest::SetUp();
    register_text_dialogs();
    lay_count_assign(4);
  }
  // Uses key clicks rather than setText, so the edit's own length limit applies as it does for a
  // user.
  static void Set(QWidget* w, int id, const QString& text) {
    auto* e = qt_test::find<QLineEdit>(id, w);
    e->selectAll();
    QTest::keyClicks(e, text);
  }
  static QString Rotation(QWidget* w) { return qt_test::find<QComboBox>(1720, w)->currentText(); }
  static void SetRotation(QWidget* w, const QString& t) { qt_test::find<QComboBox>(1720, w)->setEditText(t); }
};

TEST_F(TextDialogs, CreateTextShowsTheValuesAndItsSixLayersAndHandsBackTheChoice) {
  char text[26] = "REV A";
  // 23000 / 64 is 359.375 degrees, shown as 359. The height of 1270000 is 50 mil at 25400 units
  // each.
  int32_t h = 1270000, wd = 1016000, th = 3, layer = 1, rot = 23000;
  answers.then([&](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), "Create text");
    auto* layers = qt_test::find<QComboBox>(1719, w);
    ASSERT_EQ(layers->count(), 6);  // layer 0, four copper layers, layer -3
    EXPECT_EQ(layers->itemText(0).toStdString(), msg_get_text(48));
    EXPECT_EQ(layers->itemText(5).toStdString(), msg_get_text(120));
    EXPECT_EQ(layers->currentIndex(), 1);  // the top layer
    EXPECT_EQ(Rotation(w), "359");
    EXPECT_EQ(qt_test::find<QWidget>(1675, w)->property("text").toString(), "I 50.00");
    Shot(w, "241_create");
    Set(w, 1718, "REV B");
    layers->setCurrentIndex(4);  // the bottom layer
    SetRotation(w, "-90");
    Set(w, 1676, "25");
    qt_test::click(ui::IDOK, w);
  });
  ASSERT_EQ(dlg_text(text, sizeof text, &h, &wd, &th, &layer, &rot, 1), 1);
  EXPECT_STREQ(text, "REV B");
  EXPECT_EQ(layer, 2);  // internal number of the bottom layer
  // The typed -90 comes back as 270 degrees, never as a negative angle.
  EXPECT_EQ(rot, 270 * 64);
  EXPECT_EQ(th, 25);
  EXPECT_EQ(h, 1270000);
  EXPECT_EQ(wd, 1016000);
}

// List order differs from internal numbering: entry 0 is layer 0, entry 5 is layer -3, and the
// bottom layer, internal number 2, is entry 4, after the inner ones. Each case checks the way in
// through the selected entry and the way out through a different one.
TEST_F(TextDialogs, TheSpecialLayersComeBackAsTheirNumbers) {
  struct Case {
    int32_t in;
    int entry, chosen;
    int32_t out;
  } cases[] = {{0, 0, 5, -3}, {-3, 5, 0, 0}, {1, 1, 2, lay_num_to_index(1)}, {2, 4, 3, lay_num_to_index(2)}};
  for (const Case& c : cases) {
    char text[26] = "T";
    int32_t h = 0, wd = 0, th = 1, layer = c.in, rot = 0;
    answers.then([&](QWidget* w) {
      auto* layers = qt_test::find<QComboBox>(1719, w);
      EXPECT_EQ(layers->currentIndex(), c.entry) << c.in;
      layers->setCurrentIndex(c.chosen);
      qt_test::click(ui::IDOK, w);
    });
    ASSERT_EQ(dlg_text(text, sizeof text, &h, &wd, &th, &layer, &rot, 0), 1);
    EXPECT_EQ(layer, c.out) << c.in;
  }
}

TEST_F(TextDialogs, BadInputKeepsTheDialogOpen) {
  struct Case {
    int id;
    const char* typed;
  } cases[] = {{1676, "26"}, {1676, "0"}, {1676, "x"}, {1718, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"}};
  for (const Case& c : cases) {
    char text[26] = "T";
    int32_t h = 0, wd = 0, th = 1, layer = 1, rot = 0;
    answers.then([&](QWidget* w) {
      if (c.id == 1718) qt_test::find<QLineEdit>(1718, w)->setMaxLength(40);  // past the edit's own limit
      Set(w, c.id, c.typed);
      // Queued before OK is clicked, because the message box opens inside that click and would
      // otherwise find no answer waiting.
      answers.press(ui::IDOK);  // the message box
      qt_test::click(ui::IDOK, w);
      EXPECT_TRUE(w->isVisible()) << c.typed;
      qt_test::click(ui::IDCANCEL, w);
    });
    EXPECT_EQ(dlg_text(text, sizeof text, &h, &wd, &th, &layer, &rot, 1), 0) << c.typed;
    EXPECT_EQ(th, 1);
  }
}

// Angles are normalised both ways: -90 is shown as 270, and a typed 450 comes back as 90 degrees,
// 5760 in 64ths.
TEST_F(TextDialogs, ShapeTextShowsItsStringReadOnly) {
  int32_t h = 508000, wd = 406400, th = 2, rot = -90 * 64;
  answers.then([&](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), "Change text");
    auto* text = qt_test::find<QLineEdit>(1718, w);
    EXPECT_EQ(text->text(), "U1");
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_EQ(qt_test::find<QComboBox>(1719, w), nullptr);  // no layer
    EXPECT_EQ(Rotation(w), "270");
    Shot(w);
    SetRotation(w, "450");
    qt_test::click(ui::IDOK, w);
  });
  ASSERT_EQ(dlg_shape_text("U1", &h, &wd, &th, &rot), 1);
  EXPECT_EQ(rot, 90 * 64);
  EXPECT_EQ(th, 2);
  EXPECT_EQ(h, 508000);
}

// The caller's buffer and numbers are written only on OK, so the typed text is dropped and a
// return of 0 means that nothing has changed.
TEST_F(TextDialogs, CancelHandsNothingBack) {
  char text[26] = "KEEP";
  int32_t h = 1, wd = 2, th = 3, layer = 1, rot = 64;
  answers.then([&](QWidget* w) {
    Set(w, 1718, "LOST");
    qt_test::click(ui::IDCANCEL, w);
  });
  EXPECT_EQ(dlg_text(text, sizeof text, &h, &wd, &th, &layer, &rot, 0), 0);
  EXPECT_STREQ(text, "KEEP");
  EXPECT_EQ(rot, 64);
}

}  // namespace
