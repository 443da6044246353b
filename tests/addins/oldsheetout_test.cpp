// The old-format export end to end: hostrun runs oldsheetout on designs
// the import built (and on hand-made ones) and the files are compared.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "outside/host/host_model.h"
#include "tests/addins/fixture.h"

namespace {

namespace fs = std::filesystem;
const std::string kData = std::string(SV_SOURCE_DIR) + "/tests/data/oldformat/";

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::set<std::string> names_in(const std::string& dir) {
  std::set<std::string> names;
  for (auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t p = 0; (p = text.find(part, p)) != std::string::npos; ++p) ++n;
  return n;
}

// The reader puts the frame's centre near the origin on a grid point; read
// back, the writer's frame (400 around the extents, against the reader's 425
// and 375) moves a sheet's contents by this much along one axis.
int32_t reread_shift(int32_t lo, int32_t hi, int32_t grid) {
  int32_t o = -(lo + 25) - (hi - lo) / 2;
  return grid * ((o + grid / 2) / grid);
}

void move(host::Attribute& a, int32_t dx, int32_t dy) { a.x += dx, a.y += dy; }

// Moves what a sheet holds (not its sub-sheets, nor a top sheet's own
// symbol, which stands apart from the drawing).
void move_contents(host::Sheet& s, int32_t dx, int32_t dy) {
  for (host::Symbol& sym : s.symbols) {
    sym.x += dx, sym.y += dy;
    move(sym.section_attr, dx, dy);
    for (host::Attribute& a : sym.attributes) move(a, dx, dy);
    for (host::Pin& p : sym.pins) {
      move(p.number, dx, dy);
      for (host::Attribute& a : p.attributes) move(a, dx, dy);
    }
  }
  for (auto* list : {&s.wires, &s.buses})
    for (host::Wire& w : *list) {
      w.x1 += dx, w.y1 += dy, w.x2 += dx, w.y2 += dy;
      for (host::Attribute& a : w.labels) move(a, dx, dy);
    }
  for (host::Junction& j : s.junctions) j.x += dx, j.y += dy;
  for (host::Graphic& g : s.graphics)
    for (size_t i = 0; i + 1 < g.points.size(); i += 2) g.points[i] += dx, g.points[i + 1] += dy;
  for (host::Attribute& a : s.attributes) move(a, dx, dy);
}

// One sheet without its sub-sheets, as the host's file writes it.
std::string sheet_text(host::Sheet s) {
  s.subsheets.clear();
  host::Design d;
  d.sheets.push_back(std::move(s));
  return host::format_design(d);
}

// The re-imported sheet `again` equals `first` once its contents are moved
// back by the reader's shift and its frame by 25 more; the host names a
// sub-sheet's part anew in the same design, so those names are mapped.
void expect_same_sheet(const host::Sheet& first, host::Sheet again, const std::string& where) {
  int32_t dx = reread_shift(first.x1, first.x2, first.grid);
  int32_t dy = reread_shift(first.y1, first.y2, first.grid);
  EXPECT_TRUE(dx != 0 || dy != 0) << where;
  EXPECT_EQ(again.x1, first.x1 + 25 + dx) << where;
  EXPECT_EQ(again.y2, first.y2 + 25 + dy) << where;
  again.x1 = first.x1, again.y1 = first.y1, again.x2 = first.x2, again.y2 = first.y2;
  move_contents(again, -dx, -dy);
  ASSERT_EQ(again.subsheets.size(), first.subsheets.size()) << where;
  for (size_t i = 0; i < first.subsheets.size(); ++i) {
    std::string& renamed = again.subsheets[i].symbol_part;
    for (host::Symbol& sym : again.symbols)
      if (sym.part == renamed) sym.part = first.subsheets[i].symbol_part;
    renamed = first.subsheets[i].symbol_part;
  }
  EXPECT_EQ(sheet_text(again), sheet_text(first)) << where;
  for (size_t i = 0; i < first.subsheets.size(); ++i)
    expect_same_sheet(first.subsheets[i], again.subsheets[i], where + "/" + first.subsheets[i].name);
}

class OldExport : public ConfigDirTest {
 protected:
  // A design without variants shows the Variants dialog: ui answers it
  // (OK by default).
  int run_export(const std::string& design, const std::string& file, std::string* out,
                 const std::vector<std::string>& ui = {"1"}) {
    std::vector<std::string> args = {"--register", module_path("oldsheetout"), "--addin",
                                     "oldsheetout.MkAddIn.1", "--run", "oldsheetoutCommandMethod",
                                     "--schematic", design, "--file", file, "--log"};
    for (const std::string& step : ui) args.insert(args.end(), {"--ui", step});
    return run_hostrun(args, dir_ + "/out.txt", out);
  }
  int run_import(const std::string& file, const std::vector<std::string>& extra,
                 std::string* out) {
    std::vector<std::string> args = {"--register", module_path("oldsheetin"), "--addin",
                                     "oldsheetin.MkAddIn.1", "--run", "oldsheetinCommandMethod",
                                     "--file", file, "--answer", "2", "--log"};
    args.insert(args.end(), extra.begin(), extra.end());
    return run_hostrun(args, dir_ + "/out.txt", out);
  }
  std::string write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
    return dir_ + "/" + name;
  }
  // A design with top sheets and sub-sheets; each sheet a name and its
  // sub-sheet names.
  std::string sheets_design(const std::vector<std::pair<std::string, std::vector<std::string>>>& top) {
    std::string text = "schematic 1\n";
    for (auto& [name, subs] : top) {
      text += "sheet \"" + name + "\" grid 25 extents 0 0 1000 800 {\n";
      for (auto& s : subs) text += "  sheet \"" + s + "\" grid 25 extents 0 0 1000 800 {\n  }\n";
      text += "}\n";
    }
    return write("sheets.txt", text);
  }
};

// The designs the import built from each fixture give their golden files.
TEST_F(OldExport, ImportedDesignsGiveTheirGoldenFiles) {
  for (const char* name : {"single", "top", "gates", "features"}) {
    std::string out_dir = dir_ + "/" + name;
    fs::create_directory(out_dir);
    std::string out;
    ASSERT_EQ(run_export(kData + "import/" + name + ".txt", out_dir + "/DESIGN.SCH", &out), 0)
        << out;
    EXPECT_NE(out.find("result 0\n"), std::string::npos) << name;
    std::string golden = kData + "export/" + name;
    EXPECT_EQ(names_in(out_dir), names_in(golden)) << name;
    for (const std::string& file : names_in(golden))
      EXPECT_EQ(slurp(out_dir + "/" + file), slurp(golden + "/" + file)) << name << "/" << file;
  }
}

// What the golden files show: hidden pins only in "SIGNAL", CR LF ends.
TEST_F(OldExport, HiddenPinsAreWrittenOnlyAsSignals) {
  std::string text = slurp(kData + "export/features/DESIGN.SCH");
  EXPECT_NE(text.find("0 -30 50 50 35 12 4 SIGNAL=VCC,14\r\n"), std::string::npos);
  EXPECT_EQ(text.find(",14,"), std::string::npos);  // no pin line for it
  EXPECT_EQ(count(text, "\n"), count(text, "\r\n"));
  EXPECT_EQ(text.substr(text.size() - 8), "\r\n\r\n**\r\n");
}

// Top sheet 0 takes the name given, sub-sheets follow their parent, later
// top sheets are numbered; device names get "1"; a sheet name cannot leave
// the chosen directory.
TEST_F(OldExport, SheetFilesAreNamedAndWrittenInOrder) {
  std::vector<std::pair<std::string, std::vector<std::string>>> top = {
      {"DESIGN", {"POWERSUPPLY", "con", "../../x", "COM1"}}};
  for (int i = 1; i <= 10; ++i) top.push_back({"T" + std::to_string(i), {}});
  std::string design = sheets_design(top);
  std::string out_dir = dir_ + "/a/b";
  fs::create_directories(out_dir);
  std::string out;
  ASSERT_EQ(run_export(design, out_dir + "/ABCDEFGH.SCH", &out), 0) << out;
  std::set<std::string> expected = {"ABCDEFGH.SCH", "POWERSUP.SCH", "1con.SCH", "....x.SCH",
                                    "COM1.SCH", "ABCDEF10.SCH"};
  for (int i = 1; i <= 9; ++i) expected.insert("ABCDEFG" + std::to_string(i) + ".SCH");
  EXPECT_EQ(names_in(out_dir), expected);
  EXPECT_EQ(names_in(dir_ + "/a"), std::set<std::string>{"b"});
  EXPECT_NE(slurp(out_dir + "/POWERSUP.SCH").find("*R DESIGN\r\n"), std::string::npos);
  EXPECT_NE(slurp(out_dir + "/ABCDEFGH.SCH").find("*R ABCDEFGH.SCH\r\n"), std::string::npos);
  EXPECT_EQ(slurp(out_dir + "/ABCDEFG1.SCH"),
            "*P MRV\r\n4 60 00000000\r\n-400, -400, 1400, 1200, 25;\r\n*R ABCDEFGH.SCH\r\n"
            "\r\n\r\n**\r\n");
}

// The example order: the sub-sheet's file before the second top sheet's
// (seen through the failures into a missing directory, one per file).
TEST_F(OldExport, SubSheetsAreWrittenBeforeTheNextTopSheet) {
  std::string design = sheets_design({{"MAIN", {"POWERSUPPLY"}}, {"SECOND", {}}});
  std::string out;
  ASSERT_EQ(run_export(design, dir_ + "/missing/DESIGN.SCH", &out), 0) << out;
  size_t at = 0;
  for (const char* file : {"DESIGN.SCH", "POWERSUP.SCH", "DESIGN1.SCH"}) {
    size_t found = out.find("Failed to create the file " + dir_ + "/missing/" + file + " -> 1\n", at);
    ASSERT_NE(found, std::string::npos) << file << "\n" << out;
    at = found + 1;
  }
  EXPECT_NE(out.find("result 0\n"), std::string::npos) << out;
}

TEST_F(OldExport, FilesThatCannotBeWrittenAreReported) {
  std::string design = sheets_design({{"MAIN", {"SUB"}}});
  std::string out;
  ASSERT_EQ(run_export(design, "/dev/full", &out), 0) << out;
  EXPECT_NE(out.find("Failed to create the file /dev/full -> 1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Failed to create the file /dev/full/SUB -> 1\n"), std::string::npos) << out;
  // Without a file name nothing is written and the command fails.
  run_export(design, "", &out);
  EXPECT_NE(out.find("result -1\n"), std::string::npos) << out;
}

// A rectangle becomes four lines, the last closing on point 0; graphics with
// the wrong number of points are reported and skipped.
TEST_F(OldExport, SheetGraphicsBecomeLines) {
  std::string design = write("g.txt",
                             "schematic 1\nsheet \"S\" grid 10 extents 0 0 100 100 {\n"
                             "  graphic 10 width 20 points 0 0 10 0 10 10 0 10\n"
                             "  graphic 8 width 4 points 0 0 10 0 10 10\n"
                             "  graphic 9 width 4 points 0 0 10 0\n"
                             "}\n");
  std::string out;
  ASSERT_EQ(run_export(design, dir_ + "/G.SCH", &out), 0) << out;
  std::string text = slurp(dir_ + "/G.SCH");
  EXPECT_NE(text.find("*LV 2 0 0 10 0 0 1 0\r\n*LV 2 10 0 10 10 0 1 0\r\n"
                      "*LV 2 10 10 0 10 0 1 0\r\n*LV 2 0 10 0 0 0 1 0\r\n"),
            std::string::npos)
      << text;
  EXPECT_NE(out.find("The number of points are not valid for a line"), std::string::npos) << out;
  EXPECT_NE(out.find("The number of points are not valid for a arc"), std::string::npos) << out;
}

// Export what the import built and import the files again: every sheet
// file reads back, each sheet symbol's file is found, and every shape is
// looked up in the design.
TEST_F(OldExport, ExportedFilesImportAgain) {
  fs::create_directory(dir_ + "/x");
  std::string out;
  ASSERT_EQ(run_export(kData + "import/top.txt", dir_ + "/x/DESIGN.SCH", &out), 0) << out;
  ASSERT_EQ(run_import(dir_ + "/x/DESIGN.SCH",
                       {"--schematic", kData + "import/top.txt", "--save", dir_ + "/again.txt"},
                       &out),
            0)
      << out;
  EXPECT_NE(out.find("result 0\n"), std::string::npos) << out;
  EXPECT_NE(out.find("FindShape(\"SHEET\")"), std::string::npos) << out;
  EXPECT_EQ(out.find("could not be found"), std::string::npos) << out;
}

// A fixture made for the round trip (even text sizes, full circles only,
// narrow strokes, every shape with its reference, device, package and value;
// two sub-sheets, one on a grid of 10; gates of a four-gate package, one
// mirrored; hidden supply pins, a rotated shown text, a dashed line): import
// it, export it, import the files into the same design. Every shape is found
// again and every sheet comes back as it was, moved by the reader's frame.
TEST_F(OldExport, ImportExportImportGivesTheSameSheets) {
  std::string out;
  ASSERT_EQ(run_import(kData + "roundtrip/TOP.SCH", {"--save", dir_ + "/first.txt"}, &out), 0)
      << out;
  ASSERT_NE(out.find("result 0\n"), std::string::npos) << out;
  fs::create_directory(dir_ + "/x");
  ASSERT_EQ(run_export(dir_ + "/first.txt", dir_ + "/x/TOP.SCH", &out), 0) << out;
  EXPECT_EQ(names_in(dir_ + "/x"), (std::set<std::string>{"TOP.SCH", "POWER.SCH", "LOGIC.SCH"}));
  EXPECT_EQ(out.find("message box"), std::string::npos) << out;
  ASSERT_EQ(run_import(dir_ + "/x/TOP.SCH",
                       {"--schematic", dir_ + "/first.txt", "--save", dir_ + "/second.txt"}, &out),
            0)
      << out;
  ASSERT_NE(out.find("result 0\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("CreateShape"), std::string::npos) << out;
  EXPECT_EQ(out.find("AddSubShape"), std::string::npos) << out;

  host::Design first, second;
  std::string error;
  ASSERT_TRUE(host::load_design(dir_ + "/first.txt", &first, &error)) << error;
  ASSERT_TRUE(host::load_design(dir_ + "/second.txt", &second, &error)) << error;
  host::Design shapes_first, shapes_second;
  shapes_first.shapes = first.shapes, shapes_second.shapes = second.shapes;
  EXPECT_EQ(host::format_design(shapes_second), host::format_design(shapes_first));
  ASSERT_EQ(first.sheets.size(), 1u);
  ASSERT_EQ(second.sheets.size(), 2u);
  ASSERT_EQ(first.sheets[0].subsheets.size(), 2u);
  expect_same_sheet(first.sheets[0], second.sheets[1], "TOP");
}

// What the format cannot carry back, written as the format has it: a font
// height of 40 is size 26, read as 39; a quarter arc from (60, 20) to
// (50, 30) is written as start minus end (-90 degrees) and read as start
// plus sweep, so it comes back mirrored, from (50, 10) to (60, 20).
TEST_F(OldExport, OddSizesAndPartialArcsDoNotReadBackExactly) {
  std::string design = write("loss.txt",
                             "schematic 1\npart \"X1\" shape \"ARC\"\n"
                             "shape \"ARC\" {\n  name \"\" \"X?\"\n"
                             "  subshape \"ARC\" copies 1 extents 0 0 100 40 {\n"
                             "    reference \"\" \"$\"\n"
                             "    graphic 2 width 4 color 255 points 60 20 50 30 50 20\n"
                             "    attribute \"KT_VALUE\" \"V\" font 40 0 0 0 400 0 0 0 0 0 16 2 48 "
                             "\"Arial\"\n  }\n}\n"
                             "sheet \"S\" grid 25 extents 0 0 1000 800 {\n  uses \"ARC\"\n"
                             "  symbol \"X1\" section 0 at 500 400 orientation 0 {\n"
                             "    section \"\" \"A\"\n  }\n}\n");
  std::string out;
  ASSERT_EQ(run_export(design, dir_ + "/L.SCH", &out), 0) << out;
  std::string text = slurp(dir_ + "/L.SCH");
  EXPECT_NE(text.find("\r\n50,20,10,0,-5760,12,0,0;\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" 26 0 134 VALUE=V\r\n"), std::string::npos) << text;
  // The shape's prefix is its shown name before the "?".
  EXPECT_NE(text.find(" REFDES=X\r\n"), std::string::npos) << text;
  ASSERT_EQ(run_import(dir_ + "/L.SCH", {"--save", dir_ + "/back.txt"}, &out), 0) << out;
  std::string back = slurp(dir_ + "/back.txt");
  EXPECT_NE(back.find("graphic 2 width 4 color 255 points 50 10 60 20 50 20\r\n"),
            std::string::npos)
      << back;
  EXPECT_NE(back.find("attribute \"KT_VALUE\" \"V\" font 39 "), std::string::npos) << back;
  EXPECT_NE(back.find("name \"\" \"X?\""), std::string::npos) << back;
}

// The demonstration design: its two variants go through the dialog (the
// sorted list preselects "Low cost", the host's variant 1); its parts have
// no shape definitions here, so each sheet file holds only its frame.
TEST_F(OldExport, TheDemonstrationExports) {
  fs::create_directory(dir_ + "/demo");
  std::string out;
  ASSERT_EQ(run_export(std::string(SV_SOURCE_DIR) + "/examples/demo.txt", dir_ + "/demo/DEMO.SCH",
                       &out),
            0)
      << out;
  EXPECT_NE(out.find("result 0\n"), std::string::npos) << out;
  EXPECT_NE(out.find("SelectVariant(1", out.find("EnableModeless(-1)")), std::string::npos) << out;
  EXPECT_EQ(names_in(dir_ + "/demo"), (std::set<std::string>{"DEMO.SCH", "LED.SCH"}));
  EXPECT_EQ(slurp(dir_ + "/demo/DEMO.SCH"),
            "*P MRV\r\n4 60 00000000\r\n-400, -400, 1400, 1200, 10;\r\n*R DEMO.SCH\r\n"
            "\r\n\r\n**\r\n");
  EXPECT_EQ(slurp(dir_ + "/demo/LED.SCH"),
            "*P MRV\r\n4 60 00000000\r\n-400, -400, 900, 800, 10;\r\n*R Timer\r\n"
            "\r\n\r\n**\r\n");
}

// Graphics lines break after a point or pen marker once 40 characters are
// pending; a group separator flushes a long line without a line end.
TEST_F(OldExport, GraphicsLinesBreakAtFortyCharacters) {
  std::string out;
  ASSERT_EQ(run_export(kData + "export/long_strokes.txt", dir_ + "/L.SCH", &out), 0) << out;
  EXPECT_NE(slurp(dir_ + "/L.SCH")
                .find("*SLONG\r\n1000 1000\r\n"
                      "1,0,100,100,200,200,300,300,400,400,500,500,\r\n"
                      "600,600,700,700,1,0,0,0,10,0,10,10,0,0,1,4352,\r\n"
                      "1000,1000,2000,2000,1,0,3000,3000,4000,4000;\r\n;\r\n;\r\n"),
            std::string::npos)
      << slurp(dir_ + "/L.SCH");
}

// One variant needs no dialog; with two the dialog's choice is selected in
// the host, and Cancel writes nothing.
TEST_F(OldExport, VariantsAreChosenInTheDialog) {
  std::string one = write("one.txt", "schematic 1\nvariant \"Only\"\n"
                                     "sheet \"S\" grid 25 extents 0 0 100 100 {\n}\n");
  std::string two = write("two.txt", "schematic 1\nvariant \"B\"\nvariant \"A\"\n"
                                     "sheet \"S\" grid 25 extents 0 0 100 100 {\n}\n");
  std::string out;
  EXPECT_EQ(run_export(one, dir_ + "/ONE.SCH", &out, {}), 0) << out;
  EXPECT_TRUE(fs::exists(dir_ + "/ONE.SCH"));
  EXPECT_EQ(run_export(two, dir_ + "/TWO.SCH", &out, {"1"}), 0) << out;
  EXPECT_TRUE(fs::exists(dir_ + "/TWO.SCH"));
  // The list is sorted, so "A" (the host's variant 1) is preselected.
  size_t after = out.find("EnableModeless(-1)");
  ASSERT_NE(after, std::string::npos) << out;
  EXPECT_NE(out.find("SelectVariant(1", after), std::string::npos) << out;
  run_export(two, dir_ + "/NONE.SCH", &out, {"2"});
  EXPECT_NE(out.find("result -1\n"), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(dir_ + "/NONE.SCH"));
}

}  // namespace
