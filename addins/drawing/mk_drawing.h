// The drawing classes of the schematic add-ins, on the KTDraw classes:
// placing a drawing at a position with an orientation code, validity by
// point count, point and segment tests on lines, hit tests on rectangles.
// The one source is compiled into oldsheetin with the 8-row orientation
// table and into dxfexport with the 16-row one (MK_ORIENTATION_ROWS).
//
// Placement of every point p: p = ApplyOrientation(p + offset, code) +
// origin; a mirrored arc or pie (code above 3) then exchanges points 0 and
// 1 to keep its sense of rotation, and a rectangle is normalised.
#pragma once

#include "outside/ktdraw/ktdraw.h"

// x' = a*x + b*y, y' = c*x + d*y with the row (a, b, c, d) of code: 0 to 3
// turn by 0, 90, 180, 270 degrees, 4 to 7 mirror (8 to 15 in the long
// table). A code outside the table leaves the point as it is.
CPoint ApplyOrientation(LONG x, LONG y, int code);
// The distance between two points.
long double PointDistance(LONG x1, LONG y1, LONG x2, LONG y2);

// The members every class overrides, in slot order.
#define MK_DRAWING_MEMBERS(Class)                                                          \
  SV_DECLARE_SERIAL(Class)                                                                 \
 public:                                                                                   \
  Class();                                                                                 \
  void Serialize(CArchive& ar) override;                                                   \
  void AssertValid() const override {}                                                     \
  void Dump() const override {}                                                            \
  void Draw(CDraw& draw, int mode, const CPoint& offset, const CPoint& origin,             \
            int orientation) override;                                                     \
  void Draw(CDraw& draw, int mode) override;                                               \
  int ValidObject() override;                                                              \
  void TransformObject(const CPoint& offset, const CPoint& origin, int orientation) override;

class CMkLine : public CLine {
  MK_DRAWING_MEMBERS(CMkLine)
  // 1 when (x, y) lies on the line: within half the line width (useWidth),
  // else exactly on an axis-parallel line or within 2 of a sloped one.
  int PointOnLine(LONG x, LONG y, int useWidth);
  // 1 when the segment (x, y)-(x2, y2) meets the line, (x, y) then holding
  // the meeting point. lenient takes a probe crossing an axis-parallel
  // line's extension, and skips the on-line check of the point found.
  int SegmentIntersects(LONG& x, LONG& y, LONG x2, LONG y2, int lenient);
};

class CMkArc : public CArc {
  MK_DRAWING_MEMBERS(CMkArc)
  void OffsetPoints(LONG dx, LONG dy);
};

class CMkPie : public CPie {
  MK_DRAWING_MEMBERS(CMkPie)
  void OffsetPoints(LONG dx, LONG dy);
};

// Corners 0 and 2 are opposite; min and max are taken over those two.
class CMkRect : public CRectangle {
  MK_DRAWING_MEMBERS(CMkRect)
  virtual int PointInRect(LONG x, LONG y);
  // 1 when an edge of the rectangle (x1, y1)-(x2, y2) meets this one.
  virtual int LineTouchesRect(LONG x1, LONG y1, LONG x2, LONG y2);
  virtual int RectsOverlap(LONG x1, LONG y1, LONG x2, LONG y2);
  // 1 when all four edges of the rectangle meet this one.
  virtual int RectInside(LONG x1, LONG y1, LONG x2, LONG y2);
  virtual int SegmentCrossesRect(LONG x1, LONG y1, LONG x2, LONG y2);
  // 1 when the arc of the ellipse box (x1, y1)-(x2, y2) from (sx, sy)
  // counter-clockwise to (ex, ey) meets this rectangle, tested by chords of
  // ten degrees (what lies past the last whole step is not tested).
  virtual int ArcTouchesRect(LONG x1, LONG y1, LONG x2, LONG y2, LONG sx, LONG sy, LONG ex,
                             LONG ey);
  virtual int GetWidth();
  virtual int GetHeight();
  virtual void Normalize();
};

class CMkPolyline : public CPolyLine {
  MK_DRAWING_MEMBERS(CMkPolyline)
};

class CMkPolygon : public CPolygon {
  MK_DRAWING_MEMBERS(CMkPolygon)
};

// Corners of the bounding box; kept as turned when placed.
class CMkEllipse : public CEllipse {
  MK_DRAWING_MEMBERS(CMkEllipse)
};
