// The application end to end in the test process: the command line, a
// design opened from the designs directory, its title, saving, the class
// dialog of a new design, discarding changes and the design-manager log;
// the opened board in the frame's view, its panes and the bird's eye.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTest>
#include <cstdio>
#include <fstream>

#include "core/board/cmplist_import.h"
#include "core/board/core_start.h"
#include "core/board/debug_log.h"
#include "core/board/design_file.h"
#include "core/services.h"
#include "platform/sys/config.h"
#include "shared/backanno_log.h"
#include "shell/app/app_paths.h"
#include "shell/app/main_frame.h"
#include "shell/app/vexon_app.h"
#include "shell/app/vexon_doc.h"
#include "shell/view/birds_eye.h"
#include "shell/view/vexon_view.h"
#include "tests/app/demo_home.h"
#include "tests/support/qt/qt_harness.h"
#include "tests/support/temp_home.h"

namespace {
// The share of pixels that differ from the top-left one.
double drawn_share(const QImage& img) {
  // The corner pixel stands for the background, so a picture in one flat colour gives 0.
  const QRgb bg = img.pixel(0, 0);
  int64_t n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) != bg;
  // The width is converted before the multiplication, so the pixel count is computed in floating
  // point and cannot overflow an int.
  return static_cast<double>(n) / (static_cast<double>(img.width()) * img.height());
}

// True for directories as well as files, since only the success of stat is tested.
bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// Runs a whole application on a temporary home that holds the demonstration board. A test queues
// its window answers, calls Start with the command line and then works through the frame and the
// document. The application is the last member and so is destroyed first, while the answers and
// the home still exist.
class VexonAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app_data_names_reset();
    designs = demo_home(home, true);
  }
  void Start(std::vector<std::string> args) {
    // The pointers refer to the strings in args, this function's own copy, so they are valid only
    // until Start returns.
    std::vector<char*> argv{const_cast<char*>("vexon")};
    for (std::string& a : args) argv.push_back(a.data());
    int status = 0;
    ASSERT_TRUE(app.InitInstance(static_cast<int>(argv.size()), argv.data(), &status));
    QApplication::processEvents();
  }
  void TearDown() override {
    // Counted before ExitInstance, so windows opened during the exit are not included. The titles
    // are printed to help identify an unexpected one.
    EXPECT_EQ(answers.seen.size(), expected_windows);
    for (const QString& t : answers.titles) std::fprintf(stderr, "window: %s\n", t.toUtf8().constData());
    app.ExitInstance();
    app_data_names_reset();
    disp_state_reset();
  }
  QString title() const { return app.frame()->windowTitle(); }
  TempHome home;
  std::string designs;
  qt_test::ModalAnswers answers;     // every window; those not answered are cancelled
  // Zero by default: a test that expects windows must say how many, and any other window makes it
  // fail.
  size_t expected_windows = 0;
  CVexonApp app;
};
}  // namespace

TEST(CommandLine, SwitchesAsTheyAreWritten) {
  app_data_names_reset();
  debug_log_state_reset();
  CVexonCommandLineInfo info;
  // "/D" takes the following argument as its directory, so "/tmp/p" is not read as the design's
  // file name.
  char* argv[] = {const_cast<char*>("vexon"), const_cast<char*>("/D"), const_cast<char*>("/tmp/p"),
                  const_cast<char*>("/d"), const_cast<char*>("/XQ"), const_cast<char*>("/!"),
                  const_cast<char*>("board.ddf")};
  ParseCommandLine(7, argv, info);
  EXPECT_EQ(app_data_name(DataName::Project), "/tmp/p");
  EXPECT_EQ(app_data_name(DataName::Designs), "/tmp/p/Project");
  EXPECT_EQ(info.file_name, "board.ddf");    // /d is no directory switch
  EXPECT_TRUE(info.help_ids);
  EXPECT_FALSE(debug_log_enabled());          // /XQ is ignored
  CVexonCommandLineInfo lower;
  // ParseParam takes the switch without its slash.
  lower.ParseParam("Xn", true, true);
  EXPECT_TRUE(debug_log_enabled());
  debug_log_state_reset();
  // The directory may also be attached to the letter: what follows the D is "C:\boards", and
  // "/Project" is appended to it for the designs.
  lower.ParseParam("DC:\\boards", true, true);
  EXPECT_EQ(app_data_name(DataName::Designs), "C:\\boards/Project");
  app_data_names_reset();
}

TEST_F(VexonAppTest, OpensSavesAndLogsTheDesign) {
  Start({"/D", home.path(), "demo_board.ddf"});
  EXPECT_EQ(title(), "Stravelin - demo_board.ddf");
  EXPECT_EQ(std::string(dsg_path()), designs + "/demo_board.ddf");
  // The argument 0 does not clear the mark: the title gains its star after this call.
  design_mark_modified(0);
  EXPECT_EQ(title(), "Stravelin - demo_board.ddf *");

  // Save As under a new name: the back-annotation log goes with it.
  const std::string old_log = CBackAnnotationManager(designs + "/demo_board.ddf", 1).MainLog();
  // An empty file is enough, since the test only checks that the log has left the old name and
  // exists under the new one.
  std::ofstream(old_log, std::ios::binary) << "";
  const std::string copy = designs + "/copy.ddf";
  ASSERT_TRUE(app.doc()->DoSave(copy, true));
  EXPECT_TRUE(exists(copy));
  EXPECT_FALSE(exists(old_log));
  EXPECT_TRUE(exists(CBackAnnotationManager(copy, 1).MainLog()));
  EXPECT_EQ(title(), "Stravelin - copy.ddf");
  // Only the presence of each code is checked, not the order of the entries.
  const std::string log = read_file(home.file("dm.log"));
  for (const char* code : {",  3,", ", 24,", ", 23,", ",  4,"})
    EXPECT_NE(log.find(code), std::string::npos) << code << "\n" << log;

  // A ".bae" path stays off the recent list.
  std::ofstream(designs + "/result.bae", std::ios::binary) << read_file(copy);
  // The file holds a copy of the saved design, so it loads normally and only its extension keeps
  // it off the list.
  ASSERT_NE(app.OpenDocumentFile(designs + "/result.bae"), nullptr);
  for (const std::string& r : recent_files()) EXPECT_EQ(r.find(".bae"), std::string::npos) << r;
  EXPECT_EQ(recent_files().front(), copy);

  // A later New asks the class: Class4 gives a 508,000 nm grid.
  expected_windows = 1;
  answers.then([](QWidget* dlg) {
    qt_test::find<QRadioButton>(2018, dlg)->setChecked(true);
    qt_test::click(1, dlg);
  });
  app.frame()->OnCommand(57600);
  // Nothing left in the queue shows that the class dialog really opened and used its answer.
  EXPECT_EQ(answers.left(), 0);
  EXPECT_EQ(grid_get(), 508000);
  EXPECT_EQ(title(), "Stravelin - Untitled");
}

TEST_F(VexonAppTest, DiscardingDeletesOnlyTheIntermediatePlotFile) {
  Start({"/D", home.path(), "demo_board.ddf"});
  const std::string ipf = designs + "/demo_board.IPF";
  std::ofstream(ipf) << "plot";
  design_mark_modified(0);
  expected_windows = 2;
  // Answers are used in the order they are queued: first the question about saving, then the class
  // dialog.
  answers.press(7);   // do not save
  answers.close();   // no class
  app.frame()->OnCommand(57600);
  EXPECT_FALSE(exists(ipf));
  EXPECT_TRUE(exists(designs + "/demo_board.ddf"));
}

TEST_F(VexonAppTest, AFailedSaveKeepsTheDesignPath) {
  Start({"/D", home.path(), "demo_board.ddf"});
  // Copied into a string, so the later comparison does not depend on the core's own path storage.
  const std::string before = dsg_path();
  expected_windows = 1;   // the core reports the write failure
  // The parent directory does not exist, so the file cannot be created. Both the core and the
  // document must then still name the old design, or the next save would go to the wrong place.
  EXPECT_FALSE(app.doc()->DoSave(home.path() + "/missing/dir/x.ddf", true));
  EXPECT_EQ(std::string(dsg_path()), before);
  EXPECT_EQ(app.doc()->GetPathName(), before);
}

TEST_F(VexonAppTest, AFailedRemoveStillTakesTheLoadedDesign) {
  // The temporary log cannot be removed: a directory stands in its place.
  const std::string path = designs + "/demo_board.ddf";
  ::mkdir(CBackAnnotationManager(path, 3).TempLog().c_str(), 0755);
  // The count and the answer are set before Start because the window opens while the application
  // is still initialising.
  expected_windows = 1;
  answers.press(1);   // the failure is shown
  Start({"/D", home.path(), "demo_board.ddf"});
  EXPECT_EQ(app.doc()->GetPathName(), path);
  EXPECT_EQ(title(), "Stravelin - demo_board.ddf");
}

TEST_F(VexonAppTest, TheOpenedBoardFillsTheViewAndZoomInReachesIt) {
  Start({"/D", home.path(), "demo_board.ddf"});
  CVexonView* view = app.frame()->view();
  app.frame()->resize(1100, 800);
  QApplication::processEvents();
  EXPECT_EQ(app.frame()->centralWidget(), view);
  EXPECT_EQ(app.frame()->GetDrawView(), view);
  view->Zoom(0);  // the frame was resized after the open
  QApplication::processEvents();
  int32_t x1, y1, x2, y2;
  dsg_get_extents(&x1, &y1, &x2, &y2);
  ViewWindow w;
  view->GetWindow(&w);
  // The scale is in hundredths of a nanometre per pixel, so this is the size of one pixel; the
  // right and top edges may fall short by that much through rounding.
  const int32_t pixel = static_cast<int32_t>(view->scale() / 100);
  EXPECT_LE(w.left, x1);
  EXPECT_GE(w.right, x2 - pixel);
  EXPECT_LE(w.bottom, y1);
  EXPECT_GE(w.top, y2 - pixel);
  EXPECT_GT(drawn_share(view->viewport()->grab().toImage()), 0.02);
  qt_test::screenshot(app.frame(), "frame_board");

  const int64_t full = view->scale();
  app.frame()->OnCommand(32847);  // Zoom In
  // A smaller scale means fewer nanometres per pixel, so zooming in lowers it; Zoom Full must
  // return to exactly the earlier value.
  EXPECT_LT(view->scale(), full);
  app.frame()->OnCommand(32850);  // Zoom Full
  EXPECT_EQ(view->scale(), full);
}

TEST_F(VexonAppTest, AMouseMoveShowsTheCoordinatesInTheStatusPanes) {
  Start({"/D", home.path(), "demo_board.ddf"});
  CVexonView* view = app.frame()->view();
  // The view gets an enter event before the move, as it would from a real pointer; sendEvent
  // delivers both before it returns.
  QEnterEvent enter(QPointF(200, 150), QPointF(200, 150), view->viewport()->mapToGlobal(QPointF(200, 150)));
  QApplication::sendEvent(view->viewport(), &enter);
  QMouseEvent move(QEvent::MouseMove, QPointF(210, 160), view->viewport()->mapToGlobal(QPointF(210, 160)),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(view->viewport(), &move);
  QApplication::processEvents();
  ASSERT_TRUE(view->crosshair_drawn());
  const CPoint c = view->crosshair();
  // The panes show the snapped cross-hair relative to the reference point.
  int32_t rx = 0, ry = 0;
  brd_ref_point_get(&rx, &ry);
  // Formats the expected value with the core's own formatter, so the test does not depend on the
  // current unit.
  auto coord = [](int32_t v) {
    char buf[48];
    coord_format(v, buf, 1);
    return QString(buf);
  };
  EXPECT_EQ(app.frame()->pane(2)->text(), coord(c.x - rx));
  EXPECT_EQ(app.frame()->pane(3)->text(), coord(c.y - ry));
  // Guards against a pane that merely shows zero, which would also match a cross-hair lying on the
  // reference point.
  EXPECT_NE(app.frame()->pane(2)->text(), "00000");
}

TEST_F(VexonAppTest, TheBirdsEyeDockShowsTheBoard) {
  Start({"/D", home.path(), "demo_board.ddf"});
  CBirdsEyeBar* bar = app.frame()->birdseye_body();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(app.frame()->birdseye_bar()->widget(), bar);
  // No command comes between Start and this check, so opening the design must itself have produced
  // the picture.
  EXPECT_GE(bar->viewer()->pictures(), 1);
  EXPECT_GT(drawn_share(bar->viewer()->grab().toImage()), 0.02);
  qt_test::screenshot(app.frame()->birdseye_bar(), "frame_birds_eye");
}
