// The settings tree through the registry store: the first load creates every
// value with its default, a saved change comes back, the derived directories
// follow the program directory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "core/board/core_start.h"
#include "core/services.h"
#include "platform/sys/config.h"
#include "platform/sys/registry.h"
#include "shared/registry.h"
#include "shell/app/app_paths.h"
#include "shell/app/settings_tree.h"

namespace {
// Runs the settings load and save through the registry store and checks both what is stored and
// what the display state then reports. SetUp deletes the stored tree and resets names and display
// state, so each test begins like a first start. The program directory is set before the names are
// made absolute, because the expected paths lie beneath it. Tests that need particular stored
// values write them before LoadSettings. Display values live in global core state, while others,
// such as the auto-save time, live in the host object.
class SettingsTree : public ::testing::Test {
 protected:
  void SetUp() override {
    sys::reg_delete_tree(HKEY_CURRENT_USER, "Software\\Korvanti Technology BV");
    app_data_names_reset();
    app_set_program_dir("/opt/stravelin");
    app_data_names_make_absolute();
    core_set_data_dir(sys::program_dir().c_str());   // the compiled data files
    core_start();
    disp_state_reset();
    disp_flags_init();
  }
  void TearDown() override {
    core_shutdown(0);
    disp_state_reset();
  }
  static std::string dump() { return sys::reg_dump(HKEY_CURRENT_USER); }
  PlainSettingsHost host;
};

// Reads in binary mode so that the comparison sees the exact bytes; a file that cannot be opened
// gives an empty string.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
}  // namespace

TEST_F(SettingsTree, FirstLoadCreatesEveryValueWithItsDefault) {
  LoadSettings(host);
  const std::string golden = std::string(SV_SOURCE_DIR) + "/tests/data/app/settings_default.txt";
  // With SV_UPDATE_GOLDEN set, the expected file is rewritten first. The temporary stream closes
  // at the end of this statement, so the read below sees the whole file.
  if (std::getenv("SV_UPDATE_GOLDEN")) std::ofstream(golden, std::ios::binary) << dump();
  EXPECT_EQ(dump(), read_file(golden));
  EXPECT_EQ(app_data_name(DataName::Project), "/opt/stravelin/PROJECT/");
  EXPECT_EQ(app_data_name(DataName::Macros), "/opt/stravelin/SvMacros/");
  EXPECT_EQ(app_data_name(DataName::Designs), "/opt/stravelin/Project");
}

TEST_F(SettingsTree, ASecondStartKeepsAChangedValue) {
  LoadSettings(host);
  disp_set_visual_grid(1000000);
  host.auto_save_time = 600;
  disp_set_layer_color(3, 11);
  // An index of -1 does not come back as -1: after the reload the getter gives 0.
  via_set_default_index(-1);
  SaveSettings(host);
  // Clears the values in memory, so the ones checked below can only come from the registry; the
  // new host serves the same purpose.
  disp_state_reset();
  PlainSettingsHost again;
  LoadSettings(again);
  EXPECT_EQ(disp_get_visual_grid(), 1000000);
  EXPECT_EQ(again.auto_save_time, 600);
  EXPECT_EQ(disp_get_layer_color(3), 11);
  EXPECT_EQ(via_get_default_index(), 0);
  CRegistry reg(kAppKey);
  EXPECT_EQ(reg.GetNumberFromReg("Settings", "Version", 0), 5710000u);
  EXPECT_EQ(reg.GetNumberFromReg("ToolBar-Bar0", "Bars", 0), 8u);
}

TEST_F(SettingsTree, AnUnreadableLayerPairKeepsItsOwnValues) {
  CRegistry reg(kAppKey);
  // The first number is the visibility and the second the colour: "0, 9" hides layer 2 and gives
  // it colour 9.
  reg.SetStringInReg("Settings\\Color layers", "Layer2", "0, 9");
  reg.SetStringInReg("Settings\\Color layers", "Layer3", "x, y");
  // With the second number absent, only the visibility changes; the colour stays 8.
  reg.SetStringInReg("Settings\\Color layers", "Layer4", "0");
  LoadSettings(host);
  EXPECT_EQ(disp_get_layer_visible(2), 0);
  EXPECT_EQ(disp_get_layer_color(2), 9);
  EXPECT_EQ(disp_get_layer_visible(3), 1);   // not layer 2's values
  EXPECT_EQ(disp_get_layer_color(3), 7);
  EXPECT_EQ(disp_get_layer_visible(4), 0);
  EXPECT_EQ(disp_get_layer_color(4), 8);
}

TEST_F(SettingsTree, FlagWordsAreStoredBitByBit) {
  CRegistry reg(kAppKey);
  // Any non-zero number sets the bit: 5 turns on 0x100, and the save writes it back as 1.
  reg.SetNumberInReg("Settings\\Display items", "Grid", 5);
  reg.SetNumberInReg("Settings\\Display items", "Via", 0);
  reg.SetNumberInReg("Settings\\Draw modes", "Polygons", 1);
  LoadSettings(host);
  EXPECT_TRUE(disp_flags() & 0x100);
  EXPECT_FALSE(disp_flags() & 0x40);
  EXPECT_EQ(disp_draw_modes(), 1u << 11);
  SaveSettings(host);
  EXPECT_EQ(reg.GetNumberFromReg("Settings\\Display items", "Grid", 7), 1u);
}

// The same call gives two answers: the first finds no stored version and fails, the second finds
// the one just created. Storing 102 makes it fail again.
TEST_F(SettingsTree, BarLayoutOnlyFromAStoredVersion103) {
  std::string state;
  EXPECT_FALSE(SettingsBarLayoutValid(&state));   // created by this read
  EXPECT_TRUE(SettingsBarLayoutValid(&state));
  CRegistry reg(kAppKey);
  reg.SetNumberInReg("Settings", "Toolbar version", 102);
  EXPECT_FALSE(SettingsBarLayoutValid(&state));
}
