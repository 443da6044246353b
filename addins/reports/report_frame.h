// The header lines and the HTML frame that the cross reference and the bill
// of materials share, and the style bits of the Save mask.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "addins/reports/report_output.h"

namespace reports {

enum Style : int { kClassic = 1, kComma = 2, kHtml = 4 };

struct ReportTitle {
  const char* classic;  // "               C R O S S   R E F E R E N C E"
  const char* html_title;  // "Cross reference"
  const char* html_heading;  // "CROSS REFERENCE"
};

// The lines before the tables of one style: title, project path, time and
// date, and in HTML the frame up to the first table.
void WriteReportHeader(ReportFile& file, int style, const ReportTitle& title,
                       const std::string& design_path, const std::string& variant,
                       const std::tm& now);
// The HTML column header row: one bold centred cell per key.
void WriteHtmlColumns(ReportFile& file, const std::vector<std::string>& keys);
// "</TABLE>\n</TD>\n</TR>\n", the end of an HTML table.
void WriteHtmlTableEnd(ReportFile& file);
// The trailer of the HTML style.
void WriteHtmlTrailer(ReportFile& file);
// "------" and one "--------------------" per key, then "\n\n".
void WriteClassicRule(ReportFile& file, size_t keys);
// The keys joined by ",", not quoted.
void WriteCommaKeys(ReportFile& file, const std::vector<std::string>& keys);
// "%-20s" (filled, never cut).
std::string fill20(const std::string& text);

}  // namespace reports
