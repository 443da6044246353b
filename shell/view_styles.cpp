/*
 * Hands out one shared pan step that callers read and assign.
 */
#include "shell/view_styles.h"

int32_t& view_pan_step() {
  static int32_t step = 4;
  return step;
}
