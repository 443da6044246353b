/*
 * Two option pages edit the router's settings through PrefPage's exchange. Each copies the live
 * settings into members in OnInitDialog, lets user input refresh those members, and writes them
 * back in OnApply. IsChanged compares the members with the live settings, so a choice undone by
 * hand counts as unchanged and no copy of the old values is needed.
 */
#include "shell/dialogs/router_pages.h"

#include <QCheckBox>
#include <QLineEdit>

#include "core/route/route_prepare.h"
#include "core/route/route_services.h"
#include "core/route/route_state.h"
#include "core/services.h"
#include "platform/ui/control_ids.h"

namespace {
constexpr int kMethodIds[3] = {1666, 1048, 1667};
constexpr int kSortIds[2] = {1042, 1668};
constexpr int kAllowShift = 1671, kHugging = 1672, kNoVias = 1669, kReduceAfter = 1670,
              kBackupTime = 1735;
// Must stay in the order of kMethodIds, because the position links the two: letter 'A' loads as
// index 1, which checks button 1048, and applying index 1 stores 'A' again.
constexpr char kMethodLetters[3] = {'O', 'A', 'N'};
}  // namespace

CAutoRouteOptions::CAutoRouteOptions() : PrefPage(223, "Options") {
  group("Autorouter options", 7, 7, 286, 150);
  group("Routing Method", 15, 19, 130, 56);
  radio(0, kMethodIds[0], "Orthogonal", 23, 31, 110);
  radio(0, kMethodIds[1], "All Direction", 23, 44, 110);
  radio(0, kMethodIds[2], "Via reduction", 23, 57, 110);
  group("Wire Sort", 155, 19, 130, 56);
  radio(1, kSortIds[0], "Short connections first", 163, 31, 116);
  radio(1, kSortIds[1], "Long connections first", 163, 44, 116);
  group("Vias", 15, 81, 130, 42);
  check(kNoVias, "No vias", 23, 93, 110);
  check(kReduceAfter, "Reduce after initial", 23, 106, 110);
  group("Options", 155, 81, 130, 42);
  check(kAllowShift, "Allow shift", 163, 93, 116);
  check(kHugging, "Hugging (1/40 \" Only)", 163, 106, 116);
  label("Backup time", 15, 133, 50);
  auto* backup = ui::place(this, new QLineEdit, kBackupTime, 70, 131, 40, 12);
  // Checked when the user leaves the edit, not on every key.
  connect(backup, &QLineEdit::editingFinished, this, [this] { OnChange(); });
}

// Reads the router afresh on each call, for the starting values as well as for every comparison.
// The four flags are reduced to on or off, with any value above 0 counting as on.
CAutoRouteOptions::Values CAutoRouteOptions::Current() {
  Values v;
  v.allow_shift = route_get_allow_shift() > 0;
  v.hugging = route_get_hugging() > 0;
  v.no_vias = route_get_no_vias() > 0;
  v.reduce_after = route_get_reduce_after() > 0;
  v.sort = route_get_long_first();
  v.method = route_letter;  // another letter checks no button
  for (int i = 0; i < 3; ++i)
    if (route_letter == kMethodLetters[i]) v.method = i;
  v.backup_time = route_get_backup_time();
  return v;
}

bool CAutoRouteOptions::OnInitDialog() {
  v_ = Current();
  return PrefPage::OnInitDialog();
}

void CAutoRouteOptions::Exchange(ui::DataExchange& dx) {
  ddx_radio_ids(dx, {kMethodIds[0], kMethodIds[1], kMethodIds[2]}, v_.method);
  ddx_radio_ids(dx, {kSortIds[0], kSortIds[1]}, v_.sort);
  dx.check(kAllowShift, v_.allow_shift);
  dx.check(kHugging, v_.hugging);
  dx.check(kNoVias, v_.no_vias);
  dx.check(kReduceAfter, v_.reduce_after);
  dx.integer(kBackupTime, v_.backup_time);
}

bool CAutoRouteOptions::IsChanged() const { return !(v_ == Current()); }

bool CAutoRouteOptions::OnApply() {
  // Without a difference nothing is written and design_mark_modified is not called, so pressing
  // Apply on an untouched page leaves the design alone.
  if (IsChanged()) {
    route_letter = v_.method >= 0 && v_.method < 3 ? kMethodLetters[v_.method] : static_cast<char>(v_.method);
    route_set_allow_shift(v_.allow_shift);
    route_set_reduce_after(v_.reduce_after);
    route_set_no_vias(v_.no_vias);
    route_set_hugging(v_.hugging);
    route_set_long_first(v_.sort);
    route_set_backup_time(v_.backup_time);
    design_mark_modified(0);
  }
  SetModified(false);
  return PrefPage::OnApply();
}

// ---- layer directions ----

int CAutoRouteLayerSetup::CheckId(int row) {
  // The check box ids do not follow the rows throughout: row 22 has 1581, row 23 jumps to 1590,
  // and row 24 goes on with 1582.
  if (row == 0) return 1683;
  if (row == 1) return 1591;
  if (row <= 21) return 1559 + row;  // 1561 .. 1580
  if (row == 22) return 1581;
  if (row == 23) return 1590;
  return 1558 + row;  // 1582 .. 1589
}

// Here row 11 is the odd one: it has 1341, while row 12 has 1331. ShowRow, OnCheck and Exchange
// find their controls through these two mappings, so both must give each row its own id.
int CAutoRouteLayerSetup::ListId(int row) {
  if (row == 0) return 1286;
  if (row == 1) return 1318;
  if (row <= 10) return 1320 + row;  // 1322 .. 1330
  if (row == 11) return 1341;
  if (row <= 21) return 1319 + row;  // 1331 .. 1340
  return 1320 + row;                 // 1342 .. 1351
}

CAutoRouteLayerSetup::CAutoRouteLayerSetup() : PrefPage(225, "Layer Direction") {
  for (int row = 0; row < kRows; ++row) {
    const int column = row / 16, line = row % 16;
    const int x = 7 + column * 148, y = 7 + line * 12;
    const QString text = row == 0 ? "Top layer" : row == 1 ? "Bottom" : QString("Inner %1").arg(row - 1);
    QAbstractButton* box = ui::place(this, new QCheckBox(text), CheckId(row), x, y + 1, 60, 10);
    // Connected to OnCheck instead of watch(), because a click must also switch the row's
    // direction list.
    connect(box, &QAbstractButton::clicked, this, [this, row] { OnCheck(row); });
    // The order of the entries is the direction code 0 to 3, since the list index is stored as it
    // is.
    QComboBox* l = list(ListId(row), x + 64, y, 76);
    l->addItems({"Horizontal", "Vertical", "North East", "South East"});
  }
}

void CAutoRouteLayerSetup::ShowRow(int row) {
  char name[64] = "";
  // A direction of 0..3 checks the box and enables the list. With -1 both controls are disabled.
  // Any other value, such as 4, leaves the box usable but unchecked, with "Horizontal" waiting in
  // the disabled list.
  const int32_t d = route_layer_dir_get(row, name, sizeof name);
  auto* box = ui::control<QAbstractButton>(this, CheckId(row));
  auto* l = ui::control<QComboBox>(this, ListId(row));
  box->setEnabled(d != -1);
  l->setEnabled(d >= 0 && d <= 3);
  checked_[row] = d >= 0 && d <= 3;
  selection_[row] = d >= 0 && d <= 3 ? d : 0;
}

bool CAutoRouteLayerSetup::OnInitDialog() {
  for (int row = 0; row < kRows; ++row) ShowRow(row);
  return PrefPage::OnInitDialog();
}

void CAutoRouteLayerSetup::OnCheck(int row) {
  // The exchange must come first, as it brings checked_[row] up to date for the next line.
  if (!UpdateData(true)) return;
  ui::control<QComboBox>(this, ListId(row))->setEnabled(checked_[row] != 0);
}

void CAutoRouteLayerSetup::Exchange(ui::DataExchange& dx) {
  for (int row = 0; row < kRows; ++row) {
    dx.check(CheckId(row), checked_[row]);
    dx.combo_index(ListId(row), selection_[row]);
  }
}

bool CAutoRouteLayerSetup::IsChanged() const {
  char name[64];
  for (int row = 0; row < kRows; ++row) {
    const int32_t d = route_layer_dir_get(row, name, sizeof name);
    // Rows at -1 have disabled controls, so they cannot hold a user's change.
    if (d == -1) continue;
    // A row at 4 differs once it is checked. A row at 2 differs when it is unchecked or its list
    // shows another entry than 2.
    if (d == 4 ? checked_[row] != 0 : !checked_[row] || selection_[row] != d) return true;
  }
  return false;
}

bool CAutoRouteLayerSetup::OnApply() {
  if (IsChanged()) {
    // All rows are written, not just the changed ones. An unchecked row is stored as 4, whatever
    // its list still shows.
    for (int row = 0; row < kRows; ++row) route_layer_dir_set(row, checked_[row] ? selection_[row] : 4);
    design_mark_modified(0);
  }
  SetModified(false);
  return PrefPage::OnApply();
}
