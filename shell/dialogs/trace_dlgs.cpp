#include "shell/dialogs/trace_dlgs.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/services.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/property_sheet.h"
#include "shell/dialog_state.h"
#include "shell/dialogs/dialog_registry.h"

namespace dlg {

CChamferCornersDlg::CChamferCornersDlg(const std::vector<std::string>& choices, const std::string& current,
                                       QWidget* parent)
    : ui::Dialog(115, parent) {
  setWindowTitle("Chamfer corners");
  setFixedSize(ui::dlu(0, 0, 180, 66).size());
  ui::place(this, new QLabel("Current routing grid"), -1, 7, 9, 80, 8);
  auto* grid = ui::place(this, new QLineEdit(ui::to_qstring(current)), 1190, 92, 7, 80, 13);
  grid->setReadOnly(true);
  ui::place(this, new QLabel("Chamfer grid"), -1, 7, 27, 80, 8);
  auto* combo = ui::place(this, new QComboBox, 1193, 92, 25, 80, 14);
  for (const std::string& c : choices) combo->addItem(ui::to_qstring(c));
  auto* ok = ui::place(this, new QPushButton("OK"), ui::IDOK, 37, 45, 50, 14);
  ui::place(this, new QPushButton("Cancel"), ui::IDCANCEL, 93, 45, 50, 14);
  ok->setDefault(true);
}

void CChamferCornersDlg::DoDataExchange(ui::DataExchange& dx) { dx.combo_index(1193, entry); }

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
}
