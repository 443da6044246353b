/*
 * Edits pad or via sizes in a working copy of the pad table and writes them back on Apply.
 * PadSizeList holds that copy, and the page keeps the record on screen in edit_. Before the page
 * moves to another code or layer, it reads the controls into edit_, stores that record in the
 * list, and only then loads the next one. The aperture dialog changes edit_ directly, so its
 * numbers reach the pad table by the same route. The padstack dialog at the end is separate: its
 * buttons run commands at once and touch no working list.
 */
#include "shell/dialogs/pad_pages.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "core/copper/trace_select.h"
#include "core/services.h"
#include "libs/base/format.h"
#include "platform/ui/control_ids.h"
#include "shell/dialogs/dialog_registry.h"
#include "shell/dialogs/prop_sheet.h"
#include "shell/view/coord_edit.h"
#include "shell/view/small_controls.h"

namespace {
enum { kClearance, kX1, kX2, kY, kRadius, kDrill };
// The record starts with the clearance, which is item 4 of the pad table, so record indexes 1 to 4
// map to items 0 to 3. Reading and writing both go through this map.
constexpr int kItemOf[10] = {4, 0, 1, 2, 3, 9, 5, 6, 7, 8};   // record index -> pad table item
constexpr int kCodeList = 1764, kLayerList = 1702, kApertures = 1965, kCopy = 1704;
constexpr int kEdits[6] = {1697, 1698, 1699, 1700, 1701, 1388};   // X1, X2, Y, radius, clearance, drill
// Parallel to kEdits: entry i names the record field shown in edit i. The clearance is first in
// the record but fifth on the page.
constexpr int kEditField[6] = {kX1, kX2, kY, kRadius, kClearance, kDrill};
// Layer combo index to row: top 1, bottom 2, inner 0, all layers 3. LayerIndex() searches it the
// other way.
constexpr int32_t kRowOfLayer[4] = {1, 2, 0, 3};

std::string filled(uint32_t id, const char* what) {
  std::string t = ui::load_string(id);
  size_t p = t.find("%1");
  if (p != std::string::npos) t.replace(p, 2, what);
  return t;
}

// True when X1, X2, half of Y and the radius all lie within 2 units of their rounded mean. With X1
// = X2 = 50, Y = 101 and radius 50 the mean is 202 / 4 = 50, so it is round; with radius 0 the
// mean is 38 and 50 is too far off.
bool circular(const PadSizeRecord& r) {
  const int32_t x1 = r.v[kX1], x2 = r.v[kX2], hy = r.v[kY] / 2, rad = r.v[kRadius];
  const int32_t e = (x1 + x2 + hy + rad + 2) / 4;
  for (int32_t v : {x1, x2, hy, rad})
    if (v < e - 2 || v > e + 2) return false;
  return true;
}
}  // namespace

// Changes r in place. The four aperture numbers are not looked at here; their dialog checks them.
bool pad_record_check(PadSizeRecord& r, QWidget* parent) {
  for (int i = kClearance; i <= kDrill; ++i)
    if (r.v[static_cast<size_t>(i)] < 0) {
      mbox_error(filled(61550, "pad sizes").c_str(), parent);
      return false;
    }
  // The radius is cut before Y, yet still fits afterwards: it is at most the smaller of X1 and X2,
  // which is never more than half their sum. X1 30, X2 50, Y 100, radius 60 becomes radius 30 and
  // Y 80.
  if (r.v[kX1] < r.v[kRadius] || r.v[kX2] < r.v[kRadius]) r.v[kRadius] = std::min(r.v[kX1], r.v[kX2]);
  if (r.v[kY] / 2 < r.v[kRadius]) r.v[kRadius] = r.v[kY] / 2;
  if (r.v[kX1] + r.v[kX2] < r.v[kY]) r.v[kY] = r.v[kX1] + r.v[kX2];
  return true;
}

// ---- PadSizeList ----

PadSizeRecord PadSizeList::Core(int32_t code, int32_t row) {
  PadSizeRecord r;
  for (int i = 0; i < 10; ++i) r.v[static_cast<size_t>(i)] = pad_table_get(code, row >= 0 && row <= 2 ? row : 1, kItemOf[i]);
  return r;
}

// Reloads everything from the pad table, dropping edits not yet written back. via_ must be set
// first because Code() adds 240 for vias.
void PadSizeList::Build(bool via) {
  via_ = via;
  entries_.clear();
  if (via) via_list_defined();
  const int32_t n = via ? 16 : 240;
  for (int32_t p = 0; p < n; ++p) {
    PadCodeSizes c;
    c.via = via;
    for (int32_t r = 0; r < 3; ++r) c.rows[static_cast<size_t>(r)] = Core(Code(p), r);
    entries_.push_back(c);
  }
}

// The number shown is the list position, so via code 240 reads as 0. A round pad gets the shorter
// text with its diameter, twice the radius; any other shape gets X1, X2 and Y.
std::string PadSizeList::Text(int32_t p, int32_t row) const {
  const PadSizeRecord& r = at(p).row(row);
  char a[32], b[32], c[32], drill[32], out[160];
  coord_format(r.v[kDrill], drill, 0);
  if (circular(r)) {
    coord_format(2 * r.v[kRadius], a, 0);
    string_format_n(out, sizeof out, msg_get_text(300), p, a, "", drill);
  } else {
    coord_format(r.v[kX1], a, 0);
    coord_format(r.v[kX2], b, 0);
    coord_format(r.v[kY], c, 0);
    string_format_n(out, sizeof out, msg_get_text(301), p, a, b, c, drill);
  }
  return out;
}

// Keeps the combo for later text updates by Store(). Clearing it loses the selection, so the index
// is saved first and set again.
void PadSizeList::Fill(QComboBox* list, int32_t row) {
  list_ = list;
  const int keep = list->currentIndex();
  list->clear();
  for (int32_t p = 0; p < size(); ++p) list->addItem(QString::fromStdString(Text(p, row)));
  list->setCurrentIndex(keep);
}

// Gives -1 for a position or item out of range; a row out of range reads the top row.
int32_t PadSizeList::Get(int32_t p, int32_t row, int32_t item) const {
  return p >= 0 && p < size() && item >= 0 && item < 10 ? at(p).row(row).v[static_cast<size_t>(item)] : -1;
}

// The record is taken by value, so clamping changes the stored copy and not the caller's. A
// position outside the list stores nothing and counts as success; false means a negative size,
// with the list unchanged.
bool PadSizeList::Store(int32_t p, int32_t row, PadSizeRecord record, bool replace_text, QWidget* parent) {
  if (p < 0 || p >= size()) return true;
  if (!pad_record_check(record, parent)) return false;
  PadCodeSizes& c = entries_[static_cast<size_t>(p)];
  // Row 3 overwrites all three rows, aperture numbers included.
  if (row == 3) {
    c.rows.fill(record);
  } else {
    c.rows[static_cast<size_t>(row >= 0 && row <= 2 ? row : 1)] = record;
    for (PadSizeRecord& r : c.rows) r.v[kDrill] = record.v[kDrill];   // the drill is the code's
  }
  if (replace_text && list_) list_->setItemText(p, QString::fromStdString(Text(p, row)));
  return true;
}

bool PadSizeList::Differs(int32_t skip_position, int32_t skip_row) const {
  for (int32_t p = 0; p < size(); ++p)
    for (int32_t r = 0; r < 3; ++r) {
      // The skipped row is the one on screen, which IsChanged() compares through edit_ instead.
      // For "all layers" that is the top row, since Core() reads row 3 as row 1.
      if (p == skip_position && (r == skip_row || (skip_row == 3 && r == 1))) continue;
      if (!(at(p).rows[static_cast<size_t>(r)] == Core(Code(p), r))) return true;
    }
  return false;
}

void PadSizeList::WriteBack() const {
  for (int32_t p = 0; p < size(); ++p)
    for (int32_t r = 0; r < 3; ++r)
      for (int i = 0; i < 10; ++i) pad_table_set(Code(p), r, kItemOf[i], at(p).rows[static_cast<size_t>(r)].v[static_cast<size_t>(i)]);
}

// ---- CPadProperty ----

CPadProperty::CPadProperty(int template_id, int32_t via)
    : PrefPage(template_id, via ? "Via sizes" : "Pad sizes"), via_(via) {
  group(via ? "Change via properties" : "Change pad properties", 7, 4, 286, 204);
  label(via ? "Select via code" : "Select pad code", 15, 18, 60);
  QComboBox* codes = ui::place(this, new QComboBox, kCodeList, 77, 16, 208, 12);
  connect(codes, &QComboBox::activated, this, [this] { OnCodeSelected(); });
  group(via ? "Via size" : "Pad size", 15, 36, 130, 116);
  const char* captions[6] = {"X1", "X2", "Y", "Radius", "Clearance", "Drill"};
  for (int i = 0; i < 6; ++i) {
    label(captions[i], 23, 51 + i * 16, 40);
    auto* e = ui::place(this, new CCoordEdit, kEdits[i], 67, 49 + i * 16, 70, 13);
    e->Setup(32, 0, 1000000000);
    e->setButtonSymbols(QAbstractSpinBox::NoButtons);
    connect(e, &QAbstractSpinBox::editingFinished, this, [this] { OnChange(); });
  }
  label("Select layer", 15, 160, 60);
  QComboBox* layers = ui::place(this, new QComboBox, kLayerList, 77, 158, 68, 12);
  connect(layers, &QComboBox::activated, this, [this] { OnLayerSelected(); });
  auto* apertures = ui::place(this, new QPushButton("&Apertures>>"), kApertures, 15, 180, 62, 14);
  connect(apertures, &QPushButton::clicked, this, [this] { OnApertures(); });
  auto* copy = ui::place(this, new QPushButton("&Copy to all layers"), kCopy, 83, 180, 80, 14);
  connect(copy, &QPushButton::clicked, this, [this] { OnCopyToAll(); });
  auto* picture = ui::place(this, new CBitmapStatic, 232, 155, 40, 130, 110);
  picture->ShowBitmap(232);
}

// "All layers" is offered only when all is true; a count of 4 means it is already there. If it is
// removed while row_ is still 3, no entry matches until ShowPosition() calls SetRow(1).
void CPadProperty::FillLayers(bool all) {
  auto* layers = ui::control<QComboBox>(this, kLayerList);
  const bool has = layers->count() == 4;
  if (layers->count() == 0) layers->addItems({"Top layer", "Bottom layer", "Inner layer"});
  if (all && !has) layers->addItem("All layers");
  if (!all && has) layers->removeItem(3);
  layers->setCurrentIndex(LayerIndex());
}

int32_t CPadProperty::LayerIndex() const {
  for (int i = 0; i < 4; ++i)
    if (kRowOfLayer[i] == row_) return i;
  return 0;
}

// The code texts show the sizes of one row, so a new row refills the whole list. Copying to all
// layers makes no sense when all are already being edited, hence the disabled button.
void CPadProperty::SetRow(int32_t row) {
  row_ = row;
  list_.Fill(ui::control<QComboBox>(this, kCodeList), row_);
  ui::control<QWidget>(this, kCopy)->setEnabled(row_ != 3);
  ui::control<QComboBox>(this, kLayerList)->setCurrentIndex(LayerIndex());
}

// Shows an entry, replacing whatever edit_ held, so callers store the old record first. The row is
// settled before edit_ is loaded: "all layers" falls back to the top row when the three rows
// differ.
void CPadProperty::ShowPosition(int32_t p) {
  if (p < 0 || p >= list_.size()) p = 0;
  const bool equal = list_.at(p).RowsEqual();
  FillLayers(equal);
  if (!equal && row_ == 3) SetRow(1);
  edit_ = list_.at(p).row(row_);
  position = p;
  ui::control<QComboBox>(this, kCodeList)->setCurrentIndex(p);
  UpdateData(false);
}

bool CPadProperty::OnInitDialog() {
  list_.Build(via_ != 0);
  FillLayers(true);
  // Starts on "all layers"; ShowPosition() then drops to the top row if the preset code's rows
  // differ.
  SetRow(3);
  ShowPosition(position);
  return true;
}

// Reading the controls also overwrites position with the combo's current index.
void CPadProperty::Exchange(ui::DataExchange& dx) {
  dx.combo_index(kCodeList, position);
  for (int i = 0; i < 6; ++i) DDX_Coord(dx, kEdits[i], edit_.v[static_cast<size_t>(kEditField[i])]);
}

// edit_ may hold values not yet stored, so it is compared with the pad table directly; Differs()
// covers the other rows.
bool CPadProperty::IsChanged() const {
  if (position >= 0 && position < list_.size() && !(edit_ == PadSizeList::Core(list_.Code(position), row_)))
    return true;
  return list_.Differs(position, row_);
}

// When the old entry's sizes are refused, position and combo go back to it and the edits keep what
// was typed.
void CPadProperty::OnCodeSelected() {
  const int32_t old = position;
  UpdateData(true);   // the new position; the edits still hold the old entry
  const int32_t now = position;
  if (list_.Store(old, row_, edit_, true, this)) {
    ShowPosition(now);
    SetModified(IsChanged());
  } else {
    position = old;
    ui::control<QComboBox>(this, kCodeList)->setCurrentIndex(old);
  }
}

void CPadProperty::OnLayerSelected() {
  auto* layers = ui::control<QComboBox>(this, kLayerList);
  const int32_t index = layers->currentIndex();
  // row_ still holds the old layer here, so this is the index to return to if the store fails.
  const int32_t old = LayerIndex();
  UpdateData(true);
  if (list_.Store(position, row_, edit_, true, this)) {
    SetRow(kRowOfLayer[index >= 0 && index < 4 ? index : 0]);
    // Storing the old layer may have made the rows unequal. If "All layers" was just chosen, this
    // switches to the top layer and removes that choice.
    ShowPosition(position);
    SetModified(IsChanged());
  } else {
    layers->setCurrentIndex(old);
  }
}

void CPadProperty::OnCopyToAll() {
  UpdateData(true);
  // Each pass stores the same record, so a bad size fails on row 0, before anything is copied and
  // with one message. The list text is refreshed only for the row shown.
  for (int32_t r : {0, 1, 2})
    if (!list_.Store(position, r, edit_, r == row_, this)) break;
  ShowPosition(position);
  SetModified(IsChanged());
}

void CPadProperty::OnApertures() {
  // Typed sizes must be in edit_ first, because the dialog works on that record by reference.
  UpdateData(true);
  CApertureCodesDlg dlg(edit_, this);
  if (dlg.DoModal() == ui::IDOK) SetModified(IsChanged());
}

bool CPadProperty::OnKillActive() {
  if (!UpdateData(true)) return false;
  // Clamps edit_ itself, unlike Store(), which clamps a copy.
  return pad_record_check(edit_, this);
}

bool CPadProperty::OnApply() {
  bool ok = true;
  if (UpdateData(true) && IsChanged()) {
    if (!warning_suppressed) show_warning(ui::load_string(via_ ? 33094 : 33092), this);
    // The record on screen is not in the working list yet, so it must be stored before
    // WriteBack(). If it is refused, the pad table stays untouched and the result is false.
    if (list_.Store(position, row_, edit_, true, this)) {
      list_.WriteBack();
      design_mark_modified(0);
      if (pref_frame().redraw_view) pref_frame().redraw_view(0);
      if (via_ && pref_frame().update_via_codes) pref_frame().update_via_codes();
    } else {
      ok = false;
    }
  }
  SetModified(false);
  return ok;
}

// ---- Aperture codes ----

CApertureCodesDlg::CApertureCodesDlg(PadSizeRecord& record, QWidget* parent)
    : ui::Dialog(306, parent), record_(record) {
  setWindowTitle("Aperture codes");
  setFixedSize(ui::dlu(0, 0, 276, 150).size());
  const char* captions[4] = {"Horizontal", "Vertical", "Thermal horizontal", "Thermal vertical"};
  for (int i = 0; i < 4; ++i) {
    ui::place(this, new QLabel(captions[i]), -1, 7, 9 + i * 16, 70, 8);
    ui::place(this, new QLineEdit, 1964 + i, 80, 7 + i * 16, 40, 12)->setMaxLength(3);
  }
  ui::place(this, new QPushButton("&OK"), ui::IDOK, 219, 7, 50, 14)->setDefault(true);
  ui::place(this, new QPushButton("&Cancel"), ui::IDCANCEL, 219, 25, 50, 14);
  ui::place(this, new QGroupBox("Warning !!!"), -1, 7, 74, 262, 70);
  ui::place(this, new QLabel("This option should only be used for non-standard apertures\n"
                             "where you wish to by-pass the regular post-processing.\n"
                             "Note : All D-Codes which are used here, MAY NOT be used\n"
                             "in the aperture file which is used while generating the Gerber files\n"
                             "from Tazmirel."),
            -1, 13, 86, 252, 54);
  // Works on a copy of record entries 6 to 9, so Cancel leaves the caller's record as it was.
  for (int i = 0; i < 4; ++i) codes_[static_cast<size_t>(i)] = record.v[static_cast<size_t>(6 + i)];
}

void CApertureCodesDlg::DoDataExchange(ui::DataExchange& dx) {
  for (int i = 0; i < 4; ++i) dx.integer(1964 + i, codes_[static_cast<size_t>(i)]);
}

// Three characters still allow 999 or -99, so the range is checked here. The first bad field gets
// the focus and the dialog stays open; the record is written only once all four numbers pass.
void CApertureCodesDlg::OnOK() {
  if (!UpdateData(true)) return;
  for (int i = 0; i < 4; ++i) {
    const int32_t c = codes_[static_cast<size_t>(i)];
    if (c >= 0 && c <= 255) continue;
    // The pad table keeps one byte per aperture number.
    mbox_error(c < 0 ? filled(61550, "aperture codes").c_str() : "Values above 255 not allowed for aperture codes", this);
    if (auto* e = ui::control<QLineEdit>(this, 1964 + i)) {
      e->setFocus();
      e->selectAll();
    }
    return;
  }
  for (int i = 0; i < 4; ++i) record_.v[static_cast<size_t>(6 + i)] = codes_[static_cast<size_t>(i)];
  EndDialog(ui::IDOK);
}

// ---- Edit padstack ----

namespace dialogs {

CEditPadstackDlg::CEditPadstackDlg(QWidget* parent) : ui::Dialog(278, parent) {
  setWindowTitle("Edit padstack");
  setFixedSize(ui::dlu(0, 0, 222, 120).size());
  ui::place(this, new QGroupBox("Selection"), -1, 7, 7, 128, 32);
  ui::place(this, new QCheckBox("Pads"), 1844, 15, 20, 40, 10);
  ui::place(this, new QCheckBox("Vias"), 1845, 57, 20, 40, 10);
  auto* pick = ui::place(this, new QPushButton("&From screen >>"), 1849, 141, 7, 74, 14);
  connect(pick, &QPushButton::clicked, this, [this] { EndDialog(1849); });
  ui::place(this, new QGroupBox("Pad stack"), -1, 7, 43, 128, 70);
  struct Button { int id; const char* text; void (*command)(); };
  const Button buttons[6] = {{1850, "Disable &top", padstack_disable_top},
                             {1081, "Enable to&p", padstack_enable_top},
                             {1082, "Disable &inner", padstack_disable_inner},
                             {1083, "Enable inne&r", padstack_enable_inner},
                             {1084, "Disable &bottom", padstack_disable_bottom},
                             {1085, "Enable botto&m", padstack_enable_bottom}};
  for (int i = 0; i < 6; ++i) {
    // Two columns, three rows: button 3 lands at 13 + 60 = 73 across and 55 + 18 = 73 down.
    // Disable is on the left, enable on the right.
    auto* b = ui::place(this, new QPushButton(buttons[i].text), buttons[i].id, 13 + (i % 2) * 60, 55 + (i / 2) * 18,
                        56, 14);
    // The button table is local to the constructor, so the lambda keeps its own copy of the
    // function pointer.
    void (*command)() = buttons[i].command;
    connect(b, &QPushButton::clicked, this, [this, command] { Run(command); });
  }
  ui::place(this, new QPushButton("&OK"), ui::IDOK, 141, 81, 52, 14)->setDefault(true);
  ui::place(this, new QPushButton("&Cancel"), ui::IDCANCEL, 141, 99, 52, 14);
}

bool CEditPadstackDlg::OnInitDialog() {
  for (int id : {1844, 1845}) ui::control<QCheckBox>(this, id)->setChecked(true);
  return true;
}

// The commands take no arguments, so the ticked targets must be set before each one runs. The
// dialog stays open, so several commands can follow one another.
void CEditPadstackDlg::Run(void (*command)()) {
  pad_layer_targets_set(ui::control<QCheckBox>(this, 1844)->isChecked() ? 1 : 0,
                        ui::control<QCheckBox>(this, 1845)->isChecked() ? 1 : 0);
  command();
  scr_flush();
}

}  // namespace dialogs

void register_pad_dialogs() {
  // A new dialog is built for each opening, so both boxes are ticked again after a pick from the
  // screen.
  dialog_register(278, [](QWidget* parent, DialogValues&) -> int32_t {
    dialogs::CEditPadstackDlg dlg(parent);
    const int r = dlg.DoModal();
    return r == ui::IDCANCEL ? 0 : r;
  });
}
