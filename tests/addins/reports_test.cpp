// The report add-ins' data and writers, in process on the host stand-in:
// each style of the cross reference, the bill of materials and the pin list
// of the fixture schematics matches its golden file byte for byte (with a
// fixed clock), and the output files report what they could not write.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "addins/pinreport/pin_report.h"
#include "addins/reports/bom_report.h"
#include "addins/reports/xref_report.h"
#include "outside/host/host_app.h"
#include "platform/sys/registry.h"
#include "tests/addins/fixture.h"
#include "tests/addins/test_addin.h"

namespace {

namespace fs = std::filesystem;

// Runs the report jobs directly on a host object, with column orders and paths set by the test in
// place of a user's choices, and compares the files they write with stored ones. The cross
// reference and pin list jobs are driven step by step (collect, open, write, close), the bill of
// materials through Run with a callback in place of its wizard. The fixture sets process-wide
// state, the report clock and PATH, and puts it back afterwards. A design must be opened before a
// job is created.
const std::string kData = SV_SOURCE_DIR "/tests/data/reports/";
// Used as file extensions, in the order of the jobs' paths: index 0 is classic, 1 comma, 2 html.
const char* const kStyleNames[3] = {"classic", "comma", "html"};

// Binary mode keeps line ends as written, which a byte comparison needs. A missing file reads as
// an empty string, so a report without its golden file fails the comparison.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// tm_year counts from 1900 and tm_mon from 0, so 126 is stored for the year and 11 means December.
// Day, hour, minute and second have one digit each, which makes missing zero padding visible. The
// weekday stays 0, as nothing here computes it.
std::tm fixed_clock() {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 11;
  t.tm_mday = 3;
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 7;
  return t;
}

// Compares with the golden file; SV_UPDATE_GOLDEN=1 writes it instead.
void expect_golden(const std::string& written, const std::string& golden) {
  std::string got = slurp(written);
  // Only the variable's presence counts, so even an empty value switches to writing. No comparison
  // takes place then.
  if (std::getenv("SV_UPDATE_GOLDEN")) {
    std::ofstream(golden, std::ios::binary) << got;
    return;
  }
  EXPECT_EQ(got, slurp(golden)) << golden;
}

class Reports : public ConfigDirTest {
 protected:
  void SetUp() override {
    ConfigDirTest::SetUp();
    reports::set_report_clock(fixed_clock);
    app_ = host::host_app_create();
    // The viewers the jobs start: a stand-in editor that does nothing.
    fs::create_directories(dir_ + "/bin");
    // The temporary stream closes the file at the end of this statement, before the script is made
    // executable and can be started.
    std::ofstream(dir_ + "/bin/NotePad.exe") << "#!/bin/sh\nexit 0\n";
    fs::permissions(dir_ + "/bin/NotePad.exe", fs::perms::owner_all);
    // Copied before setenv, which may invalidate the pointer from getenv. The test for null is
    // needed because a string cannot be built from a null pointer.
    path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (dir_ + "/bin:" + path_).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", path_.c_str(), 1);
    // Gives back the one reference that SetUp received from host_app_create.
    app_->Release();
    reports::set_report_clock(nullptr);
    ConfigDirTest::TearDown();
  }
  // The path is relative to the data directory, which is why the demonstration design climbs three
  // levels to reach the source root.
  void open(const std::string& file) {
    auto d = std::make_shared<host::Design>();
    std::string error;
    ASSERT_TRUE(host::load_design(kData + file, d.get(), &error)) << error;
    app_->design = d;
  }
  // Writes the job's chosen variant in every style to dir_/name.*.
  template <class Job>
  void write_all(Job& job, const std::string& name) {
    // 7 is binary 111, one bit for each of the three styles.
    job.saveMask = 7;
    for (int i = 0; i < 3; ++i) job.paths[i] = dir_ + "/" + name + "." + kStyleNames[i];
    ASSERT_TRUE(job.OpenOutputFiles());
    job.WriteReport();
    // Closing comes before any comparison, since text still buffered would be missing from the
    // files, and its result tells whether everything was written.
    ASSERT_TRUE(job.CloseOutputFiles());
  }
  host::HostApp* app_ = nullptr;
  std::string path_;
};

TEST_F(Reports, CrossReferenceStylesMatchTheirGoldenFiles) {
  struct Case {
    const char* design;
    const char* golden;
    int variant;
    std::vector<std::string> sort;
  } cases[] = {
      {"edge.txt", "edge_xref", 0,
       {"Item name", "Refdes", "KT_DEVICE", "KT_VALUE", "KT_PKGTYPE", "Tag", "Sheet"}},
      {"edge.txt", "edge_xref_attrs", 0, {"Note", "Refdes", "Tolerance", "KT_VALUE", "Gate"}},
      {"../../../examples/demo.txt", "demo_xref_low_cost", 1,
       {"Item name", "Refdes", "KT_DEVICE", "KT_VALUE", "KT_PKGTYPE", "Tag", "Sheet"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    open(c.design);
    xreflist::CXrefReport job(app_);
    job.CollectVariants();
    // Guards the index used below: variant 1 needs at least two collected variants.
    ASSERT_GT(job.variants.size(), static_cast<size_t>(c.variant));
    job.sort = c.sort;
    job.netSort = {"Net name", "WIDTH", "Sheet"};
    // Sorts each variant, not just the chosen one, so the order is in place whichever index is
    // written.
    for (auto& v : job.variants) v->Sort(job.sort, false);
    for (auto& v : job.variants) v->SortNets(job.netSort, false);
    job.chosen = c.variant;
    write_all(job, c.golden);
    for (int i = 0; i < 3; ++i)
      expect_golden(dir_ + "/" + c.golden + "." + kStyleNames[i],
                    kData + c.golden + "." + kStyleNames[i]);
  }
}

TEST_F(Reports, BillOfMaterialsStylesMatchTheirGoldenFiles) {
  // The rows move Refdes from last to first and then leave it out, so the report is checked with
  // each of these column orders.
  struct Case {
    const char* design;
    const char* golden;
    int variant;
    std::vector<std::string> sort;
  } cases[] = {
      {"edge.txt", "edge_bom", 0, {"#", "KT_DEVICE", "KT_VALUE", "KT_PKGTYPE", "Refdes"}},
      {"edge.txt", "edge_bom_refdes_first", 0, {"Refdes", "Note", "Tolerance", "#"}},
      {"edge.txt", "edge_bom_no_refdes", 0, {"KT_VALUE", "#"}},
      {"../../../examples/demo.txt", "demo_bom", 0,
       {"#", "KT_DEVICE", "KT_VALUE", "KT_PKGTYPE", "Refdes"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    open(c.design);
    bom::CBomReport job(app_);
    job.sort = c.sort;
    // Stands in for the user: it sorts the tables, picks the variant, sets the paths and returns
    // true to let the job go on.
    job.showWizard = [&](reports::ReportWizard& w) {
      for (reports::CRecordTable* t : w.tables) t->Sort(job.sort, false);
      w.chosen = c.variant;
      for (int i = 0; i < 3; ++i) w.output.paths[i] = dir_ + "/" + c.golden + "." + kStyleNames[i];
      return true;
    };
    // Without the host's registration the settings stay empty: the wizard
    // decides the paths here.
    ASSERT_TRUE(job.Run());
    for (int i = 0; i < 3; ++i)
      expect_golden(dir_ + "/" + c.golden + "." + kStyleNames[i],
                    kData + c.golden + "." + kStyleNames[i]);
  }
}

TEST_F(Reports, WithoutTheHostsRegistrationTheListsAndPathsStayEmpty) {
  // The class key exists, the host's class is not in it.
  sys::reg_write_string(HKEY_CLASSES_ROOT, "CLSID\\{00000000-0000-0000-0000-000000000001}", "",
                        "other");
  ComPtr<IHostAddIn> conn = create_test_addin();  // its boxes reach this host
  LONG out = 0;
  VARIANT_BOOL ok = 0;
  conn->ConnectAddIn(app_, 1, &out, &ok);
  open("edge.txt");
  {
    xreflist::CXrefReport job(app_);
    // Proves that the callback ran; without it the checks inside could be skipped unnoticed.
    bool shown = false;
    job.showWizard = [&](reports::ReportWizard& w) {
      shown = true;
      EXPECT_TRUE(w.sort->empty());
      EXPECT_TRUE(w.netSort->empty());
      for (const std::string& p : w.output.paths) EXPECT_EQ(p, "");
      return false;
    };
    EXPECT_FALSE(job.Run());
    EXPECT_TRUE(shown);
  }
  std::vector<std::string> boxes;
  // Keeps only lines that begin with HostMessageBox, because connecting and other host calls log
  // lines too. Comparing the whole list then shows that the message came exactly once.
  for (const std::string& line : app_->log->lines)
    if (line.rfind("HostMessageBox", 0) == 0) boxes.push_back(line);
  EXPECT_EQ(boxes, (std::vector<std::string>{
                       "HostMessageBox(\"Morvisk not found, run Morvisk so it can store "
                       "information in the registry\", 0x1030)"}));
  // Disconnects and releases while the host is alive; TearDown gives up the host afterwards.
  conn->DisconnectAddIn(0);
  app_->release_addins();
}

TEST_F(Reports, PinListStylesMatchTheirGoldenFiles) {
  for (const char* design : {"pins.txt", "../../../examples/demo.txt"}) {
    SCOPED_TRACE(design);
    open(design);
    pinreport::CPinReport job(app_);
    job.Collect();
    // stem() drops directory and extension, so "../../../examples/demo.txt" becomes "demo_pins".
    std::string base = fs::path(design).stem().string() + "_pins";
    job.output.htmlPath = dir_ + "/" + base + ".html";
    job.output.commaPath = dir_ + "/" + base + ".comma";
    // Just the file name, so the golden file does not depend on where the source tree lies.
    job.designFileName = fs::path(app_->design->path).filename().string();
    ASSERT_TRUE(job.OpenOutputFiles());
    job.WriteReport();
    ASSERT_TRUE(job.CloseOutputFiles());
    expect_golden(job.output.htmlPath, kData + base + ".html");
    expect_golden(job.output.commaPath, kData + base + ".comma");
  }
}

}  // namespace
