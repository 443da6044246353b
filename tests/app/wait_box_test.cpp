// The wait box and the launch that waits: the window keeps painting and its
// timers firing while an outside program runs, and the box comes and goes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "core/services.h"
#include "shell/app/main_window.h"
#include "shell/app/qt_ui_port.h"
#include "shell/app/wait_box.h"
#include "tests/support/qt/qt_harness.h"

namespace {
// Counts its paint events. A count that grows during a blocking call proves that the event loop
// still served other windows.
class Painted : public QWidget {
 public:
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent*) override { ++paints; }
};

class WaitBox : public ::testing::Test {
 protected:
  WaitBox() : port(&window, window.pane0(), window.edit_bar()) {
    ui_port_set(&port);
    window.show();
    QApplication::processEvents();
  }
  // The port is unregistered here because it is a member and is destroyed right after this body.
  // Without the call the registered pointer would outlive it.
  ~WaitBox() override { ui_port_set(nullptr); }
  // Events until the box has gone or ms have passed; the time it took.
  static int64_t until_gone(QPointer<CWaitBoxDlg> box, int ms) {
    // The loop ends on a hidden box as well as a deleted one, since a QPointer turns null when its
    // object is destroyed. A box that never goes costs about ms and shows up as a large return
    // value.
    QElapsedTimer clock;
    clock.start();
    while (box && box->isVisible() && clock.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
    return clock.elapsed();
  }
  MainWindow window;
  QtUiPort port;
};

TEST_F(WaitBox, TheWindowPaintsWhileALaunchWaitsBehindTheBox) {
  Painted canvas;
  canvas.resize(100, 100);
  canvas.show();
  int ticks = 0;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    ++ticks;
    canvas.update();
  });
  // At 100 ms a one second launch leaves room for about ten ticks. The checks ask for five ticks
  // and three paints, so a slow machine still passes.
  tick.start(100);
  cWaitDialog wait;
  wait.text = "Waiting for results from router . . .";
  wait.Start(144);
  ASSERT_NE(wait.box(), nullptr);
  EXPECT_TRUE(wait.box()->isVisible());  // Start returns once the box has painted
  // The button exists in the box even when show_button was left alone; it is only hidden.
  EXPECT_FALSE(qt_test::find<QPushButton>(1, wait.box())->isVisible());
  EXPECT_EQ(qt_test::find<QLabel>(1028, wait.box())->text(), "Waiting for results from router . . .");
  // Fires at 600 ms, in the middle of the one second launch below, so the picture itself depends
  // on timers being served during the wait.
  QTimer::singleShot(600, [&] { qt_test::screenshot(wait.box(), "wait_box"); });
  const int paints_before = canvas.paints;
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(proc_launch_wait("sleep", "/bin", "", "1", 1), 1);
  EXPECT_GE(clock.elapsed(), 1000);
  EXPECT_GE(ticks, 5);
  EXPECT_GE(canvas.paints - paints_before, 3);
  EXPECT_GE(wait.box()->animation()->frame(), 1);  // the animation ran meanwhile

  // Taken before Stop, because the box may be deleted while until_gone runs events. The guarded
  // pointer then reads null instead of dangling.
  QPointer<CWaitBoxDlg> box = wait.box();
  wait.Stop();
  EXPECT_LE(until_gone(box, 2000), 600);
  EXPECT_TRUE(!box || !box->isVisible());
}

TEST_F(WaitBox, EscapeClosesTheBoxAtOnceAndALaterStopIsHarmless) {
  cWaitDialog wait;
  wait.Start(344);
  QPointer<CWaitBoxDlg> box = wait.box();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(qt_test::find<QLabel>(1028, box)->text(), "Calculating...please wait");
  QTest::keyClick(box, Qt::Key_Escape);
  EXPECT_TRUE(!box || !box->isVisible());
  wait.Stop();
  QApplication::processEvents();
}

TEST_F(WaitBox, TheAbortButtonShowsOnlyWithItsFlagAndClosesTheBox) {
  cWaitDialog wait;
  wait.show_button = true;
  wait.Start(144);
  QPointer<CWaitBoxDlg> box = wait.box();
  auto* abort = qt_test::find<QPushButton>(1, box);
  ASSERT_NE(abort, nullptr);
  EXPECT_TRUE(abort->isVisible());
  QTest::mouseClick(abort, Qt::LeftButton);
  EXPECT_TRUE(!box || !box->isVisible());
  wait.Stop();
}

TEST(BusyAnimation, TheFramesRunZeroToNineThenZero) {
  CBusyAnimation anim(nullptr);
  anim.Load(142, 147, 91);
  EXPECT_EQ(anim.strip().size(), QSize(1470, 91));
  EXPECT_EQ(anim.frame(), -1);
  std::vector<int> seen;
  // Eleven ticks are one more than the ten frames of the strip (1470 / 147 = 10). The first tick
  // leads from -1 to 0 and the eleventh wraps from 9 back to 0.
  for (int i = 0; i < 11; ++i) {
    anim.Tick();
    seen.push_back(anim.frame());
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0}));
  qt_test::save_image(anim.strip().toImage(), "busy_strip");
}
}  // namespace
