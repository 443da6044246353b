/*
 * Turns, moves and hit-tests the drawing objects through the point list they inherit. A placed
 * Draw copies the object into a temporary, runs TransformObject on the copy and draws that, so the
 * original keeps its own coordinates. The rectangle tests build on the line tests:
 * SegmentCrossesRect makes a line of the segment and probes it with the rectangle's edges, and
 * LineTouchesRect, RectInside and ArcTouchesRect are made of such segments.
 */
#include "addins/drawing/mk_drawing.h"

#include "shared/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#ifndef MK_ORIENTATION_ROWS
#define MK_ORIENTATION_ROWS 8
#endif

namespace {

struct Row {
  int a, b, c, d;
};
// Row 14 repeats row 0, as the long table has always had it.
constexpr Row kOrientation[16] = {
    {1, 0, 0, 1},  {0, -1, 1, 0},  {-1, 0, 0, -1}, {0, 1, -1, 0},
    {-1, 0, 0, 1}, {0, 1, 1, 0},   {1, 0, 0, -1},  {0, -1, -1, 0},
    {1, 0, 0, 1},  {0, 1, -1, 0},  {-1, 0, 0, -1}, {0, -1, 1, 0},
    {-1, 0, 0, 1}, {0, -1, -1, 0}, {1, 0, 0, 1},   {0, 1, 1, 0}};
constexpr int kRows = MK_ORIENTATION_ROWS;
// The array holds 16 rows, so these two values also keep every accepted code inside it.
static_assert(kRows == 8 || kRows == 16);

// Versionable schema 530.
constexpr uint32_t kMkSchema = 0x80000212;

// The offset is added before the turn and the origin after it, so the offset turns with the
// drawing. With offset (5, 0), code 1 and origin (100, 100), the point (10, 0) becomes (15, 0),
// then (0, 15), then (100, 115).
void place_points(std::vector<CDrawPoint>& points, const CPoint& offset, const CPoint& origin,
                  int code) {
  for (CDrawPoint& p : points) {
    // Sheet coordinates fit 32 bits; a sum beyond them wraps as it is stored.
    CPoint turned = ApplyOrientation(static_cast<LONG>(int64_t{p.x} + offset.x),
                                     static_cast<LONG>(int64_t{p.y} + offset.y), code);
    p = CDrawPoint(static_cast<LONG>(int64_t{turned.x} + origin.x),
                   static_cast<LONG>(int64_t{turned.y} + origin.y));
  }
}

// Rows 4 to 7 have determinant -1: a sweep from point 0 to point 1 that ran counter-clockwise runs
// clockwise after them. Exchanging the two ends restores the direction. The size test keeps an
// object without two points from being indexed.
void exchange_if_mirrored(std::vector<CDrawPoint>& points, int code) {
  if (code > 3 && points.size() >= 2) std::swap(points[0], points[1]);
}

// The bounds may come in either order and both count as inside.
bool between(int64_t v, int64_t a, int64_t b) { return std::min(a, b) <= v && v <= std::max(a, b); }

}  // namespace

CPoint ApplyOrientation(LONG x, LONG y, int code) {
  if (code < 0 || code >= kRows) return {x, y};
  const Row& r = kOrientation[code];
  // The 64-bit products keep the negation of the smallest LONG from overflowing before the result
  // is cut to 32 bits.
  return {static_cast<LONG>(int64_t{r.a} * x + int64_t{r.b} * y),
          static_cast<LONG>(int64_t{r.c} * x + int64_t{r.d} * y)};
}

long double PointDistance(LONG x1, LONG y1, LONG x2, LONG y2) {
  long double dx = static_cast<long double>(x1) - x2, dy = static_cast<long double>(y1) - y2;
  return std::sqrt(dx * dx + dy * dy);
}

// The class record of the KTDraw base, then the base's own data.
void serialize_base(CArchive& ar, const CRuntimeClass* base) {
  // Storing and loading handle the class record at the same point, ahead of the base's data, so
  // the two must stay in step. A record of another class throws before any base data is read.
  if (ar.IsStoring())
    ar.WriteClass(base);
  else if (ar.ReadClass(base) != base)
    throw ArchiveError(std::string("not a ") + base->m_lpszClassName);
}

// Serialisation, the placed Draw and the plain Draw of every class; the
// placed Draw places a temporary copy and draws that.
#define MK_DRAWING_COMMON(Class, Base, DrawBase)                                     \
  SV_IMPLEMENT_SERIAL(Class, Base, kMkSchema)                                        \
  void Class::Serialize(CArchive& ar) {                                              \
    serialize_base(ar, &Base::class##Base);                                          \
    Base::Serialize(ar);                                                             \
  }                                                                                  \
  void Class::Draw(CDraw& draw, int mode, const CPoint& offset, const CPoint& origin, \
                   int orientation) {                                                \
    Class placed;                                                                    \
    placed.Init(*this);                                                              \
    placed.TransformObject(offset, origin, orientation);                             \
    placed.DrawBase::Draw(draw, mode);                                               \
  }                                                                                  \
  void Class::Draw(CDraw& draw, int mode) { DrawBase::Draw(draw, mode); }

// A line is stored as a CLine but drawn by CPolyLine::Draw; the classes below use one base for
// both.
MK_DRAWING_COMMON(CMkLine, CLine, CPolyLine)
MK_DRAWING_COMMON(CMkArc, CArc, CArc)
MK_DRAWING_COMMON(CMkPie, CPie, CPie)
MK_DRAWING_COMMON(CMkRect, CRectangle, CRectangle)
MK_DRAWING_COMMON(CMkPolyline, CPolyLine, CPolyLine)
MK_DRAWING_COMMON(CMkPolygon, CPolygon, CPolygon)
MK_DRAWING_COMMON(CMkEllipse, CEllipse, CEllipse)

CMkLine::CMkLine() { Set(0, 0, 1, 1); }
CMkArc::CMkArc() { Set(0, 0, 1, 1, 2, 2); }
CMkPie::CMkPie() { Set(0, 0, 1, 1, 2, 2); }
CMkRect::CMkRect() { Set(0, 0, 1, 1); }
CMkPolyline::CMkPolyline() = default;
CMkPolygon::CMkPolygon() = default;
CMkEllipse::CMkEllipse() { Set(0, 0, 1, 1); }

int CMkLine::ValidObject() { return GetPointCount() == 2; }
int CMkArc::ValidObject() { return GetPointCount() == 3; }
int CMkPie::ValidObject() { return GetPointCount() == 3; }
int CMkRect::ValidObject() { return GetPointCount() == 4; }
int CMkPolyline::ValidObject() { return 1; }
int CMkPolygon::ValidObject() { return 1; }
int CMkEllipse::ValidObject() { return GetPointCount() == 4; }

void CMkLine::TransformObject(const CPoint& offset, const CPoint& origin, int code) {
  place_points(points, offset, origin, code);
}
void CMkArc::TransformObject(const CPoint& offset, const CPoint& origin, int code) {
  place_points(points, offset, origin, code);
  exchange_if_mirrored(points, code);
}
void CMkPie::TransformObject(const CPoint& offset, const CPoint& origin, int code) {
  place_points(points, offset, origin, code);
  exchange_if_mirrored(points, code);
}
void CMkRect::TransformObject(const CPoint& offset, const CPoint& origin, int code) {
  place_points(points, offset, origin, code);
  // A turn can swap which corner is lower, so this must follow the placement. Corners (0, 0) and
  // (10, 20) under code 1 become (0, 0) and (-20, 10), and are then set to (-20, 0) and (0, 10).
  Normalize();
}
void CMkPolyline::TransformObject(const CPoint& offset, const CPoint& origin, int code) {
  place_points(points, offset, origin, code);
}
void CMkPolygon::TransformObject(const CPoint& offset, const CPoint& origin, int code) {
  place_points(points, offset, origin, code);
}
void CMkEllipse::TransformObject(const CPoint& offset, const CPoint& origin, int code) {
  place_points(points, offset, origin, code);
}

void CMkArc::OffsetPoints(LONG dx, LONG dy) { ChangeObject({dx, dy}); }
void CMkPie::OffsetPoints(LONG dx, LONG dy) { ChangeObject({dx, dy}); }

int CMkLine::PointOnLine(LONG x, LONG y, int useWidth) {
  CPoint p0 = GetPoint(0), p1 = GetPoint(1);
  bool vertical = p0.x == p1.x, horizontal = p0.y == p1.y;
  int t = useWidth ? (GetLineWidth() + 1) / 2 : (vertical || horizontal ? 0 : 2);
  if (vertical) return std::abs(int64_t{x} - p0.x) <= t && between(y, p0.y, p1.y);
  if (horizontal) return std::abs(int64_t{y} - p0.y) <= t && between(x, p0.x, p1.x);
  // A sloped line is probed by a horizontal and a vertical segment reaching t to each side, and
  // both crossings must lie within t of the point. For the line (0, 0)-(10, 10), the point (5, 6)
  // and t = 2, the probes meet it at (6, 6) and (5, 5), each 1 away. The probes are lenient
  // because a strict SegmentIntersects ends by calling PointOnLine, which would lead back here.
  LONG hx = x - t, hy = y, vx = x, vy = y - t;
  if (!SegmentIntersects(hx, hy, x + t, y, 1) || !SegmentIntersects(vx, vy, x, y + t, 1)) return 0;
  return std::abs(int64_t{vx} - hx) <= t && std::abs(int64_t{hy} - vy) <= t;
}

int CMkLine::SegmentIntersects(LONG& x, LONG& y, LONG x2, LONG y2, int lenient) {
  CPoint p0 = GetPoint(0), p1 = GetPoint(1), a(x, y), b(x2, y2);
  if (p0.x == p1.x && a.y == b.y) {
    if (!(lenient || (between(p0.x, a.x, b.x) && between(a.y, p0.y, p1.y)))) return 0;
    x = p0.x;
    return 1;
  }
  if (p0.y == p1.y && a.x == b.x) {
    if (!(lenient || (between(p0.y, a.y, b.y) && between(a.x, p0.x, p1.x)))) return 0;
    y = p0.y;
    return 1;
  }
  // A shared end is reported exactly, without rounding, and also catches segments along one line
  // that the zero denominator below would turn away.
  for (const CPoint& end : {p0, p1}) {
    if (end == a || end == b) {
      x = end.x, y = end.y;
      return 1;
    }
  }
  double lx = double(p1.x) - p0.x, ly = double(p1.y) - p0.y;
  double den = ly * (double(b.x) - a.x) + lx * (double(a.y) - b.y);
  if (den == 0) return 0;
  // s is the fraction of the way along the probe and u below the fraction along the line; both
  // must lie in 0 to 1 for the segments themselves to meet.
  double s = (lx * (double(a.y) - p0.y) + (double(p0.x) - a.x) * ly) / den;
  if (s < 0 || s > 1) return 0;
  double px = a.x + (double(b.x) - a.x) * s, py = a.y + (double(b.y) - a.y) * s;
  if (lx != 0 || ly != 0) {
    double u = lx != 0 ? (px - p0.x) / lx : (py - p0.y) / ly;
    if (u < 0 || u > 1) return 0;
  }
  x = static_cast<LONG>(std::trunc(px + 0.5));
  y = static_cast<LONG>(std::trunc(py + 0.5));
  // Rounding to whole units can move the point off the line, so a strict caller has it checked
  // again, with 2 units allowed on a slope.
  return lenient || PointOnLine(x, y, 0);
}

int CMkRect::PointInRect(LONG x, LONG y) {
  CPoint c0 = GetPoint(0), c2 = GetPoint(2);
  return between(x, c0.x, c2.x) && between(y, c0.y, c2.y);
}

int CMkRect::RectsOverlap(LONG x1, LONG y1, LONG x2, LONG y2) {
  CPoint c0 = GetPoint(0), c2 = GetPoint(2);
  // Ranges overlap when the larger minimum is not above the smaller maximum, so touching counts: 0
  // to 10 and 10 to 20 give 10 <= 10.
  auto overlap = [](int64_t a1, int64_t a2, int64_t b1, int64_t b2) {
    return std::max(std::min(a1, a2), std::min(b1, b2)) <= std::min(std::max(a1, a2), std::max(b1, b2));
  };
  return overlap(c0.x, c2.x, x1, x2) && overlap(c0.y, c2.y, y1, y2);
}

int CMkRect::SegmentCrossesRect(LONG x1, LONG y1, LONG x2, LONG y2) {
  // A segment wholly inside meets no edge, so the ends are tested first.
  if (PointInRect(x1, y1) || PointInRect(x2, y2)) return 1;
  if (!RectsOverlap(x1, y1, x2, y2)) return 0;
  CMkLine segment;
  segment.Set(x1, y1, x2, y2);
  CPoint c0 = GetPoint(0), c2 = GetPoint(2);
  const CPoint edges[4][2] = {{{c0.x, c0.y}, {c2.x, c0.y}},
                              {{c2.x, c0.y}, {c2.x, c2.y}},
                              {{c2.x, c2.y}, {c0.x, c2.y}},
                              {{c0.x, c2.y}, {c0.x, c0.y}}};
  for (const auto& e : edges) {
    // SegmentIntersects writes the meeting point into its first two arguments, so it gets copies.
    LONG x = e[0].x, y = e[0].y;
    if (segment.SegmentIntersects(x, y, e[1].x, e[1].y, 0)) return 1;
  }
  return 0;
}

int CMkRect::LineTouchesRect(LONG a, LONG b, LONG c, LONG d) {
  return SegmentCrossesRect(a, b, c, b) || SegmentCrossesRect(c, b, c, d) ||
         SegmentCrossesRect(c, d, a, d) || SegmentCrossesRect(a, d, a, b);
}

// A horizontal edge can meet this rectangle only if its y is within range, a vertical one only if
// its x is, so all four together mean that the other rectangle lies inside or on the border.
int CMkRect::RectInside(LONG a, LONG b, LONG c, LONG d) {
  return SegmentCrossesRect(a, b, c, b) && SegmentCrossesRect(c, b, c, d) &&
         SegmentCrossesRect(c, d, a, d) && SegmentCrossesRect(a, d, a, b);
}

int CMkRect::ArcTouchesRect(LONG a, LONG b, LONG c, LONG d, LONG sx, LONG sy, LONG ex,
                            LONG ey) {
  if (PointInRect(sx, sy) || PointInRect(ex, ey)) return 1;
  LONG cx = static_cast<LONG>((int64_t{a} + c) / 2), cy = static_cast<LONG>((int64_t{b} + d) / 2);
  long double r = PointDistance(cx, cy, sx, sy);
  CPoint c0 = GetPoint(0), c2 = GetPoint(2);
  long double d0 = PointDistance(cx, cy, c0.x, c0.y), d2 = PointDistance(cx, cy, c2.x, c2.y);
  if ((r < d0 && r < d2) || (r > d0 && r > d2)) return 0;
  // Here r lies between the distances of corners 0 and 2 from the centre, so a full circle must
  // pass through the rectangle and needs no chords.
  if (sx == ex && sy == ey) return 1;
  double alpha = PointToDegree(sx - cx, sy - cy), beta = PointToDegree(ex - cx, ey - cy);
  double sweep = beta - alpha;
  // Angles run from -90 to 270, so one turn may not be enough.
  while (sweep < 0) sweep += 360;
  int n = static_cast<int>(sweep) / 10;
  if (n <= 1) return 0;
  LONG px = sx, py = sy;
  for (int k = 1; k < n; ++k) {
    LONG qx, qy;
    DegreeToPoint(qx, qy, alpha + 10.0 * k, static_cast<double>(r));
    qx += cx, qy += cy;
    if (SegmentCrossesRect(px, py, qx, qy)) return 1;
    px = qx, py = qy;
  }
  return 0;
}

int CMkRect::GetWidth() { return static_cast<int>(std::abs(int64_t{GetPoint(2).x} - GetPoint(0).x)); }
int CMkRect::GetHeight() { return static_cast<int>(std::abs(int64_t{GetPoint(2).y} - GetPoint(0).y)); }

void CMkRect::Normalize() {
  CPoint c0 = GetPoint(0), c2 = GetPoint(2);
  Set(std::min(c0.x, c2.x), std::min(c0.y, c2.y), std::max(c0.x, c2.x), std::max(c0.y, c2.y));
}
