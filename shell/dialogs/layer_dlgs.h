// The layer and coordinate dialogs: "Set active layers" (280), "Select
// layers" (300), "Area select" (301), "Board reference point" (274) and
// "Specify coordinate" (263). Layers are shown by stack position.
#pragma once
#include <QWidget>
#include <cstdint>

#include "platform/ui/dialog.h"

namespace dlg {

class CSetActiveLayersDlg : public ui::Dialog {
 public:
  explicit CSetActiveLayersDlg(QWidget* parent);
  int32_t a = 0, b = 0;  // stack positions

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void Fill();
  void OnChosen(int id);
};

class CSelectLayersDlg : public ui::Dialog {
 public:
  CSelectLayersDlg(uint32_t mask, QWidget* parent);
  uint32_t GetLayerMask() const { return mask_; }
  // The check box standing for stack position p of a design with n layers.
  static int box_of_position(int32_t p, int32_t n);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void TickAll(bool on);
  uint32_t mask_;
};

class CAreaSelectDlg : public ui::Dialog {
 public:
  CAreaSelectDlg(int32_t mode, QWidget* parent);
  int32_t mode;  // 0 entire board, 1 inside, 2 outside

 protected:
  void DoDataExchange(ui::DataExchange& dx) override;
};

// Two coordinate edits (nm, -1,000,000,000 to 1,000,000,000).
class CCoordPairDlg : public ui::Dialog {
 public:
  CCoordPairDlg(int template_id, int x_edit, int y_edit, QWidget* parent);
  int32_t x = 0, y = 0;

 protected:
  void DoDataExchange(ui::DataExchange& dx) override;

 private:
  int x_edit_, y_edit_;
};

class CBoardReferencePointDlg : public CCoordPairDlg {
 public:
  explicit CBoardReferencePointDlg(QWidget* parent);
  int32_t by_mouse = 0;
};

class CSpecifyCoordinateDlg : public CCoordPairDlg {
 public:
  explicit CSpecifyCoordinateDlg(QWidget* parent);
  void SetPosition(int32_t px, int32_t py) { x = px, y = py; }
};

}  // namespace dlg

// For the port: 280 (no values; OK sets the core's active layers), 300
// ints [layer mask] both ways, 301 ints [mode] both ways, 274 ints [x, y,
// set by mouse] (x, y in: the reference point; out: where it moves), 263
// ints [x, y] both ways.
void register_layer_dialogs();
