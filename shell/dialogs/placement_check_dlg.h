// "Component placement check" (dialog 337): the components that are not on
// the routing grid, before a design is routed. OK routes anyway.
#pragma once
#include <QListWidget>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"

class CPlacementCheckDlg : public ui::Dialog {
 public:
  CPlacementCheckDlg(const std::string& message, const std::vector<std::string>& refs, QWidget* parent);

 protected:
  bool OnInitDialog() override;

 private:
  std::string message_;
  std::vector<std::string> refs_;
  QListWidget* list_;
};

// Dialog 337 for the port: texts in [message, reference...]; 1 OK, 0 Cancel.
void register_placement_check_dialog();
