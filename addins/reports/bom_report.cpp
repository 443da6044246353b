/*
 * Supplies what the shared report job needs to produce a bill of materials: default columns, file
 * extensions, messages, titles, and the call that writes the chosen variant's table.
 */
#include "addins/reports/bom_report.h"

namespace bom {

using namespace reports;

// The extensions and path messages follow the order of the style bits, classic, comma, HTML,
// because the job uses one index for all of them.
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

const ReportTitle& CBomReport::Title() const {
  static const ReportTitle kTitle = {"               B I L L   O F   M A T E R I A L S",
                            "Bill of Materials", "BILL OF MATERIALS"};
  return kTitle;
}

std::string CBomReport::VariantName(size_t v) const { return variants[v]->VariantName(); }

std::string CBomReport::ClassicKey(const std::string& key) const {
  return key + tab_fill(key.size());
}

void CBomReport::WriteVariant(ReportFile& file, int style) {
  // The sign is tested first, since a negative index cast to size_t would become a huge number.
  if (chosen < 0 || static_cast<size_t>(chosen) >= variants.size()) return;
  variants[static_cast<size_t>(chosen)]->Write(file, style, sort);
}

}  // namespace bom
