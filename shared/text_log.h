// A plain text log: formatted entries appended to a file that is open only
// for the length of one operation, so that it survives a crash right after
// an entry. Line feeds are CR LF on disk and single line feeds in memory.
#pragma once
#include <string>

class CTextLogFile {
 public:
  explicit CTextLogFile(const std::string& path) : m_strLogPath(path) {}
  virtual ~CTextLogFile() = default;

  virtual void SetFilePath(const char* path) { m_strLogPath = path ? path : ""; }
  // Appends the printf-formatted text as it is (no line end added). Always
  // 0; failures, and an entry of more than 511 characters (not written),
  // only set GetLastError.
  int WriteEntry(const char* format, ...) __attribute__((format(printf, 2, 3)));
  std::string GetLastError() const { return m_strLastError; }
  // Number of lines; 0 when the file cannot be read (the message is kept).
  int GetEntryCount();
  // Line index (from 0) without its line end; empty past the last line.
  std::string ReadEntry(int index);
  // The whole file; FALSE, without a message, when it cannot be opened.
  int ReadFileContents(std::string& text);

 protected:
  std::string m_strLogPath;
  std::string m_strLastError;

 private:
  bool ReadLines(std::string& text, bool keep_error);
};
