/*
 * Parses the embedded string and menu texts into one table, built on first use and shared by later
 * callers.
 */
#include "data/strings/vexon_strings.h"

#include <cstdio>
#include <string>

extern const char sv_vexon_str[];   // vexon.str, embedded at build time
extern const char sv_vexon_menu[];  // vexon.menu

const sys::ResourceTable& vexon_string_table() {
  static const sys::ResourceTable table = [] {
    sys::ResourceTable t{"vexon", {}};
    std::string error;
    if (!sys::parse_string_table(sv_vexon_str, &t, &error))
      std::fprintf(stderr, "vexon.str: %s\n", error.c_str());
    if (!sys::parse_toolbars(sv_vexon_menu, &t, &error))
      std::fprintf(stderr, "vexon.menu: %s\n", error.c_str());
    // A failed parse is only reported; the table is returned all the same.
    return t;
  }();
  return table;
}

const char* vexon_menu_text() { return sv_vexon_menu; }
