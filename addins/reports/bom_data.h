// The bill of materials' data: per design variant one item per group of
// parts that share package, value and device (compared ignoring case), with
// the group's references and the attributes of its symbols, and the three
// styles of the item table.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "addins/reports/report_frame.h"
#include "addins/reports/report_records.h"
#include "outside/host/host_interfaces.h"

namespace bom {

using reports::CNameValue;
using reports::ReportFile;

class CBomItem : public reports::CReportRecord {
 public:
  std::vector<std::string> references;  // upper-cased, in the order met
  std::string package;
  std::string value;
  std::string device;

  void AddReference(const std::string& reference) { references.push_back(reports::upper(reference)); }
  std::string GetReference(size_t i) const { return i < references.size() ? references[i] : ""; }
  std::string PreviewText(const std::string& key) const override;
  std::string_view SortText(const std::string& key) const override;
  void ApplyValueRule();
  void WriteRow(ReportFile& file, int style, const std::vector<std::string>& keys) const;

 private:
  const std::string* FixedText(const std::string& key) const;
  std::string count_;  // the "#" sort text, kept so it can be handed out as a view
  friend class CReportVariant;
};

class CReportVariant : public reports::CRecordTable {
 public:
  explicit CReportVariant(std::string name = "") : name_(std::move(name)) {}

  // The first item whose three texts equal these ignoring case.
  CBomItem* FindItem(const std::string& package, const std::string& value,
                     const std::string& device) const;
  CBomItem* AddItem(std::unique_ptr<CBomItem> item) { return items_.Add(std::move(item)); }
  CBomItem* GetItem(size_t i) const { return items_.Get(i); }
  size_t ItemCount() const { return items_.size(); }
  void Write(ReportFile& file, int style, const std::vector<std::string>& sort);

  const std::string& VariantName() const override { return name_; }
  std::vector<CObject*>& Records() override;

 private:
  reports::RecordList<CBomItem> items_;
  std::string name_;
};

// Collects every variant's items, with the host's progress after each.
void Collect(IHostDesign* design, IHostApplication* host,
             std::vector<std::unique_ptr<CReportVariant>>* variants);

extern const char* const kFixedKeys[5];

// The tabs after a classic cell of length n: (31 - n) / 8, none when that
// is not positive.
std::string tab_fill(size_t n);

}  // namespace bom
