/*
 * Edits the defaults for new traces, vias and pad stacks through a local copy, v_, of the core's
 * values. OnInitDialog fills the copy, and the controls change nothing but the copy until OnApply
 * writes it out. Radio buttons, the check box and the via list pass through Exchange, while the
 * shift button and the layer grid update v_ in their own handlers. IsChanged compares v_ with a
 * fresh reading of the core, so undoing a change by hand makes the page unchanged again.
 */
#include "shell/dialogs/via_page.h"

#include "core/board/layers.h"
#include "core/copper/trace_cmds.h"
#include "core/services.h"
#include "platform/ui/control_ids.h"
#include "shared/grid_list.h"
#include "shell/view/small_controls.h"

namespace {
constexpr int kTraceIds[2] = {1646, 1647};
constexpr int kAngleIds[3] = {1652, 1653, 1655};
constexpr int kRotationIds[4] = {1780, 1781, 1782, 1783};
constexpr int kAllAngles = 1648, kViaList = 1366, kGrid = 1238, kShift = 1246, kPreview = 1242;
}  // namespace

CViaPage::CViaPage() : PrefPage(155, "Traces && Vias") {
  group("Traces", 7, 7, 90, 40);
  radio(0, kTraceIds[0], "Fixed", 15, 19, 70);
  radio(0, kTraceIds[1], "Variable", 15, 31, 70);
  group("Routing angle", 7, 51, 90, 66);
  radio(1, kAngleIds[0], "Orthogonal", 15, 63, 76);
  radio(1, kAngleIds[1], "Diagonal", 15, 75, 76);
  radio(1, kAngleIds[2], "All angle", 15, 87, 76);
  QAbstractButton* all = check(kAllAngles, "Allow all angles", 15, 101, 78);
  connect(all, &QAbstractButton::clicked, this, [this] { OnAllAngles(); });
  group("Via rotation", 7, 121, 90, 62);
  const char* rot[4] = {"0 degree", "90 degrees", "180 degrees", "270 degrees"};
  for (int i = 0; i < 4; ++i) radio(2, kRotationIds[i], rot[i], 15, 133 + i * 12, 76);
  group("Via code", 103, 7, 190, 30);
  list(kViaList, 111, 18, 174);
  label("Shift", 103, 44, 30);
  shift_ = ui::place(this, new CViaShiftButton, kShift, 103, 54, 40, 40);
  connect(shift_, &QAbstractButton::clicked, this, [this] { OnShift(); });
  label("Preview", 153, 44, 40);
  group("Default pad stack", 103, 110, 190, 94);
  layers_ = ui::place(this, new CGridList, kGrid, 111, 121, 174, 76);
  connect(layers_, &CGridList::notify, this, [this](int, int code) {
    if (code == CGridList::kDblClick) ToggleLayer();
  });
}

int32_t CViaPage::PreviewBitmap(int32_t shift) {
  static const int32_t bitmaps[5] = {187, 185, 188, 189, 190};
  // Shift 1 gives bitmap 185, while a value such as 7 falls back to 187, the picture for shift 0.
  return shift >= 0 && shift <= 4 ? bitmaps[shift] : bitmaps[0];
}

CViaPage::Values CViaPage::Core() {
  Values v;
  v.trace_type = trc_get_type_variable();
  v.angle = input_get_angle_mode();
  v.all_angle = trc_get_allow_all_angle();
  v.rotation = via_get_rotation();
  v.via = via_get_default_index();
  v.shift = via_get_shift();
  v.pad_stack = pad_get_default_layers();
  return v;
}

void CViaPage::AngleRule() {
  // Angle 2 is the "All angle" choice. When all angles are not allowed it drops to 1, diagonal, so
  // the disabled button is never left as the chosen one.
  if (!v_.all_angle && v_.angle == 2) v_.angle = 1;
  if (auto* b = ui::control<QAbstractButton>(this, kAngleIds[2])) b->setEnabled(v_.all_angle != 0);
}

bool CViaPage::OnInitDialog() {
  v_ = Core();
  AngleRule();
  layers_->InsertColumn(0, "Layer", 0, 96);
  layers_->InsertColumn(1, "State", 0, 72);
  layers_->SetRasterMode(1, 1);
  const std::string on = ui::load_string(61509), off = ui::load_string(61510);
  for (int p = 0; p < lay_count(); ++p) {
    layers_->InsertItem(p, layer_position_name(p));
    // Row p stands for stack position p and shows bit p of the mask: with mask 5, rows 0 and 2 are
    // on.
    layers_->SetItemText(p, 1, (v_.pad_stack >> p) & 1 ? on : off);
  }
  preview_ = ui::place(this, new CBitmapStatic, kPreview, 153, 54, 40, 40);
  preview_->show();
  shift_->LoadBitmaps(170, 171, 173, 174, 175);
  shift_->SetState(v_.shift);
  preview_->ShowBitmap(PreviewBitmap(v_.shift));
  vias_ = via_code_list();
  fill_code_combo(ui::control<QComboBox>(this, kViaList), vias_);
  UpdateData(false);
  return true;
}

void CViaPage::Exchange(ui::DataExchange& dx) {
  ddx_radio_ids(dx, {kTraceIds[0], kTraceIds[1]}, v_.trace_type);
  ddx_radio_ids(dx, {kAngleIds[0], kAngleIds[1], kAngleIds[2]}, v_.angle);
  dx.check(kAllAngles, v_.all_angle);
  ddx_radio_ids(dx, {kRotationIds[0], kRotationIds[1], kRotationIds[2], kRotationIds[3]}, v_.rotation);
  dx.combo_index(kViaList, v_.via);
}

bool CViaPage::IsChanged() const { return !(v_ == Core()); }

void CViaPage::OnAllAngles() {
  // The controls are read first because AngleRule works on v_, and the second UpdateData shows an
  // angle that the rule has changed.
  UpdateData(true);
  AngleRule();
  UpdateData(false);
}

void CViaPage::OnShift() {
  const int32_t state = shift_->state();
  // Shift 0 is always accepted, and another shift needs a fine grid.
  if (state == 0 || grid_is_fine()) {
    v_.shift = state;
    SetModified(IsChanged());
    preview_->ShowBitmap(PreviewBitmap(v_.shift));
  } else {
    via_shift_error();
  }
  // Puts the button back to the stored shift after a refusal; after an accepted change the two
  // already agree.
  shift_->SetState(v_.shift);
}

void CViaPage::ToggleLayer() {
  const int p = layers_->GetFirstSelectedItem();
  // The mask has 32 bits, so a row beyond 31 has no bit to flip.
  if (p < 0 || p >= 32) return;
  v_.pad_stack ^= 1u << p;
  layers_->SetItemText(p, 1, ui::load_string((v_.pad_stack >> p) & 1 ? 61509 : 61510));
  SetModified(IsChanged());
}

bool CViaPage::OnApply() {
  if (IsChanged()) {
    input_set_angle_mode(v_.angle);
    trc_set_allow_all_angle(v_.all_angle);
    trc_set_type_variable(v_.trace_type);
    // The list index counts from 1 with 0 for "Calculated", but the setter counts from 0 and takes
    // a negative value for "Calculated": index 3 is passed as 2, and index 0 as -1.
    via_set_default_index(v_.via - 1);
    via_set_shift(v_.shift);
    via_set_rotation(v_.rotation);
    pad_set_default_layers(v_.pad_stack);
    v_ = Core();  // the core may refuse a value
  }
  SetModified(false);
  return true;
}
