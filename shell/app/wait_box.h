// The wait box: a small busy window with a text, an optional Abort button
// and a looping animation, shown while the program waits for an outside
// program. Qt widgets live on the GUI thread only, so the box is a modeless
// window of that thread; its timers run while the caller pumps events (as
// proc_launch_wait does every 250 ms). cWaitDlgThread is the box's
// controller, and the shared "event" is a thread-safe flag.
#pragma once
#include <QBasicTimer>
#include <QDialog>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <atomic>
#include <memory>
#include <string>

// A manual-reset event: set once, read without waiting.
struct WaitEvent {
  std::atomic<bool> set{false};
};

class CBusyAnimation : public QWidget {
 public:
  explicit CBusyAnimation(QWidget* parent);
  // Strip 142: ten frames of frame_w x frame_h side by side.
  void Load(int id, int frame_w, int frame_h);
  void StartTimer(int ms);
  // Timer 13: the next frame, back to 0 after the last.
  void Tick();
  int frame() const { return frame_; }
  const QPixmap& strip() const { return strip_; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void timerEvent(QTimerEvent* e) override;

 private:
  int frame_ = -1;
  int frame_w_ = 0, frame_h_ = 0;
  QPixmap strip_;
  QBasicTimer timer_;
};

class CWaitBoxDlg : public QDialog {
 public:
  CWaitBoxDlg(int template_id, QWidget* parent, const std::string& text, bool show_button,
              std::shared_ptr<WaitEvent> event, bool* painted);
  CBusyAnimation* animation() const { return animation_; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void timerEvent(QTimerEvent* e) override;

 private:
  CBusyAnimation* animation_;
  std::shared_ptr<WaitEvent> event_;
  bool* painted_;
  QBasicTimer timer_;   // timer 1: the event is looked at every 500 ms
};

// The box's controller: makes the box, tells whether it has painted or gone.
class cWaitDlgThread {
 public:
  void Run(int template_id, const std::string& text, bool show_button, std::shared_ptr<WaitEvent> event);
  bool painted() const { return painted_; }
  bool ended() const { return !box_; }
  CWaitBoxDlg* box() const { return box_; }

 private:
  QPointer<CWaitBoxDlg> box_;
  bool painted_ = false;
};

class cWaitDialog {
 public:
  cWaitDialog() = default;
  ~cWaitDialog();
  cWaitDialog(const cWaitDialog&) = delete;
  cWaitDialog& operator=(const cWaitDialog&) = delete;
  // Shows the box of template 144 or 344 and returns once it has painted
  // (or is gone).
  void Start(int template_id);
  // The box closes on its next tick; harmless after an Escape.
  void Stop();
  CWaitBoxDlg* box() const { return thread_ ? thread_->box() : nullptr; }

  bool show_button = false;   // the Abort button shows and closes the box
  std::string text;           // empty: the template's text

 private:
  std::unique_ptr<cWaitDlgThread> thread_;
  std::shared_ptr<WaitEvent> event_;
};
