// The main frame's commands of the built-in router ("&Autoroute/place"):
// the two option sheets, route all (after the route preparation), window,
// component and bus, route net, and the schematic-host transfer stubs.
#pragma once

class CMainFrame;

void bind_route_commands(CMainFrame& frame);
// The route dialogs the commands open through the UI port: placement check
// (337) and route net (202).
void register_route_dialogs();
// "Route &Net..." (32894).
void route_net_command();
