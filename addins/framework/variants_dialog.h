// The Variants dialog (129): the user picks the design variant an export is
// made for, from a sorted list; a double click means OK.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/dialog.h"

class QListWidget;

// A variant as the caller lists it.
struct CVariantItem {
  std::string name;
};

class CVariantsDlg : public ui::Dialog {
 public:
  explicit CVariantsDlg(QWidget* parent);
  const std::vector<CVariantItem*>* items = nullptr;  // the caller's, not owned
  CVariantItem* chosen = nullptr;
  std::string selected;  // the selected entry's text

 protected:
  void DoDataExchange(ui::DataExchange& dx) override;
  bool OnInitDialog() override;

 private:
  void OnSelchangeList();
  QListWidget* list_;
};
