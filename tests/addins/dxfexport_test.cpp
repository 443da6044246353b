// The DXF export end to end: hostrun runs dxfexport, the file dialog and
// the Variants dialog are answered, and the files are read back by ezdxf.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// Wires, buses, sheet graphics and junctions, read back by ezdxf.
TEST_F(DxfExport, SheetObjectsReadBackInAnotherReader) {
  if (std::system("/usr/bin/python3 -c 'import ezdxf' 2>/dev/null") != 0)
    GTEST_SKIP() << "python3-ezdxf is not installed";
  std::string design = sheets_design(
      {{"S", {}}},
      "  wire 0 0 100 0\n  bus 0 50 100 50\n"
      "  graphic 8 style 1 width 20 color 255 points 0 0 10 10\n"
      "  graphic 10 style 2 color 8421504 points 0 0 10 0 10 10 0 10\n"
      "  graphic 9 style 3 color 12517376 points 10 0 0 10 0 0\n"
      "  graphic 9 points 10 0 0 10\n"
      "  junction 100 200\n");
  std::string out;
  ASSERT_EQ(run_export(design, dir_ + "/S.DXF", &out), 0) << out;
  EXPECT_NE(out.find("The number of points are not valid for a arc -> 1\n"), std::string::npos)
      << out;
  EXPECT_NE(out.find("DXF File created."), std::string::npos) << out;
  std::string summary = dir_ + "/summary.txt";
  std::string command = "/usr/bin/python3 " + std::string(SV_SOURCE_DIR) +
                        "/tests/addins/dxf_check.py " + dir_ + "/S.DXF > " + summary;
  EXPECT_EQ(std::system(command.c_str()), 0) << slurp(summary);
  EXPECT_EQ(slurp(summary), slurp(kData + "sheet_objects.txt"));
}

// Display modes, heights, justifications and overline bars of the sheet's
// own texts.
TEST_F(DxfExport, TextsReadBackWithTheirBars) {
  if (std::system("/usr/bin/python3 -c 'import ezdxf' 2>/dev/null") != 0)
    GTEST_SKIP() << "python3-ezdxf is not installed";
  std::string out;
  ASSERT_EQ(run_export(kData + "texts_design.txt", dir_ + "/T.DXF", &out), 0) << out;
  std::string summary = dir_ + "/summary.txt";
  std::string command = "/usr/bin/python3 " + std::string(SV_SOURCE_DIR) +
                        "/tests/addins/dxf_check.py " + dir_ + "/T.DXF > " + summary;
  EXPECT_EQ(std::system(command.c_str()), 0) << slurp(summary);
  EXPECT_EQ(slurp(summary), slurp(kData + "texts.txt"));
}

// A symbol at (1000, 500) turned by orientation 1: its line, a closed
// polygon, an arc turned to 90..180, a full circle, an input pin without
// arrow, a bidirectional pin with circle and triangle, a hidden pin left
// out; then its reference and the visible pins' numbers.
TEST_F(DxfExport, SymbolsArePlacedWithTheirPins) {
  if (std::system("/usr/bin/python3 -c 'import ezdxf' 2>/dev/null") != 0)
    GTEST_SKIP() << "python3-ezdxf is not installed";
  std::string out;
  ASSERT_EQ(run_export(kData + "symbols_design.txt", dir_ + "/Y.DXF", &out), 0) << out;
  std::string summary = dir_ + "/summary.txt";
  std::string command = "/usr/bin/python3 " + std::string(SV_SOURCE_DIR) +
                        "/tests/addins/dxf_check.py " + dir_ + "/Y.DXF > " + summary;
  EXPECT_EQ(std::system(command.c_str()), 0) << slurp(summary);
  EXPECT_EQ(slurp(summary), slurp(kData + "symbols.txt"));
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
