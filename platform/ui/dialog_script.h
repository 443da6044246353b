// Answers to modal windows, in the order they open, and the dialog script
// that hostrun's --ui and the tests give them.
//
// A script is the answer to one dialog: steps separated by ";", run in
// order once the dialog runs its own loop:
//   ID=TEXT  sets control ID: an edit's text, a check box (0 or 1), a radio
//            button (1), a combo box or list entry by its text;
//   ID       presses button ID;
//   ID^N     clicks column N of the header of list control ID;
//   ID>A:B   moves column A of list control ID to visual position B.
// Controls are looked for among the visible ones first (the page shown).
// A dialog still open after its last step is cancelled, as is one with no
// answer left.
#pragma once
#include <QPointer>
#include <QString>
#include <QWidget>
#include <deque>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace ui {

class ModalQueue {
 public:
  ModalQueue();
  virtual ~ModalQueue();
  ModalQueue(const ModalQueue&) = delete;
  ModalQueue& operator=(const ModalQueue&) = delete;

  // The next window: fn looks at it and must end it.
  void then(std::function<void(QWidget* modal)> fn);
  int left() const { return static_cast<int>(answers_.size()); }
  // Presses Cancel (button 2), or closes the window when it has none.
  static void cancel(QWidget* modal);

  std::vector<QPointer<QWidget>> seen;  // every modal window, in order
  std::vector<QString> titles;          // their titles when they opened

 private:
  class Filter;
  void opened(QWidget* modal);
  std::deque<std::function<void(QWidget*)>> answers_;
  QPointer<QWidget> pending_;  // opened, its answer not yet started
  Filter* filter_;
};

// The control with id (its objectName) under root, a visible one first.
QWidget* find_visible_control(QWidget* root, const QString& id);

// Runs one step on dialog; false when it names no control it can act on.
bool run_step(QWidget* dialog, const std::string& step);

// The answer of the next modal window, a file dialog: path taken ("" or a
// window that is no file dialog: cancelled). out, when given, is told the
// dialog's title, directory and proposed name.
void answer_file(ModalQueue& queue, const std::string& path, std::ostream* out = nullptr);

class DialogScript {
 public:
  explicit DialogScript(ModalQueue& queue) : queue_(queue) {}
  // The answer of the next modal window.
  void add(const std::string& steps);
  // The first step that named no control ("" when none); its dialog and
  // every later one were cancelled.
  const std::string& failed_step() const { return failed_; }

 private:
  ModalQueue& queue_;
  std::string failed_;
};

}  // namespace ui
