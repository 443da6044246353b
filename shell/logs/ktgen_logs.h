// The shared library's logs as the writers of the core's log entries.
#pragma once

// Routes design-manager and back-annotation entries to the shared library's
// log classes, one log object per entry.
void ktgen_logs_install();
