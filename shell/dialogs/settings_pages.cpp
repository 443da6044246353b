/*
 * Builds two property pages and moves their values between the controls and the running program.
 * On opening, a page copies the live settings into its members, and Exchange carries them between
 * members and controls in either direction. Leaving or applying a page first pulls the controls
 * into the members and then validates them. Only OnApply writes the settings back, and only when
 * IsChanged finds a difference. The automatic save and the layer menu are reached through optional
 * hooks of the frame, so each hook is tested before it is called.
 */
#include "shell/dialogs/settings_pages.h"

#include <QLineEdit>

#include "core/board/core_start.h"
#include "core/board/density_bars.h"
#include "core/board/design_params.h"
#include "core/board/layers.h"
#include "core/board/technology.h"
#include "core/services.h"
#include "libs/base/strings.h"
#include "platform/ui/control_ids.h"
#include "shell/dialogs/prop_sheet.h"

namespace {
constexpr int kCustomer = 1036, kMouseGrid = 1060, kVisualGrid = 1061, kHist = 1002, kTolerance = 1824,
              kOutline = 1001, kHorizontal = 1026, kVertical = 1031, kOverTop = 1057, kOverBottom = 1018,
              kMaxLayers = 1040, kLamination = 1046;
constexpr int kCustomerLen = 20, kLaminationLen = 254;
constexpr int32_t kMaxCoord = 1000000000;

std::string customer_name() {
  // Starts as an empty string, so the result is empty rather than garbage if no name is written to
  // the buffer.
  char name[64] = "";
  dsg_get_name(name, sizeof name);
  return name;
}

// Puts value in place of the first %s, or of the first %d when there is no %s. The text is
// replaced, not formatted, so value is a string in both cases, and a message with neither mark
// comes back unchanged.
std::string fill_s(uint32_t id, const char* value) {
  std::string t = ui::load_string(id);
  size_t p = t.find("%s");
  if (p == std::string::npos) p = t.find("%d");
  if (p != std::string::npos) t.replace(p, 2, value);
  return t;
}

// An editable combo box keeps its text in an inner line edit, so the selection goes through that.
// Other controls only take the focus, and a control that is not found is ignored.
void focus_select(QWidget* page, int id) {
  QWidget* w = ui::find_control(page, id);
  if (!w) return;
  w->setFocus();
  if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
  else if (auto* c = qobject_cast<QComboBox*>(w); c && c->lineEdit()) c->lineEdit()->selectAll();
}
}  // namespace

// ---- Board settings ----

CParmBoardSettings::CParmBoardSettings() : PrefPage(160, "Board settings") {
  label("Customer:", 7, 9, 50);
  QLineEdit* customer = edit(kCustomer, 60, 7, 90);
  customer->setMaxLength(kCustomerLen);
  label("Mouse grid:", 7, 27, 50);
  label("Visual grid:", 7, 45, 50);
  for (auto [id, y] : {std::pair{kMouseGrid, 25}, std::pair{kVisualGrid, 43}}) {
    QComboBox* c = list(id, 60, y, 90);
    c->setEditable(true);
    // A typed grid stays out of the drop-down list; GetGrid of the grid list reads it from the
    // combo.
    c->setInsertPolicy(QComboBox::NoInsert);
    watch(c);
  }
  struct Coord { const char* caption; int id, x, y; };
  const Coord coords[5] = {{"Histogram step:", kHist, 7, 63}, {"Tolerance:", kTolerance, 165, 19},
                           {"Clearance:", kOutline, 165, 55}, {"Top", kOverTop, 165, 133},
                           {"Bottom", kOverBottom, 165, 151}};
  group("Drill tolerance", 158, 5, 135, 32);
  group("Board outline clearance:", 158, 41, 135, 32);
  group("Wave solder", 158, 77, 135, 34);
  radio(0, kHorizontal, "Horizontal", 166, 91, 60);
  radio(0, kVertical, "Vertical", 228, 91, 60);
  group("Oversize value:", 158, 117, 135, 54);
  for (const Coord& c : coords) {
    label(c.caption, c.x, c.id == kHist ? c.y - 2 : c.y + 2, c.id == kHist ? 50 : 44, c.id == kHist ? 18 : 8);
    auto* e = ui::place(this, new CCoordEdit, c.id, c.id == kHist ? 60 : 211, c.y, c.id == kHist ? 90 : 74, 13);
    e->Setup(32, 0, kMaxCoord);
    connect(e, &QAbstractSpinBox::editingFinished, this, [this] { OnChange(); });
  }
  group("Layers", 7, 85, 145, 86);
  label("Max layers:", 15, 99, 50);
  QComboBox* layers = ui::place(this, new QComboBox, kMaxLayers, 67, 97, 40, 12);
  connect(layers, &QComboBox::activated, this, [this] { OnMaxLayers(); });
  label("Layer lamination sequence:", 15, 117, 130);
  QLineEdit* lam = edit(kLamination, 15, 129, 130);
  lam->setMaxLength(kLaminationLen);
  // editingFinished comes on Enter or loss of focus, so a half-typed sequence is not checked at
  // every key.
  connect(lam, &QLineEdit::editingFinished, this, [this] { OnLaminationDone(); });
}

bool CParmBoardSettings::OnInitDialog() {
  customer_ = customer_name();
  unit_ = board_unit_get();
  hist_step_ = hist_get_step();
  mouse_grid_.Load();
  visual_grid_.Load();
  visual_copy_ = disp_get_visual_grid();
  const WaveSolder& w = dsg_wave_solder();
  // Only 'V' counts as vertical. Anything else shows as horizontal, and IsChanged maps it the same
  // way, so opening the page alone makes no difference.
  wave_ = w.direction == 'V' ? 1 : 0;
  over_top_ = w.oversize_top;
  over_bottom_ = w.oversize_bottom;
  tolerance_ = tec_drill_clearance();
  outline_ = tec_trace_table()->outline_clearance;
  auto* layers = ui::control<QComboBox>(this, kMaxLayers);
  // The 16 choices must be in the list before UpdateData selects the entry numbered layers_.
  for (int i = 0; i < 16; ++i) layers->addItem(lay_count_choice_text(i));
  layers_ = lay_count_choice();
  lamination_ = via_span_expr();
  ShowGrids();
  UpdateData(false);
  return true;
}

// Refills both grid combos in the current unit_ and selects the live grids, so text typed into
// them is lost. quiet_ stays set during the refill, because the combos then change without any
// action by the user, and it must be cleared again at the end.
void CParmBoardSettings::ShowGrids() {
  quiet_ = true;
  mouse_grid_.FillCombo(ui::control<QComboBox>(this, kMouseGrid), unit_ == 1 ? 1 : 0);
  mouse_grid_.SetGrid(grid_get(), unit_);
  visual_grid_.FillCombo(ui::control<QComboBox>(this, kVisualGrid), unit_ == 1 ? 1 : 0);
  visual_grid_.SetGrid(disp_get_visual_grid(), unit_);
  quiet_ = false;
}

bool CParmBoardSettings::OnSetActive() {
  // Read before the base call, so that it tells the state on entry. On the first showing
  // OnInitDialog supplies the values and no refresh is needed.
  const bool first = !initialised();
  PrefPage::OnSetActive();
  if (!first) {
    // A unit applied on "System settings" shows here; typed grids are dropped.
    unit_ = board_unit_get();
    ShowGrids();
    UpdateData(false);
  }
  return true;
}

void CParmBoardSettings::Exchange(ui::DataExchange& dx) {
  dx.text(kCustomer, customer_, kCustomerLen);
  DDX_Coord(dx, kHist, hist_step_);
  DDX_Coord(dx, kTolerance, tolerance_);
  DDX_Coord(dx, kOutline, outline_);
  ddx_radio_ids(dx, {kHorizontal, kVertical}, wave_);
  DDX_Coord(dx, kOverTop, over_top_);
  DDX_Coord(dx, kOverBottom, over_bottom_);
  // layers_ is a position in the list of 16 choices, not a number of layers.
  dx.combo_index(kMaxLayers, layers_);
  dx.text(kLamination, lamination_, kLaminationLen);
}

// Compares the members with the live settings, so the controls must have been exchanged first. The
// grids are the exception: they are parsed straight from their combos, and the visual grid is held
// against visual_copy_ instead of the display's current value.
bool CParmBoardSettings::IsChanged() const {
  const WaveSolder& w = dsg_wave_solder();
  auto& self = const_cast<CParmBoardSettings&>(*this);   // the grid lists parse their combos
  return customer_ != customer_name() || wave_ != (w.direction == 'V' ? 1 : 0) ||
         over_top_ != w.oversize_top || over_bottom_ != w.oversize_bottom || tolerance_ != tec_drill_clearance() ||
         outline_ != tec_trace_table()->outline_clearance || layers_ != lay_count_choice() ||
         lamination_ != via_span_expr() || hist_step_ != hist_get_step() ||
         self.mouse_grid_.GetGrid(unit_) != grid_get() || self.visual_grid_.GetGrid(unit_) != visual_copy_;
}

// The first UpdateData brings in the new choice and whatever was typed in the other fields;
// without it the last UpdateData would put the old values back. The lamination sequence is
// replaced by the default for the new choice, even if the user had typed one.
void CParmBoardSettings::OnMaxLayers() {
  UpdateData(true);
  char text[kLaminationLen + 2] = "";
  via_span_default_text(layers_, text, sizeof text);
  lamination_ = text;
  UpdateData(false);
}

void CParmBoardSettings::OnLaminationDone() {
  auto* e = ui::control<QLineEdit>(this, kLamination);
  const std::string text = ui::to_bytes(e->text());
  if (text == lamination_) return;
  // The sequence is checked against the chosen layers_, which may not be applied yet. A refused
  // text is replaced by the last accepted one.
  if (via_span_check_text(text.c_str(), layers_)) lamination_ = text;
  else e->setText(ui::to_qstring(lamination_));
  SetModified(IsChanged());
}

// The checks run in order and a later failure replaces an earlier one, so a single message
// appears. With an empty customer name and a visual grid of 0, the message and the focus go to the
// visual grid.
bool CParmBoardSettings::Validate() {
  int failed = 0;
  std::string message;
  if (customer_.empty()) failed = kCustomer, message = fill_s(61584, "customer name");
  if (mouse_grid_.GetGrid(unit_) <= 0) failed = kMouseGrid, message = ui::load_string(61544);
  if (visual_grid_.GetGrid(unit_) <= 0) failed = kVisualGrid, message = ui::load_string(61544);
  if (!failed) return true;
  mbox_message(message.c_str(), this);
  focus_select(this, failed);
  return false;
}

// Validate reads the members, so it runs only after a successful exchange.
bool CParmBoardSettings::OnKillActive() { return UpdateData(true) && Validate(); }

bool CParmBoardSettings::OnApply() {
  if (!UpdateData(true)) return false;
  if (IsChanged()) {
    if (!Validate()) return false;
    grid_set(mouse_grid_.GetGrid(unit_));
    // The copy moves along with the display's grid; otherwise IsChanged would go on reporting a
    // difference after the values were stored.
    visual_copy_ = visual_grid_.GetGrid(unit_);
    disp_set_visual_grid(visual_copy_);
    std::string name = customer_;
    // Works in place on a copy of the name. The stored name may differ from the typed one, so
    // customer_ is read back from the design.
    string_normalize_name(name.data());
    design_set_customer(name.c_str());
    customer_ = customer_name();
    WaveSolder& w = dsg_wave_solder();
    w.direction = wave_ == 1 ? 'V' : 'H';
    w.oversize_top = over_top_;
    w.oversize_bottom = over_bottom_;
    tec_set_drill_clearance(tolerance_);
    tec_trace_table()->outline_clearance = outline_;
    hist_set_step(hist_step_);
    lay_count_set(layers_);
    // A refused count keeps its own spans; an accepted one takes the
    // lamination at once, as the next load of the saved file would.
    if (lay_count_choice() == layers_ && lamination_ != via_span_expr()) {
      via_span_expr_set(lamination_.substr(0, kLaminationLen).c_str());
      int error = 0, column = 0;
      // The expression is stored first and then parsed from where it is stored; the spans are
      // committed only if the parse succeeds.
      if (via_span_parse(via_span_expr(), &error, &column)) via_span_commit();
    }
    // Read back so that the page shows what was really accepted, for instance the old choice after
    // a refused layer count.
    layers_ = lay_count_choice();
    lamination_ = via_span_expr();
    if (pref_frame().build_layer_menu) pref_frame().build_layer_menu();
    UpdateData(false);
    pref_request_redraw();
  }
  SetModified(false);
  return true;
}

// ---- System settings ----

CParmSystemSettings::CParmSystemSettings() : PrefPage(309, "System settings") {
  group("Unit", 7, 7, 120, 42);
  radio(0, 1988, "Metric (mm)", 15, 19, 100);
  radio(0, 1987, "Inches  (Mil)", 15, 33, 100);
  group("Auto save settings", 7, 55, 120, 44);
  check(1989, "Automatic save", 15, 67, 100);
  edit(1990, 15, 81, 50);
  label("Sec", 69, 83, 30);
}

bool CParmSystemSettings::OnInitDialog() {
  unit_ = board_unit_get() == 1 ? 1 : 0;
  const PrefFrame& f = pref_frame();
  // A frame without these hooks gives "off" and 300 seconds. IsChanged falls back on the same
  // values, so a missing hook does not count as a change.
  on_ = f.auto_save_on ? f.auto_save_on() : 0;
  time_ = f.auto_save_time ? f.auto_save_time() : 300;
  return PrefPage::OnInitDialog();
}

void CParmSystemSettings::Exchange(ui::DataExchange& dx) {
  int32_t radio = unit_ == 1 ? 1 : 0;
  // The order of the ids gives the value: the metric button is 0 and the inches button is 1,
  // matching unit_.
  ddx_radio_ids(dx, {1988, 1987}, radio);
  unit_ = radio;
  dx.check(1989, on_);
  dx.integer(1990, time_);
}

bool CParmSystemSettings::IsChanged() const {
  const PrefFrame& f = pref_frame();
  return unit_ != (board_unit_get() == 1 ? 1 : 0) || on_ != (f.auto_save_on ? f.auto_save_on() : 0) ||
         time_ != (f.auto_save_time ? f.auto_save_time() : 300);
}

// The shortest interval accepted is 100 seconds, whether or not automatic save is ticked: 99 gives
// the message and returns the focus to the field, 100 passes.
bool CParmSystemSettings::IntervalCheck() {
  if (time_ >= 100) return true;
  mbox_message(fill_s(61583, "100").c_str(), this);
  focus_select(this, 1990);
  return false;
}

bool CParmSystemSettings::OnKillActive() { return UpdateData(true) && IntervalCheck(); }

bool CParmSystemSettings::OnApply() {
  if (!UpdateData(true)) return false;
  if (IsChanged()) {
    if (!IntervalCheck()) return false;
    board_unit_set(unit_ == 1 ? 1 : 0);
    const PrefFrame& f = pref_frame();
    // The interval is handed over before the switch, so it is already in place when saving is
    // turned on.
    if (f.set_auto_save_time) f.set_auto_save_time(time_);
    if (f.set_auto_save_on) f.set_auto_save_on(on_);
  }
  SetModified(false);
  return true;
}
