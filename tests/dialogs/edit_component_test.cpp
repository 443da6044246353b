// "Edit component" (124): opening from the record, validation, Apply and
// OK, the shape change for one or all components, the text-position round.
#include <QCheckBox>
#include <QRadioButton>

#include "core/board/component_draw.h"
#include "core/board/shape_records.h"
#include "tests/dialogs/component_fixture.h"

namespace {
using EditComponent = BoardDialogs;

// No integers and the designator as the first text: this is how dialog 124 is told which component
// to open. A rename comes back in the same place.
DialogValues of(const char* ref) { return DialogValues{{}, {ref}}; }

TEST_F(EditComponent, OpensWithTheRecordAndOkWithoutChangesKeepsItAsItWas) {
  CompRec* r1 = cmp_find_by_ref("R1");
  ASSERT_NE(r1, nullptr);
  // Angles are stored in 1/64 degree and the bottom side lies 360 degrees lower: -23040 / 64 =
  // -360, which the dialog splits into angle 0 and side index 1.
  r1->rotation = -23040;   // bottom at 0
  r1->ref_text.thickness = 155;
  const int32_t x = r1->x, y = r1->y;
  int32_t rx, ry;
  brd_ref_point_get(&rx, &ry);
  DialogValues v = of("R1");
  EXPECT_EQ(Open(124, v, [&](QWidget* d) {
              for (int id : {1708, 1709, 1324, 1321, 1323, 1724, 1363, 1365, 1355, 1350, 1972, 1008, 1009, 1710,
                             1712, 1713, 1714, 1715, 1716, 2016, 1553, 1706, 1, 2})
                Control(d, id);
              EXPECT_EQ(Text(d, 1708), "R1");
              EXPECT_EQ(Text(d, 1709), "10K");
              EXPECT_EQ(Text(d, 1324), "R0805");
              EXPECT_EQ(Text(d, 1321), "0");
              EXPECT_EQ(Control<QComboBox>(d, 1323)->currentIndex(), 1);
              EXPECT_EQ(Text(d, 1713), "15");   // thickness / 10, toward zero
              Screenshot(d, 124);
              Press(d, 1);
            }),
            1);
  EXPECT_EQ(r1->rotation, -23040);
  EXPECT_EQ(std::vector<int32_t>({r1->x, r1->y}), std::vector<int32_t>({x, y}));
  // OK writes the shown number back times ten, so even an untouched dialog turns 155 into 15 and
  // then 150.
  EXPECT_EQ(r1->ref_text.thickness, 150);
  EXPECT_TRUE(shell.backanno.empty());
  (void)rx;
  (void)ry;
}

TEST_F(EditComponent, AValueChangeLogsEntryFiveAndDoesNotMove) {
  CompRec* r1 = cmp_find_by_ref("R1");
  const int32_t x = r1->x, y = r1->y;
  DialogValues v = of("R1");
  EXPECT_EQ(Open(124, v, [](QWidget* d) {
              Type(d, 1709, "22k");
              Type(d, 1716, "25");
              qt_test::click(2016, d);
              Press(d, 1);
            }),
            1);
  EXPECT_STREQ(r1->value, "22K");
  // The entry holds its kind, the designator, the old value and the new one, with the typed "22k"
  // already in upper case.
  EXPECT_EQ(shell.backanno, std::vector<std::string>{"5 R1 10K 22K"});
  EXPECT_EQ(std::vector<int32_t>({r1->x, r1->y}), std::vector<int32_t>({x, y}));
  // The field works in tens: 25 typed is 250 stored.
  EXPECT_EQ(r1->value_text.thickness, 250);
  EXPECT_TRUE(r1->flags & CMP_LOCKED);
  EXPECT_NE(design_modified(), 0);
  ASSERT_EQ(ddf_save(0), 1);
  ASSERT_EQ(ddf_load(), 0);
  // The load replaces the design, so the record must be looked up again; r1 still points at the
  // one from before.
  r1 = cmp_find_by_ref("R1");
  EXPECT_STREQ(r1->value, "22K");
  EXPECT_EQ(r1->value_text.thickness, 250);
  EXPECT_TRUE(r1->flags & CMP_LOCKED);
}

TEST_F(EditComponent, AWholeDegreeIsTakenAndARenameLogsEntryFour) {
  CompRec* r1 = cmp_find_by_ref("R1");
  // 100 / 64 is 1.56 degrees, shown as 2. OK then stores the whole degree, 2 * 64 = 128.
  r1->rotation = 100;
  DialogValues v = of("R1");
  EXPECT_EQ(Open(124, v, [](QWidget* d) {
              EXPECT_EQ(Text(d, 1321), "2");
              Type(d, 1708, "r1");   // its own designator once normalised
              Press(d, 1);
            }),
            1);
  EXPECT_EQ(r1->rotation, 128);
  // "r1" becomes "R1" before the comparison, so it does not count as a rename and nothing is
  // logged.
  EXPECT_TRUE(shell.backanno.empty());
  v = of("R1");
  EXPECT_EQ(Open(124, v, [](QWidget* d) {
              Type(d, 1708, "R77");
              Press(d, 1);
            }),
            1);
  EXPECT_STREQ(r1->refdes, "R77");
  // The new designator is handed back in the values, since "R1" would no longer find the
  // component.
  EXPECT_EQ(v.texts[0], "R77");
  EXPECT_EQ(shell.backanno, std::vector<std::string>{"4 R1 R1 R77"});
}

TEST_F(EditComponent, BadInputKeepsTheDialogOpen) {
  struct Case {
    std::function<void(QWidget*)> type;
    const char* box;   // null: the field check's own window
  } cases[] = {
      {[](QWidget* d) { Type(d, 1713, "26"); }, nullptr},
      {[](QWidget* d) { Type(d, 1708, "U1"); }, err_get_text(7)},
      {[](QWidget* d) { Type(d, 1708, ""); }, " A component refdes has to be specified."},
      {[](QWidget* d) { Type(d, 1324, "NOSUCH"); }, "Shape not found"},
      // "Library" with a typed name but no shape chosen in the list.
      {[](QWidget* d) {
         qt_test::click(1363, d);
         Type(d, 1324, "DIP8");
       },
       "Shape not found"},
  };
  for (const Case& c : cases) {
    shell.boxes.clear();
    DialogValues v = of("R1");
    bool open = false;
    // The field check's window does not go through shell.boxes, so that case is recognised by the
    // number of windows seen since this point.
    const size_t windows = answers.seen.size();
    EXPECT_EQ(Open(124, v, [&](QWidget* d) {
                c.type(d);
                Press(d, 1);
                // Taken between OK and Cancel: the result 0 comes from the Cancel and would not
                // tell whether OK had been refused.
                open = d->isVisible();
                Press(d, 2);
              }),
              0);
    EXPECT_TRUE(open);
    if (!c.box) {
      EXPECT_TRUE(shell.boxes.empty());
      ASSERT_EQ(answers.seen.size(), windows + 2);   // the dialog and the range message
      EXPECT_EQ(answers.seen.back(), nullptr);        // closed again
      continue;
    }
    // Fatal on a mismatch, because the next line indexes boxes[0].
    ASSERT_EQ(shell.boxes.size(), 1u) << c.box;
    EXPECT_NE(shell.boxes[0].text.find(c.box), std::string::npos) << shell.boxes[0].text;
  }
  EXPECT_STREQ(cmp_find_by_ref("R1")->value, "10K");
}

// The button 1706 closes the dialog with its own id as the result and leaves the typed fields in
// v. Passing the same v again brings them back, and only OK writes them to the record.
TEST_F(EditComponent, TextPositionKeepsTheTypedFieldsForTheNextShowing) {
  disp_flags() |= DISP_CMP_REFDES;
  DialogValues v = of("R1");
  EXPECT_EQ(Open(124, v, [](QWidget* d) {
              EXPECT_TRUE(Control(d, 1706)->isEnabled());
              Type(d, 1709, "4K7");
              Type(d, 1321, "90");
              Press(d, 1706);
            }),
            1706);
  EXPECT_STREQ(cmp_find_by_ref("R1")->value, "10K");   // nothing applied yet
  EXPECT_EQ(Open(124, v, [](QWidget* d) {
              EXPECT_EQ(Text(d, 1709), "4K7");
              EXPECT_EQ(Text(d, 1321), "90");
              Press(d, 1);
            }),
            1);
  EXPECT_STREQ(cmp_find_by_ref("R1")->value, "4K7");
  EXPECT_EQ(cmp_find_by_ref("R1")->rotation, 90 * 64);
  // With neither the designator nor the value displayed there is no text to place, so the button
  // is disabled. A fresh v drops the fields kept from the earlier round.
  disp_flags() &= ~(DISP_CMP_REFDES | DISP_CMP_VALUE);
  v = of("R1");
  EXPECT_EQ(Open(124, v, [](QWidget* d) {
              EXPECT_FALSE(Control(d, 1706)->isEnabled());
              Press(d, 2);
            }),
            0);
}

TEST_F(EditComponent, ApplyStaysOpenWithTheRecordReloaded) {
  DialogValues v = of("U1");
  EXPECT_EQ(Open(124, v, [](QWidget* d) {
              Type(d, 1709, "lm555");
              EXPECT_TRUE(Select(d, 1350, "DIP8"));
              Press(d, 1553);
              EXPECT_TRUE(d->isVisible());
              // Apply reloads from the record, so the field shows the value as stored, and the
              // shape source and the list selection go back to their opening state.
              EXPECT_EQ(Text(d, 1709), "LM555");
              EXPECT_TRUE(Control<QRadioButton>(d, 1724)->isChecked());
              EXPECT_EQ(Control<QListWidget>(d, 1350)->currentItem(), nullptr);
              Type(d, 1709, "X");
              // Cancel drops only what was typed after Apply: "X" is lost, "LM555" stays, and the
              // result is 0 although the record has changed.
              Press(d, 2);
            }),
            0);
  EXPECT_STREQ(cmp_find_by_ref("U1")->value, "LM555");
}

TEST_F(EditComponent, AShapeChangeForOneOrForAllComponents) {
  // Three components of R0805; the change of one goes to R0805B, of all to SIP9.
  ShapeRec* r0805 = shp_find("R0805");
  // R2 and R3 join R1 on the same shape. The question about all components needs more than one
  // user of the shape to show a difference.
  CompRec* r2 = cmp_create_with_shape(-20000000, 15000000, r0805, "R2", "1K", 0, 0);
  CompRec* r3 = cmp_create_with_shape(-20000000, -15000000, r0805, "R3", "1K", 0, 0);
  ASSERT_TRUE(r2 && r3);
  shell.answer_box(7);   // No: only R2
  DialogValues v = of("R2");
  EXPECT_EQ(Open(124, v, [](QWidget* d) {
              EXPECT_TRUE(Select(d, 1350, "DIP8"));
              EXPECT_TRUE(Control(d, 1972)->isEnabled());
              Press(d, 1);
            }),
            1);
  EXPECT_STREQ(r2->shape->name, "DIP8");
  EXPECT_STREQ(r3->shape->name, "R0805");
  EXPECT_STREQ(cmp_find_by_ref("R1")->shape->name, "R0805");
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].text, "Do you want all components with this shape to change to the new shape?");
  // Style 3 is the Yes, No and Cancel box, which is why the answers in this test are 7, 6 and 2.
  EXPECT_EQ(shell.boxes[0].style, 3);
  shell.answer_box(6);   // Yes: every R0805
  // Opened for R3, yet R1 must follow it to SIP9. R2 left R0805 in the first round, so the Yes
  // does not reach it.
  v = of("R3");
  EXPECT_EQ(Open(124, v, [](QWidget* d) {
              Type(d, 1324, "SIP9");
              Press(d, 1);
            }),
            1);
  EXPECT_STREQ(r3->shape->name, "SIP9");
  EXPECT_STREQ(cmp_find_by_ref("R1")->shape->name, "SIP9");
  EXPECT_STREQ(r2->shape->name, "DIP8");
  EXPECT_EQ(shp_edit_buffers().source_name[0], '\0');   // the editor's names come back
  shell.answer_box(2);   // Cancel: the shape stays, the rest applies
  v = of("R2");
  EXPECT_EQ(Open(124, v, [](QWidget* d) {
              Type(d, 1324, "R0805");
              Type(d, 1709, "2K");
              Press(d, 1);
            }),
            1);
  EXPECT_STREQ(r2->shape->name, "DIP8");
  EXPECT_STREQ(r2->value, "2K");
  // Saving and loading shows that the new shapes are written with the components and not just held
  // in memory.
  ASSERT_EQ(ddf_save(0), 1);
  ASSERT_EQ(ddf_load(), 0);
  EXPECT_STREQ(cmp_find_by_ref("R1")->shape->name, "SIP9");
  EXPECT_STREQ(cmp_find_by_ref("R2")->shape->name, "DIP8");
}

TEST_F(EditComponent, CancelLeavesTheSavedDesignAsItWas) {
  ASSERT_EQ(ddf_save(0), 1);
  // The whole saved text is compared, so a cancelled dialog may not leave a trace in any field
  // that is saved.
  const std::string before = saved();
  DialogValues v = of("RN1");
  EXPECT_EQ(Open(124, v, [](QWidget* d) {
              Type(d, 1709, "1M");
              Press(d, 2);
            }),
            0);
  ASSERT_EQ(ddf_save(0), 1);
  EXPECT_EQ(saved(), before);
  // For an unknown designator the run returns 0 at once; no answer is queued here to close a
  // window.
  DialogValues none = of("NOSUCH");
  EXPECT_EQ(ui_port().run_dialog(124, none), 0);
}
}  // namespace
