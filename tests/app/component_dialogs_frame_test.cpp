// The shape, component and copper-area dialogs opened the way a user opens
// them in the main window: from their menu commands and by double clicks in
// the board view, with the picks of their ">>" buttons scripted.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <algorithm>
#include <memory>
#include <string>

#include "core/board/components.h"
#include "core/board/core_start.h"
#include "core/board/design_file.h"
#include "core/board/layers.h"
#include "core/board/shape_editor.h"
#include "core/board/shape_records.h"
#include "core/board/shapes.h"
#include "core/copper/copper_areas.h"
#include "core/copper/trace_cmds.h"
#include "core/copper/trace_store.h"
#include "core/services.h"
#include "data/strings/vexon_strings.h"
#include "platform/sys/config.h"
#include "platform/sys/registry.h"
#include "platform/sys/resources.h"
#include "platform/ui/control_ids.h"
#include "shell/app/main_frame.h"
#include "shell/dialog_state.h"
#include "shell/dialogs/component_dlgs.h"
#include "shell/dialogs/copper_area_dlgs.h"
#include "shell/dialogs/dialog_registry.h"
#include "shell/dialogs/shape_dlgs.h"
#include "shell/view/vexon_view.h"
#include "tests/app/frame_fixture.h"
#include "tests/support/qt/dialog_port.h"
#include "tests/support/qt/qt_harness.h"
#include "tests/support/scripted_shell.h"
#include "tests/support/temp_home.h"

namespace {
class ComponentDialogsFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    frame_test::start_core();
    register_component_dialogs();
    register_copper_area_dialogs();
    register_shape_dialogs();
    frame = std::make_unique<CMainFrame>();
    shell = std::make_unique<QtDialogPort>(frame.get());
    frame_test::show_frame(*frame, 1000, 700);
    ASSERT_NO_FATAL_FAILURE(
        frame_test::load_board(home, "examples/demo_board.ddf", "demo_board.ddf", frame.get()));
    place_remembered() = PlaceRemembered{};
  }
  void TearDown() override {
    shell.reset();
    frame.reset();
    area_edit_reset();
    frame_test::end_core();
  }
  void run(int id) { frame_test::run(*frame, id); }
  // A double click of the left button at the world point in the view.
  void DoubleClick(int32_t x, int32_t y) {
    CVexonView* view = frame->view();
    view->SetCrossHair(x, y);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->client_of({x, y}));
    QApplication::processEvents();
  }
  template <class T = QWidget>
  static T* Control(QWidget* d, int id) {
    T* w = qt_test::find<T>(id, d);
    EXPECT_NE(w, nullptr) << id;
    return w;
  }
  static QString Text(QWidget* d, int id) {
    QWidget* w = Control(d, id);
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
    return {};
  }

  TempHome home;
  std::unique_ptr<CMainFrame> frame;
  std::unique_ptr<QtDialogPort> shell;
  qt_test::ModalAnswers answers;
};

// Every dialog of these commands opens over the frame with its controls;
// Cancel ends the command and changes nothing in the saved design.
TEST_F(ComponentDialogsFrame, TheMenuCommandsOpenTheirDialogs) {
  ASSERT_EQ(ddf_save(0), 1);
  const std::string before = read_file(dsg_path());
  const struct { int command, dialog, control; } kCommands[] = {
      {32782, 314, 2006}, {32786, 192, 1350}, {32821, 235, 1708}, {32833, 239, 1830},
      {32969, 265, 1772}, {32974, 277, 1842}, {33000, 289, 1887}, {32794, 112, 1233},
      {33023, 310, 1},
  };
  for (const auto& c : kCommands) {
    int seen = 0;
    answers.then([&](QWidget* d) {
      seen = ui::id_of(d);
      EXPECT_NE(qt_test::find<QWidget>(c.control, d), nullptr) << c.command;
      EXPECT_EQ(d->parentWidget(), frame.get()) << c.command;
      if (!qt_test::click(ui::IDCANCEL, d)) static_cast<QDialog*>(d)->reject();   // 289 has only OK
    });
    run(c.command);
    EXPECT_EQ(seen, c.dialog) << c.command;
    EXPECT_EQ(core_interaction_state(), 0) << c.command;
  }
  ASSERT_EQ(ddf_save(0), 1);
  EXPECT_EQ(read_file(dsg_path()), before);
}

// "&From screen >>" picks U1 on the board: the dialog comes back with its
// shape chosen and the typed name kept, and the copy opens in the editor,
// whose attributes and preferences ("Set origin >>") dialogs then run.
TEST_F(ComponentDialogsFrame, ACopiedShapeFromTheScreenOpensInTheShapeEditor) {
  answers.then([](QWidget* d) {
    EXPECT_EQ(ui::id_of(d), 314);
    qobject_cast<QLineEdit*>(qt_test::find<QWidget>(2006, d))->setText("DIP8B");
    qt_test::click(2005, d);
  });
  shell->typed("U1");   // the component picked by its reference
  answers.then([](QWidget* d) {
    auto* shapes = qt_test::find<QListWidget>(1350, d);
    ASSERT_NE(shapes->currentItem(), nullptr);
    EXPECT_EQ(shapes->currentItem()->text(), "DIP8");
    EXPECT_EQ(Text(d, 2006), "DIP8B");
    qt_test::click(ui::IDOK, d);
  });
  run(32782);
  EXPECT_EQ(shell->dialogs, (std::vector<int32_t>{314, 314}));
  ASSERT_EQ(frame->MenuId(), 191);
  EXPECT_STREQ(shp_edit_buffers().name, "DIP8B");
  EXPECT_EQ(shp_edit_buffers().pad_count, shp_find("DIP8")->pad_count);

  answers.then([](QWidget* d) {
    EXPECT_EQ(ui::id_of(d), 299);
    qt_test::click(1945, d);
    qt_test::click(ui::IDOK, d);
  });
  const int32_t attributes = *shp_edit_attributes().count;
  run(32902);
  const ShapeAttrTable table = shp_edit_attributes();
  ASSERT_EQ(*table.count, attributes + 1);
  EXPECT_TRUE(std::any_of(table.entries, table.entries + *table.count,
                          [](const ShapeAttr& a) { return std::string(a.name) == "KEYWORD1"; }));

  shell->dialogs.clear();
  answers.then([](QWidget* d) { qt_test::click(1892, d); });
  shell->point(0, 0);   // the new origin
  answers.then([](QWidget* d) {
    EXPECT_EQ(ui::id_of(d), 205);
    qt_test::click(ui::IDOK, d);
  });
  run(32908);
  EXPECT_EQ(shell->dialogs, (std::vector<int32_t>{205, 205}));
}

// A double click on U1 opens "Edit component" on it; "&Text position>>"
// moves its reference text and the dialog comes back with the value typed
// before the move.
TEST_F(ComponentDialogsFrame, ADoubleClickOnAComponentEditsItAndTextPositionKeepsTheFields) {
  CompRec* u1 = cmp_find_by_ref("U1");
  const int32_t ref_dx = u1->ref_text.dx, ref_dy = u1->ref_text.dy;
  answers.then([](QWidget* d) {
    EXPECT_EQ(ui::id_of(d), 124);
    EXPECT_EQ(Text(d, 1708), "U1");
    qobject_cast<QLineEdit*>(qt_test::find<QWidget>(1709, d))->setText("NE556");
    qt_test::click(1706, d);
  });
  // The reference text picked, put 2.54 mm to the right, then done.
  shell->point(u1->x + ref_dx, u1->y + ref_dy);
  shell->point(u1->x + ref_dx + 2540000, u1->y + ref_dy);
  shell->key(27);
  shell->key(27);
  answers.then([](QWidget* d) {
    EXPECT_EQ(ui::id_of(d), 124);
    EXPECT_EQ(Text(d, 1709), "NE556");
    qt_test::click(ui::IDOK, d);
  });
  DoubleClick(u1->x, u1->y);
  EXPECT_EQ(shell->dialogs, (std::vector<int32_t>{124, 124}));
  EXPECT_STREQ(u1->value, "NE556");
  EXPECT_NE(u1->ref_text.dx, ref_dx);
}

// A double click inside the area opens "Change Copper Area";
// "&Edit vertices >>" runs "Vertices edit" until "&Close".
TEST_F(ComponentDialogsFrame, ADoubleClickOnAnAreaChangesItAndEditsItsVertices) {
  answers.then([](QWidget* d) {
    EXPECT_EQ(ui::id_of(d), 240);
    qt_test::click(1075, d);
  });
  answers.then([](QWidget* d) {
    EXPECT_EQ(ui::id_of(d), 282);
    qt_test::click(1076, d);   // delete vertex: no vertex picked
  });
  shell->key(27);
  answers.then([](QWidget* d) {
    EXPECT_EQ(ui::id_of(d), 282);
    qt_test::click(1, d);   // "&Close"
  });
  trc_set_cur_layer(2);   // the area's layer
  DoubleClick(0, -8000000);
  EXPECT_EQ(shell->dialogs, (std::vector<int32_t>{240, 282, 282}));
  EXPECT_EQ(core_interaction_state(), 0);
}

// OK without a change stores the area's own values: the saved design stays
// byte for byte the same.
TEST_F(ComponentDialogsFrame, ChangeCopperAreaWithoutAChangeKeepsTheSavedDesign) {
  ASSERT_EQ(ddf_save(0), 1);
  const std::string before = read_file(dsg_path());
  answers.then([](QWidget* d) {
    EXPECT_EQ(ui::id_of(d), 240);
    qt_test::click(ui::IDOK, d);
  });
  trc_set_cur_layer(2);
  DoubleClick(0, -8000000);
  EXPECT_EQ(shell->dialogs, std::vector<int32_t>{240});
  ASSERT_EQ(ddf_save(0), 1);
  EXPECT_EQ(read_file(dsg_path()), before);
}

// OK on a component in the view puts the cross-hair on it; one outside the
// view pans the view to it.
TEST_F(ComponentDialogsFrame, SearchPutsTheCrossHairOnAVisibleComponentAndPansToOneOutside) {
  CVexonView* view = frame->view();
  view->Zoom(0);
  QApplication::processEvents();
  const CompRec* u1 = cmp_find_by_ref("U1");
  answers.then([](QWidget* d) {
    qobject_cast<QComboBox*>(qt_test::find<QWidget>(1842, d))->setEditText("u1");
    qt_test::click(ui::IDOK, d);
  });
  run(32974);
  EXPECT_EQ(view->crosshair().x, u1->x);
  EXPECT_EQ(view->crosshair().y, u1->y);
  EXPECT_TRUE(view->crosshair_drawn());

  // R1 out of a window zoomed in far from it.
  const CompRec* r1 = cmp_find_by_ref("R1");
  view->SetWindow({15000000, -12000000, 22000000, -16000000});
  view->Zoom(6);
  QApplication::processEvents();
  ViewWindow w;
  view->GetWindow(&w);
  ASSERT_FALSE(r1->x >= w.left && r1->x <= w.right && r1->y >= w.bottom && r1->y <= w.top);
  answers.then([](QWidget* d) {
    qobject_cast<QComboBox*>(qt_test::find<QWidget>(1842, d))->setEditText("R1");
    qt_test::click(ui::IDOK, d);
  });
  run(32974);
  view->GetWindow(&w);
  EXPECT_TRUE(r1->x >= w.left && r1->x <= w.right && r1->y >= w.bottom && r1->y <= w.top);
}
}  // namespace
