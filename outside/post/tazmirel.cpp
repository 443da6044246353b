// Stand-in for the outside post-processing module: each call shows one
// modal box naming the file and is recorded with the current directory.
#include <unistd.h>

#include <climits>
#include <string>

#include "platform/sys/message_box.h"

namespace {
std::string g_calls;   // one line per call: "plot|drill <file> <flag> <cwd>"
int g_instance;

void record(const char* what, const char* file, int flag) {
  char cwd[PATH_MAX];
  const char* dir = getcwd(cwd, sizeof cwd) ? cwd : "?";
  g_calls += std::string(what) + " " + file + " " + std::to_string(flag) + " " + dir + "\n";
  sys::message_box(std::string(what == std::string("plot") ? "Post processing" : "Drill output") +
                       " of " + file,
                   "POST", 0);
}
}  // namespace

extern "C" {
__attribute__((visibility("default"))) void* TazmirelGetInstance() { return &g_instance; }
__attribute__((visibility("default"))) int TazmirelPlot(const char* file, int flag, void*) {
  record("plot", file, flag);
  return 1;
}
__attribute__((visibility("default"))) int TazmirelDrill(const char* file, void*) {
  record("drill", file, 0);
  return 1;
}
// The calls so far, for the tests.
__attribute__((visibility("default"))) const char* TazmirelCalls() { return g_calls.c_str(); }
}
