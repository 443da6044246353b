/*
 * Builds a bar of radio groups, lists and a shift button and keeps it in step with the core's
 * trace settings. A user's choice goes from a signal through a handler into the core; the other
 * way, the Update functions read the core and set the controls. The lists stay empty until
 * InitControls or an Update call fills them. The shown_ members remember what was last displayed,
 * so a repeated refresh can skip what has not changed.
 */
#include "shell/app/trace_bar.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

#include "core/board/layers.h"
#include "core/board/technology.h"
#include "core/copper/trace_cmds.h"
#include "core/services.h"
#include "platform/ui/control_ids.h"
#include "shell/view/small_controls.h"

namespace {
// A framed group of radio buttons, one per id and caption.
template <int N>
QGroupBox* radio_group(const char* title, const int (&ids)[N], const char* const (&texts)[N],
                       QRadioButton* (&out)[N], QWidget* parent) {
  // The box is the buttons' parent, and Qt makes radio buttons with one parent exclude each other,
  // so each group keeps its own choice.
  auto* box = new QGroupBox(title, parent);
  auto* l = new QVBoxLayout(box);
  l->setContentsMargins(6, 2, 6, 2);
  l->setSpacing(0);
  for (int i = 0; i < N; ++i) {
    out[i] = new QRadioButton(texts[i], box);
    ui::set_id(out[i], ids[i]);
    l->addWidget(out[i]);
  }
  return box;
}

// The position in the array is the value the core gets, so the order of ids and captions at
// construction matters; -1 means none is checked.
template <int N>
int32_t checked_index(QRadioButton* const (&buttons)[N]) {
  for (int i = 0; i < N; ++i)
    if (buttons[i]->isChecked()) return i;
  return -1;
}

template <int N>
void check_index(QRadioButton* const (&buttons)[N], int32_t index) {
  // An index outside the group leaves the checked button as it was.
  if (index >= 0 && index < N) buttons[index]->setChecked(true);
}

QComboBox* drop_list(int id, QWidget* parent) {
  auto* c = new QComboBox(parent);
  ui::set_id(c, id);
  c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  return c;
}

// The form must take an int and then a string. "%8.8s" pads the size to eight characters and also
// cuts it there, which keeps the entries even.
QString sized(const char* form, int32_t code, int32_t size) {
  char value[48], text[80];
  coord_format(size, value, 1);
  std::snprintf(text, sizeof text, form, code, value);
  return QString::fromLatin1(text);
}

QString pair_layer_name(int32_t layer) {
  char name[64] = "";
  lay_pos_name(layer_to_position(layer), name, sizeof name);
  return ui::to_qstring(name);
}

int32_t current_layer() { return core_display_state().current_layer; }
}  // namespace

CTraceBar::CTraceBar(QWidget* parent) : QWidget(parent) {
  ui::set_id(this, 106);
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(4, 4, 4, 4);
  l->setSpacing(4);
  l->addWidget(radio_group("Draw angle", {1512, 1513, 1514}, {"90", "45 + 90", "all angles"},
                           angle_, this));
  auto* row = new QHBoxLayout;
  row->addWidget(radio_group("Method", {1052, 1047}, {"trace", "arc"}, method_, this));
  row->addWidget(radio_group("Type", {1041, 1054}, {"fixed", "variable"}, type_, this));
  l->addLayout(row);

  auto* grid = new QGridLayout;
  grid->setVerticalSpacing(2);
  layers_ = drop_list(1865, this);
  widths_ = drop_list(1866, this);
  vias_ = drop_list(1455, this);
  shift_ = new CViaShiftButton(this);
  ui::set_id(shift_, 1134);
  int r = 0;
  for (auto [caption, control] : {std::pair<const char*, QWidget*>{"Layer:", layers_},
                                  {"Width:", widths_}, {"Via code:", vias_}}) {
    grid->addWidget(new QLabel(caption, this), r++, 0);
    grid->addWidget(control, r++, 0);
  }
  grid->addWidget(new QLabel("Via Shift:", this), r++, 0);
  grid->addWidget(shift_, r, 0, Qt::AlignLeft);
  l->addLayout(grid);
  l->addStretch(1);

  // Only the user's own choices (clicked, activated) reach the core.
  for (QRadioButton* b : angle_) connect(b, &QRadioButton::clicked, this, [this] { OnAngle(); });
  // setChecked and setCurrentIndex fire neither clicked nor activated, so updating the controls
  // from the core does not call these handlers back.
  for (QRadioButton* b : method_) connect(b, &QRadioButton::clicked, this, [this] { OnMethod(); });
  for (QRadioButton* b : type_) connect(b, &QRadioButton::clicked, this, [this] { OnType(); });
  connect(layers_, &QComboBox::activated, this, [this](int i) { OnLayer(i); });
  connect(widths_, &QComboBox::activated, this, [this](int i) {
    // The entry's own code: with gaps among the defined codes the list
    // index is not the code.
    if (i >= 0) trc_set_width_code(widths_->itemData(i).toInt());
    // Read back from the core, so that the next UpdateTraceCodes without a rebuild finds nothing
    // to do.
    shown_code_ = trc_get_width_code();
  });
  connect(vias_, &QComboBox::activated, this, [this](int i) {
    if (i >= 0) via_set_default_index(i - 1);
    shown_via_ = via_get_default_index();
  });
  connect(shift_, &QAbstractButton::clicked, this, [this] { OnViaShift(); });
}

void CTraceBar::InitControls() {
  shift_->LoadBitmaps(170, 171, 173, 174, 175);
  UpdateTraceCodes(1);
  UpdateViaCodes(1);
  UpdateViaShift();
  UpdateOptions();
  UpdateLayers();
  shown_unit_ = board_unit_get();
}

void CTraceBar::TransferOptions() {
  check_index(angle_, angle_index_);
  check_index(method_, method_index_);
  check_index(type_, type_index_);
}

void CTraceBar::UpdateOptions() {
  // The third angle can be chosen only while the core allows all angles; this is read again on
  // each update.
  angle_[2]->setEnabled(trc_get_allow_all_angle() != 0);
  angle_index_ = input_get_angle_mode();
  method_index_ = trc_get_arc_method();
  type_index_ = trc_get_type_variable();
  TransferOptions();
}

void CTraceBar::UpdateLayers() {
  layers_->clear();
  const int32_t pair[2] = {disp_get_active_layer1(), disp_get_active_layer2()};
  // Each entry carries its layer number as item data, which OnLayer compares with the current
  // layer.
  for (int32_t layer : pair) layers_->addItem(pair_layer_name(layer), layer);
  const int32_t cur = current_layer();
  // If the current layer is not one of the pair, the list shows no selection.
  layers_->setCurrentIndex(cur == pair[0] ? 0 : cur == pair[1] ? 1 : -1);
}

void CTraceBar::UpdateTraceCodes(int32_t rebuild) {
  if (rebuild) {
    widths_->clear();
    // An unused code has no width here (0; -1 outside the table).
    for (int32_t code = 0; code < 32; ++code) {
      const int32_t width = tec_trace_width(code);
      if (width > 0) widths_->addItem(sized("c: %2d, w: %8.8s", code, width), code);
    }
  }
  const int32_t code = trc_get_width_code();
  // After a rebuild the selection must be set even for an unchanged code, because clearing the
  // list lost it.
  if (!rebuild && code == shown_code_) return;
  // Looks the code up by item data: with codes 0, 1 and 4 defined, code 4 is row 2. An undefined
  // code gives -1, no selection.
  widths_->setCurrentIndex(widths_->findData(code));
  shown_code_ = code;
}

void CTraceBar::UpdateViaCodes(int32_t rebuild) {
  if (rebuild) {
    vias_->clear();
    vias_->addItem("Calculated");
    via_list_defined();
    // The entries are the defined-via list's (the via codes with a drill),
    // in its order, since the default index counts in that list.
    const int32_t* list = via_list();
    // The list ends at its first negative entry or after 16.
    for (int32_t i = 0; i < 16 && list[i] >= 0; ++i) {
      const int32_t code = list[i];
      const int32_t d = pad_table_get(code, 1, 9);
      // Shows the largest of four values, two of them halved: with 40 for entry 9, 25 and 30 for
      // entries 0 and 1, and 70 for entry 2, the size is max(20, 25, 30, 35) = 35.
      const int32_t size = std::max({d / 2, pad_table_get(code, 1, 0), pad_table_get(code, 1, 1),
                                     pad_table_get(code, 1, 2) / 2});
      vias_->addItem(sized("c: %2d, s: %8.8s", code - TEC_VIA_FIRST, size), code);
    }
  }
  const int32_t position = via_get_default_index();
  if (!rebuild && position == shown_via_) return;
  vias_->setCurrentIndex(position < vias_->count() ? position : -1);
  shown_via_ = position;
}

void CTraceBar::UpdateViaShift() {
  const int32_t shift = via_get_shift();
  // The button is touched only when the core's shift differs from the one shown.
  if (shift == shown_shift_) return;
  shift_->SetState(shift);
  shown_shift_ = shift;
}

void CTraceBar::Refresh(int32_t force) {
  const int32_t unit = board_unit_get();
  // The entries contain formatted sizes, so a new unit makes their texts stale even if the codes
  // are the same. The layer list is not covered here and needs its own UpdateLayers call.
  const int32_t rebuild = force || unit != shown_unit_ ? 1 : 0;
  shown_unit_ = unit;
  UpdateViaShift();
  UpdateOptions();
  UpdateTraceCodes(rebuild);
  UpdateViaCodes(rebuild);
}

void CTraceBar::OnAngle() { input_set_angle_mode(angle_index_ = checked_index(angle_)); }
void CTraceBar::OnMethod() { trc_set_arc_method(method_index_ = checked_index(method_)); }
void CTraceBar::OnType() { trc_set_type_variable(type_index_ = checked_index(type_)); }

void CTraceBar::OnLayer(int index) {
  if (index < 0) return;
  const int32_t chosen = layers_->itemData(index).toInt();
  const int32_t cur = current_layer();
  if (chosen == cur) return;
  // A running command that binds the pair key switches the layer itself.
  const KeyHandler bound = keypre_set(514, nullptr);
  keypre_set(514, bound);
  if (bound) {
    evq_post_key(514);
    return;
  }
  const int32_t first = disp_get_active_layer1(), second = disp_get_active_layer2();
  // Switches to the other layer of the pair: with layers 1 and 6 active and 1 current, 6 becomes
  // current. UpdateLayers then shows what the core holds.
  trc_make_layer_current(cur == first ? second : first);
  UpdateLayers();
}

void CTraceBar::OnViaShift() {
  int32_t shift = shift_->state();
  // A shift other than 0 needs a fine grid. Otherwise the error is shown and the core's present
  // shift goes back on the button.
  if (shift != 0 && !grid_is_fine()) {
    via_shift_error();
    shift = via_get_shift();
  }
  shift_->SetState(shift);
  via_set_shift(shift);
  shown_shift_ = shift;
}
