// The shape editor's pad dialogs: "Place pads" (286), a row of pads with
// the values remembered for the program run, and "Change pad settings"
// (290), one pad's name, code, rotation and layers.
#pragma once
#include <QWidget>
#include <cstdint>
#include <string>

#include "platform/ui/dialog.h"

class CCoordEdit;
class QComboBox;

namespace dlg {

// What "Place pads" keeps from one run to the next.
struct PlacePadsRemembered {
  int32_t code = 1;
  int32_t rotation = 0;        // 1/64 degree
  std::string number = "1";    // the next pad's name, advanced by each placement
  int32_t step = 1;
  int32_t x_pitch = 2540000, y_pitch = 0;  // nm
};
PlacePadsRemembered& place_pads_remembered();

class CPlacePadsDlg : public ui::Dialog {
 public:
  explicit CPlacePadsDlg(QWidget* parent);
  int32_t code = -1;
  int32_t step = 0, up_to = 0;
  std::string number;
  int32_t fixed = 0;
  int32_t x_pitch = 0, y_pitch = 0, x = 0, y = 0;  // nm

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;
  void OnOK() override;

 private:
  void Place();
  void EnablePosition();
  CCoordEdit* x_pitch_edit_;
  CCoordEdit* y_pitch_edit_;
};

// The launcher changes the pad after OK; the dialog checks the name
// against the other pads of the shape being edited.
class CChangePadSettingsDlg : public ui::Dialog {
 public:
  explicit CChangePadSettingsDlg(QWidget* parent);
  std::string name;          // at most 20 characters
  std::string current_name;  // the pad's name before the dialog
  int32_t code = -1;
  int32_t rotation = 0;      // degrees 0..359
  uint32_t layers = 0;       // bit n-1 for internal layer n

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;
  void OnOK() override;

 private:
  void OnPadLayers();
};

}  // namespace dlg

// 286: no values (the dialog places the pads). 290 for dlg_change_pad:
// ints [pad code, rotation in degrees, layer mask], texts [pad name] both
// ways.
void register_shape_pad_dialogs();
