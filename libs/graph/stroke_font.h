// The vector stroke font of every board text.
//
// "ibm.fnt" (little-endian): 266 signed 16-bit glyph offsets from the start
// of the file (entries 0 .. 255 by character code, entries 256 .. 265 the
// alternative digits '0' .. '9'), then the glyphs. A glyph is a run of
// stroke bytes ended by 255: grid code b & 0x7F is column / 14 (0 .. 8) and
// row % 14 (0 .. 13, row 2 the baseline), bit 7 starts a new stroke.
//
// The file is checked when loaded: an entry whose offset lies outside the
// file, or whose glyph runs to the end of the file without its end byte,
// draws the box glyph instead, as does every character while no font is
// loaded.
//
// Texts: w is the character advance, size the character height; the cell is
// H = size * 13 / 10 high. Text between two '^' carries an overline; '^'
// itself neither draws nor advances. Justification codes 0 .. 8: left,
// middle, right of the baseline (0 .. 2), of the half height (3 .. 5), of
// the top (6 .. 8). Strokes go to the installed stroke callback (the screen
// one draws through scr_line).
#pragma once
#include <cstdint>

// Receives every stroke point in board units; starts_stroke 1 moves the pen.
using FontStrokeFn = void (*)(int32_t x, int32_t y, int32_t starts_stroke);

inline constexpr int32_t FONT_ENTRIES = 266;   // offsets in the file's table
inline constexpr int32_t FONT_ALT_DIGITS = 208;  // entry of an alternative digit: 208 + character
inline constexpr uint8_t FONT_GLYPH_END = 255;

// Sets the 9 x 14 grid, installs stroke_fn, stores the digit flag and loads
// the file. 1 when it was read, else 0 (the box glyph stays in use).
int font_init(FontStrokeFn stroke_fn, const char* path, int plain_digits);
// font_init with font_stroke_screen.
int font_init_screen(const char* path, int plain_digits);
// Reads the file (as named, else along PATH) whole and makes it the font;
// the bytes, or null when it cannot be read (the font is then unchanged).
const uint8_t* font_load(const char* path);
// Frees the loaded font; every character draws the box glyph again.
void font_unload();
void font_free();
// Saves the stroke callback in the one saved slot and installs fn; pop puts
// the saved one back. The slot holds one callback, not a stack.
void font_push_stroke(FontStrokeFn fn);
void font_pop_stroke();
// The screen stroke callback: a line of the current pen width from the
// previous point unless starts_stroke is set; the point becomes the previous.
void font_stroke_screen(int32_t x, int32_t y, int32_t starts_stroke);

// Strokes the text with its origin at (x, y); nothing when w or size is 0
// or no callback is installed. Returns 0.
int font_draw_text(const char* text, int32_t x, int32_t y, int32_t w, int32_t size, int32_t just, int32_t angle);
// Sets the screen pen width and the drawing attributes, then draws.
void font_draw_text_color(const char* text, int32_t x, int32_t y, int32_t w, int32_t size, int32_t pen_width,
                          int32_t colour, int32_t mode, int32_t just, int32_t angle);
// One character at (ox, oy); the origin moves on by one advance.
void font_draw_char(uint8_t c, int32_t& ox, int32_t& oy, int32_t w, int32_t size, int32_t angle);
// Moves the origin of a text of n visible characters for justification just.
void font_justify(int32_t& x, int32_t& y, int32_t n, int32_t w, int32_t size, int32_t just, int32_t angle);

// The box of all stroke points, widened by (pen_width + 1) / 2; a text
// without strokes gives the point box (x, y, x, y).
void font_text_box(const char* text, int32_t x, int32_t y, int32_t w, int32_t size, int32_t pen_width, int32_t just,
                   int32_t angle, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);
// The box of the text at angle and at the opposite angle, widened by half
// the pen width rounded up; leaves the drawing attributes at colour 15,
// mode 0. A text without strokes gives its anchor point widened.
void font_text_box_both(const char* text, int32_t x, int32_t y, int32_t w, int32_t size, int32_t pen_width,
                        int32_t angle, int32_t just, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);
// The box from the character count alone.
void font_text_box_calc2(const char* text, int32_t x, int32_t y, int32_t w, int32_t size, int32_t angle, int32_t just,
                         int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);
// Characters other than '^'.
int32_t font_visible_len(const char* text);

// Back to the start state: no font, no callbacks (tests).
void font_reset();
