// A stand-in for the outside batch router "zomek.exe", routing with the
// built-in router. Two command lines:
//   zomek.exe *runzo* DIR *runscript* SCRIPT   runs the script's passes
//   zomek.exe *runzo* DIR DESIGN               routes DESIGN.ddf into DESIGN.bae
//                                              and leaves the router's work files
// Placement is kept as it is (placement 100.0). Every start is logged
// (standin.h); $SV_STANDIN_RESULT spoils the results for tests.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "outside/standin/standin.h"

namespace {

// "%d.%d" of the routed share in tenths of a percent.
std::string share(const standin::RouteOutcome& r) {
  const int tenths = r.connections == 0 ? 1000 : r.routed * 1000 / r.connections;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

// Writes the routed design for a result path, as the switch says.
bool write_result(const std::string& path) {
  const std::string mode = standin::result_mode();
  if (mode == "none" || mode == "unchanged") return true;
  if (mode == "empty") {
    standin::touch(path);
    return true;
  }
  return standin::save(path, false);
}

int run_script(const std::string& script) {
  std::ifstream in(script);
  if (!in) {
    std::fprintf(stderr, "zomek: cannot read %s\n", script.c_str());
    return 1;
  }
  standin::core_begin();
  bool loaded = false;
  standin::RouteOutcome routed;
  std::string line;
  int status = 0;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word.empty() || word.rfind("//", 0) == 0) continue;
    if (word == "file_load") {
      std::string path;
      words >> path;
      loaded = standin::load(path + ".ddf", false);
      routed = {};
      if (!loaded) status = 1;
    } else if (word == "autoroute_full") {
      if (loaded) routed = standin::route_all();
    } else if (word == "file_save_as") {
      std::string path;
      words >> path;
      if (loaded && !write_result(path + ".bae")) status = 1;
    } else if (word == "write_log") {
      std::string how, path, tag;
      words >> how >> path >> tag;
      int n = 0;
      if (!loaded || std::sscanf(tag.c_str(), "ResultNr%d", &n) != 1) continue;
      if (standin::result_mode() == "none") continue;
      if (FILE* f = std::fopen(path.c_str(), how == "overwrite" ? "w" : "a")) {
        std::fprintf(f, "ResultNr%d, %s, %d, 100.0\n", n, share(routed).c_str(), routed.vias);
        std::fclose(f);
      }
    } else if (word == "file_exit") {
      break;
    }
    // preplace_*, option_* and control_* are taken as given; the placement
    // stays and "if100 autoroute_optimize" has nothing more to do.
  }
  standin::core_end();
  return status;
}

int run_design(const std::string& base) {
  standin::core_begin();
  int status = 1;
  if (standin::load(base + ".ddf", false)) {
    standin::route_all();
    status = write_result(base + ".bae") ? 0 : 1;
    for (const char* ext : {".dd1", ".dd2", ".dd3", ".ddb", ".dbb", ".dbo"}) standin::touch(base + ext);
  }
  standin::core_end();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  standin::log_start("zomek", argc, argv);
  if (argc == 5 && std::strcmp(argv[1], "*runzo*") == 0 && std::strcmp(argv[3], "*runscript*") == 0)
    return run_script(argv[4]);
  if (argc == 4 && std::strcmp(argv[1], "*runzo*") == 0) return run_design(argv[3]);
  std::fprintf(stderr, "usage: zomek.exe *runzo* DIR *runscript* SCRIPT | *runzo* DIR DESIGN\n");
  return 2;
}
