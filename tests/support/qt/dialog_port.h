// The scripted shell for tests of dialogs: scripted input and boxes, while
// the dialogs with a Qt form run for real, over the given window if any.
#pragma once
#include <QWidget>

#include "shell/dialogs/dialog_registry.h"
#include "tests/support/scripted_shell.h"

class QtDialogPort : public ScriptedShell {
 public:
  explicit QtDialogPort(QWidget* over = nullptr) : over_(over) {}
  int32_t run_dialog(int32_t id, DialogValues& values) override {
    dialogs.push_back(id);
    if (const DialogRunner* run = dialog_find(id)) return (*run)(over_, values);
    return ScriptedShell::run_dialog(id, values);
  }

 private:
  QWidget* over_;
};
