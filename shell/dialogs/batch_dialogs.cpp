/*
 * Edits the batch router's list of passes and shows the rows of the last results. In the settings
 * dialog the list rows hold the passes, the members mirror the controls, and batch_current() is
 * the shared slot between the two. A new pass goes from the controls through UpdateData(true),
 * ToPass and AppendRow into a row; a clicked row comes back through batch_pass_from_row, FromPass
 * and UpdateData(false). Saving rebuilds the passes from the rows' cell texts, so edits left in
 * the controls are not stored until they are added or updated. The results dialog fills its list
 * once and keeps the pass of the selected row for its caller.
 */
#include "shell/dialogs/batch_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <vector>

#include "core/route/batch_files.h"
#include "core/services.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/property_sheet.h"
#include "shared/grid_list.h"

namespace {

// Control id of the list in both dialogs.
constexpr int kList = 2060;
// The check boxes whose click runs UpdateEnables again. Only 2041, 2042 and 2043 decide what is
// enabled; for the others the click just brings the members up to date.
const int kChecks[] = {2041, 2042, 2043, 2065, 2067, 2068, 2069, 2070};

struct ColumnSpec {
  const char* heading;
  int width;
};
// Cells are written by position, so this order must match the cells of batch_settings_row and the
// ones batch_pass_from_row reads back. It differs from the order of the controls.
const ColumnSpec kSettingsColumns[16] = {
    {"BatchNr", 51},        {"Class", 40},           {"Autoplace", 61},       {"Route", 42},
    {"Optimize", 53},       {"Mirroring mode", 82},  {"Rotation mode", 82},   {"Part expansion", 84},
    {"Routing subgrid", 87}, {"Gridless routing", 86}, {"Traces ongrid", 79},   {"Pin contact", 80},
    {"Router cleanup", 91}, {"Optimizer cleanup", 97}, {"Smd Via preplace", 97}, {"Optimizer passes", 92}};

// The list with its centred columns in the system's button colours.
CGridList* make_list(QWidget* parent, const ColumnSpec* columns, int count, int x, int y, int cx, int cy) {
  auto* list = ui::place(parent, new CGridList, kList, x, y, cx, cy);
  for (int i = 0; i < count; ++i) list->InsertColumn(i, columns[i].heading, 2, columns[i].width);
  const QPalette pal = parent->palette();
  // COLORREF keeps red in the lowest byte, then green, then blue: red 16, green 32, blue 48 gives
  // 0x302010.
  auto colour = [](const QColor& c) { return static_cast<COLORREF>(c.red() | c.green() << 8 | c.blue() << 16); };
  list->SetColor(colour(pal.color(QPalette::ButtonText)), colour(pal.color(QPalette::Button)));
  return list;
}

// The order of the items matters, because the dialog exchanges the index and not the text. An
// entry put in the middle would shift the meaning of the indexes kept in a pass.
QComboBox* combo(QWidget* parent, int id, std::vector<const char*> items, int x, int y, int cx) {
  auto* c = ui::place(parent, new QComboBox, id, x, y, cx, 12);
  for (const char* i : items) c->addItem(i);
  return c;
}

// The row must exist already. Cells go in from column 0 on, so the first one replaces the text the
// item was inserted with.
void set_row(CGridList* list, int row, const std::vector<std::string>& cells) {
  for (size_t c = 0; c < cells.size(); ++c) list->SetItemText(row, static_cast<int>(c), cells[c]);
}

std::vector<std::string> row_cells(const CGridList* list, int row) {
  std::vector<std::string> cells;
  list->GetItemTexts(row, cells);
  return cells;
}

}  // namespace

// Only builds the controls and their connections; the rows and values come in OnInitDialog.
CBatchSettingsDlg::CBatchSettingsDlg(const std::string& project_dir, QWidget* parent)
    : ui::Dialog(345, parent), dir_(project_dir) {
  setWindowTitle("Batch Settings");
  setFixedSize(ui::dlu(0, 0, 520, 250).size());
  ui::place(this, new QGroupBox("Placement"), -1, 7, 7, 160, 100);
  ui::place(this, new QCheckBox("Autoplace"), 2041, 15, 20, 80, 10);
  ui::place(this, new QLabel("Mirroring mode"), 2046, 15, 36, 60, 8);
  combo(this, 2037, {"No SMD", "SMD", "2 pin SMD"}, 80, 34, 80);
  ui::place(this, new QLabel("Rotation mode"), 2047, 15, 54, 60, 8);
  combo(this, 2038, {"0-90", "0-270", "0", "90", "0_xor_90"}, 80, 52, 80);
  ui::place(this, new QLabel("Part expansion"), 2048, 15, 72, 60, 8);
  ui::place(this, new QLineEdit, 2039, 80, 70, 40, 12);
  ui::place(this, new QLabel("Mil"), 2072, 124, 72, 20, 8);

  ui::place(this, new QGroupBox("Routing"), -1, 174, 7, 190, 100);
  ui::place(this, new QLabel("Production Class"), -1, 182, 20, 60, 8);
  combo(this, 2064, {"3", "4", "5", "6"}, 250, 18, 40);
  ui::place(this, new QCheckBox("Autoroute"), 2042, 182, 34, 80, 10);
  ui::place(this, new QCheckBox("Smd Via preplace"), 2065, 270, 34, 90, 10);
  ui::place(this, new QCheckBox("Routing subgrid"), 2067, 182, 48, 80, 10);
  ui::place(this, new QCheckBox("Gridless routing"), 2068, 270, 48, 90, 10);
  ui::place(this, new QCheckBox("Traces on-grid"), 2069, 182, 62, 80, 10);
  ui::place(this, new QCheckBox("Use pin corners"), 2070, 270, 62, 90, 10);
  ui::place(this, new QLabel("Router cleanup"), 2056, 182, 80, 60, 8);
  combo(this, 2057, {"Cleanup off", "Cleanup standard", "Cleanup net"}, 250, 78, 100);

  ui::place(this, new QGroupBox("Optimizer"), -1, 371, 7, 142, 100);
  ui::place(this, new QCheckBox("Optimize after 100%"), 2043, 379, 20, 120, 10);
  ui::place(this, new QLabel("Optimize passes"), 2045, 379, 38, 60, 8);
  ui::place(this, new QLineEdit, 2040, 445, 36, 30, 12);
  ui::place(this, new QLabel("Optimizer cleanup"), 2058, 379, 56, 80, 8);
  combo(this, 2059, {"Cleanup off", "Cleanup standard", "Cleanup net"}, 379, 68, 100);

  list_ = make_list(this, kSettingsColumns, 16, 7, 114, 506, 100);

  struct Button {
    const char* text;
    int id;
    void (CBatchSettingsDlg::*act)();
  };
  // A null act marks the buttons that the base dialog handles; the others are called through the
  // member pointer.
  const Button buttons[] = {{"&Add", 2066, &CBatchSettingsDlg::OnAdd},
                            {"&Update", 2071, &CBatchSettingsDlg::OnUpdate},
                            {"&Remove", 4, &CBatchSettingsDlg::OnRemove},
                            {"Remove &All", 5, &CBatchSettingsDlg::OnRemoveAll},
                            {"&Run", 3, &CBatchSettingsDlg::OnRun},
                            {"&Ok", ui::IDOK, nullptr},
                            {"&Cancel", ui::IDCANCEL, nullptr}};
  // Seven buttons 60 wide at steps of 73: the last starts at 7 + 6 * 73 = 445 and ends at 505,
  // inside the width of 520.
  int x = 7;
  for (const Button& b : buttons) {
    auto* p = ui::place(this, new QPushButton(b.text), b.id, x, 226, 60, 14);
    // Qt makes push buttons in a QDialog auto-default, so the focused one would take the Enter
    // key. With that off, Run stays the default button.
    p->setAutoDefault(false);
    if (b.id == 3) p->setDefault(true);
    // OK and Cancel are the base dialog's
    if (b.act) connect(p, &QPushButton::clicked, this, [this, act = b.act] { (this->*act)(); });
    x += 73;
  }
  // A check box emits clicked for the user's action but not for setChecked, so setting a box from
  // code does not start this.
  for (int id : kChecks)
    connect(ui::control<QCheckBox>(this, id), &QCheckBox::clicked, this, [this] { UpdateEnables(); });
  // Both codes lead to the same reload of the selected row, so a second notification only repeats
  // it.
  connect(list_, &CGridList::notify, this, [this](int, int code) {
    if (code == CGridList::kClick || code == CGridList::kSelChange) OnListClick();
  });
}

// Copies the members, not the controls, so UpdateData(true) has to come first. The class is the
// list index plus 3: index 2, shown as "5", stores 5.
void CBatchSettingsDlg::ToPass() {
  BatchPass& p = batch_current();
  p.cls = class_index_ + 3;
  p.autoplace = autoplace_;
  p.route = route_;
  p.optimize = optimize_;
  p.mirroring = mirroring_;
  p.rotation = rotation_;
  p.expansion = static_cast<int32_t>(expansion_);
  p.subgrid = subgrid_;
  p.gridless = gridless_;
  p.ongrid = ongrid_;
  p.pin_corners = pin_corners_;
  p.router_cleanup = router_cleanup_;
  p.optimizer_cleanup = optimizer_cleanup_;
  p.smd_via = smd_via_;
  p.passes = static_cast<int32_t>(passes_);
}

// The reverse of ToPass: class 5 becomes index 2. The controls show the values only after
// UpdateData(false).
void CBatchSettingsDlg::FromPass() {
  const BatchPass& p = batch_current();
  class_index_ = p.cls - 3;
  autoplace_ = p.autoplace;
  route_ = p.route;
  optimize_ = p.optimize;
  mirroring_ = p.mirroring;
  rotation_ = p.rotation;
  expansion_ = static_cast<uint32_t>(p.expansion);
  subgrid_ = p.subgrid;
  gridless_ = p.gridless;
  ongrid_ = p.ongrid;
  pin_corners_ = p.pin_corners;
  router_cleanup_ = p.router_cleanup;
  optimizer_cleanup_ = p.optimizer_cleanup;
  smd_via_ = p.smd_via;
  passes_ = static_cast<uint32_t>(p.passes);
}

// One routine for both directions. Each range line follows the exchange of its own field, since it
// tests the member just read: 0 to 1000 for the part expansion, 1 to 99 for the optimizer passes.
void CBatchSettingsDlg::DoDataExchange(ui::DataExchange& dx) {
  dx.combo_index(2064, class_index_);
  dx.check(2041, autoplace_);
  dx.check(2042, route_);
  dx.check(2043, optimize_);
  dx.combo_index(2037, mirroring_);
  dx.combo_index(2038, rotation_);
  dx.unsigned_int(2039, expansion_);
  dx.range(2039, expansion_, 0u, 1000u);
  dx.check(2067, subgrid_);
  dx.check(2068, gridless_);
  dx.check(2069, ongrid_);
  dx.check(2070, pin_corners_);
  dx.combo_index(2057, router_cleanup_);
  dx.combo_index(2059, optimizer_cleanup_);
  dx.check(2065, smd_via_);
  dx.unsigned_int(2040, passes_);
  dx.range(2040, passes_, 1u, 99u);
}

// Load comes before FromPass, so the controls start with the last stored pass, or with what
// batch_current() already held when the setup gives no passes.
bool CBatchSettingsDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  count_ = 0;
  Load();
  FromPass();
  UpdateData(false);
  UpdateEnables();
  // UpdateEnables has read the controls back into the members; this second round puts the pass's
  // own values into both again.
  FromPass();
  UpdateData(false);
  return true;
}

void CBatchSettingsDlg::Load() {
  for (const BatchPass& p : batch_setup_load(batch_setup_path(dir_))) {
    // AppendRow formats its row from batch_current(), so each pass has to go there first. The last
    // one stays in it after the loop.
    batch_current() = p;
    AppendRow();
  }
}

// Takes the passes from the row texts in list order and leaves the last row's pass in
// batch_current(). An empty list is written as well. On false the message has already been shown,
// and the callers keep the dialog open.
bool CBatchSettingsDlg::Save() {
  std::vector<BatchPass> passes;
  for (int r = 0; r < list_->GetItemCount(); ++r) {
    batch_current() = batch_pass_from_row(row_cells(list_, r));
    passes.push_back(batch_current());
  }
  const std::string path = batch_setup_path(dir_);
  if (batch_setup_save(path, passes)) return true;
  // a lost save would let the run go on with an old pass list
  mbox_message(("The batch settings could not be saved to " + path + ".").c_str(), nullptr);
  return false;
}

// count_ is both the number of rows and the zero-based index of the new one, so it goes up only at
// the end. With two rows present, the item is inserted as "3" and batch_settings_row gets 2.
void CBatchSettingsDlg::AppendRow() {
  const int row = list_->InsertItem(list_->GetItemCount(), std::to_string(count_ + 1));
  set_row(list_, row, batch_settings_row(count_, batch_current()));
  ++count_;
}

// Reads the controls first, because the rules below look at the members. The result is not tested,
// so the enabling goes on even when a field is rejected.
void CBatchSettingsDlg::UpdateEnables() {
  UpdateData(true);
  auto enable = [this](int id, bool on) {
    if (QWidget* w = ui::find_control(this, id)) w->setEnabled(on);
  };
  const bool selected = list_->GetFirstSelectedItem() >= 0;
  // A pass must place or route, so Add and Update need at least one of the two; Update also needs
  // a selected row to write to.
  enable(2066, autoplace_ || route_);
  enable(2071, (autoplace_ || route_) && selected);
  enable(3, count_ != 0);
  enable(5, count_ != 0);
  enable(4, selected);
  for (int id : {2037, 2038, 2039, 2046, 2047, 2048, 2072}) enable(id, autoplace_ != 0);
  for (int id : {2043, 2065, 2067, 2068, 2069, 2070, 2057, 2056}) enable(id, route_ != 0);
  // These need both boxes: with Autoroute off they stay disabled even while "Optimize after 100%"
  // is still checked.
  for (int id : {2040, 2045, 2059, 2058}) enable(id, route_ && optimize_);
}

// A rejected field stops here, before batch_current() or the list changes. UpdateEnables comes
// last because the first row makes Run and Remove All available.
void CBatchSettingsDlg::OnAdd() {
  if (!UpdateData(true)) return;
  ToPass();
  AppendRow();
  UpdateEnables();
}

// Rewrites the selected row in place. Passing its own index keeps its number, and count_ does not
// change.
void CBatchSettingsDlg::OnUpdate() {
  const int row = list_->GetFirstSelectedItem();
  if (row < 0 || !UpdateData(true)) return;
  ToPass();
  set_row(list_, row, batch_settings_row(row, batch_current()));
}

void CBatchSettingsDlg::OnRemove() {
  const int row = list_->GetFirstSelectedItem();
  if (row >= 0) {
    list_->DeleteItem(row);
    --count_;
    // Closes the gap in the numbering: after "2" is removed from 1, 2, 3, the rest reads 1, 2, and
    // the next added row becomes 3.
    for (int r = 0; r < list_->GetItemCount(); ++r) list_->SetItemText(r, 0, std::to_string(r + 1));
  }
  UpdateEnables();
}

void CBatchSettingsDlg::OnRemoveAll() {
  list_->DeleteAllItems();
  // count_ must follow the list, as AppendRow numbers from it and UpdateEnables tests it.
  count_ = 0;
  UpdateEnables();
}

// Loads the selected row into the controls, replacing edits not yet added or updated.
// UpdateEnables has to come after UpdateData(false), since it reads the controls back into the
// members.
void CBatchSettingsDlg::OnListClick() {
  const int row = list_->GetFirstSelectedItem();
  if (list_->GetItemCount() > 0 && row >= 0) {
    batch_current() = batch_pass_from_row(row_cells(list_, row));
    FromPass();
    UpdateData(false);
  }
  UpdateEnables();
}

// Stores the rows only. When saving fails the dialog stays open, so the list is not lost.
void CBatchSettingsDlg::OnOK() {
  if (!Save()) return;
  ui::Dialog::OnOK();
}

// A rejected field holds back the run, although only the rows are saved. The result 3 is the
// button's own id and lets the caller tell Run from OK.
void CBatchSettingsDlg::OnRun() {
  if (!UpdateData(true) || !Save()) return;
  EndDialog(3);
}

// ---- results ----

CBatchResultsDlg::CBatchResultsDlg(const std::string& project_dir, QWidget* parent)
    : ui::Dialog(346, parent), dir_(project_dir) {
  // The batch number, three result columns, then the settings columns in the same order as in the
  // settings dialog. Rows from batch_results_rows go in by position and must follow this order.
  static const ColumnSpec kColumns[19] = {
      {"BatchNr", 52},         {"Placement", 66},       {"Routing", 66},          {"Vias", 46},
      {"Class", 40},           {"Autoplace", 61},       {"Route", 42},            {"Optimize", 53},
      {"Mirroring mode", 82},  {"Rotation mode", 82},   {"Part expansion", 84},   {"Routing subgrid", 87},
      {"Gridless routing", 86}, {"Traces ongrid", 79},  {"Pin contact", 80},      {"Router cleanup", 91},
      {"Optimizer cleanup", 97}, {"Smd Via preplace", 97}, {"Optimizer passes", 92}};
  setWindowTitle("Batch Settings");
  setFixedSize(ui::dlu(0, 0, 520, 160).size());
  ui::place(this, new QGroupBox("Route results"), -1, 7, 7, 506, 124);
  list_ = make_list(this, kColumns, 19, 14, 20, 492, 104);
  auto* open = ui::place(this, new QPushButton("&Open"), ui::IDOK, 390, 138, 60, 14);
  open->setDefault(true);
  ui::place(this, new QPushButton("&Cancel"), ui::IDCANCEL, 453, 138, 60, 14);
  // the pass is taken before the base dialog's OK closes
  connect(open, &QPushButton::clicked, this, [this] { Choose(); });
  connect(list_, &CGridList::notify, this, [this](int, int code) {
    if (code == CGridList::kClick || code == CGridList::kSelChange) {
      Choose();
      ui::find_control(this, ui::IDOK)->setEnabled(list_->GetFirstSelectedItem() >= 0);
    } else if (code == CGridList::kDblClick) {
      Choose();
      // Without a selected row Choose leaves -1 and the dialog stays open; otherwise a double
      // click acts like Open.
      if (chosen_ != -1) EndDialog(ui::IDOK);
    }
  });
}

// Each result row needs at least one cell, as cells[0] is read without a test. Open is disabled
// after the filling and waits for a selection.
bool CBatchResultsDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  for (const std::vector<std::string>& cells : batch_results_rows(dir_)) {
    const int row = list_->InsertItem(list_->GetItemCount(), cells[0]);
    set_row(list_, row, cells);
  }
  ui::find_control(this, ui::IDOK)->setEnabled(false);
  return true;
}

// chosen_ is worked out anew each time, so it falls back to -1 when the selection is gone.
void CBatchResultsDlg::Choose() {
  const int row = list_->GetFirstSelectedItem();
  chosen_ = list_->GetItemCount() == 0 || row < 0 ? -1 : batch_row_pass(row_cells(list_, row));
}
