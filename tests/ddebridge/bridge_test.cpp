// The bridge control against the stand-in simulator: commands, property
// reads and writes, the busy retry, the failure words, the call-backs and
// their events, one live control, registration, and the peer check.
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <fstream>
#include <sstream>

#include "ddebridge/ddebridge_ids.h"
#include "gtest/gtest.h"
#include "platform/com/creation.h"
#include "platform/dde/dde.h"
#include "platform/sys/profile.h"
#include "platform/sys/registry.h"
#include "tests/ddebridge/bridge_fixture.h"

using namespace ddebridge;

namespace {

// Holds the variable for one scope. An earlier value is overwritten, and the destructor removes
// the variable instead of restoring it.
struct Times {
  explicit Times(const char* value) { setenv("KORVANTI_TIMES", value, 1); }
  ~Times() { unsetenv("KORVANTI_TIMES"); }
};

// The expected transcript grows beside the calls and is compared once as a whole, so a missing,
// extra or misplaced command fails the test.
TEST(Bridge, EveryMemberSendsItsCommand) {
  TempHome home;
  Simulator sim;
  ASSERT_TRUE(sim.running());
  Bridge b;
  struct Case {
    DISPID id;
    const char* command;
  };
  // Members that take no argument. Two of them, kWait and kBringToFront, send the same command.
  const Case plain[] = {
      {kFreqResp, "[FrequencyResponse]"}, {kImpResp, "[ImpedanceResponse]"},
      {kNoiseResp, "[NoiseResponse]"}, {kRefCoResp, "[ReflectionCoeffResponse]"},
      {kRefCoSwp, "[ReflectionCoeffSweep]"}, {kTransResp, "[TransientResponse]"},
      {kDCQuieV, "[DCQuiescent]"}, {kDCQuieVSwp, "[QuiescentSweep]"}, {kFourier, "[Fourier]"},
      {kSpotPhasor, "[SpotPhasor]"}, {kPhaSwp, "[PhasorSweep]"}, {kSpotImp, "[SpotImpedance]"},
      {kImpSwp, "[ImpedanceSweep]"}, {kCloseGraphs, "[CloseAll]"},
      {kIconiseGraphs, "[IconiseAll]"}, {kRestoreGraphs, "[RestoreAll]"},
      {kTileChildWindows, "[Tile]"}, {kCascadeChildWindows, "[Cascade]"},
      {kExplodeNetlist, "[Explode]"}, {kImplodeNetlist, "[Implode]"},
      {kPrintNetlist, "[PrintNet]"}, {kWait, "[Wait]"}, {kTidyEditor, "[TidyEditor]"},
      {kClearEditor, "[ClearEditor]"}, {kFileNew, "[New]"}, {kBringToFront, "[Wait]"},
  };
  std::vector<std::string> expected;
  for (const Case& c : plain) {
    EXPECT_TRUE(b.method(c.id)) << c.command;
    expected.push_back(std::string("EXECUTE ") + c.command);
  }
  const Case quoted[] = {{kType, "[Type(\"a b\")]"},     {kLoad, "[Load(\"a b\")]"},
                         {kSave, "[Save(\"a b\")]"},     {kExportNetlist, "[Export(\"a b\")]"},
                         {kImportFFTData, "[ImportFFT(\"a b\")]"}};
  for (const Case& c : quoted) {
    EXPECT_TRUE(b.method(c.id, "a b")) << c.command;
    expected.push_back(std::string("EXECUTE ") + c.command);
  }
  home.write("f.lst", ".Freq 1k\r\n");
  EXPECT_TRUE(b.method(kImportText, home.file("f.lst")));
  expected.push_back("EXECUTE [Import(\"" + home.file("f.lst") + "\")]");
  // Update sends the path bare, while Import above puts it in quotes.
  EXPECT_TRUE(b.method(kUpdateNetlist, home.file("f.lst")));
  expected.push_back("EXECUTE [Update(" + home.file("f.lst") + ")]");
  EXPECT_FALSE(b.method(kUpdateNetlist, home.file("missing.lst")));  // "[Update()]" is refused
  expected.push_back("EXECUTE [Update()]");
  // Property writes: Set for TRUE, Clear for FALSE; the reads request NETLIST.
  b.put(kGrid, false);
  b.put(kComplexPlane, true);
  b.put(kLogFileEnable, false);
  VARIANT name;
  VariantInit(&name);
  name.vt = VT_BSTR;
  name.bstrVal = bstr_from_ansi("x.log");
  b.call(kLogfile, DISPATCH_PROPERTYPUT, &name);
  VariantClear(&name);
  expected.insert(expected.end(), {"EXECUTE [ClearGrid]", "EXECUTE [SetComplexPlane]",
                                   "EXECUTE [ClearLogging]", "EXECUTE [SetLogging(\"x.log\")]"});
  // The text imported as ".Freq 1k\r\n" comes back with the keyword in capitals and a bare line
  // feed.
  EXPECT_EQ(b.text(kGetNetlistAsText), ".FREQ 1k\n");
  expected.push_back("REQUEST NETLIST");
  // The busy query is an empty poke to NETLIST, and false means the poke was accepted. The active
  // query below adds no transcript line at all.
  EXPECT_FALSE(b.method(kIsSimulatorBusy));
  expected.push_back("POKE NETLIST ");
  EXPECT_TRUE(b.method(kIsSimulatorActive));
  EXPECT_EQ(transcript(home), expected);
  // The refused update fires the simulator's failure, "NACK" silently.
  EXPECT_EQ(b.sink()->events, (std::vector<Event>{{kIncBusy, ""}, {kDecBusy, ""}, {kIncBusy, ""},
                                                  {kDecBusy, ""}, {kSimulatorFail, ""}}));
}

TEST(Bridge, FlagsReadFromTheNetListAndWritesMarkModified) {
  TempHome home;
  Simulator sim;
  Bridge b;
  // D+ and L+ on the .Freq line turn on the dB mode and the log scale, and E+ on the .TIME line
  // the extendible flag. Both lines carry P-, so phase plot and precharge read false.
  home.write("f.lst", "* x\r\n.Freq 1k 1Meg 1.5k 100 D+ P- L+ \r\n.TIME 0 1 1m  P- E+ \r\n");
  ASSERT_TRUE(b.method(kImportText, home.file("f.lst")));
  EXPECT_TRUE(b.get(kdBMode));
  EXPECT_TRUE(b.get(kLogFreqScale));
  EXPECT_FALSE(b.get(kPhasePlot));
  EXPECT_TRUE(b.get(kExtendible));
  EXPECT_FALSE(b.get(kPrecharge));
  EXPECT_TRUE(b.get(kTraceIds));  // always TRUE
  // Here D+ stands on a .TIME line only, which shows that the dB mode is not taken from just any
  // line holding D+.
  home.write("g.lst", ".TIME 0 1 1m  D+ \r\n");
  ASSERT_TRUE(b.method(kImportText, home.file("g.lst")));
  EXPECT_FALSE(b.get(kdBMode));  // no ".FREQ"

  // S_FALSE means unmodified, so importing a netlist does not count as a change. The grid write
  // keeps that state, and the phase write below ends it.
  EXPECT_EQ(b.window()->IsDirty(), S_FALSE);
  b.put(kGrid, false);
  EXPECT_EQ(b.window()->IsDirty(), S_FALSE);
  b.put(kPhasePlot, true);
  EXPECT_EQ(b.window()->IsDirty(), S_OK);
  EXPECT_EQ(transcript(home).back(), "EXECUTE [SetPhase]");
}

// The retry happens inside the call: method() blocks until the simulator accepts the command, and
// a busy answer that is overcome in this way fires no event.
TEST(Bridge, BusySimulatorIsRetriedEverySecond) {
  TempHome home;
  Simulator sim({"--busy", "3000"});
  Bridge b;
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(b.method(kFreqResp));
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(ms, 3000);
  EXPECT_LE(ms, 5500);
  auto lines = transcript(home);
  // Each try leaves a transcript line. With one try a second, tries at about 0, 1, 2 and 3 s give
  // the least count of four; the upper limits leave room for a slow machine.
  EXPECT_GE(lines.size(), 4u);
  EXPECT_LE(lines.size(), 6u);
  EXPECT_TRUE(b.sink()->events.empty());
}

// Each block puts the server side into a different state and makes one call. The words gather in
// the sink and are compared in order at the end.
TEST(Bridge, FailureWords) {
  TempHome home;
  Bridge b;
  // No simulator and none to start: the program directory is empty.
  ASSERT_TRUE(b.method(kSetSimulatorPath, home.file("nowhere")));
  // The busy query fails without an event; only the command after it reports NOSIMULATOR.
  EXPECT_FALSE(b.method(kIsSimulatorBusy));
  EXPECT_FALSE(b.method(kFreqResp));
  EXPECT_EQ(b.sink()->events, (std::vector<Event>{{kSimulatorMessage, "NOSIMULATOR"}}));
  // A text read returns the failure word as its result. The list is cleared next, so the final
  // comparison covers only the blocks below.
  EXPECT_EQ(b.text(kGetNetlistAsText), "NOSIMULATOR");
  b.sink()->events.clear();

  {
    // A server of that name that refuses the topic.
    DWORD inst = 0;
    // A callback that returns null for everything also turns down the connect request, so the name
    // is found but no conversation starts. That is what separates NOCONNECT from NOSIMULATOR.
    DdeInitialize(&inst, [](UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, uintptr_t, uintptr_t) {
      return static_cast<HDDEDATA>(nullptr);
    }, 0, 0);
    HSZ name = DdeCreateStringHandle(inst, "SIMLINK", CP_WINANSI);
    ASSERT_TRUE(DdeNameService(inst, name, nullptr, DNS_REGISTER));
    EXPECT_FALSE(b.method(kFreqResp));
    DdeFreeStringHandle(inst, name);
    // Takes the SIMLINK name away again. If it stayed, the Simulator constructor below would find
    // it at once and not wait for the real process.
    DdeUninitialize(inst);
  }
  {
    // Declared before the simulator, so the variable is set before that process starts and is
    // removed only after it has been stopped.
    Times t("transaction=700");
    Simulator sim({"--hang", "[FrequencyResponse]"});
    EXPECT_FALSE(b.method(kFreqResp));
  }
  {
    Simulator sim({"--exit-on", "[FrequencyResponse]"});
    EXPECT_FALSE(b.method(kFreqResp));
    // This simulator ends by itself on the command. Waiting here reaps it and keeps the destructor
    // from signalling its process number.
    sim.wait();
  }
  {
    // After three failures a fresh simulator is reached normally and adds no event, so an earlier
    // failure does not stick to the control.
    Simulator sim;
    EXPECT_TRUE(b.method(kType, "x"));
  }
  EXPECT_EQ(b.sink()->events,
            (std::vector<Event>{{kSimulatorMessage, "NOCONNECT"},
                                {kSimulatorMessage, "TIMEOUT"},
                                {kSimulatorMessage, "NOSERVER"}}));
}

TEST(Bridge, CallBacksBecomeEventsAlsoDuringACall) {
  TempHome home;
  // The text is 1 + 298 + 1 = 300 characters long, which is over the 260 that the expected message
  // keeps.
  std::string long_text = "[" + std::string(298, 'x') + "]";
  // The words are matched without regard to case: [decbusy] and [backann(...)] are sent in small
  // letters and still become their own events.
  Simulator sim({"--callback", "[Wait]", "[INCBUSY]", "--callback", "[Wait]", "[decbusy]",
                 "--callback", "[Wait]", "[backann(\"f.net\")]", "--callback", "[Wait]",
                 "[UPDATE(\"u.lst\")]", "--callback", "[Wait]", "[FORWARD(no quotes)]",
                 "--callback", "[Wait]", "[FORWARD(\"hello\")]", "--callback", "[Wait]",
                 "[Unknown]", "--callback", "[Wait]", long_text});
  Bridge b;
  EXPECT_TRUE(b.method(kWait));
  // A FORWARD without quotes gives an empty message. An unknown word is echoed with " ?" added, so
  // the long one arrives as 260 + 2 = 262 characters.
  std::vector<Event> expected = {{kIncBusy, ""},
                                 {kDecBusy, ""},
                                 {kRequestBackAnnotate, "f.net"},
                                 {kRequestUpdate, "u.lst"},
                                 {kSimulatorMessage, ""},
                                 {kSimulatorMessage, "hello"},
                                 {kSimulatorMessage, "[Unknown] ?"},
                                 {kSimulatorMessage, long_text.substr(0, 260) + " ?"}};
  EXPECT_EQ(b.sink()->events, expected);

  // Between calls, through the container's loop: a peer of this user is
  // served; the event comes before the acknowledgement.
  b.sink()->events.clear();
  EXPECT_EQ(run_serving({bin_dir() + "/simlink.exe", "--call", "[INCBUSY]"}), 0);
  EXPECT_EQ(b.sink()->events, (std::vector<Event>{{kIncBusy, ""}}));
}

// The limit applies to the window, not to the object: a second control can be created at any time,
// but its window fails while the first one's exists.
TEST(Bridge, OneLiveControlAtATime) {
  TempHome home;
  Bridge first;
  IDispatch* second = nullptr;
  ASSERT_EQ(com_create_instance(guid_literal(kControlClsid), nullptr, IID_IDispatch,
                                reinterpret_cast<void**>(&second)),
            S_OK);
  IControlWindow* window = nullptr;
  second->QueryInterface(IID_IControlWindow, reinterpret_cast<void**>(&window));
  EXPECT_EQ(window->CreateControlWindow(), E_FAIL);
  // Only the window goes; the first object lives on until the end of the test, and its window's
  // end is enough to let the second in.
  first.window()->DestroyControlWindow();
  EXPECT_EQ(window->CreateControlWindow(), S_OK);
  window->DestroyControlWindow();
  window->Release();
  second->Release();
}

TEST(Bridge, RegistrationWritesAndRemovesItsKeys) {
  TempHome home;
  std::string module = bin_dir() + "/ddebridge.OCX";
  ASSERT_EQ(com_register_module(module), S_OK);
  std::string value;
  // Clears value before reading, so a failed read cannot leave the previous key's text to be
  // compared.
  auto read = [&](const std::string& key, const std::string& name = "") {
    value.clear();
    return sys::reg_read_string(HKEY_CLASSES_ROOT, key, name, &value) == sys::REG_OK;
  };
  std::string cls = std::string("CLSID\\") + kControlClsid;
  ASSERT_TRUE(read(cls));
  EXPECT_EQ(value, "Ddebridge Control");
  ASSERT_TRUE(read(cls + "\\MiscStatus\\1"));
  EXPECT_EQ(value, "132241");
  ASSERT_TRUE(read(cls + "\\InprocServer32", "ThreadingModel"));
  EXPECT_EQ(value, "Apartment");
  ASSERT_TRUE(read(cls + "\\ProgID"));
  EXPECT_EQ(value, kControlProgId);
  ASSERT_TRUE(read(cls + "\\Version"));
  EXPECT_EQ(value, "1.2");
  ASSERT_TRUE(read(std::string("TypeLib\\") + kLibId + "\\1.2"));
  EXPECT_EQ(value, "DDEBRIDGELib");
  ASSERT_TRUE(read(std::string("CLSID\\") + kPageClsid));
  EXPECT_EQ(value, "Ddebridge Property Page");
  // The whole of what registration writes, the module's place aside.
  std::string dump = sys::reg_dump(HKEY_CLASSES_ROOT);
  // Each search starts from the beginning, and the loop ends because the inserted "<bin>" does not
  // contain the directory being replaced.
  for (size_t at; (at = dump.find(bin_dir())) != std::string::npos;)
    dump.replace(at, bin_dir().size(), "<bin>");
  // Opened in binary so that the comparison is byte for byte. Since the dump covers the whole
  // root, any stray key fails it too.
  std::ifstream golden(std::string(SV_SOURCE_DIR) + "/tests/data/ddebridge/registry.txt",
                       std::ios::binary);
  std::stringstream expected;
  expected << golden.rdbuf();
  EXPECT_EQ(dump, expected.str()) << dump;
  CLSID id;
  // Looks the class up by its program name, which proves that the written keys lead back to the
  // same identifier.
  ASSERT_EQ(com_clsid_from_progid(kControlProgId, &id), S_OK);
  EXPECT_EQ(guid_to_string(id), kControlClsid);

  // With true as its second argument the same call removes the registration. The three shared
  // parent keys stay behind, emptied of the control's entries.
  ASSERT_EQ(com_register_module(module, true), S_OK);
  EXPECT_EQ(sys::reg_dump(HKEY_CLASSES_ROOT), "key \"TypeLib\"\nkey \"Interface\"\nkey \"CLSID\"\n");
  EXPECT_FALSE(read(cls));
  EXPECT_FALSE(read(std::string("TypeLib\\") + kLibId + "\\1.2"));
  EXPECT_FALSE(read(kControlProgId));
  EXPECT_FALSE(read(std::string("CLSID\\") + kPageClsid));
}

TEST(Bridge, PeersOfAnotherUserAreRefused) {
  // Only root can switch to another user through setpriv.
  if (geteuid() != 0) GTEST_SKIP() << "needs to run a program as another user";
  TempHome home;
  Bridge b;
  std::string dir = dde_dir();
  struct stat st{};
  ASSERT_EQ(stat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // The same program and arguments as the accepted call at the end of the test, so the user is the
  // only difference between them.
  std::vector<std::string> as_nobody = {"setpriv", "--reuid=65534", "--regid=65534",
                                        "--clear-groups", bin_dir() + "/simlink.exe", "--call",
                                        "[INCBUSY]"};
  // The folder alone keeps others out...
  EXPECT_EQ(run_serving(as_nobody), 3);
  // ...and with the folder and socket opened up, the server's check does.
  chmod(home.path().c_str(), 0777);
  // The home directory, this folder and the socket must all be open; otherwise file permissions
  // would still stop the caller before the server's own check.
  chmod(dir.c_str(), 0777);
  chmod((dir + "/ddepeer.sock").c_str(), 0777);
  EXPECT_EQ(run_serving(as_nobody), 3);
  EXPECT_TRUE(b.sink()->events.empty());
  // The same call from this process's user gets through and exits with 0, so the result 3 above
  // came from the user and not from a server that had stopped answering.
  EXPECT_EQ(run_serving({bin_dir() + "/simlink.exe", "--call", "[INCBUSY]"}), 0);
  EXPECT_EQ(b.sink()->events.size(), 1u);
  chmod(dir.c_str(), 0700);
}

}  // namespace

namespace {

// A sink that ends the control from inside an event, as a container that
// goes away in the middle of a call does.
class EndingSink : public EventSink {
 public:
  IDispatch* control = nullptr;
  // Borrowed from the Bridge without a reference of its own. While it is null, the sink only
  // records.
  IControlWindow* window = nullptr;
  // What the event handler saw just after it destroyed the window, kept for the test to check once
  // the call is over.
  bool server_during_call = false;

 protected:
  HRESULT InvokeMember(DISPID id, uint16_t flags, DISPPARAMS* params, VARIANT* result) override {
    EventSink::InvokeMember(id, flags, params, result);
    // The pointer is cleared before the window is destroyed, so a later or nested event cannot
    // destroy it a second time.
    if (window) {
      std::exchange(window, nullptr)->DestroyControlWindow();
      server_during_call = dde_server_running("DDEPEER");
    }
    return S_OK;
  }
};

// The first call-back, [INCBUSY], destroys the window while the [Wait] command is still running.
// The control has to put off closing its server until that command returns.
TEST(Bridge, DestructionDuringACallWaitsForItsEnd) {
  TempHome home;
  Simulator sim({"--callback", "[Wait]", "[INCBUSY]", "--callback", "[Wait]", "[DECBUSY]"});
  Bridge b;
  auto* sink = new EndingSink;
  sink->AddRef();
  IConnectionPointContainer* cpc = nullptr;
  b.disp()->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&cpc));
  IConnectionPoint* cp = nullptr;
  cpc->FindConnectionPoint(guid_literal(kEventsIid), &cp);
  DWORD cookie = 0;
  cp->Advise(sink, &cookie);
  // Set only after the sink is connected, which arms it for the first event of the call below.
  sink->window = b.window();
  EXPECT_TRUE(b.method(kWait));
  EXPECT_TRUE(sink->server_during_call);  // still served until the call returned
  EXPECT_FALSE(dde_server_running("DDEPEER"));
  // The second call-back was still delivered after the window had been destroyed in the first.
  EXPECT_EQ(sink->events.size(), 2u);
  cp->Unadvise(cookie);
  cp->Release();
  cpc->Release();
  sink->Release();
}

}  // namespace

namespace {

TEST(Bridge, StartsTheSimulatorFromWinIni) {
  TempHome home;
  // "SIMLINK.EXE" in the ExeDir directory names the stand-in simlink.exe.
  sys::profile_write_string("win.ini", "SIMLINK", "ExeDir", bin_dir());
  // Created only after the entry is written, so the program directory is in place before the
  // control can look for it.
  Bridge b;
  b.method(kFreqResp);  // started; it may not accept the connection yet
  // Allows up to about 5 s for the started process to offer its name. The result of the first call
  // is ignored, and the second one must succeed.
  for (int i = 0; i < 500 && !dde_server_running("SIMLINK"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(dde_server_running("SIMLINK"));
  EXPECT_TRUE(b.method(kFreqResp));
  EXPECT_EQ(transcript(home).back(), "EXECUTE [FrequencyResponse]");
  std::string pid = home.read("simulator.pid");
  ASSERT_FALSE(pid.empty());
  ::kill(std::stoi(pid), SIGTERM);
}

}  // namespace
