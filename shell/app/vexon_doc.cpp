/*
 * Runs new, open and save for the one document and keeps two names in step: the core's path, which
 * ddf_load and ddf_save work on, and path_name_, which the title and the next save use. Open and
 * save must therefore set the core's path before the file call, and they put the old one back when
 * the file call reports that nothing was taken over. DoSave adds the file dialog in front of
 * OnSaveDocument, and SaveModified calls DoSave when the user wants the changes kept. The on_
 * callbacks tell the frame what to refresh and may be left unset.
 */
#include "shell/app/vexon_doc.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/board/board_outline.h"
#include "core/board/design_file.h"
#include "core/board/tech_file.h"
#include "core/board/technology.h"
#include "core/services.h"
#include "libs/records/paths.h"
#include "platform/sys/resources.h"
#include "shared/backanno_log.h"
#include "shared/registry.h"
#include "shell/app/app_paths.h"
#include "shell/app/settings_tree.h"
#include "shell/ui_port.h"

// While nonzero, OnNewDocument asks no class question; OnOpenDocument also raises it briefly
// around its outline call.
int32_t app_starting = 0;

namespace {
CVexonDoc* g_doc = nullptr;

const char* const kFilter = "Stravelin design files (*.ddf)|*.ddf|All files (*.*)|*.*||";

std::string file_part(const std::string& path) {
  size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Keeps the separator, so dir_part and file_part joined give the path again; a bare name gives "".
std::string dir_part(const std::string& path) {
  size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string load_string(uint32_t id, const char* fallback) {
  std::string s;
  return sys::current_module_state().load_string(id, &s) ? s : fallback;
}
}  // namespace

CVexonDoc::CVexonDoc() { g_doc = this; }
CVexonDoc::~CVexonDoc() {
  // A document made later may have taken the pointer over, and it must keep it.
  if (g_doc == this) g_doc = nullptr;
}
CVexonDoc* CVexonDoc::Instance() { return g_doc; }

// Every call with a nonzero flag adds log entry 24, even when the document is already modified,
// and the title callback runs whether or not the flag changed.
void CVexonDoc::SetModifiedFlag(int flag) {
  if (flag) design_log_add(24);
  modified_ = flag != 0;
  if (on_title_changed) on_title_changed();
}

// Path name, title and modified flag stay as they are; the caller resets them, as OnNewDocument
// does.
void CVexonDoc::DeleteContents() {
  clearing_ = true;
  dsg_delete_contents();
  clearing_ = false;
}

std::string CVexonDoc::GetTitle() const {
  if (!title_.empty()) return title_;
  return path_name_.empty() ? "Untitled" : file_part(path_name_);
}

void CVexonDoc::SetPathName(const std::string& path, bool add_to_recent) {
  path_name_ = path;
  // A title set by SetTitle would hide the new file name in GetTitle.
  title_.clear();
  if (add_to_recent && !path.empty()) recent_files_add(path);
  if (on_title_changed) on_title_changed();
}

bool CVexonDoc::OnNewDocument() {
  DeleteContents();
  path_name_.clear();
  title_.clear();
  if (!tec_file_settings()->load_at_defaults && !app_starting) {
    DialogValues v;
    v.ints = {0};  // no preselection: class 4M first
    // Any result but 1, or an empty value list, loads no technology file and sets no grid.
    if (ui_port().run_dialog(331, v) == 1 && !v.ints.empty()) {
      static const char* const kFiles[4] = {"Class3.tec", "Class4.tec", "Class5.tec", "Class6.tec"};
      const int32_t choice = v.ints[0];
      if (choice >= 0 && choice <= 3) {
        const std::string file = app_program_dir() + kFiles[choice];
        tec_load_file(file.c_str());
        // Only choice 1, Class4.tec, gets 508000; choices 0, 2 and 3 get 1270000.
        grid_set(choice == 1 ? 508000 : 1270000);
      }
    }
  }
  brd_outline_from_extents();
  // Comes after the outline and technology steps, so a modified mark they leave is cleared.
  SetModifiedFlag(0);
  if (on_layers_changed) on_layers_changed();
  if (on_redraw) on_redraw();
  return true;
}

// Returns true only for load result 0. Result -3 brings back the core's old path and leaves the
// document's own fields alone; any other failure leaves a modified document without a name.
bool CVexonDoc::OnOpenDocument(const std::string& name) {
  const std::string kept = dsg_path();
  if (on_redraw) on_redraw();
  char path[256];
  if (path_resolve(path, name.c_str(), app_data_name(DataName::Designs).c_str(), sizeof path) != 0)
    return false;
  dsg_set_path(path);
  wait_cursor_begin();
  const int32_t result = ddf_load();
  wait_cursor_end();
  if (result != -3) {
    // A design without an outline gets one from its extents when it is first
    // drawn, which can be inside a box below; made here, as part of the load,
    // it leaves the design unmodified.
    const int32_t starting = app_starting;
    app_starting = 1;
    brd_outline_get();
    app_starting = starting;
  }
  if (result == -3) {
    dsg_set_path(kept.c_str());
    return false;
  }
  if (result == 0) {
    // Entries of changes that were never saved are dropped. When that fails
    // the design is still the one loaded: it takes its path and state, and
    // the failure is shown, so a later Save cannot write over the old file.
    CBackAnnotationManager manager(path, 3);
    if (!manager.Remove()) mbox_error(manager.GetLastError().c_str(), nullptr);
    // Cleared before SetPathName, whose title callback would otherwise see the old design's state.
    // A path with ".bae" anywhere in it stays out of the recent list.
    modified_ = false;
    SetPathName(path, std::strstr(path, ".bae") == nullptr);
    // A design converted while loading counts as modified, so closing it asks for a save.
    SetModifiedFlag(ddf_load_converted());
    design_log_add(3);
  } else {
    modified_ = true;
    // With no path name, the next DoSave has to ask for one instead of writing over the file that
    // failed to load.
    path_name_.clear();
    title_.clear();
    if (on_title_changed) on_title_changed();
  }
  if (on_layers_changed) on_layers_changed();
  if (on_redraw) on_redraw();
  return result == 0;
}

bool CVexonDoc::OnSaveDocument(const std::string& name) {
  const std::string old_path = dsg_path();
  dsg_set_path(name.c_str());
  wait_cursor_begin();
  const int32_t saved = ddf_save(1);
  wait_cursor_end();
  if (saved != 1) {
    dsg_set_path(old_path.c_str());  // the design keeps its previous name
    return false;
  }
  // The log is still under the old path, so it is merged there first and renamed only afterwards.
  CBackAnnotationManager merge(old_path, 1);
  if (!merge.Merge()) {
    // The file is written and stays; the document stays modified.
    const std::string why = merge.GetLastError();
    mbox_error(why.empty() ? "The back-annotation log could not be merged." : why.c_str(), nullptr);
    return false;
  }
  if (old_path != name) {
    design_log_add(23);
    merge.Rename(name);
  }
  SetModifiedFlag(0);
  design_log_add(4);
  return true;
}

bool CVexonDoc::DoSave(const std::string& name, bool replace) {
  std::string chosen = name;
  if (chosen.empty()) {
    std::string dir, proposed;
    if (replace && path_name_.empty()) {
      proposed = GetTitle();
      // The title is cut at the first character of this set: "Amp rev 2" proposes "Amp.ddf".
      size_t cut = proposed.find_first_of(" #%;/\\");
      if (cut != std::string::npos) proposed = proposed.substr(0, cut);
      proposed += ".ddf";
      dir = app_data_name(DataName::Designs);
    } else {
      proposed = file_part(path_name_);
      dir = dir_part(path_name_);
    }
    const std::string title = load_string(replace ? 61441 : 61444, replace ? "Save As" : "Save Copy As");
    std::string path;
    if (ui_port().save_file_dialog(title.c_str(), kFilter, dir.c_str(), proposed.c_str(), path) != 0)
      return false;
    // Only the file part is tested, so a dot in a directory does not count; "amp.v2" keeps its
    // name and gets no ".ddf".
    if (file_part(path).find('.') == std::string::npos) path += ".ddf";
    chosen = path;
  }
  wait_cursor_begin();
  const bool ok = OnSaveDocument(chosen);
  wait_cursor_end();
  if (!ok) return false;  // a written design file is never deleted
  if (replace) SetPathName(chosen);
  return true;
}

bool CVexonDoc::SaveModified() {
  if (!modified_) return true;
  char text[512];
  std::snprintf(text, sizeof text, "Save changes to %s?", GetTitle().c_str());
  const int32_t answer = mbox_yes_no_cancel(text, nullptr);
  // Cancel (2) and a box that gave no answer (0) both keep the design open; 6 is Yes.
  if (answer == 2 || answer == 0) return false;
  if (answer == 6) return DoSave(path_name_, true);
  // Discarded: the design's intermediate plot file goes with the changes.
  const char* design = dsg_path();
  if (design && *design) {
    char ipf[260];
    std::snprintf(ipf, sizeof ipf, "%s", design);
    if (path_set_ext(ipf, ".IPF") == 0) ::unlink(ipf);
  }
  return true;
}

void recent_files_add(const std::string& path) {
  std::vector<std::string> list = recent_files();
  // Equal entries go first, so a path is never listed twice: A, B, C, D with C added becomes C, A,
  // B, D, while a new E gives E, A, B, C.
  for (auto it = list.begin(); it != list.end();)
    it = *it == path ? list.erase(it) : it + 1;
  list.insert(list.begin(), path);
  if (list.size() > 4) list.resize(4);
  CRegistry reg(kAppKey);
  for (size_t i = 0; i < list.size(); ++i)
    reg.SetStringInReg("Recent File List", ("File" + std::to_string(i + 1)).c_str(), list[i].c_str());
}

std::vector<std::string> recent_files() {
  std::vector<std::string> out;
  HKEY key = nullptr;
  CRegistry reg(kAppKey);
  if (sys::reg_open_key(HKEY_CURRENT_USER, reg.FormSubKey("Recent File List"), &key) != 0) return out;
  for (int i = 1; i <= 4; ++i) {
    // Reading ends at the first missing number, but an empty value is only skipped.
    uint32_t type = 0;
    std::string v;
    if (sys::reg_get_value(key, "File" + std::to_string(i), &type, &v) != 0) break;
    while (!v.empty() && v.back() == '\0') v.pop_back();
    if (!v.empty()) out.push_back(v);
  }
  sys::reg_close_key(key);
  return out;
}
