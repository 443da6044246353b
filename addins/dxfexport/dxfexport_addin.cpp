// The dxfexport add-in module: its identity and its command method.
#include "addins/dxfexport/dxf_job.h"
#include "addins/framework/addin_app.h"
#include "addins/framework/command_handler.h"

// Entries are positional and must follow the field order of AddInIdentity. The two type texts are
// null because registering an export command doesn't read them, and the callbacks left out at the
// end default to null.
const AddInIdentity& addin_identity() {
  static const AddInIdentity id = {
      "dxfexport",
      "dxfexport.MkAddIn.1",
      "{7A4B4382-020C-11D2-9BDC-0000E8A3E5B9}",
      "dxfexport Morvisk Add-in",
      "DXF file export",
      "Export an Morvisk file to DXF format ",
      "{7A4B4387-020C-11D2-9BDC-0000E8A3E5B9}",
      "{7A4B4383-020C-11D2-9BDC-0000E8A3E5B9}",
      "{7A4B4384-020C-11D2-9BDC-0000E8A3E5B9}",
      "dxfexportCommandMethod",
      "dxfexportUpdateCommandMethod",
      Announce::AddIn,
      0,
      0,
      Registration::ExportCommand,
      nullptr,
      nullptr,
      "Export the schematic to DXF",
      "Export to DXF",
      "File\\Export\\&DXF Format",
      "Bom",
      false,
      Availability::DesignOpen,
  };
  return id;
}

// Leaves 0 in *data on success and -1 on failure; a cancelled dialog or a null host also counts as
// failure.
void addin_command(CCommandHandler& handler, LONG* data) {
  IHostApplication* host = handler.host();
  bool ok;
  {
    CDxfJob job(host);
    ok = host && job.Run();
    // This call and the one after the box form a pair around it.
    if (host) host->EnableModeless(0);
    AfxMessageBox(ok ? "DXF File created." : "Failed to create DXF File.", MB_OK | MB_ICONINFORMATION);
    if (host) host->EnableModeless(VARIANT_TRUE);
  }
  *data = ok ? 0 : -1;
}
