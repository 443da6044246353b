/*
 * Lets the user name technology files for design rules and import parts of such a file. The page
 * copies the core's settings into its members, enables the rows that the two check boxes call for,
 * and tests the files in use before it stores anything. The import dialog turns a radio choice
 * into one core import call and then redraws the view. It is reached through the registration at
 * the end, by its dialog number.
 */
#include "shell/dialogs/tech_files.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cstdio>

#include "core/board/tech_file.h"
#include "core/board/technology.h"
#include "core/services.h"
#include "libs/records/paths.h"
#include "platform/ui/control_ids.h"
#include "shared/paths.h"
#include "shell/app_paths.h"
#include "shell/dialogs/dialog_registry.h"
#include "shell/dialogs/prop_sheet.h"
#include "shell/ui_port.h"

namespace {
constexpr int kUser = 2024, kAll = 1958;
constexpr int kEdits[6] = {1959, 1002, 1003, 1004, 1005, 1006};
constexpr int kBrowse[6] = {1960, 1076, 1077, 1078, 1079, 1080};
constexpr const char* kCaptions[6] = {"All data:", "Pads layer top:", "Pads layer bottom:",
                                      "Pads inner layers:", "Drill data:", "Trace data:"};
// Limits the edit fields, the exchange and the final copy into the core alike.
constexpr size_t kNameLen = 79;

// The core's name of file f (all data, top, bottom, inner, drill, trace).
char* core_name(int f) {
  // The pointer leads into the core's settings themselves: reading through it loads a name, and
  // OnApply writes through it.
  TecFileSettings* t = tec_file_settings();
  // Maps the page's row order to the core's table: row 1, the top pads, is table_file[3], and row
  // 4, the drills, is table_file[0]. The -1 is never used as an index, because f == 0 takes
  // one_file.
  static const int table[6] = {-1, 3, 4, 2, 0, 1};
  return f == 0 ? t->one_file : t->table_file[table[f]];
}
}  // namespace

CParmTechFiles::CParmTechFiles() : PrefPage(304, "Design rules") {
  group("User defined design rules", 7, 7, 286, 28);
  check(kUser, "Use user defined design rules", 15, 19, 200);
  group("Technology files", 7, 41, 286, 130);
  for (int f = 0; f < 6; ++f) {
    // Rows are 18 units apart, with 6 more below the first to set "All data" off: row 0 is at 55,
    // row 1 at 79.
    const int y = 55 + f * 18 + (f > 0 ? 6 : 0);
    if (f == 0) check(kAll, kCaptions[0], 15, y + 1, 66);
    else label(kCaptions[f], 15, y + 2, 66);
    QLineEdit* e = edit(kEdits[f], 83, y, 150);
    e->setMaxLength(static_cast<int>(kNameLen));
    auto* b = ui::place(this, new QPushButton("Browse..."), kBrowse[f], 239, y - 1, 46, 14);
    connect(b, &QPushButton::clicked, this, [this, f] { OnBrowse(f); });
  }
  for (int id : {kUser, kAll})
    connect(ui::control<QAbstractButton>(this, id), &QAbstractButton::clicked, this, [this] { Enable(); });
}

bool CParmTechFiles::OnInitDialog() {
  user_ = tec_file_settings()->load_at_defaults != 0;
  all_ = tec_file_settings()->one_file_for_all != 0;
  for (int f = 0; f < 6; ++f) files_[f] = core_name(f);
  PrefPage::OnInitDialog();
  Enable();
  return true;
}

// Works from user_ and all_, which must be up to date. With user_ set and all_ clear, rows 1 to 5
// are open and row 0 is closed; with user_ clear, all six rows are closed.
void CParmTechFiles::Enable() {
  ui::control<QWidget>(this, kAll)->setEnabled(user_);
  for (int f = 0; f < 6; ++f) {
    const bool on = user_ && (f == 0 ? all_ : !all_);
    ui::control<QWidget>(this, kEdits[f])->setEnabled(on);
    ui::control<QWidget>(this, kBrowse[f])->setEnabled(on);
  }
}

void CParmTechFiles::Exchange(ui::DataExchange& dx) {
  dx.check(kUser, user_);
  dx.check(kAll, all_);
  for (int f = 0; f < 6; ++f) dx.text(kEdits[f], files_[f], static_cast<int>(kNameLen));
}

bool CParmTechFiles::IsChanged() const {
  if (user_ != (tec_file_settings()->load_at_defaults != 0) || all_ != (tec_file_settings()->one_file_for_all != 0))
    return true;
  for (int f = 0; f < 6; ++f)
    if (files_[f] != core_name(f)) return true;
  return false;
}

void CParmTechFiles::OnBrowse(int f) {
  // Takes in what was typed so far; otherwise the UpdateData(false) at the end would put older
  // names back into the fields.
  UpdateData(true);
  char start[512];
  // The dialog starts in the parent of the designs directory. A result of 0 means a file was
  // chosen; any other result leaves the name alone.
  path_join_resolve(start, app_data_name(DataName::Designs).c_str(), "..");
  std::string path;
  if (ui_port().file_dialog("Select technology file ?", "Technology files(*.tec)|*.tec|All files(*.*)|*.*||",
                            start, "", path) == 0)
    files_[f] = path.substr(0, 255);
  UpdateData(false);
}

// True when the named file exists. Otherwise it reports the problem and puts the focus on the
// field with its text selected, ready to be retyped.
bool CParmTechFiles::TestFile(int f) {
  const std::string& name = files_[f];
  char text[400];
  if (name.empty()) std::snprintf(text, sizeof text, "No file selected. Please select a valid file.");
  else if (PathValid(name.c_str()) && file_exists(name.c_str())) return true;
  else std::snprintf(text, sizeof text, "File '%s' doesn't exist.", name.c_str());
  mbox_error(text, this);
  if (auto* e = ui::control<QLineEdit>(this, kEdits[f])) {
    e->setFocus();
    e->selectAll();
  }
  return false;
}

bool CParmTechFiles::OnApply() {
  if (!UpdateData(true)) return false;
  if (IsChanged()) {
    // Only the files in use are tested, and all tests come before the first write, so a failed one
    // leaves the core's settings untouched.
    if (user_) {
      if (all_) {
        if (!TestFile(0)) return false;
      } else {
        for (int f = 1; f < 6; ++f)
          if (!TestFile(f)) return false;
      }
    }
    TecFileSettings* t = tec_file_settings();
    t->load_at_defaults = user_;
    t->one_file_for_all = all_;
    // All six names are stored, including those of the rows not in use, so switching all_ later
    // finds them again.
    for (int f = 0; f < 6; ++f) std::snprintf(core_name(f), TEC_FILE_NAME_SIZE, "%s", files_[f].substr(0, kNameLen).c_str());
  }
  SetModified(false);
  return true;
}

// ---- Import Design Rules ----

namespace dialogs {

CImportDesignRulesDlg::CImportDesignRulesDlg(QWidget* parent) : ui::Dialog(167, parent) {
  setWindowTitle("Import Design Rules");
  setFixedSize(ui::dlu(0, 0, 180, 118).size());
  ui::place(this, new QGroupBox("Files Import Design Rules:"), -1, 7, 7, 110, 104);
  const char* texts[6] = {"All data", "Traces", "Drill", "Top Pads", "Bottom Pads", "Inner Pads"};
  // The ids run from 1456 to 1461 in the order of the captions, and the index is the choice that
  // Import switches on.
  for (int i = 0; i < 6; ++i) ui::place(this, new QRadioButton(texts[i]), 1456 + i, 17, 20 + i * 14, 90, 10);
  ui::place(this, new QPushButton("&OK"), ui::IDOK, 123, 7, 50, 14)->setDefault(true);
  ui::place(this, new QPushButton("&Cancel"), ui::IDCANCEL, 123, 25, 50, 14);
}

void CImportDesignRulesDlg::DoDataExchange(ui::DataExchange& dx) { dx.radio(1456, choice_); }

void CImportDesignRulesDlg::OnOK() {
  if (!UpdateData(true)) return;
  EndDialog(ui::IDOK);   // closed before the import asks for its file
  Import(choice_);
  disp_redraw();
}

int32_t CImportDesignRulesDlg::Import(int32_t choice) {
  switch (choice) {
    case 0: return tec_import_all();
    case 1: return tec_import_trace_sizes();
    case 2: return tec_import_drills();
    // The core's pad rows are numbered differently from the choices: top is row 1, bottom row 2
    // and inner row 0.
    case 3: return tec_import_pad_row1();
    case 4: return tec_import_pad_row2();
    case 5: return tec_import_pad_row0();
    default: return 0;
  }
}

}  // namespace dialogs

void register_tech_file_dialogs() {
  dialog_register(167, [](QWidget* parent, DialogValues&) -> int32_t {
    dialogs::CImportDesignRulesDlg dlg(parent);
    // The result tells that OK was pressed, not how the import went, since OnOK drops the value
    // Import returns.
    return dlg.DoModal() == ui::IDOK ? 1 : 0;
  });
}
