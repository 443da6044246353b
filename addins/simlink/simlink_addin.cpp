// The simlink add-in module: its identity and its command method.
#include "addins/framework/command_handler.h"
#include "addins/simlink/sim_container.h"
#include "addins/simlink/sim_run.h"

namespace {

void connected(CCommandHandler&) { CreateContainer(); }
void released(CCommandHandler&) { DestroyContainer(); }
// The container is made on connect and destroyed on release, so outside that span there may be
// none. The checks run left to right, and GetControl is called only once a container is known to
// exist.
bool ready(CCommandHandler& handler) {
  return handler.host() && sim_container() && sim_container()->GetControl();
}

}  // namespace

const AddInIdentity& addin_identity() {
  // The initialisers go by position, so a member added in the middle of AddInIdentity shifts the
  // rest. The function pointers at the end give the framework the settings and container hooks.
  static const AddInIdentity id = {
      "simlink",
      "simlink.MkAddIn.1",
      "{65759C76-B71E-11D1-BC88-0000E8A3E5B9}",
      "simlink Morvisk Add-in",
      "simlink Morvisk Add-in",
      "Is used as the interface between Morvisk and simlink",
      "{65759C7B-B71E-11D1-BC88-0000E8A3E5B9}",
      "{65759C77-B71E-11D1-BC88-0000E8A3E5B9}",
      "{65759C78-B71E-11D1-BC88-0000E8A3E5B9}",
      "SIMLINKCOMMANDMETHOD",
      "simlinkUpdateCommandMethod",
      Announce::Toolbar,
      128,
      129,
      Registration::Simulator,
      nullptr,
      nullptr,
      "Start simlink to simulate the current schematic",
      "Start simulation (simlink)",
      "Tools\\Simulate (simlink)",
      nullptr,
      true,
      Availability::Simulator,
      LoadSettings,
      SaveSettings,
      connected,
      released,
      ready,
  };
  return id;
}

void addin_command(CCommandHandler& handler, LONG* data) { SimlinkCommand(handler, data); }
