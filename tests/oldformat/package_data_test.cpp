// The package data file: where it is found, the question and file dialog
// through the host when it is not, and the look-ups on its text
// (tests/data/oldformat/mkpkg.dat).
#include <gtest/gtest.h>

#include "addins/framework/addin_connection.h"
#include "addins/oldsheetin/model/package_data.h"
#include "outside/host/host_app.h"
#include "shared/registry.h"
#include "tests/addins/connected_host.h"
#include "tests/support/qt/qt_harness.h"
#include "tests/support/temp_home.h"

namespace {

const std::string kFixture = std::string(SV_SOURCE_DIR) + "/tests/data/oldformat/mkpkg.dat";
const char kQuestion[] =
    "HostMessageBox(\"The MKPKG.DAT file could not be opened, Press the \"OK\" button to "
    "find the file yourself or \"CANCEL\" to skip this file. \", 0x1031)";

std::string pkg_path() {
  CRegistry registry("Software\\Korvanti Technology BV\\");
  return registry.GetStringFromReg("Directories", "PkgPath", "");
}

// The package data's box and dialog reach the host as the import's would.
class PackageLoad : public ConnectedHost {
 protected:
  qt_test::ModalAnswers dialogs;  // file dialogs left without an answer are cancelled
};

TEST_F(PackageLoad, PathFromPkgPathElseBesideTheHostProgram) {
  CRegistry registry("Software\\Korvanti Technology BV\\");
  registry.SetStringInReg("Directories", "Morvisk", (home.path() + "/prog/morvisk.exe").c_str());
  EXPECT_EQ(CPackageData().path, home.path() + "/prog/mkpkg.dat");
  registry.SetStringInReg("Directories", "PkgPath", "/data/pkg.dat");
  EXPECT_EQ(CPackageData().path, "/data/pkg.dat");
}

TEST_F(PackageLoad, CancelOfTheQuestionGivesUpAndChangesNothing) {
  CPackageData data;
  EXPECT_EQ(data.path, home.path() + "/mkpkg.dat");  // no "Morvisk": the current directory
  app->box_answers = {2};                            // IDCANCEL
  EXPECT_EQ(data.Load(), 0);
  ASSERT_EQ(app->log->lines.size(), 1u);
  EXPECT_EQ(app->log->lines[0], kQuestion);  // OK and Cancel, the exclamation icon added
  EXPECT_EQ(pkg_path(), "");
  EXPECT_EQ(data.content, "");
}

TEST_F(PackageLoad, ChosenFileIsStoredAndOpenedNextTimeWithoutAsking) {
  CPackageData data;
  app->box_answers = {1};  // IDOK
  dialogs.file(kFixture);
  ASSERT_EQ(data.Load(), 1);
  ASSERT_EQ(app->log->lines.size(), 1u);
  EXPECT_EQ(dialogs.files(), std::vector<std::string>{"[Open] in " + home.path() + ": "});
  EXPECT_EQ(pkg_path(), kFixture);
  EXPECT_EQ(data.content.substr(0, 25), "X7400 : SO14 (I Z 9,9) ;\n");

  app->log->lines.clear();
  CPackageData next;
  EXPECT_EQ(next.path, kFixture);
  EXPECT_EQ(next.Load(), 1);
  EXPECT_TRUE(app->log->lines.empty());
  EXPECT_EQ(next.content, data.content);
}

TEST_F(PackageLoad, DialogCancelGivesUpAndAWrongChoiceAsksAgain) {
  CPackageData data;
  app->box_answers = {1};
  dialogs.file("");  // Cancel
  EXPECT_EQ(data.Load(), 0);
  EXPECT_EQ(pkg_path(), "");

  app->log->lines.clear();
  app->box_answers = {1, 1};
  dialogs.file(home.file("missing.dat"));
  dialogs.file(home.file("other.dat"));
  home.write("other.dat", "abc : tqfp32 ;\r\n");
  ASSERT_EQ(data.Load(), 1);
  EXPECT_EQ(app->log->lines.size(), 2u);  // the question, twice
  EXPECT_EQ(dialogs.files().size(), 3u);   // the cancelled one, then the two
  EXPECT_EQ(pkg_path(), home.file("other.dat"));
  EXPECT_EQ(data.content, "ABC : TQFP32 ;\n");  // upper-cased, CR LF read as a line end
}

// The records of mkpkg.dat, with their traps: "7400" inside "X7400" and
// "7400A" is no whole word; 74LS00 has "(G" before "(I" and "(I" wins;
// 74HC00's "(IX" is no "(I"; DIODE's "(I" stands after its ";"; RES has
// fewer "(S" numbers than names, CAP more (and 300 keeps its low byte);
// IC1, the last record, has no ";".
class PackageRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    data.path = kFixture;
    ASSERT_EQ(data.Load(), 1);
  }
  TempHome home;
  CPackageData data;
};

TEST_F(PackageRecords, PackageTypeAndGateFlagByWholeWord) {
  struct Row {
    const char* device;
    const char* type;
    int gate_flag;
  } rows[] = {
      {"7400", "DIP14", 1},   {"x7400", "SO14", 0},   {"7400A", "DIP16", 1},
      {"74LS00", "DIP14", 0}, {"74HC00", "DIP14", 1}, {"Res", "0805", 1},
      {"DIODE", "SOD80", 1},  {"IC1", "PLCC44", 1},   {"740", "-", 1},
      {"UNKNOWN", "-", 1},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(data.GetValue(r.device), r.type) << r.device;
    EXPECT_EQ(data.GetGateFlag(r.device), r.gate_flag) << r.device;
  }
}

TEST_F(PackageRecords, PinNamesAndSwapValuesByPosition) {
  struct Row {
    const char* device;
    std::vector<std::pair<std::string, int>> items;
  } rows[] = {
      {"7400", {{"A", 1}, {"B", 1}, {"C", 2}, {"D", 2}}},
      {"74LS00", {{"4", 3}, {"5", 4}, {"6", 5}}},  // "(I" before "(G"
      {"74HC00", {{"7", 0}, {"8", 0}}},            // no "(S"
      {"RES", {{"1", 7}, {"2", 0}, {"3", 0}}},     // fewer numbers
      {"CAP", {{"1", 1}, {"2", 44}, {"3", 3}}},    // more numbers
      {"DIODE", {{"A", 0}, {"K", 0}}},             // "(I" after ";"
      {"IC1", {}},                                 // no ";"
      {"NONE", {}},
  };
  for (const Row& r : rows) {
    data.LoadRecord(r.device);
    std::vector<std::pair<std::string, int>> items;
    for (const auto& item : data.items) items.emplace_back(item->name, item->value);
    EXPECT_EQ(items, r.items) << r.device;
  }
  data.LoadRecord("7400");
  EXPECT_EQ(data.GetSwapValue("c"), 2);  // without regard to case
  EXPECT_EQ(data.GetSwapValue("E"), 0);
}

TEST(PackageText, WordCharAndTokenOnTheirEdges) {
  size_t pos = 99;
  EXPECT_EQ(CPackageData::FindWord("", "A", 0, &pos), 0);
  EXPECT_EQ(CPackageData::FindWord("XA A,B", "a", 0, &pos), 1);
  EXPECT_EQ(pos, 3u);
  EXPECT_EQ(CPackageData::FindWord("XA A,B", "B", 0, &pos), 1);
  EXPECT_EQ(pos, 5u);  // the end of the text is a boundary
  EXPECT_EQ(CPackageData::FindWord("A;AB", "A", 1, &pos), 0);
  EXPECT_EQ(CPackageData::FindChar("", ':', 0, &pos), 0);
  EXPECT_EQ(CPackageData::FindChar("a:b:", ':', 2, &pos), 1);
  EXPECT_EQ(pos, 3u);
  EXPECT_EQ(CPackageData::GetToken("", 0), "");
  EXPECT_EQ(CPackageData::GetToken(":  DIP14;", 1), "DIP14");
  EXPECT_EQ(CPackageData::GetToken("SO8 X", 0), "SO8");
}

}  // namespace
