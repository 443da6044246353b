/*
 * Answers modal windows without a user. An event filter on the whole application notices each
 * modal window as it is shown, and ModalQueue gives it the oldest queued answer, or cancel when
 * none is left. The answer runs from a zero timer, so inside the window's own event loop.
 * DialogScript and answer_file only queue such answers and therefore have to be called before the
 * window opens.
 */
#include "platform/ui/dialog_script.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTimer>
#include <QTreeView>

#include "platform/ui/control_ids.h"

namespace ui {

class ModalQueue::Filter : public QObject {
 public:
  explicit Filter(ModalQueue* owner) : owner_(owner) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Show && o->isWidgetType()) {
      auto* w = static_cast<QWidget*>(o);
      if (w->isWindow() && w->isModal()) owner_->opened(w);
    }
    return false;
  }

 private:
  ModalQueue* owner_;
};

ModalQueue::ModalQueue() : filter_(new Filter(this)) { qApp->installEventFilter(filter_); }

ModalQueue::~ModalQueue() {
  qApp->removeEventFilter(filter_);
  delete filter_;
}

void ModalQueue::then(std::function<void(QWidget*)> fn) { answers_.push_back(std::move(fn)); }

void ModalQueue::cancel(QWidget* modal) {
  if (auto* b = control<QAbstractButton>(modal, IDCANCEL); b && b->isEnabled()) b->click();
  else modal->close();
}

void ModalQueue::opened(QWidget* modal) {
  // A window shown again while its answer is pending is the same dialog.
  if (!seen.empty() && seen.back() == modal && pending_ == modal) return;
  pending_ = modal;
  seen.emplace_back(modal);
  titles.push_back(modal->windowTitle());
  std::function<void(QWidget*)> answer = &ModalQueue::cancel;
  if (!answers_.empty()) {
    answer = std::move(answers_.front());
    answers_.pop_front();
  }
  // The window may be gone before the timer fires, so the answer gets a guarded pointer. With
  // filter_ as the timer's context, deleting the filter in the destructor also drops answers still
  // waiting, which would otherwise use a dead queue.
  QPointer<QWidget> guard(modal);
  // Runs inside the window's own loop, once it has started.
  QTimer::singleShot(0, filter_, [this, guard, answer] {
    // Another modal window may have opened before this timer fired and taken over pending_; its
    // mark must stay.
    if (pending_ == guard) pending_ = nullptr;
    if (guard) answer(guard);
  });
}

QWidget* find_visible_control(QWidget* root, const QString& id) {
  if (!root) return nullptr;
  QList<QWidget*> all = root->findChildren<QWidget*>(id);
  // Controls on different pages can share an id, so a hidden match is taken only when none is
  // visible.
  for (QWidget* w : all)
    if (w->isVisible()) return w;
  return all.isEmpty() ? nullptr : all.front();
}

namespace {

bool set_control(QWidget* w, const QString& text) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    e->setText(text);
    return true;
  }
  if (auto* c = qobject_cast<QComboBox*>(w)) {
    int i = c->findText(text);
    if (i < 0) return false;
    c->setCurrentIndex(i);
    // setCurrentIndex does not emit activated, which Qt keeps for a user's choice; handlers
    // connected to it need this.
    emit c->activated(i);
    return true;
  }
  if (auto* l = qobject_cast<QListWidget*>(w)) {
    QList<QListWidgetItem*> items = l->findItems(text, Qt::MatchExactly);
    if (items.isEmpty()) return false;
    l->setCurrentItem(items.front());
    return true;
  }
  if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    bool on = text == "1";
    if (!on && text != "0") return false;
    // Clicking a radio button cannot switch it off, so "0" is refused.
    if (qobject_cast<QRadioButton*>(b) && !on) return false;
    if (b->isChecked() != on) b->click();
    return true;
  }
  return false;
}

QHeaderView* header_of(QWidget* w) {
  auto* tree = qobject_cast<QTreeView*>(w);
  return tree ? tree->header() : nullptr;
}

}  // namespace

bool run_step(QWidget* dialog, const std::string& step) {
  QString s = QString::fromStdString(step);
  qsizetype eq = s.indexOf('='), hat = s.indexOf('^'), gt = s.indexOf('>');
  // "=" is tested before "^" and ">", so the text may contain both: "1002=a>b" sets 1002 to "a>b".
  if (eq > 0) {
    QWidget* w = find_visible_control(dialog, s.left(eq));
    return w && set_control(w, s.mid(eq + 1));
  }
  if (hat > 0) {
    QHeaderView* h = header_of(find_visible_control(dialog, s.left(hat)));
    bool ok = false;
    int column = s.mid(hat + 1).toInt(&ok);
    if (!h || !ok || column < 0 || column >= h->count()) return false;
    emit h->sectionClicked(column);
    return true;
  }
  if (gt > 0) {
    QHeaderView* h = header_of(find_visible_control(dialog, s.left(gt)));
    QStringList ab = s.mid(gt + 1).split(':');
    bool ok1 = false, ok2 = false;
    int a = ab.size() == 2 ? ab[0].toInt(&ok1) : -1, b = ab.size() == 2 ? ab[1].toInt(&ok2) : -1;
    if (!h || !ok1 || !ok2 || a < 0 || b < 0 || a >= h->count() || b >= h->count()) return false;
    // A is a logical column but moveSection wants visual positions. With the columns shown as 2,
    // 0, 1, the step "ID>0:2" moves visual position 1 to 2.
    h->moveSection(h->visualIndex(a), b);
    return true;
  }
  auto* b = qobject_cast<QAbstractButton*>(find_visible_control(dialog, s));
  if (!b) return false;
  b->click();
  return true;
}

void answer_file(ModalQueue& queue, const std::string& path, std::ostream* out) {
  queue.then([path, out](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (out && dialog)
      *out << "file dialog [" << dialog->windowTitle().toStdString() << "] in "
           << dialog->directory().absolutePath().toStdString() << ": "
           << dialog->selectedFiles().value(0).toStdString() << " -> "
           << (path.empty() ? "cancel" : path) << "\n";
    if (!dialog || path.empty()) return ModalQueue::cancel(modal);
    // Taken as given: no overwrite question, no check that it exists.
    dialog->selectFile(QString::fromStdString(path));
    // QFileDialog makes done protected, so it is called through QDialog, where it is public; the
    // call is still virtual.
    static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
  });
}

void DialogScript::add(const std::string& steps) {
  // The answer keeps a pointer to this script, which must therefore outlive its queued answers.
  queue_.then([this, steps](QWidget* dialog) {
    QPointer<QWidget> guard(dialog);
    if (failed_.empty()) {
      size_t pos = 0;
      // Any step may close or destroy the dialog, so both are checked again before the next one
      // and the remaining steps are dropped. For "1002=5;1" pos goes 0, 7, 9, and 9 is past the
      // size of 8, which ends the loop.
      while (guard && guard->isVisible() && pos <= steps.size()) {
        size_t end = steps.find(';', pos);
        if (end == std::string::npos) end = steps.size();
        std::string step = steps.substr(pos, end - pos);
        pos = end + 1;
        if (step.empty()) continue;
        if (!run_step(guard, step)) {
          failed_ = step;
          break;
        }
      }
    }
    if (guard && guard->isVisible()) ModalQueue::cancel(guard);
  });
}

}  // namespace ui
