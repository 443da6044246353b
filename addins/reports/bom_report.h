// bom's job: the bill of materials of the chosen variant.
#pragma once

#include <memory>
#include <vector>

#include "addins/reports/bom_data.h"
#include "addins/reports/report_job.h"

namespace bom {

const reports::ReportKind& BomKind();

// The base class drives the run and calls these overrides, Collect first, since the variant count
// and tables come from what it fills in.
class CBomReport : public reports::CReportJob {
 public:
  explicit CBomReport(IHostApplication* host) : CReportJob(host, BomKind()) {}
  std::vector<std::unique_ptr<CReportVariant>> variants;

 protected:
  // The bom:: prefix is needed, as the plain name would find this member instead.
  void Collect() override { bom::Collect(design_, host_, &variants); }
  size_t VariantCount() const override { return variants.size(); }
  // The pointer is lent; variants keeps ownership.
  reports::CRecordTable* Table(size_t v) override { return variants[v].get(); }
  const reports::ReportTitle& Title() const override;
  std::string VariantName(size_t v) const override;
  std::string ClassicKey(const std::string& key) const override;
  void WriteVariant(reports::ReportFile& file, int style) override;
};

}  // namespace bom
