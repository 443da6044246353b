// The net dialogs: "Create new net" (295), "Edit net" (296), "Net
// properties" (249), "Hightlight net" (275), "View selective net" (276),
// "Netlist lists" (199) and "Powerplanes" (283). Each ends with its pick button's id when the command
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

class CHighlightNetDlg : public ui::Dialog {
 public:
  explicit CHighlightNetDlg(QWidget* parent);
  std::string net_name;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;
  void OnOK() override;

 private:
  void Highlight();
  bool has_nets_ = false;
};

class CViewSelectiveNetDlg : public ui::Dialog {
 public:
  explicit CViewSelectiveNetDlg(QWidget* parent);
  std::string net_name;
  int32_t pick_mode = 1;  // on while the selective view is not active
  int32_t reset = 0;      // "&Reset" pressed since the last OK

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void Apply(bool add);
  void Step(bool next);
  void ShowPickMode();
  bool has_nets_ = false;
};

class CNetlistListsDlg : public ui::Dialog {
 public:
  explicit CNetlistListsDlg(QWidget* parent);
  int32_t kind = -1;        // 0 the net list, 1 the unconnected pins
  std::string refdes;       // the one component listed; empty: all
  int32_t opened_once = 0;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;

 private:
  void Fill();
};

class CPowerplanesDlg : public ui::Dialog {
 public:
  explicit CPowerplanesDlg(QWidget* parent);
  static constexpr uint32_t kNone = 0xFFFF;
  int32_t layer_index = -1;   // stack position
  std::string net_text;       // " " for no plane
  uint32_t working[32] = {};  // plane net per stack position
  int32_t initialised = 0;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;
  void OnOK() override;

 private:
  void OnLayerChosen();
  void UpdateApply();
  void Apply();
};

}  // namespace dlg

// Dialogs 295, 296 and 249 for the port. 295: texts [net name], ints [code
// entry]; ends 1, 1916 or 0. 296: texts [net name]; ends 1, 1918, 1919,
// 1921 or 0. 249: texts [selected net; empty at the first opening]; ends
// 1, 1853 or 0. 275: no values. 276: texts [net name], ints [reset flag];
// ends 1, 1838 or 0. 199: texts [component], ints [kind, opened once]; ends
// 1831 or 0. 283: texts [net text], ints [initialised, layer index, the
// working nets by stack position]; ends 1, 1869 or 0.
void register_net_dialogs();
