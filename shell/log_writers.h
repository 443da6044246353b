// Where the design-manager and back-annotation entries of the core are
// written. The flat shell only forwards them: the writers live in the shared
// library, which links the window toolkit, so the program installs them at
// start-up (shell/logs) and the core's own test binaries stay free of it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct LogWriters {
  // One design-manager entry of `code` for the design at `design_path`.
  void (*design)(const char* design_path, int32_t code) = nullptr;
  // One back-annotation entry beside the design at `design_path` (never empty).
  void (*backanno)(const char* design_path, int32_t code,
                   const std::vector<std::string>& texts) = nullptr;
};

// Installs the writers; a null member drops those entries (the default).
void log_writers_set(const LogWriters& writers);
