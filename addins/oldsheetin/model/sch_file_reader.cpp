/*
 * Turns a schematic file of the old text format, with its nested sheets, into objects of a
 * CSchDocument. Read opens the file, takes the coordinate shift from the header and hands each
 * record to a method chosen by its letter. Lines, shapes and placed symbols are stored at once,
 * whereas junctions, sheet attributes and free texts wait in lists until the last record, when
 * they are coupled, moved or used to split wires. A shape must be read before its first placement.
 * A symbol that names a file is expanded by a second reader working on the same document, and
 * IntegratePackageData is a separate pass over what the document holds by then.
 */
#include "addins/oldsheetin/model/sch_file_reader.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "addins/framework/addin_app.h"
#include "addins/oldformat/field_scan.h"
#include "addins/oldformat/old_codes.h"
#include "addins/oldformat/old_records.h"
#include "addins/oldsheetin/model/package_data.h"
#include "platform/sys/files.h"
#include "shared/geometry.h"

namespace {

bool same_nocase(const std::string& a, const std::string& b) {
  return strcasecmp(a.c_str(), b.c_str()) == 0;
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string trim_left(const std::string& s) {
  size_t i = s.find_first_not_of(' ');
  return i == std::string::npos ? std::string() : s.substr(i);
}

CSchAttribute* find_named(const CSchObjectList& list, const char* name) {
  return list.FindAttribute(name);
}

// A code that old_line_style does not know becomes style 0.
int style_from_code(int32_t code) { return old_line_style(code).value_or(0); }

}  // namespace

CSchFileReader::CSchFileReader(CSchDocument& document, IHostApplication* host)
    : document_(document), host_(host) {}

// The aliases go too, so after this call a placement is looked up under the name in the file, even
// if its shape was stored under another.
void CSchFileReader::ClearLists() {
  anchors_.clear();
  junctions_.clear();
  loose_.clear();
  texts_.clear();
  aliases_.clear();
}

void CSchFileReader::Progress(long value) {
  if (host_) host_->ProgressSet(static_cast<LONG>(value));
}

void CSchFileReader::Status(const char* text) {
  if (!host_) return;
  // The string belongs to this side of the call, so it is freed here once the host has returned.
  BSTR b = bstr_from_utf8(text);
  host_->SetStatusText(b);
  SysFreeString(b);
}

int CSchFileReader::Message(const std::string& text, uint32_t flags) {
  return AfxMessageBox(text, flags);
}

bool CSchFileReader::OpenFile(const std::string& path, bool report) {
  file_.close();
  file_.clear();
  // A name found without regard to case, as the files' own system does.
  file_.open(sys::resolve_path(path), std::ios::binary);
  if (!file_) {
    if (report) Message("Error opening the file : " + path, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  file_.seekg(0, std::ios::end);
  // The length is measured once, as the 100 percent that Read's progress is reckoned against.
  length_ = file_.tellg();
  file_.seekg(0);
  return true;
}

bool CSchFileReader::NextLine() { return read_line(file_, &line_); }

uint8_t CSchFileReader::Read(const std::string& fileName, CSchSheet& sheet) {
  // Any directory in the name is dropped and the file is sought in the reader's own directory, so
  // "C:\work\main.sch" becomes "main.sch". The same bare name goes into sheet.fileName, which
  // ExpandSheetSymbol compares when it looks for a sheet that contains itself.
  size_t cut = fileName.find_last_of("\\/");
  std::string name = cut == std::string::npos ? fileName : fileName.substr(cut + 1);
  std::string path = directory.empty() ? name : directory + "/" + name;
  sheet.fileName = name;
  fileName_ = name;
  // A path with a dot is tried once. Without one the bare path is tried silently, then with ".sch"
  // added, and only that last attempt reports an error.
  bool opened = path.find('.') != std::string::npos
                    ? OpenFile(path, true)
                    : OpenFile(path, false) || OpenFile(path + ".sch", true);
  if (!opened) return kReadNotOpened;
  if (!ReadHeader(sheet)) return kReadBadHeader;
  Status("Reading Old format file");
  bool failed = false;
  while (!failed && NextLine()) {
    size_t star = line_.find('*');
    // The letter at index 1 selects the record. Lines without a '*' and unknown letters are passed
    // over, not treated as errors. Methods for records of several lines read on with NextLine up
    // to their end line, so this loop resumes after the block.
    if (star != std::string::npos && line_.size() > 1) {
      int ok = 1;
      switch (line_[1]) {
        case 'A': ok = ReadSheetAttribute(); break;
        case 'C': ok = ReadPlacedSymbol(sheet); break;
        case 'L': ok = ReadLine(sheet); break;
        case 'S': ok = ReadShape(); break;
        case 'V': ok = ReadJunction(); break;
        case 'X': ok = ReadText(); break;
        default: break;
      }
      failed = !ok;
    }
    // The position is not available once the stream has failed or met its end; the full length
    // stands in for it, so that the display reaches 100.
    std::streamoff pos = file_ ? static_cast<std::streamoff>(file_.tellg()) : length_;
    if (pos < 0) pos = length_;
    Progress(length_ > 0 ? static_cast<long>(static_cast<double>(pos) * 100.0 /
                                             static_cast<double>(length_))
                         : 100);
  }
  file_.close();
  if (failed) return kReadBadRecord;
  // The order matters. Coupling needs loose_ and anchors_, which MoveLooseItems empties. Splitting
  // comes last, so every attribute is attached to the whole wire and then stays with the piece
  // that keeps the wire's start.
  CoupleAttributes(sheet);
  Status("Adding attributes to the sheet");
  MoveLooseItems(sheet);
  SplitAtJunctions(sheet);
  Status("");
  return kReadDone;
}

int CSchFileReader::ReadHeader(CSchSheet& sheet) {
  std::string l1, l2, l3;
  if (!read_line(file_, &l1) || !read_line(file_, &l2) || !read_line(file_, &l3)) return 0;
  OldFrame f;
  if (!old_read_header(l1, l2, l3, &f)) return 0;
  sheet.grid = f.grid;
  sheet.unitName = "Inch";
  sheet.unitFactor = 500;
  int32_t g = f.grid;
  // Makes the shift a multiple of the grid, so that points on the grid remain on it. The division
  // truncates toward zero: a frame from 0 to 1000 on a grid of 10 has o = -500, then -495 / 10 =
  // -49, and the shift is -490, which puts the frame at -490 to 510.
  auto snap = [g](int64_t o) { return static_cast<int32_t>(g * ((o + g / 2) / g)); };
  int64_t fw = static_cast<int64_t>(f.x2) - f.x1, fh = static_cast<int64_t>(f.y2) - f.y1;
  // These shifts are added to everything placed on the sheet. Coordinates inside a shape are left
  // alone, as they are relative to the shape's own frame.
  offsetX_ = snap(-static_cast<int64_t>(f.x1) - fw / 2);
  offsetY_ = snap(-static_cast<int64_t>(f.y1) - fh / 2);
  sheet.frame.Set(f.x1 + offsetX_, f.y1 + offsetY_, f.x2 + offsetX_, f.y2 + offsetY_);
  return 1;
}

// Takes file coordinates and applies the sheet's shift itself, so callers must not add it
// beforehand. Kinds that old_line_kind reports as skipped leave nothing on the sheet.
void CSchFileReader::AddLineObject(CSchSheet& sheet, int16_t kind, int32_t a, int32_t b,
                                   int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  x1 += offsetX_, x2 += offsetX_, y1 += offsetY_, y2 += offsetY_;
  switch (old_line_kind(kind, b)) {
    case OldLineKind::Graphic: {
      // The number a packs two values: 515 is 2 * 256 + 3, hence style code 2 and colour index 3.
      // Wires and buses ignore it and get only their end points.
      auto g = std::make_unique<CSchGraphicLine>();
      g->line.Set(x1, y1, x2, y2, style_from_code((a / 256) % 16), old_line_width(b != 0),
                  old_color_from_index(a % 256));
      sheet.contents.push_back(std::move(g));
      break;
    }
    case OldLineKind::Wire: {
      auto w = std::make_unique<CSchWire>();
      w->line.Set(x1, y1, x2, y2);
      sheet.contents.push_back(std::move(w));
      break;
    }
    case OldLineKind::Bus: {
      auto w = std::make_unique<CSchBus>();
      w->line.Set(x1, y1, x2, y2);
      sheet.contents.push_back(std::move(w));
      break;
    }
    case OldLineKind::Skipped: break;
  }
}

int CSchFileReader::ReadLine(CSchSheet& sheet) {
  if (line_.size() < 3) return 1;
  // 'V' is a single segment on this line; 'T' opens a run whose steps follow on lines of their
  // own. Any other letter is accepted and ignored.
  if (line_[2] == 'V') {
    OldSegment s;
    if (!old_read_segment(line_, &s)) return 0;
    AddLineObject(sheet, s.kind, static_cast<int32_t>(s.a), s.b, s.x1, s.y1, s.x2, s.y2);
    return 1;
  }
  if (line_[2] != 'T') return 1;
  OldRunHeader run;
  if (!old_read_run_header(line_, &run)) return 0;
  while (NextLine()) {
    OldRunStep step;
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // A line that holds no step is skipped without an error. The end test comes after this, so a
    // step on the closing line still counts.
    if (old_read_run_step(line_, &step) &&
        old_run_segment(step.dir, step.a, step.b, run.c, &x1, &y1, &x2, &y2))
      AddLineObject(sheet, run.kind, static_cast<int32_t>(step.color), step.wide_or_bus, x1, y1,
                    x2, y2);
    if (old_ends_block(line_)) return 1;
  }
  // The file ended inside the run, which makes the whole read fail.
  return 0;
}

// Reads the current line and gives null when it is no attribute, which callers skip. Two points
// come out of it: the text's position goes into the object, while *anchor receives the point that
// decides which pin, wire or bus the attribute belongs to.
std::unique_ptr<CSchAttribute> CSchFileReader::ReadAttributeLine(bool tagged, CPoint* anchor) {
  OldAttribute o;
  if (!old_read_attribute(line_, tagged, &o)) return nullptr;
  auto a = std::make_unique<CSchAttribute>();
  a->font.lfHeight = static_cast<LONG>(old_font_height(o.size));
  a->SetName(o.name);
  a->SetText(o.value, 1);
  a->SetColorIndex(o.color);
  OldTextFlags f = old_text_flags(o.flags);
  a->visibility = static_cast<uint8_t>(f.visibility);
  a->justification = static_cast<uint8_t>(f.justification);
  if (f.rotated) {
    a->rotated = 1;
    // The font angles count tenths of a degree, so this is a quarter turn clockwise.
    a->font.lfEscapement = a->font.lfOrientation = -900;
  }
  a->x = o.dx;
  a->y = o.dy;
  if (a->kind != kKindUser) a->SpacesToUnderscores();
  *anchor = CPoint{o.x, o.y};
  return a;
}

int CSchFileReader::ReadSheetAttribute() {
  CPoint anchor;
  std::unique_ptr<CSchAttribute> a = ReadAttributeLine(true, &anchor);
  if (!a) return 1;
  a->SetOldName(a->name, 0);
  a->x += offsetX_;
  a->y += offsetY_;
  // anchors_ and loose_ run in parallel: entry i of one belongs to entry i of the other, so they
  // must be added to and erased from together.
  anchors_.push_back(CPoint{anchor.x + offsetX_, anchor.y + offsetY_});
  loose_.push_back(std::move(a));
  return 1;
}

int CSchFileReader::ReadText() {
  OldFreeText t;
  if (!old_read_free_text(line_, &t)) return 0;
  auto a = std::make_unique<CSchAttribute>();
  a->SetName("TEXT");
  a->SetText(t.text, 1);
  a->SetColorIndex(t.color);
  a->visibility = 1;
  a->x = t.x + offsetX_;
  a->y = t.y + offsetY_;
  a->justification = static_cast<uint8_t>(old_model_justification(t.justification));
  a->font.lfHeight = static_cast<LONG>(old_font_height(t.size));
  if (t.vertical()) {
    a->rotated = 1;
    a->font.lfEscapement = a->font.lfOrientation = -900;
  }
  // Free texts have no anchor and are kept apart from loose_, so that CoupleAttributes does not
  // consider them.
  texts_.push_back(std::move(a));
  return 1;
}

int CSchFileReader::ReadJunction() {
  int32_t x = 0;
  if (!old_read_junction_x(line_, &x)) return 0;
  // The opening line gives one x for the whole block and each following line may add a y, so x =
  // 100 with y values 20 and 50 makes junctions at (100, 20) and (100, 50), both shifted.
  while (NextLine()) {
    int32_t y = 0;
    if (old_read_junction_y(line_, &y)) junctions_.push_back(CPoint{x + offsetX_, y + offsetY_});
    if (old_ends_block(line_)) return 1;
  }
  return 0;
}

namespace {

// Null for everything but wires and buses. LineIndex lists only objects that pass this test, so
// its users may dereference the result for any index that Near returns.
CMkLine* line_of(CSchObject& o) {
  switch (o.GetType()) {
    case kSchWireType: return &static_cast<CSchWire&>(o).line;
    case kSchBusType: return &static_cast<CSchBus&>(o).line;
    default: return nullptr;
  }
}

// The sheet's wires and buses by grid cell, so that a point meets only the
// lines near it. A line is listed in every cell its box (grown by the
// slope tolerance) touches; very long sloped lines go to one list that
// every query sees. Queries give content indices in ascending order.
class LineIndex {
 public:
  explicit LineIndex(const std::vector<std::unique_ptr<CSchObject>>& contents) {
    for (size_t i = 0; i < contents.size(); ++i) Add(contents[i].get(), i);
  }
  // Index is the object's place in contents, so contents may only be appended to while the
  // LineIndex is in use. A wire from (500, 0) to (520, 0) has the grown box 498 to 522 by -2 to 2
  // and is listed in four cells: x cells 0 and 1, y cells -1 and 0.
  void Add(CSchObject* o, size_t index) {
    CMkLine* line = line_of(*o);
    if (!line) return;
    CPoint a = line->GetPoint(0), b = line->GetPoint(1);
    int64_t x0 = cell(std::min(a.x, b.x) - 2), x1 = cell(std::max(a.x, b.x) + 2);
    int64_t y0 = cell(std::min(a.y, b.y) - 2), y1 = cell(std::max(a.y, b.y) + 2);
    // The limit is on the cells of the box, not on the length. A line lying in one row of cells
    // passes it only beyond two million units, while a diagonal does so once its box exceeds about
    // 64 by 64 cells.
    if ((x1 - x0 + 1) * (y1 - y0 + 1) > kMaxCells) {
      wide_.push_back(index);
      return;
    }
    for (int64_t cx = x0; cx <= x1; ++cx)
      for (int64_t cy = y0; cy <= y1; ++cy) cells_[key(cx, cy)].push_back(index);
  }
  // The result is a copy, so SplitAtJunctions can add to the index while it walks through the
  // list.
  std::vector<size_t> Near(const CPoint& p) const {
    std::vector<size_t> out = wide_;
    auto it = cells_.find(key(cell(p.x), cell(p.y)));
    if (it != cells_.end()) out.insert(out.end(), it->second.begin(), it->second.end());
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  }

 private:
  static constexpr int64_t kShift = 9;  // cells of 512 units
  static constexpr int64_t kMaxCells = 4096;
  // The shift rounds downward for negative values too: -1 falls in cell -1, where a division by
  // 512 would put it in cell 0 and make that cell twice as wide.
  static int64_t cell(int64_t v) { return v >> kShift; }
  static uint64_t key(int64_t cx, int64_t cy) {
    // x fills the upper half and y the lower. The cast to 32 bits keeps the sign bits of a
    // negative y from spilling into x, so different cells get different keys.
    return (static_cast<uint64_t>(cx) << 32) ^ static_cast<uint32_t>(cy);
  }
  std::unordered_map<uint64_t, std::vector<size_t>> cells_;
  std::vector<size_t> wide_;
};

}  // namespace

void CSchFileReader::CoupleAttributes(CSchSheet& sheet) {
  Status("Couple attributes to schema objects");
  LineIndex index(sheet.contents);
  size_t count = loose_.size();
  size_t k = 0;
  // Walking from the back lets an entry be erased without moving those still to be visited. As a
  // result, several attributes on one wire are appended in the reverse of their file order.
  for (size_t i = loose_.size(); i-- > 0;) {
    CPoint p = anchors_[i];
    // The first wire through the anchor, else the last bus through it.
    CSchObjectList* wire = nullptr;
    CSchObjectList* bus = nullptr;
    for (size_t n : index.Near(p)) {
      CSchObject* o = sheet.contents[n].get();
      // The index only says that a line is near; this test decides whether the anchor really lies
      // on it.
      if (!line_of(*o)->PointOnLine(p.x, p.y, 0)) continue;
      if (o->GetType() == kSchWireType) {
        wire = static_cast<CSchWire*>(o);
        break;
      }
      bus = static_cast<CSchBus*>(o);
    }
    // An attribute that finds neither wire nor bus stays in loose_, and MoveLooseItems puts it on
    // the sheet itself.
    if (CSchObjectList* taker = wire ? wire : bus) {
      taker->items.push_back(std::move(loose_[i]));
      loose_.erase(loose_.begin() + static_cast<std::ptrdiff_t>(i));
      anchors_.erase(anchors_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    ++k;
    // Coupling fills the range from 100 to 200, following the reading: with four attributes the
    // steps are 125, 150, 175 and 200.
    Progress(static_cast<long>(100 + 100.0 / static_cast<double>(count) * static_cast<double>(k)));
  }
}

void CSchFileReader::MoveLooseItems(CSchSheet& sheet) {
  for (auto& a : loose_) sheet.contents.push_back(std::move(a));
  for (auto& t : texts_) sheet.contents.push_back(std::move(t));
  loose_.clear();
  anchors_.clear();
  texts_.clear();
}

void CSchFileReader::SplitAtJunctions(CSchSheet& sheet) {
  Status("Placing junctions");
  LineIndex index(sheet.contents);
  size_t count = junctions_.size();
  for (size_t i = 0; i < count; ++i) {
    CPoint p = junctions_[i];
    // Pieces appended here end at p, so they are never split by it again.
    for (size_t k : index.Near(p)) {
      CSchObject* o = sheet.contents[k].get();
      CMkLine& line = *line_of(*o);
      CPoint a = line.GetPoint(0), b = line.GetPoint(1);
      // A junction at either end of a line needs no split; without this test it would leave a
      // piece of no length.
      if (!line.PointOnLine(p.x, p.y, 0) || a == p || b == p) continue;
      // The existing object is shortened to end at the junction and keeps its attributes; the new
      // piece from p to the old end takes over only the pen. A wire from 0 to 100 with junctions
      // at 40 and 70 becomes 0 to 40 and 40 to 100, then the second piece becomes 40 to 70 and 70
      // to 100.
      line.Set(a.x, a.y, p.x, p.y);
      std::unique_ptr<CSchObject> piece;
      if (o->GetType() == kSchWireType) piece = std::make_unique<CSchWire>();
      else piece = std::make_unique<CSchBus>();
      line_of(*piece)->Set(p.x, p.y, b.x, b.y, line.GetPenStyle(), line.GetLineWidth(),
                           line.GetLineColor());
      sheet.contents.push_back(std::move(piece));
      // The new piece must be listed at once, as a later junction may lie on it. The shortened
      // line remains in cells it no longer reaches, where PointOnLine rejects it.
      index.Add(sheet.contents.back().get(), sheet.contents.size() - 1);
    }
    Progress(static_cast<long>(200 + 100.0 / static_cast<double>(count) * static_cast<double>(i)));
  }
}

// --- symbols ---

void CSchFileReader::WidePolylinePolygons(const CDrawObject& stroke, CSchGate& gate) {
  // Draws each segment as a filled four-cornered polygon reaching q to either side, so about two
  // thirds of the stroke's width. With width 9, q is 3; the segment (0, 0) to (40, 30) has length
  // 50, u = -2 and v = 1, which gives the corners (-1, 2), (1, -2), (41, 28) and (39, 32).
  int32_t q = stroke.GetLineWidth() / 3;
  for (int i = 0; i + 1 < stroke.GetPointCount(); ++i) {
    CPoint p1 = stroke.GetPoint(i), p2 = stroke.GetPoint(i + 1);
    int64_t dx = static_cast<int64_t>(p1.x) - p2.x, dy = static_cast<int64_t>(p1.y) - p2.y;
    int64_t len = static_cast<int64_t>(std::sqrt(static_cast<double>(dy * dy + dx * dx)));
    int64_t u = 0, v = 0;
    // Only truly sloped segments divide by len, which is then at least 1. Level and upright ones
    // use q directly, and two equal points count as level.
    if (dx != 0 && p1.y != p2.y) {
      u = dx * q / len;
      v = (static_cast<int64_t>(p2.y) - p1.y) * q / len;
    } else if (p1.y == p2.y) {
      u = q;
    } else {
      v = q;
    }
    CMkPolygon poly;
    auto pt = [](int64_t x, int64_t y) { return CPoint{static_cast<LONG>(x), static_cast<LONG>(y)}; };
    poly.AddPoint(pt(p1.x - v, p1.y - u));
    poly.AddPoint(pt(p1.x + v, p1.y + u));
    poly.AddPoint(pt(p2.x + v, p2.y + u));
    poly.AddPoint(pt(p2.x - v, p2.y - u));
    poly.SetLineWidth(1);
    poly.SetPenStyle(stroke.GetPenStyle());
    poly.SetLineColor(stroke.GetLineColor());
    poly.SetFillColor(stroke.GetLineColor());
    poly.SetFillState(1);
    gate.drawing.AddClone(poly);
  }
}

// Makes one pin per number after the first comma: "GND,7,14" gives pins 7 and 14, both with the
// net name GND. Text without a comma makes no pins and returns false. The pins are also reported
// through made, so that FinishShape can repeat their numbers for every copy of the gate.
bool CSchFileReader::ReadSignalPins(const CSchAttribute& a, CSchGate& gate,
                                    std::vector<CSchPin*>* made) {
  const std::string& v = a.GetString();
  size_t comma = v.find(',');
  if (comma == std::string::npos) return false;
  CSchAttribute net;
  net.CopyFrom(a);
  net.SetName("KT_NETNAME");
  net.SetText(v.substr(0, comma), 0);
  size_t pos = comma + 1;
  for (;;) {
    size_t next = v.find(',', pos);
    std::string number = trim_left(v.substr(pos, next == std::string::npos ? next : next - pos));
    CSchPin pin;
    pin.style = 8;
    pin.type = 7;
    CPoint place;
    int side = 0;
    // The file gives no position for these pins. The search runs anew for each one, after the
    // previous pin was added, so that the place just used is taken into account.
    gate.FindFreePinPlace(&place, &side);
    pin.x = place.x;
    pin.y = place.y;
    pin.side = side;
    CSchAttribute num;
    num.CopyFrom(a);
    num.SetName("#");
    num.SetText(number, 0);
    pin.SetPinNumbers(num);
    pin.AddCopy(net);
    made->push_back(gate.AddPin(pin));
    if (next == std::string::npos) break;
    pos = next + 1;
  }
  return true;
}

// The anchor of a pin's attributes: its position moved onto its frame side.
static CPoint pin_anchor(const CSchPin& pin, const CSchGate& gate) {
  // Points 0 and 2 are opposite corners of the frame. In a frame of 100 by 60 a pin at (90, 20) on
  // side 0 has its anchor at (100, 20). An attribute belongs to the pin only when both coordinates
  // agree exactly.
  CPoint p0 = gate.frame.GetPoint(0), p2 = gate.frame.GetPoint(2);
  LONG w = p2.x - p0.x, h = p2.y - p0.y;
  switch (pin.side) {
    case 0: return {w, pin.y};
    case 1: return {pin.x, h};
    case 2: return {0, pin.y};
    default: return {pin.x, 0};
  }
}

void CSchFileReader::PlaceShapeAttribute(CSchShape& shape, CSchGate& gate,
                                         std::unique_ptr<CSchAttribute> a, const CPoint& anchor,
                                         uint32_t* parts, std::vector<CSchPin*>* signals) {
  // The shape and its gate get different forms of the reference: "U" becomes "U?" on the shape and
  // "U$" on the gate. A text that already holds '?' or '$' is not extended on the shape.
  if (a->name == "REFDES") {
    shape.nameText.CopyFrom(*a);
    shape.nameText.kind = kKindObjectText;
    gate.refText.CopyFrom(shape.nameText);
    gate.refText.SetText(a->GetString() + "$", 0);
    if (shape.nameText.string.find_first_of("?$") == std::string::npos)
      shape.nameText.string += "?";
    return;
  }
  if (a->name == "SIGNAL") {
    ReadSignalPins(*a, gate, signals);
    return;
  }
  // Without pins, PARTS is no count but an ordinary attribute of the gate. The pin section comes
  // before the attributes in the file, so the pins are known here.
  if (!gate.pins.empty()) {
    if (a->name == "PARTS") {
      uint32_t n = 0;
      if (scan(a->GetString(), "%lu", &n) == 1) {
        *parts = n;
        gate.copies = static_cast<int32_t>(n);
      }
      return;
    }
    for (auto& pin : gate.pins) {
      CPoint at = pin_anchor(*pin, gate);
      if (at.x != anchor.x || at.y != anchor.y) continue;
      // Plain text at a pin's anchor is not the pin's property; leaving the loop sends it to the
      // gate below.
      if (same_nocase(a->name, "TEXT") || same_nocase(a->name, "TXT")) break;
      // The name is converted first, so the tests for LABEL, PINTYPE and "#" see the name that
      // SetOldName leaves.
      a->SetOldName(a->name, 1);
      if (a->name == "LABEL") a->SetName("KT_PINNAME");
      if (a->name == "PINTYPE") pin->SetElectricalType(a->GetString());
      else if (a->name == "#") pin->SetPinNumbers(*a);
      else pin->AddCopy(*a);
      return;
    }
  }
  a->SetOldName(a->name, 0);
  gate.AddCopy(*a);
  if (a->kind >= 5 && a->kind <= 7) shape.AddCopy(*a);
}

// Reads the sections in their fixed order: name, size, strokes, pins, arcs, attributes. From the
// strokes on, each is closed by its own end line, and a file that stops within one gives 0.
// Nothing reaches the document before RegisterShape, so a failed shape leaves no trace there.
int CSchFileReader::ReadShape() {
  std::string name;
  if (!old_read_shape_name(line_, &name)) return 0;
  CSchShape shape;
  shape.name = name;
  CSchGate& gate = *shape.gates.front();
  gate.sectionName = name;
  int32_t w = 0, h = 0;
  if (!NextLine() || !old_read_size(line_, &w, &h)) return 0;
  gate.frame.Set(0, 0, w, h);
  // Graphics: strokes started by pen markers.
  CMkPolyline stroke;
  bool marker = false;
  auto finish = [&] {
    // Strokes of pen style 0 wider than 4 are turned into filled polygons, the rest are kept as
    // polylines. The reset stops the next stroke from continuing this one's points.
    if (stroke.GetPenStyle() == 0 && stroke.GetLineWidth() > 4) WidePolylinePolygons(stroke, gate);
    else gate.drawing.AddClone(stroke);
    stroke.Reset();
  };
  bool ended = false;
  while (!ended && NextLine()) {
    for (auto [first, second] : old_read_pairs(line_)) {
      // A first number of 1 marks a pen change, and the second number is then the pen code; any
      // other pair is a point. A marker closes the stroke before it, so the last stroke is
      // finished after the loop.
      if (first == 1) {
        if (marker) finish();
        marker = true;
        OldPen pen = old_pen(second);
        stroke.SetLineColor(old_color_from_index(pen.color_index));
        stroke.SetLineWidth(old_line_width(pen.wide));
        stroke.SetPenStyle(pen.style);
      } else if (stroke.GetMaxPoints() < 0 || stroke.GetPointCount() < stroke.GetMaxPoints()) {
        stroke.AddPoint(CPoint{first, second});
      }
    }
    ended = old_ends_block(line_);
  }
  if (!ended) return 0;
  if (marker) finish();
  // Pins.
  for (ended = false; !ended && NextLine();) {
    OldPinLine p;
    if (old_read_pin(line_, &p)) {
      CSchPin pin;
      pin.x = p.x;
      pin.y = p.y;
      pin.style = old_pin_style(p.kind);
      // Only the low byte of the side counts: 258 gives side 2.
      pin.side = static_cast<uint16_t>(p.side) % 256;
      pin.type = 6;
      gate.AddPin(pin);
    }
    ended = old_ends_block(line_);
  }
  if (!ended) return 0;
  // Arcs.
  for (ended = false; !ended && NextLine();) {
    OldArcLine arc;
    if (old_read_arc(line_, &arc)) {
      // Angles are in 64ths of a degree and must be normalized before the end points are computed.
      // A start of 2880 with a sweep of 5760 runs from 45 to 135 degrees. DegreeToPoint gives
      // offsets, to which the centre is added below.
      old_normalize_arc(&arc.start, &arc.sweep);
      LONG sx = 0, sy = 0, ex = 0, ey = 0;
      DegreeToPoint(sx, sy, arc.start / 64, arc.radius);
      DegreeToPoint(ex, ey, (static_cast<int64_t>(arc.start) + arc.sweep) / 64, arc.radius);
      CMkArc a;
      a.Set(arc.cx + sx, arc.cy + sy, arc.cx + ex, arc.cy + ey, arc.cx, arc.cy,
            old_arc_style(arc.style), old_line_width(arc.wide != 0),
            old_color_from_index(arc.color));
      gate.drawing.AddClone(a);
    }
    ended = old_ends_block(line_);
  }
  if (!ended) return 0;
  // Attributes.
  uint32_t parts = 0;
  std::vector<CSchPin*> signals;
  for (ended = false; !ended && NextLine();) {
    // The end line is still tried as an attribute, so one standing on it is not lost.
    ended = old_ends_block(line_);
    CPoint anchor;
    std::unique_ptr<CSchAttribute> a = ReadAttributeLine(false, &anchor);
    if (!a || same_nocase(a->name, "TRANSX") || same_nocase(a->name, "TRANSY")) continue;
    PlaceShapeAttribute(shape, gate, std::move(a), anchor, &parts, &signals);
  }
  if (!ended) return 0;
  // The shape must be finished before it is registered, because RegisterShape compares it with
  // shapes that were stored in their finished form.
  FinishShape(shape, parts, signals);
  RegisterShape(shape, name);
  return 1;
}

void CSchFileReader::FinishShape(CSchShape& shape, uint32_t parts,
                                 const std::vector<CSchPin*>& signals) {
  CSchGate& gate = *shape.gates.front();
  // A FILE attribute marks a symbol that stands for another sheet, so its pin names become names
  // of nets on that sheet.
  if (gate.FindAttribute("FILE"))
    for (auto& pin : gate.pins)
      for (auto& item : pin->items)
        if (item->GetType() == kSchAttributeType) {
          auto* a = static_cast<CSchAttribute*>(item.get());
          if (a->name == "KT_PINNAME") a->SetName("KT_SHEETNETNAME");
        }
  // An unset count means one copy; the loops below use copies as the number of pin numbers each
  // pin should have.
  if (gate.copies == 0) gate.copies = 1;
  // Signal pins are shared by all copies: with four copies a pin numbered 14 gets 14 four times.
  for (CSchPin* pin : signals)
    while (!pin->numbers.empty() && pin->numbers.size() < static_cast<size_t>(gate.copies))
      pin->numbers.push_back(CopyText(*pin->numbers.front()));
  // Renaming comes before the filling below, so that a lone number is repeated in its new form.
  RenameDuplicatePins(shape, gate);
  for (auto& pin : gate.pins) {
    size_t copies = static_cast<size_t>(gate.copies);
    if (pin->numbers.size() == copies) continue;
    // A single number serves every copy, whereas a pin with no number or only some of them gets
    // unused ones for the rest. Numbers added here are seen by the next NewPinNumber call, so it
    // does not hand out the same one again.
    if (pin->numbers.size() == 1) {
      while (pin->numbers.size() < copies) pin->numbers.push_back(CopyText(*pin->numbers.front()));
    } else {
      while (pin->numbers.size() < copies) pin->numbers.push_back(NewPinNumber(gate));
    }
  }
  CSchAttribute* value = shape.FindAttribute("KT_VALUE");
  CSchAttribute* device = shape.FindAttribute("KT_DEVICE");
  if (value && device && (value->GetString() == "-" || value->GetString() == "?"))
    value->SetText(device->GetString(), 0);
  for (auto& pin : gate.pins)
    if (pin->numbers.empty()) {
      CSchAttribute pwr;
      pwr.SetName("#");
      pwr.SetText("PWR", 0);
      pin->SetPinNumbers(pwr);
    }
  if (shape.nameText.GetString().empty()) shape.nameText.string = "?";
  if (parts > 1) {
    gate.refText.CopyFrom(shape.nameText);
    gate.refText.string = "$";
  }
  gate.refText.kind = kKindObjectText;
  // Last, because it duplicates pins in their finished state. It handles only pins with exactly
  // one number, so pins already filled up for several copies are left alone.
  SplitTiedPins(shape);
}

// Stores the shape under the first name that is free, or reuses a stored shape that is equal. If
// "RES" is taken by a different shape, "RES_1" is tried, then "RES_2". The alias from the name in
// the file to the name in the document is what leads this file's placements to the right shape.
void CSchFileReader::RegisterShape(CSchShape& shape, const std::string& nameRead) {
  std::string candidate = nameRead;
  for (int n = 1;; ++n) {
    CSchShape* found = document_.FindShape(candidate);
    shape.name = candidate;  // compared under the name it would have
    if (!found) {
      document_.AddShape(shape);
      if (candidate != nameRead) aliases_.push_back({nameRead, candidate});
      return;
    }
    if (found->IsEqual(shape)) {
      aliases_.push_back({nameRead, candidate});
      return;
    }
    // Only a mismatch involving shapes of several parts is reported, since those parts may be
    // joined into one symbol; other shapes are renamed silently.
    bool multi = found->gates.size() > 1 ||
                 (!found->gates.empty() && found->gates.front()->copies >= 2) ||
                 shape.gates.front()->copies >= 2;
    if (multi) {
      char text[2048];
      std::snprintf(text, sizeof text,
                    "WARNING : The shape named \"%s\" in the file \"%s\" did not match with a "
                    "shape with the same name that has been loaded already. If the parts of the "
                    "shape do not use the same definitions of the shape, the import result may be "
                    "unpredictable. ",
                    nameRead.c_str(), fileName_.c_str());
      Message(text, MB_OK);
    }
    candidate = nameRead + "_" + std::to_string(n);
  }
}

void CSchFileReader::RenameDuplicatePins(CSchShape& shape, CSchGate& gate) {
  std::vector<std::string> seen;
  for (auto& pin : gate.pins) {
    if (pin->numbers.empty()) continue;
    std::string number = pin->numbers.front()->GetString();
    if (std::find(seen.begin(), seen.end(), number) != seen.end()) {
      Message("WARNING : a pin with number " + number + " already exists in shape " + shape.name +
                  ", the new pin will be renamed",
              MB_OK);
      // The suffixes add up: a second "5" becomes "5_1", and if that is taken too, "5_1_2". Only
      // each pin's first number is compared, and renamed ones count as seen.
      for (int n = 1; std::find(seen.begin(), seen.end(), number) != seen.end(); ++n)
        number += "_" + std::to_string(n);
      pin->numbers.front()->string = number;
    }
    seen.push_back(number);
  }
}

// Gives the lowest number from 1 up that no pin of the gate carries. The comparison is by text, so
// a pin "01" does not occupy "1".
std::unique_ptr<CSchText> CSchFileReader::NewPinNumber(const CSchGate& gate) const {
  for (int n = 1;; ++n) {
    std::string text = std::to_string(n);
    bool used = false;
    for (const auto& pin : gate.pins)
      for (const auto& t : pin->numbers) used = used || t->GetString() == text;
    if (used) continue;
    auto t = std::make_unique<CSchText>();
    t->string = text;
    t->visibility = 0;
    return t;
  }
}

void CSchFileReader::SplitTiedPins(CSchShape& shape) {
  int32_t group = 1;
  for (auto& g : shape.gates) {
    CSchGate& gate = *g;
    // The scan is repeated after each step, because the next group number may be in use by a pin
    // already passed.
    for (bool taken = true; taken;) {
      taken = false;
      for (auto& pin : gate.pins) taken = taken || pin->group == group;
      if (taken) ++group;
    }
    // The count is fixed before pins are added, so the copies made in the loop are not visited
    // themselves.
    size_t count = gate.pins.size();
    for (size_t i = 0; i < count; ++i) {
      CSchPin* pin = gate.pins[i].get();
      if (pin->numbers.size() != 1) continue;
      std::string number = pin->numbers.front()->GetString();
      if (number.find('|') == std::string::npos) continue;
      size_t bar;
      // Works from the right: "1|2|3" makes a copy for 3, then one for 2, and the original keeps
      // 1. All three carry the same group, and only the copies have their style raised by 8.
      while ((bar = number.rfind('|')) != std::string::npos) {
        CSchPin copy;
        copy.CopyFrom(*pin);
        copy.style = static_cast<uint8_t>(copy.style + 8);
        copy.numbers.front()->string = number.substr(bar + 1);
        copy.group = group;
        gate.AddPin(copy);
        pin = gate.pins[i].get();
        number.erase(bar);
      }
      pin->group = group;
      pin->numbers.front()->string = number;
    }
  }
}

// --- placed symbols ---

namespace {

// Pin refs of part referring to the gate pin.
template <class F>
void for_refs_of(CSchPart& part, const CSchPin* pin, F each) {
  for (auto& ref : part.pinRefs)
    if (ref->pin == pin) each(*ref);
}

CSchAttribute* attribute_in(const CSchObjectList* list, const char* name) {
  return list ? list->FindAttribute(name) : nullptr;
}

}  // namespace

// Reads a placement with its attribute lines and ends in one of three ways: the symbol becomes a
// nested sheet, a symbol of its own, or one part of a symbol shared with other placements. 0 makes
// the whole read fail, as happens when the shape has not been loaded.
int CSchFileReader::ReadPlacedSymbol(CSchSheet& sheet) {
  OldPlacement pl;
  if (!old_read_placement(line_, &pl)) return 0;
  std::string name = pl.name;
  // Must come before the lookup, since the shape may be stored under another name; the first alias
  // for a name wins.
  for (const CSchShapeAlias& a : aliases_)
    if (a.fileName == name) {
      name = a.documentName;
      break;
    }
  CSchShape* shape = document_.FindShape(name);
  if (!shape) return 0;
  CSchSymbol symbol(*shape);
  auto part = std::make_unique<CSchPart>();
  if (!symbol.parts.empty()) part->CopyFrom(*symbol.parts.front());
  part->x = pl.x + offsetX_;
  part->y = pl.y + offsetY_;
  // Reduced to the low byte and then to 0 to 7, so 10 counts as 2.
  int orientation = pl.orientation & 0xFF;
  while (orientation > 7) orientation -= 8;
  part->orientation = orientation;
  CSchGate* gate = shape->gates.empty() ? nullptr : shape->gates.front().get();
  bool with_pins = gate && !gate->pins.empty();
  std::vector<std::unique_ptr<CSchAttribute>> read;  // for joining an existing symbol
  bool ended = false;
  while (!ended && NextLine()) {
    ended = old_ends_block(line_);
    CPoint anchor;
    std::unique_ptr<CSchAttribute> a = ReadAttributeLine(false, &anchor);
    if (!a || same_nocase(a->name, "TRANSX") || same_nocase(a->name, "TRANSY")) continue;
    // In these orientations the justification of rotated text is mirrored about 4: 2 becomes 6 and
    // 4 stays.
    if (a->rotated && (orientation == 1 || orientation == 3 || orientation == 4 || orientation == 6))
      a->justification = static_cast<uint8_t>(8 - a->justification);
    if (a->name == "REFDES") {
      symbol.refText.CopyFrom(*a);
      symbol.refText.kind = kKindObjectText;
      continue;
    }
    if (with_pins && same_nocase(a->name, "SIGNAL")) {
      const std::string& v = a->GetString();
      size_t comma = v.find(',');
      if (comma == std::string::npos) continue;
      std::string net = v.substr(0, comma);
      for (size_t pos = comma + 1;;) {
        size_t next = v.find(',', pos);
        std::string number = trim_left(v.substr(pos, next == std::string::npos ? next : next - pos));
        CSchPinRef* hit = nullptr;
        for (auto& ref : part->pinRefs)
          if (!hit && ref->symbolPin && same_nocase(ref->symbolPin->GetName(), number))
            hit = ref.get();
        // References that share the symbol pin all get the net. An existing net name is
        // overwritten, not doubled, and numbers that match no pin are ignored.
        if (hit)
          for (auto& ref : part->pinRefs) {
            if (ref->symbolPin != hit->symbolPin) continue;
            if (CSchAttribute* n = ref->FindAttribute("KT_NETNAME")) {
              n->SetText(net, 0);
            } else {
              CSchAttribute copy;
              copy.CopyFrom(*a);
              copy.SetName("KT_NETNAME");
              copy.SetText(net, 0);
              ref->AddCopy(copy);
            }
          }
        if (next == std::string::npos) break;
        pos = next + 1;
      }
      continue;
    }
    if (with_pins) {
      CSchPin* taker = nullptr;
      for (auto& pin : gate->pins) {
        // The anchor is compared in the shape's own coordinates, so neither the sheet's shift nor
        // the placement's orientation is applied to it.
        CPoint at = pin_anchor(*pin, *gate);
        if (at.x == anchor.x && at.y == anchor.y) {
          taker = pin.get();
          break;
        }
      }
      if (taker && !same_nocase(a->name, "TEXT") && !same_nocase(a->name, "TXT")) {
        a->SetOldName(a->name, 1);
        if (a->name == "LABEL") a->SetName("KT_PINNAME");
        // Changes go to the references of this part and their symbol pins, not to the gate's pin,
        // which other placements of the shape use as well.
        for_refs_of(*part, taker, [&](CSchPinRef& ref) {
          if (a->name == "PINTYPE") {
            if (ref.symbolPin) ref.symbolPin->SetElectricalType(a->GetString());
          } else if (a->name == "#") {
            if (ref.symbolPin) ref.symbolPin->nameText.SetText(a->GetString(), 0);
          } else {
            ref.AddCopy(*a);
          }
        });
        continue;
      }
    }
    a->SetOldName(a->name, 0);
    symbol.AddCopy(*a);
    read.push_back(std::move(a));
  }
  if (!ended) return 0;
  CSchAttribute* value = symbol.FindAttribute("KT_VALUE");
  CSchAttribute* device = symbol.FindAttribute("KT_DEVICE");
  // Gives the symbol a value equal to its device when the value is absent or only "-" or "?".
  if (device && (!value || value->GetString() == "-" || value->GetString() == "?")) {
    CSchAttribute copy;
    copy.CopyFrom(*device);
    copy.SetName("KT_VALUE");
    symbol.AddCopy(copy);
  }
  MakePort(symbol, *part, *shape);
  if (ExpandSheetSymbol(sheet, symbol, *part, *shape)) return 1;

  if (!gate || gate->copies < 2) {
    if (!symbol.parts.empty()) {
      CSchPart* first = symbol.parts.front();
      // The qualified call copies only the list of items, so the position and orientation read
      // above survive and are then written back into the symbol's first part.
      part->CSchObjectList::CopyFrom(*first);
      part->refText.CopyFrom(symbol.refText);
      first->CopyFrom(*part);
    }
    if (symbol.refText.GetString().empty()) {
      symbol.refText.CopyFrom(shape->nameText);
      symbol.refText.visibility = 0;
      symbol.refText.kind = kKindObjectText;
    }
    CSchSymbol* stored = document_.AddSymbol(symbol);
    if (stored->parts.empty()) return 1;
    // AddSymbol stored a copy, so the part to place must be taken from there and not from the
    // local symbol. The sheet takes ownership of it, the symbol keeps a plain pointer, and
    // SetOwner marks the part as placed.
    CSchPart* placed = stored->parts.front();
    placed->SetOwner(stored);
    sheet.contents.emplace_back(placed);
    return 1;
  }

  std::string reference = symbol.refText.GetString();
  // The last letter selects the part: "U3B" gives 1. If GATE1 is "B", counting starts there and
  // "U3B" gives 0. A reference without a letter, such as "U3", gives '3' - 'A' = -14 and is
  // refused below.
  int index = reference.empty() ? 0 : toupper(static_cast<unsigned char>(reference.back())) - 'A';
  CSchAttribute* gate1 = shape->FindAttribute("GATE1");
  if (!gate1) gate1 = gate->FindAttribute("GATE1");
  if (gate1 && !gate1->GetString().empty() && gate1->GetString()[0] > 'A')
    index -= gate1->GetString()[0] - 'A';
  if (index < 0) {
    Message("WARNING : Could not determine what part was used in multiple part symbol : \"" +
                reference + "\"",
            MB_OK);
    return 0;
  }
  // Without its letter the reference names the whole symbol, so "U3A" and "U3B" meet under "U3".
  if (!reference.empty()) reference.pop_back();
  symbol.refText.string = reference;
  for (auto& s : document_.symbols) {
    if (s->shapeName != symbol.shapeName || !same_nocase(s->refText.GetString(), reference)) continue;
    // A part that has an owner is already placed; the search then goes on to another symbol with
    // the same reference.
    if (static_cast<size_t>(index) >= s->parts.size() || s->parts[static_cast<size_t>(index)]->owner)
      continue;
    CSchPart* target = s->parts[static_cast<size_t>(index)];
    // The part keeps its own reference text and items and takes the rest from this placement.
    std::string kept = target->refText.GetString();
    CSchPart copy;
    copy.CopyFrom(*part);
    copy.CSchObjectList::CopyFrom(*target);
    copy.refText.CopyFrom(symbol.refText);
    copy.refText.string = kept;
    target->CopyFrom(copy);
    target->SetOwner(s.get());
    for (const auto& a : read) {
      // Only attributes that the shared symbol lacks, or has in another form, are put on the part,
      // so those common to all parts are not repeated.
      CSchAttribute* has = s->FindAttribute(a->name);
      if (!has || !has->IsEqual(*a)) target->AddCopy(*a);
    }
    sheet.contents.emplace_back(target);
    return 1;
  }
  if (static_cast<size_t>(index) >= symbol.parts.size()) {
    char text[1024];
    std::snprintf(text, sizeof text,
                  "Error, trying to access a non existing part in symbol %s, with shape %s",
                  reference.c_str(), shape->name.c_str());
    Message(text, MB_OK);
    return 0;
  }
  CSchPart* slot = symbol.parts[static_cast<size_t>(index)];
  std::string kept = slot->refText.GetString();
  part->CSchObjectList::CopyFrom(*slot);
  part->refText.CopyFrom(symbol.refText);
  part->refText.string = kept;
  part->gate = slot->gate;
  slot->CopyFrom(*part);
  // No symbol had this part free, so a new one is stored. Its other parts have no owner yet and
  // wait for later placements.
  CSchSymbol* stored = document_.AddSymbol(symbol);
  CSchPart* placed = stored->parts[static_cast<size_t>(index)];
  placed->SetOwner(stored);
  sheet.contents.emplace_back(placed);
  return 1;
}

void CSchFileReader::MakePort(CSchSymbol& symbol, CSchPart& part, CSchShape& shape) {
  static const char* const kPorts[] = {"PORT_IN",     "PORT_OUT",    "PORT_BI",
                                       "PORT_BUS_BI", "PORT_BUS_IN", "PORT_BUS_OUT"};
  // A symbol is a port by its shape's name, without regard to case, or when its only pin carries a
  // PORT attribute on the reference or on the gate's pin.
  std::string up = upper(symbol.shapeName);
  bool port = std::any_of(std::begin(kPorts), std::end(kPorts), [&](const char* p) { return up == p; });
  if (!port && symbol.PinCount() == 1 && !part.pinRefs.empty()) {
    CSchPinRef* ref = part.pinRefs.front().get();
    port = find_named(*ref, "PORT") || (ref->pin && find_named(*ref->pin, "PORT"));
  }
  if (!port) return;
  CSchAttribute pkg;
  pkg.SetName("KT_PKGTYPE");
  pkg.SetText("-", 0);
  symbol.AddCopy(pkg);
  // The flag sits on the shape, so it affects every symbol made from it.
  shape.componentFlag = 0;
  if (shape.gates.empty() || part.pinRefs.empty()) return;
  CSchPinRef& first = *part.pinRefs.front();
  if (first.FindAttribute("KT_NETNAME")) return;
  // The net name comes from the nearest source: the pin reference first, then the part, then the
  // symbol. A net name already on the pin has ended the method above.
  CSchAttribute* source = first.FindAttribute("LABEL");
  if (!source) source = first.FindAttribute("KT_PINNAME");
  if (!source) source = part.FindAttribute("KT_NETNAME");
  if (!source) source = part.FindAttribute("LABEL");
  if (!source) source = symbol.FindAttribute("KT_NETNAME");
  if (!source) source = symbol.FindAttribute("LABEL");
  if (!source) return;
  CSchAttribute label;
  label.CopyFrom(*source);
  label.SetName("KT_NETNAME");
  label.SpacesToUnderscores();
  first.AddCopy(label);
  // Hidden only after the label was copied from it, so the copy is not hidden along with it.
  source->visibility = 0;
}

// Returns true when the symbol has been dealt with as a sheet, even if its file could not be read,
// and the caller then places no part. False leaves it to be placed as an ordinary symbol.
bool CSchFileReader::ExpandSheetSymbol(CSchSheet& sheet, CSchSymbol& symbol, CSchPart& part,
                                       CSchShape& shape) {
  CSchAttribute* file = attribute_in(&part, "FILE");
  if (!file) file = attribute_in(&symbol, "FILE");
  if (!file && !symbol.parts.empty()) file = attribute_in(symbol.parts.front(), "FILE");
  if (!file) file = attribute_in(&shape, "FILE");
  if (!file) return false;
  std::string name = file->GetString();
  file->SetName("KT_SHEETNAME");
  file->visibility = 1;
  auto done = [&] {
    CSchAttribute pkg;
    pkg.SetName("KT_PKGTYPE");
    pkg.SetText("-", 0);
    symbol.AddCopy(pkg);
    shape.componentFlag = 0;
    return true;
  };
  // A nested sheet that contains itself would be read without end, so the chain of parents is
  // checked before another reader starts.
  for (CSchSheet* s = &sheet; s; s = s->parent)
    if (s->parent && s->fileName == name) return false;  // placed as an ordinary symbol
  auto sub = std::make_unique<CSchSheet>();
  sub->CopyFrom(symbol);
  if (!sub->parts.empty()) sub->parts.front()->CopyFrom(part);
  // Set before the read, because symbols inside the new sheet walk this chain in their own check.
  sub->parent = &sheet;
  // The new reader has its own shift, lists and aliases, while shapes and symbols go into the
  // shared document.
  CSchFileReader reader(document_, host_);
  reader.directory = directory;
  if (reader.Read(name, *sub) != kReadDone) return done();
  if (!sub->parts.empty())
    for (auto& ref : sub->parts.front()->pinRefs)
      for (CSchObjectList* list : {static_cast<CSchObjectList*>(ref.get()),
                                   static_cast<CSchObjectList*>(ref->pin)}) {
        if (!list) continue;
        for (auto& item : list->items) {
          if (item->GetType() != kSchAttributeType) continue;
          auto* a = static_cast<CSchAttribute*>(item.get());
          if (a->name == "LABEL" || a->name == "KT_PINNAME") {
            a->SetName("KT_SHEETNETNAME");
            a->SpacesToUnderscores();
          }
        }
      }
  sheet.contents.push_back(std::move(sub));
  return done();
}

// Runs over all shapes first and then all symbols, since symbols take over what was set on their
// shapes. If the user skips the package file, nothing is changed.
void CSchFileReader::IntegratePackageData() {
  CPackageData data;
  if (!data.Load()) return;
  Status("Intergrating Package data");
  size_t n = document_.shapes.size();
  for (size_t i = 0; i < n; ++i) {
    CSchShape& shape = *document_.shapes[i];
    CSchAttribute* dev = shape.FindAttribute("KT_DEVICE");
    CSchAttribute* pkg = shape.FindAttribute("KT_PKGTYPE");
    std::string d = dev ? dev->GetString() : std::string();
    std::string p = pkg ? pkg->GetString() : std::string();
    // A shape without a device has an empty name and passes this test; FindWord refuses an empty
    // word, so its package type becomes "-" and its swap values 0.
    bool known = d != "-" && d != "?";
    if ((p.empty() || p == "-" || p == "?") && known) {
      CSchAttribute a;
      a.SetName("KT_PKGTYPE");
      a.SetText(data.GetValue(d), 0);
      shape.AddCopy(a);
    }
    if (known && !shape.gates.empty()) {
      CSchGate& gate = *shape.gates.front();
      gate.gateFlag = data.GetGateFlag(d);
      // Replaces the record of the previous shape, so the swap values must be fetched before the
      // next call.
      data.LoadRecord(d);
      for (auto& pin : gate.pins)
        if (!pin->numbers.empty()) pin->swap = data.GetSwapValue(*pin->numbers.front());
    }
    Progress(static_cast<long>(100 * i / n));
  }
  size_t m = document_.symbols.size();
  for (size_t i = 0; i < m; ++i) {
    CSchSymbol& symbol = *document_.symbols[i];
    CSchShape* shape = document_.FindShape(symbol.shapeName);
    CSchAttribute* pkg = symbol.FindAttribute("KT_PKGTYPE");
    std::string p = pkg ? pkg->GetString() : std::string();
    // A type of its own is left untouched; only a missing one, "-" or "?" draws on the shape.
    if ((p.empty() || p == "-" || p == "?") && shape)
      if (CSchAttribute* sp = shape->FindAttribute("KT_PKGTYPE")) symbol.AddCopy(*sp);
    for (CSchPart* part : symbol.parts)
      if (part->gate) part->gateFlag = part->gate->gateFlag;
    size_t pos = 0;
    // Pins are matched to the shape's by number, without regard to case, and against the numbers
    // of every copy. The search does not stop at a match, so the last one decides.
    while (CSchSymbolPin* pin = symbol.NextPin(pos)) {
      if (!shape) continue;
      for (auto& g : shape->gates)
        for (auto& sp : g->pins)
          for (auto& num : sp->numbers)
            if (same_nocase(num->GetString(), pin->GetName())) pin->swap = sp->swap;
    }
    Progress(static_cast<long>(100 + 100 * i / m));
  }
}
