/*
 * Keeps the program directory and the data names in one table for the whole program. The names
 * start out relative, and app_data_names_make_absolute joins them to the directory held at that
 * moment, so the directory has to be set first.
 */
#include "shell/app_paths.h"

#include <array>

namespace {
// Indexed by DataName, so the order must match the enum; the assertion below checks only the
// count.
const char* const kInitial[] = {"sv_msg.msg", "sv_err.msg", "ibm.fnt", "$PKG.DAT", "PKG.DAT",
                                "SVLIB",      "prj",        "Project", "svmacros", "help",
                                "\\orvane\\bin", "\\orvane\\design"};
static_assert(std::size(kInitial) == static_cast<size_t>(DataName::Count));

struct Paths {
  std::string program_dir = "./";
  std::array<std::string, static_cast<size_t>(DataName::Count)> names;
  Paths() {
    for (size_t i = 0; i < names.size(); ++i) names[i] = kInitial[i];
  }
};

Paths& paths() {
  // Made on first use, so it is ready even for calls made during static initialisation.
  static Paths p;
  return p;
}

std::string cut(std::string s) { return s.size() > 254 ? s.substr(0, 254) : s; }
}  // namespace

const std::string& app_program_dir() { return paths().program_dir; }

void app_set_program_dir(const std::string& dir) {
  std::string d = dir.empty() ? "./" : dir;
  if (d.back() != '/' && d.back() != '\\') d += '/';
  paths().program_dir = cut(d);
}

const std::string& app_data_name(DataName which) {
  return paths().names[static_cast<size_t>(which)];
}

void app_set_data_name(DataName which, const std::string& name) {
  paths().names[static_cast<size_t>(which)] = cut(name);
}

// The program directory goes back to "./" too.
void app_data_names_reset() { paths() = Paths{}; }

std::string app_resolve(const std::string& name, const std::string& dir) {
  // "help" with "/opt/sv" gives "/opt/sv/help"; "C:help" is kept.
  if (name.find_first_of(":\\/") != std::string::npos || dir.empty()) return cut(name);
  std::string d = dir;
  if (d.back() != '/' && d.back() != '\\') d += '/';
  return cut(d + name);
}

void app_data_names_make_absolute() {
  Paths& p = paths();
  // Relies on Help being the last of the relative names in the enum.
  for (size_t i = 0; i <= static_cast<size_t>(DataName::Help); ++i)
    p.names[i] = app_resolve(p.names[i], p.program_dir);
  // The Orvane directories are rooted names: backslashes become separators.
  for (DataName n : {DataName::OrvaneBin, DataName::OrvaneDesign}) {
    std::string s = p.names[static_cast<size_t>(n)];
    for (char& c : s)
      if (c == '\\') c = '/';
    p.names[static_cast<size_t>(n)] = cut(s);
  }
}
