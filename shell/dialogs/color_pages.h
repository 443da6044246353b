// "Layers && Colors" (which layers show and every display colour) and
// "Draw Modes" (OR or XOR per item class, and the drawing styles).
#pragma once
#include <array>
#include <cstdint>
#include <functional>

#include "platform/sys/win_types.h"
#include "shell/dialogs/pref_page.h"

class CColorSwatch;

class CPrefColor : public PrefPage {
 public:
  static constexpr int kLayers = 32, kItems = 11, kSwatches = kLayers + 2 + kItems;
  CPrefColor();
  bool OnInitDialog() override;
  bool OnApply() override;

 protected:
  void Exchange(ui::DataExchange& dx) override;
  bool IsChanged() const override;

 private:
  struct Snapshot {
    std::array<int32_t, kLayers> visible{};
    int32_t silk_shown[2] = {0, 0};
    std::array<COLORREF, kSwatches> colours{};
  };
  Snapshot Take() const;
  std::array<int32_t, kLayers> visible_{};
  int32_t silk_shown_[2] = {0, 0};
  std::array<CColorSwatch*, kSwatches> swatches_{};
  Snapshot snapshot_;
};

class CPrefDrawModes : public PrefPage {
 public:
  static constexpr int kValues = 20;
  CPrefDrawModes();
  bool OnInitDialog() override;
  bool OnApply() override;

 protected:
  void Exchange(ui::DataExchange& dx) override;
  bool IsChanged() const override { return v_ != snapshot_; }

 private:
  // filled, WYSIWYG, drill marks, copper areas, pin mark, pan step
  // position, auto display, then the 13 OR/XOR bits.
  std::array<int32_t, kValues> v_{}, snapshot_{};
};
