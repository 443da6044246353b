// The old-format export end to end: hostrun runs oldsheetout on designs
// the import built (and on hand-made ones) and the files are compared.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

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
