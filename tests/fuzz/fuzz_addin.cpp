// The add-in identity the old-format import's code runs under in its fuzz
// targets: no host is connected, so its boxes are answered by the framework.
#include "addins/framework/command_handler.h"

const AddInIdentity& addin_identity() {
  static const AddInIdentity id = {
      "fuzz", "fuzz.MkAddIn.1", "{0A1B2C3D-0000-4000-8000-0000000000F1}",
      "fuzz Morvisk Add-in", "fuzz", "Fuzz add-in",
      "{0A1B2C3D-0000-4000-8000-0000000000F2}", "{0A1B2C3D-0000-4000-8000-0000000000F3}",
      "{0A1B2C3D-0000-4000-8000-0000000000F4}", "fuzzCommandMethod",
      "fuzzUpdateCommandMethod", Announce::AddIn, 0, 0, Registration::ExportCommand,
      nullptr, nullptr, "Fuzz", "Fuzz tip", "File\\Export\\&Fuzz", "Bom", false,
      Availability::HasParts};
  return id;
}

void addin_command(CCommandHandler&, LONG*) {}

// The window classes reach these targets both inside the shared general
// library and beside it, as in the add-in itself; only that one-definition
// report is off, every input-driven check stays on.
extern "C" const char* __asan_default_options() { return "detect_odr_violation=0"; }
