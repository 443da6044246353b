// The design file's frame: loader, save and backup, failed loads.
#include "core/board/design_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/board/board_texts.h"
#include "core/board/design_params.h"
#include "core/board/net_extents.h"
#include "core/board/net_table.h"
#include "core/board/tech_record.h"
#include "core/board/technology.h"
#include "libs/records/text_stream.h"
#include "tests/core/board/design_file_fixture.h"

namespace {

TEST_F(DesignFileTest, LoadCentresTheBoardOnTenGridSteps) {
  // Extents 1,000,000..3,000,000 with grid 25,400: the centre -2,000,000
  // reduced toward zero to a multiple of 254,000.
  std::string p = p_record(5, 50, "B", "3000000, 3000000, 1000000, 1000000, 25400");
  // The offset is -1778000: 2000000 / 254000 gives 7 whole steps, and 7 x 254000 = 1778000. It
  // moves extents, reference point and texts alike, so the low x edge lands at -778000 and the
  // high y edge at 1222000.
  ASSERT_EQ(load_text("c.ddf", p + "*X 1000000 2000000 100 100 100 0 1 A\n"), 0);
  int32_t x0, y0, x1, y1, rx, ry;
  brd_extents_get(&x0, &y0, &x1, &y1);
  brd_ref_point_get(&rx, &ry);
  EXPECT_EQ(x0, 1000000 - 1778000);
  EXPECT_EQ(y1, 3000000 - 1778000);
  EXPECT_EQ(rx, 1000000 - 1778000);
  ASSERT_NE(txt_first(), nullptr);
  EXPECT_EQ(txt_first()->x, 1000000 - 1778000);
  EXPECT_EQ(txt_first()->y, 2000000 - 1778000);
  EXPECT_EQ(grid_get(), 25400);
  // Each section shows its progress text once.
  std::string shown;
  for (const std::string& t : shell.status) shown += t + "|";
  EXPECT_NE(shown.find(".. Reading parameters .."), std::string::npos) << shown;
  EXPECT_NE(shown.find(".. Reading texts .."), std::string::npos) << shown;
}

TEST_F(DesignFileTest, VersionsOutsideTheReadRangeAreRefused) {
  // 2.20 and 5.51 lie just outside the range, while 2.21 and 5.50, loaded below, are its ends. A
  // refusal returns -4 and clears the path.
  for (const char* v : {"2 20", "5 51", "6 0", "1 99"}) {
    EXPECT_EQ(load_text("v.ddf", std::string("*P OLD\n") + v + "\n1, 2, 3;\n"), -4) << v;
    EXPECT_EQ(boxes(), "Error: Unsupported design file version|") << v;
    EXPECT_EQ(std::string(dsg_path()), "") << v;
  }
  EXPECT_EQ(load_text("v.ddf", p_record(2, 21)), 0);
  EXPECT_EQ(load_text("v.ddf", p_record(5, 50)), 0);
  EXPECT_EQ(boxes(), "");
}

TEST_F(DesignFileTest, TextBetweenRecordsIsIgnoredAndABadLetterNamesItsLine) {
  std::string body = "a comment before the first record\n" + p_record(5, 50) +
                     "\nnotes between records\n*X 0 0 100 100 100 0 1 T1\n";
  EXPECT_EQ(load_text("f.ddf", body), 0);
  EXPECT_EQ(design_modified(), 0);
  EXPECT_EQ(load_text("f.ddf", p_record(5, 50) + "*X 0 0 100 100 100 0 1 T1\n\n*q\n"), DDF_SYNTAX);
  EXPECT_EQ(boxes(), "Error: ERROR: Bad character(s) in DDF line 16|");
  // A file without a parameter record still loads; finding the net shows that its record was read,
  // not skipped as text.
  EXPECT_EQ(load_text("f.ddf", "no parameters\n*N \"GND 0 0 0 0 0 0 0 0;\n"), 0);
  EXPECT_NE(net_find_by_name(const_cast<char*>(std::string("GND").data())), nullptr);
}

// A design with something of every record this module writes.
void build_design() {
  dsg_set_name("DEMO");
  net_create("GND", 3);
  uint16_t gone = net_create("GONE", 0);
  net_create("VCC", 1);
  // Net numbers start at 0 here, so GND is 0, GONE 1 and VCC 2. Emptying the name leaves a hole
  // that a save must keep, or VCC would come back as net 1.
  net_set_name(Fndnnet(gone), "");
  dsg_power_net_set(3, 2);
  dsg_default_via_code_set(241);
  route_set_direction(4, 8);
  const struct { int32_t x, y, layer, rot; const char* text; } texts[] = {
      {1000000, -2000000, 1, 0, "TOP TEXT"}, {-5000000, 300000, 2, 5760, "BOTTOM, mirrored"},
      {0, 0, 0, -17280, "layer -3"}, {5, 5, 1, 0, ""}};
  for (const auto& t : texts) {
    TextRec* r = txt_new();
    r->x = t.x, r->y = t.y, r->height = 2540000, r->width = 1905000, r->thickness = 100;
    r->layer = static_cast<uint8_t>(t.layer), r->rotation = static_cast<int16_t>(t.rot);
    std::snprintf(r->text, sizeof r->text, "%s", t.text);
    txt_insert(r);
  }
  net_extent_recalc();   // as a load leaves them
}

TEST_F(DesignFileTest, SaveAndReloadGiveAnIdenticalSecondSave) {
  build_design();
  std::string first = save("a.ddf");
  ASSERT_EQ(load("a.ddf"), 0);
  EXPECT_EQ(save("b.ddf"), first);
  EXPECT_EQ(design_modified(), 0);
  // Fixed-width numbers and CR LF lines.
  EXPECT_NE(first.find("*TP ffffffff\r\n"), std::string::npos);
  EXPECT_NE(first.find("*X 1000000 -2000000 2540000 1905000 100 0 1 TOP TEXT\r\n"), std::string::npos);
  EXPECT_EQ(Fndnnet(1)->name[0], '\0');
  EXPECT_STREQ(Fndnnet(2)->name, "VCC");
}

TEST_F(DesignFileTest, OldFormReloadsToTheSameOldForm) {
  build_design();
  // Old files have their pads limited (Y at most X1 + X2, the radius at most
  // either side and half of Y): a technology within those limits, in whole
  // old units, comes back unchanged.
  tech_clear_for_load();
  tec_set_trace_width(1, 254000);
  tec_set_trace_clearance(1, 203200);
  tec_set_drill(240, 762000);
  // Y is 635000 + 635000 = 1270000, exactly its limit, and half of it is 635000, so neither rule
  // cuts anything on the reload.
  tec_pad_row(1)[240] = PadStackEntry{635000, 635000, 1270000, 635000, 254000, {3, 0, 0, 1}};
  ASSERT_EQ(ddf_write_old(home.file("old1.ddf").c_str()), 1);
  std::string first = home.read("old1.ddf");
  EXPECT_EQ(lf(first).substr(0, 12), "*P DEMO\n4 80");
  ASSERT_EQ(load("old1.ddf"), 0);
  EXPECT_EQ(dsg_converted(), 1);
  ASSERT_EQ(ddf_write_old(home.file("old2.ddf").c_str()), 1);
  EXPECT_EQ(home.read("old2.ddf"), first);
}

TEST_F(DesignFileTest, SaveKeepsThePreviousDesignAsBackup) {
  build_design();
  std::string v1 = save("board.ddf");
  // Another text makes the design differ; without it the backup could hold either version and the
  // test would not notice.
  txt_insert(txt_clone(txt_first()));
  std::string v2 = save("board.ddf");
  ASSERT_NE(v1, v2);
  EXPECT_EQ(home.read("board.bak"), v1);
  EXPECT_EQ(home.read("board.ddf"), v2);
  EXPECT_FALSE(home.exists("board.ddf.tmp"));
}

TEST_F(DesignFileTest, AnInterruptedSaveLeavesDesignAndBackupIntact) {
  build_design();
  std::string v1 = save("board.ddf");
  txt_insert(txt_clone(txt_first()));
  std::string v2 = save("board.ddf");
  // A third text makes this version longer than v2, so a limit below v2's size cuts the save
  // short. Each failure must leave v2 in place and v1 as backup: replacing the backup before the
  // new file is complete would lose v1.
  txt_insert(txt_clone(txt_first()));
  for (int64_t limit = 0; limit < static_cast<int64_t>(v2.size()); limit += 97) {
    ddf_test_write_limit(limit);
    EXPECT_EQ(ddf_save(1), 0) << limit;
    EXPECT_EQ(boxes(), "Error: Error reading or writing the file|") << limit;
    EXPECT_EQ(home.read("board.ddf"), v2) << limit;
    EXPECT_EQ(home.read("board.bak"), v1) << limit;
    EXPECT_FALSE(home.exists("board.ddf.tmp")) << limit;
    EXPECT_EQ(design_modified(), 1);
  }
  // A limit of -1 lifts it. The save then works, and v2 becomes the backup.
  ddf_test_write_limit(-1);
  EXPECT_EQ(ddf_save(0), 1);
  EXPECT_EQ(home.read("board.bak"), v2);
}

TEST_F(DesignFileTest, AFailedOldFormExportLeavesNoFile) {
  build_design();
  ddf_test_write_limit(100);
  EXPECT_EQ(ddf_write_old(home.file("route.ddf").c_str()), 0);
  EXPECT_EQ(boxes(), "Error: Error reading or writing the file|");
  EXPECT_FALSE(home.exists("route.ddf"));
  EXPECT_FALSE(home.exists("route.ddf.tmp"));
  ddf_test_write_limit(-1);
}

TEST_F(DesignFileTest, UntitledDesignsAreSavedUnderTheirListName) {
  dsg_set_project_dir(home.path().c_str());
  // An empty path means untitled. The list gives only the base name, board, while the folder is
  // the project's, not /somewhere. The save stores the new path in the design, so it must be
  // emptied again before the fallback to temp.ddf can be seen.
  dsg_set_path("");
  ddf_set_cmp_list_path("/somewhere/board.plc");
  EXPECT_EQ(ddf_save(0), 1);
  EXPECT_EQ(std::string(dsg_path()), home.file("board.ddf"));
  dsg_set_path("");
  ddf_set_cmp_list_path("");
  EXPECT_EQ(ddf_save(0), 1);
  EXPECT_EQ(std::string(dsg_path()), home.file("temp.ddf"));
}

TEST_F(DesignFileTest, EveryPrefixOfADesignLoadsOrFailsCleanly) {
  build_design();
  std::string whole = save("whole.ddf");
  for (size_t n = 0; n < whole.size(); n += 53) {
    int32_t r = load_text("part.ddf", whole.substr(0, n));
    if (r != 0) {
      EXPECT_EQ(std::string(dsg_path()), "") << n;
      EXPECT_EQ(design_modified(), 1) << n;
    }
  }
  boxes();
  // A design that failed to load is saved under a new name, never over the file.
  ASSERT_NE(load_text("cut.ddf", whole.substr(0, 40)), 0);
  dsg_set_project_dir(home.path().c_str());
  EXPECT_EQ(ddf_save(0), 1);
  EXPECT_EQ(home.read("cut.ddf"), whole.substr(0, 40));
  EXPECT_TRUE(home.exists("temp.ddf"));
}

TEST_F(DesignFileTest, DamagedRecordsFailWithTheirLine) {
  const struct { const char* body; int32_t result; const char* box; } cases[] = {
      {"*N \"GND x 0 0 0 0 0 0 0;\n", DDF_SYNTAX, "Error: ERROR: Bad character(s) in DDF line 14|"},
      {"*X 0 0 100 100 100 0 3 T\n", DDF_SYNTAX, "Error: ERROR: Bad character(s) in DDF line 15|"},
      {"*X 0 0 100 100 100 0 -1 T\n", DDF_SYNTAX, "Error: ERROR: Bad character(s) in DDF line 15|"},
      {"*N \"GND 0 0 0 0", DDF_EOF, "Error: Error reading or writing the file|"},
      {"*TQ 1\n", DDF_SYNTAX, "Error: ERROR: Bad character(s) in DDF line 14|"},
      // Moved by the load offset it would leave 32 bits.
      {"*X -2147483000 0 100 100 100 0 1 T\n", DDF_SYNTAX, "Error: ERROR: Bad character(s) in DDF line 15|"},
      // A pad larger than the work area.
      {"*T0 1, 1000000001, 762000, 1524000, 762000, 254000, 0, 0, 0, 0\n", DDF_SYNTAX,
       "Error: ERROR: Bad character(s) in DDF line 14|"},
      // Sizes larger than the work area.
      {"*TT 1, 1000000001, 254000\n", DDF_SYNTAX, "Error: ERROR: Bad character(s) in DDF line 15|"},
      {"*TC 2147483647 0\n", DDF_SYNTAX, "Error: ERROR: Bad character(s) in DDF line 15|"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(load_text("bad.ddf", p_record(5, 50) + c.body), c.result) << c.body;
    EXPECT_EQ(boxes(), c.box) << c.body;
    EXPECT_EQ(design_modified(), 1);
  }
  // In this record 34 is the number of layers, where p_record writes 2.
  EXPECT_EQ(load_text("bad.ddf", "*P B\n5 50\n1, 2, 0, 0, 1, 0, 34;\n(|)\n"), DDF_SYNTAX);
  // 1000000000 is still accepted, so the limit itself is allowed; the pad and width cases above go
  // one past it.
  EXPECT_EQ(load_text("edge.ddf", p_record(5, 50) + "*T1 1, 1000000000, 762000, 1524000, 762000, 254000, 0, 0, 0, 0\n"), 0);
}

TEST_F(DesignFileTest, MissingDesignsAndWildcardsAreNotOpened) {
  dsg_set_project_dir(home.path().c_str());
  // A wildcard gives the same -3 and message as a missing file.
  for (const std::string& path : {home.file("nothing.ddf"), home.file("*.ddf")}) {
    dsg_set_path(path.c_str());
    EXPECT_EQ(ddf_load(), -3) << path;
    EXPECT_EQ(boxes(), "Error: The file cannot be opened or created|") << path;
  }
}

TEST_F(DesignFileTest, EachLoadStartsFromANewDesign) {
  std::string full = p_record(5, 50, "FULL");
  // These values differ from the ones expected after the second load, so a setting left over from
  // this file would show there. The second replacement changes the first direction from 2 to 4.
  full.replace(full.find("0 0 0 7 30 1"), 12, "240 1 90 0 45 7");
  full.replace(full.find("2 1 2 1"), 7, "4 1 2 1");
  ASSERT_EQ(load_text("full.ddf", full), 0);
  EXPECT_EQ(dsg_default_via_code(), 240);
  EXPECT_EQ(route_get_direction(0), 4);
  // A 5.02 file carries only the reference point: the rest are new-design values.
  ASSERT_EQ(load_text("short.ddf", p_record(5, 2)), 0);
  EXPECT_EQ(dsg_default_via_code(), 0);
  EXPECT_EQ(dsg_via_rotation(), 0);
  EXPECT_EQ(route_get_direction(0), 2);
  EXPECT_EQ(route_get_backup_time(), 30);
  EXPECT_EQ(dsg_power_net(1), DSG_NO_PLANE);
}

TEST_F(DesignFileTest, AComponentReachingPastTheWorkAreaIsRefused) {
  // R0805 reaches 1,905,000 either side of its origin; the board stays centred.
  const std::string board = data_file("checks/small_board.ddf");
  const std::string r1 = "-10160000,0,0,0,1905000";
  ASSERT_NE(board.find(r1), std::string::npos);
  // 998095000 + 1905000 = 1000000000, just on the limit, and one more is refused. The replaced
  // part is 9 characters, the x field alone, so the rest of the record stays as it was.
  for (const auto& [x, result] : {std::pair{"998000000", 0}, {"998095000", 0}, {"998095001", DDF_SYNTAX}}) {
    std::string moved = board;
    moved.replace(moved.find(r1), 9, x);
    EXPECT_EQ(load_text("edge.ddf", moved), result) << x;
  }
}

}  // namespace
