// "Place pads" (286) through the editor's command form and "Change pad
// settings" (290) through the editor's pad change, on shapes opened in the
// shape editor of the checks fixture board.
#include "shell/dialogs/shape_pad_dlgs.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <algorithm>

#include "core/board/shape_editor.h"
#include "core/board/shape_libraries.h"
#include "core/board/shape_outline_edit.h"
#include "core/board/shape_pad_edit.h"
#include "core/board/shape_records.h"
#include "core/board/shapes.h"
#include "libs/graph/stroke_font.h"
#include "platform/ui/control_ids.h"
#include "shell/dialog_state.h"
#include "shell/dialogs/layer_dlgs.h"
#include "tests/dialogs/board_dialogs_fixture.h"
#include "tests/support/shape_editor_state.h"

namespace {

// Drives the pad placing and pad change dialogs with queued answers: a test hands answers.then a
// function, the call that opens the dialog runs it, and the function types and clicks until the
// dialog closes. Both dialogs work on the shape edit buffers, so Edit must open a shape first, and
// Pads reads the outcome back from the same buffers. Placed pads are expected 2540000 units apart,
// which is 100 mil, so positions print as whole pitches. ChangePad adds a shape with two pads and
// follows a changed pad through commit, save and load.
constexpr int32_t kPitch = 2540000;

class ShapePadDialogs : public BoardDialogsTest {
 protected:
  // The remembered placing values live outside the fixture and outlast a dialog, so they are reset
  // here; otherwise the numbers left by one test would show up in the next one's first opening.
  void SetUp() override {
    BoardDialogsTest::SetUp();
    register_shape_pad_dialogs();
    register_layer_dialogs();
    Load("checks/small_board.ddf", "board.ddf");
    shape_editor_font_init();
    dlg::place_pads_remembered() = {};
  }
  // The editor is ended while the board loaded by the base fixture is still there, so the base
  // teardown has to come last.
  void TearDown() override {
    shape_editor_end();
    BoardDialogsTest::TearDown();
  }
  // Can be called repeatedly in one test: in interaction state 5 the shape being edited is closed
  // before the next begins. The name is queued ahead of shp_edit_cmd, which takes it as typed
  // input. A failed ASSERT leaves only this helper, not the calling test.
  void Edit(const std::string& name) {
    if (core_interaction_state() == 5) shp_edit_close();
    ASSERT_EQ(shp_edit_begin(), 1);
    shell.typed(name, 2);
    ASSERT_EQ(shp_edit_cmd(), 1);
  }
  // The pads of the edited shape as "name x y".
  static std::vector<std::string> Pads() {
    // Names and pads are parallel: entry i of the pin name pool belongs to pads[i]. The division
    // drops any remainder, so a pad less than one pitch from the origin prints as 0.
    const ShapeEditBuffers& b = shp_edit_buffers();
    std::vector<std::string> out;
    for (int32_t i = 0; i < b.pad_count; ++i)
      out.push_back(std::string(strpool_nth(static_cast<const char*>(b.pin_names), i)) + " " +
                    std::to_string(b.pads[i].x / kPitch) + " " + std::to_string(b.pads[i].y / kPitch));
    return out;
  }
  // The id may belong to a line edit or to a control that wraps one, in which case the inner edit
  // is used. Selecting everything first makes the keys replace the old text instead of adding to
  // it.
  static void Type(QWidget* w, int id, const QString& text) {
    QWidget* c = qt_test::find_widget(QString::number(id), w);
    QLineEdit* e = qobject_cast<QLineEdit*>(c);
    if (!e) e = c->findChild<QLineEdit*>();
    e->selectAll();
    QTest::keyClicks(e, text);
  }
  // A combo box is asked for its current text before the search for an inner edit, because a combo
  // that is not editable has none.
  static QString Text(QWidget* w, int id) {
    QWidget* c = qt_test::find_widget(QString::number(id), w);
    if (auto* e = qobject_cast<QLineEdit*>(c)) return e->text();
    if (auto* b = qobject_cast<QComboBox*>(c)) return b->currentText();
    return c->findChild<QLineEdit*>()->text();
  }
  // Places a row at a fixed position with OK.
  void PlaceRow(const QString& number, int up_to, int step, const QString& y = "0") {
    CPlacePadsDlg least;
    answers.then([&](QWidget* w) {
      Type(w, 1874, number);
      Type(w, 1001, QString::number(up_to));
      Type(w, 1005, QString::number(step));
      // The position fields are disabled until 1967 is clicked, and a disabled widget takes no
      // typed keys, so this click must come before the two Type calls below.
      qt_test::click(1967, w);
      Type(w, 1875, "0");
      Type(w, 1011, y);
      qt_test::click(ui::IDOK, w);
    });
    EXPECT_EQ(least.DoModal(), 1);
  }
};

TEST_F(ShapePadDialogs, PlacePadsOpensWithTheRememberedValuesAndPlacesARow) {
  Edit("ROW");
  CPlacePadsDlg least;
  answers.then([&](QWidget* w) {
    EXPECT_EQ(qt_test::find<QComboBox>(1873, w)->currentIndex(), 1);
    EXPECT_EQ(Text(w, 1013), "0 Degrees");
    EXPECT_EQ(Text(w, 1874), "1");
    EXPECT_EQ(Text(w, 1001), "1");  // one pad unless raised
    EXPECT_EQ(Text(w, 1005), "1");
    // The position fields and the place button 1553 start disabled; the click on 1967 enables all
    // five together.
    for (int id : {1553, 1875, 1011, 1997, 1998}) EXPECT_FALSE(Enabled(w, id)) << id;
    EXPECT_TRUE(qt_test::find(9, w)->isHidden());
    qt_test::click(1967, w);
    for (int id : {1553, 1875, 1011, 1997, 1998}) EXPECT_TRUE(Enabled(w, id)) << id;
    Type(w, 1001, "8");
    Type(w, 1875, "0");
    Type(w, 1011, "0");
    Shot(w);
    // Eight pads, 1 to 8, are placed here, so the number field moves on to 9. The Cancel that
    // follows makes DoModal return 0 but does not take the placed pads back.
    qt_test::click(1553, w);  // placed with the dialog open
    EXPECT_EQ(Text(w, 1874), "9");
    qt_test::click(ui::IDCANCEL, w);
  });
  EXPECT_EQ(least.DoModal(), 0);
  EXPECT_EQ(Pads(), (std::vector<std::string>{"1 0 0", "2 1 0", "3 2 0", "4 3 0", "5 4 0", "6 5 0", "7 6 0",
                                              "8 7 0"}));
  EXPECT_EQ(shp_pads_placed(), 1);
  EXPECT_EQ(shp_edit_changed(), 1);
  // The next opening continues the numbering; a shape opened afresh starts at 1.
  CPlacePadsDlg next;
  answers.then([&](QWidget* w) {
    EXPECT_EQ(Text(w, 1874), "9");
    EXPECT_EQ(Text(w, 1001), "9");
    qt_test::click(ui::IDCANCEL, w);
  });
  next.DoModal();
  Edit("OTHER");
  EXPECT_EQ(shp_pads_placed(), 0);
  CPlacePadsDlg fresh;
  answers.then([&](QWidget* w) {
    EXPECT_EQ(Text(w, 1874), "1");
    qt_test::click(ui::IDCANCEL, w);
  });
  fresh.DoModal();
}

// The number advances by the step while the position advances one pitch per pad: from 1 up to 8 by
// 2 gives 1, 3, 5, 7 at x 0, 1, 2, 3, as 9 would pass the limit. A leading text part is kept and
// only the digits count, so A1 up to 4 ends at A4.
TEST_F(ShapePadDialogs, PlacePadsStepsAndNamesWithATextPart) {
  struct Case {
    const char* number;
    int up_to, step;
    std::vector<std::string> pads;
  } cases[] = {
      {"1", 8, 2, {"1 0 0", "3 1 0", "5 2 0", "7 3 0"}},
      {"A1", 4, 1, {"A1 0 0", "A2 1 0", "A3 2 0", "A4 3 0"}},
      {"5", 4, 1, {}},  // up to below the first: none
  };
  int n = 0;
  for (const Case& c : cases) {
    // A new shape for each case keeps the pads of the case before out of the comparison.
    Edit("STEP" + std::to_string(n++));
    PlaceRow(c.number, c.up_to, c.step);
    EXPECT_EQ(Pads(), c.pads) << c.number;
  }
}

TEST_F(ShapePadDialogs, PlacePadsWithoutAFixedPositionAsksTheFirstOnTheBoard) {
  Edit("ASK");
  // The board position is queued before the dialog opens, because it is asked for only once OK has
  // been pressed without a fixed position. It becomes the first pad's place, and the second
  // follows one pitch to the right.
  shell.point(0, kPitch);
  CPlacePadsDlg least;
  answers.then([&](QWidget* w) {
    Type(w, 1001, "2");
    qt_test::click(ui::IDOK, w);
  });
  EXPECT_EQ(least.DoModal(), 1);
  EXPECT_EQ(Pads(), (std::vector<std::string>{"1 0 1", "2 1 1"}));
  shell.key(27);  // the position cancelled: nothing placed
  CPlacePadsDlg cancelled;
  answers.then([&](QWidget* w) { qt_test::click(ui::IDOK, w); });
  // OK still returns 1 when the position is cancelled, so the pad count is what shows that nothing
  // was placed.
  EXPECT_EQ(cancelled.DoModal(), 1);
  EXPECT_EQ(Pads().size(), 2u);
}

class ChangePad : public ShapePadDialogs {
 protected:
  // Pad 2 exists so that a rename can collide with it. Rotation is in 64ths of a degree, so 5760
  // is 90 degrees; layer mask 3 sets the bits of layer indexes 1 and 2.
  void SetUp() override {
    ShapePadDialogs::SetUp();
    Edit("CHG");
    PlaceRow("1", 2, 1);
    ShpPad& pad = shp_edit_buffers().pads[0];
    pad.rotation = 5760;
    pad.layers = 3;
  }
  ShpPad* First() { return &shp_edit_buffers().pads[0]; }
};

TEST_F(ChangePad, ShowsThePadAndTakesNameCodeRotationAndLayers) {
  answers.then([&](QWidget* w) {
    EXPECT_EQ(Text(w, 1906), "1");
    EXPECT_EQ(qt_test::find<QComboBox>(1907, w)->currentIndex(), 1);
    EXPECT_EQ(Text(w, 1908), "90");
    EXPECT_EQ(qt_test::find<QLineEdit>(1906, w)->maxLength(), 20);
    Type(w, 1906, "2");  // another pad's name: error 93, the dialog stays
    qt_test::click(ui::IDOK, w);
    EXPECT_TRUE(w->isVisible());
    Type(w, 1906, "P1");
    qt_test::find<QComboBox>(1907, w)->setCurrentIndex(2);
    Type(w, 1908, "-90");
    Shot(w);
    qt_test::click(ui::IDOK, w);
  });
  shp_pad_change(First());
  EXPECT_EQ(BoxTexts().size(), 1u);
  EXPECT_NE(BoxTexts()[0].find(err_get_text(93)), std::string::npos);
  EXPECT_EQ(Pads(), (std::vector<std::string>{"P1 0 0", "2 1 0"}));
  EXPECT_EQ(First()->code, 2);
  // The typed -90 is brought into the positive range before it is stored: 270 * 64 = 17280.
  EXPECT_EQ(First()->rotation, 17280);
  EXPECT_EQ(First()->layers, 3u);
  EXPECT_EQ(shp_edit_changed(), 1);
  // Stored with the shape, the pads survive the design file.
  shp_edit_commit();
  shp_edit_close();
  ASSERT_EQ(ddf_save(0), 1);
  ASSERT_EQ(ddf_load(), 0);
  const ShapeRec* shape = shp_find("CHG");
  ASSERT_NE(shape, nullptr);
  ASSERT_EQ(shape->pad_count, 2);
  std::vector<std::string> names;
  for (int32_t i = 0; i < shape->pad_count; ++i)
    names.push_back(strpool_nth(static_cast<const char*>(shape->pin_names), i));
  // The names are sorted and P1 is looked up by name, so the test does not depend on the pad order
  // after loading. The index found in the name pool also selects the pad.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"2", "P1"}));
  const int32_t p1 = strpool_find(shape->pin_names, "P1", shape->pad_count);
  ASSERT_GE(p1, 0);
  EXPECT_EQ(shp_pads(shape)[p1].code, 2);
  EXPECT_EQ(shp_pads(shape)[p1].rotation, 17280);
  EXPECT_EQ(shp_pads(shape)[p1].x, 0);
}

// The editor's change command on a pad opens the dialog on that pad.
TEST_F(ChangePad, TheEditorsChangeCommandOpensItOnThePickedPad) {
  // Empties the list of opened dialogs so that the comparison below sees only what the change
  // command opens.
  shell.dialogs.clear();
  shell.point(kPitch, 0);
  shell.key(27);
  answers.then([&](QWidget* w) {
    EXPECT_EQ(Text(w, 1906), "2");
    qt_test::click(ui::IDCANCEL, w);
  });
  shp_edit_change_cmd();
  EXPECT_EQ(shell.dialogs, std::vector<int32_t>{290});
  EXPECT_EQ(Pads(), (std::vector<std::string>{"1 0 0", "2 1 0"}));
}

TEST_F(ChangePad, PadLayersOffersAllThirtyTwoBoxesForThatRunOnly) {
  const int32_t count = lay_count();
  // With 32 layers already in use, the temporary raise and its return could not be told from no
  // change at all.
  ASSERT_LT(count, 32);
  answers.then([&](QWidget* w) {
    // The answer for the inner dialog is queued before the click on 1909, because that click does
    // not return until the layer dialog has closed.
    answers.then([&](QWidget* layers) {
      EXPECT_EQ(lay_count(), 32);
      EXPECT_TRUE(Enabled(layers, dlg::CSelectLayersDlg::box_of_position(30, 32)));
      qt_test::click(1950, layers);
      qt_test::click(dlg::CSelectLayersDlg::box_of_position(30, 32), layers);  // "Inner 30"
      Shot(layers, "300_pad_layers");
      qt_test::click(ui::IDOK, layers);
    });
    qt_test::click(1909, w);
    EXPECT_EQ(lay_count(), count);
    qt_test::click(ui::IDOK, w);
  });
  shp_pad_change(First());
  // A layer's bit is its index less one, so index 1 is bit 0. Only one bit may remain, which means
  // that 1950 has to clear the pad's earlier mask of 3.
  EXPECT_EQ(First()->layers, 1u << (lay_num_to_index(30) - 1));
  EXPECT_EQ(lay_count(), count);
  // Cancelled: the count is back too, the pad unchanged.
  answers.then([&](QWidget* w) {
    answers.then([](QWidget* layers) { qt_test::click(ui::IDCANCEL, layers); });
    qt_test::click(1909, w);
    qt_test::click(ui::IDCANCEL, w);
  });
  shp_pad_change(First());
  EXPECT_EQ(lay_count(), count);
  EXPECT_EQ(First()->layers, 1u << (lay_num_to_index(30) - 1));
}

}  // namespace
