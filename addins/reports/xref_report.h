// xreflist's job: the cross reference of the chosen variant, its part table
// after its net table in each style.
#pragma once

#include <memory>
#include <vector>

#include "addins/reports/report_job.h"
#include "addins/reports/xref_data.h"

namespace xreflist {

const reports::ReportKind& XrefKind();

class CXrefReport : public reports::CReportJob {
 public:
  explicit CXrefReport(IHostApplication* host) : CReportJob(host, XrefKind()) {}
  void CollectVariants() { xreflist::CollectVariants(design_, &variants); }
  std::vector<std::unique_ptr<CReportData>> variants;

 protected:
  void Collect() override { CollectVariants(); }
  size_t VariantCount() const override { return variants.size(); }
  reports::CRecordTable* Table(size_t v) override { return &variants[v]->PartTable(); }
  reports::CRecordTable* NetTable(size_t v) override { return &variants[v]->NetTable(); }
  const reports::ReportTitle& Title() const override;
  std::string VariantName(size_t v) const override;
  std::string ClassicKey(const std::string& key) const override;
  void WriteVariant(reports::ReportFile& file, int style) override;
};

}  // namespace xreflist
