// The netexport add-in module: its identity and its command method, which
// writes the net list and component list of the active design for the
// layout program.
#include "addins/framework/command_handler.h"
#include "addins/netexport/netlist_export.h"
#include "shared/design_manager.h"

const AddInIdentity& addin_identity() {
  static const AddInIdentity id = {
      "netexport",
      "netexport.MkAddIn.1",
      "{35BB1E45-26D5-11D1-A073-444553540000}",
      "netexport Morvisk Add-in",
      "Stravelin net ",
      "Export Stravelin netlist and component file",
      "{35BB1E4A-26D5-11D1-A073-444553540000}",
      "{35BB1E46-26D5-11D1-A073-444553540000}",
      "{35BB1E47-26D5-11D1-A073-444553540000}",
      "netexportCommandMethod",
      "netexportUpdateCommandMethod",
      Announce::Toolbar,
      128,
      129,
      Registration::NetExport,
      nullptr,
      nullptr,
      "Creates a component file and netlist file for Stravelin",
      "Stravelin netlist",
      "File\\Export\\&Stravelin Netlist",
      "Bom",
      true,
      Availability::HasNets,
  };
  return id;
}

// Action of the design-manager log for a net list handed to the layout side.
constexpr int kForwardAnnotation = 5;

void addin_command(CCommandHandler& handler, LONG* data) {
  IHostApplication* host = handler.host();
  CNetlistExport job(host);
  bool ok = job.Run();
  *data = ok ? 1 : -1;
  if (host) host->EnableModeless(0);
  AfxMessageBox(ok ? "Stravelin net created." : "Stravelin net creation failed.",
                MB_OK | MB_ICONINFORMATION);
  if (host) host->EnableModeless(VARIANT_TRUE);
  if (ok) CDesignManager(job.GetDesignPath()).AddLogEntry(kForwardAnnotation);
}
