// Three Options pages of switches on core state: "Rule level" (how strict
// the real-time design rule check is), "View Items" (what the view draws)
// and "Group" (what the group operations include).
#pragma once
#include <array>
#include <cstdint>

#include "shell/dialogs/pref_page.h"

class CBitmapStatic;

class CRuleLevelPage : public PrefPage {
 public:
  CRuleLevelPage();
  bool OnInitDialog() override;
  bool OnApply() override;

 protected:
  void Exchange(ui::DataExchange& dx) override;
  bool IsChanged() const override;

 private:
  int32_t level_ = -1;
};

class CVisualGrid : public PrefPage {
 public:
  static constexpr int kItems = 20;
  CVisualGrid();
  bool OnInitDialog() override;
  bool OnApply() override;

 protected:
  void Exchange(ui::DataExchange& dx) override;
  bool IsChanged() const override { return values_ != snapshot_; }

 private:
  void Read();
  void EnableOutlineTexts();
  std::array<int32_t, kItems> values_{}, snapshot_{};
};

class CBlckLayer : public PrefPage {
 public:
  CBlckLayer();
  bool OnInitDialog() override;
  bool OnApply() override;
  // The preview bitmap of a 4-bit group mask.
  static int32_t PreviewBitmap(int32_t mask);
  CBitmapStatic* preview() const { return preview_; }

 protected:
  void Exchange(ui::DataExchange& dx) override;
  bool IsChanged() const override;

 private:
  void Read();
  int32_t Mask() const;
  std::array<int32_t, 4> members_{};
  CBitmapStatic* preview_ = nullptr;
};
