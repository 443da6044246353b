/*
 * Holds the text and attributes of schematic objects, turns and moves them, and keeps them and
 * drawing strokes in owning lists. An attribute is a text with a name, and setting the name also
 * derives the numeric kind that the lists search by. Adding to an object list copies the item, and
 * a non-user kind that is already present is overwritten in place instead of being added twice.
 * List copies are deep, so source and copy share no items.
 */
#include "addins/oldsheetin/model/sch_object.h"

#include <cstring>
#include <strings.h>

#include "addins/oldformat/old_codes.h"

namespace {

bool same_nocase(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// The reader's default font: 40 high, weight 400, "Arial".
LOGFONTA default_font() {
  // Zeroes the fields not set below, which same_font compares; left unset, they could make two
  // default fonts differ.
  LOGFONTA f{};
  f.lfHeight = 40;
  f.lfWeight = 400;
  f.lfClipPrecision = 16;
  f.lfQuality = 2;
  f.lfPitchAndFamily = 48;
  std::strcpy(f.lfFaceName, "Arial");
  return f;
}

bool same_font(const LOGFONTA& a, const LOGFONTA& b) {
  return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfEscapement == b.lfEscapement &&
         a.lfOrientation == b.lfOrientation && a.lfWeight == b.lfWeight &&
         a.lfItalic == b.lfItalic && a.lfUnderline == b.lfUnderline &&
         a.lfStrikeOut == b.lfStrikeOut && a.lfCharSet == b.lfCharSet &&
         a.lfOutPrecision == b.lfOutPrecision && a.lfClipPrecision == b.lfClipPrecision &&
         a.lfQuality == b.lfQuality && a.lfPitchAndFamily == b.lfPitchAndFamily;
}

// Justification after a turn by code, by rows of codes.
constexpr uint8_t kJustify[4][9] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8},  // codes 0, 1
    {8, 7, 6, 5, 4, 3, 2, 1, 0},  // codes 2, 3
    {2, 1, 0, 5, 4, 3, 8, 7, 6},  // codes 4, 7
    {6, 7, 8, 3, 4, 5, 0, 1, 2},  // codes 5, 6
};
constexpr int kJustifyRow[8] = {0, 0, 1, 1, 2, 3, 3, 2};

// The order is significant: SetName takes 4 plus the position as the kind, so KT_NETNAME is 4,
// KT_VALUE is 7 and KT_SHEETNAME is 18. Inserting a name in the middle would renumber those after
// it.
constexpr const char* kKindNames[] = {
    "KT_NETNAME",           "KT_DEVICE",           "KT_PKGTYPE",           "KT_VALUE",
    "KT_ADDIN_LBUTTONDOWN", "KT_ADDIN_LBUTTONUP",  "KT_ADDIN_LBUTTONDBLCLK", "KT_ADDIN_RBUTTONDOWN",
    "KT_ADDIN_RBUTTONUP",   "KT_ADDIN_RBUTTONDBLCLK", "KT_ADDIN_MBUTTONDOWN", "KT_ADDIN_MBUTTONUP",
    "KT_ADDIN_MBUTTONDBLCLK", "KT_SHEETNETNAME",   "KT_SHEETNAME"};

void move_text(CSchText& t, const CPoint& by) {
  t.x += by.x, t.y += by.y;
  t.box.ChangeObject(by);
}

}  // namespace

CSchText::CSchText() : font(default_font()) {}

// With convert zero the text is stored untouched. Otherwise a doubled caret becomes one plain
// caret, while a lone caret or a backslash gets a backslash before it: a^^b^c is stored as a^b\^c.
void CSchText::SetText(const std::string& text, int convert) {
  if (!convert || text.find_first_of("\\^") == std::string::npos) {
    string = text;
    return;
  }
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '^' && i + 1 < text.size() && text[i + 1] == '^') {
      // Skips the second caret of the pair, which would otherwise be read again as a lone one.
      out += '^';
      ++i;
    } else if (c == '^') {
      out += "\\^";
    } else if (c == '\\') {
      out += "\\\\";
    } else {
      out += c;
    }
  }
  string = std::move(out);
}

void CSchText::SetColorIndex(int32_t index) { color = old_color_from_index(index); }

void CSchText::CopyFrom(const CSchText& o) {
  font = o.font;
  string = o.string;
  justification = o.justification;
  visibility = o.visibility;
  rotated = o.rotated;
  x = o.x, y = o.y;
  color = o.color;
  box.CopyFrom(o.box);
  kind = o.kind;
}

int CSchText::IsEqual(const CSchText& o) const {
  return same_font(font, o.font) && string == o.string && justification == o.justification &&
         visibility == o.visibility && rotated == o.rotated && x == o.x && y == o.y &&
         color == o.color && box.IsEqual(o.box) && kind == o.kind;
}

// Codes outside 1 to 7 change nothing. The anchor and box points turn by the code as given;
// justification and direction also depend on whether the text was already rotated.
void CSchText::Orient(int code) {
  if (code <= 0 || code > 7) return;
  CPoint anchor = ApplyOrientation(x, y, code);
  x = anchor.x, y = anchor.y;
  for (CDrawPoint& p : box.points) p = ApplyOrientation(p.x, p.y, code);
  // Adds the quarter turn the text already has, keeping bit 4. Rotated text turned by code 1 gets
  // code 2: justification 0 becomes 8 through row 1, and rotated goes back to 0.
  if (rotated == 1) code = (code & 4) | ((code + 1) & 3);
  // The table has nine columns, so a justification above 8 is kept as it is.
  if (justification <= 8) justification = kJustify[kJustifyRow[code]][justification];
  rotated = code & 1;
  // The font angles are in tenths of a degree, so -900 is a quarter turn; they must follow the
  // rotated flag.
  font.lfEscapement = font.lfOrientation = rotated ? -900 : 0;
}

// Orient takes no centre, so the first shift is turned along with the text and the second is not;
// swapping them gives another position. With code 0 both shifts still apply.
void CSchText::Place(const CPoint& first, int code, const CPoint& second) {
  move_text(*this, first);
  Orient(code);
  move_text(*this, second);
}

void CSchText::SpacesToUnderscores() {
  for (char& c : string)
    if (c == ' ' || c == '\t') c = '_';
}

// Matching ignores case, but the name keeps its spelling. An unlisted name gets the user kind,
// which lists allow more than once.
void CSchAttribute::SetName(const std::string& text) {
  name = text;
  kind = kKindUser;
  for (size_t i = 0; i < std::size(kKindNames); ++i)
    if (same_nocase(text, kKindNames[i])) kind = static_cast<int16_t>(4 + i);
}

void CSchAttribute::SetOldName(const std::string& text, int attached) {
  SetName(model_attribute_name(text, attached != 0));
}

void CSchAttribute::CopyFrom(const CSchAttribute& o) {
  CSchText::CopyFrom(o);
  name = o.name;
}

int CSchAttribute::IsEqual(const CSchAttribute& o) const {
  return CSchText::IsEqual(o) && name == o.name;
}

// Copies by actual type, so an attribute held as a text keeps its name.
std::unique_ptr<CSchText> CopyText(const CSchText& text) {
  if (text.GetType() == kSchAttributeType) {
    auto copy = std::make_unique<CSchAttribute>();
    copy->CopyFrom(static_cast<const CSchAttribute&>(text));
    return copy;
  }
  auto copy = std::make_unique<CSchText>();
  copy->CopyFrom(text);
  return copy;
}

CSchText* CSchObjectList::AddAttribute(const CSchAttribute& a) {
  if (a.kind != kKindUser) {
    if (CSchAttribute* same_kind = FindAttributeKind(a.kind)) {
      // Overwrites the existing item, so its place in the list and pointers to it stay good.
      same_kind->CopyFrom(a);
      return same_kind;
    }
  }
  // An attribute with either name is stored as plain text: its name is dropped and attribute
  // searches no longer find it.
  if (same_nocase(a.name, "TEXT") || same_nocase(a.name, "TXT")) {
    auto text = std::make_unique<CSchText>();
    text->CopyFrom(a);
    items.push_back(std::move(text));
  } else {
    items.push_back(CopyText(a));
  }
  return items.back().get();
}

CSchText* CSchObjectList::AddCopy(const CSchText& text) {
  if (text.GetType() == kSchAttributeType && text.kind != kKindUser) {
    if (CSchAttribute* same_kind = FindAttributeKind(text.kind)) {
      same_kind->CopyFrom(static_cast<const CSchAttribute&>(text));
      return same_kind;
    }
  }
  items.push_back(CopyText(text));
  return items.back().get();
}

// Unlike SetName, this compares case exactly. It returns the first match, or null; the list keeps
// ownership.
CSchAttribute* CSchObjectList::FindAttribute(const std::string& name) const {
  for (const auto& item : items)
    if (item->GetType() == kSchAttributeType && static_cast<CSchAttribute*>(item.get())->name == name)
      return static_cast<CSchAttribute*>(item.get());
  return nullptr;
}

CSchAttribute* CSchObjectList::FindAttributeKind(int kind) const {
  for (const auto& item : items)
    if (item->GetType() == kSchAttributeType && item->kind == kind)
      return static_cast<CSchAttribute*>(item.get());
  return nullptr;
}

void CSchObjectList::CopyFrom(const CSchObjectList& other) {
  // Without this check, copying a list onto itself would empty it before the loop.
  if (&other == this) return;
  RemoveAll();
  for (const auto& item : other.items) items.push_back(CopyText(*item));
}

// Order counts: the same items in another sequence compare unequal.
int CSchObjectList::IsEqual(const CSchObjectList& other) const {
  if (items.size() != other.items.size()) return 0;
  for (size_t i = 0; i < items.size(); ++i) {
    const CSchText& a = *items[i];
    const CSchText& b = *other.items[i];
    // Types must match before the casts below.
    if (a.GetType() != b.GetType()) return 0;
    bool equal = a.GetType() == kSchAttributeType
                     ? static_cast<const CSchAttribute&>(a).IsEqual(static_cast<const CSchAttribute&>(b))
                     : a.IsEqual(b);
    if (!equal) return 0;
  }
  return 1;
}

CDrawObject* CSchDrawList::AddClone(const CDrawObject& object) {
  objects.emplace_back(object.Clone());
  return objects.back().get();
}

void CSchDrawList::CopyFrom(const CSchDrawList& other) {
  if (&other == this) return;
  RemoveAll();
  for (const auto& o : other.objects) AddClone(*o);
}

int CSchDrawList::IsEqual(const CSchDrawList& other) const {
  if (objects.size() != other.objects.size()) return 0;
  for (size_t i = 0; i < objects.size(); ++i)
    if (!objects[i]->IsEqual(*other.objects[i])) return 0;
  return 1;
}
