/*
 * Creates a directory, points KORVANTI_HOME at it and moves the process into it; the destructor
 * takes these steps back. Both settings belong to the whole process, so objects that overlap must
 * end in reverse order.
 */
#include "tests/support/temp_home.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

TempHome::TempHome() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "sv-test-XXXXXX").string();
  // mkdtemp() replaces the X characters in place, so tmpl then holds the real name.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
  old_cwd_ = std::filesystem::current_path().string();
  if (const char* h = std::getenv("KORVANTI_HOME")) {
    // Tells an unset variable from an empty one, so the destructor knows whether to set or unset
    // it.
    had_home_ = true;
    old_home_ = h;
  }
  setenv("KORVANTI_HOME", path_.c_str(), 1);
  std::filesystem::current_path(path_);
}

TempHome::~TempHome() {
  std::error_code ec;
  // Leaves the directory before it is removed; the error_code forms keep the destructor from
  // throwing.
  std::filesystem::current_path(old_cwd_, ec);
  if (had_home_) setenv("KORVANTI_HOME", old_home_.c_str(), 1);
  else unsetenv("KORVANTI_HOME");
  std::filesystem::remove_all(path_, ec);
}

std::string TempHome::file(const std::string& name) const { return path_ + "/" + name; }

void TempHome::write(const std::string& name, const std::string& text) const {
  // The temporary stream closes at the end of the statement, so the text can be read back at once.
  std::ofstream(file(name), std::ios::binary) << text;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string TempHome::read(const std::string& name) const { return read_file(file(name)); }

bool TempHome::exists(const std::string& name) const {
  return std::filesystem::exists(file(name));
}
