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
  for (QWidget* top : QApplication::topLevelWidgets())
    if (QWidget* w = find_widget(name, top)) return w;
  return nullptr;
}

bool click(int id, const QWidget* root) {
  auto* button = find<QAbstractButton>(id, root);
  if (!button) return false;
  if (!button->window()->isVisible()) button->window()->show();
  if (!QTest::qWaitForWindowExposed(button->window())) return false;
  // Near the left end: check boxes and radio buttons take clicks only on
  // their indicator and label.
  QPoint at(std::min(8, button->width() / 2), button->height() / 2);
  QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, at);
  return true;
}

void later(std::function<void()> fn) { QTimer::singleShot(0, qApp, std::move(fn)); }

// Sees every modal window that opens.
class ModalAnswers::Filter : public QObject {
 public:
  explicit Filter(ModalAnswers* owner) : owner_(owner) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Show && o->isWidgetType()) {
      auto* w = static_cast<QWidget*>(o);
      if (w->isWindow() && w->isModal()) owner_->opened(w);
    }
    return false;
  }

 private:
  ModalAnswers* owner_;
};

ModalAnswers::ModalAnswers() : filter_(new Filter(this)) { qApp->installEventFilter(filter_); }

ModalAnswers::~ModalAnswers() {
  qApp->removeEventFilter(filter_);
  delete filter_;
}

void ModalAnswers::press(int id) {
  answers_.push_back([id](QWidget* modal) {
    if (!click(id, modal)) {
      ADD_FAILURE() << "no button " << id << " in " << modal->windowTitle().toStdString();
      modal->close();
    }
  });
}

void ModalAnswers::close() {
  answers_.push_back([](QWidget* modal) { modal->close(); });
}

void ModalAnswers::then(std::function<void(QWidget*)> fn) { answers_.push_back(std::move(fn)); }

void ModalAnswers::opened(QWidget* modal) {
  seen.emplace_back(modal);
  titles.push_back(modal->windowTitle());
  std::function<void(QWidget*)> answer;
  if (!answers_.empty()) {
    answer = std::move(answers_.front());
    answers_.pop_front();
  } else {
    answer = [](QWidget* m) {
      if (!click(2, m)) m->close();
    };
  }
  QPointer<QWidget> guard(modal);
  // Runs inside the window's own loop, once it has started.
  QTimer::singleShot(0, qApp, [guard, answer] {
    if (guard) answer(guard);
  });
}

namespace {
QString screenshot_file(const QString& name) {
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
