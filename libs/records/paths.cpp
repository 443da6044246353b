/*
 * Takes paths apart and composes them as text, and looks up, measures and opens files by them. The
 * text routines build their result in a std::string and hand it to put, which writes all of it or
 * nothing, so a caller's buffer never holds a cut path. Some of them then empty the buffer on
 * failure, while the extension routines and path_make leave it as it was. The file queries first
 * let file_resolve find the name actually on disk, and path_fopen tries the name itself before the
 * PATH directories.
 */
#include "libs/records/paths.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "libs/base/strings.h"
#include "libs/records/file_open.h"

namespace {

bool is_sep(char c) { return c == '\\' || c == '/'; }
bool is_split(char c) { return is_sep(c) || c == ':'; }

// Index just past the last '\', '/' or ':' (0 when there is none).
size_t name_start(const std::string& s) {
  size_t i = s.size();
  while (i > 0 && !is_split(s[i - 1])) --i;
  return i;
}

// Copies s into dst when it fits; PATH_TOO_LONG otherwise.
int put(char* dst, size_t size, const std::string& s) {
  // The extra byte is the terminating NUL: a path of 7 characters needs size 8.
  if (s.size() + 1 > size) return PATH_TOO_LONG;
  std::memcpy(dst, s.c_str(), s.size() + 1);
  return PATH_OK;
}

void clear(char* dst, size_t size) {
  if (size > 0) dst[0] = '\0';
}

int change_ext(char* name, size_t size, const char* ext, bool replace) {
  std::string s(name);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  if (!s.empty()) {
    // Searching from the name's start keeps dots in directories out of it, and the first dot
    // counts: "a.b/c.tar.gz" with ".IPF" becomes "a.b/c.IPF".
    size_t dot = s.find('.', name_start(s));
    if (dot == std::string::npos) s += ext;
    else if (replace) s = s.substr(0, dot) + std::string(ext, strnlen(ext, 4));
  }
  return put(name, size, s);
}

}  // namespace

int path_set_ext(char* name, size_t size, const char* ext) { return change_ext(name, size, ext, true); }

int path_default_ext(char* name, size_t size, const char* ext) { return change_ext(name, size, ext, false); }

char* path_file_name(char* path) {
  char* start = path;
  for (char* p = path; *p; ++p)
    if (is_split(*p)) start = p + 1;
  return start;
}

const char* path_file_name(const char* path) { return path_file_name(const_cast<char*>(path)); }

const char* path_split_dir(char* dir_out, size_t size, const char* path) {
  // The returned name points into path, so it lives only as long as the caller's string.
  const char* name = path_file_name(path);
  if (put(dir_out, size, std::string(path, name)) != PATH_OK) {
    clear(dir_out, size);
    return nullptr;
  }
  return name;
}

int path_resolve(char* dst, const char* name, const char* dir, size_t size) {
  std::string s;
  if (std::strpbrk(name, ":\\/")) {
    s = name;
  } else {
    s = dir;
    // A ':' counts as an end here, so "C:" and "x" give "C:x"; path_make would give "C:/x".
    if (!s.empty() && !is_split(s.back())) s += '/';
    s += name;
  }
  int r = put(dst, size, s);
  if (r != PATH_OK) clear(dst, size);
  return r;
}

char* path_join_resolve(char* dst, size_t size, const char* dir, const char* rel) {
  std::string s(dir);
  if (!s.empty() && !is_sep(s.back())) s += '/';
  const char* p = rel;
  while (*p) {
    while (is_sep(*p)) ++p;
    const char* end = p;
    while (*end && !is_sep(*end)) ++end;
    std::string part(p, end);
    p = end;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // s ends in a separator (or is empty); drop the directory before it,
      // passing over "." components ("./.." is the parent, not ".").
      size_t start = 0;
      std::string last;
      for (;;) {
        // cut leaves out the final separator, so the scan finds the last directory: for "a/b/" cut
        // is 3, start 2 and last "b", and erasing from 2 leaves "a/".
        size_t cut = s.empty() ? 0 : s.size() - 1;
        start = cut;
        while (start > 0 && !is_split(s[start - 1])) --start;
        last = s.substr(start, cut - start);
        if (last != "." || s.empty()) break;
        s.erase(start);
      }
      if (s.empty() || last == "..") {
        s += "../";  // a relative path climbs further up
      } else if (last.empty()) {
        clear(dst, size);  // above a root or a drive
        return nullptr;
      } else {
        s.erase(start);
      }
      continue;
    }
    s += part;
    // The separator is added only when more of rel follows, which keeps s ending in one whenever a
    // later ".." is handled.
    if (*p) s += '/';
  }
  if (put(dst, size, s) != PATH_OK) {
    clear(dst, size);
    return nullptr;
  }
  return dst + s.size();
}

int path_make(char* dst, size_t size, const char* dir, const char* name) {
  std::string s;
  if (dir && *dir) {
    s = dir;
    if (!is_sep(s.back())) s += '/';
  }
  s += name;
  return put(dst, size, s);
}

bool file_exists(const char* path) { return file_resolve(path, nullptr); }

int file_size(const char* path, int64_t* size_out) {
  std::string actual;
  if (!file_resolve(path, &actual)) return -1;
  // With an error_code the library reports failure here instead of throwing, and the output is
  // stored only on success.
  std::error_code ec;
  auto n = std::filesystem::file_size(actual, ec);
  if (ec) return -1;
  *size_out = static_cast<int64_t>(n);
  return 0;
}

int file_mtime(const char* path, int64_t* time_out) {
  std::string actual;
  if (!file_resolve(path, &actual)) return -1;
  std::error_code ec;
  auto t = std::filesystem::last_write_time(actual, ec);
  if (ec) return -1;
  *time_out = static_cast<int64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count());
  return 0;
}

FILE* path_fopen(const char* name, const char* mode, char* directory_out, size_t size) {
  // Emptied first, so the early returns and a direct open leave no old directory behind.
  if (directory_out) clear(directory_out, size);
  if (!name || !*name) return nullptr;
  if (FILE* f = file_open(name, mode)) return f;
  const char* env = std::getenv("PATH");
  std::string list = env ? env : "";
  std::vector<char> work(list.begin(), list.end());
  work.push_back('\0');
  // As large as the whole list, so that any single entry fits.
  std::vector<char> dir(work.size());
  while (string_next_token(dir.data(), work.data(), ":") == 0) {
    std::string candidate = dir[0] ? std::string(dir.data()) + "/" + name : std::string(name);
    FILE* f = file_open(candidate.c_str(), mode);
    if (!f) continue;
    if (directory_out && put(directory_out, size, dir.data()) != PATH_OK) {
      // The open file must be closed here, since the caller gets null and could not close it.
      std::fclose(f);
      clear(directory_out, size);
      return nullptr;
    }
    return f;
  }
  return nullptr;
}
