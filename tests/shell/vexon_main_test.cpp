// The program itself: switches, data files from the program directory, the
// display check, and shutting down in order on SIGTERM.
#include <gtest/gtest.h>

#include <fstream>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/sys/process.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_home.h"

namespace {
// Sets or removes environment variables for the scope's life.
class EnvScope {
 public:
  void set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~EnvScope() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) setenv(it->first.c_str(), it->second->c_str(), 1);
      else unsetenv(it->first.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

pid_t start_vexon(const std::vector<std::string>& args) {
  std::vector<std::string> argv{std::string(SV_BIN_DIR) + "/vexon"};
  argv.insert(argv.end(), args.begin(), args.end());
  int error = 0;
  return sys::spawn(argv, &error);
}

// Runs vexon to its end with standard error going to err_file.
int run_vexon(const std::vector<std::string>& args, const std::string& err_file) {
  std::vector<std::string> argv{std::string(SV_BIN_DIR) + "/vexon"};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_program(argv, "", err_file);
}

// Ends a vexon the test left running (a failed assertion).
struct KillOnExit {
  pid_t& pid;
  ~KillOnExit() {
    int status;
    if (pid > 0 && !sys::poll_exit(pid, &status)) {
      kill(pid, SIGKILL);
      sys::wait_exit(pid);
    }
  }
};

bool wait_for(const std::function<bool()>& ready) {
  for (int i = 0; i < 600; ++i) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// True once the process has its SIGTERM handler (a signal before that would
// kill it outright, which a loaded machine makes likely).
bool catches_sigterm(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("SigCgt:", 0) != 0) continue;
    unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
    return (mask >> (SIGTERM - 1)) & 1;
  }
  return false;
}

TEST(Vexon, ShowsItsWindowUntilSigtermThenEndsWithTheDebugLog) {
  TempHome home;   // the current directory
  EnvScope env;
  env.set("QT_QPA_PLATFORM", "offscreen");
  env.set("XDG_RUNTIME_DIR", home.path().c_str());
  pid_t pid = start_vexon({"/D", home.path(), "-Xn"});   // X exact, its letter any case
  KillOnExit guard{pid};
  ASSERT_GT(pid, 0);
  // The log is opened (empty until it is flushed) once the core starts.
  ASSERT_TRUE(wait_for([&] { return home.exists("DEBUG.LOG"); }));
  ASSERT_TRUE(wait_for([&] { return catches_sigterm(pid); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  int status = 0;
  EXPECT_FALSE(sys::poll_exit(pid, &status));  // the window keeps it running
  kill(pid, SIGTERM);
  EXPECT_EQ(sys::wait_exit(pid), 0);
  pid = -1;
  std::string log = home.read("DEBUG.LOG");
  EXPECT_EQ(log.rfind("\r\n\r\nStarting Stravelin on  [", 0), 0u) << log;
  EXPECT_NE(log.find("\r\n\r\nEnded Stravelin on  ["), std::string::npos) << log;
  std::remove(home.file("DEBUG.LOG").c_str());

  pid = start_vexon({"/Xq", "/d", "/xn"});   // ignored switches: no log
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(wait_for([&] { return catches_sigterm(pid); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  kill(pid, SIGTERM);  // whenever it comes, it closes the window
  EXPECT_EQ(sys::wait_exit(pid), 0);
  pid = -1;
  EXPECT_FALSE(home.exists("DEBUG.LOG"));
}

TEST(Vexon, WithoutADisplayItSaysSoAndExitsWithStatus2) {
  TempHome home;
  EnvScope env;
  env.set("QT_QPA_PLATFORM", nullptr);
  for (const char* display : {static_cast<const char*>(nullptr), ":97", "localhost:97", "nohost"}) {
    env.set("DISPLAY", display);
    EXPECT_EQ(run_vexon({"-Xn"}, home.file("err.txt")), 2) << (display ? display : "unset");
    std::string err = home.read("err.txt");
    EXPECT_NE(err.find("DISPLAY"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_FALSE(home.exists("DEBUG.LOG"));  // the core never started
  }
  env.set("QT_QPA_PLATFORM", "xcb");  // named, but still without a display
  env.set("DISPLAY", nullptr);
  EXPECT_EQ(run_vexon({}, home.file("err.txt")), 2);
}
}  // namespace

TEST(Vexon, ASecondStartRaisesTheFirstAndEnds) {
  TempHome home;
  EnvScope env;
  env.set("QT_QPA_PLATFORM", "offscreen");
  env.set("XDG_RUNTIME_DIR", home.path().c_str());
  env.set("KORVANTI_HOME", home.path().c_str());
  pid_t pid = start_vexon({});
  KillOnExit guard{pid};
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(wait_for([&] { return home.exists("VEXON32"); }));
  EXPECT_EQ(run_vexon({}, home.file("err.txt")), 0);
  int status = 0;
  EXPECT_FALSE(sys::poll_exit(pid, &status));   // the first one still runs
  kill(pid, SIGTERM);
  EXPECT_EQ(sys::wait_exit(pid), 0);
  pid = -1;
  EXPECT_FALSE(home.exists("VEXON32"));         // its socket went with it
}
