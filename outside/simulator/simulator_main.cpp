// simlink.exe: the stand-in circuit simulator. It serves the simulator's
// side of the bridge's conversation and records what it is told.
//
//   simlink.exe [/S0 /W0] [--service NAME] [--busy MS] [--hang COMMAND]
//               [--exit-on COMMAND] [--callback COMMAND TEXT]... [--idle-exit MS]
//   simlink.exe --call TEXT
//
// Service NAME (default "SIMLINK"), topic "SIMULATION", item "NETLIST".
// Every execute, request and poke is appended to "simulator.transcript" in
// the configuration directory ("EXECUTE text", "REQUEST item", "POKE item
// text"). "[Import(\"f\")]" loads the list file f as the net-list text that
// a NETLIST request answers. Options: --busy answers busy for MS ms from the
// first transaction on; --hang never answers COMMAND ("*": every command);
// --exit-on ends the process, unanswered, on COMMAND; --callback executes
// TEXT on service "DDEPEER", topic "EVENT", when COMMAND arrives, before
// answering it ("*": every command). Started with "/S0 /W0", the options
// are read from "simulator.script" in the configuration directory, one per
// line without the dashes ("busy 3000", "callback [Wait] [INCBUSY]").
// The process id goes to "simulator.pid" there; after --idle-exit MS
// (default 600000) without a transaction the simulator ends. --call only
// executes TEXT on "DDEPEER"/"EVENT" and ends: 0 when it was acknowledged,
// 3 when not.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "outside/simulator/list_import.h"
#include "platform/dde/dde.h"
#include "platform/sys/config.h"
#include "platform/sys/files.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
  std::string service = "SIMLINK";
  int busy_ms = 0;
  std::string hang, exit_on;
  std::vector<std::pair<std::string, std::string>> callbacks;
  int idle_exit_ms = 600000;
  std::string call;
};

Options g_opt;
DWORD g_inst = 0;
std::string g_netlist;
bool g_started = false;
Clock::time_point g_first, g_last;
volatile sig_atomic_t g_stop = 0;

std::string home_file(const char* name) { return sys::config_dir() + "/" + name; }

void record(const std::string& line) {
  std::ofstream out(home_file("simulator.transcript"), std::ios::app | std::ios::binary);
  out << line << '\n';
}

bool matches(const std::string& pattern, const std::string& command) {
  return !pattern.empty() && (pattern == "*" || pattern == command);
}

// The text between the first two double quotes.
std::string quoted(const std::string& s) {
  size_t a = s.find('"');
  if (a == std::string::npos) return {};
  size_t b = s.find('"', a + 1);
  return b == std::string::npos ? std::string() : s.substr(a + 1, b - a - 1);
}

bool call_back(const std::string& text) {
  DWORD inst = 0;
  if (DdeInitialize(&inst, nullptr, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) return false;
  bool acknowledged = false;
  HSZ service = DdeCreateStringHandle(inst, "DDEPEER", CP_WINANSI);
  HSZ topic = DdeCreateStringHandle(inst, "EVENT", CP_WINANSI);
  if (HCONV conv = DdeConnect(inst, service, topic, nullptr)) {
    acknowledged = DdeClientTransaction(reinterpret_cast<const BYTE*>(text.c_str()),
                                        static_cast<DWORD>(text.size() + 1), conv, nullptr, 0,
                                        XTYP_EXECUTE, 10000, nullptr) != nullptr;
    DdeDisconnect(conv);
  }
  DdeFreeStringHandle(inst, service);
  DdeFreeStringHandle(inst, topic);
  DdeUninitialize(inst);
  return acknowledged;
}

bool busy_now() {
  auto now = Clock::now();
  g_last = now;
  if (!g_started) {
    g_started = true;
    g_first = now;
  }
  return g_opt.busy_ms > 0 &&
         std::chrono::duration_cast<std::chrono::milliseconds>(now - g_first).count() <
             g_opt.busy_ms;
}

// What an execute does; false when the simulator does not know it.
bool execute(const std::string& command) {
  for (const auto& [when, text] : g_opt.callbacks)
    if (matches(when, command)) call_back(text);
  if (!simulator::known_command(command) || command == "[Update()]") return false;
  if (command.compare(0, 8, "[Import(") == 0) {
    std::string bytes;
    if (!sys::read_file(quoted(command), &bytes)) return false;
    g_netlist = simulator::import_list_text(bytes);
  } else if (command == "[New]" || command == "[ClearEditor]") {
    g_netlist.clear();
  }
  return true;
}

HDDEDATA callback(UINT type, UINT fmt, HCONV, HSZ topic, HSZ item, HDDEDATA data, uintptr_t,
                  uintptr_t) {
  char name[256] = "";
  switch (type) {
    case XTYP_CONNECT:
      DdeQueryString(g_inst, topic, name, sizeof name, CP_WINANSI);
      return strcasecmp(name, "SIMULATION") == 0 ? DDE_FACK : nullptr;
    case XTYP_EXECUTE: {
      DWORD size = 0;
      const BYTE* p = DdeAccessData(data, &size);
      std::string command(reinterpret_cast<const char*>(p), size);
      DdeUnaccessData(data);
      command = command.substr(0, command.find('\0'));
      record("EXECUTE " + command);
      if (matches(g_opt.exit_on, command)) _exit(0);
      if (matches(g_opt.hang, command))
        while (!g_stop) pause();
      if (busy_now()) return DDE_FBUSY;
      return execute(command) ? DDE_FACK : DDE_FNOTPROCESSED;
    }
    case XTYP_REQUEST:
      DdeQueryString(g_inst, item, name, sizeof name, CP_WINANSI);
      record(std::string("REQUEST ") + name);
      if (busy_now()) return DDE_FBUSY;
      if (fmt != CF_TEXT || strcasecmp(name, "NETLIST") != 0) return nullptr;
      return DdeCreateDataHandle(g_inst, reinterpret_cast<const BYTE*>(g_netlist.c_str()),
                                 static_cast<DWORD>(g_netlist.size() + 1), 0, item, CF_TEXT, 0);
    case XTYP_POKE: {
      DdeQueryString(g_inst, item, name, sizeof name, CP_WINANSI);
      DWORD size = 0;
      const BYTE* p = DdeAccessData(data, &size);
      std::string text(reinterpret_cast<const char*>(p), size);
      DdeUnaccessData(data);
      record(std::string("POKE ") + name + " " + text.substr(0, text.find('\0')));
      if (busy_now()) return DDE_FBUSY;
      return DDE_FACK;
    }
    default:
      return nullptr;
  }
}

bool option(const std::string& word, std::vector<std::string>& args, size_t* i,
            std::string* error) {
  auto value = [&](std::string* out) {
    if (*i + 1 >= args.size()) {
      *error = word + " needs a value";
      return false;
    }
    *out = args[++*i];
    return true;
  };
  std::string v, w;
  if (word == "service") return value(&g_opt.service);
  if (word == "hang") return value(&g_opt.hang);
  if (word == "exit-on") return value(&g_opt.exit_on);
  if (word == "call") return value(&g_opt.call);
  if (word == "busy" || word == "idle-exit") {
    if (!value(&v)) return false;
    (word == "busy" ? g_opt.busy_ms : g_opt.idle_exit_ms) = std::atoi(v.c_str());
    return true;
  }
  if (word == "callback") {
    if (!value(&v) || !value(&w)) return false;
    g_opt.callbacks.emplace_back(v, w);
    return true;
  }
  *error = "unknown option " + word;
  return false;
}

bool parse(std::vector<std::string> args, bool dashed, std::string* error) {
  for (size_t i = 0; i < args.size(); ++i) {
    std::string word = args[i];
    if (word == "/S0" || word == "/W0") continue;
    if (dashed) {
      if (word.compare(0, 2, "--") != 0) {
        *error = "unknown argument " + word;
        return false;
      }
      word = word.substr(2);
    }
    if (!option(word, args, &i, error)) return false;
  }
  return true;
}

// A script line: words separated by blanks; a word may not hold blanks.
bool read_script(std::string* error) {
  std::ifstream in(home_file("simulator.script"));
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::vector<std::string> args;
    for (std::string w; words >> w;) args.push_back(w);
    if (!args.empty() && !parse(args, false, error)) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  bool scripted = args.size() >= 2 && args[0] == "/S0" && args[1] == "/W0";
  std::string error;
  if (!parse(args, true, &error) || (scripted && !read_script(&error))) {
    std::fprintf(stderr, "simlink.exe: %s\n", error.c_str());
    return 2;
  }
  if (!g_opt.call.empty()) return call_back(g_opt.call) ? 0 : 3;
  signal(SIGTERM, [](int) { g_stop = 1; });
  signal(SIGINT, [](int) { g_stop = 1; });
  if (DdeInitialize(&g_inst, callback, APPCLASS_STANDARD, 0) != DMLERR_NO_ERROR) return 1;
  HSZ service = DdeCreateStringHandle(g_inst, g_opt.service.c_str(), CP_WINANSI);
  if (!DdeNameService(g_inst, service, nullptr, DNS_REGISTER)) {
    std::fprintf(stderr, "simlink.exe: cannot serve %s\n", g_opt.service.c_str());
    return 1;
  }
  {
    std::ofstream pid(home_file("simulator.pid"));
    pid << getpid() << '\n';
  }
  g_last = Clock::now();
  while (!g_stop) {
    dde_serve(100);
    if (std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - g_last).count() >
        g_opt.idle_exit_ms)
      break;
  }
  DdeNameService(g_inst, nullptr, nullptr, DNS_UNREGISTER);
  DdeFreeStringHandle(g_inst, service);
  DdeUninitialize(g_inst);
  return 0;
}
