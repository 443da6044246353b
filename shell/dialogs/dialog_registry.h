// Qt dialogs the flat shell and the core open by resource id. The core only
// knows DialogValues and UiPort::run_dialog; the window's port looks the id
// up here and runs the registered Qt dialog, so the same command shows the
// real dialog in the program and a scripted answer in the core's tests.
#pragma once
#include <cstdint>
#include <functional>

#include "shell/ui_port.h"

class QWidget;

// Runs the dialog modally over parent: 1 OK (values updated), 0 Cancel, or
// the id of another closing button, as UiPort::run_dialog.
using DialogRunner = std::function<int32_t(QWidget* parent, DialogValues& values)>;

// Registers (or replaces) the runner of a resource id.
void dialog_register(int32_t id, DialogRunner runner);
// The runner of id, or nullptr when no Qt dialog has that id.
const DialogRunner* dialog_find(int32_t id);
