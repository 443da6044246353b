// The back-annotation log: the changes to components and nets that the
// schematic must follow, as binary entries in a log beside the design (the
// schematic side reads it). Entries go to the temporary log "~<name>.log";
// a save merges it into the main log "<name>.log", an open drops it.
//
// Entry form: action byte, parameter count byte, then each parameter as an
// archive string (length prefix and characters). Entries lie back to back.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sys/win_types.h"

class CArchive;

class CBackAnnotationRecord {
 public:
  CBackAnnotationRecord() = default;
  virtual ~CBackAnnotationRecord() = default;

  void Set(CBackAnnotationRecord* other);
  int GetActionID() const { return m_nActionID; }
  void SetActionID(BYTE action) { m_nActionID = action; }
  void GetParameters(std::vector<std::string>& out) const { out = m_arrParameters; }
  void SetParameters(const std::vector<std::string>& in) { m_arrParameters = in; }
  // One entry read or written (throws ArchiveError on a cut entry).
  void Load(CArchive& ar);
  void Save(CArchive& ar) const;

 protected:
  BYTE m_nActionID = 0;
  std::vector<std::string> m_arrParameters;
};

class CBackAnnotationManager {
 public:
  // Modes: 0 write entries (temporary log), 1 merge (read temporary, write
  // main), 2 read pending entries (main log, read at construction), 3 and 4
  // drop unsaved entries (remove the temporary log).
  CBackAnnotationManager(const std::string& designPath, int mode);
  virtual ~CBackAnnotationManager();
  CBackAnnotationManager(const CBackAnnotationManager&) = delete;
  CBackAnnotationManager& operator=(const CBackAnnotationManager&) = delete;

  // 0 ready; 1 reading the main log at construction failed; 2 no design path.
  int Status() const { return m_nStatus; }
  std::string GetLastError() const { return m_strLastError; }
  int GetLogEntryCount() const { return static_cast<int>(m_arrRecords.size()); }
  // 0 for an index outside the held entries or an entry that fails the check.
  int GetLogEntry(int index, CBackAnnotationRecord& out);
  // Holds a new entry and appends it (only it) to the file of the mode.
  int AddLogEntry(BYTE action, const std::vector<std::string>& parameters);
  // Replaces the held entries by the file's; 0 on failure (entries read
  // before a cut entry stay held).
  int Read();
  // Appends every held entry to the file of the mode.
  int Write();
  // Moves the temporary log's entries to the end of the main log.
  int Merge();
  // Deletes the file of the mode when it exists; 1 when it is gone.
  int Remove();
  // Renames the main log to the main log name of newDesignPath.
  int Rename(const std::string& newDesignPath);

  const std::string& MainLog() const { return m_strMainLog; }
  const std::string& TempLog() const { return m_strTempLog; }

 protected:
  int CheckParameters(BYTE action, const std::vector<std::string>& parameters);
  void RemoveAll();

 private:
  const std::string& ReadFile() const;
  const std::string& WriteFile() const;
  const std::string& RemoveFile() const;
  int WriteFrom(size_t first);

  int32_t m_nMode;
  int32_t m_nStatus = 0;
  std::vector<CBackAnnotationRecord*> m_arrRecords;
  std::string m_strMainLog;
  std::string m_strTempLog;
  std::string m_strLastError;
};
