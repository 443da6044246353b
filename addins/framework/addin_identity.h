// What makes one add-in module itself: its class ids, ProgID, registry
// texts, type library ids, dispatch names and the way it announces and
// registers its command with the host. Each add-in defines addin_identity()
// and its command method body; the framework does the rest.
#pragma once

#include "outside/host/host_interfaces.h"

class CCommandHandler;

enum class Announce {
  AddIn,    // RegisterAddIn
  Toolbar,  // RegisterToolbarAddIn with two bitmap ids
};

enum class Registration {
  ImportType,     // an import file type
  ExportType,     // an export file type
  ExportCommand,  // a command with its File\Export entry
  NetExport,      // the same with a tool-bar button (first time) and strings 3 and 4
  Simulator,      // a command, a tool-bar button and a Tools entry
};

// When the update method answers "available".
enum class Availability {
  None,        // the add-in has no update method
  DesignOpen,  // a design is open
  HasParts,    // the active design has a part
  HasNets,     // the active design has a net
  Simulator,   // the host is set and the container holds a created control
};

struct AddInIdentity {
  const char* word;                 // the add-in's word, e.g. "bom"
  const char* prog_id;              // "<Word>.MkAddIn.1"
  const char* clsid;                // connection class id
  const char* version_independent;  // version-independent name
  const char* string1;              // registry text 1 (class description)
  const char* string2;              // registry text 2 (Description key)
  const char* libid;                // type library id
  const char* iid_commands;         // ICommands interface id
  const char* clsid_commands;       // Commands class id
  const char* command_method;       // DISPID 1
  const char* update_method;        // DISPID 2; null when there is none
  Announce announce;
  LONG bitmap1;
  LONG bitmap2;
  Registration registration;
  const char* type_description;  // file types: description and pattern
  const char* type_pattern;
  const char* command_text;  // AddCommand's two texts
  const char* command_tip;
  const char* menu_path;       // the command's menu entry
  const char* window_caption;  // caption of the hidden window; null: none
  bool notify_disconnect;      // DisconnectAddIn tells the command object first
  Availability availability;
  void (*attach)() = nullptr;  // run first by InitInstance: the libraries the add-in attaches
  void (*detach)() = nullptr;  // run last by ExitInstance
  // Run when the host has connected the add-in, and when the command object goes.
  void (*connected)(CCommandHandler&) = nullptr;
  void (*released)(CCommandHandler&) = nullptr;
  // Availability::Simulator: whether the command's control is there.
  bool (*ready)(CCommandHandler&) = nullptr;
};

// Defined by each add-in module.
const AddInIdentity& addin_identity();
// The add-in's command method body; *data is the result (and, for some
// add-ins, also an input).
void addin_command(CCommandHandler& handler, LONG* data);
