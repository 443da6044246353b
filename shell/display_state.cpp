// Display state and the design's modified state.
#include "core/services.h"

namespace {
struct DisplayState {
  bool modified = false;        // the design changed since the last load or save
  bool ratsnest_stale = false;  // a change needs the ratsnest rebuilt
} g_display;
}  // namespace

int design_mark_modified(int32_t mask) {
  g_display.modified = true;
  if (mask & 0x12C0) g_display.ratsnest_stale = true;
  return 0;
}
