#include "core/board/edit_mode.h"

namespace {
struct EditMode {
  EditModeEnd end = nullptr;  // pending end handler, null when none
} g_edit;
}  // namespace

void edit_mode_set_end(EditModeEnd fn) { g_edit.end = fn; }

EditModeEnd edit_mode_get_end() { return g_edit.end; }

void edit_mode_end() {
  EditModeEnd fn = g_edit.end;
  // Cleared first: the handler may begin another mode and register its own.
  g_edit.end = nullptr;
  if (fn) fn();
}
