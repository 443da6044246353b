// The bom add-in module: its identity and its command method.
#include "addins/framework/command_handler.h"
#include "addins/reports/bom_report.h"

const AddInIdentity& addin_identity() {
  // The object is built once and lives until the module ends, so the returned reference stays
  // valid after the call.
  static const AddInIdentity id = {
      "bom",
      "Bom.MkAddIn.1",
      "{1F333D22-75E4-11D1-A697-B43A0DC10000}",
      "BOM Morvisk Add-in",
      "Bom Morvisk Add-in",
      "Adds commands to Morvisk that perform useful functions",
      "{1F333D27-75E4-11D1-A697-B43A0DC10000}",
      "{1F333D23-75E4-11D1-A697-B43A0DC10000}",
      "{1F333D24-75E4-11D1-A697-B43A0DC10000}",
      "BomCommandMethod",
      "BomUpdateCommandMethod",
      Announce::Toolbar,
      128,
      129,
      Registration::ExportCommand,
      nullptr,
      nullptr,
      "Create a Bill of material",
      "Bill of material",
      "File\\Export\\&Bill Of Materials (BOM)",
      "Bom",
      true,
      Availability::HasParts,
  };
  return id;
}

void addin_command(CCommandHandler& handler, LONG* data) {
  bom::CBomReport job(handler.host());
  // The wizard hook has to be in place before RunReportCommand starts the job.
  job.showWizard = reports::RunReportWizard;
  // The lambda holds the local job by reference, so it may only be called while this function is
  // running.
  reports::RunReportCommand(handler.host(), [&] { return job.Run(); }, job.Kind().failure, data);
}
