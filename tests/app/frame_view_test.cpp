// The board view hosted in the frame: the design at full zoom after the
// command line's open, the frame's zoom command reaching the view, the
// coordinate panes after a mouse move, and the bird's eye showing the board.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <fstream>
#include <sstream>

#include "core/board/cmplist_import.h"
#include "core/board/core_start.h"
#include "core/services.h"
#include "platform/sys/config.h"
#include "shell/app/app_paths.h"
#include "shell/app/main_frame.h"
#include "shell/app/vexon_app.h"
#include "shell/view/birds_eye.h"
#include "shell/view/vexon_view.h"
#include "tests/support/qt/qt_harness.h"
#include "tests/support/temp_home.h"

namespace {
// Starts the whole application on a copy of the demo board in a temporary home and checks what its
// main window paints and reports. The fixture writes the board under the home's Project directory
// and passes the home and the bare file name on a command line, so each test begins with the
// design open. The tests then drive the view through frame commands or Qt events sent straight to
// its viewport, and judge painting by the share of pixels unlike the background.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class FrameView : public ::testing::Test {
 protected:
  void SetUp() override {
    app_data_names_reset();
    const std::string designs = home.path() + "/Project";
    ::mkdir(designs.c_str(), 0755);
    std::ofstream(designs + "/demo_board.ddf", std::ios::binary)
        << slurp(std::string(SV_SOURCE_DIR) + "/examples/demo_board.ddf");
    std::string dir = home.path();
    // The argument strings are all in place before their pointers are taken, because growing the
    // vector later could move them and leave argv dangling.
    std::vector<std::string> args{"/D", dir, "demo_board.ddf"};
    std::vector<char*> argv{const_cast<char*>("vexon")};
    for (std::string& a : args) argv.push_back(a.data());
    int status = 0;
    ASSERT_TRUE(app.InitInstance(static_cast<int>(argv.size()), argv.data(), &status));
    app.frame()->resize(1100, 800);
    QApplication::processEvents();
    QApplication::processEvents();
    view = app.frame()->view();
  }
  void TearDown() override {
    app.ExitInstance();
    app_data_names_reset();
    disp_state_reset();
  }
  // Members are destroyed in reverse order, so the application goes before the scripted answers
  // and before the directory it was started on.
  TempHome home;
  qt_test::ModalAnswers answers;
  CVexonApp app;
  CVexonView* view = nullptr;
};

// The share of pixels that differ from the top-left one.
double drawn_share(const QImage& img) {
  const QRgb bg = img.pixel(0, 0);
  int64_t n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) != bg;
  return static_cast<double>(n) / (static_cast<double>(img.width()) * img.height());
}
}  // namespace

TEST_F(FrameView, TheOpenedBoardFillsTheViewAndZoomInReachesIt) {
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(app.frame()->centralWidget(), view);
  EXPECT_EQ(app.frame()->GetDrawView(), view);
  view->Zoom(0);  // the frame was resized after the open
  QApplication::processEvents();
  int32_t x1, y1, x2, y2;
  dsg_get_extents(&x1, &y1, &x2, &y2);
  ViewWindow w;
  view->GetWindow(&w);
  // One pixel of slack in board units, fraction dropped: a scale of 25,450 gives 254. It is
  // granted only at the right and top edges.
  const int32_t pixel = static_cast<int32_t>(view->scale() / 100);
  EXPECT_LE(w.left, x1);
  EXPECT_GE(w.right, x2 - pixel);
  EXPECT_LE(w.bottom, y1);
  EXPECT_GE(w.top, y2 - pixel);
  EXPECT_GT(drawn_share(view->viewport()->grab().toImage()), 0.02);
  qt_test::screenshot(app.frame(), "frame_board");

  // Taken after the full zoom above, so the last check can ask for exactly the same scale; a
  // smaller one means closer in.
  const int64_t full = view->scale();
  app.frame()->OnCommand(32847);  // Zoom In
  EXPECT_LT(view->scale(), full);
  app.frame()->OnCommand(32850);  // Zoom Full
  EXPECT_EQ(view->scale(), full);
}

TEST_F(FrameView, AMouseMoveShowsTheCoordinatesInTheStatusPanes) {
  QEnterEvent enter(QPointF(200, 150), QPointF(200, 150), view->viewport()->mapToGlobal(QPointF(200, 150)));
  QApplication::sendEvent(view->viewport(), &enter);
  // No button is held, so this is a plain hover and not a drag.
  QMouseEvent move(QEvent::MouseMove, QPointF(210, 160), view->viewport()->mapToGlobal(QPointF(210, 160)),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(view->viewport(), &move);
  QApplication::processEvents();
  ASSERT_TRUE(view->crosshair_drawn());
  const CPoint c = view->crosshair();
  // The panes show the snapped cross-hair relative to the reference point.
  int32_t rx = 0, ry = 0;
  brd_ref_point_get(&rx, &ry);
  auto coord = [](int32_t v) {
    char buf[48];
    coord_format(v, buf, 1);
    return QString(buf);
  };
  EXPECT_EQ(app.frame()->pane(2)->text(), coord(c.x - rx));
  EXPECT_EQ(app.frame()->pane(3)->text(), coord(c.y - ry));
  // Pane 2 starts out as 00000, so this rules out a match with a pane that was never updated.
  EXPECT_NE(app.frame()->pane(2)->text(), "00000");
}

TEST_F(FrameView, TheBirdsEyeDockShowsTheBoard) {
  CBirdsEyeBar* bar = app.frame()->birdseye_body();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(app.frame()->birdseye_bar()->widget(), bar);
  EXPECT_GE(bar->viewer()->pictures(), 1);
  EXPECT_GT(drawn_share(bar->viewer()->grab().toImage()), 0.02);
  qt_test::screenshot(app.frame()->birdseye_bar(), "frame_birds_eye");
}
