/*
 * Rasterises world-coordinate primitives into a byte buffer of palette indices and hands the
 * changed part to Qt. World values pass through px, py and plen, which apply origin, flip and
 * scale; the pixel-level routines then clip, extend the dirty rectangle and write runs through
 * fill_span or combine under the current raster mode and colour index. The QImage refers to the
 * same bytes, so make_image has to run again after the buffer is reallocated or the palette
 * changes. Flush takes the dirty rectangle, resets it and paints that part. Origin and flip have
 * to be set before SetScale if the far corner is to match them.
 */
#include "shell/view/draw_canvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <new>

#include "core/services.h"
#include "shell/display_colours.h"

namespace {
// sin(k degrees) x 10,000, k = 0 .. 90.
const std::array<int32_t, 91> kSinTable = [] {
  std::array<int32_t, 91> t{};
  for (int k = 0; k <= 90; ++k)
    t[static_cast<size_t>(k)] = static_cast<int32_t>(std::lround(std::sin(k * M_PI / 180.0) * 10000));
  return t;
}();

constexpr int64_t kMaxPixels = int64_t{1} << 28;  // a larger canvas is refused

// x / d rounded to the nearest integer, halves upward.
int32_t round_div(int64_t x, int64_t d) {
  // C++ division truncates toward zero, so a negative sum goes through the second form, which
  // takes the floor. With d = 10, x = 15 gives 2 and x = -15 gives -1. d must be positive.
  int64_t q = x + d / 2;
  return static_cast<int32_t>(q >= 0 ? q / d : -((-q + d - 1) / d));
}

// Halves go upward on both sides of zero, so -2.5 gives -2 where lround would give -3.
int32_t round_half_up(double v) { return static_cast<int32_t>(std::floor(v + 0.5)); }

int32_t isqrt(int64_t v) {
  if (v <= 0) return 0;
  // The floating-point root is only an estimate; the two loops correct it to the exact floor, so
  // 24 gives 4 and 25 gives 5.
  auto r = static_cast<int64_t>(std::sqrt(static_cast<double>(v)));
  while (r * r > v) --r;
  while ((r + 1) * (r + 1) <= v) ++r;
  return static_cast<int32_t>(r);
}
}  // namespace

int32_t canvas_sin(int32_t angle) {
  // A full turn is 360 x 64 = 23040. The remainder keeps the sign of the angle, so a negative one
  // is lifted by a turn before it is folded.
  int32_t a = angle % 23040;
  if (a < 0) a += 23040;
  // Folds the angle into the first quadrant, the only one the table covers. 8640 (135 degrees)
  // becomes 11520 - 8640 = 2880, entry 45, which gives 7071; the half turn removed here comes back
  // as the sign in the return.
  int32_t b = a > 11520 ? a - 11520 : a;
  if (b > 5760) b = 11520 - b;
  int32_t s;
  // 90 degrees is taken out first because the interpolation below would read entry 91, one past
  // the end of the table.
  if (b == 5760) {
    s = 10000;
  } else {
    size_t i = static_cast<size_t>(b >> 6);
    int32_t f = b & 63;
    // Linear step between two whole degrees, with 32 added to round the division by 64. For 1952
    // (30.5 degrees), i = 30 and f = 32, so 5000 + ((150 x 32 + 32) >> 6) = 5075.
    s = kSinTable[i] + (((kSinTable[i + 1] - kSinTable[i]) * f + 32) >> 6);
  }
  return a < 11520 ? s : -s;
}

int32_t canvas_cos(int32_t angle) {
  // The cosine is the sine a quarter turn (5760) further on. The sum is made in 64 bits so that an
  // angle near the int32_t limit does not overflow.
  return canvas_sin(static_cast<int32_t>((static_cast<int64_t>(angle) + 5760) % 23040));
}

// The palette must exist before Resize, because make_image copies it into the image's colour
// table.
CDrawCanvas::CDrawCanvas(int32_t bits_per_pixel) : bits_per_pixel_(bits_per_pixel) {
  build_palette();
  Resize(32, 32);
}

// Without a palette device there are 32 entries: the background, then the
// display colours 1 to 31.
void CDrawCanvas::build_palette() {
  palette_.assign(32, 0);
  palette_[0] = scr_get_background_color();
  for (int32_t i = 1; i < 32; ++i) palette_[static_cast<size_t>(i)] = scr_get_palette_color(i);
  // Forgets the remembered colour, since its index was found in the previous palette.
  last_colour_ = 0xFFFFFFFF;
}

// The QImage wraps the memory of bits_ without copying it, with width_ as the bytes per row. It
// does hold its own copy of the colours, so a change to palette_ shows only after this has run
// again.
void CDrawCanvas::make_image() {
  if (bits_.empty()) {
    image_ = QImage();
    return;
  }
  image_ = QImage(bits_.data(), width_, height_, width_, QImage::Format_Indexed8);
  // All 256 possible byte values get a colour, so an index beyond the palette shows as black.
  QList<QRgb> table(256, qRgb(0, 0, 0));
  for (size_t i = 0; i < palette_.size(); ++i) {
    COLORREF c = palette_[i];
    table[static_cast<qsizetype>(i)] =
        qRgb(static_cast<int>(rgb_red(c)), static_cast<int>(rgb_green(c)), static_cast<int>(rgb_blue(c)));
  }
  image_.setColorTable(table);
}

int32_t CDrawCanvas::Resize(int32_t width, int32_t height) {
  // Rounded up to a multiple of 4, so 101 becomes 104; 64 bits keep the addition from overflowing
  // for widths near the int32_t limit.
  int64_t w = (static_cast<int64_t>(width) + 3) & ~int64_t{3};
  if (w != width_ || height != height_) {
    // The image goes first because it points into the buffer that is about to be released.
    image_ = QImage();
    bits_.clear();
    bool ok = w > 0 && height > 0 && w * height <= kMaxPixels;
    if (ok) {
      try {
        bits_.assign(static_cast<size_t>(w * height), 0);
      } catch (const std::bad_alloc&) {
        ok = false;
      }
    }
    if (!ok) {
      // A failed request leaves a 0 x 0 canvas, on which the clip tests reject every write. As the
      // stored size is then zero, a later request for a real size allocates again.
      bits_.clear();
      width_ = height_ = 0;
      for (int32_t& d : dirty_) d = -1;
      return 0;
    }
    width_ = static_cast<int32_t>(w);
    height_ = height;
    make_image();
  }
  Clear(0);
  return 1;
}

void CDrawCanvas::SetBackgroundColor(COLORREF colour) {
  // Both places are compared, because the stored background may already have changed elsewhere
  // while palette entry 0 still holds the old colour.
  if (colour == scr_get_background_color() && colour == palette_[0]) return;
  scr_set_background_color(colour);
  palette_[0] = colour;
  last_colour_ = 0xFFFFFFFF;  // the nearest index may have changed
  // Everything drawn so far is lost, so the caller has to draw the contents again.
  std::fill(bits_.begin(), bits_.end(), 0);
  make_image();
}

CPoint CDrawCanvas::SetOrigin(int32_t x, int32_t y) {
  CPoint old(ox_, oy_);
  ox_ = x;
  oy_ = y;
  return old;
}

int32_t CDrawCanvas::SetFlipY(int32_t flag) {
  int32_t old = flip_;
  flip_ = flag;
  return old;
}

// The far corner is worked out here only, from the current origin, flip flag and size; a later
// SetOrigin, SetFlipY or Resize leaves it as it was. With origin 0, width 104 and scale 250,
// far_.x is 103 x 250 / 100 = 257.
void CDrawCanvas::SetScale(int32_t scale) {
  scale_ = scale < 1 ? 1 : scale;
  far_.x = static_cast<int32_t>(ox_ + static_cast<int64_t>(width_ - 1) * scale_ / 100);
  far_.y = static_cast<int32_t>(oy_ + static_cast<int64_t>(flip_ ? height_ - 1 : 0) * scale_ / 100);
}

// World length to pixels: 64-bit product, truncated; a scale below 1 counts as 1.
int32_t CDrawCanvas::plen(int64_t len) const {
  // At scale 250 a length of 1000 becomes 400 pixels. Truncation is toward zero, so offsets from
  // -2 to 2 all give 0.
  return static_cast<int32_t>(len * 100 / (scale_ > 0 ? scale_ : 1));
}

int32_t CDrawCanvas::px(int32_t wx) const { return plen(static_cast<int64_t>(wx) - ox_); }

int32_t CDrawCanvas::py(int32_t wy) const {
  int32_t y = plen(static_cast<int64_t>(wy) - oy_);
  // With the flip on, the world origin falls on the bottom row and growing world y moves up the
  // screen.
  return flip_ ? height_ - 1 - y : y;
}

void CDrawCanvas::SetColor(COLORREF colour) {
  if (colour == last_colour_) {
    colour_ = last_index_;
    return;
  }
  ++lookups_;
  int64_t best = INT64_MAX;
  uint8_t index = 0;
  // Compares squared distances in red, green and blue. The strict comparison below keeps the first
  // of equally near entries, so the background wins a tie.
  for (size_t i = 0; i < palette_.size(); ++i) {
    int64_t dr = static_cast<int64_t>(rgb_red(colour)) - rgb_red(palette_[i]);
    int64_t dg = static_cast<int64_t>(rgb_green(colour)) - rgb_green(palette_[i]);
    int64_t db = static_cast<int64_t>(rgb_blue(colour)) - rgb_blue(palette_[i]);
    int64_t d = dr * dr + dg * dg + db * db;
    if (d < best) {
      best = d;
      index = static_cast<uint8_t>(i);
    }
  }
  last_colour_ = colour;
  last_index_ = colour_ = index;
}

// Dirty rectangle.

void CDrawCanvas::mark(int32_t l, int32_t t, int32_t r, int32_t b) {
  // Four times -1 stands for an empty rectangle, which must be replaced and not merged, or the -1
  // corner would stay in the union. Coordinates are not clipped here; take_flush_rect trims them.
  // Right and bottom are exclusive.
  if (dirty_[0] == -1 && dirty_[1] == -1 && dirty_[2] == -1 && dirty_[3] == -1) {
    dirty_[0] = l, dirty_[1] = t, dirty_[2] = r, dirty_[3] = b;
    return;
  }
  dirty_[0] = std::min(dirty_[0], l);
  dirty_[1] = std::min(dirty_[1], t);
  dirty_[2] = std::max(dirty_[2], r);
  dirty_[3] = std::max(dirty_[3], b);
}

void CDrawCanvas::mark_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t w) {
  // The margin covers half the line width plus one pixel, which also makes the exclusive right and
  // bottom edges take in the end pixels.
  int32_t m = w / 2 + 1;
  mark(std::min(x0, x1) - m - 1, std::min(y0, y1) - m - 1, std::max(x0, x1) + m,
       std::max(y0, y1) + m);
}

// Pixel runs.

void CDrawCanvas::fill_span(uint8_t* p, int32_t count) {
  // The caller must already have clipped the run to one row. Combining works on index bits, not on
  // colours: drawing the same XOR run twice restores the old indices, and clearing colour 5 from
  // index 7 leaves 2.
  if (count <= 0) return;
  uint8_t c = colour_;
  switch (raster_) {
    case 7: for (int32_t i = 0; i < count; ++i) p[i] ^= c; break;
    case 12: for (int32_t i = 0; i < count; ++i) p[i] &= static_cast<uint8_t>(~c); break;
    case 15: for (int32_t i = 0; i < count; ++i) p[i] |= c; break;
    default: std::fill(p, p + count, c); break;
  }
}

namespace {
// Writes count pixels, moving step bytes after each, for runs that are not contiguous in memory.
// There is no clipping, so the whole run must lie inside the buffer.
template <class Step>
void combine(uint8_t* p, int32_t count, int32_t raster, uint8_t c, Step step) {
  for (int32_t i = 0; i < count; ++i, p += step) {
    switch (raster) {
      case 7: *p ^= c; break;
      case 12: *p &= static_cast<uint8_t>(~c); break;
      case 13: *p = c; break;
      case 15: *p |= c; break;
      default: return;  // the bridge sets only these four
    }
  }
}
}  // namespace

void CDrawCanvas::fill_column(uint8_t* p, int32_t count) {
  combine(p, count, raster_, colour_, static_cast<ptrdiff_t>(width_));
}

// One row further and one byte left or right is the next pixel of a 45-degree line going down.
void CDrawCanvas::fill_diagonal(uint8_t* p, int32_t count, bool to_left) {
  combine(p, count, raster_, colour_, static_cast<ptrdiff_t>(width_) + (to_left ? -1 : 1));
}

// The clipping step for disc, stadium and filled quads, which may therefore pass rows and ends far
// outside the canvas.
void CDrawCanvas::row_span(int32_t y, int32_t x0, int32_t x1) {
  if (y < 0 || y >= height_) return;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, width_ - 1);
  if (x1 >= x0) fill_span(at(x0, y), x1 - x0 + 1);
}

// Primitives.

int32_t CDrawCanvas::index_at(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return -1;
  return bits_[static_cast<size_t>(y) * width_ + x];
}

void CDrawCanvas::Pixel(int32_t wx, int32_t wy) {
  int32_t x = px(wx), y = py(wy);
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  // Marked after the clip test, so a point outside does not enlarge the dirty rectangle.
  mark_point(x, y);
  *at(x, y) = colour_;
}

void CDrawCanvas::Line(int32_t wx0, int32_t wy0, int32_t wx1, int32_t wy1, int32_t width,
                       int32_t filled) {
  // The width is truncated like any length: at scale 250 a width of 2 becomes 0 and takes the thin
  // path, while 5 becomes 2 and is drawn wide.
  LinePixels(px(wx0), py(wy0), px(wx1), py(wy1), plen(width), filled);
}

void CDrawCanvas::LinePixels(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width,
                             int32_t filled) {
  ++lines_;
  if (width > 1) {
    int32_t dx = x1 - x0, dy = y1 - y0;
    // Filled wide lines along an axis, and single points, become a stadium, whatever round_ends_
    // says. From (10, 5) to (20, 5) with width 6 the centre is (15, 5), the half lengths are 5 and
    // 0, and r is 3.
    if (filled && (dx == 0 || dy == 0)) {
      stadium((x0 + x1) >> 1, (y0 + y1) >> 1, (std::abs(dx) + 1) >> 1, (std::abs(dy) + 1) >> 1,
              width >> 1);
      return;
    }
    if (x0 > x1) {
      std::swap(x0, x1);
      std::swap(y0, y1);
      dx = -dx;
      dy = -dy;
    }
    double d = std::sqrt(static_cast<double>(static_cast<int64_t>(dx) * dx + static_cast<int64_t>(dy) * dy));
    int32_t len = static_cast<int32_t>(std::lround(d));
    // Only an unfilled line with equal ends gets here with length 0; the 1 avoids dividing by it.
    if (len == 0) len = 1;
    int32_t half = (width + 1) >> 1;
    // Offset at right angles to the line, half a width long. From (0, 0) to (30, 40) with width
    // 10, len = 50 and half = 5 give ox = 4 and oy = 3. The corners are passed in order around the
    // outline, as quad needs to pair neighbours into edges.
    int32_t ox = round_half_up(static_cast<double>(half) * dy / len);
    int32_t oy = round_half_up(static_cast<double>(half) * dx / len);
    quad({x0 + ox, x0 - ox, x1 - ox, x1 + ox}, {y0 - oy, y0 + oy, y1 + oy, y1 - oy}, filled != 0);
    if (filled && round_ends_ && half > 2) {
      disc(x0, y0, half);
      disc(x1, y1, half);
    }
    return;
  }
  thin_line(x0, y0, x1, y1);
}

// Draws a line one pixel wide, with separate paths for horizontal, vertical, diagonal and general
// slopes.
void CDrawCanvas::thin_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (y0 == y1) {
    if (y0 < 0 || y0 >= height_) return;
    int32_t start = std::max(std::min(x0, x1), 0);
    int32_t end = std::min(std::max(x0, x1), width_ - 1);
    // The larger end is left out, so 10 to 20 sets pixels 10 to 19 and a line of equal ends sets
    // nothing. The vertical case below does the same.
    if (end - start <= 0) return;
    mark_line(start, y0, end, y0, 0);
    fill_span(at(start, y0), end - start);
    return;
  }
  if (x0 == x1) {
    if (x0 < 0 || x0 >= width_) return;
    int32_t start = std::max(std::min(y0, y1), 0);
    int32_t end = std::min(std::max(y0, y1), height_ - 1);
    if (end - start <= 0) return;
    mark_line(x0, start, x0, end, 0);
    fill_column(at(x0, start), end - start);
    return;
  }
  // Clip: out-codes, then each outside end moved along the line onto the
  // top or bottom edge, then the left or right edge, then clamped.
  auto code = [&](int32_t x, int32_t y) {
    return (x < 0 ? 1 : 0) | (x > width_ - 1 ? 2 : 0) | (y < 0 ? 4 : 0) | (y > height_ - 1 ? 8 : 0);
  };
  int32_t c0 = code(x0, y0), c1 = code(x1, y1);
  // Both ends lie beyond the same edge, so no part of the line can be visible.
  if (c0 & c1) return;
  // Neither division can be by zero, as horizontal and vertical lines have returned above.
  const double dxdy = static_cast<double>(x1 - x0) / (y1 - y0);
  const double dydx = static_cast<double>(y1 - y0) / (x1 - x0);
  auto move = [&](int32_t& x, int32_t& y, int32_t c) {
    if (c & 12) {
      int32_t edge = c & 4 ? 0 : height_ - 1;
      // For a line from (0, -10) to (50, 40), dxdy is 1, so the first end moves to x = 0 + 10 = 10
      // on row 0.
      x = static_cast<int32_t>(x + (edge - y) * dxdy);
      y = edge;
    }
    if (x < 0 || x > width_ - 1) {
      int32_t edge = x < 0 ? 0 : width_ - 1;
      y = static_cast<int32_t>(y + (edge - x) * dydx);
      x = edge;
    }
    // A line that passes outside a corner can still miss the canvas after both moves; clamping
    // keeps the later pointer arithmetic inside the buffer.
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
  };
  if (c0) move(x0, y0, c0);
  if (c1) move(x1, y1, c1);
  // The runs below only step downward, so the upper end has to come first.
  if (y0 > y1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  mark_line(x0, y0, x1, y1, 0);
  int32_t dx = x1 - x0, dy = y1 - y0;
  int32_t adx = std::abs(dx);
  if (dy == 0) {
    if (adx) fill_span(at(std::min(x0, x1), y0), adx);
    return;
  }
  const int32_t xdir = dx < 0 ? -1 : 1;
  if (adx == dy) {
    fill_diagonal(at(x0, y0), adx, xdir < 0);
    return;
  }
  if (adx == 0) {  // vertical after clipping
    fill_column(at(x0, y0), dy + 1);
    return;
  }
  // Run-length slices from the upper end down; both ends are set.
  const bool x_major = adx > dy;
  const int32_t major = x_major ? adx : dy, minor = x_major ? dy : adx;
  const int32_t whole = major / minor, rem = major % minor;
  // Each of the minor steps gets whole pixels, and err collects the remainder, lengthening a run
  // by one when it turns positive. The first and last runs are about half length, centring the
  // steps. For 10 across and 3 down, whole = 3, rem = 1 and err = -2, and the runs are 2, 3, 4 and
  // 2, which make 11 pixels with both ends.
  int32_t err = (whole & 1) ? rem - minor : rem - 2 * minor;
  const int32_t first = (rem != 0 || (whole & 1)) ? whole / 2 + 1 : whole / 2;
  const int32_t last = whole / 2 + 1;
  int32_t x = x0, y = y0;
  auto run = [&](int32_t n) {
    if (x_major) {
      // fill_span only writes to the right, so a run going left starts from its far end.
      fill_span(at(xdir > 0 ? x : x - n + 1, y), n);
      x += xdir * n;
      ++y;
    } else {
      fill_column(at(x, y), n);
      y += n;
      x += xdir;
    }
  };
  run(first);
  for (int32_t i = 1; i < minor; ++i) {
    int32_t n = whole;
    err += 2 * rem;
    if (err > 0) {
      ++n;
      err -= 2 * minor;
    }
    run(n);
  }
  run(last);
}

// A rectangle of half sizes hx and hy widened by r, with rounded corners. Each row is written
// once, so XOR mode leaves no cancelled rows.
void CDrawCanvas::stadium(int32_t cx, int32_t cy, int32_t hx, int32_t hy, int32_t r) {
  mark(cx - hx - r - 1, cy - hy - r - 1, cx + hx + r + 1, cy + hy + r + 1);
  for (int32_t y = cy - hy; y <= cy + hy; ++y) row_span(y, cx - hx - r, cx + hx + r);
  for (int32_t d = 1; d <= r; ++d) {
    int32_t e = isqrt(static_cast<int64_t>(r) * r - static_cast<int64_t>(d) * d);
    row_span(cy - hy - d, cx - hx - e, cx + hx + e);
    row_span(cy + hy + d, cx - hx - e, cx + hx + e);
  }
}

void CDrawCanvas::disc(int32_t cx, int32_t cy, int32_t r) {
  mark(cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1);
  for (int32_t d = -r; d <= r; ++d) {
    // Half the chord at distance d from the centre: r = 5 and d = 3 give 4, a row of 9 pixels.
    // Radius 0 sets a single pixel.
    int32_t e = isqrt(static_cast<int64_t>(r) * r - static_cast<int64_t>(d) * d);
    row_span(cy + d, cx - e, cx + e);
  }
}

void CDrawCanvas::quad(const int32_t (&xs)[4], const int32_t (&ys)[4], bool filled) {
  // Marking the corners is enough, because the rest of the shape lies between them.
  for (int i = 0; i < 4; ++i) mark_point(xs[i], ys[i]);
  if (!filled) {
    for (int i = 0; i < 4; ++i) thin_line(xs[i], ys[i], xs[(i + 1) % 4], ys[(i + 1) % 4]);
    return;
  }
  int32_t top = *std::min_element(ys, ys + 4), bottom = *std::max_element(ys, ys + 4);
  top = std::max(top, 0);
  bottom = std::min(bottom, height_ - 1);
  for (int32_t y = top; y <= bottom; ++y) {
    // The span between the edges crossing this row (the quad is convex).
    int32_t lo = INT32_MAX, hi = INT32_MIN;
    for (int i = 0; i < 4; ++i) {
      int32_t xa = xs[i], ya = ys[i], xb = xs[(i + 1) % 4], yb = ys[(i + 1) % 4];
      if (ya > yb) {
        std::swap(xa, xb);
        std::swap(ya, yb);
      }
      if (y < ya || y > yb) continue;
      if (ya == yb) {
        lo = std::min({lo, xa, xb});
        hi = std::max({hi, xa, xb});
        continue;
      }
      int64_t num = static_cast<int64_t>(y - ya) * (xb - xa);
      int64_t q = num / (yb - ya);
      // Division truncates toward zero, so negative slopes need this step to round the same way as
      // positive ones: an edge from (10, 0) to (5, 2) has num = -5 on row 1, giving q = -3 and x =
      // 7.
      if (num % (yb - ya) != 0 && num < 0) --q;  // floor
      auto x = static_cast<int32_t>(xa + q);
      lo = std::min(lo, x);
      hi = std::max(hi, x);
    }
    // The right boundary is exclusive, so a row where both edges meet in one pixel is skipped.
    if (hi > lo) row_span(y, lo, hi - 1);
  }
}

void CDrawCanvas::Rectangle(int32_t wx0, int32_t wy0, int32_t wx1, int32_t wy1, int32_t filled) {
  int32_t x0 = px(wx0), y0 = py(wy0), x1 = px(wx1), y1 = py(wy1);
  if (!filled) {
    thin_line(x0, y0, x1, y0);
    thin_line(x1, y0, x1, y1);
    thin_line(x1, y1, x0, y1);
    thin_line(x0, y1, x0, y0);
    return;
  }
  // The flip turns top and bottom around, so the corners are sorted after the mapping, not before.
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  mark(x0 - 1, y0 - 1, x1 + 1, y1 + 1);
  int32_t left = std::max(x0, 0), top = std::max(y0, 0), bottom = std::min(y1, height_ - 1);
  // The column x1 is left out while the row y1 is filled: x from 10 to 20 sets ten pixels per row.
  int32_t count = std::min(x1, width_ - 1) - left;
  if (bottom < top || count <= 0) return;
  for (int32_t y = top; y <= bottom; ++y) fill_span(at(left, y), count);
}

void CDrawCanvas::Arc(int32_t cx, int32_t cy, int32_t radius, int32_t start, int32_t sweep,
                      int32_t width) {
  int32_t x = px(cx), y = py(cy), r = plen(radius), w = plen(width);
  mark(x - r, y - r, x + r, y + r);
  if (sweep < 0) {
    // A clockwise sweep is turned into the same arc drawn counter-clockwise from its other end. A
    // start of -100 becomes 23039 - 99 = 22940.
    start += sweep;
    sweep = -sweep;
    if (start < 0) start = 23039 - (23039 - start) % 23040;
  }
  if (sweep == 0 || r == 0) return;
  // Pixel rows grow downward, so the sine is subtracted. With r = 100 and a = 1920 (30 degrees)
  // the point is 87 right of and 50 above the centre.
  auto point = [&](int32_t a) {
    return QPoint(x + round_div(static_cast<int64_t>(r) * canvas_cos(a), 10000),
                  y - round_div(static_cast<int64_t>(r) * canvas_sin(a), 10000));
  };
  const int64_t end = static_cast<int64_t>(start) + sweep;
  QPoint prev = point(start);
  // 384 units are 6 degrees. The last chord is cut to finish exactly at the end angle, so a sweep
  // of 1000 has ends at 384, 768 and 1000.
  for (int64_t a = static_cast<int64_t>(start) + 384;; a += 384) {
    bool last = a >= end;
    QPoint next = point(static_cast<int32_t>(last ? end % 23040 : a % 23040));
    LinePixels(prev.x(), prev.y(), next.x(), next.y(), w, 1);
    prev = next;
    if (last) break;
  }
}

void CDrawCanvas::Circle(int32_t cx, int32_t cy, int32_t radius, int32_t filled) {
  (void)filled;  // always filled: the bridge passes nothing else
  disc(px(cx), py(cy), plen(radius));
}

void CDrawCanvas::Clear(int32_t index) {
  // Overwrites without regard to the raster mode; only the low byte of index is used.
  std::fill(bits_.begin(), bits_.end(), static_cast<uint8_t>(index));
  mark(0, 0, width_, height_);
}

// Output.

QRect CDrawCanvas::take_flush_rect() {
  if (is_clean()) return QRect(0, 0, width_, height_);
  int32_t l = std::max(dirty_[0], 0), t = std::max(dirty_[1], 0);
  int32_t r = std::min(dirty_[2], width_), b = std::min(dirty_[3], height_);
  // Reset before the caller paints, so the same area is not copied again by the next flush.
  for (int32_t& d : dirty_) d = -1;
  // A rectangle that lies wholly off the canvas gives an empty result, which both Flush overloads
  // skip.
  return r > l && b > t ? QRect(l, t, r - l, b - t) : QRect();
}

int32_t CDrawCanvas::Flush(QWidget* window) {
  if (bits_.empty()) return 0;
  QRect r = take_flush_rect();
  // repaint runs the paint handler before it returns. Without a window the dirty area is still
  // used up and the result is still 1.
  if (window && !r.isEmpty()) window->repaint(r);
  return 1;
}

int32_t CDrawCanvas::Flush(QPainter& painter) {
  if (bits_.empty()) return 0;
  QRect r = take_flush_rect();
  if (!r.isEmpty()) Paint(painter, r);
  return 1;
}

void CDrawCanvas::Paint(QPainter& painter, const QRect& rect) const {
  if (!image_.isNull()) painter.drawImage(rect.topLeft(), image_, rect);
}

int32_t CDrawCanvas::FlushTimed(QWidget* window, int32_t tenths) {
  int64_t now = svc_clock_ms();
  if (now <= next_flush_) return 0;
  // Set before the flush, so the time spent painting counts toward the interval; 5 tenths put the
  // next flush 500 ms after now.
  next_flush_ = now + static_cast<int64_t>(tenths) * 1000 / 10;
  return Flush(window);
}

void CDrawCanvas::SetFlushDelay(int32_t tenths) {
  next_flush_ = svc_clock_ms() + static_cast<int64_t>(tenths) * 1000 / 10;
}

void CDrawCanvas::MoveTo(int32_t wx, int32_t wy) { pen_pos_ = QPoint(px(wx), py(wy)); }

void CDrawCanvas::LineTo(int32_t wx, int32_t wy) {
  QPoint to(px(wx), py(wy));
  // Goes straight to the target painter, leaving buffer and dirty rectangle untouched. The pen
  // position moves even when no painter is set.
  if (target_dc_) target_dc_->drawLine(pen_pos_, to);
  pen_pos_ = to;
}

// DrawTarget.

void CDrawCanvas::set_attrs(int32_t, int32_t fill, int32_t ends, int32_t, int32_t colour,
                            int32_t raster) {
  // The colour arrives as a display colour number, is turned into a COLORREF and then matched to
  // the nearest palette index. The unnamed style and attr3 values have no effect here.
  SetColor(scr_get_palette_color(colour));
  SetRasterMode(raster);
  SetRoundEnds(ends == 2);
  fill_ = fill;
}

int32_t CDrawCanvas::pixel(int32_t x, int32_t y) {
  Pixel(x, y);
  return 0;
}

int32_t CDrawCanvas::line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width) {
  Line(x1, y1, x2, y2, width, fill_ != 0);
  return 0;
}

int32_t CDrawCanvas::rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // Only a fill flag of exactly 1 fills a rectangle, while line accepts any value other than 0.
  Rectangle(x1, y1, x2, y2, fill_ == 1);
  return 0;
}

int32_t CDrawCanvas::arc(int32_t cx, int32_t cy, int32_t r, int32_t start, int32_t sweep,
                         int32_t width) {
  Arc(cx, cy, r, start, sweep, width);
  return 0;
}

int32_t CDrawCanvas::circle(int32_t cx, int32_t cy, int32_t r) {
  Circle(cx, cy, r, 1);
  return 0;
}
