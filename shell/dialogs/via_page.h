// "Traces && Vias": the defaults the trace commands draw with: fixed or
// variable width, the routing angle, the default via, where a via sits
// relative to the grid point, its rotation and the default pad stack.
#pragma once
#include <cstdint>

#include "shell/dialogs/code_lists.h"
#include "shell/dialogs/pref_page.h"

class CGridList;
class CBitmapStatic;
class CViaShiftButton;

class CViaPage : public PrefPage {
 public:
  CViaPage();
  bool OnInitDialog() override;
  bool OnApply() override;
  // The preview bitmap of a via shift 0 to 4.
  static int32_t PreviewBitmap(int32_t shift);
  CGridList* layers() const { return layers_; }
  CViaShiftButton* shift_button() const { return shift_; }
  CBitmapStatic* preview() const { return preview_; }
  // A double click in the layer grid: the first selected row flips.
  void ToggleLayer();

 protected:
  void Exchange(ui::DataExchange& dx) override;
  bool IsChanged() const override;

 private:
  struct Values {
    int32_t trace_type = 0, angle = 1, all_angle = 0, rotation = 0, via = 0, shift = 0;
    uint32_t pad_stack = 0;
    bool operator==(const Values&) const = default;
  };
  static Values Core();
  void AngleRule();
  void OnAllAngles();
  void OnShift();
  Values v_;
  CodeList vias_;
  CGridList* layers_ = nullptr;
  CBitmapStatic* preview_ = nullptr;
  CViaShiftButton* shift_ = nullptr;
};
