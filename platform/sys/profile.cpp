/*
 * Reads and writes single values in INI files, loading the whole file as a list of lines at each
 * call. find_section narrows the list to the body of one section and find_key searches that range,
 * for reading and writing alike. The string views they hand out point into the list, so it must
 * stay alive and unchanged while they are used. The writer holds a lock from loading to storing;
 * readers take none and rely on the file being replaced in one step.
 */
#include "platform/sys/profile.h"

#include <cctype>
#include <vector>

#include "platform/sys/config.h"
#include "platform/sys/files.h"

namespace sys {

std::string profile_path(std::string_view file) {
  std::string n = native_path(file);
  if (n.find('/') == std::string::npos) return windows_dir() + "/" + n;
  return n;
}

static std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Each line loses its LF and one CR before it. A last line without LF still counts, and a final LF
// adds no empty line.
static std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    size_t end = nl == std::string::npos ? text.size() : nl;
    std::string line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    pos = end + 1;
  }
  return lines;
}

// The section name of a "[name]" line.
static bool section_of(std::string_view line, std::string_view* name) {
  line = trim(line);
  if (line.size() < 2 || line.front() != '[') return false;
  // Text after the bracket is ignored: "[ Main ] x" names the section "Main".
  size_t close = line.find(']');
  if (close == std::string_view::npos) return false;
  *name = trim(line.substr(1, close - 1));
  return true;
}

// The key and value of a "key=value" line.
static bool entry_of(std::string_view line, std::string_view* key, std::string_view* value) {
  std::string_view t = trim(line);
  if (t.empty() || t.front() == ';') return false;
  // The first equals sign divides the line, so a value may contain others: "a=b=c" is key "a" with
  // value "b=c".
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  *key = trim(line.substr(0, eq));
  *value = trim(line.substr(eq + 1));
  return !key->empty();
}

// Line index range of a section's body: [first, end); false when missing.
static bool find_section(const std::vector<std::string>& lines, std::string_view section,
                         size_t* first, size_t* end) {
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view name;
    // The first section of that name wins; a later one with the same name is not searched.
    if (!section_of(lines[i], &name) || !equal_nocase(name, section)) continue;
    size_t j = i + 1;
    std::string_view other;
    while (j < lines.size() && !section_of(lines[j], &other)) ++j;
    *first = i + 1;
    *end = j;
    return true;
  }
  return false;
}

// Each entry tried overwrites *value, so it means something only when the result is true.
static bool find_key(const std::vector<std::string>& lines, size_t first, size_t end,
                     std::string_view key, size_t* at, std::string_view* value) {
  for (size_t i = first; i < end; ++i) {
    std::string_view k;
    if (entry_of(lines[i], &k, value) && equal_nocase(k, key)) {
      *at = i;
      return true;
    }
  }
  return false;
}

static std::vector<std::string> load(const std::string& path) {
  std::string text;
  if (!read_file(path, &text)) return {};
  return split_lines(text);
}

std::string profile_get_string(std::string_view file, std::string_view section,
                               std::string_view key, std::string_view def) {
  std::vector<std::string> lines = load(profile_path(file));
  size_t first, end, at;
  std::string_view value;
  if (!find_section(lines, section, &first, &end) ||
      !find_key(lines, first, end, key, &at, &value))
    return std::string(def);
  // The size test keeps a value that is a single quote character from being taken as a pair.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
    value = value.substr(1, value.size() - 2);
  return std::string(value);
}

int32_t profile_get_int(std::string_view file, std::string_view section, std::string_view key,
                        int32_t def) {
  std::string text = profile_get_string(file, section, key, "");
  std::string_view s = trim(text);
  bool negative = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty() || !std::isdigit(static_cast<unsigned char>(s[0]))) return def;
  int64_t v = 0;
  for (char c : s) {
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    v = v * 10 + (c - '0');
    // The magnitude may reach 2147483648 so that -2147483648 can be read; the same number without
    // the minus sign is turned down by the range test below. Stopping here also keeps a long row
    // of digits from overflowing v.
    if (v > 0x80000000LL) return def;  // does not fit: not a number of this file
  }
  if (negative) v = -v;
  if (v > INT32_MAX || v < INT32_MIN) return def;
  return static_cast<int32_t>(v);
}

static bool store(const std::string& path, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) {
    text += l;
    text += "\r\n";
  }
  size_t slash = path.find_last_of('/');
  // A slash at position 0 means the file lies in the root directory, which needs no creating.
  if (slash != std::string::npos && slash > 0) make_dirs(path.substr(0, slash));
  return write_file_atomic(path, text);
}

static std::string lock_path() {
  ensure_dir(config_dir());
  return config_dir() + "/profile.lock";
}

bool profile_write_string(std::string_view file, std::string_view section, std::string_view key,
                          std::string_view value) {
  std::string path = profile_path(file);
  // Taken before loading, so that two writers cannot both start from the same old text and lose
  // one of the changes. All profile files share this one lock.
  FileLock lock(lock_path(), true);
  if (!lock.locked()) return false;
  std::vector<std::string> lines = load(path);
  std::string entry(key);
  entry.append("=").append(value);
  size_t first, end, at;
  std::string_view old;
  if (!find_section(lines, section, &first, &end)) {
    // A blank line is put before the new section unless the file is empty or already ends in one.
    if (!lines.empty() && !trim(lines.back()).empty()) lines.emplace_back();
    std::string header = "[";
    header.append(section).append("]");
    lines.push_back(std::move(header));
    lines.push_back(entry);
  } else if (find_key(lines, first, end, key, &at, &old)) {
    // The whole line is replaced, so the key takes the caller's spelling and blanks around the
    // equals sign go: "Name = x" can become "name=y".
    lines[at] = entry;
  } else {
    // With "[A]", "x=1", a blank line and "[B]", first is 1 and end is 3; pos steps back to 2, so
    // the new entry follows "x=1" and the blank line still parts the sections.
    size_t pos = end;
    while (pos > first && trim(lines[pos - 1]).empty()) --pos;  // before trailing blanks
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(pos), entry);
  }
  return store(path, lines);
}

}  // namespace sys
