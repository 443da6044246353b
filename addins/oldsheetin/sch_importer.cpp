/*
 * Imports an old schematic file into the host's active design. Run gets the file name, reads the
 * file into the document and then converts shapes before sheets, because placing a part needs the
 * host name and sub-shape offset that shape conversion records in shapeNames. Host objects are
 * mostly made in two calls, one that adds or selects and one that fetches the current object, so
 * no other add or select on the same object may come between them. Texts go out through
 * WriteHostAttribute and come back through ReadHostAttribute, which lets host and model be
 * compared in one form.
 */
#include "addins/oldsheetin/sch_importer.h"

#include <strings.h>

#include <cstring>

#include "addins/framework/addin_app.h"
#include "addins/framework/command_handler.h"
#include "addins/framework/host_walk.h"
#include "addins/oldsheetin/model/sch_file_reader.h"

namespace {

bool same_nocase(const std::string& a, const std::string& b) {
  return strcasecmp(a.c_str(), b.c_str()) == 0;
}

// A device value without its part suffix: cut before the last "/".
std::string without_suffix(const std::string& value) {
  // The last slash counts: "A/B/1" gives "A/B", and a value without a slash comes back whole.
  size_t slash = value.rfind('/');
  return slash == std::string::npos ? value : value.substr(0, slash);
}

// The type code decides whether the cast is valid; a plain text gives null, which callers use to
// tell unnamed texts from named attributes.
const CSchAttribute* as_attribute(const CSchText& t) {
  return t.GetType() == kSchAttributeType ? static_cast<const CSchAttribute*>(&t) : nullptr;
}

bool is_file_attribute(const CSchText& t) {
  const CSchAttribute* a = as_attribute(t);
  return a && same_nocase(a->name, "FILE");
}

LONG pt_x(const CDrawObject& o, int i) { return o.GetPoint(i).x; }
LONG pt_y(const CDrawObject& o, int i) { return o.GetPoint(i).y; }

}  // namespace

CSchImporter::CSchImporter(IHostApplication* application) : application_(application) {
  if (application_) {
    // This reference and the one from GetActiveDesign are released in the destructor. The design
    // can stay null, which the later sheet code checks for.
    application_->AddRef();
    application_->GetActiveDesign(&design_);
  }
}

CSchImporter::~CSchImporter() {
  if (design_) design_->Release();
  if (application_) application_->Release();
  shapeNames.clear();
  document.Clear();
}

void CSchImporter::Status(const std::string& text) {
  BStr b(text);
  application_->SetStatusText(b.get());
}

int CSchImporter::Run() {
  BStr name;
  application_->GetImportFileName(name.out());
  filePath = name.ansi();
  // Convert runs only after a successful read, so a file that cannot be read adds nothing to the
  // design.
  return Read() && Convert() ? 1 : 0;
}

int CSchImporter::Read() {
  // Both kinds of slash separate: "C:\old\main.sch" gives directory "C:\old" and file "main.sch",
  // and a bare file name gives an empty directory.
  size_t cut = filePath.find_last_of("\\/");
  std::string dir = cut == std::string::npos ? std::string() : filePath.substr(0, cut);
  std::string file = cut == std::string::npos ? filePath : filePath.substr(cut + 1);
  document.Clear();
  CSchFileReader reader(document, application_);
  reader.directory = dir;
  if (reader.Read(file, document.sheet) != kReadDone) return 0;
  // Package data is merged only once the whole sheet tree has been read, and before any shape is
  // converted.
  reader.IntegratePackageData();
  return 1;
}

int CSchImporter::Convert() {
  shapeNames.clear();
  if (!ConvertShapes()) return 0;
  std::vector<CSchSheet*> sheets{&document.sheet};
  size_t total = 0;
  // The list grows while it is walked, so sheets nested at deeper levels are reached too. The
  // index stays valid when push_back moves the elements, where an iterator would not.
  for (size_t i = 0; i < sheets.size(); ++i) {
    total += sheets[i]->contents.size();
    for (auto& o : sheets[i]->contents)
      if (o->GetType() == kSchSheetType) sheets.push_back(static_cast<CSchSheet*>(o.get()));
  }
  // One counter serves the whole recursion, as the total covers the objects of all levels.
  counter_ = 0;
  ConvertSheet(document.sheet, total, nullptr);
  if (design_) design_->ImportComplete();
  return 1;
}

int CSchImporter::ConvertSheet(CSchSheet& sheet, size_t total, IHostSheet* parent) {
  Status("Converting Schema objects");
  std::string name = sheet.shapeName;
  int32_t unused = 0;
  // A sheet's name may belong to a shape that was renamed on import; the offset has no use for a
  // sheet.
  MapShapeName(name, &unused);
  CPoint p0 = sheet.frame.GetPoint(0), p2 = sheet.frame.GetPoint(2);
  BStr bname(name), bfile(sheet.fileName);
  ComPtr<IHostSheet> host;
  // A nested sheet is added under its parent, the top one directly to the design. The frame goes
  // over as two opposite corners, points 0 and 2.
  if (parent) {
    parent->AddSubSheet(bname.get(), bfile.get(), sheet.grid, p0.x, p0.y, p2.x, p2.y);
    parent->GetSubSheet(host.out());
  } else if (design_) {
    design_->AddTopSheet(bname.get(), bfile.get(), sheet.grid, p0.x, p0.y, p2.x, p2.y);
    design_->GetTopSheet(host.out());
  }
  if (!host) return 1;  // nothing to convert into
  ComPtr<IHostSymbol> symbol;
  host->GetSheetSymbol(symbol.out());
  // A sheet is itself a symbol, so its first part carries the position and texts of the sheet
  // symbol and goes the same way as an ordinary part.
  if (symbol && !sheet.parts.empty()) WritePartData(*sheet.parts.front(), symbol.get(), sheet, parent);
  for (auto& o : sheet.contents) {
    switch (o->GetType()) {
      case kSchPartType: PlacePart(static_cast<CSchPart&>(*o), host.get()); break;
      case kSchWireType: {
        auto& w = static_cast<CSchWire&>(*o);
        ConvertWire(host.get(), w, w.line, false);
        break;
      }
      case kSchBusType: {
        auto& b = static_cast<CSchBus&>(*o);
        ConvertWire(host.get(), b, b.line, true);
        break;
      }
      case kSchAttributeType: ConvertSheetAttribute(host.get(), static_cast<CSchAttribute&>(*o)); break;
      // The nested sheet is converted in full here, including its SheetComplete, before the rest
      // of this sheet goes on.
      case kSchSheetType: ConvertSheet(static_cast<CSchSheet&>(*o), total, host.get()); break;
      default: ConvertGraphic(host.get(), *o); break;
    }
    ++counter_;
    // With 8 objects in total, the second one done gives 250 + 2 * 250 / 8 = 312.5, passed on as
    // 312. The division is reached only with an object in hand, so the total is not zero.
    application_->ProgressSet(static_cast<LONG>(
        250 + static_cast<double>(counter_) * 250.0 / static_cast<double>(total)));
  }
  host->SheetComplete();
  return 1;
}

void CSchImporter::MapShapeName(std::string& name, int32_t* offset) const {
  *offset = 0;
  // The first match wins. ConvertShape adds an entry per gate in order, so for a shape it created
  // the offset found is that of the first gate. An unknown name stays unchanged with offset 0.
  for (const auto& item : shapeNames)
    if (same_nocase(item->modelName, name)) {
      name = item->hostName;
      *offset = item->subShapeOffset;
      return;
    }
}

// --- attributes ---

void CSchImporter::WriteHostAttribute(IHostAttribute* host, CSchText& t) {
  if (!host) return;
  // A plain text has no name to give, so the name the host attribute already has is kept.
  if (const CSchAttribute* a = as_attribute(t)) {
    BStr name(a->name);
    host->SetName(name.get());
  }
  BStr value(t.GetString());
  host->SetValue(value.get());
  host->SetVisible(t.visibility);
  host->SetColor(static_cast<LONG>(t.color));
  host->SetJustification(t.justification);
  host->SetPosition(t.x, t.y);
  host->SetRotated(t.rotated);
  ComPtr<IHostFont> font;
  host->GetFont(font.out());
  if (font) {
    LOGFONTA& f = t.font;
    // The font is a reference into t, so a height raised to 6 stays in the caller's text as well.
    if (f.lfHeight < 6) f.lfHeight = 6;
    font->SetHeight(f.lfHeight);
    font->SetWidth(f.lfWidth);
    font->SetEscapement(f.lfEscapement);
    font->SetOrientation(f.lfOrientation);
    font->SetWeight(f.lfWeight);
    font->SetItalic(f.lfItalic);
    font->SetUnderline(f.lfUnderline);
    font->SetStrikeOut(f.lfStrikeOut);
    font->SetCharSet(f.lfCharSet);
    font->SetOutPrecision(f.lfOutPrecision);
    font->SetClipPrecision(f.lfClipPrecision);
    font->SetQuality(f.lfQuality);
    font->SetPitchAndFamily(f.lfPitchAndFamily);
    BStr face(std::string(f.lfFaceName));
    font->SetFaceName(face.get());
  }
  // Comes last, when value, position and font have all been set.
  host->Refresh();
}

std::unique_ptr<CSchAttribute> CSchImporter::ReadHostAttribute(IHostAttribute* host) {
  // The result is a detached copy; changing it does nothing to the host until WriteHostAttribute
  // sends it back.
  auto a = std::make_unique<CSchAttribute>();
  BStr name, value;
  host->GetName(name.out());
  a->SetName(name.ansi());
  host->GetValue(value.out());
  a->string = value.ansi();
  LONG v = 0;
  host->GetVisibility(&v);
  a->visibility = static_cast<uint8_t>(v);
  host->GetColor(&v);
  a->color = static_cast<COLORREF>(v);
  host->GetJustification(&v);
  a->justification = static_cast<uint8_t>(v);
  host->GetRotated(&v);
  a->rotated = v;
  LONG x = 0, y = 0;
  host->GetPosition(&x, &y);
  a->x = x, a->y = y;
  ComPtr<IHostFont> font;
  host->GetFont(font.out());
  if (font) {
    LOGFONTA& f = a->font;
    LONG l = 0;
    int16_t s = 0;
    font->GetHeight(&l), f.lfHeight = l;
    font->GetWidth(&l), f.lfWidth = l;
    font->GetEscapement(&l), f.lfEscapement = l;
    font->GetOrientation(&l), f.lfOrientation = l;
    font->GetWeight(&l), f.lfWeight = l;
    font->GetItalic(&s), f.lfItalic = static_cast<uint8_t>(s);
    font->GetUnderline(&s), f.lfUnderline = static_cast<uint8_t>(s);
    font->GetStrikeOut(&s), f.lfStrikeOut = static_cast<uint8_t>(s);
    font->GetCharSet(&s), f.lfCharSet = static_cast<uint8_t>(s);
    font->GetOutPrecision(&s), f.lfOutPrecision = static_cast<uint8_t>(s);
    font->GetClipPrecision(&s), f.lfClipPrecision = static_cast<uint8_t>(s);
    font->GetQuality(&s), f.lfQuality = static_cast<uint8_t>(s);
    font->GetPitchAndFamily(&s), f.lfPitchAndFamily = static_cast<uint8_t>(s);
    BStr face;
    font->GetFaceName(face.out());
    // The face name field holds 32 bytes. Cutting at 31 characters and zeroing the field first
    // leaves a terminating zero.
    std::string fn = face.ansi().substr(0, 31);
    std::memset(f.lfFaceName, 0, sizeof f.lfFaceName);
    std::memcpy(f.lfFaceName, fn.data(), fn.size());
  }
  return a;
}

void CSchImporter::PlaceHostAttribute(IHostAttribute* host, const CPoint& position, int orientation) {
  if (!host) return;
  // Each call reads the present position and moves on from there, so placing the same attribute
  // twice would shift and turn it twice.
  std::unique_ptr<CSchAttribute> t = ReadHostAttribute(host);
  PlaceText(*t, position, orientation);
  WriteHostAttribute(host, *t);
}

void CSchImporter::PlaceText(CSchText& text, const CPoint& position, int orientation) {
  // The first move is zero, so the text turns about the symbol's origin and only then moves to the
  // symbol's position. Swapping the two would swing it around the sheet's origin.
  text.Place(CPoint{0, 0}, orientation, position);
}

VARIANT CSchImporter::MakePointList(const std::vector<CDrawPoint>& points) {
  VARIANT v;
  VariantInit(&v);
  // The points go in as one flat row of coordinates: (0, 0) and (100, 50) become 0, 0, 100, 50.
  // The caller owns the array and frees it with VariantClear; if it cannot be created, the variant
  // stays empty.
  SAFEARRAY* a = SafeArrayCreateVector(VT_I4, 0, static_cast<uint32_t>(points.size() * 2));
  if (!a) return v;
  LONG* data = static_cast<LONG*>(a->pvData);
  for (const CDrawPoint& p : points) *data++ = p.x, *data++ = p.y;
  v.vt = VT_ARRAY | VT_I4;
  v.parray = a;
  return v;
}

std::vector<CPoint> CSchImporter::ReadPointList(const VARIANT& list) { return ReadHostPoints(list); }

// --- shapes ---

void CSchImporter::Fail(const CSchShape& shape, const char* text) {
  AfxMessageBox("ERROR : Failed to convert shape : " + shape.name + " In file : " + filePath + text,
                MB_OK);
}

int CSchImporter::ConvertShapes() {
  size_t n = document.shapes.size();
  for (size_t i = 0; i < n; ++i) {
    CSchShape& s = *document.shapes[i];
    Status("Converting Shape : " + s.name);
    int multi = 0;
    // A match needs no new host shape, but the call has still renamed the model shape and recorded
    // the mapping. Otherwise multi tells ConvertShape whether to extend an existing host shape or
    // create one.
    if (FindHostShape(s, &multi)) continue;
    // The first failure ends the import before any sheet is converted.
    if (!ConvertShape(s, multi)) return 0;
    application_->ProgressSet(static_cast<LONG>(250.0 * static_cast<double>(i) / static_cast<double>(n)));
  }
  return 1;
}

int CSchImporter::ConvertShape(CSchShape& s, int multi) {
  // The name the file gave, before FindHostShape renamed the shape.
  const std::string modelName = lastModelName_;
  ComPtr<IHostShape> shape;
  BStr name(s.name);
  if (!multi) {
    design_->CreateShape(name.get(), static_cast<int16_t>(s.componentFlag));
    design_->GetCurrentShape(shape.out());
    if (!shape) return Fail(s, "\nShape not created in Morvisk"), 0;
    ComPtr<IHostAttribute> nameAttr;
    shape->GetNameAttribute(nameAttr.out());
    // For a shape such as "7400/1", a name text "U?A" is cut after its last question mark to "U?",
    // which fits the parts that will share the host shape.
    if (modelName.find('/') != std::string::npos) {
      size_t q = s.nameText.string.rfind('?');
      if (q != std::string::npos) s.nameText.string.erase(q + 1);
    }
    WriteHostAttribute(nameAttr.get(), s.nameText);
    for (auto& item : s.items) {
      // File attributes stay out of the host shape and, further down, out of its sub-shapes.
      if (is_file_attribute(*item)) continue;
      shape->AddAttribute();
      ComPtr<IHostAttribute> a;
      shape->GetAttribute(a.out());
      if (!a) return Fail(s, "\nCould not create shape name"), 0;
      const CSchAttribute* at = as_attribute(*item);
      // The suffix goes because the parts of a "/n" shape share one host shape: "7400/1" is
      // written as "7400".
      if (at && at->name == "KT_DEVICE") item->string = without_suffix(item->string);
      WriteHostAttribute(a.get(), *item);
    }
  } else {
    LONG not_found = 0;
    // Finding the shape also makes it the current one, which the next call fetches. Its name and
    // attributes are already there, so only the gates are added, and the device value further
    // down.
    design_->FindShape(name.get(), &not_found);
    design_->GetCurrentShape(shape.out());
    if (!shape) return Fail(s, "\nShape not created in Morvisk"), 0;
  }
  for (auto& g : s.gates) {
    LONG offset = 0;
    // The count is taken before the new sub-shape is added and is therefore its index: with two
    // already there, this gate gets offset 2.
    shape->GetSubShapeCount(&offset);
    BStr section(g->sectionName);
    shape->AddSubShape(section.get(), g->copies, static_cast<int16_t>(g->gateFlag));
    ComPtr<IHostSubShape> sub;
    shape->GetSubShape(sub.out());
    if (!sub) return Fail(s, "\nCould not add subshape to Morvisk"), 0;
    // Recorded under the name from the file, since symbols still refer to their shape by that
    // name.
    shapeNames.push_back(std::make_unique<CShapeNameItem>(CShapeNameItem{modelName, s.name, offset}));
    ComPtr<IHostAttribute> ref;
    sub->GetReferenceAttribute(ref.out());
    WriteHostAttribute(ref.get(), g->refText);
    CPoint f0 = g->frame.GetPoint(0), f2 = g->frame.GetPoint(2);
    sub->SetFrame(f0.x, f0.y, f2.x, f2.y);
    ComPtr<IHostGraphics> gr;
    sub->GetGraphics(gr.out());
    if (gr)
      for (auto& d : g->drawing.objects) {
        LONG w = d->GetLineWidth(), st = d->GetPenStyle(), c = static_cast<LONG>(d->GetLineColor());
        LONG fs = d->fillState, fc = static_cast<LONG>(d->fillColor);
        const CDrawObject& o = *d;
        // Built for each object, though only polylines, polygons, rectangles and ellipses pass it
        // on; the VariantClear after the switch frees it in all cases.
        VARIANT list = MakePointList(o.points);
        switch (o.GetObjectType()) {
          case 1: gr->AddLine(pt_x(o, 0), pt_y(o, 0), pt_x(o, 1), pt_y(o, 1), w, st, c); break;
          case 2: gr->AddPolyline(&list, w, st, c); break;
          case 3: gr->AddPolygon(&list, w, st, c, fs, fc); break;
          case 4: gr->AddRectangle(&list, w, st, c, fs, fc); break;
          case 5:
            gr->AddArc(pt_x(o, 0), pt_y(o, 0), pt_x(o, 1), pt_y(o, 1), pt_x(o, 2), pt_y(o, 2), w, st, c);
            break;
          case 6:
            gr->AddPie(pt_x(o, 0), pt_y(o, 0), pt_x(o, 1), pt_y(o, 1), pt_x(o, 2), pt_y(o, 2), w, st,
                       c, fs, fc);
            break;
          case 7: gr->AddEllipse(&list, w, st, c, fs, fc); break;
          default: break;
        }
        VariantClear(&list);
      }
    for (auto& p : g->pins) {
      sub->AddPin(p->type, p->style, static_cast<int16_t>(p->side), p->swap,
                  static_cast<int16_t>(p->group), 0x7F7F00, p->x, p->y);
      ComPtr<IHostShapePin> pin;
      sub->GetPin(pin.out());
      if (!pin) return Fail(s, "\nCould not create pin in Morvisk"), 0;
      LONG count = 0;
      pin->GetPinNumberCount(&count);
      // The loop below uses the host's count as an index into the model's numbers, so the two must
      // agree.
      if (count != static_cast<LONG>(p->numbers.size()))
        return Fail(s, "\nThe number of Pin numbers is not equal to the number of parts"), 0;
      for (LONG j = 0; j < count; ++j) {
        LONG status = 0;
        pin->SelectPinNumber(j, &status);
        ComPtr<IHostAttribute> num;
        pin->GetPinNumber(num.out());
        WriteHostAttribute(num.get(), *p->numbers[static_cast<size_t>(j)]);
      }
      for (auto& item : p->items) {
        pin->AddAttribute();
        ComPtr<IHostAttribute> a;
        pin->GetAttribute(a.out());
        if (!a) return Fail(s, "\nCould not create attribute for shape"), 0;
        WriteHostAttribute(a.get(), *item);
      }
    }
    for (auto& item : g->items) {
      if (is_file_attribute(*item)) continue;
      sub->AddAttribute();
      ComPtr<IHostAttribute> a;
      sub->GetAttribute(a.out());
      if (!a) return Fail(s, "\nCould not create attribute for subshape"), 0;
      const CSchAttribute* at = as_attribute(*item);
      if (at && at->name == "KT_DEVICE") item->string = without_suffix(item->string);
      WriteHostAttribute(a.get(), *item);
    }
  }
  // The host shape came from an earlier part, so its device value is replaced by this part's,
  // again without the suffix. Its other attributes are left as they are.
  if (multi)
    if (CSchAttribute* dev = s.FindAttribute("KT_DEVICE"); dev && dev->name == "KT_DEVICE") {
      LONG count = 0;
      shape->GetAttributeCount(&count);
      for (LONG k = 0; k < count; ++k) {
        LONG status = 0;
        shape->SelectAttribute(k, &status);
        ComPtr<IHostAttribute> a;
        shape->GetAttribute(a.out());
        if (!a) continue;
        BStr an;
        a->GetName(an.out());
        if (!same_nocase(an.ansi(), "KT_DEVICE")) continue;
        BStr v(without_suffix(dev->GetString()));
        a->SetValue(v.get());
      }
    }
  return 1;
}

int CSchImporter::FindHostShape(CSchShape& s, int* multiPart) {
  *multiPart = 0;
  // Kept for ConvertShape, because s.name is overwritten below by the name used in the host.
  lastModelName_ = s.name;
  size_t slash = s.name.find('/');
  bool search_multi = slash != std::string::npos;
  std::string candidate = search_multi ? s.name.substr(0, slash) : s.name;
  // For "R", the names tried are "R", "R_1", "R_2" and so on, each built from the original name,
  // until one is unused or belongs to an equal shape. A name with a slash is tried just once, with
  // the part before the slash.
  for (int counter = 1;;) {
    BStr bc(candidate);
    LONG not_found = 1;
    design_->FindShape(bc.get(), &not_found);
    if (not_found) {
      s.name = candidate;
      return 0;
    }
    ComPtr<IHostShape> host;
    design_->GetCurrentShape(host.out());
    int32_t offset = 0;
    // An equal shape is reused, and the offset says which of its sub-shapes the gate matched.
    if (host && IsSameShape(s, host.get(), &offset)) {
      shapeNames.push_back(
          std::make_unique<CShapeNameItem>(CShapeNameItem{lastModelName_, candidate, offset}));
      s.name = candidate;
      return 1;
    }
    // For "7400/2", a host shape "7400" that lacks this part is to be extended, not avoided with a
    // new name.
    if (search_multi) {
      *multiPart = 1;
      s.name = candidate;
      return 0;
    }
    candidate = lastModelName_ + "_" + std::to_string(counter++);
  }
}

// Every attribute of holder equals some item of list, and the counts agree.
template <class Holder>
bool CSchImporter::SameItems(Holder* holder, const CSchObjectList& list) {
  LONG count = 0;
  holder->GetAttributeCount(&count);
  // Comparing the counts first also catches list items that the host lacks, which the loop over
  // the host's attributes would not notice.
  if (count != static_cast<LONG>(list.items.size())) return false;
  for (LONG k = 0; k < count; ++k) {
    LONG status = 0;
    holder->SelectAttribute(k, &status);
    ComPtr<IHostAttribute> a;
    holder->GetAttribute(a.out());
    if (!a) return false;
    bool found = false;
    for (const auto& item : list.items) found = found || IsSameAttribute(a.get(), *item);
    if (!found) return false;
  }
  return true;
}

int CSchImporter::IsSameShape(CSchShape& s, IHostShape* host, int32_t* offset) {
  *offset = 0;
  ComPtr<IHostAttribute> name;
  host->GetNameAttribute(name.out());
  if (!name || !IsSameAttribute(name.get(), s.nameText)) return 0;
  if (!SameItems(host, s)) return 0;
  LONG subs = 0;
  host->GetSubShapeCount(&subs);
  // A host shape without sub-shapes has nothing further to compare, so equal name and attributes
  // are enough.
  if (subs == 0) return 1;
  if (s.gates.empty()) return 0;
  CSchGate& g = *s.gates.front();
  // The gate may be any sub-shape: a later part of a "/n" shape sits
  // behind the sub-shapes of the parts before it.
  for (LONG k = 0; k < subs; ++k)
    if (IsSameSubShape(host, k, g)) {
      *offset = k;
      return 1;
    }
  return 0;
}

int CSchImporter::IsSameSubShape(IHostShape* host, LONG index, CSchGate& g) {
  LONG status = 0;
  host->SelectSubShape(index, &status);
  ComPtr<IHostSubShape> sub;
  host->GetSubShape(sub.out());
  if (!sub) return 0;
  ComPtr<IHostGraphics> gr;
  sub->GetGraphics(gr.out());
  if (!gr || !IsSameGraphics(gr.get(), g.drawing)) return 0;
  LONG pins = 0;
  sub->GetPinCount(&pins);
  if (pins != static_cast<LONG>(g.pins.size())) return 0;
  // Pins are compared in order, the k-th host pin with the k-th model pin, whereas drawings and
  // attributes may come in any order.
  for (LONG k = 0; k < pins; ++k) {
    sub->SelectPin(k, &status);
    ComPtr<IHostShapePin> pin;
    sub->GetPin(pin.out());
    if (!pin || !IsSamePin(pin.get(), *g.pins[static_cast<size_t>(k)])) return 0;
  }
  return SameItems(sub.get(), g) ? 1 : 0;
}

int CSchImporter::IsSamePin(IHostShapePin* host, CSchPin& pin) {
  int16_t type = 0, side = 0, swap = 0, group = 0;
  LONG style = 0, x = 0, y = 0;
  host->GetType(&type);
  host->GetStyle(&style);
  host->GetSide(&side);
  host->GetSwap(&swap);
  host->GetGroup(&group);
  host->GetPosition(&x, &y);
  // Side and group are narrowed to 16 bits here just as ConvertShape narrows them when it adds the
  // pin, so a pin written earlier compares equal to its source.
  if (static_cast<int16_t>(style) != static_cast<int16_t>(pin.style) || type != pin.type ||
      side != static_cast<int16_t>(pin.side) || swap != pin.swap ||
      group != static_cast<int16_t>(pin.group) || x != pin.x || y != pin.y)
    return 0;
  LONG count = 0;
  host->GetPinNumberCount(&count);
  if (count != static_cast<LONG>(pin.numbers.size())) return 0;
  for (LONG j = 0; j < count; ++j) {
    LONG status = 0;
    host->SelectPinNumber(j, &status);
    ComPtr<IHostAttribute> num;
    host->GetPinNumber(num.out());
    if (!num || !IsSameAttribute(num.get(), *pin.numbers[static_cast<size_t>(j)])) return 0;
  }
  return SameItems(host, pin) ? 1 : 0;
}

int CSchImporter::HasEqualDrawing(const CDrawObject& object, const CSchDrawList& drawing) {
  for (const auto& d : drawing.objects)
    if (d->IsEqual(object)) return 1;
  return 0;
}

int CSchImporter::IsSameGraphics(IHostGraphics* host, const CSchDrawList& drawing) {
  // The host keeps its graphics in a separate list per kind, so the drawing order is lost. Each
  // host object is rebuilt as a model object and searched for in the drawing, and the total is
  // checked at the end.
  size_t total = 0;
  auto pen = [](CDrawObject& o, LONG w, LONG s, LONG c) {
    o.SetLineWidth(w);
    o.SetPenStyle(s);
    o.SetLineColor(static_cast<COLORREF>(c));
  };
  auto fill = [](CDrawObject& o, LONG fs, LONG fc) {
    o.fillState = fs;
    o.fillColor = static_cast<COLORREF>(fc);
  };
  LONG n = 0;
  host->GetArcCount(&n);
  for (LONG i = 0; i < n; ++i, ++total) {
    LONG sx, sy, ex, ey, cx, cy, w, s, c;
    host->GetArc(i, &sx, &sy, &ex, &ey, &cx, &cy, &w, &s, &c);
    CMkArc o;
    o.Set(sx, sy, ex, ey, cx, cy);
    pen(o, w, s, c);
    if (!HasEqualDrawing(o, drawing)) return 0;
  }
  auto corners = [&](CTwoPointObject& o, const VARIANT& v) {
    std::vector<CPoint> pts = ReadPointList(v);
    // Points 0 and 2 are opposite corners and fix the whole box. A list too short for one of them
    // gives (0, 0) in its place.
    CPoint a = pts.size() > 0 ? pts[0] : CPoint{}, b = pts.size() > 2 ? pts[2] : CPoint{};
    o.Set(a.x, a.y, b.x, b.y);
  };
  auto listed = [&](CDrawObject& o, const VARIANT& v) {
    for (const CPoint& p : ReadPointList(v)) o.AddPoint(p);
  };
  host->GetEllipseCount(&n);
  for (LONG i = 0; i < n; ++i, ++total) {
    VARIANT v;
    VariantInit(&v);
    LONG w, s, c, fs, fc;
    host->GetEllipse(i, &v, &w, &s, &c, &fs, &fc);
    CMkEllipse o;
    corners(o, v);
    // Freed before the comparison, since that may return early.
    VariantClear(&v);
    pen(o, w, s, c), fill(o, fs, fc);
    if (!HasEqualDrawing(o, drawing)) return 0;
  }
  host->GetLineCount(&n);
  for (LONG i = 0; i < n; ++i, ++total) {
    LONG x1, y1, x2, y2, w, s, c;
    host->GetLine(i, &x1, &y1, &x2, &y2, &w, &s, &c);
    CMkLine o;
    o.Set(x1, y1, x2, y2);
    pen(o, w, s, c);
    if (!HasEqualDrawing(o, drawing)) return 0;
  }
  host->GetPieCount(&n);
  for (LONG i = 0; i < n; ++i, ++total) {
    LONG sx, sy, ex, ey, cx, cy, w, s, c, fs, fc;
    host->GetPie(i, &sx, &sy, &ex, &ey, &cx, &cy, &w, &s, &c, &fs, &fc);
    CMkPie o;
    o.Set(sx, sy, ex, ey, cx, cy);
    pen(o, w, s, c), fill(o, fs, fc);
    if (!HasEqualDrawing(o, drawing)) return 0;
  }
  host->GetPolygonCount(&n);
  for (LONG i = 0; i < n; ++i, ++total) {
    VARIANT v;
    VariantInit(&v);
    LONG w, s, c, fs, fc;
    host->GetPolygon(i, &v, &w, &s, &c, &fs, &fc);
    CMkPolygon o;
    listed(o, v);
    VariantClear(&v);
    pen(o, w, s, c), fill(o, fs, fc);
    if (!HasEqualDrawing(o, drawing)) return 0;
  }
  host->GetPolylineCount(&n);
  for (LONG i = 0; i < n; ++i, ++total) {
    VARIANT v;
    VariantInit(&v);
    LONG w, s, c;
    host->GetPolyline(i, &v, &w, &s, &c);
    CMkPolyline o;
    listed(o, v);
    VariantClear(&v);
    pen(o, w, s, c);
    if (!HasEqualDrawing(o, drawing)) return 0;
  }
  host->GetRectangleCount(&n);
  for (LONG i = 0; i < n; ++i, ++total) {
    VARIANT v;
    VariantInit(&v);
    LONG w, s, c, fs, fc;
    host->GetRectangle(i, &v, &w, &s, &c, &fs, &fc);
    CMkRect o;
    corners(o, v);
    VariantClear(&v);
    pen(o, w, s, c), fill(o, fs, fc);
    if (!HasEqualDrawing(o, drawing)) return 0;
  }
  // Four host objects that are all found still do not match a drawing of five.
  return total == drawing.objects.size() ? 1 : 0;
}

int CSchImporter::IsSameAttribute(IHostAttribute* host, const CSchText& t) {
  std::unique_ptr<CSchAttribute> h = ReadHostAttribute(host);
  const CSchAttribute* a = as_attribute(t);
  // Attributes must agree in name, while a plain text matches only a host attribute without a
  // name.
  if (a ? !same_nocase(h->name, a->name) : !h->name.empty()) return 0;
  // Values are compared without case, so "10k" and "10K" count as equal.
  if (!same_nocase(h->string, t.string)) return 0;
  if (h->visibility != t.visibility || h->color != t.color || h->justification != t.justification ||
      h->x != t.x || h->y != t.y || h->rotated != t.rotated)
    return 0;
  const LOGFONTA &f = h->font, &g = t.font;
  return f.lfHeight == g.lfHeight && f.lfWidth == g.lfWidth && f.lfEscapement == g.lfEscapement &&
         f.lfOrientation == g.lfOrientation && f.lfWeight == g.lfWeight &&
         f.lfItalic == g.lfItalic && f.lfUnderline == g.lfUnderline &&
         f.lfStrikeOut == g.lfStrikeOut && f.lfCharSet == g.lfCharSet &&
         f.lfOutPrecision == g.lfOutPrecision && f.lfClipPrecision == g.lfClipPrecision &&
         f.lfQuality == g.lfQuality && f.lfPitchAndFamily == g.lfPitchAndFamily &&
         strcasecmp(f.lfFaceName, g.lfFaceName) == 0;
}

// --- sheet contents ---

void CSchImporter::PlacePart(CSchPart& p, IHostSheet* sheet) {
  CSchSymbol* s = p.owner;
  if (!s) return;  // a part without its symbol has nothing to place
  std::string shapeName = s->shapeName;
  std::string reference = s->refText.GetString();
  // For a shape with a slash in its name, letters at the end of the reference are dropped, so
  // "U3A" is placed as "U3"; the section is passed to the host separately.
  if (shapeName.find('/') != std::string::npos)
    while (!reference.empty() && isalpha(static_cast<unsigned char>(reference.back())))
      reference.pop_back();
  int32_t offset = 0;
  MapShapeName(shapeName, &offset);
  LONG section = 0;
  // The section is the part's index in its symbol's list: the second part gives 1. The order of
  // `parts` therefore matters for placing.
  for (size_t i = 0; i < s->parts.size(); ++i)
    if (s->parts[i] == &p) section = static_cast<LONG>(i);
  BStr bshape(shapeName), bref(reference);
  sheet->PlaceSymbol(bshape.get(), bref.get(), offset, section);
  ComPtr<IHostSymbol> h;
  sheet->GetSymbol(h.out());
  if (!h) return;  // the host placed nothing: pass over this part
  WritePartData(p, h.get(), *s, sheet);
}

void CSchImporter::WritePartData(CSchPart& p, IHostSymbol* h, CSchSymbol& s, IHostSheet*) {
  CPoint at{p.x, p.y};
  h->SetPosition(p.x, p.y);
  h->SetOrientation(p.orientation);
  // The attributes the host symbol already has are moved first; the model's own texts are written
  // after that and must not be moved again.
  PlaceSymbolAttributes(h, p);
  ComPtr<IHostAttribute> section;
  h->GetSection(section.out());
  if (section) {
    BStr v;
    section->GetValue(v.out());
    // WriteHostAttribute overwrites the value with the reference text, so the host's own section
    // value is saved here and put back afterwards. Only position, font and look come from the
    // model.
    std::string value = v.ansi();
    CSchText ref;
    ref.CopyFrom(p.refText);
    PlaceText(ref, at, p.orientation);
    WriteHostAttribute(section.get(), ref);
    BStr bv(value);
    section->SetValue(bv.get());
    section->SetAttributeFlag(0);
  }
  auto write_items = [&](CSchObjectList& list, bool skip_file) {
    for (auto& item : list.items) {
      if (const CSchAttribute* a = as_attribute(*item)) {
        BStr n(a->name);
        // The attribute of the same name is removed before the new one is added, so it is replaced
        // and not doubled. A file attribute of the symbol is removed too but not added again.
        h->RemoveAttribute(-1, n.get());
        if (skip_file && same_nocase(a->name, "FILE")) continue;
      }
      h->AddAttribute();
      ComPtr<IHostAttribute> ha;
      h->GetAttribute(ha.out());
      if (!ha) continue;
      // Placing and writing both change the text, so they work on a copy and leave the model in
      // its symbol-relative coordinates.
      std::unique_ptr<CSchText> copy = CopyText(*item);
      PlaceText(*copy, at, p.orientation);
      WriteHostAttribute(ha.get(), *copy);
    }
  };
  // The symbol's items go before the part's, so where both have an attribute of one name, the
  // part's replaces the symbol's.
  write_items(s, true);
  write_items(p, false);
  for (size_t i = 0; i < p.pinRefs.size(); ++i) {
    CSchPinRef& r = *p.pinRefs[i];
    LONG status = 0;
    // Pin refs and host pins are matched by index, so the refs must stay in the host's pin order.
    h->SelectPin(static_cast<LONG>(i), &status);
    ComPtr<IHostPin> pin;
    h->GetPin(pin.out());
    if (!pin) continue;
    pin->SetVisible(r.visible);
    pin->SetColor(0x7F7F00);
    CSchSymbolPin* q = r.symbolPin;
    if (!q) continue;
    // The texts come from all refs to this symbol pin, not just from r, so a pin shared between
    // parts shows the texts of each.
    for (int n = 0; n < q->GetRefTextCount(); ++n) {
      CSchText* t = q->GetRefText(n);
      if (!t) continue;
      if (const CSchAttribute* a = as_attribute(*t)) {
        BStr bn(a->name);
        pin->RemoveAttribute(-1, bn.get());
      }
      pin->AddAttribute();
      ComPtr<IHostAttribute> ha;
      pin->GetAttribute(ha.out());
      if (!ha) continue;
      std::unique_ptr<CSchText> copy = CopyText(*t);
      PlaceText(*copy, at, p.orientation);
      WriteHostAttribute(ha.get(), *copy);
    }
    ComPtr<IHostPinData> data;
    pin->GetPinData(data.out());
    if (data) {
      data->SetGroup(static_cast<int16_t>(q->group));
      data->SetType(static_cast<int16_t>(q->type));
      data->SetSwap(static_cast<int16_t>(q->swap));
      BStr bn(q->nameText.GetString());
      data->SetName(bn.get());
      data->SetNumber(q->number);
    }
    ComPtr<IHostAttribute> number;
    pin->GetNumberAttribute(number.out());
    // PlaceSymbolAttributes moves the pins' attributes but not their number texts, so the number
    // is moved here, once per pin.
    PlaceHostAttribute(number.get(), at, p.orientation);
  }
}

void CSchImporter::PlaceSymbolAttributes(IHostSymbol* h, CSchPart& p) {
  CPoint at{p.x, p.y};
  ComPtr<IHostAttribute> a;
  // Moves what the host symbol has at this moment: the section text, the symbol's attributes and
  // those of its pins. It has to run once, before WritePartData adds texts that are already
  // placed.
  h->GetSection(a.out());
  PlaceHostAttribute(a.get(), at, p.orientation);
  LONG count = 0, status = 0;
  h->GetAttributeCount(&count);
  for (LONG k = 0; k < count; ++k) {
    h->SelectAttribute(k, &status);
    h->GetAttribute(a.out());
    PlaceHostAttribute(a.get(), at, p.orientation);
  }
  LONG pins = 0;
  h->GetPinCount(&pins);
  for (LONG i = 0; i < pins; ++i) {
    h->SelectPin(i, &status);
    ComPtr<IHostPin> pin;
    h->GetPin(pin.out());
    if (!pin) continue;
    LONG n = 0;
    pin->GetAttributeCount(&n);
    for (LONG k = 0; k < n; ++k) {
      pin->SelectAttribute(k, &status);
      pin->GetAttribute(a.out());
      PlaceHostAttribute(a.get(), at, p.orientation);
    }
  }
}

void CSchImporter::ConvertWire(IHostSheet* sheet, CSchObjectList& w, const CMkLine& line, bool bus) {
  CPoint a = line.GetPoint(0), b = line.GetPoint(1);
  ComPtr<IHostWire> host;
  // Wires and buses differ only in the calls that create them; both come back through the same
  // interface and take their labels alike.
  if (bus) {
    sheet->AddBus(a.x, a.y, b.x, b.y);
    sheet->GetBus(host.out());
  } else {
    sheet->AddWire(a.x, a.y, b.x, b.y);
    sheet->GetWire(host.out());
  }
  if (!host) return;
  for (auto& item : w.items) {
    host->AddLabel();
    ComPtr<IHostAttribute> label;
    host->GetLabel(label.out());
    // Labels are written where they stand, with no PlaceText, as a wire has no position or
    // orientation of its own to apply.
    if (label) WriteHostAttribute(label.get(), *item);
  }
}

void CSchImporter::ConvertSheetAttribute(IHostSheet* sheet, CSchAttribute& attribute) {
  sheet->AddAttribute();
  ComPtr<IHostAttribute> a;
  sheet->GetAttribute(a.out());
  // Written without placing, since the text belongs to the sheet itself and not to a placed
  // symbol.
  if (a) WriteHostAttribute(a.get(), attribute);
}

void CSchImporter::ConvertGraphic(IHostSheet* sheet, CSchObject& o) {
  // Reached for all types ConvertSheet has no case for; those other than graphic lines are passed
  // over without an error.
  if (o.GetType() != kSchGraphicLineType) return;
  CMkLine& line = static_cast<CSchGraphicLine&>(o).line;
  VARIANT list = MakePointList(line.points);
  sheet->AddGraphic(8, &list, line.GetPointCount(), line.GetPenStyle(), line.GetLineWidth(),
                    static_cast<LONG>(line.GetLineColor()), 0, 0xFFFFFF);
  // The point list belongs to this method and is freed once the host call has returned.
  VariantClear(&list);
}
