/*
 * Works out the per-user directories from the environment and the program directory from the
 * running process, and creates directories on request. windows_dir() builds on config_dir(), so
 * both follow the environment at each call. Working out a path creates nothing on disk;
 * ensure_dir() is the separate step for that.
 */
#include "platform/sys/config.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace sys {

static std::string env_text(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string config_dir() {
  std::string home = env_text("KORVANTI_HOME");
  if (!home.empty()) return home;
  std::string xdg = env_text("XDG_CONFIG_HOME");
  if (!xdg.empty()) return xdg + "/korvanti";
  std::string user = env_text("HOME");
  if (user.empty()) {
    if (const passwd* pw = getpwuid(getuid())) user = pw->pw_dir;
  }
  return user + "/.config/korvanti";
}

std::string windows_dir() { return config_dir() + "/windows"; }

std::string program_dir() {
  std::string buf(4096, '\0');
  ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
  // readlink cuts a long target without an error, so a result filling all 4096 bytes counts as
  // truncated.
  if (n <= 0 || static_cast<size_t>(n) >= buf.size()) return ".";
  buf.resize(static_cast<size_t>(n));
  size_t slash = buf.rfind('/');
  return slash == 0 ? std::string("/") : buf.substr(0, slash);
}

bool ensure_dir(const std::string& dir) {
  if (dir.empty()) return false;
  struct stat st;
  if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  size_t slash = dir.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !ensure_dir(dir.substr(0, slash))) return false;
  if (mkdir(dir.c_str(), 0700) == 0) return true;
  // Another process may have created the directory since the stat above; that counts as success.
  return errno == EEXIST && stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace sys
