// The DXF export end to end: hostrun runs dxfexport, the file dialog and
// the Variants dialog are answered, and the files are read back by ezdxf.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "tests/addins/fixture.h"

namespace {

namespace fs = std::filesystem;
const std::string kData = std::string(SV_SOURCE_DIR) + "/tests/data/dxf/";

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

bool have_ezdxf() { return std::system("/usr/bin/python3 -c 'import ezdxf' 2>/dev/null") == 0; }

// What dxflib should count in a file that ezdxf summarised: its five
// layers, and per kind the entities and the polylines' vertices.
std::string counts_of(const std::string& summary) {
  std::map<std::string, int> counts{{"layer", 5}};
  std::istringstream lines(summary);
  for (std::string line; std::getline(lines, line);) {
    std::string kind = line.substr(0, line.find(' '));
    ++counts[kind];
    if (kind == "POLYLINE")
      for (char c : line) counts["VERTEX"] += c == '(';
  }
  std::string text;
  for (auto& [kind, n] : counts) text += kind + " " + std::to_string(n) + "\n";
  return text;
}

class DxfExport : public ConfigDirTest {
 protected:
  // The dialog answer is the chosen file ("" cancels); a design without
  // variants shows the Variants dialog, answered OK.
  int run_export(const std::string& design, const std::string& chosen, std::string* out,
                 const std::vector<std::string>& ui = {"1"}) {
    std::vector<std::string> args = {"--register", module_path("dxfexport"), "--addin",
                                     "dxfexport.MkAddIn.1", "--run", "dxfexportCommandMethod",
                                     "--schematic", design, "--dialog", chosen, "--log"};
    for (const std::string& step : ui) args.insert(args.end(), {"--ui", step});
    return run_hostrun(args, dir_ + "/out.txt", out);
  }
  std::string write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
    return dir_ + "/" + name;
  }
  // Reads a written file with ezdxf (audited, one summary line per entity)
  // and compares the summary with the golden one (none: no entities);
  // dxflib, a second reader, must find the same entities.
  void check_dxf(const std::string& file, const std::string& golden) {
    std::string summary = dir_ + "/summary.txt";
    std::string command = "/usr/bin/python3 " + std::string(SV_SOURCE_DIR) +
                          "/tests/addins/dxf_check.py " + file + " > " + summary;
    EXPECT_EQ(std::system(command.c_str()), 0) << slurp(summary);
    EXPECT_EQ(slurp(summary), golden.empty() ? "" : slurp(kData + golden)) << file;
#ifdef SV_DXFLIB_COUNT
    std::string counted = dir_ + "/counts.txt";
    command = std::string(SV_DXFLIB_COUNT) + " " + file + " > " + counted;
    EXPECT_EQ(std::system(command.c_str()), 0) << file;
    EXPECT_EQ(slurp(counted), counts_of(slurp(summary))) << golden;
#endif
  }
  std::string sheets_design(const std::vector<std::pair<std::string, std::vector<std::string>>>& top,
                            const std::string& contents = "") {
    std::string text = "schematic 1\n";
    for (auto& [name, subs] : top) {
      text += "sheet \"" + name + "\" grid 25 extents 0 0 1000 800 {\n" + contents;
      for (auto& s : subs) text += "  sheet \"" + s + "\" grid 25 extents 0 0 1000 800 {\n  }\n";
      text += "}\n";
    }
    return write("sheets.txt", text);
  }
};

TEST_F(DxfExport, SheetFilesAreNamedFromTheChosenPath) {
  std::string out;
  std::string design = sheets_design({{"A", {"Power supply", "../../x"}}, {"B", {}}, {"C", {}}});
  fs::create_directories(dir_ + "/p/q");
  ASSERT_EQ(run_export(design, dir_ + "/p/q/SHEET.DXF", &out), 0) << out;
  EXPECT_NE(out.find("message box [0x1040]: DXF File created. -> 1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("result 0\n"), std::string::npos) << out;
  EXPECT_EQ(names_in(dir_ + "/p/q"), (std::set<std::string>{"SHEET.DXF", "SHEET1.DXF", "SHEET2.DXF",
                                                              "Power su.DXF", "....x.DXF"}));
  EXPECT_EQ(names_in(dir_ + "/p"), std::set<std::string>{"q"});

  std::vector<std::pair<std::string, std::vector<std::string>>> many;
  for (int i = 0; i < 11; ++i) many.push_back({"T" + std::to_string(i), {}});
  design = sheets_design(many);
  fs::create_directory(dir_ + "/n");
  ASSERT_EQ(run_export(design, dir_ + "/n/ABCDEFGH.DXF", &out), 0) << out;
  std::set<std::string> names = names_in(dir_ + "/n");
  EXPECT_EQ(names.size(), 11u);
  EXPECT_TRUE(names.count("ABCDEFG1.DXF") && names.count("ABCDEF10.DXF"));
}

// Wires, buses, sheet graphics and junctions, read back by ezdxf; the file's
// bytes are golden too (as are the texts' and the symbols').
TEST_F(DxfExport, SheetObjectsReadBackInAnotherReader) {
  if (!have_ezdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
  std::string design = sheets_design(
      {{"S", {}}},
      "  wire 0 0 100 0\n  bus 0 50 100 50\n"
      "  graphic 8 style 1 width 20 color 255 points 0 0 10 10\n"
      "  graphic 10 style 2 color 8421504 points 0 0 10 0 10 10 0 10\n"
      "  graphic 9 style 3 color 12517376 points 10 0 0 10 0 0\n"
      "  graphic 8 style 5 color 4128768 points 0 20 10 20\n"
      "  graphic 9 points 10 0 0 10\n"
      "  junction 100 200\n");
  std::string out;
  ASSERT_EQ(run_export(design, dir_ + "/S.DXF", &out), 0) << out;
  EXPECT_NE(out.find("The number of points are not valid for a arc -> 1\n"), std::string::npos)
      << out;
  EXPECT_NE(out.find("DXF File created."), std::string::npos) << out;
  check_dxf(dir_ + "/S.DXF", "sheet_objects.txt");
  EXPECT_EQ(slurp(dir_ + "/S.DXF"), slurp(kData + "sheet_objects.dxf"));
}

// Display modes, heights, justifications and overline bars of the sheet's
// own texts.
TEST_F(DxfExport, TextsReadBackWithTheirBars) {
  if (!have_ezdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
  std::string out;
  ASSERT_EQ(run_export(kData + "texts_design.txt", dir_ + "/T.DXF", &out), 0) << out;
  check_dxf(dir_ + "/T.DXF", "texts.txt");
  EXPECT_EQ(slurp(dir_ + "/T.DXF"), slurp(kData + "texts.dxf"));
}

// A symbol at (1000, 500) turned by orientation 1: its line, a closed
// polygon, an arc turned to 90..180, a full circle, an input pin without
// arrow, a bidirectional pin with circle and triangle, a hidden pin left
// out; then its reference with the section (U1A) and the visible pins'
// numbers. The shape's second gate mirrored (orientation 4: the arc
// exchanged to 90..180 again, the input pin on the right without arrow),
// and U2 unturned (the input pin on the left with its arrow).
TEST_F(DxfExport, SymbolsArePlacedWithTheirPins) {
  if (!have_ezdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
  std::string out;
  ASSERT_EQ(run_export(kData + "symbols_design.txt", dir_ + "/Y.DXF", &out), 0) << out;
  check_dxf(dir_ + "/Y.DXF", "symbols.txt");
  EXPECT_EQ(slurp(dir_ + "/Y.DXF"), slurp(kData + "symbols.dxf"));

  // Drawn as a person would see it (look at screenshots/dxf/symbols.png).
  if (std::system("/usr/bin/python3 -c 'import matplotlib' 2>/dev/null") != 0) return;
  std::string shots = std::string(SV_BIN_DIR) + "/../screenshots/dxf";
  fs::create_directories(shots);
  std::string png = shots + "/symbols.png";
  fs::remove(png);
  std::string command = "/usr/bin/python3 -m ezdxf draw --dpi 100 -o " + png + " " + dir_ +
                        "/Y.DXF > " + dir_ + "/draw.txt 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << slurp(dir_ + "/draw.txt");
  EXPECT_EQ(slurp(png).substr(0, 8), "\x89PNG\r\n\x1a\n");
}

// Every placed gate of a four-gate sub-shape is drawn: the host counts a
// part's sections over the copies of its sub-shapes (U1C is section 2 of
// the one sub-shape).
TEST_F(DxfExport, EveryGateOfASubShapeIsDrawn) {
  if (!have_ezdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
  std::string out;
  ASSERT_EQ(run_export(std::string(SV_SOURCE_DIR) + "/tests/data/oldformat/import/gates.txt",
                       dir_ + "/G.DXF", &out),
            0)
      << out;
  check_dxf(dir_ + "/G.DXF", "gates.txt");
  EXPECT_NE(slurp(kData + "gates.txt").find("(-4500.0, -2000.0, 0.0)"), std::string::npos);
}

// The demonstration design: two variants (the dialog's choice), a sheet and
// its sub-sheet; its parts have no shape definitions here, so only the
// sheet frames are written.
TEST_F(DxfExport, TheDemonstrationExports) {
  std::string out;
  fs::create_directory(dir_ + "/demo");
  ASSERT_EQ(run_export(std::string(SV_SOURCE_DIR) + "/examples/demo.txt",
                       dir_ + "/demo/DEMO.DXF", &out, {"1"}),
            0)
      << out;
  EXPECT_NE(out.find("DXF File created."), std::string::npos) << out;
  EXPECT_NE(out.find("SelectVariant("), std::string::npos) << out;
  EXPECT_EQ(names_in(dir_ + "/demo"), (std::set<std::string>{"DEMO.DXF", "LED.DXF"}));
  if (have_ezdxf()) {
    check_dxf(dir_ + "/demo/DEMO.DXF", "");
    check_dxf(dir_ + "/demo/LED.DXF", "");
  }
}

TEST_F(DxfExport, CancelAndUnwritableFilesFail) {
  std::string design = sheets_design({{"A", {"SUB"}}, {"B", {}}});
  std::string out;
  run_export(design, "", &out);
  EXPECT_NE(out.find("Failed to create DXF File."), std::string::npos) << out;
  EXPECT_NE(out.find("result -1\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("GetTopSheetCount"), std::string::npos) << out;

  run_export(design, dir_ + "/V.DXF", &out, {"2"});
  EXPECT_NE(out.find("result -1\n"), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(dir_ + "/V.DXF"));

  // The sub-sheet's file cannot be made (its name is a directory): the
  // others are written and the job fails.
  fs::create_directories(dir_ + "/w/SUB.DXF");
  run_export(design, dir_ + "/w/A.DXF", &out);
  EXPECT_NE(out.find("Failed to create DXF File."), std::string::npos) << out;
  EXPECT_TRUE(fs::exists(dir_ + "/w/A.DXF") && fs::exists(dir_ + "/w/A1.DXF"));

  run_export(design, "/dev/full", &out);
  EXPECT_NE(out.find("Failed to create DXF File."), std::string::npos) << out;
}

}  // namespace
