/*
 * Brings the program up and down and links the core to its window. InitInstance claims the single
 * instance, applies the switches, starts the core, then makes the document, the frame and the port
 * through which the core reaches the user interface, and joins them with callbacks. The order
 * matters: switches act before the core starts, and stored settings load with the frame, so the
 * project directory is applied twice. New and Open both ask SaveModified before the present design
 * is replaced.
 */
#include "shell/app/vexon_app.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QFileDialog>
#include <cstdio>
#include <cstring>

#include "core/board/core_start.h"
#include "core/board/debug_log.h"
#include "core/board/design_file.h"
#include "core/copper/area_void.h"
#include "core/services.h"
#include "data/strings/vexon_strings.h"
#include "platform/sys/config.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_boxes.h"
#include "shared/registry.h"
#include "shell/app/app_paths.h"
#include "shell/app/close_on_signal.h"
#include "shell/app/crash_log.h"
#include "shell/app/main_frame.h"
#include "shell/app/route_commands.h"
#include "shell/view/vexon_view.h"
#include "shell/app/single_instance.h"
#include "shell/app/vexon_doc.h"
#include "shell/dialogs/component_dlgs.h"
#include "shell/dialogs/copper_area_dlgs.h"
#include "shell/dialogs/check_dlgs.h"
#include "shell/dialogs/net_dlgs.h"
#include "shell/dialogs/pin_gate_swap_dlg.h"
#include "shell/dialogs/text_dlgs.h"
#include "shell/dialogs/trace_dlgs.h"
#include "shell/dialogs/shape_pad_dlgs.h"
#include "shell/dialogs/info_dlgs.h"
#include "shell/dialogs/shape_info_dlgs.h"
#include "shell/dialogs/layer_dlgs.h"
#include "shell/dialogs/preferences.h"
#include "shell/dialogs/shape_dlgs.h"
#include "shell/logs/ktgen_logs.h"

namespace {
// Set by the constructor and cleared by the destructor; the port's methods find the document
// through it, so they must allow for null.
CVexonApp* g_app = nullptr;

std::string exe_dir() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  // readlink adds no closing zero, so the length it returns bounds the string. On failure "."
  // leads to "./".
  std::string exe = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string(".");
  size_t slash = exe.find_last_of('/');
  // The result ends in a slash, so names can be appended directly: "/opt/vexon/app" gives
  // "/opt/vexon/".
  return slash == std::string::npos ? "./" : exe.substr(0, slash + 1);
}

}  // namespace

void CVexonCommandLineInfo::ParseParam(const char* param, bool flag, bool) {
  auto set_project = [this](const char* text) {
    // Kept in the member as well as in the data names, because InitInstance applies it again after
    // the frame has loaded its settings.
    project_dir = std::string(text).substr(0, 254);
    app_set_data_name(DataName::Project, project_dir);
    app_set_data_name(DataName::Designs, app_resolve("Project", project_dir));
  };
  // Tested first: whatever follows a bare D is the directory, even if it looks like a switch.
  if (project_next) {
    project_next = false;
    set_project(param);
    return;
  }
  if (flag && param[0] == '!') {
    help_ids = true;
  } else if (flag && param[0] == 'D') {
    if (!param[1]) {
      project_next = true;
      return;
    }
    set_project(param + 1);
  } else if (flag && param[0] == 'X') {
    // Clearing bit 0x20 makes the letter upper case, so 'e' (0x65) and 'E' (0x45) choose the same
    // case.
    switch (param[1] & ~0x20) {
      case 'E': debug_log_extended_enable(); break;
      case 'N': debug_log_enable(); break;
      case 'P': stat_debug_enable(1); break;
      case 'V': void_debug_set(1); break;
      default: break;
    }
  } else if (!flag && file_name.empty()) {
    file_name = param;  // the framework's part: a file name to open
  }
}

// '/' also begins every absolute path here: a parameter naming an existing
// file or directory is no switch, nor is the directory after a bare /D.
void ParseCommandLine(int argc, char** argv, CVexonCommandLineInfo& info) {
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    struct stat st;
    // A lone "-" is no switch, as a[1] must exist. The info object is asked anew each time, since
    // the parameter before may have set project_next.
    const bool flag = !info.project_next && a[1] &&
                      (a[0] == '-' || (a[0] == '/' && ::stat(a, &st) != 0));
    info.ParseParam(flag ? a + 1 : a, flag, i == argc - 1);
  }
}

// Returns 1 only when the document was really marked.
int32_t VexonUiPort::doc_set_modified() {
  CVexonApp* app = CVexonApp::Instance();
  // Clearing and loading mark the design as they build it; the document
  // takes its state afterwards.
  if (!app || !app->frame() || !app->doc() || app_starting || ddf_loading() ||
      app->doc()->Clearing())
    return 0;
  app->doc()->SetModifiedFlag(1);
  return 1;
}

int32_t VexonUiPort::save_file_dialog(const char* title, const char* filter, const char* initial_dir,
                                      const char* initial_name, std::string& path) {
  QFileDialog dialog(main_frame(), ui::to_qstring(title), ui::to_qstring(initial_dir));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  QString f = ui::to_qstring(filter);
  QStringList parts = f.split('|'), names;
  // The filter is a row of text and pattern pairs, of which only the texts are used: "A
  // (*.a)|*.a|B (*.b)|*.b||" gives "A (*.a)" and "B (*.b)". An empty text ends the row.
  for (qsizetype i = 0; i + 1 < parts.size() && !parts[i].isEmpty(); i += 2) names << parts[i];
  dialog.setNameFilters(names);
  if (initial_name && *initial_name) dialog.selectFile(ui::to_qstring(initial_name));
  // Returns 1 on cancel and leaves path untouched; 0 means path holds the choice, cut to 254
  // bytes.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return 1;
  path = ui::to_bytes(dialog.selectedFiles().front()).substr(0, 254);
  return 0;
}

void VexonUiPort::view_invalidate() {
  if (CMainFrame* f = main_frame()) f->RedrawView(0);
}

void VexonUiPort::view_zoom(int32_t type) {
  if (CMainFrame* f = main_frame()) f->view()->Zoom(type);
}

CVexonApp::CVexonApp() { g_app = this; }
CVexonApp::~CVexonApp() {
  // The port is unhooked first, so that nothing the frame does while it is destroyed reaches the
  // core's callbacks.
  ui_port_set(nullptr);
  frame_.reset();
  if (g_app == this) g_app = nullptr;
}
CVexonApp* CVexonApp::Instance() { return g_app; }

bool CVexonApp::InitInstance(int argc, char** argv, int* status) {
  *status = 0;
  // 1-2: one instance per user; a second start raises the first and ends.
  instance_ = std::make_unique<SingleInstance>();
  // False tells the caller to end; status stays 0, since handing over to the running instance is
  // no error.
  if (!instance_->Acquire()) return false;
  QApplication::setApplicationName("Stravelin");
  sys::app_module_state().set_own(&vexon_string_table());
  ui::set_default_title("Stravelin");
  ui::install_message_box_handler(nullptr);
  // 5: faults are logged (error mode, MUSCRL.DLL and MOUSEX.dll have no
  // meaning here).
  app_set_program_dir(exe_dir());
  crash_log_install(app_program_dir());
  // 9-10: the data names, absolute; the switches act before the core starts.
  app_data_names_make_absolute();
  ParseCommandLine(argc, argv, cmd_);
  dsg_set_project_dir(app_data_name(DataName::Project).c_str());
  // 11: the core.
  core_set_data_dir(app_program_dir().c_str());
  ktgen_logs_install();
  register_check_dialogs();
  register_net_dialogs();
  register_text_dialogs();
  register_trace_dialogs();
  register_shape_pad_dialogs();
  register_info_dialogs();
  register_shape_info_dialogs();
  register_layer_dialogs();
  register_swap_dialogs();
  register_route_dialogs();
  core_start();
  // 12: the frame (settings loaded) and the first, untitled design.
  app_starting = 1;
  doc_ = std::make_unique<CVexonDoc>();
  frame_ = std::make_unique<CMainFrame>();
  // The port is built from the frame's own pane and edit bar, so it must come after the frame and
  // be unhooked before the frame goes.
  port_ = std::make_unique<VexonUiPort>(frame_.get(), frame_->pane0(), frame_->edit_bar());
  ui_port_set(port_.get());
  register_component_dialogs();
  register_copper_area_dialogs();
  register_shape_dialogs();
  register_preference_dialogs();
  CMainFrame* f = frame_.get();
  CVexonDoc* d = doc_.get();
  // These callbacks hold plain pointers to the document and the frame, both owned by the
  // application.
  f->document_title = [d] { return ui::to_qstring(d->GetTitle()); };
  f->document_modified = [d] { return d->IsModified() != 0; };
  f->can_close = [d] { return d->SaveModified(); };
  f->on_close = [this] { port_->window_closing(); };
  d->on_layers_changed = [f] { f->BuildLayerMenu(); };
  d->on_title_changed = [f] { f->OnUpdateFrameTitle(); };
  d->on_redraw = [f] { f->RedrawView(0); };
  for (int id : {57600, 32926})
    f->OnMenu(id, [this] {
      // Evaluated left to right: if SaveModified refuses, the design stays, and the zoom follows
      // only a new document that was made.
      if (doc_->SaveModified() && doc_->OnNewDocument()) frame_->ZoomToDesign();
    });
  f->OnMenu(57601, [this] { OnFileOpen(); });
  f->OnMenu(57603, [this] { doc_->DoSave(doc_->GetPathName(), true); });
  f->OnMenu(57604, [this] { doc_->DoSave("", true); });
  doc_->OnNewDocument();
  // Until now doc_set_modified ignored every mark, so the first design starts unmodified.
  app_starting = 0;
  // 13-18.
  SetHelpFilePath();
  ReadWindowPlacement();
  f->RestoreBars();
  f->view()->SetPanStep(settings_pan_step());
  f->ZoomToDesign();
  f->InitDialogBars();
  ui::set_default_title("Stravelin message");
  // From here a second start can raise the window.
  instance_->SetWindow(f);
  close_on_sigterm(f);
  f->show();
  // 19: the command line: /D holds over the stored directories; its file.
  if (!cmd_.project_dir.empty()) {
    app_set_data_name(DataName::Project, cmd_.project_dir);
    // The designs directory is derived from the project directory, so it has to be resolved again
    // with it.
    app_set_data_name(DataName::Designs, app_resolve("Project", cmd_.project_dir));
    dsg_set_project_dir(cmd_.project_dir.c_str());
  }
  if (!cmd_.file_name.empty()) OpenDocumentFile(cmd_.file_name);
  f->OnUpdateFrameTitle();
  // Starting the timer also lets a click or key close the splash before the two seconds are over.
  f->splash()->StartCloseTimer(2000);
  return true;
}

// Works from the outside in: the port is unhooked before it is destroyed, the frame goes next,
// then the lock and socket, and the core shuts down last.
int CVexonApp::ExitInstance() {
  ui_port_set(nullptr);
  port_.reset();
  frame_.reset();
  instance_.reset();
  core_shutdown(0);
  return 0;
}

void CVexonApp::OnFileOpen() {
  char path[256] = "";
  char dir[256];
  std::snprintf(dir, sizeof dir, "%s", app_data_name(DataName::Designs).c_str());
  // A nonzero result means no file was chosen.
  if (file_select_dialog(path, dir, "*.ddf", 0, 185) != 0) return;
  OpenDocumentFile(path);
}

CVexonDoc* CVexonApp::OpenDocumentFile(const std::string& path) {
  // If SaveModified refuses, the present document is returned, so a non-null result does not prove
  // that path was opened; null means that opening failed.
  if (!doc_->SaveModified()) return doc_.get();
  if (!doc_->OnOpenDocument(path)) return nullptr;
  frame_->ZoomToDesign();
  return doc_.get();
}

void CVexonApp::SetHelpFilePath() {
  help_path_ = app_data_name(DataName::Help) + "vexon.HLP";
}

void CVexonApp::WinHelp(unsigned long data, unsigned command) {
  // The message with the ids appears only if the '!' switch was given.
  if (!cmd_.help_ids) return;  // there is no help viewer
  char text[128];
  std::snprintf(text, sizeof text, "Help context ID = '%lX' '%ud'", data, command);
  mbox_message(text, nullptr);
}

void CVexonApp::ReadWindowPlacement() {
  CRegistry reg(kAppKey);
  const std::string pos = reg.GetStringFromReg("Settings", "WindowPos", "");
  unsigned flags, show;
  int v[8];
  char extra;
  // Exactly ten numbers are accepted; the final %c catches anything after them and makes the count
  // 11. A missing or damaged entry leaves the window as it is.
  if (std::sscanf(pos.c_str(), "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d%c", &flags, &show, &v[0], &v[1], &v[2],
                  &v[3], &v[4], &v[5], &v[6], &v[7], &extra) != 10)
    return;
  // The last four values are left, top, right and bottom: 100, 50, 900, 650 gives an 800 by 600
  // window at (100, 50). An empty or reversed rectangle is ignored.
  if (v[6] <= v[4] || v[7] <= v[5]) return;
  frame_->setGeometry(v[4], v[5], v[6] - v[4], v[7] - v[5]);
  // Set after the geometry, so the stored rectangle is in place before the window is maximized.
  if (show == 3) frame_->setWindowState(Qt::WindowMaximized);
}

