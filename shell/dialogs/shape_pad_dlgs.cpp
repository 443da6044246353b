/*
 * Runs two modal dialogs for the pads of the shape being edited. Placing pads moves the controls
 * into members, hands them to the shape editor and keeps most of them in a static record, from
 * which the next opening starts. Changing a pad works only on the dialog's members, and its
 * launcher copies them to the caller's values after OK. In both, OK goes on only if
 * UpdateData(true) succeeds.
 */
#include "shell/dialogs/shape_pad_dlgs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/board/layers.h"
#include "core/board/shape_editor.h"
#include "core/board/shape_pad_edit.h"
#include "core/board/shape_records.h"
#include "core/board/shapes.h"
#include "core/services.h"
#include "libs/base/name_numbers.h"
#include "libs/base/numbers.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/property_sheet.h"
#include "shell/dialogs/code_lists.h"
#include "shell/dialogs/dialog_registry.h"
#include "shell/dialogs/layer_dlgs.h"
#include "shell/dialogs/text_dlgs.h"
#include "shell/view/coord_edit.h"

namespace {
constexpr int kApply = 1553;
constexpr int32_t kQuarter = 5760;  // 90 degrees in 1/64 degree
constexpr int32_t kRange = 1000000000;
constexpr int kPadNameLen = 20;

QComboBox* rotation_combo(QWidget* dialog, int id, int x, int y, bool editable) {
  auto* c = ui::place(dialog, new QComboBox, id, x, y, 70, 14);
  c->setEditable(editable);
  // The order matters: Place pads multiplies the index by kQuarter, so index 3 gives 17280, which
  // is 270 degrees. Change pad settings reads the leading digits of the text instead, so each
  // entry must begin with its number.
  c->addItems({"0 Degrees", "90 Degrees", "180 Degrees", "270 Degrees"});
  return c;
}

// The number part of a pad name as an integer ("A12" 12, "7" 7, "A" 0), and
// its text in number_text.
int32_t number_of(const std::string& name, std::string* number_text) {
  // A name longer than 63 bytes is cut to fit the buffer. Without a number part the result is 0
  // and number_text becomes empty; callers that need only the value pass null.
  char a[64] = "", b[72] = "";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%s", name.c_str());
  string_split_name_number(buffer, a, b);
  char *text = nullptr, *number = nullptr;
  string_name_number_part(a, b, &text, &number);
  if (number_text) *number_text = number ? number : "";
  return number ? string_to_int(number) : 0;
}
}  // namespace

namespace dlg {

// Created on the first call and kept until the program ends. Callers get a reference, so what they
// write is what the next dialog starts with.
PlacePadsRemembered& place_pads_remembered() {
  static PlacePadsRemembered r;
  return r;
}

// ---- Place pads ----

CPlacePadsDlg::CPlacePadsDlg(QWidget* parent) : ui::Dialog(286, parent) {
  setWindowTitle("Place pads");
  setFixedSize(ui::dlu(0, 0, 236, 150).size());
  ui::place(this, new QLabel("Pad code:"), -1, 7, 9, 50, 8);
  ui::place(this, new QComboBox, 1873, 60, 7, 169, 14);
  ui::place(this, new QLabel("Rotation:"), -1, 7, 28, 50, 8);
  rotation_combo(this, 1013, 60, 26, false);
  ui::place(this, new QLabel("Pad number:"), -1, 7, 47, 50, 8);
  ui::place(this, new QLineEdit, 1874, 60, 45, 50, 13);
  ui::place(this, new QLabel("Upto:"), -1, 120, 47, 40, 8);
  ui::place(this, new QLineEdit, 1001, 160, 45, 40, 13);
  ui::place(this, new QLabel("Pad step:"), -1, 7, 65, 50, 8);
  ui::place(this, new QLineEdit, 1005, 60, 63, 50, 13);
  ui::place(this, new QLabel("X-pitch:"), -1, 7, 83, 50, 8);
  x_pitch_edit_ = ui::place(this, new CCoordEdit, 1003, 60, 81, 70, 13);
  ui::place(this, new QLabel("Y-pitch:"), -1, 7, 101, 50, 8);
  y_pitch_edit_ = ui::place(this, new CCoordEdit, 1004, 60, 99, 70, 13);
  auto* fixed_box = ui::place(this, new QCheckBox("Use fixed position"), 1967, 140, 65, 89, 10);
  ui::place(this, new QLabel("X-position:"), 1997, 140, 83, 40, 8);
  ui::place(this, new CCoordEdit, 1875, 180, 81, 49, 13);
  ui::place(this, new QLabel("Y-position:"), 1998, 140, 101, 40, 8);
  ui::place(this, new CCoordEdit, 1011, 180, 99, 49, 13);
  auto* ok = ui::place(this, new QPushButton("OK"), ui::IDOK, 7, 129, 50, 14);
  auto* apply = ui::place(this, new QPushButton("&Apply"), kApply, 62, 129, 50, 14);
  ui::place(this, new QPushButton("Cancel"), ui::IDCANCEL, 179, 129, 50, 14);
  ui::place(this, new QPushButton("&Help"), 9, 124, 129, 50, 14)->hide();
  ok->setDefault(true);
  // The controls are read first because EnablePosition tests the member fixed, not the check box.
  connect(fixed_box, &QCheckBox::clicked, this, [this] {
    UpdateData(true);
    EnablePosition();
  });
  // Unlike OK, this leaves the dialog open, so the next row can be placed with the advanced
  // number.
  connect(apply, &QPushButton::clicked, this, [this] {
    if (UpdateData(true)) Place();
  });
}

bool CPlacePadsDlg::OnInitDialog() {
  // The spinners are the edits' own.
  CCoordEdit::Setup(1003, 1879, this, 32, -kRange, kRange);
  CCoordEdit::Setup(1004, 1740, this, 32, -kRange, kRange);
  CCoordEdit::Setup(1875, 1741, this, 32, -kRange, kRange);
  CCoordEdit::Setup(1011, 1742, this, 32, -kRange, kRange);
  PlacePadsRemembered& r = place_pads_remembered();
  fill_pad_code_combo(ui::control<QComboBox>(this, 1873));
  code = r.code;
  // The rotation is stored in 1/64 degree, so 17280 / 5760 selects entry 3.
  ui::control<QComboBox>(this, 1013)->setCurrentIndex(r.rotation / kQuarter);
  // A shape without placed pads starts again at 1.
  if (!shp_pads_placed()) r.number = "1";
  // A reset to "1" changes the remembered record itself and therefore outlasts a Cancel.
  number = r.number;
  step = r.step;
  // The upper limit starts equal to the first number: "A12" gives 12.
  up_to = number_of(number, nullptr);
  x_pitch = r.x_pitch;
  y_pitch = r.y_pitch;
  ui::Dialog::OnInitDialog();
  EnablePosition();
  return true;
}

// Serves both directions, depending on the flag given to UpdateData. The rotation combo is not
// part of it: OnInitDialog sets it and Place reads it directly.
void CPlacePadsDlg::DoDataExchange(ui::DataExchange& dx) {
  dx.combo_index(1873, code);
  dx.integer(1005, step);
  dx.integer(1001, up_to);
  dx.text(1874, number, kPadNameLen);
  dx.check(1967, fixed);
  DDX_Coord(dx, 1003, x_pitch);
  DDX_Coord(dx, 1004, y_pitch);
  DDX_Coord(dx, 1875, x);
  DDX_Coord(dx, 1011, y);
}

void CPlacePadsDlg::EnablePosition() {
  // Apply is switched together with the position fields, so without a fixed position pads can be
  // placed only through OK.
  for (int id : {1997, 1998, 1875, 1011, kApply}) ui::find_control(this, id)->setEnabled(fixed != 0);
}

// Expects the members to be current, so both callers run UpdateData(true) first.
void CPlacePadsDlg::Place() {
  PlacePadsRemembered& r = place_pads_remembered();
  // A negative code, such as the default -1, is remembered unchanged, while the editor's setting
  // gets 0 instead.
  r.code = code;
  r.rotation = ui::control<QComboBox>(this, 1013)->currentIndex() * kQuarter;
  r.number = number;
  std::string number_text;
  const int32_t first = number_of(r.number, &number_text);
  char x_unit = 0, y_unit = 0;
  // The pitches are read from the edits and not from the members, because the placement also needs
  // the unit character that GetCoord delivers.
  x_pitch_edit_->GetCoord(&x_unit, &r.x_pitch);
  y_pitch_edit_->GetCoord(&y_unit, &r.y_pitch);
  r.step = step;
  // The new pads take the editor's pad settings.
  shp_edit_pad_code_set(r.code < 0 ? 0 : r.code);
  shp_edit_pad_rotation_set(r.rotation);
  // The placement needs a writable buffer: it leaves the next pad's name there, which then becomes
  // the remembered number.
  char name[64];
  std::snprintf(name, sizeof name, "%s", r.number.c_str());
  shp_place_pads(fixed, x, y, r.step, name, first, up_to, r.x_pitch, x_unit, r.y_pitch, y_unit, number_text.c_str());
  r.number = name;
  char unit = 0;
  x_pitch_edit_->GetCoord(&unit, &r.x_pitch);
  y_pitch_edit_->GetCoord(&unit, &r.y_pitch);
  number = r.number;
  // After OK the dialog has already ended, so the controls are refreshed only when Apply keeps it
  // open.
  if (isVisible()) UpdateData(false);
}

void CPlacePadsDlg::OnOK() {
  if (!UpdateData(true)) return;
  // The dialog ends before the pads are placed. Its controls can still be read in Place, because
  // the dialog object belongs to the launcher and outlives this call.
  EndDialog(ui::IDOK);
  Place();
}

// ---- Change pad settings ----

CChangePadSettingsDlg::CChangePadSettingsDlg(QWidget* parent) : ui::Dialog(290, parent) {
  setWindowTitle("Change pad settings");
  setFixedSize(ui::dlu(0, 0, 250, 86).size());
  ui::place(this, new QLabel("Pad number:"), -1, 7, 9, 52, 8);
  ui::place(this, new QLineEdit, 1906, 62, 7, 70, 13);
  ui::place(this, new QLabel("Pad code:"), -1, 7, 28, 52, 8);
  ui::place(this, new QComboBox, 1907, 62, 26, 181, 14);
  ui::place(this, new QLabel("Pad rotation:"), -1, 7, 47, 52, 8);
  // Editable here, unlike in Place pads, so that any whole number of degrees can be typed.
  rotation_combo(this, 1908, 62, 45, true);
  auto* pad_layers = ui::place(this, new QPushButton("&Pad layers"), 1909, 182, 45, 61, 14);
  auto* ok = ui::place(this, new QPushButton("OK"), ui::IDOK, 7, 65, 50, 14);
  ui::place(this, new QPushButton("Cancel"), ui::IDCANCEL, 193, 65, 50, 14);
  ok->setDefault(true);
  connect(pad_layers, &QPushButton::clicked, this, [this] { OnPadLayers(); });
}

bool CChangePadSettingsDlg::OnInitDialog() {
  fill_pad_code_combo(ui::control<QComboBox>(this, 1907));
  rotation = CTextDlgBase::normal_degrees(rotation);
  return ui::Dialog::OnInitDialog();
}

void CChangePadSettingsDlg::DoDataExchange(ui::DataExchange& dx) {
  dx.text(1906, name, kPadNameLen);
  dx.combo_index(1907, code);
  // The text can be a list entry or a bare number, since loading shows just the digits. Text
  // without leading digits counts as 0, and "45.5" gives 45.
  auto* rot = ui::control<QComboBox>(this, 1908);
  if (dx.save()) {
    // Leading digits: "90 Degrees" is 90, "-90" is 270.
    rotation = CTextDlgBase::normal_degrees(std::strtoll(rot->currentText().toStdString().c_str(), nullptr, 10));
  } else {
    rot->setEditText(QString::number(rotation));
  }
}

void CChangePadSettingsDlg::OnPadLayers() {
  // Every one of the 32 boxes can be chosen, whatever the design has.
  struct Count {
    // The count is shared by the whole program, so the destructor puts it back on every way out of
    // this function.
    int32_t kept = lay_count();
    ~Count() { lay_count_assign(kept); }
  } count;
  // Must follow the construction of count, which saves the old value, and precede the layer
  // dialog. As d is destroyed before count, the 32 holds for its whole life.
  lay_count_assign(32);
  CSelectLayersDlg d(layers, this);
  if (d.DoModal() == ui::IDOK) layers = d.GetLayerMask();
}

void CChangePadSettingsDlg::OnOK() {
  if (!UpdateData(true)) return;
  ShapeEditBuffers& b = shp_edit_buffers();
  // An unchanged name skips the search, since it would find the pad itself. A name already in use
  // shows the error and leaves the dialog open for another try.
  if (name != current_name && b.pin_names && strpool_find(b.pin_names, name.c_str(), b.pad_count) >= 0) {
    err_box(93, 0, 0);
    return;
  }
  EndDialog(ui::IDOK);
}

}  // namespace dlg

void register_shape_pad_dialogs() {
  dialog_register(286, [](QWidget* parent, DialogValues&) -> int32_t {
    dlg::CPlacePadsDlg d(parent);
    return d.DoModal() == ui::IDOK ? 1 : 0;
  });
  dialog_register(290, [](QWidget* parent, DialogValues& v) -> int32_t {
    dlg::CChangePadSettingsDlg d(parent);
    // With fewer than three integers the dialog keeps its defaults: code -1, rotation 0 and no
    // layers.
    if (v.ints.size() >= 3) {
      d.code = v.ints[0];
      d.rotation = v.ints[1];
      d.layers = static_cast<uint32_t>(v.ints[2]);
    }
    // Both names start equal, which lets OnOK tell whether the user changed the name.
    d.name = d.current_name = v.texts.empty() ? "" : v.texts[0];
    if (d.DoModal() != ui::IDOK) return 0;
    // Reached only after OK, so Cancel leaves the caller's values untouched. The mask keeps its
    // bits through the casts: all 32 layers travel as -1.
    v.ints = {d.code, d.rotation, static_cast<int32_t>(d.layers)};
    v.texts = {d.name};
    return 1;
  });
}
