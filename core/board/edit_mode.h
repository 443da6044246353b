// The end handler of the editing mode in progress: a mode's begin routine
// registers it, and the next command that needs another mode runs it first.
#pragma once
#include <cstdint>

using EditModeEnd = int32_t (*)();

void edit_mode_set_end(EditModeEnd fn);
EditModeEnd edit_mode_get_end();
// Calls the pending handler once and clears it; nothing when none is pending.
void edit_mode_end();
