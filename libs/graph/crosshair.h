// Cross-hair and rubber bands: what follows the mouse while the core waits
// for a point. Every follower is a crshfunc drawn in exclusive-or, so drawing
// it again erases it; the registry shows, hides and moves them together, and
// draws them once more after the cursor has rested for 0.8 s.
//
// States: hidden (neither flag), shown (drawn with modes 0/1), rested (drawn
// with modes 2/3 after crsh_blink_redraw). crsh_show moves hidden -> shown,
// crsh_blink_step shown -> rested, crsh_hide either -> hidden. The blink
// timer exists exactly while a function is installed.
#pragma once
#include <cstdint>

// Draws at (x, y) in mode 0 (draw), 1 (erase), 2 (redraw after a rest) or 3
// (erase after a rest); the state it returns is kept and picks the next mode
// (2/3 instead of 0/1 while it is not 0).
using crshfunc = int16_t (*)(int32_t x, int32_t y, int32_t mode);
using CrshMoveFn = void (*)(int32_t x, int32_t y);

inline constexpr int32_t CRSH_SLOTS = 20;

// ---- registry and display ----
void crsh_install(crshfunc fn, int32_t x, int32_t y);
void crsh_remove(crshfunc fn);
void crsh_remove_opt(crshfunc fn, int report);
void crsh_remove_all();
int crsh_show();  // 0 drawn now, 1 already drawn
int crsh_hide();  // 0 nothing was drawn, 1 erased
void crsh_hide_one(int32_t slot);
void crsh_blink_redraw();
void crsh_blink_step();
void crsh_set_pos(int32_t x, int32_t y);
void crsh_move(int32_t x, int32_t y);
void crsh_set_move_callback(CrshMoveFn fn);
CrshMoveFn crsh_move_callback();  // null when none is set
int crsh_on();   // returns the previous on flag
int crsh_off();  // returns the previous on flag
int crsh_input_pending();
void crsh_set_saved_word(int32_t word);
int32_t crsh_get_saved_word();
// Installed functions (tests and statistics).
int32_t crsh_count();
int crsh_installed(crshfunc fn);  // 1 when fn is in the table
// Back to the start state: nothing installed, line and box settings reset.
void crsh_reset();

// ---- rubber-band rectangle from the anchor ----
void crsh_box_start(int32_t x, int32_t y);
void crsh_box_start2(int32_t x, int32_t y);
int16_t crsh_box_func(int32_t x, int32_t y, int32_t mode);
void crsh_box_end();
void crsh_set_box_color(int32_t colour);

// ---- rubber-band line from the anchor ----
// Line modes: 0 orthogonal bend that follows the cursor, 1 45-degree bend,
// 2 straight; -1 keeps the current mode.
void crsh_line_start(int32_t x, int32_t y, int32_t mode);
void crsh_line_start_straight(int32_t x, int32_t y);
void crsh_line_end();
void crsh_set_line_mode(int32_t mode);
int32_t crsh_set_line_color(int32_t colour);  // returns the previous colour
void crsh_line_corner(int32_t* x_out, int32_t* y_out);
void crsh_set_anchor(int32_t x, int32_t y);
int16_t crsh_line_func(int32_t x, int32_t y, int32_t mode);
// The bend type (0 45 degrees, 1 horizontal leg first, 2 vertical first, 3
// straight) for a move from (last_x, last_y) to (x, y).
int32_t crsh_line_bend(int32_t bend, int32_t x, int32_t y, int32_t last_x, int32_t last_y);
void crsh_line_draw(int32_t x, int32_t y, int32_t mode, int32_t colour, int32_t bend);

// ---- drawing routines ----
// A line with the pen (solid unless bit 7 of type keeps the current kind).
void gr_draw_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, int32_t colour, int32_t type,
                  int32_t fill, int32_t mode);
// A filled rectangle (fill 1) or its four edges.
void gr_draw_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour, int32_t type, int32_t fill,
                 int32_t mode);
