// "Pad sizes", "Via sizes" and the aperture codes dialog 306.
#include <QLineEdit>
#include <array>
#include <vector>

#include "core/copper/pad_store.h"
#include "core/copper/ratsnest.h"
#include "shell/dialogs/pad_pages.h"
#include "shell/view/coord_edit.h"
#include "shell/view/small_controls.h"
#include "tests/dialogs/prefs_fixture.h"

namespace {
// Exercises the pad and via size pages of a property sheet, the aperture codes dialog and the
// padstack editor. Open shows the sheet on a page and a code and runs the callback in it; the
// helpers change a control and then call the page's own handler, as the edits are taken over
// there. The results are read after OK from the pad table, which is addressed by code, by one of
// three rows and by column.
class PadPages : public PrefsTest {
 protected:
  void SetUp() override {
    PrefsTest::SetUp();
    board_unit_set(1);
    warning_suppressed = 1;   // the warning has its own test on "Trace sizes"
  }
  void TearDown() override {
    warning_suppressed = 0;
    PrefsTest::TearDown();
  }
  static CPadProperty* Page(CMyPropSheet* s) { return static_cast<CPadProperty*>(s->GetActivePage()); }
  static void Type(CMyPropSheet* s, int id, const char* text) {
    static_cast<CCoordEdit*>(Control<QWidget>(s, id))->set_text(text);
    Page(s)->OnChange();
  }
  static void Layer(CMyPropSheet* s, int index) {
    Control<QComboBox>(s, 1702)->setCurrentIndex(index);
    Page(s)->OnLayerSelected();
  }
  // Gives the three rows the same sizes. Tests then alter one value to make the rows differ, which
  // decides whether the page offers All layers or just the separate layers.
  static void SetCode(int code, int32_t x1, int32_t x2, int32_t y, int32_t radius) {
    for (int r = 0; r < 3; ++r) {
      pad_table_set(code, r, 0, x1);
      pad_table_set(code, r, 1, x2);
      pad_table_set(code, r, 2, y);
      pad_table_set(code, r, 3, radius);
    }
  }
};
}  // namespace

TEST_F(PadPages, TheRecordIsClampedToWhatItsSidesAllow) {
  PadSizeRecord r;
  r.v = {0, 250000, 250000, 1000000, 400000, 0, 0, 0, 0, 0};
  ASSERT_TRUE(pad_record_check(r, nullptr));
  // The record is corrected in place: 400000 comes down to 250000, and 1000000 to 500000, twice
  // the 250000 given for the second and third values.
  EXPECT_EQ(r.v[4], 250000);
  EXPECT_EQ(r.v[3], 500000);
  r.v[0] = -1;
  EXPECT_FALSE(pad_record_check(r, nullptr));
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].text, "Negative value(s) not allowed for pad sizes");
}

TEST_F(PadPages, ThePresetCodeOpensAndAnEditedRowSurvivesAnotherLayer) {
  SetCode(7, 508000, 508000, 1016000, 508000);
  pad_table_set(7, 2, 0, 406400);   // the rows differ: "Top layer", no "All layers"
  Open(12, 7, [](CMyPropSheet* s) {
    Screenshot(s);
    EXPECT_EQ(Control<QComboBox>(s, 1764)->currentIndex(), 7);
    EXPECT_EQ(Control<QComboBox>(s, 1702)->currentText(), "Top layer");
    EXPECT_EQ(Control<QComboBox>(s, 1702)->count(), 3);
    Type(s, 1697, "I 30");   // X1 of the top row
    Layer(s, 2);             // inner
    // Layer positions and table rows differ: position 2, the inner layers, is row 0, and the top
    // at position 0 is row 1.
    EXPECT_EQ(Page(s)->row(), 0);
    Type(s, 1388, "I 12");   // the drill is the code's
    // Copies the inner row shown now over the others, which undoes the top's I 30 and makes the
    // rows equal, so All layers joins the list.
    Page(s)->OnCopyToAll();
    EXPECT_EQ(Control<QComboBox>(s, 1702)->count(), 4);
    Press(s, ui::IDOK);
  });
  for (int r = 0; r < 3; ++r) {
    // I 12 is 12 times 25400, which gives 304800, and it is expected in all three rows.
    EXPECT_EQ(pad_table_get(7, r, 9), 304800) << r;
    EXPECT_EQ(pad_table_get(7, r, 0), 508000) << r;   // copied from the inner row
  }
}

TEST_F(PadPages, EditedTopRowIsWrittenAfterSwitchingLayers) {
  SetCode(3, 508000, 508000, 1016000, 508000);
  pad_table_set(3, 0, 1, 304800);
  Open(12, 3, [](CMyPropSheet* s) {
    Type(s, 1697, "I 30");
    Layer(s, 2);
    Press(s, ui::IDOK);
  });
  // 30 times 25400 is 762000, stored in the top's row 1 although another layer was showing at OK.
  EXPECT_EQ(pad_table_get(3, 1, 0), 762000);
  EXPECT_EQ(pad_table_get(3, 0, 0), 508000);
  ASSERT_EQ(ddf_save(0), 1);
  // Emptying the design first makes sure the value read below comes from the file.
  dsg_clear();
  ASSERT_EQ(ddf_load(), 0);
  EXPECT_EQ(pad_table_get(3, 1, 0), 762000);
}

TEST_F(PadPages, AperturesRefuseNegativeAndOverLargeNumbers) {
  PadSizeRecord record;
  for (const char* bad : {"-1", "300"}) {
    answers.then([bad](QWidget* d) {
      qt_test::find<QLineEdit>(1965, d)->setText(bad);
      qt_test::click(ui::IDOK, d);
      EXPECT_TRUE(d->isVisible());
      qt_test::find<QLineEdit>(1965, d)->setText("12");
      qt_test::screenshot(d, "306");
      qt_test::click(ui::IDOK, d);
    });
    CApertureCodesDlg dlg(record, nullptr);
    EXPECT_EQ(dlg.DoModal(), ui::IDOK);
    EXPECT_EQ(record.v[7], 12);
  }
  ASSERT_EQ(shell.boxes.size(), 2u);
  EXPECT_EQ(shell.boxes[0].text, "Negative value(s) not allowed for aperture codes");
  EXPECT_EQ(shell.boxes[1].text, "Values above 255 not allowed for aperture codes");
}

TEST_F(PadPages, TheViaPageEditsCodes240To255) {
  Open(13, 0, [](CMyPropSheet* s) {
    Screenshot(s);
    EXPECT_EQ(Control<QComboBox>(s, 1764)->count(), 16);
    Type(s, 1701, "I 9");   // clearance
    EXPECT_TRUE(ApplyEnabled(s));
    Page(s)->OnCopyToAll();
    Press(s, ui::IDOK);
  });
  // 9 times 25400 is 228600. Entry 0 of the via list is code 240, and the copy put the clearance
  // into all three rows.
  for (int r = 0; r < 3; ++r) EXPECT_EQ(pad_table_get(240, r, 4), 228600);
}

TEST_F(PadPages, EditPadstackStartsWithBothKindsAndPicksFromTheScreen) {
  answers.then([](QWidget* d) {
    EXPECT_TRUE(qt_test::find<QAbstractButton>(1844, d)->isChecked());
    EXPECT_TRUE(qt_test::find<QAbstractButton>(1845, d)->isChecked());
    qt_test::find<QAbstractButton>(1844, d)->click();   // vias only
    qt_test::click(1082, d);                            // the dialog stays open
    EXPECT_TRUE(d->isVisible());
    qt_test::screenshot(d, "278");
    qt_test::click(1849, d);
  });
  DialogValues v;
  EXPECT_EQ(ui_port().run_dialog(278, v), 1849);
  answers.press(ui::IDCANCEL);
  EXPECT_EQ(ui_port().run_dialog(278, v), 0);
}

namespace {
// Every point's layer mask, pins and vias apart, in walk order.
std::vector<uint32_t> g_masks[2];
// The comparison gives index 0 for points with a component, the pins, and 1 for the vias. The walk
// takes a plain function, so the masks are gathered in globals.
int collect(PadHandle* p) {
  g_masks[p->rec->comp == nullptr].push_back(p->rec->layers);
  return 0;
}
// Empties the lists first because the walk appends, and returns copies, so an earlier snapshot is
// not touched by a later walk.
std::array<std::vector<uint32_t>, 2> masks() {
  g_masks[0].clear();
  g_masks[1].clear();
  pad_walk_plain(collect);
  return {g_masks[0], g_masks[1]};
}
}  // namespace

TEST_F(PadPages, EditPadstackChangesOnlyTheTickedKinds) {
  const auto before = masks();
  ASSERT_FALSE(before[0].empty());
  ASSERT_EQ(before[1].size(), 3u);
  struct Case { bool pins, vias; } cases[] = {{false, true}, {true, false}, {true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pins " << c.pins << " vias " << c.vias);
    answers.then([&c](QWidget* d) {
      if (!c.pins) qt_test::find<QAbstractButton>(1844, d)->click();
      if (!c.vias) qt_test::find<QAbstractButton>(1845, d)->click();
      qt_test::click(1850, d);   // "Disable top"
      qt_test::click(ui::IDOK, d);
    });
    DialogValues v;
    EXPECT_EQ(ui_port().run_dialog(278, v), ui::IDOK);
    const auto after = masks();
    for (int kind : {0, 1}) {
      const bool ticked = kind ? c.vias : c.pins;
      ASSERT_EQ(after[kind].size(), before[kind].size());
      int changed = 0;
      for (size_t i = 0; i < after[kind].size(); ++i) {
        if (after[kind][i] == before[kind][i]) continue;
        ++changed;
        EXPECT_EQ(after[kind][i], before[kind][i] & ~lay_index_bit(1)) << "only the top side goes";
      }
      if (ticked) EXPECT_GT(changed, 0) << (kind ? "vias" : "pins");
      else EXPECT_EQ(changed, 0) << (kind ? "vias" : "pins");
    }
    // Both kinds back on top for the next case.
    answers.then([](QWidget* d) {
      qt_test::click(1081, d);   // "Enable top"
      qt_test::click(ui::IDOK, d);
    });
    ui_port().run_dialog(278, v);
    // All cases compare with the one snapshot taken at the start, so the board has to be back in
    // that state before the next round.
    EXPECT_EQ(masks(), before);
  }
}
