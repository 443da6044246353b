// The old-format import end to end: hostrun runs oldsheetin on each fixture
// of tests/data/oldformat and saves the design it built.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/addins/fixture.h"

namespace {

const std::string kData = std::string(SV_SOURCE_DIR) + "/tests/data/oldformat/";

// Binary mode keeps CR LF as it is, so comparisons are byte for byte. A file that cannot be opened
// gives an empty string, not an error.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each test runs one or more imports and then checks hostrun's output, the saved design or both.
// All files a test makes go into dir_, and the output and default save names are the same for each
// import, so a test that needs an earlier design must save it under a name of its own.
class OldImport : public ConfigDirTest {
 protected:
  // Imports file (answers for the boxes in order); *out gets hostrun's output.
  int import(const std::string& file, std::vector<std::string> extra, std::string* out,
             const std::string& saved = "saved.txt") {
    // The fixed arguments come first and extra follows, so a test can add answers, a starting
    // design or the log. The tests expect 0 for an import that worked and 1 for one that failed.
    std::vector<std::string> args = {"--register", module_path("oldsheetin"), "--addin",
                                     "oldsheetin.MkAddIn.1", "--run", "oldsheetinCommandMethod",
                                     "--file", file, "--save", dir_ + "/" + saved};
    args.insert(args.end(), extra.begin(), extra.end());
    return run_hostrun(args, dir_ + "/out.txt", out);
  }
  std::string write(const std::string& name, const std::string& text) {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is handed to hostrun.
    std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
    return dir_ + "/" + name;
  }
};

// Each fixture gives its golden design; the package file is skipped (Cancel).
TEST_F(OldImport, FixturesGiveTheirGoldenDesigns) {
  // Answers are used in the order of the boxes: "features" shows one more box, answered with 1,
  // before the package box gets its 2.
  struct Case {
    const char* name;
    std::vector<std::string> answers;
  } cases[] = {
      {"single", {"--answer", "2"}},
      {"top", {"--answer", "2"}},
      {"gates", {"--answer", "2"}},
      {"features", {"--answer", "1", "--answer", "2"}},
  };
  // Each case saves to the same saved.txt, so it is compared before the next import. EXPECT lets
  // the remaining cases run after a failure.
  for (const Case& c : cases) {
    std::string out;
    int status = import(kData + c.name + ".sch", c.answers, &out);
    EXPECT_EQ(status, 0) << c.name << "\n" << out;
    EXPECT_NE(out.find("result 0\n"), std::string::npos) << c.name;
    EXPECT_EQ(slurp(dir_ + "/saved.txt"), slurp(kData + "import/" + c.name + ".txt")) << c.name;
  }
}

TEST_F(OldImport, ProgressAndStatusRunInOrder) {
  std::string out;
  ASSERT_EQ(import(kData + "single.sch", {"--answer", "2"}, &out), 0) << out;
  // Other output may stand between these lines; only their order is checked.
  const char* order[] = {
      "status: Reading Old format file\n",
      "status: Couple attributes to schema objects\n",
      "status: Adding attributes to the sheet\n",
      "status: Placing junctions\n",
      "status: Converting Shape : RES\n",
      "progress: 0 (0%)\n",
      "status: Converting Schema objects\n",
      "progress: 500 (100%)\n",
      "progress: end\n",
  };
  // Each search starts just after the start of the previous match, so a line that came too early
  // is not found.
  size_t at = 0;
  for (const char* line : order) {
    size_t found = out.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << out;
    at = found + 1;
  }
}

TEST_F(OldImport, BrokenFilesFailWithTheirMessages) {
  struct Case {
    std::string file;
    std::vector<std::string> messages;
  } cases[] = {
      {dir_ + "/missing.sch", {"Error opening the file : " + dir_ + "/missing.sch"}},
      {kData + "broken_header.sch", {}},
      {kData + "broken_lv.sch", {}},
      {kData + "broken_order.sch", {}},
      {kData + "broken_block.sch", {}},
  };
  // No answers are given here. A case with an empty message list must fail without showing any
  // message box.
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(import(c.file, {}, &out), 1) << c.file << out;
    EXPECT_NE(out.find("result -1\n"), std::string::npos) << c.file;
    for (const std::string& m : c.messages) EXPECT_NE(out.find(m), std::string::npos) << m << out;
    if (c.messages.empty()) {
      EXPECT_EQ(out.find("message box"), std::string::npos) << out;
    }
  }
}

TEST_F(OldImport, ImportingAgainReusesEveryShape) {
  std::string out;
  // Saved as first.txt, because the second import starts from this design and writes saved.txt
  // itself.
  ASSERT_EQ(import(kData + "gates.sch", {"--answer", "2"}, &out, "first.txt"), 0) << out;
  ASSERT_EQ(import(kData + "gates.sch",
                   {"--answer", "2", "--schematic", dir_ + "/first.txt", "--log"}, &out),
            0)
      << out;
  // These two checks depend on --log, which lists the calls made. The PlaceSymbol line below must
  // be there, which shows that the log was written and that the missing calls mean reuse.
  EXPECT_EQ(out.find("CreateShape"), std::string::npos) << out;
  EXPECT_EQ(out.find("AddSubShape"), std::string::npos);
  EXPECT_NE(out.find("call Sheet.PlaceSymbol(\"7400\", \"U1\", 0, 2)"), std::string::npos);
}

TEST_F(OldImport, ADifferentShapeOfTheNameGivesA_1) {
  // This RES has only a reference and small extents, unlike the one in single.sch, so the names
  // match but the contents do not.
  std::string design = write("design.txt",
                             "schematic 1\n"
                             "shape \"RES\" {\n"
                             "  subshape \"A\" copies 1 extents 0 0 10 10 {\n"
                             "    reference \"\" \"R$\"\n"
                             "  }\n"
                             "}\n");
  std::string out;
  ASSERT_EQ(import(kData + "single.sch", {"--answer", "2", "--schematic", design, "--log"}, &out),
            0)
      << out;
  // The symbol must be placed with the new name too, or R1 would show the design's older RES.
  EXPECT_NE(out.find("call Design.CreateShape(\"RES_1\", 1)"), std::string::npos) << out;
  EXPECT_NE(out.find("call Sheet.PlaceSymbol(\"RES_1\", \"R1\", 0, 0)"), std::string::npos);
}

// A frame from -400 to 11400 and from -400 to 8400 on a grid of 25, put before each hand-made
// file. Its centre is (5500, 4000), which the import moves to the origin: sheet text at (10, 10)
// ends up at (-5490, -3990).
const char kHeader[] = "*P MRV\r\n4 60 00000000\r\n-400, -400, 11400, 8400, 25;\r\n";

TEST_F(OldImport, PinNumberCountMismatchStopsTheImport) {
  // The shape's name follows "*S" directly, here TWO. Its single pin lists two numbers, "1,2", for
  // a shape of one part, which the import must refuse.
  std::string file = write("count.sch", std::string(kHeader) +
                                            "*STWO\r\n100 40\r\n;\r\n0,2,0,20;\r\n;\r\n"
                                            "0 0 0 20 35 1 4 #=1,2\r\n;\r\n");
  std::string out;
  EXPECT_EQ(import(file, {"--answer", "2"}, &out), 1) << out;
  EXPECT_NE(out.find("ERROR : Failed to convert shape : TWO In file : " + file +
                     "\nThe number of Pin numbers is not equal to the number of parts"),
            std::string::npos)
      << out;
}

TEST_F(OldImport, FileStaysOffTheShapeAndSmallFontsGrow) {
  // The shape holds a FILE attribute, which must not be saved with it, and the sheet has a text of
  // size 2 for the font check.
  std::string file = write("small.sch", std::string(kHeader) +
                                            "*SBOX\r\n100 40\r\n;\r\n;\r\n;\r\n"
                                            "0 0 0 0 35 1 4 FILE=X.SCH\r\n"
                                            "0 0 0 0 2 1 4 KT_VALUE=TINY\r\n;\r\n"
                                            "*X 10 10 2 1 0 0 small\r\n");
  std::string out;
  ASSERT_EQ(import(file, {"--answer", "2"}, &out), 0) << out;
  std::string saved = slurp(dir_ + "/saved.txt");
  // The search for FILE starts at the shape, so text earlier in the design cannot upset it.
  size_t shape = saved.find("shape \"BOX\"");
  ASSERT_NE(shape, std::string::npos) << saved;
  EXPECT_EQ(saved.find("FILE", shape), std::string::npos) << saved;
  // Size 2 gives a font height of 3, written as 6.
  EXPECT_NE(saved.find("attribute \"TEXT\" \"small\" color 8323072 justification 6 at -5490 -3990 "
                       "font 6 0 0 0 400"),
            std::string::npos)
      << saved;
}

}  // namespace

#include "shared/registry.h"

namespace {

TEST_F(OldImport, PackagePassFillsPackageGateFlagAndSwaps) {
  // The package path must be set before the import runs. With it in place no box appears, so this
  // import is given no answers.
  CRegistry("Software\\Korvanti Technology BV\\")
      .SetStringInReg("Directories", "PkgPath", (kData + "mkpkg.dat").c_str());
  // The file names only the device, 74LS00, and pins 4 and 5; the DIP14 checked below is not in it
  // and has to come from the package data.
  std::string file = write("pkg.sch", std::string(kHeader) +
                                          "*SN\r\n100 40\r\n;\r\n0,2,0,20,\r\n0,0,100,20;\r\n;\r\n"
                                          "0 0 50 50 35 1 4 DEVICE=74LS00\r\n"
                                          "0 0 0 20 35 1 4 #=4\r\n0 0 100 20 35 1 4 #=5\r\n;\r\n"
                                          "*C 0 0 0 N\r\n0 0 0 0 35 1 4 REFDES=U1\r\n;\r\n");
  std::string out;
  ASSERT_EQ(import(file, {}, &out), 0) << out;
  EXPECT_NE(out.find("status: Intergrating Package data\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("message box"), std::string::npos) << out;
  std::string saved = slurp(dir_ + "/saved.txt");
  EXPECT_NE(saved.find("attribute \"KT_PKGTYPE\" \"DIP14\""), std::string::npos) << saved;
  // An "(I" group clears the gate flag; its numbers 4, 5, 6 take the swaps 3, 4, 5.
  EXPECT_NE(saved.find("subshape \"N\" copies 1 extents"), std::string::npos) << saved;
  // Pin 4 takes swap 3 and pin 5 takes swap 4. Pin positions stay as drawn, (0, 20) and (100, 20),
  // since the frame's shift applies to the sheet and not to shapes.
  EXPECT_NE(saved.find("pin type 6 style 0 side 2 swap 3 color 8355584 at 0 20"), std::string::npos)
      << saved;
  EXPECT_NE(saved.find("pin type 6 style 0 side 0 swap 4 color 8355584 at 100 20"),
            std::string::npos);
}

}  // namespace
