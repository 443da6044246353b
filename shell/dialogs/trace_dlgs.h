// The trace dialogs: "Change trace" (243) for one element, "Edit traces"
// (298) over the core's trace selection, and "Chamfer corners" (115), the
// chamfer grid as one to six times the current grid, in mil.
#pragma once
#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"
#include "shell/dialogs/code_lists.h"

class QButtonGroup;

namespace dlg {

class CChamferCornersDlg : public ui::Dialog {
 public:
  // choices: the six grids' texts; current: the current grid's text.
  CChamferCornersDlg(const std::vector<std::string>& choices, const std::string& current,
                     QWidget* parent);
  int32_t entry = 1;  // chosen grid: (entry + 1) times the current grid

 protected:
  void DoDataExchange(ui::DataExchange& dx) override;
};

// The launcher changes the element after OK; the dialog shows and returns
// its code, type and layer.
class CChangeTraceDlg : public ui::Dialog {
 public:
  explicit CChangeTraceDlg(QWidget* parent);
  int32_t code = -1;       // trace code
  int32_t type = -1;       // 0 fixed, 1 variable
  int32_t position = -1;   // stack position of the layer; -1 for an arc (no choice)

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;

 private:
  CodeList codes_;
};

class CEditTracesDlg : public ui::Dialog {
 public:
  explicit CEditTracesDlg(QWidget* parent);
  int32_t net_choice = -1;   // 0 no net, 1 all nets, 2 one net
  int32_t sel_type = -1;     // 0 fixed, 1 variable, 2 both
  std::string net_name;
  int32_t sel_code = -1;     // trace code
  int32_t new_type = -1;     // 0 fixed, 1 variable
  int32_t new_code = -1;     // trace code
  int32_t by_code = 0, change_code = 0, change_type = 0;
  uint32_t layers = 0;       // bit n-1 for internal layer n
  int32_t initialised = 0;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;
  void OnOK() override;

 private:
  void LoadSelection();
  void SetFilters();
  void Apply();
  void OnShow();
  void OnDelete();
  void EnableChangeTo();
  CodeList codes_;
  bool has_nets_ = false;
  QButtonGroup* sel_types_;
};

}  // namespace dlg

// Dialog 115 for the command's least form: texts [the six choices], ints
// [entry] both ways. 243 for its launcher: ints [code, type, stack position
// or -1] both ways. 298 for the frame's "&Edit...": texts [net name], ints
// [net choice, selection type, selection code, change-to type, change-to
// code, select by code, change code, change type, layer mask, initialised];
// ends 1, 1928 or 0.
void register_trace_dialogs();
