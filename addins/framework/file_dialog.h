// The framework's file dialog, as the add-ins show it for a file to save
// or to open: Qt's own (non-native) file dialog on the add-in's main
// window. Without a Qt application to show it it answers Cancel.
#pragma once

#include <string>

#include "outside/host/host_interfaces.h"

// Dialog options: overwrite prompt, hide read-only, path must exist.
constexpr LONG OFN_OVERWRITEPROMPT = 0x2;
constexpr LONG OFN_HIDEREADONLY = 0x4;
constexpr LONG OFN_PATHMUSTEXIST = 0x800;

// The framework's filter text for all files (its string 61442).
inline constexpr const char* kAllFilesFilter = "All Files (*.*)";

// Asks for a file name (save: in save mode), with title, starting in
// directory with *name proposed, with filter ("text|pattern|...||", the
// first pattern selected) and the dialog's flags. True on OK with *name the
// chosen full name; false on Cancel (*name unchanged).
bool file_dialog(bool save, const char* title, const std::string& directory, const char* filter,
                 LONG flags, std::string* name);
