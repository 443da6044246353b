// The net dialogs: "Create new net" (295), "Edit net" (296) and "Net
// properties" (249). Each ends with its pick button's id when the command
// is to let the user work on the board, and is shown again after it; what
// must survive the round travels in the port's values.
#pragma once
#include <QComboBox>
#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"
#include "shell/dialogs/code_lists.h"

class CGridList;

// Every non-empty net name, sorted.
std::vector<std::string> net_names_sorted();
// Fills a net combo with names; none: the single entry "No nets available"
// and the combo disabled. true when it has nets.
bool fill_net_combo(QComboBox* combo, const std::vector<std::string>& names);

namespace dlg {

class CCreateNewNetDlg : public ui::Dialog {
 public:
  explicit CCreateNewNetDlg(QWidget* parent);
  std::string net_name;
  int32_t code_index = -1;  // entry of the trace-code list; -1: preselect

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;
  void OnOK() override;

 private:
  enum class Created { Yes, Exists, Failed };
  Created Create();
  void OnCreateNext();
  void OnAddPins();
  void UpdateButtons();
  CodeList codes_;
};

class CEditNetDlg : public ui::Dialog {
 public:
  explicit CEditNetDlg(QWidget* parent);
  std::string net_name;
  // Rows of the pin list: reference designator and pin name.
  CGridList* pins() const { return grid_; }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;

 private:
  void FillPins();
  void OnPins(int end_code);
  CGridList* grid_;
  bool has_nets_ = false;
};

class CNetPropertiesDlg : public ui::Dialog {
 public:
  explicit CNetPropertiesDlg(QWidget* parent);
  // Selected net and new name become name; the code is the net's (1 when no
  // net has that name).
  void SetNet(const std::string& name);
  void Apply();
  std::string selected, new_name;
  int32_t code = 1;  // trace code

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;
  void OnOK() override;

 private:
  CodeList codes_;
  bool has_nets_ = false;
};

}  // namespace dlg

// Dialogs 295, 296 and 249 for the port. 295: texts [net name], ints [code
// entry]; ends 1, 1916 or 0. 296: texts [net name]; ends 1, 1918, 1919,
// 1921 or 0. 249: texts [selected net; empty at the first opening]; ends
// 1, 1853 or 0.
void register_net_dialogs();
