/*
 * Keeps back-annotation entries in memory and in two binary logs whose names derive from the
 * design path. The mode given at construction decides which log is read, appended to or removed,
 * so the file operations share one code path and ask ReadFile, WriteFile or RemoveFile for the
 * name. Adding an entry checks it, holds it and appends it; merging reads one log and appends its
 * entries to the other. Failures return 0, and most leave their text in m_strLastError.
 */
#include "shared/backanno_log.h"

#include <cerrno>
#include <cstdio>

#include "platform/sys/files.h"
#include "platform/sys/object.h"
#include "shared/library.h"
#include "shared/paths.h"
#include "shared/strings.h"

namespace {

// The name functions return references, so the "no file in this mode" result must be an object
// that outlives the call. Callers test it with empty().
const std::string kNoFile;

std::string format_id(uint32_t id, int number) {
  char buf[256];
  std::snprintf(buf, sizeof buf, KTLoadString(id).c_str(), number);
  return buf;
}

std::string format_id(uint32_t id, const std::string& text) {
  std::string format = KTLoadString(id);
  // Sized for a format with one %s: the two characters of the directive give way to the text, and
  // the extra byte holds the terminator.
  std::vector<char> buf(format.size() + text.size() + 1);
  std::snprintf(buf.data(), buf.size(), format.c_str(), text.c_str());
  return buf.data();
}

// Log names from the design path: "<drive><dir><name>.log" and "<drive><dir>~<name>.log".
void log_names(const std::string& design, std::string& main_log, std::string& temp_log) {
  std::string drive, dir, name, ext;
  SplitPath(design.c_str(), drive, dir, name, ext);
  main_log = drive + dir + name + ".log";
  temp_log = drive + dir + "~" + name + ".log";
}

}  // namespace

void CBackAnnotationRecord::Set(CBackAnnotationRecord* other) {
  if (!other || other == this) return;
  m_nActionID = other->m_nActionID;
  m_arrParameters = other->m_arrParameters;
}

// The count is one byte, so an entry has at most 255 parameters. A throw from the archive leaves
// this record partly filled, which is why Read discards it.
void CBackAnnotationRecord::Load(CArchive& ar) {
  uint8_t count;
  ar >> m_nActionID >> count;
  m_arrParameters.clear();
  for (int i = 0; i < count; ++i) {
    std::string s;
    ar >> s;
    m_arrParameters.push_back(std::move(s));
  }
}

void CBackAnnotationRecord::Save(CArchive& ar) const {
  ar << m_nActionID << static_cast<uint8_t>(m_arrParameters.size());
  for (const std::string& s : m_arrParameters) ar << s;
}

CBackAnnotationManager::CBackAnnotationManager(const std::string& designPath, int mode)
    : m_nMode(mode) {
  // Status 2 makes AddLogEntry refuse, so a manager without a design path does not write entries.
  if (designPath.empty()) {
    m_nStatus = 2;
    m_strLastError = KTLoadString(54);
    return;
  }
  try {
    log_names(designPath, m_strMainLog, m_strTempLog);
  } catch (const CFileException& e) {
    m_nStatus = 2;
    m_strLastError = GetExceptionString(&e);
    return;
  }
  // A missing main log is no error: the manager is ready and holds no entries. Status 1 is for a
  // log that exists but cannot be read to its end.
  if (m_nMode == 2 && FileExists(m_strMainLog.c_str()) && !Read()) m_nStatus = 1;
}

CBackAnnotationManager::~CBackAnnotationManager() { RemoveAll(); }

const std::string& CBackAnnotationManager::ReadFile() const {
  // Mode 1 reads the temporary log here while WriteFile names the main one; Merge depends on that
  // pairing.
  return m_nMode == 0 || m_nMode == 1 ? m_strTempLog : m_nMode == 2 ? m_strMainLog : kNoFile;
}

const std::string& CBackAnnotationManager::WriteFile() const {
  return m_nMode == 0 ? m_strTempLog : m_nMode == 1 ? m_strMainLog : kNoFile;
}

const std::string& CBackAnnotationManager::RemoveFile() const {
  return m_nMode == 2 ? m_strMainLog : m_nMode == 3 || m_nMode == 4 ? m_strTempLog : kNoFile;
}

int CBackAnnotationManager::CheckParameters(BYTE action, const std::vector<std::string>& parameters) {
  // Valid actions are 1, 2, 4 to 8 and 10 to 14. Action 1 takes one parameter, 12 and 13 take
  // four, the others three; so action 12 with three parameters fails with message 52, and action 9
  // fails with message 51 whatever it carries.
  if (action == 0 || action == 3 || action == 9 || action >= 15) {
    m_strLastError = format_id(51, action);
    return 0;
  }
  size_t expected = action == 1 ? 1 : action == 12 || action == 13 ? 4 : 3;
  if (parameters.size() != expected) {
    m_strLastError = format_id(52, action);
    return 0;
  }
  return 1;
}

void CBackAnnotationManager::RemoveAll() {
  for (CBackAnnotationRecord* r : m_arrRecords) delete r;
  m_arrRecords.clear();
}

int CBackAnnotationManager::GetLogEntry(int index, CBackAnnotationRecord& out) {
  if (index < 0 || index >= GetLogEntryCount()) return 0;
  CBackAnnotationRecord* r = m_arrRecords[index];
  std::vector<std::string> params;
  r->GetParameters(params);
  // Load accepts any action and count, so entries from a file are checked here, before out is
  // touched.
  if (!CheckParameters(static_cast<BYTE>(r->GetActionID()), params)) return 0;
  out.Set(r);
  return 1;
}

int CBackAnnotationManager::AddLogEntry(BYTE action, const std::vector<std::string>& parameters) {
  if (m_nStatus != 0 || !CheckParameters(action, parameters)) return 0;
  auto* r = new CBackAnnotationRecord;
  r->SetActionID(action);
  r->SetParameters(parameters);
  m_arrRecords.push_back(r);
  // Starting at the last index appends just the new record; Write would append the earlier ones a
  // second time.
  return WriteFrom(m_arrRecords.size() - 1);
}

int CBackAnnotationManager::Read() {
  const std::string& file = ReadFile();
  FILE* f = file.empty() ? nullptr : sys::open_stream(file, "rb");
  if (!f) {
    // With no file name nothing was opened and errno means nothing, so ENOENT stands in for it.
    m_strLastError = FileErrorString(file, file.empty() ? ENOENT : errno);
    return 0;
  }
  std::string data;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
  bool failed = std::ferror(f);
  // Saved before fclose, which may change errno.
  int err = errno;
  std::fclose(f);
  // Reached once the file has been opened, so a failed open keeps the entries held so far.
  RemoveAll();
  if (failed) {
    m_strLastError = FileErrorString(file, err);
    return 0;
  }
  CArchive ar(&data, CArchive::load);
  while (!ar.AtEnd()) {
    auto* r = new CBackAnnotationRecord;
    try {
      r->Load(ar);
    } catch (const ArchiveError&) {
      // The record is not in m_arrRecords yet, so RemoveAll would not free it.
      delete r;
      m_strLastError = "'" + file + "': the log ends inside an entry";
      return 0;
    }
    m_arrRecords.push_back(r);
  }
  return 1;
}

int CBackAnnotationManager::Write() { return WriteFrom(0); }

int CBackAnnotationManager::WriteFrom(size_t first) {
  const std::string& file = WriteFile();
  FILE* f = file.empty() ? nullptr : sys::open_stream(file, "ab");
  if (!f) {
    m_strLastError = FileErrorString(file, file.empty() ? ENOENT : errno);
    return 0;
  }
  // The entries are serialised in memory first and reach the file in one fwrite.
  std::string data;
  CArchive ar(&data, CArchive::store);
  for (size_t i = first; i < m_arrRecords.size(); ++i) m_arrRecords[i]->Save(ar);
  bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  int err = errno;
  // Buffered bytes may be written only at fclose, so its failure counts as a write failure. The
  // test of ok keeps the error of an earlier fwrite.
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    m_strLastError = FileErrorString(file, err);
    return 0;
  }
  return 1;
}

int CBackAnnotationManager::Merge() {
  if (!FileExists(m_strTempLog.c_str())) return 1;
  // The temporary log is deleted only after both steps succeed, so its entries survive a failed
  // read or write.
  if (!Read() || !Write()) return 0;
  if (!FileRemove(m_strTempLog.c_str())) {
    m_strLastError = format_id(53, m_strTempLog);
    return 0;
  }
  return 1;
}

int CBackAnnotationManager::Remove() {
  const std::string& file = RemoveFile();
  // Modes 0 and 1 have no file to remove and end in success, as does a log that does not exist.
  if (!file.empty() && FileExists(file.c_str()) && !FileRemove(file.c_str())) {
    m_strLastError = format_id(53, file);
    return 0;
  }
  return 1;
}

// Only the file on disk is renamed; m_strMainLog and m_strTempLog keep the names from
// construction.
int CBackAnnotationManager::Rename(const std::string& newDesignPath) {
  std::string main_log, temp_log;
  try {
    log_names(newDesignPath, main_log, temp_log);
  } catch (const CFileException& e) {
    m_strLastError = GetExceptionString(&e);
    return 0;
  }
  return FileRename(m_strMainLog.c_str(), main_log.c_str());
}
