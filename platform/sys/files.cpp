/*
 * Maps paths with backslashes, drive letters and free letter case onto the native file system and
 * hands the result to the system calls. Path operations go through resolve_path(), which walks the
 * components and searches directories with list_dir(); list_dir() itself only converts separators,
 * so the two do not call each other in a circle. The atomic write passes its steps through one
 * process-wide fault counter that tests set. FileLock uses its path as given, without resolving
 * it.
 */
#include "platform/sys/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace sys {

// State of the fault hook of the atomic write.
static struct {
  int countdown;  // steps left until the failing one; 0 = off
  bool fired;     // the failing step has happened
} io_fault;

void io_fault_set(int n) {
  io_fault.countdown = n;
  io_fault.fired = false;
}

bool io_fault_fired() { return io_fault.fired; }

// One step of an atomic write; false when the hook makes it fail.
static bool io_step_ok() {
  if (io_fault.countdown <= 0) return true;
  // With a countdown of 2, the first step lowers it to 1 and passes, and the second reaches 0 and
  // fails. At 0 the hook is off again, so one setting causes one failure.
  if (--io_fault.countdown > 0) return true;
  io_fault.fired = true;
  errno = EIO;
  return false;
}

std::string native_path(std::string_view path) {
  // The cast matters because isalpha is undefined for negative char values. A drive without a
  // separator leaves a relative path: "C:work" becomes "work".
  if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':')
    path.remove_prefix(2);
  std::string out(path);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

int compare_nocase(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int ca = std::tolower(static_cast<unsigned char>(a[i]));
    int cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca - cb;
  }
  // When one string is the beginning of the other, the shorter sorts first: "ab" comes before
  // "ABC".
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool equal_nocase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && compare_nocase(a, b) == 0;
}

static bool exists_exact(const std::string& p) {
  struct stat st;
  // lstat does not follow links, so a symbolic link whose target is gone still counts as an
  // existing name.
  return lstat(p.c_str(), &st) == 0;
}

// The entry of dir matching name without case, first in byte order.
static bool find_nocase(const std::string& dir, const std::string& name, std::string* found) {
  std::vector<std::string> names;
  if (!list_dir(dir.empty() ? std::string(".") : dir, &names)) return false;
  // The list arrives sorted, so the choice does not depend on directory order: with "README" and
  // "Readme" both present, "readme" finds "README".
  for (const std::string& n : names) {
    if (equal_nocase(n, name)) {
      *found = n;
      return true;
    }
  }
  return false;
}

static std::string join_component(const std::string& dir, const std::string& comp) {
  if (dir.empty()) return comp;
  if (dir.back() == '/') return dir + comp;
  return dir + '/' + comp;
}

std::string resolve_path(std::string_view path) {
  std::string given = native_path(path);
  if (given.empty() || exists_exact(given)) return given;
  bool absolute = given[0] == '/';
  std::string out = absolute ? "/" : "";
  // Cleared at the first component without a match. What follows would lie in a directory that
  // does not exist, so searching further is pointless.
  bool matching = true;
  size_t pos = absolute ? 1 : 0;
  for (;;) {
    size_t end = given.find('/', pos);
    if (end == std::string::npos) end = given.size();
    std::string comp = given.substr(pos, end - pos);
    // "." and ".." must pass unchanged, because list_dir() leaves them out and a search would end
    // the matching. For "/WORK/A.ddf" with "/work/a.ddf" on disk, out grows from "/" to "/work" to
    // "/work/a.ddf".
    if (matching && !comp.empty() && comp != "." && comp != ".." &&
        !exists_exact(join_component(out, comp))) {
      std::string found;
      if (find_nocase(out.empty() ? std::string(".") : out, comp, &found))
        comp = found;
      else
        matching = false;  // the rest is new: keep it as given
    }
    // An empty component adds at most one '/', so the walk turns "a//b" into "a/b" but keeps the
    // final slash of "a/".
    out = join_component(out, comp);
    if (end == given.size()) break;
    pos = end + 1;
  }
  return out;
}

bool file_status(std::string_view path, struct stat* st) {
  return stat(resolve_path(path).c_str(), st) == 0;
}

bool file_exists(std::string_view path) {
  struct stat st;
  return file_status(path, &st);
}

bool is_directory(std::string_view path) {
  struct stat st;
  return file_status(path, &st) && S_ISDIR(st.st_mode);
}

int open_file(std::string_view path, int flags, mode_t mode) {
  return open(resolve_path(path).c_str(), flags | O_CLOEXEC, mode);
}

FILE* open_stream(std::string_view path, const char* mode) {
  std::string m(mode);
  // The 'e' flag makes fopen close the file on exec, as open_file() does with O_CLOEXEC.
  if (m.find('e') == std::string::npos) m += 'e';
  return fopen(resolve_path(path).c_str(), m.c_str());
}

bool remove_file(std::string_view path) { return unlink(resolve_path(path).c_str()) == 0; }

bool rename_file(std::string_view from, std::string_view to) {
  return rename(resolve_path(from).c_str(), resolve_path(to).c_str()) == 0;
}

bool make_writable(std::string_view path) {
  std::string p = resolve_path(path);
  struct stat st;
  if (stat(p.c_str(), &st) != 0) return false;
  return chmod(p.c_str(), st.st_mode | S_IWUSR) == 0;
}

bool set_file_times(std::string_view path, int64_t seconds) {
  struct timespec times[2];
  times[0].tv_sec = static_cast<time_t>(seconds);
  times[0].tv_nsec = 0;
  times[1] = times[0];
  return utimensat(AT_FDCWD, resolve_path(path).c_str(), times, 0) == 0;
}

int check_access(std::string_view path, int mode) {
  // F_OK is 0, so with neither bit set the call asks only whether the file exists.
  int m = F_OK;
  if (mode & 2) m |= W_OK;
  if (mode & 4) m |= R_OK;
  return access(resolve_path(path).c_str(), m) == 0 ? 0 : -1;
}

bool make_dirs(std::string_view path) {
  std::string p = resolve_path(path);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  if (p.empty()) return false;
  struct stat st;
  if (stat(p.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  size_t slash = p.find_last_of('/');
  // Parents come first: with only "/a" present, "/a/b/c" recurses to "/a/b", creates that, then
  // creates "c" on return. A slash at position 0 ends the recursion, since the root needs no
  // creating.
  if (slash != std::string::npos && slash > 0 && !make_dirs(p.substr(0, slash))) return false;
  return mkdir(p.c_str(), 0755) == 0 || errno == EEXIST;
}

bool read_file(std::string_view path, std::string* out) {
  int fd = open_file(path, O_RDONLY);
  if (fd < 0) return false;
  std::string data;
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return false;
    }
    if (n == 0) break;
    data.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  *out = std::move(data);
  return true;
}

static bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    // Each pass counts as a step for the fault hook, so data written in several pieces uses
    // several counts and empty data uses none.
    if (!io_step_ok()) return false;
    ssize_t n = write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool write_file_atomic(std::string_view path, std::string_view data, mode_t mode) {
  std::string target = resolve_path(path);
  // rename cannot cross file systems, so the temporary file has to sit in the target's directory.
  // The process id keeps two processes from writing to the same temporary file.
  std::string temp = target + ".tmp" + std::to_string(getpid());
  if (!io_step_ok()) return false;
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return false;
  // The sync must come before the rename; otherwise a crash could leave the target's name on a
  // file whose data never reached the disk.
  bool ok = write_all(fd, data) && io_step_ok() && fsync(fd) == 0;
  // close stands first in the condition so that it runs even after a failed step and the
  // descriptor is not leaked.
  ok = close(fd) == 0 && ok;
  ok = ok && io_step_ok() && rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    // unlink may change errno, and the caller should see the error of the step that failed.
    int saved = errno;
    unlink(temp.c_str());
    errno = saved;
  }
  return ok;
}

bool list_dir(std::string_view dir, std::vector<std::string>* names) {
  std::string d = dir.empty() ? std::string(".") : native_path(dir);
  DIR* h = opendir(d.c_str());
  if (!h) return false;
  names->clear();
  while (dirent* e = readdir(h)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    names->emplace_back(e->d_name);
  }
  closedir(h);
  std::sort(names->begin(), names->end());
  return true;
}

// Recursion happens only at '*', which tries each tail of the name, the empty one included. For
// "a*c" and "abc", 'a' matches, then "c" is tried against "bc" and fails, then against "c" and
// succeeds.
static bool match_from(std::string_view p, std::string_view n) {
  while (!p.empty()) {
    if (p[0] == '*') {
      p.remove_prefix(1);
      for (size_t i = 0; i <= n.size(); ++i)
        if (match_from(p, n.substr(i))) return true;
      return false;
    }
    if (n.empty()) return false;
    if (p[0] != '?' && std::tolower(static_cast<unsigned char>(p[0])) !=
                           std::tolower(static_cast<unsigned char>(n[0])))
      return false;
    p.remove_prefix(1);
    n.remove_prefix(1);
  }
  return n.empty();
}

bool wildcard_match(std::string_view pattern, std::string_view name) {
  // The general matcher would require a dot here and so reject a name such as "README".
  if (pattern == "*.*") return true;
  return match_from(pattern, name);
}

std::string current_dir() {
  std::string buf(4096, '\0');
  while (!getcwd(buf.data(), buf.size())) {
    // ERANGE means that the buffer was too small, so it is doubled and tried again; another error
    // gives an empty string.
    if (errno != ERANGE) return std::string();
    buf.resize(buf.size() * 2);
  }
  buf.resize(std::strlen(buf.c_str()));
  return buf;
}

bool change_dir(std::string_view path) { return chdir(resolve_path(path).c_str()) == 0; }

FileLock::FileLock(const std::string& lock_path, bool exclusive) {
  // The constructor waits until the lock is free. flock ties the lock to this open file, so a
  // second FileLock on the same path conflicts even within one process.
  fd_ = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) return;
  int rc;
  do rc = flock(fd_, exclusive ? LOCK_EX : LOCK_SH);
  while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    close(fd_);
    // Makes locked() report the failure and keeps the destructor from closing the descriptor
    // twice.
    fd_ = -1;
  }
}

FileLock::~FileLock() {
  if (fd_ >= 0) close(fd_);  // closing releases the lock
}

}  // namespace sys
