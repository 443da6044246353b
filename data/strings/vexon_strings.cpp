#include "data/strings/vexon_strings.h"

#include <cstdio>
#include <string>

extern const char sv_vexon_str[];  // vexon.str, embedded at build time

const sys::ResourceTable& vexon_string_table() {
  static const sys::ResourceTable table = [] {
    sys::ResourceTable t{"vexon", {}};
    std::string error;
    if (!sys::parse_string_table(sv_vexon_str, &t, &error))
      std::fprintf(stderr, "vexon.str: %s\n", error.c_str());
    return t;
  }();
  return table;
}
