/*
 * Builds the layer and coordinate dialogs in code and registers them by number, so that a command
 * can run one through a DialogValues record. A registered lambda sets up a dialog on the stack,
 * runs it modally and returns 1 for OK or 0 otherwise; v.ints is rewritten after OK alone. The
 * active-layer dialog passes nothing through the record and reads and sets the core's layers
 * itself. The layer controls work in stack positions, with layer_to_position and
 * layer_from_position translating on opening and on OK.
 */
#include "shell/dialogs/layer_dlgs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <string>

#include "core/board/layers.h"
#include "core/services.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/property_sheet.h"
#include "shell/dialogs/code_lists.h"
#include "shell/dialogs/dialog_registry.h"
#include "shell/view/coord_edit.h"

namespace dlg {

namespace {
void ok_cancel(QWidget* d, int x, int y) {
  auto* ok = ui::place(d, new QPushButton("OK"), ui::IDOK, x, y, 50, 14);
  ui::place(d, new QPushButton("Cancel"), ui::IDCANCEL, x + 56, y, 50, 14);
  ok->setDefault(true);
}

// Entries 0..31 of the layer boxes: top, bottom, "Inner 1" to "Inner 30".
int box_entry_id(int e) {
  // The ids do not run in step with the entries: 2 to 22 map to 1561 to 1581, 23 jumps to 1590,
  // and 24 to 31 go back to 1582 to 1589. Boxes are found again by these ids, so no two entries
  // may share one.
  if (e == 0) return 1683;
  if (e == 1) return 1591;
  if (e <= 22) return 1561 + (e - 2);
  if (e == 23) return 1590;
  return 1582 + (e - 24);
}
}  // namespace

// ---- Set active layers ----

CSetActiveLayersDlg::CSetActiveLayersDlg(QWidget* parent) : ui::Dialog(280, parent) {
  setWindowTitle("Set active layers");
  setFixedSize(ui::dlu(0, 0, 170, 62).size());
  ui::place(this, new QLabel("Active layer A:"), -1, 7, 9, 60, 8);
  ui::place(this, new QLabel("Active layer B:"), -1, 7, 27, 60, 8);
  for (int id : {1858, 1859}) {
    auto* c = ui::place(this, new QComboBox, id, 70, id == 1858 ? 7 : 25, 93, 14);
    connect(c, &QComboBox::activated, this, [this, id] { OnChosen(id); });
  }
  ok_cancel(this, 7, 43);
}

// Works from a and b, which must be set before the call. A position of -1 leaves its combo with no
// selection.
void CSetActiveLayersDlg::Fill() {
  for (int id : {1858, 1859}) {
    auto* c = ui::control<QComboBox>(this, id);
    fill_layer_combo(c);
    c->setCurrentIndex(id == 1858 ? a : b);
  }
}

bool CSetActiveLayersDlg::OnInitDialog() {
  a = layer_to_position(disp_get_active_layer1());
  b = layer_to_position(disp_get_active_layer2());
  Fill();
  return ui::Dialog::OnInitDialog();
}

// Finds the layer by the chosen text and not by the combo index, stopping at the first match.
// Without a match the position becomes -1.
void CSetActiveLayersDlg::OnChosen(int id) {
  const std::string chosen = ui::to_bytes(ui::control<QComboBox>(this, id)->currentText());
  int32_t found = -1;
  for (int32_t p = 0; p < lay_count() && found < 0; ++p)
    if (layer_position_name(p) == chosen) found = p;
  (id == 1858 ? a : b) = found;
  Fill();
}

// The core's active layers stay untouched until here, where the positions turn back into layer
// numbers.
void CSetActiveLayersDlg::OnOK() {
  if (!UpdateData(true)) return;
  EndDialog(ui::IDOK);
  disp_set_active_layer1(layer_from_position(a));
  disp_set_active_layer2(layer_from_position(b));
}

// ---- Select layers ----

int CSelectLayersDlg::box_of_position(int32_t p, int32_t n) {
  // The last position takes the "Bottom" box, so inner positions move up by one entry. With n = 4,
  // positions 0 to 3 use entries 0, 2, 3 and 1, and positions 4 to 31 use the entry of their own
  // number. No box then serves two positions.
  if (p == 0) return box_entry_id(0);
  if (p == n - 1) return box_entry_id(1);
  return box_entry_id(p < n ? p + 1 : p);
}

CSelectLayersDlg::CSelectLayersDlg(uint32_t mask, QWidget* parent) : ui::Dialog(300, parent), mask_(mask) {
  setWindowTitle("Select layers");
  setFixedSize(ui::dlu(0, 0, 236, 168).size());
  for (int e = 0; e < 32; ++e) {
    const QString label = e == 0 ? "Top layer" : e == 1 ? "Bottom" : QString("Inner %1").arg(e - 1);
    ui::place(this, new QCheckBox(label), box_entry_id(e), 7 + (e / 11) * 76, 7 + (e % 11) * 12, 70, 10);
  }
  auto* all = ui::place(this, new QPushButton("&Select all"), 1949, 7, 147, 50, 14);
  auto* none = ui::place(this, new QPushButton("&Deselect all"), 1950, 62, 147, 55, 14);
  connect(all, &QPushButton::clicked, this, [this] { TickAll(true); });
  connect(none, &QPushButton::clicked, this, [this] { TickAll(false); });
  ok_cancel(this, 124, 147);
}

// mask_ holds a layer at bit layer - 1, while the boxes go by position, so the first loop moves
// the bits over: layer 3 at position 1 turns bit 2 of mask_ into bit 1 of marked. Boxes past the
// layer count are disabled.
bool CSelectLayersDlg::OnInitDialog() {
  const int32_t n = lay_count();
  uint32_t marked = 0;
  for (int32_t layer = 1; layer <= n; ++layer)
    if (mask_ & (1u << (layer - 1))) marked |= 1u << layer_to_position(layer);
  for (int32_t p = 0; p < 32; ++p) {
    auto* box = ui::control<QCheckBox>(this, box_of_position(p, n));
    box->setChecked(marked & (1u << p));
    box->setEnabled(p < n);
  }
  return ui::Dialog::OnInitDialog();
}

void CSelectLayersDlg::TickAll(bool on) {
  for (int32_t p = 0; p < lay_count(); ++p) ui::control<QCheckBox>(this, box_of_position(p, lay_count()))->setChecked(on);
}

// Rebuilds the mask from zero, so incoming bits for layers beyond lay_count() do not survive OK.
// After Cancel mask_ keeps the value given to the constructor.
void CSelectLayersDlg::OnOK() {
  if (!UpdateData(true)) return;
  mask_ = 0;
  for (int32_t p = 0; p < lay_count(); ++p)
    if (ui::control<QCheckBox>(this, box_of_position(p, lay_count()))->isChecked())
      mask_ |= 1u << (layer_from_position(p) - 1);
  EndDialog(ui::IDOK);
}

// ---- Area select ----

CAreaSelectDlg::CAreaSelectDlg(int32_t preset, QWidget* parent) : ui::Dialog(301, parent), mode(preset) {
  setWindowTitle("Area select");
  setFixedSize(ui::dlu(0, 0, 130, 80).size());
  ui::place(this, new QGroupBox("Select"), -1, 7, 7, 116, 48);
  const char* texts[3] = {"Entire board", "Inside area", "Outside area"};
  for (int i = 0; i < 3; ++i) ui::place(this, new QRadioButton(texts[i]), 1955 + i, 15, 18 + i * 12, 100, 10);
  ok_cancel(this, 12, 60);
}

// The three buttons have consecutive ids starting at 1955, in the order of the mode values.
void CAreaSelectDlg::DoDataExchange(ui::DataExchange& dx) { dx.radio(1955, mode); }

// ---- Coordinates ----

CCoordPairDlg::CCoordPairDlg(int template_id, int x_edit, int y_edit, QWidget* parent)
    : ui::Dialog(template_id, parent), x_edit_(x_edit), y_edit_(y_edit) {
  setFixedSize(ui::dlu(0, 0, 150, 62).size());
  ui::place(this, new QLabel("X:"), -1, 7, 9, 20, 8);
  ui::place(this, new QLabel("Y:"), -1, 7, 27, 20, 8);
  for (int id : {x_edit, y_edit}) {
    auto* e = ui::place(this, new CCoordEdit, id, 30, id == x_edit ? 7 : 25, 70, 13);
    e->Setup(32, -1000000000, 1000000000);
  }
  ok_cancel(this, 7, 43);
}

void CCoordPairDlg::DoDataExchange(ui::DataExchange& dx) {
  DDX_Coord(dx, x_edit_, x);
  DDX_Coord(dx, y_edit_, y);
}

CBoardReferencePointDlg::CBoardReferencePointDlg(QWidget* parent) : CCoordPairDlg(274, 1825, 1827, parent) {
  setWindowTitle("Board reference point");
  // Replaces the base class's width of 150 units, since the extra button spans 106 to 179.
  setFixedSize(ui::dlu(0, 0, 186, 62).size());
  auto* mouse = ui::place(this, new QPushButton("&Set by mouse >>"), 1829, 106, 7, 73, 14);
  connect(mouse, &QPushButton::clicked, this, [this] {
    // Set before OnOK, because the registered lambda reads the flag after DoModal and then leaves
    // the typed offset out.
    by_mouse = 1;
    OnOK();
  });
}

CSpecifyCoordinateDlg::CSpecifyCoordinateDlg(QWidget* parent) : CCoordPairDlg(263, 1768, 1769, parent) {
  setWindowTitle("Specify coordinate");
}

}  // namespace dlg

namespace {
// A value the caller did not supply reads as 0.
int32_t at(const DialogValues& v, size_t i) { return i < v.ints.size() ? v.ints[i] : 0; }
}  // namespace

void register_layer_dialogs() {
  dialog_register(280, [](QWidget* parent, DialogValues&) -> int32_t {
    dlg::CSetActiveLayersDlg d(parent);
    return d.DoModal() == ui::IDOK ? 1 : 0;
  });
  dialog_register(300, [](QWidget* parent, DialogValues& v) -> int32_t {
    dlg::CSelectLayersDlg d(static_cast<uint32_t>(at(v, 0)), parent);
    if (d.DoModal() != ui::IDOK) return 0;
    v.ints = {static_cast<int32_t>(d.GetLayerMask())};
    return 1;
  });
  dialog_register(301, [](QWidget* parent, DialogValues& v) -> int32_t {
    dlg::CAreaSelectDlg d(at(v, 0), parent);
    if (d.DoModal() != ui::IDOK) return 0;
    v.ints = {d.mode};
    return 1;
  });
  // The dialog asks the offset; the command's form moves the point to the
  // position handed back.
  dialog_register(274, [](QWidget* parent, DialogValues& v) -> int32_t {
    dlg::CBoardReferencePointDlg d(parent);
    if (d.DoModal() != ui::IDOK) return 0;
    // A reference point at 5,000,000 with a typed offset of 2,000,000 gives 7,000,000. For setting
    // by mouse the incoming position goes back unchanged with the flag 1, and the design is not
    // marked modified here.
    const int64_t x = int64_t{at(v, 0)} + (d.by_mouse ? 0 : d.x), y = int64_t{at(v, 1)} + (d.by_mouse ? 0 : d.y);
    v.ints = {static_cast<int32_t>(x), static_cast<int32_t>(y), d.by_mouse};
    if (!d.by_mouse) design_mark_modified(0);
    return 1;
  });
  dialog_register(263, [](QWidget* parent, DialogValues& v) -> int32_t {
    dlg::CSpecifyCoordinateDlg d(parent);
    // Starts the edits at the caller's position in place of 0, 0.
    d.SetPosition(at(v, 0), at(v, 1));
    if (d.DoModal() != ui::IDOK) return 0;
    v.ints = {d.x, d.y};
    return 1;
  });
}
