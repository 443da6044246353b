// CDrawContext: draws the core's primitives on a QPainter (the bird's-eye
// view, previews), where no off-screen canvas is used. Coordinates are the
// painter's logical units (1/1200 inch, y upward in those windows); pens
// and brushes come from two caches of at most 10 entries, most recently
// used first. The mix modes keep their device meanings: 7 XOR, 12 the
// destination OR the inverted pen, 13 copy, 15 the destination OR the pen.
#pragma once
#include <QBrush>
#include <QPainter>
#include <QPen>
#include <cstdint>
#include <vector>

#include "platform/sys/win_types.h"
#include "shell/ui_port.h"

struct PenCacheEntry {
  int32_t style;  // line kind 0 solid, 1 dashed, 2 dotted, 3 dash-dot
  int32_t width;
  COLORREF colour;
  QPen pen;
};
struct BrushCacheEntry {
  COLORREF colour;
  QBrush brush;
};
using PenCache = std::vector<PenCacheEntry>;
using BrushCache = std::vector<BrushCacheEntry>;

inline constexpr size_t kGdiCacheSize = 10;

// The cached pen (brush) of these attributes, made when missing (the least
// recently used entry goes when 10 are held); the entry moves to the front.
const QPen& pen_cache_get(PenCache& cache, int32_t style, int32_t width, COLORREF colour);
const QBrush& brush_cache_get(BrushCache& cache, COLORREF colour);
void gdi_cache_clear(PenCache& cache);
void gdi_cache_clear(BrushCache& cache);

class CDrawContext : public DrawTarget {
 public:
  CDrawContext() = default;
  void SetDC(QPainter* dc) { dc_ = dc; }
  void SetRasterMode(int32_t mode) { raster_ = mode; }
  void SetColor(COLORREF colour) { colour_ = colour; }
  // The cached brush of that colour becomes the current brush.
  void SelectBrushColor(COLORREF colour);
  void SetLineKind(int32_t bits) { line_kind_ = bits & 3; }
  void SetAttributes(int32_t fill, int32_t ends, int32_t third) {
    fill_ = fill;
    ends_ = ends;
    third_ = third;
  }

  void Pixel(int32_t x, int32_t y);
  // Filled: the line at its width; not filled: the box its ends span.
  void Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width);
  void Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom);
  // Angles in 1/64 degree; a negative sweep draws the same arc from the
  // other end. A radius below 1 counts as 1.
  void Arc(int32_t cx, int32_t cy, int32_t radius, int32_t start, int32_t sweep, int32_t width);
  void Circle(int32_t cx, int32_t cy, int32_t radius);
  // The ray of angle (1/64 degree) with length 100: (cos, sin) x 100.
  static void AngleVector(int32_t angle, int32_t* cos_out, int32_t* sin_out);

  const PenCache& pens() const { return pens_; }
  const BrushCache& brushes() const { return brushes_; }

  // DrawTarget: the drawing bridge's calls, in 1/1200 inch.
  bool world_units() const override { return false; }
  void set_attrs(int32_t style, int32_t fill, int32_t ends, int32_t attr3, int32_t colour,
                 int32_t raster) override;
  int32_t pixel(int32_t x, int32_t y) override;
  int32_t line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width) override;
  int32_t rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  int32_t arc(int32_t cx, int32_t cy, int32_t r, int32_t start, int32_t sweep,
              int32_t width) override;
  int32_t circle(int32_t cx, int32_t cy, int32_t r) override;
  void clear() override {}
  bool dirty() const override { return false; }
  void flush() override {}

 private:
  void select_pen(int32_t width);
  void apply_mode();
  QPainter* dc_ = nullptr;
  PenCache pens_;
  BrushCache brushes_;
  QBrush brush_;
  int32_t raster_ = 13;
  COLORREF colour_ = 0;
  int32_t line_kind_ = 0;
  int32_t fill_ = 0, ends_ = 0, third_ = 0;
};
