/*
 * Feeds window events to the core while one of its commands waits for input. Begin installs an
 * application-wide filter and starts a timer, Pump is called with the current prompt mode for each
 * pass, and End undoes the setup. Inside a pass eventFilter sends keys to key_down and mouse
 * messages to mouse, and what these accept is posted to the core's queue as a number. In a prompt
 * the key table shrinks to Enter, Escape and the keypad asterisk; otherwise keys count while the
 * mouse is in the view.
 */
#include "shell/app/input_pump.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimerEvent>
#include <QWindowStateChangeEvent>

#include "core/services.h"
#include "libs/graph/crosshair.h"
#include "shell/app/edit_bar.h"
#include "shell/view/vexon_view.h"

namespace {
constexpr int kCrossHairMs = 55;
CInputPump* g_waiting = nullptr;  // the pump whose wait runs

bool prompt_key(const QKeyEvent* k, int32_t* code) {
  const bool keypad = k->modifiers() & Qt::KeypadModifier;
  switch (k->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: *code = 13; return true;
    case Qt::Key_Escape: *code = 27; return true;
    case Qt::Key_Asterisk:
      if (!keypad) return false;
      *code = 772;
      return true;
    default: return false;
  }
}
}  // namespace

// Modifiers are tested in order, so Shift wins: Shift+F3 gives 525 with or without Ctrl, and keys
// outside F1 to F10 give 0 with Shift. Asterisk, plus and minus count only from the keypad.
int32_t pump_key_code(int key, Qt::KeyboardModifiers modifiers) {
  const bool keypad = modifiers & Qt::KeypadModifier;
  if (modifiers & Qt::ShiftModifier)
    return key >= Qt::Key_F1 && key <= Qt::Key_F10 ? 523 + (key - Qt::Key_F1) : 0;
  if (modifiers & Qt::ControlModifier) {
    switch (key) {
      case Qt::Key_Left: return 270;
      case Qt::Key_Right: return 272;
      case Qt::Key_F3: return 535;
      case Qt::Key_F5: return 537;
      default: return 0;
    }
  }
  if (modifiers & (Qt::AltModifier | Qt::MetaModifier)) return 0;
  switch (key) {
    case Qt::Key_Backspace: return 127;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 265;
    case Qt::Key_PageDown: return 259;
    case Qt::Key_End: return 257;
    case Qt::Key_Home: return 263;
    case Qt::Key_Asterisk: return keypad ? 772 : 0;
    case Qt::Key_Plus: return keypad ? 774 : 0;
    case Qt::Key_Minus: return keypad ? 773 : 0;
    case Qt::Key_F7:
    case Qt::Key_F8:
    case Qt::Key_F9:
    case Qt::Key_F10: return -1;
    default: return 0;
  }
}

CInputPump* input_pump_waiting() { return g_waiting; }

void input_pump_abort() {
  evq_post_key(27);
  evq_poll();
  input_set_abort(1);
}

CInputPump::CInputPump(QMainWindow* frame) : frame_(frame) {}

CInputPump::~CInputPump() {
  if (depth_ > 0) qApp->removeEventFilter(this);
  // A pump destroyed in mid-wait must not leave the global pointing at it.
  if (g_waiting == this) g_waiting = nullptr;
}

CVexonView* CInputPump::view() const {
  return frame_ ? qobject_cast<CVexonView*>(frame_->centralWidget()) : nullptr;
}

void CInputPump::Begin() {
  // Only the outermost Begin sets up and only the matching End tears down, so nested waits share
  // one filter and one timer.
  if (depth_++ > 0) return;
  bits_ = 0;
  click_ = false;
  if (CVexonView* v = view()) v->edit_field_focused = [] { return editbar_focus != 0; };
  qApp->installEventFilter(this);
  timer_.start(kCrossHairMs, this);
  g_waiting = this;
}

void CInputPump::End() {
  if (depth_ == 0 || --depth_ > 0) return;
  qApp->removeEventFilter(this);
  timer_.stop();
  if (g_waiting == this) g_waiting = nullptr;
}

bool CInputPump::Pump(int32_t prompt_mode) {
  if (closing_ || !frame_) return false;
  // Stored before events run because eventFilter and key_down read it. The timer from Begin also
  // wakes the event loop, so a pass does not hang until the user acts.
  prompt_ = prompt_mode;
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  // Tested again, since an event just handled may have closed or destroyed the frame.
  return !closing_ && frame_;
}

void CInputPump::timerEvent(QTimerEvent* e) {
  if (e->timerId() != timer_.timerId()) return QObject::timerEvent(e);
  if (CVexonView* v = view()) v->UpdateCrossHair(0);
  scr_flush();
}

bool CInputPump::ours(QObject* o) const {
  auto* w = qobject_cast<QWidget*>(o);
  return w && frame_ && w->window() == frame_;
}

bool CInputPump::eventFilter(QObject* o, QEvent* e) {
  // A key handed on may come again on its way to the parents: the same
  // answer is given, so it is handed on again.
  switch (e->type()) {
    case QEvent::ShortcutOverride: {
      // The table's keys come before the accelerators while a command waits.
      if (!ours(o)) return false;
      auto* k = static_cast<QKeyEvent*>(e);
      int32_t code = 0;
      CVexonView* v = view();
      // Accepting the event makes Qt deliver a key press instead of running a shortcut. F7 to F10
      // give -1 and fail the test, which leaves them to their accelerators.
      if (prompt_ ? prompt_key(k, &code) : v && v->mouse_in_view() && pump_key_code(k->key(), k->modifiers()) > 0) {
        e->accept();
        return true;
      }
      return false;
    }
    case QEvent::KeyPress:
      if (!ours(o)) return false;
      return key_down(static_cast<QKeyEvent*>(e));
    case QEvent::KeyRelease:
      if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Shift && view())
        view()->viewport()->releaseMouse();
      return false;
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
      CVexonView* v = view();
      if (!v || o != v->viewport() || !v->mouse_in_view()) return false;
      return mouse(static_cast<QMouseEvent*>(e));
    }
    case QEvent::Close:
      // The close event itself still goes on to the frame; the Escape is there for the waiting
      // command.
      if (o == frame_) evq_post_key(27);
      return false;
    case QEvent::WindowStateChange:
      if (o == frame_ && frame_->isMinimized()) input_pump_abort();
      return false;
    default:
      return false;
  }
}

// true: taken (posted or swallowed); false: the widgets get it.
bool CInputPump::key_down(QKeyEvent* k) {
  CVexonView* v = view();
  const bool in_view = v && v->mouse_in_view();
  // During point entry that allows them the layer keys go to the core,
  // which asks on the edit bar before it toggles.
  const int key = k->key();
  if (!prompt_ && in_view && input_layer_keys_allowed() &&
      !(k->modifiers() & ~Qt::KeypadModifier) &&
      (key == Qt::Key_T || key == Qt::Key_B || (key >= Qt::Key_0 && key <= Qt::Key_9))) {
    evq_post_key(key);  // Qt's codes of these keys are their characters
    return true;
  }
  if (v && v->PreTranslateKey(k)) return true;
  int32_t code = 0;
  if (prompt_) {
    if (!prompt_key(k, &code)) return false;
    evq_post_key(code);
    // With no button bits pending this posts no click and just flushes the screen.
    post_buttons(0);
    return true;
  }
  if (!in_view) return false;
  code = pump_key_code(key, k->modifiers());
  if (code < 0) return false;
  // A key without a code is swallowed too, so it does not reach the widgets while the mouse is in
  // the view.
  if (code > 0) evq_post_key(code);
  post_buttons(0);
  return true;
}

// Left and right count on the press, middle on the release, since a middle press may start a
// chord. Middle down, left down, middle up: the left press gives bits 1 | 4 = 5, for which
// post_buttons posts nothing, and the middle release only clears the chord. Middle alone gives 4
// and posts 514 on release.
bool CInputPump::mouse(QMouseEvent* e) {
  CVexonView* v = view();
  const int32_t remembered = bits_;
  bits_ = 0;
  click_ = false;
  const bool middle_down = middle_held_ || (e->buttons() & Qt::MiddleButton);
  switch (e->type()) {
    case QEvent::MouseMove: {
      v->HandleMouse(e);
      int32_t x, y;
      cursor_get_pos(&x, &y);
      crsh_move(x, y);
      break;
    }
    case QEvent::MouseButtonPress:
      if (e->button() == Qt::LeftButton || e->button() == Qt::RightButton) {
        bits_ = e->button() == Qt::LeftButton ? 1 : 2;
        if (middle_down) {
          bits_ |= 4;
          middle_chord_ = true;
        }
        click_ = true;
        v->HandleMouse(e);
      } else if (e->button() == Qt::MiddleButton) {
        middle_held_ = true;
      } else {
        return false;
      }
      break;
    case QEvent::MouseButtonRelease:
      if (e->button() == Qt::MiddleButton) {
        if (middle_chord_) {
          middle_chord_ = false;
        } else {
          click_ = true;
        }
        middle_held_ = false;
        bits_ = 4;
      } else {
        v->HandleMouse(e);
      }
      break;
    default:
      return false;
  }
  post_buttons(remembered);
  return true;
}

// A click posts its code with the cross-hair hidden; a chord posts nothing
// and leaves it hidden.
void CInputPump::post_buttons(int32_t remembered) {
  CVexonView* v = view();
  bool show = false;
  // Moves and the release of left or right leave click_ false and so post nothing.
  if (bits_ != remembered && click_) {
    show = v && v->crosshair_drawn();
    if (show) v->UpdateCrossHair(2);
    switch (bits_) {
      case 1: evq_post_key(513); break;
      case 2: evq_post_key(516); break;
      case 4: evq_post_key(514); break;
      default: show = false; break;
    }
  }
  bits_ = 0;
  click_ = false;
  if (show) v->UpdateCrossHair(1);
  scr_flush();
}
