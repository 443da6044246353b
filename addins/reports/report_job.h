// The report job that xreflist and bom share: settings read and saved
// through CNewRegistry, the wizard of sort pages and "Output Files" page,
// the output files of the three styles and the viewers started for them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "addins/reports/report_frame.h"
#include "addins/reports/report_records.h"
#include "outside/host/host_interfaces.h"

namespace reports {

// What differs between the cross reference and the bill of materials.
struct ReportKind {
  const char* subkey;          // "\\Ref"
  const char* failure;         // "Failed to create Cross refernce."
  const char* caption;         // the wizard's caption
  const char* sortCaption;     // the sort page's caption
  std::vector<std::string> defaultSort;
  std::vector<std::string> defaultNetSort;  // empty: the kind has no net table
  std::vector<std::string> fixedKeys;
  std::vector<std::string> fixedNetKeys;
  const char* extensions[3];   // classic, comma, HTML
  const char* pathMessages[3];  // classic, comma, HTML
  bool hasNetSort;
  bool bomLayout;               // the bom page's sizes
};

// The "Output Files" page's values: paths and style flags, classic, comma, HTML.
struct OutputChoice {
  std::string paths[3];
  bool flags[3] = {true, true, true};
};

// The wizard's input and result.
struct ReportWizard {
  const ReportKind* kind = nullptr;
  std::vector<CRecordTable*> tables;     // one per variant
  std::vector<CRecordTable*> netTables;  // one per variant (cross reference)
  std::vector<std::string>* sort = nullptr;
  std::vector<std::string>* netSort = nullptr;
  OutputChoice output;
  int chosen = 0;  // the variant chosen on the first page
};

// Shows the wizard modally (owner: the add-in's hidden window). True on Finish.
bool RunReportWizard(ReportWizard& wizard);

class CReportJob {
 public:
  CReportJob(IHostApplication* host, const ReportKind& kind);
  virtual ~CReportJob();
  CReportJob(const CReportJob&) = delete;
  CReportJob& operator=(const CReportJob&) = delete;

  // The whole job: true when the report was written.
  bool Run();
  void ReadSettings();
  void SaveSettings();
  bool OpenOutputFiles();
  bool WriteReport();
  // Closes the files; false when anything written to one was lost.
  bool CloseOutputFiles();
  // The design's full path as the headers print it.
  std::string GetDesignPath() const;
  const ReportKind& Kind() const { return kind_; }

  int saveMask = 7;
  std::string paths[3];
  std::string directories[3];
  std::vector<std::string> sort;
  std::vector<std::string> netSort;
  int chosen = -1;  // index of the chosen variant
  // Shows the wizard (the add-in sets RunReportWizard); true on Finish.
  std::function<bool(ReportWizard&)> showWizard;

 protected:
  virtual void Collect() = 0;
  virtual size_t VariantCount() const = 0;
  virtual CRecordTable* Table(size_t variant) = 0;
  virtual CRecordTable* NetTable(size_t) { return nullptr; }
  // The lines before the tables of each style in mask.
  void WriteHeaders(int mask);
  virtual const ReportTitle& Title() const = 0;
  virtual std::string VariantName(size_t variant) const = 0;
  // A Sort key as the classic header line shows it.
  virtual std::string ClassicKey(const std::string& key) const = 0;
  virtual void WriteVariant(ReportFile& file, int style) = 0;

  std::string SettingsKey() const;

  const ReportKind& kind_;
  IHostApplication* host_ = nullptr;
  IHostDesign* design_ = nullptr;
  ReportFile files_[3];
};

// The file dialog of the output pages' browse buttons: true with *name the
// chosen path, false (unchanged) on Cancel.
bool BrowseForSave(std::string* name);

// The command method of the report add-ins: the job (run) between
// EnableModeless brackets, 1 or -1 in *data, the failure message on failure.
void RunReportCommand(IHostApplication* host, const std::function<bool()>& run,
                      const char* failure, LONG* data);
}  // namespace reports
