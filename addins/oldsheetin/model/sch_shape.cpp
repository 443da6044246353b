/*
 * Builds, copies and compares the symbol definitions of the import model: a shape holds gates, a
 * gate holds pins, and a pin holds its number texts. Copying goes down that tree, each level
 * making new children and calling their CopyFrom, so a copy shares no child with its source.
 * CopyFrom returns at once when given its own object, because the Clear that follows would empty
 * the source. Equality goes down the same way and depends on the order of gates, pins and numbers.
 * The gate also finds a free place for a new pin from the pins it already has.
 */
#include "addins/oldsheetin/model/sch_shape.h"

#include <algorithm>

#include "addins/oldformat/old_codes.h"

namespace {

// The point moved onto the frame side: side 0 takes frame point 2's x,
// 1 its y, 2 frame point 0's x, 3 its y.
CPoint on_side(CPoint p, int side, const CMkRect& frame) {
  // Only one coordinate changes: with frame point 2 at x 100, a pin at (40, 75) on side 0 becomes
  // (100, 75). A side outside 0 to 3 leaves the point as it is.
  CPoint p0 = frame.GetPoint(0), p2 = frame.GetPoint(2);
  switch (side) {
    case 0: p.x = p2.x; break;
    case 1: p.y = p2.y; break;
    case 2: p.x = p0.x; break;
    case 3: p.y = p0.y; break;
  }
  return p;
}

template <class T>
bool all_equal(const std::vector<std::unique_ptr<T>>& a, const std::vector<std::unique_ptr<T>>& b) {
  // The sizes must agree before the loop, since b is indexed by a's length.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!a[i]->IsEqual(*b[i])) return false;
  return true;
}

void set_object_text(CSchText& text, const CSchText& from) {
  text.CopyFrom(from);
  // Set after the copy, so the source's kind does not stay in a text that belongs to an object.
  text.kind = kKindObjectText;
}

}  // namespace

void CSchPin::SetElectricalType(const std::string& name) {
  type = static_cast<uint8_t>(old_electrical_type(name));
  // With style 5, "BI" gives type 4 and turns the style into 4, while "OUT" gives type 1 and keeps
  // 5.
  if (type != 0 && type != 1 && (style & 1) && (style & 4)) style = 4;
}

void CSchPin::SetPinNumbers(const CSchText& text) {
  numbers.clear();
  const std::string& s = text.GetString();
  size_t from = 0;
  // The loop ends after the piece that has no comma behind it, so "1,,3" gives "1", "" and "3",
  // and an empty string still gives one empty number.
  while (true) {
    size_t comma = s.find(',', from);
    auto number = std::make_unique<CSchText>();
    number->CopyFrom(text);
    number->string = s.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    numbers.push_back(std::move(number));
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
}

void CSchPin::CopyFrom(const CSchPin& o) {
  if (&o == this) return;
  Clear();
  CSchObjectList::CopyFrom(o);
  x = o.x, y = o.y;
  style = o.style, type = o.type, side = o.side, swap = o.swap, group = o.group;
  for (const auto& n : o.numbers) {
    numbers.push_back(std::make_unique<CSchText>());
    numbers.back()->CopyFrom(*n);
  }
}

int CSchPin::IsEqual(const CSchPin& o) const {
  return x == o.x && y == o.y && style == o.style && side == o.side && type == o.type &&
         CSchObjectList::IsEqual(o) && swap == o.swap && group == o.group &&
         all_equal(numbers, o.numbers);
}

CSchGate::CSchGate() {
  refText.kind = kKindObjectText;
  refText.string = "$";
}

void CSchGate::Clear() {
  RemoveAll();
  pins.clear();
  sectionName.clear();
  copies = 1;
  gateFlag = 1;
}

void CSchGate::CopyFrom(const CSchGate& o) {
  if (&o == this) return;
  Clear();
  CSchObjectList::CopyFrom(o);
  drawing.CopyFrom(o.drawing);
  frame.CopyFrom(o.frame);
  set_object_text(refText, o.refText);
  copies = o.copies;
  sectionName = o.sectionName;
  gateFlag = o.gateFlag;
  for (const auto& p : o.pins) AddPin(*p);
}

int CSchGate::IsEqual(const CSchGate& o) const {
  return drawing.IsEqual(o.drawing) && frame.IsEqual(o.frame) && gateFlag == o.gateFlag &&
         refText.IsEqual(o.refText) && pins.size() == o.pins.size() &&
         CSchObjectList::IsEqual(o) && copies == o.copies && sectionName == o.sectionName &&
         all_equal(pins, o.pins);
}

CSchPin* CSchGate::AddPin(const CSchPin& pin) {
  pins.push_back(std::make_unique<CSchPin>());
  pins.back()->CopyFrom(pin);
  return pins.back().get();
}

int CSchGate::PlaceIsFree(const CPoint& point, int side) const {
  CPoint candidate = on_side(point, side, frame);
  // Existing pins are moved onto their own side, not the candidate's, so a pin on side 2 at a
  // frame corner also blocks that corner for side 3.
  for (const auto& pin : pins)
    if (on_side({pin->x, pin->y}, pin->side, frame) == candidate) return 0;
  return 1;
}

void CSchGate::FindFreePinPlace(CPoint* point, int* side) const {
  if (pins.empty()) {
    *point = frame.GetPoint(0);
    *side = 2;
    return;
  }
  // The extent is kept in 64 bits so that stepping by 25 past the last pin cannot overflow near
  // the limit of a 32-bit coordinate.
  int64_t x0 = pins[0]->x, y0 = pins[0]->y, x1 = x0, y1 = y0;
  for (const auto& pin : pins) {
    x0 = std::min<int64_t>(x0, pin->x), y0 = std::min<int64_t>(y0, pin->y);
    x1 = std::max<int64_t>(x1, pin->x), y1 = std::max<int64_t>(y1, pin->y);
  }
  auto take = [&](int64_t x, int64_t y, int s) {
    CPoint p(static_cast<LONG>(x), static_cast<LONG>(y));
    if (!PlaceIsFree(p, s)) return false;
    *point = p, *side = s;
    return true;
  };
  // With a frame from x 0 to 100 and pins at (0, 0) and (0, 50) on side 2 and (100, 0) on side 0,
  // both places at y 0 are taken and the result is (0, 25) on side 2.
  for (int64_t y = y0; y <= y1; y += 25)
    if (take(x0, y, 2) || take(x1, y, 0)) return;
  for (int64_t x = x0; x <= x1; x += 25)
    if (take(x, y0, 3) || take(x, y1, 1)) return;
  *point = CPoint(static_cast<LONG>(x0), static_cast<LONG>(y0));
  *side = 2;
}

CSchShape::CSchShape() {
  nameText.kind = kKindObjectText;
  gates.push_back(std::make_unique<CSchGate>());
  AddDefaultAttributes();
}

void CSchShape::Clear() {
  RemoveAll();
  // No gate is put back here, unlike in the constructor; CopyFrom relies on this to end up with
  // just the gates of its source.
  gates.clear();
  AddDefaultAttributes();
}

void CSchShape::AddDefaultAttributes() {
  for (const char* name : {"KT_DEVICE", "KT_PKGTYPE", "KT_VALUE"}) {
    CSchAttribute a;
    a.SetName(name);
    a.string = "-";
    AddAttribute(a);
  }
}

void CSchShape::CopyFrom(const CSchShape& o) {
  if (&o == this) return;
  Clear();
  CSchObjectList::CopyFrom(o);
  name = o.name;
  set_object_text(nameText, o.nameText);
  componentFlag = o.componentFlag;
  for (const auto& g : o.gates) {
    gates.push_back(std::make_unique<CSchGate>());
    gates.back()->CopyFrom(*g);
  }
}

int CSchShape::IsEqual(const CSchShape& o) const {
  return CSchObjectList::IsEqual(o) && name == o.name && nameText.IsEqual(o.nameText) &&
         gates.size() == o.gates.size() && componentFlag == o.componentFlag &&
         all_equal(gates, o.gates);
}
