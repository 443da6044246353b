// Moving and turning the reference and value texts of placed components:
// the user points at a text (or the caller names the component) and places
// it with further clicks while its box follows the cursor; F2 turns it.
#pragma once
#include <cstdint>

#include "libs/graph/crosshair.h"

struct CompRec;

int32_t cmp_text_move_cmd();                 // 1, or 0 when no text can be found
int32_t cmp_text_move_component(CompRec* comp);
// given: only comp's texts (set by cmp_text_move_component).
int32_t cmp_text_move_interactive(int32_t given);
int cmp_text_nearest(CompRec* comp);
int32_t cmp_text_key_rotate(int32_t key);    // F2; 0
int16_t cmp_text_ghost(int32_t x, int32_t y, int32_t mode);
void cmp_text_orient_status();
// The moving-text drawing with its anchor while a text moves, else null;
// the component zoom keys put it back after a zoom.
crshfunc cmp_text_moving(int32_t* x, int32_t* y);
// Back to the start state (tests).
void cmp_texts_reset();
