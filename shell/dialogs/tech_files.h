// Where a design's rules come from: the "Design rules" page (the user's own
// technology files for new designs) and "Import Design Rules" (167), which
// reads one part of a technology file into the open design.
#pragma once
#include <QWidget>
#include <cstdint>
#include <string>

#include "platform/ui/dialog.h"
#include "shell/dialogs/pref_page.h"

class CParmTechFiles : public PrefPage {
 public:
  CParmTechFiles();
  bool OnInitDialog() override;
  bool OnApply() override;
  void OnBrowse(int file);

 protected:
  void Exchange(ui::DataExchange& dx) override;
  bool IsChanged() const override;

 private:
  void Enable();
  bool TestFile(int file);
  int32_t user_ = 0, all_ = 0;
  std::string files_[6];   // all data, top, bottom, inner, drill, trace
};

// The frame's command reaches it by id through the port, whose Qt-free
// stand-in in shell/dialog_state.h has the same name outside this namespace.
namespace dialogs {

// OK closes the dialog, then runs the chosen import and redraws the view.
class CImportDesignRulesDlg : public ui::Dialog {
 public:
  explicit CImportDesignRulesDlg(QWidget* parent = nullptr);
  int32_t choice() const { return choice_; }
  // The import of a choice (0 all data .. 5 inner pads); its result.
  static int32_t Import(int32_t choice);

 protected:
  void DoDataExchange(ui::DataExchange& dx) override;
  void OnOK() override;

 private:
  int32_t choice_ = 0;
};

}  // namespace dialogs

// Dialog 167 for the port.
void register_tech_file_dialogs();
