/*
 * Carries each request to the simulator as a complete DDE conversation: start the program if it is
 * not running, connect, transact and take the connection down again. The outcome comes back as a
 * string, either data or a failure word from the string table. The single application object holds
 * the simulator's name, used both to find the server and to start the program, and its directory.
 * InitInstance has to run first, because the name is empty until then.
 */
#include "ddebridge/ddebridge_app.h"

#include <sched.h>

#include <QCoreApplication>
#include <chrono>

#include "platform/sys/process.h"
#include "platform/sys/profile.h"

const char* ddebridge_string(int id) {
  switch (id) {
    case 201: return "NOSERVER";
    case 202: return "NOINIT";
    case 203: return "NOCONNECT";
    case 204: return "SIMLINK";
    case 205: return "SIMULATION";
    case 206: return "NETLIST";
    case 207: return "BUSY";
    case 208: return "NOSIMULATOR";
    case 209: return "c:\\simlink\\";
    case 210: return "TIMEOUT";
    case 211: return "NACK";
    default: return "";
  }
}

CDdebridgeApp& ddebridge_app() {
  static CDdebridgeApp app;
  return app;
}

void CDdebridgeApp::InitInstance() {
  simulatorName = ddebridge_string(204);
  simulatorPath.clear();
}

bool CDdebridgeApp::IsSimulatorRunning() const { return dde_server_running(simulatorName); }

bool CDdebridgeApp::StartSimulator() {
  std::string dir = simulatorPath;
  if (dir.empty()) {
    simulatorPath = ddebridge_string(209);
    // Reached only while no path is set. ExeDir is preferred over Dir, and the directory found is
    // kept in simulatorPath, so a later start skips the lookup.
    dir = sys::profile_get_string("win.ini", simulatorName, "ExeDir", "").substr(0, 999);
    if (dir.empty())
      dir = sys::profile_get_string("win.ini", simulatorName, "Dir", simulatorPath).substr(0, 999);
    if (!dir.empty()) simulatorPath = dir;
  }
  // The empty test must come first, since back() on an empty string is undefined. A directory
  // d:\sim gives d:\sim\SIMLINK.EXE with the default name.
  if (dir.empty() || (dir.back() != '\\' && dir.back() != '/')) dir += '\\';
  // Started from an argument vector: a directory with blanks stays one path.
  std::string program = dir + simulatorName + ".EXE";
  int error = 0;
  pid_t pid = sys::spawn({program, "/S0", "/W0"}, &error);
  if (pid < 0) return false;
  // An exited child stays a zombie until its status is collected. The true below means that the
  // process was started, not that it already answers DDE.
  sys::reap_in_background(pid);
  return true;
}

namespace {

HDDEDATA client_callback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, uintptr_t, uintptr_t) {
  return nullptr;
}

// Events of the container's thread, and call-backs to this process's servers.
void process_events() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
  dde_serve(10);
}

std::string failure_word(UINT error) {
  switch (error) {
    case DMLERR_EXECACKTIMEOUT:
    case DMLERR_POKEACKTIMEOUT:
    case DMLERR_DATAACKTIMEOUT:
      return ddebridge_string(210);
    case DMLERR_SERVER_DIED:
      return ddebridge_string(201);
    default:
      return ddebridge_string(211);
  }
}

}  // namespace

HDDEDATA DdeTransactWithRetry(DWORD inst, const BYTE* data, DWORD size, HCONV conv, HSZ item,
                              UINT format, UINT kind, DWORD timeout, DWORD* result, UINT* error) {
  using Clock = std::chrono::steady_clock;
  // The interval counts from the start of the last attempt, so time inside the transaction is
  // included. At 1000 ms, an attempt that took 1200 ms is repeated after a single round of events.
  const auto retry = std::chrono::milliseconds(dde_timing("retry", 1000));
  auto last = Clock::now();
  HDDEDATA answer = DdeClientTransaction(data, size, conv, item, format, kind, timeout, result);
  *error = DdeGetLastError(inst);
  while (*error == DMLERR_BUSY) {
    process_events();
    if (Clock::now() - last > retry) {
      last = Clock::now();
      answer = DdeClientTransaction(data, size, conv, item, format, kind, timeout, result);
      *error = DdeGetLastError(inst);
    }
  }
  return answer;
}

std::string CDdebridgeApp::Converse(Kind kind, UINT format, const std::string& text) {
  if (!IsSimulatorRunning() && !StartSimulator()) return ddebridge_string(208);
  // Zero on entry asks DdeInitialize for a new instance.
  DWORD inst = 0;
  if (DdeInitialize(&inst, client_callback, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR)
    return ddebridge_string(202);
  HSZ service = DdeCreateStringHandle(inst, simulatorName.c_str(), CP_WINANSI);
  HSZ topic = DdeCreateStringHandle(inst, ddebridge_string(205), CP_WINANSI);
  HSZ item = DdeCreateStringHandle(inst, ddebridge_string(206), CP_WINANSI);
  HCONV conv = nullptr;
  // A simulator that was only just started may not offer its service yet, so connecting is tried
  // up to 100 times, yielding the processor in between.
  for (int attempt = 0; attempt < 100 && !conv; ++attempt) {
    conv = DdeConnect(inst, service, topic, nullptr);
    if (!conv) sched_yield();
  }
  std::string result;
  if (!conv) {
    result = ddebridge_string(203);
  } else {
    const DWORD timeout = dde_timing("transaction", 40000);
    const BYTE* bytes = reinterpret_cast<const BYTE*>(text.c_str());
    // The terminating NUL is sent too: "[Wait]" goes out as 7 bytes.
    const DWORD size = static_cast<DWORD>(text.size() + 1);
    UINT error = 0;
    HDDEDATA answer = nullptr;
    bool failed = false;
    if (kind == kExecute) {
      answer = DdeTransactWithRetry(inst, bytes, size, conv, nullptr, format, XTYP_EXECUTE,
                                    timeout, nullptr, &error);
      failed = !answer;
    } else if (kind == kRequest && format == CF_TEXT) {
      answer = DdeTransactWithRetry(inst, nullptr, 0, conv, item, CF_TEXT, XTYP_REQUEST, timeout,
                                    nullptr, &error);
      failed = !answer;
      if (answer) {
        // Without a buffer the call only returns the size. The copy is cut at its first NUL, since
        // the block can be longer than its string.
        DWORD n = DdeGetData(answer, nullptr, 0, 0);
        std::string data(n, '\0');
        DdeGetData(answer, reinterpret_cast<BYTE*>(data.data()), n, 0);
        result = data.substr(0, data.find('\0'));
        DdeFreeDataHandle(answer);
      }
    } else if (kind == kPoke && format == CF_TEXT) {
      // Empty text is the busy probe: one NUL, sent once and outside the retry loop, which would
      // sit out the very state being asked about. Only a busy refusal yields a word here.
      if (!text.empty()) {
        answer = DdeTransactWithRetry(inst, bytes, size, conv, item, CF_TEXT, XTYP_POKE, timeout,
                                      nullptr, &error);
        failed = !answer;
      } else if (!DdeClientTransaction(bytes, 1, conv, item, CF_TEXT, XTYP_POKE,
                                       dde_timing("probe", 1000), nullptr) &&
                 DdeGetLastError(inst) == DMLERR_BUSY) {
        result = ddebridge_string(207);
      }
    }
    if (failed) result = failure_word(error);
    DdeDisconnect(conv);
  }
  // The string handles belong to this instance, so they are freed before it is uninitialised.
  DdeFreeStringHandle(inst, service);
  DdeFreeStringHandle(inst, topic);
  DdeFreeStringHandle(inst, item);
  DdeUninitialize(inst);
  return result;
}
