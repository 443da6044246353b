// A started core with the shipped message files and a fresh new design, in
// a temporary directory, for tests that load and save design files.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/board/core_start.h"
#include "core/board/debug_log.h"
#include "core/board/design_file.h"
#include "core/board/layers.h"
#include "core/route/route_services.h"
#include "core/services.h"
#include "tests/support/scripted_shell.h"
#include "tests/support/temp_home.h"

class DesignFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    debug_log_state_reset();
    ddf_reset();
    core_set_data_dir(SV_BIN_DIR);
    core_start();
    dsg_delete_contents();
    shell.boxes.clear();
  }
  void TearDown() override {
    core_shutdown(0);
    core_set_data_dir("");
    ddf_reset();
    lay_reset();
    route_state_reset();
    disp_state_reset();
    grid_set(1270000);
  }
  // The shipped demonstration board, loaded, with the display flags at
  // their start values.
  void load_demo_board() {
    dsg_set_path(SV_SOURCE_DIR "/examples/demo_board.ddf");
    ASSERT_EQ(ddf_load(), 0) << boxes();
    disp_flags_init();
  }
  // Writes text as name and loads it; the loader's result.
  int32_t load_text(const std::string& name, const std::string& text) {
    home.write(name, text);
    return load(name);
  }
  int32_t load(const std::string& name) {
    dsg_set_path(home.file(name).c_str());
    return ddf_load();
  }
  // Saves the design as name (silently); the file's bytes.
  std::string save(const std::string& name) {
    dsg_set_path(home.file(name).c_str());
    EXPECT_EQ(ddf_save(0), 1);
    return home.read(name);
  }
  // The texts of the boxes shown since the last call.
  std::string boxes() {
    std::string all;
    for (const BoxRecord& b : shell.boxes) all += b.text + "|";
    shell.boxes.clear();
    return all;
  }
  static std::string fixture(const std::string& name) {
    return std::string(SV_SOURCE_DIR) + "/tests/data/ddf/" + name;
  }
  // The bytes of a file under tests/data ("" when it cannot be read).
  static std::string data_file(const std::string& path) {
    std::string s;
    if (FILE* f = std::fopen((std::string(SV_SOURCE_DIR) + "/tests/data/" + path).c_str(), "rb")) {
      char buf[4096];
      for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
      std::fclose(f);
    }
    return s;
  }
  TempHome home;
  ScriptedShell shell;
};

// Text with CR LF turned into LF.
inline std::string lf(std::string s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i)
    if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) out += s[i];
  return out;
}

// A parameter record of the version that a reader of that version accepts:
// extents 0..1200 x 0..600 in the file's units (the load offset then is
// round), grid 12 units, two layers (20 before 4.00), reference point (0,
// 0), and the optional lines the version carries. extents (major 4 and 5)
// replaces "xmax, ymax, xmin, ymin, grid"; the reference point then is
// (1000000, 1000000).
inline std::string p_record(int major, int minor, const std::string& name = "OLD",
                            const std::string& extents = "") {
  bool current = major == 5 && minor == 50;
  std::string g = current ? "254000" : "12";
  std::string x = current ? "25400000" : "1200", y = current ? "12700000" : "600";
  std::string s = "*P " + name + "\n" + std::to_string(major) + " " + std::to_string(minor) + "\n";
  if (major < 4) {
    s += x + ", " + y + ", " + g + ", 0;\n";
  } else {
    bool divisor = (major == 4 && minor >= 80) || (major == 5 && minor < 50);
    std::string ext = extents.empty() ? x + ", " + y + ", 0, 0, " + g : extents;
    s += ext + ", 0, " + (divisor ? "1, " : "") + "2;\n(|)\n";
  }
  if (minor > 0) s += extents.empty() ? "0, 0\n" : "1000000, 1000000\n";
  if (minor > 2) {
    bool word = major > 4 || (major == 4 && minor >= 20);
    s += word ? "0 0 0 7 30 1\n" : "0 0 0 1 0 1 0 30\n";
    for (int i = 0; i < 32; ++i) s += i % 2 ? "1 " : "2 ";
    s += "\n";
  }
  if (minor > 9)
    for (int i = 0; i < 32; ++i) s += std::string("65535 ") + (i % 6 == 5 || i == 31 ? "\n" : "");
  return s;
}
