// The Variants dialog (129): the user picks the design variant an export is
// made for, from a sorted list; a double click means OK.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "outside/host/host_interfaces.h"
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

// The design's variants in the host's order (each selected to read its
// name); none without a design.
void CollectVariants(IHostDesign* design, std::vector<std::unique_ptr<CVariantItem>>* variants);
// Exactly one variant is taken as it is. Otherwise the Variants dialog is
// shown with the host's windows disabled; on OK the chosen variant is
// selected in the host and *chosen set. False on Cancel.
bool ChooseVariant(IHostApplication* host, IHostDesign* design,
                   const std::vector<std::unique_ptr<CVariantItem>>& variants, CVariantItem** chosen);
