#include "platform/ui/message_boxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QPointer>

#include "platform/sys/message_box.h"
#include "platform/ui/control_ids.h"

namespace ui {
namespace {
QPointer<QWidget> g_owner;  // owner of the boxes without a parent
QString g_default_title;     // title of the boxes without one

// Closing a box that has no Cancel ends it without a button (result 0)
// instead of being refused.
class Box : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void closeEvent(QCloseEvent* e) override {
    if (escapeButton()) {
      QMessageBox::closeEvent(e);
      return;
    }
    e->accept();
    done(0);
  }
};

int32_t show_box(const std::string& text, const std::string& caption, uint32_t style) {
  return message_box(nullptr, text, caption, style);
}
}  // namespace

int32_t message_box(QWidget* parent, const std::string& text, const std::string& title,
                    uint32_t style) {
  if (!parent) parent = QApplication::activeModalWidget();
  if (!parent) parent = g_owner;
  if (!parent) parent = QApplication::activeWindow();
  Box box(parent);
  QString fallback = g_default_title.isEmpty() ? QApplication::applicationName() : g_default_title;
  box.setWindowTitle(title.empty() ? fallback : to_qstring(title));
  box.setTextFormat(Qt::PlainText);
  box.setText(to_qstring(text));
  using SB = QMessageBox::StandardButton;
  std::vector<SB> buttons;
  switch (style & 0xF) {
    case 1: buttons = {SB::Ok, SB::Cancel}; break;
    case 3: buttons = {SB::Yes, SB::No, SB::Cancel}; break;
    case 4: buttons = {SB::Yes, SB::No}; break;
    default: buttons = {SB::Ok}; break;
  }
  QMessageBox::StandardButtons set;
  for (SB b : buttons) set |= b;
  box.setStandardButtons(set);
  size_t def = (style & 0x300) >> 8;
  box.setDefaultButton(buttons[def < buttons.size() ? def : 0]);
  // Closing the box means Cancel when it has one, OK when that is its only
  // button, and no button at all for a plain question.
  if (set & SB::Cancel) box.setEscapeButton(SB::Cancel);
  else if (set == SB::Ok) box.setEscapeButton(SB::Ok);
  switch (style & 0xF0) {
    case 0x10: box.setIcon(QMessageBox::Critical); break;
    case 0x20: box.setIcon(QMessageBox::Question); break;
    case 0x30: box.setIcon(QMessageBox::Warning); break;
    case 0x40: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  name_buttons(&box);
  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  return clicked ? std::max(id_of(clicked), 0) : 0;
}

void set_default_title(const QString& title) { g_default_title = title; }

void install_message_box_handler(QWidget* owner) {
  g_owner = owner;
  sys::set_message_box_handler(show_box);
}

}  // namespace ui
