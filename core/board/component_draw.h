// Drawing a component on the board: outline, texts, pins and force vector.
#pragma once

struct CompRec;

// Draws the component in the normal mode / erases it.
void cmp_draw(CompRec* comp);
void cmp_erase(CompRec* comp);
