// The host stand-in's part of the old-format import: the slots only the
// import calls, the Add-then-Get rule, and the saved result's round trip.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "outside/host/host_objects.h"
#include "shared/registry.h"
#include "tests/addins/fixture.h"
#include "tests/addins/vtable_slot.h"

namespace {

// Callers reach these methods by their position in the interface's virtual table, so a method
// added, removed or moved in a declaration still compiles but shifts the ones behind it, and a
// call would land in another method. The table pins the positions as numbers: AddTopSheet,
// ImportComplete and FindShape, for instance, must stay at 22, 23 and 24.
TEST(HostImportSlots, StandWhereTheImportCallsThem) {
  struct Row {
    const char* what;
    long slot;
    long expected;
  } rows[] = {
      {"Design::GetCurrentShape", slot_of(&IHostDesign::GetCurrentShape), 17},
      {"Design::CreateShape", slot_of(&IHostDesign::CreateShape), 18},
      {"Design::AddTopSheet", slot_of(&IHostDesign::AddTopSheet), 22},
      {"Design::ImportComplete", slot_of(&IHostDesign::ImportComplete), 23},
      {"Design::FindShape", slot_of(&IHostDesign::FindShape), 24},
      {"Sheet::AddWire", slot_of(&IHostSheet::AddWire), 14},
      {"Sheet::AddBus", slot_of(&IHostSheet::AddBus), 15},
      {"Sheet::AddSubSheet", slot_of(&IHostSheet::AddSubSheet), 38},
      {"Sheet::SheetComplete", slot_of(&IHostSheet::SheetComplete), 39},
      {"Sheet::AddAttribute", slot_of(&IHostSheet::AddAttribute), 40},
      {"Sheet::PlaceSymbol", slot_of(&IHostSheet::PlaceSymbol), 41},
      {"Sheet::GetSheetSymbol", slot_of(&IHostSheet::GetSheetSymbol), 43},
      {"Sheet::AddGraphic", slot_of(&IHostSheet::AddGraphic), 44},
      {"Sheet::GetGraphicCount", slot_of(&IHostSheet::GetGraphicCount), 45},
      {"Symbol::SetPosition", slot_of(&IHostSymbol::SetPosition), 9},
      {"Symbol::SetOrientation", slot_of(&IHostSymbol::SetOrientation), 14},
      {"Symbol::RemoveAttribute", slot_of(&IHostSymbol::RemoveAttribute), 23},
      {"Pin::SetVisible", slot_of(&IHostPin::SetVisible), 8},
      {"Pin::SetColor", slot_of(&IHostPin::SetColor), 10},
      {"Pin::AddAttribute", slot_of(&IHostPin::AddAttribute), 14},
      {"Pin::GetPinData", slot_of(&IHostPin::GetPinData), 18},
      {"Pin::RemoveAttribute", slot_of(&IHostPin::RemoveAttribute), 19},
      {"PinData::SetName", slot_of(&IHostPinData::SetName), 10},
      {"PinData::SetGroup", slot_of(&IHostPinData::SetGroup), 15},
      {"PinData::SetType", slot_of(&IHostPinData::SetType), 17},
      {"PinData::SetSwap", slot_of(&IHostPinData::SetSwap), 19},
      {"PinData::SetNumber", slot_of(&IHostPinData::SetNumber), 21},
      {"Wire::AddLabel", slot_of(&IHostWire::AddLabel), 12},
      {"Attribute::SetColor", slot_of(&IHostAttribute::SetColor), 12},
      {"Attribute::SetJustification", slot_of(&IHostAttribute::SetJustification), 14},
      {"Attribute::SetRotated", slot_of(&IHostAttribute::SetRotated), 18},
      {"Attribute::SetPosition", slot_of(&IHostAttribute::SetPosition), 20},
      {"Attribute::SetAttributeFlag", slot_of(&IHostAttribute::SetAttributeFlag), 25},
      {"Attribute::Refresh", slot_of(&IHostAttribute::Refresh), 26},
      {"Shape::AddSubShape", slot_of(&IHostShape::AddSubShape), 16},
      {"Shape::AddAttribute", slot_of(&IHostShape::AddAttribute), 20},
      {"Shape::GetNameAttribute", slot_of(&IHostShape::GetNameAttribute), 21},
      {"SubShape::SetFrame", slot_of(&IHostSubShape::SetFrame), 19},
      {"SubShape::AddPin", slot_of(&IHostSubShape::AddPin), 20},
      {"SubShape::AddAttribute", slot_of(&IHostSubShape::AddAttribute), 24},
      {"ShapePin::GetSwap", slot_of(&IHostShapePin::GetSwap), 13},
      {"ShapePin::GetGroup", slot_of(&IHostShapePin::GetGroup), 15},
      {"ShapePin::AddAttribute", slot_of(&IHostShapePin::AddAttribute), 27},
      {"Graphics::AddArc", slot_of(&IHostGraphics::AddArc), 16},
      {"Graphics::AddPie", slot_of(&IHostGraphics::AddPie), 18},
      {"Graphics::AddRectangle", slot_of(&IHostGraphics::AddRectangle), 20},
      {"Graphics::AddLine", slot_of(&IHostGraphics::AddLine), 23},
      {"Graphics::AddPolygon", slot_of(&IHostGraphics::AddPolygon), 26},
      {"Graphics::AddPolyline", slot_of(&IHostGraphics::AddPolyline), 29},
      {"Graphics::AddEllipse", slot_of(&IHostGraphics::AddEllipse), 32},
  };
  // EXPECT lets the loop go on after a mismatch, so one run names every moved slot. Several
  // failing rows of one interface, all off by the same amount, point to a single insertion or
  // removal before the first of them.
  for (const Row& r : rows) EXPECT_EQ(r.slot, r.expected) << r.what;
}

// The result is a new string that the caller has to free; wrap it in Text unless something else
// frees it.
BSTR B(const char* s) { return bstr_from_utf8(s); }

// Owns one BSTR for the length of a statement. In CreateShape(Text("NAND"), 1) the temporary lives
// until the call has returned and is freed at the semicolon, so the string must not be kept beyond
// that.
struct Text {
  explicit Text(const char* s) : b(B(s)) {}
  ~Text() { SysFreeString(b); }
  operator BSTR() const { return b; }
  BSTR b;
};

// Works on whatever attribute the caller fetched last; the pointer is only borrowed from the
// caller's ComPtr for the two calls.
void set_attribute(IHostAttribute* a, const char* name, const char* value) {
  a->SetName(Text(name));
  a->SetValue(Text(value));
}

// Packs numbers into a one-dimensional array of 32-bit integers, x and y in turn, so {0, 0, 10,
// 10, 20, 0} is three points in six elements. The caller owns the result and must release it with
// VariantClear.
VARIANT points(std::initializer_list<LONG> values) {
  VARIANT v;
  VariantInit(&v);
  SAFEARRAY* a = SafeArrayCreateVector(VT_I4, 0, static_cast<uint32_t>(values.size()));
  // The vector's elements lie in one block of exactly values.size() numbers, so they can be filled
  // through a moving pointer; pvData itself stays at the start.
  LONG* data = static_cast<LONG*>(a->pvData);
  for (LONG x : values) *data++ = x;
  // The type tag is what makes VariantClear free the array. Left at the empty type set by
  // VariantInit, the array would leak.
  v.vt = VT_ARRAY | VT_I4;
  v.parray = a;
  return v;
}

// Builds what an import of a two-gate shape and a sub-sheet would build.
void build(IHostDesign* design) {
  LONG not_found = 0;
  design->CreateShape(Text("NAND"), 1);
  ComPtr<IHostShape> shape;
  ASSERT_EQ(design->GetCurrentShape(shape.out()), S_OK);
  // S_OK alone does not prove that there is an object, since a Get call can succeed and hand back
  // null. The pointer is therefore checked apart from the result.
  ASSERT_TRUE(shape);
  ComPtr<IHostAttribute> a;
  shape->GetNameAttribute(a.out());
  set_attribute(a.get(), "", "NAND");
  // The new attribute becomes the current one, and GetAttribute then points a at it instead of at
  // the name attribute. Without that fetch the next set_attribute would overwrite the shape's
  // name.
  shape->AddAttribute();
  shape->GetAttribute(a.out());
  set_attribute(a.get(), "KT_DEVICE", "7400");
  // The 2 is the number of copies and the 3 the gate, saved as "copies 2 gate 3". The two copies
  // give the pin below two numbers and U1 its two sections.
  shape->AddSubShape(Text("A"), 2, 3);
  ComPtr<IHostSubShape> sub;
  ASSERT_EQ(shape->GetSubShape(sub.out()), S_OK);
  ASSERT_TRUE(sub);
  sub->SetFrame(-100, -50, 100, 50);
  // The arguments are type, style, side, swap, group, color, x and y. The saved line shows the
  // same order, with 0x7F7F00 written in decimal as 8355584.
  sub->AddPin(4, 8, 1, 2, 5, 0x7F7F00, -100, 0);
  ComPtr<IHostShapePin> pin;
  ASSERT_EQ(sub->GetPin(pin.out()), S_OK);
  ASSERT_TRUE(pin);
  LONG count = 0;
  pin->GetPinNumberCount(&count);
  EXPECT_EQ(count, 2);  // one per copy
  const char* numbers[] = {"1", "4"};
  for (LONG j = 0; j < count; ++j) {
    LONG st = 0;
    // GetPinNumber answers for the selected copy, so each round selects first. Copy 0 gets "1" and
    // copy 1 gets "4".
    pin->SelectPinNumber(j, &st);
    pin->GetPinNumber(a.out());
    a->SetValue(Text(numbers[j]));
  }
  pin->AddAttribute();
  pin->GetAttribute(a.out());
  set_attribute(a.get(), "KT_PINNAME", "IN");
  ComPtr<IHostGraphics> g;
  sub->GetGraphics(g.out());
  g->AddLine(0, 0, 10, 0, 4, 0, 255);
  VARIANT p = points({0, 0, 10, 10, 20, 0});
  g->AddPolygon(&p, 1, 0, 255, 1, 255);
  // The array is freed while the design lives on, yet the points must still be in the saved text,
  // so AddPolygon has to keep its own copy.
  VariantClear(&p);
  // Shape names are found without regard to case.
  design->FindShape(Text("nand"), &not_found);
  // not_found started at 0, so this check would also pass if the call wrote nothing. The lookup of
  // NOR, which must change it to 1, shows that the call does write.
  EXPECT_EQ(not_found, 0);
  design->FindShape(Text("NOR"), &not_found);
  EXPECT_EQ(not_found, 1);

  design->AddTopSheet(Text("TOP"), Text("top.sch"), 25, -500, -400, 500, 400);
  ComPtr<IHostSheet> top;
  ASSERT_EQ(design->GetTopSheet(top.out()), S_OK);
  ASSERT_TRUE(top);
  ComPtr<IHostSymbol> sym;
  top->GetSheetSymbol(sym.out());
  EXPECT_TRUE(sym);  // the top sheet's own, standing alone
  // The last argument is the zero-based section: 1 picks the second copy of the gate, hence the
  // section letter "B" and the pin number "4" checked below. The shape is found as "nand", but the
  // part records it as "NAND".
  top->PlaceSymbol(Text("nand"), Text("U1"), 0, 1);
  ASSERT_EQ(top->GetSymbol(sym.out()), S_OK);
  ASSERT_TRUE(sym);
  sym->SetPosition(100, 200);
  sym->SetOrientation(3);
  ComPtr<IHostAttribute> section;
  sym->GetSection(section.out());
  BSTR letter = nullptr;
  section->GetValue(&letter);
  EXPECT_EQ(utf8_from_bstr(letter), "B");
  SysFreeString(letter);
  section->SetAttributeFlag(0);
  // The later call wins: the section is saved with "flag 1".
  section->SetAttributeFlag(1);
  sym->AddAttribute();
  sym->GetAttribute(a.out());
  set_attribute(a.get(), "KT_VALUE", "7400N");
  sym->AddAttribute();
  sym->GetAttribute(a.out());
  set_attribute(a.get(), "OLD", "x");
  // The attribute is identified by its name here. The test that calls build makes sure that OLD
  // appears nowhere in the saved text.
  sym->RemoveAttribute(-1, Text("OLD"));
  LONG pins = 0, st = 0;
  sym->GetPinCount(&pins);
  // The symbol was given no pins directly; its one pin comes from the pin added to the sub-shape.
  ASSERT_EQ(pins, 1);
  sym->SelectPin(0, &st);
  ComPtr<IHostPin> hp;
  sym->GetPin(hp.out());
  ASSERT_TRUE(hp);
  hp->SetVisible(0);
  hp->SetColor(0x7F7F00);
  hp->GetNumberAttribute(a.out());
  BSTR num = nullptr;
  a->GetValue(&num);
  EXPECT_EQ(utf8_from_bstr(num), "4");  // numbered from copy 1
  SysFreeString(num);
  ComPtr<IHostPinData> data;
  hp->GetPinData(data.out());
  ASSERT_TRUE(data);
  // The five values differ so that a mixed-up field shows. They are saved as name, number, group,
  // type and swap, giving "IN" 7 1 4 2, which is not the order of these calls.
  data->SetName(Text("IN"));
  data->SetGroup(1);
  data->SetType(4);
  data->SetSwap(2);
  data->SetNumber(7);

  top->AddWire(0, 0, 100, 0);
  ComPtr<IHostWire> wire;
  top->GetWire(wire.out());
  ASSERT_TRUE(wire);
  wire->AddLabel();
  wire->GetLabel(a.out());
  ASSERT_TRUE(a);
  set_attribute(a.get(), "KT_NETNAME", "N1");
  a->SetPosition(50, 5);
  a->Refresh();
  top->AddBus(0, 10, 100, 10);
  top->AddAttribute();
  top->GetAttribute(a.out());
  set_attribute(a.get(), "TEXT", "Title");
  VARIANT line = points({0, 0, 50, 50, 99});  // a last value without partner is dropped
  // The 2 counts points, not numbers: the five values make two whole pairs, saved as "points 0 0
  // 50 50".
  top->AddGraphic(8, &line, 2, 1, 4, 0xFF, 0, 0xFFFFFF);
  VariantClear(&line);

  // One call makes more than a sheet: a part and a shape, both called SUB1, come with it, and the
  // sheet's symbol leads to that part.
  top->AddSubSheet(Text("SUB1"), Text("sub1.sch"), 10, 0, 0, 400, 300);
  ComPtr<IHostSheet> subsheet;
  ASSERT_EQ(top->GetSubSheet(subsheet.out()), S_OK);
  ASSERT_TRUE(subsheet);
  subsheet->GetSheetSymbol(sym.out());
  ASSERT_TRUE(sym);
  ComPtr<IHostPart> part;
  sym->GetPart(part.out());
  ASSERT_TRUE(part);
  LONG has = 0;
  part->HasSubSheet(&has);
  EXPECT_EQ(has, 1);
  // Completion runs from the inside out: the sub-sheet, then its parent, then the design.
  subsheet->SheetComplete();
  top->SheetComplete();
  design->ImportComplete();
}

// Checks the outcome in four ways: the model itself, fragments of the saved text, a second save
// after reading that text back, and the call log.
TEST(HostImport, BuildsWhatTheImportAsksAndSavesItLosslessly) {
  auto d = std::make_shared<host::Design>();
  auto log = std::make_shared<host::CallLog>();
  {
    ComPtr<IHostDesign> design = ComPtr<IHostDesign>::adopt(host::make_design(d, log));
    // The block drops the interface object before the model is examined; d keeps the model alive.
    // A failed ASSERT inside build ends build only, so the checks below still run on whatever was
    // built.
    build(design.get());
  }
  const host::Part* u1 = host::find_part(*d, "U1");
  ASSERT_TRUE(u1);
  // This value was set only through the KT_VALUE attribute of the placed symbol, so the part must
  // take it from there.
  EXPECT_EQ(u1->value, "7400N");
  EXPECT_EQ(u1->sections, 2);
  EXPECT_EQ(u1->shape, "NAND");
  std::string text = host::format_design(*d);
  const char* expected[] = {
      "part \"U1\" shape \"NAND\" value \"7400N\" sections 2\r\n",
      "part \"SUB1\" shape \"SUB1\" subsheet \"SUB1\"\r\n",
      "shape \"NAND\" {\r\n  name \"\" \"NAND\"\r\n  attribute \"KT_DEVICE\" \"7400\"\r\n",
      "subshape \"A\" copies 2 gate 3 extents -100 -50 100 50 {\r\n",
      "graphic 9 color 255 fill 1 255 points 0 0 10 10 20 0\r\n",
      "pin type 4 style 8 side 1 swap 2 group 5 color 8355584 at -100 0 {\r\n"
      "      number \"\" \"1\"\r\n      number \"\" \"4\"\r\n"
      "      attribute \"KT_PINNAME\" \"IN\"\r\n",
      "sheet \"TOP\" file \"top.sch\" grid 25 extents -500 -400 500 400 {\r\n",
      "sheetsymbol \"\" section 0 at 0 0 orientation 0 {\r\n",
      "symbol \"U1\" section 1 at 100 200 orientation 3 {\r\n    section \"\" \"B\" flag 1\r\n"
      "    attribute \"KT_VALUE\" \"7400N\"\r\n    pin visible 0 color 8355584 {\r\n"
      "      number \"\" \"4\"\r\n      data \"IN\" 7 1 4 2\r\n",
      "label \"KT_NETNAME\" \"N1\" at 50 5\r\n",
      "graphic 8 style 1 width 4 color 255 fill 0 16777215 points 0 0 50 50\r\n",
      "sheet \"SUB1\" file \"sub1.sch\" part \"SUB1\" grid 10 extents 0 0 400 300 {\r\n",
  };
  // The fragments are searched for one by one, so their order in the file is not tested. Those
  // that span several lines do prove that nothing stands between these lines.
  for (const char* e : expected) EXPECT_NE(text.find(e), std::string::npos) << e << "\n" << text;
  EXPECT_EQ(text.find("OLD"), std::string::npos);
  host::Design again;
  std::string error;
  ASSERT_TRUE(host::parse_design(text, &again, &error)) << error;
  // Comparing text with text misses a field that the writer leaves out both times; the fragments
  // above cover that side.
  EXPECT_EQ(host::format_design(again), text);
  // Every call is in the log.
  bool created = false, placed = false;
  for (const std::string& l : log->lines) {
    created = created || l == "Design.CreateShape(\"NAND\", 1)";
    // The log holds the argument as it was passed, "nand", not the name of the shape that was
    // found.
    placed = placed || l == "Sheet.PlaceSymbol(\"nand\", \"U1\", 0, 1)";
  }
  EXPECT_TRUE(created);
  EXPECT_TRUE(placed);
}

TEST(HostImport, PlaceSymbolWithoutTheShapeGivesNoSymbol) {
  auto d = std::make_shared<host::Design>();
  auto log = std::make_shared<host::CallLog>();
  ComPtr<IHostDesign> design = ComPtr<IHostDesign>::adopt(host::make_design(d, log));
  design->AddTopSheet(Text("TOP"), Text(""), 10, 0, 0, 10, 10);
  ComPtr<IHostSheet> top;
  design->GetTopSheet(top.out());
  ASSERT_TRUE(top);
  // A failed placement must leave nothing behind: no current symbol on the sheet and no part U9 in
  // the design.
  EXPECT_NE(top->PlaceSymbol(Text("NONE"), Text("U9"), 0, 0), S_OK);
  ComPtr<IHostSymbol> sym;
  top->GetSymbol(sym.out());
  EXPECT_FALSE(sym);
  EXPECT_FALSE(host::find_part(*d, "U9"));
}

}  // namespace

namespace {

class HostRunImport : public ConfigDirTest {};

TEST_F(HostRunImport, StoresItsOwnPathAndImportsIntoTheOpenDesign) {
  std::string schematic = dir_ + "/open.txt";
  // The stream is a temporary, closed at the end of the statement, so the file is complete before
  // the runner opens it.
  std::ofstream(schematic) << "schematic 1\npart \"R1\"\n";
  std::string out;
  int status = run_hostrun({"--register", module_path("oldsheetin"), "--schematic", schematic,
                            "--addin", "oldsheetin.MkAddIn.1", "--run", "oldsheetinCommandMethod",
                            "--file", dir_ + "/none.sch", "--save", dir_ + "/saved.txt"},
                           dir_ + "/out.txt", &out);
  // none.sch is never created in the fresh directory, so the import fails with status 1, but the
  // runner must still write the --save file.
  EXPECT_EQ(status, 1) << out;
  std::ifstream saved(dir_ + "/saved.txt");
  std::stringstream s;
  s << saved.rdbuf();
  EXPECT_NE(s.str().find("part \"R1\""), std::string::npos) << s.str();  // the open design kept
  // The child process and this test share one registry through KORVANTI_HOME, which the fixture
  // sets before the runner starts. The empty default makes a missing entry fail the comparison.
  CRegistry registry("Software\\Korvanti Technology BV\\");
  EXPECT_EQ(std::string(registry.GetStringFromReg("Directories", "Morvisk", "")),
            std::string(SV_BIN_DIR) + "/hostrun");
}

}  // namespace
