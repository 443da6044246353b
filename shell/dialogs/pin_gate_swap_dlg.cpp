/*
 * Asks for a swap level, a method and two iteration counts in a modal dialog laid out by hand, and
 * hands the four integers back to the caller. The registered handler loads them into the dialog's
 * members, runs it, and copies them back when it ends with 1. DoDataExchange moves values both
 * ways between members and controls, while EnableCounts follows the state of the Automatic button.
 */
#include "shell/dialogs/pin_gate_swap_dlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/ui/control_ids.h"
#include "shell/dialogs/dialog_registry.h"

namespace {
constexpr int kLevelFirst = 1495;                    // 1495..1499: levels 0..4
constexpr int kMethodIds[3] = {1501, 1082, 1500};    // manual gates, manual pins, automatic
constexpr int kGateIter = 1854, kPinIter = 1855;
}  // namespace

CPinGateSwapDlg::CPinGateSwapDlg(QWidget* parent) : ui::Dialog(113, parent) {
  setWindowTitle("Pin & Gate swap");
  auto* outer = new QVBoxLayout(this);
  auto* groups = new QHBoxLayout;
  auto* levels = new QGroupBox("Swap level", this);
  auto* lv = new QVBoxLayout(levels);
  // Qt reads a single & in a button text as a shortcut mark, so && is needed to show one
  // ampersand.
  const char* level_texts[5] = {"No swaps", "External Gates only", "External Gates && Pins", "All Gates && Pins",
                                "All Gates, no Pins"};
  for (int i = 0; i < 5; ++i) {
    auto* r = new QRadioButton(level_texts[i], levels);
    ui::set_id(r, kLevelFirst + i);
    lv->addWidget(r);
  }
  groups->addWidget(levels);
  auto* methods = new QGroupBox("Method", this);
  auto* mv = new QVBoxLayout(methods);
  const char* method_texts[3] = {"Manual (Gates)", "Manual (Pins)", "Automatic"};
  for (int i = 0; i < 3; ++i) {
    auto* r = new QRadioButton(method_texts[i], methods);
    ui::set_id(r, kMethodIds[i]);
    mv->addWidget(r);
    // Each method button needs the connection, because leaving Automatic must disable the counts
    // just as choosing it enables them.
    connect(r, &QRadioButton::clicked, this, [this] { EnableCounts(); });
  }
  auto* counts = new QGridLayout;
  const char* count_texts[2] = {"Gate iterations", "Pin iterations"};
  const int count_ids[2] = {kGateIter, kPinIter};
  for (int i = 0; i < 2; ++i) {
    auto* e = new QLineEdit(methods);
    ui::set_id(e, count_ids[i]);
    e->setValidator(new QIntValidator(0, 9999, e));
    e->setMaximumWidth(60);
    counts->addWidget(new QLabel(count_texts[i], methods), i, 0);
    counts->addWidget(e, i, 1);
  }
  mv->addLayout(counts);
  mv->addStretch();
  groups->addWidget(methods);
  outer->addLayout(groups);
  auto* buttons = new QHBoxLayout;
  auto* ok = new QPushButton("OK", this);
  ui::set_id(ok, 1);
  ok->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  ui::set_id(cancel, 2);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  outer->addLayout(buttons);
}

void CPinGateSwapDlg::DoDataExchange(ui::DataExchange& dx) {
  dx.radio(kLevelFirst, level);
  // The method ids are not consecutive, so the index is found by hand: a checked 1082 gives method
  // 1. With no button checked, method keeps its former value.
  if (dx.save()) {
    for (int i = 0; i < 3; ++i)
      if (ui::control<QRadioButton>(this, kMethodIds[i])->isChecked()) method = i;
  } else {
    for (int i = 0; i < 3; ++i) ui::control<QRadioButton>(this, kMethodIds[i])->setChecked(i == method);
  }
  dx.integer(kGateIter, gate_iter);
  dx.integer(kPinIter, pin_iter);
}

bool CPinGateSwapDlg::OnInitDialog() {
  bool r = ui::Dialog::OnInitDialog();
  // Setting a button by code emits no clicked signal, so the first enabling has to be done here.
  EnableCounts();
  return r;
}

void CPinGateSwapDlg::EnableCounts() {
  const bool automatic = ui::control<QRadioButton>(this, kMethodIds[2])->isChecked();
  ui::control<QLineEdit>(this, kGateIter)->setEnabled(automatic);
  ui::control<QLineEdit>(this, kPinIter)->setEnabled(automatic);
}

void register_swap_dialogs() {
  dialog_register(113, [](QWidget* parent, DialogValues& values) -> int32_t {
    CPinGateSwapDlg dlg(parent);
    // Missing values become 0, not the members' defaults: an empty list opens on "No swaps" and
    // "Manual (Gates)" with both counts 0. The resizing remains after a Cancel.
    values.ints.resize(4, 0);
    dlg.level = values.ints[0];
    dlg.method = values.ints[1];
    dlg.gate_iter = values.ints[2];
    dlg.pin_iter = values.ints[3];
    if (dlg.DoModal() != 1) return 0;
    values.ints = {dlg.level, dlg.method, dlg.gate_iter, dlg.pin_iter};
    return 1;
  });
}
