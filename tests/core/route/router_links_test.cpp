// The links to the outside routers end to end: the stand-ins of
// build/bin/outside route a fixture board through the files the links write,
// and the result comes back onto the board.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/copper/drc.h"
#include "core/copper/ratsnest.h"
#include "core/route/batch_files.h"
#include "core/route/router_links.h"
#include "core/route/route_state.h"
#include "tests/core/board/design_file_fixture.h"

namespace {

// Runs the router links against a scripted shell that records each launch and message box and
// hands out queued answers. Answers and SV_STANDIN_ variables are set before a link is called,
// because the question comes up inside the call. Checks then compare the launches, the box texts,
// the files in the home and the ratsnest count of the board. The variables, the router directory,
// the link port and the route state outlive a single test, so they are set back at its end.
const std::string kOutside = std::string(SV_BIN_DIR) + "/outside";

std::string route_fixture(const std::string& name) {
  std::ifstream in(std::string(SV_SOURCE_DIR) + "/tests/data/route/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class RouterLinks : public DesignFileTest {
 protected:
  void SetUp() override {
    DesignFileTest::SetUp();
    shell.run_launches(true);
    router_dir_set(kOutside.c_str());
    setenv("SV_STANDIN_LOG", home.file("standin.log").c_str(), 1);
    unsetenv("SV_STANDIN_RESULT");
    unsetenv("SV_STANDIN_CONVERT");
    vmp_wait_set(30000, 250);
  }
  void TearDown() override {
    unsetenv("SV_STANDIN_LOG");
    unsetenv("SV_STANDIN_RESULT");
    unsetenv("SV_STANDIN_CONVERT");
    router_dir_set("");
    route_state_clear();
    DesignFileTest::TearDown();
  }
  // The fixture board, loaded and saved as board.ddf.
  void board() {
    // A failed ASSERT leaves only this helper and the calling test goes on, so a load failure can
    // show up again as later failures.
    ASSERT_EQ(load_text("board.ddf", route_fixture("route2.ddf")), 0);
    save("board.ddf");
  }
  // The ratsnest is marked stale before it is built, so the count comes from the copper now on the
  // board and not from an earlier build.
  int32_t unrouted() {
    rat_set_stale();
    rat_build(0xFFFF);
    return rat_counts().unrouted;
  }
  // Each text is followed by "|", so comparing the whole string also checks how many boxes came
  // and in which order.
  std::string box_texts() {
    std::string all;
    for (const BoxRecord& b : shell.boxes) all += b.text + "|";
    return all;
  }
};

TEST_F(RouterLinks, BatchRouterIsFoundInTheRouterDirectory) {
  EXPECT_TRUE(batch_router_present());
  // The home holds no router program, so the same question must now give the other answer.
  router_dir_set(home.file("").c_str());
  EXPECT_FALSE(batch_router_present());
}

TEST_F(RouterLinks, VmpRoundTripPutsRoutedCopperOnTheBoard) {
  board();
  ASSERT_GT(unrouted(), 0);
  // Answer 6 is Yes and 7 is No. It is queued before vmp_send, which asks while it runs.
  shell.answer_box(6);
  ASSERT_EQ(vmp_send(), 0) << box_texts();
  ASSERT_EQ(shell.launches.size(), 3u);
  // The order is write out, route, read back: the converter with -W, the router on board.rtf, then
  // the converter with -R. The two converter launches spell the program name differently, and both
  // spellings are checked.
  EXPECT_EQ(shell.launches[0], (std::vector<std::string>{kOutside + "/SvVmp.EXE", home.file("board.ddo"), "-W"}));
  EXPECT_EQ(shell.launches[1], (std::vector<std::string>{kOutside + "/Vmp.EXE", home.file("board.rtf")}));
  EXPECT_EQ(shell.launches[2], (std::vector<std::string>{kOutside + "/SVVMP.EXE", home.file("board.ddo"), "-R"}));
  for (const std::string& d : shell.launch_dirs) EXPECT_EQ(d, kOutside);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].text, "Do you want to read the VMP data?");
  EXPECT_EQ(unrouted(), 0);
  rat_clear_visit_marks();
  EXPECT_EQ(drc_run_all(), 1);  // no violation
  EXPECT_NE(home.read("standin.log").find("cwd: " + kOutside), std::string::npos);
}

TEST_F(RouterLinks, VmpAsksOnlyForAChangedRouterFileAndNoKeepsTheDesign) {
  board();
  const int32_t open = unrouted();
  shell.answer_box(7);
  ASSERT_EQ(vmp_send(), 0);
  // After No only the write and the routing have run; the third launch, the one with -R, belongs
  // to a Yes.
  EXPECT_EQ(shell.launches.size(), 2u);
  EXPECT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(unrouted(), open);
  EXPECT_TRUE(home.exists("board.rtf"));

  shell.boxes.clear();
  setenv("SV_STANDIN_RESULT", "unchanged", 1);
  setenv("SV_STANDIN_CONVERT", "unchanged", 1);
  ASSERT_EQ(vmp_send(), 0);
  EXPECT_TRUE(shell.boxes.empty()) << box_texts();
  EXPECT_EQ(unrouted(), open);
}

TEST_F(RouterLinks, VmpReadBackGivesUpOnAnEmptyExchangeFile) {
  board();
  setenv("SV_STANDIN_CONVERT", "empty", 1);
  // Much smaller than the 30000 and 250 of SetUp, because this test sits through the whole wait
  // before the read gives up.
  vmp_wait_set(600, 100);
  EXPECT_EQ(vmp_read_back(), 1);
  EXPECT_EQ(box_texts(), "No routed data arrived from the router.|");
}

TEST_F(RouterLinks, AutoroutePlaceTakesANewResultAndDeletesTheWorkFiles) {
  board();
  shell.answer_box(6);
  ASSERT_EQ(autoroute_place(), 0) << box_texts();
  ASSERT_EQ(shell.launches.size(), 1u);
  // The router directory is passed with a slash at its end and the design without its extension.
  EXPECT_EQ(shell.launches[0],
            (std::vector<std::string>{kOutside + "/zomek.exe", "*runzo*", kOutside + "/", home.file("board")}));
  EXPECT_EQ(box_texts(), "Do you want to read the Quendavar QP data?|");
  // The result board.bae is among the deleted files, since its content is on the board by now.
  for (const char* f : {"board.bae", "board.dd1", "board.dd2", "board.dd3", "board.ddb", "board.dbb", "board.dbo"})
    EXPECT_FALSE(home.exists(f)) << f;
  EXPECT_EQ(std::string(dsg_path()), home.file("board.ddf"));
  EXPECT_EQ(unrouted(), 0);
  rat_clear_visit_marks();
  EXPECT_EQ(drc_run_all(), 1);
  // the saved design has the copper
  ASSERT_EQ(load("board.ddf"), 0);
  EXPECT_EQ(unrouted(), 0);
}

TEST_F(RouterLinks, AutoroutePlaceDeclinedOrUnchangedKeepsTheDesign) {
  board();
  const std::string before = home.read("board.ddf");
  shell.answer_box(7);
  ASSERT_EQ(autoroute_place(), 0);
  // The result file goes away after a No as well, while the design file keeps its bytes.
  EXPECT_FALSE(home.exists("board.bae"));
  EXPECT_EQ(home.read("board.ddf"), before);
  EXPECT_GT(unrouted(), 0);

  shell.boxes.clear();
  // A result left from an earlier run must not be taken for a new one: it stays unchanged, so no
  // question comes, and it is still deleted.
  home.write("board.bae", "old result\n");
  setenv("SV_STANDIN_RESULT", "unchanged", 1);
  ASSERT_EQ(autoroute_place(), 0);
  EXPECT_TRUE(shell.boxes.empty());
  EXPECT_FALSE(home.exists("board.bae"));
  EXPECT_EQ(home.read("board.ddf"), before);
}

TEST_F(RouterLinks, BatchRunRoutesEveryPassAndTheChosenOneReplacesTheDesign) {
  board();
  const BatchPass p;
  BatchPass q;
  q.cls = 4;
  q.optimize = 0;
  ASSERT_TRUE(batch_setup_save(home.file("QPsetup.dat"), {p, q}));
  const std::string dir = home.file("");
  RouterLinkPort port;
  // Stands in for the results dialog and picks pass 2, the one made from q.
  port.results_dialog = [] { return 2; };
  router_links_set_port(port);
  const int32_t r = batch_run(dir);
  // The port is reset before the first check of the result, because a failing ASSERT would leave
  // the test and keep the port for later ones.
  router_links_set_port({});
  ASSERT_EQ(r, 0) << box_texts();
  ASSERT_EQ(shell.launches.size(), 1u);
  EXPECT_EQ(shell.launches[0], (std::vector<std::string>{kOutside + "/zomek.exe", "*runzo*", kOutside + "/",
                                                         "*runscript*", dir + "QPscript.dat"}));
  EXPECT_EQ(home.read("QProute.dat"), home.read("QPsetup.dat"));
  for (int c = 3; c <= 6; ++c) EXPECT_FALSE(home.exists("QPClass" + std::to_string(c) + ".ddf"));
  const auto rows = batch_results_rows(dir);
  // One row for each pass of the setup. In the second row cell 0 is the pass number 2 and cell 4
  // is the 4 set in q.cls.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][1], "100.0 %");
  EXPECT_EQ(rows[0][2], "100.0 %");
  EXPECT_EQ(rows[1][0], "2");
  EXPECT_EQ(rows[1][4], "4");
  // pass 2 was taken: the design is the routed one
  EXPECT_EQ(std::string(dsg_path()), home.file("board.ddf"));
  EXPECT_EQ(home.read("board.ddf"), home.read("QProut2.bae"));
  EXPECT_EQ(unrouted(), 0);
  rat_clear_visit_marks();
  EXPECT_EQ(drc_run_all(), 1);

  // a row whose first cell does not parse asks for pass 0, which is missing
  shell.boxes.clear();
  const std::string routed = home.read("board.ddf");
  EXPECT_EQ(batch_take_result(dir, batch_row_pass({"?"})), 1);
  EXPECT_EQ(box_texts(), "ERROR: Unable to open " + dir + "QProut0.bae|");
  // A result that cannot be opened must leave both the design file and the design path alone.
  EXPECT_EQ(home.read("board.ddf"), routed);
  EXPECT_EQ(std::string(dsg_path()), home.file("board.ddf"));
}

TEST_F(RouterLinks, BatchRunWithoutASetupFileEndsWhenTheSettingsAreCancelled) {
  board();
  // There is no QPsetup.dat in the home, and the run ends with 1 before a script is written or a
  // program started.
  EXPECT_EQ(batch_run(home.file("")), 1);
  EXPECT_TRUE(shell.launches.empty());
  EXPECT_FALSE(home.exists("QPscript.dat"));
}

TEST_F(RouterLinks, NoDesignGivesError49) {
  dsg_set_path("");
  EXPECT_EQ(vmp_send(), 1);
  EXPECT_EQ(autoroute_place(), 1);
  EXPECT_EQ(batch_run(home.file("")), 1);
  // The links stop before any launch, and the three calls leave three boxes in all.
  EXPECT_TRUE(shell.launches.empty());
  EXPECT_EQ(shell.boxes.size(), 3u);
}

}  // namespace
