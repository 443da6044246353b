// The program's home for the frame tests: the demonstration board in
// <home>/Project and Korvanti.ini with the design manager's log on or off.
#pragma once
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "platform/sys/config.h"
#include "tests/support/temp_home.h"

// Returns the project directory.
inline std::string demo_home(const TempHome& home, bool design_manager) {
  const std::string designs = home.path() + "/Project";
  ::mkdir(designs.c_str(), 0755);
  std::ifstream in(std::string(SV_SOURCE_DIR) + "/examples/demo_board.ddf", std::ios::binary);
  std::ofstream(designs + "/demo_board.ddf", std::ios::binary) << in.rdbuf();
  sys::ensure_dir(sys::windows_dir());
  std::ofstream ini(sys::windows_dir() + "/Korvanti.ini", std::ios::binary);
  if (design_manager)
    ini << "[DesignManager Windows]\r\nDesignManagerActive=1\r\nDesignManagerLogFile="
        << home.file("dm.log") << "\r\n";
  else
    ini << "[DesignManager Windows]\r\nDesignManagerActive=0\r\n";
  return designs;
}
