// KTDraw, the drawing-object library the schematic add-ins link
// (libKTDraw.so). The library itself lies outside the system; this is a
// stand-in built from what its callers rely on: the class tree, the
// constructors and Set operations, the virtual slot order, and point,
// pen and fill data. CDraw draws nothing: it records every object drawn,
// one text line each, so that tests can read what would be on the sheet.
//
// Class tree:
//   CUndoableObject <- CDrawObject <- CTwoPointObject <- CRectangle, CEllipse
//                          <- CMultiPointObject <- CPolyLine <- CLine
//                                               <- CPolygon
//                          <- CArc <- CPie
// CRectangle, CEllipse, CPolygon and CPie also hold a fill colour and state.
//
// Coordinates are 32-bit integers in the caller's unit. A two-point object
// holds four corners: 0 = (x1, y1), 1 = (x2, y1), 2 = (x2, y2), 3 = (x1, y2).
// Archive form of every object: point count (int32), the points (x, y
// int32), pen style, line width (int32), line colour (uint32), and for the
// filled classes fill colour (uint32) and fill state (int32).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sys/win_types.h"
#include "shared/undo.h"

class CWnd;
class CDC;
class CDraw;
class CDrawObject;

struct CDrawPoint {
  int32_t x = 0;
  int32_t y = 0;
  constexpr CDrawPoint() = default;
  constexpr CDrawPoint(int32_t px, int32_t py) : x(px), y(py) {}
  constexpr CDrawPoint(const CPoint& p) : x(p.x), y(p.y) {}
  CDrawPoint& operator=(const CPoint& p) { return *this = CDrawPoint(p); }
  operator CPoint() const { return {x, y}; }
  friend constexpr bool operator==(const CDrawPoint&, const CDrawPoint&) = default;
};

struct CCursorPos {
  CDrawPoint point;
  int32_t flags = 0;
};

// The surface objects draw on: a list of what was drawn, such as
// "polyline mode 0 pen 0 4 0x0000FF: 0,0 10,10".
class CDraw {
 public:
  std::vector<std::string> calls;
  void Record(const char* kind, int mode, const CDrawObject& object);
};

// Attaches the library's resources and classes to the calling module.
void AttachDrawDll();

class CDrawObject : public CUndoableObject {
  SV_DECLARE_SERIAL(CDrawObject)
 public:
  CDrawObject() = default;
  CDrawObject(int penStyle, int lineWidth, COLORREF lineColor);
  ~CDrawObject() override = default;
  void Serialize(CArchive& ar) override;
  virtual void AssertValid() const {}
  virtual void Dump() const {}
  virtual void BuildDrawObjectClassList() {}
  virtual void InvalidateScreenArea(CWnd*, CDC*) {}
  virtual void InvalidateScreenArea(std::vector<void*>*) {}
  virtual void InvalidateCtrlPoint(int) {}
  virtual void DrawCtrlPoint(CDraw&, int) {}
  virtual void DrawCtrlPoints(CDraw&) {}
  virtual void DrawGhost(CDraw&) {}
  // Draws a placed copy; here as drawn in place (no placement known).
  virtual void Draw(CDraw& draw, int mode, const CPoint& offset, const CPoint& origin,
                    int orientation);
  virtual void Draw(CDraw& draw, int mode);
  virtual void Draw(CDraw&, const CPoint&) {}
  virtual void AddPoint(const CPoint& p) { points.emplace_back(p); }
  virtual void PlacePoint(const CPoint& p);
  virtual int ValidObject() { return !points.empty(); }
  virtual CPoint LastPoint() const;
  virtual int OnControl(const CPoint&) { return -1; }
  virtual int OnObject(const CPoint&) { return 0; }
  virtual int ObjectInRect(const CPoint&, const CPoint&) { return 0; }
  virtual int IsObjectType(int type) const { return type == GetObjectType(); }
  virtual int GetObjectType() const { return 0; }
  virtual int GetMaxPoints() const { return -1; }  // -1: any number
  virtual int AllowActionCtrlPoint(int) { return 0; }
  virtual CPoint GetCtrlPoint(int i) const { return GetPoint(i); }
  virtual void ChangeCtrlPoint(int i, const CPoint& p);
  virtual void ChangeObject(const CPoint& offset);
  virtual void TransformObject(const CPoint&, const CPoint&, int) {}
  virtual void RotateKey() {}
  virtual void SnapToGridObject(int) {}
  virtual void RotateObject(const CPoint&, int) {}
  virtual void FlipObject(const CPoint&, int) {}
  // The smallest box (min, max) holding the points; false when there are none.
  virtual bool GetBBoxObject(CPoint* min, CPoint* max) const;
  virtual int UsesStrings() const { return 0; }
  virtual int UsesFonts() const { return 0; }
  virtual void Reset() { points.clear(); }
  virtual void SortCtrlPoints() {}
  virtual void* GetPopupMenu() { return nullptr; }
  virtual void SetSelState(int state) { selState = state; }
  virtual int GetSelState() const { return selState; }
  virtual void SetPenStyle(int style) { penStyle = style; }
  virtual int GetPenStyle() const { return penStyle; }
  virtual void SetLineWidth(int width) { lineWidth = width; }
  virtual int GetLineWidth() const { return lineWidth; }
  virtual void SetLineColor(COLORREF color) { lineColor = color; }
  virtual COLORREF GetLineColor() const { return lineColor; }
  virtual void RemoveLastPoint();
  virtual void InsertPoint(int i, const CPoint& p);
  virtual void RemovePoint(int i);
  // Non-zero for the same class, points, pen and fill.
  virtual int IsEqual(const CDrawObject& other) const;
  // Takes points, pen and fill of other.
  virtual void CopyFrom(const CDrawObject& other) { Init(other); }
  // A new object of this object's class with its contents; the caller owns it.
  virtual CDrawObject* Clone() const;

  // Point i, (0, 0) outside the array.
  CPoint GetPoint(int i) const;
  int GetPointCount() const { return static_cast<int>(points.size()); }
  // True for the classes with a fill colour and state.
  bool IsFilled() const { return filled_; }

  std::vector<CDrawPoint> points;  // read and changed in place
  int penStyle = 0;
  int lineWidth = 1;
  COLORREF lineColor = 0;
  COLORREF fillColor = 0;  // used by the filled classes only
  int fillState = 0;

 protected:
  // Copies another object of the class.
  void Init(const CDrawObject& other);
  void Record(CDraw& draw, const char* kind, int mode) const { draw.Record(kind, mode, *this); }
  bool filled_ = false;  // set by the filled classes
  int selState = 0;
};

// The fill operations of the filled classes.
#define KTDRAW_FILL_OPERATIONS                                              \
  virtual void SetFillColor(COLORREF color) { fillColor = color; }          \
  virtual COLORREF GetFillColor() const { return fillColor; }               \
  virtual void SetFillState(int state) { fillState = state; }               \
  virtual int GetFillState() const { return fillState; }

class CTwoPointObject : public CDrawObject {
  SV_DECLARE_SERIAL(CTwoPointObject)
 public:
  CTwoPointObject() = default;
  CTwoPointObject(int x1, int y1, int x2, int y2, int penStyle, int lineWidth, COLORREF color);
  void Set(int x1, int y1, int x2, int y2);
  int GetMaxPoints() const override { return 4; }
};

class CRectangle : public CTwoPointObject {
  SV_DECLARE_SERIAL(CRectangle)
 public:
  CRectangle() { filled_ = true; }
  CRectangle(int x1, int y1, int x2, int y2, int penStyle, int lineWidth, COLORREF color);
  using CDrawObject::Draw;
  void Draw(CDraw& draw, int mode) override { Record(draw, "rectangle", mode); }
  int GetObjectType() const override { return 4; }
  KTDRAW_FILL_OPERATIONS
};

class CEllipse : public CTwoPointObject {
  SV_DECLARE_SERIAL(CEllipse)
 public:
  CEllipse() { filled_ = true; }
  CEllipse(int x1, int y1, int x2, int y2, int penStyle, int lineWidth, COLORREF color);
  using CTwoPointObject::Set;
  void Set(int x1, int y1, int x2, int y2, int penStyle, int lineWidth, COLORREF color);
  using CDrawObject::Draw;
  void Draw(CDraw& draw, int mode) override { Record(draw, "ellipse", mode); }
  int GetObjectType() const override { return 7; }
  KTDRAW_FILL_OPERATIONS
};

class CMultiPointObject : public CDrawObject {
  SV_DECLARE_SERIAL(CMultiPointObject)
 public:
  CMultiPointObject() = default;
  CMultiPointObject(int penStyle, int lineWidth, COLORREF color)
      : CDrawObject(penStyle, lineWidth, color) {}
};

class CPolyLine : public CMultiPointObject {
  SV_DECLARE_SERIAL(CPolyLine)
 public:
  CPolyLine() = default;
  CPolyLine(int penStyle, int lineWidth, COLORREF color)
      : CMultiPointObject(penStyle, lineWidth, color) {}
  using CDrawObject::Draw;
  void Draw(CDraw& draw, int mode) override { Record(draw, "polyline", mode); }
  int GetObjectType() const override { return 2; }
};

class CLine : public CPolyLine {
  SV_DECLARE_SERIAL(CLine)
 public:
  CLine() = default;
  CLine(int x1, int y1, int x2, int y2, int penStyle, int lineWidth, COLORREF color);
  void Set(int x1, int y1, int x2, int y2);
  void Set(int x1, int y1, int x2, int y2, int penStyle, int lineWidth, COLORREF color);
  using CDrawObject::Draw;
  void Draw(CDraw& draw, int mode) override { Record(draw, "line", mode); }
  int GetObjectType() const override { return 1; }
  int GetMaxPoints() const override { return 2; }
};

class CPolygon : public CMultiPointObject {
  SV_DECLARE_SERIAL(CPolygon)
 public:
  CPolygon() { filled_ = true; }
  CPolygon(int penStyle, int lineWidth, COLORREF color);
  using CDrawObject::Draw;
  void Draw(CDraw& draw, int mode) override { Record(draw, "polygon", mode); }
  int GetObjectType() const override { return 3; }
  KTDRAW_FILL_OPERATIONS
};

// Three points: start, end and centre.
class CArc : public CDrawObject {
  SV_DECLARE_SERIAL(CArc)
 public:
  CArc() = default;
  CArc(const CPoint& p0, const CPoint& p1, const CPoint& p2, int penStyle, int lineWidth,
       COLORREF color);
  void Set(int x0, int y0, int x1, int y1, int x2, int y2);
  void Set(int x0, int y0, int x1, int y1, int x2, int y2, int penStyle, int lineWidth,
           COLORREF color);
  using CDrawObject::Draw;
  void Draw(CDraw& draw, int mode) override { Record(draw, "arc", mode); }
  int GetObjectType() const override { return 5; }
  int GetMaxPoints() const override { return 3; }
};

class CPie : public CArc {
  SV_DECLARE_SERIAL(CPie)
 public:
  CPie() { filled_ = true; }
  CPie(const CPoint& p0, const CPoint& p1, const CPoint& p2, int penStyle, int lineWidth,
       COLORREF color);
  using CDrawObject::Draw;
  void Draw(CDraw& draw, int mode) override { Record(draw, "pie", mode); }
  int GetObjectType() const override { return 6; }
  KTDRAW_FILL_OPERATIONS
};
