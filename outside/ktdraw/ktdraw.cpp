/*
 * Implements a family of drawing objects that share one state: a list of points plus pen and fill
 * settings. The derived classes here mostly differ in the points that their constructors and Set
 * lay down and in whether filled_ is turned on. Drawing paints nothing: it turns the object into a
 * line of text and appends it to the calls of the CDraw. The base class does the saving,
 * comparing, copying and point editing, and consults filled_ where fill settings count.
 */
#include "outside/ktdraw/ktdraw.h"

#include <algorithm>
#include <cstdio>

// The stand-in's own classes, all serialisable and dynamically creatable.
constexpr uint32_t kSchema = 1;
// Clone depends on this run-time class data to create an object of the same type as its source.
SV_IMPLEMENT_SERIAL(CDrawObject, CUndoableObject, kSchema)
SV_IMPLEMENT_SERIAL(CTwoPointObject, CDrawObject, kSchema)
SV_IMPLEMENT_SERIAL(CRectangle, CTwoPointObject, kSchema)
SV_IMPLEMENT_SERIAL(CEllipse, CTwoPointObject, kSchema)
SV_IMPLEMENT_SERIAL(CMultiPointObject, CDrawObject, kSchema)
SV_IMPLEMENT_SERIAL(CPolyLine, CMultiPointObject, kSchema)
SV_IMPLEMENT_SERIAL(CLine, CPolyLine, kSchema)
SV_IMPLEMENT_SERIAL(CPolygon, CMultiPointObject, kSchema)
SV_IMPLEMENT_SERIAL(CArc, CDrawObject, kSchema)
SV_IMPLEMENT_SERIAL(CPie, CArc, kSchema)

// The classes register themselves when the library loads; there are no
// resources to link.
void AttachDrawDll() {}

// For example, an unfilled object with pen style 0, width 2, colour 0xFF and points (0,0) and
// (10,5), drawn in mode 1 as "object", gives "object mode 1 pen 0 2 0x0000FF: 0,0 10,5".
void CDraw::Record(const char* kind, int mode, const CDrawObject& object) {
  char head[96];
  std::snprintf(head, sizeof head, "%s mode %d pen %d %d 0x%06X", kind, mode, object.penStyle,
                object.lineWidth, object.lineColor);
  std::string line = head;
  if (object.IsFilled()) {
    std::snprintf(head, sizeof head, " fill %d 0x%06X", object.fillState, object.fillColor);
    line += head;
  }
  line += ":";
  for (const CDrawPoint& p : object.points) line += " " + std::to_string(p.x) + "," + std::to_string(p.y);
  calls.push_back(std::move(line));
}

CDrawObject::CDrawObject(int style, int width, COLORREF color)
    : penStyle(style), lineWidth(width), lineColor(color) {}

// The reading branch must take the values in exactly the order in which they are stored. filled_
// itself is not stored, so the reading object must already have the writer's setting, or the fill
// values shift whatever follows.
void CDrawObject::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << static_cast<int32_t>(points.size());
    for (const CDrawPoint& p : points) ar << p.x << p.y;
    ar << static_cast<int32_t>(penStyle) << static_cast<int32_t>(lineWidth) << lineColor;
    if (filled_) ar << fillColor << static_cast<int32_t>(fillState);
    return;
  }
  // state starts at 0 because an unfilled object has no fill values in the archive; its fillState
  // becomes 0 on loading.
  int32_t count, style, width, state = 0;
  ar >> count;
  // Checked before the points are cleared, so a negative count leaves the object as it was.
  if (count < 0) throw ArchiveError("negative point count");
  points.clear();
  // Read point by point: a count past the data ends the archive, not memory.
  for (int32_t i = 0; i < count; ++i) {
    CDrawPoint p;
    ar >> p.x >> p.y;
    points.push_back(p);
  }
  ar >> style >> width >> lineColor;
  if (filled_) ar >> fillColor >> state;
  penStyle = style, lineWidth = width, fillState = state;
}

void CDrawObject::Draw(CDraw& draw, int mode, const CPoint&, const CPoint&, int) {
  Draw(draw, mode);
}

void CDrawObject::Draw(CDraw& draw, int mode) { Record(draw, "object", mode); }

// Moves the last point and adds one only to an empty list: placing (1,1) and then (5,5) leaves the
// single point (5,5).
void CDrawObject::PlacePoint(const CPoint& p) {
  if (points.empty())
    points.emplace_back(p);
  else
    points.back() = p;
}

CPoint CDrawObject::LastPoint() const { return points.empty() ? CPoint() : CPoint(points.back()); }

void CDrawObject::ChangeCtrlPoint(int i, const CPoint& p) {
  if (i >= 0 && i < GetPointCount()) points[i] = p;
}

void CDrawObject::ChangeObject(const CPoint& offset) {
  for (CDrawPoint& p : points) p.x += offset.x, p.y += offset.y;
}

// Returns false without touching min and max when there are no points. The box covers the stored
// points only and takes no account of line width.
bool CDrawObject::GetBBoxObject(CPoint* min, CPoint* max) const {
  if (points.empty()) return false;
  *min = *max = points[0];
  for (const CDrawPoint& p : points) {
    min->x = std::min(min->x, p.x), min->y = std::min(min->y, p.y);
    max->x = std::max(max->x, p.x), max->y = std::max(max->y, p.y);
  }
  return true;
}

void CDrawObject::RemoveLastPoint() {
  if (!points.empty()) points.pop_back();
}

// An index equal to the point count appends; one beyond it is ignored.
void CDrawObject::InsertPoint(int i, const CPoint& p) {
  if (i >= 0 && i <= GetPointCount()) points.insert(points.begin() + i, p);
}

void CDrawObject::RemovePoint(int i) {
  if (i >= 0 && i < GetPointCount()) points.erase(points.begin() + i);
}

// Points must match in order as well as in value. Fill settings are compared only for filled
// objects, so a difference there does not separate two unfilled ones.
int CDrawObject::IsEqual(const CDrawObject& o) const {
  return GetRuntimeClass() == o.GetRuntimeClass() && points == o.points &&
         penStyle == o.penStyle && lineWidth == o.lineWidth && lineColor == o.lineColor &&
         (!filled_ || (fillColor == o.fillColor && fillState == o.fillState));
}

// Returns null when the object cannot be created.
CDrawObject* CDrawObject::Clone() const {
  auto* copy = static_cast<CDrawObject*>(GetRuntimeClass()->CreateObject());
  if (copy) copy->CopyFrom(*this);
  return copy;
}

// A bad index gives a default point, which the caller cannot tell from a stored one.
CPoint CDrawObject::GetPoint(int i) const {
  return i >= 0 && i < GetPointCount() ? CPoint(points[i]) : CPoint();
}

// filled_ is not copied.
void CDrawObject::Init(const CDrawObject& o) {
  points = o.points;
  penStyle = o.penStyle;
  lineWidth = o.lineWidth;
  lineColor = o.lineColor;
  fillColor = o.fillColor;
  fillState = o.fillState;
}

CTwoPointObject::CTwoPointObject(int x1, int y1, int x2, int y2, int style, int width,
                                 COLORREF color)
    : CDrawObject(style, width, color) {
  Set(x1, y1, x2, y2);
}

// Stores four corners, going round from the first: Set(0, 0, 10, 5) gives (0,0), (10,0), (10,5),
// (0,5). The coordinates are not sorted.
void CTwoPointObject::Set(int x1, int y1, int x2, int y2) {
  points = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
}

CRectangle::CRectangle(int x1, int y1, int x2, int y2, int style, int width, COLORREF color)
    : CTwoPointObject(x1, y1, x2, y2, style, width, color) {
  filled_ = true;
}

CEllipse::CEllipse(int x1, int y1, int x2, int y2, int style, int width, COLORREF color)
    : CTwoPointObject(x1, y1, x2, y2, style, width, color) {
  filled_ = true;
}

// Replaces corners and pen but keeps the fill settings.
void CEllipse::Set(int x1, int y1, int x2, int y2, int style, int width, COLORREF color) {
  Set(x1, y1, x2, y2);
  penStyle = style, lineWidth = width, lineColor = color;
}

CLine::CLine(int x1, int y1, int x2, int y2, int style, int width, COLORREF color)
    : CPolyLine(style, width, color) {
  Set(x1, y1, x2, y2);
}

// Replaces the whole list, so points inserted earlier are dropped.
void CLine::Set(int x1, int y1, int x2, int y2) { points = {{x1, y1}, {x2, y2}}; }

void CLine::Set(int x1, int y1, int x2, int y2, int style, int width, COLORREF color) {
  Set(x1, y1, x2, y2);
  penStyle = style, lineWidth = width, lineColor = color;
}

CPolygon::CPolygon(int style, int width, COLORREF color) : CMultiPointObject(style, width, color) {
  filled_ = true;
}

CArc::CArc(const CPoint& p0, const CPoint& p1, const CPoint& p2, int style, int width,
           COLORREF color)
    : CDrawObject(style, width, color) {
  points = {p0, p1, p2};
}

void CArc::Set(int x0, int y0, int x1, int y1, int x2, int y2) {
  points = {{x0, y0}, {x1, y1}, {x2, y2}};
}

void CArc::Set(int x0, int y0, int x1, int y1, int x2, int y2, int style, int width,
               COLORREF color) {
  Set(x0, y0, x1, y1, x2, y2);
  penStyle = style, lineWidth = width, lineColor = color;
}

CPie::CPie(const CPoint& p0, const CPoint& p1, const CPoint& p2, int style, int width,
           COLORREF color)
    : CArc(p0, p1, p2, style, width, color) {
  // The geometry is the arc's; this flag adds the fill values to saving and comparing.
  filled_ = true;
}
