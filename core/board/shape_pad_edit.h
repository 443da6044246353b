// The pad and label operations of the shape editor: rows of pads, moving,
// turning, changing and deleting pads, moving and changing the name and
// alias labels, their element searches and marks. They work on the
// shape-editor buffers while the editor is open (interaction state 5).
//
// A pad code is drilled when its drill radius is not 0, else a surface
// pad. The editor works with negative rotations for surface pads on the
// bottom side; the record keeps 0..17280 with layer word 2.
#pragma once
#include <cstdint>

struct ShpPad;

// 0 gives -11520, 5760 -5760, 11520 -23040, 17280 -17280; and back.
int32_t rot_to_bottom(int32_t r);
int32_t rot_from_bottom(int32_t r);

// ---- pads ----
// A row of pads named from name (changed in place, its number raised by
// step when number_text is not empty) for first, first + step, .. up to
// last, at (x, y) plus k pitches; asks the position when none is given.
// A name that a pad has moves that pad. 1, or 0 when a pad was refused
// (the pads placed before it stay). The unit letters do not count.
int32_t shp_place_pads(int32_t given, int32_t x, int32_t y, int32_t step, char* name, int32_t first,
                       int32_t last, int32_t x_pitch, char x_unit, int32_t y_pitch, char y_unit,
                       const char* number_text);
// Set once a placement put a pad; cleared when the editor opens a shape,
// so "Place pads" numbers a new shape from 1 again.
int32_t shp_pads_placed();
void shp_pads_placed_set(int32_t placed);
// Puts pad slot n at (x, y) with the new-pad settings: 1, or 0 after error
// 26 (slot 1000 or more) or 13 (another pad at exactly that place). A new
// slot (n = the pad count) takes the pin name; the caller raises the count.
int32_t shp_pad_put(int32_t x, int32_t y, int32_t n, const char* pin, const char* number_text);
void shp_pad_move(ShpPad* pad);
void shp_pad_change(ShpPad* pad);
void shp_pad_delete_ask(ShpPad* pad);
// Removes pad n with its pin name; the pin-1 index follows.
void shp_pad_remove(int32_t n);
// Draws pad n with its pin name; mode bit 1 erases.
void shp_pad_draw(int32_t n, int32_t mode);
void shp_pad_mark(ShpPad* pad, int32_t flag);
void shp_pad_erase_marked(ShpPad* pad);
void shp_pad_draw_marked(ShpPad* pad);
// F2 during a pad move: the next rotation of the cycle.
int32_t shp_pad_key_rotate(int32_t key);
ShpPad* shp_pad_candidate(int32_t x, int32_t y, int64_t* dist2, int32_t* hit);

// ---- labels ----
void shp_name_label_move();
void shp_alias_label_move();
void shp_name_label_change();
void shp_alias_label_change();
void shp_name_label_mark(int32_t flag);
void shp_alias_label_mark(int32_t flag);

// Back to the state at program start (tests).
void shp_pad_edit_reset();
