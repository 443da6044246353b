/*
 * Formats entries in a fixed buffer, writes them in binary mode with line ends expanded by hand,
 * and reads back through ReadLines, which undoes that. Lines are found by reading the whole file
 * again on each call. A failure leaves its text in m_strLastError, which a later success does not
 * clear.
 */
#include "shared/text_log.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>

#include "platform/sys/files.h"
#include "shared/strings.h"

int CTextLogFile::WriteEntry(const char* format, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, format);
  int n = std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  if (n < 0) return 0;
  // vsnprintf returns the length the whole text needs, so 512 or more means it was cut.
  if (n >= static_cast<int>(sizeof buf)) {
    m_strLastError = "'" + m_strLogPath + "': an entry of more than 511 characters is not written";
    return 0;
  }
  std::string text;
  for (int i = 0; i < n; ++i) {
    // A line feed already preceded by a carriage return stays as it is, so no pair is doubled.
    if (buf[i] == '\n' && (i == 0 || buf[i - 1] != '\r')) text += '\r';
    text += buf[i];
  }
  FILE* f = sys::open_stream(m_strLogPath, "ab");
  if (!f) {
    m_strLastError = FileErrorString(m_strLogPath, errno);
    return 0;
  }
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // Kept now because fclose may change errno. Closing can fail by itself, when buffered data is
  // first written out.
  int err = errno;
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (!ok) m_strLastError = FileErrorString(m_strLogPath, err);
  return 0;
}

// The file with CR LF turned into LF.
bool CTextLogFile::ReadLines(std::string& text, bool keep_error) {
  FILE* f = sys::open_stream(m_strLogPath, "rb");
  if (!f) {
    if (keep_error) m_strLastError = FileErrorString(m_strLogPath, errno);
    return false;
  }
  std::string raw;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) raw.append(buf, n);
  bool failed = std::ferror(f);
  int err = errno;
  std::fclose(f);
  if (failed) {
    if (keep_error) m_strLastError = FileErrorString(m_strLogPath, err);
    return false;
  }
  text.clear();
  for (size_t i = 0; i < raw.size(); ++i)
    if (!(raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n')) text += raw[i];
  return true;
}

int CTextLogFile::GetEntryCount() {
  std::string text;
  if (!ReadLines(text, true)) return 0;
  int lines = 0;
  for (char c : text) lines += c == '\n';
  // A last line without a line end counts: "a\nb" and "a\nb\n" both give 2.
  if (!text.empty() && text.back() != '\n') ++lines;
  return lines;
}

std::string CTextLogFile::ReadEntry(int index) {
  std::string text;
  if (index < 0 || !ReadLines(text, true)) return "";
  size_t start = 0;
  for (int i = 0; i < index; ++i) {
    start = text.find('\n', start);
    if (start == std::string::npos) return "";
    ++start;
  }
  if (start >= text.size()) return "";
  size_t end = text.find('\n', start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

int CTextLogFile::ReadFileContents(std::string& text) {
  std::string contents;
  if (!ReadLines(contents, false)) return FALSE;
  text = contents;
  return TRUE;
}
