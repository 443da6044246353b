// The drawing adapter over a QPainter: the pen and brush caches, the
// primitives' shapes and the mix modes.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "shell/view/draw_context.h"
#include "tests/support/qt/qt_harness.h"

namespace {
// An image with a painter whose y axis runs upward, as in the windows the
// adapter draws on.
struct Surface {
  QImage image{100, 100, QImage::Format_RGB32};
  QPainter painter;
  CDrawContext dc;
  Surface() {
    image.fill(Qt::black);
    painter.begin(&image);
    painter.setTransform(QTransform(1, 0, 0, -1, 0, 99));
    dc.SetDC(&painter);
    dc.SetColor(rgb(255, 255, 0));
    dc.SetRasterMode(13);
  }
  QImage done() {
    painter.end();
    return image;
  }
  // The colour at (x, y) in the upward coordinates.
  QRgb at(int x, int y) { return image.pixel(x, 99 - y); }
};

TEST(DrawContext, AnEleventhPenEvictsTheLeastRecentlyUsed) {
  PenCache cache;
  for (int w = 1; w <= 10; ++w) pen_cache_get(cache, 0, w, rgb(1, 2, 3));
  EXPECT_EQ(cache.size(), 10u);
  EXPECT_EQ(cache.front().width, 10);
  pen_cache_get(cache, 0, 1, rgb(1, 2, 3));  // used again: to the front
  EXPECT_EQ(cache.front().width, 1);
  EXPECT_EQ(cache.size(), 10u);
  const QPen& pen = pen_cache_get(cache, 2, 11, rgb(9, 9, 9));
  EXPECT_EQ(pen.style(), Qt::DotLine);
  EXPECT_EQ(pen.width(), 11);
  ASSERT_EQ(cache.size(), 10u);
  for (const PenCacheEntry& e : cache) EXPECT_NE(e.width, 2);  // the least recent went
  BrushCache brushes;
  for (uint32_t c = 0; c < 12; ++c) brush_cache_get(brushes, c);
  EXPECT_EQ(brushes.size(), 10u);
  EXPECT_EQ(brushes.front().colour, 11u);
  gdi_cache_clear(brushes);
  EXPECT_TRUE(brushes.empty());
}

TEST(DrawContext, AngleVectors) {
  struct Case {
    int32_t angle, c, s;
  };
  for (const Case& k : {Case{0, 100, 0}, Case{5760, 0, 100}, Case{11520, -100, 0},
                        Case{17280, 0, -100}, Case{-5760, 0, -100}, Case{23040 + 2880, 71, 71},
                        Case{8640, -70, 71}}) {
    int32_t c = 0, s = 0;
    CDrawContext::AngleVector(k.angle, &c, &s);
    EXPECT_EQ(c, k.c) << k.angle;
    EXPECT_EQ(s, k.s) << k.angle;
  }
}

TEST(DrawContext, ARadiusOfZeroDrawsAsOne) {
  for (int fill : {0, 1}) {
    Surface a, b;
    a.dc.SetAttributes(fill, 0, 0);
    b.dc.SetAttributes(fill, 0, 0);
    a.dc.Circle(50, 50, 0);
    b.dc.Circle(50, 50, 1);
    EXPECT_EQ(a.done(), b.done());
    Surface c;
    c.dc.Arc(50, 50, -3, 0, 5760, 1);
    Surface d;
    d.dc.Arc(50, 50, 1, 0, 5760, 1);
    EXPECT_EQ(c.done(), d.done());
  }
}

TEST(DrawContext, ANegativeSweepIsTheSameArc) {
  Surface a, b;
  a.dc.SetAttributes(1, 0, 0);
  b.dc.SetAttributes(1, 0, 0);
  a.dc.Arc(50, 50, 30, 1000, 9000, 3);
  b.dc.Arc(50, 50, 30, 10000, -9000, 3);
  QImage ia = a.done(), ib = b.done();
  EXPECT_EQ(ia, ib);
  EXPECT_NE(ia.pixel(50 + 30, 99 - 50 - 1), qRgb(255, 255, 0));  // 0 degrees is outside
  qt_test::save_image(ia, "arc");
}

TEST(DrawContext, AnUnfilledLineIsTheBoxOfItsEnds) {
  Surface s;
  s.dc.SetAttributes(0, 0, 0);
  s.dc.Line(20, 20, 60, 60, 5);
  EXPECT_EQ(s.at(20, 40), qRgb(255, 255, 0));
  EXPECT_EQ(s.at(60, 40), qRgb(255, 255, 0));
  EXPECT_EQ(s.at(40, 40), qRgb(0, 0, 0));  // not the diagonal
  Surface f;
  f.dc.SetAttributes(1, 0, 0);
  f.dc.Line(20, 20, 60, 60, 5);
  EXPECT_EQ(f.at(40, 40), qRgb(255, 255, 0));
}

TEST(DrawContext, MixModesKeepTheirDeviceMeanings) {
  Surface s;
  s.dc.SetAttributes(1, 0, 0);
  s.dc.SetColor(rgb(255, 0, 0));
  s.dc.SetRasterMode(12);  // destination OR the inverted pen
  s.dc.Rectangle(10, 10, 30, 30);
  EXPECT_EQ(s.at(20, 20), qRgb(0, 255, 255));
  s.dc.SetRasterMode(15);
  s.dc.Rectangle(10, 10, 30, 30);
  EXPECT_EQ(s.at(20, 20), qRgb(255, 255, 255));
  s.dc.SetColor(rgb(0, 255, 0));
  s.dc.SetRasterMode(7);
  s.dc.Rectangle(40, 40, 60, 60);
  s.dc.Rectangle(40, 40, 60, 60);
  EXPECT_EQ(s.at(50, 50), qRgb(0, 0, 0));  // XOR twice restores
  s.dc.Pixel(5, 5);  // the pixel ignores the mix mode
  s.dc.Pixel(5, 5);
  EXPECT_EQ(s.at(5, 5), qRgb(0, 255, 0));
  qt_test::save_image(s.done(), "modes");
}
}  // namespace
