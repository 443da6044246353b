// "Shape list" (192) and "Shape preview" (307) with its viewer; "Shape
// copy" (314); the shape editor's "Preferences (Shape)" (205) and "Shape
// attributes" (299).
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

#include "core/board/shape_editor.h"
#include "core/board/shape_build.h"
#include "core/board/shape_records.h"
#include "shared/grid_list.h"
#include "shell/dialogs/prop_sheet.h"
#include "shell/dialogs/shape_dlgs.h"
#include "tests/dialogs/component_fixture.h"

namespace {
// Runs the shape dialogs on the loaded design, acts on each from a callback that has to end it,
// and then compares shape records, editor settings and edit buffers with what was entered. The
// edit buffers are shared state: the preview, the copy tests and the attribute tests go through
// them, so they are cleared after use. Registration follows the base set-up, and the derived
// fixtures build on both steps.
class ShapeDialogs : public BoardDialogs {
 protected:
  void SetUp() override {
    BoardDialogs::SetUp();
    register_shape_dialogs();
  }
};

// The result is a percentage held between 1 and 5000. A side of 2880 with a tenth of itself added
// at both ends is 3456, or 2.4 inches at 1440 to the inch; at 96 dpi that is 230 pixels, and 230
// against a client side of 200 gives 115. A client side of zero gives the upper limit instead of a
// division by zero.
TEST(ShapeViewer, TheDivisorFitsTheLargerSideAndIsNeverZero) {
  struct Case { int32_t W, H, w, h, divisor; } cases[] = {
      {2880, 600, 200, 200, 115},   // 2 inches plus a tenth on each side at 96 dpi
      {600, 2880, 200, 200, 115},   // tall and narrow: fitted by the height
      {0, 0, 200, 200, 1},          // no extents
      {2880, 600, 0, 200, 5000},    // no client width
      {2880, 600, 200, 0, 5000},
      {100000000, 1, 1, 1, 5000}};
  for (const Case& c : cases)
    EXPECT_EQ(dlg::CShapeViewer::Divisor(c.W, c.H, c.w, c.h, 96, 96), c.divisor) << c.W << " " << c.w;
}

TEST_F(ShapeDialogs, TheListPreviewsAShapeDrawnInTheViewer) {
  DialogValues v;
  int32_t divisor = 0;
  answers.then([](QWidget* d) {   // the list, then the preview over it
              for (int id : {1360, 1355, 1350, 1724, 1363, 1365, 1010, 1, 2}) Control(d, id);
              EXPECT_EQ(Entries(d, 1350), (QStringList{"DIP8", "R0805", "SIP9"}));
              // The preview needs a shape name, so its button stays disabled until a list entry is
              // selected.
              EXPECT_FALSE(Control(d, 1010)->isEnabled());
              EXPECT_TRUE(Select(d, 1350, "DIP8"));
              EXPECT_TRUE(Control(d, 1010)->isEnabled());
              Screenshot(d, 192);
              Press(d, 1010);
              Press(d, 1);
            });
  // Queued before the list is run, because the press on 1010 inside the first callback opens the
  // preview. This callback has to end the preview before the list can receive its OK.
  answers.then([&](QWidget* preview) {
    auto* viewer = static_cast<dlg::CShapeViewer*>(qt_test::find<QWidget>(1975, preview));
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->accessibleName(), "viewer");
    // The viewer keeps 13 pixels free at the left, top and right. Its height is 66 less than the
    // dialog's, which leaves 53 pixels below it for the button row.
    EXPECT_EQ(viewer->geometry(), QRect(13, 13, preview->width() - 26, preview->height() - 66));
    Screenshot(preview, 307);
    int32_t ox, oy, W, H;
    EXPECT_TRUE(viewer->ComputeView(&ox, &oy, &W, &H));
    EXPECT_GT(W, 0);
    EXPECT_GT(H, 0);
    // Read while the preview is still open; the viewer pointer is not used after the dialog has
    // ended.
    divisor = viewer->divisor();
    Press(preview, 1);
  });
  EXPECT_EQ(ui_port().run_dialog(192, v), 1);
  EXPECT_GE(divisor, 1);
  EXPECT_EQ(shp_edit_buffers().pad_count, 0);   // the preview's buffers are cleared again
}

TEST_F(ShapeDialogs, AnEmptyShapeShowsTheBackgroundOnly) {
  // Empty buffers give the viewer nothing to measure, so ComputeView has to report failure and
  // painting has to cope without a view.
  shp_edit_buffers_clear();
  dlg::CShapeViewer viewer("EMPTY");
  viewer.resize(200, 0);
  int32_t ox, oy, W, H;
  EXPECT_FALSE(viewer.ComputeView(&ox, &oy, &W, &H));
  viewer.resize(200, 150);
  const QImage image = viewer.grab().toImage();
  // Compares the centre, where a fitted shape would lie, with a point near the corner. Equal
  // colours mean nothing was drawn there.
  EXPECT_EQ(image.pixelColor(100, 75), image.pixelColor(5, 5));
}
// ---- "Shape copy" ----

const std::string kStandard = std::string(SV_BIN_DIR) + "/SVLIB/STANDARD.L55";

// Adds two file sources to the temporary home, a library and a second design. The second design
// shares its shapes with the open one except for R1206, so a copy from it can meet both a shape
// already in memory and one that has to be read from the file.
class ShapeCopy : public ShapeDialogs {
 protected:
  void SetUp() override {
    ShapeDialogs::SetUp();
    Write("lib/STANDARD.L55", read_file(kStandard));
    // Another design: the open design's shapes and R1206 of its own.
    std::string other = read_file(std::string(SV_SOURCE_DIR) + "/examples/demo_board.ddf");
    // Takes the text from the R0805 heading up to the SIP9 heading as one record, which relies on
    // the two standing next to each other in the demo file. If the first heading were missing,
    // substr would throw.
    const size_t at = other.find("*SR0805");
    std::string copy = other.substr(at, other.find("*SSIP9") - at);
    // Both headings are seven characters long, so the name changes and the rest of the record
    // stays as it was. The copy is inserted ahead of the original, which remains in the file.
    copy.replace(0, 7, "*SR1206");
    other.insert(at, copy);
    Write("designs/other.ddf", other);
  }
  // The first shape of the standard library that the design does not have.
  std::string LibraryShape() {
    for (const std::string& n : CShapeSourceList::ShapesOfFile(home.file("lib/STANDARD.L55")))
      if (!shp_find(n.c_str())) return n;
    // An empty result means the design already has every shape of the library, leaving nothing to
    // copy without a question about a local one.
    return "";
  }
  // Runs 314: the source kind (its first file) and the shape chosen, the
  // new name typed, OK; then act() sees the dialog, which is cancelled when
  // still open.
  int32_t CopyShape(DialogValues& v, int kind, const std::string& shape, const std::string& name,
                    const std::function<void(QWidget*)>& act = {}) {
    return Open(314, v, [&](QWidget* d) {
      auto* copy = static_cast<dlg::CShapeCopyDlg*>(d);
      // The patterns are set before the radio button is clicked, so the click lists the files of
      // the temporary home. The lower-case pattern still finds STANDARD.L55.
      copy->pattern(1) = home.file("lib/*.l55");
      copy->pattern(2) = home.file("designs/*.ddf");
      if (kind) {
        qt_test::click(kind == 1 ? 1363 : 1365, d);
        Control<QListWidget>(d, 1355)->setCurrentRow(0);
      }
      EXPECT_TRUE(Select(d, 1350, QString::fromStdString(shape))) << shape;
      Type(d, 2006, QString::fromStdString(name));
      // The hook runs with source, shape and new name filled in but before OK, so a test can
      // inspect the dialog here or change the files under it.
      if (act) act(d);
      Press(d, 1);
      // A refused copy leaves the dialog visible. It then has to be cancelled or Open would not
      // return; the result is 0 in that case and 1 after a copy.
      open_after_ok = d->isVisible();
      if (open_after_ok) Press(d, 2);
    });
  }
  bool open_after_ok = false;
};

TEST_F(ShapeCopy, TheControlsAndTheMissingNames) {
  DialogValues v;
  EXPECT_EQ(Open(314, v, [](QWidget* d) {
              for (int id : {1360, 1355, 1350, 1724, 1363, 1365, 1010, 2005, 2006, 1, 2}) Control(d, id);
              EXPECT_EQ(Text(d, 1360), "Local Database");
              EXPECT_EQ(Entries(d, 1350), (QStringList{"DIP8", "R0805", "SIP9"}));
              EXPECT_TRUE(Control(d, 2005)->isEnabled());
              EXPECT_FALSE(Control(d, 1010)->isEnabled());
              EXPECT_EQ(Control<QLineEdit>(d, 2006)->maxLength(), 20);
              // Picking from the screen takes a shape of the open design, so button 2005 is
              // disabled for both file sources and comes back with the local one.
              for (int radio : {1363, 1365}) {
                qt_test::click(radio, d);
                EXPECT_FALSE(Control(d, 2005)->isEnabled()) << radio;
              }
              qt_test::click(1724, d);
              EXPECT_TRUE(Control(d, 2005)->isEnabled());
              EXPECT_TRUE(Select(d, 1350, "DIP8"));
              EXPECT_TRUE(Control(d, 1010)->isEnabled());
              Screenshot(d, 314);
              Press(d, 1);   // no new name
              EXPECT_TRUE(d->isVisible());
              // Clears the selection so that this time the source is the missing name; the press
              // before it lacked the new name. Each refusal shows the same message, hence two
              // equal texts below.
              Control<QListWidget>(d, 1350)->setCurrentRow(-1);
              Type(d, 2006, "NEW");
              Press(d, 1);   // no source shape
              EXPECT_TRUE(d->isVisible());
              Press(d, 2);
            }),
            0);
  const std::string text = " A source and destination shape name has to be specified.";
  EXPECT_EQ(box_texts(), (std::vector<std::string>{text, text}));
  EXPECT_EQ(shp_find("NEW"), nullptr);
}

TEST_F(ShapeCopy, LocalCopiesReplaceAnUnusedShapeWithoutAQuestionButNeverAUsedOne) {
  // Pad counts tell whose contents a copy holds. This one is read before the first copy, so the
  // comparison does not depend on the record after it.
  const int32_t dip_pads = shp_find("DIP8")->pad_count;
  DialogValues v;
  EXPECT_EQ(CopyShape(v, 0, "DIP8", "SPARE"), 1);
  EXPECT_EQ(v.texts, (std::vector<std::string>{"DIP8", "SPARE"}));
  ASSERT_NE(shp_find("SPARE"), nullptr);
  EXPECT_EQ(shp_find("SPARE")->pad_count, dip_pads);
  ASSERT_NE(shp_find("DIP8"), nullptr);   // the source stays
  EXPECT_TRUE(shell.boxes.empty());

  // An unused shape of the new name is replaced without a question.
  DialogValues again;
  EXPECT_EQ(CopyShape(again, 0, "R0805", "SPARE"), 1);
  EXPECT_EQ(shp_find("SPARE")->pad_count, shp_find("R0805")->pad_count);
  EXPECT_TRUE(shell.boxes.empty());

  // One that placed components use is refused: its components would be
  // left on a freed record.
  const ShapeRec* r0805 = shp_find("R0805");
  bool open_after_ok = false;
  DialogValues used;
  EXPECT_EQ(CopyShape(used, 0, "DIP8", "R0805", [&](QWidget* d) { open_after_ok = d->isVisible(); }), 0);
  EXPECT_TRUE(open_after_ok);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_NE(shell.boxes[0].text.find(err_get_text(56)), std::string::npos);
  // Compares addresses, not names: the record itself has to survive the refusal, because R1 points
  // to it.
  EXPECT_EQ(shp_find("R0805"), r0805);
  EXPECT_EQ(cmp_find_by_ref("R1")->shape, r0805);
}

// A name with a blank would end at the blank when the design is read
// again (and the load fail): local copies are normalised too.
TEST_F(ShapeCopy, ALocalCopyUnderAnUnnormalisedNameSurvivesSaveAndLoad) {
  DialogValues v;
  EXPECT_EQ(CopyShape(v, 0, "DIP8", "my copy"), 1);
  // The dialog hands back the name it stored, not the one typed, so a caller can look the shape up
  // with it.
  EXPECT_EQ(v.texts[1], "MY_COPY");
  ASSERT_EQ(ddf_save(0), 1);
  ASSERT_EQ(ddf_load(), 0);
  ASSERT_NE(shp_find("MY_COPY"), nullptr);
  EXPECT_EQ(shp_find("MY_COPY")->pad_count, shp_find("DIP8")->pad_count);
}

TEST_F(ShapeCopy, ALibraryShapeIsCopiedUnderItsNormalisedNameAndSurvivesSaveAndLoad) {
  const std::string shape = LibraryShape();
  ASSERT_FALSE(shape.empty());
  DialogValues v;
  // At this point the library is chosen and its first file selected, so the source text shows the
  // pattern and the list shows the file found by it.
  EXPECT_EQ(CopyShape(v, 1, shape, "my copy", [&](QWidget* d) {
              EXPECT_EQ(Text(d, 1360).toStdString(), home.file("lib/*.l55"));
              EXPECT_EQ(Entries(d, 1355).first(), "STANDARD.L55");
            }),
            1);
  EXPECT_EQ(v.texts[1], "MY_COPY");
  ASSERT_NE(shp_find("MY_COPY"), nullptr);
  EXPECT_EQ(shp_find(shape.c_str()), nullptr);   // the shape read from the file is gone again
  EXPECT_TRUE(shell.boxes.empty());
  ASSERT_EQ(ddf_save(0), 1);
  ASSERT_EQ(ddf_load(), 0);
  EXPECT_NE(shp_find("MY_COPY"), nullptr);
}

TEST_F(ShapeCopy, FileCopiesAskAboutShapesInMemory) {
  // Builds SPARE from SIP9 through the edit buffers, so its contents differ in origin from the
  // R1206 that replaces it later. The buffers are cleared so that the copies do not start with
  // them filled.
  shp_edit_load(shp_find("SIP9"));
  shp_edit_store("SPARE");   // a shape no component uses
  shp_edit_buffers_clear();
  const int32_t r1206_pads = 2;
  // The order matters. SPARE is first kept on answer 7 and then replaced on answer 6. The copy
  // named R1206 comes last because it stays in the design, where it would break the check that
  // R1206 is absent after the other cases.
  struct Case {
    const char* shape;
    const char* name;
    int32_t answer;     // to the one question, 0 none asked
    const char* box;    // the one box's text ("" error 56), null none
    bool copied;
  } cases[] = {
      {"R0805", "COPY1", 6, "Shape R0805 exists locally, use this shape?", true},   // the design's own
      {"R0805", "COPY2", 7, "Shape R0805 exists locally, use this shape?", false},
      {"R1206", "DIP8", 0, "", false},   // used by U1
      {"R1206", "SPARE", 7, "A shape of this name exists. Replace it?", false},
      {"R1206", "SPARE", 6, "A shape of this name exists. Replace it?", true},
      {"R1206", "R1206", 0, nullptr, true},   // under its own name: the copy stays
  };
  for (const Case& c : cases) {
    shell.boxes.clear();
    if (c.answer) shell.answer_box(c.answer);
    // Taken before the dialog runs: a refused copy has to leave the same record in place, or still
    // none, as for COPY2 where this is null.
    const ShapeRec* before = shp_find(c.name);
    DialogValues v;
    EXPECT_EQ(CopyShape(v, 2, c.shape, c.name), c.copied ? 1 : 0) << c.shape << " " << c.name;
    EXPECT_EQ(open_after_ok, !c.copied);
    if (c.box) {
      ASSERT_EQ(shell.boxes.size(), 1u) << c.name;
      if (*c.box) EXPECT_EQ(shell.boxes[0].text, c.box);
      else EXPECT_NE(shell.boxes[0].text.find(err_get_text(56)), std::string::npos);
    } else {
      EXPECT_TRUE(shell.boxes.empty()) << c.name;
    }
    if (c.copied) {
      ASSERT_NE(shp_find(c.name), nullptr) << c.name;
    } else {
      EXPECT_EQ(shp_find(c.name), before) << c.name;
    }
    // Only a shape the design had stays; R1206 only as a copy named so.
    EXPECT_NE(shp_find("R0805"), nullptr);
    if (std::string(c.name) != "R1206") {
      EXPECT_EQ(shp_find("R1206"), nullptr) << c.name;
    }
  }
  // R1206 carries the two pads of the R0805 record it was cut from, so this count shows that the
  // last answer replaced the contents SPARE got from SIP9.
  EXPECT_EQ(shp_find("SPARE")->pad_count, r1206_pads);
  EXPECT_EQ(cmp_find_by_ref("U1")->shape, shp_find("DIP8"));
}

TEST_F(ShapeCopy, AShapeMissingFromItsFileKeepsTheDialogOpen) {
  const std::string shape = LibraryShape();
  DialogValues v;
  EXPECT_EQ(CopyShape(v, 1, shape, "GONE",
                      [&](QWidget*) { std::filesystem::remove(home.file("lib/STANDARD.L55")); }),
            0);
  EXPECT_TRUE(open_after_ok);
  EXPECT_EQ(box_texts(), std::vector<std::string>{"Error reading shape from file."});
  EXPECT_EQ(shp_find("GONE"), nullptr);
}

TEST_F(ShapeCopy, FromScreenKeepsTheFieldsAndTheNextRunShowsThePickedShape) {
  // Holds the dialog's values between the two runs. Button 2005 ends the first with its own id as
  // the result, and nothing has been copied by then.
  CShapeCopyDlg least;   // the frame's form, kept across the pick
  EXPECT_EQ(Open(314, least.values(), [](QWidget* d) {
              EXPECT_TRUE(Select(d, 1350, "DIP8"));
              Type(d, 2006, "PICKED");
              Press(d, 2005);
            }),
            2005);
  // Stands in for the pick on the screen. It replaces the source DIP8 but leaves the typed name,
  // so the second run copies SIP9 to PICKED.
  least.SetSourceShape("SIP9");
  EXPECT_EQ(Open(314, least.values(), [](QWidget* d) {
              EXPECT_TRUE(Control<QRadioButton>(d, 1724)->isChecked());
              EXPECT_EQ(Control<QListWidget>(d, 1350)->currentItem()->text(), "SIP9");
              EXPECT_EQ(Text(d, 2006), "PICKED");
              Press(d, 1);
            }),
            1);
  EXPECT_EQ(least.GetNewShapeName(), "PICKED");
  ASSERT_NE(shp_find("PICKED"), nullptr);
  EXPECT_EQ(shp_find("PICKED")->pad_count, shp_find("SIP9")->pad_count);
}

// ---- "Preferences (Shape)" ----

void SetGridText(QWidget* d, int id, const QString& text) {
  auto* c = BoardDialogs::Control<QComboBox>(d, id);
  // Setting the edit text alone leaves the current index of a combo box where it was, so the index
  // is cleared first and the field holds free text.
  c->setCurrentIndex(-1);
  c->setEditText(text);
}

// Gives each test the same starting point: inch display, a 25 mil grid, a 100 mil visual grid, bit
// 8 of the display flags off, pad code 1 and the pad on every layer. A changed value can then be
// traced to the dialog.
class ShapePreferences : public ShapeDialogs {
 protected:
  void SetUp() override {
    ShapeDialogs::SetUp();
    board_unit_set(1);
    grid_set(635000);   // 25 mil
    disp_set_visual_grid(2540000);
    disp_flags() &= ~(1u << 8);
    shp_edit_pad_code_set(1);
    shp_edit_pad_layers_set(0xFFFFFFFFu);
  }
};

TEST_F(ShapePreferences, ShowsTheEditorsSettingsAndStoresTheChangedOnes) {
  DialogValues v;
  int redraws = 0;
  // Counts the redraw requests with flag 0; storing several settings at once has to cause a single
  // one.
  pref_frame().redraw_view = [&](int flag) { redraws += flag == 0; };
  EXPECT_EQ(Open(205, v, [](QWidget* d) {
              EXPECT_EQ(Text(d, 1557), "I 25.00");
              EXPECT_EQ(Text(d, 1556), "I 100.00");
              EXPECT_FALSE(Control<QCheckBox>(d, 1888)->isChecked());
              EXPECT_TRUE(Control<QRadioButton>(d, 1911)->isChecked());
              // The list index is the pad code itself: code 1 shows as index 1, and choosing index
              // 3 stores code 3.
              EXPECT_EQ(Control<QComboBox>(d, 1890)->currentIndex(), 1);
              EXPECT_EQ(Items(d, 1890).size(), 240);
              auto* grid = Control<CGridList>(d, 1891);
              ASSERT_EQ(grid->GetItemCount(), lay_count());
              char bottom[64] = "", top[64] = "";
              lay_pos_name(lay_count() - 1, bottom, sizeof bottom);
              lay_pos_name(0, top, sizeof top);
              EXPECT_EQ(grid->GetItemText(0, 0), bottom);   // the bottom layer first
              EXPECT_EQ(grid->GetItemText(lay_count() - 1, 0), top);
              EXPECT_EQ(grid->GetItemText(0, 1), "On");
              // The toggle works on the selected row, so the selection has to be set first. The
              // row above the board's bottom layer is read afterwards to show that it did not flip
              // as well.
              grid->SetSelectedItem(0, 1);
              static_cast<dlg::CShapePreferencesDlg*>(d)->ToggleLayer();
              EXPECT_EQ(grid->GetItemText(0, 1), "Off");
              EXPECT_EQ(grid->GetItemText(1, 1), "On");
              Control<QCheckBox>(d, 1888)->setChecked(true);
              SetGridText(d, 1557, "10 mil");
              Control<QComboBox>(d, 1890)->setCurrentIndex(3);
              Screenshot(d, 205);
              Press(d, 1);
            }),
            1);
  // Bit n-1 stands for layer n, so switching off layer 2 clears bit 1 and leaves 0xFFFFFFFD. Bits
  // beyond the board's two layers stay set.
  EXPECT_EQ(shp_edit_pad_layers_get(), 0xFFFFFFFFu & ~2u);   // bottom (layer 2) off, nothing else
  EXPECT_EQ(grid_get(), 254000);
  EXPECT_EQ(disp_get_visual_grid(), 2540000);
  EXPECT_TRUE(disp_flags() & (1u << 8));
  EXPECT_EQ(shp_edit_pad_code_get(), 3);
  EXPECT_EQ(board_unit_get(), 1);
  EXPECT_EQ(redraws, 1);
  // The callback refers to the local counter, while the frame outlives this function, so it has to
  // be dropped before the counter goes.
  pref_frame().redraw_view = nullptr;
}

TEST_F(ShapePreferences, AGridNotAboveZeroKeepsTheDialogOpen) {
  for (int id : {1557, 1556}) {
    DialogValues v;
    shell.boxes.clear();
    EXPECT_EQ(Open(205, v, [id](QWidget* d) {
                // Zero is already refused. The focus goes to the field at fault, which tells the
                // two grids apart although they share one message, and neither stored grid
                // changes.
                SetGridText(d, id, "0");
                Press(d, 1);
                EXPECT_TRUE(d->isVisible());
                EXPECT_EQ(d->focusWidget(), Control(d, id));
                Press(d, 2);
              }),
              0)
        << id;
    EXPECT_EQ(box_texts(), std::vector<std::string>{"The specified gridsize is invalid"}) << id;
    EXPECT_EQ(grid_get(), 635000);
    EXPECT_EQ(disp_get_visual_grid(), 2540000);
  }
}

TEST_F(ShapePreferences, TheUnitRadioShowsTheGridsInTheNewUnit) {
  DialogValues v;
  grid_set(1270000);   // 50 mil
  EXPECT_EQ(Open(205, v, [](QWidget* d) {
              // A real mouse click is used so that the dialog reacts as it does to a user. The
              // grid of 50 mil is then shown as 1.27 mm, and the list's first entry as 2.54 mm.
              QTest::mouseClick(Control<QRadioButton>(d, 1912), Qt::LeftButton);
              EXPECT_EQ(Text(d, 1557), "M 1.270000");
              EXPECT_EQ(Items(d, 1557).first().simplified(), "2.54 mm");
              Press(d, 2);
            }),
            0);
  EXPECT_EQ(board_unit_get(), 1);   // Cancel stores nothing
  EXPECT_EQ(grid_get(), 1270000);
}

TEST_F(ShapePreferences, SetOriginEndsAndTheNextRunShowsTheKeptValues) {
  DialogValues v;
  EXPECT_EQ(Open(205, v, [](QWidget* d) {
              SetGridText(d, 1557, "5 mil");
              Control<QCheckBox>(d, 1888)->setChecked(true);
              Press(d, 1892);
            }),
            1892);
  EXPECT_EQ(grid_get(), 635000);   // nothing stored yet
  // Changes the stored grid between the runs. The second run has to show the 5 mil kept in v;
  // reading the stored grid again would show 100 mil.
  grid_set(2540000);               // what the origin pick may have done
  EXPECT_EQ(Open(205, v, [](QWidget* d) {
              EXPECT_EQ(Text(d, 1557), "I 5.00");
              EXPECT_TRUE(Control<QCheckBox>(d, 1888)->isChecked());
              Press(d, 1);
            }),
            1);
  // 5 mil at 25400 units each is 127000, now stored because this run ended with OK.
  EXPECT_EQ(grid_get(), 127000);
}
}  // namespace

// ---- "Shape attributes" ----

namespace {
// Works on the attribute table of the edit buffers: Load fills it, the dialog edits a copy shown
// as grid rows, and Table reads back what OK stored. The cells are reached by clicks and the
// in-place editor, so its limits and conversions are exercised too.
class ShapeAttributes : public ShapeDialogs {
 protected:
  // The buffers hold DIP8 with these attributes.
  void Load(const std::vector<std::pair<std::string, std::string>>& attributes) {
    // Loading comes first because it fills the buffers from DIP8; the attributes are then written
    // over the table. Its count is a pointer into the buffers, so assigning through it changes the
    // editor's own state.
    shp_edit_load(shp_find("DIP8"));
    const ShapeAttrTable t = shp_edit_attributes();
    *t.count = static_cast<int32_t>(attributes.size());
    for (size_t i = 0; i < attributes.size(); ++i) {
      std::snprintf(t.entries[i].name, sizeof t.entries[i].name, "%s", attributes[i].first.c_str());
      std::snprintf(t.entries[i].value, sizeof t.entries[i].value, "%s", attributes[i].second.c_str());
    }
  }
  static std::vector<std::string> Table() {
    std::vector<std::string> out;
    const ShapeAttrTable t = shp_edit_attributes();
    for (int32_t i = 0; i < *t.count; ++i) out.push_back(std::string(t.entries[i].name) + "=" + t.entries[i].value);
    return out;
  }
  static std::vector<std::string> Rows(CGridList* g) {
    std::vector<std::string> out;
    for (int r = 0; r < g->GetItemCount(); ++r) out.push_back(g->GetItemText(r, 0) + "=" + g->GetItemText(r, 1));
    return out;
  }
  static void ClickCell(CGridList* g, int row, int column) {
    const CRect r = g->GetRect(row, column);
    // The click goes to the viewport, which is the widget that receives mouse events in a Qt
    // scroll area, at the middle of the cell rectangle.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  }
  // Edits the cell in place as a user would: typed text, then the edit ends.
  static void EditCell(CGridList* g, int row, int column, const QString& text) {
    // The click makes the cell current, which is the one StartEditMode opens. TRUE at the end
    // keeps the typed text, still subject to the dialog's own checks on names.
    ClickCell(g, row, column);
    g->StartEditMode();
    auto* e = qobject_cast<QLineEdit*>(g->GetEditWnd());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->maxLength(), 20);
    e->setText(text);
    g->EndEditMode(TRUE);
  }
  void TearDown() override {
    // Clears the buffers before the base fixture is torn down, so that no attributes carry over
    // into the next test.
    shp_edit_buffers_clear();
    ShapeDialogs::TearDown();
  }
};

TEST_F(ShapeAttributes, ShowsTheTableReversedAndStoresItSorted) {
  Load({{"KEYWORD1", "a"}, {"STYLE", "b"}, {"KEYWORD3", "c"}});
  DialogValues v;
  EXPECT_EQ(Open(299, v, [](QWidget* d) {
              for (int id : {1947, 1945, 1946, 1, 2}) Control(d, id);
              auto* g = Control<CGridList>(d, 1947);
              EXPECT_EQ(Rows(g), (std::vector<std::string>{"KEYWORD3=c", "STYLE=b", "KEYWORD1=a"}));
              EXPECT_TRUE(g->isEnabled());
              EXPECT_FALSE(Control(d, 1946)->isEnabled());
              // KEYWORD1 and KEYWORD3 are taken, so the new row gets the lowest free number. It
              // goes in at the top and moves the others down by one, which puts STYLE in row 2 and
              // KEYWORD1 in row 3 for the edits that follow.
              Press(d, 1945);   // the gap: KEYWORD2
              EXPECT_EQ(g->GetItemText(0, 0), "KEYWORD2");
              EXPECT_EQ(g->GetItemText(0, 1), "Value");
              EditCell(g, 2, 0, "kind");                   // upper case
              EditCell(g, 3, 0, "kind");                   // another row's: the old one stays
              EditCell(g, 0, 1, "mixed Case value");       // values as typed
              EditCell(g, 0, 0, "ABCDEFGHIJKLMNOPQRST");   // 20 characters, whole
              EXPECT_TRUE(Control(d, 1946)->isEnabled());
              Screenshot(d, 299);
              Press(d, 1);
            }),
            1);
  // Sorted by name, KEYWORD1 still carries its old name because KIND was taken by the former STYLE
  // row. Values keep their case.
  EXPECT_EQ(Table(), (std::vector<std::string>{"ABCDEFGHIJKLMNOPQRST=mixed Case value", "KEYWORD1=a",
                                               "KEYWORD3=c", "KIND=b"}));
  // Reopened, the sorted table shows in descending order.
  EXPECT_EQ(Open(299, v, [](QWidget* d) {
              EXPECT_EQ(Rows(Control<CGridList>(d, 1947)).front(), "KIND=b");
              Press(d, 2);
            }),
            0);
}

TEST_F(ShapeAttributes, RemoveCancelAndTheLimitOfAdd) {
  Load({{"A", "1"}, {"B", "2"}});
  DialogValues v;
  EXPECT_EQ(Open(299, v, [](QWidget* d) {
              auto* g = Control<CGridList>(d, 1947);
              // The display is reversed, so row 0 holds B, the last entry of the table, and
              // removing it leaves A. The rows change at once, the table not before OK.
              ClickCell(g, 0, 1);
              Press(d, 1946);
              EXPECT_EQ(Rows(g), std::vector<std::string>{"A=1"});
              Press(d, 2);
            }),
            0);
  EXPECT_EQ(Table(), (std::vector<std::string>{"A=1", "B=2"}));   // Cancel changes nothing

  Load({});
  EXPECT_EQ(Open(299, v, [](QWidget* d) {
              auto* g = Control<CGridList>(d, 1947);
              EXPECT_FALSE(g->isEnabled());
              // Presses past the limit are ignored: 160 attempts leave 149 rows. The grid,
              // disabled while empty, is enabled once it has rows.
              for (int i = 0; i < 160; ++i) Press(d, 1945);
              EXPECT_EQ(g->GetItemCount(), 149);
              EXPECT_TRUE(g->isEnabled());
              Press(d, 1);
            }),
            1);
  EXPECT_EQ(*shp_edit_attributes().count, 149);
  EXPECT_EQ(Table().front(), "KEYWORD1=Value");
}

TEST_F(ShapeAttributes, StoredAttributesSurviveSaveAndLoad) {
  Load({});
  DialogValues v;
  EXPECT_EQ(Open(299, v, [](QWidget* d) {
              Press(d, 1945);
              EditCell(Control<CGridList>(d, 1947), 0, 0, "height");
              EditCell(Control<CGridList>(d, 1947), 0, 1, "1.2mm");
              Press(d, 1);
            }),
            1);
  // OK writes the attributes to the edit buffers, not to a shape of the design. Storing the
  // buffers as DIP8A is what brings them into the saved file.
  shp_edit_store("DIP8A");   // a shape no component uses
  ASSERT_EQ(ddf_save(0), 1);
  ASSERT_EQ(ddf_load(), 0);
  const ShapeRec* s = shp_find("DIP8A");
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->attr_count, 1);
  EXPECT_STREQ(shp_attrs(s)[0].name, "HEIGHT");
  EXPECT_STREQ(shp_attrs(s)[0].value, "1.2mm");
}
}  // namespace
