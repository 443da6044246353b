// The program directory and the data names of the application: file and
// directory names the core and the dialogs use, made absolute against the
// program directory at start-up. Each holds at most 254 characters.
#pragma once
#include <string>

enum class DataName {
  MessageFile,   // "sv_msg.msg"
  ErrorFile,     // "sv_err.msg"
  Font,          // "ibm.fnt"
  PackageSource, // "$PKG.DAT"
  Package,       // "PKG.DAT"
  Library,       // "SVLIB"
  Project,       // "prj": project base directory
  Designs,       // "Project": the "PCBs path"
  Macros,        // "svmacros"
  Help,          // "help"
  OrvaneBin,     // "\orvane\bin"
  OrvaneDesign,  // "\orvane\design"
  Count
};

// Program directory with a trailing '/'.
const std::string& app_program_dir();
void app_set_program_dir(const std::string& dir);
const std::string& app_data_name(DataName which);
void app_set_data_name(DataName which, const std::string& name);
// Every name back to its initial, relative text.
void app_data_names_reset();
// The names from "sv_msg.msg" to "help" resolved against the program
// directory (a name holding ':', '\' or '/' is kept), the Orvane ones
// expanded against the root.
void app_data_names_make_absolute();
// name joined to dir unless it holds a drive or a separator; cut to 254.
std::string app_resolve(const std::string& name, const std::string& dir);
