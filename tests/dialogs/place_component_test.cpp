// "Place component" (235): the remembered values, the rotation and side,
// the reference check, shapes from memory, a library and a design file.
#include <QRadioButton>

#include "core/board/shape_libraries.h"
#include "tests/dialogs/component_fixture.h"

namespace {
// Tests the placing dialog from its text rules up to shapes read from files. The rules are checked
// directly; the dialog tests pass the values of a CPlaceComponentDlg to Open with a callback that
// works the window, then read the result from the same object. place_remembered carries reference,
// value, shape, rotation and file patterns between dialog objects, so some tests set or reset it
// first. This path is the library that the library test copies.
const std::string kStandard = std::string(SV_BIN_DIR) + "/SVLIB/STANDARD.L55";

using PlaceComponent = BoardDialogs;

TEST(ComponentRules, RotationAndSideEncodeIntoOneNumber) {
  // Rotation is brought into 0 to 359 and the bottom side is stored as the negative. 450 is 90, so
  // the bottom gives -90; 0 on the bottom is stored as -360, since a negative zero could not mark
  // the side. Empty text counts as 0.
  struct Case { const char* text; bool bottom; int32_t stored; } cases[] = {
      {"-90", false, 270}, {"450", true, -90}, {"0", true, -360}, {"90 Degrees", false, 90},
      {"270 Degrees", true, -270}, {"720", false, 0}, {"", true, -360}, {"-360", false, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(dlg::encode_rotation(dlg::parse_rotation(c.text), c.bottom), c.stored) << c.text;
  // Outer spaces go, inner ones become underscores, letters are raised and a comma turns into a
  // dot.
  EXPECT_EQ(dlg::normalize_name(" r 12"), "R_12");
  EXPECT_EQ(dlg::normalize_name("a,b "), "A.B");
}

TEST(ComponentRules, IncrementRefdesAdvancesTheRememberedReference) {
  // The first long name has 20 characters and ending in 10 would make it 21, so it stays; the
  // second has 19 and may grow to 20.
  struct Case { const char* ref, *next; } cases[] = {
      {"U9", "U10"}, {"R12", "R13"}, {"ABCDEFGHIJKLMNOPQRS9", "ABCDEFGHIJKLMNOPQRS9"},  // 21 would not fit
      {"ABCDEFGHIJKLMNOPQR9", "ABCDEFGHIJKLMNOPQR10"}};
  for (const Case& c : cases) {
    place_remembered() = PlaceRemembered{};
    CPlaceComponentDlg least;
    least.values().texts[0] = c.ref;
    // The reference is kept in the dialog and in the remembered values, and the increment has to
    // move both.
    place_remembered().refdes = c.ref;
    least.IncrementRefdes();
    EXPECT_EQ(least.Reference(), c.next);
    EXPECT_EQ(place_remembered().refdes, c.next);
    CPlaceComponentDlg next;   // the next run of the command starts there
    EXPECT_EQ(next.Reference(), c.next);
  }
  // Leaves no reference behind for tests that open the dialog later.
  place_remembered() = PlaceRemembered{};
}

TEST_F(PlaceComponent, OkNormalisesAndEncodesAndTheNextShowingRemembers) {
  CPlaceComponentDlg least;
  EXPECT_EQ(Open(235, least.values(), [](QWidget* d) {
              for (int id : {1708, 1709, 1324, 1321, 1323, 1724, 1363, 1365, 1355, 1350, 1360, 1972, 2001,
                             2003, 2004, 1008, 1009, 1, 2})
                Control(d, id);
              EXPECT_EQ(Entries(d, 1350), (QStringList{"DIP8", "R0805", "SIP9"}));
              EXPECT_EQ(Text(d, 1360), "Local Database");
              EXPECT_TRUE(Control<QRadioButton>(d, 1724)->isChecked());
              EXPECT_FALSE(Control(d, 1972)->isEnabled());   // "Local": never
              EXPECT_FALSE(Control(d, 1008)->isEnabled());
              Type(d, 1708, " r 12");
              Type(d, 1709, "10k");
              EXPECT_TRUE(Select(d, 1350, "R0805"));
              EXPECT_EQ(Text(d, 1324), "R0805");          // the entry becomes the shape name
              EXPECT_FALSE(Control(d, 1972)->isEnabled());
              Type(d, 1324, "DIP8");                       // ignored: the selection wins
              Type(d, 1321, "-90");
              Screenshot(d, 235);
              Press(d, 1);
            }),
            1);
  EXPECT_EQ(least.values().texts, (std::vector<std::string>{"R_12", "10K", "R0805"}));
  EXPECT_EQ(least.Rotation(), 270);
  EXPECT_FALSE(least.AtTypedPosition());
  // This call turns R_12 into R_13; OK alone does not advance the number, as the last showing
  // below still has R_13.
  least.IncrementRefdes();
  // Shown again: R_13, the remembered value and shape; Bottom at 0.
  EXPECT_EQ(Open(235, least.values(), [](QWidget* d) {
              EXPECT_EQ(Text(d, 1708), "R_13");
              EXPECT_EQ(Text(d, 1709), "10K");
              EXPECT_EQ(Text(d, 1324), "R0805");
              EXPECT_EQ(Text(d, 1321), "270");
              Control<QComboBox>(d, 1323)->setCurrentIndex(1);
              Type(d, 1321, "0");
              qt_test::click(2001, d);
              EXPECT_TRUE(Control(d, 1008)->isEnabled());
              Type(d, 1008, "I 100");
              Type(d, 1009, "");
              Press(d, 1);
            }),
            1);
  EXPECT_EQ(least.Rotation(), -360);
  // Rotation, the typed-position flag, x and y: -360 is the bottom at 0, I 100 is 100 times 25400,
  // and the empty field gives 0.
  EXPECT_EQ(least.values().ints, (std::vector<int32_t>{-360, 1, 2540000, 0}));
  CPlaceComponentDlg again;   // a new run of the command
  EXPECT_EQ(Open(235, again.values(), [](QWidget* d) {
              EXPECT_EQ(Text(d, 1708), "R_13");
              // The stored -360 is split again into 0 degrees and the bottom side.
              EXPECT_EQ(Text(d, 1321), "0");
              EXPECT_EQ(Control<QComboBox>(d, 1323)->currentIndex(), 1);
              Press(d, 2);
            }),
            0);
  EXPECT_TRUE(shell.boxes.empty());
}

TEST_F(PlaceComponent, BadInputKeepsTheDialogOpen) {
  struct Case { const char* ref, *shape; const char* box; } cases[] = {
      {"", "R0805", " A component refdes has to be specified."},
      {"R1", "R0805", nullptr},   // used: error 7
      {"R9", "", " A shape name has to be specified."},
  };
  for (const Case& c : cases) {
    shell.boxes.clear();
    CPlaceComponentDlg least;
    bool open_after_ok = false;
    EXPECT_EQ(Open(235, least.values(), [&](QWidget* d) {
                Type(d, 1708, c.ref);
                Type(d, 1324, c.shape);
                Press(d, 1);
                // Noted straight after OK, since Cancel on the next line closes the window in any
                // case.
                open_after_ok = d->isVisible();
                Press(d, 2);
              }),
              0);
    EXPECT_TRUE(open_after_ok) << c.ref;
    ASSERT_EQ(shell.boxes.size(), 1u) << c.ref;
    if (c.box) EXPECT_EQ(shell.boxes[0].text, c.box);
    else EXPECT_NE(shell.boxes[0].text.find(err_get_text(7)), std::string::npos);
  }
}

TEST_F(PlaceComponent, ALibraryShapeIsLoadedAndSurvivesSaveAndLoad) {
  // Two matching libraries, one file that the pattern must leave out, and a folder. The extensions
  // differ in case, so the pattern has to match without regard to it.
  Write("lib/STANDARD.L55", read_file(kStandard));
  Write("lib/other.l55", read_file(kStandard));
  Write("lib/notes.txt", "x");
  Write("lib/sub/deep.L55", read_file(kStandard));
  place_remembered().lib_pattern = home.file("lib/*.l55");
  place_remembered().ddf_pattern = home.file("*.ddf");
  const std::vector<std::string> names = CShapeSourceList::ShapesOfFile(kStandard);
  ASSERT_FALSE(names.empty());
  std::string shape;
  // Ends up with the last library shape that is not yet in memory, so that finding it afterwards
  // proves the load.
  for (const std::string& n : names)
    if (!shp_find(n.c_str())) shape = n;
  ASSERT_FALSE(shape.empty());
  CPlaceComponentDlg least;
  EXPECT_EQ(Open(235, least.values(), [&](QWidget* d) {
              qt_test::click(1363, d);
              EXPECT_EQ(Text(d, 1360).toStdString(), home.file("lib/*.l55"));
              EXPECT_EQ(Entries(d, 1355), (QStringList{"STANDARD.L55", "other.l55", "[..]", "[sub]"}));
              EXPECT_TRUE(Select(d, 1355, "[sub]"));
              // Entering a folder hangs on a double click, which is raised here by emitting the
              // list's signal for the selected entry.
              emit Control<QListWidget>(d, 1355)->itemDoubleClicked(Control<QListWidget>(d, 1355)->currentItem());
              EXPECT_EQ(Entries(d, 1355), (QStringList{"deep.L55", "[..]"}));
              EXPECT_TRUE(Select(d, 1355, "[..]"));
              emit Control<QListWidget>(d, 1355)->itemDoubleClicked(Control<QListWidget>(d, 1355)->currentItem());
              EXPECT_TRUE(Select(d, 1355, "STANDARD.L55"));
              EXPECT_EQ(Entries(d, 1350).size(), static_cast<int>(names.size()));
              EXPECT_FALSE(Control(d, 1972)->isEnabled());
              EXPECT_TRUE(Select(d, 1350, QString::fromStdString(shape)));
              EXPECT_TRUE(Control(d, 1972)->isEnabled());
              Type(d, 1708, "X1");
              Press(d, 1);
            }),
            1);
  ASSERT_NE(shp_find(shape.c_str()), nullptr);
  EXPECT_EQ(least.ShapeName(), shape);
  EXPECT_EQ(place_remembered().lib_entry, "STANDARD.L55");
  char name[SHP_NAME_LEN + 1];
  std::snprintf(name, sizeof name, "%s", shape.c_str());
  ASSERT_NE(cmp_create_with_shape(0, 0, shp_get(name), "X1", "", 0, 0), nullptr);
  ASSERT_EQ(ddf_save(0), 1);
  ASSERT_EQ(ddf_load(), 0);
  ASSERT_NE(cmp_find_by_ref("X1"), nullptr);
  EXPECT_EQ(std::string(cmp_find_by_ref("X1")->shape->name), shape);
}

TEST_F(PlaceComponent, ADesignFileShapeAndTheQuestionsOfAShapeInMemory) {
  // Another design with a shape of its own and one the open design has.
  std::string other = read_file(std::string(SV_SOURCE_DIR) + "/examples/demo_board.ddf");
  const size_t at = other.find("*SR0805");
  ASSERT_NE(at, std::string::npos);
  // Cuts out the R0805 section, up to the start of SIP9, renames the copy to R1206 with a heading
  // of the same seven characters and puts it in front, giving a design with one shape the open one
  // lacks.
  std::string copy = other.substr(at, other.find("*SSIP9") - at);
  copy.replace(0, 7, "*SR1206");
  other.insert(at, copy);
  Write("designs/other.ddf", other);
  place_remembered().lib_pattern = home.file("*.l55");
  place_remembered().ddf_pattern = home.file("designs/*.ddf");
  // R1206 is new and loads without a question. R0805 is in memory already, so a box asks first and
  // the queued answer 7 lets the dialog finish. NOSUCH is not in the file, so an error is shown
  // and the dialog stays open.
  struct Case { const char* shape; int32_t answer; bool loads; } cases[] = {
      {"R1206", -1, true}, {"R0805", 7, true}, {"NOSUCH", -1, false}};
  int n = 0;
  for (const Case& c : cases) {
    shell.boxes.clear();
    if (c.answer > 0) shell.answer_box(c.answer);
    CPlaceComponentDlg least;
    bool open_after_ok = false;
    const int32_t r = Open(235, least.values(), [&](QWidget* d) {
      qt_test::click(1365, d);
      EXPECT_TRUE(Select(d, 1355, "other.ddf"));
      EXPECT_EQ(Entries(d, 1350), (QStringList{"DIP8", "R0805", "R1206", "SIP9"}));
      // A fresh reference per pass, D1 to D3, keeps the check for used references out of the way.
      Type(d, 1708, QString("D%1").arg(++n));
      // Typed without selecting an entry, so this name is the one looked for.
      Type(d, 1324, c.shape);
      Press(d, 1);
      open_after_ok = d->isVisible();
      if (open_after_ok) Press(d, 2);
    });
    EXPECT_EQ(r, c.loads ? 1 : 0) << c.shape;
    EXPECT_EQ(open_after_ok, !c.loads);
    if (c.answer > 0) {
      ASSERT_EQ(shell.boxes.size(), 1u);
      EXPECT_EQ(shell.boxes[0].style, 1);   // 733: Yes/No
    } else if (!c.loads) {
      EXPECT_EQ(box_texts(), std::vector<std::string>{"Error reading shape from file."});
    }
  }
  EXPECT_NE(shp_find("R1206"), nullptr);
}
}  // namespace
