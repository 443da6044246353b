/*
 * Carries the shared behaviour of option pages: helpers place a control and connect its user
 * signal to OnChange, which runs a saving exchange. DoDataExchange wraps the derived page's
 * Exchange and then sets the modified mark from IsChanged.
 */
#include "shell/dialogs/pref_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QRadioButton>

#include "platform/ui/control_ids.h"

void PrefPage::DoDataExchange(ui::DataExchange& dx) {
  const bool was = quiet_;
  if (!dx.save()) quiet_ = true;
  Exchange(dx);
  // Putting back the former value, not false, keeps an outer load quiet when exchanges nest. A
  // failed exchange leaves the modified mark untouched.
  quiet_ = was;
  if (!dx.failed()) SetModified(IsChanged());
}

void PrefPage::watch(QAbstractButton* b) {
  connect(b, &QAbstractButton::clicked, this, [this] { OnChange(); });
}

void PrefPage::watch(QComboBox* c) {
  connect(c, &QComboBox::activated, this, [this] { OnChange(); });
  // Unlike activated, editTextChanged also fires when code sets the text, which is where quiet_
  // matters.
  if (c->isEditable()) connect(c, &QComboBox::editTextChanged, this, [this] { OnChange(); });
}

void PrefPage::watch(QLineEdit* e) {
  connect(e, &QLineEdit::textEdited, this, [this] { OnChange(); });
}

QAbstractButton* PrefPage::check(int id, const QString& text, int x, int y, int cx, int cy) {
  auto* b = ui::place(this, new QCheckBox(text), id, x, y, cx, cy);
  watch(b);
  return b;
}

QAbstractButton* PrefPage::radio(int set, int id, const QString& text, int x, int y, int cx, int cy) {
  auto* b = ui::place(this, new QRadioButton(text), id, x, y, cx, cy);
  // Qt would otherwise make all radios with the same parent exclusive, and every set here has the
  // page as parent.
  b->setAutoExclusive(false);
  QButtonGroup*& g = radio_sets_[set];
  if (!g) g = new QButtonGroup(this);
  g->addButton(b);
  watch(b);
  return b;
}

QComboBox* PrefPage::list(int id, int x, int y, int cx, int cy) {
  (void)cy;  // the drop-down height; Qt sizes the list itself
  auto* c = ui::place(this, new QComboBox, id, x, y, cx, 12);
  watch(c);
  return c;
}

QLineEdit* PrefPage::edit(int id, int x, int y, int cx, int cy) {
  auto* e = ui::place(this, new QLineEdit, id, x, y, cx, cy);
  watch(e);
  return e;
}

QLabel* PrefPage::label(const QString& text, int x, int y, int cx, int cy, int id) {
  auto* l = ui::place(this, new QLabel(text), id, x, y, cx, cy);
  l->setWordWrap(true);
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return l;
}

QGroupBox* PrefPage::group(const QString& text, int x, int y, int cx, int cy) {
  auto* g = ui::place(this, new QGroupBox(text), -1, x, y, cx, cy);
  // Keeps the frame below sibling controls, even those created before it.
  g->lower();
  return g;
}

// The index counts ids, including those without a control: with ids {1666, 1048, 1667} a checked
// 1667 gives 2. On loading, a value outside the list leaves every button unchecked.
void ddx_radio_ids(ui::DataExchange& dx, std::initializer_list<int> ids, int32_t& value) {
  int32_t i = 0;
  if (dx.save()) {
    value = -1;
    for (int id : ids) {
      auto* b = ui::control<QAbstractButton>(dx.dialog(), id);
      if (b && b->isChecked()) value = i;
      ++i;
    }
    return;
  }
  for (int id : ids) {
    if (auto* b = ui::control<QAbstractButton>(dx.dialog(), id)) {
      QButtonGroup* g = b->group();
      bool exclusive = g && g->exclusive();
      if (exclusive) g->setExclusive(false);  // lets "none" be shown
      b->setChecked(i == value);
      if (exclusive) g->setExclusive(true);
    }
    ++i;
  }
}
