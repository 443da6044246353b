#include "shell/app/qt_ui_port.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>

#include "platform/sys/message_box.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/message_boxes.h"
#include "shell/dialogs/dialog_registry.h"

namespace {
constexpr int kPromptLabel = 1518;
constexpr int kPromptCombo = 61204;

// Ends the prompt's loop on Enter and Escape in the combo box's edit.
class PromptKeys : public QObject {
 public:
  explicit PromptKeys(QEventLoop* loop) : loop_(loop) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) loop_->exit(2);
    else if (key == Qt::Key_Escape) loop_->exit(1);
    else return false;
    return true;
  }

 private:
  QEventLoop* loop_;
};

// "text|pattern|text|pattern||" as Qt name filters ("text (pattern)").
QStringList name_filters(const QString& filter) {
  QStringList parts = filter.split('|');
  QStringList out;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString& text = parts[i];
    const QString& pattern = parts[i + 1];
    if (text.isEmpty() && pattern.isEmpty()) break;
    if (text.contains('(') || text == pattern) out << text;
    else out << text + " (" + pattern + ")";
  }
  return out;
}
}  // namespace

QtUiPort::QtUiPort(QMainWindow* window, QLabel* pane0, QWidget* edit_bar)
    : window_(window), pane0_(pane0), edit_bar_(edit_bar) {
  if (pane0_) pane0_->setTextFormat(Qt::PlainText);
  ui::install_message_box_handler(window);
}

QtUiPort::~QtUiPort() {
  sys::set_message_box_handler(nullptr);
  while (cursors_ > 0) {
    QApplication::restoreOverrideCursor();
    --cursors_;
  }
}

void QtUiPort::window_closing() {
  closing_ = true;
  if (prompt_loop_) prompt_loop_->exit(1);
}

int32_t QtUiPort::run_dialog(int32_t id, DialogValues& values) {
  if (const DialogRunner* runner = dialog_find(id)) return (*runner)(window_, values);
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
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return 1;
  path = ui::to_bytes(dialog.selectedFiles().front()).substr(0, 254);
  return 0;
}

bool QtUiPort::pump(int32_t) {
  if (closing_) return false;
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  return !closing_;
}

bool QtUiPort::poll() {
  if (closing_) return false;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  return !closing_;
}

int32_t QtUiPort::prompt_value(const char* prompt, std::string& text) {
  QPointer<QLabel> label = ui::control<QLabel>(edit_bar_, kPromptLabel);
  QPointer<QComboBox> combo = ui::control<QComboBox>(edit_bar_, kPromptCombo);
  if (closing_ || !label || !combo) return 1;
  edit_bar_->show();
  label->setEnabled(true);
  label->setTextFormat(Qt::PlainText);
  label->setText(ui::to_qstring(prompt ? prompt : ""));
  combo->setEnabled(true);
  combo->setEditText(ui::to_qstring(text));
  combo->lineEdit()->selectAll();
  if (window_) window_->activateWindow();
  combo->setFocus(Qt::OtherFocusReason);

  QEventLoop loop;
  prompt_loop_ = &loop;
  PromptKeys keys(&loop);
  combo->lineEdit()->installEventFilter(&keys);
  // A pick from the open list confirms, as Enter does.
  auto picked = QObject::connect(combo, &QComboBox::activated, &loop, [&loop] { loop.exit(2); });
  int32_t r = loop.exec();
  QObject::disconnect(picked);
  prompt_loop_ = nullptr;
  if (!combo || !label || !edit_bar_) return 1;  // the window went while we waited
  combo->lineEdit()->removeEventFilter(&keys);
  if (r != 1) text = ui::to_bytes(combo->currentText());
  if ((prompt && *prompt) || r == 1) {
    label->clear();
    combo->clear();
  }
  combo->setEditText(QString());
  label->setEnabled(false);
  combo->setEnabled(false);
  edit_bar_->hide();
  if (window_) window_->activateWindow();
  return r;
}

void QtUiPort::status_pane(const char* text) {
  if (!pane0_) return;
  pane0_->setText(ui::to_qstring(text ? text : ""));
  pane0_->repaint();
}

void QtUiPort::beep() { QApplication::beep(); }

void QtUiPort::wait_cursor(int32_t depth) {
  for (; cursors_ < depth; ++cursors_) QApplication::setOverrideCursor(Qt::WaitCursor);
  for (; cursors_ > depth && cursors_ > 0; --cursors_) QApplication::restoreOverrideCursor();
}

void QtUiPort::frame_redraw() {
  if (window_) window_->repaint();
}
