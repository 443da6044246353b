/*
 * Answers the core's requests for user interaction with Qt widgets of the main window. Calls that
 * have to wait, such as prompts, pumping and waited launches, run Qt events while the core's call
 * is still on the stack, so widgets can vanish in the middle of a call; hence the guarded
 * pointers, tested again after a wait. closing_ is the shared end signal: once window_closing()
 * has set it, pump(), poll() and prompt_value() refuse to start. Where no Qt dialog or main frame
 * is found, the call falls back on the UiPort base class.
 */
#include "shell/app/qt_ui_port.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QTimer>
#include <QLineEdit>

#include "core/services.h"
#include "libs/graph/crosshair.h"
#include "platform/sys/message_box.h"
#include "platform/sys/process.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/message_boxes.h"
#include "shell/app/main_frame.h"
#include "shell/dialogs/dialog_registry.h"
#include "shell/view/vexon_view.h"

namespace {
constexpr int kPromptLabel = 1518;
constexpr int kPromptCombo = 61204;

constexpr int64_t kPollMs = 20;
constexpr int kLaunchStepMs = 250;

// Lives for one poll() and swallows key, mouse button, wheel and shortcut events, so that no
// command can start inside a running operation. Returning true stops an event; false lets it
// through, which keeps painting and timers going.
class BreakKeys : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* e) override {
    switch (e->type()) {
      // Qt sends this before it looks for a matching shortcut. Accepting it makes the key come
      // back as a plain KeyPress, where Escape is caught.
      case QEvent::ShortcutOverride:
        e->accept();  // no accelerator runs
        return true;
      case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Both break keys are posted as the one code 27, so the core need not tell them apart.
        if (key == Qt::Key_Escape || key == Qt::Key_Cancel) evq_post_key(27);
        return true;
      }
      case QEvent::KeyRelease:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::NonClientAreaMouseButtonPress:
      case QEvent::NonClientAreaMouseButtonRelease:
      case QEvent::Wheel:
      case QEvent::Shortcut:
        return true;
      default:
        return false;
    }
  }
};

// "text|pattern|text|pattern||" as Qt name filters ("text (pattern)").
QStringList name_filters(const QString& filter) {
  QStringList parts = filter.split('|');
  QStringList out;
  // Example: "Boards|*.pcb||" splits into "Boards", "*.pcb", "" and "", giving "Boards (*.pcb)"
  // before the empty pair ends the list. A last part without a partner is ignored.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString& text = parts[i];
    const QString& pattern = parts[i + 1];
    if (text.isEmpty() && pattern.isEmpty()) break;
    // Qt reads the patterns from inside the parentheses, so a text that already has them is passed
    // as it stands. A text equal to its pattern, such as "*.pcb", is a filter by itself.
    if (text.contains('(') || text == pattern) out << text;
    else out << text + " (" + pattern + ")";
  }
  return out;
}
}  // namespace

QtUiPort::QtUiPort(QMainWindow* window, QLabel* pane0, QWidget* edit_bar)
    : window_(window), pane0_(pane0), edit_bar_(edit_bar), pump_(window) {
  // Without this, Qt would guess the format and could render a text holding tags as rich text.
  if (pane0_) pane0_->setTextFormat(Qt::PlainText);
  ui::install_message_box_handler(window);
}

QtUiPort::~QtUiPort() {
  // The handler was installed for this window, so it must not outlast the port. Override cursors
  // stack up in QApplication, so each one still pushed is popped below.
  sys::set_message_box_handler(nullptr);
  while (cursors_ > 0) {
    QApplication::restoreOverrideCursor();
    --cursors_;
  }
}

void QtUiPort::window_closing() {
  closing_ = true;
  pump_.set_closing();
}

int32_t QtUiPort::run_dialog(int32_t id, DialogValues& values) {
  // Both the entry and the runner in it are tested: an id registered with an empty runner also
  // gets the base class's answer.
  if (const DialogRunner* runner = dialog_find(id); runner && *runner) return (*runner)(window_, values);
  return UiPort::run_dialog(id, values);
}

int32_t QtUiPort::file_dialog(const char* title, const char* filter, const char* initial_dir,
                              const char* initial_name, std::string& path) {
  QFileDialog dialog(window_, ui::to_qstring(title), ui::to_qstring(initial_dir));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::ReadOnly, false);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters(name_filters(ui::to_qstring(filter)));
  if (initial_name && *initial_name) dialog.selectFile(ui::to_qstring(initial_name));
  // path is written only after an accepted choice; result 1 leaves the caller's text alone.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return 1;
  path = ui::to_bytes(dialog.selectedFiles().front()).substr(0, 254);
  return 0;
}

bool QtUiPort::pump(int32_t prompt_mode) {
  if (closing_) return false;
  // The window may start closing while Pump() runs events, so the flag is tested again afterwards.
  return pump_.Pump(prompt_mode) && !closing_;
}

// Break polling inside a long operation: at most every 20 ms the window's
// events run; Escape or Ctrl+Break is the break, other keys, mouse presses
// and commands are dropped, and paint events are served.
bool QtUiPort::poll() {
  if (closing_) return false;
  const int64_t now = clock_ms();
  if (now - last_poll_ < kPollMs) return true;
  // Set before the events run, so a poll() reached from one of them within 20 ms returns at once
  // instead of nesting.
  last_poll_ = now;
  BreakKeys keys;
  qApp->installEventFilter(&keys);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  qApp->removeEventFilter(&keys);
  return !closing_;
}

int32_t QtUiPort::prompt_value(const char* prompt, std::string& text, int32_t max_len) {
  QPointer<QLabel> label = ui::control<QLabel>(edit_bar_, kPromptLabel);
  QPointer<QComboBox> combo = ui::control<QComboBox>(edit_bar_, kPromptCombo);
  if (closing_ || !label || !combo) return 1;
  auto focus = [this, &combo] {
    if (window_) window_->activateWindow();
    if (combo) combo->setFocus(Qt::OtherFocusReason);
  };
  edit_bar_->show();
  label->setEnabled(true);
  label->setText(ui::to_qstring(prompt ? prompt : ""));
  combo->setEnabled(true);
  // Without a positive limit the field gets 32767, the default maximum of a QLineEdit.
  combo->lineEdit()->setMaxLength(max_len > 0 ? max_len : 32767);
  focus();
  combo->clear();
  for (const std::string& entry : editbar_list_entries()) combo->addItem(ui::to_qstring(entry));
  combo->setEditText(ui::to_qstring(text));
  combo->lineEdit()->selectAll();
  focus();

  int32_t r = 0;
  while (r == 0) {
    switch (input_wait_key(1)) {
      case -1: return 1;  // the window went; the bar stays as it is
      case 13: r = 2; break;
      case 27: r = 1; break;
      case 513: r = 513; break;
      default: break;
    }
  }
  // Events ran during the wait and may have destroyed the widgets, so the guarded pointers are
  // tested before use.
  if (!combo || !label || !edit_bar_) return 1;
  // On Escape the caller's text stays as it was passed in.
  if (r != 1) text = ui::to_bytes(combo->currentText());
  if ((prompt && *prompt) || r == 1) {
    label->clear();
    combo->clear();
  }
  combo->setEditText(QString());
  label->setEnabled(false);
  combo->setEnabled(false);
  edit_bar_->hide();
  if (window_) {
    window_->activateWindow();
    window_->setFocus(Qt::OtherFocusReason);
  }
  crsh_on();
  return r;
}

void QtUiPort::status_pane(const char* text) {
  if (!pane0_) return;
  pane0_->setText(ui::to_qstring(text ? text : ""));
  pane0_->repaint();
}

void QtUiPort::beep() { QApplication::beep(); }

void QtUiPort::wait_cursor(int32_t depth) {
  // depth is a target, not a step: with one cursor pushed, depth 3 pushes two more and depth 0
  // pops it. The test against 0 below keeps a negative depth from popping cursors this port did
  // not push.
  for (; cursors_ < depth; ++cursors_) QApplication::setOverrideCursor(Qt::WaitCursor);
  for (; cursors_ > depth && cursors_ > 0; --cursors_) QApplication::restoreOverrideCursor();
}

void QtUiPort::frame_redraw() {
  if (window_) window_->repaint();
}

int32_t QtUiPort::launch(const std::vector<std::string>& argv, bool wait) {
  if (!wait) return UiPort::launch(argv, false);
  int error = 0;
  const pid_t pid = sys::spawn(argv, &error);
  if (pid < 0) return error ? error : -1;
  int status = 0;
  // A nested event loop keeps the window alive between checks, so the end of the program is
  // noticed up to about 250 ms late. Result 0 says that it ended, whatever its exit status.
  while (!sys::poll_exit(pid, &status)) {
    QEventLoop step;
    QTimer::singleShot(kLaunchStepMs, &step, &QEventLoop::quit);
    step.exec();
  }
  return 0;
}

void QtUiPort::view_mouse_mode(int32_t mode) {
  auto* view = window_ ? qobject_cast<CVexonView*>(window_->centralWidget()) : nullptr;
  if (!view) return;
  // Noted once, so that the two crosshair calls around the mode change stay a pair even if the
  // first one changes the drawn state.
  const bool on = view->crosshair_drawn();
  if (on) view->UpdateCrossHair(2);
  view->SetMouseMode(mode);
  if (on) view->UpdateCrossHair(1);
}

int32_t QtUiPort::autosave_get(bool time) {
  CMainFrame* f = main_frame();
  if (!f) return UiPort::autosave_get(time);
  return time ? f->GetAutoSaveTime() : f->IsAutoSaveOn();
}

void QtUiPort::autosave_set(bool time, int32_t value) {
  CMainFrame* f = main_frame();
  if (!f) return UiPort::autosave_set(time, value);
  if (time) f->SetAutoSaveTime(value);
  else f->SetAutoSaveOn(value);
}

void QtUiPort::show_preferences(int32_t page, int32_t code) {
  if (CMainFrame* f = main_frame()) f->ShowPreferences(page, code);
}
