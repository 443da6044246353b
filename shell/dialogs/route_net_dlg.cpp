/*
 * Offers the named nets in a multi-selection list and turns the selection into the RT_NET_SELECTED
 * bit of each net. OnInitDialog reads the bits to preselect rows; OK and the screen button write
 * them through StoreMarks before closing, while Cancel writes nothing.
 */
#include "shell/dialogs/route_net_dlg.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "core/board/net_table.h"
#include "core/route/route_services.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/property_sheet.h"
#include "shell/dialogs/dialog_registry.h"

namespace {
constexpr int kList = 1538, kInclude = 1539, kExclude = 1540;

// Sorting breaks any link between row number and net table, so the row's text is the key back to
// the net.
NetRec* net_of_entry(const QListWidgetItem* item) {
  std::string name = ui::to_bytes(item->text());
  return net_find_by_name(name.data());
}

int add_net_name(NetRec* net, uint16_t, void* ctx) {
  if (net->name[0]) static_cast<QListWidget*>(ctx)->addItem(ui::to_qstring(net->name));
  return 0;
}
}  // namespace

CRouteNetDlg::CRouteNetDlg(QWidget* parent) : ui::Dialog(202, parent) {
  setWindowTitle("Route net");
  setFixedSize(ui::dlu(0, 0, 194, 150).size());
  ui::place(this, new QLabel("Select nets:"), -1, 7, 7, 100, 8);
  list_ = ui::place(this, new QListWidget, kList, 7, 17, 110, 126);
  list_->setSelectionMode(QAbstractItemView::MultiSelection);
  list_->setSortingEnabled(true);
  ui::place(this, new QGroupBox("In/Exclude nets"), -1, 124, 80, 64, 40);
  ui::place(this, new QRadioButton("Include"), kInclude, 130, 92, 46, 10);
  ui::place(this, new QRadioButton("Exclude"), kExclude, 130, 105, 46, 10);
  auto* ok = ui::place(this, new QPushButton("&OK"), ui::IDOK, 124, 7, 64, 14);
  ok->setDefault(true);
  ui::place(this, new QPushButton("&Cancel"), ui::IDCANCEL, 124, 25, 64, 14);
  auto* from = ui::place(this, new QPushButton("&From screen >>"), kFromScreen, 124, 49, 64, 14);
  connect(from, &QPushButton::clicked, this, [this] { OnFromScreen(); });
}

bool CRouteNetDlg::OnInitDialog() {
  net_walk(add_net_name, list_);
  has_nets_ = list_->count() > 0;
  // The list then holds just a notice from the string table. has_nets_ makes StoreMarks return
  // early, so the notice is never looked up as a net name.
  if (!has_nets_) {
    list_->addItem(ui::to_qstring(ui::load_string(61539)));
    list_->item(0)->setSelected(true);
    list_->setEnabled(false);
  } else {
    list_->setEnabled(true);
    // Since sense_ starts at 0, nets stored through Exclude come back as the opposite selection
    // under Include.
    for (int i = 0; i < list_->count(); ++i) {
      const NetRec* net = net_of_entry(list_->item(i));
      if (net && net->net_class & RT_NET_SELECTED) list_->item(i)->setSelected(true);
    }
  }
  return ui::Dialog::OnInitDialog();
}

void CRouteNetDlg::DoDataExchange(ui::DataExchange& dx) { dx.radio(kInclude, sense_); }

void CRouteNetDlg::StoreMarks(int32_t sense) {
  if (!has_nets_) return;
  for (int i = 0; i < list_->count(); ++i) {
    NetRec* net = net_of_entry(list_->item(i));
    if (!net) continue;
    // With sense 0 the selected rows are marked; with sense 1 the unselected ones are. Of A, B and
    // C with only B selected, sense 1 marks A and C and clears B.
    const bool mark = list_->item(i)->isSelected() == (sense == 0);
    if (mark) net->net_class |= RT_NET_SELECTED;
    else net->net_class &= static_cast<uint8_t>(~RT_NET_SELECTED);
  }
}

void CRouteNetDlg::OnOK() {
  if (!UpdateData(true)) return;
  StoreMarks(sense_);
  EndDialog(ui::IDOK);
}

void CRouteNetDlg::OnFromScreen() {
  if (!UpdateData(true)) return;
  // The selection is stored as nets to include, whichever radio button is checked.
  StoreMarks(0);
  EndDialog(kFromScreen);
}

void register_route_net_dialog() {
  dialog_register(202, [](QWidget* parent, DialogValues&) -> int32_t {
    CRouteNetDlg dlg(parent);
    const int r = dlg.DoModal();
    // The screen button's id passes through as the result, so the caller can tell it from OK;
    // everything else becomes 0.
    return r == ui::IDOK ? 1 : r == CRouteNetDlg::kFromScreen ? r : 0;
  });
}
