/*
 * Shows a message above a sorted list of names and reports whether the user chose OK. The
 * registered handler splits the caller's texts into message and names, the constructor places
 * empty controls, and OnInitDialog fills them.
 */
#include "shell/dialogs/placement_check_dlg.h"

#include <QLabel>
#include <QPushButton>

#include "platform/ui/control_ids.h"
#include "platform/ui/property_sheet.h"
#include "shell/dialogs/dialog_registry.h"

namespace {
constexpr int kText = 2023, kList = 1887;
}

CPlacementCheckDlg::CPlacementCheckDlg(const std::string& message, const std::vector<std::string>& refs,
                                       QWidget* parent)
    : ui::Dialog(337, parent), message_(message), refs_(refs) {
  setWindowTitle("Component placement check");
  setFixedSize(ui::dlu(0, 0, 220, 160).size());
  auto* text = ui::place(this, new QLabel, kText, 7, 7, 206, 40);
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  list_ = ui::place(this, new QListWidget, kList, 7, 50, 206, 84);
  // Rows are ordered as text, so "U10" comes before "U2", whatever order refs_ has.
  list_->setSortingEnabled(true);
  auto* ok = ui::place(this, new QPushButton("&OK"), ui::IDOK, 52, 140, 50, 14);
  ok->setDefault(true);
  ui::place(this, new QPushButton("&Cancel"), ui::IDCANCEL, 118, 140, 50, 14);
}

bool CPlacementCheckDlg::OnInitDialog() {
  ui::control<QLabel>(this, kText)->setText(ui::to_qstring(message_));
  for (const std::string& r : refs_) list_->addItem(ui::to_qstring(r));
  return ui::Dialog::OnInitDialog();
}

void register_placement_check_dialog() {
  dialog_register(337, [](QWidget* parent, DialogValues& v) -> int32_t {
    const std::string message = v.texts.empty() ? std::string() : v.texts[0];
    // Texts {"msg", "U1", "U2"} give the names {"U1", "U2"}. An empty list needs offset 0, since
    // stepping past its end would be undefined.
    const std::vector<std::string> refs(v.texts.begin() + (v.texts.empty() ? 0 : 1), v.texts.end());
    CPlacementCheckDlg dlg(message, refs, parent);
    return dlg.DoModal() == ui::IDOK ? 1 : 0;
  });
}
