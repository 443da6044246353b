/*
 * Writes the fixed parts around a report's rows: the heading of each style, column keys, rules and
 * the HTML frame. For HTML the calls must come in the order header, columns, rows, table end,
 * trailer, because each leaves tags open that a later one closes. The functions keep no state of
 * their own.
 */
#include "addins/reports/report_frame.h"

namespace reports {

// The HTML branch ends with two tables still open, the outer one and the one holding the heading;
// WriteHtmlTrailer closes both. The design path and variant pass through html_text, while the
// title texts are written as they stand.
void WriteReportHeader(ReportFile& file, int style, const ReportTitle& title,
                       const std::string& design_path, const std::string& variant,
                       const std::tm& now) {
  std::string clock = report_clock_text(now), date = report_date(now);
  if (style == kClassic) {
    file.Put(std::string("\n") + title.classic + "\n\n");
    file.Put("Project name: " + design_path + "\n");
    file.Put("Time & date:  " + clock + "  " + date + "\n\n");
  } else if (style == kComma) {
    file.Put("Morvisk 5.61\n");
  } else if (style == kHtml) {
    file.Put(
        "<HTML>\n<HEAD>\n<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; "
        "charset=windows-1252\">\n");
    file.Put(std::string("<META NAME=\"Generator\" CONTENT=\"Morvisk 5.61\">\n<TITLE>") +
             title.html_title + "</TITLE>\n</HEAD>\n<BODY>\n\n\n");
    file.Put("<P ALIGN=\"CENTER\">\n<TABLE BORDER CELLSPACING=1 CELLPADDING=1 WIDTH=600>\n");
    file.Put(
        "<TR>\n<TD VALIGN=\"TOP\">\n<TABLE BORDER ALIGN=\"CENTER\"><TD WIDTH=600 HEIGHT=16 "
        "ALIGN=\"CENTER\"><B><H2>\n");
    file.Put(std::string(title.html_heading) +
             "\n</H2></B></TD>\n</TR>\n<TR><TD VALIGN=\"TOP\">\n");
    file.Put("<TABLE WIDTH=600 HEIGHT=50>\n");
    const char row[] = "<TR>\n<TD WIDTH=25>\n</TD>\n<TD WIDTH=75 ALIGN=\"LEFT\">\n";
    const char cell[] = "\n</TD>\n<TD WIDTH=500 ALIGN=\"LEFT\">\n";
    file.Put(std::string(row) + "FILE:" + cell + html_text(design_path) + "\n</TD>\n</TR>\n");
    file.Put(std::string(row) + "DATE:" + cell + " " + clock + "  " + date +
             "\n\n\n</TD>\n</TR>\n");
    file.Put(std::string(row) + "VARIANT:" + cell + html_text(variant) + "\n</TD></TR>\n");
    file.Put(
        "</TABLE>\n<TABLE WIDTH=600>\n<TR><BR></TR>\n</TABLE>\n<TABLE WIDTH=600 HEIGHT=15>\n");
    file.Put("</TABLE>\n</TD>\n</TR>\n");
  }
}

// Opens a row, a cell and a table that stay open for the item rows until WriteHtmlTableEnd closes
// them in reverse order.
void WriteHtmlColumns(ReportFile& file, const std::vector<std::string>& keys) {
  std::string s = "<TR>\n<TD VALIGN=\"TOP\">\n<TABLE BORDER>";
  for (const std::string& key : keys)
    s += "<TD WIDTH=200 HEIGHT=16 ALIGN=\"CENTER\"><B>\n" + html_text(key) + "\n</B></TD>\n";
  file.Put(s);
}

void WriteHtmlTableEnd(ReportFile& file) { file.Put("</TABLE>\n</TD>\n</TR>\n"); }

void WriteHtmlTrailer(ReportFile& file) { file.Put("\n</TABLE>\n</TABLE>\n</BODY>\n</HTML>\n"); }

// Five keys give 6 + 5 * 20 = 106 dashes.
void WriteClassicRule(ReportFile& file, size_t keys) {
  std::string s = "------";
  for (size_t i = 0; i < keys; ++i) s += "--------------------";
  file.Put(s + "\n\n");
}

void WriteCommaKeys(ReportFile& file, const std::vector<std::string>& keys) {
  std::string s;
  for (size_t i = 0; i < keys.size(); ++i) s += (i ? "," : "") + keys[i];
  file.Put(s + "\n");
}

// The size test also keeps 20 - size from wrapping. "R1" gets 18 spaces, and a text of 25
// characters comes back whole.
std::string fill20(const std::string& text) {
  return text.size() >= 20 ? text : text + std::string(20 - text.size(), ' ');
}

}  // namespace reports
