#include "addins/reports/xref_report.h"

namespace xreflist {

using namespace reports;

const ReportKind& XrefKind() {
  static const ReportKind kind = {
      "\\Ref",
      "Failed to create Cross refernce.",
      "Cross reference settings",
      "Advanced sort",
      {"Item name", "Refdes", "KT_DEVICE", "KT_VALUE", "KT_PKGTYPE", "Tag", "Sheet"},
      {"Net name", "Sheet"},
      {std::begin(kFixedKeys), std::end(kFixedKeys)},
      {std::begin(kNetKeys), std::end(kNetKeys)},
      {".Ref", ".cRef", ".html"},
      {"The path for the text style Cross Reference file is invalid",
       "The path for the comma separated Cross Reference file is invalid",
       "The path for the HTML Cross Reference file is invalid"},
      true,
      false,
  };
  return kind;
}

namespace {

const ReportTitle kTitle = {"               C R O S S   R E F E R E N C E", "Cross reference",
                            "CROSS REFERENCE"};

}  // namespace

void CXrefReport::WriteHeaders(int mask) {
  std::tm now = report_local_time();
  std::string variant = chosen >= 0 && static_cast<size_t>(chosen) < variants.size()
                            ? variants[static_cast<size_t>(chosen)]->Name()
                            : "";
  std::string path = GetDesignPath();
  for (int i = 0; i < 3; ++i) {
    int style = 1 << i;
    if (!(mask & style)) continue;
    WriteReportHeader(files_[i], style, kTitle, path, variant, now);
    if (style == kClassic) {
      std::string s;
      for (const std::string& k : sort) s += fill20(k);
      files_[i].Put(s + "\n");
      WriteClassicRule(files_[i], sort.size());
    } else if (style == kComma) {
      WriteCommaKeys(files_[i], sort);
    }
  }
}

void CXrefReport::WriteVariant(ReportFile& file, int style) {
  if (chosen < 0 || static_cast<size_t>(chosen) >= variants.size()) return;
  variants[static_cast<size_t>(chosen)]->Write(file, style, sort, netSort);
}

}  // namespace xreflist
