/*
 * Builds the text dialogs and registers them by number. The shared base places the common fields,
 * checks them on OK and turns the rotation into whole degrees; the derived dialogs add a layer
 * list or lock the string. Callers pass values in by position, and on OK the edited values replace
 * them; on Cancel they stay as they were.
 */
#include "shell/dialogs/text_dlgs.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdlib>

#include "core/board/layers.h"
#include "core/services.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/property_sheet.h"
#include "shell/dialogs/dialog_registry.h"
#include "shell/view/coord_edit.h"

namespace dlg {

namespace {
constexpr int kText = 1718, kHeight = 1675, kWidth = 1198, kThickness = 1676, kRotation = 1720,
              kLayer = 1719;
constexpr int32_t kMaxText = 25;
}  // namespace

int32_t CTextDlgBase::normal_degrees(int64_t degrees) {
  // The remainder keeps the sign of its operand, so -450 gives -90 here and 270 after the
  // correction below.
  degrees %= 360;
  return static_cast<int32_t>(degrees < 0 ? degrees + 360 : degrees);
}

CTextDlgBase::CTextDlgBase(int template_id, QWidget* parent) : ui::Dialog(template_id, parent) {
  setFixedSize(ui::dlu(0, 0, 216, 118).size());
  auto label = [this](const char* t, int y) { ui::place(this, new QLabel(t), -1, 7, y + 2, 52, 8); };
  label("Text string:", 7);
  ui::place(this, new QLineEdit, kText, 62, 7, 147, 13);
  label("Height:", 25);
  label("Width:", 43);
  int y = 25;
  for (int id : {kHeight, kWidth}) {
    auto* e = ui::place(this, new CCoordEdit, id, 62, y, 70, 13);
    e->Setup(32, 0, 1000000000);
    e->setButtonSymbols(QAbstractSpinBox::NoButtons);
    y += 18;
  }
  label("Thickness:", 61);
  ui::place(this, new QLineEdit, kThickness, 62, 61, 30, 13);
  label("Rotation:", 79);
  auto* rot = ui::place(this, new QComboBox, kRotation, 62, 79, 70, 14);
  rot->setEditable(true);
  // Without this, a typed angle confirmed with Enter would be added to the list.
  rot->setInsertPolicy(QComboBox::NoInsert);
  rot->addItems({"0 Degrees", "90 Degrees", "180 Degrees", "270 Degrees"});
  auto* ok = ui::place(this, new QPushButton("OK"), ui::IDOK, 159, 97, 50, 14);
  ui::place(this, new QPushButton("Cancel"), ui::IDCANCEL, 104, 97, 50, 14);
  ok->setDefault(true);
}

bool CTextDlgBase::OnInitDialog() {
  rotation = normal_degrees(rotation);
  ui::Dialog::OnInitDialog();
  // The rotation is not part of DoDataExchange: it is shown here as a bare number and read back in
  // OnOK.
  ui::control<QComboBox>(this, kRotation)->setEditText(QString::number(rotation));
  return true;
}

void CTextDlgBase::DoDataExchange(ui::DataExchange& dx) {
  dx.text(kText, text, kMaxText);
  DDX_Coord(dx, kHeight, height);
  DDX_Coord(dx, kWidth, width);
  dx.integer(kThickness, thickness);
  // The range check comes after the number has been read, so it judges the new thickness.
  dx.range(kThickness, thickness, 1, 25);
}

void CTextDlgBase::OnOK() {
  if (!UpdateData(true)) return;
  // Leading digits: "90 Degrees" is 90, "-90" is 270.
  const std::string typed = ui::to_bytes(ui::control<QComboBox>(this, kRotation)->currentText());
  // Text without leading digits, or an empty field, counts as 0 degrees; 450 becomes 90.
  rotation = normal_degrees(std::strtoll(typed.c_str(), nullptr, 10));
  EndDialog(ui::IDOK);
}

CCreateTextDlg::CCreateTextDlg(int32_t caption, QWidget* parent) : CTextDlgBase(241, parent) {
  setWindowTitle(ui::to_qstring(ui::load_string(static_cast<uint32_t>(caption))));
  ui::place(this, new QLabel("Layer:"), -1, 140, 63, 30, 8);
  ui::place(this, new QComboBox, kLayer, 140, 79, 69, 14);
}

bool CCreateTextDlg::OnInitDialog() {
  auto* combo = ui::control<QComboBox>(this, kLayer);
  combo->clear();
  const int32_t n = lay_count();
  // The list has n + 2 entries: with two layers, entries 0 to 3. The extra ones are the special
  // choices before and after the positions 0 to n - 1.
  for (int32_t i = 0; i <= n + 1; ++i) {
    char name[64] = "";
    lay_choice_name(i, name, sizeof name);
    combo->addItem(ui::to_qstring(name));
  }
  // Entries are positions plus one, so position -1 is entry 0. A layer that falls outside the list
  // shows entry 0. This has to be settled before the base class initialises the dialog.
  entry_ = layer_to_position(layer) + 1;
  if (entry_ < 0 || entry_ > n + 1) entry_ = 0;
  return CTextDlgBase::OnInitDialog();
}

void CCreateTextDlg::DoDataExchange(ui::DataExchange& dx) {
  CTextDlgBase::DoDataExchange(dx);
  dx.combo_index(kLayer, entry_);
  // The layer changes only after a save without errors, undoing the shift by one; showing the
  // dialog leaves it alone.
  if (dx.save() && !dx.failed()) layer = layer_from_position(entry_ - 1);
}

CChangeTextDlg::CChangeTextDlg(QWidget* parent) : CTextDlgBase(297, parent) {
  setWindowTitle("Change text");
  ui::control<QLineEdit>(this, kText)->setReadOnly(true);
}

}  // namespace dlg

namespace {
// Lets a caller pass fewer integers than the dialog takes; those left out get the fallback.
int32_t at(const DialogValues& v, size_t i, int32_t fallback = 0) {
  return i < v.ints.size() ? v.ints[i] : fallback;
}
}  // namespace

void register_text_dialogs() {
  dialog_register(241, [](QWidget* parent, DialogValues& v) -> int32_t {
    const int32_t create = at(v, 5);
    dlg::CCreateTextDlg d(create ? 61536 : 61537, parent);
    d.text = v.texts.empty() ? "" : v.texts[0];
    // A caption from the caller, if not empty, replaces the one chosen by the create flag.
    if (v.texts.size() > 1 && !v.texts[1].empty()) d.setWindowTitle(ui::to_qstring(v.texts[1]));
    d.height = at(v, 0);
    d.width = at(v, 1);
    // The fallback is 1 because the dialog rejects a thickness of 0.
    d.thickness = at(v, 2, 1);
    d.layer = at(v, 3);
    d.rotation = at(v, 4);
    if (d.DoModal() != ui::IDOK) return 0;
    // The create flag goes back unchanged at index 5, so the list can be passed in again as it is.
    v.ints = {d.height, d.width, d.thickness, d.layer, d.rotation, create};
    if (v.texts.empty()) v.texts.resize(1);
    v.texts[0] = d.text;
    return 1;
  });
  dialog_register(297, [](QWidget* parent, DialogValues& v) -> int32_t {
    dlg::CChangeTextDlg d(parent);
    d.text = v.texts.empty() ? "" : v.texts[0];
    d.height = at(v, 0);
    d.width = at(v, 1);
    d.thickness = at(v, 2, 1);
    // There is no layer in this list, so the rotation is at index 3, not 4. The string is not
    // handed back because it cannot be edited.
    d.rotation = at(v, 3);
    if (d.DoModal() != ui::IDOK) return 0;
    v.ints = {d.height, d.width, d.thickness, d.rotation};
    return 1;
  });
}
