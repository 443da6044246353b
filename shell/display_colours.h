// The program's display colours: the 32-entry colour table the core names
// colours by (index 0 to 31), and the background colour. Kept with the
// canvas, read and written by the settings and the colour pages.
#pragma once
#include <cstdint>

#include "platform/sys/win_types.h"

COLORREF scr_get_background_color();
// Stores the colour only; CDrawCanvas::SetBackgroundColor rebuilds a canvas.
void scr_set_background_color(COLORREF colour);
// An index below 0 addresses entry 0, one above 31 entry 31.
COLORREF scr_get_palette_color(int32_t index);
void scr_set_palette_color(int32_t index, COLORREF colour);
