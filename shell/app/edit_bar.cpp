#include "shell/app/edit_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTimer>

#include "core/services.h"
#include "platform/ui/control_ids.h"

int32_t editbar_focus = 0;

namespace {
// Knows whether its list is dropped down: a pick from the list is announced
// after the list has closed, in the same call.
class DropCombo : public QComboBox {
 public:
  using QComboBox::QComboBox;
  bool dropped = false;
  void showPopup() override {
    dropped = true;
    QComboBox::showPopup();
  }
  void hidePopup() override {
    QComboBox::hidePopup();
    QTimer::singleShot(0, this, [this] { dropped = false; });
  }
};
}  // namespace

CEditBar::CEditBar(QWidget* parent) : QToolBar(parent) {
  setObjectName("196");
  setMovable(false);
  auto* holder = new QWidget(this);
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(4, 2, 4, 2);
  label_ = new QLabel(holder);
  ui::set_id(label_, 1518);
  label_->setTextFormat(Qt::PlainText);
  combo_ = new DropCombo(holder);
  ui::set_id(combo_, 61204);
  combo_->setEditable(true);
  combo_->setInsertPolicy(QComboBox::NoInsert);
  combo_->setMinimumWidth(240);
  row->addWidget(label_);
  row->addWidget(combo_, 1);
  addWidget(holder);
  InitControls();
}

void CEditBar::InitControls() {
  label_->setEnabled(false);
  combo_->setEnabled(false);
  combo_->installEventFilter(this);
  combo_->lineEdit()->installEventFilter(this);
  connect(combo_, &QComboBox::activated, this, &CEditBar::SelectionEnded);
}

bool CEditBar::eventFilter(QObject*, QEvent* e) {
  if (e->type() == QEvent::FocusIn) editbar_focus = 1;
  else if (e->type() == QEvent::FocusOut) editbar_focus = 0;
  return false;
}

// A pick from the open list confirms the prompt as Enter does.
void CEditBar::SelectionEnded(int index) {
  if (index < 0 || !static_cast<DropCombo*>(combo_)->dropped) return;
  editbar_focus = 0;
  evq_post_key(13);
  evq_poll();
}
