// The copper-area dialogs: "Create Copper Area" (239), "Change Copper Area"
// (240) and the "Vertices edit" tool window (282).
//
// Values by position:
//   239 texts [net name, "" for no net]; ints [trace code, clearance, fill
//       pattern value, fill distance, thermal-relief code, shown before].
//       The opener keeps them across runs (after 1830 and after each area):
//       the first showing, without the last int, starts from the defaults.
//       Results 1 (place), 0 (cancel) or 1830 ("&Select net >>").
//   240 ints [action 0 none / 1 delete islands / 2 edit vertices (out),
//       net number (0xFFFF none), trace code, clearance, fill pattern value,
//       fill distance, thermal-relief code, needs update (out)], as the
//       area launcher hands them in from the area's record. 1 OK, 0 Cancel.
//   282 1 "&Close" (or closed); after one of the vertex operations ran,
//       its button's id (the opener shows it again).
#pragma once
#include <QComboBox>
#include <QPixmap>
#include <cstdint>
#include <string>

#include "platform/ui/dialog.h"
#include "shell/dialogs/code_lists.h"
#include "shell/ui_port.h"

namespace dlg {

// The thermal-relief code of the three flags: 1 for all, else twice the
// mask standard 1 + SMD 2 + vias 4; and back.
int32_t thermal_code(bool standard, bool smd, bool vias);
void thermal_flags(int32_t code, bool* standard, bool* smd, bool* vias);
// Bitmaps 200, 177, 193, 195, 186, 194, 183: the fill patterns of list
// positions 0 to 6.
QPixmap fill_pattern_bitmap(int32_t position);

// The settings both area dialogs show.
class CCopperAreaSettingsDlg : public ui::Dialog {
 public:
  CCopperAreaSettingsDlg(int template_id, QWidget* parent);

 protected:
  void BuildSettings();
  void DoDataExchange(ui::DataExchange& dx) override;
  void OnCodeChosen();
  void OnPatternChosen();
  void EnableDistance();
  // The fill distance the pattern and the code give.
  int32_t DistanceOf(int32_t code) const;
  void FillNetList();
  void FillCodeList();

  CodeList codes_;
  std::string net_name_ = " ";
  int32_t code_ = -1, clearance_ = 0, pattern_ = 0, distance_ = 0;   // pattern: list position
  int32_t standard_ = 1, smd_ = 1, vias_ = 1;
};

class CCreateCopperAreaDlg : public CCopperAreaSettingsDlg {
 public:
  explicit CCreateCopperAreaDlg(QWidget* parent = nullptr);
  void Load(const DialogValues& v);
  void Store(DialogValues& v) const;

 protected:
  bool OnInitDialog() override;

 private:
  bool first_run_ = true;
};

class CChangeCopperAreaDlg : public CCopperAreaSettingsDlg {
 public:
  explicit CChangeCopperAreaDlg(const DialogValues& area, QWidget* parent = nullptr);
  void Store(DialogValues& v) const;
  // The net, trace code, clearance or thermal code differ from the area's.
  bool NeedsUpdate() const;
  int32_t action() const { return action_; }

 protected:
  bool OnInitDialog() override;

 private:
  DialogValues area_;
  int32_t action_ = 0;
};

class CVerticesEditDlg : public ui::Dialog {
 public:
  explicit CVerticesEditDlg(QWidget* parent = nullptr);
  // The vertex button pressed (1864, 1075, 1076), 0 for "&Close".
  int32_t pressed() const { return pressed_; }

 private:
  int32_t pressed_ = 0;
};

}  // namespace dlg

// Registers 239, 240 and 282.
void register_copper_area_dialogs();
