// The report add-ins run by hostrun on the demonstration schematic, their
// wizards answered by dialog scripts: each report matches its golden file
// line by line (the date and time lines by their pattern, the run's
// directory as $DIR), the settings land in the registry and are reused, the
// viewers get [program, path], and the failures say so.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "outside/host/host_interfaces.h"
#include "platform/sys/registry.h"
#include "tests/addins/fixture.h"

namespace {

namespace fs = std::filesystem;

const std::string kData = SV_SOURCE_DIR "/tests/data/reports/";

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The run's directory, times and dates in their general form.
std::string normalise(std::string text, const std::string& dir) {
  for (size_t at; !dir.empty() && (at = text.find(dir)) != std::string::npos;)
    text.replace(at, dir.size(), "$DIR");
  text = std::regex_replace(text, std::regex("[0-9]{2}:[0-9]{2}:[0-9]{2}"), "hh:mm:ss");
  return std::regex_replace(text, std::regex("[0-9]{2}-[A-Z][a-z]{2}-[0-9]{4}"), "dd-Mon-yyyy");
}

void expect_golden(const std::string& written, const std::string& dir, const std::string& golden) {
  std::string got = normalise(slurp(written), dir);
  if (std::getenv("SV_UPDATE_GOLDEN")) {
    std::ofstream(golden, std::ios::binary) << got;
    return;
  }
  std::string want = slurp(golden);
  std::istringstream a(got), b(want);
  std::string la, lb;
  for (int line = 1; std::getline(b, lb); ++line) {
    ASSERT_TRUE(std::getline(a, la)) << golden << ": ends before line " << line;
    ASSERT_EQ(la, lb) << golden << " line " << line;
  }
  EXPECT_FALSE(std::getline(a, la)) << golden << ": more lines than the golden file";
}

class ReportRun : public ConfigDirTest {
 protected:
  void SetUp() override {
    ConfigDirTest::SetUp();
    work_ = dir_ + "/work dir/";  // a blank in every path
    fs::create_directories(work_);
    fs::copy_file(SV_SOURCE_DIR "/examples/demo.txt", work_ + "demo.txt");
    // Viewer stand-ins that record their argument vectors.
    fs::create_directories(dir_ + "/bin");
    std::string recorder = dir_ + "/bin/NotePad.exe";
    // One write per start, so viewers started together do not interleave.
    std::ofstream(recorder) << "#!/bin/sh\nr=$(printf '%s\\n' \"$0\" \"$@\" .)\n"
                               "printf '%s\\n' \"$r\" >> \"" +
                                   dir_ + "/viewers.txt\"\n";
    fs::permissions(recorder, fs::perms::owner_all);
    fs::copy_file(recorder, dir_ + "/bin/html-viewer");
    path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (dir_ + "/bin:" + path_).c_str(), 1);
    sys::reg_write_string(HKEY_CLASSES_ROOT, "htmlfile\\shell\\opennew\\command", "",
                          "\"" + dir_ + "/bin/html-viewer\" -new");
  }
  void TearDown() override {
    setenv("PATH", path_.c_str(), 1);
    ConfigDirTest::TearDown();
  }
  int run(const std::string& addin, const std::vector<std::string>& scripts,
          const std::string& design = "demo.txt") {
    static const std::map<std::string, std::pair<std::string, std::string>> ids = {
        {"xreflist", {"xreflist.MkAddIn.1", "xreflistCommandMethod"}},
        {"bom", {"Bom.MkAddIn.1", "BomCommandMethod"}},
        {"pinreport", {"pinreport.MkAddIn.1", "pinreportCommandMethod"}}};
    std::vector<std::string> args = {"--register", module_path(addin), "--schematic",
                                     work_ + design, "--addin", ids.at(addin).first, "--run",
                                     ids.at(addin).second};
    for (const std::string& s : scripts) args.insert(args.end(), {"--ui", s});
    return run_hostrun(args, dir_ + "/out.txt", &out_);
  }
  // The output page's edits set to work_/name with the style's extension.
  std::string paths(const std::string& name, const char* ext[3]) {
    return "1003=" + work_ + name + ext[0] + ";1006=" + work_ + name + ext[1] + ";1011=" +
           work_ + name + ext[2];
  }
  // The recorded viewer starts, once count of them have arrived.
  std::vector<std::vector<std::string>> viewers(size_t count) {
    std::vector<std::vector<std::string>> starts;
    for (int i = 0; i < 100; ++i) {
      starts.clear();
      std::istringstream in(slurp(dir_ + "/viewers.txt"));
      std::vector<std::string> one;
      for (std::string line; std::getline(in, line);) {
        if (line == ".") starts.push_back(std::move(one)), one.clear();
        else one.push_back(line);
      }
      if (starts.size() >= count) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return starts;
  }
  std::string registry() { return sys::reg_dump(HKEY_CURRENT_USER); }
  std::string work_, out_, path_;
};

const char* kXrefExt[3] = {".Ref", ".cRef", ".html"};
const char* kBomExt[3] = {".bom", ".cbom", ".html"};

TEST_F(ReportRun, CrossReferenceCases) {
  struct Case {
    const char* name;
    std::string before;  // steps on the first page
  } cases[] = {
      {"run_xref_defaults", ""},
      {"run_xref_click", "1016^2;"},
      {"run_xref_variant", "1020=Low cost;"},
      {"run_xref_dragged", "1016>6:0;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(run("xreflist", {c.before + "12324;12324;" + paths(c.name, kXrefExt) + ";12325"}),
              0)
        << out_;
    for (const char* ext : kXrefExt)
      expect_golden(work_ + c.name + ext, work_, kData + c.name + ext);
  }
  // Only the directories are kept, and a dragged header's order.
  std::string reg = registry();
  EXPECT_NE(reg.find("key \"Software\\Korvanti Technology BV\\Morvisk\\Ref\""), std::string::npos);
  EXPECT_NE(reg.find("str \"ClassicPath\" \"" + work_ + "\""), std::string::npos) << reg;
  EXPECT_NE(reg.find("num \"Save\" 7"), std::string::npos) << reg;
  auto starts = viewers(12);
  ASSERT_EQ(starts.size(), 12u);
  // Viewers run beside each other, so their records arrive in any order.
  const std::vector<std::string> first = {dir_ + "/bin/NotePad.exe", work_ + "run_xref_defaults.Ref"};
  EXPECT_NE(std::find(starts.begin(), starts.end(), first), starts.end());
}

TEST_F(ReportRun, SecondRunWithAnotherDesignReusesTheDirectories) {
  ASSERT_EQ(run("bom", {"12325"}), 1) << out_;  // the first page has no Finish yet
  ASSERT_EQ(run("bom", {"12324;" + paths("first", kBomExt) + ";12325"}), 0) << out_;
  fs::copy_file(work_ + "demo.txt", work_ + "other.txt");
  // Finish without touching the paths: the stored directory and the new
  // design's name.
  ASSERT_EQ(run("bom", {"12324;12325"}, "other.txt"), 0) << out_;
  EXPECT_TRUE(fs::exists(work_ + "other.bom"));
  EXPECT_TRUE(fs::exists(work_ + "other.cbom"));
  EXPECT_TRUE(fs::exists(work_ + "other.html"));
  expect_golden(work_ + "first.bom", work_, kData + "run_bom_defaults.bom");
  auto starts = viewers(6);
  ASSERT_EQ(starts.size(), 6u);
  // The second run's three viewers, in any order among themselves.
  const std::vector<std::string> html = {dir_ + "/bin/html-viewer", "-new", work_ + "other.html"};
  EXPECT_NE(std::find(starts.begin() + 3, starts.end(), html), starts.end());
}

TEST_F(ReportRun, PinListOnTheDemonstration) {
  ASSERT_EQ(run("pinreport", {"1003=" + work_ + "demo.htm;1006=" + work_ + "demo.clist;1"}), 0)
      << out_;
  expect_golden(work_ + "demo.htm", work_, kData + "run_pins.htm");
  expect_golden(work_ + "demo.clist", work_, kData + "run_pins.clist");
  auto starts = viewers(2);
  ASSERT_EQ(starts.size(), 2u);
  // The two viewers run side by side: either may record first.
  std::vector<std::string> text = {dir_ + "/bin/NotePad.exe", work_ + "demo.clist"};
  EXPECT_TRUE(starts[0] == text || starts[1] == text);
}

TEST_F(ReportRun, Failures) {
  // Cancel: the failure message, result -1, status 1.
  EXPECT_EQ(run("xreflist", {"2"}), 1);
  EXPECT_NE(out_.find("Failed to create Cross refernce. -> 1\nresult -1\n"), std::string::npos)
      << out_;
  // Every style off passes the page but fails the job.
  EXPECT_EQ(run("bom", {"12324;1002=0;1005=0;1010=0;12325"}), 1) << out_;
  EXPECT_NE(out_.find("Failed to create Bill of materials."), std::string::npos) << out_;
  // A file that cannot be written completely fails the job.
  EXPECT_EQ(run("bom", {"12324;1005=0;1010=0;1003=/dev/full;12325"}), 1) << out_;
  EXPECT_NE(out_.find("Failed to create Bill of materials."), std::string::npos) << out_;
  // A step that names no control ends the run with status 2.
  EXPECT_EQ(run("bom", {"12324;4711"}), 2) << out_;
  EXPECT_NE(out_.find("no control for step 4711"), std::string::npos) << out_;
  // pinreport checks the HTML path also with its style off, and stays.
  EXPECT_EQ(run("pinreport", {"1002=0;1003=" + work_ + "missing/x.htm;1"}), 1) << out_;
  EXPECT_NE(out_.find("The path for the classic style BOM file is invalid -> 1\n"),
            std::string::npos)
      << out_;
  EXPECT_NE(out_.find("Failed to create Pin List."), std::string::npos) << out_;
  // An invalid directory on the wizard's page keeps it there.
  EXPECT_EQ(run("xreflist", {"12324;12324;1003=" + work_ + "missing/x.Ref;12325"}), 1);
  EXPECT_NE(out_.find("The path for the text style Cross Reference file is invalid -> 1\n"),
            std::string::npos)
      << out_;
}

}  // namespace
