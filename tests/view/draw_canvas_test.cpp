// The off-screen canvas: mapping, palette, raster modes, pixel sets of the
// primitives, the dirty rectangle and flushing.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <set>
#include <utility>

#include "shell/display_colours.h"
#include "shell/view/draw_canvas.h"
#include "tests/support/qt/qt_harness.h"

namespace {
using Pixels = std::set<std::pair<int, int>>;

// A canvas where one world unit is one pixel, y downward.
struct Canvas : CDrawCanvas {
  explicit Canvas(int w = 40, int h = 40) {
    Resize(w, h);
    // The scale is in hundredths of a world unit per pixel, so 100 maps one to one, 250 puts 2.5
    // units on a pixel and 50 gives two pixels per unit.
    SetScale(100);
  }
  // The pixels holding a non-zero index.
  Pixels set_pixels() const {
    // Index 0 is the background, so anything drawn with it does not show up in this set.
    Pixels out;
    for (int y = 0; y < height(); ++y)
      for (int x = 0; x < width(); ++x)
        if (index_at(x, y)) out.insert({x, y});
    return out;
  }
  void use(int index, int mode) {
    // SetColor takes a colour and looks up its index again, so if two entries hold the same colour
    // the lower one is drawn.
    SetColor(scr_get_palette_color(index));
    SetRasterMode(mode);
  }
  void clean() {
    // The image is thrown away; the flush is wanted because it empties the dirty rectangle, so
    // later checks see only what was drawn after it.
    QImage sink(width(), height(), QImage::Format_RGB32);
    QPainter p(&sink);
    Flush(p);
  }
};

TEST(DrawCanvas, ColoursCombineBitwiseUnderTheRasterModes) {
  Canvas c;
  c.use(4, 13);
  c.Rectangle(0, 0, 10, 10, 1);
  EXPECT_EQ(c.index_at(5, 5), 4);
  c.use(2, 15);
  c.Rectangle(0, 0, 10, 10, 1);
  // Mode 15 ORs the indices: 4 | 2 is 6.
  EXPECT_EQ(c.index_at(5, 5), 6);
  c.use(2, 12);
  c.Rectangle(0, 0, 10, 10, 1);
  // Mode 12 takes the pen's bit out again: 6 without 2 is 4.
  EXPECT_EQ(c.index_at(5, 5), 4);
  c.use(5, 7);
  c.Pixel(5, 5);  // a pixel is always copied
  // Mode 7 would have left 4 ^ 5 = 1 here.
  EXPECT_EQ(c.index_at(5, 5), 5);
}

TEST(DrawCanvas, EveryPrimitiveButThePixelDrawnTwiceInXorRestoresTheBytes) {
  Canvas c(64, 48);
  c.use(3, 13);
  c.Rectangle(5, 5, 50, 30, 1);  // something underneath
  c.use(9, 15);
  c.Line(0, 47, 63, 0, 0, 1);
  // The copy is taken once and not renewed, so a shape that fails to restore the buffer makes the
  // later cases fail too.
  const std::vector<uint8_t> before = c.bytes();
  struct Draw {
    const char* what;
    std::function<void(Canvas&)> draw;
  };
  // Several shapes run past the canvas edges, so clipping must also pick the same pixels on both
  // draws.
  const Draw draws[] = {
      {"thin sloped", [](Canvas& k) { k.Line(-10, 3, 70, 40, 0, 1); }},
      {"thin steep", [](Canvas& k) { k.Line(20, -5, 27, 60, 1, 1); }},
      {"thin horizontal", [](Canvas& k) { k.Line(3, 9, 60, 9, 0, 1); }},
      {"thick horizontal", [](Canvas& k) { k.Line(10, 20, 40, 20, 9, 1); }},
      {"thick vertical", [](Canvas& k) { k.Line(30, 2, 30, 45, 6, 1); }},
      {"thick diagonal", [](Canvas& k) { k.Line(4, 40, 55, 6, 11, 1); }},
      {"thick outline", [](Canvas& k) { k.Line(4, 40, 55, 6, 11, 0); }},
      {"rectangle", [](Canvas& k) { k.Rectangle(-5, 12, 30, 60, 1); }},
      {"rectangle outline", [](Canvas& k) { k.Rectangle(2, 2, 61, 45, 0); }},
      {"arc", [](Canvas& k) { k.Arc(32, 24, 18, 1000, 9000, 3); }},
      {"thin arc, negative", [](Canvas& k) { k.Arc(32, 24, 30, 0, -15000, 0); }},
      {"circle", [](Canvas& k) { k.Circle(60, 40, 12, 1); }},
  };
  for (const Draw& d : draws) {
    for (int round_ends : {0, 1}) {
      c.SetRoundEnds(round_ends);
      c.use(22, 7);
      d.draw(c);
      // Without this check a primitive that draws nothing would pass the restore test below.
      EXPECT_NE(c.bytes(), before) << d.what;
      d.draw(c);
      EXPECT_EQ(c.bytes(), before) << d.what;
    }
  }
}

TEST(DrawCanvas, ThinLinesSetTheDocumentedPixels) {
  struct Case {
    int x0, y0, x1, y1;
    Pixels pixels;
  };
  // Horizontal lines and 45 degree lines leave out an end pixel, while the other slopes listed set
  // both ends. In the line from 0,0 to 3,1 the ideal y is 0.33 at x = 1 and 0.67 at x = 2, so the
  // row changes between them.
  const Case cases[] = {
      {5, 7, 10, 7, {{5, 7}, {6, 7}, {7, 7}, {8, 7}, {9, 7}}},
      {5, 5, 5, 5, {}},
      {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
      {3, 0, 0, 1, {{3, 0}, {2, 0}, {1, 1}, {0, 1}}},
      {2, 2, 5, 5, {{2, 2}, {3, 3}, {4, 4}}},  // 45 degrees: the lower end is not set
      {1, 0, 2, 5, {{1, 0}, {1, 1}, {1, 2}, {2, 3}, {2, 4}, {2, 5}}},
  };
  for (const Case& k : cases) {
    // A new canvas for each case keeps earlier lines out of set_pixels.
    Canvas c(16, 16);
    c.use(1, 13);
    c.LinePixels(k.x0, k.y0, k.x1, k.y1, 0, 1);
    EXPECT_EQ(c.set_pixels(), k.pixels) << k.x0 << "," << k.y0 << " " << k.x1 << "," << k.y1;
  }
}

TEST(DrawCanvas, LinesOffTheCanvasSetAndMarkNothing) {
  // The lines lie to the left, above (one sloped, one horizontal) and to the right of the 40 by 40
  // canvas.
  for (auto [x0, y0, x1, y1] : {std::array{-30, 2, -5, 20}, std::array{3, -40, 30, -2},
                                std::array{-5, -3, 50, -3}, std::array{60, 5, 90, 30}}) {
    Canvas c;
    c.use(1, 13);
    // The dirty area is emptied first, so is_clean speaks for the line alone.
    c.clean();
    c.Line(x0, y0, x1, y1, 0, 1);
    EXPECT_TRUE(c.is_clean()) << x0 << "," << y0;
    EXPECT_TRUE(c.set_pixels().empty());
  }
  Canvas c;  // partly inside: clipped, nothing outside the buffer
  c.use(1, 13);
  // The line enters through the top edge near x = 7 and leaves on the right near y = 15.
  c.Line(-100, -50, 200, 90, 0, 1);
  EXPECT_FALSE(c.set_pixels().empty());
}

TEST(DrawCanvas, ThickLinesHaveRoundEndsByTheirKind) {
  Canvas c(64, 64);
  c.SetRoundEnds(0);
  c.use(1, 13);
  // With width 10 the radius is 5, so the shape reaches from x = 15 to 45. The point 15,26 is 5
  // across and 4 up from the end at 20,30, about 6.4 away, and stays empty.
  c.Line(20, 30, 40, 30, 10, 1);  // horizontal: a stadium even without the flag
  EXPECT_EQ(c.index_at(15, 30), 1);
  EXPECT_EQ(c.index_at(15, 26), 0);  // the corner is rounded off
  EXPECT_EQ(c.index_at(20, 26), 1);
  Canvas d(64, 64), e(64, 64);
  d.use(1, 13);
  e.use(1, 13);
  d.SetRoundEnds(0);
  d.Line(10, 10, 50, 40, 10, 1);
  e.SetRoundEnds(1);
  e.Line(10, 10, 50, 40, 10, 1);
  EXPECT_LT(d.set_pixels().size(), e.set_pixels().size());  // end discs only with the flag
  // The point 6,7 lies exactly 5 behind the start, straight back along the line (4 left, 3 up), so
  // only an end disc can reach it.
  EXPECT_EQ(e.index_at(6, 7), 1);
  EXPECT_EQ(d.index_at(6, 7), 0);
}

TEST(DrawCanvas, TheMappingFlipsScalesAndGivesTheFarCorner) {
  Canvas c(101, 50);
  // The width is rounded up from 101 to 104, and the far corner below is worked out from 104.
  EXPECT_EQ(c.width(), 104);
  c.SetOrigin(1000, 2000);
  c.SetFlipY(1);
  c.SetScale(250);
  // The last pixel is 103,49: 1000 + 103 * 2.5 = 1257.5 and 2000 + 49 * 2.5 = 2122.5, both cut to
  // whole units.
  EXPECT_EQ(c.GetFarCorner(), CPoint(1257, 2122));
  c.use(1, 13);
  c.Pixel(1000, 2000);  // the origin is the bottom-left pixel
  EXPECT_EQ(c.index_at(0, 49), 1);
  c.Pixel(1000, 2100);  // larger y is higher up
  // 100 units at 2.5 per pixel are 40 rows up from row 49.
  EXPECT_EQ(c.index_at(0, 9), 1);
  c.Pixel(999, 2000);   // truncated toward zero: still column 0
  // The third pixel falls on the first one: -1 / 2.5 is -0.4, which becomes 0.
  EXPECT_EQ(c.set_pixels().size(), 2u);

  Canvas z(40, 40);
  z.SetScale(0);  // acts as 1: one world unit is 100 pixels
  z.use(1, 13);
  z.Pixel(0, 0);
  z.Pixel(1, 0);
  z.Pixel(0, 1);
  // The other two points land 100 pixels out, beyond the 40 pixel canvas.
  EXPECT_EQ(z.set_pixels(), (Pixels{{0, 0}}));
  EXPECT_EQ(z.GetFarCorner(), CPoint(0, 0));
}

TEST(DrawCanvas, ResizingClearsAlsoAtTheSameSizeAndRefusesTheImpossible) {
  Canvas c(104, 20);
  c.use(3, 13);
  c.Rectangle(0, 0, 50, 10, 1);
  // 101 rounds up to the 104 the canvas already has, so the size stays the same but the contents
  // must still go.
  EXPECT_EQ(c.Resize(101, 20), 1);
  EXPECT_TRUE(c.set_pixels().empty());
  EXPECT_EQ(c.Resize(0, 20), 0);
  // A refused size leaves an empty canvas, not the former one; drawing on it is harmless and Flush
  // returns 0 until a Resize succeeds.
  EXPECT_EQ(c.width(), 0);
  c.Line(0, 0, 10, 10, 3, 1);  // clipped away
  QImage sink(8, 8, QImage::Format_RGB32);
  QPainter p(&sink);
  EXPECT_EQ(c.Flush(p), 0);
  EXPECT_EQ(c.Resize(8, 8), 1);
  EXPECT_EQ(c.Flush(p), 1);
}

TEST(DrawCanvas, FlushCopiesTheDirtyPartAndACleanCanvasWhole) {
  // The entry is written before the canvas is built, so the canvas palette already holds it.
  scr_set_palette_color(5, rgb(255, 0, 255));
  Canvas c(32, 32);
  c.use(5, 13);
  c.Clear(0);
  c.clean();
  c.Pixel(10, 10);
  // The dirty rectangle reaches one pixel beyond the drawn one on all sides; both corners given
  // here are inclusive.
  EXPECT_EQ(c.dirty_rect(), QRect(QPoint(9, 9), QPoint(11, 11)));
  QImage sink(32, 32, QImage::Format_RGB32);
  // Green is a marker: a pixel that is still green was not copied.
  sink.fill(Qt::green);
  {
    // The inner block ends the painter before the image is read.
    QPainter p(&sink);
    EXPECT_EQ(c.Flush(p), 1);
  }
  EXPECT_EQ(sink.pixel(10, 10), qRgb(255, 0, 255));
  EXPECT_EQ(sink.pixel(9, 9), qRgb(0, 0, 0));   // inside the dirty part
  EXPECT_EQ(sink.pixel(12, 12), QColor(Qt::green).rgb());  // outside it
  EXPECT_TRUE(c.is_clean());
  {
    QPainter p(&sink);
    EXPECT_EQ(c.Flush(p), 1);  // clean: everything
  }
  EXPECT_EQ(sink.pixel(31, 31), qRgb(0, 0, 0));
}

TEST(DrawCanvas, TimedFlushesWaitTheirTurnAndRubberBandsGoToTheTargetPainter) {
  Canvas c(16, 16);
  // The first call is due at once and returns 1; a call that comes too early returns 0.
  EXPECT_EQ(c.FlushTimed(nullptr, 5), 1);
  EXPECT_EQ(c.FlushTimed(nullptr, 5), 0);  // within 500 ms of the last one
  c.SetFlushDelay(50);
  EXPECT_EQ(c.FlushTimed(nullptr, 5), 0);

  QImage window(16, 16, QImage::Format_RGB32);
  window.fill(Qt::black);
  QPainter p(&window);
  p.setPen(Qt::white);
  c.SetOrigin(100, 0);
  c.SetScale(50);  // 2 pixels per world unit
  // From here MoveTo and LineTo use this painter and its white pen, not the canvas colour or
  // buffer.
  c.SetTargetDC(&p);
  c.MoveTo(100, 2);
  c.LineTo(105, 2);
  p.end();
  // The line maps to 0,4 up to 10,4: (105 - 100) * 2 = 10 and 2 * 2 = 4. The end pixel is drawn,
  // the one after it is not.
  EXPECT_EQ(window.pixel(0, 4), qRgb(255, 255, 255));
  EXPECT_EQ(window.pixel(10, 4), qRgb(255, 255, 255));
  EXPECT_EQ(window.pixel(11, 4), qRgb(0, 0, 0));
  EXPECT_TRUE(c.set_pixels().empty());  // not on the canvas
}

TEST(DrawCanvas, AColourSetTwiceIsLookedUpOnceAndTheFirstOfEqualsWins) {
  Canvas c;
  int64_t before = c.lookups();
  c.SetColor(rgb(0, 250, 5));
  c.SetColor(rgb(0, 250, 5));
  // The second call repeats the colour already set, so no new search is counted.
  EXPECT_EQ(c.lookups(), before + 1);
  // The index depends on what the shared palette holds at this point.
  EXPECT_EQ(c.colour_index(), 2);
  c.SetColor(rgb(0, 0, 0));  // the background, entry 0, before any other black
  EXPECT_EQ(c.colour_index(), 0);
  EXPECT_EQ(c.palette_size(), 32);
}

TEST(DrawCanvas, TheBackgroundColourRebuildsThePaletteAndMarksNothing) {
  Canvas c(16, 16);
  c.use(1, 13);
  c.Rectangle(0, 0, 15, 15, 1);
  c.clean();
  c.SetBackgroundColor(rgb(0, 0, 40));
  EXPECT_EQ(scr_get_background_color(), rgb(0, 0, 40));
  EXPECT_TRUE(c.is_clean());
  // The change also wipes the pixels without marking them dirty; they still reach the window,
  // because flushing a clean canvas copies all of it.
  EXPECT_TRUE(c.set_pixels().empty());
  EXPECT_EQ(c.image().color(0), qRgb(0, 0, 40));
  // The background colour is shared beyond this canvas, so black is put back for the tests that
  // expect it.
  c.SetBackgroundColor(rgb(0, 0, 0));
}

TEST(DrawCanvas, TheTrigonometryAndTheArcChords) {
  // Angles are in 1/64 degree and results are scaled by 10000: 5760 / 64 is 90 degrees, whose sine
  // is 1.
  EXPECT_EQ(canvas_sin(5760), 10000);
  EXPECT_EQ(canvas_sin(11520), 0);
  EXPECT_EQ(canvas_sin(-5760), -10000);
  EXPECT_EQ(canvas_sin(0), 0);
  EXPECT_EQ(canvas_sin(1920), 5000);   // 30 degrees
  EXPECT_EQ(canvas_cos(0), 10000);
  EXPECT_EQ(canvas_cos(11520), -10000);
  Canvas c(64, 64);
  c.use(1, 13);
  int64_t before = c.lines_drawn();
  c.Arc(32, 32, 20, 0, 23040, 0);
  // A full circle, 360 * 64 = 23040, is drawn as 60 chords.
  EXPECT_EQ(c.lines_drawn() - before, 60);
  EXPECT_EQ(c.index_at(52, 32), 1);  // angle 0: to the right
  EXPECT_EQ(c.index_at(32, 12), 1);  // 90 degrees: up on the screen
  before = c.lines_drawn();
  c.Arc(32, 32, 20, 100, 0, 0);
  c.Arc(32, 32, 0, 100, 500, 0);
  // A sweep of 0 and a radius of 0 both draw no chord at all.
  EXPECT_EQ(c.lines_drawn(), before);
}

TEST(DrawCanvas, TestPatternOfThe32ColoursOredAndXored) {
  // 32 bars of 12 pixels make 384, already a width that needs no rounding up.
  Canvas c(32 * 12, 160);
  for (int i = 0; i < 32; ++i) {
    c.use(i, 13);
    c.Rectangle(i * 12, 0, i * 12 + 12, 160, 1);
  }
  c.use(5, 15);
  c.Line(0, 50, 383, 50, 20, 1);
  c.use(10, 7);
  c.Line(0, 100, 383, 100, 20, 1);
  c.use(15, 7);
  c.Arc(192, 80, 70, 0, 23040, 5);
  c.Circle(40, 130, 15, 1);
  // The probe sits in bar 2 under the ORed band, giving 7; the next one is in bar 20 under the
  // XORed band, giving 30. Both points are clear of the arc and the circle.
  EXPECT_EQ(c.index_at(12 * 2 + 5, 50), 2 | 5);
  EXPECT_EQ(c.index_at(12 * 20 + 5, 100), 20 ^ 10);
  EXPECT_FALSE(qt_test::save_image(c.image(), "pattern").isEmpty());
}
}  // namespace
