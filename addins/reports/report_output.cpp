/*
 * Writes the report text files, quotes cell text for the comma and HTML styles, formats date and
 * time, and finds the host's directory and the viewers through the registry. A ReportFile goes
 * through Open, Put and Close; a failed write is only remembered, so the result of Close tells
 * whether the file is complete. Registry lookups share read_default, where an empty string stands
 * for every kind of failure. The replaceable clock is the one piece of global state, guarded by
 * clock_lock.
 */
#include "addins/reports/report_output.h"

#include <cstring>
#include <mutex>

#include "platform/com/bstr.h"
#include "platform/sys/process.h"
#include "platform/sys/registry.h"
#include "shared/paths.h"

namespace reports {

// Reopening first closes the old file and drops its result, so call Close before if that matters.
// Binary mode leaves line ends to Put alone.
bool ReportFile::Open(const std::string& path) {
  Close();
  failed_ = false;
  f_ = std::fopen(path.c_str(), "wb");
  return f_ != nullptr;
}

// Pass bare "\n": "a\nb" is written as four bytes, and a "\r" already in the text would be
// doubled. Without an open file the text is dropped silently.
void ReportFile::Put(const std::string& text) {
  if (!f_) return;
  std::string out;
  out.reserve(text.size() + 16);
  for (char c : text) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  if (std::fwrite(out.data(), 1, out.size(), f_) != out.size()) failed_ = true;
}

bool ReportFile::Close() {
  if (!f_) return true;
  bool good = !failed_ && !std::ferror(f_);
  // fclose stands first so that it runs even after a failed write. It also flushes the buffer, so
  // a full disk may show up only here.
  good = std::fclose(f_) == 0 && good;
  f_ = nullptr;
  return good;
}

std::string html_text(const std::string& text) {
  if (text.find_first_of("&<>") == std::string::npos) return text;
  std::string out;
  for (char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out.push_back(c);
  }
  return out;
}

// Commas and line breaks stay as they are inside the quotes; 5" becomes "5""".
std::string comma_cell(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  return out + "\"";
}

namespace {

std::mutex clock_lock;
std::function<std::tm()>& clock_source() {
  static std::function<std::tm()> f;
  return f;
}

}  // namespace

std::tm report_local_time() {
  {
    // The replacement clock runs while the lock is held, so it must not call set_report_clock or
    // report_local_time itself.
    std::lock_guard<std::mutex> hold(clock_lock);
    if (clock_source()) return clock_source()();
  }
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

void set_report_clock(std::function<std::tm()> clock) {
  std::lock_guard<std::mutex> hold(clock_lock);
  clock_source() = std::move(clock);
}

std::string report_date(const std::tm& t) {
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char buf[32];
  // An out-of-range month falls back to Jan instead of reading past the table. Day 7, tm_mon 2 and
  // tm_year 100 give 07-Mar-2000.
  int m = t.tm_mon >= 0 && t.tm_mon < 12 ? t.tm_mon : 0;
  std::snprintf(buf, sizeof buf, "%02d-%s-%04d", t.tm_mday, months[m], t.tm_year + 1900);
  return buf;
}

std::string report_clock_text(const std::tm& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
  return buf;
}

const char kHostNotFound[] =
    "Morvisk not found, run Morvisk so it can store information in the registry";

namespace {

// The default value of key when it is a string of at most 255 bytes.
std::string read_default(HKEY key, const char* sub, size_t limit) {
  sys::RegKey k;
  if (sys::reg_open_key(key, sub, k.out()) != sys::REG_OK) return "";
  std::string data;
  uint32_t type = 0;
  if (sys::reg_get_value(k.get(), "", &type, &data) != sys::REG_OK || type != REG_SZ ||
      data.size() > limit)
    return "";
  // Going through c_str() cuts the data at its first NUL, such as a stored terminator.
  return std::string(data.c_str());
}

}  // namespace

// *directory is left untouched unless the result is Registered.
HostRegistration host_program_directory(std::string* directory) {
  sys::RegKey clsid;
  if (sys::reg_open_key(HKEY_CLASSES_ROOT, "CLSID", clsid.out()) != sys::REG_OK)
    return HostRegistration::NoClassKey;
  sys::RegKey host;
  if (sys::reg_open_key(clsid.get(), kHostClassId, host.out()) != sys::REG_OK)
    return HostRegistration::NotRegistered;
  std::string server = read_default(host.get(), "LocalServer32", 255);
  // The value names the program file, which here has no extension: its
  // directory is what precedes the last separator.
  try {
    std::string full = ExpandPath(server.c_str());
    // For C:\App\prog the last separator is at 6, and substr(0, 7) keeps it: C:\App\.
    size_t sep = full.find_last_of("\\/");
    *directory = sep == std::string::npos ? GetDir(full.c_str()) : full.substr(0, sep + 1);
  } catch (const CFileException&) {
    // The class still counts as registered, so callers must expect an empty directory.
    directory->clear();
  }
  return HostRegistration::Registered;
}

std::vector<std::string> text_viewer_argv(const std::string& path) {
  std::string program = sys::find_program("NotePad.exe");
  if (program.empty()) program = "xdg-open";
  return {program, path};
}

std::vector<std::string> html_viewer_argv(const std::string& path) {
  std::string command = read_default(HKEY_CLASSES_ROOT, "htmlfile\\shell\\opennew\\command", 259);
  if (command.empty()) return {};
  std::vector<std::string> argv = sys::split_command_line(command);
  if (argv.empty()) return {};
  // Added after the split, so a path with spaces stays one argument.
  argv.push_back(path);
  return argv;
}

namespace {

void start(const std::vector<std::string>& argv) {
  if (argv.empty()) return;
  int err = 0;
  pid_t pid = sys::spawn(argv, &err);
  // The viewer is not waited for here; reaping it keeps an ended child from staying a zombie.
  if (pid > 0) sys::reap_in_background(pid);
}

}  // namespace

void start_text_viewer(const std::string& path) { start(text_viewer_argv(path)); }
void start_html_viewer(const std::string& path) { start(html_viewer_argv(path)); }

std::string design_path(IHostDesign* design) {
  if (!design) return "";
  BStr path;
  design->GetPath(path.out());
  return utf8_from_bstr(path.get());
}

std::string host_text(BSTR text) { return ansi_from_bstr(text); }

}  // namespace reports
