#include "core/board/component_draw.h"

// The component drawing is not built yet: until it is, components are drawn
// by the next full redraw only.
void cmp_draw(CompRec*) {}
void cmp_erase(CompRec*) {}
