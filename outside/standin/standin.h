// What the stand-ins for the outside routers share: the core started
// headless on the program directory's data, a design routed with the
// built-in router, the log of each start and the switch that spoils the
// result for tests.
#pragma once
#include <cstdint>
#include <string>

namespace standin {

// Appends "argv: a | b | ..." and "cwd: <dir>" to $SV_STANDIN_LOG, or to
// <name>.log beside the program.
void log_start(const char* name, int argc, char** argv);
// $SV_STANDIN_RESULT: "none" leaves no result, "empty" an empty one,
// "unchanged" the result file as it was; anything else a real result.
std::string result_mode();
// Starts the core with the data files of the directory above the program's.
void core_begin();
void core_end();

struct RouteOutcome {
  int32_t connections = 0, routed = 0, vias = 0;
};
// Loads the design at path (old form when old_form), routes every
// connection; false with the reason on standard error when it cannot be read.
bool load(const std::string& path, bool old_form);
RouteOutcome route_all();
// Saves the loaded design at path in the current or the old form.
bool save(const std::string& path, bool old_form);
// Writes an empty file (work files, the empty result).
void touch(const std::string& path);

}  // namespace standin
