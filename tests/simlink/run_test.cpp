// The simulation command end to end through hostrun: the container finds
// and registers the bridge control, the run starts the stand-in simulator,
// writes the list file per instrument and drives the analyses; the ticked
// analyses survive in the add-in's profile.
#include <signal.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "gtest/gtest.h"
#include "platform/dde/dde.h"
#include "platform/sys/process.h"
#include "platform/sys/profile.h"
#include "platform/sys/registry.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_home.h"

namespace {

const std::string kBin = SV_BIN_DIR;
const std::string kData = std::string(SV_SOURCE_DIR) + "/tests/data/simlink/";

// A file that cannot be opened gives an empty string, which StopSimulator takes to mean that there
// is no simulator to stop.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A final newline adds no empty entry: "a\nb\n" and "a\nb" both give two lines.
std::vector<std::string> lines_of(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Gives each test its own home and points the simulator and add-in folders at the built binaries.
// Simulate builds the dialog input and hands over to Run, which starts hostrun as a separate
// process; the tests then judge it by its output, the files it left in the home and the registry.
class SimlinkRun : public ::testing::Test {
 protected:
  void SetUp() override {
    sys::profile_write_string("win.ini", "SIMLINK", "ExeDir", kBin);
    sys::reg_write_string(HKEY_CURRENT_USER, "Software\\Korvanti Technology BV\\Directories",
                          "AddIns", kBin);
  }
  // The simulator is a process of its own and can outlive the hostrun that started it. Left
  // running, it would still answer as SIMLINK in the next test.
  void TearDown() override { StopSimulator(); }

  // Runs the command on a fixture design; hostrun's output in *out.
  int Run(const std::string& design, const std::vector<std::string>& extra, std::string* out) {
    std::vector<std::string> argv = {kBin + "/hostrun", "--register", kBin + "/simlink.so",
                                     "--schematic", design, "--addin", "simlink.MkAddIn.1",
                                     "--run", "SIMLINKCOMMANDMETHOD"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    // The two streams go to separate files and are joined afterwards, output first, so a test can
    // search one string for results and messages alike.
    int rc = run_program(argv, home.file("out.txt"), home.file("err.txt"));
    *out = slurp(home.file("out.txt")) + slurp(home.file("err.txt"));
    return rc;
  }
  // Simulates with the list file in the home and the given check steps.
  int Simulate(const std::string& fixture, const std::string& checks, std::string* out) {
    // The steps run from left to right and the closing 1 is OK. With checks "1034=1" the string is
    // "1042=<home>/simlink.lst;1034=1;1"; empty checks leave out their separator too, so no empty
    // step arises.
    std::string ui = "1042=" + home.file("simlink.lst") + (checks.empty() ? "" : ";" + checks) + ";1";
    return Run(kData + fixture + ".txt", {"--ui", ui}, out);
  }
  void StopSimulator() {
    std::string pid = slurp(home.file("simulator.pid"));
    if (pid.empty()) return;
    ::kill(std::stoi(pid), SIGTERM);
    // Waits at most 200 * 10 ms = 2 s for the server to go, since the signal only asks the process
    // to end.
    for (int i = 0; i < 200 && dde_server_running("SIMLINK"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::vector<std::string> Transcript() { return lines_of(home.read("simulator.transcript")); }

  TempHome home;
};

TEST_F(SimlinkRun, StartsTheSimulatorAndRunsEachInstrument) {
  // With a server already running, the test could not show that the run starts one.
  ASSERT_FALSE(dde_server_running("SIMLINK"));
  std::string out;
  ASSERT_EQ(Simulate("devices", "1033=1;1034=1;1035=1", &out), 0) << out;
  EXPECT_NE(out.find("result 1"), std::string::npos) << out;
  std::string import = "EXECUTE [Import(\"" + home.file("simlink.lst") + "\")]";
  std::vector<std::string> expected = {"EXECUTE [ClearEditor]", "EXECUTE [ClearLogging]"};
  // One pass for each of the two instruments: clear, import, then every ticked analysis followed
  // by its own Wait. That makes 2 + 2 * 8 = 18 commands in all. Both passes import the same path,
  // so the list file compared below is the one the last write left.
  for (int i = 0; i < 2; ++i)
    expected.insert(expected.end(),
                    {"EXECUTE [ClearEditor]", import, "EXECUTE [FrequencyResponse]",
                     "EXECUTE [Wait]", "EXECUTE [TransientResponse]", "EXECUTE [Wait]",
                     "EXECUTE [Fourier]", "EXECUTE [Wait]"});
  EXPECT_EQ(Transcript(), expected);
  EXPECT_EQ(home.read("simlink.lst"), slurp(kData + "devices.lst"));

  // The container registered the control it found in the add-ins folder.
  std::string value;
  EXPECT_EQ(sys::reg_read_string(HKEY_CLASSES_ROOT, "DDEBRIDGE.DdebridgeCtrl.1\\CLSID", "", &value),
            sys::REG_OK);
  // The module's end stored the ticks; the next run starts with them.
  uint32_t n = 0;
  const char key[] = "Software\\Korvanti Technology BV\\simlinkAddIn\\Settings";
  for (const char* name : {"FreqResp", "TransResp", "Fourier"}) {
    ASSERT_EQ(sys::reg_read_number(HKEY_CURRENT_USER, key, name, &n), sys::REG_OK) << name;
    EXPECT_EQ(n, 1u) << name;
  }
  // An analysis that was not ticked is stored as 0, not left out.
  ASSERT_EQ(sys::reg_read_number(HKEY_CURRENT_USER, key, "Noise", &n), sys::REG_OK);
  EXPECT_EQ(n, 0u);
  ASSERT_EQ(sys::reg_read_number(HKEY_CURRENT_USER, key, "TempFileRemove", &n), sys::REG_OK);
  EXPECT_EQ(n, 1u);

  // Removed so that the next comparison sees the second run's commands alone. That run passes no
  // ticks: its three analyses come from the settings stored by the first.
  std::remove(home.file("simulator.transcript").c_str());
  ASSERT_EQ(Simulate("multiscope", "", &out), 0) << out;
  EXPECT_EQ(Transcript(),
            (std::vector<std::string>{"EXECUTE [ClearEditor]", "EXECUTE [ClearLogging]",
                                      "EXECUTE [ClearEditor]", import,
                                      "EXECUTE [FrequencyResponse]", "EXECUTE [Wait]",
                                      "EXECUTE [TransientResponse]", "EXECUTE [Wait]",
                                      "EXECUTE [Fourier]", "EXECUTE [Wait]"}));
}

TEST_F(SimlinkRun, ListFilesOfTheProbeCases) {
  std::vector<std::string> sim = {kBin + "/simlink.exe"};
  int error = 0;
  pid_t pid = sys::spawn(sim, &error);
  // Up to 500 * 10 ms = 5 s for the server to appear. It is started once here and shared by the
  // five runs below.
  for (int i = 0; i < 500 && !dde_server_running("SIMLINK"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  for (const char* fixture : {"multiscope", "notype", "current", "badtype", "onlyplus"}) {
    std::string out;
    ASSERT_EQ(Simulate(fixture, "", &out), 0) << fixture << "\n" << out;
    // Compared inside the loop because each fixture writes to the same simlink.lst.
    EXPECT_EQ(home.read("simlink.lst"), slurp(kData + fixture + ".lst")) << fixture;
  }
  ::kill(pid, SIGTERM);
  // Here the simulator is a child of the test process itself, so it is waited for as well as
  // signalled.
  sys::wait_exit(pid);
}

TEST_F(SimlinkRun, CancelAndMissingPieces) {
  std::string out;
  // Neither a control file nor a registration: the message, and the command
  // is unavailable.
  sys::reg_write_string(HKEY_CURRENT_USER, "Software\\Korvanti Technology BV\\Directories",
                        "AddIns", home.path());
  EXPECT_EQ(Run(kData + "devices.txt", {}, &out), 1) << out;
  EXPECT_NE(out.find("The ddebridge ActiveX was not registerd"), std::string::npos) << out;
  EXPECT_NE(out.find("is not available"), std::string::npos) << out;
  // Points AddIns back at the binaries, because the steps below need the bridge control to be
  // found again.
  SetUp();
  // Cancel: nothing started or written, and the command answers 1.
  ASSERT_EQ(Run(kData + "devices.txt", {"--ui", "2"}, &out), 0) << out;
  EXPECT_NE(out.find("result 1"), std::string::npos) << out;
  // A completed run also prints "result 1", so the absence of a transcript and of a server is what
  // tells a cancel apart.
  EXPECT_FALSE(home.exists("simulator.transcript"));
  EXPECT_FALSE(dde_server_running("SIMLINK"));
  // Any other input than 0 or 1 answers -1.
  EXPECT_EQ(Run(kData + "devices.txt", {"--data", "7"}, &out), 1) << out;
  EXPECT_NE(out.find("result -1"), std::string::npos) << out;
}

TEST_F(SimlinkRun, NoInstrumentsNoListAndTheTicksAreNotKept) {
  std::string out;
  ASSERT_EQ(Simulate("noscope", "1034=1", &out), 0) << out;
  EXPECT_NE(out.find("No instruments found in the sheet, so no simlink list is created"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("result 0"), std::string::npos) << out;
  // The two opening commands show that the simulator is reached before the lack of instruments
  // ends the run.
  EXPECT_EQ(Transcript(),
            (std::vector<std::string>{"EXECUTE [ClearEditor]", "EXECUTE [ClearLogging]"}));
  EXPECT_FALSE(home.exists("simlink.lst"));
  // Starts at a value other than 0, so the final check cannot pass on an untouched variable.
  uint32_t n = 7;
  ASSERT_EQ(sys::reg_read_number(HKEY_CURRENT_USER,
                                 "Software\\Korvanti Technology BV\\simlinkAddIn\\Settings",
                                 "FreqResp", &n),
            sys::REG_OK);
  EXPECT_EQ(n, 0u);
}

TEST_F(SimlinkRun, AnUnstartableSimulatorIsReported) {
  sys::profile_write_string("win.ini", "SIMLINK", "ExeDir", home.file("no where"));
  // The wait for the simulator, shortened from 10 s.
  setenv("KORVANTI_TIMES", "start_wait=1500,start_sleep=100", 1);
  std::string out;
  auto start = std::chrono::steady_clock::now();
  // The status is kept and asserted only after unsetenv: a failing ASSERT returns at once and
  // would leave the shortened times set for later tests in this process.
  int rc = Simulate("notype", "", &out);
  auto waited = std::chrono::steady_clock::now() - start;
  unsetenv("KORVANTI_TIMES");
  ASSERT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("Failed to execute : simlink\n\nError code 0x2"), std::string::npos) << out;
  // The time covers the whole hostrun process, so only a lower bound is certain: the run waits out
  // start_wait even though the start failed.
  EXPECT_GE(waited, std::chrono::milliseconds(1500));
  // The run went on: the list file is written all the same.
  EXPECT_EQ(home.read("simlink.lst"), slurp(kData + "notype.lst"));
}

}  // namespace

namespace {

// Cuts one symbol's block out of a saved design, up to the next symbol line or the end of the
// text. The closing quote is part of the search, so "R1" does not match "R10". An unknown
// reference gives an empty string, which fails the searches for expected attributes.
std::string saved_symbol(const std::string& design, const std::string& ref) {
  size_t at = design.find("symbol \"" + ref + "\"");
  if (at == std::string::npos) return {};
  size_t end = design.find("\n  symbol ", at + 1);
  return design.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

TEST_F(SimlinkRun, EditingLeavesHiddenAttributesOnTheInstrument) {
  std::string design = kData + "edit.txt", out;
  // A current probe: the Power/Current page first, with R1 and R2 to choose.
  ASSERT_EQ(Run(design, {"--data", "1", "--select", "SC1", "--ui", "1025=R2;1026=Power (P);1",
                         "--save", home.file("sc1.txt")},
                &out),
            0)
      << out;
  EXPECT_NE(out.find("result 0"), std::string::npos) << out;
  std::string sc1 = saved_symbol(home.read("sc1.txt"), "SC1");
  EXPECT_NE(sc1.find("attribute \"SIMLINKPROBETYPE\" \"P\""), std::string::npos) << sc1;
  // The list offers the part as R2, while the attribute holds "RX R2".
  EXPECT_NE(sc1.find("attribute \"SIMLINKPROBEREFDES\" \"RX R2\" visible 0"), std::string::npos)
      << sc1;
  // A voltage scope: time and frequency pages; OK applies the page shown.
  ASSERT_EQ(Run(design, {"--data", "1", "--select", "SC2", "--ui", "1", "--save",
                         home.file("sc2.txt")},
                &out),
            0)
      << out;
  std::string sc2 = saved_symbol(home.read("sc2.txt"), "SC2");
  // Nothing was typed, so these are the default values of the time page.
  EXPECT_NE(sc2.find("attribute \"SIMLINKTIME\" \".TIME 0 1 1m  P- E- O- A- \" visible 0"),
            std::string::npos)
      << sc2;
  // The frequency page was never shown, so OK must not write its attribute.
  EXPECT_EQ(sc2.find("SIMLINKFREQUENCY"), std::string::npos) << sc2;
  // No probe type, no instrument: the messages, nothing changed.
  ASSERT_EQ(Run(design, {"--data", "1", "--select", "SC3"}, &out), 0) << out;
  EXPECT_NE(out.find("The value for SIMLINKPROBETYPE is not valid"), std::string::npos) << out;
  ASSERT_EQ(Run(design, {"--data", "1", "--select", "R3"}, &out), 0) << out;
  EXPECT_NE(out.find("The current symbol part is not supported bij the simlink addin"),
            std::string::npos)
      << out;
  // Nothing selected: nothing shown.
  ASSERT_EQ(Run(design, {"--data", "1"}, &out), 0) << out;
  EXPECT_EQ(out.find("message box"), std::string::npos) << out;
}

}  // namespace
