/*
 * Exports the host's active design as old-format text, one file per sheet. Run collects the
 * variants, has one chosen, gets the file name and then walks the top sheets; WriteSheet calls
 * itself for the sub sheets. Each sheet is built up in the shared buffer out_ in a fixed record
 * order: header, shape blocks, placed symbols, texts, wires, buses, lines and junctions. Texts
 * pass through GetTextStyle, and those of placed symbols also through ToSymbolFrame, which turns
 * them back into the unrotated frame of the shape.
 */
#include "addins/oldsheetout/sch_file_writer.h"

#include <strings.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "addins/framework/addin_app.h"
#include "addins/framework/host_walk.h"
#include "addins/oldformat/old_codes.h"
#include "addins/oldformat/old_records.h"
#include "platform/com/bstr.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"
#include "shared/geometry.h"
#include "shared/paths.h"

namespace {

// The attribute makes the compiler check the arguments against the format string.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
  // vsnprintf cuts the result at 255 characters, so the record writers format only the numbers
  // here and append names and values with +.
  char buffer[256];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(buffer, sizeof buffer, fmt, args);
  va_end(args);
  return buffer;
}

std::string upper(std::string s) {
  // The cast to unsigned char is needed because toupper is undefined for negative char values.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool same_nocase(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// The writer's name of a host attribute name (compared without regard to
// case); names without a renaming stay as they are.
std::string renamed(const std::string& name, OldCarrier carrier) {
  // The lookup uses the upper-case name. When it hands the key back unchanged there is no
  // renaming, and the caller's own spelling is returned, so "Foo" stays "Foo" and does not become
  // "FOO".
  std::string up = upper(name);
  std::string r = old_attribute_name(up, carrier);
  return r == up ? name : r;
}

std::string text_of(const BStr& b) { return b.ansi(); }

// The "%d %d %d %d %u %d %d " prefix of an attribute line.
std::string attribute_prefix(LONG dx, LONG dy, LONG x, LONG y, uint32_t size, int colour,
                             int32_t flags) {
  return format("%d %d %d %d %u %d %d ", dx, dy, x, y, size, colour, flags);
}

// Counts characters, so 12 gives 2; SheetFileName uses it to reserve room for the sheet number.
int digits(LONG i) { return static_cast<int>(std::to_string(i).size()); }

// Half extents of a section: the anchor of its texts.
CPoint half_extent(IHostSubShape* section) {
  // Extents of (0,0) to (100,60) give (50,30), and an odd width of 101 is cut to 50. The
  // subtraction is done in 64 bits so that extents far apart cannot overflow.
  LONG x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  section->GetExtents(&x1, &y1, &x2, &y2);
  return CPoint{static_cast<LONG>(std::llabs((int64_t{x2} - x1) / 2)),
                static_cast<LONG>(std::llabs((int64_t{y1} - y2) / 2))};
}

// The anchor of a pin's texts: on the section edge its side names.
CPoint pin_anchor(IHostSubShape* section, IHostShapePin* pin) {
  LONG x1 = 0, y1 = 0, x2 = 0, y2 = 0, px = 0, py = 0;
  int16_t side = 0;
  section->GetExtents(&x1, &y1, &x2, &y2);
  pin->GetPosition(&px, &py);
  pin->GetSide(&side);
  // One coordinate comes from the edge and the other from the pin: with side 0, x2 = 100 and a pin
  // at y = 20 the anchor is (100,20). The result is in the section's own frame, which is why
  // placed pins can use it without any rotation.
  switch (side) {
    case 0: return {x2, py};
    case 1: return {px, y2};
    case 2: return {0, py};
    default: return {px, 0};
  }
}

// Joins the distinct numbers of a pin with commas in host order, so "1", "2", "1" gives "1,2". The
// optional last receives the attribute of the last number present, even if its text was a
// duplicate, and stays null when the pin has no number; callers test that.
std::string joined_numbers(IHostShapePin* pin, ComPtr<IHostAttribute>* last) {
  LONG n = 0, status = 0;
  pin->GetPinNumberCount(&n);
  std::vector<std::string> seen;
  std::string joined;
  for (LONG i = 0; i < n; ++i) {
    pin->SelectPinNumber(i, &status);
    ComPtr<IHostAttribute> number;
    pin->GetPinNumber(number.out());
    if (!number) continue;
    BStr v;
    number->GetSecondValue(v.out());
    std::string s = text_of(v);
    if (last) *last = number;
    bool dup = false;
    for (auto& e : seen) dup = dup || e == s;
    if (dup) continue;
    // Tests seen and not joined, so that an empty first number still gets its comma.
    if (!seen.empty()) joined += ",";
    seen.push_back(s);
    joined += s;
  }
  return joined;
}

}  // namespace

// Takes its own reference on the application and receives the active design through an out
// pointer; the destructor releases both.
CSchFileWriter::CSchFileWriter(IHostApplication* application) : application_(application) {
  if (application_) {
    application_->AddRef();
    application_->GetActiveDesign(&design_);
  }
}

CSchFileWriter::~CSchFileWriter() {
  if (design_) design_->Release();
  if (application_) application_->Release();
}

// The order matters and the first false ends the run: the choice needs the collected variants, and
// WriteTopSheets uses design_ without a test because GetFileName has already refused a null
// design.
bool CSchFileWriter::Run() {
  return CollectVariants() && ChooseVariant() && GetFileName() && WriteTopSheets();
}

bool CSchFileWriter::CollectVariants() {
  ::CollectVariants(design_, &variants);
  return true;
}

bool CSchFileWriter::ChooseVariant() {
  return ::ChooseVariant(application_, design_, variants, &chosenVariant);
}

bool CSchFileWriter::GetFileName() {
  if (!design_) return false;
  BStr name;
  application_->GetImportFileName(name.out());
  fileName = text_of(name);
  return !fileName.empty();
}

// A sheet whose file cannot be written only shows a message from WriteSheet; the loop goes on and
// the result stays true.
bool CSchFileWriter::WriteTopSheets() {
  LONG n = 0, status = 0;
  design_->GetTopSheetCount(&n);
  for (LONG i = 0; i < n; ++i) {
    design_->SelectTopSheet(i, &status);
    ComPtr<IHostSheet> sheet;
    design_->GetTopSheet(sheet.out());
    if (sheet) WriteSheet(fileName, i, sheet.get(), nullptr);
  }
  return true;
}

// The first top sheet keeps the chosen name. Later ones get their index appended to a shortened
// base, and sub sheets are named after the sheet itself, with the index unused. Drive, directory
// and extension come from the chosen file, so all files land beside it.
std::string CSchFileWriter::SheetFileName(const std::string& fileName, LONG index,
                                          const std::string& sheetName, bool subSheet) {
  if (!subSheet && index == 0) return fileName;
  std::string drive, dir, base, ext;
  SplitPath(fileName.c_str(), drive, dir, base, ext);
  std::string name;
  if (subSheet) {
    // A sheet name is a file-name part only: it cannot leave the directory.
    for (char c : sheetName)
      if (c != '/' && c != '\\' && c != ':') name += c;
    name = old_device_safe_name(name).substr(0, 8);
  } else {
    // Base and number together are held to eight characters: "amplifier" with index 12 keeps six
    // letters and gives "amplif12" before the device-name check. The max stops a very long number
    // from turning into a huge unsigned length.
    size_t keep = static_cast<size_t>(std::max(0, 8 - digits(index)));
    name = old_device_safe_name(base.substr(0, keep) + std::to_string(index));
  }
  return drive + dir + name + ext;
}

// "/" separates directories here, so only "?" and "*" leave the path.
std::string CSchFileWriter::CleanFileName(std::string path) {
  std::string clean;
  for (char c : path)
    if (c != '?' && c != '*') clean += c;
  return clean;
}

void CSchFileWriter::Message(const std::string& text) { AfxMessageBox(text, MB_OK); }

// Builds and writes one sheet, then recurses into its sub sheets. A null parent marks a top sheet,
// which decides both the file name and the form of the parent line.
void CSchFileWriter::WriteSheet(const std::string& fileName, LONG index, IHostSheet* sheet,
                                IHostSheet* parent) {
  BStr sheetName;
  sheet->GetName(sheetName.out());
  std::string path = CleanFileName(SheetFileName(fileName, index, text_of(sheetName), parent));
  out_.clear();
  Line(kOldProgramLine);
  Line(kOldVersionLine);
  LONG x1 = 0, y1 = 0, x2 = 0, y2 = 0, grid = 0;
  sheet->GetExtents(&x1, &y1, &x2, &y2);
  sheet->GetGrid(&grid);
  Line(old_frame_line(x1, y1, x2, y2, grid));
  if (parent) {
    BStr parentName;
    parent->GetName(parentName.out());
    Line(old_parent_line(text_of(parentName), true));
  } else {
    // A top sheet has no parent sheet to name, so its line carries the name of the chosen file
    // without the directory.
    std::string drive, dir, base, ext;
    SplitPath(fileName.c_str(), drive, dir, base, ext);
    Line(old_parent_line(base + ext, false));
  }
  WriteShapes(sheet);
  WritePlacedSymbols(sheet);
  WriteSheetAttributes(sheet);
  WriteWires(sheet);
  WriteBuses(sheet);
  WriteGraphicLines(sheet);
  WriteJunctions(sheet);
  out_ += "\n\n**\n";

  // A write error found at close fails the file as a create error does.
  if (!WriteTextFile(path, out_)) Message(format("Failed to create the file %s", path.c_str()));
  out_.clear();

  // The recursion must come after the write, because every sheet reuses out_. The original
  // fileName is passed on and not the path just written, since sub sheets take only its directory
  // and extension.
  LONG n = 0, status = 0;
  sheet->GetSubSheetCount(&n);
  for (LONG i = 0; i < n; ++i) {
    sheet->SelectSubSheet(i, &status);
    ComPtr<IHostSheet> sub;
    sheet->GetSubSheet(sub.out());
    if (sub) WriteSheet(fileName, i, sub.get(), sheet);
  }
}

// --- text styles and codes ---

CTextStyle CSchFileWriter::GetTextStyle(IHostAttribute* a, std::string name, std::string value) {
  // An empty name or value argument means "use the attribute's own", so a caller cannot force an
  // empty text through these arguments. The position is still in host coordinates; for placed
  // symbols ToSymbolFrame converts it afterwards.
  CTextStyle s;
  LONG rotated = 0, visibility = 0, justification = 0, colour = 0;
  BStr hostName, shown;
  a->GetRotated(&rotated);
  a->GetName(hostName.out());
  a->GetSecondValue(shown.out());
  a->GetVisibility(&visibility);
  a->GetJustification(&justification);
  a->GetColor(&colour);
  a->GetPosition(&s.x, &s.y);
  LONG height = 0;
  ComPtr<IHostFont> font;
  a->GetFont(font.out());
  if (font) font->GetHeight(&height);
  // The size is two thirds of the font height without its sign: -15 gives 10. A height of 1, or a
  // missing font, would give 0 and is raised to 1.
  int64_t size = int64_t{height} * 2 / 3;
  if (size == 0) size = 1;
  s.size = static_cast<uint32_t>(std::llabs(size));
  s.flags = old_flags_code(justification, rotated != 0, visibility);
  s.color = ColourIndex(colour);
  s.name = name.empty() ? text_of(hostName) : name;
  s.value = value.empty() ? text_of(shown) : value;
  if (s.name.empty()) s.name = "TXT";
  return s;
}

int CSchFileWriter::ColourIndex(LONG colour) {
  return old_index_from_color(static_cast<COLORREF>(colour));
}

int32_t CSchFileWriter::PenCode(LONG width, LONG style, LONG colour) {
  return old_pen_code(ColourIndex(colour), width, style);
}

std::vector<CPoint> CSchFileWriter::ReadPointArray(const VARIANT& list) {
  return ReadHostPoints(list);
}

// Undoes orientation o on an offset from the symbol's origin. Cases 1 and 3 are quarter turns that
// cancel each other, while 2 and 4 to 7 are their own inverse. With o = 1 the offset (10,0)
// becomes (0,-10).
CPoint CSchFileWriter::InverseOrient(CPoint p, int o) {
  switch (o) {
    case 1: return {p.y, -p.x};
    case 2: return {-p.x, -p.y};
    case 3: return {-p.y, p.x};
    case 4: return {-p.x, p.y};
    case 5: return {p.y, p.x};
    case 6: return {p.x, -p.y};
    case 7: return {-p.y, -p.x};
    default: return p;
  }
}

// Changes s in place from sheet coordinates to the shape's unrotated frame, relative to the symbol
// position x, y. Position, text turn and justification must all change together, or the text would
// shift when the symbol is oriented again.
void CSchFileWriter::ToSymbolFrame(LONG x, LONG y, int o, CTextStyle& s) {
  // Four rows of eight, one row per text turn v and one column per orientation o. Column 0 holds
  // 0, 1, 2, 3, so an unrotated symbol leaves the turn as it is.
  static constexpr int kTurn[32] = {0, 3, 2, 1, 2, 3, 0, 1, 1, 0, 3, 2, 1, 0, 3, 2,
                                    2, 1, 0, 3, 0, 3, 2, 1, 3, 2, 1, 0, 3, 2, 1, 0};
  static constexpr int kMirror47[9] = {2, 1, 0, 5, 4, 3, 8, 7, 6};
  static constexpr int kMirror56[9] = {6, 7, 8, 3, 4, 5, 0, 1, 2};
  // Keeps the table index o + 8 * v within 0 to 31.
  o &= 7;
  CPoint p = InverseOrient(CPoint{s.x - x, s.y - y}, o);
  s.x = p.x, s.y = p.y;
  int v = (s.flags >> 4) & 3, j = s.flags & 0x0F;
  // Justifications 0 to 8 form a three by three grid. Orientations 2 and 3 reverse it (0 becomes
  // 8), 4 and 7 swap the ends of each triple (0 becomes 2), and 5 and 6 swap the outer triples (1
  // becomes 7). Larger codes are left alone, which also keeps the mirror tables in range.
  if (j <= 8) {
    if (o == 2 || o == 3) j = 8 - j;
    else if (o == 4 || o == 7) j = kMirror47[j];
    else if (o == 5 || o == 6) j = kMirror56[j];
  }
  // Replaces only the low six bits and keeps the higher flags. Flags 0x12 mean turn 1 and
  // justification 2; with o = 2 they become turn 3 and justification 6, so 0x36.
  s.flags = (s.flags & ~0x3F) | (kTurn[o + 8 * v] << 4) | j;
}

// --- sheet records ---

void CSchFileWriter::WriteSheetAttributes(IHostSheet* sheet) {
  // Labels of plain wires go out before those of buses. Each line holds the label's position and
  // then the first end of its wire, which ties the text to that wire.
  for (bool buses : {false, true})
    ForEachWire(sheet, buses, [&](IHostWire* wire) {
      LONG x1 = 0, y1 = 0, x2 = 0, y2 = 0;
      wire->GetEnds(&x1, &y1, &x2, &y2);
      ForEachLabel(wire, [&](IHostAttribute* label) {
        CTextStyle s = GetTextStyle(label);
        Line(format("*A %d %d %d %d %u %d %d ", s.x, s.y, x1, y1, s.size, s.color, s.flags) +
             renamed(s.name, OldCarrier::Wire) + "=" + old_written_value(s.value));
      });
    });
  // Free sheet texts belong to no object, so their own position stands in both places, and their
  // names are not renamed.
  ForEachAttribute(sheet, [&](IHostAttribute* text) {
    CTextStyle s = GetTextStyle(text);
    Line(format("*A %d %d %d %d %u %d %d ", s.x, s.y, s.x, s.y, s.size, s.color, s.flags) + s.name +
         "=" + old_written_value(s.value));
  });
}

namespace {
// A missing net and a negative number both give 0, so wire and junction records always have a
// number to write.
LONG net_number(IHostNet* net) {
  LONG number = 0;
  if (net) net->GetNumber(&number);
  return number < 0 ? 0 : number;
}
}  // namespace

void CSchFileWriter::WriteWires(IHostSheet* sheet) {
  ForEachWire(sheet, false, [&](IHostWire* wire) {
    LONG x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    wire->GetEnds(&x1, &y1, &x2, &y2);
    ComPtr<IHostNet> net;
    wire->GetNet(net.out());
    Line(old_wire_line(x1, y1, x2, y2, net_number(net.get())));
  });
}

void CSchFileWriter::WriteBuses(IHostSheet* sheet) {
  ForEachWire(sheet, true, [&](IHostWire* bus) {
    LONG x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bus->GetEnds(&x1, &y1, &x2, &y2);
    Line(old_bus_line(x1, y1, x2, y2));
  });
}

void CSchFileWriter::WriteGraphicLines(IHostSheet* sheet) {
  LONG n = 0, status = 0;
  sheet->GetGraphicCount(&n);
  for (LONG i = 0; i < n; ++i) {
    sheet->SelectGraphic(i, &status);
    int16_t type = 0;
    VARIANT list;
    // Set to empty first so that VariantClear is valid even if the host call leaves the list
    // unfilled.
    list.vt = VT_EMPTY;
    LONG count = 0, style = 0, width = 0, colour = 0, e1 = 0, e2 = 0;
    sheet->GetGraphic(&type, &list, &count, &style, &width, &colour, &e1, &e2);
    // The points are copied into a vector here, so the host's list can be cleared at once.
    std::vector<CPoint> p = ReadPointArray(list);
    VariantClear(&list);
    int code = old_style_code(style), index = ColourIndex(colour);
    bool wide = width > 15;
    auto segment = [&](const CPoint& a, const CPoint& b) {
      Line(old_graphic_line(a.x, a.y, b.x, b.y, index, code, wide));
    };
    if (type == 8) {
      if (p.size() != 2) Message("The number of points are not valid for a line");
      else segment(p[0], p[1]);
    } else if (type == 10) {
      if (p.size() != 4) Message("The number of points are not valid for a rectangle");
      else
        for (size_t k = 0; k < 4; ++k) segment(p[k], p[(k + 1) % 4]);
    } else if (type == 9) {
      // The format has no sheet-level arc record.
      if (p.size() != 3) Message("The number of points are not valid for a arc");
    }
  }
}

void CSchFileWriter::WriteJunctions(IHostSheet* sheet) {
  LONG n = 0;
  sheet->GetJunctionCount(&n);
  for (LONG i = 0; i < n; ++i) {
    LONG x = 0, y = 0;
    sheet->GetJunctionPosition(i, &x, &y);
    ComPtr<IHostNet> net;
    sheet->GetJunctionNet(i, net.out());
    // One junction takes two records, the first with x and the second with y and the net number,
    // so nothing may be written between them.
    Line(old_junction_line(x));
    Line(old_junction_point_line(y, net_number(net.get())));
  }
}

// --- "*S" blocks ---

void CSchFileWriter::WriteShapes(IHostSheet* sheet) {
  LONG n = 0, status = 0;
  sheet->GetShapeCount(&n);
  for (LONG i = 0; i < n; ++i) {
    sheet->SelectShape(i, &status);
    ComPtr<IHostShape> shape;
    sheet->GetShape(shape.out());
    if (!shape) continue;
    BStr name;
    shape->GetName(name.out());
    LONG sections = 0;
    shape->GetSubShapeCount(&sections);
    for (LONG j = 0; j < sections; ++j) {
      shape->SelectSubShape(j, &status);
      ComPtr<IHostSubShape> section;
      shape->GetSubShape(section.out());
      if (!section) continue;
      // Section numbers in names start at 1, while the host index starts at 0. WritePlacedSymbols
      // builds its names with the same helper and the same numbering, so that placements refer to
      // these blocks.
      Line(upper("*S" + old_section_name(text_of(name), j + 1, sections)));
      LONG x1 = 0, y1 = 0, x2 = 0, y2 = 0;
      section->GetExtents(&x1, &y1, &x2, &y2);
      Line(old_size_line(x1, y1, x2, y2));
      WriteGraphics(section.get());
      WritePins(section.get());
      WriteArcs(section.get());
      WriteShapeAttributes(shape.get(), section.get());
    }
  }
}

// Adds one stroke to the pending text t, which the caller carries from stroke to stroke. Once t
// has 40 characters or more it is moved to out_ with a line end, always after a comma, so numbers
// are never split.
void CSchFileWriter::AppendStroke(std::string& t, LONG width, LONG style, LONG colour,
                                  const VARIANT& list, bool closed) {
  t += format("1,%d,", PenCode(width, style, colour));
  if (t.size() >= 40) out_ += t + "\n", t.clear();
  std::vector<CPoint> points = ReadPointArray(list);
  // A closed outline repeats its first point, so a four-cornered shape is written with five
  // points.
  if (closed && !points.empty()) points.push_back(points.front());
  for (size_t k = 0; k < points.size(); ++k) {
    t += format("%d,%d", old_even(points[k].x), old_even(points[k].y));
    // No comma follows the last point, because only the caller knows whether another stroke or the
    // closing ";" comes next.
    if (k + 1 == points.size()) break;
    if (t.size() >= 40) out_ += t + ",\n", t.clear();
    else t += ",";
  }
}

// Writes polylines, polygons, rectangles and single lines, in that order, as one comma-separated
// list with a single ";" at its end. Fill style and fill colour are read because the host calls
// return them, but they are not written.
void CSchFileWriter::WriteGraphics(IHostSubShape* section) {
  ComPtr<IHostGraphics> g;
  section->GetGraphics(g.out());
  std::string t;
  LONG n = 0;
  if (g) g->GetPolylineCount(&n);
  for (LONG i = 0; i < n; ++i) {
    if (i > 0) t += ",";
    VARIANT list;
    list.vt = VT_EMPTY;
    LONG w = 0, s = 0, c = 0;
    g->GetPolyline(i, &list, &w, &s, &c);
    AppendStroke(t, w, s, c, list, false);
    VariantClear(&list);
  }
  // A group's separator: a long pending text goes out without a line end.
  auto separate = [&] {
    // A stroke with points leaves at least its last point in t, so an empty t means that nothing
    // came before and no comma is due.
    if (t.empty()) return;
    t += ",";
    if (t.size() >= 40) out_ += t, t.clear();
  };
  for (int group = 0; group < 2 && g; ++group) {
    LONG count = 0;
    if (group == 0) g->GetPolygonCount(&count);
    else g->GetRectangleCount(&count);
    if (count > 0) separate();
    for (LONG i = 0; i < count; ++i) {
      if (i > 0) t += ",";
      VARIANT list;
      list.vt = VT_EMPTY;
      LONG w = 0, s = 0, c = 0, fs = 0, fc = 0;
      if (group == 0) g->GetPolygon(i, &list, &w, &s, &c, &fs, &fc);
      else g->GetRectangle(i, &list, &w, &s, &c, &fs, &fc);
      AppendStroke(t, w, s, c, list, true);
      VariantClear(&list);
    }
  }
  // The lines come last, so the final one writes the ";". Without lines the pending text is closed
  // here, which for a section with no graphics gives a bare ";".
  LONG lines = 0;
  if (g) g->GetLineCount(&lines);
  if (lines > 0) separate();
  else out_ += t + ";\n";
  for (LONG i = 0; i < lines; ++i) {
    LONG x1 = 0, y1 = 0, x2 = 0, y2 = 0, w = 0, s = 0, c = 0;
    g->GetLine(i, &x1, &y1, &x2, &y2, &w, &s, &c);
    t += format("1,%d,", PenCode(w, s, c));
    if (t.size() >= 40) out_ += t + "\n", t.clear();
    t += format("%d,%d,%d,%d", old_even(x1), old_even(y1), old_even(x2), old_even(y2));
    if (i + 1 == lines) out_ += t + ";\n";
    else if (t.size() < 40) t += ",";
    else out_ += t + ",\n", t.clear();
  }
}

void CSchFileWriter::WritePins(IHostSubShape* section) {
  LONG n = 0, status = 0;
  section->GetPinCount(&n);
  // Tells whether an entry has been written. The index cannot do this, because a skipped first pin
  // would leave a leading comma.
  bool first = true;
  for (LONG i = 0; i < n; ++i) {
    section->SelectPin(i, &status);
    ComPtr<IHostShapePin> pin;
    section->GetPin(pin.out());
    if (!pin) continue;
    LONG style = 0, x = 0, y = 0;
    int16_t type = 0, side = 0;
    pin->GetStyle(&style);
    // Pins with this style bit get no pin record; WriteShapeAttributes writes their numbers in
    // SIGNAL lines instead.
    if (style & 8) continue;
    pin->GetType(&type);
    pin->GetSide(&side);
    pin->GetPosition(&x, &y);
    if (!first) out_ += ",\n";
    first = false;
    out_ += format("%d,%d,%d,%d", old_pin_kind(type, style), side, x, y);
  }
  out_ += ";\n";
}

void CSchFileWriter::WriteArcs(IHostSubShape* section) {
  ComPtr<IHostGraphics> g;
  section->GetGraphics(g.out());
  // Arcs, pies and ellipses are gathered first, so that the separators between entries do not
  // depend on which of the three kinds is present.
  std::vector<std::string> entries;
  auto entry = [&](LONG cx, LONG cy, uint32_t radius, int32_t start, int32_t sweep, LONG width,
                   LONG style, LONG colour) {
    OldArcLine a;
    a.cx = cx, a.cy = cy, a.radius = radius, a.start = start, a.sweep = sweep;
    a.color = static_cast<int16_t>(ColourIndex(colour));
    a.wide = width > 15 ? 1 : 0;
    a.style = static_cast<int16_t>(old_style_code(style));
    entries.push_back(old_arc_line(a, false));
    entries.back().pop_back();  // the separator is written between entries
  };
  // Arcs and pies: start and sweep around the centre, start minus end.
  auto around = [&](LONG sx, LONG sy, LONG ex, LONG ey, LONG cx, LONG cy, LONG w, LONG s, LONG c) {
    // The differences are 64-bit so that their squares do not overflow. A start point 3 and 4
    // units away from the centre gives radius 5; fractions are cut off.
    int64_t dx = int64_t{cx} - sx, dy = int64_t{cy} - sy;
    auto radius = static_cast<uint32_t>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
    auto a = static_cast<int16_t>(PointToDegree(sx - cx, sy - cy));
    // Equal start and end points mean a full circle, where the plain difference would give a sweep
    // of 0.
    int16_t sweep = sx == ex && sy == ey
                        ? int16_t{360}
                        : static_cast<int16_t>(a - PointToDegree(ex - cx, ey - cy));
    // Angles are written in 64ths of a degree: a start of 90 and an end of 0 give a sweep of 90,
    // written as 5760. A full turn is 360 * 64 = 23040, the constant used for ellipses below.
    entry(cx, cy, radius, 64 * a, 64 * sweep, w, s, c);
  };
  LONG n = 0;
  if (g) g->GetArcCount(&n);
  for (LONG i = 0; i < n; ++i) {
    LONG sx, sy, ex, ey, cx, cy, w, s, c;
    g->GetArc(i, &sx, &sy, &ex, &ey, &cx, &cy, &w, &s, &c);
    around(sx, sy, ex, ey, cx, cy, w, s, c);
  }
  n = 0;
  if (g) g->GetPieCount(&n);
  for (LONG i = 0; i < n; ++i) {
    LONG sx, sy, ex, ey, cx, cy, w, s, c, fs, fc;
    g->GetPie(i, &sx, &sy, &ex, &ey, &cx, &cy, &w, &s, &c, &fs, &fc);
    around(sx, sy, ex, ey, cx, cy, w, s, c);
  }
  n = 0;
  if (g) g->GetEllipseCount(&n);
  for (LONG i = 0; i < n; ++i) {
    VARIANT list;
    list.vt = VT_EMPTY;
    LONG w = 0, s = 0, c = 0, fs = 0, fc = 0;
    g->GetEllipse(i, &list, &w, &s, &c, &fs, &fc);
    std::vector<CPoint> p = ReadPointArray(list);
    VariantClear(&list);
    // Points 0 and 2 serve as opposite corners of the bounding box; a missing one counts as the
    // default point.
    CPoint p0 = p.size() > 0 ? p[0] : CPoint{}, p2 = p.size() > 2 ? p[2] : CPoint{};
    auto centre = [](int64_t a, int64_t b) { return static_cast<LONG>((a + b + 1) / 2); };
    // An ellipse is written as a circle with the mean of its two half axes: a box 40 wide and 20
    // high gives (40 + 20) / 4 = 15.
    auto radius = static_cast<uint32_t>((std::llabs(int64_t{p0.x} - p2.x) +
                                         std::llabs(int64_t{p0.y} - p2.y)) / 4);
    entry(centre(p0.x, p2.x), centre(p0.y, p2.y), radius, 0, 23040, w, s, c);
  }
  for (size_t k = 0; k < entries.size(); ++k) out_ += (k ? ",\n" : "") + entries[k];
  out_ += ";\n";
}

void CSchFileWriter::WriteAttributeLine(IHostAttribute* attribute, CPoint anchor,
                                        const std::string& name, const std::string& value) {
  CTextStyle s = GetTextStyle(attribute, name, value);
  Line(attribute_prefix(s.x, s.y, anchor.x, anchor.y, s.size, s.color, s.flags) +
       renamed(s.name, OldCarrier::Other) + "=" + old_written_value(s.value));
}

// Writes the reference prefix, the section's attributes, the copy count, the shape's remaining
// attributes and then the pin texts. Texts of the body are anchored at the half extents, and those
// of ordinary pins at the pin's edge point.
void CSchFileWriter::WriteShapeAttributes(IHostShape* shape, IHostSubShape* section) {
  CPoint h = half_extent(section);
  LONG has = 0, n = 0, status = 0;
  shape->HasReference(&has);
  if (has) {
    BStr prefix;
    shape->GetReferencePrefix(prefix.out());
    ComPtr<IHostAttribute> ref;
    section->GetReferenceAttribute(ref.out());
    if (ref) WriteAttributeLine(ref.get(), h, "REFDES", text_of(prefix));
  }
  // Holds the names as written, after renaming. A shape attribute that ends up with the same name
  // is left out below, so the section's own value wins.
  std::vector<std::string> written;
  ForEachAttribute(section, [&](IHostAttribute* a) {
    WriteAttributeLine(a, h);
    BStr name;
    a->GetName(name.out());
    std::string written_name = text_of(name).empty() ? "TXT" : text_of(name);
    written.push_back(renamed(written_name, OldCarrier::Other));
  });
  LONG copies = 0;
  section->GetCopyCount(&copies);
  if (copies > 1)
    Line(attribute_prefix(0, -10, h.x, h.y, 35, 12, 4) + "PARTS=" + std::to_string(copies));
  ForEachAttribute(shape, [&](IHostAttribute* a) {
    BStr name;
    a->GetName(name.out());
    std::string r = renamed(text_of(name), OldCarrier::Other);
    bool seen = false;
    for (auto& w : written) seen = seen || w == r;
    if (!seen) WriteAttributeLine(a, h);
  });
  section->GetPinCount(&n);
  for (LONG i = 0; i < n; ++i) {
    section->SelectPin(i, &status);
    ComPtr<IHostShapePin> pin;
    section->GetPin(pin.out());
    if (!pin) continue;
    LONG style = 0, count = 0;
    pin->GetStyle(&style);
    pin->GetAttributeCount(&count);
    // These pins become SIGNAL lines made of the net name followed by the pin numbers: "VCC" with
    // pins 7 and 14 gives the value "VCC,7,14". Their other attributes are not written.
    if (style & 8) {
      std::string numbers = joined_numbers(pin.get(), nullptr);
      ForEachAttribute(pin.get(), [&](IHostAttribute* a) {
        BStr name, text;
        a->GetName(name.out());
        if (!same_nocase(text_of(name), "KT_NETNAME")) return;
        a->GetSecondValue(text.out());
        Line(attribute_prefix(0, -30, h.x, h.y, 35, 12, 4) + "SIGNAL=" +
             old_written_value(text_of(text) + "," + numbers));
      });
      continue;
    }
    CPoint p = pin_anchor(section, pin.get());
    int16_t type = 0;
    pin->GetType(&type);
    Line(attribute_prefix(0, -20, p.x, p.y, 35, 1, 4) + "PINTYPE=" + old_electrical_name(type));
    ComPtr<IHostAttribute> last;
    std::string numbers = joined_numbers(pin.get(), &last);
    // All numbers go on one "#" line, which takes its position and style from the last number
    // attribute.
    if (last) WriteAttributeLine(last.get(), p, "#", numbers);
    ForEachAttribute(pin.get(), [&](IHostAttribute* a) {
      CTextStyle s = GetTextStyle(a);
      Line(attribute_prefix(s.x, s.y, p.x, p.y, s.size, s.color, s.flags) +
           renamed(s.name, OldCarrier::Pin) + "=" + old_written_value(s.value));
    });
  }
  Line(";");
}

// --- "*C" blocks ---

void CSchFileWriter::WritePlacedAttribute(IHostAttribute* attribute, LONG x, LONG y,
                                          int orientation, CPoint anchor, bool onPin,
                                          bool asNumber, bool rename) {
  // The style is read in sheet coordinates, so the frame change must follow it. The "#" name is
  // set before the optional renaming, which then works on "#" and not on the host's name.
  CTextStyle s = GetTextStyle(attribute);
  ToSymbolFrame(x, y, orientation, s);
  if (asNumber) s.name = "#";
  if (rename) s.name = renamed(s.name, onPin ? OldCarrier::Pin : OldCarrier::Symbol);
  Line(attribute_prefix(s.x, s.y, anchor.x, anchor.y, s.size, s.color, s.flags) + s.name + "=" +
       old_written_value(s.value));
}

// Follows each symbol to its part, shape and section, and skips it if any of these is missing.
// That happens before the placement line is written, so no half block is left in the output.
void CSchFileWriter::WritePlacedSymbols(IHostSheet* sheet) {
  LONG n = 0, status = 0;
  sheet->GetSymbolCount(&n);
  for (LONG i = 0; i < n; ++i) {
    sheet->SelectSymbol(i, &status);
    ComPtr<IHostSymbol> symbol;
    sheet->GetSymbol(symbol.out());
    if (!symbol) continue;
    LONG x = 0, y = 0, orientation = 0, index = 0, sections = 0;
    symbol->GetPosition(&x, &y);
    symbol->GetOrientation(&orientation);
    symbol->GetSectionIndex(&index);
    ComPtr<IHostPart> part;
    symbol->GetPart(part.out());
    if (!part) continue;
    ComPtr<IHostShape> shape;
    part->GetShapeDefinition(shape.out());
    if (!shape) continue;
    shape->GetSubShapeCount(&sections);
    LONG subShape = 0;
    // Finds the sub-shape that belongs to the symbol's section index and reports that sub-shape's
    // own index, which is the one used in the block name.
    ComPtr<IHostSubShape> section = SubShapeOfSection(shape.get(), index, &subShape);
    if (!section) continue;
    CPoint h = half_extent(section.get());
    int o = static_cast<int>(orientation) & 7;
    BStr shapeName;
    shape->GetName(shapeName.out());
    OldPlacement placement;
    placement.x = x, placement.y = y, placement.orientation = static_cast<int16_t>(orientation);
    placement.name = old_section_name(text_of(shapeName), subShape + 1, sections);
    Line(old_placement_line(placement));

    LONG has = 0;
    shape->HasReference(&has);
    if (has) {
      ComPtr<IHostAttribute> ref;
      symbol->GetSection(ref.out());
      BStr reference;
      part->GetReference(reference.out());
      LONG partSections = 0;
      part->GetSectionCount(&partSections);
      if (ref) {
        std::string value = text_of(reference);
        // Only a part with several sections needs the section text after its reference: "U1" with
        // "A" gives "U1A", while a single-section part stays "U1".
        if (partSections > 1) {
          BStr suffix;
          ref->GetSecondValue(suffix.out());
          value += text_of(suffix);
        }
        CTextStyle s = GetTextStyle(ref.get(), "REFDES", value);
        ToSymbolFrame(x, y, o, s);
        Line(attribute_prefix(s.x, s.y, h.x, h.y, s.size, s.color, s.flags) + s.name + "=" +
             old_written_value(s.value));
      }
    }
    LONG subSheet = 0;
    part->HasSubSheet(&subSheet);
    if (subSheet) {
      ComPtr<IHostSheet> sub;
      part->GetSubSheet(sub.out());
      if (sub) {
        BStr subName;
        sub->GetName(subName.out());
        Line(format("0 0 %d %d 36 14 198 FILE=", h.x, h.y) + old_file_value(text_of(subName)));
      }
    }
    ForEachAttribute(symbol.get(),
                     [&](IHostAttribute* a) { WritePlacedAttribute(a, x, y, o, h, false, false); });
    LONG count = 0;
    symbol->GetPinCount(&count);
    for (LONG k = 0; k < count; ++k) {
      symbol->SelectPin(k, &status);
      ComPtr<IHostPin> pin;
      symbol->GetPin(pin.out());
      // The same index k selects the placed pin and its definition, so this relies on the symbol
      // and the section listing their pins in the same order.
      section->SelectPin(k, &status);
      ComPtr<IHostShapePin> definition;
      section->GetPin(definition.out());
      if (!pin || !definition) continue;
      // Starts at 1, so a pin counts as visible unless the host reports 0.
      LONG visible = 1, attributes = 0;
      pin->GetVisible(&visible);
      pin->GetAttributeCount(&attributes);
      if (visible == 0) {
        // Only the first KT_NETNAME attribute of an invisible pin is written, as net name and
        // number, such as "GND,7". The loop is written out by hand so that it can stop there.
        for (LONG m = 0; m < attributes; ++m) {
          pin->SelectAttribute(m, &status);
          ComPtr<IHostAttribute> a;
          pin->GetAttribute(a.out());
          if (!a) continue;
          BStr name;
          a->GetName(name.out());
          if (!same_nocase(text_of(name), "KT_NETNAME")) continue;
          ComPtr<IHostAttribute> number;
          pin->GetNumberAttribute(number.out());
          BStr pinName, text;
          if (number) number->GetValue(pinName.out());
          a->GetSecondValue(text.out());
          CTextStyle s = GetTextStyle(a.get(), "SIGNAL", text_of(text) + "," + text_of(pinName));
          ToSymbolFrame(x, y, o, s);
          Line(attribute_prefix(s.x, s.y, h.x, h.y, s.size, s.color, s.flags) + s.name + "=" +
               old_written_value(s.value));
          break;
        }
        continue;
      }
      // The anchor comes from the definition pin and is already in the shape's frame; only the
      // text positions need ToSymbolFrame.
      CPoint p = pin_anchor(section.get(), definition.get());
      ComPtr<IHostAttribute> number;
      pin->GetNumberAttribute(number.out());
      if (number) WritePlacedAttribute(number.get(), x, y, o, p, true, true);
      ForEachAttribute(pin.get(),
                       [&](IHostAttribute* a) { WritePlacedAttribute(a, x, y, o, p, true, false); });
    }
    // Closes the symbol's block, even when no attribute line was written after the placement line.
    Line(";");
  }
}
