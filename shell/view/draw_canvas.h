// CDrawCanvas: the board view's off-screen drawing surface. The core draws
// in world units (nm); the canvas maps them to pixels (origin, scale in
// world units per 100 pixels, optional vertical flip) and rasterises every
// primitive itself into an 8-bit buffer of palette indices, combining each
// written index with the one there under the raster mode (7 XOR, 12 clear
// the colour's bits, 13 copy, 15 OR). Qt only presents the buffer: a
// Format_Indexed8 QImage shares it, its colour table maps the indices to the
// display colours, and Flush copies the dirty part to the window.
//
// Pixel (0, 0) is the top-left pixel; rows follow each other without gaps
// (the width is a multiple of 4).
#pragma once
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "platform/sys/win_types.h"
#include "shell/ui_port.h"

// The canvas's own sine and cosine of an angle in 1/64 degree, times 10,000
// (a 91-entry degree table with linear steps between).
int32_t canvas_sin(int32_t angle);
int32_t canvas_cos(int32_t angle);

class CDrawCanvas : public DrawTarget {
 public:
  // The view passes 8; the palette is built from the display colours.
  explicit CDrawCanvas(int32_t bits_per_pixel = 8);

  // 1, or 0 (size 0 x 0, every primitive clipped away) when the buffer
  // cannot be had. The width is rounded up to a multiple of 4; the canvas is
  // cleared to index 0 also when the size did not change.
  int32_t Resize(int32_t width, int32_t height);
  // Stores the background (scr_set_background_color), makes it palette
  // entry 0 and starts a fresh buffer of the same size; nothing is dirty.
  void SetBackgroundColor(COLORREF colour);

  CPoint SetOrigin(int32_t x, int32_t y);  // the previous origin
  int32_t SetFlipY(int32_t flag);          // the previous flag
  // Below 1 counts as 1; sets the far corner, the world position of pixel
  // (width - 1, 0).
  void SetScale(int32_t scale);
  CPoint GetFarCorner() const { return far_; }

  // The nearest palette index (the first of equals); the last colour asked
  // is remembered so that setting it again looks nothing up.
  void SetColor(COLORREF colour);
  void SetRasterMode(int32_t mode) { raster_ = mode; }
  void SetRoundEnds(int32_t flag) { round_ends_ = flag != 0; }

  void Pixel(int32_t wx, int32_t wy);  // always stored as in copy mode
  void Line(int32_t wx0, int32_t wy0, int32_t wx1, int32_t wy1, int32_t width, int32_t filled);
  void Rectangle(int32_t wx0, int32_t wy0, int32_t wx1, int32_t wy1, int32_t filled);
  // Angles in 1/64 degree, counter-clockwise on the screen; 6-degree chords.
  void Arc(int32_t cx, int32_t cy, int32_t radius, int32_t start, int32_t sweep, int32_t width);
  void Circle(int32_t cx, int32_t cy, int32_t radius, int32_t filled);
  void Clear(int32_t index);

  // Copies the dirty part (all of it when clean) to window (repainting that
  // part now; the window's paint handler calls Paint) or to a painter. 0
  // when there is no buffer, else 1; the canvas is clean afterwards.
  int32_t Flush(QWidget* window);
  int32_t Flush(QPainter& painter);
  // Flush when the clock has passed the next flush time, which moves tenths
  // tenths of a second on; 0 when nothing was copied.
  int32_t FlushTimed(QWidget* window, int32_t tenths);
  // Pushes the next timed flush tenths of a second ahead.
  void SetFlushDelay(int32_t tenths);
  // For the window's paint handler: the canvas's part rect drawn at rect.
  void Paint(QPainter& painter, const QRect& rect) const;

  // Rubber bands drawn straight onto the window, through its painter.
  void SetTargetDC(QPainter* painter) { target_dc_ = painter; }
  void MoveTo(int32_t wx, int32_t wy);
  void LineTo(int32_t wx, int32_t wy);

  // The window Flush() of DrawTarget copies to.
  void SetWindow(QWidget* window) { window_ = window; }

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  // The index at pixel (x, y); -1 outside.
  int32_t index_at(int32_t x, int32_t y) const;
  const std::vector<uint8_t>& bytes() const { return bits_; }
  const QImage& image() const { return image_; }
  // The dirty rectangle (left, top, right, bottom); all -1 when clean.
  QRect dirty_rect() const { return QRect(QPoint(dirty_[0], dirty_[1]), QPoint(dirty_[2], dirty_[3])); }
  bool is_clean() const { return dirty_[0] == -1; }
  uint8_t colour_index() const { return colour_; }
  int32_t palette_size() const { return static_cast<int32_t>(palette_.size()); }
  int64_t lookups() const { return lookups_; }  // palette searches so far
  int64_t lines_drawn() const { return lines_; }  // LinePixels calls so far

  // DrawTarget: the drawing bridge's calls, in world units.
  void set_attrs(int32_t style, int32_t fill, int32_t ends, int32_t attr3, int32_t colour,
                 int32_t raster) override;
  int32_t pixel(int32_t x, int32_t y) override;
  int32_t line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width) override;
  int32_t rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  int32_t arc(int32_t cx, int32_t cy, int32_t r, int32_t start, int32_t sweep,
              int32_t width) override;
  int32_t circle(int32_t cx, int32_t cy, int32_t r) override;
  void clear() override { Clear(0); }
  bool dirty() const override { return !is_clean(); }
  void flush() override { Flush(window_); }

  // Pixel-level drawing (pixel coordinates), as the world primitives use it.
  void LinePixels(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width, int32_t filled);

 private:
  int32_t px(int32_t wx) const;
  int32_t py(int32_t wy) const;
  int32_t plen(int64_t len) const;
  void build_palette();
  void make_image();
  void mark(int32_t l, int32_t t, int32_t r, int32_t b);
  void mark_point(int32_t x, int32_t y) { mark(x - 1, y - 1, x + 1, y + 1); }
  void mark_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t w);
  QRect take_flush_rect();
  uint8_t* at(int32_t x, int32_t y) { return bits_.data() + static_cast<size_t>(y) * width_ + x; }
  void fill_span(uint8_t* p, int32_t count);
  void fill_column(uint8_t* p, int32_t count);
  void fill_diagonal(uint8_t* p, int32_t count, bool to_left);
  void row_span(int32_t y, int32_t x0, int32_t x1);  // x0..x1 inclusive, clipped
  void thin_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  void stadium(int32_t cx, int32_t cy, int32_t hx, int32_t hy, int32_t r);
  void disc(int32_t cx, int32_t cy, int32_t r);
  void quad(const int32_t (&xs)[4], const int32_t (&ys)[4], bool filled);

  int32_t bits_per_pixel_;
  int32_t width_ = 0, height_ = 0;
  std::vector<uint8_t> bits_;
  QImage image_;  // shares bits_
  int32_t dirty_[4] = {-1, -1, -1, -1};
  bool round_ends_ = true;
  uint8_t colour_ = 0;
  int32_t ox_ = 0, oy_ = 0;  // world origin
  CPoint far_{1000, 1000};
  int32_t scale_ = 100;  // world units per 100 pixels
  int32_t flip_ = 0;
  std::vector<COLORREF> palette_;  // entry 0 the background
  int64_t next_flush_ = 0;
  COLORREF last_colour_ = 0xFFFFFFFF;  // none yet
  uint8_t last_index_ = 0;
  int64_t lookups_ = 0;
  int64_t lines_ = 0;
  QPainter* target_dc_ = nullptr;
  QPoint pen_pos_;
  int32_t raster_ = 13;
  int32_t fill_ = 1;  // the bridge's fill flag
  QPointer<QWidget> window_;
};
