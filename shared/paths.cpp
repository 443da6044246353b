/*
 * Wraps file operations of the system layer and does the path arithmetic on top of it. ExpandPath
 * is the centre: SplitPath takes its result apart for GetDrive, GetDir, GetFName and GetExt, and
 * ComparePath compares two expanded paths. These therefore depend on the current directory when
 * given a relative path. The file functions turn a null path into a failure result, while the path
 * functions treat null as empty text.
 */
#include "shared/paths.h"

#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/sys/files.h"
#include "platform/sys/message_box.h"
#include "platform/sys/process.h"

namespace {

bool is_sep(char c) { return c == '\\' || c == '/'; }

bool has_drive(const std::string& p) {
  // The cast is needed because isalpha is undefined for negative char values.
  return p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':';
}

// The separator a path uses: '\' when it has a drive or any '\'.
char sep_of(const std::string& p) {
  return has_drive(p) || p.find('\\') != std::string::npos ? '\\' : '/';
}

// "A path without '.' that does not end in a separator is a directory."
void mark_directory(std::string& p) {
  // "C:\work" becomes "C:\work\", so SplitPath sees a directory and no name. One '.' anywhere
  // prevents this: "C:\v1.2\lib" stays as it is, and lib is its name.
  if (!p.empty() && p.find('.') == std::string::npos && !is_sep(p.back())) p += sep_of(p);
}

std::string str(const char* s) { return s ? std::string(s) : std::string(); }

}  // namespace

CFileException::CFileException(int cause, LONG osError, std::string fileName)
    : m_cause(cause), m_lOsError(osError), m_strFileName(std::move(fileName)) {
  // Built from m_strFileName because fileName has already been moved from.
  m_strMessage = "cannot form the path " + m_strFileName + ": " + std::strerror(osError);
}

int FileExists(const char* path) { return path && sys::file_exists(path); }

int FileRemove(const char* path) {
  // The steps run in order and stop at the first failure. If the removal fails, the file is left
  // writable.
  return path && sys::make_writable(path) && sys::remove_file(path);
}

int FileRename(const char* from, const char* to) {
  return from && to && sys::rename_file(from, to);
}

int FileGetSize(const char* path, int64_t& size) {
  struct stat st;
  if (!path || !sys::file_status(path, &st)) return FALSE;
  size = st.st_size;
  return TRUE;
}

int FileGetDate(const char* path, int64_t& time) {
  struct stat st;
  if (!path || !sys::file_status(path, &st)) return FALSE;
  time = st.st_mtime;
  return TRUE;
}

int FileSetDate(const char* path, int64_t time) {
  return path && sys::make_writable(path) && sys::set_file_times(path, time);
}

int FileCheckAccess(const char* path, int mode) { return path ? sys::check_access(path, mode) : -1; }

std::string FileExtend(const char* path, const char* ext) {
  std::string p = str(path), e = str(ext);
  if (e.empty() || e[0] != '.') e = "." + e;
  size_t dot = p.rfind('.');
  size_t sep = p.find_last_of("\\/");
  // A '.' before the last separator belongs to a directory, so "C:\v1.2\board" with "pcb" gives
  // "C:\v1.2\board.pcb". An empty ext has become ".", which turns "a.txt" into "a.".
  if (dot == std::string::npos || (sep != std::string::npos && sep > dot)) return p + e;
  return p.substr(0, dot) + e;
}

std::string MakePath(const char* dir, const char* name) {
  std::string d = str(dir), n = str(name);
  if (d.empty()) return n;
  if (is_sep(d.back())) return d + n;
  return d + sep_of(d) + n;
}

int MakePath(char* out, size_t size, const char* dir, const char* name) {
  if (!out || size == 0) return FALSE;
  std::string joined = MakePath(dir, name);
  // The terminator needs a place too: 259 characters fit a buffer of 260, 260 do not.
  if (joined.size() >= size) {
    out[0] = '\0';
    return FALSE;
  }
  std::memcpy(out, joined.c_str(), joined.size() + 1);
  return TRUE;
}

int MakePath(char* out, const char* dir, const char* name) {
  return MakePath(out, KT_MAX_PATH, dir, name);
}

std::string ExpandPath(const char* path) {
  std::string p = str(path);
  if (p.empty()) {
    std::string cwd = sys::current_dir();
    if (cwd.size() >= KT_MAX_PATH) throw CFileException(CFileException::badPath, ENAMETOOLONG, cwd);
    return cwd;
  }
  char sep = sep_of(p);
  std::string drive = has_drive(p) ? p.substr(0, 2) : std::string();
  std::string rest = p.substr(drive.size());
  if (rest.empty() || !is_sep(rest[0])) {
    std::string cwd = sys::current_dir();
    rest = cwd + "/" + rest;
  }
  bool trailing = is_sep(rest.back());
  std::vector<std::string> parts;
  size_t pos = 0;
  while (pos < rest.size()) {
    size_t end = rest.find_first_of("\\/", pos);
    if (end == std::string::npos) end = rest.size();
    std::string comp = rest.substr(pos, end - pos);
    if (comp == "..") {
      // A ".." at the root has nothing to remove and is ignored. "/a/./b/../c" collects a, then a
      // and b, then a again, and ends as "/a/c".
      if (!parts.empty()) parts.pop_back();
    } else if (!comp.empty() && comp != ".") {
      parts.push_back(comp);
    }
    pos = end + 1;
  }
  std::string out = drive;
  for (const std::string& c : parts) out += sep + c;
  // The root needs its separator, and a trailing one is kept because it marks the path as a
  // directory for SplitPath.
  if (parts.empty() || trailing) out += sep;
  if (out.size() >= KT_MAX_PATH) throw CFileException(CFileException::badPath, ENAMETOOLONG, p);
  return out;
}

void SplitPath(const char* path, std::string& drive, std::string& dir, std::string& name,
               std::string& ext) {
  std::string full = ExpandPath(path);
  mark_directory(full);
  drive = has_drive(full) ? full.substr(0, 2) : std::string();
  std::string rest = full.substr(drive.size());
  size_t sep = rest.find_last_of("\\/");
  dir = sep == std::string::npos ? std::string() : rest.substr(0, sep + 1);
  std::string file = sep == std::string::npos ? rest : rest.substr(sep + 1);
  // The last '.' decides: "a.tar.gz" gives "a.tar" and ".gz", and ".cfg" gives an empty name with
  // ".cfg" as extension.
  size_t dot = file.rfind('.');
  name = dot == std::string::npos ? file : file.substr(0, dot);
  ext = dot == std::string::npos ? std::string() : file.substr(dot);
}

std::string GetDrive(const char* path, int withColon) {
  std::string drive, dir, name, ext;
  SplitPath(path, drive, dir, name, ext);
  return withColon || drive.empty() ? drive : drive.substr(0, 1);
}

std::string GetDir(const char* path) {
  std::string drive, dir, name, ext;
  SplitPath(path, drive, dir, name, ext);
  return drive + dir;
}

std::string GetFName(const char* path) {
  std::string drive, dir, name, ext;
  SplitPath(path, drive, dir, name, ext);
  return name;
}

std::string GetExt(const char* path, int keepDot) {
  std::string drive, dir, name, ext;
  SplitPath(path, drive, dir, name, ext);
  // The empty check must come first, since substr(1) on an empty string throws.
  return keepDot || ext.empty() ? ext : ext.substr(1);
}

int ComparePath(std::string a, std::string b) {
  auto canonical = [](const std::string& p) {
    std::string full = ExpandPath(p.c_str());
    for (char& c : full) {
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (c == '/') c = '\\';
    }
    // Runs after the separators are unified, so the one it adds is a '\' as well. "/work/lib" and
    // "\Work\Lib\" both end as "\WORK\LIB\" and compare equal.
    mark_directory(full);
    return full;
  };
  std::string x = canonical(a), y = canonical(b);
  // Only the common length is compared; if that is equal, the shorter path comes first.
  int c = std::memcmp(x.data(), y.data(), std::min(x.size(), y.size()));
  if (c == 0) c = x.size() < y.size() ? -1 : (x.size() > y.size() ? 1 : 0);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int PathValid(const char* path) {
  std::vector<std::string> names;
  return sys::list_dir(sys::resolve_path(GetDir(path)), &names);
}

int GetFileList(std::vector<std::string>& list, std::string& dir, std::string& pattern,
                int bareNames) {
  const std::string saved = sys::current_dir();
  // Entering dir makes a relative directory in pattern count from there. Each return after this
  // point must pass the change back to saved below.
  if (!sys::change_dir(dir)) return FALSE;
  const std::string here = sys::current_dir();
  std::string where = ".", mask = pattern;
  size_t sep = pattern.find_last_of("\\/");
  if (sep != std::string::npos) {
    where = sys::resolve_path(pattern.substr(0, sep + 1));
    mask = pattern.substr(sep + 1);
  }
  std::vector<std::string> names;
  bool found = false;
  if (sys::list_dir(where, &names)) {
    for (const std::string& n : names) {
      if (!sys::wildcard_match(mask, n)) continue;
      // The check for "/" avoids a doubled separator when listing the root.
      list.push_back(bareNames ? n : here + (here == "/" ? "" : "/") + n);
      found = true;
    }
  }
  sys::change_dir(saved);
  return found;
}

bool StartApplication(std::string commandLine) {
  int err = 0;
  pid_t pid = sys::spawn(sys::split_command_line(commandLine), &err);
  if (pid > 0) {
    // Nobody waits for the program, so its exit status has to be collected elsewhere or it would
    // remain as a zombie process.
    sys::reap_in_background(pid);
    return true;
  }
  std::string text = "Failed to execute : " + commandLine + " \n\nParameters\nError code " +
                     std::to_string(err);
  sys::message_box(text, "", sys::MB_OK);
  return false;
}
