// The design-manager log: one line per design activity (loading, saving,
// importing, checking ...) appended to a site-wide log file, when the
// section [DesignManager Windows] of "Korvanti.ini" in the Windows directory
// switches it on. Callers build one object for one entry:
//
//   CDesignManager(path).AddLogEntry(5);
//
// Line form: "20-12-2026, 14:03:59,  5, Forward annotation              , X"
// (date and time, action number in two columns, the action's text cut or
// padded to 32 characters, the project), CR LF at the end.
#pragma once
#include <cstdint>
#include <string>

class CDesignManager {
 public:
  CDesignManager();
  explicit CDesignManager(const std::string& project);
  CDesignManager(const CDesignManager&) = default;
  CDesignManager& operator=(const CDesignManager&) = default;
  virtual ~CDesignManager();

  void SetProjectName(const std::string& project) { m_strProject = project; }
  // Appends the entry of action. 1 when written, or skipped because logging
  // is off (or a "Modify PCB Design" line already stands for this run of
  // modifications); 0 when the log file cannot be opened (see GetLastError).
  int AddLogEntry(int action);
  // While logging is on: why the log file could not be opened last. While
  // it is off: the missing-profile text when the profile was missing.
  std::string GetLastError() const;

  // The missing-profile message is shown once per process; the second flag
  // links "Modify PCB Design" entries written by different objects.
  static bool s_bIniMissingShown;
  static bool s_bModifyLogged;

 protected:
  void Init();

  int32_t m_bActive = 0;       // logging switched on by the profile
  std::string m_strLogFile;    // path of the log file
  std::string m_strLastError;  // why the log file could not be opened last
  std::string m_strProject;    // written at the end of each line
  bool m_bIniMissing = false;  // the profile file was missing at Init
};
