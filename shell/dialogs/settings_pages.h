// "Board settings" (values of the open design and its technology) and
// "System settings" (the unit and the automatic save).
#pragma once
#include <cstdint>
#include <string>

#include "shell/dialogs/pref_page.h"
#include "shell/view/coord_edit.h"

// Edits a working copy of the board's values. The members hold what was last loaded or exchanged,
// while the two grid lists parse their own combos, so unit_ must match the unit those combos were
// filled in.
class CParmBoardSettings : public PrefPage {
 public:
  CParmBoardSettings();
  bool OnInitDialog() override;
  bool OnSetActive() override;
  bool OnKillActive() override;
  bool OnApply() override;
  void OnMaxLayers();
  void OnLaminationDone();

 protected:
  void Exchange(ui::DataExchange& dx) override;
  bool IsChanged() const override;

 private:
  void ShowGrids();
  bool Validate();
  std::string customer_, lamination_;
  int32_t unit_ = 1, hist_step_ = 0, tolerance_ = 0, outline_ = 0;
  int32_t wave_ = 0, over_top_ = 0, over_bottom_ = 0, layers_ = 0;
  // The visual grid as last loaded or applied, which IsChanged compares with.
  int32_t visual_copy_ = 0;
  CGridSizeList mouse_grid_, visual_grid_;
};

class CParmSystemSettings : public PrefPage {
 public:
  CParmSystemSettings();
  bool OnInitDialog() override;
  bool OnKillActive() override;
  bool OnApply() override;

 protected:
  void Exchange(ui::DataExchange& dx) override;
  bool IsChanged() const override;

 private:
  bool IntervalCheck();
  // unit_ is 1 for inches and 0 for metric; time_ is in seconds.
  int32_t unit_ = 1, on_ = 0, time_ = 300;
};
