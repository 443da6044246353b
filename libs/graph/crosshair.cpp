/*
 * Keeps a table of follower functions drawn at the cursor, and erases and redraws them as it
 * moves, rests or changes settings. Drawing is exclusive-or, so an erase must repeat the last draw
 * with the same position, anchor, colour and bend; the colour, line mode and anchor setters
 * therefore hide first, change g_crsh, then show. crsh_move goes through crsh_set_pos, which
 * redraws on a change and otherwise lets crsh_blink_step look at the rest timer. The rectangle and
 * line bands are two such functions sharing one anchor.
 */
#include "libs/graph/crosshair.h"

#include <cstdlib>

#include "core/services.h"
#include "libs/base/timers.h"

namespace {

constexpr int32_t kBlink = 80;  // rest before the redraw, hundredths of a second

struct CrshState {
  crshfunc fn[CRSH_SLOTS];        // installed functions, from slot 0 without gaps
  int16_t state[CRSH_SLOTS];      // state each returned last
  int32_t count;                  // installed functions
  int32_t x, y;                   // cursor position
  int shown;                      // drawn with modes 0/1
  int rest;                       // drawn with modes 2/3 after a rest
  int on;                         // cross-hair switched on
  TmrTimer* blink;                // rest timer, while something is installed
  CrshMoveFn move_cb;             // told of every new position
  int32_t reported_x, reported_y;  // last position told to move_cb
  int forced;                     // a cursor move waits: redraw even in place
  int32_t ax, ay;                 // anchor of both rubber bands
  int32_t box_colour;             // rubber rectangle colour
  int32_t line_colour;            // rubber line colour
  int32_t line_mode;              // 0 orthogonal following, 1 45 degrees, 2 straight
  int32_t bend;                   // bend type of the line as last drawn
  int32_t line_x, line_y;         // cursor at the last line draw
  int32_t corner_x, corner_y;     // bend point as last drawn
  int32_t saved;                  // the callers' saved word
};

// Positional and repeated in crsh_reset, so a new or moved field means changing both; the 1 is on,
// the two 15s are the band colours.
CrshState g_crsh = {{}, {}, 0, 0, 0, 0, 0, 1, nullptr, nullptr, 0, 0, 0, 0, 0, 15, 15, 0, 0, 0, 0, 0, 0, 0};

int32_t find(crshfunc fn) {
  for (int32_t i = 0; i < g_crsh.count; ++i)
    if (g_crsh.fn[i] == fn) return i;
  return -1;
}

void restart_blink() {
  if (g_crsh.blink) tmr_start(g_crsh.blink, kBlink);
}

int32_t sign_towards(int32_t from, int32_t to) { return to >= from ? 1 : -1; }

}  // namespace

void crsh_install(crshfunc fn, int32_t x, int32_t y) {
  if (g_crsh.blink)
    tmr_start(g_crsh.blink, kBlink);
  else
    g_crsh.blink = tmr_create(kBlink);
  // Erase before the table and the anchor change: an erase call to the new function would draw it,
  // and a band erased from another anchor would leave its old picture behind.
  crsh_hide();
  if (find(fn) >= 0) {
    stat_printf("\n\rDouble entry of 'crshfunc': %s (%d) ", __FILE__, __LINE__);
    return;
  }
  if (g_crsh.count == CRSH_SLOTS) {
    stat_printf("\n\rOut of 'crshfunc' array: %s (%d) ", __FILE__, __LINE__);
    return;
  }
  g_crsh.fn[g_crsh.count] = fn;
  g_crsh.state[g_crsh.count] = 0;
  ++g_crsh.count;
  g_crsh.ax = x;
  g_crsh.ay = y;
  crsh_show();
}

void crsh_remove(crshfunc fn) { crsh_remove_opt(fn, 1); }

void crsh_remove_opt(crshfunc fn, int report) {
  int32_t slot = find(fn);
  if (slot < 0) {
    if (report) stat_printf("\n\rAttempt to remove a not installed crshfunc: %s (%d) ", __FILE__, __LINE__);
    return;
  }
  // Erased while the slot still holds it. The later functions then move down together with their
  // states, because a state picks that function's next mode.
  crsh_hide_one(slot);
  for (int32_t i = slot; i + 1 < g_crsh.count; ++i) {
    g_crsh.fn[i] = g_crsh.fn[i + 1];
    g_crsh.state[i] = g_crsh.state[i + 1];
  }
  // The drawn flags stay, since the remaining functions are still on the screen; with none left
  // the next crsh_hide only clears them.
  --g_crsh.count;
  if (g_crsh.count == 0) {
    tmr_free(g_crsh.blink);
    g_crsh.blink = nullptr;
  }
}

void crsh_remove_all() {
  crsh_hide();
  g_crsh.count = 0;
  tmr_free(g_crsh.blink);
  g_crsh.blink = nullptr;
}

int crsh_show() {
  if (g_crsh.shown || g_crsh.rest) return 1;
  for (int32_t i = 0; i < g_crsh.count; ++i) g_crsh.state[i] = g_crsh.fn[i](g_crsh.x, g_crsh.y, 0);
  g_crsh.shown = 1;
  return 0;
}

int crsh_hide() {
  if (!g_crsh.shown && !g_crsh.rest) return 0;
  if (g_crsh.shown) {
    for (int32_t i = 0; i < g_crsh.count; ++i) g_crsh.state[i] = g_crsh.fn[i](g_crsh.x, g_crsh.y, 1);
    g_crsh.shown = 0;
  }
  if (g_crsh.rest) {
    for (int32_t i = 0; i < g_crsh.count; ++i)
      g_crsh.state[i] = g_crsh.fn[i](g_crsh.x, g_crsh.y, g_crsh.state[i] ? 3 : 1);
    g_crsh.rest = 0;
  }
  return 1;
}

void crsh_hide_one(int32_t slot) {
  if (g_crsh.shown) g_crsh.state[slot] = g_crsh.fn[slot](g_crsh.x, g_crsh.y, 1);
  if (g_crsh.rest) g_crsh.state[slot] = g_crsh.fn[slot](g_crsh.x, g_crsh.y, g_crsh.state[slot] ? 3 : 1);
}

// The mode comes from the state the preceding erase returned: over show, hide, redraw and hide, a
// function that always returns 1 is called with 0, 1, 2, 3, one that always returns 0 with 0, 1,
// 0, 1.
void crsh_blink_redraw() {
  if (g_crsh.rest) return;
  for (int32_t i = 0; i < g_crsh.count; ++i)
    g_crsh.state[i] = g_crsh.fn[i](g_crsh.x, g_crsh.y, g_crsh.state[i] ? 2 : 0);
  g_crsh.rest = 1;
}

void crsh_blink_step() {
  // Acts once per rest: after the redraw the rest flag blocks further ones until crsh_hide clears
  // it.
  if (!g_crsh.blink || tmr_remaining(g_crsh.blink) != 0 || g_crsh.rest) return;
  crsh_hide();
  crsh_blink_redraw();
  tmr_start(g_crsh.blink, kBlink);
}

void crsh_set_pos(int32_t x, int32_t y) {
  if (x != g_crsh.x || y != g_crsh.y || g_crsh.forced) {
    restart_blink();
    // The functions are handed g_crsh.x and g_crsh.y, so the erase has to come before the new
    // position is stored.
    crsh_hide();
    g_crsh.x = x;
    g_crsh.y = y;
    crsh_show();
  } else {
    crsh_blink_step();
  }
  g_crsh.forced = 0;
}

void crsh_move(int32_t x, int32_t y) {
  crsh_set_pos(x, y);
  // Compared with the last reported position, because crsh_set_pos alone moves the cursor without
  // a report. It is recorded even without a callback, so one set later learns it at once.
  if (x == g_crsh.reported_x && y == g_crsh.reported_y) return;
  if (g_crsh.move_cb) g_crsh.move_cb(x, y);
  g_crsh.reported_x = x;
  g_crsh.reported_y = y;
}

void crsh_set_move_callback(CrshMoveFn fn) {
  g_crsh.move_cb = fn;
  if (fn) fn(g_crsh.reported_x, g_crsh.reported_y);
}

CrshMoveFn crsh_move_callback() { return g_crsh.move_cb; }

int crsh_on() {
  int was = g_crsh.on;
  g_crsh.on = 1;
  crsh_show();
  return was;
}

int crsh_off() {
  int was = g_crsh.on;
  g_crsh.on = 0;
  crsh_hide();
  return was;
}

int crsh_input_pending() {
  evq_poll_mouse();
  core_event ev{};
  if (evq_peek(&ev) == 0) return 0;
  // Kinds 0 and 2 leave forced alone; kind 1 sets it, so that the next crsh_set_pos redraws even
  // in place; any other kind clears it and counts as no input.
  if (ev.kind == 0 || ev.kind == 2) return 1;
  if (ev.kind == 1) {
    g_crsh.forced = 1;
    return 1;
  }
  g_crsh.forced = 0;
  return 0;
}

void crsh_set_saved_word(int32_t word) { g_crsh.saved = word; }
int32_t crsh_get_saved_word() { return g_crsh.saved; }
int32_t crsh_count() { return g_crsh.count; }
int crsh_installed(crshfunc fn) { return find(fn) >= 0 ? 1 : 0; }

void crsh_reset() {
  tmr_free(g_crsh.blink);
  g_crsh = CrshState{{}, {}, 0, 0, 0, 0, 0, 1, nullptr, nullptr, 0, 0, 0, 0, 0, 15, 15, 0, 0, 0, 0, 0, 0, 0};
}

// ---- rubber-band rectangle ----

void crsh_box_start(int32_t x, int32_t y) { crsh_install(crsh_box_func, x, y); }
void crsh_box_start2(int32_t x, int32_t y) { crsh_box_start(x, y); }

int16_t crsh_box_func(int32_t x, int32_t y, int32_t mode) {
  (void)mode;
  // The mode does not matter, as the same box drawn again erases itself; returning 0 keeps the
  // registry to modes 0 and 1.
  gr_draw_box(g_crsh.ax, g_crsh.ay, x, y, g_crsh.box_colour, 0, 0, 1);
  return 0;
}

void crsh_box_end() { crsh_remove(crsh_box_func); }

void crsh_set_box_color(int32_t colour) {
  crsh_hide();
  g_crsh.box_colour = colour;
  crsh_show();
}

// ---- rubber-band line ----

void crsh_line_start(int32_t x, int32_t y, int32_t mode) {
  if (mode != -1) g_crsh.line_mode = mode;
  crsh_install(crsh_line_func, x, y);
}

void crsh_line_start_straight(int32_t x, int32_t y) { crsh_line_start(x, y, 2); }
void crsh_line_end() { crsh_remove(crsh_line_func); }

void crsh_set_line_mode(int32_t mode) {
  if (mode == -1) return;
  crsh_hide();
  g_crsh.line_mode = mode;
  crsh_show();
}

int32_t crsh_set_line_color(int32_t colour) {
  crsh_hide();
  int32_t was = g_crsh.line_colour;
  g_crsh.line_colour = colour;
  crsh_show();
  return was;
}

void crsh_line_corner(int32_t* x_out, int32_t* y_out) {
  *x_out = g_crsh.corner_x;
  *y_out = g_crsh.corner_y;
}

void crsh_set_anchor(int32_t x, int32_t y) {
  crsh_off();
  g_crsh.ax = x;
  g_crsh.ay = y;
  crsh_on();
}

int16_t crsh_line_func(int32_t x, int32_t y, int32_t mode) {
  // The erase repeats the stored bend, since one worked out anew could differ from the line on the
  // screen.
  if (mode == 1) {
    crsh_line_draw(x, y, mode, g_crsh.line_colour, g_crsh.bend);
    return 0;
  }
  g_crsh.bend = crsh_line_bend(g_crsh.bend, x, y, g_crsh.line_x, g_crsh.line_y);
  crsh_line_draw(x, y, mode, g_crsh.line_colour, g_crsh.bend);
  g_crsh.line_x = x;
  g_crsh.line_y = y;
  return 0;
}

// In line mode 0 a bend type lasts until the cursor crosses the anchor's column (2) or row (1,
// which wins over 2). With the anchor at (0, 0), a move from (10, 5) to (-1, 5) gives 2, one to
// (-1, -5) gives 1.
int32_t crsh_line_bend(int32_t bend, int32_t x, int32_t y, int32_t last_x, int32_t last_y) {
  if (g_crsh.line_mode == 1) return 0;
  if (g_crsh.line_mode == 2) return 3;
  if ((last_x <= g_crsh.ax) != (x <= g_crsh.ax)) bend = 2;
  if ((y > g_crsh.ay) != (last_y > g_crsh.ay)) return 1;
  if (bend != 0) return bend;
  // With no type yet the shorter leg goes first: an offset of (10, 4) gives 2, equal offsets give
  // 1.
  return std::abs((int64_t)y - g_crsh.ay) < std::abs((int64_t)x - g_crsh.ax) ? 2 : 1;
}

void crsh_line_draw(int32_t x, int32_t y, int32_t mode, int32_t colour, int32_t bend) {
  int32_t ax = g_crsh.ax, ay = g_crsh.ay;
  bool draw = mode == 0 || mode == 1;
  if (bend == 3) {
    g_crsh.corner_x = x;
    g_crsh.corner_y = y;
    if (draw) gr_draw_line(ax, ay, x, y, 0, colour, 1, 0, 1);
    return;
  }
  int64_t h = std::abs((int64_t)x - ax), v = std::abs((int64_t)y - ay), m = h < v ? h : v;
  int64_t cx = x, cy = ay;
  if (bend == 2) {
    cx = ax;
    cy = y;
  } else if (bend == 0) {
    // The diagonal leg starts at the anchor while the longer offset is under 8/3 of the shorter,
    // else it ends at the cursor. From (0, 0), the cursor (10, 20) has 60 < 80 and bends at (10,
    // 10); (10, 30) has 90 >= 80 and bends at (0, 20).
    if (h < v) {
      if (3 * v < 8 * h) {
        cx = x;
        cy = ay + sign_towards(ay, y) * m;
      } else {
        cx = ax;
        cy = y - sign_towards(ay, y) * h;
      }
    } else if (3 * h < 8 * v) {
      cx = ax + sign_towards(ax, x) * m;
      cy = y;
    } else {
      cx = x - sign_towards(ax, x) * v;
      cy = ay;
    }
  }
  // A corner on the anchor, as type 1 gives with the cursor straight above it, moves to the
  // cursor, so that crsh_line_corner reports the far end of the line.
  if (cx == ax && cy == ay) {
    cx = x;
    cy = y;
  }
  g_crsh.corner_x = (int32_t)cx;
  g_crsh.corner_y = (int32_t)cy;
  if (!draw) return;
  gr_draw_line((int32_t)cx, (int32_t)cy, x, y, 0, colour, 1, 0, 1);
  gr_draw_line(ax, ay, (int32_t)cx, (int32_t)cy, 0, colour, 1, 0, 1);
}

// ---- drawing routines ----

void gr_draw_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, int32_t colour, int32_t type,
                  int32_t fill, int32_t mode) {
  scr_set_draw_mode((type & 0x80) ? -1 : 0, fill, -1, -1, colour, mode);
  scr_line(x1, y1, x2, y2, width);
}

void gr_draw_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour, int32_t type, int32_t fill,
                 int32_t mode) {
  // Only the value 1 fills; any other value draws the four edges and is passed on to the pen.
  if (fill == 1) {
    scr_set_draw_mode(type, 1, -1, -1, colour, mode);
    scr_rect(x1, y1, x2, y2);
    return;
  }
  gr_draw_line(x1, y1, x1, y2, 0, colour, type, fill, mode);
  gr_draw_line(x1, y2, x2, y2, 0, colour, type, fill, mode);
  gr_draw_line(x2, y2, x2, y1, 0, colour, type, fill, mode);
  gr_draw_line(x2, y1, x1, y1, 0, colour, type, fill, mode);
}
