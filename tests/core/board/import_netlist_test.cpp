/*
 * Runs net list imports against a small board of placed resistors and one four-pin part, then
 * reads back pin nets, net names, the log and the scripted shell. A test usually presets pin nets,
 * writes a list through the fixture and imports it, so the results show which existing net numbers
 * are reused, renamed or removed. Answers and key presses have to be queued before the call that
 * consumes them. The last test starts the core itself and builds a whole design from a component
 * list and a net list.
 */
#include "core/board/netlist_import.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/board/design_file.h"
#include "core/board/design_params.h"
#include "core/board/edit_mode.h"
#include "core/copper/pad_store.h"
#include "core/copper/reports.h"
#include "libs/records/text_stream.h"
#include "tests/core/board/import_fixture.h"

namespace {

// Four two-pin resistors R1..R4 and a four-pin U1, pins 10 mm apart.
class NetImport : public ImportBoard {
 protected:
  void SetUp() override {
    ImportBoard::SetUp();
    // Import state outlives a single import, so it is cleared both before and after each test.
    net_import_reset();
    ShapeRec* r = make_shape("R", {{"1", 0, 0}, {"2", 2540000, 0}});
    ShapeRec* u = make_shape("U", {{"1", 0, 0}, {"2", 2540000, 0}, {"3", 5080000, 0}, {"4", 7620000, 0}});
    for (int i = 1; i <= 4; ++i)
      cmp_create_with_shape(10000000 * i, 10000000, r, ("R" + std::to_string(i)).c_str(), "", 0, 0);
    cmp_create_with_shape(10000000, 30000000, u, "U1", "", 0, 0);
  }
  void TearDown() override {
    net_import_reset();
    ImportBoard::TearDown();
  }
  // Net of pin n (1-based) of a component.
  uint32_t net_of(const char* ref, int pin) {
    CompRec* c = cmp_find_by_ref(ref);
    PadHandle* h = pad_of_pin(c, pin - 1);
    // 0xDEAD stands for "no such pin", which keeps a failed lookup from passing as an expected net
    // number. A handle that was found must be freed here.
    uint32_t n = h ? h->rec->net : 0xDEAD;
    if (h) pad_handle_free(h);
    return n;
  }
  void set_net(const char* ref, int pin, uint16_t net) {
    PadHandle* h = pad_of_pin(cmp_find_by_ref(ref), pin - 1);
    // The handle is used without a check, so callers may name only pins that SetUp has placed.
    pad_set_net(h, net, 0xFFFFFFFFu);
    pad_handle_free(h);
  }
  // Creates nets up to number last, each named N<number>.
  void make_nets(int last) {
    // Ends because each net_create moves the next free number on; with numbering at 1,
    // make_nets(5) gives N1 to N5. Numbers already in use are left alone.
    while (net_next_number() <= static_cast<uint32_t>(last))
      net_create(("N" + std::to_string(net_next_number())).c_str(), 1);
  }
  std::string name_of(uint32_t net) {
    NetRec* rec = Fndnnet(static_cast<int32_t>(net));
    return rec ? rec->name : "<none>";
  }
  int32_t import(const std::string& text, int32_t code = 1) {
    // Each call overwrites a.net. The code is the trace width code for nets whose list entry has
    // no usable WIDTH option.
    home.write("a.net", text);
    return net_import_file("a.net", code);
  }
};

// Both listed pins are already on net 12, so the list's net takes over that number and only the
// name changes, from N12 to VCC. The "=3" line supplies the swap level checked below.
TEST_F(NetImport, ListedNetKeepsTheNumberOfItsPins) {
  make_nets(12);
  set_net("R1", 1, 12);
  set_net("R2", 1, 12);
  import("=3\n* VCC\nR1-1, R2-1,\n+++++ End of List +++++\n");
  EXPECT_EQ(net_of("R1", 1), 12u);
  EXPECT_EQ(net_of("R2", 1), 12u);
  EXPECT_EQ(name_of(12), "VCC");
  EXPECT_EQ(dsg_swap_level(), 3u);
  EXPECT_FALSE(home.exists("IMPORT.LOG"));   // no errors: no log left
  EXPECT_TRUE(box_texts().empty());
}

TEST_F(NetImport, SplitNetKeepsItsNumberForTheLargerPart) {
  make_nets(5);
  for (const char* r : {"R1", "R2", "R3", "R4"}) set_net(r, 1, 5);
  import("* A\nR1-1, R2-1, R3-1,\n* B\nR4-1,\n");
  EXPECT_EQ(net_of("R1", 1), 5u);
  EXPECT_EQ(net_of("R3", 1), 5u);
  EXPECT_EQ(name_of(5), "A");
  // Net 5 was already taken by A, so the single pin of B has to move to another number.
  uint32_t b = net_of("R4", 1);
  EXPECT_NE(b, 5u);
  EXPECT_EQ(name_of(b), "B");
  // In the other order the single pin comes first and keeps the number;
  // the three then find it named and get a net of their own.
  import("* B\nR1-1,\n* A\nR2-1, R3-1, R4-1,\n");
  EXPECT_EQ(net_of("R1", 1), 5u);
  EXPECT_EQ(name_of(5), "B");
  // R2 and R3 were still on net 5, but B claimed it first. R4 was on net b, which no list net had
  // claimed yet, so all three pins gather there.
  EXPECT_EQ(net_of("R2", 1), b);
  EXPECT_EQ(net_of("R4", 1), b);
}

// Nets 7 and 3 each hold one of the two listed pins. The tie goes to 3, even though the pin on net
// 7 is listed first.
TEST_F(NetImport, EqualCountsReuseTheLowerNet) {
  make_nets(7);
  set_net("R1", 1, 7);
  set_net("R2", 1, 3);
  import("* X\nR1-1 R2-1\n");
  EXPECT_EQ(net_of("R1", 1), 3u);
  EXPECT_EQ(net_of("R2", 1), 3u);
  EXPECT_EQ(name_of(3), "X");
  EXPECT_EQ(name_of(7), "");   // no longer named: removed
}

TEST_F(NetImport, WidthOptionChoosesTheNearestTraceCode) {
  // Widths in the list are in mils: 12 x 25,400 nm = 304,800 nm. Codes 5 and 6 both match exactly,
  // which forces the tie.
  tec_set_trace_width(5, 304800);
  tec_set_trace_width(6, 304800);
  struct Case {
    const char* options;
    int32_t code;
  };
  const Case cases[] = {
      {"(WIDTH=12)", 5},         // 304,800 nm: the lower of two equal codes
      {"( width = 20 )", 2},     // 508,000 nm
      {"(OTHER=1;WIDTH=12.5)", 1},
      {"(WIDTH=12x)", 9},        // not a number: the default
      {"(WIDTH=12", 9},          // not closed
      {"(COLOUR=RED)", 9},
      {"", 9},
  };
  int i = 0;
  for (const Case& c : cases) {
    // A fresh name for each case ensures that the record found below was named by this import and
    // not by an earlier one.
    std::string name = "W" + std::to_string(i++);
    import("* " + name + " " + c.options + "\nR1-1,\n", 9);
    NetRec* rec = net_find_by_name(name.data());
    ASSERT_NE(rec, nullptr) << c.options;
    EXPECT_EQ(rec->net_class, c.code) << c.options;
  }
  EXPECT_EQ(net_width_code(1), 0);
}

// Net 1 survives through its listed pin R1-1 and is renamed. Net 2 has no pin in the list, so its
// two pins are released, its via is deleted and its name is cleared.
TEST_F(NetImport, NetsTheListNoLongerNamesLoseTheirPinsAndName) {
  make_nets(2);
  set_net("R1", 1, 1);
  set_net("R1", 2, 2);
  set_net("R2", 2, 2);
  pad_insert(50000000, 50000000, nullptr, 2, 240, 0, 0, 0, 0xFFFFFFFFu, PAD_PIN_VIA);   // connects nothing
  pad_insert(50000000, 60000000, nullptr, 1, 240, 0, 0, 0, 0xFFFFFFFFu, PAD_PIN_VIA);   // of a net that stays
  import("* ONE\nR1-1,\n");
  EXPECT_EQ(net_at(50000000, 50000000), 0xDEADu);   // unused via of the removed net deleted
  EXPECT_EQ(net_at(50000000, 60000000), 1u);
  EXPECT_EQ(name_of(1), "ONE");
  EXPECT_EQ(name_of(2), "");
  EXPECT_EQ(net_of("R1", 2), NET_NONE);
  EXPECT_EQ(net_of("R2", 2), NET_NONE);
  EXPECT_EQ(net_number_by_name(std::string("N2").data()), NET_NONE);
}

// Here the net itself stays, but R3-1 is missing from its pin list. The pin must lose its net, or
// the board would keep a connection that the list no longer has.
TEST_F(NetImport, PinsLeavingANetAreReleased) {
  make_nets(1);
  set_net("R1", 1, 1);
  set_net("R2", 1, 1);
  set_net("R3", 1, 1);
  import("* N1\nR1-1, R2-1,\n* OTHER\nU1-1,\n");
  EXPECT_EQ(net_of("R3", 1), NET_NONE);
  EXPECT_EQ(net_of("R1", 1), 1u);
  EXPECT_NE(net_of("U1", 1), NET_NONE);
}

TEST_F(NetImport, UnknownPinsGoToTheLogAndTheLogCanBeOpened) {
  // 6 answers Yes and 7 answers No.
  shell.answer_box(6);
  import("* A\nR1-1, X9-1, R1-7,\n");
  std::string log = home.read("IMPORT.LOG");
  EXPECT_NE(log.find("\r\ncomponent: X9 pin: 1 not found\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\r\ncomponent: R1 pin: 7 not found\r\n"), std::string::npos) << log;
  // Two unknown pins still lead to a single question, asked once for the whole import.
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].text,
            "Errors found while importing the net list\n\nDo you want to view the error logfile ?");
  // "Notepad" stands for the text viewer setting.
  ASSERT_EQ(shell.launches.size(), 1u);
  EXPECT_EQ(shell.launches[0], (std::vector<std::string>{"xdg-open", "IMPORT.LOG"}));
  EXPECT_NE(net_of("R1", 1), NET_NONE);   // the known pin still joins

  shell.answer_box(7);
  import("* A\nR1-1, X9-1,\n");
  // After No the count of launches stays at the one from the first import.
  EXPECT_EQ(shell.launches.size(), 1u);
  text_viewer_set("/opt/view");
  shell.answer_box(6);
  import("* A\nR1-1, X9-1,\n");
  ASSERT_EQ(shell.launches.size(), 2u);
  EXPECT_EQ(shell.launches[1][0], "/opt/view");
  text_viewer_set(nullptr);
}

// R1-1 stays with A, which is read first, while B still receives its other pin. The conflict is
// reported on the status line.
TEST_F(NetImport, PinInTwoNetsKeepsTheFirst) {
  import("* A\nR1-1,\n* B\nR1-1, R2-1,\n");
  uint32_t a = net_number_by_name(std::string("A").data());
  EXPECT_EQ(net_of("R1", 1), a);
  EXPECT_NE(net_of("R2", 1), a);
  ASSERT_FALSE(shell.status.empty());
  bool seen = false;
  // Looks through all status lines, since other messages may come before or after this one.
  for (const std::string& s : shell.status) seen = seen || s.find("R1 pin 1 is already in net A") != std::string::npos;
  EXPECT_TRUE(seen);
}

// The second A block comes after B and still adds its pin to the first A.
TEST_F(NetImport, RepeatedNameJoinsOneNet) {
  import("* A\nR1-1,\n* B\nR3-1,\n* A\nR2-1,\n");
  EXPECT_EQ(net_of("R1", 1), net_of("R2", 1));
  EXPECT_NE(net_of("R1", 1), net_of("R3", 1));
}

TEST_F(NetImport, HeaderSwapLevelAndEmptyLists) {
  struct Case {
    const char* text;
    const char* net;
    uint32_t swap;
    int32_t result;
  };
  const Case cases[] = {
      {"header =2\n* A\nR1-1,\n", "A", 2, 1},
      {"=x\n* B\nR1-1,\n", "B", 0, 0},   // ends without changes
      {"no net here\n", "C", 0, 0},
  };
  for (const Case& c : cases) {
    // Without this the level 2 set by the first case would still stand in the following ones.
    dsg_swap_level_set(0);
    home.write("a.net", c.text);
    ScanStream* s = scan_open("a.net");
    EXPECT_EQ(net_import_read(s, 1), c.result) << c.text;
    scan_close(s);
    EXPECT_EQ(dsg_swap_level(), c.swap) << c.text;
    // The net must exist exactly when the reader returns 1: a bad number after "=" stops the
    // reading before net B is made.
    EXPECT_EQ(net_number_by_name(std::string(c.net).data()) != NET_NONE, c.result == 1) << c.text;
  }
}

TEST_F(NetImport, EscapeBetweenNetsInterrupts) {
  make_nets(1);
  set_net("R4", 1, 1);
  // The key is waiting before reading starts and takes effect after the first net, so A is
  // complete and B is never joined.
  shell.key(27);
  home.write("a.net", "* A\nR1-1,\n* B\nR2-1,\n");
  ScanStream* s = scan_open("a.net");
  EXPECT_EQ(net_import_read(s, 1), 0);
  scan_close(s);
  EXPECT_NE(net_of("R1", 1), NET_NONE);
  EXPECT_EQ(net_of("R2", 1), NET_NONE);
  EXPECT_EQ(name_of(1), "N1");   // not removed
  // No net in the list claimed number 1 before the interruption. Its old name survives only
  // because the removal of unclaimed nets did not run.
  EXPECT_FALSE(net_named(1));
  EXPECT_EQ(shell.beeps, 1);
  EXPECT_EQ(shell.status.back(), "== Interrupted ==");
}

TEST_F(NetImport, CommandOffersTheRememberedList) {
  home.write("b.net", "* A\nR1-1,\n");
  ddf_set_net_list_path("b.net");
  shell.answer_box(6);
  shell.answer_dialog(1, {{92, 1, 1}, {}});
  EXPECT_EQ(net_import_cmd(1), 1);
  ASSERT_FALSE(shell.boxes.empty());
  EXPECT_EQ(shell.boxes[0].text, "Import the net list b.net?");
  EXPECT_NE(net_of("R1", 1), NET_NONE);

  ddf_set_net_list_path("");
  shell.cancel_file();
  // The result is 1 after a cancelled dialog too, and also for the unreadable file below, so it
  // does not tell whether anything was imported.
  EXPECT_EQ(net_import_cmd(1), 1);
  EXPECT_EQ(net_import_cmd(0), 1);   // nothing remembered, no dialog

  shell.answer_file(home.file("missing.net"));
  EXPECT_EQ(net_import_cmd(1), 1);
  EXPECT_EQ(box_texts().back(), "Error: The net list cannot be read");
}

// Ending the edit mode is what clears the export mode; the command itself leaves it on.
TEST_F(NetImport, ExportModeLastsUntilTheNextModeEnds) {
  EXPECT_EQ(netlist_export_cmd(), 1);
  EXPECT_EQ(netlist_export_mode(), 1);
  edit_mode_end();
  EXPECT_EQ(netlist_export_mode(), 0);
}

}  // namespace

namespace {

// A design whose file is missing is built from the component list and net
// list of its name in the parent of the project directory.
TEST(CompanionLists, MissingDesignIsBuiltFromItsLists) {
  TempHome home;
  ScriptedShell shell;
  core_set_data_dir(SV_BIN_DIR);
  core_start();
  dsg_delete_contents();
  ASSERT_EQ(system(("mkdir " + home.file("proj")).c_str()), 0);
  dsg_set_project_dir(home.file("proj").c_str());
  // The shape has to exist before loading, because the component list refers to it by the name R.
  make_shape("R", {{"1", 0, 0}, {"2", 2540000, 0}});
  home.write("board.plc", "*VERSION 5 50\r\nR1,1K,R,0,0,270.00,RES;\r\nR2,2K,R,0,0,270.00,RES;\r\n");
  home.write("board.net", "=3\r\n\r\n* A\r\nR1-1, R2-1, \r\n");
  // The lists lie one directory above and share the base name "board" with this path. No board.ddf
  // is written, which sends the load to the lists.
  dsg_set_path(home.file("proj/board.ddf").c_str());
  EXPECT_EQ(ddf_load(), 0);
  CompRec* r1 = cmp_find_by_ref("R1");
  CompRec* r2 = cmp_find_by_ref("R2");
  ASSERT_TRUE(r1 && r2);
  EXPECT_STREQ(r2->value, "2K");
  PadHandle* a = pad_of_pin(r1, 0);
  PadHandle* b = pad_of_pin(r2, 0);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->rec->net, net_number_by_name(std::string("A").data()));
  EXPECT_EQ(b->rec->net, a->rec->net);
  pad_handle_free(a);
  pad_handle_free(b);
  // The design counts as modified straight after being built from its lists.
  EXPECT_TRUE(design_modified());
  core_shutdown(0);
  // Both directories are settings of the whole process, so they are put back for the tests that
  // follow.
  core_set_data_dir("");
  dsg_set_project_dir("");
}

}  // namespace
