// The core's interactive commands in the real window: started as the frame's
// menus start them, driven only with mouse and key events on the board view
// (and typing on the edit bar), with the demonstration board open.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <deque>
#include <fstream>
#include <functional>
#include <sstream>

#include "core/board/board_texts.h"
#include "core/board/component_cmds.h"
#include "core/board/component_pads.h"
#include "core/board/components.h"
#include "core/board/core_start.h"
#include "core/board/design_file.h"
#include "core/board/layers.h"
#include "core/copper/trace_cmds.h"
#include "core/services.h"
#include "platform/sys/config.h"
#include "shell/app/app_paths.h"
#include "shell/app/edit_bar.h"
#include "shell/app/input_pump.h"
#include "shell/app/main_frame.h"
#include "shell/app/vexon_app.h"
#include "shell/app/vexon_doc.h"
#include "shell/dialogs/dialog_registry.h"
#include "shell/view/vexon_view.h"
#include "tests/core/copper/store_check.h"
#include "tests/support/qt/qt_harness.h"
#include "tests/support/temp_home.h"

namespace {
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Lines of b that a does not hold (both sorted line lists).
std::vector<std::string> added(const std::string& a, const std::string& b) {
  std::vector<std::string> out;
  std::istringstream in(b);
  for (std::string l; std::getline(in, l);)
    if (a.find(l + "\n") == std::string::npos) out.push_back(l);
  return out;
}

class WindowInput : public ::testing::Test {
 protected:
  void SetUp() override {
    app_data_names_reset();
    designs = home.path() + "/Project";
    ::mkdir(designs.c_str(), 0755);
    std::ofstream(designs + "/demo_board.ddf", std::ios::binary)
        << slurp(std::string(SV_SOURCE_DIR) + "/examples/demo_board.ddf");
    sys::ensure_dir(sys::windows_dir());
    std::ofstream(sys::windows_dir() + "/Korvanti.ini", std::ios::binary)
        << "[DesignManager Windows]\r\nDesignManagerActive=0\r\n";
    std::vector<std::string> args{"/D", home.path(), "demo_board.ddf"};
    std::vector<char*> argv{const_cast<char*>("vexon")};
    for (std::string& a : args) argv.push_back(a.data());
    int status = 0;
    ASSERT_TRUE(app.InitInstance(static_cast<int>(argv.size()), argv.data(), &status));
    frame = app.frame();
    view = frame->view();
    input_set_closing(0);  // an earlier test's frame has closed
    evq_reset();
    frame->resize(1100, 800);
    QApplication::processEvents();
    view->Zoom(0);
    QApplication::processEvents();
    driver.setInterval(10);
    QObject::connect(&driver, &QTimer::timeout, [this] {
      if (getenv("SV_DEBUG_STEPS")) fprintf(stderr, "tick waiting=%d steps=%zu modal=%p\n", input_pump_waiting() != nullptr, steps.size(), (void*)QApplication::activeModalWidget());
      if (!input_pump_waiting() || steps.empty()) return;
      auto f = steps.front();
      steps.pop_front();
      f();
      if (getenv("SV_DEBUG_STEPS")) { int32_t x, y; cursor_get_pos(&x, &y); fprintf(stderr, "  after: cursor %d %d inview=%d cross=%d,%d\n", x, y, view->mouse_in_view(), view->crosshair().x, view->crosshair().y); }
    });
  }
  void TearDown() override {
    driver.stop();
    for (const QString& t : answers.titles) std::fprintf(stderr, "window: %s\n", t.toUtf8().constData());
    app.ExitInstance();
    app_data_names_reset();
    disp_state_reset();
    evq_reset();
  }
  // Runs cmd; the steps run one by one while it waits for input. Steps left
  // over once it returned (spare Escapes) are dropped.
  void run(const std::function<void()>& cmd) {
    driver.start();
    cmd();
    driver.stop();
    steps.clear();
  }
  void then(std::function<void()> f) { steps.push_back(std::move(f)); }
  QPoint at(int32_t x, int32_t y) const { return view->client_of({x, y}); }
  void move(int32_t x, int32_t y) {
    then([this, x, y] { mouse_move(at(x, y)); });
  }
  // The mouse enters the view when it is outside, then moves (sent as the
  // window system sends them: off screen the pointer is nowhere).
  void mouse_move(QPoint p) {
    QWidget* vp = view->viewport();
    const QPointF g = vp->mapToGlobal(QPointF(p));
    if (!view->mouse_in_view()) {
      QEnterEvent enter{QPointF(p), QPointF(p), g};
      QApplication::sendEvent(vp, &enter);
    }
    QMouseEvent e{QEvent::MouseMove, QPointF(p), g, Qt::NoButton, Qt::NoButton, Qt::NoModifier};
    QApplication::sendEvent(vp, &e);
  }
  void click(int32_t x, int32_t y) {
    move(x, y);
    then([this, x, y] { QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at(x, y)); });
  }
  void key(int k, Qt::KeyboardModifiers m = {}) {
    then([this, k, m] { QTest::keyClick(view->viewport(), static_cast<Qt::Key>(k), m); });
  }
  void escapes(int n) {
    for (int i = 0; i < n; ++i) key(Qt::Key_Escape);
  }
  // The first pin of the first component: on the board and on a net.
  CPoint first_pin() const {
    PadHandle* h = pad_of_pin(cmp_first(), 0);
    EXPECT_NE(h, nullptr);
    CPoint p{h ? h->x : 0, h ? h->y : 0};
    if (h) pad_handle_free(h);
    return p;
  }
  QComboBox* field() const { return qt_test::find<QComboBox>(61204, frame); }

  TempHome home;
  std::string designs;
  qt_test::ModalAnswers answers;  // a window nobody expects is cancelled
  CVexonApp app;
  CMainFrame* frame = nullptr;
  CVexonView* view = nullptr;
  std::deque<std::function<void()>> steps;
  QTimer driver;
};

TEST_F(WindowInput, ClicksAndEscapePlaceATwoSectionTraceFromAPad) {
  const CPoint pin = first_pin();
  const int32_t step = cursor_get_step();
  const std::string before = store_check::traces();
  click(pin.x, pin.y);
  move(pin.x - 24 * step, pin.y - 6 * step);
  then([this] { qt_test::screenshot(frame, "trace_rubber_band"); });
  click(pin.x - 24 * step, pin.y);
  click(pin.x - 24 * step, pin.y - 10 * step);
  escapes(6);
  run([this] {
    if (!trc_mode_begin()) return;
    trc_place_cmd();
    frame->RedrawNow();
    trc_mode_end();
  });
  const std::vector<std::string> fresh = added(before, store_check::traces());
  ASSERT_EQ(fresh.size(), 2u) << store_check::traces();
  // The store keeps each section's lower end first.
  char a[80], b[80];
  const int32_t x = pin.x - 24 * step;
  std::snprintf(a, sizeof a, "L1 (%d,%d)-(%d,%d) ", x, pin.y, pin.x, pin.y);
  std::snprintf(b, sizeof b, "L1 (%d,%d)-(%d,%d) ", x, pin.y - 10 * step, x, pin.y);
  EXPECT_EQ(fresh[1].rfind(a, 0), 0u) << fresh[1];
  EXPECT_EQ(fresh[0].rfind(b, 0), 0u) << fresh[0];

  const std::string copy = designs + "/traced.ddf";
  ASSERT_TRUE(app.doc()->DoSave(copy, true));
  ASSERT_NE(app.OpenDocumentFile(copy), nullptr);
  const std::string reloaded = store_check::traces();
  for (const std::string& l : fresh) EXPECT_NE(reloaded.find(l), std::string::npos) << l;
}
}  // namespace
