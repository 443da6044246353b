// Where per-user state lives: the configuration directory with the registry
// files and the stand-in Windows directory, and the program directory.
#pragma once
#include <string>

namespace sys {

// $KORVANTI_HOME, else $XDG_CONFIG_HOME/korvanti, else ~/.config/korvanti.
// Read from the environment on every call (tests switch it per test).
std::string config_dir();
// The stand-in Windows directory: config_dir() + "/windows".
std::string windows_dir();
// The directory of the running executable, without a trailing '/'.
std::string program_dir();
// Creates dir and its missing parents with mode 0700; true when it exists
// afterwards as a directory.
bool ensure_dir(const std::string& dir);

}  // namespace sys
