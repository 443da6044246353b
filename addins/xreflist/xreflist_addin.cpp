// The xreflist add-in module: its identity and its command method.
#include "addins/framework/command_handler.h"
#include "addins/reports/xref_report.h"

const AddInIdentity& addin_identity() {
  // The list is positional and stops at the availability, so the members after it, where the
  // simlink add-in gives its hooks, take their defaults.
  static const AddInIdentity id = {
      "xreflist",
      "xreflist.MkAddIn.1",
      "{27740913-7A2B-11D2-91D3-002018885CCA}",
      "xreflist Morvisk Add-in",
      "Cross reference Morvisk AddIn",
      "Creates a cross reference list",
      "{27740918-7A2B-11D2-91D3-002018885CCA}",
      "{27740914-7A2B-11D2-91D3-002018885CCA}",
      "{27740915-7A2B-11D2-91D3-002018885CCA}",
      "xreflistCommandMethod",
      "xreflistUpdateCommandMethod",
      Announce::Toolbar,
      128,
      129,
      Registration::ExportCommand,
      nullptr,
      nullptr,
      "Create a cross reference file",
      "Cross reference file",
      "File\\Export\\&Cross reference list",
      "Bom",
      true,
      Availability::HasParts,
  };
  return id;
}

void addin_command(CCommandHandler& handler, LONG* data) {
  xreflist::CXrefReport job(handler.host());
  // Set before the run, since the lambda below calls Run on this same job. The lambda holds job by
  // reference, so RunReportCommand has to call it before this function returns.
  job.showWizard = reports::RunReportWizard;
  reports::RunReportCommand(handler.host(), [&] { return job.Run(); }, job.Kind().failure, data);
}
