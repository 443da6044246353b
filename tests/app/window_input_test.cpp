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
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstring>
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
#include "core/board/edit_mode.h"
#include "core/board/layers.h"
#include "core/copper/copper_areas.h"
#include "core/copper/trace_cmds.h"
#include "core/copper/trace_store.h"
#include "libs/graph/geo_objects.h"
#include "shell/status_panes.h"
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
#include "tests/app/demo_home.h"
#include "tests/support/qt/qt_harness.h"
#include "tests/support/temp_home.h"

namespace {
// Lines of b that a does not hold (both sorted line lists).
std::vector<std::string> added(const std::string& a, const std::string& b) {
  // Each line is looked up together with its newline, so the last line of a must end in one too.
  // The result keeps the order of b.
  std::vector<std::string> out;
  std::istringstream in(b);
  for (std::string l; std::getline(in, l);)
    if (a.find(l + "\n") == std::string::npos) out.push_back(l);
  return out;
}

// Commands under test block inside their own input wait, so a test cannot act after calling them.
// It queues its actions first with then, move, click or key, and run starts the command. The
// driver timer then takes one action from the queue per tick, while the command waits.
class WindowInput : public ::testing::Test {
 protected:
  void SetUp() override {
    app_data_names_reset();
    designs = demo_home(home, false);
    std::vector<std::string> args{"/D", home.path(), "demo_board.ddf"};
    // These pointers lead into the strings of args, which must stay alive and unchanged until
    // InitInstance returns.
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
      // A step runs only while the pump waits. Between two waits the command is still working, and
      // input sent then would arrive outside the wait it was meant for.
      if (!input_pump_waiting() || steps.empty()) return;
      auto f = steps.front();
      // The step leaves the queue before it runs. A step that spins the event loop lets this timer
      // fire again, and it would otherwise be started a second time.
      steps.pop_front();
      f();
      if (getenv("SV_DEBUG_STEPS")) { int32_t x, y; cursor_get_pos(&x, &y); fprintf(stderr, "  after: cursor %d %d inview=%d cross=%d,%d\n", x, y, view->mouse_in_view(), view->crosshair().x, view->crosshair().y); }
    });
  }
  // The driver stops first, so no leftover step can fire into the application while it closes. The
  // resets afterwards clear state that lives outside the fixture and would reach the next test.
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
  // Turns board coordinates into viewport pixels with the view as it is at the moment of the call.
  // The steps therefore keep board coordinates and call this when they run, so a zoom or scroll in
  // between is taken into account.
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
      // The enter event has to come first: input is ignored while the view believes the mouse is
      // outside, as WithTheMouseOutsideTheViewNothingIsPosted shows.
      QEnterEvent enter{QPointF(p), QPointF(p), g};
      QApplication::sendEvent(vp, &enter);
    }
    QMouseEvent e{QEvent::MouseMove, QPointF(p), g, Qt::NoButton, Qt::NoButton, Qt::NoModifier};
    QApplication::sendEvent(vp, &e);
  }
  // Queues two steps, so the command gets to see the move before the button goes down.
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
    // The handle is the caller's to free. A missing pad is reported but does not stop the test,
    // and the point is then 0,0.
    PadHandle* h = pad_of_pin(cmp_first(), 0);
    EXPECT_NE(h, nullptr);
    CPoint p{h ? h->x : 0, h ? h->y : 0};
    if (h) pad_handle_free(h);
    return p;
  }
  // The code one wait gives, without the key table (raw codes), after steps.
  int32_t raw_wait(int32_t prompt_mode = 0) {
    int32_t r = 0;
    // The translator is set aside for this one wait and put back afterwards, since it is shared by
    // all later waits. Steps left in the queue are dropped by run, so each call starts with only
    // what was queued since the last one.
    const KeyTranslator old = input_set_translator(nullptr);
    run([&] { r = input_wait_key(prompt_mode); });
    input_set_translator(old);
    return r;
  }
  void type(const char* text) {
    // Clearing and typing form one step, so the command cannot read the field between the two. The
    // text pointer is kept until the step runs, which string literals allow.
    then([this, text] {
      field()->lineEdit()->clear();
      QTest::keyClicks(field()->lineEdit(), text);
    });
  }
  void field_key(int k) {
    then([this, k] { QTest::keyClick(field()->lineEdit(), static_cast<Qt::Key>(k)); });
  }
  QComboBox* field() const { return qt_test::find<QComboBox>(61204, frame); }

  // Members are destroyed in reverse order: the driver goes first, then the steps it calls, then
  // the application, and the home directory with the design files last.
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
  // Only a move, with no click, so the open section is stretched to a slanted position for the
  // picture. The click after it settles the horizontal section.
  move(pin.x - 24 * step, pin.y - 6 * step);
  then([this] { qt_test::screenshot(frame, "trace_rubber_band"); });
  click(pin.x - 24 * step, pin.y);
  click(pin.x - 24 * step, pin.y - 10 * step);
  // More Escapes than the command may need to leave its nested prompts. The spare ones never run,
  // because run clears the queue.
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
  // The horizontal section was drawn leftwards from the pin, yet x, the smaller value, comes first
  // here. The text stops after the coordinates, so the rest of the line is not compared.
  std::snprintf(a, sizeof a, "L1 (%d,%d)-(%d,%d) ", x, pin.y, pin.x, pin.y);
  std::snprintf(b, sizeof b, "L1 (%d,%d)-(%d,%d) ", x, pin.y - 10 * step, x, pin.y);
  EXPECT_EQ(fresh[1].rfind(a, 0), 0u) << fresh[1];
  EXPECT_EQ(fresh[0].rfind(b, 0), 0u) << fresh[0];

  // The new sections must also survive a round trip through a design file: the same lines have to
  // appear in the listing of the reopened copy.
  const std::string copy = designs + "/traced.ddf";
  ASSERT_TRUE(app.doc()->DoSave(copy, true));
  ASSERT_NE(app.OpenDocumentFile(copy), nullptr);
  const std::string reloaded = store_check::traces();
  for (const std::string& l : fresh) EXPECT_NE(reloaded.find(l), std::string::npos) << l;
}

TEST_F(WindowInput, AComponentTypedOnTheEditBarMovesWithItsGhost) {
  CompRec* r1 = cmp_find_by_ref("R1");
  ASSERT_NE(r1, nullptr);
  const int32_t step = cursor_get_step();
  const CPoint to{r1->x - 20 * step, r1->y - 8 * step};
  QStringList offered;
  // Read in the first step, while the prompt is open and its list is filled. The first and last
  // entries are enough to show that something was offered.
  then([&] { offered = QStringList{field()->itemText(0), field()->itemText(field()->count() - 1)}; });
  // Typed in lower case on purpose: the component R1 must be found all the same.
  type("r1");
  field_key(Qt::Key_Return);
  // Two moves before the click, so the ghost is drawn, taken away and drawn again on its way to
  // the target.
  move(to.x + 3 * step, to.y);
  move(to.x, to.y);
  then([this] { qt_test::screenshot(frame, "component_ghost"); });
  click(to.x, to.y);
  escapes(4);
  run([this] {
    if (!cmp_cmd_begin()) return;
    cmp_move_cmd();
    frame->RedrawNow();
    cmp_cmd_end();
  });
  EXPECT_EQ(offered.size(), 2);
  EXPECT_FALSE(offered.front().isEmpty());  // the designators are offered
  EXPECT_EQ(r1->x, to.x);
  EXPECT_EQ(r1->y, to.y);
  EXPECT_FALSE(frame->edit_bar()->isVisible());
}

TEST_F(WindowInput, ATextIsPlacedWithItsValueTypedInItsDialog) {
  // Stands in for the dialog: it fills in the value and returns 1 as if it had been confirmed. It
  // is unregistered after the run so that later tests do not meet it.
  dialog_register(241, [](QWidget*, DialogValues& v) {
    v.texts[0] = "TYPED";
    return 1;
  });
  const int32_t step = cursor_get_step();
  click(-20 * step, -30 * step);
  escapes(3);
  run([this] {
    if (!txt_cmd_begin()) return;
    while (txt_place_cmd()) frame->RedrawNow();
    edit_mode_end();
  });
  dialog_register(241, nullptr);
  int found = 0;
  for (TextRec* t = txt_first(); t; t = t->next) found += std::strcmp(t->text, "TYPED") == 0;
  EXPECT_GE(found, 1);
}

TEST_F(WindowInput, ACopperAreaOutlineIsEnteredWithClicks) {
  const int32_t g = 10 * cursor_get_step();
  const int32_t x0 = -30 * cursor_get_step(), y0 = -35 * cursor_get_step();
  click(x0, y0);
  click(x0 + 2 * g, y0);
  click(x0 + 2 * g, y0 + g);
  click(x0, y0 + g);
  then([this] { qt_test::screenshot(frame, "area_outline"); });
  // The fifth click ends the outline without adding a corner, which is why four nodes are expected
  // below and not five.
  click(x0, y0);  // back on the start closes it
  int32_t r = 0;
  run([&] { r = area_enter_outline(0); });
  EXPECT_EQ(r, 1);
  int n = 0;
  for (const PntNode* p = area_outline_get(); p; p = p->next) ++n;
  EXPECT_EQ(n, 4);
  area_edit_reset();
}

TEST_F(WindowInput, LayerKeysToggleLayersAfterTheirEditBarQuestions) {
  // The state before the keys is remembered, because the keys toggle: the checks compare against
  // it and do not assume which layers the demonstration board shows.
  const bool top = layer_shown(-1), inner = layer_shown(1);
  QString asked_t, asked_digit, preset;
  move(0, 0);
  key(Qt::Key_T);
  // The question is read from its label while the prompt is still open, and Return then accepts
  // the proposed answer. For the digit key the preset must be the digit itself.
  then([&] {
    asked_t = qt_test::find<QLabel>(1518, frame)->text();
    QTest::keyClick(field()->lineEdit(), Qt::Key_Return);
  });
  key(Qt::Key_1);
  then([&] {
    asked_digit = qt_test::find<QLabel>(1518, frame)->text();
    preset = field()->currentText();
    QTest::keyClick(field()->lineEdit(), Qt::Key_Return);
  });
  key(Qt::Key_B);
  field_key(Qt::Key_Escape);  // cancelled: the bottom stays
  escapes(4);
  const bool bottom = layer_shown(-2);
  run([this] {
    if (!trc_mode_begin()) return;
    trc_place_cmd();
    trc_mode_end();
  });
  EXPECT_EQ(asked_t.toStdString(), msg_get_text(365));
  EXPECT_EQ(asked_digit.toStdString(), msg_get_text(366));
  EXPECT_EQ(preset, "1");
  EXPECT_NE(layer_shown(-1), top);
  // With only two layers there is no inner layer 1, so the key still asks its question but must
  // leave the state as it was.
  EXPECT_EQ(layer_shown(1), lay_count() > 2 ? !inner : inner);  // only an inner layer that exists
  EXPECT_EQ(layer_shown(-2), bottom);
}

TEST_F(WindowInput, KeypadStarTakesATypedPointRelativeToTheReference) {
  // Supplies the typed offset. With the reference at 5080000,2540000 the point becomes 5080000 +
  // 1000000 = 6080000 and 2540000 - 2000000 = 540000.
  dialog_register(263, [](QWidget*, DialogValues& v) {
    v.ints = {1000000, -2000000};
    return 1;
  });
  brd_ref_point_set(5080000, 2540000);
  move(0, 0);
  then([this] { QTest::keyClick(view->viewport(), Qt::Key_Asterisk, Qt::KeypadModifier); });
  int32_t x = 0, y = 0, r = 0;
  run([&] { r = input_point(0, &x, &y); });
  dialog_register(263, nullptr);
  // The reference point is global state and is put back for the tests that follow.
  brd_ref_point_set(0, 0);
  EXPECT_EQ(r, 2);
  EXPECT_EQ(x, 6080000);
  EXPECT_EQ(y, 540000);
}

TEST_F(WindowInput, AutoSaveAndTheMouseModeReachTheFrameAndTheView) {
  autosave_set_time(120);
  autosave_set_on(1);
  EXPECT_EQ(frame->GetAutoSaveTime(), 120);
  EXPECT_EQ(autosave_get_on(), 1);
  // The timer id is nonzero exactly while auto-save is on in this sequence; switching it off must
  // bring the id back to 0 and not merely clear the flag.
  EXPECT_NE(frame->AutoSaveTimer(), 0);
  autosave_set_on(0);
  EXPECT_EQ(frame->AutoSaveTimer(), 0);
  view->SetSecondaryMode(3);
  // The setter returns the mode it replaces: first 0, the mode before the call, and then the 2 set
  // here.
  EXPECT_EQ(view_set_mouse_mode(2), 0);
  EXPECT_EQ(view->mouse_mode(), 2);
  EXPECT_EQ(view_set_mouse_mode(0), 2);
  EXPECT_EQ(view->mouse_mode(), 0);
}

TEST_F(WindowInput, AnEscapeEndsAFullRedrawOfALargeBoardEarly) {
  auto redraw = [this] {
    QElapsedTimer clock;
    clock.start();
    view->RequestRedraw(0);
    return clock.elapsed();
  };
  // The board grows until its redraw is long enough to break into on this
  // machine (the best of five, so that a busy machine's pauses do not count).
  int64_t full = 0;
  // Each round doubles the target, from 120000 up to 960000 traces, and placed carries over so
  // only the missing ones are added. The loop ends once a full redraw takes more than 300 ms.
  for (int32_t placed = 0, want = 120000; full <= 300 && want <= 960000; want *= 2) {
    for (; placed < want; ++placed) {
      const int32_t i = placed;
      // Lays short horizontal traces in columns of 400, with a gap of 100000 between columns. For
      // i = 401 this gives y = -19900000 and x = -19600000, and the fifth argument to trc_insert
      // alternates between 1 and 2.
      const int32_t y = -20000000 + (i % 400) * 100000, x = -20000000 + (i / 400) * 400000;
      trc_insert(x, y, x + 300000, y, 1 + i % 2, 1, 1, 0);
    }
    full = INT64_MAX;
    for (int run = 0; run < 5; ++run) full = std::min<int64_t>(full, redraw());
  }
  // Lower than the 300 ms aimed for, because a fast machine may reach the largest board first. It
  // still leaves the Escape at 30 ms well inside the redraw.
  ASSERT_GT(full, 100) << "the board is not large enough to break into";
  // Each broken redraw beside a full one, so that both see the machine as
  // busy as the other; the best of five pairs.
  int64_t broken = 0, beside = 0;
  for (int run = 0; run < 5; ++run) {
    const int64_t f = redraw();
    // The timer can only fire during the redraw if the redraw itself lets events through, which is
    // part of what is tested.
    QTimer::singleShot(30, [&] { QTest::keyClick(frame, Qt::Key_Escape); });
    const int64_t b = redraw();
    // Compares b / f with broken / beside by cross-multiplying, which avoids a division. The first
    // pair is taken unconditionally: with both values at 0 the comparison would read 0 < 0 and no
    // pair would ever be stored. The final check asks for less than four fifths, so 70 of 100 ms
    // passes (350 < 400) and 80 does not.
    if (run == 0 || b * beside < broken * f) broken = b, beside = f;
  }
  // The break is looked at between layers: the layer being drawn ends first.
  EXPECT_LT(broken * 5, beside * 4) << broken << " of " << beside;
}

TEST_F(WindowInput, EachRowOfTheKeyTablePostsItsCode) {
  struct Row {
    int key;
    Qt::KeyboardModifiers mods;
    int32_t code;
  } const rows[] = {
      {Qt::Key_F1, Qt::ShiftModifier, 523},     {Qt::Key_F10, Qt::ShiftModifier, 532},
      {Qt::Key_Left, Qt::ControlModifier, 270}, {Qt::Key_Right, Qt::ControlModifier, 272},
      {Qt::Key_F3, Qt::ControlModifier, 535},   {Qt::Key_F5, Qt::ControlModifier, 537},
      {Qt::Key_Backspace, {}, 127},             {Qt::Key_Tab, {}, 9},
      {Qt::Key_Return, {}, 13},                 {Qt::Key_Escape, {}, 27},
      {Qt::Key_Space, {}, 32},                  {Qt::Key_PageUp, {}, 265},
      {Qt::Key_PageDown, {}, 259},              {Qt::Key_End, {}, 257},
      {Qt::Key_Home, {}, 263},                  {Qt::Key_Asterisk, Qt::KeypadModifier, 772},
      {Qt::Key_Plus, Qt::KeypadModifier, 774},  {Qt::Key_Minus, Qt::KeypadModifier, 773},
  };
  // Puts the mouse inside the view once for the whole table; keys sent with it outside post
  // nothing.
  move(0, 0);
  for (const Row& r : rows) {
    // Had this key posted a code, the wait would have returned it in place of the row's code.
    key(Qt::Key_A);  // nothing: swallowed
    key(r.key, r.mods);
    EXPECT_EQ(raw_wait(), r.code) << r.key;
  }
}

TEST_F(WindowInput, AChordPostsNothingNorDoesItsRelease) {
  move(0, 0);
  then([this] {
    QWidget* vp = view->viewport();
    const QPoint p = at(0, 0);
    QTest::mousePress(vp, Qt::MiddleButton, {}, p);
    QTest::mousePress(vp, Qt::LeftButton, {}, p);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, p);
    QTest::mouseRelease(vp, Qt::MiddleButton, {}, p);
  });
  // The wait returns the first code posted. Getting 9 from this Tab therefore proves that neither
  // the two presses nor the two releases left one behind.
  key(Qt::Key_Tab);
  EXPECT_EQ(raw_wait(), 9);
  // Alone, the buttons give their codes.
  then([this] { QTest::mouseClick(view->viewport(), Qt::MiddleButton, {}, at(0, 0)); });
  EXPECT_EQ(raw_wait(), 514);
  then([this] { QTest::mouseClick(view->viewport(), Qt::RightButton, {}, at(0, 0)); });
  EXPECT_EQ(raw_wait(), 516);
  click(0, 0);
  EXPECT_EQ(raw_wait(), 513);
}

TEST_F(WindowInput, InPromptModeOnlyEnterEscapeAndKeypadStarBecomeCodes) {
  move(0, 0);
  // raw_wait calls the wait directly, without editbar_prompt, so the edit bar has to be opened and
  // its field focused by hand.
  then([this] {
    frame->edit_bar()->show();
    field()->setEnabled(true);
    field()->setFocus();
    field()->lineEdit()->clear();
  });
  field_key(Qt::Key_A);
  field_key(Qt::Key_Space);
  field_key(Qt::Key_Tab);
  then([this] { QTest::keyClick(field()->lineEdit(), Qt::Key_Asterisk, Qt::KeypadModifier); });
  // The letter, the blank and the Tab came before the star, so a 772 here shows that none of them
  // ended the wait.
  EXPECT_EQ(raw_wait(1), 772);
  field_key(Qt::Key_Escape);
  EXPECT_EQ(raw_wait(1), 27);
  field_key(Qt::Key_Return);
  EXPECT_EQ(raw_wait(1), 13);
  EXPECT_EQ(field()->currentText(), "a ");  // the letter and the blank reached the field
}

TEST_F(WindowInput, WithTheMouseOutsideTheViewNothingIsPosted) {
  move(0, 0);
  then([this] {
    // The event is sent directly and the pointer is not moved. The three keys after it would give
    // 32, 13 and 772 inside the view; the Tab sent after the return must be the first code to
    // arrive.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view->viewport(), &leave);
    ASSERT_FALSE(view->mouse_in_view());
    QTest::keyClick(view->viewport(), Qt::Key_Space);
    QTest::keyClick(view->viewport(), Qt::Key_Return);
    QTest::keyClick(view->viewport(), Qt::Key_Asterisk, Qt::KeypadModifier);
  });
  move(0, 0);  // back in
  key(Qt::Key_Tab);
  EXPECT_EQ(raw_wait(), 9);
}

TEST_F(WindowInput, ClosingTheMainWindowEndsTheWait) {
  move(0, 0);
  then([this] { frame->close(); });
  EXPECT_EQ(raw_wait(), -1);
  // No steps are queued and the driver is stopped, so this call can only return because closing is
  // remembered. That is also why SetUp clears the closing state for the next test.
  EXPECT_EQ(input_wait_key(0), -1);
}

TEST_F(WindowInput, AMenuCommandEndsTheWaitAsEscapeAndRunsAfterwards) {
  // ran_during starts as true, so the check passes only if the first handler really got past its
  // wait and copied the value of ran.
  bool ran = false, ran_during = true;
  int32_t code = 0, aborted = 0;
  frame->OnMenu(40001, [&] { ran = true; });
  frame->OnMenu(40000, [&] {
    code = input_wait_key(0);
    aborted = input_get_abort();
    ran_during = ran;
  });
  move(0, 0);
  // Triggered while command 40000 is still inside its wait. The wait must end with 27 and the
  // abort flag set, and the second command may run only after the first has returned.
  then([this] { frame->commands().action(40001)->trigger(); });
  const KeyTranslator old = input_set_translator(nullptr);
  run([this] { frame->OnCommand(40000); });
  input_set_translator(old);
  // The flag stays set after the aborted command, so it is cleared here.
  input_set_abort(0);
  EXPECT_EQ(code, 27);
  EXPECT_EQ(aborted, 1);
  EXPECT_FALSE(ran_during);
  EXPECT_TRUE(ran);
}

TEST_F(WindowInput, TheEditBarPromptTakesTheFieldsTextAClickOrItsList) {
  // A click in the view confirms with 513 and keeps what was typed.
  char text[32] = "";
  type("GND");
  click(0, 0);
  EXPECT_EQ([&] {
    int32_t r = 0;
    run([&] { r = editbar_prompt("Net:", text, 3, 20, 0); });
    return r;
  }(), 513);
  EXPECT_STREQ(text, "GND");
  // The field holds at most the length asked for.
  type("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  field_key(Qt::Key_Return);
  run([&] { editbar_prompt("Name:", text, 3, 20, 0); });
  EXPECT_STREQ(text, "ABCDEFGHIJKLMNOPQRST");
  // Each list kind fills the list.
  for (int kind = 1; kind <= 4; ++kind) {
    // Starts at -1 so that a step that never ran cannot pass for an empty list.
    int n = -1;
    QString first;
    then([&] {
      n = field()->count();
      first = n ? field()->itemText(0) : QString();
    });
    // Ends the prompt after the count was read, so each kind gets a prompt of its own.
    field_key(Qt::Key_Escape);
    prompt_set_list(kind);
    char value[32] = "";
    run([&] { editbar_prompt("?", value, 3, 20, 0); });
    if (kind < 4) EXPECT_GT(n, 0) << kind;
    else EXPECT_EQ(n, 0);  // every shape of the board is used
    EXPECT_NE(first, "BOARD") << kind;
    // The list choice holds for one prompt only: it reads 0 again afterwards and has to be set
    // anew before the next.
    EXPECT_EQ(prompt_get_list(), 0);
  }
  // A pick from the open list confirms as Enter does.
  prompt_set_list(1);
  then([this] {
    field()->showPopup();
    // Sends the signal the combo box gives for a pick of row 0, which avoids aiming a mouse click
    // at the popup.
    QMetaObject::invokeMethod(field(), "activated", Q_ARG(int, 0));
    field()->hidePopup();
  });
  char picked[32] = "";
  int32_t r = 0;
  run([&] { r = editbar_prompt("Ref:", picked, 3, 20, 0); });
  EXPECT_EQ(r, 2);
  // Afterwards the direction codes are unbound and the keypad '*' is bound.
  EXPECT_EQ(keypre_set(258, nullptr), nullptr);
  EXPECT_EQ(keypre_set(264, nullptr), nullptr);
  KeyHandler star = keypre_set(772, nullptr);
  EXPECT_NE(star, nullptr);
  keypre_set(772, star);
}
}  // namespace
