// Least forms of services that the input-loop work replaces
// (see pending_services.h): the same contracts without the window behind.
#include "shell/app/pending_services.h"

#include "core/services.h"
#include "shell/status_panes.h"
#include "shell/ui_port.h"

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
