// Shell services the frame's commands call whose window-backed forms come
// with the input-loop and preferences work: the board pickers, the status
// dialogs and the measuring switch. pending_services.cpp holds their least
// forms; each goes when its real one lands.
#pragma once
#include <cstdint>

struct PadHandle;

// The net under a point: 1 cancelled, 0 found (*net set), -1 none (*net
// 0xFFFF, error 70 on the status line).
int32_t net_pick_by_point(int32_t prompt, int32_t* net);
// A pin or via under a point: 1 cancelled, 0 found (*handle set, the caller
// frees it), -1 none (error 33 on the status line).
int32_t pad_pick_by_point(int32_t prompt, PadHandle** handle);
void dlg_board_status();
void dlg_net_info(int32_t net);
// Measuring on (from the cursor position) or off; 0.
int32_t measure_toggle();
