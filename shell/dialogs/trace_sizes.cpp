/*
 * Edits the width and clearance of the defined trace codes in a working list and copies the list
 * to the technology on Apply. Build reads the codes, Fill shows them in the combo box, and a combo
 * position is also the index into the list. The page holds the selected entry's pair in width_ and
 * clearance_, and Store moves that pair into the list. Until then the fields can be newer than the
 * entry, so OnSelect and OnApply store before they go on.
 */
#include "shell/dialogs/trace_sizes.h"

#include <cstdio>
#include <string>

#include "core/board/technology.h"
#include "core/services.h"
#include "platform/ui/control_ids.h"
#include "shell/dialogs/prop_sheet.h"
#include "shell/view/coord_edit.h"
#include "shell/view/small_controls.h"

namespace {
constexpr int kList = 1740, kWidth = 1741, kClearance = 1001;
constexpr int32_t kMaxSize = 1000000000;

std::string negative_message(const char* what) {
  std::string t = ui::load_string(61550);
  // Only the first %1 is replaced, and a text without it comes back unchanged.
  size_t p = t.find("%1");
  if (p != std::string::npos) t.replace(p, 2, what);
  return t;
}
}  // namespace

// ---- TraceSizeList ----

void TraceSizeList::Build() {
  entries_.clear();
  for (int32_t code = 0; code < 32; ++code) {
    const int32_t w = tec_trace_width(code), c = tec_trace_clearance(code);
    // A code with either value at -1 is left out, so position and code can differ: with codes 0, 1
    // and 3 defined, position 2 holds code 3.
    if (w != -1 && c != -1) entries_.push_back({code, w, c});
  }
}

std::string TraceSizeList::Text(const TraceSizeEntry& e) {
  char w[40], c[40], line[120];
  coord_format(e.width, w, 1);
  coord_format(e.clearance, c, 1);
  std::snprintf(line, sizeof line, "code: %2d, width: %9.9s, clearance: %9.9s", e.code, w, c);
  return line;
}

void TraceSizeList::Fill(QComboBox* list) {
  list_ = list;
  list->clear();
  for (const TraceSizeEntry& e : entries_) list->addItem(QString::fromStdString(Text(e)));
}

bool TraceSizeList::Store(int32_t position, int32_t width, int32_t clearance, QWidget* parent) {
  // An outside position counts as success, so a page with an empty list and position -1 is not
  // stopped here.
  if (position < 0 || position >= size()) return true;
  if (width < 0 || clearance < 0) {
    mbox_error(negative_message("trace sizes").c_str(), parent);
    return false;
  }
  TraceSizeEntry& e = entries_[static_cast<size_t>(position)];
  e.width = width;
  e.clearance = clearance;
  // The row text contains the two sizes, so it is rebuilt with each stored entry.
  if (list_) list_->setItemText(position, QString::fromStdString(Text(e)));
  return true;
}

int32_t TraceSizeList::WidthAt(int32_t p) const { return p >= 0 && p < size() ? entries_[static_cast<size_t>(p)].width : -1; }
int32_t TraceSizeList::ClearanceAt(int32_t p) const {
  return p >= 0 && p < size() ? entries_[static_cast<size_t>(p)].clearance : -1;
}
int32_t TraceSizeList::CodeAt(int32_t p) const { return p >= 0 && p < size() ? entries_[static_cast<size_t>(p)].code : -1; }

void TraceSizeList::WriteBack() const {
  for (const TraceSizeEntry& e : entries_) {
    tec_set_trace_width(e.code, e.width);
    tec_set_trace_clearance(e.code, e.clearance);
  }
}

bool TraceSizeList::Differs(int32_t skip) const {
  for (int32_t p = 0; p < size(); ++p) {
    // The caller skips the selected entry because its newest values are in the page's fields, not
    // in the list.
    if (p == skip) continue;
    const TraceSizeEntry& e = entries_[static_cast<size_t>(p)];
    if (e.width != tec_trace_width(e.code) || e.clearance != tec_trace_clearance(e.code)) return true;
  }
  return false;
}

// ---- CParmTraceSizes ----

CParmTraceSizes::CParmTraceSizes() : PrefPage(162, "Trace sizes") {
  group("Edit trace sizes:", 7, 7, 286, 40);
  label("Select trace code", 15, 21, 70);
  QComboBox* list = ui::place(this, new QComboBox, kList, 87, 19, 198, 12);
  connect(list, &QComboBox::activated, this, [this] { OnSelect(); });
  group("Edit trace size", 7, 53, 286, 52);
  label("Width:", 15, 67, 50);
  label("Clearance:", 15, 85, 50);
  for (auto [id, y] : {std::pair{kWidth, 65}, std::pair{kClearance, 83}}) {
    auto* e = ui::place(this, new CCoordEdit, id, 67, y, 90, 13);
    e->Setup(32, 0, kMaxSize);
    connect(e, &QAbstractSpinBox::editingFinished, this, [this] {
      // While OnSelect swaps entries, the fields and position_ can belong to different codes, so
      // an edit that ends then is ignored.
      if (!selecting_) OnChange();
    });
  }
}

bool CParmTraceSizes::OnInitDialog() {
  width_ = clearance_ = 0;
  list_.Build();
  auto* list = ui::control<QComboBox>(this, kList);
  list_.Fill(list);
  if (list_.size() > 0) {
    list->setEnabled(true);
    position_ = 0;
    width_ = list_.WidthAt(0);
    clearance_ = list_.ClearanceAt(0);
  } else {
    list->setEnabled(false);
    list->addItem(QString::fromStdString(ui::load_string(61540)));
    list->setCurrentIndex(0);
    position_ = -1;
  }
  UpdateData(false);
  return true;
}

void CParmTraceSizes::Exchange(ui::DataExchange& dx) {
  // With an empty list the box holds only the placeholder row, and reading its index would turn
  // position_ from -1 into 0.
  if (list_.size() > 0) dx.combo_index(kList, position_);
  DDX_Coord(dx, kWidth, width_);
  DDX_Coord(dx, kClearance, clearance_);
}

bool CParmTraceSizes::IsChanged() const {
  if (position_ >= 0) {
    const int32_t code = list_.CodeAt(position_);
    if (width_ != tec_trace_width(code) || clearance_ != tec_trace_clearance(code)) return true;
  }
  return list_.Differs(position_);
}

void CParmTraceSizes::OnSelect() {
  // The old position is saved first because UpdateData overwrites position_ with the new choice.
  const int32_t old = position_;
  selecting_ = true;
  UpdateData(true);   // the new position; the edits still hold the old entry
  if (list_.Store(old, width_, clearance_, this)) {
    width_ = list_.WidthAt(position_);
    clearance_ = list_.ClearanceAt(position_);
    UpdateData(false);
  } else {
    // After a refusal the selection returns to the entry that the rejected values belong to.
    position_ = old;
    ui::control<QComboBox>(this, kList)->setCurrentIndex(old);
  }
  selecting_ = false;
}

bool CParmTraceSizes::OnKillActive() {
  if (!UpdateData(true)) return false;
  if (width_ < 0 || clearance_ < 0) {
    mbox_error(negative_message("trace sizes").c_str(), this);
    return false;
  }
  return true;
}

bool CParmTraceSizes::OnApply() {
  bool ok = true;
  if (UpdateData(true) && IsChanged()) {
    if (!warning_suppressed) show_warning(ui::load_string(33090), this);
    if (list_.Store(position_, width_, clearance_, this)) {
      // WriteBack copies the list alone, so the fields must have been stored before it runs.
      list_.WriteBack();
      if (pref_frame().update_trace_codes) pref_frame().update_trace_codes();
      design_mark_modified(0);
    } else {
      ok = false;
    }
  }
  SetModified(false);
  return ok;
}
