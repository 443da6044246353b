/*
 * Exports the active design as DXF text, one file for each sheet. Run asks for the file name and
 * the variant, then ExportTopSheets hands the sheets to ExportSheet, which calls itself for
 * sub-sheets. The Export methods read objects from the host and bring them into sheet coordinates,
 * and the WriteDxf methods append them to the one member text. A sheet must be written in the
 * order header, tables, entities, end, and text must be on disk before a sub-sheet starts, since
 * it is cleared and used again.
 */
#include "addins/dxfexport/dxf_job.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "addins/drawing/mk_drawing.h"
#include "addins/framework/addin_app.h"
#include "addins/framework/file_dialog.h"
#include "addins/framework/host_walk.h"
#include "platform/com/bstr.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"
#include "shared/geometry.h"
#include "shared/paths.h"

// The added reference on the host is paired with the Release in the destructor, as is the design
// that GetActiveDesign hands over. Run gives up when design_ is null.
CDxfJob::CDxfJob(IHostApplication* host) : host_(host) {
  if (host_) {
    host_->AddRef();
    host_->GetActiveDesign(&design_);
  }
}

CDxfJob::~CDxfJob() {
  if (design_) design_->Release();
  if (host_) host_->Release();
}

// True only when a file name and a variant were chosen and no sheet file failed to be written. A
// design without a path is turned away, because the proposed file name comes from that path.
bool CDxfJob::Run() {
  if (!design_) return false;
  BStr designPath;
  design_->GetPath(designPath.out());
  if (designPath.ansi().empty()) return false;
  path = FileExtend(designPath.ansi().c_str(), ".DXF");
  std::string filter = std::string("DXF Files (*.DXF)|*.DXF|") + kAllFilesFilter + "|*.*||";
  if (!file_dialog(true, "Save files as", GetDir(path.c_str()), filter.c_str(),
                   OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, &path))
    return false;
  CollectVariants(design_, &variants);
  if (!ChooseVariant(host_, design_, variants, &chosen)) return false;
  ExportTopSheets();
  return !failed;
}

void CDxfJob::ExportTopSheets() {
  LONG n = 0, status = 0;
  design_->GetTopSheetCount(&n);
  for (LONG i = 0; i < n; ++i) {
    design_->SelectTopSheet(i, &status);
    ComPtr<IHostSheet> sheet;
    design_->GetTopSheet(sheet.out());
    if (sheet) ExportSheet(path, i, sheet.get(), nullptr);
  }
}

// The first top sheet takes the chosen name, less any wildcards. Later ones keep room for their
// number within eight characters: index 12 turns AMPLIFIER into AMPLIF12. A sub-sheet goes by its
// own name instead, with the index unused.
std::string CDxfJob::SheetFileName(const std::string& base, LONG index,
                                   const std::string& sheetName, bool subSheet) {
  if (!subSheet && index == 0) return base;
  std::string drive, dir, name, ext;
  SplitPath(base.c_str(), drive, dir, name, ext);
  if (subSheet) {
    // A sheet name is a file-name part only: it cannot leave the directory.
    std::string own;
    for (char c : sheetName)
      if (c != '/' && c != '\\' && c != ':') own += c;
    // A sheet named Power/Supply loses the slash and is cut to PowerSup.
    name = own.substr(0, 8);
  } else {
    std::string digits = std::to_string(index);
    name = name.substr(0, digits.size() < 8 ? 8 - digits.size() : 0) + digits;
  }
  std::string file = drive + dir + name + ext, clean;
  for (char c : file)
    if (c != '?' && c != '*') clean += c;
  return clean;
}

void CDxfJob::ExportSheet(const std::string& base, LONG index, IHostSheet* sheet,
                          IHostSheet* parent) {
  BStr name;
  sheet->GetName(name.out());
  std::string file = SheetFileName(base, index, name.ansi(), parent != nullptr);
  text.clear();
  LONG x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  sheet->GetExtents(&x1, &y1, &x2, &y2);
  WriteDxfHeader(x1, y1, x2, y2);
  WriteDxfTablesStart(5);
  // The layer numbers are the ones PenStyleLayer returns, so the line types must keep this order.
  // Layer 4 carries the junction squares.
  WriteDxfLayer(0, "CONTINUOUS", 7);
  WriteDxfLayer(1, "DASHED", 7);
  WriteDxfLayer(2, "DASHDOT", 7);
  WriteDxfLayer(3, "DOT", 7);
  WriteDxfLayer(4, "CONTINUOUS", 3);
  // This call closes the layer table, so it must come after the last layer.
  WriteDxfViewTable(0);
  EndDxfTables();
  BeginDxfEntities();
  ExportSymbols(sheet);
  ExportSheetTexts(sheet);
  ExportWires(sheet);
  ExportBuses(sheet);
  ExportGraphics(sheet);
  ExportJunctions(sheet);
  EndDxfFile();

  // A file not created or not written in full fails the job; the other
  // sheets still go out.
  if (!WriteTextFile(file, text)) failed = true;
  text.clear();

  // The sub-sheets come after the write because each of them clears text. They get base and not
  // file, so every name is derived from the same directory and extension.
  LONG n = 0, status = 0;
  sheet->GetSubSheetCount(&n);
  for (LONG j = 0; j < n; ++j) {
    sheet->SelectSubSheet(j, &status);
    ComPtr<IHostSheet> sub;
    sheet->GetSubSheet(sub.out());
    if (sub) ExportSheet(base, j, sub.get(), sheet);
  }
}

// A non-empty name or value takes the place of what the host holds; ExportSymbol uses this for the
// reference text.
CDxfJob::TextProperties CDxfJob::GetTextProperties(IHostAttribute* a, const std::string& name,
                                                   const std::string& value) {
  TextProperties t;
  LONG rotated = 0, mode = 0, justification = 0, colour = 0, x = 0, y = 0, height = 0;
  BStr hostName, hostValue;
  a->GetRotated(&rotated);
  a->GetName(hostName.out());
  a->GetSecondValue(hostValue.out());
  a->GetVisibility(&mode);
  a->GetJustification(&justification);
  a->GetColor(&colour);
  a->GetPosition(&x, &y);
  ComPtr<IHostFont> font;
  a->GetFont(font.out());
  if (font) font->GetHeight(&height);
  // Two thirds of the font height in whole units: 10 gives 6, while 1 or no font at all gives 0
  // and is raised to 1.
  int64_t h = int64_t{height} * 2 / 3;
  t.height = static_cast<double>(h == 0 ? 1 : h);
  auto code = static_cast<int16_t>(justification);
  // The nine codes form a grid of three columns and three rows, translated to the horizontal and
  // vertical alignment of a DXF text. Code 5 gives hj = 2 (right) and, from row 1, vj = 2
  // (middle). Other codes keep the defaults.
  if (code >= 0 && code <= 8) {
    static constexpr int16_t kVertical[3] = {3, 2, 0};
    t.hj = code % 3;
    t.vj = kVertical[code / 3];
  }
  t.rotation = rotated ? 90 : 0;
  t.x = x, t.y = y;
  t.colour = ColourIndex(static_cast<COLORREF>(colour));
  std::string n = name.empty() ? hostName.ansi() : name;
  std::string v = value.empty() ? hostValue.ansi() : value;
  // Mode 0 hides the text, 2 shows name and value as NAME=value, any other shows the value alone.
  // An empty result is not shown.
  auto shownMode = static_cast<int16_t>(mode);
  if (shownMode == 0) return t;
  t.string = shownMode == 2 ? n + "=" + v : v;
  t.shown = !t.string.empty();
  return t;
}

void CDxfJob::ExportText(IHostAttribute* a, const std::string& name, const std::string& value) {
  TextProperties t = GetTextProperties(a, name, value);
  if (!t.shown) return;
  std::vector<size_t> marks;
  // Each \^ mark starts or ends an overline. Positions are taken after the removal, so they count
  // the characters that remain: \^RESET\^ IN leaves RESET IN with marks 0 and 5.
  for (size_t p; (p = t.string.find("\\^")) != std::string::npos;) {
    t.string.erase(p, 2);
    marks.push_back(p);
  }
  // Each character is taken to be as wide as the text is high, so the overlines are placed by
  // estimate.
  double h = t.height, length = static_cast<double>(t.string.size()) * h;
  // Where the text starts along its direction: it is length·h long and
  // starts at, is centred on or ends at the reference point.
  double along = t.rotation == 0 ? t.x : t.y;
  double start = t.hj == 1 ? along - length / 2 : t.hj == 2 ? along - length : along;
  double half = std::trunc(h / 2);
  for (size_t k = 0; k < marks.size(); k += 2) {
    double a0 = start + static_cast<double>(marks[k]) * h;
    // An unpaired last mark runs to the end of the text.
    double b0 = start + static_cast<double>(k + 1 < marks.size() ? marks[k + 1] : t.string.size()) * h;
    if (t.rotation == 0) {
      // The line lies 3 units above the top of the text, whose distance from the reference point
      // depends on the vertical alignment.
      double yb = t.vj == 0 ? t.y + h + 3 : t.vj == 2 ? t.y + half + 3 : t.y + 3;
      WriteDxfLine(a0, yb, 0, b0, yb, 0, t.colour, 1, 0);
    } else {
      // Text turned by 90 degrees reads upwards, so its top faces smaller x and the same distances
      // are subtracted.
      double xb = t.vj == 0 ? t.x - h - 3 : t.vj == 2 ? t.x - half - 3 : t.x - 3;
      WriteDxfLine(xb, a0, 0, xb, b0, 0, t.colour, 1, 0);
    }
  }
  WriteDxfText(t.x, t.y, 0, t.colour, h, t.rotation, t.hj, t.vj, t.string, 0);
}

void CDxfJob::ExportSheetTexts(IHostSheet* sheet) {
  for (bool buses : {false, true})
    ForEachWire(sheet, buses, [&](IHostWire* wire) {
      ForEachLabel(wire, [&](IHostAttribute* label) { ExportText(label); });
    });
  ForEachAttribute(sheet, [&](IHostAttribute* text) { ExportText(text); });
}

namespace {

constexpr int kPinColour = 136;

CPoint place(CPoint p, CPoint at, int orientation) {
  CPoint q = ApplyOrientation(p.x, p.y, orientation);
  return CPoint{q.x + at.x, q.y + at.y};
}

}  // namespace

void CDxfJob::ExportSymbols(IHostSheet* sheet) {
  LONG n = 0, status = 0;
  sheet->GetSymbolCount(&n);
  for (LONG i = 0; i < n; ++i) {
    sheet->SelectSymbol(i, &status);
    ComPtr<IHostSymbol> symbol;
    sheet->GetSymbol(symbol.out());
    if (symbol) ExportSymbol(symbol.get());
  }
}

// The drawing comes from the part's shape, the texts from the symbol placed on the sheet. A symbol
// whose part, shape or section cannot be had leaves no trace in the file.
void CDxfJob::ExportSymbol(IHostSymbol* symbol) {
  LONG x = 0, y = 0, o = 0, s = 0, status = 0, hasReference = 0;
  symbol->GetPosition(&x, &y);
  symbol->GetOrientation(&o);
  symbol->GetSectionIndex(&s);
  ComPtr<IHostPart> part;
  symbol->GetPart(part.out());
  if (!part) return;
  ComPtr<IHostShape> shape;
  part->GetShapeDefinition(shape.out());
  if (!shape) return;
  LONG subShape = 0;
  ComPtr<IHostSubShape> section = SubShapeOfSection(shape.get(), s, &subShape);
  if (!section) return;
  shape->HasReference(&hasReference);
  CPoint at{x, y};
  int orientation = static_cast<int>(o);

  ComPtr<IHostGraphics> g;
  section->GetGraphics(g.out());
  if (g) {
    LONG count = 0;
    g->GetPolylineCount(&count);
    for (LONG k = 0; k < count; ++k) {
      VARIANT list;
      // VariantClear below reads the type, so it must be set even if the host fills in nothing.
      list.vt = VT_EMPTY;
      LONG w = 0, st = 0, c = 0;
      g->GetPolyline(k, &list, &w, &st, &c);
      ExportBodyPolyline(list, w, st, c, false, at, orientation);
      VariantClear(&list);
    }
    // Polygons and rectangles are read through calls of the same form and both come out as closed
    // polylines. Fill style and colour are fetched but not exported.
    for (int group = 0; group < 2; ++group) {
      count = 0;
      if (group == 0) g->GetPolygonCount(&count);
      else g->GetRectangleCount(&count);
      for (LONG k = 0; k < count; ++k) {
        VARIANT list;
        list.vt = VT_EMPTY;
        LONG w = 0, st = 0, c = 0, fs = 0, fc = 0;
        if (group == 0) g->GetPolygon(k, &list, &w, &st, &c, &fs, &fc);
        else g->GetRectangle(k, &list, &w, &st, &c, &fs, &fc);
        ExportBodyPolyline(list, w, st, c, true, at, orientation);
        VariantClear(&list);
      }
    }
    count = 0;
    g->GetLineCount(&count);
    for (LONG k = 0; k < count; ++k) {
      LONG x1 = 0, y1 = 0, x2 = 0, y2 = 0, w = 0, st = 0, c = 0;
      g->GetLine(k, &x1, &y1, &x2, &y2, &w, &st, &c);
      CPoint a = place({x1, y1}, at, orientation), b = place({x2, y2}, at, orientation);
      WriteDxfLine(a.x, a.y, 0, b.x, b.y, 0, ColourIndex(static_cast<COLORREF>(c)), w,
                   PenStyleLayer(st));
    }
  }
  LONG x1 = 0, y1 = 0, x2 = 0, y2 = 0, pins = 0;
  section->GetExtents(&x1, &y1, &x2, &y2);
  section->GetPinCount(&pins);
  for (LONG k = 0; k < pins; ++k) {
    section->SelectPin(k, &status);
    ComPtr<IHostShapePin> pin;
    section->GetPin(pin.out());
    if (pin) ExportPin(pin.get(), x1, y1, x2, y2, at, orientation);
  }
  if (g) ExportArcs(g.get(), at, orientation);

  if (hasReference) {
    ComPtr<IHostAttribute> ref;
    symbol->GetSection(ref.out());
    if (ref) {
      BStr reference;
      part->GetReference(reference.out());
      std::string value = reference.ansi();
      LONG sections = 0;
      part->GetSectionCount(&sections);
      // With several sections the section's own text is appended: reference U3 and second value B
      // give U3B.
      if (sections > 1) {
        BStr suffix;
        ref->GetSecondValue(suffix.out());
        value += suffix.ansi();
      }
      ExportText(ref.get(), "REFDES", value);
    }
  }
  ForEachAttribute(symbol, [&](IHostAttribute* a) { ExportText(a); });
  LONG count = 0;
  symbol->GetPinCount(&count);
  for (LONG k = 0; k < count; ++k) {
    symbol->SelectPin(k, &status);
    section->SelectPin(k, &status);
    ComPtr<IHostPin> pin;
    symbol->GetPin(pin.out());
    if (!pin) continue;
    LONG visible = 0;
    pin->GetVisible(&visible);
    // Skips only the texts of the pin; its line is handled above by ExportPin.
    if (!visible) continue;
    ComPtr<IHostAttribute> number;
    pin->GetNumberAttribute(number.out());
    if (number) ExportText(number.get());
    ForEachAttribute(pin.get(), [&](IHostAttribute* a) { ExportText(a); });
  }
}

void CDxfJob::ExportBodyPolyline(const VARIANT& list, LONG width, LONG style, LONG colour,
                                 bool closed, CPoint at, int orientation) {
  int16_t layer = static_cast<int16_t>(PenStyleLayer(style));
  std::vector<CPoint> points;
  ReadPointArray(list, &points);
  if (closed && !points.empty()) points.push_back(points.front());
  WriteDxfPolyline(layer, width, closed ? 1 : 0, ColourIndex(static_cast<COLORREF>(colour)));
  for (const CPoint& p : points) {
    CPoint q = place(p, at, orientation);
    WriteDxfVertex(q.x, q.y, 0, layer);
  }
  WriteDxfSeqEnd();
}

void CDxfJob::PinPolyline(std::initializer_list<CPoint> points, double width) {
  WriteDxfPolyline(0, width, 0, kPinColour);
  for (const CPoint& p : points) WriteDxfVertex(p.x, p.y, 0, 0);
  WriteDxfSeqEnd();
}

void CDxfJob::ExportPin(IHostShapePin* pin, LONG x1, LONG y1, LONG x2, LONG y2, CPoint at,
                        int orientation) {
  LONG flags = 0, px = 0, py = 0;
  int16_t type = 0, side = 0;
  pin->GetStyle(&flags);
  pin->GetType(&type);
  pin->GetSide(&side);
  pin->GetPosition(&px, &py);
  if (flags & 8) return;
  // The line runs from the pin position to a side of the section box: y2, x1, y1 or x2, by side.
  CPoint inner = side == 1 ? CPoint{px, y2} : side == 2 ? CPoint{x1, py} : side == 3 ? CPoint{px, y1}
                                                                               : CPoint{x2, py};
  CPoint p1 = place({px, py}, at, orientation), p2 = place(inner, at, orientation);
  // d is the direction from the pin position to the box: 0 for +x, 1 for +y, 2 for -x, 3 for -y.
  // It is taken after the placement, so the marks below follow the turned symbol. Unturned and
  // unshifted, a pin at (130, 50) on side 0 of a box with x2 = 100 has p2 at (100, 50) and d = 2.
  int d = p1.x == p2.x ? (p2.y <= p1.y ? 3 : 1) : (p2.x <= p1.x ? 2 : 0);
  LONG X = p1.x, Y = p1.y;
  if (type == 0 && d == 0) PinPolyline({{X + 80, Y - 10}, {X + 70, Y}, {X + 80, Y + 10}});
  if (type == 0 && d == 3) PinPolyline({{X - 10, Y - 80}, {X, Y - 70}, {X + 10, Y - 80}});
  if (type == 1 && d == 1) PinPolyline({{X - 10, Y + 70}, {X, Y + 80}, {X + 10, Y + 70}});
  if (type == 1 && d == 2) PinPolyline({{X - 70, Y - 10}, {X - 80, Y}, {X - 70, Y + 10}});
  // Two arrow heads facing away from each other, with their tips 70 and 100 units along d.
  if (type == 4) {
    switch (d) {
      case 0:
        PinPolyline({{X + 90, Y - 10}, {X + 100, Y}, {X + 90, Y + 10}});
        PinPolyline({{X + 80, Y - 10}, {X + 70, Y}, {X + 80, Y + 10}});
        break;
      case 2:
        PinPolyline({{X - 90, Y - 10}, {X - 100, Y}, {X - 90, Y + 10}});
        PinPolyline({{X - 80, Y - 10}, {X - 70, Y}, {X - 80, Y + 10}});
        break;
      case 1:
        PinPolyline({{X - 10, Y + 90}, {X, Y + 100}, {X + 10, Y + 90}});
        PinPolyline({{X - 10, Y + 80}, {X, Y + 70}, {X + 10, Y + 80}});
        break;
      default:
        PinPolyline({{X - 10, Y - 90}, {X, Y - 100}, {X + 10, Y - 90}});
        PinPolyline({{X - 10, Y - 80}, {X, Y - 70}, {X + 10, Y - 80}});
        break;
    }
  }
  if ((flags & 4) && (flags & 1)) {
    switch (d) {
      case 0: PinPolyline({{X + 35, Y}, {X, Y + 15}}); break;
      case 1: PinPolyline({{X, Y + 35}, {X - 15, Y}}); break;
      case 2:
        PinPolyline({{X - 35, Y + 15}, {X - 35, Y}});
        PinPolyline({{X, Y}, {X - 35, Y + 15}});
        break;
      default:
        PinPolyline({{X - 15, Y - 35}, {X, Y - 35}});
        PinPolyline({{X, Y}, {X - 15, Y - 35}});
        break;
    }
  } else if (flags & 4) {
    static constexpr int kStep[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    WriteDxfCircle(X + 10 * kStep[d][0], Y + 10 * kStep[d][1], 0, 10, 0, kPinColour, 0);
    // The circle has radius 10, so the pin line and the flag 2 mark start 20 units further along,
    // at its far side.
    X += 20 * kStep[d][0], Y += 20 * kStep[d][1];
    p1 = CPoint{X, Y};
  }
  if (flags & 2) {
    switch (d) {
      case 0: PinPolyline({{X, Y - 15}, {X - 15, Y}, {X, Y + 15}}); break;
      case 2: PinPolyline({{X, Y - 15}, {X + 15, Y}, {X, Y + 15}}); break;
      case 1: PinPolyline({{X + 15, Y}, {X, Y - 15}, {X - 15, Y}}); break;
      default: PinPolyline({{X + 15, Y}, {X, Y + 15}, {X - 15, Y}}); break;
    }
  }
  // Drawn last because the circle may have moved p1. Flag 16 makes the line ten units wide instead
  // of one.
  PinPolyline({p1, p2}, (flags & 16) ? 10.0 : 1.0);
}

void CDxfJob::ExportArcs(IHostGraphics* g, CPoint at, int orientation) {
  // Radius and angles are measured on the placed points, so the turn is already in them, and all
  // three are cut to whole numbers.
  auto measure = [&](LONG sx, LONG sy, LONG ex, LONG ey, LONG cx, LONG cy, CPoint* p0, CPoint* p1,
                     CPoint* p2, double* r, double* start, double* end) {
    *p0 = place({sx, sy}, at, orientation);
    *p1 = place({ex, ey}, at, orientation);
    *p2 = place({cx, cy}, at, orientation);
    // A DXF arc runs counter-clockwise from start to end; a mirror reverses the sweep, so the ends
    // change places.
    if (orientation >= 4) std::swap(*p0, *p1);
    double dx = double(p0->x) - p2->x, dy = double(p0->y) - p2->y;
    *r = std::trunc(std::sqrt(dx * dx + dy * dy));
    *start = std::trunc(PointToDegree(p0->x - p2->x, p0->y - p2->y));
    *end = std::trunc(PointToDegree(p1->x - p2->x, p1->y - p2->y));
  };
  LONG n = 0;
  g->GetArcCount(&n);
  for (LONG i = 0; i < n; ++i) {
    LONG sx, sy, ex, ey, cx, cy, w, st, c;
    g->GetArc(i, &sx, &sy, &ex, &ey, &cx, &cy, &w, &st, &c);
    CPoint p0, p1, p2;
    double r, start, end;
    measure(sx, sy, ex, ey, cx, cy, &p0, &p1, &p2, &r, &start, &end);
    int colour = ColourIndex(static_cast<COLORREF>(c)), layer = PenStyleLayer(st);
    int weight = w > 15 ? 1 : 0;
    // Coinciding ends mean a full turn, which an arc with equal angles would not express.
    if (p0.x == p1.x && p0.y == p1.y) WriteDxfCircle(p2.x, p2.y, 0, r, weight, colour, layer);
    else WriteDxfArc(p2.x, p2.y, 0, r, start, end, colour, weight, layer);
  }
  n = 0;
  g->GetPieCount(&n);
  for (LONG i = 0; i < n; ++i) {
    LONG sx, sy, ex, ey, cx, cy, w, st, c, fs, fc;
    g->GetPie(i, &sx, &sy, &ex, &ey, &cx, &cy, &w, &st, &c, &fs, &fc);
    CPoint p0, p1, p2;
    double r, start, end;
    measure(sx, sy, ex, ey, cx, cy, &p0, &p1, &p2, &r, &start, &end);
    int colour = ColourIndex(static_cast<COLORREF>(c)), layer = PenStyleLayer(st);
    int weight = w > 15 ? 1 : 0;
    WriteDxfArc(p2.x, p2.y, 0, r, start, end, colour, weight, layer);
    WriteDxfLine(p2.x, p2.y, 0, p0.x, p0.y, 0, colour, weight, layer);
    WriteDxfLine(p2.x, p2.y, 0, p1.x, p1.y, 0, colour, weight, layer);
  }
  n = 0;
  g->GetEllipseCount(&n);
  for (LONG i = 0; i < n; ++i) {
    VARIANT list;
    list.vt = VT_EMPTY;
    LONG w = 0, st = 0, c = 0, fs = 0, fc = 0;
    g->GetEllipse(i, &list, &w, &st, &c, &fs, &fc);
    std::vector<CPoint> p;
    ReadPointArray(list, &p);
    VariantClear(&list);
    if (p.size() < 3) continue;
    // Half the width of the box: x from 0 to 30 gives |15 - 30| = 15.
    double r = std::llabs((int64_t{p[0].x} + p[2].x) / 2 - p[2].x);
    CPoint a = place(p[0], at, orientation), b = place(p[2], at, orientation);
    // Only a box of equal width and height is a circle; other ellipses are left out.
    if (std::llabs(int64_t{a.x} - b.x) != std::llabs(int64_t{a.y} - b.y)) continue;
    WriteDxfCircle((double(a.x) + b.x) / 2, (double(a.y) + b.y) / 2, 0, r, w > 15 ? 1 : 0,
                   ColourIndex(static_cast<COLORREF>(c)), PenStyleLayer(st));
  }
}

// Styles 2 and 3 change places here because layer 2 is DASHDOT and layer 3 is DOT. Any unlisted
// style goes to the solid layer 0.
int CDxfJob::PenStyleLayer(LONG style) {
  switch (style) {
    case 1: return 1;
    case 2: return 3;
    case 3: return 2;
    default: return 0;
  }
}

// Picks the nearest of 16 colours by the sum of the channel differences. Red is in the low byte of
// a COLORREF. (250, 10, 5) is 5 + 10 + 5 = 20 away from pure red and gets index 1; on a tie the
// earlier row stays.
int CDxfJob::ColourIndex(COLORREF colour) {
  static constexpr uint8_t kMap[16][4] = {
      {0, 0, 0, 18},       {0, 0, 127, 196},    {0, 127, 0, 96},     {0, 127, 127, 136},
      {127, 0, 0, 12},     {127, 0, 127, 216},  {127, 127, 0, 32},   {198, 198, 198, 9},
      {127, 127, 127, 8},  {0, 0, 255, 5},      {0, 255, 0, 3},      {0, 255, 255, 4},
      {255, 0, 0, 1},      {255, 0, 255, 6},    {255, 255, 0, 2},    {255, 255, 255, 7}};
  int r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
  int best = 0, bestDistance = 0;
  for (int i = 0; i < 16; ++i) {
    int d = std::abs(r - kMap[i][0]) + std::abs(g - kMap[i][1]) + std::abs(b - kMap[i][2]);
    if (i == 0 || d < bestDistance) best = i, bestDistance = d;
  }
  return kMap[best][3];
}

void CDxfJob::ReadPointArray(const VARIANT& list, std::vector<CPoint>* points) {
  std::vector<CPoint> read = ReadHostPoints(list);
  points->insert(points->end(), read.begin(), read.end());
}

void CDxfJob::ExportWires(IHostSheet* sheet) {
  ForEachWire(sheet, false, [&](IHostWire* wire) {
    LONG x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    wire->GetEnds(&x1, &y1, &x2, &y2);
    // The last three arguments are colour, layer and thickness, another order than in
    // WriteDxfLine.
    WriteDxfWireLine(x1, y1, 0, x2, y2, 0, 1, 0, 1);
  });
}

void CDxfJob::ExportBuses(IHostSheet* sheet) {
  ForEachWire(sheet, true, [&](IHostWire* bus) {
    LONG x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bus->GetEnds(&x1, &y1, &x2, &y2);
    // A polyline is used because it can carry a width, here 12, which a DXF line cannot.
    WriteDxfPolyline(0, 12.0, 0, 5);
    WriteDxfVertex(x1, y1, 0, 0);
    WriteDxfVertex(x2, y2, 0, 0);
    WriteDxfSeqEnd();
  });
}

void CDxfJob::ExportGraphics(IHostSheet* sheet) {
  // Kinds 8, 10 and 9 are line, rectangle and arc; others write nothing. Both the host's count and
  // the points actually read are checked, so no missing point is indexed. A bad graphic brings up
  // a message and is passed over without marking the export as failed.
  LONG n = 0, status = 0;
  sheet->GetGraphicCount(&n);
  for (LONG i = 0; i < n; ++i) {
    sheet->SelectGraphic(i, &status);
    int16_t kind = 0;
    VARIANT list;
    list.vt = VT_EMPTY;
    LONG count = 0, style = 0, width = 0, colour = 0, e1 = 0, e2 = 0;
    sheet->GetGraphic(&kind, &list, &count, &style, &width, &colour, &e1, &e2);
    std::vector<CPoint> p;
    ReadPointArray(list, &p);
    VariantClear(&list);
    int layer = PenStyleLayer(style), c = ColourIndex(static_cast<COLORREF>(colour));
    int weight = width > 15 ? 1 : 0;
    if (kind == 8) {
      if (count != 2 || p.size() < 2) {
        AfxMessageBox("The number of points are not valid for a line", MB_OK);
        continue;
      }
      WriteDxfLine(p[0].x, p[0].y, 0, p[1].x, p[1].y, 0, c, weight, layer);
    } else if (kind == 10) {
      if (count != 4 || p.size() < 4) {
        AfxMessageBox("The number of points are not valid for a rectangle", MB_OK);
        continue;
      }
      for (size_t k = 0; k < 4; ++k) {
        const CPoint &a = p[k], &b = p[(k + 1) % 4];
        WriteDxfLine(a.x, a.y, 0, b.x, b.y, 0, c, weight, layer);
      }
    } else if (kind == 9) {
      if (count != 3 || p.size() < 3) {
        AfxMessageBox("The number of points are not valid for a arc", MB_OK);
        continue;
      }
      double dx = double(p[0].x) - p[2].x, dy = double(p[0].y) - p[2].y;
      WriteDxfArc(p[2].x, p[2].y, 0, std::sqrt(dx * dx + dy * dy),
                  PointToDegree(p[0].x - p[2].x, p[0].y - p[2].y),
                  PointToDegree(p[1].x - p[2].x, p[1].y - p[2].y), c, weight + 3, layer);
    }
  }
}

void CDxfJob::ExportJunctions(IHostSheet* sheet) {
  LONG n = 0;
  sheet->GetJunctionCount(&n);
  for (LONG i = 0; i < n; ++i) {
    LONG x = 0, y = 0;
    sheet->GetJunctionPosition(i, &x, &y);
    // A square of 10 centred on the junction: (100, 200) gives (95, 195) to (105, 205).
    WriteDxfSolidRect(x - 5.0, y - 5.0, 10, 10, 4);
  }
}

std::string CDxfJob::Real(double v) {
  char buffer[64];
  // The value passes through float, which keeps about seven significant digits. Even the largest
  // float takes 47 characters at most with sign and six decimals, so the buffer suffices.
  std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(static_cast<float>(v)));
  return buffer;
}

void CDxfJob::Group(int code, const std::string& value) {
  text += std::to_string(code);
  text += '\n';
  text += value;
  text += '\n';
}

// DXF numbers y and z of a point 10 and 20 above x: code 11 writes 11, 21 and 31.
void CDxfJob::Point(int code, double x, double y, double z) {
  Group(code, Real(x));
  Group(code + 10, Real(y));
  Group(code + 20, Real(z));
}

void CDxfJob::WriteDxfHeader(double x1, double y1, double x2, double y2) {
  text += "0\nSECTION\n2\nHEADER\n9\n$EXTMIN\n";
  Group(10, Real(x1));
  Group(20, Real(y1));
  text += "9\n$EXTMAX\n";
  Group(10, Real(x2));
  Group(20, Real(y2));
  text += "0\nENDSEC\n";
}

// Leaves the layer table open: as many WriteDxfLayer calls as announced must follow, then
// WriteDxfViewTable.
void CDxfJob::WriteDxfTablesStart(int16_t layers) {
  text += "0\nSECTION\n2\nTABLES\n";
  text += "0\nTABLE\n2\nLTYPE\n70\n6\n";
  text += "0\nLTYPE\n2\nCONTINUOUS\n70\n64\n3\nSolid line\n72\n65\n73\n0\n40\n0.0\n";
  // Group 73 counts the dash lengths in 49 and group 40 is their total, gaps being negative: 0.5 +
  // 0.3 = 0.8.
  text += "0\nLTYPE\n2\nDASHED\n70\n64\n3\nDashed line\n72\n65\n73\n2\n40\n0.8\n49\n0.5\n49\n-0.3\n";
  text += "0\nLTYPE\n2\nDOT\n70\n64\n3\nDotted line\n72\n65\n73\n2\n40\n0.2\n49\n0.1\n49\n-0.1\n";
  text += "0\nLTYPE\n2\nDASHDOT\n70\n64\n3\nDotted line\n"
          "72\n65\n73\n4\n40\n1\n49\n0.5\n49\n-0.2\n49\n0.1\n49\n-0.2\n";
  text += "0\nLTYPE\n2\nSMALLDOT\n70\n64\n3\nSmall dotted\n72\n65\n73\n2\n40\n0.1\n49\n0\n49\n-0.1\n";
  text += "0\nLTYPE\n2\nCENTER\n70\n64\n3\nCenterline\n"
          "72\n65\n73\n4\n40\n1.1\n49\n0.8\n49\n-0.1\n49\n0.1\n49\n-0.1\n";
  text += "0\nENDTAB\n";
  text += "0\nTABLE\n2\nSTYLE\n70\n4\n";
  static const char* const kStyles[4][2] = {{"STANDARD", "TXT"},
                                            {"ROMAN", "ROMANS.SHX"},
                                            {"TECHNIC", "te______.pfb"},
                                            {"BLUEPRINT", "cibt____.pfb"}};
  for (const auto& s : kStyles) {
    text += std::string("0\nSTYLE\n2\n") + s[0] + "\n70\n64\n";
    text += "40\n0\n41\n1\n50\n0\n71\n0\n";
    text += std::string("3\n") + s[1] + "\n42\n1\n4\n \n";
  }
  text += "0\nENDTAB\n";
  text += "0\nTABLE\n2\nLAYER\n";
  Group(70, layers);
}

// The layer number serves as its name, which the entities repeat in group 8.
void CDxfJob::WriteDxfLayer(int16_t layer, const std::string& lineType, int16_t colour) {
  text += "0\nLAYER\n";
  Group(2, layer);
  text += "70\n0\n";
  Group(62, colour);
  Group(6, lineType);
}

void CDxfJob::WriteDxfViewTable(int16_t entries) {
  text += "0\nENDTAB\n0\nTABLE\n2\nVIEW\n";
  Group(70, entries);
}

void CDxfJob::EndDxfTables() { text += "0\nENDTAB\n0\nENDSEC\n"; }

void CDxfJob::BeginDxfEntities() { text += "0\nSECTION\n2\nENTITIES\n"; }

void CDxfJob::EndDxfFile() { text += "0\nENDSEC\n0\nEOF\n"; }

void CDxfJob::WriteDxfLine(double x1, double y1, double z1, double x2, double y2, double z2,
                           int colour, int thickness, int layer) {
  text += "0\nLINE\n";
  Group(8, layer);
  Group(39, thickness);
  Group(62, colour);
  Point(10, x1, y1, z1);
  Point(11, x2, y2, z2);
}

void CDxfJob::WriteDxfWireLine(double x1, double y1, double z1, double x2, double y2, double z2,
                               int16_t colour, int16_t layer, int16_t thickness) {
  text += "0\nLINE\n";
  Group(8, layer);
  Group(62, colour);
  Group(39, thickness);
  Point(10, x1, y1, z1);
  Point(11, x2, y2, z2);
}

void CDxfJob::WriteDxfArc(double x, double y, double z, double radius, double start, double end,
                          int colour, int thickness, int layer) {
  text += "0\nARC\n";
  Group(8, layer);
  Group(39, thickness);
  Group(62, colour);
  Point(10, x, y, z);
  Group(40, Real(radius));
  Group(50, Real(start));
  Group(51, Real(end));
}

void CDxfJob::WriteDxfCircle(double x, double y, double z, double radius, double thickness,
                             int colour, int layer) {
  text += "0\nCIRCLE\n";
  Group(8, layer);
  Group(62, colour);
  Point(10, x, y, z);
  Group(40, Real(radius));
  Group(39, Real(thickness));
}

// Group 66 announces that vertices follow, so each polyline needs its WriteDxfVertex calls and a
// WriteDxfSeqEnd at the end, even when it has no points. Equal values in 40 and 41 give one width
// along the whole line.
void CDxfJob::WriteDxfPolyline(int16_t layer, double width, int16_t flags, int colour) {
  text += "0\nPOLYLINE\n";
  Group(8, layer);
  Group(40, Real(width));
  Group(41, Real(width));
  text += "66\n1\n";
  Group(62, colour);
  text += "10\n0\n20\n0\n30\n0\n";
  Group(70, flags);
}

void CDxfJob::WriteDxfVertex(double x, double y, double z, int16_t layer) {
  text += "0\nVERTEX\n";
  Group(8, layer);
  Point(10, x, y, z);
}

void CDxfJob::WriteDxfSeqEnd() { text += "0\nSEQEND\n"; }

void CDxfJob::WriteDxfSolid(const double c[4][3], int16_t layer) {
  text += "0\nSOLID\n";
  Group(8, layer);
  for (int i = 0; i < 4; ++i) Point(10 + i, c[i][0], c[i][1], c[i][2]);
}

void CDxfJob::WriteDxfSolidRect(double x, double y, double w, double h, int16_t layer) {
  // DXF joins the corners of a solid in the order 1, 2, 4, 3, so they are listed row by row;
  // listed round the edge they would form a bow tie.
  const double corners[4][3] = {{x, y, 0}, {x + w, y, 0}, {x, y + h, 0}, {x + w, y + h, 0}};
  WriteDxfSolid(corners, layer);
}

void CDxfJob::WriteDxfText(double x, double y, double z, int colour, double height,
                           double rotation, int16_t horizontal, int16_t vertical,
                           const std::string& string, int layer) {
  text += "0\nTEXT\n";
  Group(8, layer);
  text += "39\n10\n";
  Group(62, colour);
  Point(10, x, y, z);
  // DXF takes the second point as the reference when the text is aligned, the first otherwise;
  // giving both the same covers either case.
  Point(11, x, y, z);
  Group(40, Real(height));
  Group(50, Real(rotation));
  // A line end would break the group structure.
  std::string oneLine = string;
  for (char& c : oneLine)
    if (c == '\r' || c == '\n') c = ' ';
  Group(1, oneLine);
  Group(72, horizontal);
  Group(73, vertical);
}
