// Window messages: the numbered messages windows send each other (a number,
// wParam and lParam), as a Qt event. Posting queues it; sending delivers it
// at once and returns the receiver's result. A receiver handles them in its
// event():
//
//   bool event(QEvent* e) override {
//     if (auto* m = ui::WindowMessage::from(e); m && m->message == 0x40A) { ...; return true; }
//     return QWidget::event(e);
//   }
#pragma once
#include <QEvent>
#include <QObject>
#include <cstdint>

namespace ui {

class WindowMessage : public QEvent {
 public:
  WindowMessage(uint32_t msg, uintptr_t w, intptr_t l)
      : QEvent(type()), message(msg), wparam(w), lparam(l) {}
  static QEvent::Type type();
  // e as a window message, or null.
  static WindowMessage* from(QEvent* e) {
    return e->type() == type() ? static_cast<WindowMessage*>(e) : nullptr;
  }
  uint32_t message;
  uintptr_t wparam;
  intptr_t lparam;
  intptr_t result = 0;  // set by the receiver of a sent message
};

void post_message(QObject* to, uint32_t msg, uintptr_t wparam = 0, intptr_t lparam = 0);
// The receiver's result; 0 when to is null or did not handle it.
intptr_t send_message(QObject* to, uint32_t msg, uintptr_t wparam = 0, intptr_t lparam = 0);

}  // namespace ui
