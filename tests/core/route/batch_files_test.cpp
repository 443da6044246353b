// The batch router's files: setup lines, list rows, the script and the
// results list, through real files in a temporary directory.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/route/batch_files.h"
#include "tests/support/scripted_shell.h"
#include "tests/support/temp_home.h"

namespace {

// Opened in binary so the bytes come back unchanged on each platform, line ends included, since
// the caller compares them exactly. A file that can't be opened gives an empty string, which shows
// up as a failed comparison.
std::string source_file(const std::string& name) {
  std::ifstream in(std::string(SV_SOURCE_DIR) + "/tests/data/batch/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Fills the fields in the column order of a setup line: index 0 is the class, 6 the expansion, 14
// the number of passes. The loop reads v[0] to v[14] unchecked, so callers must give at least 15
// values.
BatchPass pass(std::vector<int32_t> v) {
  BatchPass p;
  for (int i = 0; i < 15; ++i) p.field(i) = v[i];
  return p;
}

TEST(BatchFiles, SetupFileKeepsOnlyItsCompleteLines) {
  TempHome home;
  // Two of the five lines hold all 15 numbers. The blank line, the comment and the line that stops
  // after 14 are dropped without ending the load, so the class 5 line after them is still read.
  home.write("QPsetup.dat",
             "3, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 3\n"
             "\n"
             "// a comment\n"
             "4, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1\n"
             "5, 0, 1, 0, 2, 4, 25, 0, 0, 0, 0, 2, 0, 0, 99\n");
  const std::string path = home.file("QPsetup.dat");
  std::vector<BatchPass> passes = batch_setup_load(path);
  ASSERT_EQ(passes.size(), 2u);
  // The first line spells out the default pass, so this pins the defaults as well as the parsing.
  EXPECT_EQ(passes[0], BatchPass());
  EXPECT_EQ(passes[1].cls, 5);
  EXPECT_EQ(passes[1].expansion, 25);
  EXPECT_EQ(passes[1].passes, 99);
  // Saving writes the loaded passes alone, so the dropped lines are gone from the file afterwards.
  ASSERT_TRUE(batch_setup_save(path, passes));
  EXPECT_EQ(home.read("QPsetup.dat"),
            "3, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 3\n"
            "5, 0, 1, 0, 2, 4, 25, 0, 0, 0, 0, 2, 0, 0, 99\n");
  // A missing file loads as an empty list, and saving doesn't create missing directories.
  EXPECT_TRUE(batch_setup_load(home.file("missing.dat")).empty());
  EXPECT_FALSE(batch_setup_save(home.file("no/such/dir/QPsetup.dat"), passes));
}

TEST(BatchFiles, SettingsRowsShowTheListTextsAndParseBack) {
  const BatchPass p = pass({5, 0, 1, 0, 2, 4, 25, 0, 0, 0, 0, 2, 0, 0, 99});
  const std::vector<std::string> row = batch_settings_row(1, p);
  // The row has 16 cells: the pass number counted from 1 (index 1 shows "2"), then the 15 fields,
  // so field k stands in cell k + 1. Field 5, for example, holds 4 and shows as "0 xor 90" in cell
  // 6.
  EXPECT_EQ(row, (std::vector<std::string>{"2", "5", "no", "yes", "no", "2 pin smd", "0 xor 90", "25",
                                           "standard", "gridbased", "off grid", "lock pin corners",
                                           "cleanup net", "cleanup off", "off", "99"}));
  // The number in the first cell isn't part of a pass: rows numbered 2 and 1 both give back just
  // their fields.
  EXPECT_EQ(batch_pass_from_row(row), p);
  EXPECT_EQ(batch_pass_from_row(batch_settings_row(0, BatchPass())), BatchPass());
  // a hand-edited value outside its list shows as its number in its own cell
  const std::vector<std::string> odd = batch_settings_row(0, pass({3, 1, 1, 1, 7, 0, 0, 1, 1, 1, 1, 1, 1, 1, 3}));
  ASSERT_EQ(odd.size(), 16u);
  EXPECT_EQ(odd[5], "7");
  EXPECT_EQ(odd[6], "0-90");
  // other texts: class 6, the last listed value, numbers 0
  std::vector<std::string> junk(16, "?");
  const BatchPass j = batch_pass_from_row(junk);
  EXPECT_EQ(j.cls, 6);
  EXPECT_EQ(j.autoplace, 1);
  EXPECT_EQ(j.mirroring, 2);
  EXPECT_EQ(j.rotation, 4);
  EXPECT_EQ(j.expansion, 0);
  EXPECT_EQ(j.passes, 0);
}

TEST(BatchFiles, ScriptForThreePassesMatchesTheGoldenFile) {
  const std::vector<BatchPass> passes = {
      BatchPass(), pass({4, 1, 1, 1, 1, 1, 100, 0, 0, 0, 0, 0, 2, 0, 5}),
      pass({6, 0, 1, 0, 2, 3, 0, 1, 1, 1, 1, 2, 1, 1, 3})};
  // Compared as one string, so any change to the script's wording, order or line ends needs the
  // golden file changed with it.
  EXPECT_EQ(batch_script(passes, "/work/proj"), source_file("three_passes.script"));
}

TEST(BatchFiles, ScriptLeavesOutWhatAPassDoesNotDo) {
  // Routing (third value) is off while the optimizer (fourth) is on: without routing the optimizer
  // steps go too, and only the preplace lines stay.
  const std::string no_route = batch_script({pass({3, 1, 0, 1, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 3})}, "/p/");
  EXPECT_EQ(no_route.find("option_"), std::string::npos);
  EXPECT_EQ(no_route.find("control_"), std::string::npos);
  EXPECT_EQ(no_route.find("autoroute_full"), std::string::npos);
  EXPECT_EQ(no_route.find("if100"), std::string::npos);
  EXPECT_NE(no_route.find("preplace_rotation_mode 0-270\n"), std::string::npos);
  EXPECT_NE(no_route.find("preplace_mirroring_mode no_smd\n"), std::string::npos);
  // The reverse case: routing alone, with placement and optimizer off.
  const std::string no_opt = batch_script({pass({3, 0, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 3})}, "/p/");
  EXPECT_EQ(no_opt.find("control_optimizer"), std::string::npos);
  EXPECT_EQ(no_opt.find("if100 autoroute_optimize"), std::string::npos);
  EXPECT_EQ(no_opt.find("preplace_"), std::string::npos);
  EXPECT_NE(no_opt.find("autoroute_full\n"), std::string::npos);
  // With no passes the script still has its closing lines, so it ends with file_exit.
  EXPECT_EQ(batch_script({}, "/p/"), "// End script file\nfile_exit\n");
}

TEST(BatchFiles, ScriptIsWrittenFromTheSetupFileOrReportsIt) {
  TempHome home;
  ScriptedShell shell;
  // The unreadable first line is skipped, so the script must equal that of a single default pass.
  home.write("QPsetup.dat", "bad\n3, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 3\n");
  const std::string dir = home.file("");
  ASSERT_TRUE(batch_script_write(batch_script_path(dir), batch_setup_path(dir), dir));
  EXPECT_EQ(home.read("QPscript.dat"), batch_script({BatchPass()}, dir));
  EXPECT_TRUE(shell.boxes.empty());
  std::remove(batch_setup_path(dir).c_str());
  EXPECT_FALSE(batch_script_write(batch_script_path(dir), batch_setup_path(dir), dir));
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].text, "Error reading QProute.dat.");
  // The script written by the first call must not survive the failed one, or an outdated script
  // could be run.
  EXPECT_EQ(home.read("QPscript.dat"), "");
}

TEST(BatchFiles, ResultRowsComeFromTheRouteCopyTheResultLinesAndTheRoutedDesigns) {
  TempHome home;
  const std::string dir = home.file("");
  home.write("QProute.dat",
             "3, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 3\n"
             "4, 1, 1, 0, 1, 1, 10, 0, 1, 1, 1, 2, 0, 0, 2\n"
             "5, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 3\n"
             "6, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 3\n");
  // Pass 1 has two lines, and the line for pass 3 lacks its last number.
  home.write("QPresult.dat",
             "ResultNr1, 90.0, 3, 100.0\n"
             "ResultNr1, 100.0, 0, 100.0\n"
             "ResultNr2, 98.5, 12, 100.0\n"
             "ResultNr3, 50.0, 1\n");
  // A routed design counts by being there; its content here is only a placeholder.
  for (int n : {1, 2, 3}) home.write("QProut" + std::to_string(n) + ".bae", "x\n");
  const auto rows = batch_results_rows(dir);
  ASSERT_EQ(rows.size(), 3u);  // pass 4 has no routed design
  EXPECT_EQ(rows[0][1], "100.0 %");
  EXPECT_EQ(rows[0][2], "100.0 %");
  EXPECT_EQ(rows[0][3], "No vias");  // the later line for pass 1 wins
  // Four result cells come before the 15 setup values. The line's last number (100.0) is shown
  // first, then 98.5 and the 12 vias.
  EXPECT_EQ(rows[1], (std::vector<std::string>{"2", "100.0 %", "98.5 %", "12 vias", "4", "yes", "yes", "no", "smd",
                                               "0-270", "10", "standard", "gridless", "on grid", "use pin corners",
                                               "cleanup net", "cleanup off", "off", "2"}));
  // The short line gives no figures, but the row stays because the routed design exists.
  EXPECT_EQ(rows[2][1], "n/a");
  EXPECT_EQ(rows[2][3], "n/a");
  EXPECT_EQ(batch_row_pass(rows[1]), 2);
  // Passes count from 1, so 0 can stand for a row without a number.
  EXPECT_EQ(batch_row_pass({"abc"}), 0);

  batch_results_clear(dir);
  EXPECT_FALSE(home.exists("QPresult.dat"));
  EXPECT_FALSE(home.exists("QProut1.bae"));
  EXPECT_FALSE(home.exists("QProut3.bae"));
  EXPECT_TRUE(batch_results_rows(dir).empty());
}

TEST(BatchFiles, FileHelpers) {
  TempHome home;
  ScriptedShell shell;
  home.write("a.txt", "one\ntwo\n");
  // The target comes first, the source second. The result is 0 when copied, 1 when the source
  // can't be opened and 2 when the target can't; the box names the path concerned.
  EXPECT_EQ(file_copy_text(home.file("b.txt").c_str(), home.file("a.txt").c_str()), 0);
  EXPECT_EQ(home.read("b.txt"), "one\ntwo\n");
  EXPECT_EQ(file_copy_text(home.file("b.txt").c_str(), home.file("none.txt").c_str()), 1);
  EXPECT_EQ(file_copy_text(home.file("no/dir/b.txt").c_str(), home.file("a.txt").c_str()), 2);
  ASSERT_EQ(shell.boxes.size(), 2u);
  EXPECT_EQ(shell.boxes[0].text, "ERROR: Unable to open " + home.file("none.txt"));
  EXPECT_EQ(shell.boxes[1].text, "ERROR: Unable to open " + home.file("no/dir/b.txt"));

  for (const char* f : {"QPClass3.ddf", "QPClass3.dd1", "QPClass3.bae", "QPClass3.txt"}) home.write(f, "x");
  // Given the .ddf path, it also removes the .dd1 and .bae files of the same base name, and leaves
  // other extensions alone.
  class_design_delete(home.file("QPClass3.ddf").c_str());
  EXPECT_FALSE(home.exists("QPClass3.ddf"));
  EXPECT_FALSE(home.exists("QPClass3.dd1"));
  EXPECT_FALSE(home.exists("QPClass3.bae"));
  EXPECT_TRUE(home.exists("QPClass3.txt"));

  // The extension given replaces the path's own, so a.bak with ".txt" finds a.txt. An empty one
  // tests the path as it stands.
  EXPECT_EQ(file_exists_ext(home.file("a.bak").c_str(), ".txt"), 1);
  EXPECT_EQ(file_exists_ext(home.file("a.txt").c_str(), ""), 1);
  EXPECT_EQ(file_exists_ext(home.file("a.txt").c_str(), ".dat"), 0);
  EXPECT_EQ(file_exists_ext(home.file("").c_str(), ""), 1);  // a directory
}

}  // namespace
