// The base name the add-ins give their output files: the design path's
// file name (after its last '\', '/' or, without those, ':') without its
// own extension; "NoName" when nothing is left.
#pragma once

#include <string>

inline std::string design_base_name(const std::string& path) {
  size_t sep = path.find_last_of("\\/");
  if (sep == std::string::npos) sep = path.rfind(':');
  std::string name = sep == std::string::npos ? path : path.substr(sep + 1);
  size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return name.empty() ? "NoName" : name;
}
