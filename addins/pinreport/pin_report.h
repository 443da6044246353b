// pinreport's job: for every part marked KT_IN_PINREPORT "TRUE", its
// reference, device and per section its pins with their nets, written as
// HTML and as comma separated text.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "addins/reports/report_output.h"
#include "outside/host/host_interfaces.h"
#include "platform/sys/object.h"

namespace pinreport {

// Pin name and net name ("---" without a net).
struct CTextPair : CObject {
  std::string first;
  std::string second;
};

struct CPinSection : CObject {
  std::string name;
  std::vector<std::unique_ptr<CTextPair>> pins;
};

struct CPinPart : CObject {
  std::string reference;
  std::string shape;
  std::string value;
  std::string device;
  std::vector<std::unique_ptr<CPinSection>> sections;

  // One part in the HTML (html) or comma style.
  void Write(reports::ReportFile& file, bool html, const std::string& designFileName) const;
};

struct CPinVariant {
  std::string name;
  std::vector<std::unique_ptr<CPinPart>> parts;
};

// The "Output Files" page's values.
struct PinOutput {
  std::string htmlPath;
  std::string commaPath;
  bool html = true;
  bool comma = true;
};

// Shows the one-page settings sheet (OK and Cancel); true on OK.
bool RunPinSheet(PinOutput& output);

// Pin order: names of one length byte-wise; of different lengths by their
// leading numbers when both are non-zero, else byte-wise.
int ComparePins(const CObject* a, const CObject* b);

class CPinReport {
 public:
  explicit CPinReport(IHostApplication* host);
  virtual ~CPinReport();
  CPinReport(const CPinReport&) = delete;
  CPinReport& operator=(const CPinReport&) = delete;

  bool Run();
  void Collect();
  bool ReadSettings();
  bool OpenOutputFiles();
  bool WriteReport();
  bool CloseOutputFiles();

  std::vector<std::unique_ptr<CPinVariant>> variants;
  PinOutput output;
  std::string designFileName;
  // Shows the settings sheet (the add-in sets RunPinSheet); true on OK.
  std::function<bool(PinOutput&)> showSheet;

 private:
  IHostApplication* host_ = nullptr;
  IHostDesign* design_ = nullptr;
  reports::ReportFile htmlFile_;
  reports::ReportFile commaFile_;
};

}  // namespace pinreport
