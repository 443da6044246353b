// The oldsheetin add-in module: its identity and its command method.
#include "addins/framework/command_handler.h"
#include "addins/oldsheetin/sch_importer.h"
#include "outside/ktdraw/ktdraw.h"
#include "shared/library.h"

namespace {
// The general shared library's resources and the drawing library.
void attach_libraries() {
  // Runs through the pointer stored in the identity, not when addin_identity is called.
  AttachKTDLL();
  AttachDrawDll();
}
}  // namespace

const AddInIdentity& addin_identity() {
  // A static local is built on the first call and then shared, so the returned reference stays
  // valid for the rest of the run.
  static const AddInIdentity id = {
      "oldsheetin",
      "oldsheetin.MkAddIn.1",
      "{07C6F6E1-B1B0-11D1-BC82-0000E8A3E5B9}",
      "oldsheetin Morvisk Add-in",
      "Old Morvisk file Import ",
      "Import old Morvisk format files",
      "{8BADEE08-AB9A-11D1-82CD-0A0B00110040}",
      "{8BADEE04-AB9A-11D1-82CD-0A0B00110040}",
      "{8BADEE05-AB9A-11D1-82CD-0A0B00110040}",
      "oldsheetinCommandMethod",
      nullptr,
      Announce::AddIn,
      0,
      0,
      Registration::ImportType,
      "Old format Morvisk files (*.sch)",
      "*.SCH",
      nullptr,
      nullptr,
      nullptr,
      "Bom",
      false,
      Availability::None,
      attach_libraries,
  };
  return id;
}

void addin_command(CCommandHandler& handler, LONG* data) {
  IHostApplication* host = handler.host();
  *data = 0;
  if (!host) {
    *data = -1;
    return;
  }
  // The importer counts on this range: shapes fill 0 to 250 and sheet objects 250 to 500.
  host->ProgressStart(0, 500);
  {
    // The inner block destroys the importer, and with it the model and its host references, before
    // the progress display ends.
    CSchImporter importer(host);
    if (!importer.Run()) *data = -1;
  }
  host->ProgressEnd();
}
