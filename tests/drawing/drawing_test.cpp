// The drawing classes in oldsheetin's build: orientation, placement with
// the arc exchange and the rectangle normalisation, the line tests and the
// rectangle tests.
#include <gtest/gtest.h>

#include <memory>

#include "addins/drawing/mk_drawing.h"

namespace {

std::vector<CPoint> points_of(const CDrawObject& o) {
  std::vector<CPoint> v;
  for (int i = 0; i < o.GetPointCount(); ++i) v.push_back(o.GetPoint(i));
  return v;
}

TEST(MkOrientation, EightRows) {
  // Each row is a matrix a, b, c, d with x' = a*x + b*y and y' = c*x + d*y. The probe (10, 0)
  // reads the first column and (0, 7) the second. Rows 0 to 3 turn in quarter steps from 0 to 270
  // degrees; rows 4 to 7 are mirrored. Row 1 takes (10, 0) to (0, 10).
  const int rows[8][4] = {{1, 0, 0, 1},  {0, -1, 1, 0}, {-1, 0, 0, -1}, {0, 1, -1, 0},
                          {-1, 0, 0, 1}, {0, 1, 1, 0},  {1, 0, 0, -1},  {0, -1, -1, 0}};
  for (int code = 0; code < 8; ++code) {
    EXPECT_EQ(ApplyOrientation(10, 0, code), CPoint(rows[code][0] * 10, rows[code][2] * 10)) << code;
    EXPECT_EQ(ApplyOrientation(0, 7, code), CPoint(rows[code][1] * 7, rows[code][3] * 7)) << code;
  }
  EXPECT_EQ(ApplyOrientation(10, 0, 1), CPoint(0, 10));
  EXPECT_EQ(ApplyOrientation(10, 0, 5), CPoint(0, 10));
  EXPECT_EQ(ApplyOrientation(10, 0, 4), CPoint(-10, 0));
  EXPECT_EQ(ApplyOrientation(10, 0, 6), CPoint(10, 0));
  EXPECT_EQ(ApplyOrientation(3, 4, 8), CPoint(3, 4));  // oldsheetin's table ends at 7
}

TEST(MkPlacement, MirroredArcExchangesItsFirstTwoPoints) {
  CMkArc arc;
  arc.Set(10, 0, 0, 10, 0, 0);
  CMkArc turned;
  turned.Set(10, 0, 0, 10, 0, 0);
  // Code 4 negates x, then (100, 100) is added: (10, 0) becomes (90, 100) and (0, 10) becomes
  // (100, 110). Mirroring reverses the sweep, so the first two points change places to keep the
  // same part of the circle.
  turned.TransformObject({0, 0}, {100, 100}, 4);
  EXPECT_EQ(points_of(turned), (std::vector<CPoint>{{100, 110}, {90, 100}, {100, 100}}));
  CMkPie pie;
  pie.Set(10, 0, 0, 10, 0, 0);
  pie.TransformObject({0, 0}, {100, 100}, 3);  // a turn keeps the order
  EXPECT_EQ(points_of(pie), (std::vector<CPoint>{{100, 90}, {110, 100}, {100, 100}}));
  // The placed Draw draws a placed copy and leaves the object alone.
  CDraw draw;
  arc.Draw(draw, 0, {0, 0}, {100, 100}, 4);
  ASSERT_EQ(draw.calls.size(), 1u);
  EXPECT_EQ(draw.calls[0], "arc mode 0 pen 0 1 0x000000: 100,110 90,100 100,100");
  EXPECT_EQ(arc.GetPoint(0), CPoint(10, 0));
}

TEST(MkPlacement, RectangleIsNormalisedEllipseKeepsItsCorners) {
  CMkRect rect;
  rect.Set(10, 10, 0, 0);
  rect.TransformObject({0, 0}, {0, 0}, 0);
  EXPECT_EQ(rect.GetPoint(0), CPoint(0, 0));
  EXPECT_EQ(rect.GetPoint(2), CPoint(10, 10));
  CMkRect turned;
  turned.Set(0, 0, 10, 20);
  // The first argument is added before the turn and the second after it. The turned corners land
  // on (95, 5) and (75, 15); normalising then sorts them into (75, 5) and (95, 15).
  turned.TransformObject({5, 5}, {100, 0}, 1);  // (5,5)-(15,25) turned: (-5,5)-(-25,15)
  EXPECT_EQ(turned.GetPoint(0), CPoint(75, 5));
  EXPECT_EQ(turned.GetPoint(2), CPoint(95, 15));
  CMkEllipse ellipse;
  ellipse.Set(0, 0, 10, 20);
  ellipse.TransformObject({0, 0}, {0, 0}, 2);
  EXPECT_EQ(ellipse.GetPoint(0), CPoint(0, 0));
  EXPECT_EQ(ellipse.GetPoint(2), CPoint(-10, -20));
}

TEST(MkLine, DrawUsesThePolylineForm) {
  CMkLine line;
  CDraw draw;
  line.Draw(draw, 1);
  // A new line runs from (0, 0) to (1, 1), and the placing adds (1, 1) to both ends for this call
  // only.
  line.Draw(draw, 0, {1, 1}, {0, 0}, 0);
  ASSERT_EQ(draw.calls.size(), 2u);
  EXPECT_EQ(draw.calls[0], "polyline mode 1 pen 0 1 0x000000: 0,0 1,1");
  EXPECT_EQ(draw.calls[1], "polyline mode 0 pen 0 1 0x000000: 1,1 2,2");
}

TEST(MkLine, PointOnLineWithAndWithoutWidth) {
  // With width, an upright or level line takes offsets up to half the width rounded up: 5 for 10,
  // 2 for 3. A sloped line is measured along an axis, not at right angles: (56, 50) is 6 off and
  // fails t = 5, though its true distance is about 4.2.
  struct Row {
    int x0, y0, x1, y1, width;
    LONG x, y;
    int use_width, on;
  } rows[] = {
      {0, 0, 100, 0, 10, 50, 5, 1, 1},   {0, 0, 100, 0, 10, 50, 6, 1, 0},
      {0, 0, 100, 0, 10, 101, 0, 1, 0},  {0, 0, 100, 0, 10, 50, 0, 0, 1},
      {0, 0, 100, 0, 10, 50, 1, 0, 0},   {0, 0, 0, 100, 3, 2, 50, 1, 1},
      {0, 0, 0, 100, 3, 3, 50, 1, 0},    {0, 0, 0, 100, 3, 0, 101, 1, 0},
      {0, 0, 0, 100, 3, -2, 0, 1, 1},    // the y range is not widened, x is
      {0, 0, 100, 100, 1, 50, 50, 0, 1}, {0, 0, 100, 100, 1, 52, 50, 0, 1},  // sloped: t = 2
      {0, 0, 100, 100, 1, 53, 50, 0, 0}, {0, 0, 100, 100, 9, 54, 50, 1, 1},  // t = 5
      {0, 0, 100, 100, 9, 56, 50, 1, 0},
  };
  for (const Row& r : rows) {
    CMkLine line;
    line.Set(r.x0, r.y0, r.x1, r.y1);
    line.SetLineWidth(r.width);
    EXPECT_EQ(line.PointOnLine(r.x, r.y, r.use_width), r.on)
        << r.x0 << "," << r.y0 << "-" << r.x1 << "," << r.y1 << " at " << r.x << "," << r.y;
  }
}

TEST(MkLine, SegmentIntersectsRules) {
  // In the s and u rows the endless lines do meet, at (10, 10) before the probe's start and at
  // (25, 25) past the line's end, so it is the limits of the two segments that refuse them. The
  // lenient row differs from the one above it only in the flag: the meeting point (5, 30) lies
  // outside the line's y range and is taken anyway.
  struct Row {
    int x0, y0, x1, y1;   // the line
    LONG ax, ay, bx, by;  // the probe
    int lenient, result;
    LONG x, y;  // meeting point where result is 1
  } rows[] = {
      {0, 0, 10, 10, 0, 10, 10, 0, 0, 1, 5, 5},      // general case
      {0, 0, 10, 0, 0, 5, 10, 5, 0, 0, 0, 0},        // two horizontals: parallel
      {5, 0, 5, 10, 0, 3, 10, 3, 0, 1, 5, 3},        // rule 1: vertical line, horizontal probe
      {5, 0, 5, 10, 0, 30, 10, 30, 0, 0, 0, 0},      // beyond the line's y range
      {5, 0, 5, 10, 0, 30, 10, 30, 1, 1, 5, 30},     // lenient takes it
      {0, 5, 10, 5, 3, 0, 3, 10, 0, 1, 3, 5},        // rule 2
      {0, 5, 10, 5, 30, 0, 30, 10, 0, 0, 0, 0},
      {0, 0, 10, 20, 0, 0, 50, 3, 0, 1, 0, 0},       // rule 3: shared end point
      {0, 0, 10, 20, 7, 7, 10, 20, 0, 1, 10, 20},
      {0, 0, 10, 10, 20, 0, 30, -10, 0, 0, 0, 0},    // s outside [0, 1]
      {0, 0, 10, 10, 20, 30, 30, 20, 0, 0, 0, 0},    // u outside [0, 1]
      {0, 0, 30, 10, 0, 3, 30, 4, 0, 1, 10, 3},      // (10, 3.33) rounded, still on the line
  };
  for (const Row& r : rows) {
    CMkLine line;
    line.Set(r.x0, r.y0, r.x1, r.y1);
    // x and y go in as the probe's start and come back as the meeting point, so copies are passed
    // and the failure text prints r.ax and r.ay.
    LONG x = r.ax, y = r.ay;
    EXPECT_EQ(line.SegmentIntersects(x, y, r.bx, r.by, r.lenient), r.result)
        << r.x0 << "," << r.y0 << "-" << r.x1 << "," << r.y1 << " probe " << r.ax << "," << r.ay;
    if (r.result) {
      EXPECT_EQ(x, r.x);
      EXPECT_EQ(y, r.y);
    }
  }
}

TEST(MkRect, Tests) {
  CMkRect rect;
  rect.Set(0, 0, 10, 10);
  EXPECT_EQ(rect.PointInRect(10, 10), 1);
  EXPECT_EQ(rect.PointInRect(11, 5), 0);
  EXPECT_EQ(rect.PointInRect(0, 0), 1);
  EXPECT_EQ(rect.SegmentCrossesRect(-5, 5, 15, 5), 1);
  EXPECT_EQ(rect.SegmentCrossesRect(-5, -5, -1, 20), 0);
  EXPECT_EQ(rect.SegmentCrossesRect(-5, 15, 15, -5), 1);  // crosses without an end inside
  // x + y is 11 all along this segment, so it cuts the corner between (1, 10) and (10, 1).
  EXPECT_EQ(rect.SegmentCrossesRect(-5, 16, 16, -5), 1);
  // At x = 10 this segment is still at y = 17, above the rectangle.
  EXPECT_EQ(rect.SegmentCrossesRect(5, 20, 30, 5), 0);    // boxes overlap, segment passes by
  EXPECT_EQ(rect.RectsOverlap(10, 10, 20, 20), 1);        // touching corners
  EXPECT_EQ(rect.RectsOverlap(11, 0, 20, 20), 0);
  EXPECT_EQ(rect.RectsOverlap(20, 20, -5, -5), 1);
  // A rectangle wholly around this one gives 0 although the two overlap; the next one cuts through
  // its sides and gives 1.
  EXPECT_EQ(rect.LineTouchesRect(-5, -5, 15, 15), 0);     // holds this one inside
  EXPECT_EQ(rect.LineTouchesRect(5, 5, 20, 20), 1);
  EXPECT_EQ(rect.RectInside(2, 2, 8, 8), 1);
  EXPECT_EQ(rect.RectInside(5, 5, 20, 20), 0);
  CMkRect sized;
  sized.Set(10, 0, 0, 5);
  EXPECT_EQ(sized.GetWidth(), 10);
  EXPECT_EQ(sized.GetHeight(), 5);
  sized.Normalize();
  EXPECT_EQ(sized.GetPoint(0), CPoint(0, 0));
  EXPECT_EQ(sized.GetPoint(2), CPoint(10, 5));
}

TEST(MkObjects, ValidByPointCountAndNewObjects) {
  // Validity goes by the number of points: a line needs two, an arc three and a rectangle four,
  // while a polygon may be empty.
  CMkLine line;
  EXPECT_EQ(line.ValidObject(), 1);
  line.AddPoint({3, 3});
  EXPECT_EQ(line.ValidObject(), 0);
  CMkPolygon polygon;
  EXPECT_EQ(polygon.GetPointCount(), 0);
  EXPECT_EQ(polygon.ValidObject(), 1);
  CMkPolyline polyline;
  EXPECT_EQ(polyline.ValidObject(), 1);
  CMkArc arc;
  EXPECT_EQ(points_of(arc), (std::vector<CPoint>{{0, 0}, {1, 1}, {2, 2}}));
  EXPECT_EQ(arc.ValidObject(), 1);
  arc.RemoveLastPoint();
  EXPECT_EQ(arc.ValidObject(), 0);
  CMkPie pie;
  EXPECT_EQ(pie.ValidObject(), 1);
  CMkRect rect;
  EXPECT_EQ(rect.GetPoint(2), CPoint(1, 1));
  EXPECT_EQ(rect.ValidObject(), 1);
  rect.AddPoint({5, 5});
  EXPECT_EQ(rect.ValidObject(), 0);
  CMkEllipse ellipse;
  EXPECT_EQ(ellipse.ValidObject(), 1);
  arc.OffsetPoints(10, -10);
  EXPECT_EQ(arc.GetPoint(1), CPoint(11, -9));
}

TEST(MkObjects, CloneGivesAnEqualObjectOfTheMkClass) {
  CMkRect rect;
  rect.Set(1, 2, 3, 4);
  rect.SetFillColor(7);
  CMkLine line;
  line.SetLineColor(0xFF);
  CMkArc arc;
  CMkPie pie;
  CMkPolyline polyline;
  polyline.AddPoint({5, 6});
  CMkPolygon polygon;
  polygon.AddPoint({7, 8});
  polygon.SetFillState(1);
  CMkEllipse ellipse;
  ellipse.SetPenStyle(3);
  const CDrawObject* objects[] = {&rect, &line, &arc, &pie, &polyline, &polygon, &ellipse};
  for (const CDrawObject* o : objects) {
    // The caller owns the clone. Comparing runtime classes shows that it is of the Mk class itself
    // and not of the drawing class below it.
    std::unique_ptr<CDrawObject> copy(o->Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetRuntimeClass(), o->GetRuntimeClass()) << o->GetRuntimeClass()->m_lpszClassName;
    EXPECT_TRUE(copy->IsEqual(*o)) << o->GetRuntimeClass()->m_lpszClassName;
    EXPECT_EQ(o->GetRuntimeClass()->m_wSchema, 0x80000212u);
  }
}

}  // namespace

namespace {

// The circle of the box (0, 0)-(100, 100): centre (50, 50), radius 50.
TEST(MkRect, ArcTouchesRectByTenDegreeChords) {
  // Angles start at the right and grow with y: (100, 50) is 0 degrees and (50, 100) is 90. From 90
  // back to 0 the sweep of -90 becomes 270, so the arc passes (0, 50). In the last row the
  // rectangle holds the 20 degree point, about (97, 67), but the only chord ends at 10 degrees.
  struct Row {
    const char* what;
    int x0, y0, x2, y2;  // this rectangle
    LONG sx, sy, ex, ey;
    int touches;
  } rows[] = {
      {"start inside", 95, 45, 105, 55, 100, 50, 50, 100, 1},
      {"chord at 45 degrees", 80, 80, 90, 90, 100, 50, 50, 100, 1},
      {"outside the quarter", 0, 45, 5, 55, 100, 50, 50, 100, 0},
      {"inside the circle", 45, 45, 55, 55, 100, 50, 50, 100, 0},
      {"outside the circle", 200, 200, 210, 210, 100, 50, 50, 100, 0},
      {"negative sweep turned round", 0, 45, 5, 55, 50, 100, 100, 50, 1},
      {"start equals end", 80, 80, 90, 90, 100, 50, 100, 50, 1},
      {"sweep under 20 degrees", 88, 60, 98, 70, 100, 50, 99, 60, 0},
      // From the lower-left diagonal (225) round to the right (-45 + 360).
      {"from the lower-left diagonal", 45, 0, 55, 5, 15, 15, 85, 15, 1},
      {"past the last whole step", 95, 67, 98, 70, 100, 50, 94, 74, 0},  // 28 degrees: one chord
  };
  for (const Row& r : rows) {
    CMkRect rect;
    rect.Set(r.x0, r.y0, r.x2, r.y2);
    EXPECT_EQ(rect.ArcTouchesRect(0, 0, 100, 100, r.sx, r.sy, r.ex, r.ey), r.touches) << r.what;
  }
}

TEST(MkObjects, ArchiveRoundTripKeepsClassAndContents) {
  CMkLine line;
  line.Set(1, 2, 3, 4);
  line.SetLineWidth(20);
  CMkArc arc;
  CMkPie pie;
  pie.SetFillColor(0xFF);
  CMkRect rect;
  rect.Set(-5, -5, 5, 5);
  CMkPolyline polyline;
  polyline.AddPoint({1, 1});
  // Beyond the signed 16-bit limit of 32767, so a coordinate cut to that size would not come back
  // equal.
  polyline.AddPoint({2, 40000});
  CMkPolygon polygon;
  CMkEllipse ellipse;
  ellipse.SetFillState(1);
  const CDrawObject* objects[] = {&line, &arc, &pie, &rect, &polyline, &polygon, &ellipse, &line};
  std::string buffer;
  CArchive out(&buffer, CArchive::store);
  for (const CDrawObject* o : objects) out.WriteObject(o);
  CArchive in(&buffer, CArchive::load);
  std::vector<std::unique_ptr<CObject>> owned;
  for (const CDrawObject* o : objects) {
    CObject* read = in.ReadObject(&CDrawObject::classCDrawObject);
    ASSERT_NE(read, nullptr);
    // Reading the back-reference gives the same object again. Owning it twice would delete it
    // twice, so only the first read of line goes into owned; this works because line is the first
    // entry, when owned is still empty.
    if (o != &line || owned.empty()) owned.emplace_back(read);  // the second line is a back-reference
    EXPECT_EQ(read->GetRuntimeClass(), o->GetRuntimeClass());
    EXPECT_TRUE(static_cast<CDrawObject*>(read)->IsEqual(*o)) << o->GetRuntimeClass()->m_lpszClassName;
  }
}

TEST(MkObjects, ArchiveOfAnotherBaseIsRefused) {
  // A CMkLine whose stored base record names CArc.
  std::string buffer;
  CArchive out(&buffer, CArchive::store);
  out.WriteClass(&CMkLine::classCMkLine);
  out.WriteClass(&CArc::classCArc);
  CArchive in(&buffer, CArchive::load);
  // Takes the CMkLine record that ReadObject would otherwise consume, so Serialize starts at the
  // base record, finds CArc and throws.
  in.ReadClass();
  CMkLine line;
  EXPECT_THROW(line.Serialize(in), ArchiveError);
}

}  // namespace
