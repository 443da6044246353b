/*
 * Maps the dialog's method to a swap: 0 swaps gates by hand, 1 pins by hand, and other values,
 * such as the preset 2, run automatically.
 */
#include "shell/app/swap_command.h"

#include "core/board/edit_mode.h"
#include "core/route/swap.h"
#include "core/services.h"
#include "shell/dialog_state.h"

void swap_command() {
  if (swap_mode_begin()) {
    int32_t method = 2;
    if (pin_gate_swap_dialog(&method)) {
      if (method == 0) swap_manual_gate();
      else if (method == 1) swap_manual_pin();
      else swap_auto_run();
      design_log_add(21);
    }
  }
  edit_mode_end();
}
