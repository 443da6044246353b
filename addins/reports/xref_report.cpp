/*
 * Fits the cross reference into the shared report job by supplying its settings, titles, column
 * keys and variant names. The job base holds the chosen variant and the sort keys; WriteVariant
 * passes them on to that variant's CReportData, which does the writing.
 */
#include "addins/reports/xref_report.h"

namespace xreflist {

using namespace reports;

const ReportKind& XrefKind() {
  // Built on first use and kept until the program ends, so the reference handed to the job base in
  // the constructor stays valid.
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

const ReportTitle& CXrefReport::Title() const {
  static const ReportTitle kTitle = {"               C R O S S   R E F E R E N C E", "Cross reference",
                            "CROSS REFERENCE"};
  return kTitle;
}

// There is no range check: v must be below VariantCount.
std::string CXrefReport::VariantName(size_t v) const { return variants[v]->Name(); }

std::string CXrefReport::ClassicKey(const std::string& key) const { return fill20(key); }

void CXrefReport::WriteVariant(ReportFile& file, int style) {
  // With a negative or too large choice nothing is written.
  if (chosen < 0 || static_cast<size_t>(chosen) >= variants.size()) return;
  variants[static_cast<size_t>(chosen)]->Write(file, style, sort, netSort);
}

}  // namespace xreflist
