/*
 * Loads shapes from library files and text files of S records, and checks what reaches memory, the
 * editor buffers and the components that use the shapes. A library is found through a numbered
 * slot, searched by shp_get, or by a direct path given to the fixture's load(). The shape list,
 * slots, pools and editor buffers are global, so the fixture resets them after each test, and two
 * tests also reset between their cases. Pad positions are chosen to tell which source a shape came
 * from.
 */
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/board/attributes.h"
#include "core/board/components.h"
#include "core/board/ddf_fields.h"
#include "core/board/net_table.h"
#include "core/board/shape_editor.h"
#include "core/board/shape_libraries.h"
#include "core/board/shape_records.h"
#include "core/board/shapes.h"
#include "core/services.h"
#include "libs/records/libfile.h"
#include "libs/records/text_stream.h"
#include "tests/core/board/shape_fixture.h"
#include "tests/core/copper/store_fixture.h"
#include "tests/support/temp_home.h"

extern char** environ;

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

const std::string kStandard = std::string(SV_BIN_DIR) + "/SVLIB/STANDARD.L55";

// A shape record of the text form with two pads at the pitch.
std::string record(const std::string& name, int32_t pitch) {
  // Two label lines and the 0.000000 line come first, then outline, pads, arcs and attributes,
  // each closed by ';'. A pad is code, rotation, layers, x, y and pin name, so a pitch of 4000
  // puts pin 2 at (4000, 0).
  return "*S" + name + "\n0 2540000 1270000 0 1058333 100\n0 -2540000 1270000 0 1058333 100\n0.000000\n;\n" +
         "1,0,3,0,0,1,\n1,0,3," + std::to_string(pitch) + ",0,2;\n;\n;\n";
}

class ShapeLibrary : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    net_pool_create();
    cmp_pool_create();
    att_pool_create();
    msg_file_open((std::string(SV_BIN_DIR) + "/sv_msg.msg").c_str());
    err_file_open((std::string(SV_BIN_DIR) + "/sv_err.msg").c_str());
    shp_lib_dir_set(home.path().c_str());
  }
  // Components hold pointers to shapes, so they are dropped before the shape records. The base
  // class, set up first, is torn down last.
  void TearDown() override {
    cmp_module_reset();
    cmp_pool_free();
    att_pool_free();
    net_pool_destroy();
    shp_module_reset();
    shp_records_reset();
    shp_lib_reset();
    shp_editor_reset();
    msg_file_close();
    err_file_close();
    StoreTest::TearDown();
  }
  // The S section of every shape in memory.
  std::string dump() {
    // Form 1 keeps lengths in nm. The file is closed before it is read, or buffered output would
    // be missing. The shape list is in name order, so dumps can be compared whatever order the
    // shapes were loaded in.
    std::string path = home.file("dump.ddf");
    FILE* f = std::fopen(path.c_str(), "wb");
    shp_section_write(f, 1);
    std::fclose(f);
    return home.read("dump.ddf");
  }
  // Works on a writable copy of the name, which must fit SHP_NAME_LEN characters. The pointer
  // returned comes from a lookup in memory, so a shape stored earlier under that name is found
  // even after a failed load; pass result to get the load's own code.
  ShapeRec* load(const char* path, const char* name, int32_t* result = nullptr) {
    char buf[SHP_NAME_LEN + 1];
    std::strcpy(buf, name);
    int32_t r = shp_lib_load(path, buf);
    if (result) *result = r;
    return shp_find(buf);
  }
  bool status_has(const std::string& text) const {
    for (const std::string& s : shell.status)
      if (s.find(text) != std::string::npos) return true;
    return false;
  }
  TempHome home;
};

// ---- slots and paths ----

TEST_F(ShapeLibrary, SlotsAreTriedInOrderInBothForms) {
  // Both libraries hold R_AX_300, with pitches of 7620000 and 7777000, so the distance between the
  // pads tells which library was read.
  home.write("STD.L55", slurp(kStandard));
  home.write("TEXT.LIB", "A text library.\n" + record("R_AX_300", 7777000));
  struct Case {
    const char* slot2;      // the library holding the shape
    int32_t pitch;          // pad 2 of R_AX_300 read from it
  } cases[] = {
      {"STD", 7620000},     // library form, ".L55" added to the plain name
      {"TEXT.LIB", 7777000},  // text form, extension kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot2);
    // Otherwise the shape loaded by the first case would still be in memory, and shp_get could
    // answer without trying the slots.
    shp_module_reset();
    shp_lib_reset();
    shp_lib_dir_set(home.path().c_str());
    // Slot 1 names a library that does not exist, so the search has to go on past it. Slot 3 gets
    // the other library, whose pitch would betray a wrong order.
    shp_lib_slot_set(1, "MISSING");
    shp_lib_slot_set(2, c.slot2);
    shp_lib_slot_set(3, c.slot2[0] == 'S' ? "TEXT.LIB" : "STD");
    // shp_get normalises the name in the caller's buffer, here to upper case with '_' for each
    // blank, so the buffer must be writable.
    char name[SHP_NAME_LEN + 1] = "r ax 300";
    ShapeRec* s = shp_get(name);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(name, "R_AX_300");
    ASSERT_EQ(s->pad_count, 2);
    EXPECT_EQ(shp_pads(s)[1].x - shp_pads(s)[0].x, c.pitch);
    char none[SHP_NAME_LEN + 1] = "NOT_THERE";
    EXPECT_EQ(shp_get(none), nullptr);
  }
}

TEST_F(ShapeLibrary, PathsKeepNamesWithADriveOrSeparator) {
  shp_lib_dir_set("/opt/lib");
  struct Case {
    const char* slot;
    const char* path;
  } cases[] = {
      {"STD", "/opt/lib/STD"},
      {"STD.L55", "/opt/lib/STD.L55"},
      {"C:STD", "C:STD"},
      {"..\\libs\\STD", "..\\libs\\STD"},
      {"sub/STD", "sub/STD"},
  };
  for (const Case& c : cases) {
    shp_lib_slot_set(0, c.slot);
    ASSERT_NE(shp_lib_path(0), nullptr) << c.slot;
    EXPECT_STREQ(shp_lib_path(0), c.path);
  }
  shp_lib_slot_set(0, "");
  EXPECT_EQ(shp_lib_path(0), nullptr);
  EXPECT_EQ(shp_lib_path(31), nullptr);
  // A name with a separator is opened as it stands, '\' included.
  ::mkdir(home.file("sub").c_str(), 0700);
  home.write("sub/STD.L55", slurp(kStandard));
  // With /nowhere as the directory, the shape is found only if the directory is not put in front
  // of the slot's name.
  shp_lib_dir_set("/nowhere");
  shp_lib_slot_set(0, "sub\\STD");
  char name[SHP_NAME_LEN + 1] = "SOT23";
  EXPECT_NE(shp_get(name), nullptr);
}

TEST_F(ShapeLibrary, TextLibraryReadsEachShapeWithTheLastVersionBeforeIt) {
  // A is read as 4.80 (old units of 1/1200 inch), B as 5.50 (nm).
  home.write("TWO.TXT",
             "*P OLD\n4 80\n*SA\n0 0 1200 0 1200 100\n0 0 1200 0 1200 100\n0.000000\n;\n1,0,1,1200,0,1;\n;\n;\n"
             "*P NEW\n5 50\n*SB\n0 0 1270000 0 1270000 100\n0 0 1270000 0 1270000 100\n0.000000\n;\n"
             "1,0,1,1200,0,1;\n;\n;\n");
  std::string path = home.file("TWO.TXT");
  ShapeRec* a = load(path.c_str(), "A");
  ShapeRec* b = load(path.c_str(), "B");
  ASSERT_TRUE(a && b);
  // 1200 units of 1/1200 inch are one inch, 25400000 nm. The same number in B is nm already and
  // stays 1200.
  EXPECT_EQ(shp_pads(a)[0].x, 25400000);
  EXPECT_EQ(shp_pads(b)[0].x, 1200);
}

TEST_F(ShapeLibrary, MissingLibraryOrShapeIsMinusTwoAndReadErrorsPassThrough) {
  home.write("BAD.TXT", "*SBROKEN\n0 0 1270000 0");  // ends inside the record
  int32_t r = 0;
  EXPECT_EQ(load(home.file("NONE").c_str(), "A", &r), nullptr);
  EXPECT_EQ(r, -2);
  EXPECT_EQ(load(kStandard.c_str(), "NOT_THERE", &r), nullptr);
  EXPECT_EQ(r, -2);
  EXPECT_EQ(load(home.file("BAD.TXT").c_str(), "BROKEN", &r), nullptr);
  // The record reader's code comes through unchanged, so a caller can tell a broken record from a
  // missing shape.
  EXPECT_EQ(r, DDF_EOF);
}

// ---- the standard library ----

TEST_F(ShapeLibrary, StandardLibraryMatchesItsSourcesAndTheGenerator) {
  // The committed records are what tools/shapegen writes.
  std::string generated = home.file("gen.shp");
  std::string tool = std::string(SV_BIN_DIR) + "/shapegen";
  std::vector<char*> argv = {tool.data(), generated.data(), nullptr};
  pid_t pid;
  // A result of 0 says just that the process was started; whether the generator succeeded is known
  // from its exit status after waitpid.
  ASSERT_EQ(posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argv.data(), environ), 0);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(slurp(generated), slurp(std::string(SV_SOURCE_DIR) + "/data/shapes/generated.shp"));

  // Every entry of the library loads, and gives the record of its source.
  ScanStream* stream;
  LibFile* lib;
  // The call hands out two objects, and both have to be closed, lib before stream. A null lib
  // would mean the file is not in library form.
  lib_open_any(kStandard.c_str(), &stream, &lib);
  ASSERT_NE(lib, nullptr);
  std::vector<std::string> names;
  for (int32_t i = 0; lib_entry_name(lib, i); ++i) names.emplace_back(lib_entry_name(lib, i));
  lib_close(lib);
  scan_close(stream);
  ASSERT_GE(names.size(), 100u);
  for (const std::string& n : names) ASSERT_NE(load(kStandard.c_str(), n.c_str()), nullptr) << n;
  std::string from_library = dump();
  shp_module_reset();
  for (const char* src : {"basic.shp", "generated.shp"}) {
    std::string path = std::string(SV_SOURCE_DIR) + "/data/shapes/" + src;
    // The result is not checked, because a name may be in one source and not in the other. A name
    // missing from both shows up as a difference between the dumps.
    for (const std::string& n : names) load(path.c_str(), n.c_str());
  }
  EXPECT_EQ(dump(), from_library);

  struct Pads {
    const char* name;
    int32_t pads;
  } counts[] = {{"NO_SHP", 0}, {"R_AX_400", 2}, {"C_RAD_200", 2}, {"DIP8", 8},    {"DIP40_600", 40},
                {"SOIC8", 8},  {"SOIC28W", 28}, {"SOT23", 3},     {"TO220", 3}, {"HDR1X40", 40},
                {"HDR2X40", 80}};
  for (const Pads& c : counts) {
    ShapeRec* s = shp_find(c.name);
    ASSERT_NE(s, nullptr) << c.name;
    EXPECT_EQ(s->pad_count, c.pads) << c.name;
  }
  // Pin 1 of a DIP is at the lower left, pin 8 above it.
  ShapeRec* dip = shp_find("DIP8");
  EXPECT_EQ(shp_pads(dip)[0].x, shp_pads(dip)[7].x);
  EXPECT_LT(shp_pads(dip)[0].y, shp_pads(dip)[7].y);
}

// ---- reloading ----

TEST_F(ShapeLibrary, BackupNameFitsAndDiffersFromTheNameAndEveryShape) {
  // A backup name has at most 20 characters, so the name is cut to make room for the suffix: of
  // TWENTY_CHARACTERS_XY, 16 characters stay before .BAK and 15 before .BAK1.
  struct Case {
    const char* name;
    std::vector<const char*> used;     // shapes in memory that components use
    std::vector<const char*> unused;   // shapes in memory nobody uses
    const char* backup;
  } cases[] = {
      {"DIP8", {}, {}, "DIP8.BAK"},
      {"DIP8", {}, {"DIP8.BAK"}, "DIP8.BAK"},   // a stale copy makes room
      {"DIP8", {"DIP8.BAK"}, {}, "DIP8.BAK1"},  // one in use never goes
      {"TWENTY_CHARACTERS_XY", {}, {}, "TWENTY_CHARACTER.BAK"},
      {"ABCDEFGHIJKLMNOP.BAK", {}, {}, "ABCDEFGHIJKLMNO.BAK1"},  // cut back it is the name itself
      {"TWENTY_CHARACTERS_XY", {"TWENTY_CHARACTER.BAK", "TWENTY_CHARACTE.BAK1"}, {}, "TWENTY_CHARACTE.BAK2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.backup);
    cmp_module_reset();
    shp_module_reset();
    make_shape(c.name, {{"1", 0, 0}});
    int32_t x = 0;
    for (const char* n : c.used) {
      x += 10000000;
      cmp_create_with_shape(x, 0, make_shape(n, {{"1", 0, 0}}), ("U" + std::to_string(x)).c_str(), "", 0, 0);
    }
    for (const char* n : c.unused) make_shape(n, {});
    char out[SHP_NAME_LEN + 1];
    shp_backup_name(c.name, out);
    EXPECT_STREQ(out, c.backup);
    // Making room may delete an unused stale copy, but the shape itself and the shapes in use have
    // to survive the call.
    EXPECT_NE(shp_find(c.name), nullptr);
    for (const char* n : c.used) EXPECT_NE(shp_find(n), nullptr);
  }
}

TEST_F(ShapeLibrary, ReloadOfATwentyCharacterNameMovesItsComponents) {
  const char* kName = "TWENTY_CHARACTERS_XY";
  // Pad 2 is at 1000000 in memory and at 3000000 in the library, so its position shows which
  // version is in place.
  home.write("LIB.TXT", record(kName, 3000000));
  ShapeRec* old = make_shape(kName, {{"1", 0, 0}, {"2", 1000000, 0}});
  CompRec* u1 = cmp_create_with_shape(0, 0, old, "U1", "", 0, 0);
  CompRec* u2 = cmp_create_with_shape(0, 20000000, old, "U2", "", 0, 0);
  CompRec* other = cmp_create_with_shape(0, 40000000, make_shape("OTHER", {{"1", 0, 0}}), "X1", "", 0, 0);
  ShapeRec* fresh = shp_lib_reload(home.file("LIB.TXT").c_str(), kName);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(shp_find(kName), fresh);
  EXPECT_EQ(u1->shape, fresh);
  EXPECT_EQ(u2->shape, fresh);
  EXPECT_STREQ(other->shape->name, "OTHER");
  EXPECT_EQ(shp_pads(fresh)[1].x, 3000000);
  ShapeRec* backup = shp_find("TWENTY_CHARACTER.BAK");
  ASSERT_NE(backup, nullptr);
  EXPECT_FALSE(shp_is_used(backup));
  EXPECT_EQ(shp_edit_all_components(), 1);
  EXPECT_EQ(shp_edit_temporary(), 0);
}

TEST_F(ShapeLibrary, ReloadFromALibraryThatLostTheShapeKeepsTheBackup) {
  // The library can be read but has no R1. The old shape has been renamed by then, and the
  // component stays on it, so its pointer remains valid.
  home.write("LIB.TXT", record("SOMETHING_ELSE", 3000000));
  CompRec* u1 = cmp_create_with_shape(0, 0, make_shape("R1", {{"1", 0, 0}, {"2", 1000000, 0}}), "U1", "", 0, 0);
  EXPECT_EQ(shp_lib_reload(home.file("LIB.TXT").c_str(), "R1"), nullptr);
  EXPECT_EQ(shp_find("R1"), nullptr);
  ASSERT_NE(u1->shape, nullptr);
  EXPECT_STREQ(u1->shape->name, "R1.BAK");
  EXPECT_EQ(u1->shape, shp_find("R1.BAK"));
  EXPECT_EQ(shp_pads(u1->shape)[1].x, 1000000);
}

// ---- shape sources ----

TEST_F(ShapeLibrary, DesignFileListSortsByNameWithoutBoard) {
  // B comes before A in the file with BOARD between them, so both the sorting and the omission
  // show. Line ends are mixed: CR LF here, LF inside record().
  home.write("D.ddf", "A design.\r\n*P D\r\n5 50\r\n1, 1, 0, 0, 1, 0, 2;\r\n" + record("B", 5000) + "*SBOARD\r\n" +
                          "0 0 1 0 1 100\r\n0 0 1 0 1 100\r\n0.000000\r\n;\r\n;\r\n;\r\n;\r\n" + record("A", 4000));
  FILE* f = std::fopen(home.file("D.ddf").c_str(), "rb");
  int32_t major = 0, minor = 0;
  ASSERT_EQ(ddf_scan_shape_names(f, &major, &minor), 0);
  std::fclose(f);
  EXPECT_EQ(major, 5);
  EXPECT_EQ(minor, 50);
  ASSERT_EQ(shp_src_ddf_count(), 2);
  char name[SHP_NAME_LEN + 1];
  ASSERT_EQ(shp_src_ddf_shape_name(0, name, sizeof name), 0);
  EXPECT_STREQ(name, "A");
  ASSERT_EQ(shp_src_ddf_shape_name(1, name, sizeof name), 0);
  EXPECT_STREQ(name, "B");
  EXPECT_EQ(shp_src_ddf_shape_name(2, name, sizeof name), -1);
  shp_src_ddf_list_free();

  // Reading one of them fills the buffers and stores nothing.
  ASSERT_EQ(shp_src_ddf_read(1, home.file("D.ddf").c_str(), name), 0);
  EXPECT_STREQ(name, "B");
  // The list was freed above, so index 1 is resolved from the file itself. It again means B in
  // sorted order, with pad 2 at 5000 where A has 4000.
  EXPECT_EQ(shp_edit_buffers().pads[1].x, 5000);
  EXPECT_EQ(shp_first(), nullptr);
  EXPECT_EQ(shp_src_ddf_count(), 0);

  // An unknown record letter ends the scan with error 62.
  home.write("E.ddf", record("A", 1) + "*Q\n");
  f = std::fopen(home.file("E.ddf").c_str(), "rb");
  EXPECT_EQ(ddf_scan_shape_names(f, &major, &minor), -1);
  std::fclose(f);
  shp_src_ddf_list_free();
  ASSERT_FALSE(shell.boxes.empty());
  EXPECT_NE(shell.boxes.back().text.find("Error reading"), std::string::npos);
}

TEST_F(ShapeLibrary, LibrarySourceReadsAnEntryAndRefusesOtherFiles) {
  char name[SHP_NAME_LEN + 1];
  ASSERT_EQ(shp_src_lib_read(0, kStandard.c_str(), name), 0);
  EXPECT_STREQ(name, "NO_SHP");
  EXPECT_EQ(shp_edit_buffers().point_count, 9);
  EXPECT_EQ(shp_first(), nullptr);
  // A valid text library, yet refused: this source takes entries by index from the library form.
  home.write("T.TXT", record("A", 1));
  EXPECT_EQ(shp_src_lib_read(0, home.file("T.TXT").c_str(), name), -1);
  ASSERT_FALSE(shell.boxes.empty());
  EXPECT_NE(shell.boxes.back().text.find("is not a library file"), std::string::npos);
  EXPECT_EQ(shp_src_lib_read(0, home.file("NONE.L55").c_str(), name), -1);
  EXPECT_EQ(shp_edit_load_by_name("NONE"), -1);
}

TEST_F(ShapeLibrary, BrowseWithOnlyUsedShapesShowsNoShapeToChoose) {
  // R is in use, and BOARD is not offered although no component uses it, so nothing is left to
  // choose from.
  cmp_create_with_shape(0, 0, make_shape("R", {{"1", 0, 0}}), "R1", "", 0, 0);
  make_shape("BOARD", {});
  char name[SHP_NAME_LEN + 1] = "";
  EXPECT_EQ(shp_browse(name, 0), -1);
  EXPECT_TRUE(status_has("No shape to choose"));
  EXPECT_EQ(shp_browse_find(0), nullptr);
}

}  // namespace
