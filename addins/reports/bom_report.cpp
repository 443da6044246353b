#include "addins/reports/bom_report.h"

namespace bom {

using namespace reports;

const ReportKind& BomKind() {
  static const ReportKind kind = {
      "\\Bom",
      "Failed to create Bill of materials.",
      "Bom settings",
      "Select attributes for output and set the sort options ",
      {"#", "KT_DEVICE", "KT_VALUE", "KT_PKGTYPE", "Refdes"},
      {},
      {std::begin(kFixedKeys), std::end(kFixedKeys)},
      {},
      {".bom", ".cbom", ".html"},
      {"The path for the classic style BOM file is invalid",
       "The path for the comma separated BOM file is invalid",
       "The path for the HTML BOM file is invalid"},
      false,
      true,
  };
  return kind;
}

namespace {

const ReportTitle kTitle = {"               B I L L   O F   M A T E R I A L S",
                            "Bill of Materials", "BILL OF MATERIALS"};

}  // namespace

void CBomReport::WriteHeaders(int mask) {
  std::tm now = report_local_time();
  std::string variant = chosen >= 0 && static_cast<size_t>(chosen) < variants.size()
                            ? variants[static_cast<size_t>(chosen)]->VariantName()
                            : "";
  std::string path = GetDesignPath();
  for (int i = 0; i < 3; ++i) {
    int style = 1 << i;
    if (!(mask & style)) continue;
    WriteReportHeader(files_[i], style, kTitle, path, variant, now);
    if (style == kClassic) {
      std::string s;
      for (const std::string& k : sort) s += k + tab_fill(k.size());
      files_[i].Put(s + "\n");
      WriteClassicRule(files_[i], sort.size());
    } else if (style == kComma) {
      WriteCommaKeys(files_[i], sort);
    }
  }
}

void CBomReport::WriteVariant(ReportFile& file, int style) {
  if (chosen < 0 || static_cast<size_t>(chosen) >= variants.size()) return;
  variants[static_cast<size_t>(chosen)]->Write(file, style, sort);
}

}  // namespace bom
