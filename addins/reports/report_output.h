// What the report add-ins share around their output: the text files with
// CR LF line ends whose write errors are kept until they are closed, the
// cell forms of the comma and HTML styles, the date and time lines, the
// output file names, the host program's directory from its registration,
// and the viewers started for the written files.
#pragma once

#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "addins/framework/design_name.h"
#include "outside/host/host_interfaces.h"

namespace reports {

// A report file opened for writing. Every "\n" written becomes CR LF.
class ReportFile {
 public:
  ReportFile() = default;
  ~ReportFile() { Close(); }
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;

  // Creates (or empties) the file at path (UTF-8); false when it cannot.
  bool Open(const std::string& path);
  bool IsOpen() const { return f_ != nullptr; }
  void Put(const std::string& text);
  // Closes the file; false when anything written to it was lost.
  bool Close();

 private:
  std::FILE* f_ = nullptr;
  bool failed_ = false;
};

// A cell text for an HTML table: '&', '<' and '>' as entities.
std::string html_text(const std::string& text);
// A quoted comma cell: the text in double quotes, each quote inside doubled.
std::string comma_cell(const std::string& text);

// The local time the reports print. Tests may replace where it comes from.
std::tm report_local_time();
void set_report_clock(std::function<std::tm()> clock);
// "%d-%b-%Y" with English month names, whatever the locale.
std::string report_date(const std::tm& t);
// "%02d:%02d:%02d".
std::string report_clock_text(const std::tm& t);


// The host class as its registration gives it.
enum class HostRegistration { NoClassKey, NotRegistered, Registered };
// Looks up the host's class key; when it is registered, *directory is the
// directory of its program (from LocalServer32), ending in a separator.
HostRegistration host_program_directory(std::string* directory);
extern const char kHostNotFound[];

// The viewer command lines: the text editor for text and comma files, the
// "htmlfile" viewer for HTML. Each is started from an argument vector with
// the path as one argument; one that cannot be started is ignored.
void start_text_viewer(const std::string& path);
void start_html_viewer(const std::string& path);
// The argument vectors the viewers get (empty: none is started).
std::vector<std::string> text_viewer_argv(const std::string& path);
std::vector<std::string> html_viewer_argv(const std::string& path);

// The design's full path as the host gives it, as files are named (UTF-8).
std::string design_path(IHostDesign* design);
// Host texts in the code page the reports declare.
std::string host_text(BSTR text);

}  // namespace reports
