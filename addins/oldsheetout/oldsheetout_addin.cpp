// The oldsheetout add-in module: its identity and its command method.
#include "addins/framework/command_handler.h"
#include "addins/oldsheetout/sch_file_writer.h"

// Describes the export add-in to its framework and runs the export on command. The identity is a
// static record, built on the first call and shared by later ones. The command makes a
// CSchFileWriter for the host, runs it once and reports 0 or -1 through data.
const AddInIdentity& addin_identity() {
  static const AddInIdentity id = {
      "oldsheetout",
      "oldsheetout.MkAddIn.1",
      "{07C6F6E0-B1B0-11D1-BC82-0000E8A3E5B9}",
      "Old Morvisk file output",
      "Old Morvisk file export",
      "Export to an Old Morvisk file format",
      "{8BADEE21-AB9A-11D1-82CD-0A0B00110040}",
      "{8BADEE1D-AB9A-11D1-82CD-0A0B00110040}",
      "{8BADEE1E-AB9A-11D1-82CD-0A0B00110040}",
      "oldsheetoutCommandMethod",
      nullptr,
      Announce::AddIn,
      0,
      0,
      Registration::ExportType,
      "Old format Morvisk files (*.sch)",
      "*.SCH",
      nullptr,
      nullptr,
      nullptr,
      "oldsheetout",
      false,
      Availability::None,
  };
  return id;
}

void addin_command(CCommandHandler& handler, LONG* data) {
  IHostApplication* host = handler.host();
  // Without a host there is nothing to export from, so the command ends with -1.
  if (!host) {
    *data = -1;
    return;
  }
  CSchFileWriter writer(host);
  *data = writer.Run() ? 0 : -1;
}
