/*
 * Runs a report from settings to finished files, leaving the data and table layout to the derived
 * job. Run reads the settings, collects the data, lets the wizard change the choices, saves them,
 * then opens, writes and closes the chosen files. One index from 0 to 2 links everything about a
 * style: its path, its file, its registry value and bit 1 << i of saveMask. RunReportCommand wraps
 * such a run for the host and reports its result.
 */
#include "addins/reports/report_job.h"

#include "addins/framework/addin_app.h"
#include "addins/framework/command_handler.h"
#include "addins/framework/file_dialog.h"
#include "shared/paths.h"
#include "shared/registry.h"

namespace reports {

namespace {

const char kSettingsRoot[] = "Software\\Korvanti Technology BV\\Morvisk";
const char* const kPathValues[3] = {"ClassicPath", "CommaPath", "HTMLPath"};

// A path that raises a file exception gives an empty directory, so SaveSettings can still store
// the other values.
std::string directory_of(const std::string& path) {
  try {
    return GetDir(ExpandPath(path.c_str()).c_str());
  } catch (const CFileException&) {
    return "";
  }
}

}  // namespace

// The job takes its own reference on the host and gives it back in the destructor. Without an
// active design design_ stays null, which the methods here test for.
CReportJob::CReportJob(IHostApplication* host, const ReportKind& kind) : kind_(kind), host_(host) {
  if (!host_) return;
  host_->AddRef();
  if (FAILED(host_->GetActiveDesign(&design_))) design_ = nullptr;
}

CReportJob::~CReportJob() {
  // Needed when OpenOutputFiles fails partway: Run then returns without closing the files already
  // opened.
  for (ReportFile& f : files_) f.Close();
  if (design_) design_->Release();
  if (host_) host_->Release();
}

std::string CReportJob::GetDesignPath() const {
  if (!design_) return "";
  BStr path;
  design_->GetPath(path.out());
  return host_text(path.get());
}

std::string CReportJob::SettingsKey() const { return std::string(kSettingsRoot) + kind_.subkey; }

// Defaults are set first and the registry values read over them. The early returns leave sort and
// paths as they were, with all three styles switched on.
void CReportJob::ReadSettings() {
  CNewRegistry reg(0, 1);
  saveMask = 7;
  if (!design_) return;
  std::string base = ::design_base_name(design_path(design_));
  std::string directory;
  switch (host_program_directory(&directory)) {
    case HostRegistration::NoClassKey:
      return;
    case HostRegistration::NotRegistered:
      AfxMessageBox(kHostNotFound, MB_OK);
      return;
    case HostRegistration::Registered:
      break;
  }
  for (std::string& d : directories) d = directory;
  sort = kind_.defaultSort;
  if (kind_.hasNetSort) netSort = kind_.defaultNetSort;
  if (reg.Open(SettingsKey().c_str())) {
    reg.Read("Sort", sort);
    if (kind_.hasNetSort) reg.Read("NetSort", netSort);
    reg.Read("Save", saveMask);
    for (int i = 0; i < 3; ++i) reg.Read(kPathValues[i], directories[i]);
  }
  // No separator is added, so the directory must end in one: "C:\Out\", "amp" and ".bom" make
  // "C:\Out\amp.bom".
  for (int i = 0; i < 3; ++i) paths[i] = directories[i] + base + kind_.extensions[i];
}

void CReportJob::SaveSettings() {
  CNewRegistry reg(0, 0);
  std::string key = SettingsKey();
  // The key is dropped and made anew so that values of an earlier save do not linger. Only
  // directories are stored; ReadSettings takes the file name from the design.
  reg.DeleteKey(key.c_str(), 0);
  reg.CreateKey(key.c_str());
  reg.Write("Sort", sort);
  if (kind_.hasNetSort) reg.Write("NetSort", netSort);
  reg.Write("Save", saveMask);
  for (int i = 0; i < 3; ++i) reg.Write(kPathValues[i], directory_of(paths[i]).c_str());
}

bool CReportJob::OpenOutputFiles() {
  if (!(saveMask & 7)) return false;
  // A mask of 5 opens files 0 and 2, classic and HTML. The first failure ends the loop.
  for (int i = 0; i < 3; ++i)
    if ((saveMask & (1 << i)) && !files_[i].Open(paths[i])) return false;
  return true;
}

void CReportJob::WriteHeaders(int mask) {
  // Taken once, so all files of a run carry the same time.
  std::tm now = report_local_time();
  std::string variant =
      chosen >= 0 && static_cast<size_t>(chosen) < VariantCount() ? VariantName(chosen) : "";
  std::string path = GetDesignPath();
  for (int i = 0; i < 3; ++i) {
    int style = 1 << i;
    if (!(mask & style)) continue;
    WriteReportHeader(files_[i], style, Title(), path, variant, now);
    if (style == kClassic) {
      std::string s;
      for (const std::string& k : sort) s += ClassicKey(k);
      files_[i].Put(s + "\n");
      WriteClassicRule(files_[i], sort.size());
    } else if (style == kComma) {
      WriteCommaKeys(files_[i], sort);
    }
  }
}

bool CReportJob::WriteReport() {
  WriteHeaders(saveMask);
  for (int i = 0; i < 3; ++i) {
    if (!(saveMask & (1 << i))) continue;
    WriteVariant(files_[i], 1 << i);
    if (host_) host_->ProgressSet(500);
  }
  if (saveMask & kHtml) WriteHtmlTrailer(files_[2]);
  return true;
}

bool CReportJob::CloseOutputFiles() {
  bool good = true;
  for (int i = 0; i < 3; ++i)
    if (saveMask & (1 << i)) good = files_[i].Close() && good;
  return good;
}

// Each return after ProgressStart must call ProgressEnd first.
bool CReportJob::Run() {
  if (!host_) return false;
  host_->ProgressStart(0, 1000);
  ReadSettings();
  Collect();
  if (VariantCount() == 0) {
    host_->ProgressEnd();
    return false;
  }
  ReportWizard wizard;
  wizard.kind = &kind_;
  for (size_t v = 0; v < VariantCount(); ++v) {
    wizard.tables.push_back(Table(v));
    if (kind_.hasNetSort) wizard.netTables.push_back(NetTable(v));
  }
  // The wizard edits the sort lists in place through these pointers, whereas paths and flags are
  // copies that are taken back only on acceptance.
  wizard.sort = &sort;
  wizard.netSort = kind_.hasNetSort ? &netSort : nullptr;
  for (int i = 0; i < 3; ++i) {
    wizard.output.paths[i] = paths[i];
    wizard.output.flags[i] = (saveMask & (1 << i)) != 0;
  }
  if (!showWizard || !showWizard(wizard)) {
    host_->ProgressEnd();
    return false;
  }
  // Rebuilt from the flags: classic and HTML ticked give 1 | 4 = 5.
  saveMask = 0;
  for (int i = 0; i < 3; ++i) {
    paths[i] = wizard.output.paths[i];
    if (wizard.output.flags[i]) saveMask |= 1 << i;
  }
  // Saved before the files are opened, so the choices survive a failed open.
  SaveSettings();
  chosen = wizard.chosen;
  if (!OpenOutputFiles()) {
    host_->ProgressEnd();
    return false;
  }
  WriteReport();
  bool written = CloseOutputFiles();
  host_->ProgressEnd();
  if (!written) return false;
  // The viewers start only after the files have been closed without error, so they find complete
  // reports.
  if (saveMask & kClassic) start_text_viewer(paths[0]);
  if (saveMask & kComma) start_text_viewer(paths[1]);
  if (saveMask & kHtml) start_html_viewer(paths[2]);
  return true;
}

bool BrowseForSave(std::string* name) {
  return file_dialog(true, "Save As", "", "",
                     OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, name);
}

void RunReportCommand(IHostApplication* host, const std::function<bool()>& run,
                      const char* failure, LONG* data) {
  // Modeless windows stay disabled through the run and the failure message. A cancelled wizard
  // also makes run return false, so it gives -1 and the message too.
  if (host) host->EnableModeless(0);
  bool ok = run();
  *data = ok ? 1 : -1;
  if (!ok) AfxMessageBox(failure, MB_OK | MB_ICONINFORMATION);
  if (host) host->EnableModeless(VARIANT_TRUE);
}

}  // namespace reports
