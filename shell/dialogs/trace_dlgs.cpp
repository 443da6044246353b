/*
 * Puts up the dialogs for chamfering corners, changing one trace and editing many traces, and
 * registers them by number. The first two only edit values that go back to the caller on OK. "Edit
 * traces" works on the core's trace selection directly: its fields become filters, and showing,
 * deleting and changing act on whatever those filters match. A highlight must be hidden while the
 * filters it was drawn with are still set, which decides the order of calls in several methods.
 */
#include "shell/dialogs/trace_dlgs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <cstdio>

#include "core/board/layers.h"
#include "core/board/net_table.h"
#include "core/copper/trace_select.h"
#include "core/services.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/property_sheet.h"
#include "shell/dialog_state.h"
#include "shell/dialogs/dialog_registry.h"
#include "shell/dialogs/layer_dlgs.h"
#include "shell/dialogs/net_dlgs.h"

namespace dlg {

CChamferCornersDlg::CChamferCornersDlg(const std::vector<std::string>& choices, const std::string& current,
                                       QWidget* parent)
    : ui::Dialog(115, parent) {
  setWindowTitle("Chamfer corners");
  setFixedSize(ui::dlu(0, 0, 180, 66).size());
  ui::place(this, new QLabel("Current routing grid"), -1, 7, 9, 80, 8);
  auto* grid = ui::place(this, new QLineEdit(ui::to_qstring(current)), 1190, 92, 7, 80, 13);
  // The routing grid is shown for comparison only; the choice is made in the list below.
  grid->setReadOnly(true);
  ui::place(this, new QLabel("Chamfer grid"), -1, 7, 27, 80, 8);
  auto* combo = ui::place(this, new QComboBox, 1193, 92, 25, 80, 14);
  // The list keeps the caller's order, so entry is an index into the caller's own choices.
  for (const std::string& c : choices) combo->addItem(ui::to_qstring(c));
  auto* ok = ui::place(this, new QPushButton("OK"), ui::IDOK, 37, 45, 50, 14);
  ui::place(this, new QPushButton("Cancel"), ui::IDCANCEL, 93, 45, 50, 14);
  ok->setDefault(true);
}

void CChamferCornersDlg::DoDataExchange(ui::DataExchange& dx) { dx.combo_index(1193, entry); }

namespace {
constexpr int kApply = 1553;

// The entry of code, else of code 1, else the first (never one missing).
int32_t entry_of(const CodeList& list, int32_t code) {
  // If code 7 is not in the list, the entry of code 1 is taken, and if that is missing too, entry
  // 0.
  int32_t e = list.position_of(code);
  if (e < 0) e = list.position_of(1);
  return e < 0 ? 0 : e;
}

// Radio buttons under one parent exclude each other by default, so several sets on one dialog need
// a group each. The buttons must already be placed, as they are looked up by id; the dialog owns
// the group.
QButtonGroup* radio_group(QWidget* dialog, std::initializer_list<int> ids) {
  auto* group = new QButtonGroup(dialog);
  for (int id : ids) group->addButton(ui::control<QRadioButton>(dialog, id));
  return group;
}

// 0 fixed, 128 variable, 255 either, from a type index and back.
uint8_t type_flag(int32_t index) { return index == 0 ? 0 : index == 1 ? 0x80 : SEL_ANY; }
// Any flag other than 0 and 0x80 counts as "either", index 2.
int32_t type_index(uint8_t flag) { return flag == 0 ? 0 : flag == 0x80 ? 1 : 2; }
}  // namespace

// ---- Change trace ----

CChangeTraceDlg::CChangeTraceDlg(QWidget* parent) : ui::Dialog(243, parent) {
  setWindowTitle("Change trace");
  setFixedSize(ui::dlu(0, 0, 206, 86).size());
  ui::place(this, new QLabel("Type:"), -1, 7, 9, 30, 8);
  auto* type = ui::place(this, new QComboBox, 1722, 40, 7, 70, 14);
  type->addItems({"Fixed", "Variable"});
  ui::place(this, new QLabel("Code:"), -1, 7, 28, 30, 8);
  ui::place(this, new QComboBox, 1505, 40, 26, 159, 14);
  ui::place(this, new QLabel("Layer:"), 2022, 7, 47, 30, 8);
  ui::place(this, new QComboBox, 1723, 40, 45, 70, 14);
  auto* ok = ui::place(this, new QPushButton("OK"), ui::IDOK, 93, 65, 50, 14);
  ui::place(this, new QPushButton("Cancel"), ui::IDCANCEL, 149, 65, 50, 14);
  ok->setDefault(true);
}

bool CChangeTraceDlg::OnInitDialog() {
  // The lists are filled before the base class initialises the dialog, because an index can only
  // be shown in a list that has its entries.
  codes_ = trace_code_list(1);
  fill_code_combo(ui::control<QComboBox>(this, 1505), codes_);
  auto* layers = ui::control<QComboBox>(this, 1723);
  if (position >= 0) fill_layer_combo(layers);  // an arc keeps its layer
  // With a negative position the layer list stays empty and disabled, and DoDataExchange leaves
  // position alone.
  layers->setEnabled(position >= 0);
  return ui::Dialog::OnInitDialog();
}

void CChangeTraceDlg::DoDataExchange(ui::DataExchange& dx) {
  // The list shows entries, not codes: if it holds the codes 1, 4 and 9, code 4 is entry 1. A code
  // that is not listed gives a negative entry.
  int32_t entry = codes_.filled ? codes_.position_of(code) : 0;
  dx.combo_index(1505, entry);
  // Without a filled list or a selected entry the old code is kept.
  if (dx.save() && codes_.filled && entry >= 0) code = codes_.code_at(entry);
  dx.combo_index(1722, type);
  if (position >= 0) dx.combo_index(1723, position);
}

// ---- Edit traces ----

CEditTracesDlg::CEditTracesDlg(QWidget* parent) : ui::Dialog(298, parent) {
  setWindowTitle("Edit traces");
  setFixedSize(ui::dlu(0, 0, 300, 190).size());
  ui::place(this, new QGroupBox("Selection"), -1, 7, 4, 286, 100);
  ui::place(this, new QRadioButton("Nonet"), 1924, 14, 16, 60, 10);
  ui::place(this, new QRadioButton("All nets"), 1925, 14, 28, 60, 10);
  ui::place(this, new QRadioButton("Selective net"), 1926, 14, 40, 60, 10);
  ui::place(this, new QLabel("Net name:"), -1, 80, 16, 40, 8);
  auto* nets = ui::place(this, new QComboBox, 1927, 122, 14, 100, 14);
  auto* screen = ui::place(this, new QPushButton("&From screen >>"), 1928, 226, 14, 60, 14);
  ui::place(this, new QRadioButton("Fixed"), 1929, 14, 58, 45, 10);
  ui::place(this, new QRadioButton("Variable"), 1930, 14, 70, 45, 10);
  ui::place(this, new QRadioButton("Both"), 1934, 14, 82, 45, 10);
  ui::place(this, new QCheckBox("Trace code:"), 1951, 80, 38, 60, 10);
  auto* sel_codes = ui::place(this, new QComboBox, 1936, 80, 50, 206, 14);
  auto* pick_layers = ui::place(this, new QPushButton("Select &layers..."), 1935, 80, 70, 70, 14);
  auto* show = ui::place(this, new QPushButton("&Show selection"), 1948, 156, 70, 65, 14);
  auto* del = ui::place(this, new QPushButton("&Delete traces"), 1944, 226, 70, 60, 14);
  ui::place(this, new QGroupBox("Change to"), -1, 7, 108, 286, 58);
  auto* type_box = ui::place(this, new QCheckBox("Trace type:"), 1992, 14, 120, 60, 10);
  ui::place(this, new QRadioButton("Fixed"), 1937, 14, 132, 45, 10);
  ui::place(this, new QRadioButton("Variable"), 1938, 14, 144, 45, 10);
  auto* code_box = ui::place(this, new QCheckBox("Trace code:"), 1991, 80, 120, 60, 10);
  ui::place(this, new QComboBox, 1939, 80, 132, 206, 14);
  auto* ok = ui::place(this, new QPushButton("&OK"), ui::IDOK, 7, 170, 52, 14);
  auto* apply = ui::place(this, new QPushButton("&Apply"), kApply, 124, 170, 52, 14);
  ui::place(this, new QPushButton("Cancel"), ui::IDCANCEL, 241, 170, 52, 14);
  ok->setDefault(true);
  radio_group(this, {1924, 1925, 1926});
  // Kept in a member because DoDataExchange has to lift the exclusion of this group for a moment.
  sel_types_ = radio_group(this, {1929, 1930, 1934});
  radio_group(this, {1937, 1938});
  // Picking a net also selects "Selective net". The fields are read first so that writing them
  // back does not lose other edits. The activated signal comes from the user's choice alone, so
  // the refresh does not trigger it again.
  connect(nets, &QComboBox::activated, this, [this] {
    UpdateData(true);
    net_choice = 2;
    UpdateData(false);
  });
  // Picking a code ticks the code filter in the same way.
  connect(sel_codes, &QComboBox::activated, this, [this] {
    UpdateData(true);
    by_code = 1;
    UpdateData(false);
  });
  for (QCheckBox* box : {code_box, type_box})
    connect(box, &QCheckBox::clicked, this, [this] {
      // EnableChangeTo looks at the members, so the fresh tick has to be read first.
      UpdateData(true);
      EnableChangeTo();
    });
  connect(screen, &QPushButton::clicked, this, [this] {
    if (!UpdateData(true)) return;
    net_choice = 2;
    // Ends with the button's own id, so the caller can tell this from OK. The fields have been
    // read and go back with the other values.
    EndDialog(1928);
  });
  connect(pick_layers, &QPushButton::clicked, this, [this] {
    CSelectLayersDlg d(layers, this);
    // The layer mask has no control on this dialog; it lives in the member and changes only when
    // the layer dialog ends with OK.
    if (d.DoModal() == ui::IDOK) layers = d.GetLayerMask();
  });
  connect(show, &QPushButton::clicked, this, [this] { OnShow(); });
  connect(del, &QPushButton::clicked, this, [this] { OnDelete(); });
  connect(apply, &QPushButton::clicked, this, [this] {
    // Unlike OK, this leaves the dialog open.
    if (UpdateData(true)) Apply();
  });
}

bool CEditTracesDlg::OnInitDialog() {
  const std::vector<std::string> names = net_names_sorted();
  has_nets_ = fill_net_combo(ui::control<QComboBox>(this, 1927), names);
  // With no nets to pick from, picking one from the screen is closed as well.
  ui::find_control(this, 1928)->setEnabled(has_nets_);
  codes_ = trace_code_list(1);
  fill_code_combo(ui::control<QComboBox>(this, 1936), codes_);
  fill_code_combo(ui::control<QComboBox>(this, 1939), codes_);
  ui::find_control(this, 1991)->setEnabled(codes_.filled);
  // Without trace codes, neither filtering by code nor changing codes makes sense, so both are
  // switched off.
  if (!codes_.filled) sel_code = new_code = by_code = change_code = 0;
  // A first opening takes its fields from the core's selection. A later one keeps the values the
  // caller handed in.
  if (!initialised) LoadSelection();
  // A name no longer in the list would have no entry to show, so the first net takes its place.
  if (has_nets_ && std::find(names.begin(), names.end(), net_name) == names.end()) net_name = names.front();
  ui::Dialog::OnInitDialog();
  // Comes after the base class call, and decides from the members which "Change to" controls are
  // open.
  EnableChangeTo();
  initialised = 1;
  return true;
}

void CEditTracesDlg::LoadSelection() {
  if (codes_.filled) {
    const uint8_t filter = trc_sel_get_code();
    // SEL_ANY is no real code: the list then shows code 1 while the filter box stays clear. A
    // filter of 5 shows code 5 with the box ticked.
    sel_code = filter == SEL_ANY ? 1 : filter;
    by_code = filter == SEL_ANY ? 0 : 1;
    new_code = trc_sel_get_new_code();
  }
  const uint32_t net = trc_sel_get_net();
  // Any net becomes choice 1, no net choice 0, and a specific net number choice 2.
  net_choice = net == SEL_ANY_NET ? 1 : net == NET_NONE ? 0 : 2;
  if (net_choice == 2) {
    const NetRec* n = Fndnnet(static_cast<int32_t>(net));
    // If the net has no record or an empty name, net_name keeps what it held.
    if (n && n->name[0]) net_name = n->name;
  }
  sel_type = type_index(trc_sel_get_fixed());
  new_type = type_index(trc_sel_get_new_fixed());
  layers = trc_sel_get_layers();
  // Any highlight goes away while the filters still match it.
  trc_sel_hide();
}

void CEditTracesDlg::DoDataExchange(ui::DataExchange& dx) {
  dx.radio(1924, net_choice);
  if (has_nets_) dx.text(1927, net_name);
  // The three type buttons are not numbered in a row.
  const int type_ids[] = {1929, 1930, 1934};
  if (dx.save()) {
    // Stays -1 if none of the three is checked; type_flag then yields SEL_ANY.
    sel_type = -1;
    for (int i = 0; i < 3; ++i)
      if (ui::control<QRadioButton>(this, type_ids[i])->isChecked()) sel_type = i;
  } else {
    // Qt does not let the checked button of an exclusive group be unchecked, so the exclusion is
    // lifted while the three states are set.
    sel_types_->setExclusive(false);
    for (int i = 0; i < 3; ++i) ui::control<QRadioButton>(this, type_ids[i])->setChecked(i == sel_type);
    sel_types_->setExclusive(true);
  }
  dx.radio(1937, new_type);
  dx.check(1951, by_code);
  dx.check(1991, change_code);
  dx.check(1992, change_type);
  if (!codes_.filled) return;
  // The lists skip undefined codes: a code without an entry shows code 1.
  int32_t sel_entry = entry_of(codes_, sel_code), new_entry = entry_of(codes_, new_code);
  // The members hold codes and the lists hold entries, so the values are converted on the way in
  // and back again on save.
  dx.combo_index(1936, sel_entry);
  dx.combo_index(1939, new_entry);
  if (dx.save()) {
    sel_code = codes_.code_at(sel_entry);
    new_code = codes_.code_at(new_entry);
  }
}

void CEditTracesDlg::EnableChangeTo() {
  for (int id : {1937, 1938}) ui::find_control(this, id)->setEnabled(change_type != 0);
  // The code list needs both the tick and a filled list.
  ui::find_control(this, 1939)->setEnabled(change_code != 0 && codes_.filled);
}

// Translates the fields into the core's four filters: type, code, net and layers. An unticked code
// box gives SEL_ANY whatever code the list shows, and net choice 0 leaves NET_NONE. The members
// must be up to date.
void CEditTracesDlg::SetFilters() {
  trc_sel_set_fixed(type_flag(sel_type));
  trc_sel_set_code(by_code && sel_code >= 0 ? static_cast<uint8_t>(sel_code) : SEL_ANY);
  uint32_t net = NET_NONE;
  if (net_choice == 1) {
    net = SEL_ANY_NET;
  } else if (net_choice == 2) {
    // The name is copied into a local buffer, cut to its size, before the lookup.
    char name[NET_NAME_LEN + 8];
    std::snprintf(name, sizeof name, "%s", net_name.c_str());
    net = net_number_by_name(name);
  }
  trc_sel_set_net(net);
  trc_sel_set_layers(layers);
}

void CEditTracesDlg::OnShow() {
  if (!UpdateData(true)) return;
  // A second press with the same selection takes the highlight away; a
  // changed selection is shown afresh. The highlight is taken away with the
  // filters it was drawn with.
  const uint32_t net = trc_sel_get_net(), mask = trc_sel_get_layers();
  const uint8_t code = trc_sel_get_code(), type = trc_sel_get_fixed();
  SetFilters();
  // Compares what the core reports before and after, so edits that lead to the same filters count
  // as no change.
  const bool same = net == trc_sel_get_net() && mask == trc_sel_get_layers() && code == trc_sel_get_code() &&
                    type == trc_sel_get_fixed();
  if (!same && trc_sel_shown()) {
    // Puts the old filters back just long enough to hide the old highlight, then sets the new ones
    // again.
    trc_sel_set_net(net);
    trc_sel_set_layers(mask);
    trc_sel_set_code(code);
    trc_sel_set_fixed(type);
    trc_sel_hide();
    SetFilters();
  }
  // If the old highlight was hidden above, this shows the new selection. With unchanged filters it
  // turns the highlight off or on.
  trc_sel_show_toggle();
}

void CEditTracesDlg::OnDelete() {
  if (!UpdateData(true)) return;
  // Deleting also closes the dialog, with the same result as OK. The highlight goes before the
  // filters change, and the deletion comes last because it works on those filters.
  EndDialog(ui::IDOK);
  trc_sel_hide();
  SetFilters();
  trc_sel_delete();
}

void CEditTracesDlg::Apply() {
  // Hidden before the filters change, so the old highlight is what goes.
  trc_sel_hide();
  SetFilters();
  // A new type is either fixed or variable: index 1 gives 0x80 and everything else 0.
  trc_sel_set_new_fixed(new_type == 1 ? 0x80 : 0);
  if (new_code >= 0) trc_sel_set_new_code(static_cast<uint8_t>(new_code));
  // The filters and new values are stored in the core even with both boxes clear; traces are
  // changed only if at least one is ticked.
  if (change_type || change_code) trc_sel_apply_change(change_type, change_code);
}

void CEditTracesDlg::OnOK() {
  if (!UpdateData(true)) return;
  // The dialog is ended first; Apply then works from the members read above.
  EndDialog(ui::IDOK);
  Apply();
}

}  // namespace dlg

void register_trace_dialogs() {
  dialog_register(115, [](QWidget* parent, DialogValues& v) -> int32_t {
    char current[32];
    chamfer_choice_text(1, current, sizeof current);
    dlg::CChamferCornersDlg d(v.texts, current, parent);
    if (!v.ints.empty()) d.entry = v.ints[0];
    if (d.DoModal() != ui::IDOK) return 0;
    v.ints = {d.entry};
    return 1;
  });
  dialog_register(243, [](QWidget* parent, DialogValues& v) -> int32_t {
    dlg::CChangeTraceDlg d(parent);
    // With fewer than three integers none is used, and the dialog keeps its own defaults.
    if (v.ints.size() >= 3) {
      d.code = v.ints[0];
      d.type = v.ints[1];
      d.position = v.ints[2];
    }
    if (d.DoModal() != ui::IDOK) return 0;
    v.ints = {d.code, d.type, d.position};
    return 1;
  });
  dialog_register(298, [](QWidget* parent, DialogValues& v) -> int32_t {
    dlg::CEditTracesDlg d(parent);
    d.net_name = v.texts.empty() ? "" : v.texts[0];
    // The integers count only if all ten are there and the last, the initialised mark, is set.
    // Otherwise the dialog loads its fields from the core's selection.
    if (v.ints.size() >= 10 && v.ints[9]) {
      d.net_choice = v.ints[0];
      d.sel_type = v.ints[1];
      d.sel_code = v.ints[2];
      d.new_type = v.ints[3];
      d.new_code = v.ints[4];
      d.by_code = v.ints[5];
      d.change_code = v.ints[6];
      d.change_type = v.ints[7];
      d.layers = static_cast<uint32_t>(v.ints[8]);
      d.initialised = 1;
    }
    const int r = d.DoModal();
    // Written back after Cancel too, with the initialised mark at index 9, so the next call with
    // these values opens with the same fields.
    v.texts = {d.net_name};
    v.ints = {d.net_choice, d.sel_type,    d.sel_code,    d.new_type, d.new_code,
              d.by_code,    d.change_code, d.change_type, static_cast<int32_t>(d.layers), d.initialised};
    // OK and "From screen" pass their ids on; any other ending returns 0.
    return r == ui::IDOK || r == 1928 ? r : 0;
  });
}
