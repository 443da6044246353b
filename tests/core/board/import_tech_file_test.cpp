#include "core/board/tech_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/board/design_file.h"
#include "core/board/technology.h"
#include "core/services.h"
#include "tests/support/scripted_shell.h"
#include "tests/support/temp_home.h"

namespace {

class TecFile : public ::testing::Test {
 protected:
  void SetUp() override {
    tech_reset();
    tech_tables_alloc();
    tech_defaults_set();
    tec_file_reset();
    disp_state_reset();
    grid_set(254000);
  }
  void TearDown() override {
    tech_reset();
    tec_file_reset();
  }
  // Writes text as name and reads every part of it the way a full load does.
  void load(const std::string& text, int32_t restricted = 0) {
    home.write("t.tec", text);
    if (restricted) tec_load_class("t.tec");
    else tec_load_file("t.tec");
  }
  ScriptedShell shell;
  TempHome home;
};

TEST_F(TecFile, DrillsAndTraceSizesFollowTheFileVersion) {
  struct Case {
    const char* text;
    int code;
    int32_t diameter, radius;
  };
  const Case cases[] = {
      // No *V: 3.00, lengths in 1/1200 inch, drills given in 0.1 mm.
      {"*D 5, 10\n", 5, 1000002, 500001},
      // An unsupported version is read like the oldest files.
      {"*V 6 00\n*D 5, 10\n", 5, 1000002, 500001},
      // Before 4.20 old via codes 34.. move up by 207; before 4.11 the value is a radius.
      {"*V 4 10\n*D 34, 20\n", 241, 846666, 423333},
      {"*V 4 20\n*D 34, 20\n", 34, 423333, 211667},
      // 5.50: nm, the value is the diameter.
      {"*V 5 50\n*D 40, 901\n", 40, 901, 451},
      {"comment line\n*V 5 50\n*D 41 900\n", 41, 900, 450},   // blank-separated
  };
  for (const Case& c : cases) {
    SetUp();
    load(c.text);
    EXPECT_EQ(tec_drill_table()[c.code], c.diameter) << c.text;
    EXPECT_EQ(tec_drill_radius_table()[c.code], c.radius) << c.text;
  }

  SetUp();
  load("*T 2, 12, 8\n*T 32, 1, 1\n");   // 3.00; code 32 is no trace code
  EXPECT_EQ(tec_trace_width(2), 254000);
  EXPECT_EQ(tec_trace_clearance(2), 169333);
  load("*V 5 50\n*T 2, 300000, 200000\n*T 3, 1, x\n");   // a bad field keeps what was read
  EXPECT_EQ(tec_trace_width(2), 300000);
  EXPECT_EQ(tec_trace_clearance(2), 200000);
  EXPECT_EQ(tec_trace_width(3), 1);
  EXPECT_EQ(tec_trace_clearance(3), 317500);
}

TEST_F(TecFile, OldViaCodesBeyondTheTableAreSkipped) {
  int32_t largest = tec_drill_table()[TEC_MAX_ENTRY];
  home.write("t.tec", "*V 4 10\n*D 49, 20\n*D 255, 20\n");   // would become 256 and 462
  EXPECT_EQ(tec_read_records("t.tec", 'D', 0), 1);
  EXPECT_EQ(tec_drill_table()[TEC_MAX_ENTRY], largest);
}

TEST_F(TecFile, PadRecordsApplyToTheirRows) {
  load("*V 5 50\n"
       "*P 7, 100, 200, 300, 50, 25, 1, 2, 3, 4\n"   // every row
       "*P1 8, 110, 210, 310, 60, 35, 0, 0, 0, 0\n"  // row 1 only
       "*P3 9, 120, 220, 320, 70, 45, 0, 0, 0, 0\n");  // no such row
  for (int row = 0; row < TEC_PAD_ROWS; ++row) {
    const PadStackEntry& e = tec_pad_row(row)[7];
    EXPECT_EQ(e.x1, 100);
    EXPECT_EQ(e.clearance, 25);
    EXPECT_EQ(e.aperture[3], 4);
    EXPECT_EQ(tec_pad_row(row)[8].x1 == 110, row == 1) << row;
    EXPECT_NE(tec_pad_row(row)[9].x1, 120);
  }
  // Pad rows of a file without *V are read as 4.04: old units, shifted via
  // codes, no aperture numbers.
  load("*P 40, 12, 12, 24, 30, 6\n");
  const PadStackEntry& v = tec_pad_row(2)[247];
  EXPECT_EQ(v.x1, 254000);
  EXPECT_EQ(v.y, 508000);
  EXPECT_EQ(v.radius, 254000);   // limited to X1
  EXPECT_EQ(v.clearance, 127000);
}

TEST_F(TecFile, RestrictedReadingTakesOnlyTheClassValues) {
  PadStackEntry pad5 = tec_pad_row(1)[5];
  int32_t drill5 = tec_drill_table()[5];
  int32_t width2 = tec_trace_width(2);
  load("*V 5 50\n*G 508000\n*C 1\n"
       "*T 1, 203200, 203200\n*T 2, 999, 999\n"
       "*D 5, 777\n*D 240, 500000\n"
       "*P 5, 9, 9, 9, 9, 150000\n"
       "*P 240, 450000, 450000, 900000, 450000, 203200\n",
       1);
  EXPECT_EQ(tec_trace_width(1), 203200);
  EXPECT_EQ(tec_trace_width(2), width2);
  EXPECT_EQ(tec_drill_table()[5], drill5);
  EXPECT_EQ(tec_drill_clearance(), 1);
  EXPECT_EQ(tec_drill_table()[240], 500000);
  EXPECT_EQ(grid_get(), 508000);
  EXPECT_EQ(tec_pad_row(1)[5].x1, pad5.x1);           // sizes kept,
  EXPECT_EQ(tec_pad_row(1)[5].clearance, 150000);     // clearance taken
  EXPECT_EQ(tec_pad_row(0)[240].y, 900000);
  EXPECT_TRUE(design_modified());
}

TEST_F(TecFile, UnchangedValuesLeaveTheDesignUnmodified) {
  home.write("t.tec", "*V 5 50\n*T 1, 317500, 232833\n*D 240, 592667\n");
  tec_read_records("t.tec", 'T', 0);
  tec_read_records("t.tec", 'D', 0);
  EXPECT_FALSE(design_modified());
  home.write("t.tec", "*V 5 50\n*P 240, 1, 1, 1, 1, 1, 0, 0, 0, 0\n");
  tec_read_pad_row("t.tec", 0, 0);
  EXPECT_TRUE(design_modified());
}

TEST_F(TecFile, MissingFilesAreReportedUnlessQuiet) {
  int32_t width = tec_trace_width(1);
  EXPECT_EQ(tec_read_records("", 'D', 0), 0);
  EXPECT_EQ(tec_read_pad_row("none.tec", 1, 0), 0);
  tec_load_file("none.tec");   // reads nothing further
  ASSERT_EQ(shell.boxes.size(), 3u);
  EXPECT_EQ(shell.boxes[0].text, "Unable to find technology file .");
  EXPECT_EQ(shell.boxes[1].text, "Unable to find technology file none.tec.");
  EXPECT_EQ(shell.boxes[0].title, "Stravelin message");
  tec_set_quiet(1);
  EXPECT_EQ(tec_read_records("none.tec", 'T', 0), 0);
  EXPECT_EQ(shell.boxes.size(), 3u);
  EXPECT_EQ(tec_trace_width(1), width);
}

TEST_F(TecFile, ImportersReadTheChosenFile) {
  home.write("t.tec", "*V 5 50\n*G 100\n*T 1, 1000, 2000\n*D 5, 3000\n");
  shell.answer_file(home.file("t.tec"));
  EXPECT_EQ(tec_import_all(), 1);
  EXPECT_EQ(tec_trace_width(1), 1000);
  EXPECT_EQ(tec_drill_table()[5], 3000);
  EXPECT_EQ(grid_get(), 254000);   // the grid is not imported
  ASSERT_EQ(shell.file_filters.size(), 1u);
  EXPECT_NE(shell.file_filters[0].find("*.tec"), std::string::npos);

  home.write("t.tec", "*V 5 50\n*T 1, 1111, 2000\n*D 5, 3333\n");
  shell.cancel_file();
  EXPECT_EQ(tec_import_trace_sizes(), 1);
  EXPECT_EQ(tec_trace_width(1), 1000);
  shell.answer_file(home.file("t.tec"));
  EXPECT_EQ(tec_import_drills(), 1);   // drills only
  EXPECT_EQ(tec_drill_table()[5], 3333);
  EXPECT_EQ(tec_trace_width(1), 1000);
}

TEST_F(TecFile, ConfiguredFilesAreReadWhenDefaultsAreSet) {
  home.write("a.tec", "*V 5 50\n*G 100\n*T 3, 4000, 5000\n*P 7, 1, 2, 3, 1, 4, 0, 0, 0, 0\n");
  TecFileSettings* f = tec_file_settings();
  f->load_at_defaults = 1;
  f->one_file_for_all = 1;
  std::strcpy(f->one_file, "a.tec");
  tech_defaults_set();
  EXPECT_EQ(tec_trace_width(3), 4000);
  EXPECT_EQ(tec_pad_row(2)[7].x2, 2);
  EXPECT_EQ(grid_get(), 254000);

  // One file per table: only the pad row 1 file is configured.
  f->one_file_for_all = 0;
  std::strcpy(f->table_file[3], "a.tec");
  tech_defaults_set();
  EXPECT_EQ(tec_trace_width(3), 698500);   // built-in again
  EXPECT_EQ(tec_pad_row(1)[7].x2, 2);
  EXPECT_NE(tec_pad_row(0)[7].x2, 2);
}

// The shipped production-class files load, alone or over the built-in
// technology, to a technology of their own class.
TEST_F(TecFile, ShippedClassFilesLieInTheirClass) {
  const int32_t grids[] = {1270000, 508000, 1270000, 1270000};
  for (int n = 3; n <= 6; ++n) {
    std::string path = std::string(SV_BIN_DIR) + "/Class" + std::to_string(n) + ".tec";
    for (int restricted = 0; restricted < 2; ++restricted) {
      SetUp();
      if (restricted) tec_load_class(path.c_str());
      else tec_load_file(path.c_str());
      EXPECT_TRUE(shell.boxes.empty()) << path;
      EXPECT_EQ(grid_get(), grids[n - 3]) << path;
      for (int other = 3; other <= 6; ++other) {
        std::string name = "class" + std::to_string(other) + ".tec";
        EXPECT_EQ(tec_class_dims_by_name(name.data()), other == n ? 1 : 0) << path << " " << name;
      }
      EXPECT_GT(tec_drill_table()[TEC_VIA_FIRST], 0);
      EXPECT_GT(tec_pad_row(1)[TEC_VIA_FIRST].y, tec_drill_table()[TEC_VIA_FIRST]) << path;
    }
  }
}

}  // namespace

namespace {

// The importers' dialogs start above the project directory.
TEST(ImportDialogs, StartAboveTheProjectDirectory) {
  struct Case {
    const char* project;
    const char* parent;
  };
  const Case cases[] = {{"", "../"}, {"/work/boards/proj", "/work/boards/"}, {"/work/boards/proj/", "/work/boards/"}};
  for (const Case& c : cases) {
    dsg_set_project_dir(c.project);
    char out[256];
    dsg_project_parent(out, sizeof out);
    EXPECT_STREQ(out, c.parent) << c.project;
  }
  dsg_set_project_dir("");
}

}  // namespace
