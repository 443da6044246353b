// The board view over the demonstration board: the whole board at full
// zoom, the zoom engine's table and limits, and the scroll bars.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include "core/board/core_start.h"

#include "core/board/cmplist_import.h"
#include "core/board/design_file.h"
#include "platform/sys/config.h"
#include "platform/sys/message_box.h"
#include "platform/sys/module.h"
#include <unistd.h>
#include "core/services.h"
#include "shell/view/birds_eye.h"
#include "shell/view/vexon_view.h"
#include "tests/core/board/design_file_fixture.h"
#include "tests/support/qt/qt_harness.h"

namespace {
// Each test drives a real view over the loaded demonstration board through its public calls or
// synthetic mouse and key events, then reads back the world window, the scale, the paint count or
// the canvas pixels. BoardView loads the board first and then sizes the view, because the pixel
// positions and scales in the tests assume an 800 by 600 viewport. BirdsEye builds on it and adds
// a small overview bar, tied to the view by its window_changed callback. The cursor step and the
// interaction state are set through free functions outside the view, so tests set what they need
// themselves.
class BoardView : public DesignFileTest {
 protected:
  void SetUp() override {
    DesignFileTest::SetUp();
    load_demo_board();
    // A fatal assertion inside load_demo_board() ends only that helper, so the failure is checked
    // here. The view then stays null, which TearDown can still delete.
    if (HasFatalFailure()) return;
    view = new CVexonView;
    view->show();
    view->resize(800, 600);
    QApplication::processEvents();
    // Corrects for the space that the frame and scroll bars take: 1600 - w is 800 + (800 - w). A
    // viewport laid out 785 pixels wide, for instance, makes the widget 815 wide. The events must
    // be processed first, or the viewport would not yet have its real size.
    view->resize(1600 - view->viewport()->width(), 1200 - view->viewport()->height());
    QApplication::processEvents();
  }
  void TearDown() override {
    delete view;
    DesignFileTest::TearDown();
  }
  ViewWindow window() const {
    ViewWindow w;
    view->GetWindow(&w);
    return w;
  }
  // The difference is taken in 64 bits because a window scrolled or zoomed near the limits has
  // coordinates around a billion on either side, and their difference can come close to or pass
  // the 32-bit maximum of 2147483647.
  static int64_t width(const ViewWindow& w) { return int64_t{w.right} - w.left; }
  // FNV-1a over the canvas's palette indices.
  uint64_t canvas_hash() const {
    uint64_t h = 1469598103934665603ull;
    for (uint8_t b : view->canvas().bytes()) h = (h ^ b) * 1099511628211ull;
    return h;
  }
  CVexonView* view = nullptr;
};

TEST_F(BoardView, FullZoomShowsTheWholeBoard) {
  ASSERT_EQ(view->GetClientSize(), QSize(800, 600));
  view->Zoom(0);
  int32_t x1, y1, x2, y2;
  dsg_get_extents(&x1, &y1, &x2, &y2);
  // The far corner is the last pixel's: the window reaches the extents to
  // within a pixel.
  ViewWindow w = window();
  // scale() counts world units per 100 pixels, so a scale of 10000 means 100 units per pixel.
  const int32_t pixel = static_cast<int32_t>(view->scale() / 100);
  EXPECT_LE(w.left, x1);
  EXPECT_GE(w.right, x2 - pixel);
  EXPECT_LE(w.bottom, y1);
  EXPECT_GE(w.top, y2 - pixel);
  EXPECT_EQ(core_display_state().view_window[0], w.left);
  EXPECT_EQ(view->redraw_request(), 0);   // served by the paint
  qt_test::screenshot(view, "board_full");
  // The hash covers every canvas byte, so any change to a drawn pixel, a palette index or the
  // canvas size needs a new expected value. The screenshot above shows what was drawn.
  EXPECT_EQ(canvas_hash(), 4244075795217860484ull) << std::hex << canvas_hash();

  view->Zoom(7);
  qt_test::screenshot(view, "board_zoom_in");
  view->Scroll(0, kPageDown);
  view->Scroll(1, kPageDown);
  qt_test::screenshot(view, "board_scrolled");
}

TEST_F(BoardView, ZoomInHalvesAndZoomOutDoubles) {
  view->Zoom(0);
  const int64_t full = width(window());
  view->SetCrossHair(0, 0);
  view->Zoom(2);
  EXPECT_NEAR(width(window()), full / 2, full / 100);
  view->Zoom(2);
  // The tolerance stays at a hundredth of the full width, which is 4% of the quarter width
  // expected here.
  EXPECT_NEAR(width(window()), full / 4, full / 100);
  EXPECT_EQ(view->redraw_request(), 0);

  for (int i = 0; i < 12; ++i) view->Zoom(8);   // out until the world is in view
  view->Zoom(3);
  // The outermost window runs from -1000000000 to 1000000000. Equality is exact because the limit
  // sets the width, not a rounded scale.
  EXPECT_EQ(width(window()), 2000000000);
  EXPECT_EQ(window().left, -1000000000);
}

TEST_F(BoardView, ScaleFloorAndWorldEdge) {
  // A width of 100 units over 800 pixels would be a scale of 12.5, so the floor of 10000 must take
  // over. SetZoomWindow only supplies the rectangle; Zoom(1) applies it.
  view->SetZoomWindow(0, 0, 100, 100);   // far below 10,000 per 100 pixels
  view->Zoom(1);
  EXPECT_EQ(view->scale(), 10000);
  EXPECT_EQ(core_display_state().pixel_size, 101);
  // From the first pixel to the last there are 799 steps, not 800: 799 * 100 units gives 79900.
  EXPECT_EQ(width(window()), 799 * 10000 / 100);   // to the last pixel

  // The rectangle is centred exactly on the world's right edge, so half of it lies outside. The
  // checks below want the window moved back to end within two pixels of the edge, without its left
  // side being stretched far out.
  view->SetZoomWindow(999000000, 0, 1001000000, 1000000);   // beyond the right edge
  view->Zoom(1);
  EXPECT_LE(window().right, 1000000000);
  EXPECT_GT(window().right, 1000000000 - 2 * view->scale() / 100);
  EXPECT_GT(window().left, 990000000);
}

TEST_F(BoardView, ScrollAtTheRangeEndDoesNotRepaint) {
  view->Zoom(0);
  QScrollBar* h = view->horizontalScrollBar();
  // The end check below allows a right edge up to 1100000000; at 100,000 world units per bar step,
  // -11000 is the same distance on the left.
  EXPECT_EQ(h->minimum(), -11000);
  const ViewWindow before = window();
  view->Scroll(0, kLineDown);
  EXPECT_GT(window().left, before.left);
  EXPECT_EQ(width(window()), width(before));

  view->Scroll(0, kBottom);
  // The count is taken after the first jump to the end, which may paint. The two calls that follow
  // cannot move the window any further and so must not add to it.
  const int paints = view->paints();
  const ViewWindow end = window();
  view->Scroll(0, kBottom);
  view->Scroll(0, kLineDown);
  EXPECT_EQ(view->paints(), paints);
  EXPECT_EQ(window().left, end.left);
  EXPECT_LE(window().right, 1100000000);
}
}  // namespace

namespace {
int g_f7 = 0;
int32_t count_f7(int32_t) { return ++g_f7; }

TEST_F(BoardView, CrossHairSnapsHalvesAwayFromZeroButNotInTheZoomWindow) {
  cursor_set_step(1270000, 0, 0);
  // With a step of 1270000, 1900000 is 1.496 steps and goes down to one, 1905000 is exactly 1.5
  // and goes up to two, and -635000 is -0.5 and goes out to minus one. The last row is already on
  // a step, the one case where SnapToCursorStep returns 1.
  struct Row { int32_t in, out; } rows[] = {
      {1900000, 1270000}, {1905000, 2540000}, {-635000, -1270000}, {1270000, 1270000}};
  for (const Row& r : rows) {
    CPoint p{r.in, 0};
    EXPECT_EQ(view->SnapToCursorStep(&p), r.in == r.out ? 1 : 0) << r.in;
    EXPECT_EQ(p.x, r.out) << r.in;
  }
  view->Zoom(0);
  const CPoint at{1900000, 1905000};
  view->UpdateCrossHair(1, &at);
  EXPECT_TRUE(view->crosshair_drawn());
  EXPECT_EQ(view->crosshair().x, 1270000);
  EXPECT_EQ(view->crosshair().y, 2540000);
  qt_test::screenshot(view, "crosshair");
  // In this mode the same point must arrive unrounded, so that a zoom box can start and end at any
  // position.
  view->SetMouseMode(2);
  view->UpdateCrossHair(0, &at);
  EXPECT_EQ(view->crosshair().x, 1900000);
  EXPECT_EQ(view->crosshair().y, 1905000);
  view->UpdateCrossHair(2);
  EXPECT_FALSE(view->crosshair_drawn());
}

TEST_F(BoardView, ArrowKeyAtAFineScaleMovesTwoPixels) {
  cursor_set_step(2540, 0, 0);          // 0.1 mil
  view->SetZoomWindow(0, 0, 800000, 600000);
  view->Zoom(1);                        // 1,000 nm per pixel: a step is 2.5 pixels
  const CPoint at{4000000, 3000000};
  view->UpdateCrossHair(1, &at);
  view->SetZoomWindow(0, 0, 8000000, 6000000);
  view->Zoom(1);                        // 10,000 nm per pixel: a step is a quarter pixel
  // The start is read back from the view because the requested 4000000 is not a multiple of 2540;
  // the nearest one is 4000500.
  const int32_t x0 = view->crosshair().x;
  QTest::keyClick(view, Qt::Key_Right);
  const int64_t moved = view->crosshair().x - x0;
  EXPECT_EQ(moved % 2540, 0);
  // At 1000000 units per 100 pixels, one step of 2540 would round down to 0 pixels. Eight steps
  // are 20320 units, which gives 2, while seven give only 1.
  EXPECT_GE(moved * 100 / view->scale(), 2);
  EXPECT_LE(moved * 100 / view->scale(), 3);
}

TEST_F(BoardView, ZoomWindowClicksAndMiddleButtonChords) {
  view->Zoom(0);
  view->SetMouseMode(2);
  // Both corners must be converted before the clicks, since the second click changes the scale
  // that world_of uses.
  const CPoint a = view->world_of({100, 100}), b = view->world_of({300, 250});
  const int64_t box = int64_t{b.x} - a.x;
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(100, 100));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(300, 250));
  EXPECT_EQ(view->mouse_mode(), 0);
  ViewWindow w = window();
  // The box is 200 by 150 pixels, the same 4:3 shape as the viewport, so its width alone decides
  // the new window width.
  EXPECT_NEAR(width(w), box, box / 50);   // the box's width at the new scale
  EXPECT_NEAR((int64_t{w.left} + w.right) / 2, (int64_t{a.x} + b.x) / 2, box / 50);

  const int64_t before = width(window());
  view->SetCrossHair(view->world_of({400, 300}).x, view->world_of({400, 300}).y);
  QTest::mousePress(view->viewport(), Qt::MiddleButton, {}, QPoint(400, 300));
  // The event is built by hand so that its button state still lists the middle button while the
  // right one goes up, which is what makes it a chord.
  QMouseEvent right_up(QEvent::MouseButtonRelease, QPointF(400, 300), QPointF(400, 300),
                       Qt::RightButton, Qt::MiddleButton, Qt::NoModifier);
  QApplication::sendEvent(view->viewport(), &right_up);
  EXPECT_NEAR(width(window()), before / 2, before / 50);   // right up with the middle held: in
  QMouseEvent left_up(QEvent::MouseButtonRelease, QPointF(400, 300), QPointF(400, 300),
                      Qt::LeftButton, Qt::MiddleButton, Qt::NoModifier);
  QApplication::sendEvent(view->viewport(), &left_up);
  EXPECT_NEAR(width(window()), before, before / 50);        // left up: out again
}

TEST_F(BoardView, DoubleClickEditsOnlyWithoutARunningCommand) {
  int edits = 0;
  view->edit_at_point = [&](int32_t, int32_t) { return ++edits; };
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, QPoint(50, 50));
  EXPECT_EQ(edits, core_interaction_state() == 0 ? 1 : 0);
  ASSERT_EQ(core_interaction_state(), 0);
  core_interaction_state_set(1);
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, QPoint(50, 50));
  EXPECT_EQ(edits, 1);
  // The state lives outside the view and would otherwise carry over into later tests.
  core_interaction_state_set(0);
}

TEST_F(BoardView, FunctionKeysWaitForTheReadyTimer) {
  keypre_init(0);
  keypre_set(519, count_f7);
  g_f7 = 0;
  view->FunctionKey(32933);
  EXPECT_EQ(g_f7, 0);
  // qWait keeps the event loop running, so the timer really advances during the wait.
  QTest::qWait(1500);
  EXPECT_FALSE(view->ready());   // timer 35 runs 3 s
  view->FunctionKey(32933);
  EXPECT_EQ(g_f7, 0);
  EXPECT_TRUE(QTest::qWaitFor([this] { return view->ready(); }, 20000));
  view->FunctionKey(32933);
  // A count of one also shows that the two early key presses were dropped, not queued until the
  // view was ready.
  EXPECT_EQ(g_f7, 1);
  keypre_exit();
}
}  // namespace

namespace {
TEST_F(BoardView, LayerKeysToggleExistingLayersOnly) {
  view->Zoom(0);
  ASSERT_EQ(disp_get_layer_visible(2), 1);
  QTest::keyClick(view, Qt::Key_B);
  EXPECT_EQ(disp_get_layer_visible(2), 0);
  qt_test::screenshot(view, "bottom_hidden");
  QTest::keyClick(view, Qt::Key_B);
  EXPECT_EQ(disp_get_layer_visible(2), 1);
  const int paints = view->paints();
  QTest::keyClick(view, Qt::Key_9);   // no inner layer 9 on this board
  EXPECT_EQ(view->paints(), paints);
}
}  // namespace

namespace {
class BirdsEye : public BoardView {
 protected:
  void SetUp() override {
    BoardView::SetUp();
    if (HasFatalFailure()) return;
    bar = new CBirdsEyeBar;
    bar->resize(220, 190);
    bar->viewer()->SetView(view);
    // The callback reaches the viewer through bar, so it must be cleared before bar is deleted, as
    // TearDown does.
    view->window_changed = [this] { bar->viewer()->UpdateViewRect(0); };
    bar->show();
    view->Zoom(0);
    view->Zoom(7);
    QApplication::processEvents();
  }
  void TearDown() override {
    if (view) view->window_changed = nullptr;
    delete bar;
    BoardView::TearDown();
  }
  CBirdsEyeViewer* viewer() const { return bar->viewer(); }
  CBirdsEyeBar* bar = nullptr;
};

TEST_F(BirdsEye, DragZoomsTheViewAndAClickDoesNot) {
  qt_test::screenshot(bar, "birds_eye");
  // The two zooms in SetUp moved the marker, yet the board picture was drawn only once.
  EXPECT_EQ(viewer()->pictures(), 1);
  const ViewWindow before = window();
  QTest::mouseClick(viewer(), Qt::LeftButton, {}, QPoint(50, 50));
  EXPECT_EQ(window().left, before.left);
  EXPECT_EQ(width(window()), width(before));

  QTest::mousePress(viewer(), Qt::LeftButton, {}, QPoint(40, 40));
  QTest::mouseMove(viewer(), QPoint(80, 70));
  QMouseEvent move(QEvent::MouseMove, QPointF(80, 70), QPointF(80, 70), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewer(), &move);
  QTest::mouseRelease(viewer(), Qt::LeftButton, {}, QPoint(80, 70));
  const QPoint a = viewer()->logical_of({40, 40}), b = viewer()->logical_of({80, 70});
  // Converts logical units to world units, 1200 to every 25400000. Multiplying first keeps the
  // fraction: 25400000 / 1200 alone would lose two thirds of a unit each time.
  const int64_t box = int64_t{b.x() - a.x()} * 25400000 / 1200;
  EXPECT_NEAR(width(window()), box, box / 20);
}

TEST_F(BirdsEye, ReleaseOutsideTheViewerIsClamped) {
  QTest::mousePress(viewer(), Qt::LeftButton, {}, QPoint(10, 10));
  QMouseEvent move(QEvent::MouseMove, QPointF(30, 30), QPointF(30, 30), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewer(), &move);
  QMouseEvent up(QEvent::MouseButtonRelease, QPointF(5000, 5000), QPointF(5000, 5000),
                 Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(viewer(), &up);
  const QPoint corner = viewer()->logical_of({viewer()->width() - 1, viewer()->height() - 1});
  ViewWindow w = window();
  // The slack is 200 view pixels, because scale() already covers 100. Without the clamp, a release
  // at 5000 would put the right edge far beyond it.
  EXPECT_LE(int64_t{w.right}, int64_t{corner.x()} * 25400000 / 1200 + 2 * view->scale());
}

TEST_F(BirdsEye, RightClickKeepsTheScale) {
  const int64_t scale = view->scale();
  const ViewWindow before = window();
  QTest::mouseClick(viewer(), Qt::RightButton, {}, QPoint(30, 30));
  EXPECT_EQ(view->scale(), scale);
  EXPECT_NE(window().left, before.left);
}

TEST_F(BirdsEye, ZeroSizeViewerAndMarkerWithoutRedrawingTheBoard) {
  const int pictures = viewer()->pictures();
  view->Zoom(7);
  view->Zoom(8);
  QApplication::processEvents();
  EXPECT_EQ(viewer()->pictures(), pictures);   // only the marker moved
  CBirdsEyeViewer empty;
  empty.resize(0, 0);
  EXPECT_EQ(empty.ComputeScale(), 105833333);
}
}  // namespace

namespace {
std::vector<std::string> g_post_boxes;
// Stands in for the modal box: it records the text and answers at once, so the test does not wait
// for a user.
int32_t post_box(const std::string& text, const std::string&, uint32_t) {
  g_post_boxes.push_back(text);
  return 1;
}

TEST_F(BoardView, PostProcessingRunsTheModuleInTheProgramDirectory) {
  g_post_boxes.clear();
  const sys::MessageBoxHandler old = sys::set_message_box_handler(post_box);
  sys::Module post("libTazmirel.so");
  ASSERT_TRUE(post.loaded()) << post.error();
  auto calls = reinterpret_cast<const char* (*)()>(post.symbol("TazmirelCalls"));
  ASSERT_NE(calls, nullptr);
  // The module's call log grows over the life of the process, so its length now marks where this
  // test's entries begin.
  const std::string before = calls();
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  shell.boxes.clear();
  EXPECT_EQ(view->Command(57607), 1);
  EXPECT_EQ(view->Command(32923), 1);
  const std::string made = std::string(calls()).substr(before.size());
  const std::string ipf = SV_SOURCE_DIR "/examples/demo_board.IPF";
  EXPECT_EQ(made, "plot " + ipf + " 0 " + sys::program_dir() + "\ndrill " + ipf + " 0 " +
                      sys::program_dir() + "\n");
  ASSERT_EQ(g_post_boxes.size(), 2u);   // one modal box per call
  EXPECT_NE(g_post_boxes[0].find("demo_board.IPF"), std::string::npos);
  char now[4096];
  ASSERT_NE(getcwd(now, sizeof now), nullptr);
  EXPECT_STREQ(now, cwd);   // the directory is given back

  dsg_set_path("");
  EXPECT_EQ(view->Command(57608), 1);
  EXPECT_EQ(std::string(calls()).size(), before.size() + made.size());   // nothing called
  EXPECT_EQ(g_post_boxes.size(), 2u);
  ASSERT_EQ(shell.boxes.size(), 1u);      // error 49
  EXPECT_EQ(shell.boxes[0].text, "Error: No design loaded");
  sys::set_message_box_handler(old);
}
}  // namespace
