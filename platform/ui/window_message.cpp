/*
 * Carries numbered messages as Qt events: a posted one is allocated because the event queue
 * deletes it after delivery, while a sent one lives on the stack until its result is read.
 */
#include "platform/ui/window_message.h"

#include <QCoreApplication>

namespace ui {

QEvent::Type WindowMessage::type() {
  static const QEvent::Type t = static_cast<QEvent::Type>(QEvent::registerEventType());
  return t;
}

void post_message(QObject* to, uint32_t msg, uintptr_t wparam, intptr_t lparam) {
  if (to) QCoreApplication::postEvent(to, new WindowMessage(msg, wparam, lparam));
}

intptr_t send_message(QObject* to, uint32_t msg, uintptr_t wparam, intptr_t lparam) {
  if (!to) return 0;
  WindowMessage m(msg, wparam, lparam);
  QCoreApplication::sendEvent(to, &m);
  return m.result;
}

}  // namespace ui
