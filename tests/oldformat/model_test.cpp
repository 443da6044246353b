// The import model: texts and attributes, shapes, gates and pins, symbols
// with their parts, pin refs and table pins, and the ownership rules when
// they are copied, re-linked, cleared and destroyed (ASan and LSan watch).
#include <gtest/gtest.h>

#include <cstring>

#include "addins/oldsheetin/model/package_data.h"
#include "addins/oldsheetin/model/sch_symbol.h"

namespace {

std::unique_ptr<CSchText> text(const std::string& s) {
  auto t = std::make_unique<CSchText>();
  t->string = s;
  return t;
}

TEST(SchText, ConversionOnlyWithTheFlag) {
  struct Row {
    const char* in;
    const char* out;
  } rows[] = {{"a^^b", "a^b"},     {"a^b", "a\\^b"},   {"end^", "end\\^"},
              {"a\\b", "a\\\\b"},  {"^^^", "^\\^"},    {"plain", "plain"},
              {"\\^^", "\\\\^"}};
  for (const Row& r : rows) {
    CSchText t;
    t.SetText(r.in, 1);
    EXPECT_EQ(t.GetString(), r.out) << r.in;
    t.SetText(r.in, 0);
    EXPECT_EQ(t.GetString(), r.in);
  }
}

TEST(SchText, ColorIndexTakesTheLowByte) {
  const std::pair<int, COLORREF> rows[] = {{0, 0x000000}, {1, 0x7F0000}, {7, 0xC0C0C0},
                                           {12, 0x0000FF}, {14, 0x00FFFF}, {15, 0xFFFFFF},
                                           {255, 0xFFFFFF}, {256, 0x000000}, {16, 0xFFFFFF}};
  for (auto [index, color] : rows) {
    CSchText t;
    t.SetColorIndex(index);
    EXPECT_EQ(t.color, color) << index;
  }
}

TEST(SchText, DefaultsAndFont) {
  CSchText t;
  EXPECT_EQ(t.font.lfHeight, 40);
  EXPECT_EQ(t.font.lfWeight, 400);
  EXPECT_EQ(t.font.lfClipPrecision, 16);
  EXPECT_EQ(t.font.lfQuality, 2);
  EXPECT_EQ(t.font.lfPitchAndFamily, 48);
  EXPECT_STREQ(t.font.lfFaceName, "Arial");
  EXPECT_EQ(t.justification, 6);
  EXPECT_EQ(t.color, 0x00FFFFu);
  EXPECT_EQ(t.kind, 2);
  EXPECT_EQ(t.box.GetPoint(2), CPoint(1, 1));
  EXPECT_EQ(CSchAttribute().kind, 3);
  CSchText other;
  std::strcpy(other.font.lfFaceName, "Courier New");
  EXPECT_TRUE(other.IsEqual(t));  // the face name is not compared
  other.font.lfItalic = 1;
  EXPECT_FALSE(other.IsEqual(t));
}

TEST(SchText, OrientTurnsJustificationAndRotation) {
  // Justification 1 (top middle) after each code on an unrotated text.
  const int after[8] = {1, 1, 7, 7, 1, 7, 7, 1};
  for (int code = 0; code < 8; ++code) {
    CSchText t;
    t.justification = 1;
    t.x = 10;
    t.Orient(code);
    EXPECT_EQ(t.justification, after[code]) << code;
    EXPECT_EQ(t.rotated, code & 1) << code;
    EXPECT_EQ(t.font.lfEscapement, (code & 1) ? -900 : 0) << code;
    EXPECT_EQ(CPoint(t.x, t.y), ApplyOrientation(10, 0, code)) << code;
  }
  CSchText t;
  t.Orient(1);
  EXPECT_EQ(t.justification, 6);  // kept
  EXPECT_EQ(t.rotated, 1);
  EXPECT_EQ(t.font.lfOrientation, -900);
  t.Orient(1);  // a rotated text turns on to code 2
  EXPECT_EQ(t.justification, 2);
  EXPECT_EQ(t.rotated, 0);
  EXPECT_EQ(t.font.lfEscapement, 0);
  CSchText mirrored;
  mirrored.justification = 0;
  mirrored.Orient(4);
  EXPECT_EQ(mirrored.justification, 2);
}

TEST(SchText, PlaceMovesTurnsAndMovesAgain) {
  CSchText t;
  t.x = 5, t.y = 0;
  t.box.Set(0, 0, 10, 4);
  t.Place({5, 0}, 1, {100, 200});  // (10, 0) turned to (0, 10)
  EXPECT_EQ(CPoint(t.x, t.y), CPoint(100, 210));
  EXPECT_EQ(t.box.GetPoint(2), CPoint(96, 215));  // (15, 4) -> (-4, 15)
}

TEST(SchAttribute, KindsFromNames) {
  const std::pair<const char*, int> rows[] = {
      {"KT_NETNAME", 4},  {"kt_device", 5},          {"KT_PKGTYPE", 6},
      {"KT_VALUE", 7},    {"KT_ADDIN_LBUTTONDOWN", 8}, {"KT_ADDIN_MBUTTONDBLCLK", 16},
      {"KT_SHEETNETNAME", 17}, {"KT_SHEETNAME", 18}, {"TXT", 3}, {"REFDES", 3}};
  for (auto [name, kind] : rows) {
    CSchAttribute a;
    a.SetName(name);
    EXPECT_EQ(a.kind, kind) << name;
    EXPECT_EQ(a.name, name);
  }
}

TEST(SchAttribute, OldNames) {
  struct Row {
    const char* old;
    int attached;
    const char* name;
    int kind;
  } rows[] = {{"VALUE", 0, "KT_VALUE", 7},      {"KT_VALUE", 0, "USR_KT_VALUE", 3},
              {"LABEL", 0, "KT_NETNAME", 4},    {"LABEL", 1, "LABEL", 3},
              {"WIRELABEL", 1, "KT_NETNAME", 4}, {"WIRELABEL", 0, "WIRELABEL", 3},
              {"pkg_type", 0, "KT_PKGTYPE", 6}};
  for (const Row& r : rows) {
    CSchAttribute a;
    a.SetOldName(r.old, r.attached);
    EXPECT_EQ(a.name, r.name) << r.old;
    EXPECT_EQ(a.kind, r.kind) << r.old;
  }
}

TEST(SchObjectList, TextsAndKindsWhenAdded) {
  CSchObjectList list;
  CSchAttribute txt;
  txt.SetName("tXt");
  txt.string = "note";
  CSchText* stored = list.AddAttribute(txt);
  EXPECT_EQ(stored->GetType(), kSchTextType);
  EXPECT_EQ(stored->string, "note");
  CSchAttribute device;
  device.SetName("KT_DEVICE");
  device.string = "7400";
  CSchText* first = list.AddAttribute(device);
  device.SetName("kt_device");
  device.string = "74LS00";
  EXPECT_EQ(list.AddAttribute(device), first);  // replaced, not appended
  ASSERT_EQ(list.items.size(), 2u);
  EXPECT_EQ(list.FindAttribute("kt_device")->string, "74LS00");
  EXPECT_EQ(list.FindAttribute("KT_DEVICE"), nullptr);  // exact name
  EXPECT_EQ(list.FindAttributeKind(5), first);
  CSchAttribute user;
  user.SetName("TOL");
  list.AddAttribute(user);
  list.AddAttribute(user);  // user attributes are appended
  EXPECT_EQ(list.items.size(), 4u);
  list.AddCopy(*text("free"));
  EXPECT_EQ(list.items.back()->GetType(), kSchTextType);

  CSchObjectList copy;
  copy.CopyFrom(list);
  EXPECT_TRUE(copy.IsEqual(list));
  copy.items[1]->x = 1;
  EXPECT_FALSE(copy.IsEqual(list));
}

TEST(SchPin, ElectricalTypeAndItsStyleRule) {
  struct Row {
    const char* name;
    uint8_t style_before, type, style_after;
  } rows[] = {{"in", 0, 0, 0}, {"PAS", 0, 6, 0}, {"BI", 5, 4, 4}, {"OUT", 5, 1, 5},
              {"IN", 5, 0, 5}, {"TRI", 7, 5, 4}, {"NC", 1, 8, 1}, {"pwr", 4, 7, 4}};
  for (const Row& r : rows) {
    CSchPin pin;
    pin.style = r.style_before;
    pin.SetElectricalType(r.name);
    EXPECT_EQ(pin.type, r.type) << r.name;
    EXPECT_EQ(pin.style, r.style_after) << r.name;
  }
  CSchSymbolPin symbol_pin;
  symbol_pin.SetElectricalType("oc");
  EXPECT_EQ(symbol_pin.type, 2);
}

TEST(SchPin, PinNumbersPerCommaPiece) {
  const std::pair<const char*, std::vector<std::string>> rows[] = {
      {"1,2,3", {"1", "2", "3"}}, {"1,", {"1", ""}}, {"", {""}}, {"1|2|3", {"1|2|3"}}, {",,", {"", "", ""}}};
  for (const auto& [s, pieces] : rows) {
    CSchPin pin;
    auto t = text(s);
    t->color = 0x123456;
    pin.SetPinNumbers(*t);
    std::vector<std::string> got;
    for (const auto& n : pin.numbers) got.push_back(n->string);
    EXPECT_EQ(got, pieces) << s;
    EXPECT_EQ(pin.numbers[0]->color, 0x123456u);
  }
}

TEST(SchShape, DefaultsClearAndCopy) {
  CSchShape shape;
  ASSERT_EQ(shape.gates.size(), 1u);
  EXPECT_EQ(shape.gates[0]->refText.string, "$");
  ASSERT_EQ(shape.items.size(), 3u);
  for (const char* name : {"KT_DEVICE", "KT_PKGTYPE", "KT_VALUE"})
    EXPECT_EQ(shape.FindAttribute(name)->string, "-") << name;
  shape.name = "7400";
  shape.gates[0]->copies = 4;
  shape.gates[0]->drawing.AddClone(CMkLine());
  CSchPin pin;
  pin.x = 0, pin.y = 50, pin.side = 2;
  pin.SetPinNumbers(*text("1,4,9,12"));
  shape.gates[0]->AddPin(pin);
  CSchShape copy;
  copy.CopyFrom(shape);
  EXPECT_TRUE(copy.IsEqual(shape));
  copy.gates[0]->pins[0]->numbers[2]->string = "10";
  EXPECT_FALSE(copy.IsEqual(shape));
  shape.Clear();
  EXPECT_TRUE(shape.gates.empty());
  EXPECT_EQ(shape.items.size(), 3u);
  EXPECT_EQ(shape.FindAttribute("KT_VALUE")->string, "-");
}

TEST(SchGate, FreePinPlacesInStepsOfTwentyFive) {
  CSchGate gate;
  gate.frame.Set(0, 0, 100, 100);
  CPoint at;
  int side = -1;
  gate.FindFreePinPlace(&at, &side);  // no pins: frame point 0 on side 2
  EXPECT_EQ(at, CPoint(0, 0));
  EXPECT_EQ(side, 2);
  for (auto [x, y, s] : {std::tuple{0, 0, 2}, {100, 0, 0}, {0, 25, 2}, {100, 50, 0}}) {
    CSchPin pin;
    pin.x = x, pin.y = y, pin.side = s;
    gate.AddPin(pin);
  }
  EXPECT_EQ(gate.PlaceIsFree({0, 0}, 2), 0);
  EXPECT_EQ(gate.PlaceIsFree({55, 0}, 2), 0);  // moved onto the left side it is (0, 0)
  EXPECT_EQ(gate.PlaceIsFree({0, 0}, 3), 0);  // (0, 0) again on the bottom side
  EXPECT_EQ(gate.PlaceIsFree({50, 0}, 3), 1);
  gate.FindFreePinPlace(&at, &side);
  EXPECT_EQ(at, CPoint(100, 25));  // y 0: both taken; y 25: left taken, right free
  EXPECT_EQ(side, 0);
  // Fill both sides: the search goes on along the bottom, then the top.
  for (auto [x, y, s] : {std::tuple{100, 25, 0}, {0, 50, 2}, {0, 0, 3}}) {
    CSchPin pin;
    pin.x = x, pin.y = y, pin.side = s;
    gate.AddPin(pin);
  }
  gate.FindFreePinPlace(&at, &side);
  EXPECT_EQ(at, CPoint(0, 50));  // x 0: bottom taken, top (y 50 on side 1) free
  EXPECT_EQ(side, 1);
}

TEST(SchObjects, TypeCodesAndPins) {
  CSchSheet sheet;
  CSchPart part;
  CSchWire wire;
  CSchBus bus;
  CSchPin pin;
  CSchGraphicLine line;
  CSchText text_object;
  CSchAttribute attribute;
  CSchShape shape;
  CSchPinRef ref;
  CSchSymbolPin symbol_pin;
  const std::pair<const CSchObject*, int> rows[] = {
      {&shape, 0}, {&part, 1}, {&wire, 2},  {&bus, 3},         {&pin, 5},
      {&sheet, 6}, {&line, 8}, {&text_object, 11}, {&attribute, 12}, {&ref, 0}};
  for (auto [object, type] : rows) EXPECT_EQ(object->GetType(), type);
  EXPECT_EQ(pin.IsPin() + ref.IsPin() + symbol_pin.IsPin(), 3);
  EXPECT_EQ(shape.IsPin() + part.IsPin() + text_object.IsPin(), 0);
}

TEST(SchSymbol, TablePinNamesAndNumbers) {
  CSchSymbol symbol;
  CSchSymbolPin pin;
  pin.nameText.string = "A";
  pin.number = 3;
  EXPECT_EQ(symbol.AddPin(pin)->GetName(), "A");
  EXPECT_EQ(symbol.AddPin(pin)->GetName(), "A_1");
  EXPECT_EQ(symbol.AddPin(pin)->GetName(), "A_1_2");
  pin.nameText.string = "";
  CSchSymbolPin* unnamed = symbol.AddPin(pin);
  EXPECT_EQ(unnamed->GetName(), "KT");
  EXPECT_EQ(unnamed->nameText.visibility, 0);
  EXPECT_EQ(symbol.FindPin("a_1")->number, 4);  // numbers 3, 4, 5, 6
  EXPECT_EQ(symbol.NextFreeNumber(3), 7);
  EXPECT_EQ(symbol.NextFreeNumber(1), 1);
  std::vector<std::string> order;
  size_t pos = 0;
  std::string name;
  while (CSchSymbolPin* p = symbol.NextPin(pos, &name)) {
    EXPECT_EQ(p->owner, &symbol);
    order.push_back(name);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"A", "A_1", "A_1_2", "KT"}));
}

// A 7400-like shape: one gate in four copies, pins "1,4,9,12" and
// "2,5,10,13", a pin tied to others ("3|6", one number for all copies
// would be too few: it has two), and a hidden power pin.
void quad_gate(CSchShape& shape) {
  shape.name = "7400";
  CSchGate& gate = *shape.gates[0];
  gate.copies = 4;
  gate.frame.Set(0, 0, 100, 100);
  const struct {
    int x, y, side;
    const char* numbers;
    uint8_t style;
  } pins[] = {{0, 25, 2, "1,4,9,12", 0}, {0, 75, 2, "2,5,10,13", 0},
              {100, 50, 0, "3|6,8|11", 0}, {50, 100, 1, "14,14,14,14", 8}};
  for (const auto& p : pins) {
    CSchPin pin;
    pin.x = p.x, pin.y = p.y, pin.side = p.side, pin.style = p.style;
    pin.SetPinNumbers(*text(p.numbers));
    gate.AddPin(pin);
  }
}

TEST(SchSymbol, ComponentOfAMultiCopyShape) {
  CSchShape shape;
  quad_gate(shape);
  shape.gates[0]->refText.string.clear();
  CSchSymbol symbol(shape);
  EXPECT_EQ(shape.gates[0]->refText.string, "$");  // set on the shape's gate itself
  EXPECT_EQ(shape.gates[0]->refText.y, 100);
  ASSERT_EQ(symbol.parts.size(), 4u);
  // Pins 1,4,9,12 and 2,5,10,13 and 3|6, 8|11, and 14 once.
  EXPECT_EQ(symbol.PinCount(), 11u);
  const char* expected[4][4] = {{"1", "2", "3|6", "14"}, {"4", "5", "8|11", "14"},
                                {"9", "10", nullptr, "14"}, {"12", "13", nullptr, "14"}};
  for (size_t c = 0; c < 4; ++c) {
    const CSchPart& part = *symbol.parts[c];
    EXPECT_EQ(part.owner, nullptr);
    EXPECT_EQ(part.refText.string, "$");
    std::vector<std::string> names;
    for (const auto& ref : part.pinRefs) {
      names.push_back(ref->symbolPin->GetName());
      EXPECT_EQ(ref->symbolPin->owner, nullptr);  // a private copy until linked
      EXPECT_EQ(ref->visible, ref->pin->style & 8 ? 0 : 1);
    }
    std::vector<std::string> want;
    for (const char* n : expected[c])
      if (n) want.push_back(n);
    EXPECT_EQ(names, want) << c;
  }
  // Linked to its symbol, a part's refs share the table pins.
  CSchPart* part = symbol.parts[1];
  part->SetOwner(&symbol);
  EXPECT_EQ(part->pinRefs[0]->symbolPin, symbol.FindPin("4"));
  EXPECT_EQ(symbol.FindPin("4")->refs.size(), 1u);
  EXPECT_EQ(part->FindPinRef("8|11"), part->pinRefs[2].get());
  part->SetOwner(nullptr);  // back to private copies; the table pin survives by its owner
  EXPECT_TRUE(symbol.FindPin("4")->refs.empty());
  EXPECT_EQ(symbol.parts.size(), 3u);  // it left the symbol: it is its holder's now
  delete part;
}

TEST(SchPart, LinkByNameThenByNumberElseAPrivateCopy) {
  CSchSymbol symbol;
  CSchSymbolPin pin;
  pin.nameText.string = "A";
  pin.number = 1;
  symbol.AddPin(pin);
  pin.nameText.string = "B";
  pin.number = 2;
  symbol.AddPin(pin);
  CSchPart part;
  part.SetOwner(&symbol);
  CSchPinRef ref;
  CSchSymbolPin* loose = new CSchSymbolPin;
  loose->nameText.string = "b";  // found by name, without case
  ref.Refer(loose);
  EXPECT_EQ(part.AddPinRef(ref)->symbolPin, symbol.FindPin("B"));
  loose = new CSchSymbolPin;
  loose->nameText.string = "X";
  loose->number = 1;  // found by number: pin A takes the name
  ref.Refer(loose);
  CSchPinRef* by_number = part.AddPinRef(ref);
  EXPECT_EQ(by_number->symbolPin, symbol.FindPin("A"));
  EXPECT_EQ(symbol.FindPin("A")->GetName(), "X");
  EXPECT_EQ(symbol.FindPin("X"), nullptr);  // the table key stays
  loose = new CSchSymbolPin;
  loose->nameText.string = "Y";
  loose->number = 9;  // neither: a private copy
  ref.Refer(loose);
  CSchPinRef* orphan = part.AddPinRef(ref);
  EXPECT_EQ(orphan->symbolPin->owner, nullptr);
  EXPECT_EQ(orphan->symbolPin->GetName(), "Y");
  EXPECT_EQ(symbol.PinCount(), 2u);
  orphan->items.push_back(text("net"));
  EXPECT_EQ(orphan->symbolPin->GetRefTextCount(), 1);
  EXPECT_EQ(orphan->symbolPin->GetRefText(0)->string, "net");
  EXPECT_EQ(orphan->symbolPin->GetRefText(1), nullptr);
}

// Shape, symbol and two placed parts on a sheet; then copies, re-links and
// clears in the orders that once left pointers to freed objects. The
// sanitizers report any object freed twice, used after its end or leaked.
TEST(SchModel, OwnershipThroughCopiesRelinksAndClears) {
  CSchShape shape;
  quad_gate(shape);
  auto sheet = std::make_unique<CSchSheet>();
  auto symbol = std::make_unique<CSchSymbol>(shape);
  symbol->refText.string = "U1";
  // Place two parts: the sheet holds them, the symbol is their owner.
  for (int i = 0; i < 2; ++i) {
    auto placed = std::make_unique<CSchPart>();
    placed->CopyFrom(*symbol->parts[i]);
    placed->SetOwner(symbol.get());
    sheet->contents.push_back(std::move(placed));
  }
  ASSERT_EQ(symbol->parts.size(), 6u);
  CSchSymbolPin* pin1 = symbol->FindPin("1");
  ASSERT_EQ(pin1->refs.size(), 1u);

  // Copies: a symbol copy owns copies of all six parts, unplaced.
  CSchSymbol copy;
  copy.CopyFrom(*symbol);
  EXPECT_EQ(copy.parts.size(), 6u);
  EXPECT_EQ(copy.PinCount(), symbol->PinCount());
  auto sub = std::make_unique<CSchSheet>();
  sub->CopyFrom(*symbol);
  EXPECT_EQ(sub->parts.size(), 1u);
  CSchSheet empty_sheet;
  empty_sheet.CopyFrom(CSchSymbol());  // a symbol without parts: none
  EXPECT_TRUE(empty_sheet.parts.empty());

  // Re-link a placed part to the copy, and back.
  auto* placed0 = static_cast<CSchPart*>(sheet->contents[0].get());
  placed0->SetOwner(&copy);
  EXPECT_EQ(placed0->pinRefs[0]->symbolPin, copy.FindPin("1"));
  EXPECT_TRUE(pin1->refs.empty());
  EXPECT_EQ(symbol->parts.size(), 5u);
  placed0->SetOwner(symbol.get());
  EXPECT_EQ(placed0->pinRefs[0]->symbolPin, pin1);

  // The symbol goes first: its table pins live on through the placed refs.
  symbol.reset();
  EXPECT_EQ(placed0->owner, nullptr);
  EXPECT_EQ(pin1->owner, nullptr);
  EXPECT_EQ(pin1->refs.size(), 1u);
  EXPECT_EQ(pin1->GetName(), "1");

  // A placed part of the copy destroyed with its sheet leaves the copy's list.
  auto* placed1 = static_cast<CSchPart*>(sheet->contents[1].get());
  placed1->SetOwner(&copy);
  EXPECT_EQ(copy.parts.size(), 7u);
  sub->contents.push_back(std::move(sheet));
  sub.reset();
  EXPECT_EQ(copy.parts.size(), 6u);
  copy.Clear();
  EXPECT_EQ(copy.PinCount(), 0u);
  EXPECT_EQ(shape.gates[0]->pins.size(), 4u);
}

TEST(SchModel, ClearingAPartOrARefReleasesItsPins) {
  CSchShape shape;
  quad_gate(shape);
  CSchSymbol symbol(shape);
  CSchPart& part = *symbol.parts[0];
  part.SetOwner(&symbol);
  CSchSymbolPin* pin = symbol.FindPin("1");
  EXPECT_EQ(pin->refs.size(), 1u);
  part.pinRefs[0]->Clear();
  EXPECT_TRUE(pin->refs.empty());
  EXPECT_EQ(part.pinRefs[0]->symbolPin, nullptr);
  part.Clear();  // leaves its owner's list; nobody owns it now
  EXPECT_EQ(part.owner, nullptr);
  EXPECT_EQ(symbol.parts.size(), 3u);
  delete &part;
}

TEST(SchModel, SwapValueOfAPinNumberText) {
  CPackageData data;
  data.items.push_back(std::make_unique<CPackageItem>());
  data.items.back()->name = "A";
  data.items.back()->value = 3;
  EXPECT_EQ(data.GetSwapValue(*text("a")), 3);
  EXPECT_EQ(data.GetSwapValue(*text("B")), 0);
}

}  // namespace
