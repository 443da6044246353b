#include "shell/view/coord_edit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <cstring>

#include "core/services.h"
#include "platform/ui/control_ids.h"
#include "shell/ui_port.h"

CFilterSpinEdit::CFilterSpinEdit(QWidget* parent) : QAbstractSpinBox(parent) {
  setButtonSymbols(QAbstractSpinBox::UpDownArrows);
}

QString CFilterSpinEdit::text_() const { return lineEdit()->text(); }
void CFilterSpinEdit::set_text(const QString& t) { lineEdit()->setText(t); }

void CFilterSpinEdit::RejectInput() {
  if (notify_parent && notify_parent(ui::id_of(this)) == -1) return;
  ui_port().beep();
}

CCoordEdit::CCoordEdit(QWidget* parent) : CFilterSpinEdit(parent) {}

CCoordEdit* CCoordEdit::Setup(int32_t edit_id, int32_t, QWidget* dialog, int32_t mask,
                              int32_t minimum, int32_t maximum) {
  auto* e = dialog ? dynamic_cast<CCoordEdit*>(ui::find_control(dialog, edit_id)) : nullptr;
  if (e) e->Setup(mask, minimum, maximum);
  return e;
}

void CCoordEdit::Setup(int32_t mask, int32_t minimum, int32_t maximum) {
  mask_ = mask;
  min_ = minimum;
  max_ = maximum;
  range_check_ = true;
}

void CCoordEdit::keyPressEvent(QKeyEvent* e) {
  const QString t = e->text();
  if (t.isEmpty() || t[0].unicode() < 32 || e->key() == Qt::Key_Up || e->key() == Qt::Key_Down)
    return CFilterSpinEdit::keyPressEvent(e);
  const char c = t[0].unicode() < 128 ? static_cast<char>(t[0].unicode()) : '\x7f';
  const bool coordinate = c != '\0' && std::strchr("IiMm. 0123456789-", c) != nullptr;
  if (((mask_ & 32) && coordinate) || ((mask_ & 4) && !coordinate))
    return CFilterSpinEdit::keyPressEvent(e);
  RejectInput();
}

void CCoordEdit::FormatWithPrefix(int32_t value, char* buffer, char letter) {
  if (letter == 'I' || (letter != 'M' && board_unit_get() == 1)) {
    coord_format_mil(value, buffer, 1);
    std::memmove(buffer + 2, buffer, std::strlen(buffer) + 1);
    buffer[0] = 'I', buffer[1] = ' ';
  } else {
    coord_format_mm(value, buffer, 1);
    std::memmove(buffer + 2, buffer, std::strlen(buffer) + 1);
    buffer[0] = 'M', buffer[1] = ' ';
  }
}

// Replaces a value outside the range by the limit; true when it did.
bool CCoordEdit::clamp(const std::string& text) {
  std::string t = text.substr(0, 80);
  const int32_t v = static_cast<int32_t>(coord_parse_text(t.data()));
  if (v >= min_ && v <= max_) return false;
  char buf[64];
  FormatWithPrefix(v < min_ ? min_ : max_, buf, coord_unit_letter());
  set_text(buf);
  return true;
}

void CCoordEdit::stepBy(int steps) {
  if (steps == 0) return;
  std::string t = text_().toStdString().substr(0, 63);
  int64_t v = static_cast<int32_t>(coord_parse_text(t.data()));
  v += (coord_unit_letter() == 'M' ? 100000 : 25400) * (steps > 0 ? 1 : -1);
  const int32_t nv = static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
  std::string next = coord_status_text(coord_unit_letter(), nv);
  bool rejected = false;
  set_text(QString::fromStdString(next));
  if (range_check_) rejected = clamp(next);
  if (rejected) RejectInput();
  setFocus();
  selectAll();
}

void CCoordEdit::focusOutEvent(QFocusEvent* e) {
  CFilterSpinEdit::focusOutEvent(e);
  if (!range_check_) return;
  coord_unit_letter_set(0);
  if (clamp(text_().toStdString())) RejectInput();
}

void CCoordEdit::GetCoord(char* letter, int32_t* value) const {
  std::string t = text_().toStdString().substr(0, 254);
  *value = static_cast<int32_t>(coord_parse_text(t.data()));
  *letter = coord_unit_letter();
}

namespace {
QString control_text(QWidget* w) {
  if (auto* e = dynamic_cast<CFilterSpinEdit*>(w)) return e->text_();
  if (auto* l = qobject_cast<QLineEdit*>(w)) return l->text();
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
  return {};
}
void set_control_text(QWidget* w, const QString& t) {
  if (auto* e = dynamic_cast<CFilterSpinEdit*>(w)) e->set_text(t);
  else if (auto* l = qobject_cast<QLineEdit*>(w)) l->setText(t);
  else if (auto* c = qobject_cast<QComboBox*>(w)) c->setEditText(t);
}
}  // namespace

void DDX_Coord(ui::DataExchange& dx, int id, int32_t& value) {
  QWidget* w = ui::find_control(dx.dialog(), id);
  if (!w) return;
  if (dx.save()) {
    std::string t = control_text(w).toStdString().substr(0, 63);
    t.erase(0, t.find_first_not_of(" \t") == std::string::npos ? t.size() : t.find_first_not_of(" \t"));
    coord_unit_letter_set(0);
    value = t.empty() ? 0 : static_cast<int32_t>(coord_parse_text(t.data()));
    return;
  }
  if (value == -1) return;
  char buf[64];
  coord_format(value, buf, 1);
  set_control_text(w, buf);
}

void CGridSizeList::Load() {
  mm_ = {"   2.54         mm", "   1.27         mm", "   1.             mm", "   0.635       mm",
         "   0.5           mm", "   0.423333 mm", "   0.3175     mm", "   0.254       mm",
         "   0.211667 mm", "   0.15875   mm", "   0.127       mm", "   0.1           mm",
         "   0.0635     mm", "   0.05         mm", "   0.0254     mm", "   0.0127     mm",
         "   0.01         mm", "   0.00635   mm", "   0.005       mm", "   0.00254   mm",
         "   0.00127   mm", "   0.0005     mm", "   0.0001     mm"};
  mil_ = {" 100       mil", "   50       mil", "   25       mil", "   20       mil",
          "   16.67  mil", "   12.5    mil", "   10       mil", "     8.33  mil",
          "     6.25  mil", "     5       mil", "     2.5    mil", "     1       mil",
          "     0.5    mil", "     0.1    mil", "     0.05  mil", "     0.01  mil"};
}

void CGridSizeList::FillCombo(QComboBox* combo, int32_t which) {
  combo->clear();
  for (const std::string& s : which == 1 ? mil_ : mm_) combo->addItem(QString::fromStdString(s));
  combo_ = combo;
}

int32_t CGridSizeList::GetGrid(int32_t unit) {
  if (!combo_) return 0;
  std::string t = (combo_->currentIndex() >= 0 ? combo_->itemText(combo_->currentIndex())
                                                : combo_->currentText())
                      .toStdString()
                      .substr(0, 63);
  const int32_t saved = board_unit_get();
  board_unit_set(unit);
  coord_unit_letter_set(0);
  // The unit word after the number ends the parse; only the number counts.
  int32_t v = static_cast<int32_t>(coord_parse_text(t.data()));
  board_unit_set(saved);
  if (v > 421639 && v <= 424180) v = 423333;        // 1/60 inch
  else if (v > 210819 && v <= 213360) v = 211667;   // 1/120 inch
  return v;
}

void CGridSizeList::SetGrid(int32_t value, int32_t unit) {
  if (!combo_) return;
  const int32_t saved = board_unit_get();
  board_unit_set(unit);
  char buf[64];
  coord_format(value, buf, 1);
  board_unit_set(saved);
  combo_->setCurrentIndex(-1);
  combo_->setEditText(buf);
}
