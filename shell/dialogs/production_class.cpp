/*
 * Lets the user pick one of four production classes and returns its index, 0 to 3. OnInitDialog
 * settles the starting index, DoDataExchange ties it to the radio buttons, and the registered
 * handler passes the result out.
 */
#include "shell/dialogs/production_class.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <string>

#include "core/board/technology.h"
#include "platform/sys/config.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/property_sheet.h"
#include "shell/dialogs/dialog_registry.h"

namespace {
constexpr int kFirstRadio = 2017;
}

// An index outside 0..3 gives an empty string, never null.
const char* CProductionClassDlg::ClassFile(int32_t index) {
  static const char* const files[4] = {"Class3.tec", "Class4.tec", "Class5.tec", "Class6.tec"};
  return index >= 0 && index < 4 ? files[index] : "";
}

CProductionClassDlg::CProductionClassDlg(uint8_t preselect, int template_id, QWidget* parent)
    : ui::Dialog(template_id, parent), preselect_(preselect != 0) {
  setWindowTitle("Select a production class to use");
  setFixedSize(ui::dlu(0, 0, 200, 112).size());
  ui::place(this, new QGroupBox("Production class"), -1, 7, 7, 186, 76);
  const char* texts[4] = {"Easy designs", "Standard designs", "Dense designs", "Very dense designs"};
  // Button ids run consecutively from kFirstRadio, as the single radio exchange on the first id
  // relies on. For i = 3 the button reads "Production class 6M", has id 2020 and sits at y 65.
  for (int i = 0; i < 4; ++i) {
    ui::place(this, new QRadioButton(QString("Production class %1M").arg(i + 3)), kFirstRadio + i, 17,
              20 + i * 15, 90, 10);
    ui::place(this, new QLabel(texts[i]), -1, 112, 21 + i * 15, 76, 8);
  }
  auto* ok = ui::place(this, new QPushButton("OK"), ui::IDOK, 75, 90, 50, 14);
  ok->setDefault(true);
}

bool CProductionClassDlg::OnInitDialog() {
  index_ = 1;
  if (preselect_) {
    const std::string dir = sys::program_dir() + "/";
    for (int32_t i = 0; i < 4; ++i) {
      std::string path = dir + ClassFile(i);
      // The path is a local std::string because the call is given its writable buffer. Without any
      // match index_ stays 1.
      if (tec_class_dims_by_name(path.data())) index_ = i;   // the last match wins
    }
  }
  return ui::Dialog::OnInitDialog();
}

void CProductionClassDlg::DoDataExchange(ui::DataExchange& dx) { dx.radio(kFirstRadio, index_); }

void register_production_class_dialog() {
  dialog_register(331, [](QWidget* parent, DialogValues& v) -> int32_t {
    CProductionClassDlg dlg(v.ints.empty() ? 0 : static_cast<uint8_t>(v.ints[0] != 0), 331, parent);
    if (dlg.DoModal() != ui::IDOK) return 0;
    // The chosen index replaces the incoming flag; any other ending leaves v.ints as it came.
    v.ints = {dlg.class_index()};
    return 1;
  });
}
