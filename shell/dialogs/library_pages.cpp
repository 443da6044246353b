/*
 * Provides the preference pages that pick the shape library files and the working directories.
 * Both copy core settings into members_ on opening, let the user edit the copies and write to the
 * core in OnApply. They meet in the shared PendingLibraryDir: CPrefFilePaths records an accepted
 * library directory there when the page is left, and CPrefLibraries compares it with the directory
 * its lists came from when the page is shown. current() thus decides which directory counts as the
 * present one, both for refilling the lists and for asking about a change.
 */
#include "shell/dialogs/library_pages.h"

#include <strings.h>
#include <unistd.h>

#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cctype>
#include <filesystem>

#include "core/board/shape_libraries.h"
#include "core/services.h"
#include "platform/ui/control_ids.h"
#include "shared/dir_choose.h"
#include "shared/paths.h"
#include "shell/app_paths.h"

namespace {
constexpr int kDirLen = 254;

// A colon anywhere or a leading '/' makes a path absolute. An empty path counts as relative and so
// resolves to the program directory itself.
bool relative(const std::string& dir) { return dir.find(':') == std::string::npos && (dir.empty() || dir[0] != '/'); }

// Either kind of slash at the end is accepted. Callers put the program directory in front of a
// relative path first, because an empty string would become "/".
std::string with_separator(std::string dir) {
  if (dir.empty() || (dir.back() != '/' && dir.back() != '\\')) dir += '/';
  return dir;
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

std::string PendingLibraryDir::current() const { return set ? dir : std::string(shp_lib_dir()); }

// ---- Libraries ----

namespace {
int slot_id(int n) { return n == 0 ? 1725 : 1727 + n; }   // "Lib1" 1725, "Lib2" to "Lib30" 1728 to 1756
}

CPrefLibraries::CPrefLibraries(std::shared_ptr<PendingLibraryDir> pending)
    : PrefPage(246, "Libraries"), pending_(std::move(pending)) {
  group("Library search order", 7, 4, 286, 204);
  for (int n = 0; n < kSlots; ++n) {
    // Three columns of ten, filled downwards: slot 12, labelled Lib13, lands in column 1, row 2,
    // at x = 107 and y = 54.
    const int col = n / 10, row = n % 10;
    const int x = 13 + col * 94, y = 16 + row * 19;
    label(QString("Lib%1").arg(n + 1), x, y + 2, 20);
    QComboBox* c = list(slot_id(n), x + 22, y, 66);
    c->setEditable(true);
    c->lineEdit()->setMaxLength(SHP_LIB_NAME_LEN);
    watch(c);
    // textEdited reports typing but not setText, so the rewrite to upper case does not call this
    // handler again.
    connect(c->lineEdit(), &QLineEdit::textEdited, this, [c](const QString& t) {
      if (t != t.toUpper()) c->lineEdit()->setText(t.toUpper());   // the list is upper case
    });
  }
}

std::vector<std::string> CPrefLibraries::LibraryFiles(const std::string& dir) {
  std::string d = relative(dir) ? app_program_dir() + dir : dir;
  d = with_separator(d);
  std::vector<std::string> names;
  std::error_code ec;
  // With the error code, a directory that cannot be opened gives an empty list and no exception.
  for (const auto& e : std::filesystem::directory_iterator(d, ec)) {
    const std::string name = e.path().filename().string();
    // The length test must come before the suffix comparison, whose pointer would otherwise start
    // ahead of a name shorter than four characters.
    if (!e.is_regular_file(ec) || name.size() < 4 || strcasecmp(name.c_str() + name.size() - 4, ".l55") != 0) continue;
    if (::access(e.path().c_str(), R_OK | W_OK) != 0) continue;
    names.push_back(upper(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Remembers the source directory so that OnSetActive can tell when the lists are out of date.
// Clearing an editable combo also drops its text, so the slot names have to be shown again from
// members_ afterwards. The blank first entry lets a slot stay empty.
void CPrefLibraries::Fill(const std::string& dir) {
  filled_from_ = dir;
  const std::vector<std::string> files = LibraryFiles(filled_from_);
  for (int n = 0; n < kSlots; ++n) {
    auto* c = ui::control<QComboBox>(this, slot_id(n));
    c->clear();
    c->addItem("");
    for (const std::string& f : files) c->addItem(QString::fromStdString(f));
  }
}

// Loads the core's directory and slots even when another directory is pending; OnSetActive then
// sees the difference and switches over.
bool CPrefLibraries::OnInitDialog() {
  Fill(shp_lib_dir());
  for (int n = 0; n < kSlots; ++n) members_[static_cast<size_t>(n)] = shp_lib_slot(n);
  return PrefPage::OnInitDialog();
}

bool CPrefLibraries::OnSetActive() {
  PrefPage::OnSetActive();
  if (pending_->current() != filled_from_) {
    // A new library directory drops the old search order.
    Fill(pending_->current());
    for (std::string& m : members_) m.clear();
    UpdateData(false);
  }
  return true;
}

void CPrefLibraries::Exchange(ui::DataExchange& dx) {
  for (int n = 0; n < kSlots; ++n) dx.text(slot_id(n), members_[static_cast<size_t>(n)], SHP_LIB_NAME_LEN);
}

bool CPrefLibraries::IsChanged() const {
  for (int n = 0; n < kSlots; ++n)
    if (strcasecmp(members_[static_cast<size_t>(n)].c_str(), shp_lib_slot(n)) != 0) return true;
  return false;
}

bool CPrefLibraries::OnApply() {
  // One differing slot is enough to have all thirty written.
  if (IsChanged())
    for (int n = 0; n < kSlots; ++n) shp_lib_slot_set(n, members_[static_cast<size_t>(n)].substr(0, SHP_LIB_NAME_LEN).c_str());
  SetModified(false);
  return true;
}

// ---- Files && paths ----

namespace {
// Rows: program, library, project directory, project path, help, the two
// router directories.
struct DirRow { const char* label; int edit, browse; bool shown; };
// The row number ties this table to kNames, kLibrary, kProjectDir and members_, so a row must move
// in all of them together. A browse id of -1 means no button. Hidden rows still have edits and
// take part in the exchange.
constexpr DirRow kDirRows[CPrefFilePaths::kRows] = {
    {"Stravelin directory:", 1731, -1, true}, {"Library directory:", 1001, 1075, true},
    {"Project directory:", 1002, 1076, true},  {"Project path:", 1009, 1083, false},
    {"Help directory:", 1008, 1082, false},    {"Orvane directory:", 1006, 1080, false},
    {"Design directory:", 1007, 1081, false}};
constexpr int kLibrary = 1, kProjectDir = 2;
// Row 0, the program directory, has no data name of its own. Count fills its place, and the loops
// over kNames start at 1.
constexpr DataName kNames[CPrefFilePaths::kRows] = {DataName::Count, DataName::Library, DataName::Designs,
                                                    DataName::Project, DataName::Help, DataName::OrvaneBin,
                                                    DataName::OrvaneDesign};
}  // namespace

CPrefFilePaths::CPrefFilePaths(std::shared_ptr<PendingLibraryDir> pending)
    : PrefPage(251, "Files && paths"), pending_(std::move(pending)) {
  group("Stravelin settings", 7, 4, 286, 84);
  int y = 16;
  for (int r = 0; r < kRows; ++r) {
    const DirRow& row = kDirRows[r];
    QLabel* l = label(row.label, 13, y + 2, 72);
    QLineEdit* e = edit(row.edit, 87, y, row.browse < 0 ? 198 : 150);
    e->setMaxLength(kDirLen);
    if (r == 0) e->setReadOnly(true);
    if (row.browse >= 0) {
      auto* b = ui::place(this, new QPushButton("Browse..."), row.browse, 241, y - 1, 44, 14);
      connect(b, &QPushButton::clicked, this, [this, r] { OnBrowse(r); });
      b->setVisible(row.shown);
    }
    l->setVisible(row.shown);
    e->setVisible(row.shown);
    if (row.shown) y += 22;
  }
}

std::array<std::string, CPrefFilePaths::kRows> CPrefFilePaths::Core() {
  std::array<std::string, kRows> v;
  v[0] = app_program_dir();
  for (int r = 1; r < kRows; ++r) v[static_cast<size_t>(r)] = app_data_name(kNames[r]);
  // For this row the shape library's own directory replaces the stored data name.
  v[kLibrary] = shp_lib_dir();
  return v;
}

bool CPrefFilePaths::OnInitDialog() {
  members_ = Core();
  // A directory accepted earlier but not yet applied differs from Core(), so IsChanged reports it
  // and OnApply writes it.
  if (pending_->set) members_[kLibrary] = pending_->dir;
  return PrefPage::OnInitDialog();
}

void CPrefFilePaths::Exchange(ui::DataExchange& dx) {
  for (int r = 0; r < kRows; ++r) dx.text(kDirRows[r].edit, members_[static_cast<size_t>(r)], kDirLen);
}

bool CPrefFilePaths::IsChanged() const {
  const auto core = Core();
  for (int r = 1; r < kRows; ++r)
    if (members_[static_cast<size_t>(r)] != core[static_cast<size_t>(r)]) return true;
  return false;
}

void CPrefFilePaths::OnBrowse(int row) {
  // Takes in the typed text of all rows first, because the UpdateData(false) at the end rewrites
  // the edits from members_.
  UpdateData(true);
  std::string start = members_[static_cast<size_t>(row)];
  if (relative(start)) start = app_program_dir() + start;
  CDirChoose chooser(start, this);
  if (chooser.exec() == QDialog::Accepted) members_[static_cast<size_t>(row)] = chooser.GetDirectory();
  UpdateData(false);
}

// Covers the two visible rows the user can edit. The first directory not found is reported as
// typed, its edit is selected, and the false result stops OnApply before anything is stored.
bool CPrefFilePaths::DirectoryCheck() {
  for (int r : {kLibrary, kProjectDir}) {
    const std::string& dir = members_[static_cast<size_t>(r)];
    std::string full = relative(dir) ? app_program_dir() + dir : dir;
    if (PathValid(with_separator(full).c_str())) continue;
    char text[320];
    std::snprintf(text, sizeof text, "Directory '%s' doesn't exist.", dir.c_str());
    mbox_error(text, this);
    if (auto* e = ui::control<QLineEdit>(this, kDirRows[r].edit)) {
      e->setFocus();
      e->selectAll();
    }
    return false;
  }
  return true;
}

// Returns true when nothing changed or the user accepts; a refusal puts the old directory back
// into the member and the edit. Because the comparison is with pending_->current(), a directory
// accepted on leaving the page is not asked about again on Apply.
bool CPrefFilePaths::LibraryQuestion() {
  if (members_[kLibrary] == pending_->current()) return true;
  if (mbox_yes_no("Altering the library directory will result in losing the settings for the libraries "
                  "to be scanned!\nDo you wish to accept the new settings?", this) == 6)
    return true;
  members_[kLibrary] = pending_->current();
  UpdateData(false);
  return false;
}

// An accepted directory is parked in pending_ here, while the core keeps its own until OnApply.
bool CPrefFilePaths::OnKillActive() {
  if (!UpdateData(true) || !LibraryQuestion()) return false;
  if (members_[kLibrary] != pending_->current()) {
    pending_->set = true;
    pending_->dir = members_[kLibrary];
  }
  return true;
}

bool CPrefFilePaths::OnApply() {
  if (IsChanged()) {
    if (!DirectoryCheck() || !LibraryQuestion()) return false;
    auto cut = [](const std::string& s) { return s.substr(0, kDirLen); };
    for (int r = 1; r < kRows; ++r) app_set_data_name(kNames[r], cut(members_[static_cast<size_t>(r)]));
    // The core gets the new directory before the pending one is dropped, so current() then reads
    // the new value from the core.
    shp_lib_dir_set(cut(members_[kLibrary]).c_str());
    pending_->set = false;
  }
  SetModified(false);
  return true;
}
