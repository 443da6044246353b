// The trace dialogs. So far "Chamfer corners" (115): the chamfer grid as
// one to six times the current grid, in mil; the command chamfers after OK.
#pragma once
#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"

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

}  // namespace dlg

// Dialog 115 for the command's least form: texts [the six choices], ints
// [entry] both ways.
void register_trace_dialogs();
