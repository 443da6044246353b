/*
 * Gives modal dialogs and sheet pages their data flow: the first show or activation loads the
 * controls once, and each UpdateData runs DoDataExchange on a fresh DataExchange, so a failed save
 * can simply be tried again.
 */
#include "platform/ui/dialog.h"

#include <QAbstractButton>

#include "platform/ui/control_ids.h"

namespace ui {

Dialog::Dialog(int template_id, QWidget* parent) : QDialog(parent) {
  set_id(this, template_id);
  setModal(true);
}

int Dialog::DoModal() { return exec(); }

bool Dialog::UpdateData(bool save) {
  DataExchange dx(this, save);
  DoDataExchange(dx);
  return !dx.failed();
}

bool Dialog::OnInitDialog() {
  UpdateData(false);
  return true;
}

void Dialog::OnOK() {
  if (UpdateData(true)) EndDialog(1);
}

void Dialog::showEvent(QShowEvent* e) {
  // Show events come again when a hidden dialog reappears; the flag keeps the buttons from being
  // connected twice and the user's edits from being overwritten by another load.
  if (!initialised_) {
    initialised_ = true;
    for (int id : {IDOK, IDCANCEL})
      if (auto* b = control<QAbstractButton>(this, id))
        connect(b, &QAbstractButton::clicked, this, id == IDOK ? &QDialog::accept : &QDialog::reject);
    OnInitDialog();
  }
  QDialog::showEvent(e);
}

PropertyPage::PropertyPage(int template_id, QWidget* parent) : QWidget(parent) {
  set_id(this, template_id);
}

bool PropertyPage::UpdateData(bool save) {
  DataExchange dx(this, save);
  DoDataExchange(dx);
  return !dx.failed();
}

bool PropertyPage::OnSetActive() {
  if (!initialised_) {
    initialised_ = true;
    UpdateData(false);
  }
  return true;
}

}  // namespace ui
