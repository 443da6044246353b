/*
 * Finds and clicks widgets by object name, scripts the answers to modal windows and saves images
 * as PNG files. Answers are queued through then(), so the order of the calls is the order in which
 * windows get them. press() goes through click() with the modal window as root, and both image
 * functions take their path from screenshot_file().
 */
#include "tests/support/qt/qt_harness.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QTest>
#include <QTimer>

namespace qt_test {

QWidget* find_widget(const QString& name, const QWidget* root) {
  if (root) {
    if (root->objectName() == name) return const_cast<QWidget*>(root);
    return root->findChild<QWidget*>(name);
  }
  // Each top-level widget is searched as a root of its own; the first match in Qt's list wins.
  for (QWidget* top : QApplication::topLevelWidgets())
    if (QWidget* w = find_widget(name, top)) return w;
  return nullptr;
}

bool click(int id, const QWidget* root) {
  auto* button = find<QAbstractButton>(id, root);
  if (!button) return false;
  if (!button->window()->isVisible()) button->window()->show();
  // A window that is not exposed in time gives false, just like a missing button.
  if (!QTest::qWaitForWindowExposed(button->window())) return false;
  // Near the left end: check boxes and radio buttons take clicks only on
  // their indicator and label.
  QPoint at(std::min(8, button->width() / 2), button->height() / 2);
  QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, at);
  return true;
}

// A zero timer fires only from an event loop, so fn cannot run inside this call.
void later(std::function<void()> fn) { QTimer::singleShot(0, qApp, std::move(fn)); }

void ModalAnswers::press(int id) {
  then([id](QWidget* modal) {
    // Without a button to press the modal loop would keep waiting, so the test fails and the
    // window is closed.
    if (!click(id, modal)) {
      ADD_FAILURE() << "no button " << id << " in " << modal->windowTitle().toStdString();
      modal->close();
    }
  });
}

void ModalAnswers::file(const std::string& path) { ui::answer_file(*this, path, &files_); }

std::vector<std::string> ModalAnswers::files() const {
  std::vector<std::string> out;
  std::istringstream in(files_.str());
  const size_t start = std::string("file dialog ").size();
  // Drops the 12 characters of "file dialog " and keeps the text up to the last " -> ".
  for (std::string l; std::getline(in, l);) out.push_back(l.substr(start, l.rfind(" -> ") - start));
  return out;
}

void ModalAnswers::close() {
  then([](QWidget* modal) { modal->close(); });
}

namespace {
QString screenshot_file(const QString& name) {
  // Null while no test is running; the image then goes to the folder "other".
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  QString dir = QStringLiteral(SV_SCREENSHOT_DIR "/") +
                QString::fromUtf8(info ? info->test_suite_name() : "other");
  if (!QDir().mkpath(dir)) return {};
  return dir + "/" + name + ".png";
}
}  // namespace

QString screenshot(QWidget* widget, const QString& name) {
  QString file = screenshot_file(name);
  return !file.isEmpty() && widget->grab().save(file, "PNG") ? file : QString();
}

QString save_image(const QImage& image, const QString& name) {
  QString file = screenshot_file(name);
  return !file.isEmpty() && image.save(file, "PNG") ? file : QString();
}

}  // namespace qt_test
