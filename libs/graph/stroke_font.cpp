/*
 * Draws and measures text made of strokes: characters are looked up in a loaded font file, scaled
 * to a cell, rotated and handed point by point to a stroke callback. The callback decides what
 * becomes of the points: the screen one joins them with lines, while measuring swaps in a
 * collector that widens a box. Font, callback, pen and box live in one shared state, so calls must
 * not overlap, and text gives no strokes until a callback is set. font_text_box_calc2 stands
 * apart: it works its box out from length and size alone.
 */
#include "libs/graph/stroke_font.h"

#include <cstdint>
#include <cstdio>

#include "core/services.h"
#include "libs/graph/angles.h"
#include "libs/graph/wide_math.h"
#include "libs/records/memory.h"
#include "libs/records/paths.h"

namespace {

// Rectangle over the whole cell, for characters without a usable glyph.
constexpr uint8_t kBoxGlyph[] = {0x80, 0x70, 0x7D, 0x0D, 0x00, FONT_GLYPH_END};

struct FontState {
  uint8_t* data;                  // the loaded file, null while none
  int32_t size;                   // its length in bytes
  int32_t glyph[FONT_ENTRIES];    // checked glyph offset per entry, -1 for the box glyph
  bool plain_digits;              // digits use entries '0' .. '9', not the alternative ones
  int32_t cols, rows;             // grid: 9 columns, 14 rows
  FontStrokeFn stroke;            // current stroke callback, null for none
  FontStrokeFn saved;             // the one saved callback slot
  int32_t pen_width;              // pen width of the screen callback
  int32_t prev_x, prev_y;         // previous point of the screen callback
  bool box_any;                   // the collector has seen a point
  int32_t bx1, by1, bx2, by2;     // the collector's box
} g_font = {nullptr, 0, {}, true, 9, 14, nullptr, nullptr, 0, 0, 0, false, 0, 0, 0, 0};

// The product is taken in 64 bits before the division; size 100 gives 130.
int32_t cell_height(int32_t size) { return static_cast<int32_t>(static_cast<int64_t>(size) * 1300 / 1000); }

// a + b held to 32 bits: a text placed near the limit of the board range
// (a damaged or hostile file) strokes at the edge instead of wrapping.
int32_t add_sat(int64_t a, int64_t b) { return geo_sat32(a + b); }

void rotated(int32_t& x, int32_t& y, int32_t angle) {
  if (angle != 0) geo_rotate(x, y, angle);
}

// Offset of a glyph that starts inside the file and ends before its end, or
// -1.
int32_t checked_offset(const uint8_t* data, int32_t size, int32_t entry) {
  // The file opens with a table of two-byte offsets, low byte first: entry 65 is read from bytes
  // 130 and 131. The value is signed, so a glyph can start no further in than byte 32767.
  int32_t at = entry * 2;
  if (at + 2 > size) return -1;
  auto off = static_cast<int16_t>(data[at] | (data[at + 1] << 8));
  if (off < 0 || off >= size) return -1;
  // font_draw_char walks a glyph with no length check, so an end mark must be found here or its
  // walk would leave the buffer.
  for (int32_t i = off; i < size; ++i)
    if (data[i] == FONT_GLYPH_END) return off;
  return -1;
}

// The null test on data must come first: unloading leaves the old offsets in the glyph table. The
// pointer returned goes stale when the font is replaced or unloaded.
const uint8_t* glyph_of(uint8_t c) {
  if (!g_font.data) return kBoxGlyph;
  int32_t entry = c;
  if (!g_font.plain_digits && c >= '0' && c <= '9') entry = FONT_ALT_DIGITS + c;
  int32_t off = g_font.glyph[entry];
  return off < 0 ? kBoxGlyph : g_font.data + off;
}

void collect(int32_t x, int32_t y, int32_t) {
  // The first point sets both corners, so old box values never matter as long as box_any was
  // cleared before measuring.
  if (!g_font.box_any) {
    g_font.box_any = true;
    g_font.bx1 = g_font.bx2 = x;
    g_font.by1 = g_font.by2 = y;
    return;
  }
  if (x < g_font.bx1) g_font.bx1 = x;
  if (x > g_font.bx2) g_font.bx2 = x;
  if (y < g_font.by1) g_font.by1 = y;
  if (y > g_font.by2) g_font.by2 = y;
}

// Draws a line over k characters that began at ox, oy. With size 100 the lift is 15 * 130 / 14 =
// 139, above the top grid row at 110. Both ends are turned about the start point, so the line
// follows slanted text.
void draw_overline(int32_t ox, int32_t oy, int32_t k, int32_t w, int32_t size, int32_t angle) {
  int32_t lift = static_cast<int32_t>(static_cast<int64_t>(15) * cell_height(size) / 14);
  int32_t ax = 0, ay = lift, bx = add_sat(0, static_cast<int64_t>(k) * w), by = lift;
  rotated(ax, ay, angle);
  rotated(bx, by, angle);
  g_font.stroke(add_sat(ox, ax), add_sat(oy, ay), 1);
  g_font.stroke(add_sat(ox, bx), add_sat(oy, by), 0);
}

// Rounds up without forming pen_width + 1, which could overflow: 7 gives 4. A negative width
// counts as 0.
int32_t half_pen(int32_t pen_width) { return pen_width >= 0 ? add_sat(pen_width / 2, pen_width % 2) : 0; }

}  // namespace

// Callback and digit choice take effect even when loading fails and 0 is returned; a font loaded
// earlier then stays in use.
int font_init(FontStrokeFn stroke_fn, const char* path, int plain_digits) {
  g_font.cols = 9;
  g_font.rows = 14;
  g_font.stroke = stroke_fn;
  g_font.plain_digits = plain_digits != 0;
  return font_load(path) ? 1 : 0;
}

int font_init_screen(const char* path, int plain_digits) { return font_init(font_stroke_screen, path, plain_digits); }

const uint8_t* font_load(const char* path) {
  FILE* f = path ? path_fopen(path, "rb", nullptr) : nullptr;
  if (!f) return nullptr;
  uint8_t* data = nullptr;
  long len = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) len = std::ftell(f);
  // The upper limit keeps the length, and the length plus one, within 32 bits. The extra byte
  // keeps the request for an empty file above zero; such a file loads, and its characters all
  // become boxes.
  if (len >= 0 && len <= INT32_MAX - 1 && std::fseek(f, 0, SEEK_SET) == 0) {
    data = static_cast<uint8_t*>(mem_alloc_at("DRWFONT1", __LINE__, static_cast<size_t>(len) + 1));
    if (data && std::fread(data, 1, static_cast<size_t>(len), f) != static_cast<size_t>(len)) {
      mem_free(data);
      data = nullptr;
    }
  }
  std::fclose(f);
  if (!data) return nullptr;
  // The old font is dropped only once the new one is fully read, so a failed load changes nothing.
  // The state owns the buffer; callers must not free the returned pointer.
  font_unload();
  g_font.data = data;
  g_font.size = static_cast<int32_t>(len);
  for (int32_t e = 0; e < FONT_ENTRIES; ++e) g_font.glyph[e] = checked_offset(data, g_font.size, e);
  return data;
}

void font_unload() {
  if (g_font.data) mem_free(g_font.data);
  g_font.data = nullptr;
  g_font.size = 0;
}

void font_free() { font_unload(); }

// There is one slot, not a stack: a second push before the pop loses the first callback.
void font_push_stroke(FontStrokeFn fn) {
  g_font.saved = g_font.stroke;
  g_font.stroke = fn;
}

void font_pop_stroke() { g_font.stroke = g_font.saved; }

void font_stroke_screen(int32_t x, int32_t y, int32_t starts_stroke) {
  // A starting point only moves the pen. The line width must already be in the state, where
  // font_draw_text_color puts it.
  if (!starts_stroke) scr_line(g_font.prev_x, g_font.prev_y, x, y, g_font.pen_width);
  g_font.prev_x = x;
  g_font.prev_y = y;
}

// Draws one character and moves ox, oy on to the origin of the next. It calls the stroke callback
// unchecked, so one must be set.
void font_draw_char(uint8_t c, int32_t& ox, int32_t& oy, int32_t w, int32_t size, int32_t angle) {
  const int32_t h = cell_height(size);
  for (const uint8_t* b = glyph_of(c); *b != FONT_GLYPH_END; ++b) {
    int32_t g = *b & 0x7F;
    // The low seven bits number the grid points column by column, and the top bit starts a new
    // stroke. Row 2 is the baseline. With w 80 and size 100, value 40 is column 2, row 12, giving
    // x = 2 * 80 / 8 = 20 and y = 10 * 130 / 13 = 100.
    int32_t col = g / g_font.rows, row = g % g_font.rows;
    auto x = static_cast<int32_t>(static_cast<int64_t>(col) * w / (g_font.cols - 1));
    auto y = static_cast<int32_t>(static_cast<int64_t>(row - 2) * h / (g_font.rows - 1));
    rotated(x, y, angle);
    g_font.stroke(add_sat(ox, x), add_sat(oy, y), (*b & 0x80) ? 1 : 0);
  }
  int32_t ax = w, ay = 0;
  rotated(ax, ay, angle);
  ox = add_sat(ox, ax);
  oy = add_sat(oy, ay);
}

void font_justify(int32_t& x, int32_t& y, int32_t n, int32_t w, int32_t size, int32_t just, int32_t angle) {
  const int64_t len = static_cast<int64_t>(w) * n, h = cell_height(size);
  int32_t dx = 0, dy = 0;
  if (just >= 0 && just <= 8) {
    int32_t col = just % 3, line = just / 3;
    dx = add_sat(0, col == 0 ? 0 : (col == 1 ? -(len >> 1) : -len));
    dy = add_sat(0, line == 0 ? 0 : (line == 1 ? -(h >> 1) : -h));
  }
  rotated(dx, dy, angle);
  x = add_sat(x, dx);
  y = add_sat(y, dy);
}

int font_draw_text(const char* text, int32_t x, int32_t y, int32_t w, int32_t size, int32_t just, int32_t angle) {
  if (w == 0 || size == 0 || !g_font.stroke) return 0;
  font_justify(x, y, font_visible_len(text), w, size, just, angle);
  bool open = false;
  int32_t ox = 0, oy = 0, k = 0;
  for (const char* p = text; *p; ++p) {
    // Each '^' switches the overline on or off and takes no room. In "A^BC^D" the start is noted
    // after A, and the second mark draws a line two characters long from there.
    if (*p == '^') {
      if (open) draw_overline(ox, oy, k, w, size, angle);
      open = !open;
      ox = x;
      oy = y;
      k = 0;
      continue;
    }
    font_draw_char(static_cast<uint8_t>(*p), x, y, w, size, angle);
    ++k;
  }
  // An overline still open when the text ends is drawn up to the last character.
  if (open) draw_overline(ox, oy, k, w, size, angle);
  return 0;
}

void font_draw_text_color(const char* text, int32_t x, int32_t y, int32_t w, int32_t size, int32_t pen_width,
                          int32_t colour, int32_t mode, int32_t just, int32_t angle) {
  // The width stays in the state after the call, for later strokes on the screen.
  g_font.pen_width = pen_width;
  scr_set_draw_mode(0, 1, -1, -1, colour, mode);
  font_draw_text(text, x, y, w, size, just, angle);
}

void font_text_box(const char* text, int32_t x, int32_t y, int32_t w, int32_t size, int32_t pen_width, int32_t just,
                   int32_t angle, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
  g_font.box_any = false;
  // While the collector is in place nothing reaches the screen; the pop must follow before any
  // return.
  font_push_stroke(collect);
  font_draw_text(text, x, y, w, size, just, angle);
  font_pop_stroke();
  if (!g_font.box_any) {
    *x1 = *x2 = x;
    *y1 = *y2 = y;
    // With no strokes the box is the bare anchor point, without the pen margin.
    return;
  }
  const int64_t m = (int64_t{pen_width} + 1) / 2;
  *x1 = add_sat(g_font.bx1, -m);
  *y1 = add_sat(g_font.by1, -m);
  *x2 = add_sat(g_font.bx2, m);
  *y2 = add_sat(g_font.by2, m);
}

// Boxes the text as read at the angle and at half a turn from it, about the same anchor. box_any
// is cleared once, so both passes widen one box. Although it only measures, it leaves the pen
// width and the draw mode changed. Note that angle comes before just here, the reverse of
// font_text_box.
void font_text_box_both(const char* text, int32_t x, int32_t y, int32_t w, int32_t size, int32_t pen_width,
                        int32_t angle, int32_t just, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
  const int32_t opposite = angle > ANGLE_180 ? angle - ANGLE_180 : angle + ANGLE_180;
  g_font.box_any = false;
  font_push_stroke(collect);
  font_draw_text_color(text, x, y, w, size, pen_width, 15, 0, just, angle);
  font_draw_text_color(text, x, y, w, size, pen_width, 15, 0, just, opposite);
  font_pop_stroke();
  // A text without strokes keeps its anchor, so that it is found where it
  // stands.
  if (!g_font.box_any) {
    g_font.bx1 = g_font.bx2 = x;
    g_font.by1 = g_font.by2 = y;
  }
  const int32_t m = half_pen(pen_width);
  *x1 = add_sat(g_font.bx1, -int64_t{m});
  *y1 = add_sat(g_font.by1, -int64_t{m});
  *x2 = add_sat(g_font.bx2, m);
  *y2 = add_sat(g_font.by2, m);
}

void font_text_box_calc2(const char* text, int32_t x, int32_t y, int32_t w, int32_t size, int32_t angle, int32_t just,
                         int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
  const int32_t n = font_visible_len(text);
  const int64_t len = static_cast<int64_t>(n) * w;
  // As unsigned, a negative code becomes large and fails the test below, which leaves the box a
  // single point at the anchor.
  const auto code = static_cast<uint32_t>(just);
  int64_t xl = 0, xr = 0, yb = 0, yt = 0;
  if (code <= 8) {
    const uint32_t col = code % 3, line = code / 3;
    if (col == 1) {
      int64_t m = (len + 1) >> 1;
      xl = -m;
      xr = m;
    } else if (col == 2) {
      xl = -len;
    } else {
      xr = len;
    }
    // Size 100 gives 100 + 21 = 121. Centred, that splits into 61 below and 60 above, so the odd
    // unit is not lost.
    const int64_t d = size + int64_t{size} * 3 / 14;
    if (line == 0) {
      yt = d;
    } else if (line == 1) {
      yb = -((d + 1) >> 1);
      yt = d - ((d + 1) >> 1);
    } else {
      yb = -d;
    }
    for (const char* p = text; *p; ++p)
      if (*p == '^') {
        // One '^' is enough to add the overline's room, and further ones add no more; for 121 that
        // is 8 units.
        yt += d / 14;
        break;
      }
  }
  const int32_t l = add_sat(0, xl), r = add_sat(0, xr), b = add_sat(0, yb), t = add_sat(0, yt);
  // The first two corners are diagonal opposites, which fix the box while its sides stay parallel
  // to the axes. At other angles any of the four can be outermost, so all are turned.
  int32_t cx[4] = {l, r, l, r}, cy[4] = {b, t, t, b};
  int corners = 2;
  if (angle != 0) {
    if (angle % ANGLE_90 != 0) corners = 4;
    for (int i = 0; i < corners; ++i) geo_rotate(cx[i], cy[i], angle);
  }
  int32_t mnx = cx[0], mxx = cx[0], mny = cy[0], mxy = cy[0];
  for (int i = 1; i < corners; ++i) {
    if (cx[i] < mnx) mnx = cx[i];
    if (cx[i] > mxx) mxx = cx[i];
    if (cy[i] < mny) mny = cy[i];
    if (cy[i] > mxy) mxy = cy[i];
  }
  *x1 = add_sat(x, mnx);
  *y1 = add_sat(y, mny);
  *x2 = add_sat(x, mxx);
  *y2 = add_sat(y, mxy);
}

int32_t font_visible_len(const char* text) {
  int32_t n = 0;
  for (const char* p = text; *p; ++p)
    if (*p != '^') ++n;
  return n;
}

// Afterwards font_draw_text returns without drawing until a callback is set again. The collector's
// box can stay as it is, since measuring clears box_any first.
void font_reset() {
  font_unload();
  g_font.plain_digits = true;
  g_font.stroke = nullptr;
  g_font.saved = nullptr;
  g_font.pen_width = 0;
  g_font.prev_x = g_font.prev_y = 0;
}
