// The host stand-in: interface slot order, the schematic file format, the
// model objects, and the runner end to end.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "addins/framework/command_handler.h"
#include "outside/host/host_app.h"
#include "outside/host/host_objects.h"
#include "tests/addins/fixture.h"
#include "tests/addins/vtable_slot.h"

namespace {

// The rows sample each interface instead of listing it, since an insertion moves all later slots.
// A method added to IHostSheet between GetName and GetShape would leave GetName at 9 but push
// GetShape, GetJunctionNet, GetGraphic and GetSymbolTag off 28, 37, 48 and 49.
TEST(HostInterfaces, SlotsStandWhereTheHostExpectsThem) {
  struct Row {
    const char* what;
    long slot;
    long expected;
  } rows[] = {
      {"IHostAddIn::DisconnectAddIn", slot_of(&IHostAddIn::DisconnectAddIn), 5},
      {"IHostApplication::RegisterToolbarAddIn", slot_of(&IHostApplication::RegisterToolbarAddIn), 7},
      {"IHostApplication::GetActiveDesign", slot_of(&IHostApplication::GetActiveDesign), 11},
      {"IHostApplication::AddToolbarButton", slot_of(&IHostApplication::AddToolbarButton), 14},
      {"IHostApplication::RegisterImportType", slot_of(&IHostApplication::RegisterImportType), 22},
      {"IHostApplication::GetSelectedSymbol", slot_of(&IHostApplication::GetSelectedSymbol), 26},
      {"IHostApplication::HostMessageBox", slot_of(&IHostApplication::HostMessageBox), 29},
      {"IHostDesign::GetPath", slot_of(&IHostDesign::GetPath), 16},
      {"IHostDesign::SelectTopSheet", slot_of(&IHostDesign::SelectTopSheet), 21},
      {"IHostSheet::GetName", slot_of(&IHostSheet::GetName), 9},
      {"IHostSheet::GetShape", slot_of(&IHostSheet::GetShape), 28},
      {"IHostSheet::GetJunctionNet", slot_of(&IHostSheet::GetJunctionNet), 37},
      {"IHostSheet::GetGraphic", slot_of(&IHostSheet::GetGraphic), 48},
      {"IHostSheet::GetSymbolTag", slot_of(&IHostSheet::GetSymbolTag), 49},
      {"IHostSymbol::GetPosition", slot_of(&IHostSymbol::GetPosition), 10},
      {"IHostSymbol::GetSection", slot_of(&IHostSymbol::GetSection), 22},
      {"IHostPart::GetShapeDefinition", slot_of(&IHostPart::GetShapeDefinition), 18},
      {"IHostPart::GetSubSheet", slot_of(&IHostPart::GetSubSheet), 26},
      {"IHostPin::GetNet", slot_of(&IHostPin::GetNet), 16},
      {"IHostNetPin::GetName", slot_of(&IHostNetPin::GetName), 9},
      {"IHostNet::GetNumber", slot_of(&IHostNet::GetNumber), 13},
      {"IHostAttribute::GetSecondValue", slot_of(&IHostAttribute::GetSecondValue), 22},
      {"IHostFont::SetFaceName", slot_of(&IHostFont::SetFaceName), 34},
      {"IHostWire::GetNet", slot_of(&IHostWire::GetNet), 13},
      {"IHostShape::GetAttribute", slot_of(&IHostShape::GetAttribute), 19},
      {"IHostSubShape::SelectAttribute", slot_of(&IHostSubShape::SelectAttribute), 23},
      {"IHostShapePin::GetAttribute", slot_of(&IHostShapePin::GetAttribute), 26},
      {"IHostGraphics::GetLine", slot_of(&IHostGraphics::GetLine), 25},
      {"IHostGraphics::GetPolygon", slot_of(&IHostGraphics::GetPolygon), 34},
      {"ICommands::UpdateCommandMethod", slot_of(&ICommands::UpdateCommandMethod), 8},
  };
  // The name in the message is needed to find the row, because the two numbers alone do not tell
  // which interface moved.
  for (const Row& r : rows) EXPECT_EQ(r.slot, r.expected) << r.what;
}

// Every kind of record once, with non-default options.
const char kSchematic[] =
    "schematic 1\n"
    "design \"C:\\\\work\\\\demo.sch\"\n"
    "variant \"Standard\"\n"
    "variant \"Lite\" exclude \"R2\"\n"
    "part \"R1\" shape \"RES\" value \"10k\" device \"R0805\"\n"
    "part \"R2\" shape \"RES\" value \"\xC2\xB5" "F \\\"x\\\"\" sections 2 subsheet \"Sub\"\n"
    "net \"GND\" number 1 {\n"
    "  pin \"R1\" \"2\"\n"
    "  attribute \"WIDTH\" \"20\"\n"
    "}\n"
    "net \"VCC\" number 2\n"
    "shape \"RES\" prefix \"R\" reference 0 {\n"
    "  attribute \"PKG\" \"0805\"\n"
    "  subshape \"A\" copies 2 extents 0 0 100 40 {\n"
    "    reference \"REF\" \"R?\" at 5 -5\n"
    "    graphic 1 width 2 points 0 0 10 0\n"
    "    graphic 9 style 1 color 255 fill 1 65280 points 0 0 10 0 10 10\n"
    "    pin type 1 style 2 side 3 at 0 20 {\n"
    "      number \"PIN\" \"1\" second \"1\" visible 0\n"
    "      attribute \"SWAP\" \"A\"\n"
    "    }\n"
    "  }\n"
    "}\n"
    "sheet \"Main\" grid 25 extents 0 0 1000 800 {\n"
    "  uses \"RES\"\n"
    "  symbol \"R1\" section 0 at 100 200 orientation 5 tag \"T1\" {\n"
    "    section \"REF\" \"R1\" second \"A\"\n"
    "    attribute \"VALUE\" \"10k\" color 16711680 justification 2 rotated 1 font 12 0 0 0 700 1 0 0 0 0 0 0 0 \"Courier\"\n"
    "    pin visible 1 net \"GND\" {\n"
    "      number \"PIN\" \"2\"\n"
    "    }\n"
    "    pin visible 0 {\n"
    "      number \"PIN\" \"1\"\n"
    "    }\n"
    "  }\n"
    "  wire 0 0 100 0 net \"GND\" {\n"
    "    label \"NET\" \"GND\"\n"
    "  }\n"
    "  bus 0 10 100 10\n"
    "  junction 100 0 net \"GND\"\n"
    "  graphic 8 points 0 0 5 5 9 1\n"
    "  attribute \"TITLE\" \"Demo\"\n"
    "  sheet \"Sub\" grid 10 extents 0 0 500 400 {\n"
    "  }\n"
    "}\n";

// Expects bare line feeds: "a\n" becomes "a\r\n", but text that already has carriage returns would
// get a second one on each line.
std::string crlf(const std::string& lf) {
  std::string out;
  for (char c : lf) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The sample must stay in the writer's own form, with its order of records, its indentation and
// its default options left out, because the saved text is compared with it character by character.
// A new record in kSchematic has to be spelled the way format_design writes it.
TEST(SchematicFile, RoundTripIsCanonicalWithCrLf) {
  host::Design d;
  std::string error;
  ASSERT_TRUE(host::parse_design(kSchematic, &d, &error)) << error;
  std::string text = host::format_design(d);
  EXPECT_EQ(text, crlf(kSchematic));
  host::Design again;
  // The first parse read plain line feeds and this one reads CR LF, so the reader is held to both
  // line endings.
  ASSERT_TRUE(host::parse_design(text, &again, &error)) << error;
  EXPECT_EQ(host::format_design(again), text);
  ASSERT_EQ(d.parts.size(), 2u);
  // The literal is split after \xB5 because a hexadecimal escape takes in every hex digit that
  // follows, and the F would become part of it.
  EXPECT_EQ(d.parts[1].value, "\xC2\xB5" "F \"x\"");
  // The file holds each backslash doubled, and the C++ literal doubles it once more; the model
  // must hold single ones.
  EXPECT_EQ(d.path, "C:\\work\\demo.sch");
}

TEST(SchematicFile, ErrorsNameTheLine) {
  struct Row {
    const char* text;
    const char* error;
  } rows[] = {
      {"", "line 1: empty file"},
      {"schematic 2\n", "line 1: not a schematic file"},
      {"schematic 1\nwidget \"x\"\n", "line 2: unknown record widget"},
      {"schematic 1\npart \"R1\" value\n", "line 2: missing a text"},
      {"schematic 1\npart \"R1\" sections x\n", "line 2: number expected, found x"},
      {"schematic 1\npart \"R1\" sections 99999999999\n", "line 2: number expected"},
      {"schematic 1\npart \"R1 \n", "line 2: unterminated text"},
      {"schematic 1\nnet \"N\" number 1 {\n  pin \"R1\" \"1\"\n", "line 2: block not closed"},
      {"schematic 1\n}\n", "line 2: \"}\" without a block"},
      {"schematic 1\nsheet \"S\" {\n  graphic 8 points 1 2 3\n}\n",
       "line 3: odd number of point coordinates"},
      {"schematic 1\nsheet \"S\" {\n  symbol \"R1\" {\n    pin {\n      wire 0 0 1 1\n",
       "line 5: unknown record in a pin: wire"},
  };
  for (const Row& r : rows) {
    // Each row gets a new design and message, so nothing left by an earlier failure can make a
    // later row pass.
    host::Design d;
    std::string error;
    EXPECT_FALSE(host::parse_design(r.text, &d, &error)) << r.text;
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    // A row may leave out the end of the message, as the one for 99999999999, a number too large
    // for 32 bits, does.
    EXPECT_EQ(error.rfind(r.error, 0), 0u) << error;
  }
}

// Only the refusal is checked, not the message, because a cut can fall inside a word, a number or
// a quoted text and each fails in its own way.
TEST(SchematicFile, EveryCutInsideABlockIsRejected) {
  std::string text = kSchematic;
  // Every cut after the last sheet's "{" and before its closing "}".
  size_t open = text.find("{\n", text.find("sheet \"Main\""));
  // The shortest text ends with the "{" of sheet Main. The sample ends in "}" and a line feed, so
  // stopping short of size - 2 keeps the closing brace out of the longest one; with the brace the
  // text would be complete and accepted.
  for (size_t n = open + 1; n < text.size() - 2; ++n) {
    host::Design d;
    std::string error;
    EXPECT_FALSE(host::parse_design(text.substr(0, n), &d, &error)) << n;
  }
}

// Walks the model as an add-in would, by selecting an index and then getting the object. The steps
// build on each other: symbol, found through part R1, is written to at the end.
TEST(HostObjects, ModelReachedThroughTheInterfaces) {
  auto d = std::make_shared<host::Design>();
  std::string error;
  ASSERT_TRUE(host::parse_design(kSchematic, d.get(), &error)) << error;
  auto log = std::make_shared<host::CallLog>();
  ComPtr<IHostDesign> design = ComPtr<IHostDesign>::adopt(host::make_design(d, log));
  LONG status = 0;
  // Part R2, which variant "Lite" leaves out: while it is selected the part
  // list holds R1 only, and R2 answers that it is not included.
  design->SelectPart(1, &status);
  // Fetched before the variant changes, this object must stay on R2 even when R2 has dropped out
  // of the part list.
  ComPtr<IHostPart> part;
  ASSERT_EQ(design->GetPart(part.out()), S_OK);
  ASSERT_TRUE(part);
  // Variants count from 0 in file order, so 1 is "Lite", which excludes R2.
  design->SelectVariant(1, &status);
  // Starting from -1, a value that no answer here should have, shows up a call that leaves its
  // result unwritten.
  LONG include = -1, has_sub = -1, parts = 0;
  part->GetIncludeFlag(&include);
  part->HasSubSheet(&has_sub);
  EXPECT_EQ(include, 0);
  EXPECT_EQ(has_sub, 1);
  design->GetPartCount(&parts);
  EXPECT_EQ(parts, 1);
  // Past the end: status -1 and no object.
  design->SelectPart(1, &status);
  EXPECT_EQ(status, -1);
  // Getting with nothing selected still returns S_OK. The caller has to look at the pointer, which
  // must now be null although part held R2 before.
  ASSERT_EQ(design->GetPart(part.out()), S_OK);
  EXPECT_FALSE(part);

  // Part R1 -> its placed symbol -> pin 0 -> net GND, number 1.
  design->SelectPart(0, &status);
  design->GetPart(part.out());
  // A part leads to its symbols by section; section 0 of R1 is the one placed on sheet Main.
  part->SelectSection(0, &status);
  ComPtr<IHostSymbol> symbol;
  ASSERT_EQ(part->GetSymbol(symbol.out()), S_OK);
  ASSERT_TRUE(symbol);
  // Index 0 is the first pin block of the symbol, the one numbered "2" and tied to GND. The other
  // pin has no net.
  symbol->SelectPin(0, &status);
  ComPtr<IHostPin> pin;
  symbol->GetPin(pin.out());
  ComPtr<IHostNet> net;
  ASSERT_TRUE(pin);
  pin->GetNet(net.out());
  ASSERT_TRUE(net);
  LONG number = 0;
  net->GetNumber(&number);
  EXPECT_EQ(number, 1);
  BStr name, value;
  // Index 0 is the first attribute of the net, the WIDTH line inside its block.
  EXPECT_EQ(net->GetAttribute(0, name.out(), value.out(), 1), S_OK);
  EXPECT_EQ(name.ansi() + "=" + value.ansi(), "WIDTH=20");

  // Sheet graphics travel as a vector of 32-bit integers.
  design->SelectTopSheet(0, &status);
  ComPtr<IHostSheet> sheet;
  design->GetTopSheet(sheet.out());
  ASSERT_TRUE(sheet);
  sheet->SelectGraphic(0, &status);
  int16_t kind = 0;
  VARIANT points;
  // The variant needs a defined state before another function fills it and before VariantClear may
  // be used on it.
  VariantInit(&points);
  LONG count = 0, style = 0, width = 0, color = 0, e1 = 0, e2 = 0;
  ASSERT_EQ(sheet->GetGraphic(&kind, &points, &count, &style, &width, &color, &e1, &e2), S_OK);
  EXPECT_EQ(kind, 8);
  // The count is in points while the array holds single numbers: three points are six elements, so
  // the upper bound is 5 and element 5 is the last y, 1.
  EXPECT_EQ(count, 3);
  ASSERT_EQ(points.vt, VT_ARRAY | VT_I4);
  LONG ub = 0, i5 = 5, v = 0;
  SafeArrayGetUBound(points.parray, 1, &ub);
  SafeArrayGetElement(points.parray, &i5, &v);
  EXPECT_EQ(ub, 5);
  EXPECT_EQ(v, 1);
  // The array now belongs to the caller, who has to free it.
  VariantClear(&points);

  // An added attribute becomes the current one and can be written.
  symbol->AddAttribute();
  ComPtr<IHostAttribute> attr;
  symbol->GetAttribute(attr.out());
  ASSERT_TRUE(attr);
  attr->SetName(BStr("SIMLINKFREQUENCY").get());
  // Writing through the interface must change the model itself, not a copy. The new attribute
  // stands behind VALUE, so back() finds it.
  EXPECT_EQ(d->sheets[0].symbols[0].attributes.back().name, "SIMLINKFREQUENCY");
  EXPECT_EQ(log->lines.back(), "Attribute.SetName(\"SIMLINKFREQUENCY\")");
}

class HostRun : public ConfigDirTest {};

TEST_F(HostRun, ListsRunsAndSaves) {
  std::string schematic = dir_ + "/demo.txt";
  // The input names no design, yet the saved file below has a design line: the runner fills in the
  // path of the schematic it opened.
  std::ofstream(schematic) << "schematic 1\npart \"R1\"\nnet \"GND\" number 1\n";
  std::string out;
  // The --answer value is what the message box returns, seen as "-> 2" in the output. The failed
  // command gives result -1 and exit status 1, and the design is saved all the same.
  int status = run_hostrun({"--register", module_path("bom"), "--register",
                            module_path("oldsheetin"), "--schematic", schematic, "--addin",
                            "Bom.MkAddIn.1", "--addin", "oldsheetin.MkAddIn.1", "--list", "--run",
                            "BomCommandMethod", "--answer", "2", "--save", dir_ + "/saved.txt"},
                           dir_ + "/out.txt", &out);
  EXPECT_EQ(status, 1) << out;  // the wizard is cancelled: no dialog answer is given
  const char* lines[] = {
      "command BomCommandMethod update BomUpdateCommandMethod: Create a Bill of material | "
      "Bill of material\n",
      "import type oldsheetinCommandMethod: Old format Morvisk files (*.sch) *.SCH\n",
      "menu &File\\Export\\&Bill Of Materials (BOM) -> BomCommandMethod\n",
      "message box [0x1040]: Failed to create Bill of materials. -> 2\n",
      "result -1\n",
  };
  // Each line is looked for anywhere in the output, so the order in which the runner prints them
  // is left open.
  for (const char* line : lines) EXPECT_NE(out.find(line), std::string::npos) << line << out;
  std::ifstream saved(dir_ + "/saved.txt");
  std::stringstream s;
  s << saved.rdbuf();
  // The whole file is compared, so a failed command must add nothing to the design.
  EXPECT_EQ(s.str(), "schematic 1\r\ndesign \"" + schematic +
                         "\"\r\npart \"R1\"\r\nnet \"GND\" number 1\r\n");

  // An unavailable command is not run; a bad schematic is a setup error.
  std::ofstream(schematic) << "schematic 1\n";
  // This design has neither parts nor nets. The exact comparison of the output shows that the
  // runner stops at the refusal, without a message box or a result line.
  status = run_hostrun({"--register", module_path("bom"), "--schematic", schematic, "--addin",
                        "Bom.MkAddIn.1", "--run", "BomCommandMethod"},
                       dir_ + "/out.txt", &out);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(out, "BomCommandMethod is not available\n");
  std::ofstream(schematic) << "schematic 1\npart\n";
  // Status 2 keeps a setup that failed apart from a command that failed or was refused, which
  // gives 1. Here the part record lacks its name, so the schematic cannot be read.
  EXPECT_EQ(run_hostrun({"--addin", "Bom.MkAddIn.1", "--schematic", schematic},
                        dir_ + "/out.txt", &out),
            2);
}

}  // namespace
