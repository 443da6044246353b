// The core's drawing routines: coordinates in nm, then width, colour index,
// line kind, fill flag and draw-mode flags, drawn through the bridge.
#include <cstdlib>
#include <utility>

#include "core/board/shapes.h"
#include "core/board/technology.h"
#include "core/copper/net_highlight.h"
#include "core/copper/pad_geometry.h"
#include "core/copper/pad_store.h"
#include "core/copper/spatial_search.h"
#include "core/copper/trace_draw.h"
#include "core/copper/trace_store.h"
#include "core/services.h"
#include "libs/graph/angles.h"
#include "libs/graph/geo_objects.h"
#include "libs/graph/poly_draw.h"
#include "libs/graph/stroke_font.h"
#include "libs/graph/wide_math.h"

namespace {
// Sets the drawing state that the next scr_ call uses, so it has to run before each shape. The two
// -1 arguments stand for settings that this routine does not choose.
int32_t set(int32_t colour, int32_t kind, int32_t fill, int32_t mode) {
  scr_set_draw_mode(kind, fill, -1, -1, colour, mode);
  return 0;
}
}  // namespace

int32_t draw_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, int32_t colour,
                  int32_t kind, int32_t fill, int32_t mode) {
  set(colour, kind, fill, mode);
  return scr_line(x1, y1, x2, y2, width);
}

// Colour comes before width here, the reverse of draw_line. With fill 1 the width plays no part;
// otherwise four lines run round the box and end where they began.
int32_t draw_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour, int32_t width,
                 int32_t fill, int32_t mode) {
  set(colour, 0, fill, mode);
  if (fill == 1) return scr_rect(x1, y1, x2, y2);
  scr_line(x1, y1, x2, y1, width);
  scr_line(x2, y1, x2, y2, width);
  scr_line(x2, y2, x1, y2, width);
  return scr_line(x1, y2, x1, y1, width);
}

int32_t draw_arc(int32_t cx, int32_t cy, int32_t r, int32_t start, int32_t sweep, int32_t width,
                 int32_t colour, int32_t kind, int32_t fill, int32_t mode) {
  set(colour, kind, fill, mode);
  return scr_arc(cx, cy, r, start, sweep, width);
}

int32_t draw_ring(int32_t cx, int32_t cy, int32_t r1, int32_t r2, int32_t colour, int32_t kind,
                  int32_t fill, int32_t mode) {
  // The colour and modes go along as arguments, so set() is not called first.
  gr_draw_ring(cx, cy, r1, r2, colour, kind, fill, mode);
  return 0;
}

int32_t draw_rounded_rect(int32_t cx, int32_t cy, int32_t radius, int32_t colour, int32_t kind,
                          int32_t fill, int32_t mode, int32_t hx, int32_t hy) {
  gr_draw_pad_box(cx, cy, radius, colour, kind, fill, mode, hx, hy);
  return 0;
}

int32_t draw_circle(int32_t cx, int32_t cy, int32_t r, int32_t colour, int32_t kind, int32_t fill,
                    int32_t mode) {
  set(colour, kind, fill, mode);
  // 23040 is the full circle, 64 units to a degree, which makes the 5760 tested in draw_pad_shape
  // a quarter turn. An unfilled circle is an arc of width 1.
  return fill == 1 ? scr_circle(cx, cy, 0, 0, r) : scr_arc(cx, cy, r, 0, 23040, 1);
}

// s is half the side of the square whose diagonals are drawn, so each arm ends s away in both x
// and y.
void draw_cross(int32_t x, int32_t y, int32_t s, int32_t colour, int32_t mode) {
  draw_line(x - s, y - s, x + s, y + s, 0, colour, 0, 1, mode);
  draw_line(x - s, y + s, x + s, y - s, 0, colour, 0, 1, mode);
}

// Nearly vertical or horizontal connections are drawn as dog-legs so that
// they stay visible beside traces: offset a quarter of the length, at most
// 952,500 nm and none below 190,500 nm.
void draw_connection(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour, int32_t mode) {
  // A length of 2,000,000 gives an offset of 500,000; 10,000,000 is held to 952,500; 600,000 would
  // give 150,000 and so gets 0, which leaves the connection straight.
  auto leg = [](int64_t len) -> int32_t {
    int64_t h = len / 4;
    if (h > 952500) h = 952500;
    return h < 190500 ? 0 : static_cast<int32_t>(h);
  };
  // The difference is taken in 64 bits because two far-apart 32-bit coordinates could overflow.
  if (std::llabs(static_cast<int64_t>(x2) - x1) < 50) {
    // Sorting the ends puts the bend on the same side whichever end is given first. From y 0 to
    // 2,000,000 at x 0 the line runs through (500,000, 500,000) and (500,000, 1,500,000).
    int32_t b = y1 > y2 ? y1 : y2, d = y1 > y2 ? y2 : y1;
    // Both ends coincide, or nearly so, and there is nothing to draw. The horizontal case needs no
    // such test, since its ends are at least 50 apart in x.
    if (b == d) return;
    int32_t h = leg(static_cast<int64_t>(b) - d);
    draw_line(x1, d, x1 + h, d + h, 0, colour, 0, 1, mode);
    draw_line(x1 + h, d + h, x1 + h, b - h, 0, colour, 0, 1, mode);
    draw_line(x1 + h, b - h, x1, b, 0, colour, 0, 1, mode);
  } else if (std::llabs(static_cast<int64_t>(y2) - y1) < 50) {
    int32_t r = x1 > x2 ? x1 : x2, l = x1 > x2 ? x2 : x1;
    int32_t h = leg(static_cast<int64_t>(r) - l);
    draw_line(l, y1, l + h, y1 + h, 0, colour, 0, 1, mode);
    draw_line(l + h, y1 + h, r - h, y1 + h, 0, colour, 0, 1, mode);
    draw_line(r - h, y1 + h, r, y1, 0, colour, 0, 1, mode);
  } else {
    draw_line(x1, y1, x2, y2, 0, colour, 0, 1, mode);
  }
}

void draw_ratsnest_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t mode) {
  draw_connection(x1, y1, x2, y2, disp_get_ratsnest_color(), mode);
}

void draw_grid(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t mode) {
  int64_t g = disp_get_visual_grid();
  // Grid points must lie more than 4 pixels apart, or a notice is shown instead. With a pixel size
  // of 0 or more this also turns away a grid of 0 before the divisions below.
  if (4 * core_display_state().pixel_size >= g) {
    stat_notice(msg_get_text(265));
    return;
  }
  scr_set_draw_mode(-1, -1, -1, -1, 7, mode);
  // Starts on a multiple of the grid: x1 = 250 with a grid of 100 starts at 200. The 64-bit
  // counter can step past x2 even at the top of the 32-bit range.
  for (int64_t x = g * (x1 / g); x <= x2; x += g) {
    // Asked once a column, so a break takes effect after the current column is finished.
    if (user_break()) return;
    for (int64_t y = g * (y1 / g); y <= y2; y += g)
      scr_pixel(static_cast<int32_t>(x), static_cast<int32_t>(y));
  }
}

// A text too small to read (under 4 pixels high) is drawn as its box.
int32_t draw_text(const char* text, int32_t x, int32_t y, int32_t width, int32_t height,
                  int32_t pen, int32_t colour, int32_t just, int32_t angle, int32_t mode) {
  // 1 tells the caller that Escape is waiting and nothing was drawn; both other ways out return 0.
  if (input_escape_pending()) return 1;
  // A negative width or colour goes to the font routine at any size. With a pixel size of 10,000,
  // other texts under 40,000 high become boxes.
  if (static_cast<int64_t>(height) >= 4 * core_display_state().pixel_size || width < 0 ||
      colour < 0) {
    font_draw_text_color(text, x, y, width, height, pen, colour, mode, just, angle);
    return 0;
  }
  int32_t x1, y1, x2, y2;
  font_text_box_calc2(text, x, y, width, height, angle, just, &x1, &y1, &x2, &y2);
  draw_box(x1, y1, x2, y2, colour, 0, 0, mode);
  return 0;
}

namespace {
// Display switches (disp_flags) and draw-mode bits (disp_draw_modes, set =
// OR, clear = XOR) that decide how pads look.
constexpr uint32_t kFlagPin1 = 0x800, kFlagClearance = 0x20000, kFlagAlwaysSmd = 0x40000;
constexpr uint32_t kModePins = 0x4, kModeHighlight = 0x20, kModeClearance = 0x1000;
constexpr int32_t kXor = 1, kCopy = 8, kClear = 2;
constexpr int32_t kInnerColour = 8, kClearanceColour = 8;
// Passed in place of a pin number, it makes draw_pad_shape draw the clearance outline instead of
// the pad.
constexpr int32_t kOutlineRequest = 0xFFFE;
constexpr uint32_t kNoNet = 0xFFFF;

bool flag(uint32_t bit) { return (disp_flags() & bit) != 0; }
bool or_mode(uint32_t bit) { return (disp_draw_modes() & bit) != 0; }

// Stands in for a missing row or a code out of range, so callers read zero sizes and need no null
// test.
const PadStackEntry kEmpty{};
const PadStackEntry& entry(int row, int32_t code) {
  const PadStackEntry* r = tec_pad_row(row);
  return r && code >= 0 && code < TEC_PAD_CODES ? r[code] : kEmpty;
}

// 0 means no hole, which is also the answer for a missing table or a code out of range.
int32_t drill_radius(int32_t code) {
  const int32_t* d = tec_drill_radius_table();
  return d && code >= 0 && code < TEC_PAD_CODES ? d[code] : 0;
}

bool near(int32_t a, int32_t b) { return a - b <= 2 && b - a <= 2; }
// Rounds halves up, with the sum in 64 bits: 10 and 13 give 12.
int32_t mean(int32_t a, int32_t b) { return static_cast<int32_t>((int64_t{a} + b + 1) >> 1); }

// The colour of one side (row 1 top, 2 bottom) of a pad: -1 not drawn.
int32_t side_colour(int row, uint32_t net, int32_t status, int32_t is_via) {
  // The order matters: a nonzero status and vias are settled before the layer's visibility is
  // asked, so neither is hidden with its layer.
  if (status) return is_via ? disp_get_via_color() : disp_get_pad_unconnected_color();
  if (is_via) return disp_get_via_color();
  if (!disp_get_layer_visible(row) && !flag(kFlagAlwaysSmd)) return -1;
  if (net == kNoNet)
    return row == 1 ? disp_get_pad_unconn_top_color() : disp_get_pad_unconn_bottom_color();
  return disp_get_layer_color(row);
}

// The shape and, with "Visual clearance", its clearance outline.
void shape_with_clearance(int32_t x, int32_t y, int row, int32_t code, int32_t pin,
                          int32_t rotation, int32_t colour, int32_t mode) {
  // Colour 0 is replaced by the via colour, while a negative colour, as side_colour gives for a
  // hidden side, drops both the shape and its clearance.
  if (colour == 0) colour = disp_get_via_color();
  if (colour < 0) return;
  draw_pad_shape(x, y, row, code, pin, rotation, colour, mode);
  if (flag(kFlagClearance))
    draw_pad_shape(x, y, row, code, kOutlineRequest, rotation, colour, mode);
}
}  // namespace

// Draws one row of a pad in one of three ways: a circle for round pads, a thick line for pads
// turned off the quarter turns, and a rounded box for the rest. An outline request takes the same
// three branches but returns before the pin-1 mark.
int32_t draw_pad_shape(int32_t x, int32_t y, int32_t row, int32_t code, int32_t pin,
                       int32_t rotation, int32_t colour, int32_t mode) {
  // Any row other than 1 or 2 uses row 0, the inner shape.
  if (row > 2 || row < 0) row = 0;
  const PadStackEntry& e = entry(row, code);
  const bool outline = pin == kOutlineRequest;
  int32_t extra = 0;
  if (outline) {
    extra = e.clearance;
    colour = kClearanceColour;
    // Without the clearance draw mode the outline is drawn with XOR, whatever mode the caller
    // asked for.
    if (!or_mode(kModeClearance)) mode |= kXor;
  }
  const int32_t fill = pads_filled();
  int32_t bx1, by1, bx2, by2;  // the shape's box, for the pin-1 mark
  int32_t r;
  if (pad_round_size(row, code, &r)) {
    if (outline) {
      int32_t d = drill_radius(code);
      int32_t h = d ? d + tec_drill_clearance() : 0;
      // The ring starts from the copper or from the drill with its clearance, whichever reaches
      // further. Copper 300,000, drill 350,000 and drill clearance 200,000 give 550,000, to which
      // the pad's own clearance is added.
      if (h < r) h = r;
      if (r != 0) draw_ring(x, y, r, h + extra, colour, 0, fill, mode);
      else draw_circle(x, y, h + extra, colour, 0, fill, mode);
      return 0;
    }
    draw_circle(x, y, r, colour, 0, fill, mode);
    bx1 = x - r, by1 = y - r, bx2 = x + r, by2 = y + r;
  } else if (rotation % 5760 != 0) {
    if (outline) {
      // x1 and x2 are distances to the left and right of the pad's origin, while y is the full
      // height and is halved.
      int32_t px[4] = {-e.x1, e.x2, e.x2, -e.x1}, py[4] = {-e.y / 2, -e.y / 2, e.y / 2, e.y / 2};
      for (int i = 0; i < 4; ++i) {
        geo_rotate(px[i], py[i], rotation);
        px[i] += x, py[i] += y;
      }
      // Each line is centred on the pad's edge, so a width of twice the clearance reaches exactly
      // one clearance outside it.
      for (int i = 0; i < 4; ++i)
        draw_line(px[i], py[i], px[(i + 1) % 4], py[(i + 1) % 4], 2 * extra, colour, 0, 1, mode);
      return 0;
    }
    int32_t ax1, ay1, ax2, ay2;
    pad_axis_ends(x, y, rotation, code, row, &ax1, &ay1, &ax2, &ay2);
    // The third setting is 1 for this line alone and is put to 2 afterwards. It has to be set
    // beforehand, as draw_line passes -1 in that place.
    scr_set_draw_mode(-1, -1, 1, -1, -1, -1);
    draw_line(ax1, ay1, ax2, ay2, e.y, colour, 0, 1, mode);
    scr_set_draw_mode(-1, -1, 2, -1, -1, -1);
    int32_t h = e.y / 2;
    // The axis ends lie on the middle of the thick line, so half its width is added on every side
    // to get the box.
    bx1 = (ax1 < ax2 ? ax1 : ax2) - h, bx2 = (ax1 < ax2 ? ax2 : ax1) + h;
    by1 = (ay1 < ay2 ? ay1 : ay2) - h, by2 = (ay1 < ay2 ? ay2 : ay1) + h;
  } else {
    int32_t cx1, cy1, cx2, cy2;
    pad_rect_corners(x, y, rotation, code, row, &cx1, &cy1, &cx2, &cy2);
    // A quarter turn can swap the corners, and the half sizes below must not come out negative
    // because of it.
    if (cx1 > cx2) std::swap(cx1, cx2);
    if (cy1 > cy2) std::swap(cy1, cy2);
    int32_t cx = static_cast<int32_t>((int64_t{cx1} + cx2) / 2);
    int32_t cy = static_cast<int32_t>((int64_t{cy1} + cy2) / 2);
    // The corner radius is taken off because the box routine adds it back: a pad 1,000,000 wide
    // with radius 100,000 passes 400,000. The clearance goes into the radius alone, so an outline
    // grows evenly all round.
    int32_t hx = static_cast<int32_t>((int64_t{cx2} - cx1) / 2) - e.radius;
    int32_t hy = static_cast<int32_t>((int64_t{cy2} - cy1) / 2) - e.radius;
    draw_rounded_rect(cx, cy, e.radius + extra, colour, 0, fill, mode, hx < 0 ? 0 : hx,
                      hy < 0 ? 0 : hy);
    if (outline) return 0;
    bx1 = cx1, by1 = cy1, bx2 = cx2, by2 = cy2;
  }
  if (pin == 0 && flag(kFlagPin1)) {
    int32_t m = mode;
    // On a filled pad a mark in the pad's own colour would not show, so it is drawn in clear mode
    // instead, with XOR added unless the pins draw mode is set.
    if (fill == 1) m = or_mode(kModePins) ? kClear : kClear | kXor;
    draw_line(bx1, y, bx2, y, 0, colour, 0, 1, m);
    draw_line(x, by1, x, by2, 0, colour, 0, 1, m);
  }
  return 0;
}

// Draws a whole pad or via. In sides, bit 1 is the top, bit 2 the bottom, and values above 3
// include inner layers. A nonzero status changes the colours, forces XOR and leaves out the drill
// mark.
int32_t draw_pad_stack(int32_t x, int32_t y, int32_t net, int32_t code, int32_t pin,
                       int32_t rotation, int32_t sides, int32_t status, int32_t mode,
                       int32_t is_via) {
  const PadStackEntry& top = entry(1, code);
  const PadStackEntry& bottom = entry(2, code);
  const int32_t my = mean(top.y, bottom.y), mx1 = mean(top.x1, bottom.x1),
                mx2 = mean(top.x2, bottom.x2), mr = mean(top.radius, bottom.radius);
  if (!or_mode(kModePins)) mode |= kXor;
  // Cut to 16 bits, so a net of -1 also compares equal to kNoNet.
  const uint32_t n = static_cast<uint32_t>(net) & 0xFFFF;
  const bool on_top = sides & 1, on_bottom = sides & 2;
  // Strictly within 2 nm of the mean: rows 2 nm apart agree, 3 nm apart not.
  auto agrees = [&](const PadStackEntry& e) {
    auto close = [](int32_t a, int32_t b) { return a - b < 2 && b - a < 2; };
    return close(e.y, my) && close(e.x1, mx1) && close(e.x2, mx2) && close(e.radius, mr);
  };
  // Equal top and bottom shapes are drawn once for both sides; under XOR a second equal shape
  // would take the first away again.
  if (agrees(top) && agrees(bottom)) {
    int32_t colour;
    int32_t m = mode;
    if (status) {
      colour = is_via ? disp_get_via_color() : disp_get_pad_unconnected_color();
      m |= kXor;
    } else if (is_via) {
      // Being on both sides, or on neither, gives the through-pad colours; a pad on one side takes
      // that side's colour.
      colour = disp_get_via_color();
    } else if (on_top == on_bottom) {
      colour = n == kNoNet ? disp_get_pad_unconnected_color() : disp_get_pad_connected_color();
    } else {
      colour = side_colour(on_top ? 1 : 2, n, 0, 0);
    }
    shape_with_clearance(x, y, on_top ? 1 : 2, code, pin, rotation, colour, m);
  } else {
    int32_t m = status ? mode | kXor : mode;
    if (on_top) shape_with_clearance(x, y, 1, code, pin, rotation, side_colour(1, n, status, is_via), m);
    if (on_bottom)
      shape_with_clearance(x, y, 2, code, pin, rotation, side_colour(2, n, status, is_via), m);
  }
  const PadStackEntry& inner = entry(0, code);
  const bool inner_differs = !near(inner.y, my) || !near(inner.x1, mx1) || !near(inner.x2, mx2) ||
                             !near(inner.radius, mr);
  // The inner shape is drawn only where it differs from the outer ones by more than 2, or when
  // status is set.
  if (sides > 3 && (inner_differs || status))
    shape_with_clearance(x, y, 0, code, pin, rotation, kInnerColour, status ? mode | kXor : mode);
  if (status) return 0;
  const int32_t d = drill_radius(code);
  if (d == 0) return 0;
  // With arms of 0.7 of the drill radius in x and y, the tips lie at about 0.99 of it, just inside
  // the hole. Kind 2 is a filled disc in colour 0, wider than the drill by the drill clearance.
  if (disp_drill_marks() == 1) draw_cross(x, y, d * 7 / 10, disp_get_drill_color(), mode);
  else if (disp_drill_marks() == 2) draw_circle(x, y, d + tec_drill_clearance(), 0, 0, 1, kCopy);
  return 0;
}

namespace {
int32_t stack_of(PadHandle* h, int32_t mode) {
  if (!h || !h->rec) return 0;
  const PadRec& r = *h->rec;
  // A pad record without a component is drawn as a via.
  return draw_pad_stack(h->x, h->y, static_cast<int32_t>(r.net), r.code, r.pin, r.rotation,
                        static_cast<int32_t>(r.layers), 0, mode, r.comp ? 0 : 1);
}

// Carries the arguments of draw_pads_window to its callback, which receives only the pad. They
// must be set before the search starts, and one search must not start another.
struct PadsWindow {
  const NetViewNode* list;
  int32_t vias, pins;
} g_pw;

int pads_window_cb(PadHandle* h) {
  if (!h->rec) return 0;
  // When there is a net list it alone decides, and the vias and pins switches are not looked at.
  if (g_pw.list) {
    if (disp_net_in_list(g_pw.list, static_cast<int32_t>(h->rec->net))) draw_pad(h);
  } else if (h->rec->comp ? g_pw.pins : g_pw.vias) {
    draw_pad(h);
  }
  return 0;
}

// Reaches of every pad into the window: the largest pad extent or drill
// reach of any code.
int32_t pads_search_distance() {
  int32_t far = 0;
  for (int row = 0; row < TEC_PAD_ROWS; ++row) {
    const PadStackEntry* r = tec_pad_row(row);
    if (!r) continue;
    for (int c = 0; c < TEC_PAD_CODES; ++c) {
      // y is a full height while x1 and x2 run from the origin, so the distance may be larger than
      // needed, which only widens the search.
      int32_t v = r[c].x1 > r[c].x2 ? r[c].x1 : r[c].x2;
      if (r[c].y > v) v = r[c].y;
      if (v + r[c].clearance > far) far = v + r[c].clearance;
    }
  }
  for (int c = 0; c < TEC_PAD_CODES; ++c)
    if (drill_radius(c) + tec_drill_clearance() > far) far = drill_radius(c) + tec_drill_clearance();
  return far;
}

int highlight_cb(TrcHandle* h) {
  // Compares the record's net with the highlighted one; net_highlight_traces has already returned
  // if there is none.
  if (h->rec && h->rec->net == highl_net()) trc_draw(h, 1);
  return 0;
}
}  // namespace

int32_t draw_pad(PadHandle* pad) { return stack_of(pad, 0); }
int32_t draw_pad_erase(PadHandle* pad) { return stack_of(pad, kClear); }

void draw_pads_window(const NetViewNode* list, int32_t vias, int32_t pins, int32_t x0, int32_t y0,
                      int32_t x1, int32_t y1) {
  g_pw = {list, vias, pins};
  // The window is widened by the largest reach, so a pad centred outside it whose edge comes in is
  // still found.
  pad_search_window(x0, y0, x1, y1, 1, pads_search_distance(), 0, pads_window_cb);
}

void draw_pad_mark(PadHandle* pad, int32_t kind, int32_t mode) {
  if (!pad || !pad->rec) return;
  const int32_t colour = kind == 1 ? 15 : disp_get_ratsnest_color();
  // Under XOR a second identical call removes the mark again.
  if (!or_mode(kModeHighlight)) mode |= kXor;
  const int32_t rotation = pad->rec->rotation;
  int32_t px[4], py[4];
  // Takes a rectangle around the pad's origin, turns it with the pad and moves it to the pad's
  // position, leaving the corners in order round the rectangle.
  auto corners = [&](int32_t l, int32_t b, int32_t r, int32_t t) {
    px[0] = l, py[0] = b, px[1] = r, py[1] = b, px[2] = r, py[2] = t, px[3] = l, py[3] = t;
    for (int i = 0; i < 4; ++i) {
      geo_rotate(px[i], py[i], rotation);
      px[i] += pad->x, py[i] += pad->y;
    }
  };
  if (disp_pin_marks() == 1) {
    int32_t a[8], b[8], radius, clearance;
    pad_reach_get(pad, 1, 0, a, &radius, &clearance);
    pad_reach_get(pad, 2, 0, b, &radius, &clearance);
    auto lo = [](int32_t u, int32_t v) { return (u < v ? u : v) - 15; };
    auto hi = [](int32_t u, int32_t v) { return (u > v ? u : v) + 15; };
    // Joins the top and bottom reaches into one rectangle, 15 wider on each side, so the diagonals
    // cross the larger of the two shapes.
    corners(lo(a[0], b[0]), lo(a[1], b[1]), hi(a[4], b[4]), hi(a[5], b[5]));
    draw_line(px[0], py[0], px[2], py[2], 1, colour, 0, 1, mode);
    draw_line(px[1], py[1], px[3], py[3], 1, colour, 0, 1, mode);
    return;
  }
  // The 30-wide square would cover two pixels or fewer, so one short upright line is drawn in its
  // place; a pixel size of 15 is the first to do this.
  if (30 <= 2 * core_display_state().pixel_size) {
    draw_line(pad->x, pad->y - 15, pad->x, pad->y + 15, 1, colour, 0, 1, mode);
    return;
  }
  corners(-15, -15, 15, 15);
  for (int i = 0; i < 4; ++i)
    draw_line(px[i], py[i], px[(i + 1) % 4], py[(i + 1) % 4], 1, colour, 0, 1, mode);
}

void draw_pad_mark_at(int32_t x, int32_t y, int32_t kind, int32_t mode) {
  PadHandle* h = pad_get_at(x, y);
  if (!h) return;
  draw_pad_mark(h, kind, mode);
  // The lookup hands over a handle that must be freed here; when no pad is found there is nothing
  // to free.
  pad_handle_free(h);
}

void net_highlight_traces() {
  if (highl_net() == kNoNet) return;
  for (int32_t layer = 1; layer <= 32; ++layer) trc_walk(layer, TRC_ALL, highlight_cb);
}

void draw_cmp_outline(ShapeRec* shape, int32_t x, int32_t y, int32_t placement, int32_t mode) {
  // A negative placement means the bottom side, and each side has its own display switch and
  // colour.
  if (placement < 0) {
    if (disp_get_silk_bottom_shown())
      draw_shape_outline(shape, x, y, placement, disp_get_silk_bottom_color(), mode);
  } else if (disp_get_silk_top_shown()) {
    draw_shape_outline(shape, x, y, placement, disp_get_silk_top_color(), mode);
  }
}

void draw_shape_outline(ShapeRec* shape, int32_t x, int32_t y, int32_t placement, int32_t colour,
                        int32_t mode) {
  if (!shape) return;
  // The walk keeps its position in the shape module, so another outline must not begin before both
  // loops are done. Lines are taken to the end first, then the arcs.
  shp_outline_begin(shape, placement);
  while (shp_outline_next_line()) {
    const ShapeLine& l = shp_outline_line();
    // Held to 32 bits: a damaged file may place a component at the range's edge.
    draw_line(geo_sat32(int64_t{x} + l.x1), geo_sat32(int64_t{y} + l.y1), geo_sat32(int64_t{x} + l.x2),
              geo_sat32(int64_t{y} + l.y2), 0, colour, 0, 1, mode);
  }
  while (shp_outline_next_arc()) {
    const ShapeArc& a = shp_outline_arc();
    draw_arc(geo_sat32(int64_t{x} + a.cx), geo_sat32(int64_t{y} + a.cy), a.r, a.start, a.sweep, 0, colour, 0, 1,
             mode);
  }
}
