/*
 * Appends one formatted text line to a log file for an activity, provided the profile has switched
 * logging on. Both constructors call Init, which reads the profile once per object, so later
 * profile changes reach only objects built afterwards. AddLogEntry opens, writes and closes the
 * file for each entry and keeps no handle between calls. Two static flags carry state from one
 * object to the next, because callers usually build a new object per entry.
 */
#include "shared/design_manager.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/sys/files.h"
#include "platform/sys/message_box.h"
#include "platform/sys/profile.h"
#include "shared/library.h"

namespace {

const char kProfile[] = "Korvanti.ini";
const char kSection[] = "DesignManager Windows";
const char kIniMissing[] = "Unable to find the file Korvanti.ini in the Windows directory.\n";

// Actions 1 to 19 use the string of their number, 21 to 24 the strings 20
// to 23; 20 and everything else have no text.
std::string action_text(int action) {
  if (action >= 1 && action <= 19) return KTLoadString(static_cast<uint32_t>(action));
  if (action >= 21 && action <= 24) return KTLoadString(static_cast<uint32_t>(action - 1));
  return "";
}

}  // namespace

bool CDesignManager::s_bIniMissingShown = false;
bool CDesignManager::s_bModifyLogged = false;

CDesignManager::CDesignManager() { Init(); }

CDesignManager::CDesignManager(const std::string& project) : m_strProject(project) { Init(); }

CDesignManager::~CDesignManager() = default;

void CDesignManager::Init() {
  if (sys::file_exists(sys::profile_path(kProfile))) {
    m_strLogFile = sys::profile_get_string(kProfile, kSection, "DesignManagerLogFile", "");
    if (m_strLogFile.size() > 259) m_strLogFile.clear();  // longer than the profile buffer
    m_bActive = sys::profile_get_int(kProfile, kSection, "DesignManagerActive", 0) != 0;
    return;
  }
  m_bIniMissing = true;
  // The flag is static, so further objects built without a profile stay silent.
  if (!s_bIniMissingShown) {
    sys::message_box(kIniMissing, "", sys::MB_OK);
    s_bIniMissingShown = true;
  }
  m_bActive = 0;
  m_strLogFile = "DsgnMgr.log";
}

int CDesignManager::AddLogEntry(int action) {
  // Repeats of action 24 collapse into one line: 24, 5, 24 logs the second 24 not at all, while
  // 24, 7, 24 logs both, since 7 clears the flag below.
  if (!m_bActive || (action == 24 && s_bModifyLogged)) return 1;
  std::string text = action_text(action);
  if (action == 3 || action == 7 || action == 12 || action == 13) s_bModifyLogged = false;
  if (action == 24) s_bModifyLogged = true;

  FILE* f = m_strLogFile.empty() ? nullptr : sys::open_stream(m_strLogFile, "ab");
  if (!f) {
    // With an empty path no open was tried, so errno would be stale and ENOENT is used instead.
    m_strLastError = std::strerror(m_strLogFile.empty() ? ENOENT : errno);
    return 0;
  }
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char when[32];
  std::strftime(when, sizeof when, "%d-%m-%Y, %H:%M:%S", &local);
  std::fprintf(f, "%s, %2d, %-32.32s, %s\r\n", when, action, text.c_str(), m_strProject.c_str());
  std::fclose(f);
  return 1;
}

// A later successful write does not clear the stored text, so it is meaningful only right after
// AddLogEntry returned 0.
std::string CDesignManager::GetLastError() const {
  if (m_bActive) return m_strLastError;
  return m_bIniMissing ? kIniMissing : "";
}
