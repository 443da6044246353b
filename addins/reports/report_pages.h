// The report wizard's pages: the sort page (dialog 133) that chooses,
// orders and sorts the columns of a table and the variant, and the "Output
// Files" page (dialog 130) with the three styles' paths.
#pragma once

#include <string>
#include <vector>

#include "addins/reports/report_job.h"
#include "platform/ui/property_sheet.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QCheckBox;
class QPushButton;
class QTreeWidget;

namespace reports {

class CAdvancedSort : public ui::CPropertyPage {
 public:
  // net: the page of the cross reference's net table (CNetSort).
  CAdvancedSort(const ReportKind& kind, bool net, const std::vector<CRecordTable*>& variants,
                std::vector<std::string>& keys);

  bool OnInitDialog() override;
  bool OnSetActive() override;
  bool OnApply() override { return StoreColumnOrder(); }
  int OnWizardNext() override { return StoreColumnOrder() ? 0 : -1; }
  bool OnWizardFinish() override { return StoreColumnOrder(); }

  void OnAddColumn();
  void OnSelendokAddCombo();
  void OnRemoveColumn();
  void OnSelendokVariant();
  void OnColumnClick(int column);

  CRecordTable* current = nullptr;
  std::vector<std::string> keywords;
  int lastClicked = -1;
  bool descending = false;
  int CurrentIndex() const;

 private:
  void BuildKeywordList();
  void BuildColumns();
  void ReadSortKeys();
  void FillPreview();
  void ClearPreview();
  void FillAddCombo();
  void FillRemoveCombo();
  void FillVariantCombo();
  bool StoreColumnOrder();
  void InsertKeywordColumn(const std::string& key, int width_of_key_only);
  std::vector<std::string> TitlesByIndex() const;
  void SetColumns(const std::vector<std::string>& titles, const std::vector<int>& widths,
                  const std::vector<int>& order);
  void ReadColumns(std::vector<int>* widths, std::vector<int>* order) const;

  const ReportKind& kind_;
  bool net_;
  std::vector<CRecordTable*> variants_;
  std::vector<std::string>& keys_;
  const std::vector<std::string>& fixed_;
  QTreeWidget* list_;
  QPushButton* add_;
  QComboBox* addCombo_;
  QPushButton* remove_;
  QComboBox* removeCombo_;
  QComboBox* variantCombo_;
};

// The three styles' "Output Files" page of xreflist and bom.
class COutputFiles : public ui::CPropertyPage {
 public:
  COutputFiles(const ReportKind& kind, OutputChoice& choice);

  bool OnInitDialog() override;
  bool OnSetActive() override;
  bool OnApply() override { return ValidatePaths(); }
  bool OnWizardFinish() override { return ValidatePaths(); }
  void EnableControls();
  bool IsChanged() const;
  bool ValidatePaths();

 protected:
  void DoDataExchange(ui::DataExchange& dx) override;

 private:
  void OnOutputCheck();
  void OnPathChange();
  void OnBrowse(int style);

  const ReportKind& kind_;
  OutputChoice& stored_;
  std::string edits_[3];
  int32_t checks_[3] = {};
  bool loading_ = false;
  QLineEdit* edit_[3];
  QPushButton* browse_[3];
  QLabel* label_[3];
};

}  // namespace reports
