// The trace bar (dialog bar 106): the options new traces are placed with.
// Radio groups for the draw angle, the method and the type; lists of the
// active layer pair, the trace codes and the via codes; the via-shift
// button. Each control sets the core's value at once; the Update*
// functions bring the controls back in line with the core.
#pragma once
#include <QComboBox>
#include <QRadioButton>
#include <QWidget>
#include <cstdint>

class CViaShiftButton;

class CTraceBar : public QWidget {
 public:
  explicit CTraceBar(QWidget* parent = nullptr);

  void InitControls();
  void UpdateOptions();
  void UpdateLayers();
  void UpdateTraceCodes(int32_t rebuild);
  void UpdateViaCodes(int32_t rebuild);
  void UpdateViaShift();
  // The view's refresh while the bar shows: the via shift, the options and
  // the code lists, rebuilt when the board unit changed or force is set.
  void Refresh(int32_t force);

  CViaShiftButton* via_shift_button() const { return shift_; }

 private:
  void TransferOptions();
  void OnAngle();
  void OnMethod();
  void OnType();
  void OnLayer(int index);
  void OnViaShift();

  QRadioButton* angle_[3];   // 1512 "90", 1513 "45 + 90", 1514 "all angles"
  QRadioButton* method_[2];  // 1052 straight, 1047 arc
  QRadioButton* type_[2];    // 1041 fixed, 1054 variable
  QComboBox* layers_;        // 1865
  QComboBox* widths_;        // 1866, item data: the trace code
  QComboBox* vias_;          // 1455, entry 0 "Calculated", then the via list
  CViaShiftButton* shift_;   // 1134
  int32_t angle_index_ = -1, type_index_ = -1, method_index_ = -1;
  int32_t shown_code_ = -1, shown_via_ = -1, shown_shift_ = -1;
  int32_t shown_unit_ = -1;
};
