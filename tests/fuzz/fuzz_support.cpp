/*
 * Gives every fuzz input the same starting point. One Session per process holds the temporary
 * home, the scripted shell and whether the core runs; fuzz_begin creates it on the first input and
 * clears the core's state and the recorded boxes on each one. It has to run before the other
 * helpers, which all reach the home or the boxes through that session.
 */
#include "tests/fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/board/core_start.h"
#include "core/board/cmplist_import.h"
#include "core/board/design_file.h"
#include "core/board/netlist_compare.h"
#include "core/board/netlist_import.h"
#include "core/board/shape_libraries.h"
#include "core/board/tech_file.h"
#include "tests/support/scripted_shell.h"
#include "tests/support/temp_home.h"

namespace {
struct Session {
  TempHome home;
  ScriptedShell shell;
  bool core = false;
};
Session* session = nullptr;
}  // namespace

void fuzz_begin(bool core) {
  if (!session) {
    // Lives to the end of the process: libFuzzer leaves by exit().
    session = new Session;
    // The session is never deleted, so its members' destructors do not run and the home has to be
    // removed here.
    std::atexit([] { std::filesystem::remove_all(session->home.path()); });
    // Only the first call decides this; later calls follow session->core, whatever they pass.
    if (core) {
      core_set_data_dir(SV_BIN_DIR);
      core_start();
      session->core = true;
    }
  }
  if (session->core) {
    // What the readers remember between runs, then a new design.
    net_import_reset();
    cmp_import_reset();
    netlist_compare_reset();
    tec_file_reset();
    shp_lib_reset();
    dsg_delete_contents();
    dsg_set_path(fuzz_path("board.ddf").c_str());
  }
  session->shell.boxes.clear();
  session->shell.status.clear();
}

void fuzz_load_board(const char* source_path) {
  dsg_set_path((std::string(SV_SOURCE_DIR) + "/" + source_path).c_str());
  if (ddf_load() != 0) fuzz_fail("the base board does not load", source_path);
  // Back to a name in the home, so that a later save does not overwrite the board in the source
  // tree.
  dsg_set_path(fuzz_path("board.ddf").c_str());
}

std::string fuzz_path(const char* name) { return session->home.file(name); }

std::string fuzz_write(const char* name, const uint8_t* data, size_t size) {
  std::string path = fuzz_path(name);
  // The temporary stream closes at the end of this statement, so the bytes are in the file before
  // its name is returned.
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), (std::streamsize)size);
  return path;
}

std::string fuzz_read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void fuzz_fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "fuzz finding: %s\n", what);
  for (const BoxRecord& b : session->shell.boxes) std::fprintf(stderr, "  box: %s\n", b.text.c_str());
  if (!detail.empty()) std::fprintf(stderr, "%s\n", detail.c_str());
  // abort() skips the atexit handler, so the home and the input in it stay on disk after a
  // finding.
  std::abort();
}
