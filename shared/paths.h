// Path and file functions of the library. Paths may use '\' or '/' (a
// drive "X:" in front is recognised and kept); the functions that take
// paths apart keep the separator the path uses, and files are reached
// through the system layer, which matches names without case.
//
// A path is drive, directory (from the first separator to the last, both
// included), name and extension (with its dot). A path without any '.' that
// does not end in a separator is a directory as a whole.
//
// Nothing is shortened: an expanded path that does not fit the original
// 260-character path buffers is an error (CFileException), and the buffer
// form of MakePath refuses a join that does not fit its buffer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "platform/sys/win_types.h"

// Path buffers of the original hold 259 characters and the terminator.
inline constexpr size_t KT_MAX_PATH = 260;

class CFileException : public std::exception {
 public:
  enum { none = 0, generic = 1, badPath = 4 };
  CFileException(int cause, LONG osError, std::string fileName);
  const char* what() const noexcept override { return m_strMessage.c_str(); }
  int m_cause;                 // one of the causes above
  LONG m_lOsError;             // the system's error number
  std::string m_strFileName;   // the path that failed
 private:
  std::string m_strMessage;
};

int FileExists(const char* path);
// Makes the file writable, then deletes it; FALSE when either step fails.
int FileRemove(const char* path);
int FileRename(const char* from, const char* to);
// Size in bytes / modification time in seconds since 1970 UTC; FALSE (out
// untouched) when the file's status cannot be read.
int FileGetSize(const char* path, int64_t& size);
int FileGetDate(const char* path, int64_t& time);
// Makes the file writable, then sets its access and modification times.
int FileSetDate(const char* path, int64_t time);
// 0 when the access of mode (0 existence, 2 write, 4 read, 6 both) is
// allowed, -1 otherwise.
int FileCheckAccess(const char* path, int mode);

// path with extension ext (a '.' is put in front of ext when it has none):
// replaces the text from the last '.' of the file name, or appends.
std::string FileExtend(const char* path, const char* ext);
// dir and name joined ("%s%s" when dir ends in a separator, else with the
// separator dir uses, '/' when it has none); an empty dir gives name.
std::string MakePath(const char* dir, const char* name);
// The same join into out, a buffer of KT_MAX_PATH (or size) characters.
// FALSE, with out emptied, when the join does not fit.
int MakePath(char* out, const char* dir, const char* name);
int MakePath(char* out, size_t size, const char* dir, const char* name);

// The absolute form of path ("." and ".." resolved) against the current
// directory; null or empty gives the current directory. Throws
// CFileException when the result would not fit KT_MAX_PATH.
std::string ExpandPath(const char* path);
// The parts of the expanded path (these expand, and so may throw).
std::string GetDrive(const char* path, int withColon);
std::string GetDir(const char* path);
std::string GetFName(const char* path);
std::string GetExt(const char* path, int keepDot);
void SplitPath(const char* path, std::string& drive, std::string& dir, std::string& name,
               std::string& ext);
// Compares two paths as locations (expanded, without case, either
// separator): -1, 0 or 1.
int ComparePath(std::string a, std::string b);
// TRUE when the directory part of path exists and can be listed.
int PathValid(const char* path);
// Appends the entries of dir matching pattern (which may carry a directory
// of its own): bare names, or the directory (as the system gives it back),
// '/' and the name. FALSE when dir cannot be entered (nothing changed) or
// nothing matched. The current directory is always restored.
int GetFileList(std::vector<std::string>& list, std::string& dir, std::string& pattern,
                int bareNames);
// Starts the program of commandLine (split into arguments, never given to
// a shell) without waiting for it; on failure shows why and returns false.
bool StartApplication(std::string commandLine);
