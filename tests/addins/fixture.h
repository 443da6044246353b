// A fresh configuration directory (and so a fresh registry) per test, and
// the host runner as a child process.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

class ConfigDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/addins_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    setenv("KORVANTI_HOME", dir_.c_str(), 1);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  static std::string module_path(const std::string& name) {
    return std::string(SV_BIN_DIR) + "/" + name + ".so";
  }
  std::string dir_;
};

// Runs hostrun with argv; its standard output goes to *out.
inline int run_hostrun(const std::vector<std::string>& args, const std::string& out_file,
                       std::string* out) {
  std::vector<std::string> argv = {std::string(SV_BIN_DIR) + "/hostrun"};
  argv.insert(argv.end(), args.begin(), args.end());
  int rc = run_program(argv, out_file);
  std::ifstream in(out_file);
  std::stringstream s;
  s << in.rdbuf();
  *out = s.str();
  return rc;
}
