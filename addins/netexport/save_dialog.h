// The framework's file dialog in save mode, as netexport shows it when a
// backup or an output file fails. It belongs to the add-in's main window;
// with no window layer to show it on, the user answers it through the
// stand-in host (IStandInUser). A host without that answers Cancel.
#pragma once

#include <string>

#include "outside/host/host_interfaces.h"

// Dialog options: overwrite prompt, hide read-only, path must exist.
constexpr LONG OFN_OVERWRITEPROMPT = 0x2;
constexpr LONG OFN_HIDEREADONLY = 0x4;
constexpr LONG OFN_PATHMUSTEXIST = 0x800;

// Asks for a file name to save to, titled "Save files as", starting in
// directory with *name proposed, with filter ("text|pattern|...||", the
// first pattern selected). True on OK with *name the chosen full name;
// false on Cancel (*name unchanged).
bool save_files_as(IHostApplication* host, const std::string& directory, const char* filter,
                   std::string* name);
