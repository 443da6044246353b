// The pinreport add-in module: its identity and its command method.
#include "addins/framework/command_handler.h"
#include "addins/pinreport/pin_report.h"
#include "addins/reports/report_job.h"

const AddInIdentity& addin_identity() {
  // Built on the first call and kept for the rest of the run, so the returned reference stays
  // valid after the call.
  static const AddInIdentity id = {
      "pinreport",
      "pinreport.MkAddIn.1",
      "{1D32DAD5-BC33-11D2-9A07-002018885CCA}",
      "pinreport Morvisk Add-in",
      "pinreport Morvisk AddIn",
      "Creates a pinreport for Morvisk",
      "{1D32DADA-BC33-11D2-9A07-002018885CCA}",
      "{1D32DAD6-BC33-11D2-9A07-002018885CCA}",
      "{1D32DAD7-BC33-11D2-9A07-002018885CCA}",
      "pinreportCommandMethod",
      "pinreportUpdateCommandMethod",
      Announce::Toolbar,
      -1,
      -1,
      Registration::ExportCommand,
      nullptr,
      nullptr,
      "Create a pinreport from the current schematic.",
      "Create Pin List",
      "File\\Export\\&Pin List",
      "Pin List",
      false,
      Availability::HasParts,
  };
  return id;
}

void addin_command(CCommandHandler& handler, LONG* data) {
  IHostApplication* host = handler.host();
  pinreport::CPinReport job(host);
  // The sheet has to be set before RunReportCommand, which runs the job at once. The lambda holds
  // job by reference, which works because it is called before this function returns; data then
  // receives 1 for success or -1 for failure.
  job.showSheet = pinreport::RunPinSheet;
  reports::RunReportCommand(host, [&] { return job.Run(); }, "Failed to create Pin List.", data);
}
