/*
 * Draws the same kinds of primitives directly through a QPainter, without a pixel buffer of its
 * own. set_attrs stores line kind, colour, raster mode and flags; the lower-case calls forward to
 * the drawing methods, which do nothing while no painter is set. Pens and brushes come from small
 * caches kept in order of last use, and select_pen puts pen and composition mode on the painter
 * before a shape is drawn.
 */
#include "shell/view/draw_context.h"

#include <cmath>

#include "shell/display_colours.h"

namespace {
QColor qcolour(COLORREF c) {
  return QColor(static_cast<int>(rgb_red(c)), static_cast<int>(rgb_green(c)),
                static_cast<int>(rgb_blue(c)));
}

// Takes the numbering that set_attrs produces, in which 2 is dotted and 3 dash-dot, not the
// bridge's own order.
Qt::PenStyle pen_style(int32_t kind) {
  switch (kind) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    default: return Qt::SolidLine;
  }
}

// These modes combine colour values on the device, not palette indices. Copy mode, 13, takes the
// default branch.
QPainter::CompositionMode composition(int32_t raster) {
  switch (raster) {
    case 7: return QPainter::RasterOp_SourceXorDestination;
    case 12: return QPainter::RasterOp_NotSourceOrDestination;
    case 15: return QPainter::RasterOp_SourceOrDestination;
    default: return QPainter::CompositionMode_SourceOver;
  }
}

// A hit moves to the front and the entries before it shift back by one, so looking up C in A, B, C
// leaves C, A, B. Returns null when nothing matches.
template <class Cache, class Match>
typename Cache::value_type* cache_find(Cache& cache, Match match) {
  for (auto it = cache.begin(); it != cache.end(); ++it)
    if (match(*it)) {
      std::rotate(cache.begin(), it, it + 1);  // to the front
      return &cache.front();
    }
  return nullptr;
}

template <class Cache>
void cache_add(Cache& cache, typename Cache::value_type entry) {
  // The last entry is the one unused for longest, so it makes room for the new one.
  if (cache.size() >= kGdiCacheSize) cache.pop_back();
  cache.insert(cache.begin(), std::move(entry));
}
}  // namespace

// The key holds the width as asked, while the pen is at least 1 wide, so widths 0 and 1 have
// separate entries. Use the returned reference before the next call on the same cache, which may
// put another entry in its place.
const QPen& pen_cache_get(PenCache& cache, int32_t style, int32_t width, COLORREF colour) {
  if (auto* e = cache_find(cache, [&](const PenCacheEntry& p) {
        return p.style == style && p.width == width && p.colour == colour;
      }))
    return e->pen;
  QPen pen(qcolour(colour), width < 1 ? 1 : width, pen_style(style), Qt::RoundCap, Qt::RoundJoin);
  cache_add(cache, PenCacheEntry{style, width, colour, pen});
  return cache.front().pen;
}

const QBrush& brush_cache_get(BrushCache& cache, COLORREF colour) {
  if (auto* e = cache_find(cache, [&](const BrushCacheEntry& b) { return b.colour == colour; }))
    return e->brush;
  cache_add(cache, BrushCacheEntry{colour, QBrush(qcolour(colour))});
  return cache.front().brush;
}

void gdi_cache_clear(PenCache& cache) { cache.clear(); }
void gdi_cache_clear(BrushCache& cache) { cache.clear(); }

void CDrawContext::SelectBrushColor(COLORREF colour) { brush_ = brush_cache_get(brushes_, colour); }

// Does not test dc_; the public drawing methods do so before they get here.
void CDrawContext::apply_mode() { dc_->setCompositionMode(composition(raster_)); }

void CDrawContext::select_pen(int32_t width) {
  dc_->setPen(pen_cache_get(pens_, line_kind_, width, colour_));
  apply_mode();
}

void CDrawContext::Pixel(int32_t x, int32_t y) {
  if (!dc_) return;
  apply_mode();
  // The device's pixel call ignores the mix mode.
  dc_->setCompositionMode(QPainter::CompositionMode_SourceOver);
  // Width 0 is Qt's cosmetic pen, one device pixel under any painter scaling. This pen is made
  // afresh and does not enter the cache.
  dc_->setPen(QPen(qcolour(colour_), 0));
  dc_->drawPoint(x, y);
}

void CDrawContext::Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width) {
  if (!dc_) return;
  if (fill_) {
    select_pen(width);
    dc_->drawLine(x0, y0, x1, y1);
    return;
  }
  // Without the fill flag the two points serve as opposite corners of an outlined box, and the
  // width is not used.
  select_pen(1);
  const QPoint box[5] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
  dc_->drawPolyline(box, 5);
}

void CDrawContext::Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (!dc_) return;
  select_pen(1);
  if (fill_) {
    // Must be a copy, since QPainter::brush returns a reference to the brush that setBrush is
    // about to change. Restoring it keeps the fill colour from leaking into later drawing.
    QBrush previous = dc_->brush();
    dc_->setBrush(brush_cache_get(brushes_, colour_));
    // Normalising lets the corners come in either order.
    dc_->drawRect(QRect(QPoint(left, top), QPoint(right, bottom)).normalized());
    dc_->setBrush(previous);
    return;
  }
  const QPoint box[5] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}};
  dc_->drawPolyline(box, 5);
}

void CDrawContext::AngleVector(int32_t angle, int32_t* cos_out, int32_t* sin_out) {
  int32_t a = angle % 23040;
  if (a < 0) a += 23040;
  // The axis directions are given exactly, because the general formula adds 0.5 and truncates,
  // which would turn -100 into -99 at 180 degrees.
  switch (a) {
    case 0: *cos_out = 100, *sin_out = 0; return;
    case 5760: *cos_out = 0, *sin_out = 100; return;
    case 11520: *cos_out = -100, *sin_out = 0; return;
    case 17280: *cos_out = 0, *sin_out = -100; return;
    default: break;
  }
  // 11520 units of 1/64 degree make 180 degrees.
  double r = a * M_PI / 11520.0;
  *cos_out = static_cast<int32_t>(std::cos(r) * 100 + 0.5);
  *sin_out = static_cast<int32_t>(std::sin(r) * 100 + 0.5);
}

void CDrawContext::Arc(int32_t cx, int32_t cy, int32_t radius, int32_t start, int32_t sweep,
                       int32_t width) {
  if (!dc_) return;
  int32_t r = radius < 1 ? 1 : radius;
  select_pen(width);
  int32_t sx, sy, ex, ey;
  AngleVector(start, &sx, &sy);
  AngleVector(start + sweep, &ex, &ey);
  // The span below is always measured counter-clockwise, so a negative sweep exchanges its two
  // rays.
  if (sweep < 0) {
    std::swap(sx, ex);
    std::swap(sy, ey);
  }
  // Counter-clockwise from the start ray to the end ray; equal rays give
  // the whole circle. y runs upward here, so Qt's angles are negated.
  double a0 = std::atan2(sy, sx) * 180 / M_PI, a1 = std::atan2(ey, ex) * 180 / M_PI;
  // Adding two turns keeps the argument of fmod positive. Start 0 with sweep -5760 has rays at -90
  // and 0 degrees after the exchange, a span of 90.
  double span = std::fmod(a1 - a0 + 720.0, 360.0);
  if (span == 0) span = 360;
  QRect box(QPoint(cx - r, cy - r), QPoint(cx + r, cy + r));
  // Qt counts in sixteenths of a degree, so a quarter turn from 0 is passed as 0 and -1440.
  dc_->drawArc(box, static_cast<int>(std::lround(-a0 * 16)), static_cast<int>(std::lround(-span * 16)));
}

void CDrawContext::Circle(int32_t cx, int32_t cy, int32_t radius) {
  if (!dc_) return;
  int32_t r = radius < 1 ? 1 : radius;
  QRect box(QPoint(cx - r, cy - r), QPoint(cx + r, cy + r));
  select_pen(1);
  if (fill_) {
    QBrush previous = dc_->brush();
    dc_->setBrush(brush_cache_get(brushes_, colour_));
    dc_->drawEllipse(box);
    dc_->setBrush(previous);
    return;
  }
  // drawArc ignores the brush, so the outline stays hollow whatever brush the painter holds; 360 x
  // 16 is the whole turn.
  dc_->drawArc(box, 0, 360 * 16);
}

void CDrawContext::set_attrs(int32_t style, int32_t fill, int32_t ends, int32_t attr3,
                             int32_t colour, int32_t raster) {
  // The bridge's line kinds: 1 dashed, 2 dash-dot, 3 dotted, others solid.
  SetLineKind(style == 1 ? 1 : style == 2 ? 3 : style == 3 ? 2 : 0);
  SetColor(scr_get_palette_color(colour));
  SetRasterMode(raster);
  SetAttributes(fill, ends, attr3);
}

int32_t CDrawContext::pixel(int32_t x, int32_t y) {
  // The result is 0 even when there is no painter and nothing was drawn; the calls below behave
  // alike.
  Pixel(x, y);
  return 0;
}

int32_t CDrawContext::line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width) {
  Line(x1, y1, x2, y2, width);
  return 0;
}

int32_t CDrawContext::rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  Rectangle(x1, y1, x2, y2);
  return 0;
}

int32_t CDrawContext::arc(int32_t cx, int32_t cy, int32_t r, int32_t start, int32_t sweep,
                          int32_t width) {
  Arc(cx, cy, r, start, sweep, width);
  return 0;
}

int32_t CDrawContext::circle(int32_t cx, int32_t cy, int32_t r) {
  Circle(cx, cy, r);
  return 0;
}
