/*
 * Implements the dialogs that create, edit, rename, highlight, view and list nets and that attach
 * nets to plane layers. UpdateData moves values between controls and members through
 * DoDataExchange, so handlers usually save first, change the members and then write them back.
 * Several buttons end a dialog with their own id as the result. The registered lambdas return that
 * id and store the dialog's state in DialogValues, from which the next opening can resume. The net
 * lists come from shared helpers, and has_nets_ keeps the "no nets" entry from being read as a net
 * name.
 */
#include "shell/dialogs/net_dlgs.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <cstring>

#include "core/board/components.h"
#include "core/board/design_params.h"
#include "core/board/layers.h"
#include "core/board/net_edit.h"
#include "core/board/net_table.h"
#include "core/board/technology.h"
#include "core/copper/pad_geometry.h"
#include "core/copper/net_highlight.h"
#include "core/copper/pad_store.h"
#include "core/copper/ratsnest.h"
#include "core/services.h"
#include "libs/base/name_numbers.h"
#include "libs/base/strings.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/property_sheet.h"
#include "shared/grid_list.h"
#include "shell/dialogs/dialog_registry.h"

namespace {
// Several dialogs here use the same id for their Apply button. It is looked up within one dialog
// at a time, so the uses do not clash.
constexpr int kApply = 1553;
constexpr int kNoNets = 61539;  // "No nets available"

// A net name as the core takes it (at most 40 characters, NUL-terminated).
struct NameBuffer {
  // Makes a writable copy, since a lookup may rewrite the text in place; the caller's string stays
  // as it was. snprintf cuts a longer name to fit and still ends it with a NUL.
  explicit NameBuffer(const std::string& s) { std::snprintf(text, sizeof text, "%s", s.c_str()); }
  char text[NET_NAME_LEN + 8];
};

// An empty name gives nullptr without asking the core.
NetRec* net_named(const std::string& name) {
  NameBuffer b(name);
  return name.empty() ? nullptr : net_find_by_name(b.text);
}

// The number of the named net; NET_NONE for a name no net has.
uint16_t net_number_of(const std::string& name) {
  NameBuffer b(name);
  return name.empty() ? NET_NONE : net_number_by_name(b.text);
}

// Gives an empty string both for NET_NONE and for a number that has no net, so callers need to
// test the text alone.
std::string name_of_net(uint32_t net) {
  const NetRec* n = net == NET_NONE ? nullptr : Fndnnet(static_cast<int32_t>(net));
  return n ? n->name : "";
}

// The entry of code 1 when it is defined, else the first defined code.
int32_t preferred_entry(const CodeList& list) {
  const int32_t one = list.position_of(1);
  return one >= 0 ? one : 0;
}
}  // namespace

// net_walk hands the vector through its context pointer, so the lambda needs no capture. Nets with
// an empty name are left out. Sorting goes by character code, which puts NET10 before NET2.
std::vector<std::string> net_names_sorted() {
  std::vector<std::string> names;
  net_walk(
      [](NetRec* n, uint16_t, void* ctx) {
        if (n->name[0]) static_cast<std::vector<std::string>*>(ctx)->emplace_back(n->name);
        return 0;
      },
      &names);
  std::sort(names.begin(), names.end());
  return names;
}

// With no names the combo shows a message and is disabled. Callers keep the result in has_nets_
// and skip the combo in DoDataExchange when it is false, so the message never ends up in a name
// member.
bool fill_net_combo(QComboBox* combo, const std::vector<std::string>& names) {
  combo->clear();
  for (const std::string& n : names) combo->addItem(ui::to_qstring(n));
  if (names.empty()) combo->addItem(ui::to_qstring(ui::load_string(kNoNets)));
  combo->setEnabled(!names.empty());
  return !names.empty();
}

namespace dlg {

// ---- Create new net ----

CCreateNewNetDlg::CCreateNewNetDlg(QWidget* parent) : ui::Dialog(295, parent) {
  setWindowTitle("Create new net");
  setFixedSize(ui::dlu(0, 0, 252, 78).size());
  ui::place(this, new QLabel("Net name:"), -1, 7, 9, 50, 8);
  auto* name = ui::place(this, new QLineEdit, 1913, 60, 7, 185, 13);
  ui::place(this, new QLabel("Trace code:"), -1, 7, 28, 50, 8);
  ui::place(this, new QComboBox, 1914, 60, 26, 185, 14);
  auto* ok = ui::place(this, new QPushButton("&OK"), ui::IDOK, 7, 56, 52, 14);
  auto* next = ui::place(this, new QPushButton("&Create next"), 1915, 68, 56, 52, 14);
  auto* pins = ui::place(this, new QPushButton("&Add pins >>"), 1916, 129, 56, 52, 14);
  ui::place(this, new QPushButton("Cancel"), ui::IDCANCEL, 193, 56, 52, 14);
  ok->setDefault(true);
  connect(name, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
  connect(next, &QPushButton::clicked, this, [this] { OnCreateNext(); });
  connect(pins, &QPushButton::clicked, this, [this] { OnAddPins(); });
}

bool CCreateNewNetDlg::OnInitDialog() {
  codes_ = trace_code_list(0);
  fill_code_combo(ui::control<QComboBox>(this, 1914), codes_);
  // An index handed in by the caller is kept as long as it fits the list, so the trace code used
  // last comes up again. Otherwise code 1 is preferred, then the first entry.
  if (code_index < 0 || code_index >= static_cast<int32_t>(codes_.texts.size()))
    code_index = codes_.filled ? preferred_entry(codes_) : 0;
  ui::Dialog::OnInitDialog();
  // Runs after the base class's part of the initialisation, because it goes by the text in the
  // name edit.
  UpdateButtons();
  return true;
}

void CCreateNewNetDlg::DoDataExchange(ui::DataExchange& dx) {
  dx.combo_index(1914, code_index);
  dx.text(1913, net_name, NET_NAME_LEN);
}

// Blocks "Create next" and "Add pins" while the name is blank; OK stays enabled. It reads the
// control and not net_name, as it runs on text changes that have not reached the member yet.
void CCreateNewNetDlg::UpdateButtons() {
  const bool named = !ui::control<QLineEdit>(this, 1913)->text().isEmpty();
  for (int id : {1915, 1916}) ui::find_control(this, id)->setEnabled(named);
}

// Brings the name into the core's form first and stores it in net_name, so the existence test, the
// new net and the caller all see the same spelling. An existing net is left as it is and reported
// as Exists, which the three callers treat differently. A negative code, from an entry without
// one, becomes 0.
CCreateNewNetDlg::Created CCreateNewNetDlg::Create() {
  NameBuffer b(net_name);
  string_normalize_name(b.text);
  net_name = b.text;
  if (net_named(net_name)) return Created::Exists;
  const int32_t code = std::max(codes_.code_at(code_index), 0);
  return net_create_named(net_name.c_str(), code) ? Created::Yes : Created::Failed;
}

// A name that already exists closes the dialog too, without creating a net. A failed creation or
// exchange keeps it open.
void CCreateNewNetDlg::OnOK() {
  if (UpdateData(true) && Create() != Created::Failed) EndDialog(ui::IDOK);
}

// Creates the net, or passes over one that exists, and then offers the following name in the edit
// for another press.
void CCreateNewNetDlg::OnCreateNext() {
  if (!UpdateData(true) || Create() == Created::Failed) return;
  // About twice the name limit, so that a name that has grown can be measured with strlen before
  // it is accepted.
  char next[2 * NET_NAME_LEN + 8];
  std::snprintf(next, sizeof next, "%s", net_name.c_str());
  // A name that would grow past the limit stays as it is.
  if (string_name_increment(next) == 0 && std::strlen(next) <= NET_NAME_LEN) net_name = next;
  UpdateData(false);
}

// Stricter than OK: an existing name brings a message and the dialog stays open, because pins are
// to be added to a net made here. After a creation the dialog ends with the button's id, which the
// caller gets back.
void CCreateNewNetDlg::OnAddPins() {
  if (!UpdateData(true)) return;
  switch (Create()) {
    case Created::Exists: mbox_message(err_get_text(14), nullptr); break;
    case Created::Yes: EndDialog(1916); break;
    case Created::Failed: break;
  }
}

// ---- Edit net ----

CEditNetDlg::CEditNetDlg(QWidget* parent) : ui::Dialog(296, parent) {
  setWindowTitle("Edit net");
  setFixedSize(ui::dlu(0, 0, 232, 170).size());
  ui::place(this, new QLabel("Select net:"), -1, 7, 9, 44, 8);
  auto* combo = ui::place(this, new QComboBox, 1920, 54, 7, 100, 14);
  auto* screen = ui::place(this, new QPushButton("&From screen >>"), 1921, 160, 7, 65, 14);
  grid_ = ui::place(this, new CGridList, 1922, 7, 28, 157, 135);
  auto* ok = ui::place(this, new QPushButton("&OK"), ui::IDOK, 170, 28, 55, 14);
  ui::place(this, new QPushButton("Cancel"), ui::IDCANCEL, 170, 46, 55, 14);
  auto* add = ui::place(this, new QPushButton("&Add pins"), 1918, 170, 74, 55, 14);
  auto* del = ui::place(this, new QPushButton("&Delete pins"), 1919, 170, 92, 55, 14);
  ok->setDefault(true);
  // FillPins works from net_name, so the combo's choice has to reach the member first.
  connect(combo, &QComboBox::activated, this, [this] {
    UpdateData(true);
    FillPins();
  });
  connect(screen, &QPushButton::clicked, this, [this] {
    UpdateData(true);
    EndDialog(1921);
  });
  connect(add, &QPushButton::clicked, this, [this] { OnPins(1918); });
  connect(del, &QPushButton::clicked, this, [this] { OnPins(1919); });
}

bool CEditNetDlg::OnInitDialog() {
  const std::vector<std::string> names = net_names_sorted();
  has_nets_ = fill_net_combo(ui::control<QComboBox>(this, 1920), names);
  ui::find_control(this, 1921)->setEnabled(has_nets_);
  // A name handed in that no longer belongs to a net gives way to the first one in the list.
  if (has_nets_ && std::find(names.begin(), names.end(), net_name) == names.end()) net_name = names.front();
  grid_->InsertColumn(0, "Component", 0, 96);
  grid_->InsertColumn(1, "Pin number", 0, 72);
  // Needs the columns inserted above. It goes by net_name and not by the combo, so it can run
  // before the base class initialises.
  FillPins();
  return ui::Dialog::OnInitDialog();
}

void CEditNetDlg::DoDataExchange(ui::DataExchange& dx) {
  if (has_nets_) dx.text(1920, net_name);
}

// Lists the pads of the net that belong to a component; pads without one are skipped. For a name
// no net has, it returns before the rows are deleted.
void CEditNetDlg::FillPins() {
  NameBuffer b(net_name);
  const uint16_t net = net_name.empty() ? NET_NONE : net_number_by_name(b.text);
  if (net == NET_NONE) return;  // the list keeps its rows
  grid_->DeleteAllItems();
  struct Walk {
    CGridList* grid;
    uint16_t net;
  };
  // pad_walk's callback gets the pad alone and no context, so the grid and net number reach it
  // through this static pointer. It points to a local and is valid just for the walk, which is why
  // it is cleared afterwards. A second FillPins must not start inside the callback.
  static Walk* walk = nullptr;
  Walk w{grid_, net};
  walk = &w;
  pad_walk([](PadHandle* h) {
    if (h->rec->comp && h->rec->net == walk->net) {
      const char* pin = pad_pin_name(h);
      // Inserting at index 0 means the new row is row 0, which the next call relies on to fill the
      // second column.
      walk->grid->InsertItem(0, h->rec->comp->refdes);
      walk->grid->SetItemText(0, 1, pin ? pin : "");
    }
    return 0;
  });
  walk = nullptr;
}

// The net becomes the current one for net editing before the dialog ends. If that is not accepted
// or the name is empty, the dialog stays open. end_code is the id of the button pressed and tells
// the caller whether to add or delete pins.
void CEditNetDlg::OnPins(int end_code) {
  UpdateData(true);
  if (!net_name.empty() && net_edit_set_current(net_name.c_str())) EndDialog(end_code);
}

// ---- Net properties ----

CNetPropertiesDlg::CNetPropertiesDlg(QWidget* parent) : ui::Dialog(249, parent) {
  setWindowTitle("Net properties");
  setFixedSize(ui::dlu(0, 0, 262, 92).size());
  ui::place(this, new QLabel("Available nets:"), -1, 7, 9, 56, 8);
  auto* combo = ui::place(this, new QComboBox, 1851, 66, 7, 130, 14);
  auto* select = ui::place(this, new QPushButton("&Select net >>"), 1853, 203, 7, 52, 14);
  ui::place(this, new QLabel("New net name:"), -1, 7, 29, 56, 8);
  ui::place(this, new QLineEdit, 1852, 66, 27, 130, 13);
  ui::place(this, new QLabel("Tracecode:"), -1, 7, 48, 56, 8);
  ui::place(this, new QComboBox, 1013, 66, 46, 189, 14);
  auto* ok = ui::place(this, new QPushButton("&OK"), ui::IDOK, 7, 70, 52, 14);
  auto* apply = ui::place(this, new QPushButton("&Apply"), kApply, 105, 70, 52, 14);
  ui::place(this, new QPushButton("Cancel"), ui::IDCANCEL, 203, 70, 52, 14);
  ok->setDefault(true);
  // The save also takes in the name and trace code still shown for the previous net. SetNet
  // replaces both before they are written back, so unapplied edits are dropped when another net is
  // chosen.
  connect(combo, &QComboBox::activated, this, [this] {
    UpdateData(true);
    SetNet(selected);
    UpdateData(false);
  });
  connect(select, &QPushButton::clicked, this, [this] {
    UpdateData(true);
    EndDialog(1853);
  });
  connect(apply, &QPushButton::clicked, this, [this] {
    if (!UpdateData(true)) return;
    Apply();
    UpdateData(false);
  });
}

// The trace code is the low six bits of net_class, so 0x45 gives code 5. A name without a net gets
// code 1. The registered lambda also calls this before DoModal to preselect a net.
void CNetPropertiesDlg::SetNet(const std::string& name) {
  selected = new_name = name;
  const NetRec* n = net_named(name);
  code = n ? n->net_class & 0x3F : 1;
}

bool CNetPropertiesDlg::OnInitDialog() {
  const std::vector<std::string> names = net_names_sorted();
  has_nets_ = fill_net_combo(ui::control<QComboBox>(this, 1851), names);
  ui::find_control(this, 1853)->setEnabled(has_nets_);
  // The first opening takes the first net; later rounds keep the selection.
  if (has_nets_ && selected.empty()) selected = new_name = names.front();
  codes_ = trace_code_list(0);
  fill_code_combo(ui::control<QComboBox>(this, 1013), codes_);
  // Reads the code afresh from the net, so a reopened dialog starts from the core's value.
  if (codes_.filled) SetNet(selected);
  return ui::Dialog::OnInitDialog();
}

void CNetPropertiesDlg::DoDataExchange(ui::DataExchange& dx) {
  if (has_nets_) dx.text(1851, selected);
  dx.text(1852, new_name, NET_NAME_LEN);
  if (!codes_.filled) return;
  // The list skips undefined codes: an entry's position is not its code. A
  // code without an entry shows the preferred one.
  int32_t entry = codes_.position_of(code);
  if (!dx.save() && entry < 0) entry = preferred_entry(codes_);
  dx.combo_index(1013, entry);
  if (dx.save()) code = codes_.code_at(entry);
}

// Applies the trace code and the name to the selected net, each when it differs, and logs each
// change with its old and new value. The name clash is tested before anything is changed, so a
// taken name leaves the code as it was too.
void CNetPropertiesDlg::Apply() {
  if (!has_nets_) return;
  NameBuffer wanted(new_name);
  // The lookup is skipped for an unchanged name, as it would find the selected net itself and
  // report a clash.
  if (new_name != selected && net_find_by_name(wanted.text)) {
    err_box(14, 0, 0);
    return;
  }
  new_name = wanted.text;  // upper case, as the lookup left it
  // The record is found under the old name, which is the one the core still knows at this point.
  NetRec* rec = net_named(selected);
  if (!rec) return;
  int32_t kinds = 0;
  if (code >= 0 && code != (rec->net_class & 0x3F)) {
    char old_w[40], new_w[40];
    // The log records the two widths and not the code numbers, and the old one has to be read
    // before net_class is overwritten.
    coord_format(tec_trace_width(rec->net_class & 0x3F), old_w, 1);
    coord_format(tec_trace_width(code), new_w, 1);
    backanno_log_add(11, rec->name, old_w, new_w, static_cast<const char*>(nullptr));
    rec->net_class = static_cast<uint8_t>(code);
    kinds = 0x1000;
  }
  if (new_name != rec->name) {
    // A copy is needed because net_set_name changes the record's name, while the combo entry is
    // still to be found under the old one.
    const std::string old = rec->name;
    backanno_log_add(10, old.c_str(), old.c_str(), new_name.c_str(), static_cast<const char*>(nullptr));
    net_set_name(rec, new_name.c_str());
    auto* combo = ui::control<QComboBox>(this, 1851);
    // In a sorted list the exact name comes before longer names that begin with it, such as NET1
    // before NET10, so the first match is the right entry. The sort below restores that order for
    // the next rename.
    combo->removeItem(combo->findText(ui::to_qstring(old), Qt::MatchStartsWith));
    combo->addItem(ui::to_qstring(new_name));
    combo->model()->sort(0);
    // Keeps the combo, a later Apply and the name handed back to the caller on the renamed net.
    selected = new_name;
    kinds = 0x1000;
  }
  // The change must not be lost at close.
  if (kinds) design_mark_modified(kinds);
}

// Applies after EndDialog, so a name clash is reported with the dialog already ended. The controls
// Apply uses still exist, since the dialog object lives until the registered lambda returns.
void CNetPropertiesDlg::OnOK() {
  if (!UpdateData(true)) return;
  EndDialog(ui::IDOK);
  Apply();
}

// ---- Hightlight net ----

CHighlightNetDlg::CHighlightNetDlg(QWidget* parent) : ui::Dialog(275, parent) {
  setWindowTitle("Hightlight net");
  setFixedSize(ui::dlu(0, 0, 190, 52).size());
  ui::place(this, new QLabel("Avaiable nets:"), -1, 7, 9, 52, 8);
  ui::place(this, new QComboBox, 1832, 62, 7, 121, 14);
  auto* ok = ui::place(this, new QPushButton("&OK"), ui::IDOK, 7, 31, 52, 14);
  auto* apply = ui::place(this, new QPushButton("&Apply"), kApply, 69, 31, 52, 14);
  ui::place(this, new QPushButton("Cancel"), ui::IDCANCEL, 131, 31, 52, 14);
  ok->setDefault(true);
  connect(apply, &QPushButton::clicked, this, [this] {
    if (UpdateData(true)) Highlight();
  });
}

bool CHighlightNetDlg::OnInitDialog() {
  const std::vector<std::string> names = net_names_sorted();
  has_nets_ = fill_net_combo(ui::control<QComboBox>(this, 1832), names);
  if (has_nets_) {
    // Starts on the net highlighted at present; if there is none in the list, the first name is
    // taken.
    net_name = name_of_net(highl_net());
    if (std::find(names.begin(), names.end(), net_name) == names.end()) net_name = names.front();
  }
  return ui::Dialog::OnInitDialog();
}

void CHighlightNetDlg::DoDataExchange(ui::DataExchange& dx) {
  if (has_nets_) dx.text(1832, net_name);
}

void CHighlightNetDlg::Highlight() {
  const uint16_t net = net_number_of(net_name);
  if (net == NET_NONE) return;
  // The pins are marked too, whatever the option says.
  const int32_t pins = disp_get_pin_highlight();
  // The user's setting is put back after both the highlighting and the flush, so that what they
  // draw still sees the option on.
  disp_set_pin_highlight(1);
  highl_show_net(net);
  scr_flush();
  disp_set_pin_highlight(pins);
}

// The dialog is ended before the net is highlighted, while Apply highlights with the dialog still
// open.
void CHighlightNetDlg::OnOK() {
  if (!UpdateData(true)) return;
  EndDialog(ui::IDOK);
  Highlight();
}

// ---- View selective net ----

CViewSelectiveNetDlg::CViewSelectiveNetDlg(QWidget* parent) : ui::Dialog(276, parent) {
  setWindowTitle("View selective net");
  setFixedSize(ui::dlu(0, 0, 240, 92).size());
  ui::place(this, new QLabel("Select net:"), -1, 7, 9, 44, 8);
  ui::place(this, new QComboBox, 1837, 54, 7, 110, 14);
  auto* screen = ui::place(this, new QPushButton("&From screen >>"), 1838, 170, 7, 63, 14);
  auto* prev = ui::place(this, new QPushButton("<< &Previous"), 1839, 7, 29, 52, 14);
  auto* next = ui::place(this, new QPushButton("&Next >>"), 1840, 63, 29, 52, 14);
  auto* add = ui::place(this, new QPushButton("&Add current"), 1833, 119, 29, 52, 14);
  auto* apply = ui::place(this, new QPushButton("A&pply"), kApply, 181, 29, 52, 14);
  auto* reset_button = ui::place(this, new QPushButton("&Reset"), 1834, 181, 47, 52, 14);
  auto* ok = ui::place(this, new QPushButton("&OK"), ui::IDOK, 7, 71, 52, 14);
  ui::place(this, new QPushButton("&Cancel"), ui::IDCANCEL, 181, 71, 52, 14);
  ok->setDefault(true);
  connect(screen, &QPushButton::clicked, this, [this] {
    if (UpdateData(true)) EndDialog(1838);
  });
  connect(prev, &QPushButton::clicked, this, [this] { Step(false); });
  connect(next, &QPushButton::clicked, this, [this] { Step(true); });
  connect(add, &QPushButton::clicked, this, [this] { Apply(true); });
  connect(apply, &QPushButton::clicked, this, [this] { Apply(false); });
  // Goes back to picking a first net and resets the view at once. The flag makes OnOK reset the
  // view again after it has applied the current net.
  connect(reset_button, &QPushButton::clicked, this, [this] {
    pick_mode = has_nets_ ? 1 : 0;
    ShowPickMode();
    disp_net_view_reset();
    reset = 1;
  });
}

bool CViewSelectiveNetDlg::OnInitDialog() {
  const std::vector<std::string> names = net_names_sorted();
  has_nets_ = fill_net_combo(ui::control<QComboBox>(this, 1837), names);
  if (has_nets_) {
    // pick_mode is 1 while no selective view is active and 0 once one is. An active view supplies
    // the name to show, in place of the one the caller handed in. Without nets it is 0, which
    // together with has_nets_ disables both the screen button and the stepping buttons.
    pick_mode = disp_net_view_active() ? 0 : 1;
    if (!pick_mode) net_name = name_of_net(static_cast<uint32_t>(disp_net_view_current()));
    if (std::find(names.begin(), names.end(), net_name) == names.end()) net_name = names.front();
  } else {
    pick_mode = 0;
  }
  ShowPickMode();
  return ui::Dialog::OnInitDialog();
}

// "From screen" and the two stepping buttons exclude each other: a net can be picked until a view
// is active, and after that it can be stepped through.
void CViewSelectiveNetDlg::ShowPickMode() {
  ui::find_control(this, 1838)->setEnabled(pick_mode != 0);
  for (int id : {1839, 1840}) ui::find_control(this, id)->setEnabled(pick_mode == 0 && has_nets_);
}

void CViewSelectiveNetDlg::DoDataExchange(ui::DataExchange& dx) {
  if (has_nets_) dx.text(1837, net_name);
}

// The core moves to the neighbouring net and the combo follows it. If the core's current net has
// no name, the name shown before stays.
void CViewSelectiveNetDlg::Step(bool next) {
  next ? disp_net_view_next() : disp_net_view_prev();
  const std::string shown = name_of_net(static_cast<uint32_t>(disp_net_view_current()));
  if (!shown.empty()) net_name = shown;
  UpdateData(false);
}

// Selects the net and then either adds it to the view or shows it alone. The first call in pick
// mode also leaves that mode and saves the view; this comes before the view is changed by the last
// line, and later calls skip it.
void CViewSelectiveNetDlg::Apply(bool add) {
  if (!UpdateData(true)) return;
  disp_net_view_select(net_number_of(net_name));
  if (pick_mode) {
    pick_mode = 0;
    ShowPickMode();
    disp_net_view_save();
  }
  add ? disp_net_view_add() : disp_net_view_only();
}

// Adds the current net like "Add current". If Reset was pressed, the reset comes last and so has
// the final word over the net just added. The flag is then cleared, so the caller gets 0 back.
void CViewSelectiveNetDlg::OnOK() {
  if (!UpdateData(true)) return;
  EndDialog(ui::IDOK);
  Apply(true);
  if (reset) disp_net_view_reset();
  reset = 0;
}

// Ends the selective view itself, including what Apply or the stepping buttons did while the
// dialog was open.
void CViewSelectiveNetDlg::OnCancel() {
  disp_net_view_end();
  EndDialog(ui::IDCANCEL);
}

// ---- Netlist lists ----

CNetlistListsDlg::CNetlistListsDlg(QWidget* parent) : ui::Dialog(199, parent) {
  setWindowTitle("Netlist lists");
  setFixedSize(ui::dlu(0, 0, 236, 170).size());
  ui::place(this, new QLabel("List Contents:"), -1, 7, 7, 80, 8);
  auto* list = ui::place(this, new QListWidget, 1529, 7, 18, 120, 145);
  list->setSortingEnabled(true);
  auto* nets = ui::place(this, new QRadioButton("NetList"), 1530, 134, 18, 95, 10);
  auto* pins = ui::place(this, new QRadioButton("Unconnected Pins"), 1531, 134, 32, 95, 10);
  auto* single = ui::place(this, new QPushButton("&Single component >>"), 1831, 134, 50, 95, 14);
  connect(nets, &QRadioButton::clicked, this, [this] {
    UpdateData(true);
    Fill();
  });
  connect(pins, &QRadioButton::clicked, this, [this] {
    UpdateData(true);
    // Forgets a single component chosen earlier, so the list covers the unconnected pins of all
    // components again.
    refdes.clear();
    Fill();
  });
  connect(single, &QPushButton::clicked, this, [this] {
    UpdateData(true);
    EndDialog(1831);
  });
}

bool CNetlistListsDlg::OnInitDialog() {
  // The first opening starts with the net list. Later rounds, which come back with opened_once
  // set, keep the kind the user was looking at.
  if (!opened_once) kind = 0;
  Fill();
  ui::Dialog::OnInitDialog();
  opened_once = 1;
  return true;
}

void CNetlistListsDlg::DoDataExchange(ui::DataExchange& dx) { dx.radio(1530, kind); }

// Fills the list by kind: 0 gives the net names, 1 the component pins that have no net. It goes by
// the members, so callers save the radio buttons first. An empty result shows the "no nets"
// message in a disabled list for both kinds.
void CNetlistListsDlg::Fill() {
  auto* list = ui::control<QListWidget>(this, 1529);
  list->clear();
  std::vector<std::string> rows;
  if (kind == 1) {
    struct Walk {
      std::vector<std::string>* rows;
      const CompRec* only;
    };
    // Carries the row vector and the component filter into pad_walk's callback, which receives
    // nothing but the pad. It is valid during the walk alone.
    static Walk* walk = nullptr;
    // An empty reference designator gives a null filter and so lists the pins of all components,
    // as does one for which the lookup finds nothing.
    Walk w{&rows, refdes.empty() ? nullptr : cmp_find_by_ref(refdes.c_str())};
    walk = &w;
    pad_walk([](PadHandle* h) {
      const CompRec* c = h->rec->comp;
      if (c && h->rec->net == NET_NONE && (!walk->only || c == walk->only)) {
        const char* pin = pad_pin_name(h);
        // Pin 3 of component U1 is listed as "U1-3"; a pin without a name leaves nothing after the
        // dash.
        walk->rows->push_back(std::string(c->refdes) + "-" + (pin ? pin : ""));
      }
      return 0;
    });
    walk = nullptr;
  } else {
    rows = net_names_sorted();
  }
  // A single component narrows the pin list, so the button has no use for the net list.
  ui::find_control(this, 1831)->setEnabled(kind == 1);
  for (const std::string& r : rows) list->addItem(ui::to_qstring(r));
  if (rows.empty()) list->addItem(ui::to_qstring(ui::load_string(kNoNets)));
  list->setCurrentRow(0);
  list->setEnabled(!rows.empty());
}

// ---- Powerplanes ----

CPowerplanesDlg::CPowerplanesDlg(QWidget* parent) : ui::Dialog(283, parent) {
  setWindowTitle("Powerplanes");
  setFixedSize(ui::dlu(0, 0, 212, 84).size());
  ui::place(this, new QLabel("Available layers:"), -1, 7, 9, 60, 8);
  auto* layers = ui::place(this, new QComboBox, 1867, 70, 7, 80, 14);
  ui::place(this, new QLabel("Attached net:"), -1, 7, 29, 60, 8);
  auto* nets = ui::place(this, new QComboBox, 1013, 70, 27, 80, 14);
  auto* clear = ui::place(this, new QPushButton("&Clear plane"), 1868, 155, 7, 50, 14);
  auto* select = ui::place(this, new QPushButton("&Select >>"), 1869, 155, 27, 50, 14);
  auto* ok = ui::place(this, new QPushButton("&OK"), ui::IDOK, 7, 63, 52, 14);
  auto* apply = ui::place(this, new QPushButton("&Apply"), kApply, 80, 63, 52, 14);
  ui::place(this, new QPushButton("Cancel"), ui::IDCANCEL, 153, 63, 52, 14);
  ok->setDefault(true);
  connect(layers, &QComboBox::activated, this, [this] { OnLayerChosen(); });
  connect(nets, &QComboBox::activated, this, [this] {
    UpdateData(true);
    UpdateApply();
  });
  connect(clear, &QPushButton::clicked, this, [this] {
    // A single blank stands for "no plane" in the combo and in net_text. working is not touched
    // yet; a change of layer or Apply stores it.
    net_text = " ";
    UpdateApply();
    UpdateData(false);
  });
  connect(select, &QPushButton::clicked, this, [this] {
    if (UpdateData(true)) EndDialog(1869);
  });
  connect(apply, &QPushButton::clicked, this, [this] {
    if (UpdateData(true)) Apply();
  });
}

namespace {
// The blank entry gives kNone, the value for a layer without a plane. Other text is looked up as a
// net name.
uint32_t plane_net_of(const std::string& text) { return text == " " ? CPowerplanesDlg::kNone : net_number_of(text); }
// The reverse of plane_net_of for showing: kNone and a number whose net has no name both give the
// blank entry.
std::string plane_text_of(uint32_t net) {
  const std::string name = net == CPowerplanesDlg::kNone ? "" : name_of_net(net);
  return name.empty() ? " " : name;
}
}  // namespace

// working holds one net for each of 32 stack positions, read from the core on the first opening
// alone. When the dialog returns from a screen pick, initialised is set and the caller's values
// are kept, so changes not yet applied survive the round.
bool CPowerplanesDlg::OnInitDialog() {
  auto* nets = ui::control<QComboBox>(this, 1013);
  nets->addItem(" ");
  for (const std::string& n : net_names_sorted()) nets->addItem(ui::to_qstring(n));
  fill_layer_combo(ui::control<QComboBox>(this, 1867));
  const int32_t n = std::min(lay_count(), 32);
  if (!initialised) {
    // Positions beyond the layer count get kNone, so the whole array is defined when it is handed
    // back.
    for (int32_t p = 0; p < 32; ++p) working[p] = p < n ? dsg_power_net(layer_from_position(p)) : kNone;
    layer_index = 0;
    net_text = plane_text_of(working[0]);
  }
  UpdateApply();
  ui::Dialog::OnInitDialog();
  initialised = 1;
  return true;
}

void CPowerplanesDlg::DoDataExchange(ui::DataExchange& dx) {
  dx.combo_index(1867, layer_index);
  dx.text(1013, net_text);
  // A name the list lacks shows and reads back as no plane.
  if (net_text.empty()) net_text = " ";
}

// The combo already shows the new layer, but layer_index still holds the old one until UpdateData.
// The displayed net is therefore stored under the old position first. Moving from position 0 to 2
// saves the text to working[0], sets layer_index to 2 and then shows working[2]. Saving after
// UpdateData would put the old layer's net on the new layer.
void CPowerplanesDlg::OnLayerChosen() {
  const int32_t previous = layer_index;
  if (previous >= 0 && previous < 32) working[previous] = plane_net_of(ui::control<QComboBox>(this, 1013)->currentText().toStdString());
  UpdateData(true);
  if (layer_index >= 0 && layer_index < 32) net_text = plane_text_of(working[layer_index]);
  UpdateData(false);
  UpdateApply();
}

// Enables Apply when the dialog differs from the core on at least one layer. For the layer shown,
// net_text counts and not working, since its latest choice has not been stored there yet.
void CPowerplanesDlg::UpdateApply() {
  bool differs = false;
  const int32_t n = std::min(lay_count(), 32);
  for (int32_t p = 0; p < n && !differs; ++p) {
    const uint32_t net = p == layer_index ? plane_net_of(net_text) : working[p];
    differs = net != dsg_power_net(layer_from_position(p));
  }
  ui::find_control(this, kApply)->setEnabled(differs);
}

// Stores the net on display under its layer first, then writes all layers to the core, whether
// they changed or not. The design is marked modified in either case.
void CPowerplanesDlg::Apply() {
  if (layer_index >= 0 && layer_index < 32) working[layer_index] = plane_net_of(net_text);
  const int32_t n = std::min(lay_count(), 32);
  for (int32_t p = 0; p < n; ++p) dsg_power_net_set(layer_from_position(p), working[p]);
  design_mark_modified(0x800);
  // A plane joins its net's pins: the connections to make change with it.
  rat_set_stale();
}

// Ends the dialog and then applies, like the other dialogs here whose OK does the work of Apply.
void CPowerplanesDlg::OnOK() {
  if (!UpdateData(true)) return;
  EndDialog(ui::IDOK);
  Apply();
}

}  // namespace dlg

void register_net_dialogs() {
  dialog_register(295, [](QWidget* parent, DialogValues& v) -> int32_t {
    dlg::CCreateNewNetDlg d(parent);
    d.net_name = v.texts.empty() ? "" : v.texts[0];
    if (!v.ints.empty()) d.code_index = v.ints[0];
    const int r = d.DoModal();
    // Written back after Cancel as well, so the caller can offer the last name and trace code
    // again.
    v.texts = {d.net_name};
    v.ints = {d.code_index};
    // OK and "Add pins" keep their ids so the caller can tell them apart; any other ending becomes
    // 0.
    return r == ui::IDOK || r == 1916 ? r : 0;
  });
  dialog_register(296, [](QWidget* parent, DialogValues& v) -> int32_t {
    dlg::CEditNetDlg d(parent);
    d.net_name = v.texts.empty() ? "" : v.texts[0];
    const int r = d.DoModal();
    v.texts = {d.net_name};
    // The button ids tell the caller what to do next: 1918 adds pins, 1919 deletes them and 1921
    // picks a net on screen, after which the name in v.texts can preselect a net.
    return r == ui::IDOK || r == 1918 || r == 1919 || r == 1921 ? r : 0;
  });
  dialog_register(249, [](QWidget* parent, DialogValues& v) -> int32_t {
    dlg::CNetPropertiesDlg d(parent);
    // An empty or absent name leaves selected empty, and OnInitDialog then takes the first net.
    if (!v.texts.empty() && !v.texts[0].empty()) d.SetNet(v.texts[0]);
    const int r = d.DoModal();
    v.texts = {d.selected};
    return r == ui::IDOK || r == 1853 ? r : 0;
  });
  dialog_register(275, [](QWidget* parent, DialogValues&) -> int32_t {
    dlg::CHighlightNetDlg d(parent);
    return d.DoModal() == ui::IDOK ? 1 : 0;
  });
  dialog_register(276, [](QWidget* parent, DialogValues& v) -> int32_t {
    dlg::CViewSelectiveNetDlg d(parent);
    d.net_name = v.texts.empty() ? "" : v.texts[0];
    // The reset flag travels through the record, so a Reset pressed before a screen pick still
    // counts at OK in a later round.
    d.reset = v.ints.empty() ? 0 : v.ints[0];
    const int r = d.DoModal();
    v.texts = {d.net_name};
    v.ints = {d.reset};
    return r == ui::IDOK || r == 1838 ? r : 0;
  });
  dialog_register(199, [](QWidget* parent, DialogValues& v) -> int32_t {
    dlg::CNetlistListsDlg d(parent);
    d.refdes = v.texts.empty() ? "" : v.texts[0];
    // Both values are needed: kind without opened_once would be set back to 0 on opening.
    if (v.ints.size() >= 2) {
      d.kind = v.ints[0];
      d.opened_once = v.ints[1];
    }
    const int r = d.DoModal();
    v.texts = {d.refdes};
    v.ints = {d.kind, d.opened_once};
    return r == 1831 ? r : 0;  // closed from its caption
  });
  dialog_register(283, [](QWidget* parent, DialogValues& v) -> int32_t {
    dlg::CPowerplanesDlg d(parent);
    // The layout is [initialised, layer index, 32 plane nets], hence at least 34 values. A shorter
    // record or a first value of 0 makes the dialog read the planes from the core.
    if (v.ints.size() >= 34 && v.ints[0]) {
      d.initialised = 1;
      d.layer_index = v.ints[1];
      for (int p = 0; p < 32; ++p) d.working[p] = static_cast<uint32_t>(v.ints[2 + p]);
      // The text is kept apart from the 32 nets because the net shown for the current layer may
      // not have been stored in them, for instance after a screen pick.
      d.net_text = v.texts.empty() || v.texts[0].empty() ? " " : v.texts[0];
    }
    const int r = d.DoModal();
    v.texts = {d.net_text};
    v.ints = {d.initialised, d.layer_index};
    // The casts to int32_t here and back to uint32_t above preserve the net numbers, kNone
    // included.
    for (uint32_t net : d.working) v.ints.push_back(static_cast<int32_t>(net));
    return r == ui::IDOK || r == 1869 ? r : 0;
  });
}
