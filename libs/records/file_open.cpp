/*
 * Names are normalised to '/' and looked up exactly first; only when that fails is the directory
 * scanned for a name that differs in case. Just the last path component is matched this way, so
 * the directory part must already have the right case. Opening uses the same lookup, and a miss is
 * final only for reading modes.
 */
#include "libs/records/file_open.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string to_slashes(const char* path) {
  std::string s(path);
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

bool same_without_case(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    // Only A to Z are folded, whatever the locale; other bytes must be equal.
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The entry of the directory whose name equals name without case; the
// smallest one when several do, so the choice does not depend on the
// directory's order.
bool match_in_directory(const std::string& path, std::string* out) {
  size_t slash = path.rfind('/');
  // The slash stays in dir, so dir + best rebuilds the path and "/x" searches the root.
  std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) return false;
  // With an error code, a missing or unreadable directory counts as no match instead of throwing.
  std::error_code ec;
  fs::directory_iterator it(dir, ec), end;
  std::string best;
  for (; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (same_without_case(entry, name) && (best.empty() || entry < best)) best = entry;
  }
  if (best.empty()) return false;
  if (out) *out = slash == std::string::npos ? best : dir + best;
  return true;
}

bool exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::path(path), ec);
}

}  // namespace

bool file_resolve(const char* path, std::string* out) {
  if (!path || !*path) return false;
  std::string p = to_slashes(path);
  if (exists(p)) {
    if (out) *out = p;
    return true;
  }
  return match_in_directory(p, out);
}

FILE* file_open(const char* path, const char* mode) {
  if (!path || !*path) return nullptr;
  std::string actual;
  if (!file_resolve(path, &actual)) {
    // "r+" stops here too, since it needs an existing file.
    if (mode[0] == 'r') return nullptr;
    actual = to_slashes(path);  // a new file keeps the exact name given
  }
  return std::fopen(actual.c_str(), mode);
}
