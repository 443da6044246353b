// The settings tree: every user setting, read from the registry below the
// application key when the main frame is created and written back when it
// closes. A read passes the current value as its default, so a missing value
// is created with it and after the first run every value exists.
#pragma once
#include <cstdint>
#include <string>

class CRegistry;

// The application key below HKEY_CURRENT_USER, ending in '\'.
inline constexpr const char* kAppKey = "Software\\Korvanti Technology BV\\Stravelin\\5.5\\";

// What the tree reads and writes of the main frame.
class SettingsHost {
 public:
  virtual ~SettingsHost() = default;
  virtual int32_t IsAutoSaveOn() = 0;
  virtual void SetAutoSaveOn(int32_t on) = 0;
  virtual int32_t GetAutoSaveTime() = 0;
  virtual void SetAutoSaveTime(int32_t seconds) = 0;
  virtual int32_t GetLastPreferencePage() = 0;
  virtual void SetLastPreferencePage(int32_t page) = 0;
  // The bar layout as the window saves it; empty when there is none.
  virtual std::string BarState() { return {}; }
  // "WindowPos" text of the frame's placement; empty when it cannot be read.
  virtual std::string WindowPlacement() { return {}; }
};

// The values the frame keeps itself, for a host without a window.
class PlainSettingsHost : public SettingsHost {
 public:
  int32_t IsAutoSaveOn() override { return auto_save_on; }
  void SetAutoSaveOn(int32_t on) override { auto_save_on = on; }
  int32_t GetAutoSaveTime() override { return auto_save_time; }
  void SetAutoSaveTime(int32_t seconds) override { auto_save_time = seconds; }
  int32_t GetLastPreferencePage() override { return last_page; }
  void SetLastPreferencePage(int32_t page) override { last_page = page; }
  int32_t auto_save_on = 0, auto_save_time = 300, last_page = 1;
};

void LoadSettings(SettingsHost& host);
void SaveSettings(SettingsHost& host);
// "Settings"/"Toolbar version" is 103 and was stored before this read: the
// saved bar layout (empty when none) may be applied.
bool SettingsBarLayoutValid(std::string* state);

// The pan step of the scroll bars ("Pan step").
int32_t& settings_pan_step();
