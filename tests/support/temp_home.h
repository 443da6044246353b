// A fresh temporary directory for one test: KORVANTI_HOME points there and
// the current directory is inside it; both are restored and the directory
// removed when the object goes.
#pragma once
#include <string>

// The whole file at path, or "" when it cannot be read.
std::string read_file(const std::string& path);

class TempHome {
 public:
  TempHome();
  ~TempHome();
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;
  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string file(const std::string& name) const;
  // Writes text to path() + "/" + name (binary, as given).
  void write(const std::string& name, const std::string& text) const;
  // The whole file, or "" when it cannot be read.
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;

 private:
  std::string path_, old_cwd_, old_home_;
  bool had_home_ = false;
};
