// A fresh configuration directory for one test: KORVANTI_HOME points at a
// new temporary directory, which is removed afterwards.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// Fixture for tests that read or write configuration: derived tests build their file names with
// path() and use spit() and slurp() to write and read them.
class TempHome : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (std::filesystem::temp_directory_path() / "korvanti-XXXXXX").string();
    // mkdtemp fills in the six X's in place, so templ has to be a writable buffer.
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    home_ = templ;
    setenv("KORVANTI_HOME", home_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("KORVANTI_HOME");
    // With an error code, a removal that fails does not throw out of the teardown.
    std::error_code ec;
    std::filesystem::remove_all(home_, ec);
  }
  std::string path(const std::string& rel) const { return home_ + "/" + rel; }
  static std::string slurp(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void spit(const std::string& p, const std::string& text) {
    // An ofstream creates no directories, so the parents come first.
    std::filesystem::create_directories(std::filesystem::path(p).parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  std::string home_;
};
