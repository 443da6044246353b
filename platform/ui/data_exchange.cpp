/*
 * Moves values between a dialog's controls and the caller's variables: into the controls when
 * save_ is false, back with checks when it is true. Exchanges find their control by id; a missing
 * one is reported on stderr and its value left alone. The first failed check sets failed_, shows a
 * message and puts the focus on the control. After that the remaining exchanges and range checks
 * do nothing, so one pass gives one message, while values stored before the failure stay stored.
 */
#include "platform/ui/data_exchange.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <cstdio>
#include <limits>
#include <type_traits>

#include "platform/sys/resources.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/message_boxes.h"

namespace ui {

std::string load_string(uint32_t id) {
  std::string text;
  sys::current_module_state().load_string(id, &text);
  return text;
}

namespace {
// Fills the %1 and %2 places of a string-table text.
std::string fill(std::string text, const std::string& a, const std::string& b = {}) {
  // "%1 to %2" with "1" and "9" becomes "1 to 9"; when b is not given, %2 is removed.
  for (auto [mark, value] : {std::pair{"%1", &a}, std::pair{"%2", &b}})
    for (size_t p; (p = text.find(mark)) != std::string::npos;) text.replace(p, 2, *value);
  return text;
}

// Whole decimal text (blanks around allowed) in min..max.
bool parse_number(const QString& text, bool allow_sign, int64_t min, int64_t max, int64_t* out) {
  QString t = text.trimmed();
  bool ok = false;
  qlonglong v = t.toLongLong(&ok, 10);
  // 64 bits hold the whole int32_t and uint32_t ranges, so 4294967296 is refused as too large
  // instead of wrapping to 0. Without allow_sign even "+5" and "-0" are refused.
  if (!ok || (!allow_sign && (t.startsWith('-') || t.startsWith('+'))) || v < min || v > max)
    return false;
  *out = v;
  return true;
}
}  // namespace

QWidget* DataExchange::control(int id) {
  QWidget* w = find_control(dialog_, id);
  if (!w) std::fprintf(stderr, "data exchange: no control %d in %s\n", id,
                       dialog_->objectName().toUtf8().constData());
  return w;
}

namespace {
QString read_text(QWidget* w) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
  if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->toPlainText();
  if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) return s->text();
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
  return {};
}

// A negative max_length leaves the control's limit as it is. In a combo box that is not editable,
// a text matching no item gives index -1, which clears the selection.
void write_text(QWidget* w, const QString& text, int max_length) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    if (max_length >= 0) e->setMaxLength(max_length);
    e->setText(text);
  } else if (auto* c = qobject_cast<QComboBox*>(w)) {
    if (c->isEditable()) {
      if (max_length >= 0) c->lineEdit()->setMaxLength(max_length);
      c->setEditText(text);
    } else {
      c->setCurrentIndex(c->findText(text));
    }
  } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
    p->setPlainText(text);
  } else if (auto* s = qobject_cast<QSpinBox*>(w)) {
    s->setValue(text.toInt());
  } else if (auto* l = qobject_cast<QLabel*>(w)) {
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
  }
}

}  // namespace

void DataExchange::fail(int id, const std::string& message) {
  if (failed_ || !save_) return;
  // Set before the message box, so an exchange called while it is open returns at once.
  failed_ = true;
  message_box(dialog_, message, std::string(), 0x30);
  if (QWidget* w = find_control(dialog_, id)) {
    w->setFocus(Qt::OtherFocusReason);
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
    else if (auto* c = qobject_cast<QComboBox*>(w); c && c->lineEdit()) c->lineEdit()->selectAll();
    else if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) s->selectAll();
  }
}

// Loads value as decimal text, or reads it back within min..max (failing
// with message).
template <class T>
static void exchange_number(DataExchange& dx, QWidget* w, int id, T& value, uint32_t message) {
  if (!dx.save()) return write_text(w, QString::number(value), -1);
  const bool sign = std::is_signed_v<T>;
  int64_t v;
  if (!parse_number(read_text(w), sign, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), &v))
    return dx.fail(id, load_string(message));
  // Reached only after a successful parse, so a refused text leaves value as it was.
  value = static_cast<T>(v);
}

void DataExchange::integer(int id, int32_t& value) {
  if (failed_) return;
  if (QWidget* w = control(id))
    exchange_number(*this, w, id, value, kParseInt);
}

void DataExchange::unsigned_int(int id, uint32_t& value) {
  if (failed_) return;
  if (QWidget* w = control(id))
    exchange_number(*this, w, id, value, kParseUnsigned);
}

void DataExchange::text(int id, std::string& value, int max_length) {
  if (failed_) return;
  QWidget* w = control(id);
  if (!w) return;
  if (!save_) return write_text(w, to_qstring(value), max_length);
  QString t = read_text(w);
  // The limit counts UTF-16 units, not bytes: "é" counts as 1 here but takes 2 bytes in value.
  if (max_length >= 0 && t.size() > max_length)
    return fail(id, fill(load_string(kParseStringSize), std::to_string(max_length)));
  value = to_bytes(t);
}

// 0 is unchecked, 2 partly checked and any other value checked, so 5 loads as checked and is saved
// as 1. Loading a 2 also switches on the box's third state.
void DataExchange::check(int id, int32_t& value) {
  if (failed_) return;
  auto* box = qobject_cast<QCheckBox*>(control(id));
  if (!box) return;
  if (!save_) {
    if (value == 2) box->setTristate(true);
    box->setCheckState(value == 2 ? Qt::PartiallyChecked : value ? Qt::Checked : Qt::Unchecked);
    return;
  }
  Qt::CheckState s = box->checkState();
  value = s == Qt::PartiallyChecked ? 2 : s == Qt::Checked ? 1 : 0;
}

// The buttons have consecutive ids from first_id, and the first id without a radio button ends the
// group: with 100 to 102 present and 101 checked, value becomes 1. With none checked -1 is saved,
// and loading -1 unchecks them all.
void DataExchange::radio(int first_id, int32_t& value) {
  if (failed_) return;
  if (!control(first_id)) return;
  int32_t checked = -1;
  for (int32_t i = 0;; ++i) {
    // find_control rather than control, because the missing id that ends the group is expected and
    // should not be reported.
    auto* b = qobject_cast<QRadioButton*>(find_control(dialog_, first_id + i));
    if (!b) break;
    if (save_) {
      if (b->isChecked() && checked < 0) checked = i;
    } else {
      // Exclusive groups refuse to uncheck their checked button directly.
      bool exclusive = b->autoExclusive();
      b->setAutoExclusive(false);
      b->setChecked(i == value);
      b->setAutoExclusive(exclusive);
    }
  }
  if (save_) value = checked;
}

// Serves combo boxes and list widgets alike; -1 means no selection in both directions.
void DataExchange::combo_index(int id, int32_t& value) {
  if (failed_) return;
  QWidget* w = control(id);
  if (auto* c = qobject_cast<QComboBox*>(w)) {
    if (save_) value = c->currentIndex();
    else c->setCurrentIndex(value);
  } else if (auto* l = qobject_cast<QListWidget*>(w)) {
    if (save_) value = l->currentRow();
    else l->setCurrentRow(value);
  }
}

// Belongs after the exchange that stores value, since it tests the variable and not the control. A
// number out of range is therefore already stored when the message appears.
void DataExchange::range(int id, int32_t value, int32_t min, int32_t max) {
  if (failed_ || !save_ || (value >= min && value <= max)) return;
  fail(id, fill(load_string(kParseIntRange), std::to_string(min), std::to_string(max)));
}

void DataExchange::range(int id, uint32_t value, uint32_t min, uint32_t max) {
  if (failed_ || !save_ || (value >= min && value <= max)) return;
  fail(id, fill(load_string(kParseIntRange), std::to_string(min), std::to_string(max)));
}

}  // namespace ui
