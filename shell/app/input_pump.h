// CInputPump: the window's side of a core command waiting for a key. While a
// wait runs, an application event filter turns keys and mouse messages in
// the board view into core key codes, leaves the edit field its keys in
// prompt mode, and ends the wait when a command or the close box comes.
#pragma once
#include <QBasicTimer>
#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <cstdint>

class CVexonView;
class QKeyEvent;
class QMouseEvent;

// The key-down table with the mouse in the view: the code, 0 for nothing,
// -1 for a key its accelerator serves (F7 to F10).
int32_t pump_key_code(int key, Qt::KeyboardModifiers modifiers);

class CInputPump : public QObject {
 public:
  explicit CInputPump(QMainWindow* frame);
  ~CInputPump() override;
  CInputPump(const CInputPump&) = delete;
  CInputPump& operator=(const CInputPump&) = delete;

  // A wait begins and ends; waits nest.
  void Begin();
  void End();
  // One pass: the events that have arrived, waiting inside the event loop
  // when none has. false when the window is closing.
  bool Pump(int32_t prompt_mode);
  bool waiting() const { return depth_ > 0; }
  void set_closing() { closing_ = true; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void timerEvent(QTimerEvent* e) override;

 private:
  CVexonView* view() const;
  bool ours(QObject* o) const;
  bool key_down(QKeyEvent* e);
  bool mouse(QMouseEvent* e);
  void post_buttons(int32_t remembered);

  QPointer<QMainWindow> frame_;
  QBasicTimer timer_;       // timer 32: the cross-hair kept fresh while waiting
  int32_t depth_ = 0;
  int32_t prompt_ = 0;
  bool closing_ = false;
  int32_t bits_ = 0;        // buttons of this message: 1 left, 2 right, 4 middle
  bool click_ = false;      // the message was a click
  bool middle_held_ = false, middle_chord_ = false;
};

// The running pump, if a core command waits; the frame asks it before a
// command runs.
CInputPump* input_pump_waiting();
// A command or the minimise box while a core command waits: Escape is posted
// and polled, and the abort flag is set.
void input_pump_abort();
