// The Qt test harness. Every Qt suite runs on its main(): one QApplication,
// always offscreen (also when DISPLAY is set), with KORVANTI_HOME and
// XDG_RUNTIME_DIR in a TempHome for the binary's life.
//
// Controls are found by objectName, which is their control id; drive them
// with QTest (QTest::mouseClick, QTest::keyClicks, QTest::keyClick).
// Modal dialogs and boxes are answered by a ModalAnswers queue; screenshot()
// saves what a widget shows as PNG under <build>/screenshots/<suite>/.
#pragma once
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <deque>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/dialog_script.h"

namespace qt_test {

// The widget named name under root (root itself included), or under every
// top-level widget when root is null; null when there is none.
QWidget* find_widget(const QString& name, const QWidget* root = nullptr);

// The control with id under root (or any top-level widget), as T; null when
// it is missing or not a T.
template <class T = QWidget>
T* find(int id, const QWidget* root = nullptr) {
  return qobject_cast<T*>(find_widget(QString::number(id), root));
}

// Clicks the button with id under root with the left mouse button (through
// QTest); false when there is no such button.
bool click(int id, const QWidget* root = nullptr);

// Runs fn once the event loop runs again: from a nested loop (a prompt, a
// modal window) the test acts as the user would.
void later(std::function<void()> fn);

// Answers the modal windows (dialogs, message boxes, file dialogs) that open
// while it lives, in order (the window layer's queue, which hostrun's dialog
// script uses too). Each answer runs once the window runs its own loop. With
// no answer left a window gets Cancel (its button 2), or is closed when it
// has none.
class ModalAnswers : public ui::ModalQueue {
 public:
  // The next window: press its button with id (1 OK, 2 Cancel, 6 Yes, 7 No,
  // or any control id).
  void press(int id);
  // The next window: closed without a button (as with the title bar's close).
  void close();
  // The next window, a file dialog: path taken ("" cancels).
  void file(const std::string& path);
  // The file dialogs answered so far, as "[title] in directory: proposed".
  std::vector<std::string> files() const;

 private:
  std::ostringstream files_;
};

// Saves widget->grab() as <build>/screenshots/<suite>/<name>.png (suite: the
// running test's suite) and returns the file's path ("" when it failed).
QString screenshot(QWidget* widget, const QString& name);
// The same for an image drawn off-screen.
QString save_image(const QImage& image, const QString& name);

}  // namespace qt_test
