/*
 * Connects the router code in the core to the window. bind_extroute_commands remembers the frame,
 * hands the core a port of callbacks from frame_port, sets the router directory and binds the menu
 * commands. Through the port the core can save, open or mark the design, show the wait box or run
 * a dialog. Where no application or document exists, the document callbacks work on the core's
 * design directly.
 */
#include "shell/app/extroute_commands.h"

#include <string>

#include "core/board/design_file.h"
#include "core/route/batch_files.h"
#include "core/route/router_links.h"
#include "core/services.h"
#include "platform/sys/profile.h"
#include "shell/app/main_frame.h"
#include "shell/app/vexon_app.h"
#include "shell/app/vexon_doc.h"
#include "shell/app/wait_box.h"
#include "shell/dialogs/batch_dialogs.h"

namespace {

CMainFrame* g_frame = nullptr;

// The box shown while an outside router runs (dialog 144); never destroyed,
// so nothing touches its window after the application has gone.
cWaitDialog& router_wait() {
  static cWaitDialog* box = new cWaitDialog;
  return *box;
}

CVexonDoc* document() { return CVexonApp::Instance() ? CVexonApp::Instance()->doc() : nullptr; }

RouterLinkPort frame_port() {
  RouterLinkPort p;
  p.prepare_routing = [](int32_t question) -> int32_t { return g_frame ? g_frame->PrepareRouting(question) : 1; };
  p.wait_start = [](const char* text) {
    // The text is set before Start, and a null text becomes an empty one.
    router_wait().text = text ? text : "";
    router_wait().Start(144);
  };
  p.wait_stop = [] { router_wait().Stop(); };
  p.doc_save = [] {
    CVexonDoc* d = document();
    // Both ways give true for success; the core's own save reports it as 1, while ddf_load below
    // reports it as 0.
    return d ? d->OnSaveDocument(dsg_path()) : ddf_save(0) == 1;
  };
  p.doc_open = [](const char* path) {
    if (CVexonApp* app = CVexonApp::Instance()) return app->OpenDocumentFile(path) != nullptr;
    const std::string name = path;  // path may be the design path itself
    dsg_delete_contents();
    dsg_set_path(name.c_str());
    return ddf_load() == 0;
  };
  p.doc_set_modified = [](bool m) {
    // The flag is kept in the document and in the core, so both are set together.
    if (CVexonDoc* d = document()) d->SetModifiedFlag(m ? 1 : 0);
    design_modified_set(m ? 1 : 0);
  };
  p.doc_modified = [] {
    CVexonDoc* d = document();
    return d ? d->IsModified() != 0 : design_modified() != 0;
  };
  p.settings_dialog = [] {
    CBatchSettingsDlg dlg(batch_project_dir());
    return static_cast<int32_t>(dlg.DoModal());
  };
  p.results_dialog = [] {
    CBatchResultsDlg dlg(batch_project_dir(), g_frame);
    // -1 stands for no result chosen, whatever else closed the dialog.
    return dlg.DoModal() == 1 ? dlg.chosen() : -1;
  };
  return p;
}

bool have_design() {
  if (*dsg_path()) return true;
  err_box(49, 0, 0);
  return false;
}

// Autoroute/Place leaves the design path on ".ddf"; the document follows
// without a new recent-file entry.
void follow_design_path() {
  if (CVexonDoc* d = document()) d->SetPathName(dsg_path(), false);
}

}  // namespace

// The result ends in a slash: "/work/a.ddf" gives "/work/", and a bare file name or an empty path
// gives "./".
std::string batch_project_dir() {
  std::string dir = dsg_path();
  const size_t slash = dir.rfind('/');
  return slash == std::string::npos ? std::string("./") : dir.substr(0, slash + 1);
}

void RunBatchRouter() { batch_run(batch_project_dir()); }

void bind_extroute_commands(CMainFrame& f) {
  g_frame = &f;
  router_links_set_port(frame_port());
  // where the outside routers lie; the program directory when not set
  router_dir_set(sys::profile_get_string("Korvanti.ini", "Routers", "Directory", "").c_str());
  f.OnMenu(33106, [] {
    if (!have_design()) return;
    CBatchSettingsDlg dlg(batch_project_dir());
    // Result 3 is the dialog's Run; any other ending starts nothing.
    if (dlg.DoModal() == 3) RunBatchRouter();
  });
  f.OnMenu(33105, [&f] {
    if (!have_design()) return;
    CBatchResultsDlg dlg(batch_project_dir(), &f);
    if (dlg.DoModal() == 1 && dlg.chosen() >= 0) batch_take_result(batch_project_dir(), dlg.chosen());
  });
  for (int id : {33107, 33095})
    f.OnMenu(id, [] {
      autoroute_place();
      follow_design_path();
    });
  f.OnMenu(32949, [] { vmp_send(); });
  f.OnMenu(32950, [] { vmp_read_back(); });
  f.OnMenu(33019, [&f] { f.PostCommand(32949); });
  f.OnMenu(33020, [&f] { f.PostCommand(32950); });
  // These are greyed while no batch router is present; 33019 and 33020 above only post 32949 and
  // 32950, which get no such test here.
  for (int id : {33085, 33095, 33105, 33106, 33107})
    f.commands().on_update(id, [](ui::CommandState& s) { s.enable(batch_router_present()); });
}
