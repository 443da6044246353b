// The shape editor's element information dialogs, opened through the
// frame's forms that "Info object" constructs, on elements put into the
// editor's buffers: the fields in both board units, the nearer neighbour of
// an outline point, and the rounding of pad angles against the cut label
// angles.
#include "shell/dialogs/shape_info_dlgs.h"

#include <QLineEdit>

#include "core/board/shape_editor.h"
#include "core/board/shape_records.h"
#include "core/board/shapes.h"
#include "platform/ui/control_ids.h"
#include "shell/dialog_state.h"
#include "tests/dialogs/board_dialogs_fixture.h"

namespace {

constexpr int32_t MIL = 25400;

class ShapeInfoDialogs : public BoardDialogsTest {
 protected:
  void SetUp() override {
    BoardDialogsTest::SetUp();
    register_shape_info_dialogs();
    Load("checks/small_board.ddf", "board.ddf");
    unit_ = board_unit_get();
    board_unit_set(1);
    shape_edit_buffers_alloc();
    shp_edit_buffers_clear();
    ShapeEditBuffers& b = shp_edit_buffers();
    std::snprintf(b.name, sizeof b.name, "%s", "SOT23");
    // Two polylines: a triangle's three points, then one lone point.
    const ShapePoint points[] = {{0 | SHP_NEW_LINE, 0}, {100 * MIL, 0}, {100 * MIL, 50 * MIL},
                                 {-40 * MIL | SHP_NEW_LINE, -20 * MIL}};
    for (const ShapePoint& p : points) b.points[b.point_count++] = p;
    b.pads[0] = {{12, 5759, 0x3, -50 * MIL, 25 * MIL}};
    b.pads[1] = {{7, -5760, 0x1, 50 * MIL, -25 * MIL}};
    b.pad_count = 2;
    strpool_set(b.pin_names, "1", 0, 0);
    strpool_set(b.pin_names, "GATE", 1, 1);
    b.arcs[0] = {10 * MIL, -10 * MIL, 1270000, 5760, -11520};
    b.arc_count = 1;
    b.name_label = {60 * MIL, 50 * MIL, 100, 0, 70 * MIL, 5759};
    b.alias_label = {40 * MIL, 30 * MIL, 100, -10 * MIL, -70 * MIL, -1};
  }
  void TearDown() override {
    board_unit_set(unit_);
    BoardDialogsTest::TearDown();
  }
  static std::vector<std::string> Fields(QWidget* w, std::initializer_list<int> ids) {
    std::vector<std::string> out;
    for (int id : ids) {
      auto* e = qt_test::find<QLineEdit>(id, w);
      EXPECT_TRUE(e && e->isReadOnly()) << id;
      out.push_back(e ? e->text().toStdString() : "<missing>");
    }
    return out;
  }
  // Runs the form; the answer reads the fields and shoots the first showing.
  void Show(CLeastDialog&& form, std::initializer_list<int> ids, const std::vector<std::string>& expected,
            const QString& shot = {}) {
    answers.then([&](QWidget* w) {
      EXPECT_EQ(w->objectName().toInt(), form.template_id());
      EXPECT_EQ(Fields(w, ids), expected);
      if (!shot.isEmpty()) Shot(w, shot);
      qt_test::click(ui::IDOK, w);
    });
    EXPECT_EQ(form.DoModal(), 1);
  }
  int32_t unit_ = 1;
};

TEST_F(ShapeInfoDialogs, PadInfoShowsNameRoundedAngleCodeLayersAndPosition) {
  ShapeEditBuffers& b = shp_edit_buffers();
  Show(CShapePadInfoDlg(&b.pads[0]), {1896, 1805, 1806, 1897, 1898, 1899},
       {"1", "90", "12", "++", "I-50.00", "I 25.00"}, "291");
  Show(CShapePadInfoDlg(&b.pads[1]), {1896, 1805, 1806, 1897, 1898, 1899},
       {"GATE", "-90", "7", "+-", "I 50.00", "I-25.00"});
  board_unit_set(0);
  Show(CShapePadInfoDlg(&b.pads[1]), {1898, 1899}, {"M 1.270000", "M-0.635000"});
}

TEST_F(ShapeInfoDialogs, VertexInfoShowsThePointAndItsNearerNeighbour) {
  ShapeEditBuffers& b = shp_edit_buffers();
  struct Case {
    int point;
    int32_t x, y;  // the picked point
    const char* second;
  } cases[] = {
      {1, 40 * MIL, 0, "  I 0.00,  I 0.00"},            // nearer the one before
      {1, 100 * MIL, 40 * MIL, "I 100.00, I 50.00"},     // nearer the one after
      {2, 100 * MIL, 50 * MIL, "I 100.00,  I 0.00"},     // the last point: the one before it
      {0, 0, 0, "I 100.00,  I 0.00"},                    // the first: the one after it
      {3, -40 * MIL, -20 * MIL, ""},                     // a lone point at the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.point);
    char first[100];
    const ShapePoint& p = b.points[c.point];
    char x[40], y[40];
    coord_format(p.x & ~SHP_NEW_LINE, x, 1);
    coord_format(p.y, y, 1);
    std::snprintf(first, sizeof first, "%8s,%8s", x, y);
    Show(CShapeVertexInfoDlg(&b.points[c.point], c.x, c.y), {1900, 1901}, {first, c.second},
         c.point == 2 ? "292" : "");
  }
}

TEST_F(ShapeInfoDialogs, ArcInfoShowsTheRadiusInNanometresInEitherUnit) {
  ShapeEditBuffers& b = shp_edit_buffers();
  Show(CShapeArcInfoDlg(&b.arcs[0]), {1993, 1994, 1995, 1996}, {" I 10.00, I-10.00", "1270000", "90", "-180"},
       "313");
  board_unit_set(0);
  Show(CShapeArcInfoDlg(&b.arcs[0]), {1993, 1994}, {"M 0.254000,M-0.254000", "1270000"});
}

// A label's angle is cut, not rounded: 5,759 shows 89 where a pad shows 90,
// and -1 shows -1.
TEST_F(ShapeInfoDialogs, NameAndAliasInfoShowTheLabels) {
  const std::initializer_list<int> ids = {1902, 1903, 1807, 1808, 1904, 1905};
  Show(CShapeNameInfoDlg(293, 1), ids, {"SOT23", "I 50.00", "I 60.00", "89", "I 0.00", "I 70.00"}, "293");
  Show(CShapeNameInfoDlg(294, 0), ids, {"Alias", "I 30.00", "I 40.00", "-1", "I-10.00", "I-70.00"}, "294");
  answers.then([&](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), "Shape alias info");
    qt_test::click(ui::IDOK, w);
  });
  CShapeNameInfoDlg(294, 0).DoModal();
  EXPECT_EQ(shell.dialogs, (std::vector<int32_t>{293, 294, 294}));
}

// A shape of the loaded design in the editor's buffers, its element found
// as "Info object" finds it: each pad shows its own pin name.
TEST_F(ShapeInfoDialogs, APadOfALoadedShapeShowsItsPinName) {
  const ShapeRec* shape = shp_find("R0805");
  ASSERT_NE(shape, nullptr);
  shp_edit_load(shape);
  for (const auto& [x, name] : {std::pair<int32_t, const char*>{-1016000, "1"}, {1016000, "2"}}) {
    int32_t kind = 0;
    void* e = shp_edit_find_element(x, 0, 31, &kind);
    ASSERT_EQ(kind, SHP_EL_PAD) << name;
    Show(CShapePadInfoDlg(static_cast<ShpPad*>(e)), {1896, 1898}, {name, x < 0 ? "I-40.00" : "I 40.00"});
  }
}

}  // namespace
