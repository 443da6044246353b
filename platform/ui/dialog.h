// Bases of the modal dialogs and of the property pages. A subclass builds
// its controls (ids as objectNames) in its constructor, exchanges its values
// in DoDataExchange, and overrides the handlers it needs.
//
// Dialog: DoModal() runs it and returns the end code: 1 OK, 2 Cancel, or the
// id given to EndDialog. The first show runs OnInitDialog (which loads the
// controls with UpdateData(false)); the buttons with ids 1 and 2 call OnOK
// and OnCancel, as do Enter and Escape. OnOK saves with UpdateData(true) and
// ends with 1 only when every field passed.
#pragma once
#include <QDialog>
#include <QWidget>

#include "platform/ui/data_exchange.h"

namespace ui {

class Dialog : public QDialog {
 public:
  // template_id names the dialog (its objectName) as the system numbers it.
  Dialog(int template_id, QWidget* parent);
  int DoModal();
  // Runs DoDataExchange; false when a field failed (saving).
  bool UpdateData(bool save = true);
  void EndDialog(int result) { done(result); }

 protected:
  virtual void DoDataExchange(DataExchange& dx) { (void)dx; }
  virtual bool OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel() { EndDialog(2); }

  void showEvent(QShowEvent* e) override;
  void accept() override { OnOK(); }
  void reject() override { OnCancel(); }

 private:
  bool initialised_ = false;
};

// A page of a property sheet (a QTabWidget page). The sheet calls
// OnSetActive when the page comes up and OnKillActive when it leaves (false
// keeps the user on it), OnApply for OK and Apply.
class PropertyPage : public QWidget {
 public:
  PropertyPage(int template_id, QWidget* parent = nullptr);
  bool UpdateData(bool save = true);
  virtual bool OnSetActive();
  virtual bool OnKillActive() { return UpdateData(true); }
  virtual bool OnApply() { return true; }

 protected:
  virtual void DoDataExchange(DataExchange& dx) { (void)dx; }

 private:
  bool initialised_ = false;
};

}  // namespace ui
