// The built-in router's option pages, each opened alone in a sheet by the
// frame: "Options" (method, wire sort, vias, hugging, backup time) and
// "Layer Direction" (the preferred direction of every copper layer, or the
// layer left out of routing). Both read the settings when they open and
// store them only on OK or Apply, and only when something differs.
#pragma once
#include <cstdint>

#include "shell/dialogs/pref_page.h"

class CAutoRouteOptions : public PrefPage {
 public:
  CAutoRouteOptions();
  bool OnInitDialog() override;
  bool OnApply() override;

 protected:
  void Exchange(ui::DataExchange& dx) override;
  bool IsChanged() const override;

 private:
  struct Values {
    int32_t method = -1, sort = -1, allow_shift = 0, hugging = 0, no_vias = 0, reduce_after = 0,
            backup_time = 0;
    bool operator==(const Values&) const = default;
  };
  static Values Current();
  Values v_;
};

class CAutoRouteLayerSetup : public PrefPage {
 public:
  static constexpr int kRows = 32;
  CAutoRouteLayerSetup();
  bool OnInitDialog() override;
  bool OnApply() override;
  static int CheckId(int row);
  static int ListId(int row);

 protected:
  void Exchange(ui::DataExchange& dx) override;
  bool IsChanged() const override;

 private:
  void ShowRow(int row);
  void OnCheck(int row);
  int32_t checked_[kRows] = {};
  int32_t selection_[kRows] = {};
};
