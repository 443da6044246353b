// SIGTERM closes the window as the user would, so the program shuts down in
// order. The handler only writes to a pipe; the event loop does the rest,
// so a signal that comes before the window exists closes it once it runs.
#pragma once
#include <QWidget>

// Catches SIGTERM from now on (call early; once is enough).
void catch_sigterm();
// window->close() runs from the event loop for every SIGTERM caught.
void close_on_sigterm(QWidget* window);
