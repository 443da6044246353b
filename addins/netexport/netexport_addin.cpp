// The netexport add-in module: its identity and its command method.
#include "addins/framework/command_handler.h"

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

void addin_command(CCommandHandler&, LONG* data) {
  addin_not_built(data, -1);
}
