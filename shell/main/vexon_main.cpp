// Stravelin (Vexon): the board layout editor. The application starts the
// core with the data files of the program directory, shows the main frame,
// and shuts the core down in order when the frame closes (also on SIGTERM).
#include <QApplication>
#include <cstdio>
#include <string>

#include "shell/app/close_on_signal.h"
#include "shell/app/display_check.h"
#include "shell/app/vexon_app.h"

int main(int argc, char** argv) {
  // Qt would end the process without a display: say so first.
  std::string why;
  if (!display_available(&why)) {
    std::fprintf(stderr, "vexon: %s\n", why.c_str());
    return 2;
  }
  catch_sigterm();
  QApplication qt(argc, argv);
  CVexonApp app;
  int status = 0;
  if (!app.InitInstance(argc, argv, &status)) return status;
  status = QApplication::exec();
  app.ExitInstance();
  return status;
}
