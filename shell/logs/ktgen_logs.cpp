/*
 * Passes the core's log entries to the shared library, building a temporary manager object for
 * each, once ktgen_logs_install has registered both functions.
 */
#include "shell/logs/ktgen_logs.h"

#include "shared/backanno_log.h"
#include "shared/design_manager.h"
#include "shell/log_writers.h"

namespace {

void design_entry(const char* design_path, int32_t code) {
  CDesignManager(design_path ? design_path : "").AddLogEntry(code);
}

// Needs no null check: backanno_log_add returns early without a path.
void backanno_entry(const char* design_path, int32_t code, const std::vector<std::string>& texts) {
  CBackAnnotationManager(design_path, 0).AddLogEntry(static_cast<BYTE>(code), texts);
}

}  // namespace

void ktgen_logs_install() { log_writers_set({design_entry, backanno_entry}); }
