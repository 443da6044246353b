/*
 * Shows the connectivity and design rule checks through one shared dialog class; the two differ in
 * template id, control ids and title. The public fields net_name, scope and pick carry the state:
 * run_check_dialog sets the first two before DoModal and copies all three back after OK. OK itself
 * runs no check here, Apply calls net_check_run while the dialog stays open, and Select closes it
 * with pick set.
 */
#include "shell/dialogs/check_dlgs.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <vector>

#include "platform/ui/control_ids.h"
#include "platform/ui/property_sheet.h"
#include "shell/dialog_state.h"
#include "shell/dialogs/dialog_registry.h"
#include "shell/dialogs/net_dlgs.h"

namespace dlg {

namespace {
// Both templates share this id, so it is not part of Ids.
constexpr int kApply = 1553;
}  // namespace

CNetCheckDlg::CNetCheckDlg(int template_id, const Ids& ids, QWidget* parent)
    : ui::Dialog(template_id, parent), ids_(ids) {
  setFixedSize(ui::dlu(0, 0, 222, 96).size());
  ui::place(this, new QGroupBox("Check"), -1, 7, 7, 208, 60);
  ui::place(this, new QRadioButton("Entire Board"), ids.entire, 16, 20, 80, 10);
  ui::place(this, new QRadioButton("Selective net"), ids.selective, 16, 36, 80, 10);
  auto* combo = ui::place(this, new QComboBox, ids.combo, 28, 48, 120, 14);
  auto* select = ui::place(this, new QPushButton("&Select >>"), ids.select, 156, 47, 52, 14);
  auto* ok = ui::place(this, new QPushButton("&OK"), ui::IDOK, 7, 75, 50, 14);
  auto* apply = ui::place(this, new QPushButton("&Apply"), kApply, 86, 75, 50, 14);
  ui::place(this, new QPushButton("Cancel"), ui::IDCANCEL, 165, 75, 50, 14);
  ok->setDefault(true);
  // A combo box emits activated only for the user's choice, so filling it from code does not
  // switch the scope.
  connect(combo, &QComboBox::activated, this, [this] { OnNetChosen(); });
  connect(select, &QPushButton::clicked, this, [this] { OnSelect(); });
  connect(apply, &QPushButton::clicked, this, [this] { OnApply(); });
}

// has_nets_ and the fields are settled before the base class's OnInitDialog runs, because
// DoDataExchange depends on them.
bool CNetCheckDlg::OnInitDialog() {
  const std::vector<std::string> names = net_names_sorted();
  has_nets_ = fill_net_combo(ui::control<QComboBox>(this, ids_.combo), names);
  // Without nets only the entire board can be checked. Otherwise a name that is not in the list
  // gives way to the first sorted one.
  if (!has_nets_) scope = 0;
  else if (std::find(names.begin(), names.end(), net_name) == names.end()) net_name = names.front();
  for (int id : {ids_.select, ids_.selective}) ui::find_control(this, id)->setEnabled(has_nets_);
  return ui::Dialog::OnInitDialog();
}

void CNetCheckDlg::DoDataExchange(ui::DataExchange& dx) {
  // Without nets the combo box is left out, and net_name keeps what the caller gave.
  if (has_nets_) dx.text(ids_.combo, net_name);
  auto* selective = ui::control<QRadioButton>(this, ids_.selective);
  auto* entire = ui::control<QRadioButton>(this, ids_.entire);
  if (dx.save()) {
    scope = selective->isChecked() ? 1 : 0;
  } else {
    selective->setChecked(scope == 1);
    entire->setChecked(scope != 1);
  }
}

void CNetCheckDlg::OnNetChosen() {
  UpdateData(true);
  // Must follow UpdateData(true), which sets scope from the radio buttons; the second UpdateData
  // then moves the radio to the selective check.
  scope = 1;
  UpdateData(false);
}

void CNetCheckDlg::OnSelect() {
  if (!UpdateData(true)) return;
  pick = 1;
  // Set after UpdateData for the same reason. Closing with IDOK makes the caller see 1 with pick
  // 1.
  scope = 1;
  EndDialog(ui::IDOK);
}

void CNetCheckDlg::OnApply() {
  if (UpdateData(true)) net_check_run(ui::id_of(this), scope, net_name);
}

// Works on the fields alone: the controls are neither read nor refreshed.
void CNetCheckDlg::CheckNet(const std::string& name) {
  net_name = name;
  net_check_run(ui::id_of(this), scope, net_name);
}

CConnectivityCheckDlg::CConnectivityCheckDlg(QWidget* parent)
    : CNetCheckDlg(110, {1239, 1237, 1240, 1244}, parent) {
  setWindowTitle("Connectivity Check");
}

CDesignRuleCheckDlg::CDesignRuleCheckDlg(QWidget* parent)
    : CNetCheckDlg(111, {1490, 1492, 1494, 1856}, parent) {
  setWindowTitle("Design Rule Check");
  // Kept from the template: no action behind it.
  auto* area = ui::place(this, new QPushButton("&By area>>"), 1857, 156, 30, 52, 14);
  area->hide();
  area->setEnabled(false);
}

}  // namespace dlg

namespace {
// Missing values start as scope 0 and an empty name. After Cancel v is left untouched; after
// Select its ints are {1, 1}.
template <class Dialog>
int32_t run_check_dialog(QWidget* parent, DialogValues& v) {
  Dialog d(parent);
  d.scope = v.ints.empty() ? 0 : v.ints[0];
  d.net_name = v.texts.empty() ? "" : v.texts[0];
  if (d.DoModal() != ui::IDOK) return 0;
  v.ints = {d.scope, d.pick};
  v.texts = {d.net_name};
  return 1;
}
}  // namespace

void register_check_dialogs() {
  dialog_register(110, run_check_dialog<dlg::CConnectivityCheckDlg>);
  dialog_register(111, run_check_dialog<dlg::CDesignRuleCheckDlg>);
}
