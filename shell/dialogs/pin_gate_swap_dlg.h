// "Pin & Gate swap" (dialog 113): the swap level, the method and the
// iteration counts of the automatic method. The two counts can be edited
// only while "Automatic" is chosen.
#pragma once
#include <cstdint>

#include "platform/ui/dialog.h"

class CPinGateSwapDlg : public ui::Dialog {
 public:
  explicit CPinGateSwapDlg(QWidget* parent = nullptr);
  int32_t level = 0;       // 0..4
  int32_t method = 2;      // 0 manual gates, 1 manual pins, 2 automatic
  int32_t gate_iter = 10;
  int32_t pin_iter = 10;

 protected:
  void DoDataExchange(ui::DataExchange& dx) override;
  bool OnInitDialog() override;

 private:
  void EnableCounts();
};

// Registers the dialog for the core's resource id 113 (DialogValues ints:
// level, method, gate iterations, pin iterations).
void register_swap_dialogs();
