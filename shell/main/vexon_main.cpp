// Stravelin (Vexon): the board layout editor. Starts the core with the data
// files of the program directory, shows the main window, and shuts the core
// down in order when the window closes (also on SIGTERM).
#include <unistd.h>

#include <QApplication>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/board/core_start.h"
#include "core/board/debug_log.h"
#include "core/services.h"
#include "data/strings/vexon_strings.h"
#include "platform/ui/message_boxes.h"
#include "shell/app/close_on_signal.h"
#include "shell/app/display_check.h"
#include "shell/app/main_window.h"
#include "shell/logs/ktgen_logs.h"
#include "shell/app/qt_ui_port.h"

namespace {
struct AppState {
  std::string program_dir;   // directory of the executable
  std::string project_dir;   // /D: project base directory
  std::string designs_dir;   // the folder Project inside it
} g_app;

std::string program_dir(const char* argv0) {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string exe = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string(argv0);
  size_t slash = exe.find_last_of('/');
  return slash == std::string::npos ? "." : exe.substr(0, slash);
}

// Flags begin with '/' or '-'; the letter after X is compared without case.
void parse_args(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (a[0] != '/' && a[0] != '-') continue;
    const char* f = a + 1;
    if (f[0] == 'D') {
      const char* dir = f[1] ? f + 1 : (i + 1 < argc ? argv[++i] : "");
      g_app.project_dir = std::string(dir).substr(0, 254);
      g_app.designs_dir = g_app.project_dir + "/Project";
    } else if (f[0] == 'X') {
      char x = static_cast<char>(f[1] & ~0x20);
      if (x == 'N') debug_log_enable();
      else if (x == 'E') debug_log_extended_enable();
      else if (x == 'P') stat_debug_enable(1);
    }
  }
}
}  // namespace

int main(int argc, char** argv) {
  // Qt would end the process without a display: say so first.
  std::string why;
  if (!display_available(&why)) {
    std::fprintf(stderr, "vexon: %s\n", why.c_str());
    return 2;
  }
  catch_sigterm();
  parse_args(argc, argv);
  g_app.program_dir = program_dir(argv[0]);
  QApplication app(argc, argv);
  QApplication::setApplicationName("Stravelin");
  sys::app_module_state().set_own(&vexon_string_table());
  ui::set_default_title("Stravelin");
  ui::install_message_box_handler(nullptr);  // start-up boxes are Qt boxes too

  core_set_data_dir(g_app.program_dir.c_str());
  ktgen_logs_install();
  core_start();
  int status;
  {
    MainWindow window;
    QtUiPort port(&window, window.pane0(), window.edit_bar());
    ui_port_set(&port);
    window.on_close = [&port] { port.window_closing(); };
    close_on_sigterm(&window);
    window.show();
    status = app.exec();
    ui_port_set(nullptr);
  }
  core_shutdown(0);
  return status;
}
