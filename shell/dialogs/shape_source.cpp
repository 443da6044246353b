/*
 * Fills two list boxes of an owning dialog: files and directories to choose from, and the shapes
 * of the selected file or of memory. SetSourceKind rebuilds the lists from a directory and
 * wildcard pattern kept for each file kind. DirSelect changes that pattern and calls it again,
 * while ListShapesOfSelectedFile fills the shape list. The controls are looked up by id in owner_,
 * which must be set before these methods run. A separate function loads one shape into the shared
 * editor buffers for the preview dialog.
 */
#include "shell/dialogs/shape_source.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <QLabel>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/board/design_file.h"
#include "core/board/shape_libraries.h"
#include "core/board/shape_records.h"
#include "core/board/shapes.h"
#include "core/services.h"
#include "libs/records/libfile.h"
#include "libs/records/text_stream.h"
#include "platform/sys/config.h"
#include "platform/ui/control_ids.h"
#include "shell/ui_port.h"

namespace {
constexpr const char* kLibWildcard = "*.l55";
constexpr const char* kDdfWildcard = "*.ddf";

// A colon anywhere also counts as absolute, which covers drive paths such as "C:/lib".
bool absolute(const std::string& p) { return !p.empty() && (p[0] == '/' || p.find(':') != std::string::npos); }

// wildcard in dir, the program's directory in front of a relative result.
std::string default_pattern(const char* dir, const char* wildcard) {
  std::string p = CShapeSourceList::MakePath(dir ? dir : "", wildcard);
  return absolute(p) ? p : CShapeSourceList::MakePath(sys::program_dir(), p);
}

// The walk's callback receives only the record, so the target vector is passed through this
// pointer. It is valid only while LocalShapes runs the walk.
std::vector<std::string>* g_names = nullptr;
void add_shape_name(ShapeRec* s) {
  if (std::strcmp(s->name, "BOARD") != 0) g_names->emplace_back(s->name);
}

std::string upper_ext(const std::string& name) {
  const size_t dot = name.rfind('.');
  std::string ext = dot == std::string::npos ? "" : name.substr(dot);
  // The cast is needed because toupper is undefined for negative char values.
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext;
}
}  // namespace

CShapeSourceList::CShapeSourceList()
    : lib_pattern_(default_pattern(shp_lib_dir(), kLibWildcard)),
      ddf_pattern_(default_pattern(dsg_project_dir(), kDdfWildcard)) {}

QListWidget* CShapeSourceList::GetSourceListBox() { return ui::control<QListWidget>(owner_, 1355); }
QListWidget* CShapeSourceList::GetShapeListBox() { return ui::control<QListWidget>(owner_, 1350); }
QPushButton* CShapeSourceList::GetShowButton() { return ui::control<QPushButton>(owner_, 1010); }

// Keeps the trailing separator, so GetDir plus FileOf gives the path again: "/a/b.l55" splits into
// "/a/" and "b.l55".
std::string CShapeSourceList::GetDir(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string CShapeSourceList::FileOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string CShapeSourceList::MakePath(const std::string& dir, const std::string& name) {
  // Adding a separator to an empty directory would turn a relative name into one below the root.
  if (dir.empty()) return name;
  const char last = dir.back();
  return last == '/' || last == '\\' ? dir + name : dir + "/" + name;
}

std::string CShapeSourceList::FilePath(int32_t kind, const std::string& entry) const {
  if (kind == kLocal) return "";
  return MakePath(GetDir(kind == kDesignFile ? ddf_pattern_ : lib_pattern_), entry);
}

std::vector<std::string> CShapeSourceList::ListDirectory(const std::string& dir, const std::string& wildcard) {
  std::vector<std::string> files, dirs;
  const std::string d = dir.empty() ? "." : dir;
  if (DIR* h = opendir(d.c_str())) {
    while (dirent* e = readdir(h)) {
      const std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      struct stat st;
      // stat follows symbolic links, so a linked directory is listed as a directory, and a
      // dangling link is left out.
      if (stat(MakePath(d, name).c_str(), &st) != 0) continue;
      // The brackets mark directories for DirSelect and ListShapesOfSelectedFile. Files match
      // regardless of case, so "PARTS.L55" is listed too.
      if (S_ISDIR(st.st_mode)) dirs.push_back("[" + name + "]");
      else if (S_ISREG(st.st_mode) && fnmatch(wildcard.c_str(), name.c_str(), FNM_CASEFOLD) == 0)
        files.push_back(name);
    }
    closedir(h);
  }
  std::sort(files.begin(), files.end());
  std::sort(dirs.begin(), dirs.end());
  char real[4096];
  // The parent entry stands between files and directories and is omitted only at the root. A
  // directory that cannot be opened still gets it, so the user can leave again.
  if (!(realpath(d.c_str(), real) && std::strcmp(real, "/") == 0)) files.emplace_back("[..]");
  files.insert(files.end(), dirs.begin(), dirs.end());
  return files;
}

std::vector<std::string> CShapeSourceList::LocalShapes() {
  std::vector<std::string> names;
  g_names = &names;
  shp_walk(add_shape_name);
  g_names = nullptr;
  return names;
}

std::vector<std::string> CShapeSourceList::ShapesOfFile(const std::string& path) {
  std::vector<std::string> names;
  const std::string ext = upper_ext(path);
  char name[SHP_NAME_LEN + 1];
  if (ext == ".L55") {
    ScanStream* stream = nullptr;
    LibFile* lib = nullptr;
    lib_open_any(path.c_str(), &stream, &lib);
    if (lib) {
      // The name reader works on a current library, which is reset to null before the library is
      // closed so that no stale pointer remains.
      shp_src_set_lib(lib);
      for (int32_t n = 0; shp_src_lib_entry_name(n, name, sizeof name) == 0; ++n) names.emplace_back(name);
      shp_src_set_lib(nullptr);
      lib_close(lib);
    }
    if (stream) scan_close(stream);
  } else if (ext == ".DDF") {
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
      int32_t major = 0, minor = 0;
      // Only a successful scan is read out and freed; the names are copied into the vector before
      // that.
      if (ddf_scan_shape_names(f, &major, &minor) == 0) {
        for (int32_t n = 0; shp_src_ddf_shape_name(n, name, sizeof name) == 0; ++n) names.emplace_back(name);
        shp_src_ddf_list_free();
      }
      std::fclose(f);
    }
  }
  return names;
}

void CShapeSourceList::SetSourceKind(int32_t kind) {
  kind_ = kind;
  QListWidget* sources = GetSourceListBox();
  QListWidget* shapes = GetShapeListBox();
  if (sources) sources->clear();
  if (shapes) shapes->clear();
  // Clearing the list removed any selection, so the dialog is told at once.
  OnShapeSelectionChanged();
  if (kind == kLibrary || kind == kDesignFile) {
    std::string& p = pattern(kind);
    p = MakePath(GetDir(p), kind == kLibrary ? kLibWildcard : kDdfWildcard);
    if (sources)
      for (const std::string& e : ListDirectory(GetDir(p), FileOf(p))) sources->addItem(ui::to_qstring(e));
  } else if (shapes) {
    for (const std::string& n : LocalShapes()) shapes->addItem(ui::to_qstring(n));
  }
  if (sources) sources->setEnabled(sources->count() > 0);
  if (shapes) shapes->setEnabled(shapes->count() > 0);
  if (auto* label = ui::control<QLabel>(owner_, 1360))
    label->setText(kind == kLocal ? QStringLiteral("Local Database") : ui::to_qstring(pattern(kind)));
  if (sources && kind != kLocal) {
    // The remembered row may lie outside the new list, as files come and go; it is then ignored.
    const int32_t at = remembered_position(kind);
    if (at >= 0 && at < sources->count()) sources->setCurrentRow(at);
  }
}

void CShapeSourceList::ListShapesOfSelectedFile() {
  if (kind_ == kLocal) return;
  QListWidget* sources = GetSourceListBox();
  QListWidget* shapes = GetShapeListBox();
  if (!shapes) return;
  // Handlers connected to the list stay quiet while it is emptied and refilled, which is why the
  // selection change is reported by hand below.
  const QSignalBlocker quiet(shapes);
  shapes->clear();
  OnShapeSelectionChanged();
  if (!sources || !sources->currentItem()) return;
  const std::string entry = ui::to_bytes(sources->currentItem()->text());
  if (!entry.empty() && entry[0] == '[') return;   // a directory lists no shapes
  wait_cursor_begin();
  for (const std::string& n : ShapesOfFile(FilePath(kind_, entry))) shapes->addItem(ui::to_qstring(n));
  wait_cursor_end();
  shapes->setEnabled(shapes->count() > 0);
}

bool CShapeSourceList::DirSelect() {
  QListWidget* sources = GetSourceListBox();
  if (kind_ == kLocal || !sources || !sources->currentItem()) return false;
  const std::string entry = ui::to_bytes(sources->currentItem()->text());
  // False tells the caller that the entry is no directory. The length test also rules out "[]".
  if (entry.size() < 3 || entry.front() != '[' || entry.back() != ']') return false;
  const std::string name = entry.substr(1, entry.size() - 2);
  std::string& p = pattern(kind_);
  std::string dir = GetDir(p);
  if (name == "..") {
    // The separator has to go first, or GetDir would return the same directory: "/a/b/" becomes
    // "/a/b" and then "/a/". The root stays "/".
    if (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
    dir = GetDir(dir);
    if (dir.empty()) dir = "/";
  } else {
    dir = MakePath(dir, name) + "/";
  }
  p = MakePath(dir, FileOf(p));
  // The call is virtual, so a dialog's own override also sees the change of directory.
  SetSourceKind(kind_);
  return true;
}

void ShowShapePreview(int32_t kind, int32_t position, const std::string& path, const std::string& name) {
  char buf[SHP_NAME_LEN + 1];
  std::snprintf(buf, sizeof buf, "%s", name.c_str());
  int32_t r = -1;
  if (kind == CShapeSourceList::kLocal) r = shp_edit_load_by_name(buf);
  else if (kind == CShapeSourceList::kLibrary) r = shp_src_lib_read(position, path.c_str(), buf);
  else r = shp_src_ddf_read(position, path.c_str(), buf);
  // A failed load ends here without a message or a dialog.
  if (r != 0) return;
  DialogValues v{{}, {buf}};
  ui_port().run_dialog(307, v);
  // Cleared only after the dialog has ended, because its viewer draws from these buffers.
  shp_edit_buffers_clear();
}
