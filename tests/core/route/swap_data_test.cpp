// The package files, the compiled swap data and the swap error log, through
// real files in a temporary program directory.
#include <string>
#include <vector>

#include "tests/core/route/swap_fixture.h"

namespace {

// Feeds package texts to the parser and the compiler and compares the swap entries that end up on
// a list of named package records. The parse and compile calls fill the records of the load list,
// so packages() has to set that list up first, with fresh records whenever old entries could hide
// a result. swap_data_load works from the loaded board instead and returns a list that the test
// frees itself. File times are set by hand, since they decide whether the compiled .dvc file is
// read or rebuilt.
class SwapData : public SwapTest {
 protected:
  // The records are freed first, because SwapTest::TearDown sets the load list to null and they
  // could not be reached through it afterwards.
  void TearDown() override {
    swap_data_free(swap_load_list());
    SwapTest::TearDown();
  }
  // Package records of these names, as a load makes them.
  void packages(const std::vector<std::string>& names) {
    swap_data_free(swap_load_list());
    SwapPackage* head = nullptr;
    // tail points at the link to fill next, so the records keep the order of names and the first
    // one needs no special case. No names give a null list.
    SwapPackage** tail = &head;
    for (const std::string& n : names) {
      *tail = swap_package_new(n.c_str(), 14);
      tail = &(*tail)->next;
    }
    swap_load_list_set(head);
  }
  // entries() returns an empty text for a null package too, so a name that is not found looks the
  // same there as a package without entries.
  SwapPackage* package(const char* name) { return swap_package_find(swap_load_list(), name); }
};

TEST_F(SwapData, PackageStatementsTable) {
  struct Case {
    const char* text;
    // Written as entries() prints them. (G A 1,2,3) with (S 1,1,2) gives "A1c1 A2c1 A3c2"; without
    // an S group the classes count up from 0, as in "A1c0 A2c1" for (G A 1,2).
    std::string e7400, e74ls00;   // entries of both packages afterwards
    std::string box;              // a box text that must appear ("" none)
    // A box does not always mean 0: the bad S group is reported and the parse still returns 1,
    // while the missing colon returns 0.
    int32_t result;
  } cases[] = {
      // Two gates of three pins for both names; the 14 is not used.
      {"7400, 74LS00: 14, (G A 1,2,3) (G B 4,5,6) (S 1,1,2);\n", "A1c1 A2c1 A3c2 B4c1 B5c1 B6c2",
       "A1c1 A2c1 A3c2 B4c1 B5c1 B6c2", "", 1},
      // The field after the colon takes the first group's parenthesis.
      {"7400: (G A 1,2,3) (G B 4,5,6);\n", "B4c0 B5c1 B6c2", "", "", 1},
      {"7400: 1, (G A 1,2,3) (S 1,1,2,2);\n", "", "", ", line 1, Pinswap", 1},
      // After two gates the fourth value lands on the second gate's first pin.
      {"7400: 1, (G A 1,2,3) (G B 4,5,6) (S 1,1,2,2);\n", "A1c1 A2c1 A3c2 B4c2 B5c1 B6c2", "", "", 1},
      // A part in parentheses after a name is skipped; names match without case.
      {"7400(DIP14), 74ls00 (SO14): 1, (G A 1,2);\n", "A1c0 A2c1", "A1c0 A2c1", "", 1},
      {"\r\n\r\nSN7400: 1,\r\n  (G A 1,2);\r\n7400,\r\n74LS00: 1, (I X 7, 8);\r\n", "X7c0i X8c1i", "X7c0i X8c1i",
       "", 1},
      // A statement ended by its field defines nothing.
      {"7400: 1;\n74LS00: 1, (G A 1);\n", "", "A1c0", "", 1},
      // A group of another letter ends the definition; a statement follows.
      {"7400: 1, (G A 1,2) (X) 74LS00: 2, (G B 3);\n", "A1c0 A2c1", "B3c0", "", 1},
      {"7400, 74LS00: 1, (G A 1);\n\n74LS00 7400; 2, (G B 2);\n", "A1c0", "A1c0", ", line 3,  : expected.", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Fresh records for each case, otherwise entries of the case before would still be there.
    packages({"7400", "74LS00", "7404"});
    shell.boxes.clear();
    package_file("PKG.DAT", c.text);
    const std::string path = home.file("prog/PKG.DAT");
    EXPECT_EQ(pkg_parse_file(path.c_str()), c.result);
    // Names match as a whole: a statement for SN7400 gives 7400 nothing. What was parsed before an
    // error stays, as the last case shows.
    EXPECT_EQ(entries(package("7400")), c.e7400);
    EXPECT_EQ(entries(package("74LS00")), c.e74ls00);
    // No case names 7404, so entries here would mean that a statement reached the wrong package.
    EXPECT_EQ(entries(package("7404")), "");
    if (c.box.empty()) {
      EXPECT_TRUE(shell.boxes.empty()) << boxes();
    } else {
      EXPECT_TRUE(box_has("file " + path + c.box)) << boxes();
    }
  }
}

TEST_F(SwapData, LongLinesAreReadInPiecesAndCountAsSeveralLines) {
  packages({"7400"});
  const std::string pad(140, ' ');
  package_file("PKG.DAT", "7400: 1, (G A 1," + pad + "2);\nX; 1;\n");
  const std::string path = home.file("prog/PKG.DAT");
  EXPECT_EQ(pkg_parse_file(path.c_str()), 0);
  EXPECT_EQ(entries(package("7400")), "A1c0 A2c1");
  EXPECT_TRUE(box_has("file " + path + ", line 3,  : expected.")) << boxes();
}

TEST_F(SwapData, UserFileOverridesAndOnlyANewerPackageFileRebuildsTheCompiledFile) {
  packages({"7400", "7404"});
  package_file("PKG.DAT", "7400, 7404: 14, (G A 1,2);\n");
  package_file("$PKG.DAT", "7400: 14, (G A 4,5);\n");
  const std::string dvc = home.file("board.dvc"), pkg = home.file("prog/PKG.DAT");
  pkg_compile(dvc.c_str(), pkg.c_str());
  EXPECT_EQ(entries(package("7400")), "A4c0 A5c1");
  EXPECT_EQ(entries(package("7404")), "A1c0 A2c1");
  // Each line holds letter, internal flag, class and pin: (A,0,1,2) is pin 2 of gate A in class 1.
  // The user statement comes last, so on reading back its pins 4 and 5 replace the 1 and 2 given
  // to 7400 before.
  EXPECT_EQ(home.read("board.dvc"), "7400, 7404:\r\n(A,0,0,1)\r\n(A,0,1,2);\r\n7400:\r\n(A,0,0,4)\r\n(A,0,1,5);\r\n");
  // The compiled file is read as it is while only "$PKG.DAT" changed.
  set_mtime(pkg, -200);
  // The compiled file is now newer than PKG.DAT, while the user file written next is newer than
  // both. Pins 7 and 8 must not show up yet.
  set_mtime(dvc, -100);
  package_file("$PKG.DAT", "7400: 14, (G A 7,8);\n");
  packages({"7400", "7404"});
  pkg_compile(dvc.c_str(), pkg.c_str());
  EXPECT_EQ(entries(package("7400")), "A4c0 A5c1");
  // A newer "PKG.DAT" rebuilds it.
  package_file("PKG.DAT", "7400, 7404: 14, (G B 1,2);\n");
  // A time ahead of the clock makes PKG.DAT the newer one beyond doubt, however coarse the file
  // times are.
  set_mtime(pkg, 100);
  packages({"7400", "7404"});
  pkg_compile(dvc.c_str(), pkg.c_str());
  // The rebuild reads both files again, so the user change to pins 7 and 8 arrives only now.
  EXPECT_EQ(entries(package("7400")), "A7c0 A8c1");
  EXPECT_EQ(entries(package("7404")), "B1c0 B2c1");
  EXPECT_TRUE(shell.boxes.empty()) << boxes();
}

TEST_F(SwapData, CompiledFileMatchesItsGoldenFileAndReadsBackTheSame) {
  load_board("quad.ddf");
  swap_package_file();
  SwapPackage* list = swap_data_load();
  EXPECT_EQ(home.read("quad.dvc"), data_file("swap/quad.dvc"));
  std::vector<std::string> loaded;
  for (SwapPackage* p = list; p; p = p->next) loaded.push_back(std::string(p->name) + " " + entries(p));
  // The names stand in the order of the loaded list, because the two lists are compared position
  // by position.
  packages({"MISS6", "RNET", "7400", "74LS00", "7404"});
  EXPECT_EQ(dvc_read_file(home.file("quad.dvc").c_str()), 1);
  std::vector<std::string> read;
  for (SwapPackage* p = swap_load_list(); p; p = p->next) read.push_back(std::string(p->name) + " " + entries(p));
  EXPECT_EQ(read, loaded);
  EXPECT_EQ(loaded.size(), 5u);
  // Names of one statement share their list.
  EXPECT_EQ(package("7400")->entries, package("74LS00")->entries);
  // This list is separate from the load list, which TearDown frees.
  swap_data_free(list);
}

TEST_F(SwapData, BrokenCompiledFileIsReportedAndCompiledAgain) {
  load_board("quad.ddf");
  swap_package_file();
  // The second line has three values where four are needed, which is the line number the message
  // must give.
  home.write("quad.dvc", "7400:\r\n(A,0,1)\r\n;\r\n");
  // Without the later time the broken file could count as older than PKG.DAT and be rebuilt
  // without being read.
  set_mtime(home.file("quad.dvc"), 100);
  SwapPackage* list = swap_data_load();
  EXPECT_TRUE(box_has("file " + home.file("quad.dvc") + ", line 2, (letter,internal,class,pin) expected.")) << boxes();
  EXPECT_EQ(home.read("quad.dvc"), data_file("swap/quad.dvc"));
  swap_data_free(list);
}

TEST_F(SwapData, ProblemsGoToTheErrorLogAndTheViewerIsOffered) {
  load_board("problems.ddf");
  swap_package_file();
  shell.answer_box(6);  // view the log
  SwapPackage* list = swap_data_load();
  ASSERT_TRUE(home.exists("SV_SWAP.ERR"));
  EXPECT_EQ(home.read("SV_SWAP.ERR"), data_file("swap/SV_SWAP.ERR"));
  ASSERT_EQ(shell.boxes.size(), 1u) << boxes();
  EXPECT_EQ(shell.boxes[0].text, std::string(err_get_text(117)) + "\n\nDo you want to view the error logfile ?");
  ASSERT_EQ(shell.launches.size(), 1u);
  EXPECT_EQ(shell.launches[0], (std::vector<std::string>{"xdg-open", home.file("SV_SWAP.ERR")}));
  // Only the clean package is left.
  ASSERT_NE(list, nullptr);
  EXPECT_STREQ(list->name, "7404");
  EXPECT_EQ(list->next, nullptr);
  shell.answer_box(7);
  EXPECT_EQ(swap_ask_continue(), 0);
  EXPECT_EQ(shell.boxes.back().style, 2);  // No by default
  shell.answer_box(6);
  EXPECT_EQ(swap_ask_continue(), 1);
  swap_data_free(list);
}

TEST_F(SwapData, CleanLoadDeletesTheErrorLogAndAsksNothing) {
  load_board("quad.ddf");
  swap_package_file();
  // An old log must go, or it would look like the result of this load.
  home.write("SV_SWAP.ERR", "old");
  SwapPackage* list = swap_data_load();
  EXPECT_FALSE(home.exists("SV_SWAP.ERR"));
  EXPECT_TRUE(shell.boxes.empty()) << boxes();
  // With no problems from the load there is nothing to ask, and the answer is to go on.
  EXPECT_EQ(swap_ask_continue(), 1);
  EXPECT_TRUE(shell.boxes.empty());
  swap_data_free(list);
}

TEST_F(SwapData, MissingPackageFilesGiveNoData) {
  load_board("quad.ddf");
  // Null with no box: having no package file at all is not reported as an error.
  EXPECT_EQ(swap_data_load(), nullptr);
  EXPECT_TRUE(shell.boxes.empty()) << boxes();
  EXPECT_EQ(home.read("quad.dvc"), "");
}

TEST_F(SwapData, CompiledFileStaysBesideADesignInAFolderWithADot) {
  // The name must change at the dot of the file, not at that of the folder; cutting at the first
  // dot would give my.dvc in the home.
  std::filesystem::create_directories(home.file("my.boards"));
  load_board("quad.ddf", "my.boards/quad.ddf");
  swap_package_file();
  swap_data_free(swap_data_load());
  EXPECT_TRUE(home.exists("my.boards/quad.dvc"));
  swap_dvc_delete();
  EXPECT_FALSE(home.exists("my.boards/quad.dvc"));
}

TEST_F(SwapData, ShippedPackageFileLoadsAndCompilesForTheDemoBoard) {
  // Replaces the empty prog directory of the fixture, so that swap_data_load further down finds
  // the shipped PKG.DAT as well.
  core_set_data_dir(SV_BIN_DIR);
  packages({"7400", "74HC00", "7474", "LM358", "LM324", "4K7", "10K", "100N", "7402", "7404", "7408", "7432",
            "7486"});
  EXPECT_EQ(pkg_parse_file(SV_BIN_DIR "/PKG.DAT"), 1);
  EXPECT_TRUE(shell.boxes.empty()) << boxes();
  for (SwapPackage* p = swap_load_list(); p; p = p->next) EXPECT_NE(p->entries, nullptr) << p->name;
  // Both gates run through classes 0 to 5, so pin 2 of gate A and pin 12 of gate B are both class
  // 0.
  EXPECT_EQ(entries(package("7474")), "A2c0 A3c1 A4c2 A1c3 A5c4 A6c5 B12c0 B11c1 B10c2 B13c3 B9c4 B8c5");
  // Both pins share class 1; pins of different classes are refused in a pin swap.
  EXPECT_EQ(entries(package("10K")), "A1c1 A2c1");
  // Drops the records filled by hand, so the rest of the test sees only what the board load
  // brings.
  packages({});
  home.write("demo.ddf", data_file("../../examples/demo_board.ddf"));
  ASSERT_EQ(load("demo.ddf"), 0) << boxes();
  SwapPackage* list = swap_data_load();
  EXPECT_TRUE(shell.boxes.empty()) << boxes();
  EXPECT_NE(swap_package_find(list, "4K7"), nullptr);
  EXPECT_NE(swap_package_find(list, "10K"), nullptr);
  const std::string dvc = home.read("demo.dvc");
  EXPECT_NE(dvc.find("4K7"), std::string::npos);
  EXPECT_NE(dvc.find("10K"), std::string::npos);
  swap_data_free(list);
}

}  // namespace
