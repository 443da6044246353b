// main() of every Qt test binary: the environment first, then the one
// QApplication, then the tests.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "tests/support/temp_home.h"

namespace {
// The offscreen platform reports every window-manager call it cannot do;
// those lines say nothing about the program.
QtMessageHandler g_default_handler;
void quiet_offscreen(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.startsWith("This plugin does not support")) return;
  g_default_handler(type, context, text);
}
}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Offscreen even when a display is there: tests never show windows.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  TempHome home;  // KORVANTI_HOME, and the runtime directory Qt wants (0700)
  setenv("XDG_RUNTIME_DIR", home.path().c_str(), 1);
  int result;
  {
    g_default_handler = qInstallMessageHandler(quiet_offscreen);
    QApplication app(argc, argv);
    result = RUN_ALL_TESTS();
  }
  return result;
}
