// "Component attributes" (265): the keyword/value attributes of one placed
// component at a time, edited in a working map and written back into the
// component's own attribute list on OK, on Apply and, after a question,
// before another component is taken.
//
// Values: texts [reference designator of the component ("" the first
// one)]. 1 OK (stored), 0 Cancel, 1774 "Select >>" (the opener picks the
// next component and shows the dialog again; the reference is emptied).
#pragma once
#include <QComboBox>
#include <QLineEdit>
#include <cstdint>
#include <map>
#include <string>

#include "platform/ui/dialog.h"

struct CompRec;

namespace dlg {

class CComponentAttributesDlg : public ui::Dialog {
 public:
  using AttrMap = std::map<std::string, std::string>;
  // The keywords every component gets when it has none containing them.
  static constexpr const char* kPredefined[6] = {"DEVICETYPE", "STYLE",      "TOLLERANCE",
                                                 "VOLTAGE",    "PARTNUMBER", "FIDUCIAL"};

  explicit CComponentAttributesDlg(QWidget* parent = nullptr);
  ~CComponentAttributesDlg() override;
  void SetComponent(CompRec* comp);
  CompRec* component() const { return comp_; }
  const AttrMap& working() const { return working_; }
  bool MapsDiffer() const { return working_ != loaded_; }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;
  void OnOK() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Load();
  void Store();
  void FillKeywords();
  void ClearKeyword();
  void AskAndStore();
  void OnComponentChosen();
  void OnKeywordChosen();
  void OnKeywordLeft();
  void OnStringLeft();
  void OnSelect();
  void OnApply();

  QComboBox* keywords_;
  QLineEdit* string_edit_;
  std::string component_text_, keyword_, string_, current_;
  CompRec* comp_ = nullptr;
  AttrMap working_, loaded_;
};

}  // namespace dlg

// Registers 265.
void register_component_attributes_dialog();
