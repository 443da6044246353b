// The scripted shell for tests of the main window: scripted input and boxes,
// while the dialogs with a Qt form run for real over the frame.
#pragma once
#include <QWidget>

#include "shell/dialogs/dialog_registry.h"
#include "tests/support/scripted_shell.h"

class FramePort : public ScriptedShell {
 public:
  explicit FramePort(QWidget* frame) : frame_(frame) {}
  int32_t run_dialog(int32_t id, DialogValues& values) override {
    dialogs.push_back(id);
    if (const DialogRunner* run = dialog_find(id)) return (*run)(frame_, values);
    return ScriptedShell::run_dialog(id, values);
  }

 private:
  QWidget* frame_;
};
