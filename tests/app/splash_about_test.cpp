// The splash window's close rules and the About box's texts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>

#include "shell/app/splash_about.h"
#include "tests/support/qt/qt_harness.h"

// Sends real clicks to the splash window and checks its state flags, then compares the About box's
// labels with its text formatter. Closing has two stages: the closing flag is set at once, but the
// window is gone only after the event loop has run, hence the short waits.
TEST(Splash, AClickBeforeTheCloseTimerIsIgnored) {
  CSplashWnd splash;
  ASSERT_TRUE(splash.Create());
  QTest::mouseClick(&splash, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_TRUE(splash.IsCreated());
  EXPECT_FALSE(splash.IsClosing());
  splash.StartCloseTimer(60000);
  QTest::mouseClick(&splash, Qt::LeftButton);
  EXPECT_TRUE(splash.IsClosing());
  QTest::qWait(50);
  EXPECT_FALSE(splash.IsCreated());
  EXPECT_FALSE(splash.isVisible());
}

TEST(Splash, CancelTwiceActsOnceAndProgressStopsAt120) {
  CSplashWnd splash;
  ASSERT_TRUE(splash.Create());
  // One step takes 119 to 120; the second has no effect.
  splash.SetPos(119);
  splash.Step();
  splash.Step();
  EXPECT_EQ(splash.Pos(), 120);
  qt_test::screenshot(&splash, "splash");
  ASSERT_TRUE(qt_test::click(2, &splash));
  EXPECT_TRUE(splash.IsCancelled());
  // The first cancel may already have hidden the window, so a failed second click is accepted
  // then.
  EXPECT_TRUE(qt_test::click(2, &splash) || !splash.isVisible());
  EXPECT_TRUE(splash.IsCancelled());
  QTest::qWait(50);
  EXPECT_FALSE(splash.IsCreated());
  splash.SetPos(5);                     // after the close every call does nothing
  EXPECT_EQ(splash.Pos(), 120);
}

TEST(About, VersionAndMemoryTexts) {
  EXPECT_EQ(CAboutDlg::VersionText(5, 71, 0), "Version 5.71");
  // The minor number is padded to two digits and the last to four; a last number of 0 is left out.
  EXPECT_EQ(CAboutDlg::VersionText(5, 7, 12), "Version 5.07.0012");
  CAboutDlg about(nullptr);
  EXPECT_EQ(about.windowTitle(), "About Vexon");
  EXPECT_EQ(qt_test::find<QLabel>(1862, &about)->text(), "Version 5.71");
  EXPECT_TRUE(qt_test::find<QLabel>(1865, &about)->text().endsWith(" KB"));
  EXPECT_TRUE(qt_test::find<QLabel>(1866, &about)->text().endsWith(" KB"));
}
