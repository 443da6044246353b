// Least forms of services that the input-loop work replaces
// (see pending_services.h): the same contracts without the window behind.
#include "shell/app/pending_services.h"

#include "core/copper/net_highlight.h"
#include "core/copper/pad_store.h"
#include "core/services.h"
#include "shell/status_panes.h"
#include "shell/ui_port.h"

int32_t net_pick_by_point(int32_t prompt, int32_t* net) {
  int32_t x, y;
  if (input_point(prompt, &x, &y) == 1) return 1;
  uint32_t found = 0xFFFF;
  if (net_at_point(x, y, &found)) {
    *net = static_cast<int32_t>(found);
    return 0;
  }
  *net = 0xFFFF;
  err_status(70, 0, 0);
  return -1;
}

int32_t pad_pick_by_point(int32_t prompt, PadHandle** handle) {
  int32_t x, y;
  if (input_point(prompt, &x, &y) == 1) return 1;
  *handle = pad_find_at(x, y, pad_search_margin(), 0);
  if (*handle) return 0;
  err_status(33, 0, 0);
  return -1;
}

void dlg_board_status() {
  DialogValues v;
  ui_port().run_dialog(267, v);
}

void dlg_net_info(int32_t net) {
  DialogValues v{{net}, {}};
  ui_port().run_dialog(270, v);
}

int32_t measure_toggle() {
  measure_mode() = measure_mode() ? 0 : 1;
  if (measure_mode()) {
    int32_t x, y;
    cursor_get_pos(&x, &y);
    input_set_last_point(x, y);
    disp_set_numeric_cursor(1);
  }
  scr_flush();
  return 0;
}
