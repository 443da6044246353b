// "Connectivity Check" (110) and "Design Rule Check" (111): the check for
// the entire board or one net, with "&Apply" running it while the dialog
// stays open and "&Select >>" handing the net picks to the command.
//
// The check itself, its result box and the offer to view the report are
// net_check_run (shell/dialog_state), which the command's least form runs
// after OK, so the window and the scripted shell take the same road.
#pragma once
#include <QWidget>
#include <cstdint>
#include <string>

#include "platform/ui/dialog.h"

namespace dlg {

class CNetCheckDlg : public ui::Dialog {
 public:
  // Control ids of one template: net combo, the two scope radios, "&Select >>".
  struct Ids {
    int combo, entire, selective, select;
  };
  CNetCheckDlg(int template_id, const Ids& ids, QWidget* parent);

  // Sets the net name and runs the check with the dialog's current scope.
  void CheckNet(const std::string& name);

  std::string net_name;
  int32_t scope = 0;  // 0 entire board, 1 one net
  int32_t pick = 0;   // set by "&Select >>"

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;

 private:
  void OnNetChosen();
  void OnSelect();
  void OnApply();
  Ids ids_;
  bool has_nets_ = false;
};

class CConnectivityCheckDlg : public CNetCheckDlg {
 public:
  explicit CConnectivityCheckDlg(QWidget* parent);
};

class CDesignRuleCheckDlg : public CNetCheckDlg {
 public:
  explicit CDesignRuleCheckDlg(QWidget* parent);
};

}  // namespace dlg

// Dialogs 110 and 111 for the port: ints [scope, pick], texts [net name],
// both ways; 1 after OK and after "&Select >>" (pick 1), 0 after Cancel.
void register_check_dialogs();
