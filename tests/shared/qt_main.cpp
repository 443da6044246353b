// Test main for the library's windows: offscreen Qt, one application for
// the whole binary.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

// Leaks of the toolkit's own (fonts, platform plugin) are not ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libQt6Core\nleak:libQt6Gui\nleak:libQt6Widgets\nleak:libfontconfig\nleak:libqoffscreen\n"
         "leak:libglib\nleak:libdbus\n";
}

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
